#include "platform/x11/clipboard_owner.h"

#include <malloc.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <QCoreApplication>
#include <QSocketNotifier>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <future>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/services/png_writer.h"
#include "platform/x11/xcb_reply.h"

namespace {

using Clock = std::chrono::steady_clock;

// What the clipboard holds: the PNG of the picture, which another thread is making.
struct Offer {
    std::shared_future<QByteArray> png;
    std::shared_ptr<std::atomic<bool>> cancelled = std::make_shared<std::atomic<bool>>(false);

    bool ready() const {
        return png.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
    }
    ~Offer() { *cancelled = true; }
};

// Data too large for one request goes in pieces (INCR): the requestor deletes the
// property each time it has read a piece, and a piece of no bytes ends the transfer.
struct Transfer {
    xcb_window_t requestor = 0;
    xcb_atom_t property = 0;
    xcb_atom_t type = 0;
    QByteArray data;
    qsizetype sent = 0;
    Clock::time_point last;
};

struct Atoms {
    xcb_atom_t clipboard = 0;
    xcb_atom_t targets = 0;
    xcb_atom_t timestamp = 0;
    xcb_atom_t multiple = 0;
    xcb_atom_t save_targets = 0;
    xcb_atom_t manager = 0;
    xcb_atom_t incr = 0;
    xcb_atom_t png = 0;
    xcb_atom_t atom_pair = 0;
    xcb_atom_t time_probe = 0;
    xcb_atom_t save_list = 0;
};

// A piece of a transfer: large enough that a screen's PNG takes a handful of round
// trips, small enough for any server's request size.
constexpr qsizetype piece_size = 4 << 20;
// A requestor that has not asked for the next piece for this long has gone away.
constexpr auto transfer_given_up = std::chrono::seconds(10);
// At exit: a manager that answers the hand-over is waited for; one that copies the
// clipboard at every change of owner instead (xfce4-clipman) never answers, and its copy
// may start a few hundred milliseconds after the change (it reads the picture for its
// history first). So the hand-over ends once the manager has answered, or once nobody has
// asked us for anything for a while, and in any case within a second of the request.
constexpr auto manager_silence = std::chrono::milliseconds(500);
constexpr auto hand_over_limit = std::chrono::milliseconds(900);

struct Owner {
    xcb_connection_t* c = nullptr;
    xcb_window_t window = 0;
    Atoms atom;
    // Written by an encoder thread when its PNG is done, so that requests waiting for it
    // are answered on the UI thread.
    int wake = -1;
    std::shared_ptr<Offer> offer;  // null: the clipboard is to be empty
    std::shared_ptr<Offer> owned;  // the offer the selection was last taken with
    xcb_timestamp_t owned_since = 0;
    bool holding = false;     // the selection is ours
    bool time_asked = false;  // a timestamp is on its way, and the ownership with it
    std::vector<xcb_selection_request_event_t> waiting;  // for a PNG not yet made
    std::vector<Transfer> transfers;
    bool manager_answered = false;
    Clock::time_point last_activity;
};

Owner owner;

void read_events();
void answer_waiting();

bool connect_owner() {
    if (owner.c != nullptr) {
        return true;
    }
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c) != 0) {
        xcb_disconnect(c);
        return false;
    }
    know_atoms(
        c, {"CLIPBOARD", "TARGETS", "TIMESTAMP", "MULTIPLE", "SAVE_TARGETS", "CLIPBOARD_MANAGER",
            "INCR", "image/png", "ATOM_PAIR", "_LANYING_TIME", "_LANYING_SAVE_TARGETS"});
    Atoms& a = owner.atom;
    a.clipboard = atom(c, "CLIPBOARD");
    a.targets = atom(c, "TARGETS");
    a.timestamp = atom(c, "TIMESTAMP");
    a.multiple = atom(c, "MULTIPLE");
    a.save_targets = atom(c, "SAVE_TARGETS");
    a.manager = atom(c, "CLIPBOARD_MANAGER");
    a.incr = atom(c, "INCR");
    a.png = atom(c, "image/png");
    a.atom_pair = atom(c, "ATOM_PAIR");
    a.time_probe = atom(c, "_LANYING_TIME");
    a.save_list = atom(c, "_LANYING_SAVE_TARGETS");

    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    owner.window = xcb_generate_id(c);
    const uint32_t values[] = {1, XCB_EVENT_MASK_PROPERTY_CHANGE};
    xcb_create_window(c, XCB_COPY_FROM_PARENT, owner.window, screen->root, -10, -10, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT,
                      XCB_CW_OVERRIDE_REDIRECT | XCB_CW_EVENT_MASK, values);
    xcb_flush(c);
    owner.c = c;
    owner.wake = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);

    auto* events = new QSocketNotifier(xcb_get_file_descriptor(c), QSocketNotifier::Read, qApp);
    QObject::connect(events, &QSocketNotifier::activated, [] { read_events(); });
    if (owner.wake >= 0) {
        auto* wake = new QSocketNotifier(owner.wake, QSocketNotifier::Read, qApp);
        QObject::connect(wake, &QSocketNotifier::activated, [] { answer_waiting(); });
    }
    return true;
}

// The server's time, which the selection must be taken with, comes with the event that a
// change of one of our own properties causes: appending nothing changes nothing else.
void ask_for_time() {
    if (!owner.time_asked) {
        xcb_change_property(owner.c, XCB_PROP_MODE_APPEND, owner.window, owner.atom.time_probe,
                            XCB_ATOM_INTEGER, 32, 0, nullptr);
        owner.time_asked = true;
    }
    xcb_flush(owner.c);
}

// Each offer takes the selection anew, even from ourselves: clipboard managers learn of
// new content from the change of owner.
void take_selection(xcb_timestamp_t time) {
    owner.time_asked = false;
    owner.owned = owner.offer;
    owner.owned_since = time;
    owner.holding = owner.offer != nullptr;
    xcb_set_selection_owner(owner.c, owner.offer ? owner.window : XCB_NONE, owner.atom.clipboard,
                            time);
    xcb_flush(owner.c);
}

// One thread of its own makes the PNGs, one at a time and the newest first: offers that a
// newer one replaced before their turn are never encoded. The UI thread only hands over.
// A PNG is begun a moment after its capture, when the program is idle again and the next
// capture is not competing with it for the processors, or at once when it is asked for.
constexpr auto encode_after = std::chrono::milliseconds(50);

struct EncodeJob {
    QImage picture;
    Clock::time_point start_at;
    std::promise<QByteArray> made;
    std::shared_ptr<std::atomic<bool>> cancelled;
};

struct Encoder {
    std::mutex lock;
    std::condition_variable posted;
    std::unique_ptr<EncodeJob> next;
    bool running = false;
    bool hurry = false;  // a requestor waits for the next PNG
};

// Never destroyed: its thread waits on it until the process ends.
Encoder& encoder = *new Encoder;

void encode_jobs(int wake) {
    for (;;) {
        std::unique_ptr<EncodeJob> job;
        {
            std::unique_lock<std::mutex> hold(encoder.lock);
            for (;;) {
                encoder.posted.wait(hold, [] { return encoder.next != nullptr; });
                const Clock::time_point at = encoder.next->start_at;
                if (encoder.hurry || Clock::now() >= at) {
                    break;
                }
                encoder.posted.wait_until(hold, at);
            }
            job = std::move(encoder.next);
            encoder.hurry = false;
        }
        job->made.set_value(encode_png(job->picture, job->cancelled.get()));
        job->picture = QImage();  // the shot's buffer is free again
        // The stripes' working memory was taken on other threads, whose arenas would keep
        // it from the system after it is freed.
        malloc_trim(0);
        if (wake >= 0 && !job->cancelled->load()) {
            uint64_t one = 1;
            [[maybe_unused]] ssize_t n = write(wake, &one, sizeof one);
        }
    }
}

void encode_in_background(Offer* offer, const QImage& picture) {
    auto job = std::make_unique<EncodeJob>();
    job->picture = picture;
    job->start_at = Clock::now() + encode_after;
    job->cancelled = offer->cancelled;
    offer->png = job->made.get_future().share();
    std::lock_guard<std::mutex> hold(encoder.lock);
    if (encoder.next) {
        encoder.next->made.set_value({});  // replaced before its turn
    }
    encoder.next = std::move(job);
    if (!encoder.running) {
        encoder.running = true;
        std::thread(encode_jobs, owner.wake).detach();
    }
    encoder.posted.notify_one();
}

void hurry_encoding() {
    std::lock_guard<std::mutex> hold(encoder.lock);
    encoder.hurry = true;
    encoder.posted.notify_one();
}

void notify(const xcb_selection_request_event_t& r, xcb_atom_t property) {
    xcb_selection_notify_event_t e{};
    e.response_type = XCB_SELECTION_NOTIFY;
    e.time = r.time;
    e.requestor = r.requestor;
    e.selection = r.selection;
    e.target = r.target;
    e.property = property;
    xcb_send_event(owner.c, 0, r.requestor, XCB_EVENT_MASK_NO_EVENT,
                   reinterpret_cast<const char*>(&e));
    xcb_flush(owner.c);
}

void watch_requestor(xcb_window_t requestor, bool watch) {
    const uint32_t mask = watch ? XCB_EVENT_MASK_PROPERTY_CHANGE : XCB_EVENT_MASK_NO_EVENT;
    xcb_change_window_attributes(owner.c, requestor, XCB_CW_EVENT_MASK, &mask);
}

void drop_stalled_transfers() {
    auto now = Clock::now();
    std::erase_if(owner.transfers,
                  [&](const Transfer& t) { return now - t.last > transfer_given_up; });
}

void send_bytes(xcb_window_t requestor, xcb_atom_t property, xcb_atom_t type,
                const QByteArray& data) {
    if (data.size() <= piece_size) {
        xcb_change_property(owner.c, XCB_PROP_MODE_REPLACE, requestor, property, type, 8,
                            static_cast<uint32_t>(data.size()), data.constData());
        return;
    }
    drop_stalled_transfers();
    // Watched before the first piece is asked for, so that no deletion is missed.
    watch_requestor(requestor, true);
    const auto size = static_cast<uint32_t>(data.size());
    xcb_change_property(owner.c, XCB_PROP_MODE_REPLACE, requestor, property, owner.atom.incr, 32, 1,
                        &size);
    owner.transfers.push_back({requestor, property, type, data, 0, Clock::now()});
}

void send_next_piece(xcb_window_t requestor, xcb_atom_t property) {
    auto t = std::find_if(owner.transfers.begin(), owner.transfers.end(), [&](const Transfer& x) {
        return x.requestor == requestor && x.property == property;
    });
    if (t == owner.transfers.end()) {
        return;
    }
    qsizetype n = std::min(piece_size, t->data.size() - t->sent);
    xcb_change_property(owner.c, XCB_PROP_MODE_REPLACE, requestor, property, t->type, 8,
                        static_cast<uint32_t>(n), t->data.constData() + t->sent);
    t->sent += n;
    t->last = Clock::now();
    if (n == 0) {
        owner.transfers.erase(t);
        bool more = std::any_of(owner.transfers.begin(), owner.transfers.end(),
                                [&](const Transfer& x) { return x.requestor == requestor; });
        if (!more) {
            watch_requestor(requestor, false);
        }
    }
    xcb_flush(owner.c);
}

// Managers that copy the clipboard at every change of owner keep what they read in the
// order of this list but lose its first target; GTK programs list TIMESTAMP first too.
bool send_targets(xcb_window_t requestor, xcb_atom_t property) {
    const Atoms& a = owner.atom;
    const xcb_atom_t list[] = {a.timestamp, a.targets, a.multiple, a.save_targets, a.png};
    xcb_change_property(owner.c, XCB_PROP_MODE_REPLACE, requestor, property, XCB_ATOM_ATOM, 32,
                        std::size(list), list);
    return true;
}

bool convert(xcb_window_t requestor, xcb_atom_t target, xcb_atom_t property);

// MULTIPLE: the property holds pairs of target and property; a pair that fails is
// written back with its target as None.
bool convert_multiple(xcb_window_t requestor, xcb_atom_t property) {
    Reply<xcb_get_property_reply_t> r(xcb_get_property_reply(
        owner.c,
        xcb_get_property(owner.c, 0, requestor, property, XCB_GET_PROPERTY_TYPE_ANY, 0, 1 << 16),
        nullptr));
    if (!r || r->format != 32) {
        return false;
    }
    auto* values = static_cast<xcb_atom_t*>(xcb_get_property_value(r.get()));
    std::vector<xcb_atom_t> pairs(values, values + xcb_get_property_value_length(r.get()) / 4);
    xcb_atom_t type = r->type;
    r.reset();
    for (std::size_t i = 0; i + 1 < pairs.size(); i += 2) {
        if (pairs[i] == owner.atom.multiple || !convert(requestor, pairs[i], pairs[i + 1])) {
            pairs[i] = XCB_NONE;
        }
    }
    xcb_change_property(owner.c, XCB_PROP_MODE_REPLACE, requestor, property, type, 32,
                        static_cast<uint32_t>(pairs.size()), pairs.data());
    return true;
}

bool convert(xcb_window_t requestor, xcb_atom_t target, xcb_atom_t property) {
    const Atoms& a = owner.atom;
    if (target == a.targets) {
        return send_targets(requestor, property);
    }
    if (target == a.timestamp) {
        xcb_change_property(owner.c, XCB_PROP_MODE_REPLACE, requestor, property, XCB_ATOM_INTEGER,
                            32, 1, &owner.owned_since);
        return true;
    }
    if (target == a.multiple) {
        return convert_multiple(requestor, property);
    }
    if (target == a.png && owner.owned) {
        // Waits only inside MULTIPLE; a plain request waits without holding the UI thread.
        if (!owner.owned->ready()) {
            hurry_encoding();
        }
        const QByteArray& png = owner.owned->png.get();
        if (png.isEmpty()) {
            return false;
        }
        send_bytes(requestor, property, a.png, png);
        return true;
    }
    return false;
}

// The PNG to send is still being made, or a newer offer is about to replace it.
bool png_pending() {
    return !owner.owned->ready() || (owner.offer && owner.offer != owner.owned);
}

void on_request(const xcb_selection_request_event_t& r) {
    // Obsolete requestors name no property: the target's name serves.
    xcb_atom_t property = r.property != XCB_NONE ? r.property : r.target;
    bool ours = r.selection == owner.atom.clipboard && owner.holding &&
                (r.time == XCB_CURRENT_TIME || r.time >= owner.owned_since);
    if (ours && r.target == owner.atom.png && png_pending()) {
        hurry_encoding();
        owner.waiting.push_back(r);
        return;
    }
    bool done = ours && convert(r.requestor, r.target, property);
    notify(r, done ? property : XCB_NONE);
}

void answer_waiting() {
    if (owner.wake >= 0) {
        uint64_t count = 0;
        [[maybe_unused]] ssize_t n = read(owner.wake, &count, sizeof count);
    }
    if (owner.waiting.empty()) {
        return;
    }
    if (owner.owned && png_pending()) {
        return;
    }
    std::vector<xcb_selection_request_event_t> waiting;
    waiting.swap(owner.waiting);
    for (const auto& r : waiting) {
        xcb_atom_t property = r.property != XCB_NONE ? r.property : r.target;
        bool done = owner.owned && convert(r.requestor, r.target, property);
        notify(r, done ? property : XCB_NONE);
    }
    if (!owner.holding) {
        owner.owned = nullptr;
    }
}

void on_event(const xcb_generic_event_t* event) {
    owner.last_activity = Clock::now();
    switch (event->response_type & 0x7F) {
        case XCB_SELECTION_REQUEST:
            on_request(*reinterpret_cast<const xcb_selection_request_event_t*>(event));
            break;
        case XCB_SELECTION_CLEAR: {
            auto* e = reinterpret_cast<const xcb_selection_clear_event_t*>(event);
            // Another program took the clipboard. Requests made before are still answered,
            // and an offer made since is still to be taken.
            if (e->selection == owner.atom.clipboard && e->time >= owner.owned_since) {
                owner.holding = false;
                if (owner.offer == owner.owned && !owner.time_asked) {
                    owner.offer = nullptr;
                }
                if (owner.waiting.empty()) {
                    owner.owned = nullptr;
                }
            }
            break;
        }
        case XCB_PROPERTY_NOTIFY: {
            auto* e = reinterpret_cast<const xcb_property_notify_event_t*>(event);
            if (e->window == owner.window && e->atom == owner.atom.time_probe &&
                e->state == XCB_PROPERTY_NEW_VALUE) {
                if (owner.time_asked) {
                    take_selection(e->time);
                }
            } else if (e->state == XCB_PROPERTY_DELETE) {
                send_next_piece(e->window, e->atom);
            }
            break;
        }
        case XCB_SELECTION_NOTIFY: {
            auto* e = reinterpret_cast<const xcb_selection_notify_event_t*>(event);
            if (e->requestor == owner.window && e->selection == owner.atom.manager) {
                owner.manager_answered = true;
            }
            break;
        }
        default:
            break;
    }
}

void read_events() {
    while (xcb_generic_event_t* event = xcb_poll_for_event(owner.c)) {
        on_event(event);
        free(event);
    }
    xcb_flush(owner.c);
}

// Waits for an event of our connection or a finished PNG, at most `timeout`.
void wait_for_activity(std::chrono::milliseconds timeout) {
    pollfd fds[2] = {{xcb_get_file_descriptor(owner.c), POLLIN, 0}, {owner.wake, POLLIN, 0}};
    poll(fds, owner.wake >= 0 ? 2 : 1, static_cast<int>(timeout.count()));
    answer_waiting();
    read_events();
}

}  // namespace

void offer_clipboard_picture(const QImage& picture) {
    if (!connect_owner()) {
        return;
    }
    // The shot before is no longer wanted: its encoding stops and lets go of the shot's
    // buffer, and requests still waiting for it get the new one.
    if (owner.offer) {
        *owner.offer->cancelled = true;
    }
    owner.offer = nullptr;
    if (!picture.isNull()) {
        owner.offer = std::make_shared<Offer>();
        encode_in_background(owner.offer.get(), picture);
    }
    ask_for_time();
}

void hand_over_clipboard_picture() {
    if (owner.c == nullptr) {
        return;
    }
    const auto start = Clock::now();
    read_events();
    // An offer still waiting for its timestamp is taken first.
    while (owner.time_asked && Clock::now() - start < hand_over_limit / 4) {
        wait_for_activity(std::chrono::milliseconds(10));
    }
    if (!owner.holding) {
        return;
    }
    Reply<xcb_get_selection_owner_reply_t> manager(xcb_get_selection_owner_reply(
        owner.c, xcb_get_selection_owner(owner.c, owner.atom.manager), nullptr));
    if (!manager || manager->owner == XCB_NONE) {
        return;
    }
    // The manager is asked to save our one real target; while it reads it, we serve it.
    xcb_change_property(owner.c, XCB_PROP_MODE_REPLACE, owner.window, owner.atom.save_list,
                        XCB_ATOM_ATOM, 32, 1, &owner.atom.png);
    xcb_convert_selection(owner.c, owner.window, owner.atom.manager, owner.atom.save_targets,
                          owner.atom.save_list, owner.owned_since);
    xcb_flush(owner.c);
    owner.manager_answered = false;
    owner.last_activity = start;
    while (Clock::now() - start < hand_over_limit) {
        bool busy = !owner.transfers.empty() || !owner.waiting.empty();
        if (!busy &&
            (owner.manager_answered || Clock::now() - owner.last_activity > manager_silence)) {
            break;
        }
        wait_for_activity(std::chrono::milliseconds(10));
    }
}
