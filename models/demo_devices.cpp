/*
 * Builds the list of virtual devices for demo mode from a compile-time table of names and model
 * numbers. One function copies each row into a full device identity and adds the values that are
 * the same for all of them. It runs once, to initialise the constant array that the rest of the
 * program reads.
 */
#include "models/demo_devices.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace {

// Holds views of string literals, so the table can be a compile-time constant; makeDemoDevices
// turns them into std::wstring. The row numbers are not catalogue indexes, because the table
// leaves out some models: "770A" is row 24 here but 25 in the catalogue, and "Solna" is 61 here
// but 64 there. To get from a demo device to its catalogue row, look up the model number.
struct DemoDeviceRow {
    std::wstring_view name;  // both the Dante device name and the default name
    std::wstring_view modelNumber;
    std::wstring_view productName;
};

// Names are "HB-M" + model number + "-DEMO", except where a row says otherwise.
constexpr std::array<DemoDeviceRow, kDemoDeviceCount> kDemoDeviceRows = {{
    // name, modelNumber, productName  // row
    {L"VA-R614-UDIR", L"614", L"Model 614"},                // 0
    {L"HB-M611-DEMO", L"611", L"Model 611"},                // 1
    {L"HB-M618-DEMO", L"618", L"Model 618"},                // 2
    {L"HB-M612-DEMO", L"612", L"Model 612"},                // 3
    {L"HB-M615-DEMO", L"615", L"Model 615"},                // 4
    {L"HB-M619-DEMO", L"619", L"Model 619"},                // 5
    {L"HB-M619A-DEMO", L"619A", L"Model 619A"},             // 6
    {L"HB-M613-DEMO", L"613", L"Model 613"},                // 7
    {L"HB-M616-DEMO", L"616", L"Model 616"},                // 8
    {L"HB-M638-DEMO", L"638", L"Model 638"},                // 9
    {L"HB-M632-DEMO", L"632", L"Model 632"},                // 10
    {L"HB-M635-DEMO", L"635", L"Model 635"},                // 11
    {L"HB-M638A-DEMO", L"638A", L"Model 638A"},             // 12
    {L"HB-M632A-DEMO", L"632A", L"Model 632A"},             // 13
    {L"HB-M635A-DEMO", L"635A", L"Model 635A"},             // 14
    {L"HB-M657-DEMO", L"657", L"Model 657"},                // 15
    {L"HB-M658-DEMO", L"658", L"Model 658"},                // 16
    {L"HB-M655-DEMO", L"655", L"Model 655"},                // 17
    {L"HB-M717-DEMO", L"717", L"Model 717"},                // 18
    {L"HB-M713-DEMO", L"713", L"Model 713"},                // 19
    {L"HB-M737A-DEMO", L"737A", L"Model 737A"},             // 20
    {L"HB-M738-DEMO", L"738", L"Model 738"},                // 21
    {L"HB-M738A-DEMO", L"738A", L"Model 738A"},             // 22
    {L"HB-M757A-DEMO", L"757A", L"Model 757A"},             // 23
    {L"HB-M770A-DEMO", L"770A", L"Model 770A"},             // 24
    {L"HB-M774A-DEMO", L"774A", L"Model 774A"},             // 25
    {L"HB-M777A-DEMO", L"777A", L"Model 777A"},             // 26
    {L"HB-M771A-DEMO", L"771A", L"Model 771A"},             // 27
    {L"HB-M778A-DEMO", L"778A", L"Model 778A"},             // 28
    {L"HB-M814-DEMO", L"814", L"Model 814"},                // 29
    {L"HB-M812-DEMO", L"812", L"Model 812"},                // 30
    {L"HB-M834-DEMO", L"834", L"Model 834"},                // 31
    {L"HB-M837-DEMO", L"837", L"Model 837"},                // 32
    {L"HB-M838-DEMO", L"838", L"Model 838"},                // 33
    {L"HB-M832-DEMO", L"832", L"Model 832"},                // 34
    {L"HB-M8422-DEMO", L"8422", L"Model 8422"},             // 35
    {L"HB-M8425-DEMO", L"8425", L"Model 8425"},             // 36
    {L"HB-M8448-DEMO", L"8448", L"Model 8448"},             // 37
    {L"HB-M8467-DEMO", L"8467", L"Model 8467"},             // 38
    {L"HB-M8488-DEMO", L"8488", L"Model 8488"},             // 39
    {L"HB-M8482-DEMO", L"8482", L"Model 8482"},             // 40
    {L"HB-M8515-DEMO", L"8515", L"Model 8515"},             // 41
    {L"HB-M8519-DEMO", L"8519", L"Model 8519"},             // 42
    {L"HB-8534A-DEMO", L"8534A", L"Model 8534A"},           // 43
    {L"HB-M8537-DEMO", L"8537", L"Model 8537"},             // 44
    {L"HB-M8558-DEMO", L"8558", L"Model 8558"},             // 45
    {L"HB-M8553-DEMO", L"8553", L"Model 8553"},             // 46
    {L"HB-M8574-DEMO", L"8574", L"Model 8574"},             // 47
    {L"HB-M8574A-DEMO", L"8574A", L"Model 8574A"},          // 48
    {L"HB-8577A-01-DEMO", L"8577A-01", L"Model 8577A-01"},  // 49
    {L"HB-8577A-02-DEMO", L"8577A-02", L"Model 8577A-02"},  // 50
    {L"HB-M871D-DEMO", L"871D", L"Model 871D"},             // 51
    {L"HB-M878D-DEMO", L"878D", L"Model 878D"},             // 52
    {L"HB-872DC-DEMO", L"872DC", L"Model 872DC"},           // 53
    {L"HB-872DR-DEMO", L"872DR", L"Model 872DR"},           // 54
    {L"HB-M8613A-DEMO", L"8613A", L"Model 8613A"},          // 55
    {L"HB-M8637-DEMO", L"8637", L"Model 8637"},             // 56
    {L"HB-M8638-DEMO", L"8638", L"Model 8638"},             // 57
    {L"HB-M8635-DEMO", L"8635", L"Model 8635"},             // 58
    {L"HB-M917-DEMO", L"917", L"Model 917"},                // 59
    {L"QRT-01-DEMO", L"QRT-01", L"QRT-01"},                 // 60
    {L"Solna-DEMO", L"Solna", L"Solna"},                    // 61
}};

// Keeps the order of the table, so device i comes from row i. Both arrays take their size from
// kDemoDeviceCount: a row too many does not compile, but a row too few does, and would leave a
// last device with empty names and model number. Change the count together with the rows.
std::array<DeviceIdentity, kDemoDeviceCount> makeDemoDevices() {
    // Default-initialised, so a plain field without an initialiser of its own has no defined value
    // until the loop assigns it. A field of that kind added to DeviceIdentity must be set below
    // too.
    std::array<DeviceIdentity, kDemoDeviceCount> devices;
    for (std::size_t i = 0; i < devices.size(); ++i) {
        const DemoDeviceRow& row = kDemoDeviceRows[i];
        DeviceIdentity& device = devices[i];
        device.manufacturer = L"Harbrook";
        // The conversion is spelled out because std::wstring does not convert from a view
        // implicitly. The device name and the default name get the same text, so a demo device
        // starts out as one that was not renamed.
        device.deviceName = std::wstring(row.name);
        device.defaultName = std::wstring(row.name);
        device.modelNumber = std::wstring(row.modelNumber);
        device.productName = std::wstring(row.productName);
        device.isVirtual = true;
        device.reachable = true;
    }
    return devices;
}

}  // namespace

// Filled by code that runs at program start, unlike the compile-time table above. The initialiser
// of a global in another source file may run earlier and must not read this array.
const std::array<DeviceIdentity, kDemoDeviceCount> g_demoDevices = makeDemoDevices();
