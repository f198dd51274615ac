#include "platform/x11/input_device.h"

#include <xcb/xinput.h>

#include <QApplication>
#include <QSocketNotifier>
#include <QTimer>
#include <algorithm>

#include "platform/x11/xcb_reply.h"

namespace {

struct InputDevice {
    xcb_connection_t* c = nullptr;
    QSocketNotifier* notifier = nullptr;
    uint8_t xi_opcode = 0;
    void (*motion)() = nullptr;
    void (*button)(int) = nullptr;
    QTimer* poll = nullptr;
    xcb_window_t root = 0;
    int x = -1;
    int y = -1;
};

InputDevice input;

// A pointer moved by a program (a warp) makes no raw event: a moved pointer seen at a
// look counts as motion too.
void look_at_pointer() {
    Reply<xcb_query_pointer_reply_t> p(
        xcb_query_pointer_reply(input.c, xcb_query_pointer(input.c, input.root), nullptr));
    if (!p) {
        return;
    }
    bool moved = p->root_x != input.x || p->root_y != input.y;
    input.x = p->root_x;
    input.y = p->root_y;
    p.reset();
    // Waiting for the reply may have queued events that the socket no longer signals.
    read_input_events();
    if (moved) {
        input.motion();
    }
}

}  // namespace

void read_input_events() {
    if (input.c == nullptr) {
        return;
    }
    // Motion events that come in a row are raised as one: each asks for the window under
    // the pointer afresh, so only the last of them matters. A button event raises the
    // motion before it first, keeping the order.
    bool moved = false;
    auto raise_motion = [&] {
        if (moved) {
            moved = false;
            input.motion();
        }
    };
    while (xcb_generic_event_t* event = xcb_poll_for_event(input.c)) {
        if ((event->response_type & 0x7F) == XCB_GE_GENERIC) {
            auto* ge = reinterpret_cast<xcb_ge_generic_event_t*>(event);
            if (ge->extension == input.xi_opcode) {
                auto* raw = reinterpret_cast<xcb_input_raw_button_press_event_t*>(event);
                switch (ge->event_type) {
                    case XCB_INPUT_RAW_MOTION:
                        moved = true;
                        break;
                    case XCB_INPUT_RAW_BUTTON_PRESS:
                        if (raw->detail == 1) {
                            raise_motion();
                            input.button(256);
                        }
                        break;
                    case XCB_INPUT_RAW_BUTTON_RELEASE:
                        // A left click is reported as press, release and click.
                        if (raw->detail == 1) {
                            raise_motion();
                            input.button(256);
                            input.button(256);
                        }
                        break;
                    default:
                        break;
                }
            }
        }
        free(event);
    }
    raise_motion();
}

void start_input_device(void (*motion)(), void (*button)(int code), int interval) {
    if (input.c != nullptr) {
        return;
    }
    // A connection of its own, so the events never mix with Qt's and arrive whatever
    // window has the pointer grabbed.
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c) != 0) {
        xcb_disconnect(c);
        return;
    }
    const xcb_query_extension_reply_t* xi = xcb_get_extension_data(c, &xcb_input_id);
    if (xi == nullptr || !xi->present) {
        xcb_disconnect(c);
        return;
    }
    // The server speaks XInput 2 to a client only once asked for it.
    Reply<xcb_input_xi_query_version_reply_t> version(
        xcb_input_xi_query_version_reply(c, xcb_input_xi_query_version(c, 2, 2), nullptr));
    struct {
        xcb_input_event_mask_t head;
        uint32_t mask;
    } mask{{XCB_INPUT_DEVICE_ALL_MASTER, 1},
           XCB_INPUT_XI_EVENT_MASK_RAW_MOTION | XCB_INPUT_XI_EVENT_MASK_RAW_BUTTON_PRESS |
               XCB_INPUT_XI_EVENT_MASK_RAW_BUTTON_RELEASE};
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    xcb_input_xi_select_events(c, screen->root, 1, &mask.head);
    xcb_flush(c);
    input.c = c;
    input.xi_opcode = xi->major_opcode;
    input.motion = motion;
    input.button = button;
    input.notifier = new QSocketNotifier(xcb_get_file_descriptor(c), QSocketNotifier::Read, qApp);
    QObject::connect(input.notifier, &QSocketNotifier::activated, [] { read_input_events(); });
    input.root = screen->root;
    input.poll = new QTimer(qApp);
    QObject::connect(input.poll, &QTimer::timeout, [] { look_at_pointer(); });
    input.poll->start(std::max(1, interval));
}
