#include "ui/framework/qt_text.h"

QString toQString(std::wstring_view text) {
    // wchar_t is UTF-32 on Linux: QString::fromWCharArray decodes it as UTF-32.
    return QString::fromWCharArray(text.data(), static_cast<qsizetype>(text.size()));
}

std::wstring fromQString(const QString& text) {
    return text.toStdWString();
}
