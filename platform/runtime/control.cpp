/*
 * Holds the behaviour shared by the controls of a loaded window: raising events, placing widgets,
 * and reading and writing properties. Events go to the first binding for that event in the
 * control's description. Reads and writes try the kind-specific get and set first, then the
 * geometry and visibility of the widget, and then a map of kept values. In a window measured in
 * screen pixels, device_geometry holds the true rectangle, and place turns it into Qt's logical
 * geometry together with an offset, which point_of uses to map mouse positions back.
 */
#include <cmath>

#include "platform/runtime/desktop.h"
#include "platform/runtime/loaded_window.h"
#include "platform/runtime/overlay_window.h"

namespace {

// The variant holds one of three handler kinds: a plain handler gets no arguments, a mouse handler
// gets all three, and a code handler gets the first two.
void call_handler(const Handler& handler, int a, int b, int c) {
    if (auto* plain = std::get_if<PlainHandler>(&handler)) {
        (*plain)();
    } else if (auto* mouse = std::get_if<MouseHandler>(&handler)) {
        (*mouse)(a, b, c);
    } else if (auto* code = std::get_if<CodeHandler>(&handler)) {
        (*code)(a, b);
    }
}

}  // namespace

// Only the first binding for the event runs; the result tells whether any binding existed.
bool raise_from(const std::vector<EventBinding>& bindings, Event event, int a, int b, int c) {
    for (const EventBinding& binding : bindings) {
        if (binding.event == event) {
            call_handler(binding.handler, a, b, c);
            return true;
        }
    }
    return false;
}

ControlImpl::ControlImpl(LoadedWindow* w, const ControlDescription& d)
    : window(w), description(d) {}

// The base get and set handle nothing, so read and write fall through to the generic handling
// unless a kind overrides them.
bool ControlImpl::get(std::string_view, Value&) {
    return false;
}
bool ControlImpl::set(std::string_view, const Value&) {
    return false;
}

// A control without its own widget uses the ratio of its window's widget.
double ControlImpl::ratio() {
    QWidget* w = widget();
    return w != nullptr ? w->devicePixelRatioF() : window->widget->devicePixelRatioF();
}

bool ControlImpl::in_screen_pixels() const {
    return window->description->screen_pixels;
}

// The device rectangle is recorded even when there is no widget to move.
void ControlImpl::place(const QRect& device) {
    device_geometry = device;
    QWidget* w = widget();
    if (w == nullptr) {
        return;
    }
    double r = ratio();
    QRect logical = pixel_units::aligned_logical_cover(device, r);
    // An empty device rectangle must give a zero-size widget, whatever the cover computed.
    if (device.isEmpty()) {
        logical.setSize(QSize(0, 0));
    }
    // The offset between the device rectangle's corner and the device position of the logical
    // corner, which point_of subtracts from converted mouse positions.
    device_offset = device.topLeft() - QPoint(pixel_units::to_device(logical.x(), r),
                                              pixel_units::to_device(logical.y(), r));
    // When the geometry is unchanged, the widget is still repainted, since the device rectangle
    // and the offset may have changed.
    if (w->geometry() != logical) {
        w->setGeometry(logical);
    } else {
        w->update();
    }
}

QPoint ControlImpl::point_of(const QPointF& position) {
    if (!in_screen_pixels()) {
        return position.toPoint();
    }
    // Qt gives the position in whole logical pixels, each of which may stand for more
    // than one device pixel: the X server's own position tells which, when it is the
    // same place.
    double r = ratio();
    // Rounds half up: a logical x of 10.5 at a ratio of 1.5 gives floor(15.75 + 0.5) = 16 before
    // the offset is subtracted.
    QPoint from_qt = QPoint(static_cast<int>(std::floor(position.x() * r + 0.5)),
                            static_cast<int>(std::floor(position.y() * r + 0.5))) -
                     device_offset;
    QPoint on_screen;
    if (pointer_position(&on_screen)) {
        QPoint exact = on_screen - window->outer.topLeft() - device_geometry.topLeft();
        // The tolerance is 2 * ceil(r) in Manhattan distance, for example 4 device pixels at a
        // ratio of 1.25; beyond it the server position is taken to be a different place.
        if ((exact - from_qt).manhattanLength() <= 2 * static_cast<int>(std::ceil(r))) {
            return exact;
        }
    }
    return from_qt;
}

void ControlImpl::raise(Event event, int a, int b, int c) {
    // Whether a handler was bound is dropped here.
    raise_from(description.events, event, a, b, c);
}

void ControlImpl::raise_mouse(Event event, const QPointF& position, int key_state) {
    QPoint p = point_of(position);
    raise(event, p.x(), p.y(), key_state);
}

// An unknown name that nothing handles reads as 0.
Value ControlImpl::read(std::string_view name) {
    Value out;
    if (get(name, out)) {
        return out;
    }
    if (widget() != nullptr && in_screen_pixels()) {
        if (name == "left") {
            return device_geometry.x();
        }
        if (name == "top") {
            return device_geometry.y();
        }
        if (name == "width") {
            return device_geometry.width();
        }
        if (name == "height") {
            return device_geometry.height();
        }
    }
    if (QWidget* w = widget()) {
        if (name == "left") {
            return w->x();
        }
        if (name == "top") {
            return w->y();
        }
        if (name == "width") {
            return w->width();
        }
        if (name == "height") {
            return w->height();
        }
        if (name == "visible") {
            // Visibility is judged relative to the parent, so a control that is not hidden itself
            // reads 1 even while its window is hidden.
            return w->isVisibleTo(w->parentWidget()) ? 1 : 0;
        }
    }
    auto it = kept.find(name);
    return it != kept.end() ? it->second : Value(0);
}

void ControlImpl::write(std::string_view name, const Value& value) {
    write_value(name, value);
    // Only these names change what the window shows, so only they rebuild the colour key mask.
    if (name == "left" || name == "top" || name == "width" || name == "height" ||
        name == "visible") {
        update_colour_key_mask(window);
    }
}

void ControlImpl::write_value(std::string_view name, const Value& value) {
    if (set(name, value)) {
        return;
    }
    if (QWidget* w = widget()) {
        // The current rectangle is taken in the units the window uses, so one edited field keeps
        // the other three.
        QRect g = in_screen_pixels() ? device_geometry : w->geometry();
        if (name == "left") {
            // Geometry and visibility values must hold an int; std::get throws
            // std::bad_variant_access otherwise.
            g.moveLeft(std::get<int>(value));
        } else if (name == "top") {
            g.moveTop(std::get<int>(value));
        } else if (name == "width") {
            // A negative width or height is clamped to 0.
            g.setWidth(std::max(0, std::get<int>(value)));
        } else if (name == "height") {
            g.setHeight(std::max(0, std::get<int>(value)));
        } else if (name == "visible") {
            bool shown = std::get<int>(value) != 0;
            if (!shown && w->hasFocus()) {
                // Hiding a control leaves the keyboard focus nowhere rather than on
                // whatever control Qt would pick next.
                w->clearFocus();
            }
            // Visibility returns here, so it is never stored in kept.
            w->setVisible(shown);
            return;
        }
        if (in_screen_pixels()) {
            if (g != device_geometry) {
                place(g);
            }
            return;
        }
        if (g != w->geometry()) {
            w->setGeometry(g);
            return;
        }
        // An unchanged geometry is not stored either; only names other than geometry fall through
        // to kept.
        if (name == "left" || name == "top" || name == "width" || name == "height") {
            return;
        }
    }
    // A control without a widget keeps even its geometry names here, and read finds them again
    // through kept.
    kept[std::string(name)] = value;
}
