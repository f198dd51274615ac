#include "platform/runtime/loaded_window.h"

#include <QCloseEvent>
#include <QTimer>
#include <QWindow>

#include "platform/runtime/desktop.h"
#include "platform/runtime/input_widgets.h"
#include "platform/runtime/overlay_window.h"
#include "platform/runtime/pixel_units.h"
#include "platform/runtime/runtime.h"

namespace {

LoadedWindows loaded;

}  // namespace

LoadedWindows& loaded_windows() {
    return loaded;
}

LoadedWindow* find_window(const char* name) {
    if (name == nullptr) {
        return nullptr;
    }
    auto it = loaded.find(std::string_view(name));
    return it == loaded.end() ? nullptr : it->second.get();
}

void hide_window(QWidget* widget) {
    if (widget->isVisible()) {
        WindowHandle handle = static_cast<WindowHandle>(widget->winId());
        widget->hide();
        desktop().window_hidden(handle);
    }
}

void request_close(LoadedWindow* w) {
    const char* name = w->description->name;
    raise_from(w->description->events, Event::close_requested, 0, 0, 0);
    if (find_window(name) == w) {
        destroy_window(WindowRef{nullptr, name});
    }
}

// ---- the system window ----

void RuntimeWindow::fit_frame() {
    QWindow* handle = windowHandle();
    QMargins margins = handle ? handle->frameMargins() : QMargins();
    if (margins == margins_) {
        return;
    }
    margins_ = margins;
    apply_outer();
}

void RuntimeWindow::apply_outer() {
    const QRect& outer = window_->outer;
    if (window_->description->screen_pixels) {
        place_screen_window(this, outer);
        return;
    }
    QSize client(std::max(0, outer.width() - margins_.left() - margins_.right()),
                 std::max(0, outer.height() - margins_.top() - margins_.bottom()));
    if (window_->description->border == Border::fixed) {
        setFixedSize(client);
    } else {
        setMinimumSize(0, 0);
        resize(client);
    }
    // move() places the frame's corner on X11, as the outer geometry means it.
    move(outer.topLeft());
}

void RuntimeWindow::closeEvent(QCloseEvent* event) {
    event->ignore();
    // An overlay has no frame and no close button: a request can only come from another
    // program, and closing would cut short the handlers that end it.
    if (!window_->description->overlay) {
        request_close(window_);
    }
}

void RuntimeWindow::moveEvent(QMoveEvent* event) {
    QWidget::moveEvent(event);
    fit_frame();
}

void RuntimeWindow::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        release_over_label(this, event);
    }
}

void RuntimeWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    fit_frame();
    // The window manager tells the frame shortly after mapping, later on a busy machine;
    // fitting again costs nothing when the frame has not changed.
    for (int after : {50, 250, 1000}) {
        QTimer::singleShot(after, this, [this] { fit_frame(); });
    }
}

// ---- the colour key ----

// The parts of a colour-keyed window that are not the key colour: its visible controls
// of another colour. The rest of it is cut away, so it is neither seen nor clicked.
void apply_colour_key_mask(LoadedWindow* w) {
    const bool device = w->description->screen_pixels;
    QRegion shown;
    if (w->description->background_colour == w->colour_key) {
        for (const auto& [name, control] : w->controls) {
            QWidget* cw = control->widget();
            if (cw == nullptr || !cw->isVisibleTo(w->widget) || cw->size().isEmpty()) {
                continue;
            }
            Value background = control->read("background_colour");
            const int* colour = std::get_if<int>(&background);
            if (colour != nullptr && *colour == w->colour_key) {
                continue;
            }
            shown += device ? control->device_geometry
                            : QRect(cw->mapTo(w->widget, QPoint(0, 0)), cw->size());
        }
        shown &= QRect(QPoint(0, 0), w->outer.size());
    } else {
        shown = QRect(QPoint(0, 0), w->outer.size());
    }
    if (device) {
        set_screen_window_mask(w->widget, shown);
        return;
    }
    // An empty mask means none at all to Qt: a pixel outside the window stands for
    // "nothing shows".
    w->widget->setMask(shown.isEmpty() ? QRegion(-1, -1, 1, 1) : shown);
}

// A handler moves and sizes the controls one property at a time: the mask follows once
// it has returned, in one change instead of a dozen (each of which costs the X server a
// repaint of what lies beneath).
void update_colour_key_mask(LoadedWindow* w) {
    if (!w->keyed || w->mask_pending) {
        return;
    }
    w->mask_pending = true;
    QMetaObject::invokeMethod(
        w->widget,
        [w] {
            w->mask_pending = false;
            apply_colour_key_mask(w);
        },
        Qt::QueuedConnection);
}

// ---- the window's properties ----

Value window_get(LoadedWindow* w, std::string_view name) {
    RuntimeWindow* widget = w->widget;
    if (name == "left" || name == "top") {
        // Where the window manager has put it, once it is on the screen; nobody moves a
        // window that shows the screen but the program.
        QPoint corner = widget->isVisible() && !w->description->screen_pixels
                            ? widget->frameGeometry().topLeft()
                            : w->outer.topLeft();
        return name == "left" ? corner.x() : corner.y();
    }
    if (name == "width") {
        return w->outer.width();
    }
    if (name == "height") {
        return w->outer.height();
    }
    if (name == "visible") {
        return widget->isVisible() ? 1 : 0;
    }
    if (name == "always_on_top") {
        return w->always_on_top ? 1 : 0;
    }
    if (name == "title") {
        return widget->windowTitle().toStdString();
    }
    if (name == "background_colour") {
        return w->description->background_colour;
    }
    return 0;
}

void set_visible(LoadedWindow* w, bool visible) {
    RuntimeWindow* widget = w->widget;
    if (visible) {
        if (!widget->isVisible()) {
            widget->apply_outer();
            if (w->description->overlay) {
                map_overlay_now(
                    widget, w->description->screen_pixels
                                ? w->outer
                                : pixel_units::to_device(w->outer, widget->devicePixelRatioF()));
            }
            widget->show();
        }
        if (w->description->overlay) {
            show_overlay(widget);
        }
        return;
    }
    hide_window(widget);
}

void window_set(LoadedWindow* w, std::string_view name, const Value& value) {
    RuntimeWindow* widget = w->widget;
    auto as_int = [&] { return std::get<int>(value); };
    if (name == "left" || name == "top") {
        if (name == "left") {
            w->outer.moveLeft(as_int());
        } else {
            w->outer.moveTop(as_int());
        }
        if (w->description->screen_pixels) {
            widget->apply_outer();
        } else {
            widget->move(w->outer.topLeft());
        }
    } else if (name == "width") {
        w->outer.setWidth(as_int());
        widget->apply_outer();
        update_colour_key_mask(w);
    } else if (name == "height") {
        w->outer.setHeight(as_int());
        widget->apply_outer();
        update_colour_key_mask(w);
    } else if (name == "visible") {
        set_visible(w, as_int() != 0);
    } else if (name == "always_on_top") {
        w->always_on_top = as_int() != 0;
        // Through the desktop, not through Qt's window flag: a change of that flag makes
        // Qt put a new system window, under a new handle, the next time it shows it.
        desktop().keep_above(static_cast<WindowHandle>(widget->winId()), w->always_on_top);
    } else if (name == "title") {
        widget->setWindowTitle(QString::fromStdString(std::get<std::string>(value)));
    } else if (name == "background_colour") {
        apply_background(widget, as_int());
    }
}
