#pragma once

// The INI store of a benchmark that runs the program's windows, in a data folder of its own
// (made once under /tmp), so no user file is read or written.

#include <stdlib.h>

#include <filesystem>
#include <string>

#include "files/ini_file.h"

inline IniFile& benchIni(const std::string& name) {
    static const std::filesystem::path folder = [&name] {
        std::string pattern = "/tmp/velmora-" + name + "-XXXXXX";
        const std::filesystem::path made = ::mkdtemp(pattern.data());
        ::setenv("XDG_DATA_HOME", made.c_str(), 1);
        return made;
    }();
    static IniFile ini(L"Velmora.ini");
    return ini;
}
