/*
 * Converts between the registry's views and an XML tree of view, device and channel elements.
 * save() builds a fresh tree from both lists and hands it to saveFile(); load() opens the file,
 * and readViews() passes its devices one by one to VenueViewRegistry::addDevice, which makes the
 * views. The file marks the mode on each device, not on the view, so the "demo" attribute picks
 * the list on reading. The order of elements matters, because addDevice appends and places a
 * device without a row behind the one before it.
 */
#include "files/venue_view_file.h"

#include "files/app_folders.h"
#include "files/xml_document.h"
#include "settings/ansi_text.h"
#include "settings/number_format.h"
#include "settings/text_compare.h"
#include "settings/trace.h"

namespace {

constexpr const char* kRoot = "venue_views";

// tinyxml2 copies the value, so the temporary string from toAnsi only has to live until the call
// returns.
void setAttribute(tinyxml2::XMLElement* element, const char* name, std::wstring_view value) {
    element->SetAttribute(name, toAnsi(value).c_str());
}

void setIntAttribute(tinyxml2::XMLElement* element, const char* name, int value) {
    element->SetAttribute(name, formatPrintf("%d", {value}).c_str());
}

// The new element goes behind the parent's other children and belongs to the document. With an
// empty text it gets no text node, so GetText() gives null for it when the file is read back.
tinyxml2::XMLElement* addChild(tinyxml2::XMLElement* parent, const char* name,
                               const std::string& text = {}) {
    tinyxml2::XMLElement* child = parent->InsertNewChildElement(name);
    if (!text.empty()) child->SetText(text.c_str());
    return child;
}

// The integer of a child element's text; `missing` when the element, its text or the number
// is missing.
int childInt(const tinyxml2::XMLElement* parent, const char* name, int missing) {
    const tinyxml2::XMLElement* child = parent->FirstChildElement(name);
    int value = missing;
    if (child == nullptr || child->QueryIntText(&value) != tinyxml2::XML_SUCCESS) return missing;
    return value;
}

// A 1-based row or column of one byte; anything else reads as not placed.
std::uint8_t placement(int value) {
    // Without the range check the cast would wrap: 257 would become row 1. Here 257 and -1 both
    // give 0, and for a row that makes addDevice choose the place itself.
    return value >= 0 && value <= 255 ? static_cast<std::uint8_t>(value) : 0;
}

// Builds an unbound device: its object pointer stays null and only what the file holds is filled
// in. Missing optional elements leave the defaults of VenueViewDevice; the caller has already
// checked that "name" and "model" exist.
VenueViewDevice readDevice(const tinyxml2::XMLElement* element) {
    VenueViewDevice device;
    DeviceIdentity& identity = device.identity;
    identity.manufacturer = wideXmlText(element->Attribute("mfr_id"));
    // The file holds one name, which writeView takes from defaultName. Both fields get it here,
    // and removeDevice later matches on defaultName.
    identity.deviceName = identity.defaultName = wideXmlText(element->Attribute("name"));
    identity.modelNumber = wideXmlText(element->Attribute("model"));
    identity.productName = wideXmlText(element->Attribute("model_name"));
    identity.isVirtual = element->IntAttribute("demo", 0) != 0;
    identity.reachable = true;

    if (const auto* marker = element->FirstChildElement("username"))
        device.marker = wideXmlText(marker->GetText());
    if (const auto* newRow = element->FirstChildElement("new_row"))
        device.newRow = equalsIgnoreCase(wideXmlText(newRow->GetText()), L"true");
    device.row = placement(childInt(element, "row", 0));
    device.column = placement(childInt(element, "col", 0));
    // One flag covers both status rows. writeView puts the same value in "tx_ch_status" and
    // "rx_ch_status", so reading the first is enough; a missing or non-numeric "visible" leaves
    // the rows shown.
    if (const auto* status = element->FirstChildElement("tx_ch_status")) {
        int visible = 1;
        if (status->QueryIntAttribute("visible", &visible) == tinyxml2::XML_SUCCESS)
            device.channelStatusVisible = visible != 0;
    }
    for (const auto* channel = element->FirstChildElement("channel"); channel != nullptr;
         channel = channel->NextSiblingElement("channel")) {
        const int number = channel->IntAttribute("num", 0);
        // Channels count from 1 in the file and from 0 in memory: "num" 3 becomes 2, and writeView
        // adds the 1 again. A missing, zero or negative number becomes channel 0, and a channel
        // without "visible" is shown.
        device.channels.push_back(VenueViewChannel{channel->IntAttribute("visible", 1) != 0,
                                                   number > 0 ? number - 1 : 0,
                                                   wideXmlText(channel->GetText())});
    }
    return device;
}

}  // namespace

VenueViewFile::VenueViewFile(VenueViewRegistry& registry)
    : VenueViewFile(registry, localAppDataFolder() / "Harbrook" / "Velmora") {}

VenueViewFile::VenueViewFile(VenueViewRegistry& registry, std::filesystem::path folder)
    : XmlBaseFile(L"VenueViews.xml", std::move(folder)), registry_(registry) {}

// saveFile() frees the document whether or not the write succeeds, so the failure path has nothing
// to clean up.
bool VenueViewFile::save() {
    create(kRoot);
    for (const bool demo : {false, true})
        for (const auto& view : registry_.list(demo))
            writeView(view);
    if (saveFile()) return true;
    traceFailure("save", "Venue View");
    return false;
}

// Adds one "view" element below the root, so create() must have run before. Neither commandId nor
// open is written, as both belong to the running program.
void VenueViewFile::writeView(const VenueViewRecord& view) {
    tinyxml2::XMLElement* element = addChild(root(), "view");
    setAttribute(element, "name", view.name);
    for (const auto& device : view.devices) {
        tinyxml2::XMLElement* entry = addChild(element, "device");
        setAttribute(entry, "mfr_id", device.identity.manufacturer);
        setAttribute(entry, "name", device.identity.defaultName);
        setAttribute(entry, "model", device.identity.modelNumber);
        setAttribute(entry, "model_name", device.identity.productName);
        setIntAttribute(entry, "demo", device.identity.isVirtual ? 1 : 0);
        addChild(entry, "new_row", device.newRow ? "true" : "false");
        addChild(entry, "row", formatPrintf("%d", {int{device.row}}));
        addChild(entry, "col", formatPrintf("%d", {int{device.column}}));
        const int statusVisible = device.channelStatusVisible ? 1 : 0;
        setIntAttribute(addChild(entry, "tx_ch_status"), "visible", statusVisible);
        setIntAttribute(addChild(entry, "rx_ch_status"), "visible", statusVisible);
        for (const auto& channel : device.channels) {
            tinyxml2::XMLElement* item = addChild(entry, "channel", toAnsi(channel.name));
            setIntAttribute(item, "num", channel.number + 1);
            setIntAttribute(item, "visible", channel.visible ? 1 : 0);
        }
    }
}

// The registry is touched only after open() has accepted the whole document and its root. A failed
// open() frees the document itself and leaves its reason in openFailure(), hence the early return.
bool VenueViewFile::load() {
    if (!open(kRoot)) {
        traceFailure("open", "Venue View", openFailure());
        return false;
    }
    readViews();
    freeDocument();
    return true;
}

// Does nothing without an open root, and leaves freeing the document to the caller. addDevice does
// not look for duplicates, so reading a file whose views the registry already holds appends their
// devices a second time.
void VenueViewFile::readViews() {
    if (root() == nullptr) return;
    for (const auto* view = root()->FirstChildElement("view"); view != nullptr;
         view = view->NextSiblingElement("view")) {
        const char* name = view->Attribute("name");
        if (name == nullptr) continue;
        for (const auto* device = view->FirstChildElement("device"); device != nullptr;
             device = device->NextSiblingElement("device")) {
            // A view comes into being with its first accepted device, so one whose devices are all
            // skipped here is not made.
            if (device->Attribute("name") == nullptr || device->Attribute("model") == nullptr)
                continue;
            registry_.addDevice(wideXmlText(name), readDevice(device));
        }
    }
}
