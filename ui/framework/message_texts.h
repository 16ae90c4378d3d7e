/*
 * Holds wide-character constants for message boxes, grouped by the area they concern. Some stand
 * alone, some are pieces to be joined around a name or put before a detail, and some are
 * printf-style formats whose placeholders must match the caller's arguments in number and type. As
 * inline constexpr arrays they can be included by many source files and remain one object each.
 */
#pragma once

// The fixed texts and titles of the program's message boxes, in one place. Texts with "%d" or
// "%s" are formats filled by their callers; a title ending in "(" is followed by a device name
// and ")".

// Device windows and the device list.
inline constexpr wchar_t kTextDeviceConnectionFailure[] =
    L"Device connection failure.\nIs the device offline?";
// Goes before the name and the suffix after it: a device called Hall gives "Warning (Hall)".
inline constexpr wchar_t kTitleWarningDevicePrefix[] = L"Warning (";
inline constexpr wchar_t kTitleWarningDeviceSuffix[] = L")";
// The space at the end here and the one at the start of the suffix set the name apart, as in
// "Reset Hall to factory defaults."
inline constexpr wchar_t kTextFactoryDefaultsPrefix[] = L"Reset ";
inline constexpr wchar_t kTextFactoryDefaultsSuffix[] = L" to factory defaults.\n\nAre you sure?";
inline constexpr wchar_t kTitleLoadFactoryDefaults[] = L"Load Factory Defaults";
inline constexpr wchar_t kTitleLoadConfigurationError[] = L"Load Configuration Error";
// The two literals form one text, with an empty line before the file names. The names are spelled
// out here, so a change to the expected files has to be made here as well.
inline constexpr wchar_t kTextLoadAudioFiles[] =
    L"Load the following audio files from the\nroot directory of the USB drive:\n\n"
    L"M614Message1.wav\nM614Message2.wav";
inline constexpr wchar_t kTitleLoadAudioFiles[] = L"Load Audio Files";
// Ends in a colon and a space, ready for the detail to be appended.
inline constexpr wchar_t kTextMessageErrorPrefix[] = L"Message Error: ";
// Ends in a question, so its box needs a button to decline with. The space closing the first
// literal keeps "audio" and "routes" apart once the two are joined.
inline constexpr wchar_t kTextChannelGroups[] =
    L"Changing group configuration will reset the Dante Channel Labels and may cause audio "
    L"routes to be unsubscribed.\n\nProceed?";
inline constexpr wchar_t kTitleChannelGroups[] = L"Channel Groups";
inline constexpr wchar_t kTextAuxInSource[] =
    L"Enable Dante Aux In as Mic In Source\nbefore selecting this source.";
inline constexpr wchar_t kTitleMicrophoneInputSource[] = L"Microphone Input Source";
// Takes two strings, set apart by an empty line; both must be supplied.
inline constexpr wchar_t kTextDeviceNotReachable[] = L"%s\n\n%s";
inline constexpr wchar_t kTitleDeviceNotReachable[] = L"Device Not Reachable";
// Followed by the web address that did not open.
inline constexpr wchar_t kTextNoBrowser[] =
    L"No web browser could be started. Open this address in a browser:\n\n";

// Configuration loading.
inline constexpr wchar_t kTextNoDevicesMatchConfiguration[] =
    L"No devices online match configuration file.";
inline constexpr wchar_t kTextSelectDevicesForConfiguration[] =
    L"Please select one or more devices to load the configuration file to.";
inline constexpr wchar_t kTextDeviceVersionsDifferent[] =
    L"Device versions are different, skipping.";
inline constexpr wchar_t kTitleWarning[] = L"Warning";

// Domain Manager login.
inline constexpr wchar_t kTextCheckDdmServer[] = L"Check DDM Server Name or IP Address.";
inline constexpr wchar_t kTextCheckUsernamePassword[] = L"Check username and password.";
inline constexpr wchar_t kTitleLoginError[] = L"Login Error";
inline constexpr wchar_t kTextLogoutNotDone[] = L"Could not log out now. Please try again.";

// Venue views and list dialogs.
inline constexpr wchar_t kTextMaximumViews[] = L"A maximum of %d views is allowed.";
inline constexpr wchar_t kTitleNumberOfViews[] = L"Number of Views";
// Takes one integer: 40 gives "A maximum of 40 devices is allowed." The limit comes from the
// caller.
inline constexpr wchar_t kTextMaximumDevices[] = L"A maximum of %d devices is allowed.";
inline constexpr wchar_t kTitleNumberOfDevices[] = L"Number of Devices";
inline constexpr wchar_t kTextMaximumRows[] = L"A maximum of %d rows is allowed.";
inline constexpr wchar_t kTitleNumberOfRows[] = L"Number Of Rows";
inline constexpr wchar_t kTextCloseActiveView[] = L"Please close active view.";
inline constexpr wchar_t kTitleViewActive[] = L"View Active";
inline constexpr wchar_t kTextNoDevicesInList[] = L"No devices in list.";
inline constexpr wchar_t kTextSelectOneDevice[] = L"Please select one device in the list.";
// Suits actions that accept several devices; the text before it asks for exactly one.
inline constexpr wchar_t kTextSelectDevicesInList[] =
    L"Please select one or more devices in the list.";
inline constexpr wchar_t kTextNoNamesInList[] = L"No names in list.";
inline constexpr wchar_t kTextSelectListItems[] = L"Please select one or more list items.";
inline constexpr wchar_t kTitleNothingSelected[] = L"Nothing Selected";
inline constexpr wchar_t kTextOnlyOneDevice[] = L"Please only select one device.";
inline constexpr wchar_t kTextSelectSpacer[] = L"Please select a spacer.";
inline constexpr wchar_t kTitleSelection[] = L"Selection";
