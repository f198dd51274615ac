#include "platform/overlay_window.h"

#include <xcb/xcb.h>

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <vector>

#include "platform/x11_window_events.h"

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

// Watches the X windows of the overlays shown; only the program hides them.
class OverlayGuard : public QAbstractNativeEventFilter {
   public:
    std::vector<QPointer<QWidget>> overlays;

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
        if (type != "xcb_generic_event_t") {
            return false;
        }
        bool destroyed = false;
        xcb_window_t gone =
            window_off_screen(static_cast<xcb_generic_event_t*>(message), &destroyed);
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

void map_overlay_now(QWidget* window) {
    if (QGuiApplication::platformName() != "xcb" || !window->testAttribute(Qt::WA_WState_Created)) {
        return;
    }
    auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* c = x11->connection();
    auto id = static_cast<xcb_window_t>(window->winId());
    // Qt places a hidden window's X window only as it shows it; in device pixels.
    qreal ratio = window->devicePixelRatioF();
    QRect g = window->geometry();
    const uint32_t values[] = {
        static_cast<uint32_t>(qRound(g.x() * ratio)), static_cast<uint32_t>(qRound(g.y() * ratio)),
        static_cast<uint32_t>(qRound(g.width() * ratio)),
        static_cast<uint32_t>(qRound(g.height() * ratio)), XCB_STACK_MODE_ABOVE};
    xcb_configure_window(c, id,
                         XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_WIDTH |
                             XCB_CONFIG_WINDOW_HEIGHT | XCB_CONFIG_WINDOW_STACK_MODE,
                         values);
    xcb_map_window(c, id);
    xcb_flush(c);
}

void show_overlay(QWidget* window) {
    if (guard == nullptr) {
        guard = new OverlayGuard;
        QCoreApplication::instance()->installNativeEventFilter(guard);
    }
    bring_up(window);
    QPointer<QWidget> watched = window;
    if (std::find(guard->overlays.begin(), guard->overlays.end(), watched) ==
        guard->overlays.end()) {
        guard->overlays.push_back(watched);
    }
}
