// Reads arbitrary bytes as "Factory.xml" and sets factory mode from them.
#include <cstddef>
#include <cstdint>

#include "files/xml_base_file.h"
#include "fuzz/fuzz_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FactoryFile(writeFuzzFile("Factory.xml", data, size)).load();
    return 0;
}
