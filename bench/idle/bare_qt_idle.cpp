// The floor that bench/idle/idle-cost holds the program's idle cost against:
// a bare Qt Widgets program that shows one frameless window and a tray icon
// and then does nothing. With --window it shows one ordinary framed window
// instead (titled "bare_qt_idle"), for the window that the bench drags about.

#include <QApplication>
#include <QIcon>
#include <QPixmap>
#include <QStringList>
#include <QSystemTrayIcon>
#include <QWidget>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    const bool framed = app.arguments().contains(QStringLiteral("--window"));

    QWidget window;
    window.setWindowTitle(QStringLiteral("bare_qt_idle"));
    if (framed) {
        window.setGeometry(400, 300, 300, 200);
    } else {
        window.setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
        window.setGeometry(100, 100, 40, 120);
    }
    window.show();

    QPixmap pixmap(24, 24);
    pixmap.fill(Qt::darkYellow);
    QSystemTrayIcon tray { QIcon(pixmap) };
    if (!framed) {
        tray.setToolTip(QStringLiteral("bare_qt_idle"));
        tray.show();
    }
    return app.exec();
}
