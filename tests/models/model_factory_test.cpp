/*
 * Drives createDeviceModel from an identity to a finished device, or to null when the model number
 * has no match. Each call also writes the global g_currentDevice, so the tests set it to a known
 * value first or read it straight after the call they judge. Two models are then compared with
 * their tables through expectModel, and what a table can't state, such as flags that change with a
 * firmware report, is checked on a second, new device.
 */
#include "models/model_factory.h"

#include <gtest/gtest.h>

#include <typeinfo>

#include "models/catalog.h"
#include "models/m614.h"
#include "models/m619a.h"
#include "models/m8422.h"
#include "models/xbeam.h"
#include "settings/current_device.h"
#include "settings/firmware_version.h"
#include "tests/models/model_expectations.h"

namespace {

using T = SettingsListType;

// The fields are filled by position; the sixth, false here, arrives in the device as isVirtual.
DeviceIdentity identityOf(const wchar_t* modelNumber) {
    return {L"Harbrook", L"dev", L"dev-default", modelNumber, L"product", false, true};
}

// Every row builds its device (catalogue_closing_test.cpp); which class each row makes is checked
// by the model's own expectation (expectModel).
TEST(ModelFactory, IndexesWithoutARowHaveNoClass) {
    EXPECT_FALSE(hasModelClass(kNoCatalogIndex));
    EXPECT_FALSE(hasModelClass(-1));
}

TEST(ModelFactory, Model614GivesM614AndMakesItTheCurrentDevice) {
    g_currentDevice = nullptr;
    DevicePtr device = createDeviceModel(identityOf(L"614"));
    ASSERT_NE(device, nullptr);
    // typeid needs the object behind the pointer: applied to a reference to a polymorphic class it
    // gives the class really made, not HarbrookDevice.
    const HarbrookDevice& made = *device;
    EXPECT_EQ(typeid(made), typeid(M614));
    EXPECT_EQ(g_currentDevice, device.get());
}

TEST(ModelFactory, UnknownModelGivesNullAndClearsTheCurrentDevice) {
    DevicePtr known = createDeviceModel(identityOf(L"614"));
    ASSERT_NE(known, nullptr);
    EXPECT_EQ(g_currentDevice, known.get());
    // The lookup must match the whole number: "M614" is the class name and "614 " shows that a
    // trailing space is not trimmed.
    for (const wchar_t* model : {L"999", L"", L"M614", L"614 "}) {
        SCOPED_TRACE(testing::Message() << testing::PrintToString(std::wstring(model)));
        // Set again in each round, because the call before has cleared it; without this the null
        // check below would pass even if the call left the pointer alone.
        g_currentDevice = known.get();
        EXPECT_EQ(createDeviceModel(identityOf(model)), nullptr);
        EXPECT_EQ(g_currentDevice, nullptr);
    }
}

TEST(ModelFactory, LooksTheModelUpIgnoringCaseAndCopiesTheIdentity) {
    DevicePtr device = createDeviceModel(
        {L"Harbrook", L"Desk-A", L"desk-default", L"619a", L"Model 619A", true, false});
    ASSERT_NE(device, nullptr);
    const HarbrookDevice& made = *device;
    EXPECT_EQ(typeid(made), typeid(M619A));
    EXPECT_EQ(device->manufacturer, L"Harbrook");
    EXPECT_EQ(device->deviceName, L"Desk-A");
    EXPECT_EQ(device->defaultName, L"desk-default");
    // The device keeps the caller's spelling, not the catalogue's "619A".
    EXPECT_EQ(device->modelNumber, L"619a");
    EXPECT_EQ(device->productName, L"Model 619A");
    EXPECT_TRUE(device->isVirtual);
}

TEST(ModelFactory, TwoCallsMakeTwoObjects) {
    DevicePtr first = createDeviceModel(identityOf(L"616"));
    DevicePtr second = createDeviceModel(identityOf(L"616"));
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(first.get(), second.get());
    // The later call takes over as current device although the first device is still alive.
    EXPECT_EQ(g_currentDevice, second.get());
}

// clang-format off
const ListExpectation m8422MicPre0 = {T::MicPre, 0, 0, {
    {0, 0x1, {0, 1, 2, 3, 4, 5, 6, 7}, 0},
    {1, 0x5, {0, 20, 30, 40, 50, 60}, 0},
    {2, 0x1, {0, 48}, 0},
}};
// Must stay below m8422MicPre0: objects of one source file are initialized from top to bottom, and
// this one copies the records of the other.
const ListExpectation m8422MicPre1 = {T::MicPre, 1, 1, m8422MicPre0.records};

const ModelExpectation m8422 = {
    L"8422", &typeid(M8422), {0, 2, 2}, 0x910, {2, 1, L"2.1"}, {2, 3, L"2.3"}, kNoSetAll, L"m8422/", 48, false, false,
    {m8422MicPre0, m8422MicPre1},
};

const ModelExpectation xbeam = {
    L"xBeam", &typeid(xBeam), {0, 0, 0}, 0x22, kBaseVersion, kBaseVersion, kNoSetAll, L"", 0, false, false, {},
};
// clang-format on

TEST(ModelFactory, M8422HasTwoMicPreListsFromOneTable) {
    expectModel(m8422);

    DevicePtr device = makeTestDevice(L"8422");
    ASSERT_NE(device, nullptr);
    device->options |= 0x40;
    // 0x910 | 0x40 = 0x950: this model passes on a bit added to its options field.
    EXPECT_EQ(device->getOptions(), 0x950u);
    // The legacy limit is 2.3 and is exclusive: 2.3 leaves the flag false, 2.2 sets it. The flag
    // starts false, so only the second report shows a change.
    onFirmwareVersion(*device, 2, 3, 0);
    EXPECT_FALSE(device->legacyMicPre);
    onFirmwareVersion(*device, 2, 2, 0);
    EXPECT_TRUE(device->legacyMicPre);
}

TEST(ModelFactory, XBeamHasOnlyTheListsEveryDeviceBuilds) {
    expectModel(xbeam);
    DevicePtr device = makeTestDevice(L"XBEAM");
    ASSERT_NE(device, nullptr);
    // Relies on NoList having a higher value than the list types; a type placed after it would not
    // be visited.
    for (int type = 0; type < static_cast<int>(T::NoList); ++type) {
        const auto listType = static_cast<T>(type);
        SCOPED_TRACE(testing::Message() << "list type " << type);
        const bool own =
            listType == T::Local || listType == T::Notification || listType == T::DeviceInfo;
        EXPECT_EQ(device->getSettingsList(listType, {0, 0, 0}) != nullptr, own);
    }
}

}  // namespace
