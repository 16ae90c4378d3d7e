#include "settings/firmware_version.h"

#include <gtest/gtest.h>

#include <thread>

#include "settings/current_device.h"
#include "settings/device_info_settings.h"
#include "settings/harbrook_device.h"

namespace {

// A model with firmware thresholds and options of its own.
class VersionedModel : public HarbrookDevice {
public:
    VersionedModel(std::uint32_t optionBits, VersionInfo legacy, VersionInfo setAll)
        : HarbrookDevice(DeviceIdentity{}), legacy_(std::move(legacy)), setAll_(std::move(setAll)) {
        options = optionBits;
    }
    VersionInfo getLegacyMicPreVersion() const override { return legacy_; }
    VersionInfo getSetAllVersion() const override { return setAll_; }

private:
    VersionInfo legacy_;
    VersionInfo setAll_;
};

TEST(FirmwareVersion, OrderedByMajorMinorBuild) {
    EXPECT_LT((FirmwareVersion{1, 9, 999}), (FirmwareVersion{2, 0, 0}));
    EXPECT_LT((FirmwareVersion{1, 3, 65535}), (FirmwareVersion{1, 4, 0}));
    EXPECT_LT((FirmwareVersion{0, 255, 65535}), (FirmwareVersion{1, 0, 0}));
    EXPECT_EQ((FirmwareVersion{1, 4, 0}).key(), 0x01040000u);
}

TEST(FirmwareVersion, ParsesTypedVersions) {
    struct Case {
        const wchar_t* text;
        FirmwareVersion expected;
    };
    const Case cases[] = {
        {L"7", {0, 7, 0}},
        {L"2.1", {2, 1, 0}},
        {L"1.2.3", {1, 2, 3}},
        {L"1.2.3.4", {1, 2, 3}},
        {L"", {0, 0, 0}},
        {L"x.y", {0, 0, 0}},
        {L"300.1", {44, 1, 0}},  // kept in the part's 8 bits
        {L"1.2.70000", {1, 2, 4464}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.text)));
        EXPECT_EQ(parseVersionText(c.text), c.expected);
    }
}

TEST(FirmwareVersion, TextFormByOptions) {
    struct Case {
        std::uint32_t options;
        FirmwareVersion version;
        const wchar_t* expected;
    };
    const Case cases[] = {
        {0x4, {1, 7, 0}, L"07"},
        {0x8, {2, 5, 0}, L"2.05"},
        {0x0, {2, 5, 300}, L"2.5"},
        {0xC, {1, 7, 0}, L"07"},  // both bits: the 0x4 form
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.options);
        VersionedModel device(c.options, {}, {});
        onFirmwareVersion(device, c.version.major, c.version.minor, c.version.build);
        EXPECT_EQ(device.getFirmwareVersion().text, c.expected);
        EXPECT_EQ(device.getFirmwareVersion().version, c.version);
        EXPECT_EQ(device.deviceInfoList->getStoredText(DeviceInfoFirmwareMcu1), c.expected);
    }
}

TEST(FirmwareVersion, LegacyThresholdIsStrictAndSticky) {
    VersionedModel device(0, {{2, 0, 0}, 0, L"2.0"}, {});
    onFirmwareVersion(device, 2, 0, 0);
    EXPECT_FALSE(device.legacyMicPre);
    onFirmwareVersion(device, 1, 9, 999);
    EXPECT_TRUE(device.legacyMicPre);
    onFirmwareVersion(device, 3, 0, 0);  // newer firmware later: stays legacy
    EXPECT_TRUE(device.legacyMicPre);
}

TEST(FirmwareVersion, SetAllThresholdIsInclusiveAndNeedsAText) {
    VersionedModel below(0, {}, {{1, 4, 0}, 0, L"1.4"});
    onFirmwareVersion(below, 1, 3, 65535);
    EXPECT_FALSE(below.useSetAll);
    onFirmwareVersion(below, 1, 4, 0);
    EXPECT_TRUE(below.useSetAll);
    VersionedModel never(0, {}, {{0, 0, 0}, 0, L""});
    onFirmwareVersion(never, 9, 9, 9);
    EXPECT_FALSE(never.useSetAll);
}

TEST(BuildDate, Texts) {
    struct Case {
        std::uint8_t year, month, day, buildByte;
        const wchar_t* expected;
    };
    const Case cases[] = {
        {24, 3, 15, 0x12, L"15 March 2024, Build 2 (15T)"},
        {24, 3, 15, 0x05, L"15 March 2024, Build 5 "},  // empty suffix
        {25, 12, 1, 0x31, L"01 Dec 2025, Build 1 (35T)"},
        {9, 0, 2, 0x00, L"02 Jan 2009, Build 0 "},   // month 0 reads "Jan"
        {9, 13, 2, 0xF0, L"02 Jan 2009, Build 0 "},  // so does 13
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.expected)));
        HarbrookDevice device(DeviceIdentity{});
        onBuildDate(device, c.year, c.month, c.day, c.buildByte);
        EXPECT_EQ(device.getBuildDate().text, c.expected);
        EXPECT_EQ(device.getBuildDate().buildByte, c.buildByte);
        EXPECT_EQ(device.deviceInfoList->getStoredText(DeviceInfoBuildInfoFpga1), c.expected);
    }
}

TEST(CurrentDevice, IsPerThreadAndOptional) {
    HarbrookDevice mine(DeviceIdentity{});
    HarbrookDevice theirs(DeviceIdentity{});
    g_currentDevice = &mine;
    std::thread other([&] {
        EXPECT_EQ(g_currentDevice, nullptr);
        onFirmwareVersion(1, 2, 3);  // no current device here: nothing happens
        g_currentDevice = &theirs;
        onFirmwareVersion(4, 5, 6);
    });
    other.join();
    EXPECT_EQ(g_currentDevice, &mine);  // the other thread did not move this thread's target
    onFirmwareVersion(7, 8, 9);
    postMeterInfo(MeterInfo{});
    EXPECT_EQ(mine.getFirmwareVersion().text, L"7.8");
    EXPECT_EQ(theirs.getFirmwareVersion().text, L"4.5");
    EXPECT_EQ(mine.getMeterBacklog(), 1u);
    g_currentDevice = nullptr;
}

}  // namespace
