// Reads arbitrary file contents as a device configuration file into a real model device, and
// saves the device again.
//
// Input: byte 0 chooses the model; the rest is the file.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "files/device_config_file.h"
#include "models/model_factory.h"

namespace {

// clang-format off
constexpr std::array<const wchar_t*, 6> kModels = {
    L"614", L"838", L"8577A-02", L"8425", L"657", L"619A",
};
// clang-format on

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    DevicePtr device = createDeviceModel(
        {L"Harbrook", L"fuzz", L"fuzz", kModels[data[0] % kModels.size()], L"", false, true});
    if (!device) return 0;
    DeviceConfigFile file({}, device.get());
    const std::string_view xml(reinterpret_cast<const char*>(data + 1), size - 1);
    if (file.openText(xml) != ConfigSuccess) return 0;
    file.checkCompatible(*device);
    file.applyAllSettings();
    return 0;
}
