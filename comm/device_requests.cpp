/*
 * Builds requests and sends them on through route(), which hands them to the program's DanteAPI or
 * ends them when there is none. Requests that may have a callback pass queueForDevice(), where a
 * refusal is reported to it. Audio-engine parts and the whole configuration have no callback, so
 * they test the gate themselves and simply return. sendEachSetting() splits a configuration into
 * requests of both sorts.
 */
#include "comm/device_requests.h"

#include "comm/dante_api.h"
#include "comm/device_lists.h"
#include "comm/message_lists.h"
#include "comm/vendor_message_ids.h"

namespace {

bool route(DeviceRequest request) {
    // The atomic pointer is read once, so the test and the call work on the same object.
    DanteAPI* api = g_danteApi;
    if (api == nullptr) {
        failRequest(request);
        return false;
    }
    return api->queueRequest(std::move(request));
}

bool isVerified(const HarbrookDevice* device) {
    return device != nullptr && device->protocolSupported;
}

// Routes a request made for its device object. Nothing is queued for no device, or, when
// `gated`, for one whose protocol is not verified. The legacy mic-pre conversion is made here.
bool queueForDevice(DeviceRequest request, bool gated) {
    HarbrookDevice* device = request.device;
    // Filled in before the gate, so the callback of a refused request still learns the device's
    // name.
    if (device != nullptr) request.identity = identityOf(*device);
    if (device == nullptr || (gated && !isVerified(device))) {
        failRequest(request);
        return false;
    }
    if (device->legacyMicPre && request.kind == SetMicPreBusSettingsId) {
        MicPreStatus* snapshot = device->getMicPreSnapshot(request.index);
        if (snapshot == nullptr) {  // no mic-pre channel of that index
            failRequest(request);
            return false;
        }
        // Marked before routing: once the request is queued, the worker may dispatch it and clear
        // the mark at once, and a mark set after that would stay.
        snapshot->pending = true;
        request.kind = SetChannelInfoId;
        // The channel now travels as data[0], by which clearMicPrePending() finds the mark again,
        // so the index is no longer needed.
        request.data = channelInfoData(*snapshot);
        request.index = -1;
    }
    return route(std::move(request));
}

void queueListSettings(HarbrookDevice* device, const HBSettingsList& list, int index) {
    for (int position = 0; position < list.getCount(); ++position) {
        const std::optional<SettingRecord> setting = list.getRecordAt(position);
        if (!setting || setting->messageId == kNoMessageId) continue;
        // The request copies the setting, so a pointer to this loop's local is enough. This path
        // also brings the gate and the legacy mic-pre conversion to each setting.
        queueDeviceRequest(setting->messageId, device, &*setting, {}, index);
    }
}

}  // namespace

bool queueDeviceRequest(int kind, HarbrookDevice* device, const SettingRecord* setting,
                        std::span<const std::uint8_t> data, int index,
                        DeviceMessageCallback callback) {
    DeviceRequest request;
    request.kind = kind;
    request.device = device;
    if (setting != nullptr) request.setting = *setting;
    request.data.assign(data.begin(), data.end());
    request.index = index;
    request.callback = std::move(callback);
    return queueForDevice(std::move(request), true);
}

bool queueDeviceProbe(int kind, HarbrookDevice* device, DeviceMessageCallback callback) {
    DeviceRequest request;
    request.kind = kind;
    request.device = device;
    request.callback = std::move(callback);
    request.probe = true;
    return queueForDevice(std::move(request), kind != GetManufacturerInfoId);
}

void queueAudioEngineRequest(HarbrookDevice* device, int part) {
    if (!isVerified(device)) return;
    DeviceRequest request;
    request.kind = SetAudioEngineSettingsId;
    request.identity = identityOf(*device);
    request.device = device;
    request.index = part;
    route(std::move(request));
}

// The single request carries no setting: its message is built from the device object at dispatch,
// so a change made while it waits in the worker's queue can still be part of it.
void sendAllDeviceSettings(HarbrookDevice* device) {
    if (device == nullptr) return;
    if (!device->useSetAll) {
        sendEachSetting(device);
        return;
    }
    if (!isVerified(device)) return;
    DeviceRequest request;
    request.kind = SetAllDeviceSettingsId;
    request.identity = identityOf(*device);
    request.device = device;
    route(std::move(request));
}

// Needs no gate of its own: each request made below is tested on its way, so for an unverified
// device nothing is queued.
void sendEachSetting(HarbrookDevice* device) {
    if (device == nullptr) return;
    const int engineCount = device->getAudioEngineCount();
    // The numeric order of the types is the order of sending, and NoList serves as the end of the
    // range.
    for (int t = 0; t < static_cast<int>(SettingsListType::NoList); ++t) {
        const auto type = static_cast<SettingsListType>(t);
        switch (type) {
            case SettingsListType::AudioEngine:
                // Part 0 is sent once for the device, not once per engine.
                if (engineCount > 0) queueAudioEngineRequest(device, 0);
                break;
            case SettingsListType::EngineGroup:
                // Engine 0 gives parts 1 and 2, engine 1 parts 3 and 4.
                for (int engine = 0; engine < engineCount; ++engine) {
                    queueAudioEngineRequest(device, 2 * engine + 1);
                    queueAudioEngineRequest(device, 2 * engine + 2);
                }
                break;
            case SettingsListType::EngineChannel:
                for (int engine = 0; engine < engineCount; ++engine) {
                    // Engine 0 gives parts 9 to 12, engine 1 parts 13 to 16, so the channel parts
                    // of two engines follow each other without overlap.
                    for (int part = 4 * engine + 9; part <= 4 * engine + 12; ++part)
                        queueAudioEngineRequest(device, part);
                }
                break;
            case SettingsListType::DeviceInfo:
                break;
            default:
                forEachSettingsList(*device, type, type,
                                    [device, type](SettingsListType, const SettingsKey&,
                                                   const HBSettingsList& list) {
                                        // The index is the channel the list itself names, which
                                        // need not equal its position in the walk; the legacy
                                        // conversion looks up the mic-pre snapshot by it.
                                        const int index =
                                            isPerChannelListType(type) ? list.getListChannel() : -1;
                                        queueListSettings(device, list, index);
                                    });
                break;
        }
    }
}
