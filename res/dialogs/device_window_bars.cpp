// Menu 133 and toolbar 136: the menu bar and toolbar of every device window.

#include "res/dialogs/device_window_bars.h"

#include "ui/framework/bar_templates.h"

namespace {

using M = MenuEntryKind;

// The Device menu lists the commands every window has; the window inserts the model's own
// ("Capabilities", "Settings", "Load Audio Files", "Factory Mode", "Audio Meter Enable").
// clang-format off
constexpr MenuEntry kMenuEntries[] = {
    {M::Popup, 0, L"&File"},
    {M::Item, kCmdExit, L"E&xit"},
    {M::End, 0, nullptr},
    {M::Popup, 0, L"&Device"},
    {M::Item, kCmdIdentify, L"&Identify"},
    {M::Item, kCmdRefresh, L"&Refresh"},
    {M::Item, kCmdVersionInfo, L"&Version and Information"},
    {M::Separator, 0, nullptr},
    {M::Item, kCmdSaveConfiguration, L"&Save Configuration"},
    {M::Item, kCmdLoadConfiguration, L"&Load Configuration"},
    {M::Separator, 0, nullptr},
    {M::Item, kCmdFactoryDefaults, L"Factory Defaults"},
    {M::Separator, 0, nullptr},
    {M::Item, kCmdProductInfo, L"Online &Product Info"},
    {M::End, 0, nullptr},
};

constexpr ToolBarButton kToolBarButtons[] = {
    {kToolRefresh, kImageRefresh},
    {kToolIdentify, kImageIdentify},
    {kToolAudioMeter, kImageMeterOff},
    {kToolSt2110, kImageWebPage},
    {kToolWebManagement, kImageWebPage},
    {0, -1},  // 111: the spacer
    {0, -1},  // 1476: the status text
    {kToolLink, kImageLinkConnecting},
};
// clang-format on

constexpr MenuTemplate kMenu{kDeviceWindowMenu, kMenuEntries};
constexpr ToolBarTemplate kToolBar{kDeviceWindowToolBar, kToolBarButtons};

}  // namespace

void registerDeviceWindowBars() {
    registerMenuTemplate(kMenu);
    registerToolBarTemplate(kToolBar);
}
