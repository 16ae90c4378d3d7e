/*
 * Builds two messages for the user: a list of settings a file could not set, and the text for a
 * task's result number.
 */
#include "ui/helperdialogs/helper_texts.h"

#include <iterator>

#include "settings/number_format.h"

namespace {

// clang-format off
constexpr const wchar_t* kTaskResultTexts[] = {
    L"Success",
    L"Failure (Unknown)",
    L"USB Drive Not Found",
    L"No Files Found",
    L"Files Corrupted",
};
// clang-format on

constexpr std::size_t kMaxListedSettings = 10;

}  // namespace

std::wstring unmatchedSettingsText(const std::vector<UnmatchedSetting>& settings) {
    std::wstring text =
        L"These settings were left unchanged: the file's text matches none of "
        L"their values.\n";
    // Lists at most ten, to keep the message short: twelve settings give ten lines and "... and 2
    // more".
    for (std::size_t i = 0; i < settings.size() && i < kMaxListedSettings; ++i)
        text += L"\n" + settings[i].element + L": \"" + settings[i].text + L"\"";
    if (settings.size() > kMaxListedSettings)
        text += formatPrintf(L"\n... and %d more", {settings.size() - kMaxListedSettings});
    return text;
}

std::wstring taskResultText(int result) {
    // Result 4 gives "Files Corrupted"; numbers outside the table, such as 5 or -1, are shown as
    // "Failure (5)" or "Failure (-1)".
    if (result >= 0 && result < static_cast<int>(std::size(kTaskResultTexts)))
        return kTaskResultTexts[result];
    return formatPrintf(L"Failure (%d)", {result});
}
