#pragma once

// HBDeviceInfoSettings: the device's information texts and numbers (list type DeviceInfo, type
// name "deviceinfo"), carried by message 31 (SetDeviceInfoId). The firmware-version and
// build-date handlers write settings 0 and 8.

#include "settings/settings_list.h"

class HBDeviceInfoSettings : public HBSettingsList {
public:
    std::wstring getText(int id) const override;
    std::wstring getOptionText(int id, int index) const override;
    std::optional<int> tryParseText(int id, std::string_view text) const override;
    std::wstring getTypeName() const override;
    std::wstring getSettingName(int id) const override;
};

// Setting ids of the device-information list that other parts of the program write or read.
enum DeviceInfoSettingId : int {
    DeviceInfoFirmwareMcu1 = 0,
    DeviceInfoFirmwareMcu2 = 1,
    DeviceInfoFirmwareFpga1 = 2,
    DeviceInfoSerialNumber = 3,
    DeviceInfoHardware = 4,
    DeviceInfoCapabilities = 5,
    DeviceInfoManagementIp = 6,
    DeviceInfoFirmwareFpga2 = 7,
    DeviceInfoBuildInfoFpga1 = 8,
    DeviceInfoNetworkIpAddress = 9,
    DeviceInfoNetworkMgmtIpAddress = 10,
    DeviceInfoNetworkPort = 11,
};
