// A full-screen capture saved as a JPEG file of quality 70, on a real X server, beside
// this machine's floor for the same result.
//
// - ours: the click handler of "全屏" and then the save routine of "保存", the X11
//   desktop doing all the work; only the save dialog is answered without being shown.
//   Between the two clicks the event loop runs (the preview is painted, as it would be
//   before anyone can click "保存"), untimed.
// - floor: a shared-memory grab of the root window into a segment attached beforehand,
//   a libjpeg-turbo encode (TurboJPEG, 4:2:0, quality 70) of those pixels, and the file
//   written with stdio.
// Each iteration runs both, so that both meet the same load on the machine; the counters
// give the medians of the single runs and their ratio.
//
// Run it through bench/peers.sh, which starts Xvfb at 1920 x 1080 and 3840 x 2160 with a
// photo-like screen. JPEG_BENCH_DIR names the folder for the files (a temporary one else).

#include <benchmark/benchmark.h>
#include <turbojpeg.h>

#include <QApplication>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "bench/root_grab.h"
#include "platform/runtime/commands.h"
#include "platform/runtime/desktop.h"
#include "platform/runtime/runtime.h"
#include "platform/services/files.h"
#include "platform/x11/x11_desktop.h"
#include "state/shared_state.h"
#include "windows/handlers.h"
#include "windows/window_refs.h"

namespace {

using Clock = std::chrono::steady_clock;

double milliseconds(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double, std::milli>(to - from).count();
}

// The X11 desktop in everything but the save dialog, whose answer is given.
class AnsweredSaveDesktop : public Desktop {
   public:
    AnsweredSaveDesktop(Desktop* x11, std::string answer) : x11_(x11), answer_(std::move(answer)) {}

    std::string program_directory() override { return x11_->program_directory(); }
    std::string program_file_name() override { return x11_->program_file_name(); }
    std::vector<ProcessRecord> list_processes() override { return x11_->list_processes(); }
    [[noreturn]] void end_process(int code) override {
        x11_->end_process(code);
        std::abort();
    }
    int screen_width() override { return x11_->screen_width(); }
    int screen_height() override { return x11_->screen_height(); }
    ShotBytes grab_screen() override { return x11_->grab_screen(); }
    ShotBytes grab_window(WindowHandle window, int width, int height) override {
        return x11_->grab_window(window, width, height);
    }
    WindowHandle window_under_pointer() override { return x11_->window_under_pointer(); }
    bool window_rect(WindowHandle window, ScreenRect* rect) override {
        return x11_->window_rect(window, rect);
    }
    bool window_normal_rect(WindowHandle window, ScreenRect* rect) override {
        return x11_->window_normal_rect(window, rect);
    }
    WindowHandle window_parent(WindowHandle window) override { return x11_->window_parent(window); }
    void wait(int milliseconds, std::chrono::steady_clock::time_point from) override {
        x11_->wait(milliseconds, from);
    }
    void window_hidden(WindowHandle window) override { x11_->window_hidden(window); }
    void set_clipboard_picture(const ShotBytes& picture) override {
        x11_->set_clipboard_picture(picture);
    }
    void play_sound(const ShotBytes& wav) override { x11_->play_sound(wav); }
    void show_message(const std::string& text, const std::string& /*title*/) override {
        message_ = text;
    }
    std::string ask_save_file_name(const std::string&, const std::string&) override {
        return answer_;
    }
    bool ask_colour(int* colour) override { return x11_->ask_colour(colour); }
    ServiceResult print_picture(const ShotBytes& picture, int left, int top, int width,
                                int height) override {
        return x11_->print_picture(picture, left, top, width, height);
    }
    void start_input_device(void (*motion)(), void (*button)(int code), int interval) override {
        x11_->start_input_device(motion, button, interval);
    }
    void keep_above(WindowHandle window, bool above) override { x11_->keep_above(window, above); }
    void set_colour_key(WindowHandle window, int colour) override {
        x11_->set_colour_key(window, colour);
    }

    const std::string& message() const { return message_; }

   private:
    Desktop* x11_;
    std::string answer_;
    std::string message_;
};

AnsweredSaveDesktop* desk = nullptr;
std::string folder;

// The floor's pieces, set up once as a tool of our own would.
class FloorCapture {
   public:
    FloorCapture() {
        encoder_ = tjInitCompress();
        jpeg_size_ = tjBufSize(root_.width(), root_.height(), TJSAMP_420);
        jpeg_ = tjAlloc(static_cast<int>(jpeg_size_));
    }
    ~FloorCapture() {
        tjFree(jpeg_);
        tjDestroy(encoder_);
    }

    void run(const std::string& path) {
        root_.grab();
        int w = root_.width();
        int h = root_.height();
        unsigned long size = jpeg_size_;
        tjCompress2(encoder_, root_.pixels(), w, w * 4, h, TJPF_BGRX, &jpeg_, &size, TJSAMP_420, 70,
                    TJFLAG_NOREALLOC);
        std::FILE* out = std::fopen(path.c_str(), "wb");
        std::fwrite(jpeg_, 1, size, out);
        std::fclose(out);
    }

   private:
    RootGrab root_;
    tjhandle encoder_ = nullptr;
    unsigned char* jpeg_ = nullptr;
    unsigned long jpeg_size_ = 0;
};

double median(std::vector<double> values) {
    std::nth_element(values.begin(), values.begin() + values.size() / 2, values.end());
    return values[values.size() / 2];
}

double run_floor(FloorCapture& floor, const std::string& path) {
    sync_with_server();
    Clock::time_point start = Clock::now();
    floor.run(path);
    return milliseconds(start, Clock::now());
}

// The click on "全屏" and the click on "保存", in milliseconds.
double run_ours() {
    sync_with_server();
    Clock::time_point start = Clock::now();
    on_capture_full_screen_click();
    Clock::time_point clicked = Clock::now();
    // What happens between the two clicks: the preview painted, the clipboard served.
    QCoreApplication::processEvents();
    sync_with_server();
    Clock::time_point save_start = Clock::now();
    save_shot();
    Clock::time_point end = Clock::now();
    QCoreApplication::processEvents();
    return milliseconds(start, clicked) + milliseconds(save_start, end);
}

void BM_FullScreenToJpegFile(benchmark::State& state) {
    FloorCapture floor;
    std::string floor_path = folder + "/floor.jpg";
    std::vector<double> ours_ms;
    std::vector<double> floor_ms;
    bool floor_first = true;
    for (auto _ : state) {
        // Turn about, so that neither always finds the caches the other left.
        if (floor_first) {
            floor_ms.push_back(run_floor(floor, floor_path));
        }
        double ours = run_ours();
        ours_ms.push_back(ours);
        if (!floor_first) {
            floor_ms.push_back(run_floor(floor, floor_path));
        }
        floor_first = !floor_first;
        state.SetIterationTime(ours / 1000);
    }
    if (!desk->message().empty()) {
        state.SkipWithError(desk->message().c_str());
        return;
    }
    state.counters["ours_median_ms"] = median(ours_ms);
    state.counters["floor_median_ms"] = median(floor_ms);
    state.counters["ratio_to_floor"] = median(ours_ms) / median(floor_ms);
    state.SetLabel(std::to_string(get_screen_width()) + "x" + std::to_string(get_screen_height()));
}

BENCHMARK(BM_FullScreenToJpegFile)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(41);

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (QGuiApplication::platformName() != "xcb") {
        std::fprintf(stderr, "needs an X server: run it through bench/peers.sh\n");
        return 1;
    }
    QTemporaryDir temporary;
    folder = qEnvironmentVariableIsSet("JPEG_BENCH_DIR")
                 ? qEnvironmentVariable("JPEG_BENCH_DIR").toStdString()
                 : temporary.path().toStdString();
    std::unique_ptr<Desktop> x11 = make_x11_desktop();
    AnsweredSaveDesktop answered(x11.get(), folder + "/shot.jpg");
    desk = &answered;
    use_desktop(&answered);
    capture_sound = load_resource_bytes(":/capture_sound.wav");
    load_start_window(MainWindow);
    QCoreApplication::processEvents();

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    destroy_all_windows();
    return 0;
}
