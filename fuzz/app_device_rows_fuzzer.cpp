// The device list's reading of a browse device, fed with arbitrary adverts: bytes 0-7 the
// manufacturer id, 8-15 the model id (each as the browse turns it into text), then the device
// name and the default name separated by a zero byte; the row is made, shown and filtered.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "app/device_rows.h"
#include "dante/runtime/aud_id64.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 16) return 0;
    aud_id64 manufacturer{};
    aud_id64 model{};
    std::memcpy(manufacturer.data, data, 8);
    std::memcpy(model.data, data + 8, 8);
    char text[AUD_ID64_TEXT_SIZE] = {};
    BrowseDeviceInfo device;
    device.manufacturerText = aud_id64_to_text(&manufacturer, text);
    device.modelIdText = aud_id64_to_text(&model, text);
    device.types = data[0] & 0x1F;
    const std::string rest(reinterpret_cast<const char*>(data + 16), size - 16);
    const std::size_t split = rest.find('\0');
    device.name = rest.substr(0, split);
    device.defaultName = split == std::string::npos ? std::string() : rest.substr(split + 1);
    if (const std::optional<DeviceIdentity> row = listedIdentity(device)) {
        productTypeText(*row);
        passesFilter(*row, KindFilter::Dante, upperCase(row->deviceName.substr(0, 3)));
    }
    modelTextOfId(device.modelIdText);
    return 0;
}
