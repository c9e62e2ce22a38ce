/*
 * Maps symbol names to glyphs of an icon font and renders them. glyph() and symbols() read one
 * fixed table. fontAvailable() tries loading the font once per process and remembers the outcome.
 * pixmap() draws a glyph in one of three styles on a transparent square of glyphPixelSize();
 * paint() and icon() build on it for painters and for QIcon at 1x and 2x.
 */
#include "Icons.h"

#include <QFontDatabase>
#include <QPainter>
#include <QPainterPath>
#include <QRectF>

#include <cmath>

namespace pindory {

namespace {

// Must match the family the font file reports, since loadFont() checks for exactly this name.
const QString iconFamily = QStringLiteral("Material Icons");
const QString iconFontFile
    = QStringLiteral("/usr/share/fonts/truetype/material-design-icons-iconfont/MaterialIcons-Regular.ttf");
// Material glyphs fill about 5/6 of their em square; symbols of the layout are
// sized like text, so the em is scaled up to match.
constexpr double glyphScale = 1.3;

// One table row; several names may share a codepoint and differ only in style.
struct Entry {
    const char* symbol;
    Icons::Glyph glyph;
};

// Symbol name -> Material Icons codepoint (names from the icon font's own list
// in the comments).
const Entry table[] = {
    { "pin", { 0xf10d, Icons::Style::outlined } }, // push_pin
    { "pin.fill", { 0xf10d, Icons::Style::filled } }, // push_pin
    { "pin.slash", { 0xf10d, Icons::Style::slashed } }, // push_pin
    { "trash", { 0xe92e, Icons::Style::filled } }, // delete_outline
    { "checklist", { 0xe6b1, Icons::Style::filled } }, // checklist
    { "gearshape", { 0xe8b8, Icons::Style::filled } }, // settings
    { "gear", { 0xe8b8, Icons::Style::filled } }, // settings
    { "xmark", { 0xe5cd, Icons::Style::filled } }, // close
    { "paintpalette", { 0xe40a, Icons::Style::filled } }, // palette
    { "checkmark.circle", { 0xe92d, Icons::Style::filled } }, // check_circle_outline
    { "checkmark.circle.fill", { 0xe86c, Icons::Style::filled } }, // check_circle
    { "list.bullet.rectangle", { 0xe0ee, Icons::Style::filled } }, // list_alt
    { "rectangle.lefthalf.inset.filled", { 0xe949, Icons::Style::filled } }, // vertical_split
    { "rectangle.split.2x1", { 0xe8ec, Icons::Style::filled } }, // view_column
    { "rectangle.stack", { 0xe3e0, Icons::Style::filled } }, // filter_none
    { "arrow.left.to.line", { 0xe5dc, Icons::Style::filled } }, // first_page
    { "arrow.right.to.line", { 0xe5dd, Icons::Style::filled } }, // last_page
    { "line.3.horizontal", { 0xe5d2, Icons::Style::filled } }, // menu
    { "square.and.pencil", { 0xe745, Icons::Style::filled } }, // edit_note
    { "power", { 0xe8ac, Icons::Style::filled } }, // power_settings_new
    { "archivebox", { 0xe149, Icons::Style::filled } }, // archive
    { "macwindow.on.rectangle", { 0xe883, Icons::Style::filled } }, // flip_to_front
    { "note.text", { 0xf1fc, Icons::Style::filled } }, // sticky_note_2
    { "plus", { 0xe145, Icons::Style::filled } }, // add
    { "chevron.down", { 0xe5cf, Icons::Style::filled } }, // expand_more
    { "magnifyingglass", { 0xe8b6, Icons::Style::filled } }, // search
    { "circle.fill", { 0xef4a, Icons::Style::filled } }, // circle
    { "keyboard", { 0xe312, Icons::Style::filled } }, // keyboard
    { "cylinder.split.1x2", { 0xe1db, Icons::Style::filled } }, // storage
    { "info.circle", { 0xe88f, Icons::Style::filled } }, // info_outline
};

bool loadFont()
{
    // A family the system already knows, or one loaded earlier, needs no file load.
    if (QFontDatabase::families().contains(iconFamily)) {
        return true;
    }
    const int id = QFontDatabase::addApplicationFont(iconFontFile);
    // addApplicationFont() returns -1 on failure; the file must also supply this family, or the
    // family that font() asks for would not exist.
    return id >= 0 && QFontDatabase::applicationFontFamilies(id).contains(iconFamily);
}

} // namespace

std::optional<Icons::Glyph> Icons::glyph(const QString& symbol)
{
    // Linear scan in table order; the first matching name wins.
    for (const Entry& entry : table) {
        if (symbol == QLatin1String(entry.symbol)) {
            return entry.glyph;
        }
    }
    return std::nullopt;
}

QStringList Icons::symbols()
{
    // In table order; names that share a glyph (gear and gearshape) each appear.
    QStringList names;
    for (const Entry& entry : table) {
        names.append(QLatin1String(entry.symbol));
    }
    return names;
}

bool Icons::fontAvailable()
{
    // A static local, so loadFont() runs once; a failure is remembered and never retried.
    static const bool available = loadFont();
    return available;
}

QFont Icons::font(double pixelSize)
{
    // Called only so that the font is registered before the QFont below is built.
    fontAvailable();
    QFont font(iconFamily);
    // Rounded to the nearest whole pixel, at least 1.
    font.setPixelSize(std::max(1, static_cast<int>(std::lround(pixelSize))));
    // Keeps Qt from taking a missing codepoint from another font.
    font.setStyleStrategy(QFont::NoFontMerging);
    return font;
}

double Icons::glyphPixelSize(double pointSize)
{
    // For example, point size 13 gives 16.9, rounded to 17 pixels.
    return std::round(pointSize * glyphScale);
}

QPixmap Icons::pixmap(const QString& symbol, double pointSize, const QColor& color, double devicePixelRatio)
{
    const std::optional<Glyph> found = glyph(symbol);
    // Returns a null pixmap for an unknown name, a missing font or a non-positive size; callers
    // test isNull().
    if (!found || !fontAvailable() || pointSize <= 0) {
        return {};
    }
    const double side = glyphPixelSize(pointSize);
    const double dpr = devicePixelRatio > 0 ? devicePixelRatio : 1;
    // A non-positive ratio counts as 1; side 17 at ratio 1.5 gives ceil(25.5) = 26 device pixels.
    const int pixels = static_cast<int>(std::ceil(side * dpr));
    QPixmap result(pixels, pixels);
    result.setDevicePixelRatio(dpr);
    result.fill(Qt::transparent);

    QPainter painter(&result);
    painter.setRenderHint(QPainter::Antialiasing);
    // Builds a surrogate pair when the codepoint lies beyond 16 bits.
    const QString text = QString::fromUcs4(&found->codepoint, 1);
    const QFont iconFont = font(side);
    const QRectF box(0, 0, side, side);
    switch (found->style) {
    case Style::filled:
        painter.setFont(iconFont);
        painter.setPen(color);
        painter.drawText(box, Qt::AlignCenter, text);
        break;
    case Style::outlined: {
        QPainterPath path;
        // The path is built at the baseline origin, so its bounds are then centred in the box by
        // translation.
        path.addText(0, 0, iconFont, text);
        const QRectF bounds = path.boundingRect();
        path.translate(box.center() - bounds.center());
        // Stroke one fourteenth of the side, at least 1: side 17 gives about 1.21.
        painter.setPen(QPen(color, std::max(1.0, side / 14.0), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(path);
        break;
    }
    case Style::slashed: {
        painter.setFont(iconFont);
        painter.setPen(color);
        painter.drawText(box, Qt::AlignCenter, text);
        // Slash runs top-left to bottom-right, inset 15%: side 20 gives (3,3) to (17,17).
        const QLineF slash(
            box.left() + side * 0.15, box.top() + side * 0.15, box.right() - side * 0.15, box.bottom() - side * 0.15);
        // Clear a gap along the slash, then draw the slash in it.
        painter.setCompositionMode(QPainter::CompositionMode_Clear);
        // In Clear mode the pen colour is ignored and a band side/5 wide is erased; the thinner
        // side/12 slash drawn next leaves a transparent gap on each side.
        painter.setPen(QPen(Qt::black, side / 5.0, Qt::SolidLine, Qt::RoundCap));
        painter.drawLine(slash);
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        painter.setPen(QPen(color, side / 12.0, Qt::SolidLine, Qt::RoundCap));
        painter.drawLine(slash);
        break;
    }
    }
    return result;
}

void Icons::paint(QPainter& painter, const QRectF& rect, const QString& symbol, double pointSize, const QColor& color)
{
    // The target's device pixel ratio keeps the glyph sharp; with no device, or a ratio below 1,
    // it is 1.
    const double dpr = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    const QPixmap image = pixmap(symbol, pointSize, color, std::max(1.0, dpr));
    if (image.isNull()) {
        return;
    }
    // The logical size, so centring works in layout units whatever the ratio.
    const QSizeF size = image.deviceIndependentSize();
    const QPointF topLeft(rect.center().x() - size.width() / 2, rect.center().y() - size.height() / 2);
    painter.drawPixmap(topLeft, image);
}

QIcon Icons::icon(const QString& symbol, double pointSize, const QColor& color)
{
    QIcon result;
    // Two resolutions for ordinary and 2x screens; null images are skipped, so an unknown symbol
    // gives an empty icon.
    for (const double dpr : { 1.0, 2.0 }) {
        const QPixmap image = pixmap(symbol, pointSize, color, dpr);
        if (!image.isNull()) {
            result.addPixmap(image);
        }
    }
    return result;
}

} // namespace pindory
