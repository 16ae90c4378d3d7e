#pragma once

// The INI store as the worker's parts see it (IniStore): the program's IniFile behind the
// four operations they use.

#include "files/ini_file.h"
#include "settings/ini_store.h"

class IniFileStore : public IniStore {
public:
    explicit IniFileStore(IniFile& file) : file_(file) {}
    bool hasSection(const std::wstring& section) const override {
        return file_.hasSection(section);
    }
    std::wstring getValue(const std::wstring& section, const std::wstring& key) const override {
        return file_.getValue(section, key);
    }
    void setValue(const std::wstring& section, const std::wstring& key,
                  const std::wstring& value) override {
        file_.setValue(section, key, value);
    }
    bool save() override { return file_.save(); }

private:
    IniFile& file_;
};
