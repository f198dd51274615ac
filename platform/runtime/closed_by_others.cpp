#include "platform/runtime/closed_by_others.h"

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <chrono>
#include <cstdlib>
#include <map>

#include "platform/runtime/x11_window_events.h"

namespace {

using Clock = std::chrono::steady_clock;

// Windows that the window manager manages; overlays, popups and tooltips are not.
bool is_managed_window(const QWidget* w) {
    Qt::WindowType type = w->windowType();
    return (type == Qt::Window || type == Qt::Dialog) &&
           !w->windowFlags().testFlag(Qt::X11BypassWindowManagerHint);
}

QWidget* widget_of(xcb_window_t window) {
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w->internalWinId() == window) {
            return w;
        }
    }
    return nullptr;
}

// Event sequence numbers are the low 16 bits of the last request the server had read.
bool sent_before(uint16_t a, uint16_t b) {
    return static_cast<int16_t>(static_cast<uint16_t>(a - b)) < 0;
}

// False once the X server no longer answers: going away, it destroys every window first,
// and the program is to end as Qt ends it then, not as if the user had closed its windows.
bool server_answers(xcb_connection_t* c) {
    xcb_get_input_focus_reply_t* r = xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr);
    free(r);
    return r != nullptr;
}

enum class Seen { on_screen, off_screen, undecided };

// Where an unmapped window stands: mapped again, off the screen for good (gone, or handed
// back to the root by the window manager, or with none), or still in the window
// manager's frame, which iconifies it or has yet to let it go.
Seen look_at(xcb_connection_t* c, xcb_window_t window) {
    xcb_get_window_attributes_reply_t* a =
        xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, window), nullptr);
    if (a == nullptr) {
        return Seen::off_screen;
    }
    bool mapped = a->map_state != XCB_MAP_STATE_UNMAPPED;
    free(a);
    if (mapped) {
        return Seen::on_screen;
    }
    xcb_query_tree_reply_t* t = xcb_query_tree_reply(c, xcb_query_tree(c, window), nullptr);
    if (t == nullptr) {
        return Seen::off_screen;
    }
    bool at_root = t->parent == t->root;
    free(t);
    return at_root ? Seen::off_screen : Seen::undecided;
}

class Watch : public QObject, public QAbstractNativeEventFilter {
   public:
    explicit Watch(xcb_connection_t* c) : c_(c) {}

    // A show of a window: unmaps that the server reported before it are the program's own.
    bool eventFilter(QObject* object, QEvent* event) override {
        if (event->type() == QEvent::Show && object->isWidgetType()) {
            auto* w = static_cast<QWidget*>(object);
            if (w->isWindow() && w->internalWinId() != 0) {
                shown_at_[static_cast<xcb_window_t>(w->internalWinId())] =
                    static_cast<uint16_t>(xcb_no_operation(c_).sequence);
            }
        }
        return false;
    }

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
        if (type != "xcb_generic_event_t") {
            return false;
        }
        auto* event = static_cast<xcb_generic_event_t*>(message);
        bool destroyed = false;
        xcb_window_t window = window_off_screen(event, &destroyed);
        QWidget* w = window != 0 ? widget_of(window) : nullptr;
        if (w == nullptr || !w->isVisible() || !is_managed_window(w)) {
            return false;
        }
        auto shown = shown_at_.find(window);
        if (!destroyed && shown != shown_at_.end() && sent_before(event->sequence, shown->second)) {
            return false;
        }
        QPointer<QWidget> widget = w;
        Clock::time_point deadline = Clock::now() + std::chrono::seconds(2);
        // Once Qt has seen the event too.
        QTimer::singleShot(0, this, [this, widget, window, destroyed, deadline] {
            decide(widget, window, destroyed, deadline);
        });
        return false;
    }

   private:
    void decide(const QPointer<QWidget>& widget, xcb_window_t window, bool destroyed,
                Clock::time_point deadline) {
        if (widget == nullptr || !widget->isVisible() || widget->internalWinId() != window ||
            widget->isMinimized() || !server_answers(c_)) {
            return;  // closed, replaced or iconified meanwhile, or the server is going
        }
        if (!destroyed) {
            Seen seen = look_at(c_, window);
            if (seen == Seen::on_screen) {
                return;
            }
            if (seen == Seen::undecided && Clock::now() < deadline) {
                QTimer::singleShot(20, this, [this, widget, window, deadline] {
                    decide(widget, window, false, deadline);
                });
                return;
            }
        }
        widget->close();
    }

    xcb_connection_t* c_;
    std::map<xcb_window_t, uint16_t> shown_at_;
};

}  // namespace

void close_windows_taken_away_by_others(xcb_connection_t* c) {
    auto* watch = new Watch(c);
    watch->setParent(qApp);
    qApp->installEventFilter(watch);
    qApp->installNativeEventFilter(watch);
}
