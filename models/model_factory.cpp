#include "models/model_factory.h"

#include <array>
#include <cstddef>
#include <utility>

#include "models/catalog.h"
#include "models/model_makers.h"
#include "settings/current_device.h"

namespace {

using ModelMaker = DevicePtr (*)(DeviceIdentity identity);

// The maker of each catalogue row, by catalogue index. A row whose model class is not built
// yet holds nullptr (the maker it will hold is named beside it) and gives no device. Rows 62
// and 63 share the model number "QRT-01"; a lookup by model number finds 62 only.
// clang-format off
constexpr std::array<ModelMaker, kDeviceCatalogSize> modelMakers = {{
    makeM614,      // 0 "614"
    makeM611,      // 1 "611"
    makeM618,      // 2 "618"
    makeM612,      // 3 "612"
    makeM615,      // 4 "615"
    makeM619,      // 5 "619"
    makeM619A,     // 6 "619A"
    makeM613,      // 7 "613"
    makeM616,      // 8 "616"
    makeM638,      // 9 "638"
    makeM632,      // 10 "632"
    makeM635,      // 11 "635"
    makeM638A,     // 12 "638A"
    makeM632A,     // 13 "632A"
    makeM635A,     // 14 "635A"
    makeM657,      // 15 "657"
    makeM658,      // 16 "658"
    makeM655,      // 17 "655"
    makeM717,      // 18 "717"
    makeM713,      // 19 "713"
    makeM737A,     // 20 "737A"
    makeM738,      // 21 "738"
    makeM738A,     // 22 "738A"
    makeM757A,     // 23 "757A"
    makeM75XA,     // 24 "753A"
    makeM770A,     // 25 "770A"
    makeM774A,     // 26 "774A"
    makeM777A,     // 27 "777A"
    makeM771A,     // 28 "771A"
    makeM778A,     // 29 "778A"
    makeM814,      // 30 "814"
    makeM812,      // 31 "812"
    makeM834,      // 32 "834"
    makeM837,      // 33 "837"
    makeM838,      // 34 "838"
    makeM832,      // 35 "832"
    makeM8422,     // 36 "8422"
    makeM8425,     // 37 "8425"
    makeM8448,     // 38 "8448"
    makeM8467,     // 39 "8467"
    makeM8488,     // 40 "8488"
    makeM8482,     // 41 "8482"
    makeM8515,     // 42 "8515"
    makeM8519,     // 43 "8519"
    makeM8534A,    // 44 "8534A"
    makeM8537,     // 45 "8537"
    makeM8558,     // 46 "8558"
    makeKX9,       // 47 "KX-9"
    makeM8553,     // 48 "8553"
    makeM8574,     // 49 "8574"
    makeM8574A,    // 50 "8574A"
    makeM8577A01,  // 51 "8577A-01"
    makeM8577A02,  // 52 "8577A-02"
    makeM871D,     // 53 "871D"
    makeM878D,     // 54 "878D"
    makeM872DC,    // 55 "872DC"
    makeM872DR,    // 56 "872DR"
    makeM8613A,    // 57 "8613A"
    makeM8637,     // 58 "8637"
    makeM8638,     // 59 "8638"
    makeM8635,     // 60 "8635"
    makeM917,      // 61 "917"
    makeQRT,       // 62 "QRT-01"
    makeQRT,       // 63 "QRT-01"
    makeTarnvik,   // 64 "Solna"
    makeXBeam,     // 65 "xBeam"
}};
// clang-format on

// The maker of a catalogue index; null for an index without a row (kNoCatalogIndex among
// them) or a row whose model is not built.
ModelMaker makerAt(int catalogIndex) {
    if (catalogIndex < 0 || catalogIndex >= kDeviceCatalogSize) return nullptr;
    return modelMakers[static_cast<std::size_t>(catalogIndex)];
}

}  // namespace

DevicePtr createDeviceModel(DeviceIdentity identity) {
    g_currentDevice = nullptr;
    const ModelMaker maker = makerAt(findCatalogIndex(identity.modelNumber));
    if (maker == nullptr) return nullptr;
    DevicePtr device = maker(std::move(identity));
    g_currentDevice = device.get();
    return device;
}

bool hasModelClass(int catalogIndex) {
    return makerAt(catalogIndex) != nullptr;
}
