// Reads arbitrary bytes as the INI file, then writes the store and reads that back.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "files/ini_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    IniFile store(L"fuzz.ini");
    store.parse(std::string_view(reinterpret_cast<const char*>(data), size));
    IniFile again(L"fuzz.ini");
    again.parse(store.write());
    return 0;
}
