#pragma once
// Replies of the X server, freed when they go out of scope, and the ids of atom names.

#include <xcb/xcb.h>

#include <cstdlib>
#include <initializer_list>
#include <memory>

struct FreeXcbReply {
    void operator()(void* reply) const { std::free(reply); }
};
// Null when the server sent an error instead.
template <class T>
using Reply = std::unique_ptr<T, FreeXcbReply>;

// The id of an atom name, asked of the server once for the whole program (atoms are the
// server's, the same on every connection to it); XCB_ATOM_NONE when it did not answer.
xcb_atom_t atom(xcb_connection_t* c, const char* name);

// Asks for several names at once, one round trip for all, so that later calls of `atom`
// find them known.
void know_atoms(xcb_connection_t* c, std::initializer_list<const char*> names);
