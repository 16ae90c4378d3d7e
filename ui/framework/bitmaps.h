#pragma once

// Bitmaps by resource id. The project authors its bitmaps and icons as PNG or SVG files in
// res/, compiled into the program through Qt's resource system (a .qrc of the library that
// uses them); a table maps each numeric resource id to its resource path. An SVG is drawn at
// its own size.

#include <QPixmap>
#include <span>

struct BitmapResource {
    int id;
    const char* path;  // a Qt resource path, ":/..."
};

// Adds a table of bitmaps (the first path registered for an id keeps it). The table must
// outlive its use (a constant table).
void registerBitmaps(std::span<const BitmapResource> bitmaps);

// The bitmap of a resource id; a null pixmap when the id is not registered or its file
// cannot be read.
QPixmap loadBitmap(int id);
