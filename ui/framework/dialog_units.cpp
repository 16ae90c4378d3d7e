/*
 * Converts dialog-unit rectangles to pixels: a font is measured into base units, which then scale
 * each coordinate in integer arithmetic.
 */
#include "ui/framework/dialog_units.h"

#include <QFontMetrics>
#include <cstdint>

DialogBaseUnits dialogBaseUnits(const QFont& font) {
    const QFontMetrics metrics(font);
    const int letters = metrics.horizontalAdvance(
        QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    // Averages and rounds in one step: 390 pixels give 15, then 16 / 2 = 8 for an average of 7.5.
    return {(letters / 26 + 1) / 2, metrics.height()};
}

int mapDialogUnits(int value, int base, int divisor) {
    if (divisor == 0) return 0;
    const std::int64_t product = std::int64_t{value} * base;
    const std::int64_t half = divisor / 2;
    const bool negative = (product < 0) != (divisor < 0);
    // Half the divisor is added before the truncating division: 7 * 6 / 4 becomes (42 + 2) / 4 =
    // 11, and -7 gives -11.
    const std::int64_t magnitude = (product < 0 ? -product : product) + (half < 0 ? -half : half);
    const std::int64_t quotient = magnitude / (divisor < 0 ? -std::int64_t{divisor} : divisor);
    return static_cast<int>(negative ? -quotient : quotient);
}

QRect mapDialogRect(const DialogBaseUnits& units, int x, int y, int width, int height) {
    return QRect(mapDialogUnits(x, units.x, 4), mapDialogUnits(y, units.y, 8),
                 mapDialogUnits(width, units.x, 4), mapDialogUnits(height, units.y, 8));
}
