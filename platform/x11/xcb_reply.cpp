/*
 * Keeps one cache of atom ids for the whole process, filled by single lookups or by batches, with
 * a mutex guarding it. Batches send every request before reading any reply. Both paths cache only
 * names the server answered, so a failed lookup is asked again later.
 */
#include "platform/x11/xcb_reply.h"

#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace {

std::mutex known_lock;
// The transparent comparator lets lookups by const char* run without building a std::string.
std::map<std::string, xcb_atom_t, std::less<>> known;

xcb_intern_atom_cookie_t ask(xcb_connection_t* c, const char* name) {
    return xcb_intern_atom(c, 0, static_cast<uint16_t>(std::strlen(name)), name);
}

// A missing reply, such as after an error, yields XCB_ATOM_NONE.
xcb_atom_t answer(xcb_connection_t* c, xcb_intern_atom_cookie_t cookie) {
    Reply<xcb_intern_atom_reply_t> r(xcb_intern_atom_reply(c, cookie, nullptr));
    return r ? r->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
}

}  // namespace

void know_atoms(xcb_connection_t* c, std::initializer_list<const char*> names) {
    std::vector<std::pair<const char*, xcb_intern_atom_cookie_t>> asked;
    // The lock is held across the replies, so each name is asked by one caller at a time.
    std::scoped_lock hold(known_lock);
    for (const char* name : names) {
        if (known.find(name) == known.end()) {
            asked.emplace_back(name, ask(c, name));
        }
    }
    // Replies are read only after all requests went out, so the waits overlap in one round trip.
    for (const auto& [name, cookie] : asked) {
        if (xcb_atom_t a = answer(c, cookie); a != XCB_ATOM_NONE) {
            known.emplace(name, a);
        }
    }
}

xcb_atom_t atom(xcb_connection_t* c, const char* name) {
    std::scoped_lock hold(known_lock);
    if (auto it = known.find(name); it != known.end()) {
        return it->second;
    }
    xcb_atom_t a = answer(c, ask(c, name));
    // A server that did not answer is asked again next time.
    if (a != XCB_ATOM_NONE) {
        known.emplace(name, a);
    }
    return a;
}
