#include "files/device_config_file.h"

#include <map>

#include "files/app_folders.h"
#include "files/atomic_file.h"
#include "files/xml_document.h"
#include "platform/text_encoding.h"
#include "settings/ansi_text.h"
#include "settings/mic_pre_settings.h"
#include "settings/number_format.h"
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
    return type == T::AudioEngine || type == T::EngineGroup || type == T::EngineChannel;
}

void setIntAttribute(tinyxml2::XMLElement* element, const char* name, int value) {
    element->SetAttribute(name, formatPrintf("%d", {value}).c_str());
}

// "%d" of a key part numbered from 1 in the file, -1 staying -1.
int fileNumber(int part) {
    return part == -1 ? -1 : part + 1;
}

}  // namespace

DeviceConfigFile::DeviceConfigFile(std::filesystem::path path, HarbrookDevice* device)
    : path_(std::move(path)), device_(device) {
    identity_.reachable = true;
}

DeviceConfigFile::~DeviceConfigFile() = default;

void DeviceConfigFile::freeDocument() {
    root_ = nullptr;
    document_.reset();
}

std::wstring DeviceConfigFile::resultText(int code) {
    if (code < 0 || code >= static_cast<int>(std::size(kResultTexts))) return {};
    return kResultTexts[code];
}

int DeviceConfigFile::compareVersion(std::wstring_view versionText, const FirmwareVersion& device) {
    const std::uint32_t file = parseVersionText(versionText).key();
    if (device.key() > file) return 1;
    if (device.key() < file) return -1;
    return 0;
}

ConfigFileResult DeviceConfigFile::checkCompatible(const HarbrookDevice& device) const {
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
    path_ = path;
    std::string xml;
    if (!readSmallFile(path_, kMaxXmlFileBytes, xml, &loadFailure_)) {
        debugPrintf("%s: %s\n", path_.c_str(), loadFailure_.c_str());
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
    document_ = std::make_unique<tinyxml2::XMLDocument>();
    if (!parseXmlDocument(*document_, xml, &loadFailure_)) {
        freeDocument();
        return ConfigLoadFailure;
    }
    root_ = document_->FirstChildElement("device");
    if (root_ == nullptr) return ConfigSuccess;
    const std::wstring name = wideXmlText(root_->Attribute("name"));
    const std::wstring model = wideXmlText(root_->Attribute("model"));
    const ConfigFileResult result = name.empty()    ? ConfigInvalidName
                                    : model.empty() ? ConfigInvalidModel
                                                    : ConfigSuccess;
    if (result != ConfigSuccess) {
        freeDocument();
        return result;
    }
    identity_.deviceName = name;
    identity_.defaultName = name;
    identity_.modelNumber = model;
    identity_.isVirtual = false;
    version_ = wideXmlText(root_->Attribute("version"));
    return ConfigSuccess;
}

bool DeviceConfigFile::save() {
    if (device_ == nullptr) return false;
    document_ = std::make_unique<tinyxml2::XMLDocument>();
    startXmlDocument(*document_);
    root_ = document_->NewElement("device");
    document_->InsertEndChild(root_);
    root_->SetAttribute("name", toAnsi(device_->defaultName).c_str());
    root_->SetAttribute("model", toAnsi(device_->modelNumber).c_str());
    root_->SetAttribute("version", toAnsi(device_->getFirmwareVersion().text).c_str());
    for (int type = 0; type <= static_cast<int>(T::TedsMic); ++type)
        writeSettingsList(static_cast<T>(type));
    const bool saved = saveXmlDocument(*document_, path_);
    freeDocument();
    return saved;
}

void DeviceConfigFile::writeSettingsList(SettingsListType type) {
    const SettingsKey none;
    // The lists of the type in file order; a missing one ends the type.
    std::vector<SettingsKey> keys;
    if (isEngineType(type)) {
        const int engines = device_->getAudioEngineCount();
        for (int e = 0; e < engines; ++e) {
            if (type == T::AudioEngine) {
                keys.push_back({e, -1, -1});
            } else if (type == T::EngineGroup) {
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
        for (int p = 0; p < (count == -1 ? 1 : count); ++p)
            keys.push_back({-1, -1, p});
    }
    for (const SettingsKey& key : keys) {
        const HBSettingsList* list = device_->getSettingsList(type, key);
        if (list == nullptr) return;
        writeListElement(*list, type);
    }
}

tinyxml2::XMLElement* DeviceConfigFile::writeListElement(const HBSettingsList& list,
                                                         SettingsListType type) {
    tinyxml2::XMLElement* element = document_->NewElement(toAnsi(list.getTypeName()).c_str());
    root_->InsertEndChild(element);
    const SettingsKey key = list.getKey(list.getIdAt(0));
    if (isEngineType(type)) {
        setIntAttribute(element, "engine", key.engine + 1);
        setIntAttribute(element, "group", fileNumber(key.group));
        setIntAttribute(element, "channel", fileNumber(key.channel));
    } else if (type == T::MicPre || type == T::InputChannel || type == T::TedsMic) {
        setIntAttribute(element, "channel", key.channel + 1);
    } else if (type == T::OutputBus) {
        setIntAttribute(element, "channel", key.channel);
    }

    // Mic-pre settings go into one element per source group, made by the group's first
    // setting; a setting of no group goes directly under the list.
    const auto* micPre =
        type == T::MicPre ? dynamic_cast<const HBMicPreChanSettings*>(&list) : nullptr;
    std::map<int, tinyxml2::XMLElement*> groups;
    for (int position = 0; position < list.getCount(); ++position) {
        const int id = list.getIdAt(position);
        const std::wstring name = list.getSettingKey(id);
        if (name.empty()) continue;
        tinyxml2::XMLElement* parent = element;
        if (micPre != nullptr) {
            const int group = micPre->getSourceGroup(id);
            if (group != kMicPreNoSourceGroup) {
                auto [it, added] = groups.try_emplace(group, nullptr);
                if (added) {
                    it->second = document_->NewElement(
                        toAnsi(HBMicPreChanSettings::getSourceGroupKey(group)).c_str());
                    element->InsertEndChild(it->second);
                }
                parent = it->second;
            }
        }
        tinyxml2::XMLElement* setting = document_->NewElement(toAnsi(name).c_str());
        parent->InsertEndChild(setting);
        for (int j = 0; j < list.getAttributeCount(id); ++j) {
            setIntAttribute(setting, toAnsi(list.getAttributeName(id, j)).c_str(),
                            list.getAttributeValue(id, j));
        }
        setting->SetText(toAnsi(list.getText(id)).c_str());
    }
    return element;
}

void DeviceConfigFile::applyAllSettings() {
    for (int type = 0; type <= static_cast<int>(T::TedsMic); ++type)
        applySettingsList(static_cast<T>(type));
}
