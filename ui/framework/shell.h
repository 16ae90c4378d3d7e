#pragma once

// What the window code asks of the desktop: common file and colour dialogs, and opening a
// web page in the user's browser. Each goes through a hook that tests replace to see the
// request and answer it without showing anything.

#include <QColor>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

class QWidget;

struct FileDialogRequest {
    QWidget* parent = nullptr;
    bool save = false;              // a save dialog (asks before overwriting), else open
    std::wstring defaultExtension;  // appended when the user types a name without one ("xml")
    std::wstring filter;            // name filter, "Extensible Markup Language (*.xml)"
    std::wstring folder;            // the folder listed first (its nearest existing parent)
    std::wstring fileName;          // the name proposed in the name box; empty: none
};

// The path chosen; none when the user cancelled.
using FileDialogHook = std::function<std::optional<std::wstring>(const FileDialogRequest&)>;
std::optional<std::wstring> chooseFile(const FileDialogRequest& request);
FileDialogHook setFileDialogHook(FileDialogHook hook);

// Colours are 0x00BBGGRR (red in the low byte), as the device settings store them.
std::uint32_t colorToRgbValue(const QColor& color);
QColor colorFromRgbValue(std::uint32_t value);

// The colour chosen, starting from `initial`; none when the user cancelled.
using ColorDialogHook = std::function<std::optional<std::uint32_t>(QWidget*, std::uint32_t)>;
std::optional<std::uint32_t> chooseColor(QWidget* parent, std::uint32_t initial);
ColorDialogHook setColorDialogHook(ColorDialogHook hook);

// Opens a web address in the user's browser. Only http and https addresses are opened (the
// addresses come from device texts); false for any other, or when the desktop refused it.
using OpenUrlHook = std::function<bool(const std::wstring& url)>;
bool openUrl(std::wstring_view url);
OpenUrlHook setOpenUrlHook(OpenUrlHook hook);

// Opens a web address as openUrl does; where it was not opened, a box titled `title` says that
// no browser could be started and gives the address to open by hand. What the user's commands
// use: without a box, a page that did not open would leave no trace on screen.
void openUrlOrShowAddress(QWidget* parent, std::wstring_view url, std::wstring_view title);
