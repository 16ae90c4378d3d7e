/*
 * Maps resource ids to paths under a mutex; loadBitmap then picks the decoder by file suffix,
 * QSvgRenderer for SVG and QPixmap for the rest.
 */
#include "ui/framework/bitmaps.h"

#include <QPainter>
#include <QString>
#include <QSvgRenderer>
#include <map>
#include <mutex>

namespace {

struct Registry {
    std::mutex mutex;
    std::map<int, const char*> paths;
};

Registry& registry() {
    static Registry instance;
    return instance;
}

QPixmap renderSvg(const QString& path) {
    QSvgRenderer renderer(path);
    if (!renderer.isValid()) return {};
    QPixmap pixmap(renderer.defaultSize());
    // A new QPixmap starts with undefined content, which would show wherever the SVG draws
    // nothing.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    renderer.render(&painter);
    return pixmap;
}

}  // namespace

void registerBitmaps(std::span<const BitmapResource> bitmaps) {
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    for (const BitmapResource& bitmap : bitmaps) {
        r.paths.emplace(bitmap.id, bitmap.path);
    }
}

QPixmap loadBitmap(int id) {
    const char* path = nullptr;
    {
        // The lock covers the lookup only, so slow decoding holds up no other caller; the copied
        // pointer stays good because the tables are constant.
        Registry& r = registry();
        std::lock_guard lock(r.mutex);
        const auto it = r.paths.find(id);
        if (it == r.paths.end()) return {};
        path = it->second;
    }
    const QString file = QString::fromUtf8(path);
    if (file.endsWith(QStringLiteral(".svg"), Qt::CaseInsensitive)) return renderSvg(file);
    return QPixmap(file);
}
