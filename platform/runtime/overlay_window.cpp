#include "platform/runtime/overlay_window.h"

#include <xcb/shape.h>
#include <xcb/xcb.h>
#include <xcb/xinput.h>

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <vector>

#include "platform/runtime/pixel_units.h"
#include "platform/runtime/x11_window_events.h"

namespace {

void bring_up(QWidget* window) {
    window->show();
    window->raise();
    window->activateWindow();
    // Keys go to the overlay alone, so the window manager's own keys (closing or
    // switching windows) cannot act behind it. The X server ends the grab when the
    // window leaves the screen.
    if (QGuiApplication::platformName() == "xcb") {
        window->grabKeyboard();
    }
}

void put_back(const QPointer<QWidget>& window, bool destroyed) {
    if (window == nullptr || !window->isVisible()) {
        return;
    }
    window->hide();
    if (destroyed) {
        // Qt makes a new X window in place of the dead one when it is next shown.
        window->windowHandle()->destroy();
    }
    bring_up(window);
}

// The pointer's place on the screen in device pixels, as the last pointer event that Qt
// received told it: Qt hands its widgets whole logical pixels, which at a fractional
// scale or at 2 stand for two device pixels.
bool pointer_known = false;
QPoint pointer_device;

void note_pointer(const xcb_generic_event_t* event, uint8_t xinput) {
    int type = event->response_type & 0x7F;
    if (type == XCB_GE_GENERIC) {
        const auto* ge = reinterpret_cast<const xcb_ge_generic_event_t*>(event);
        if (ge->extension != xinput ||
            (ge->event_type != XCB_INPUT_MOTION && ge->event_type != XCB_INPUT_BUTTON_PRESS &&
             ge->event_type != XCB_INPUT_BUTTON_RELEASE)) {
            return;
        }
        // Motion and release events share the layout of the press.
        const auto* e = reinterpret_cast<const xcb_input_button_press_event_t*>(event);
        pointer_device = QPoint(e->root_x >> 16, e->root_y >> 16);
        pointer_known = true;
    } else if (type == XCB_MOTION_NOTIFY || type == XCB_BUTTON_PRESS ||
               type == XCB_BUTTON_RELEASE) {
        const auto* e = reinterpret_cast<const xcb_button_press_event_t*>(event);
        pointer_device = QPoint(e->root_x, e->root_y);
        pointer_known = true;
    }
}

uint8_t xinput_opcode() {
    const xcb_query_extension_reply_t* xi = xcb_get_extension_data(
        qApp->nativeInterface<QNativeInterface::QX11Application>()->connection(), &xcb_input_id);
    return xi != nullptr && xi->present ? xi->major_opcode : 0;
}

// Watches the X windows of the overlays shown; only the program hides them.
class OverlayGuard : public QAbstractNativeEventFilter {
   public:
    std::vector<QPointer<QWidget>> overlays;
    uint8_t xinput = xinput_opcode();

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
        if (type != "xcb_generic_event_t") {
            return false;
        }
        auto* event = static_cast<xcb_generic_event_t*>(message);
        note_pointer(event, xinput);
        bool destroyed = false;
        xcb_window_t gone = window_off_screen(event, &destroyed);
        if (gone == 0) {
            return false;
        }
        std::erase_if(overlays, [](const QPointer<QWidget>& w) { return w == nullptr; });
        for (const QPointer<QWidget>& w : overlays) {
            // Still meant to be up: the program hides its windows through Qt, which has
            // marked them hidden before the X server reports it.
            if (w->isVisible() && w->internalWinId() == gone) {
                QPointer<QWidget> window = w;
                // Once Qt has seen the event too.
                QTimer::singleShot(0, qApp, [window, destroyed] { put_back(window, destroyed); });
            }
        }
        return false;
    }
};

OverlayGuard* guard = nullptr;

}  // namespace

namespace {

bool has_x_window(QWidget* window) {
    return QGuiApplication::platformName() == "xcb" && window->testAttribute(Qt::WA_WState_Created);
}

xcb_connection_t* connection() {
    return qApp->nativeInterface<QNativeInterface::QX11Application>()->connection();
}

void configure(QWidget* window, const QRect& device, bool raise) {
    const uint32_t values[] = {static_cast<uint32_t>(device.x()), static_cast<uint32_t>(device.y()),
                               static_cast<uint32_t>(std::max(1, device.width())),
                               static_cast<uint32_t>(std::max(1, device.height())),
                               XCB_STACK_MODE_ABOVE};
    uint16_t mask = XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_WIDTH |
                    XCB_CONFIG_WINDOW_HEIGHT;
    if (raise) {
        mask |= XCB_CONFIG_WINDOW_STACK_MODE;
    }
    xcb_configure_window(connection(), static_cast<xcb_window_t>(window->winId()), mask, values);
}

}  // namespace

void map_overlay_now(QWidget* window, const QRect& device) {
    if (!has_x_window(window)) {
        return;
    }
    // Qt places a hidden window's X window only as it shows it.
    configure(window, device, true);
    xcb_map_window(connection(), static_cast<xcb_window_t>(window->winId()));
    xcb_flush(connection());
}

void place_screen_window(QWidget* window, const QRect& device) {
    double ratio = window->devicePixelRatioF();
    QRect logical = pixel_units::logical_cover(device, ratio);
    window->setMinimumSize(0, 0);
    window->resize(logical.size());
    window->move(logical.topLeft());
    // After Qt's own placement, which it makes at once on a window that has its X window.
    if (has_x_window(window)) {
        configure(window, device, false);
        xcb_flush(connection());
    }
}

void set_screen_window_mask(QWidget* window, const QRegion& device) {
    // Qt's mask, which it puts back should it make a new X window, covers the device
    // pixels; on X11 the exact one follows it. An empty mask means none at all to Qt: a
    // pixel outside the window stands for "nothing shows".
    QRegion logical = pixel_units::logical_cover(device, window->devicePixelRatioF());
    window->setMask(logical.isEmpty() ? QRegion(-1, -1, 1, 1) : logical);
    if (!has_x_window(window)) {
        return;
    }
    std::vector<xcb_rectangle_t> rects;
    for (const QRect& r : device) {
        rects.push_back({static_cast<int16_t>(r.x()), static_cast<int16_t>(r.y()),
                         static_cast<uint16_t>(r.width()), static_cast<uint16_t>(r.height())});
    }
    if (rects.empty()) {
        rects.push_back({-1, -1, 1, 1});
    }
    xcb_shape_rectangles(connection(), XCB_SHAPE_SO_SET, XCB_SHAPE_SK_BOUNDING,
                         XCB_CLIP_ORDERING_UNSORTED, static_cast<xcb_window_t>(window->winId()), 0,
                         0, static_cast<uint32_t>(rects.size()), rects.data());
    xcb_flush(connection());
}

bool pointer_position(QPoint* device) {
    *device = pointer_device;
    return pointer_known;
}

void show_overlay(QWidget* window) {
    if (guard == nullptr && QGuiApplication::platformName() == "xcb") {
        guard = new OverlayGuard;
        QCoreApplication::instance()->installNativeEventFilter(guard);
    }
    bring_up(window);
    if (guard == nullptr) {
        return;
    }
    QPointer<QWidget> watched = window;
    if (std::find(guard->overlays.begin(), guard->overlays.end(), watched) ==
        guard->overlays.end()) {
        guard->overlays.push_back(watched);
    }
}
