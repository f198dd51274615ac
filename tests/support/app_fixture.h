#pragma once
// Starts the program on the scripted desktop for each test and puts everything back
// afterwards, so that every case begins from a fresh start.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QWidget>
#include <fstream>
#include <functional>

#include "platform/runtime/commands.h"
#include "platform/runtime/qt_widgets.h"
#include "platform/runtime/runtime.h"
#include "platform/services/files.h"
#include "state/settings.h"
#include "state/shared_state.h"
#include "support/scripted_desktop.h"
#include "windows/window_refs.h"

using namespace props;

class AppTest : public ::testing::Test {
   protected:
    ScriptedDesktop desk;

    void SetUp() override {
        use_desktop(&desk);
        current_shot = {};
        pick_armed = 0;
        pick_event_count = 0;
        pick_target_window = 0;
        pick_target_width = 0;
        pick_target_height = 0;
        pick_normal_rect = {};
        region_dragging = 0;
        region_anchor_x = 0;
        region_anchor_y = 0;
        editor_tool.clear();
        editor_dragging = 0;
        capture_sound = load_resource_bytes(":/capture_sound.wav");
        desk.is_main_window_visible = [] {
            return read_control_property(MainWindow, visible) != 0;
        };
    }

    void TearDown() override { destroy_all_windows(); }

    // Starts the program as its start sequence does.
    void start() {
        load_start_window(MainWindow);
        desk.log.clear();
    }

    static void click(ControlRef control) { raise_control_event(control, Event::clicked); }

    // A modal window runs an event loop of its own until it closes: a test works inside it
    // through a call queued before the action that opens it. `close_left_open` then closes
    // the window if the steps have not, so that a failing case still ends.
    static void queue_inside_modal(std::function<void()> steps,
                                   std::function<void()> close_left_open) {
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [steps = std::move(steps), close = std::move(close_left_open)] {
                steps();
                close();
            },
            Qt::QueuedConnection);
    }

    std::string settings_path() const { return desk.directory.path().toStdString() + "/设置.ini"; }
    bool settings_file_exists() const {
        return QFile::exists(QString::fromStdString(settings_path()));
    }
    void write_settings_text(const std::string& text) const {
        std::ofstream(settings_path(), std::ios::binary) << text;
    }
    // The settings file with the given items; an empty value leaves the item out.
    void write_settings(const std::string& hide, const std::string& sound) const {
        std::string text;
        if (!hide.empty()) {
            text += "[截图时隐藏]\r\n是否隐藏本窗口=" + hide + "\r\n";
        }
        if (!sound.empty()) {
            text += "[截图时声音]\r\n是否播放=" + sound + "\r\n";
        }
        write_settings_text(text);
    }

    static QWidget* widget_of(ControlRef control) {
        ControlImpl* c = find_control(control);
        return c != nullptr ? c->widget() : nullptr;
    }
};
