// Prints the X resources that the clients of one process hold in the server, summed over
// all of that process's connections (the program has two: Qt's and the input device's).
// One "name count" line per resource type, then "pixmap_bytes" and "clients".
//
//   x_client_resources PID

#include <xcb/res.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

namespace {

// Resource types arrive as atoms and are printed by name; when the name query fails, the number
// stands in its place, so atom 42 prints as "atom42" and the type's count is still kept.
std::string atom_name(xcb_connection_t* c, xcb_atom_t atom) {
    xcb_get_atom_name_reply_t* reply =
        xcb_get_atom_name_reply(c, xcb_get_atom_name(c, atom), nullptr);
    if (reply == nullptr) {
        return "atom" + std::to_string(atom);
    }
    std::string name(xcb_get_atom_name_name(reply),
                     static_cast<std::size_t>(xcb_get_atom_name_name_length(reply)));
    free(reply);
    return name;
}

// The resource bases of every client whose process is `pid`.
std::vector<uint32_t> clients_of(xcb_connection_t* c, uint32_t pid) {
    std::vector<uint32_t> bases;
    // Client 0 asks the X-Resource extension about every client, and the mask asks for each one's
    // process id.
    xcb_res_client_id_spec_t all{0, XCB_RES_CLIENT_ID_MASK_LOCAL_CLIENT_PID};
    xcb_res_query_client_ids_reply_t* reply =
        xcb_res_query_client_ids_reply(c, xcb_res_query_client_ids(c, 1, &all), nullptr);
    if (reply == nullptr) {
        return bases;
    }
    for (auto it = xcb_res_query_client_ids_ids_iterator(reply); it.rem > 0;
         xcb_res_client_id_value_next(&it)) {
        // A process id is one 32-bit value, so only values of 4 bytes are compared; clients that
        // report no process id are skipped.
        if (it.data->length == 4 && *xcb_res_client_id_value_value(it.data) == pid) {
            bases.push_back(it.data->spec.client);
        }
    }
    free(reply);
    return bases;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s PID\n", argv[0]);
        return 2;
    }
    // Text that does not parse as a number becomes pid 0.
    auto pid = static_cast<uint32_t>(std::strtoul(argv[1], nullptr, 10));
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c) != 0) {
        std::fprintf(stderr, "cannot connect to the X server\n");
        return 1;
    }
    const xcb_query_extension_reply_t* res = xcb_get_extension_data(c, &xcb_res_id);
    if (res == nullptr || !res->present) {
        std::fprintf(stderr, "the X server has no X-Resource extension\n");
        return 1;
    }
    // The version is announced before the other X-Resource requests; asking for client ids needs
    // version 1.2.
    xcb_res_query_version_reply_t* version =
        xcb_res_query_version_reply(c, xcb_res_query_version(c, 1, 2), nullptr);
    free(version);

    std::vector<uint32_t> bases = clients_of(c, pid);
    std::map<std::string, uint32_t> counts;
    unsigned long long pixmap_bytes = 0;
    for (uint32_t base : bases) {
        xcb_res_query_client_resources_reply_t* reply = xcb_res_query_client_resources_reply(
            c, xcb_res_query_client_resources(c, base), nullptr);
        if (reply != nullptr) {
            for (auto it = xcb_res_query_client_resources_types_iterator(reply); it.rem > 0;
                 xcb_res_type_next(&it)) {
                // Counts are merged by type name, so a type held by both connections is summed
                // into one line.
                counts[atom_name(c, it.data->resource_type)] += it.data->count;
            }
            free(reply);
        }
        xcb_res_query_client_pixmap_bytes_reply_t* bytes = xcb_res_query_client_pixmap_bytes_reply(
            c, xcb_res_query_client_pixmap_bytes(c, base), nullptr);
        if (bytes != nullptr) {
            // The server splits the pixmap total into a low 32-bit word and an overflow word; for
            // example, overflow 1 with bytes 0 gives 4294967296.
            pixmap_bytes +=
                (static_cast<unsigned long long>(bytes->bytes_overflow) << 32) | bytes->bytes;
            free(bytes);
        }
    }
    for (const auto& [type, count] : counts) {
        // One word per name, so that the lines split on the space.
        std::string name = type;
        std::replace(name.begin(), name.end(), ' ', '_');
        std::printf("%s %u\n", name.c_str(), count);
    }
    std::printf("pixmap_bytes %llu\n", pixmap_bytes);
    std::printf("clients %zu\n", bases.size());
    xcb_disconnect(c);
    // A process with no clients ends with 1, so a calling script can tell it apart from one that
    // holds no resources.
    return bases.empty() ? 1 : 0;
}
