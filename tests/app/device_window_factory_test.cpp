// The device-window factory: families share one class, model numbers are found in any letter
// case, and a model without a built window class or catalogue row gets no window.

#include "ui/models/device_window_factory.h"

#include <gtest/gtest.h>

#include <QWidget>

#include "models/catalog.h"

namespace {

// Looks up window classes by model and by catalogue index, then checks when createDeviceDlg()
// gives no window. The page set by setDeviceWindowContext() is state shared between calls, so the
// second test sets one for the row and class checks and then takes it away.
DeviceIdentity identityOf(const wchar_t* model) {
    DeviceIdentity identity;
    identity.deviceName = L"dev";
    identity.modelNumber = model;
    return identity;
}

std::wstring classOf(const wchar_t* model) {
    return deviceWindowClass(findCatalogIndex(model)).name;
}

TEST(DeviceWindowFactory, FamiliesShareTheirClass) {
    for (const wchar_t* model : {L"618", L"612", L"615"})
        EXPECT_EQ(classOf(model), L"DeviceDlg613") << model;
    EXPECT_EQ(classOf(L"737A"), classOf(L"738A"));
    EXPECT_EQ(classOf(L"qrt-01"), L"DeviceDlgQRT");  // either letter case finds the row
    EXPECT_EQ(deviceWindowClass(63).name, std::wstring(L"DeviceDlgQRT"));
    for (int index = 0; index < kDeviceCatalogSize; ++index) {
        EXPECT_FALSE(std::wstring(deviceWindowClass(index).name).empty()) << index;
    }
}

TEST(DeviceWindowFactory, NoWindowWithoutRowClassOrParent) {
    QWidget page;
    setDeviceWindowContext(&page, {});
    EXPECT_EQ(createDeviceDlg(identityOf(L"9999"), nullptr, 131), nullptr);
    EXPECT_FALSE(hasDeviceWindow(identityOf(L"9999")));
    for (int index = 0; index < kDeviceCatalogSize; ++index) {
        const DeviceIdentity identity = identityOf(
            std::wstring(g_deviceCatalog[static_cast<std::size_t>(index)].modelNumber).c_str());
        // Rows that do have a window are passed over, so this loop makes none; it checks that
        // hasDeviceWindow() and createDeviceDlg() agree about the others.
        if (hasDeviceWindow(identity)) continue;
        EXPECT_EQ(createDeviceDlg(identity, nullptr, 131), nullptr) << index;
    }
    // Without a page even the models that have a window class must get null, so here no row is
    // passed over.
    setDeviceWindowContext(nullptr, {});
    for (int index = 0; index < kDeviceCatalogSize; ++index) {
        const DeviceIdentity identity = identityOf(
            std::wstring(g_deviceCatalog[static_cast<std::size_t>(index)].modelNumber).c_str());
        EXPECT_EQ(createDeviceDlg(identity, nullptr, 131), nullptr) << index;
    }
}

}  // namespace
