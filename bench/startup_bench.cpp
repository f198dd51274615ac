// Start-up: from starting the program until its main window is viewable on the X server
// (mapped, inside its window manager's frame where one runs). Needs an X display
// (bench/peers.sh starts Xvfb with openbox). The program is a fresh copy under a name of
// its own, so no other copy on the machine counts as a second instance; STARTUP_BENCH_PROGRAM
// names it (../app/lanying beside this benchmark's folder else).

#include <benchmark/benchmark.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

const std::string title = "览影截图工具V5.0";
std::string program;

xcb_atom_t intern(xcb_connection_t* c, const char* name) {
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        c, xcb_intern_atom(c, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr);
    xcb_atom_t atom = reply != nullptr ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
    free(reply);
    return atom;
}

bool viewable_with_title(xcb_connection_t* c, xcb_window_t w, xcb_atom_t net_wm_name,
                         xcb_atom_t utf8) {
    xcb_get_window_attributes_reply_t* a =
        xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, w), nullptr);
    bool viewable = a != nullptr && a->map_state == XCB_MAP_STATE_VIEWABLE;
    free(a);
    if (!viewable) {
        return false;
    }
    xcb_get_property_reply_t* p =
        xcb_get_property_reply(c, xcb_get_property(c, 0, w, net_wm_name, utf8, 0, 256), nullptr);
    bool named = p != nullptr &&
                 std::string(static_cast<const char*>(xcb_get_property_value(p)),
                             static_cast<std::size_t>(xcb_get_property_value_length(p))) == title;
    free(p);
    return named;
}

// Runs the program once; the milliseconds until its main window is viewable, or a
// negative number when it ended or did not show the window within 10 s.
double start_once(xcb_connection_t* c, xcb_window_t root) {
    xcb_atom_t net_wm_name = intern(c, "_NET_WM_NAME");
    xcb_atom_t utf8 = intern(c, "UTF8_STRING");
    uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(c, root, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(c);

    char* argv[] = {program.data(), nullptr};
    pid_t pid = 0;
    Clock::time_point start = Clock::now();
    if (posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv, environ) != 0) {
        return -1;
    }
    // Every window made at the top since the start is a candidate; each event may be the
    // one that makes the main window viewable, so they are looked at again at each.
    std::set<xcb_window_t> candidates;
    double taken = -1;
    while (taken < 0 && Clock::now() - start < std::chrono::seconds(10)) {
        xcb_generic_event_t* event = xcb_poll_for_event(c);
        if (event == nullptr) {
            int status = 0;
            if (waitpid(pid, &status, WNOHANG) == pid) {
                return -1;
            }
            usleep(200);
            continue;
        }
        if ((event->response_type & 0x7F) == XCB_CREATE_NOTIFY) {
            auto* created = reinterpret_cast<xcb_create_notify_event_t*>(event);
            candidates.insert(created->window);
            uint32_t structure = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
            xcb_change_window_attributes(c, created->window, XCB_CW_EVENT_MASK, &structure);
        }
        free(event);
        for (xcb_window_t w : candidates) {
            if (viewable_with_title(c, w, net_wm_name, utf8)) {
                taken = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
                break;
            }
        }
    }
    mask = 0;
    xcb_change_window_attributes(c, root, XCB_CW_EVENT_MASK, &mask);
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
    while (xcb_generic_event_t* rest = xcb_poll_for_event(c)) {
        free(rest);
    }
    return taken;
}

void BM_StartToMainWindowMapped(benchmark::State& state) {
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c) != 0) {
        state.SkipWithError("no X display");
        return;
    }
    xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    for (auto _ : state) {
        double taken = start_once(c, root);
        if (taken < 0) {
            state.SkipWithError("the main window did not show");
            break;
        }
        state.SetIterationTime(taken / 1000);
    }
    xcb_disconnect(c);
}

BENCHMARK(BM_StartToMainWindowMapped)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(1)
    ->Repetitions(21);

}  // namespace

int main(int argc, char** argv) {
    fs::path source = std::getenv("STARTUP_BENCH_PROGRAM") != nullptr
                          ? fs::path(std::getenv("STARTUP_BENCH_PROGRAM"))
                          : fs::canonical("/proc/self/exe").parent_path() / "../app/lanying";
    // Its own folder and name: the settings and scratch files stay there, and no other
    // copy running on the machine has this name.
    char folder[] = "/tmp/lanying-startup-XXXXXX";
    if (mkdtemp(folder) == nullptr) {
        std::perror("mkdtemp");
        return 1;
    }
    program = std::string(folder) + "/ly-start-" + std::to_string(getpid() % 100000);
    fs::copy_file(source, program);
    fs::permissions(program, fs::perms::owner_all);

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    fs::remove_all(folder);
    return 0;
}
