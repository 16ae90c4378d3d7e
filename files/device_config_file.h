#pragma once

// DeviceConfigFile: the device configuration file, the settings of one device as XML. The one
// class that writes and reads the format; used on the stack for one save or one load.
//
//   <?xml version="1.0" encoding="utf-8"?>
//   <device name="<default name>" model="614" version="2.1">
//       <mic_pre channel="1"> <mic> <gain>..</gain> ... </mic> ... </mic_pre>
//       <input_channel channel="1"> <setting-key attr="n">text</setting-key> ... </input_channel>
//       <output_bus channel="<bus number>"> ...
//       <headphone> ... <buttons> ... <system> ... <device_specific> ...
//       <audio_engine engine="1" group="-1" channel="-1"> ...
//       <hbae_group engine="1" group="1" channel="-1"> ... <hbae_channel ...> ... <teds_mic ...>
//   </device>
//
// List types 0 to 10 are written, each list under its type name with the key of its first
// setting as attributes, each setting with a non-empty XML name as an element holding the
// setting's text. Loading reads what the file names into the device's lists in memory; sending
// them to the device is the caller's step.

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "settings/device_identity.h"
#include "settings/firmware_version.h"
#include "settings/harbrook_device.h"
#include "tinyxml2.h"

// Results of opening a file (0, 1, 3, 4) and of the loaders' checks (6, 7); 2 and 5 are never
// produced.
enum ConfigFileResult : int {
    ConfigSuccess = 0,
    ConfigLoadFailure = 1,
    ConfigCorruptXml = 2,
    ConfigInvalidName = 3,
    ConfigInvalidModel = 4,
    ConfigInvalidVersion = 5,
    ConfigModelsDiffer = 6,
    ConfigVersionsDiffer = 7,
};

// A setting whose text in the file matched none of its values: it kept its value.
struct UnmatchedSetting {
    std::wstring element;  // the setting's XML name
    std::wstring text;     // the text in the file
};

class DeviceConfigFile {
public:
    // `device` is the device to save or to load into; null for a file that is only opened.
    explicit DeviceConfigFile(std::filesystem::path path = {}, HarbrookDevice* device = nullptr);
    ~DeviceConfigFile();
    DeviceConfigFile(const DeviceConfigFile&) = delete;
    DeviceConfigFile& operator=(const DeviceConfigFile&) = delete;

    // Loads the file. 1 when it cannot be read or is not acceptable XML (malformed, too large,
    // a document type declaration, too deep); 3 or 4 for an empty "name" or "model" attribute
    // of the "device" root. 0 otherwise, with the document kept for applySettingsList (also for
    // a document without a "device" root: identity and version then stay empty).
    ConfigFileResult open(const std::filesystem::path& path);
    // The same for the text of a file.
    ConfigFileResult openText(std::string_view xml);

    // Writes the bound device's lists of types 0 to 10 to the path. False when there is no
    // device or the file could not be written; an existing file is then left as it was.
    bool save();

    // Reads the file's lists of one type into the bound device.
    void applySettingsList(SettingsListType type);
    // applySettingsList for types 0 to 10, in order.
    void applyAllSettings();

    // Frees the document.
    void freeDocument();

    void setDevice(HarbrookDevice* device) { device_ = device; }
    HarbrookDevice* device() const { return device_; }
    const std::filesystem::path& path() const { return path_; }
    // After open: the file's name (as device and default name) and model.
    const DeviceIdentity& identity() const { return identity_; }
    // After open: the file's "version" attribute.
    const std::wstring& version() const { return version_; }
    // The settings of the loads since open whose texts matched no value.
    const std::vector<UnmatchedSetting>& unmatchedSettings() const { return unmatched_; }

    // Whether the opened file may be loaded into the device: 6 when the file's model is not the
    // device's (ASCII letter case ignored), 7 when the device's firmware is older than the
    // file's version (not checked for a virtual device), else 0.
    ConfigFileResult checkCompatible(const HarbrookDevice& device) const;

    // The text of a result code; empty for any other code.
    static std::wstring resultText(int code);
    // What a message box says of a result: its text and, for a load failure, the file and why
    // it could not be loaded ("not a regular file", "not well-formed XML: ...").
    std::wstring resultMessage(ConfigFileResult result) const;
    // 1 when the device's version is higher than the text's, -1 when lower, 0 when equal
    // (versions compared as major << 24 | minor << 16 | build).
    static int compareVersion(std::wstring_view versionText, const FirmwareVersion& device);
    // $HOME/Harbrook, plus the bound device's name; traced.
    std::filesystem::path defaultFolder() const;

private:
    void writeSettingsList(tinyxml2::XMLPrinter& printer, SettingsListType type);
    void writeListElement(tinyxml2::XMLPrinter& printer, const HBSettingsList& list,
                          SettingsListType type);

    std::filesystem::path path_;
    DeviceIdentity identity_;
    std::wstring version_;
    HarbrookDevice* device_ = nullptr;
    std::unique_ptr<tinyxml2::XMLDocument> document_;
    tinyxml2::XMLElement* root_ = nullptr;  // the "device" element; belongs to document_
    std::vector<UnmatchedSetting> unmatched_;
    std::string loadFailure_;  // why the last open could not load the file
};
