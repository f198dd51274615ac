// One preview frame of the editor's arrow tool: a mouse_moved on the front canvas while
// dragging (relay rebuilt from the cache, shaft and head drawn, front canvas updated),
// followed by the repaint it asks for. Sizes and places are the screen's device pixels;
// run with QT_SCALE_FACTOR set, the canvas is laid out in Qt's logical pixels and the
// pointer given in them.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QScreen>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <vector>

#include "platform/runtime/runtime.h"
#include "state/shared_state.h"
#include "support/scripted_desktop.h"
#include "windows/window_refs.h"

namespace {

using namespace props;

// A place given in device pixels, as the canvas's mouse events give it.
QPoint on_canvas(QPoint device) {
    double ratio = QGuiApplication::primaryScreen()->devicePixelRatio();
    return QPoint(static_cast<int>(device.x() / ratio), static_cast<int>(device.y() / ratio));
}

// Opens the editor on a patterned shot of the size, on a screen large enough that the
// canvas keeps the shot's size, with the arrow tool pressed at (x, y).
void open_editor(ScriptedDesktop& desk, int width, int height, int x, int y) {
    desk.screen = QImage(width + 100, height + 200, QImage::Format_RGB32);
    use_desktop(&desk);
    load_start_window(MainWindow);
    write_control_property(main_window::截图效果图片框, picture,
                           ShotBytes::from_image(patterned_picture(width, height)));
    load_window(EditorWindow, no_parent, false);
    QCoreApplication::processEvents();
    raise_control_event(editor_window::标签3, Event::left_button_down, 5, 5, 1);
    QPoint press = on_canvas(QPoint(x, y));
    raise_control_event(editor_window::画板_前台, Event::left_button_down, press.x(), press.y(), 1);
}

// Runs frames with the pointer at point(i) and reports the median frame in ms.
template <class Point>
void run_frames(benchmark::State& state, Point point) {
    std::vector<double> frames;
    int i = 0;
    for (auto _ : state) {
        QPoint p = on_canvas(point(i++));
        auto begin = std::chrono::steady_clock::now();
        raise_control_event(editor_window::画板_前台, Event::mouse_moved, p.x(), p.y(), 1);
        QCoreApplication::sendPostedEvents();
        frames.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin)
                .count());
    }
    std::nth_element(frames.begin(), frames.begin() + frames.size() / 2, frames.end());
    state.counters["median_ms"] = frames[frames.size() / 2];
    destroy_all_windows();
}

// The pointer circling 300 px around the press in the middle of the shot.
void BM_ArrowPreviewFrame(benchmark::State& state) {
    ScriptedDesktop desk;
    int width = static_cast<int>(state.range(0));
    int height = static_cast<int>(state.range(1));
    QPoint centre(width / 2, height / 2);
    open_editor(desk, width, height, centre.x(), centre.y());
    run_frames(state, [&](int i) {
        double angle = i * 0.05;
        return centre + QPoint(static_cast<int>(300 * std::cos(angle)),
                               static_cast<int>(300 * std::sin(angle)));
    });
}

// An arrow across the whole shot, from one corner to near the other, line width 10.
void BM_LongArrowPreviewFrame(benchmark::State& state) {
    ScriptedDesktop desk;
    int width = static_cast<int>(state.range(0));
    int height = static_cast<int>(state.range(1));
    open_editor(desk, width, height, 10, 10);
    write_control_property(editor_window::编辑框1, content, "10");
    run_frames(state, [&](int i) { return QPoint(width - 20 - i % 40, height - 20 - i % 30); });
}

}  // namespace

BENCHMARK(BM_ArrowPreviewFrame)
    ->Args({1920, 1080})
    ->Args({3840, 2160})
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0);
BENCHMARK(BM_LongArrowPreviewFrame)
    ->Args({1920, 1080})
    ->Args({3840, 2160})
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0);

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
