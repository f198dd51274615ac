// The full-screen capture path, from the click handler's start to the preview written and
// the clipboard set, beside the floor of this machine: a bare shared-memory grab of the
// root window. Needs an X display (bench/run_capture_bench.sh starts Xvfb at each size).

#include <benchmark/benchmark.h>

#include <QApplication>
#include <chrono>
#include <fstream>

#include "bench/root_grab.h"
#include "capture/capture_end.h"
#include "platform/runtime/commands.h"
#include "platform/runtime/runtime.h"
#include "platform/services/files.h"
#include "platform/x11/x11_desktop.h"
#include "state/settings.h"
#include "state/shared_state.h"
#include "windows/handlers.h"
#include "windows/window_refs.h"

namespace {

long resident_kib() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0) {
            return std::stol(line.substr(6));
        }
    }
    return 0;
}

void BM_ShmGrabFloor(benchmark::State& state) {
    RootGrab root;
    for (auto _ : state) {
        root.grab();
        benchmark::DoNotOptimize(root.pixels());
    }
    state.SetLabel(std::to_string(root.width()) + "x" + std::to_string(root.height()));
}

void BM_FullScreenCapturePath(benchmark::State& state) {
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        on_capture_full_screen_click();
        state.SetIterationTime(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        // What the event loop does between two clicks: paint, serve the clipboard; then
        // let the X server finish drawing, so the next click starts on a quiet server.
        QCoreApplication::processEvents();
        sync_with_server();
    }
    state.SetLabel(std::to_string(get_screen_width()) + "x" + std::to_string(get_screen_height()));
}

// The parts of the path, to see where its time goes.
void BM_PathPart_Snapshot(benchmark::State& state) {
    for (auto _ : state) {
        benchmark::DoNotOptimize(take_screen_snapshot());
    }
}
void BM_PathPart_ClipboardCopy(benchmark::State& state) {
    ShotBytes shot = take_screen_snapshot();
    for (auto _ : state) {
        copy_shot_to_clipboard(shot);
    }
}
void BM_PathPart_PreviewWrite(benchmark::State& state) {
    ShotBytes shot = take_screen_snapshot();
    for (auto _ : state) {
        write_control_property(main_window::截图效果图片框, props::picture, shot);
    }
}
void BM_PathPart_SettingsRules(benchmark::State& state) {
    for (auto _ : state) {
        benchmark::DoNotOptimize(hide_rule_applies());
        benchmark::DoNotOptimize(sound_rule_plays());
    }
}
void BM_PathPart_Sound(benchmark::State& state) {
    for (auto _ : state) {
        play_sound_bytes(capture_sound);
        state.PauseTiming();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
}

// Resident memory after the first capture and after 200, in frames of the screen's size.
void BM_TwoHundredCapturesMemory(benchmark::State& state) {
    double frame_kib = double(get_screen_width()) * get_screen_height() * 4 / 1024;
    for (auto _ : state) {
        on_capture_full_screen_click();
        QCoreApplication::processEvents();
        long first = resident_kib();
        for (int i = 1; i < 200; ++i) {
            on_capture_full_screen_click();
            QCoreApplication::processEvents();
        }
        long after = resident_kib();
        state.counters["rss_first_MiB"] = first / 1024.0;
        state.counters["rss_after_200_MiB"] = after / 1024.0;
        state.counters["growth_in_frames"] = (after - first) / frame_kib;
    }
}

}  // namespace

BENCHMARK(BM_ShmGrabFloor)->Unit(benchmark::kMillisecond)->MinTime(0.5);
BENCHMARK(BM_FullScreenCapturePath)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(0.5);
BENCHMARK(BM_PathPart_Snapshot)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PathPart_ClipboardCopy)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PathPart_PreviewWrite)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PathPart_SettingsRules)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PathPart_Sound)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TwoHundredCapturesMemory)->Unit(benchmark::kMillisecond)->Iterations(1);

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    std::unique_ptr<Desktop> x11 = make_x11_desktop();
    use_desktop(x11.get());
    capture_sound = load_resource_bytes(":/capture_sound.wav");
    load_start_window(MainWindow);
    QCoreApplication::processEvents();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
