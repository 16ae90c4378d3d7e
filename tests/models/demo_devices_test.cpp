/*
 * Checks the demo device table by reading it next to the device catalogue, without building a
 * device. One pass resolves each demo model number to its catalogue index and gathers the rows it
 * jumps over, so a missing, repeated or misplaced device shows up as a changed index order or a
 * changed list of gaps. The other pass derives device and product names from the model number,
 * save for a map of exceptions.
 */
#include "models/demo_devices.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "models/catalog.h"

namespace {

TEST(DemoDevicesTest, OneVirtualDevicePerModelInCatalogueOrder) {
    ASSERT_EQ(g_demoDevices.size(), 62u);
    // Starting at -1 lets index 0 count as an increase and makes the first gap begin at row 0.
    int previousIndex = -1;
    std::wstring models;
    for (const DeviceIdentity& device : g_demoDevices) {
        SCOPED_TRACE(testing::Message() << "device " << device.deviceName);
        const int index = findCatalogIndex(device.modelNumber);
        ASSERT_NE(index, kNoCatalogIndex);  // the factory can make every demo device
        EXPECT_GT(index, previousIndex);
        // Neighbouring rows give an empty range here; an index two higher than the last one adds
        // the single row between them.
        for (int skipped = previousIndex + 1; skipped < index; ++skipped) {
            models += std::wstring(g_deviceCatalog[skipped].modelNumber) + L" ";
        }
        previousIndex = index;
        EXPECT_EQ(device.manufacturer, L"Harbrook");
        EXPECT_EQ(device.defaultName, device.deviceName);
        EXPECT_TRUE(device.isVirtual);
        EXPECT_TRUE(device.reachable);
    }
    // Rows after the last demo device lie in no gap between two devices, so they need this pass of
    // their own.
    for (int skipped = previousIndex + 1; skipped < kDeviceCatalogSize; ++skipped) {
        models += std::wstring(g_deviceCatalog[skipped].modelNumber) + L" ";
    }
    // Left out: "753A", "KX-9", the second "QRT-01" row (its model is listed once) and "xBeam".
    EXPECT_EQ(models, L"753A KX-9 QRT-01 xBeam ");
}

TEST(DemoDevicesTest, NamesFollowTheRuleButForTheRowExceptions) {
    struct Names {
        const wchar_t* deviceName;
        const wchar_t* productName;
    };
    // Keys are positions in g_demoDevices, which fall behind catalogue indexes once a row is
    // skipped: QRT-01 is 60 here but row 62 in the catalogue.
    const std::map<int, Names> exceptions = {
        {0, {L"VA-R614-UDIR", L"Model 614"}},
        {43, {L"HB-8534A-DEMO", L"Model 8534A"}},
        {49, {L"HB-8577A-01-DEMO", L"Model 8577A-01"}},
        {50, {L"HB-8577A-02-DEMO", L"Model 8577A-02"}},
        {53, {L"HB-872DC-DEMO", L"Model 872DC"}},
        {54, {L"HB-872DR-DEMO", L"Model 872DR"}},
        {60, {L"QRT-01-DEMO", L"QRT-01"}},
        {61, {L"Solna-DEMO", L"Solna"}},
    };
    for (int row = 0; row < kDemoDeviceCount; ++row) {
        const DeviceIdentity& device = g_demoDevices[row];
        SCOPED_TRACE(testing::Message() << "row " << row << " model " << device.modelNumber);
        const auto exception = exceptions.find(row);
        if (exception != exceptions.end()) {
            EXPECT_EQ(device.deviceName, exception->second.deviceName);
            EXPECT_EQ(device.productName, exception->second.productName);
        } else {
            EXPECT_EQ(device.deviceName, L"HB-M" + device.modelNumber + L"-DEMO");
            EXPECT_EQ(device.productName, L"Model " + device.modelNumber);
        }
    }
    // Ties two map keys to their models, so that a shift in the table is noticed as a shift and
    // not just as a wrong name.
    EXPECT_EQ(g_demoDevices[43].modelNumber, L"8534A");
    EXPECT_EQ(g_demoDevices[60].modelNumber, L"QRT-01");
}

}  // namespace
