#include "bench/bench_ini.h"

#include <stdlib.h>

#include <chrono>

#include "app/ini_saver.h"
#include "bench/private_folder.h"
#include "files/ini_file.h"

namespace {

// The private folder as $XDG_DATA_HOME. A save may outlive the window that asked for it: the
// folder goes once every save has ended (a save still writing would leave a file behind).
class DataHome {
public:
    DataHome() { ::setenv("XDG_DATA_HOME", folder_.path().c_str(), 1); }
    ~DataHome() {
        IniSaver::waitForAllSaves(std::chrono::steady_clock::now() + std::chrono::seconds(60));
    }
    DataHome(const DataHome&) = delete;
    DataHome& operator=(const DataHome&) = delete;

private:
    PrivateFolder folder_;
};

}  // namespace

IniFile& benchIni() {
    static const DataHome home;
    // Made after the folder, so it reads the folder's file and ends before the folder does.
    static IniFile ini(L"Velmora.ini");
    return ini;
}
