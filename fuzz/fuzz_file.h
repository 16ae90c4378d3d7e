// For the fuzz targets of the program's files: writes the input as a file of the given name
// in a folder of this process's own, and gives that folder. The folder is the one the
// benchmarks use (bench/private_folder.h): made fresh in the temporary folder ($TMPDIR, else
// /tmp) under a name nobody can guess beforehand, so that nothing another user or an earlier
// run left there is used or written through, and removed with what is in it when the process
// ends (libFuzzer ends a run, and a run on given inputs, with exit()); a crash leaves it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "bench/private_folder.h"

inline std::filesystem::path writeFuzzFile(const std::string& fileName, const std::uint8_t* data,
                                           std::size_t size) {
    static const PrivateFolder folder;
    std::ofstream out(folder / fileName, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    return folder.path();
}
