#pragma once

// The expected shape of a model, written as one table per model, and the check that compares
// a device made by the factory with it: constants, flags, and every list with every record,
// in order. A model test is a ModelExpectation and one call of expectModel.

#include <cstdint>
#include <string>
#include <typeinfo>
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
