#include "ui/devicewindow/meter_state.h"

#include <iterator>

namespace {

// Text of meter states 1 to 4, in order.
constexpr const wchar_t* kMeterStateTexts[] = {
    L"Not Capable",
    L"Disabled",
    L"Enabled",
    L"Active",
};

}  // namespace

std::wstring meterStateText(int state) {
    if (state < 1 || state > static_cast<int>(std::size(kMeterStateTexts))) return L"None";
    return kMeterStateTexts[state - 1];
}
