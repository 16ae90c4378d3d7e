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
    nullptr,       // 15 "657": makeM657
    nullptr,       // 16 "658": makeM658
    nullptr,       // 17 "655": makeM655
    nullptr,       // 18 "717": makeM717
    nullptr,       // 19 "713": makeM713
    nullptr,       // 20 "737A": makeM737A
    nullptr,       // 21 "738": makeM738
    nullptr,       // 22 "738A": makeM738A
    nullptr,       // 23 "757A": makeM757A
    nullptr,       // 24 "753A": makeM75XA
    nullptr,       // 25 "770A": makeM770A
    nullptr,       // 26 "774A": makeM774A
    nullptr,       // 27 "777A": makeM777A
    nullptr,       // 28 "771A": makeM771A
    nullptr,       // 29 "778A": makeM778A
    nullptr,       // 30 "814": makeM814
    nullptr,       // 31 "812": makeM812
    nullptr,       // 32 "834": makeM834
    nullptr,       // 33 "837": makeM837
    nullptr,       // 34 "838": makeM838
    nullptr,       // 35 "832": makeM832
    makeM8422,     // 36 "8422"
    nullptr,       // 37 "8425": makeM8425
    nullptr,       // 38 "8448": makeM8448
    nullptr,       // 39 "8467": makeM8467
    nullptr,       // 40 "8488": makeM8488
    nullptr,       // 41 "8482": makeM8482
    nullptr,       // 42 "8515": makeM8515
    nullptr,       // 43 "8519": makeM8519
    nullptr,       // 44 "8534A": makeM8534A
    nullptr,       // 45 "8537": makeM8537
    nullptr,       // 46 "8558": makeM8558
    nullptr,       // 47 "KX-9": makeKX9
    nullptr,       // 48 "8553": makeM8553
    nullptr,       // 49 "8574": makeM8574
    nullptr,       // 50 "8574A": makeM8574A
    nullptr,       // 51 "8577A-01": makeM8577A01
    nullptr,       // 52 "8577A-02": makeM8577A02
    nullptr,       // 53 "871D": makeM871D
    nullptr,       // 54 "878D": makeM878D
    nullptr,       // 55 "872DC": makeM872DC
    nullptr,       // 56 "872DR": makeM872DR
    nullptr,       // 57 "8613A": makeM8613A
    nullptr,       // 58 "8637": makeM8637
    nullptr,       // 59 "8638": makeM8638
    nullptr,       // 60 "8635": makeM8635
    nullptr,       // 61 "917": makeM917
    nullptr,       // 62 "QRT-01": makeQRT
    nullptr,       // 63 "QRT-01": makeQRT
    nullptr,       // 64 "Solna": makeTarnvik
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
