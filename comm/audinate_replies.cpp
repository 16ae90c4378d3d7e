#include "comm/audinate_replies.h"

#include <optional>
#include <string>

#include "comm/message_bodies.h"
#include "comm/vendor_message_ids.h"
#include "dante/conmon/conmon_message.h"
#include "platform/text_encoding.h"
#include "settings/number_format.h"
#include "settings/trace.h"

namespace {

// Whether the body is the reply to the Audinate query of a request kind.
bool isReplyOf(int kind, std::span<const std::uint8_t> body) {
    const std::optional<AudinateQuery> query = audinateQueryFor(kind);
    return query && body.size() >= CONMON_AUD_BODY_HEAD_SIZE &&
           conmon_aud_body_get_type(body.data(), body.size()) == query->replyType;
}

// A Dante version record: text "%d.%d.%d.%d" (major, minor, build, 32-bit build).
VersionInfo danteVersion(const conmon_version& version, std::uint32_t build) {
    VersionInfo info;
    info.version = {version.major, version.minor, version.build};
    info.buildNumber = build;
    info.text = formatPrintf(L"%d.%d.%d.%d", {version.major, version.minor, version.build, build});
    return info;
}

// The protocol level of a version: its major and minor number; the build does not count.
FirmwareVersion protocolLevel(const FirmwareVersion& version) {
    return {version.major, version.minor, 0};
}

}  // namespace

void onDanteVersionsReply(HarbrookDevice& device, std::span<const std::uint8_t> body) {
    if (!isReplyOf(GetDanteVersionsId, body)) return;
    conmon_version version{};
    std::uint32_t build = 0;
    if (conmon_versions_body_get_software_version(body.data(), body.size(), &version, &build) ==
        AUD_SUCCESS)
        device.setDanteVersion(danteVersion(version, build));
    if (conmon_versions_body_get_second_version(body.data(), body.size(), &version, &build) ==
        AUD_SUCCESS)
        device.setDanteSecondVersion(danteVersion(version, build));
    if (const char* model = conmon_versions_body_get_model_name(body.data(), body.size()))
        device.setDanteModelName(fromUtf8(model));
}

void onManufacturerInfoReply(HarbrookDevice& device, std::span<const std::uint8_t> body) {
    if (!isReplyOf(GetManufacturerInfoId, body)) return;
    const std::uint32_t packed = conmon_manufacturer_body_get_version(body.data(), body.size());
    VersionInfo manufacturer;
    manufacturer.version = {static_cast<std::uint8_t>(packed >> 24),
                            static_cast<std::uint8_t>(packed >> 16),
                            static_cast<std::uint16_t>(packed)};
    manufacturer.text = formatPrintf(
        L"%d.%d.%d",
        {manufacturer.version.major, manufacturer.version.minor, manufacturer.version.build});
    device.setManufacturerVersion(manufacturer);
    if (protocolLevel(manufacturer.version) >=
        protocolLevel(device.getMinProtocolVersion().version))
        device.protocolSupported = true;

    const char* modelName = conmon_manufacturer_body_get_model_name(body.data(), body.size());
    const char* modelId = conmon_manufacturer_body_get_model_id(body.data(), body.size());
    debugPrintf("Mfr Version: %s\n", toUtf8(manufacturer.text).c_str());
    debugPrintf("Mfr Model Name: %s\n", modelName != nullptr ? modelName : "");
    // The model id is 8 characters, not necessarily terminated.
    debugPrintf("Mfr Model ID: %.8s\n", modelId != nullptr ? modelId : "");
}
