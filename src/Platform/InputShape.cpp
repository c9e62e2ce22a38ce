#include "InputShape.h"

#include "FloatingWindow.h"

#include <QGuiApplication>
#include <QWidget>
#include <QtGui/qguiapplication_platform.h>

#include <xcb/shape.h>
#include <xcb/xcb.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

namespace pindory {

namespace {

xcb_connection_t* shapeConnection()
{
    auto* x11 = qApp ? qApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!x11 || !x11->connection()) {
        return nullptr;
    }
    xcb_connection_t* connection = x11->connection();
    const xcb_query_extension_reply_t* shape = xcb_get_extension_data(connection, &xcb_shape_id);
    return shape && shape->present ? connection : nullptr;
}

} // namespace

bool InputShape::isSupported()
{
    return shapeConnection() != nullptr;
}

bool InputShape::set(QWidget* window, const QList<QRect>& rects)
{
    xcb_connection_t* connection = shapeConnection();
    if (!connection || !window) {
        return false;
    }
    const double ratio = window->devicePixelRatioF();
    std::vector<xcb_rectangle_t> native;
    native.reserve(size_t(rects.size()));
    for (const QRect& rect : rects) {
        if (rect.isEmpty()) {
            continue;
        }
        const auto left = int(std::floor(rect.x() * ratio));
        const auto top = int(std::floor(rect.y() * ratio));
        const auto right = int(std::ceil((rect.x() + rect.width()) * ratio));
        const auto bottom = int(std::ceil((rect.y() + rect.height()) * ratio));
        native.push_back(xcb_rectangle_t{int16_t(left), int16_t(top), uint16_t(right - left), uint16_t(bottom - top)});
    }
    const auto id = xcb_window_t(FloatingWindow::nativeWindow(window));
    xcb_shape_rectangles(connection, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_INPUT, XCB_CLIP_ORDERING_UNSORTED, id, 0, 0,
                         uint32_t(native.size()), native.data());
    xcb_flush(connection);
    return true;
}

bool InputShape::clear(QWidget* window)
{
    xcb_connection_t* connection = shapeConnection();
    if (!connection || !window) {
        return false;
    }
    xcb_shape_mask(connection, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_INPUT, xcb_window_t(FloatingWindow::nativeWindow(window)),
        0, 0, XCB_PIXMAP_NONE);
    xcb_flush(connection);
    return true;
}

std::optional<QList<QRect>> InputShape::current(QWidget* window)
{
    xcb_connection_t* connection = shapeConnection();
    if (!connection || !window) {
        return std::nullopt;
    }
    const xcb_shape_get_rectangles_cookie_t cookie
        = xcb_shape_get_rectangles(connection, xcb_window_t(FloatingWindow::nativeWindow(window)), XCB_SHAPE_SK_INPUT);
    std::unique_ptr<xcb_shape_get_rectangles_reply_t, decltype(&std::free)> reply(
        xcb_shape_get_rectangles_reply(connection, cookie, nullptr), &std::free);
    if (!reply) {
        return std::nullopt;
    }
    QList<QRect> result;
    const xcb_rectangle_t* rects = xcb_shape_get_rectangles_rectangles(reply.get());
    const int count = xcb_shape_get_rectangles_rectangles_length(reply.get());
    for (int i = 0; i < count; ++i) {
        result.append(QRect(rects[i].x, rects[i].y, rects[i].width, rects[i].height));
    }
    return result;
}

} // namespace pindory
