#pragma once

// An image list: images of one size (toolbar buttons, list-view cells), by index, each with an
// optional image of its own for the disabled state (else Qt greys the normal one).

#include <QIcon>
#include <QPixmap>
#include <QSize>
#include <vector>

class ImageList {
public:
    explicit ImageList(QSize imageSize) : size_(imageSize) {}

    QSize imageSize() const { return size_; }
    // Appends the bitmap of a resource id (bitmaps.h), scaled to the list's size when it has
    // another; a missing bitmap adds an empty image. Returns its index.
    int add(int bitmapId);
    int add(const QPixmap& pixmap);
    // The disabled-state image of an index, from a bitmap resource.
    void setDisabledImage(int index, int bitmapId);
    int count() const { return static_cast<int>(images_.size()); }
    // The icon of an index with its normal and disabled images; a null icon outside the list.
    QIcon icon(int index) const;
    QPixmap image(int index) const;

private:
    QPixmap fit(const QPixmap& pixmap) const;

    QSize size_;
    std::vector<QPixmap> images_;
    std::vector<QPixmap> disabled_;
};
