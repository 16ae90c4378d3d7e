/*
 * Each desktop request takes a copy of its hook and calls that, or the real Qt dialog or browser
 * when the hook is empty. The hooks live in one shared object whose mutex guards both replacing
 * and copying them. Web addresses are checked before either route, so a hook sees only those that
 * passed.
 */
#include "ui/framework/shell.h"

#include <QColorDialog>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QUrl>
#include <mutex>

#include "ui/framework/message_box.h"
#include "ui/framework/message_texts.h"
#include "ui/framework/qt_text.h"

namespace {

// The folder itself, or its nearest parent that exists (a folder not made yet).
QString existingFolder(const std::wstring& folder) {
    // cleanPath drops a trailing slash, without which path() would return the same folder instead
    // of its parent. With only /home/u present, /home/u/a/b/ becomes /home/u/a/b, then /home/u/a,
    // then /home/u. The root is its own path(), which ends the loop.
    QString existing = QDir::cleanPath(toQString(folder));
    while (!QFileInfo(existing).isDir() && existing != QFileInfo(existing).path())
        existing = QFileInfo(existing).path();
    return existing;
}

std::optional<std::wstring> runFileDialog(const FileDialogRequest& request) {
    QFileDialog dialog(request.parent);
    dialog.setAcceptMode(request.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(request.save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    dialog.setDefaultSuffix(toQString(request.defaultExtension));
    dialog.setNameFilter(toQString(request.filter));
    // The folder is set before the name, since selectFile takes a relative name within the
    // dialog's current directory.
    if (!request.folder.empty()) dialog.setDirectory(existingFolder(request.folder));
    if (!request.fileName.empty()) dialog.selectFile(toQString(request.fileName));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    return fromQString(dialog.selectedFiles().front());
}

std::optional<std::uint32_t> runColorDialog(QWidget* parent, std::uint32_t initial) {
    const QColor color = QColorDialog::getColor(colorFromRgbValue(initial), parent);
    // A cancelled dialog returns an invalid colour, which becomes an empty result and not black.
    if (!color.isValid()) return {};
    return colorToRgbValue(color);
}

bool openInBrowser(const std::wstring& url) {
    return QDesktopServices::openUrl(QUrl(toQString(url)));
}

struct Hooks {
    std::mutex mutex;
    FileDialogHook file;
    ColorDialogHook color;
    OpenUrlHook url;
};

Hooks& hooks() {
    static Hooks instance;
    return instance;
}

template <class Hook>
Hook swapHook(Hook& slot, Hook hook) {
    std::lock_guard lock(hooks().mutex);
    // After the swap the parameter holds the previous hook, so a caller can put it back later.
    std::swap(slot, hook);
    return hook;
}

template <class Hook>
Hook currentHook(const Hook& slot) {
    std::lock_guard lock(hooks().mutex);
    // Returns a copy, so the hook runs after the lock is released and may itself set a hook
    // without deadlock.
    return slot;
}

}  // namespace

std::optional<std::wstring> chooseFile(const FileDialogRequest& request) {
    const FileDialogHook hook = currentHook(hooks().file);
    return hook ? hook(request) : runFileDialog(request);
}

FileDialogHook setFileDialogHook(FileDialogHook hook) {
    return swapHook(hooks().file, std::move(hook));
}

std::uint32_t colorToRgbValue(const QColor& color) {
    // Red 255, green 128, blue 0 gives 0xFF | 0x8000 = 0x000080FF; alpha is dropped.
    return static_cast<std::uint32_t>(color.red()) |
           (static_cast<std::uint32_t>(color.green()) << 8) |
           (static_cast<std::uint32_t>(color.blue()) << 16);
}

QColor colorFromRgbValue(std::uint32_t value) {
    // The top byte is ignored, and the colour comes back opaque.
    return QColor(static_cast<int>(value & 0xFF), static_cast<int>((value >> 8) & 0xFF),
                  static_cast<int>((value >> 16) & 0xFF));
}

std::optional<std::uint32_t> chooseColor(QWidget* parent, std::uint32_t initial) {
    const ColorDialogHook hook = currentHook(hooks().color);
    return hook ? hook(parent, initial) : runColorDialog(parent, initial);
}

ColorDialogHook setColorDialogHook(ColorDialogHook hook) {
    return swapHook(hooks().color, std::move(hook));
}

bool openUrl(std::wstring_view url) {
    const QUrl parsed(toQString(url));
    const QString scheme = parsed.scheme().toLower();
    // An address without a scheme, such as example.com, is refused too.
    if (!parsed.isValid() ||
        (scheme != QLatin1String("http") && scheme != QLatin1String("https"))) {
        return false;
    }
    const OpenUrlHook hook = currentHook(hooks().url);
    const std::wstring text(url);
    return hook ? hook(text) : openInBrowser(text);
}

OpenUrlHook setOpenUrlHook(OpenUrlHook hook) {
    return swapHook(hooks().url, std::move(hook));
}

void openUrlOrShowAddress(QWidget* parent, std::wstring_view url, std::wstring_view title) {
    // False also covers a refused scheme, so the box appears for those addresses as well.
    if (openUrl(url)) return;
    messageBox(parent, kTextNoBrowser + std::wstring(url), title, MessageBoxIcon::Exclamation);
}
