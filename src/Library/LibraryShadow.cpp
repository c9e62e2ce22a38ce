/*
 * Draws soft shadows for rounded rectangles. The shape is filled black on a transparent image with
 * a margin around it, blurred by repeated down- and up-scaling, and cached by size, corner and
 * blur. The paint method rounds the shape to whole pixels to find or build the image, then draws
 * it over the shape's rect grown by the same margin, shifted down by the offset and scaled by
 * opacity. The cache is function-local and shared by every caller.
 */
#include "LibraryShadow.h"

#include <QHash>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace pindory {

namespace {

// The corner and blur radii are stored times four and rounded, so radii within a quarter pixel of
// each other share one image.
struct Key {
    int width;
    int height;
    int corner;
    int blur;
    bool operator==(const Key&) const = default;
};

// Combines all four fields, matching the field-by-field equality above.
size_t qHash(const Key& key, size_t seed = 0)
{
    return qHashMulti(seed, key.width, key.height, key.corner, key.blur);
}

// Blurs by shrinking and growing again twice: area averaging on the way down,
// bilinear on the way up, which together spread each pixel over about the radius.
QImage blurred(const QImage& source, double blurRadius)
{
    // Example: a blur of 9 gives a factor of 3, so a 100 px side shrinks to 33 and grows back to
    // 100, twice. Blurs of 3 or less give a factor of 1, and the passes keep the size unchanged.
    const double factor = std::max(1.0, blurRadius / 3.0);
    QImage image = source;
    for (int pass = 0; pass < 2; ++pass) {
        const QSize small(std::max(1, static_cast<int>(std::lround(image.width() / factor))),
                          std::max(1, static_cast<int>(std::lround(image.height() / factor))));
        image = image.scaled(small, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                    .scaled(source.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    return image;
}

} // namespace

int LibraryShadow::margin(double blurRadius)
{
    // Example: a blur of 10 gives ceil(15) + 2 = 17 px of transparent room on each side for the
    // blur to spread into.
    return static_cast<int>(std::ceil(blurRadius * 1.5)) + 2;
}

QImage LibraryShadow::image(const QSize& shape, double cornerRadius, double blurRadius)
{
    static QHash<Key, QImage> cache;
    const Key key{shape.width(), shape.height(), static_cast<int>(std::lround(cornerRadius * 4)),
                  static_cast<int>(std::lround(blurRadius * 4))};
    const auto found = cache.constFind(key);
    if (found != cache.constEnd()) {
        return *found;
    }
    const int extra = margin(blurRadius);
    QImage image(shape + QSize(2 * extra, 2 * extra), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        path.addRoundedRect(QRectF(QPointF(extra, extra), QSizeF(shape)), cornerRadius, cornerRadius);
        painter.fillPath(path, Qt::black);
    }
    image = blurred(image, blurRadius);
    // Once more than 64 images are held, the whole cache is dropped before the new one goes in, so
    // at most 65 are ever held.
    if (cache.size() > 64) {
        cache.clear();
    }
    cache.insert(key, image);
    return image;
}

void LibraryShadow::paint(QPainter& painter, const QRectF& shape, double cornerRadius, double blurRadius,
                          double opacity, double offsetY)
{
    // Nothing is drawn at zero or negative opacity or for an empty shape.
    if (opacity <= 0 || shape.isEmpty()) {
        return;
    }
    // Fractional sizes round to whole pixels for the cache. The image is then stretched back to
    // the exact rect, which is why smooth pixmap scaling is turned on.
    const QSize size(static_cast<int>(std::lround(shape.width())), static_cast<int>(std::lround(shape.height())));
    const QImage shadow = image(size, cornerRadius, blurRadius);
    const int extra = margin(blurRadius);
    painter.save();
    // Multiplies with the painter's own opacity, so a faded parent also fades the shadow.
    painter.setOpacity(painter.opacity() * opacity);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QRectF(shape.x() - extra, shape.y() + offsetY - extra, shape.width() + 2 * extra,
                             shape.height() + 2 * extra),
                      shadow);
    painter.restore();
}

} // namespace pindory
