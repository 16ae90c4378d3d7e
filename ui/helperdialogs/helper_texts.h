#pragma once

// The fixed texts of the helper dialogs (configuration loading, progress, factory, text entry)
// that are not message-box texts of the dialog layer (ui/framework/message_texts.h).

#include <string>
#include <vector>

#include "files/device_config_file.h"

// Status lines of the loading window; "%s" is the device name.
inline constexpr wchar_t kTextCheckingDevice[] = L"Checking Device: %s";
inline constexpr wchar_t kTextUpdatingDevice[] = L"Updating Device: %s";
inline constexpr wchar_t kTextDeviceUpdated[] = L"Device Updated: %s";

inline constexpr wchar_t kTitleLoadConfiguration[] = L"Load Configuration";
inline constexpr wchar_t kCaptionLoadingConfiguration[] = L"Loading Configuration";
inline constexpr wchar_t kCaptionProgress[] = L"Progress";

// The box that lists the settings a file named with a text that matches none of their values
// (at most the first ten, then how many more).
std::wstring unmatchedSettingsText(const std::vector<UnmatchedSetting>& settings);

// The text of a device task's result (notification setting 1): "Success", "Failure (Unknown)",
// "USB Drive Not Found", "No Files Found", "Files Corrupted"; "Failure (%d)" for any other
// value.
std::wstring taskResultText(int result);
