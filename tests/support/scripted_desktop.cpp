/*
 * Plays the desktop for the app tests: most calls append a short word to `log` and keep their
 * inputs in public fields, and answers come from fields a test fills beforehand. Screen grabs copy
 * the fixed `screen` picture, window grabs cut from it by the rectangles in `windows`, and dialogs
 * take their answers in order from the front of their queues. end_process throws ProcessEnded
 * rather than returning, so a handler stops right there.
 */
#include "support/scripted_desktop.h"

ScriptedDesktop::ScriptedDesktop() : screen(patterned_picture(800, 600)) {
    // The program's own file_name appears once, so the start-up check finds one match and goes on.
    processes = {{1, "init"}, {100, file_name}};
}

std::string ScriptedDesktop::program_directory() {
    return directory.path().toStdString();
}

void ScriptedDesktop::end_process(int code) {
    log.push_back("end_process " + std::to_string(code));
    throw ProcessEnded{code};
}

ShotBytes ScriptedDesktop::grab_screen() {
    ++grabs;
    log.push_back("grab_screen");
    // Records, for each grab, whether the main window was visible; false when no callback was set.
    main_window_visible_at_grab.push_back(is_main_window_visible != nullptr &&
                                          is_main_window_visible());
    return ShotBytes::from_image(screen);
}

ShotBytes ScriptedDesktop::grab_window(WindowHandle window, int width, int height) {
    ++grabs;
    log.push_back("grab_window " + std::to_string(window));
    ScreenRect r;
    // An unknown window or a zero or negative size still counts and logs as a grab but yields an
    // empty shot.
    if (width <= 0 || height <= 0 || !window_rect(window, &r)) {
        return {};
    }
    QImage area(width, height, QImage::Format_RGB32);
    area.fill(Qt::black);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            QPoint p(r.left + x, r.top + y);
            // Pixels outside the screen stay black: a window at left -10 gets ten black columns.
            if (screen.rect().contains(p)) {
                area.setPixel(x, y, screen.pixel(p));
            }
        }
    }
    return ShotBytes::from_image(area);
}

bool ScriptedDesktop::window_rect(WindowHandle window, ScreenRect* rect) {
    auto it = windows.find(window);
    if (it == windows.end()) {
        return false;
    }
    *rect = it->second.rect;
    return true;
}

bool ScriptedDesktop::window_normal_rect(WindowHandle window, ScreenRect* rect) {
    auto it = windows.find(window);
    if (it == windows.end()) {
        return false;
    }
    *rect = it->second.normal_rect;
    return true;
}

WindowHandle ScriptedDesktop::window_parent(WindowHandle window) {
    auto it = windows.find(window);
    return it == windows.end() ? 0 : it->second.parent;
}

// Nothing is waited for; during_wait lets a test act at the moment the program waits.
void ScriptedDesktop::wait(int milliseconds, std::chrono::steady_clock::time_point /*from*/) {
    waits.push_back(milliseconds);
    log.push_back("wait " + std::to_string(milliseconds));
    if (during_wait) {
        during_wait();
    }
}

void ScriptedDesktop::window_hidden(WindowHandle) {
    log.push_back("hidden");
}

void ScriptedDesktop::set_clipboard_picture(const ShotBytes& picture) {
    ++clipboard_changes;
    clipboard = picture;
    log.push_back("clipboard");
}

void ScriptedDesktop::play_sound(const ShotBytes& wav) {
    sounds.push_back(wav);
    log.push_back("sound");
}

void ScriptedDesktop::show_message(const std::string& text, const std::string& title) {
    messages.push_back({text, title});
    log.push_back("message");
}

std::string ScriptedDesktop::ask_save_file_name(const std::string& filter,
                                                const std::string& preset) {
    save_dialogs.push_back({filter, preset});
    log.push_back("save_dialog");
    // With no answers left the dialog returns an empty name.
    if (save_answers.empty()) {
        return {};
    }
    std::string answer = save_answers.front();
    save_answers.erase(save_answers.begin());
    return answer;
}

bool ScriptedDesktop::ask_colour(int* colour) {
    log.push_back("colour_dialog");
    // Leaves *colour untouched when returning false.
    if (colour_answers.empty()) {
        return false;
    }
    *colour = colour_answers.front();
    colour_answers.erase(colour_answers.begin());
    return true;
}

ServiceResult ScriptedDesktop::print_picture(const ShotBytes& picture, int left, int top, int width,
                                             int height) {
    log.push_back("print");
    // A set print_problem is returned as the result and nothing is added to printed.
    if (!print_problem.empty()) {
        return {print_problem};
    }
    printed.push_back({picture, left, top, width, height});
    return {};
}

void ScriptedDesktop::start_input_device(void (*motion)(), void (*button)(int code), int interval) {
    input_interval = interval;
    input_motion = motion;
    input_button = button;
}

void ScriptedDesktop::set_colour_key(WindowHandle window, int colour) {
    colour_keys[window] = colour;
}

QImage patterned_picture(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            // Red is the low byte of x, green that of y, and blue packs x>>8 and y>>8 as nibbles:
            // (300, 520) gives 44, 8, 18, so every pixel of 800×600 differs.
            line[x] = qRgb(x & 0xFF, y & 0xFF, ((x >> 8) << 4 | (y >> 8)) & 0xFF);
        }
    }
    return image;
}
