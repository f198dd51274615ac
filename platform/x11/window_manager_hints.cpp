/*
 * Keeps windows above others through _NET_WM_STATE client messages and remembers each wish in
 * kept_above, so that window_mapped can ask again after the window manager has dropped it on
 * unmapping.
 */
#include "platform/x11/window_manager_hints.h"

#include <map>

#include "platform/x11/xcb_reply.h"

namespace {

// Windows that are to be kept above others, by whether they are.
std::map<xcb_window_t, bool> kept_above;

void ask_window_manager(xcb_connection_t* c, xcb_window_t window, bool above) {
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = window;
    event.type = atom(c, "_NET_WM_STATE");
    event.data.data32[0] = above ? 1 : 0;  // _NET_WM_STATE_ADD or _NET_WM_STATE_REMOVE
    event.data.data32[1] = atom(c, "_NET_WM_STATE_ABOVE");
    event.data.data32[3] = 1;  // asked by an application
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    // The request goes to the root window with the substructure masks, where the window manager
    // listens for such client messages.
    xcb_send_event(c, 0, screen->root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&event));
    xcb_flush(c);
}

}  // namespace

void window_mapped(xcb_connection_t* c, xcb_window_t window) {
    auto it = kept_above.find(window);
    if (it != kept_above.end() && it->second) {
        ask_window_manager(c, window, true);
    }
}

void keep_window_above(xcb_connection_t* c, xcb_window_t window, bool above) {
    // The wish is stored first, so it holds for a later mapping even when the window is unmapped
    // now, or its attributes cannot be read, and no message is sent.
    kept_above[window] = above;
    Reply<xcb_get_window_attributes_reply_t> a(
        xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, window), nullptr));
    if (a && a->map_state != XCB_MAP_STATE_UNMAPPED) {
        ask_window_manager(c, window, above);
    }
}
