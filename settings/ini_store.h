#pragma once

// IniStore: what the program's parts need of the INI store: named sections of named text
// values, read and changed in memory and written to the file on request. The store itself
// (IniFile, files/) serves it; parts that keep a few settings there (the Domain Manager link)
// take an IniStore, so they know nothing of the file.

#include <string>

class IniStore {
public:
    virtual ~IniStore() = default;

    // True when the section exists.
    virtual bool hasSection(const std::wstring& section) const = 0;
    // The value, or an empty text when the section or the key is missing.
    virtual std::wstring getValue(const std::wstring& section, const std::wstring& key) const = 0;
    // Sets the key in an existing section; nothing when the section does not exist.
    virtual void setValue(const std::wstring& section, const std::wstring& key,
                          const std::wstring& value) = 0;
    // Writes the whole store to its file; true on success.
    virtual bool save() = 0;
};
