/*
 * Packs a model's fixed version numbers and web folder into owned values, so the arguments need
 * not outlive the call.
 */
#include "models/model_constants.h"

#include "settings/harbrook_device.h"

VersionInfo modelVersion(std::uint8_t major, std::uint8_t minor, std::wstring_view text) {
    VersionInfo info;
    info.version = FirmwareVersion{major, minor, 0};
    info.text = std::wstring(text);
    return info;
}

std::wstring productPageFor(std::wstring_view folder) {
    std::wstring page(kProductsPage);
    page.append(folder);
    return page;
}
