#pragma once
// What the X server reports about windows leaving the screen.

#include <xcb/xcb.h>

// The window that an UnmapNotify or DestroyNotify event is about (sent by the server or by
// another client), with whether it was destroyed; 0 for any other event.
inline xcb_window_t window_off_screen(const xcb_generic_event_t* event, bool* destroyed) {
    switch (event->response_type & 0x7F) {
        case XCB_UNMAP_NOTIFY:
            *destroyed = false;
            return reinterpret_cast<const xcb_unmap_notify_event_t*>(event)->window;
        case XCB_DESTROY_NOTIFY:
            *destroyed = true;
            return reinterpret_cast<const xcb_destroy_notify_event_t*>(event)->window;
        default:
            return 0;
    }
}
