/*
 * Writes a device's settings as XML and opens such XML for loading. Saving goes through the list
 * types in enum order, collects the keys of the lists of a type and prints each list straight into
 * an XMLPrinter, whose text then goes to path_. Opening parses the text into document_ and takes
 * name, model and version from its root. checkCompatible compares these with a device, and
 * applyAllSettings fills the bound device from the kept document, so both come after an open.
 * Saving and applying do nothing without a bound device.
 */
#include "files/device_config_file.h"

#include <algorithm>

#include "files/app_folders.h"
#include "files/atomic_file.h"
#include "files/xml_document.h"
#include "platform/text_encoding.h"
#include "settings/ansi_text.h"
#include "settings/mic_pre_settings.h"
#include "settings/trace.h"

namespace {

using T = SettingsListType;

// clang-format off
constexpr const wchar_t* kResultTexts[] = {
    L"Success",
    L"Load file failure",
    L"Corrupt XML file",
    L"Invalid device name in file",
    L"Invalid device model in file",
    L"Invalid device version in file",
    L"Device model numbers are different",
    L"Device versions are different",
};
// clang-format on

bool isEngineType(T type) {
    // Lists of these three types are found by engine, group and channel together; for the other
    // types writeSettingsList fills in only the channel part of the key.
    return type == T::AudioEngine || type == T::EngineGroup || type == T::EngineChannel;
}

// "%d" of a key part numbered from 1 in the file, -1 staying -1.
int fileNumber(int part) {
    return part == -1 ? -1 : part + 1;
}

// Mic-pre settings go into one element per source group, placed where the group's first
// setting comes, holding the group's settings in list order; a setting of no group goes
// directly under the list.
template <class WriteSetting>
void writeMicPreSettings(tinyxml2::XMLPrinter& printer, const HBMicPreChanSettings& list,
                         const WriteSetting& writeSetting) {
    struct Entry {
        int group;  // kMicPreNoSourceGroup: one setting of no group
        std::vector<std::pair<int, std::string>> settings;  // id and key, in list order
    };
    // The printer only writes forward and cannot reopen a closed element, so the settings are
    // first sorted into their elements here and printed in a second pass.
    std::vector<Entry> entries;
    for (int position = 0; position < list.getCount(); ++position) {
        const int id = list.getIdAt(position);
        std::string name = toAnsi(list.getSettingKey(id));
        if (name.empty()) continue;
        const int group = list.getSourceGroup(id);
        const auto same = std::find_if(entries.begin(), entries.end(), [group](const Entry& e) {
            // Settings of no group never join an earlier entry, which keeps each at its own place
            // between the groups. Settings of groups A, none, A, B, none become four entries: A
            // with two settings, a single one, B, and another single one.
            return e.group == group && group != kMicPreNoSourceGroup;
        });
        if (same != entries.end()) {
            same->settings.emplace_back(id, std::move(name));
        } else {
            entries.push_back({group, {{id, std::move(name)}}});
        }
    }
    for (const Entry& entry : entries) {
        const bool grouped = entry.group != kMicPreNoSourceGroup;
        // The printer keeps an open element's name by pointer: it lives here until closed.
        const std::string groupName =
            grouped ? toAnsi(HBMicPreChanSettings::getSourceGroupKey(entry.group)) : std::string();
        if (grouped) printer.OpenElement(groupName.c_str());
        for (const auto& [id, name] : entry.settings)
            writeSetting(id, name);
        if (grouped) printer.CloseElement();
    }
}

}  // namespace

DeviceConfigFile::DeviceConfigFile(std::filesystem::path path, HarbrookDevice* device)
    : path_(std::move(path)), device_(device) {
    // Set once for the object's life: openText fills in names, model and the virtual flag but
    // leaves this one alone.
    identity_.reachable = true;
}

DeviceConfigFile::~DeviceConfigFile() = default;

void DeviceConfigFile::freeDocument() {
    // The element belongs to the document, so the pointer is cleared along with it. Without a
    // document applySettingsList returns at once.
    root_ = nullptr;
    document_.reset();
}

std::wstring DeviceConfigFile::resultText(int code) {
    // The eight texts stand at the index of their ConfigFileResult code, so 7 is the last that has
    // one, and -1 or 8 gives an empty text. A new code needs its text at the same position.
    if (code < 0 || code >= static_cast<int>(std::size(kResultTexts))) return {};
    return kResultTexts[code];
}

int DeviceConfigFile::compareVersion(std::wstring_view versionText, const FirmwareVersion& device) {
    // With the layout of the key, version 2.1 is 0x02010000 and 2.0 build 5 is 0x02000005, so a
    // device at the latter gives -1 for a file of the former. The keys are compared rather than
    // subtracted because an unsigned difference would wrap.
    const std::uint32_t file = parseVersionText(versionText).key();
    if (device.key() > file) return 1;
    if (device.key() < file) return -1;
    return 0;
}

ConfigFileResult DeviceConfigFile::checkCompatible(const HarbrookDevice& device) const {
    // The model is checked first, so a file that differs in both model and version is reported as
    // one for another model. Device firmware equal to or newer than the file's version passes.
    if (!device.isModel(identity_.modelNumber)) return ConfigModelsDiffer;
    if (!device.isVirtual && compareVersion(version_, device.getFirmwareVersion().version) < 0)
        return ConfigVersionsDiffer;
    return ConfigSuccess;
}

std::filesystem::path DeviceConfigFile::defaultFolder() const {
    std::filesystem::path folder = userProfileFolder() / "Harbrook";
    if (device_ != nullptr) folder /= toStdString(device_->deviceName);
    debugPrintf("%s\n", folder.c_str());
    return folder;
}

std::wstring DeviceConfigFile::resultMessage(ConfigFileResult result) const {
    std::wstring text = resultText(result);
    if (result == ConfigLoadFailure && !loadFailure_.empty())
        text += L"\n\n" + path_.wstring() + L":\n" + fromUtf8(loadFailure_);
    return text;
}

ConfigFileResult DeviceConfigFile::open(const std::filesystem::path& path) {
    // The path is taken over before anything is read and stays when loading fails: resultMessage
    // names it, and a later save writes to it.
    path_ = path;
    std::string xml;
    if (!readSmallFile(path_, kMaxXmlFileBytes, xml, &loadFailure_)) {
        debugPrintf("%s: %s\n", path_.c_str(), loadFailure_.c_str());
        // A document from an earlier open must not outlive a failed one, or applying would load
        // the settings of the previous file.
        freeDocument();
        return ConfigLoadFailure;
    }
    const ConfigFileResult result = openText(xml);
    if (result == ConfigLoadFailure) debugPrintf("%s: %s\n", path_.c_str(), loadFailure_.c_str());
    return result;
}

ConfigFileResult DeviceConfigFile::openText(std::string_view xml) {
    unmatched_.clear();
    loadFailure_.clear();
    // This destroys the previous document while root_ still points into it. Both ways on from here
    // set root_ again before it is used: freeDocument on failure, the search for the root element
    // on success.
    document_ = std::make_unique<tinyxml2::XMLDocument>();
    if (!parseXmlDocument(*document_, xml, &loadFailure_)) {
        freeDocument();
        return ConfigLoadFailure;
    }
    root_ = document_->FirstChildElement("device");
    // The document is kept in this case, and applySettingsList then looks for the list elements at
    // its top level.
    if (root_ == nullptr) return ConfigSuccess;
    const std::wstring name = wideXmlText(root_->Attribute("name"));
    const std::wstring model = wideXmlText(root_->Attribute("model"));
    // The name is tested before the model, so a root that lacks both is reported as
    // ConfigInvalidName.
    const ConfigFileResult result = name.empty()    ? ConfigInvalidName
                                    : model.empty() ? ConfigInvalidModel
                                                    : ConfigSuccess;
    if (result != ConfigSuccess) {
        freeDocument();
        return result;
    }
    // The identity changes only after both attributes have passed, so a rejected file leaves it as
    // it was.
    identity_.deviceName = name;
    // The file holds a single name, which save takes from defaultName, so both names get it.
    identity_.defaultName = name;
    identity_.modelNumber = model;
    identity_.isVirtual = false;
    // A missing version does not fail the open; the text is stored unchecked and parsed only when
    // versions are compared.
    version_ = wideXmlText(root_->Attribute("version"));
    return ConfigSuccess;
}

// The file is printed as it is made, element by element, without a document in between.
bool DeviceConfigFile::save() {
    if (device_ == nullptr) return false;
    tinyxml2::XMLPrinter printer;
    startXmlText(printer);
    printer.OpenElement("device");
    // Attributes must be pushed before the first child, which ends the start tag. Unlike element
    // names they are written out at once, so temporary strings will do.
    printer.PushAttribute("name", toAnsi(device_->defaultName).c_str());
    printer.PushAttribute("model", toAnsi(device_->modelNumber).c_str());
    printer.PushAttribute("version", toAnsi(device_->getFirmwareVersion().text).c_str());
    // applyAllSettings runs over the same range; the two bounds have to change together for saved
    // lists to be loaded again.
    for (int type = 0; type <= static_cast<int>(T::TedsMic); ++type)
        writeSettingsList(printer, static_cast<T>(type));
    printer.CloseElement();
    return saveXmlText(printer, path_);
}

void DeviceConfigFile::writeSettingsList(tinyxml2::XMLPrinter& printer, SettingsListType type) {
    const SettingsKey none;
    // The lists of the type in file order; a missing one ends the type.
    std::vector<SettingsKey> keys;
    if (isEngineType(type)) {
        const int engines = device_->getAudioEngineCount();
        for (int e = 0; e < engines; ++e) {
            if (type == T::AudioEngine) {
                keys.push_back({e, -1, -1});
            } else if (type == T::EngineGroup) {
                // Groups, like channels below, are counted for each engine, so engines may differ.
                // Two engines with two and one groups give the keys {0,0,-1}, {0,1,-1} and
                // {1,0,-1}.
                const int groups = device_->getListCount(type, {e, -1, -1});
                for (int g = 0; g < groups; ++g)
                    keys.push_back({e, g, -1});
            } else {
                const int channels = device_->getListCount(type, {e, -1, -1});
                for (int c = 0; c < channels; ++c)
                    keys.push_back({e, -1, c});
            }
        }
    } else {
        const int count = device_->getListCount(type, none);
        // A count of -1 still gives one key, {-1,-1,0}, while 0 gives none and 3 gives channel
        // parts 0 to 2.
        for (int p = 0; p < (count == -1 ? 1 : count); ++p)
            keys.push_back({-1, -1, p});
    }
    for (const SettingsKey& key : keys) {
        const HBSettingsList* list = device_->getSettingsList(type, key);
        if (list == nullptr) return;
        writeListElement(printer, *list, type);
    }
}

void DeviceConfigFile::writeListElement(tinyxml2::XMLPrinter& printer, const HBSettingsList& list,
                                        SettingsListType type) {
    // The printer keeps the names of open elements by pointer, not by copy: each name lives
    // until its element is closed.
    const std::string listName = toAnsi(list.getTypeName());
    printer.OpenElement(listName.c_str());
    // The numbers written come from the first setting's own key, not from the key the list was
    // fetched with.
    const SettingsKey key = list.getKey(list.getIdAt(0));
    if (isEngineType(type)) {
        // The second engine's first group is written as engine="2" group="1" channel="-1"; the
        // reader subtracts the 1 again.
        printer.PushAttribute("engine", key.engine + 1);
        printer.PushAttribute("group", fileNumber(key.group));
        printer.PushAttribute("channel", fileNumber(key.channel));
    } else if (type == T::MicPre || type == T::InputChannel || type == T::TedsMic) {
        printer.PushAttribute("channel", key.channel + 1);
    } else if (type == T::OutputBus) {
        // The key's number is written unchanged, without the 1 added for other channels, because
        // the reader hands it to findOutputBus to get the position back.
        printer.PushAttribute("channel", key.channel);
    }

    // One setting's element, named by its key, holding its text.
    const auto writeSetting = [&](int id, const std::string& name) {
        printer.OpenElement(name.c_str());
        // The attributes matter for loading: applySettingsList uses the first one to tell apart
        // settings that share a name.
        for (int j = 0; j < list.getAttributeCount(id); ++j) {
            printer.PushAttribute(toAnsi(list.getAttributeName(id, j)).c_str(),
                                  list.getAttributeValue(id, j));
        }
        printer.PushText(toAnsi(list.getText(id)).c_str());
        printer.CloseElement();
    };
    // Settings with an empty key are not written to files.
    const auto* micPre =
        type == T::MicPre ? dynamic_cast<const HBMicPreChanSettings*>(&list) : nullptr;
    // Only mic-pre lists nest their settings in group elements; the others are written flat, in
    // list order.
    if (micPre == nullptr) {
        for (int position = 0; position < list.getCount(); ++position) {
            const int id = list.getIdAt(position);
            const std::string name = toAnsi(list.getSettingKey(id));
            if (!name.empty()) writeSetting(id, name);
        }
    } else {
        writeMicPreSettings(printer, *micPre, writeSetting);
    }
    printer.CloseElement();
}

void DeviceConfigFile::applyAllSettings() {
    // Unmatched settings of all these types gather in one list, which only the next openText
    // empties.
    for (int type = 0; type <= static_cast<int>(T::TedsMic); ++type)
        applySettingsList(static_cast<T>(type));
}
