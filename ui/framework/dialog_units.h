#pragma once

// Dialog units: the unit every authored template is written in. A horizontal unit is a quarter
// of the dialog font's average character width, a vertical unit an eighth of its character
// height, so a template keeps its proportions whatever font the machine gives.

#include <QFont>
#include <QRect>

// The average character width and the character height of a font, in pixels.
struct DialogBaseUnits {
    int x = 0;
    int y = 0;
};

// The font's base units: x is the width of the 52 letters "A".."Z", "a".."z" averaged and
// rounded to the nearest pixel, y the font's line height.
DialogBaseUnits dialogBaseUnits(const QFont& font);

// value * base / divisor rounded half away from zero (the arithmetic of one mapped unit).
int mapDialogUnits(int value, int base, int divisor);

// A rectangle in dialog units (x, y, width, height) in pixels of the given base units.
QRect mapDialogRect(const DialogBaseUnits& units, int x, int y, int width, int height);
