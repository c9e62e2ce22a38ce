/*
 * Builds and draws soft shadows for rounded rectangles. image() paints the shape into a one-byte
 * alpha canvas widened by margin() on every side, blurs it with three horizontal-then-vertical
 * box-blur rounds, and turns that alpha into a black premultiplied image. Results are memoized in
 * one function-static hash keyed by whole-pixel size, corner and blur. paint() rounds the shape to
 * whole pixels, takes that image and draws it margin() up and left of the shape, moved down by
 * offsetY, at the given opacity.
 */
#include "DropShadow.h"

#include <QHash>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <vector>

namespace pindory {

namespace {

// Cache key: corner and blur are kept in quarter pixels (×4, rounded), so a blur of 6.0 and one of
// 6.1 both give 24 and share an entry.
struct Key {
    int width;
    int height;
    int corner;
    int blur;
    bool operator==(const Key&) const = default;
};

// Combines all four fields, so keys that are equal under the defaulted == always hash the same.
size_t qHash(const Key& key, size_t seed = 0)
{
    return qHashMulti(seed, key.width, key.height, key.corner, key.blur);
}

// One pass of a box blur of the given radius over an alpha image, along rows or columns.
void boxBlurPass(QImage& image, int radius, bool horizontal)
{
    const int length = horizontal ? image.width() : image.height();
    const int lines = horizontal ? image.height() : image.width();
    const int window = 2 * radius + 1;
    // A copy of the line is needed because writing at(i) overwrites pixels that the sliding window
    // still has to subtract later.
    std::vector<int> source(static_cast<size_t>(length));
    for (int line = 0; line < lines; ++line) {
        // Format_Alpha8 holds one byte per pixel, so i indexes the scan line directly; a vertical
        // pass walks scan lines down column `line`.
        auto at = [&](int i) -> uchar& { return horizontal ? image.scanLine(line)[i] : image.scanLine(i)[line]; };
        for (int i = 0; i < length; ++i) {
            source[static_cast<size_t>(i)] = at(i);
        }
        int sum = 0;
        // The first window is centred on pixel 0, and pixels outside the image count as 0
        // (transparent).
        for (int i = -radius; i <= radius; ++i) {
            sum += (i >= 0 && i < length) ? source[static_cast<size_t>(i)] : 0;
        }
        for (int i = 0; i < length; ++i) {
            // Always divides by the full window, so edges fade toward transparent: with radius 2
            // the window is 5, and pixel 0 averages only 3 real pixels.
            at(i) = static_cast<uchar>(sum / window);
            const int leaving = i - radius;
            const int entering = i + radius + 1;
            // Slides the window one step by dropping its leftmost pixel and adding the next, so
            // each line costs the same whatever the radius.
            sum -= (leaving >= 0) ? source[static_cast<size_t>(leaving)] : 0;
            sum += (entering < length) ? source[static_cast<size_t>(entering)] : 0;
        }
    }
}

} // namespace

int DropShadow::margin(double blurRadius)
{
    // Room for the blur's falloff so it is not clipped, e.g. blur 8 gives 12 + 2 = 14 pixels per
    // side.
    return static_cast<int>(std::ceil(blurRadius * 1.5)) + 2;
}

QImage DropShadow::image(const QSize& shape, double cornerRadius, double blurRadius)
{
    // Shared by every call for the life of the process.
    static QHash<Key, QImage> cache;
    const Key key { shape.width(), shape.height(), static_cast<int>(std::lround(cornerRadius * 4)),
        static_cast<int>(std::lround(blurRadius * 4)) };
    const auto found = cache.constFind(key);
    if (found != cache.constEnd()) {
        return *found;
    }
    const int extra = margin(blurRadius);
    QImage alpha(shape + QSize(2 * extra, 2 * extra), QImage::Format_Alpha8);
    alpha.fill(0);
    {
        QPainter painter(&alpha);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        // The shape sits at (extra, extra), so the margin is the same on all four sides.
        path.addRoundedRect(QRectF(QPointF(extra, extra), QSizeF(shape)), cornerRadius, cornerRadius);
        painter.fillPath(path, Qt::black);
    }
    // Half the blur, rounded: blur 6 gives radius 3 (window 7). A blur below 1 rounds to 0 and
    // leaves the edge sharp.
    const int boxRadius = static_cast<int>(std::lround(blurRadius / 2));
    if (boxRadius > 0) {
        for (int pass = 0; pass < 3; ++pass) {
            boxBlurPass(alpha, boxRadius, true);
            boxBlurPass(alpha, boxRadius, false);
        }
    }
    QImage shadow(alpha.size(), QImage::Format_ARGB32_Premultiplied);
    shadow.fill(Qt::black);
    {
        QPainter painter(&shadow);
        // DestinationIn keeps the black fill only where the alpha image has coverage, giving black
        // at the blurred alpha.
        painter.setCompositionMode(QPainter::CompositionMode_DestinationIn);
        painter.drawImage(0, 0, alpha);
    }
    // Once more than 64 entries exist, the whole cache is emptied before the new one is stored.
    if (cache.size() > 64) {
        cache.clear();
    }
    cache.insert(key, shadow);
    return shadow;
}

void DropShadow::paint(
    QPainter& painter, const QRectF& shape, double cornerRadius, double blurRadius, double opacity, double offsetY)
{
    if (opacity <= 0 || shape.isEmpty()) {
        return;
    }
    // Rounded to whole pixels, because the cache is keyed on integers.
    const QSize size(static_cast<int>(std::lround(shape.width())), static_cast<int>(std::lround(shape.height())));
    const QImage shadow = image(size, cornerRadius, blurRadius);
    const int extra = margin(blurRadius);
    painter.save();
    // Multiplied with the painter's current opacity, so an enclosing fade still applies.
    painter.setOpacity(painter.opacity() * opacity);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // A fractional shape size makes this target differ slightly from the image, which
    // SmoothPixmapTransform smooths.
    painter.drawImage(
        QRectF(shape.x() - extra, shape.y() + offsetY - extra, shape.width() + 2 * extra, shape.height() + 2 * extra),
        shadow);
    painter.restore();
}

} // namespace pindory
