// Region capture speed on a real X server (run it through region_capture_bench.sh, which
// starts Xvfb at 1920 x 1080 and at 3840 x 2160):
// - ShmRootGrabFloor: one shared-memory grab of the root window, the floor of a snapshot;
//   TakeScreenSnapshot: the program's own snapshot, for comparison;
// - ClickToOverlayShown: from the click on "区域" until another client of the X server
//   learns that the overlay is mapped (the 200 ms pause and the snapshot included). The goal is
//   budget_ms: the pause plus one cold grab, timed as the first grab after a pause as long as
//   the capture's, just before each click and under the same load; margin_ms is what is left
//   of it (negative: over).
// - ClickToOverlayPainted: on until the overlay's own first picture is in the X server.
// - RubberBandFrame: one `mouse_moved` while dragging, handled, painted and in the server.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QWidget>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <map>
#include <mutex>
#include <optional>
#include <thread>

#include "bench/root_grab.h"
#include "platform/runtime/commands.h"
#include "platform/runtime/qt_widgets.h"
#include "platform/runtime/runtime.h"
#include "platform/services/files.h"
#include "platform/x11/x11_desktop.h"
#include "state/shared_state.h"
#include "windows/window_refs.h"

namespace {

using Clock = std::chrono::steady_clock;

double milliseconds_since(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Another client of the X server, as a user's eye: it notes when each window is mapped.
// Its thread polls without sleeping, so a time is not late by a thread's wake-up.
class MapWatcher {
   public:
    MapWatcher() : c_(xcb_connect(nullptr, nullptr)) {
        xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c_)).data;
        const uint32_t mask[] = {XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY};
        free(xcb_request_check(
            c_, xcb_change_window_attributes_checked(c_, screen->root, XCB_CW_EVENT_MASK, mask)));
        thread_ = std::thread([this] { watch(); });
    }
    ~MapWatcher() {
        stop_ = true;
        thread_.join();
        xcb_disconnect(c_);
    }
    // When the window was last mapped; nothing yet while it has not been.
    std::optional<Clock::time_point> mapped(xcb_window_t window) {
        std::lock_guard lock(mutex_);
        auto it = maps_.find(window);
        if (it == maps_.end()) {
            return std::nullopt;
        }
        return it->second;
    }
    void forget() {
        std::lock_guard lock(mutex_);
        maps_.clear();
    }

   private:
    void watch() {
        while (!stop_) {
            xcb_generic_event_t* e = xcb_poll_for_event(c_);
            if (e == nullptr) {
                continue;
            }
            Clock::time_point now = Clock::now();
            if ((e->response_type & 0x7F) == XCB_MAP_NOTIFY) {
                std::lock_guard lock(mutex_);
                maps_[reinterpret_cast<xcb_map_notify_event_t*>(e)->window] = now;
            }
            free(e);
        }
    }
    xcb_connection_t* c_;
    std::thread thread_;
    std::atomic<bool> stop_{false};
    std::mutex mutex_;
    std::map<xcb_window_t, Clock::time_point> maps_;
};

// Counts the paint events of one widget.
class PaintCounter : public QObject {
   public:
    int paints = 0;
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            ++paints;
        }
        return false;
    }
};

// Runs the event loop until the widget has painted once more, then waits for the server.
void until_painted(PaintCounter& counter) {
    int before = counter.paints;
    while (counter.paints == before) {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    }
    sync_with_server();
}

QWidget* canvas() {
    return find_control(region_window::画板)->widget();
}

void click_region_button() {
    raise_control_event(main_window::按钮_截取区域, Event::clicked);
}

void end_capture() {
    raise_control_event(region_window::画板, Event::left_button_up, 10, 10, 0);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

void BM_ShmRootGrabFloor(benchmark::State& state) {
    RootGrab root;
    for (auto _ : state) {
        state.SetIterationTime(root.grab() / 1000);
    }
    state.counters["width"] = get_screen_width();
    state.counters["height"] = get_screen_height();
}

void BM_TakeScreenSnapshot(benchmark::State& state) {
    for (auto _ : state) {
        benchmark::DoNotOptimize(take_screen_snapshot());
    }
}

void BM_ClickToOverlayShown(benchmark::State& state) {
    RootGrab root;
    MapWatcher watcher;
    double cold = 0;
    double taken = 0;
    for (auto _ : state) {
        // The server has finished with the last capture; then it idles as long as the
        // capture pauses before the grab.
        sync_with_server();
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        cold = root.grab();
        watcher.forget();
        Clock::time_point start = Clock::now();
        click_region_button();
        auto overlay = static_cast<xcb_window_t>(canvas()->window()->winId());
        std::optional<Clock::time_point> shown;
        while (!(shown = watcher.mapped(overlay))) {
            QCoreApplication::processEvents(QEventLoop::AllEvents);
        }
        taken = std::chrono::duration<double, std::milli>(*shown - start).count();
        state.SetIterationTime(taken / 1000);
        end_capture();
    }
    state.counters["cold_grab_ms"] = cold;
    state.counters["budget_ms"] = 200 + cold;
    state.counters["margin_ms"] = 200 + cold - taken;
}

void BM_ClickToOverlayPainted(benchmark::State& state) {
    for (auto _ : state) {
        Clock::time_point start = Clock::now();
        click_region_button();
        PaintCounter counter;
        canvas()->installEventFilter(&counter);
        until_painted(counter);
        state.SetIterationTime(milliseconds_since(start) / 1000);
        canvas()->removeEventFilter(&counter);
        end_capture();
    }
}

void BM_RubberBandFrame(benchmark::State& state) {
    click_region_button();
    PaintCounter counter;
    canvas()->installEventFilter(&counter);
    until_painted(counter);
    int w = get_screen_width();
    int h = get_screen_height();
    raise_control_event(region_window::画板, Event::left_button_down, 40, 30, 1);
    // A rectangle nearly as large as the screen, its far corner wandering as a hand does.
    int step = 0;
    for (auto _ : state) {
        int x = w - 60 - (step * 7) % 200;
        int y = h - 50 - (step * 5) % 150;
        ++step;
        Clock::time_point start = Clock::now();
        raise_control_event(region_window::画板, Event::mouse_moved, x, y, 1);
        until_painted(counter);
        state.SetIterationTime(milliseconds_since(start) / 1000);
    }
    canvas()->removeEventFilter(&counter);
    end_capture();
}

BENCHMARK(BM_ShmRootGrabFloor)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Repetitions(5)
    ->MinTime(0.3);
BENCHMARK(BM_TakeScreenSnapshot)->Unit(benchmark::kMillisecond)->Repetitions(5)->MinTime(0.3);
BENCHMARK(BM_ClickToOverlayShown)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(1)
    ->Repetitions(21);
BENCHMARK(BM_ClickToOverlayPainted)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(1)
    ->Repetitions(11);
BENCHMARK(BM_RubberBandFrame)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(300)
    ->Repetitions(3);

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (QGuiApplication::platformName() != "xcb") {
        std::fprintf(stderr, "needs an X server: run it through region_capture_bench.sh\n");
        return 1;
    }
    std::unique_ptr<Desktop> x11 = make_x11_desktop();
    use_desktop(x11.get());
    capture_sound = load_resource_bytes(":/capture_sound.wav");
    load_start_window(MainWindow);
    QCoreApplication::processEvents(QEventLoop::AllEvents);

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    destroy_all_windows();
    return 0;
}
