/*
 * Keeps two parallel pixmap lists, normal and disabled, under one index. Images pass through fit
 * on their way in, and icon joins the two states.
 */
#include "ui/framework/image_list.h"

#include "ui/framework/bitmaps.h"

QPixmap ImageList::fit(const QPixmap& pixmap) const {
    if (pixmap.isNull()) {
        // A null pixmap becomes a transparent one, so it still takes up an index and later images
        // keep their places.
        QPixmap empty(size_);
        empty.fill(Qt::transparent);
        return empty;
    }
    if (pixmap.size() == size_) return pixmap;
    return pixmap.scaled(size_, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

int ImageList::add(int bitmapId) {
    return add(loadBitmap(bitmapId));
}

int ImageList::add(const QPixmap& pixmap) {
    images_.push_back(fit(pixmap));
    // A null placeholder keeps both lists the same length; icon skips it.
    disabled_.emplace_back();
    return count() - 1;
}

void ImageList::setDisabledImage(int index, int bitmapId) {
    if (index < 0 || index >= count()) return;
    disabled_[static_cast<std::size_t>(index)] = fit(loadBitmap(bitmapId));
}

QIcon ImageList::icon(int index) const {
    if (index < 0 || index >= count()) return {};
    const auto i = static_cast<std::size_t>(index);
    QIcon icon(images_[i]);
    if (!disabled_[i].isNull()) icon.addPixmap(disabled_[i], QIcon::Disabled);
    return icon;
}

QPixmap ImageList::image(int index) const {
    if (index < 0 || index >= count()) return {};
    return images_[static_cast<std::size_t>(index)];
}
