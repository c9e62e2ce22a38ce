#include "ProductIcon.h"
#include "BundleInfo.h"
#include "Screenshots.h"

#include <QFile>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QSvgRenderer>
#include <QWidget>

#include <gtest/gtest.h>

#include <cstdlib>

namespace pindory::test {
namespace {

// The scalable icon the build writes for the desktop entry is the drawing the
// tray shows: rendered at 64 pixels, it matches the tray's pixmap.
TEST(ProductIconTest, TheInstalledScalableIconIsTheTrayDrawing)
{
    const QString path
        = QStringLiteral(PINDORY_BINARY_DIR "/data/") + BundleInfo::current().identifier + QStringLiteral(".svg");
    ASSERT_TRUE(QFile::exists(path)) << path.toStdString();
    QSvgRenderer renderer(path);
    ASSERT_TRUE(renderer.isValid());

    constexpr int side = 64;
    QImage fromSvg(side, side, QImage::Format_ARGB32_Premultiplied);
    fromSvg.fill(Qt::transparent);
    {
        QPainter painter(&fromSvg);
        renderer.render(&painter, QRectF(0, 0, side, side));
    }
    const QImage tray = ProductIcon::pixmap(side).toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);

    long difference = 0;
    int differentPixels = 0;
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            const QRgb a = fromSvg.pixel(x, y);
            const QRgb b = tray.pixel(x, y);
            const int d = std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b))
                + std::abs(qAlpha(a) - qAlpha(b));
            difference += d;
            differentPixels += d > 24 ? 1 : 0;
        }
    }
    // Antialiased edges may differ a little; the shapes and colours do not.
    EXPECT_LT(differentPixels, side * side / 50) << "mean difference " << difference / (side * side);
    // The paper's middle is the yellow note fill.
    EXPECT_EQ(fromSvg.pixelColor(side / 4, side * 3 / 4).rgb(), tray.pixelColor(side / 4, side * 3 / 4).rgb());

    QWidget sheet;
    auto* row = new QHBoxLayout(&sheet);
    for (const QImage& image : { fromSvg, tray }) {
        auto* label = new QLabel;
        label->setPixmap(QPixmap::fromImage(image.scaled(side * 3, side * 3)));
        row->addWidget(label);
    }
    sheet.setStyleSheet(QStringLiteral("background: white"));
    saveScreenshot(&sheet, QStringLiteral("product-icon-svg-and-tray"));
}

} // namespace
} // namespace pindory::test
