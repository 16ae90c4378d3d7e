#include "models/m8519.h"

#include "models/m77xa.h"
#include "models/m8515.h"
#include "models/model_constants.h"
#include "models/model_lists.h"
#include "models/model_makers.h"
#include "settings/button_settings.h"
#include "settings/headphone_settings.h"
#include "settings/mic_pre_settings.h"
#include "settings/system_settings.h"

namespace {

constexpr int kMicPreChannels = 1;
// The headphone list: the sidetone level, the last record of M770A's table.
constexpr int kSidetoneOnly = 1;

}  // namespace

// The microphone input and the system list are M8515's, the two channel buttons M770A's.
M8519::M8519(DeviceIdentity identity) : HarbrookDevice(std::move(identity)) {
    useSetAll = true;
    // OptionMicKill, OptionTwoDigitMinor, OptionDeviceInfoCommand, OptionAskCapabilities
    options |= 0x119;
    micPreLists = makeListsFromTables<HBMicPreChanSettings>({m8515MicPreTable});
    headphoneList =
        makeList<HBHeadphoneSettings>(RecordTable(m770aHeadphoneTable).last(kSidetoneOnly));
    buttonList = makeList<HBButtonSettings>(m770aButtonTable);
    systemList = makeList<HBSystemSettings>(m8515SystemTable);
}

int M8519::getMicPreChannelCount() const {
    return kMicPreChannels;
}
std::wstring M8519::getProductPage() const {
    return productPageFor(L"m8519/");
}
int M8519::getPhantomPowerValue() const {
    return 5;
}

DevicePtr makeM8519(DeviceIdentity identity) {
    return makeModel<M8519>(std::move(identity));
}
