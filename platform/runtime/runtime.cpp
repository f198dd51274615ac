#include "platform/runtime/runtime.h"

#include <QApplication>
#include <QPointer>
#include <QScreen>
#include <cstdlib>
#include <vector>

#include "platform/runtime/checked_names.h"
#include "platform/runtime/desktop.h"
#include "platform/runtime/loaded_window.h"
#include "platform/runtime/pixel_units.h"

namespace {

std::vector<void (*)()> exit_routines;
// Windows whose system window is to be made in the next pause.
std::vector<QPointer<QWidget>> pause_work;

// What a reference names among the loaded windows, once its names are known to be right:
// a window that is not loaded has neither window nor control.
struct Target {
    LoadedWindow* window = nullptr;
    ControlImpl* control = nullptr;
    bool is_window = false;  // the reference is to the window itself
};

// Every reference to a window or control, and every property name, passes here.
Target resolve(ControlRef ref, std::string_view property) {
    LoadedWindow* w = find_window(ref.window);
    NamedTarget named = check_names(ref, property, w != nullptr ? w->description : nullptr);
    if (named.window == nullptr || w == nullptr) {
        return {};
    }
    if (named.control == nullptr) {
        return {w, nullptr, true};
    }
    auto it = w->controls.find(std::string_view(named.control->name));
    return {w, it == w->controls.end() ? nullptr : it->second.get(), false};
}

}  // namespace

ControlImpl* find_control(ControlRef control) {
    return resolve(control, "").control;
}

void write_property_value(ControlRef control, const char* name, const Value& value) {
    Target t = resolve(control, name);
    if (t.control != nullptr) {
        t.control->write(name, value);
    } else if (t.window != nullptr && t.is_window) {
        window_set(t.window, name, value);
    }
}

Value read_property_value(ControlRef control, const char* name) {
    Target t = resolve(control, name);
    if (t.control != nullptr) {
        return t.control->read(name);
    }
    return t.window != nullptr && t.is_window ? window_get(t.window, name) : Value(0);
}

void load_window(WindowRef window, WindowRef parent, bool modal) {
    if (find_window(window.name) != nullptr) {
        return;
    }
    const WindowDescription* d = window.description();
    auto owned = std::make_unique<LoadedWindow>();
    LoadedWindow* w = owned.get();
    w->description = d;
    w->outer = QRect(d->left, d->top, d->width, d->height);
    loaded_windows()[d->name] = std::move(owned);

    QWidget* parent_widget = nullptr;
    if (LoadedWindow* p = find_window(parent.name)) {
        parent_widget = p->widget;
    }
    auto* widget = new RuntimeWindow(w);
    w->widget = widget;
    // A window with a parent stays above it, as an owned window does on Windows, also
    // when the parent is kept above all others: X11 says so with WM_TRANSIENT_FOR, which
    // Qt writes for dialogs only.
    Qt::WindowFlags flags = parent_widget != nullptr && !d->overlay ? Qt::Dialog : Qt::Window;
    if (d->border == Border::none) {
        flags |= Qt::FramelessWindowHint;
    } else {
        flags |= Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                 Qt::WindowCloseButtonHint | Qt::WindowMinimizeButtonHint | Qt::CustomizeWindowHint;
    }
    if (d->overlay) {
        flags |= Qt::X11BypassWindowManagerHint | Qt::WindowStaysOnTopHint;
    }
    if (parent_widget != nullptr) {
        widget->setParent(parent_widget, flags);
    } else {
        widget->setWindowFlags(flags);
    }
    widget->setAttribute(Qt::WA_DeleteOnClose, false);
    widget->setWindowTitle(QString::fromUtf8(d->title));
    apply_background(widget, d->background_colour);
    // An overlay covers the screen and takes the keyboard, even when loaded without
    // waiting for it: while it is up, input to the program's other windows is dropped, as
    // a click made in its pause would otherwise open a window underneath it.
    if (modal || d->overlay) {
        widget->setWindowModality(Qt::ApplicationModal);
    }
    widget->apply_outer();

    for (const ControlDescription& cd : d->controls) {
        QWidget* parent_of_control = widget;
        if (cd.parent != nullptr) {
            auto it = w->controls.find(std::string_view(cd.parent));
            if (it != w->controls.end() && it->second->widget() != nullptr) {
                parent_of_control = it->second->widget();
            }
        }
        std::unique_ptr<ControlImpl> control = make_control(w, cd, parent_of_control);
        if (QWidget* cw = control->widget()) {
            if (d->screen_pixels) {
                control->place(QRect(cd.left, cd.top, cd.width, cd.height));
            } else {
                cw->setGeometry(cd.left, cd.top, cd.width, cd.height);
            }
            apply_cursor(cw, cd.cursor);
            if (cd.native) {
                // Only this control gets a system window; its siblings stay drawn by the
                // window, as the window under the pointer is looked for among them.
                QCoreApplication::setAttribute(Qt::AA_DontCreateNativeWidgetSiblings);
                cw->setAttribute(Qt::WA_NativeWindow);
            }
            cw->setVisible(cd.shown);
            cw->raise();
        }
        w->controls[cd.name] = std::move(control);
    }
    if (d->overlay) {
        // Its handler pauses before it grabs the screen: the system window is made in
        // that pause. Without a pause, showing the window makes it.
        pause_work.emplace_back(widget);
    }

    raise_from(d->events, Event::created, 0, 0, 0);
    pause_work.clear();
    if (find_window(d->name) != w) {
        return;  // the created handler destroyed it
    }
    if (d->shown) {
        set_visible(w, true);
    }
    if (modal) {
        QEventLoop loop;
        w->modal_loop = &loop;
        loop.exec();
    }
}

QWidget* window_for_dialogs() {
    if (QWidget* modal = QApplication::activeModalWidget()) {
        return modal;
    }
    if (QWidget* active = QApplication::activeWindow()) {
        return active;
    }
    for (const auto& [name, w] : loaded_windows()) {
        if (w->widget->isVisible() && !w->description->overlay) {
            return w->widget;
        }
    }
    return nullptr;
}

bool is_window_loaded(WindowRef window) {
    return find_window(window.name) != nullptr;
}

void destroy_window(WindowRef window) {
    LoadedWindows& loaded = loaded_windows();
    auto it = loaded.find(std::string_view(window.name));
    if (it == loaded.end()) {
        return;
    }
    std::unique_ptr<LoadedWindow> w = std::move(it->second);
    loaded.erase(it);
    if (w->modal_loop != nullptr) {
        w->modal_loop->quit();
    }
    RuntimeWindow* widget = w->widget;
    hide_window(widget);
    // The handler that asked for this may belong to one of the window's own controls and
    // is still running: the widgets and their records go once it has returned.
    LoadedWindow* raw = w.release();
    QObject::connect(widget, &QObject::destroyed, [raw] { delete raw; });
    widget->deleteLater();
}

void destroy_all_windows() {
    LoadedWindows& loaded = loaded_windows();
    while (!loaded.empty()) {
        destroy_window(WindowRef{nullptr, loaded.begin()->second->description->name});
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

long long get_window_handle(ControlRef control) {
    Target t = resolve(control, "");
    if (t.window == nullptr) {
        return 0;
    }
    if (t.control != nullptr && t.control->widget() != nullptr && t.control->description.native) {
        return static_cast<long long>(t.control->widget()->winId());
    }
    return static_cast<long long>(t.window->widget->winId());
}

void set_focus(ControlRef control) {
    Target t = resolve(control, "");
    if (t.control != nullptr) {
        if (QWidget* w = t.control->widget()) {
            w->setFocus(Qt::OtherFocusReason);
        }
    } else if (t.window != nullptr && t.is_window) {
        t.window->widget->activateWindow();
    }
}

void move_control(ControlRef control, int left, int top, int width, int height) {
    write_property_value(control, "left", left);
    write_property_value(control, "top", top);
    write_property_value(control, "width", width);
    write_property_value(control, "height", height);
}

void set_z_order(WindowRef window, int level) {
    LoadedWindow* w = find_window(window.name);
    if (w == nullptr) {
        return;
    }
    if (level == 0) {
        w->widget->raise();
    } else {
        w->widget->lower();
    }
}

void do_work_put_off_to_pause() {
    std::vector<QPointer<QWidget>> work = std::move(pause_work);
    pause_work.clear();
    for (const QPointer<QWidget>& widget : work) {
        if (widget != nullptr) {
            widget->winId();
        }
    }
}

void register_exit_routine(void (*routine)()) {
    exit_routines.push_back(routine);
}

void load_start_window(WindowRef window) {
    load_window(window, no_parent, false);
}

int run_message_loop() {
    return QApplication::exec();
}

void end_process(int code) {
    // NOLINTNEXTLINE(modernize-loop-convert): a reversed range does not build with clang 14
    for (auto it = exit_routines.rbegin(); it != exit_routines.rend(); ++it) {
        (*it)();
    }
    exit_routines.clear();
    desktop().end_process(code);
    std::_Exit(code);
}

void raise_control_event(ControlRef control, Event event, int a, int b, int c) {
    Target t = resolve(control, "");
    if (t.control != nullptr) {
        t.control->raise(event, a, b, c);
    } else if (t.window != nullptr && t.is_window) {
        if (event == Event::close_requested) {
            request_close(t.window);
        } else {
            raise_from(t.window->description->events, event, a, b, c);
        }
    }
}

void set_window_colour_key(long long handle, int colour) {
    for (auto& [name, w] : loaded_windows()) {
        if (static_cast<long long>(w->widget->internalWinId()) == handle) {
            w->keyed = true;
            w->colour_key = colour;
            apply_colour_key_mask(w.get());
        }
    }
    desktop().set_colour_key(handle, colour);
}

int to_window_units(WindowRef window, int device_pixels) {
    LoadedWindow* w = find_window(window.name);
    if (w != nullptr && w->description->screen_pixels) {
        return device_pixels;
    }
    QScreen* screen = QGuiApplication::primaryScreen();
    double ratio = w != nullptr        ? w->widget->devicePixelRatioF()
                   : screen != nullptr ? screen->devicePixelRatio()
                                       : 1.0;
    return pixel_units::to_logical(device_pixels, ratio);
}
