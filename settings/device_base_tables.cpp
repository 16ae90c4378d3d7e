#include "settings/device_base_tables.h"

#include "settings/hb_msg_id.h"

namespace {

constexpr std::int32_t deviceStatusValues[] = {0, 1, 2};
constexpr std::int32_t subscriptionValues[] = {0, 1, 2, 3};
constexpr std::int32_t presenceValues[] = {0, 1};
constexpr std::int32_t venueViewStatusValues[] = {0, 1, 2, 3};
constexpr std::int32_t notificationResultValues[] = {0, 1, 2, 3, 4};

}  // namespace

// Program-side states: never sent; labels and keys come from HBLocalSettings.
// clang-format off
const SettingRecord localSettingsTable[kLocalSettingCount] = {
    {kNoMessageId, 0, 0x1, 0, 0, -1, -1, -1, 0, L"", 3, deviceStatusValues, nullptr, L"", ""},
    {kNoMessageId, 1, 0x1, 0, 0, -1, -1, -1, 0, L"", 4, subscriptionValues, nullptr, L"", ""},
    {kNoMessageId, 2, 0x1, 0, 0, -1, -1, -1, 0, L"", 2, presenceValues, nullptr, L"", ""},
    {kNoMessageId, 3, 0x1, 0, 0, -1, -1, -1, 0, L"", 4, venueViewStatusValues, nullptr, L"", ""},
};

const SettingRecord notificationSettingsTable[kNotificationSettingCount] = {
    {SendNotificationId, 0, 0x1, 0, 0, -1, -1, -1, 0, L"", 1, nullptr, nullptr, L"", ""},
    {SendNotificationId, 1, 0x1, 0, 0, -1, -1, -1, 0, L"", 5, notificationResultValues, nullptr, L"", ""},
};

// Every record a free value without labels; names come from HBDeviceInfoSettings.
const SettingRecord deviceInfoSettingsTable[kDeviceInfoSettingCount] = {
    {SetDeviceInfoId, 0, 0x0, 0, 0, -1, -1, -1, 0, L"", 1, nullptr, nullptr, L"", ""},   // Firmware Version MCU 1
    {SetDeviceInfoId, 1, 0x0, 0, 0, -1, -1, -1, 0, L"", 1, nullptr, nullptr, L"", ""},   // Firmware Version MCU 2
    {SetDeviceInfoId, 2, 0x0, 0, 0, -1, -1, -1, 0, L"", 1, nullptr, nullptr, L"", ""},   // Firmware Version FPGA 1
    {SetDeviceInfoId, 3, 0x2, 0, 0, -1, -1, -1, 0, L"", 1, nullptr, nullptr, L"", ""},   // Serial Number
    {SetDeviceInfoId, 4, 0x2, 0, 0, -1, -1, -1, 0, L"", 1, nullptr, nullptr, L"", ""},   // Hardware
    {SetDeviceInfoId, 5, 0x4, 0, 0, -1, -1, -1, 0, L"", 1, nullptr, nullptr, L"", ""},   // Capabilities
    {SetDeviceInfoId, 6, 0x4, 0, 0, -1, -1, -1, 0, L"", 1, nullptr, nullptr, L"", ""},   // Management IP
    {SetDeviceInfoId, 7, 0x0, 0, 0, -1, -1, -1, 0, L"", 1, nullptr, nullptr, L"", ""},   // Firmware Version FPGA 2
    {SetDeviceInfoId, 8, 0x0, 0, 0, -1, -1, -1, 0, L"", 1, nullptr, nullptr, L"", ""},   // Build Info FPGA 1
    {SetDeviceInfoId, 9, 0x0, 0, 0, -1, -1, -1, 0, L"", 1, nullptr, nullptr, L"", ""},   // Network IP Address
    {SetDeviceInfoId, 10, 0x0, 0, 0, -1, -1, -1, 0, L"", 1, nullptr, nullptr, L"", ""},  // Network Mgmt IP Address
    {SetDeviceInfoId, 11, 0x2, 0, 0, -1, -1, -1, 80, L"", 1, nullptr, nullptr, L"", ""}, // Network Port
};
// clang-format on
