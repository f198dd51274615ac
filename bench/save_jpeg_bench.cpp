// Saving a shot as a JPEG file of quality 70, from the save dialog's answer to the file
// closed, beside a bare libjpeg-turbo encode (TurboJPEG, 4:2:0) and write of the same
// pixels, at 1920 x 1080 and 3840 x 2160.
//
//   build/bench/save_jpeg_bench --benchmark_repetitions=10 --benchmark_report_aggregates_only

#include <benchmark/benchmark.h>
#include <turbojpeg.h>

#include <QApplication>
#include <QLinearGradient>
#include <QPainter>
#include <QTemporaryDir>
#include <chrono>
#include <cstdio>

#include "platform/runtime/commands.h"
#include "platform/runtime/runtime.h"
#include "support/scripted_desktop.h"
#include "windows/handlers.h"
#include "windows/window_refs.h"

namespace {

ScriptedDesktop* desk = nullptr;
QTemporaryDir* folder = nullptr;

// Something like a desktop: gradients, flat panels, lines of text.
QImage desktop_like(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient sky(0, 0, width, height);
    sky.setColorAt(0, QColor(20, 60, 120));
    sky.setColorAt(1, QColor(200, 120, 40));
    painter.fillRect(image.rect(), sky);
    painter.fillRect(width / 10, height / 10, width / 2, height * 7 / 10, Qt::white);
    painter.fillRect(width * 2 / 3, height / 5, width / 4, height / 2, QColor(240, 240, 230));
    painter.setPen(Qt::black);
    QFont font;
    font.setPixelSize(std::max(12, height / 70));
    painter.setFont(font);
    int line = font.pixelSize() * 3 / 2;
    for (int y = height / 10 + line; y < height * 8 / 10; y += line) {
        painter.drawText(width / 10 + 10, y,
                         "The quick brown fox jumps over the lazy dog 0123456789 截图保存");
    }
    return image;
}

// TurboJPEG's own encoder, 4:2:0, quality 70, written with stdio: the reference.
void bare_encode_and_write(tjhandle encoder, const QImage& image, const std::string& path) {
    unsigned long size = tjBufSize(image.width(), image.height(), TJSAMP_420);
    unsigned char* jpeg = tjAlloc(static_cast<int>(size));
    tjCompress2(encoder, image.constBits(), image.width(), static_cast<int>(image.bytesPerLine()),
                image.height(), TJPF_BGRX, &jpeg, &size, TJSAMP_420, 70, TJFLAG_NOREALLOC);
    std::FILE* out = std::fopen(path.c_str(), "wb");
    std::fwrite(jpeg, 1, size, out);
    std::fclose(out);
    tjFree(jpeg);
}

// Each iteration runs the reference and then the program's save, so that both meet the
// same load on the machine. The time reported is the save's; the counters give both and
// their ratio.
void BM_SaveShotBesideBareTurboJpeg(benchmark::State& state) {
    int width = static_cast<int>(state.range(0));
    int height = static_cast<int>(state.range(1));
    QImage image = desktop_like(width, height);
    write_control_property(main_window::截图效果图片框, props::picture,
                           ShotBytes::from_image(image));
    std::string bare_path = (folder->path() + "/bare.jpg").toStdString();
    std::string save_path = (folder->path() + "/shot").toStdString();
    tjhandle encoder = tjInitCompress();
    using clock = std::chrono::steady_clock;
    double bare_seconds = 0;
    double save_seconds = 0;
    for (auto _ : state) {
        auto start = clock::now();
        bare_encode_and_write(encoder, image, bare_path);
        auto middle = clock::now();
        desk->save_answers = {save_path};  // the dialog's answer
        save_shot();
        auto end = clock::now();
        double save = std::chrono::duration<double>(end - middle).count();
        bare_seconds += std::chrono::duration<double>(middle - start).count();
        save_seconds += save;
        state.SetIterationTime(save);
    }
    tjDestroy(encoder);
    if (!desk->messages.empty()) {
        state.SkipWithError(desk->messages.back().text.c_str());
        return;
    }
    auto n = static_cast<double>(state.iterations());
    state.counters["bare_ms"] = bare_seconds / n * 1e3;
    state.counters["save_ms"] = save_seconds / n * 1e3;
    state.counters["ratio"] = save_seconds / bare_seconds;
}

BENCHMARK(BM_SaveShotBesideBareTurboJpeg)
    ->Args({1920, 1080})
    ->Args({3840, 2160})
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ScriptedDesktop scripted;
    desk = &scripted;
    QTemporaryDir temporary;
    folder = &temporary;
    use_desktop(&scripted);
    load_start_window(MainWindow);

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
