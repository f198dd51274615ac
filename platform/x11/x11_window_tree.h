#pragma once
// The windows of the X11 desktop as the user sees them: the window under the
// pointer, its rectangle with the window manager's frame, its normal rectangle and its
// parent. Colour-keyed overlays of our own are looked through and left out of grabs.
// Internal to platform/.

#include <xcb/xcb.h>

#include <map>
#include <memory>
#include <set>
#include <vector>

#include "platform/runtime/desktop.h"

class QSocketNotifier;

class X11WindowTree {
   public:
    X11WindowTree(xcb_connection_t* c, xcb_screen_t* screen);
    ~X11WindowTree();

    WindowHandle window_under_pointer();
    bool window_rect(WindowHandle window, ScreenRect* rect);
    bool window_normal_rect(WindowHandle window, ScreenRect* rect);
    WindowHandle window_parent(WindowHandle window);

    // A colour-keyed window of ours: the pointer looks through it and grabs leave it out.
    void add_overlay(WindowHandle window);
    // Called for every unmap seen; an overlay that goes is forgotten.
    void window_unmapped(xcb_window_t window);
    // Runs `grab` with the overlays taken off the screen and put back after it.
    template <class Grab>
    auto without_overlays(Grab grab) {
        bool hidden = hide_overlays();
        auto result = grab();
        if (hidden) {
            show_overlays();
        }
        return result;
    }

   private:
    struct Geometry {
        bool ok = false;
        ScreenRect outer;  // on the screen, border included
        bool managed = false;
        bool maximised = false;
    };
    Geometry geometry(xcb_window_t w);
    xcb_window_t topmost_at(int x, int y);
    void take_notice();
    void remember_if_restored(xcb_window_t top);
    void watch(xcb_window_t w);
    xcb_window_t client_of(xcb_window_t top);
    xcb_window_t deepest_at(xcb_window_t w, int x, int y);
    bool has_wm_state(xcb_window_t w);
    bool has_no_children(xcb_window_t w);
    bool hinted_rect(xcb_window_t w, const Geometry& g, ScreenRect* rect);
    bool is_overlay(xcb_window_t w) const;
    bool hide_overlays();
    void show_overlays();
    void sync();

    xcb_connection_t* c_;
    xcb_window_t root_;
    xcb_atom_t wm_state_ = 0;
    xcb_atom_t frame_extents_ = 0;
    xcb_atom_t net_wm_state_ = 0;
    xcb_atom_t maximised_vert_ = 0;
    xcb_atom_t maximised_horz_ = 0;
    xcb_atom_t fullscreen_ = 0;
    bool has_shape_ = false;
    bool has_composite_ = false;
    bool redirected_ = false;
    std::vector<xcb_window_t> overlays_;
    std::map<xcb_window_t, xcb_window_t> clients_;    // top-level -> its client
    std::map<xcb_window_t, ScreenRect> last_normal_;  // last rectangle seen restored

    // What is known of the window tree holds until the server tells of a change: a
    // connection of its own hears of every window mapped, moved, restacked or destroyed
    // at the top level, and of child windows within the clients looked at.
    xcb_connection_t* watch_ = nullptr;
    std::unique_ptr<QSocketNotifier> notifier_;
    struct TopLevel {
        xcb_window_t window;
        ScreenRect outer;
    };
    std::vector<TopLevel> stacking_;  // shown top-levels, bottom first, overlays left out
    bool stacking_known_ = false;
    std::set<xcb_window_t> leaves_;   // clients with no child window
    std::set<xcb_window_t> watched_;  // clients whose children we hear of
};
