#pragma once

// The expected shape of a model, written as one table per model, and the check that compares
// a device made by the factory with it: constants, flags, and every list with every record,
// in order. A model test is a ModelExpectation and one call of expectModel.

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <string>
#include <typeinfo>
#include <utility>
#include <vector>

#include "models/model_factory.h"
#include "settings/harbrook_device.h"

// One record of a list, in list order: id, kind, option values, default value, then the labels
// the record carries itself and its display-name override. Records of other shapes name the
// less common fields with designated initializers, for example a scaled free value:
//   {.id = 4, .kind = 0x1001, .defaultValue = 10, .freeValue = true, .start = 0.1, .step = 0.1,
//    .format = L"%.1f"}
// Every record is expected to carry its list type's message id and its list's engine, group and
// channel.
struct RecordExpectation {
    int id;
    int kind;
    std::vector<std::int32_t> options = {};  // option values in option order
    std::int32_t defaultValue = 0;
    std::vector<std::wstring> labels = {};  // labels the record carries itself; empty: none
    std::wstring displayName = {};          // display-name override; empty: none
    // Less common fields.
    bool freeValue = false;  // one option and no option values (options stays empty)
    double start = 0.0;      // scale start and step of a linear or logarithmic setting
    double step = 0.0;
    std::wstring format = {};  // number format a scaled record carries instead of labels
    std::wstring text = {};    // value text
    std::string apiPath = {};  // path in the device's HTTP settings tree
};

// One list: its type, its position among the lists of its type, the channel field of its
// records and the records; for the engine list types also its engine and the group field of its
// records. The list is looked up by the key: per-channel types {-1, -1, position}; AudioEngine
// {engine, -1, -1}; EngineGroup {engine, position, -1}; EngineChannel {engine, -1, position};
// single lists whatever the key (position 0).
struct ListExpectation {
    SettingsListType type;
    int position;
    int channel;
    std::vector<RecordExpectation> records;
    int engine = -1;
    int group = -1;
};

struct VersionExpectation {
    int major;
    int minor;
    std::wstring text;
};

// The counts a model answers; the ones not named are 0.
struct CountExpectation {
    int inputChannels;
    int micPreChannels;
    int meterChannels;
    int outputBuses = 0;
    int tedsMics = 0;
    int tedsInfos = 0;
    int audioEngines = 0;
    int engineGroups = 0;    // group lists per engine
    int engineChannels = 0;  // channel lists per engine
};

inline const VersionExpectation kBaseVersion{0, 0, L"0.0"};  // base legacy and protocol versions
inline const VersionExpectation kNoSetAll{0, 0, L""};        // base set-all version: never

struct ModelExpectation {
    std::wstring modelNumber;
    const std::type_info* modelClass;  // the class the factory makes: &typeid(M614)
    CountExpectation counts;
    std::uint32_t options;  // getOptions right after construction
    VersionExpectation minProtocol;
    VersionExpectation legacyMicPre;
    VersionExpectation setAll;
    std::wstring productFolder;  // appended to the maker's products page; empty: the page alone
    int phantomPower;
    bool legacyMicPreFlag;  // flags right after construction
    bool useSetAllFlag;
    std::vector<ListExpectation> lists;  // the model's own lists (beside local, notification
                                         // and device information), in any order
    SettingsListType meterListType = SettingsListType::MicPre;
    bool protocolSupportedFlag = false;  // right after construction (set by HTTP-API models)
    std::wstring productPage = {};  // the whole page where it is not on the maker's products page
};

// The message id the records of a list type carry (42, never sent, for the local list).
int messageIdOf(SettingsListType type);

// A device of the model, made by the factory with a test identity; fails the test when the
// factory gives none.
DevicePtr makeTestDevice(const std::wstring& modelNumber);

// Checks a device made by the factory against the expectation; every difference is a failure
// that names the list and the setting.
void expectModel(const ModelExpectation& expected);

// --- Helpers of the smaller tests -------------------------------------------------------------

// Every list of a device with its type: the per-channel arrays, the single lists (local,
// notification and device information included) and each engine's lists, in that order.
std::vector<std::pair<SettingsListType, HBSettingsList*>> allLists(HarbrookDevice& device);

// `count` lists of a per-channel type holding the same records: list i at position i, with
// channel i.
std::vector<ListExpectation> listsPerChannel(SettingsListType type, int count,
                                             const std::vector<RecordExpectation>& records);

// The option values first, first + 1, ... last, as a table writes "first to last"; with
// leading values those come first ("0, 10 to 60" is valueRun({0}, 10, 60)).
std::vector<std::int32_t> valueRun(std::int32_t first, std::int32_t last);
std::vector<std::int32_t> valueRun(std::initializer_list<std::int32_t> leading, std::int32_t first,
                                   std::int32_t last);

// The option values and the option texts a list shows for a setting, in option order.
std::vector<int> optionValues(const HBSettingsList& list, int id);
std::vector<std::wstring> optionTexts(const HBSettingsList& list, int id);

// getOptions of a new device of the model after a window ORed `bits` into its options field.
std::uint32_t optionsWithBits(const std::wstring& modelNumber, std::uint32_t bits);

// The flags a firmware version reply leaves on a new device of the model.
struct FirmwareFlagsCase {
    std::wstring modelNumber;
    int major;
    int minor;
    bool useSetAll;
    bool legacyMicPre;
};

// For each case a new device of the model gets the version major.minor.0 (onFirmwareVersion)
// and must then hold the two flags.
void expectFirmwareFlags(const std::vector<FirmwareFlagsCase>& cases);

// The text a list shows for option position `index` of a setting (getOptionText).
struct OptionTextCase {
    int id;
    int index;
    std::wstring text;
};
void expectOptionTexts(const HBSettingsList& list, const std::vector<OptionTextCase>& cases);

// The value a list reads from a narrow text (parseText).
struct ParseCase {
    int id;
    std::string text;
    int value;
};
void expectParsedValues(const HBSettingsList& list, const std::vector<ParseCase>& cases);

// Fixture of a device-specific list class: a new device of the model and its device-specific
// list, which must be of class List.
//   struct M917SettingsTest : DeviceSpecificListTest<M917Settings> {
//       M917SettingsTest() : DeviceSpecificListTest(L"917") {}
//   };
template <typename List>
class DeviceSpecificListTest : public testing::Test {
protected:
    explicit DeviceSpecificListTest(std::wstring modelNumber)
        : modelNumber_(std::move(modelNumber)) {}

    void SetUp() override {
        device = makeTestDevice(modelNumber_);
        ASSERT_NE(device, nullptr);
        list = device->getSettingsList(SettingsListType::DeviceSpecific, {});
        ASSERT_NE(list, nullptr);
        ASSERT_NE(dynamic_cast<List*>(list), nullptr);
    }

    DevicePtr device;
    HBSettingsList* list = nullptr;

private:
    std::wstring modelNumber_;
};
