// Reading a configuration file's lists into the bound device (DeviceConfigFile::
// applySettingsList).

#include <cctype>
#include <charconv>
#include <optional>
#include <span>
#include <string>

#include "files/device_config_file.h"
#include "files/xml_document.h"
#include "settings/ansi_text.h"
#include "settings/mic_pre_settings.h"
#include "settings/trace.h"

namespace {

using T = SettingsListType;
using tinyxml2::XMLElement;

// An attribute read as "%d": blanks, an optional sign and at least one digit; none when the
// attribute is missing, does not start with a number or its number does not fit in an int.
std::optional<int> intAttribute(const XMLElement* element, const char* name) {
    const char* text = element->Attribute(name);
    if (text == nullptr) return std::nullopt;
    std::string_view rest(text);
    // The cast keeps bytes above 0x7F from reaching isspace as negative numbers, for which its
    // behaviour is undefined.
    while (!rest.empty() && std::isspace(static_cast<unsigned char>(rest.front())))
        rest.remove_prefix(1);
    // from_chars takes a minus sign but no plus, so the plus is removed first, and only before a
    // digit: "+5" reads as 5, while "+-5" stays as it is and fails.
    if (rest.size() > 1 && rest.front() == '+' &&
        std::isdigit(static_cast<unsigned char>(rest[1]))) {
        rest.remove_prefix(1);
    }
    int value = 0;
    // Reading stops at the first character that is no digit and what follows is ignored, so "12dB"
    // gives 12.
    const auto [end, error] = std::from_chars(rest.data(), rest.data() + rest.size(), value);
    if (error != std::errc{}) return std::nullopt;
    return value;
}

std::optional<int> intAttribute(const XMLElement* element, std::wstring_view name) {
    // The temporary string lives until the call returns, and the result holds a number and no
    // pointer into it.
    return intAttribute(element, toAnsi(name).c_str());
}

// Where the reading of a list element goes next.
enum class Step { Read, PassOver, EndType };

// The element's text as the program's narrow text.
std::string elementText(const XMLElement* element) {
    return toAnsi(wideXmlText(element->GetText()));
}

// A per-channel number from the file (counted from 1): present, parsed and within 1 .. count.
std::optional<int> channelPosition(const XMLElement* element, int count) {
    const std::optional<int> channel = intAttribute(element, "channel");
    // With a count of 4, the numbers 1 to 4 become positions 0 to 3, while 0, 5 and a missing
    // number give none.
    if (!channel || *channel < 1 || *channel > count) return std::nullopt;
    return *channel - 1;
}

}  // namespace

// The lists lead the search, not the file: for each element of the type the matching list is
// fetched, and each of its settings looks for its own child element. Children that no setting asks
// for are ignored, and settings without an element keep their value. Loading changes the lists as
// it goes, so what was stored before an early return stays.
void DeviceConfigFile::applySettingsList(SettingsListType type) {
    if (device_ == nullptr || document_ == nullptr) return;
    const std::wstring typeName = device_->getListTypeName(type);
    if (typeName.empty()) return;  // the model builds no list of the type
    const int count = device_->getListCount(type, {});
    debugPrintf("%s\n", toAnsi(typeName).c_str());

    // Stores one element's text into one setting; a text that matches none of the setting's
    // values leaves it unchanged and is reported.
    const auto store = [this](HBSettingsList& list, int id, const XMLElement* element) {
        const std::string text = elementText(element);
        // A text setting takes whatever the file holds, so it cannot end up among the unmatched
        // ones.
        if (list.isText(id)) {
            list.setText(id, wideXmlText(text.c_str()));
            debugPrintf("Name: %s, Text: %s\n", element->Name(), text.c_str());
            return;
        }
        const std::optional<int> value = list.tryParseText(id, text);
        if (!value) {
            unmatched_.push_back({wideXmlText(element->Name()), wideXmlText(text.c_str())});
            debugPrintf("Name: %s, Text: %s, no matching value\n", element->Name(), text.c_str());
            return;
        }
        list.setInt(id, *value);
        debugPrintf("Name: %s, Text: %s, Value: %d\n", element->Name(), text.c_str(), *value);
    };

    // Without a "device" root the lists are looked for directly under the document. The casts give
    // both branches a common type, which the conditional operator would not find by itself.
    tinyxml2::XMLNode* top = root_ != nullptr ? static_cast<tinyxml2::XMLNode*>(root_)
                                              : static_cast<tinyxml2::XMLNode*>(document_.get());
    // Elements are applied in file order, so when two name the same list, a value the later one
    // stores replaces the earlier one.
    for (XMLElement* element = firstChildNamed(top, typeName); element != nullptr;
         element = nextSiblingNamed(element, typeName)) {
        if (type == T::MicPre) {
            const std::optional<int> channel = channelPosition(element, count);
            // A bad channel number, or a missing list below, costs only this element; the
            // following mic-pre elements are still read.
            if (!channel) continue;
            auto* list = dynamic_cast<HBMicPreChanSettings*>(
                device_->getSettingsList(type, {-1, -1, *channel}));
            if (list == nullptr) continue;
            debugPrintf("channel: %d\n", *channel);
            for (int position = 0; position < list->getCount(); ++position) {
                const int id = list->getIdAt(position);
                const std::wstring name = list->getSettingKey(id);
                if (name.empty()) continue;
                const int group = list->getSourceGroup(id);
                // A grouped setting is searched for only inside its group's element, so a child of
                // the same name directly under the list is not taken for it.
                XMLElement* holder =
                    group == kMicPreNoSourceGroup
                        ? element
                        : firstChildNamed(element, HBMicPreChanSettings::getSourceGroupKey(group));
                const XMLElement* setting = firstChildNamed(holder, name);
                if (setting == nullptr) continue;
                // Attributes are only traced here. They do not choose the element: the first child
                // of the setting's name is used.
                for (int j = 0; j < list->getAttributeCount(id); ++j) {
                    const std::wstring attribute = list->getAttributeName(id, j);
                    if (const auto value = intAttribute(setting, attribute))
                        debugPrintf("%s: %d\n", toAnsi(attribute).c_str(), *value);
                }
                store(*list, id, setting);
            }
            continue;
        }

        // Types that none of the branches below handles keep this default key.
        SettingsKey key;
        Step step = Step::Read;
        if (type == T::AudioEngine || type == T::EngineGroup || type == T::EngineChannel) {
            const auto engine = intAttribute(element, "engine");
            const auto group = intAttribute(element, "group");
            const auto channel = intAttribute(element, "channel");
            // Group and channel are -1 (none) or counted from 1; any other number would
            // name no list (and INT_MIN - 1 does not exist).
            const auto keyPart = [](const std::optional<int>& part) { return part && *part >= -1; };
            // The tests run from left to right, so the engine number is read only once it is known
            // to be there.
            if (!engine || !keyPart(group) || !keyPart(channel) || *engine < 1 ||
                *engine > device_->getAudioEngineCount()) {
                step = Step::PassOver;
            } else {
                // For example, engine="2" group="1" channel="-1" becomes {1, 0, -1}, the reverse
                // of what writeListElement does.
                key = {*engine - 1, *group == -1 ? -1 : *group - 1,
                       *channel == -1 ? -1 : *channel - 1};
                debugPrintf("engine: %d\n", key.engine);
                debugPrintf("group: %d\n", key.group);
                debugPrintf("channel: %d\n", key.channel);
            }
        } else if (type == T::InputChannel || type == T::TedsMic || type == T::TedsInfo) {
            const std::optional<int> channel = channelPosition(element, count);
            if (!channel) {
                step = Step::PassOver;
            } else {
                debugPrintf("channel: %d\n", *channel + 1);
                key.channel = *channel;
            }
        } else if (type == T::OutputBus) {
            const std::optional<int> bus = intAttribute(element, "channel");
            if (!bus || *bus == -1) {
                step = Step::PassOver;
            } else {
                // The file holds the bus's own number, and the list is fetched by its position on
                // this device. A missing number or -1 passes over one element, but a bus the
                // device does not have ends the whole type, so later bus elements are not read.
                key.channel = device_->findOutputBus(*bus);
                debugPrintf("channel: %d\n", key.channel);
                if (key.channel == -1) step = Step::EndType;
            }
        }
        if (step == Step::PassOver) continue;
        if (step == Step::EndType) return;

        HBSettingsList* list = device_->getSettingsList(type, key);
        // A missing list ends the type here, whereas the mic-pre branch goes on with the next
        // element.
        if (list == nullptr) return;
        if (list->getCount() < 1) continue;
        // The children are gathered by name once per element, since every setting of the list
        // looks among them.
        const XmlChildrenByName children(element);
        for (int position = 0; position < list->getCount(); ++position) {
            const int id = list->getIdAt(position);
            const std::wstring name = list->getSettingKey(id);
            if (name.empty()) continue;
            const std::span<XMLElement* const> named = children.named(name);
            // A setting without attributes takes the first child of its name; further ones are
            // ignored.
            XMLElement* setting = named.empty() ? nullptr : named.front();
            if (setting != nullptr && list->getAttributeCount(id) != 0) {
                // Settings of one name are told apart by their first attribute.
                const std::wstring attribute = list->getAttributeName(id, 0);
                // The number comes from the setting in memory. If it is 2 and the children carry
                // 1, 2 and 2, the first is passed over and the second taken.
                const int wanted = list->getAttributeValue(id, 0);
                // Cleared so that a setting whose number is not found stays unchanged instead of
                // taking the first child of its name.
                setting = nullptr;
                for (XMLElement* candidate : named) {
                    const std::optional<int> value = intAttribute(candidate, attribute);
                    if (!value) continue;
                    if (*value == wanted) {
                        setting = candidate;
                        break;
                    }
                    debugPrintf("%s: %d\n", toAnsi(attribute).c_str(), *value);
                }
            }
            if (setting == nullptr) continue;
            store(*list, id, setting);
            // Only settings that had an element in the file get the key read from it; the others
            // in the list keep theirs. This also happens when the text matched no value.
            if (type == T::EngineChannel) list->setKey(id, key);
        }
    }
}
