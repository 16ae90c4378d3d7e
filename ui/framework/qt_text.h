#pragma once

// Conversions between the program's wide texts and Qt's texts. Only the GUI layer uses QString;
// the code above it passes std::wstring.

#include <QString>
#include <string>
#include <string_view>

QString toQString(std::wstring_view text);
std::wstring fromQString(const QString& text);
