#include "platform/x11/x11_window_tree.h"

#include <xcb/composite.h>
#include <xcb/shape.h>

#include <QSocketNotifier>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "platform/x11/xcb_reply.h"

namespace {

// Far enough to take a shape off any screen and short of the 16-bit limit.
constexpr int16_t shape_away = -20000;

}  // namespace

X11WindowTree::X11WindowTree(xcb_connection_t* c, xcb_screen_t* screen)
    : c_(c), root_(screen->root) {
    know_atoms(c,
               {"WM_STATE", "_NET_FRAME_EXTENTS", "_NET_WM_STATE", "_NET_WM_STATE_MAXIMIZED_VERT",
                "_NET_WM_STATE_MAXIMIZED_HORZ", "_NET_WM_STATE_FULLSCREEN"});
    wm_state_ = atom(c, "WM_STATE");
    frame_extents_ = atom(c, "_NET_FRAME_EXTENTS");
    net_wm_state_ = atom(c, "_NET_WM_STATE");
    maximised_vert_ = atom(c, "_NET_WM_STATE_MAXIMIZED_VERT");
    maximised_horz_ = atom(c, "_NET_WM_STATE_MAXIMIZED_HORZ");
    fullscreen_ = atom(c, "_NET_WM_STATE_FULLSCREEN");

    watch_ = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(watch_) != 0) {
        xcb_disconnect(watch_);
        watch_ = nullptr;
    } else {
        watch(root_);
        // Heard of as they come too, so that they never pile up unread.
        notifier_ = std::make_unique<QSocketNotifier>(xcb_get_file_descriptor(watch_),
                                                      QSocketNotifier::Read);
        QObject::connect(notifier_.get(), &QSocketNotifier::activated, [this] { take_notice(); });
    }

    const xcb_query_extension_reply_t* shape = xcb_get_extension_data(c, &xcb_shape_id);
    has_shape_ = shape != nullptr && shape->present;
    const xcb_query_extension_reply_t* composite = xcb_get_extension_data(c, &xcb_composite_id);
    if (composite != nullptr && composite->present) {
        Reply<xcb_composite_query_version_reply_t> v(
            xcb_composite_query_version_reply(c, xcb_composite_query_version(c, 0, 4), nullptr));
        has_composite_ = v && (v->major_version > 0 || v->minor_version >= 2);
    }
}

X11WindowTree::~X11WindowTree() {
    notifier_.reset();
    if (watch_ != nullptr) {
        xcb_disconnect(watch_);
    }
}

// ---- what is known of the tree ----

void X11WindowTree::watch(xcb_window_t w) {
    if (watch_ == nullptr || !watched_.insert(w).second) {
        return;
    }
    // Its children's changes, and its own end.
    const uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(watch_, w, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(watch_);
}

// Forgets what the changes heard of since the last look have made stale. The server
// sends them before it answers a later request on any connection, so a look made after
// a reply sees every change that the reply reflects.
void X11WindowTree::take_notice() {
    if (watch_ == nullptr) {
        stacking_known_ = false;
        leaves_.clear();
        return;
    }
    std::vector<xcb_window_t> placed;  // top-levels mapped or moved
    while (xcb_generic_event_t* event = xcb_poll_for_event(watch_)) {
        switch (event->response_type & 0x7F) {
            case XCB_MAP_NOTIFY:
            case XCB_CONFIGURE_NOTIFY: {
                auto* e = reinterpret_cast<xcb_map_notify_event_t*>(event);
                bool unmanaged = (event->response_type & 0x7F) == XCB_MAP_NOTIFY
                                     ? e->override_redirect != 0
                                     : reinterpret_cast<xcb_configure_notify_event_t*>(event)
                                               ->override_redirect != 0;
                if (e->event == root_ && !unmanaged &&
                    std::find(placed.begin(), placed.end(), e->window) == placed.end()) {
                    placed.push_back(e->window);
                }
            }
                [[fallthrough]];
            case XCB_UNMAP_NOTIFY:
            case XCB_DESTROY_NOTIFY:
            case XCB_REPARENT_NOTIFY:
            case XCB_CIRCULATE_NOTIFY:
            case XCB_GRAVITY_NOTIFY: {
                // These events share their first fields: the watched parent, the window.
                auto* e = reinterpret_cast<xcb_map_notify_event_t*>(event);
                if (e->event == root_) {
                    stacking_known_ = false;
                    int type = event->response_type & 0x7F;
                    if (type == XCB_DESTROY_NOTIFY || type == XCB_REPARENT_NOTIFY) {
                        auto known = clients_.find(e->window);
                        if (known != clients_.end()) {
                            last_normal_.erase(known->second);
                            clients_.erase(known);
                        }
                    }
                } else {
                    leaves_.erase(e->event);
                    if ((event->response_type & 0x7F) == XCB_DESTROY_NOTIFY) {
                        leaves_.erase(e->window);
                        watched_.erase(e->window);
                        last_normal_.erase(e->window);
                    }
                }
                break;
            }
            default:
                break;
        }
        std::free(event);
    }
    for (xcb_window_t top : placed) {
        remember_if_restored(top);
    }
}

// Window managers keep a maximised window's restored rectangle to themselves, so each
// top-level window's rectangle is noted whenever it is shown or moved while not
// maximised: a window maximised before the pointer ever meets it is framed where it
// was last restored.
void X11WindowTree::remember_if_restored(xcb_window_t top) {
    xcb_window_t client = client_of(top);
    Geometry g = geometry(client);
    if (!g.managed) {
        clients_.erase(top);  // not yet framed: its client is looked for anew next time
        return;
    }
    if (!g.maximised) {
        last_normal_[client] = g.outer;
    }
}

// ---- the window under the pointer ----

WindowHandle X11WindowTree::window_under_pointer() {
    Reply<xcb_query_pointer_reply_t> p(
        xcb_query_pointer_reply(c_, xcb_query_pointer(c_, root_), nullptr));
    if (!p) {
        return 0;
    }
    int x = p->root_x;
    int y = p->root_y;
    xcb_window_t top = p->child;
    take_notice();
    if (top != XCB_NONE && is_overlay(top)) {
        top = topmost_at(x, y);
    }
    if (top == XCB_NONE) {
        return root_;  // the bare desktop
    }
    return deepest_at(client_of(top), x, y);
}

// The topmost shown top-level window at the point, our overlays left out.
xcb_window_t X11WindowTree::topmost_at(int x, int y) {
    if (!stacking_known_) {
        stacking_.clear();
        Reply<xcb_query_tree_reply_t> tree(
            xcb_query_tree_reply(c_, xcb_query_tree(c_, root_), nullptr));
        if (!tree) {
            return XCB_NONE;
        }
        const xcb_window_t* children = xcb_query_tree_children(tree.get());
        int count = xcb_query_tree_children_length(tree.get());
        std::vector<xcb_get_window_attributes_cookie_t> attributes(count);
        std::vector<xcb_get_geometry_cookie_t> geometries(count);
        for (int i = 0; i < count; ++i) {
            attributes[i] = xcb_get_window_attributes(c_, children[i]);
            geometries[i] = xcb_get_geometry(c_, children[i]);
        }
        for (int i = 0; i < count; ++i) {
            Reply<xcb_get_window_attributes_reply_t> a(
                xcb_get_window_attributes_reply(c_, attributes[i], nullptr));
            Reply<xcb_get_geometry_reply_t> g(xcb_get_geometry_reply(c_, geometries[i], nullptr));
            if (!a || !g || a->map_state != XCB_MAP_STATE_VIEWABLE ||
                a->_class != XCB_WINDOW_CLASS_INPUT_OUTPUT || is_overlay(children[i])) {
                continue;
            }
            stacking_.push_back({children[i],
                                 {g->x, g->y, g->x + g->width + 2 * g->border_width,
                                  g->y + g->height + 2 * g->border_width}});
        }
        // Known from here on only if nothing changed while it was asked.
        stacking_known_ = watch_ != nullptr;
        take_notice();
    }
    // Bottom first: the last one that holds the point is on top.
    // NOLINTNEXTLINE(modernize-loop-convert): a reversed range does not build with clang 14
    for (auto it = stacking_.rbegin(); it != stacking_.rend(); ++it) {
        const ScreenRect& r = it->outer;
        if (x >= r.left && y >= r.top && x < r.right && y < r.bottom) {
            return it->window;
        }
    }
    return XCB_NONE;
}

bool X11WindowTree::has_wm_state(xcb_window_t w) {
    Reply<xcb_get_property_reply_t> r(xcb_get_property_reply(
        c_, xcb_get_property(c_, 0, w, wm_state_, XCB_ATOM_ANY, 0, 0), nullptr));
    return r && r->type != XCB_ATOM_NONE;
}

bool X11WindowTree::has_no_children(xcb_window_t w) {
    Reply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(c_, xcb_query_tree(c_, w), nullptr));
    return tree && xcb_query_tree_children_length(tree.get()) == 0;
}

// The client window that a top-level window frames: the one with WM_STATE, searched
// breadth first as window managers nest it; the top-level itself when there is none.
xcb_window_t X11WindowTree::client_of(xcb_window_t top) {
    auto known = clients_.find(top);
    if (known != clients_.end()) {
        return known->second;
    }
    xcb_window_t client = top;
    if (!has_wm_state(top)) {
        std::vector<xcb_window_t> level{top};
        bool found = false;
        for (int depth = 0; depth < 3 && !found && !level.empty(); ++depth) {
            std::vector<xcb_window_t> next;
            for (xcb_window_t w : level) {
                Reply<xcb_query_tree_reply_t> tree(
                    xcb_query_tree_reply(c_, xcb_query_tree(c_, w), nullptr));
                if (tree) {
                    const xcb_window_t* children = xcb_query_tree_children(tree.get());
                    next.insert(next.end(), children,
                                children + xcb_query_tree_children_length(tree.get()));
                }
            }
            std::vector<xcb_get_property_cookie_t> cookies;
            cookies.reserve(next.size());
            for (xcb_window_t w : next) {
                cookies.push_back(xcb_get_property(c_, 0, w, wm_state_, XCB_ATOM_ANY, 0, 0));
            }
            for (std::size_t i = 0; i < next.size(); ++i) {
                Reply<xcb_get_property_reply_t> r(xcb_get_property_reply(c_, cookies[i], nullptr));
                if (!found && r && r->type != XCB_ATOM_NONE) {
                    client = next[i];
                    found = true;
                }
            }
            level = std::move(next);
        }
    }
    clients_[top] = client;
    return client;
}

// The innermost child window at the point, as a control is a window of its own.
xcb_window_t X11WindowTree::deepest_at(xcb_window_t w, int x, int y) {
    if (leaves_.count(w) != 0) {
        return w;
    }
    xcb_window_t client = w;
    watch(client);
    for (;;) {
        Reply<xcb_translate_coordinates_reply_t> t(xcb_translate_coordinates_reply(
            c_,
            xcb_translate_coordinates(c_, root_, w, static_cast<int16_t>(x),
                                      static_cast<int16_t>(y)),
            nullptr));
        if (!t || t->child == XCB_NONE) {
            if (t && w == client && has_no_children(client)) {
                leaves_.insert(client);
            }
            return w;
        }
        w = t->child;
    }
}

// ---- geometry ----

X11WindowTree::Geometry X11WindowTree::geometry(xcb_window_t w) {
    auto geometry_cookie = xcb_get_geometry(c_, w);
    auto origin_cookie = xcb_translate_coordinates(c_, w, root_, 0, 0);
    auto state_cookie = xcb_get_property(c_, 0, w, wm_state_, XCB_ATOM_ANY, 0, 0);
    auto extents_cookie = xcb_get_property(c_, 0, w, frame_extents_, XCB_ATOM_CARDINAL, 0, 4);
    auto net_state_cookie = xcb_get_property(c_, 0, w, net_wm_state_, XCB_ATOM_ATOM, 0, 32);
    Reply<xcb_get_geometry_reply_t> g(xcb_get_geometry_reply(c_, geometry_cookie, nullptr));
    Reply<xcb_translate_coordinates_reply_t> origin(
        xcb_translate_coordinates_reply(c_, origin_cookie, nullptr));
    Reply<xcb_get_property_reply_t> state(xcb_get_property_reply(c_, state_cookie, nullptr));
    Reply<xcb_get_property_reply_t> extents(xcb_get_property_reply(c_, extents_cookie, nullptr));
    Reply<xcb_get_property_reply_t> net_state(
        xcb_get_property_reply(c_, net_state_cookie, nullptr));

    Geometry result;
    if (!g || !origin) {
        return result;
    }
    result.ok = true;
    int border = g->border_width;
    result.outer = {origin->dst_x - border, origin->dst_y - border,
                    origin->dst_x + g->width + border, origin->dst_y + g->height + border};
    result.managed = state && state->type != XCB_ATOM_NONE;
    if (result.managed && extents && extents->format == 32 &&
        xcb_get_property_value_length(extents.get()) >= 16) {
        auto* e = static_cast<const uint32_t*>(xcb_get_property_value(extents.get()));
        result.outer.left -= static_cast<int>(e[0]);
        result.outer.right += static_cast<int>(e[1]);
        result.outer.top -= static_cast<int>(e[2]);
        result.outer.bottom += static_cast<int>(e[3]);
    }
    if (result.managed && net_state && net_state->format == 32) {
        auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(net_state.get()));
        int n = xcb_get_property_value_length(net_state.get()) / 4;
        for (int i = 0; i < n; ++i) {
            if (atoms[i] == maximised_vert_ || atoms[i] == maximised_horz_ ||
                atoms[i] == fullscreen_) {
                result.maximised = true;
            }
        }
    }
    return result;
}

bool X11WindowTree::window_rect(WindowHandle window, ScreenRect* rect) {
    if (window <= 0 || window > 0xFFFFFFFFLL) {
        return false;
    }
    Geometry g = geometry(static_cast<xcb_window_t>(window));
    if (!g.ok) {
        return false;
    }
    *rect = g.outer;
    return true;
}

// Window managers keep a maximised window's restored geometry to themselves. It is the
// rectangle last seen while the window was not maximised, else the one that the program
// asked for in its size hints, else the current one.
bool X11WindowTree::window_normal_rect(WindowHandle window, ScreenRect* rect) {
    if (window <= 0 || window > 0xFFFFFFFFLL) {
        return false;
    }
    auto w = static_cast<xcb_window_t>(window);
    Geometry g = geometry(w);
    if (!g.ok) {
        return false;
    }
    if (!g.maximised) {
        if (g.managed) {
            last_normal_[w] = g.outer;
        }
        *rect = g.outer;
        return true;
    }
    auto seen = last_normal_.find(w);
    if (seen != last_normal_.end()) {
        *rect = seen->second;
    } else if (!hinted_rect(w, g, rect)) {
        *rect = g.outer;
    }
    return true;
}

// The program's own position and size from WM_NORMAL_HINTS, frame added.
bool X11WindowTree::hinted_rect(xcb_window_t w, const Geometry& g, ScreenRect* rect) {
    Reply<xcb_get_property_reply_t> hints(xcb_get_property_reply(
        c_, xcb_get_property(c_, 0, w, XCB_ATOM_WM_NORMAL_HINTS, XCB_ATOM_WM_SIZE_HINTS, 0, 18),
        nullptr));
    if (!hints || hints->format != 32 || xcb_get_property_value_length(hints.get()) < 18 * 4) {
        return false;
    }
    auto* v = static_cast<const int32_t*>(xcb_get_property_value(hints.get()));
    const uint32_t flags = static_cast<uint32_t>(v[0]);
    const uint32_t position = 1 | 4;  // USPosition, PPosition
    const uint32_t size = 2 | 8;      // USSize, PSize
    if ((flags & position) == 0 || (flags & size) == 0 || v[3] <= 0 || v[4] <= 0) {
        return false;
    }
    // The frame as it is now; a static gravity places the client, any other the frame.
    Reply<xcb_get_geometry_reply_t> own(
        xcb_get_geometry_reply(c_, xcb_get_geometry(c_, w), nullptr));
    if (!own) {
        return false;
    }
    Reply<xcb_translate_coordinates_reply_t> origin(xcb_translate_coordinates_reply(
        c_, xcb_translate_coordinates(c_, w, root_, 0, 0), nullptr));
    if (!origin) {
        return false;
    }
    int left_extent = origin->dst_x - g.outer.left;
    int top_extent = origin->dst_y - g.outer.top;
    int right_extent = g.outer.right - (origin->dst_x + own->width);
    int bottom_extent = g.outer.bottom - (origin->dst_y + own->height);
    const bool static_gravity = (flags & 512) != 0 && v[17] == XCB_GRAVITY_STATIC;
    int left = static_gravity ? v[1] - left_extent : v[1];
    int top = static_gravity ? v[2] - top_extent : v[2];
    *rect = {left, top, left + left_extent + v[3] + right_extent,
             top + top_extent + v[4] + bottom_extent};
    return true;
}

WindowHandle X11WindowTree::window_parent(WindowHandle window) {
    if (window <= 0 || window > 0xFFFFFFFFLL || window == root_) {
        return 0;
    }
    auto w = static_cast<xcb_window_t>(window);
    Reply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(c_, xcb_query_tree(c_, w), nullptr));
    if (!tree || tree->parent == root_ || tree->parent == XCB_NONE || has_wm_state(w)) {
        return 0;  // a top-level window, whatever frame the window manager put round it
    }
    return tree->parent;
}

// ---- our overlays ----

bool X11WindowTree::is_overlay(xcb_window_t w) const {
    return std::find(overlays_.begin(), overlays_.end(), w) != overlays_.end();
}

void X11WindowTree::add_overlay(WindowHandle window) {
    auto w = static_cast<xcb_window_t>(window);
    if (!is_overlay(w)) {
        overlays_.push_back(w);
    }
    // Every top-level window keeps its own picture while an overlay is up, so that taking
    // the overlay off the screen for a grab shows at once what lies beneath it. The server
    // composes the screen itself; with a compositing manager running, it already does.
    if (has_composite_ && has_shape_ && !redirected_) {
        xcb_void_cookie_t cookie =
            xcb_composite_redirect_subwindows_checked(c_, root_, XCB_COMPOSITE_REDIRECT_AUTOMATIC);
        xcb_generic_error_t* error = xcb_request_check(c_, cookie);
        redirected_ = error == nullptr;
        std::free(error);
    }
}

void X11WindowTree::window_unmapped(xcb_window_t window) {
    auto it = std::find(overlays_.begin(), overlays_.end(), window);
    if (it == overlays_.end()) {
        return;
    }
    overlays_.erase(it);
    if (overlays_.empty() && redirected_) {
        xcb_composite_unredirect_subwindows(c_, root_, XCB_COMPOSITE_REDIRECT_AUTOMATIC);
        xcb_flush(c_);
        redirected_ = false;
    }
}

// The overlay's shape goes off the window for the grab; its input shape stays, so a
// click in that moment still lands on the overlay and not on the window beneath.
bool X11WindowTree::hide_overlays() {
    if (!redirected_ || overlays_.empty()) {
        return false;
    }
    for (xcb_window_t w : overlays_) {
        xcb_shape_combine(c_, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_INPUT, XCB_SHAPE_SK_BOUNDING, w, 0, 0,
                          w);
        xcb_shape_offset(c_, XCB_SHAPE_SK_BOUNDING, w, shape_away, shape_away);
    }
    sync();
    return true;
}

void X11WindowTree::show_overlays() {
    for (xcb_window_t w : overlays_) {
        xcb_shape_offset(c_, XCB_SHAPE_SK_BOUNDING, w, static_cast<int16_t>(-shape_away),
                         static_cast<int16_t>(-shape_away));
        xcb_shape_mask(c_, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_INPUT, w, 0, 0, XCB_NONE);
    }
    xcb_flush(c_);
}

// Returns once the server has carried out every request sent before, and has redrawn
// what they uncovered.
void X11WindowTree::sync() {
    std::free(xcb_get_input_focus_reply(c_, xcb_get_input_focus(c_), nullptr));
}
