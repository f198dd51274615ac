// The window pick's tracking on a real X server: a motion over an unchanged window, and a
// change between two 1280 x 800 windows with the frame laid and the snapshot shown.
// Needs an X display larger than 1280 x 800 (see run_window_pick_bench.sh).

#include <benchmark/benchmark.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <QApplication>
#include <cstdio>
#include <cstdlib>

#include "platform/runtime/commands.h"
#include "platform/runtime/runtime.h"
#include "platform/x11/x11_desktop.h"
#include "state/shared_state.h"
#include "windows/handlers.h"
#include "windows/window_refs.h"

namespace {

xcb_connection_t* own = nullptr;  // the foreign windows' and the pointer's connection
xcb_window_t root = 0;

xcb_window_t make_window(int x, int y, uint32_t colour) {
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(own)).data;
    xcb_window_t w = xcb_generate_id(own);
    xcb_create_window(own, XCB_COPY_FROM_PARENT, w, screen->root, static_cast<int16_t>(x),
                      static_cast<int16_t>(y), 1280, 800, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                      screen->root_visual, XCB_CW_BACK_PIXEL, &colour);
    // A place of our own choosing, which a window manager keeps.
    uint32_t hints[18] = {1, static_cast<uint32_t>(x), static_cast<uint32_t>(y), 1280, 800};
    xcb_change_property(own, XCB_PROP_MODE_REPLACE, w, XCB_ATOM_WM_NORMAL_HINTS,
                        XCB_ATOM_WM_SIZE_HINTS, 32, 18, hints);
    xcb_map_window(own, w);
    return w;
}

void sync(xcb_connection_t* c) {
    std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
}

void warp(int x, int y) {
    xcb_warp_pointer(own, XCB_NONE, root, 0, 0, 0, 0, static_cast<int16_t>(x),
                     static_cast<int16_t>(y));
    sync(own);
}

bool viewable(xcb_window_t w) {
    xcb_get_window_attributes_reply_t* a =
        xcb_get_window_attributes_reply(own, xcb_get_window_attributes(own, w), nullptr);
    bool shown = a != nullptr && a->map_state == XCB_MAP_STATE_VIEWABLE;
    std::free(a);
    return shown;
}

// Where each window alone lies under the pointer.
constexpr int in_first_x = 100, in_first_y = 100;
constexpr int in_second_x = 1800, in_second_y = 1000;

void BM_MotionOverTheSameWindow(benchmark::State& state) {
    load_window(PickFrameWindow, no_parent, false);
    warp(in_first_x, in_first_y);
    on_input_device_tick();  // the frame now covers the window: looked through each time
    for (auto _ : state) {
        on_input_device_tick();
    }
    destroy_window(PickFrameWindow);
    QApplication::processEvents();
}
BENCHMARK(BM_MotionOverTheSameWindow)->Repetitions(9)->ReportAggregatesOnly(true);

void BM_MotionOntoAnotherWindow(benchmark::State& state) {
    load_window(PickFrameWindow, no_parent, false);
    bool first = true;
    for (auto _ : state) {
        state.PauseTiming();
        warp(first ? in_second_x : in_first_x, first ? in_second_y : in_first_y);
        first = !first;
        state.ResumeTiming();
        on_input_device_tick();
        // Shown: painted and on the screen.
        QApplication::processEvents();
        sync(own);
    }
    // The window manager's frame makes the rectangle a little larger.
    if (pick_target_window == root || pick_target_width < 1280 || pick_target_height < 800) {
        state.SkipWithError("the frame was not laid around a 1280 x 800 window");
    }
    destroy_window(PickFrameWindow);
    QApplication::processEvents();
}
BENCHMARK(BM_MotionOntoAnotherWindow)->Repetitions(9)->ReportAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv) {
    if (std::getenv("DISPLAY") == nullptr) {
        std::fprintf(stderr, "needs an X display (see bench/run_window_pick_bench.sh)\n");
        return 1;
    }
    qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication app(argc, argv);
    std::unique_ptr<Desktop> x11 = make_x11_desktop();
    use_desktop(x11.get());
    own = xcb_connect(nullptr, nullptr);
    root = xcb_setup_roots_iterator(xcb_get_setup(own)).data->root;
    xcb_window_t windows[] = {make_window(0, 0, 0x3366CC), make_window(620, 250, 0xCC6633)};
    // A window manager maps them in its own time.
    for (xcb_window_t w : windows) {
        for (int tries = 0; tries < 500 && !viewable(w); ++tries) {
            usleep(10000);
        }
    }
    QApplication::processEvents();

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    xcb_disconnect(own);
    return 0;
}
