#pragma once
// The editor is modal: a test works inside it through a call queued before the click on
// "编辑" that opens it.

#include <QAbstractButton>
#include <QApplication>
#include <QImage>
#include <functional>
#include <random>
#include <string>

#include "editor/arrow_head.h"
#include "platform/runtime/canvas.h"
#include "support/app_fixture.h"

using namespace editor_window;

// One canvas of the editor canvas's size, where a single shape is drawn on a freshly
// laid background: what a preview frame must look like.
inline const WindowDescription* fresh_canvas_window() {
    static const WindowDescription d = [] {
        WindowDescription w{.name = "FreshCanvasWindow", .width = 600, .height = 400};
        w.controls.push_back(
            {.name = "fresh", .kind = ControlKind::canvas, .width = 600, .height = 400});
        return w;
    }();
    return &d;
}
inline constexpr WindowRef FreshCanvasWindow{&fresh_canvas_window, "FreshCanvasWindow"};
inline constexpr ControlRef fresh = FreshCanvasWindow.control("fresh");

class EditorTest : public AppTest {
   protected:
    static constexpr int grey = 0x00808080;

    void SetUp() override {
        AppTest::SetUp();
        desk.screen = patterned_picture(800, 600);
    }

    // Starts the program with the picture as the displayed shot.
    void start_with_shot(const QImage& image) {
        start();
        shot = ShotBytes::from_image(image);
        write_control_property(main_window::截图效果图片框, picture, shot);
    }

    // Opens the editor with "编辑" and runs the steps inside it; a window that the steps
    // leave open is then closed as the user would close it.
    void in_editor(std::function<void()> steps) {
        queue_inside_modal(std::move(steps), [] {
            if (is_window_loaded(EditorWindow)) {
                raise_control_event(EditorWindow, Event::close_requested);
            }
        });
        click(main_window::按钮_编辑);
        ASSERT_FALSE(is_window_loaded(EditorWindow));
    }

    static QImage front() { return canvas_get_picture(画板_前台).image(); }
    static QImage displayed() {
        return read_control_property(main_window::截图效果图片框, picture).image();
    }

    static void press_label(ControlRef label) {
        raise_control_event(label, Event::left_button_down, 5, 5, 1);
    }
    static void press(int x, int y) {
        raise_control_event(画板_前台, Event::left_button_down, x, y, 1);
    }
    static void move(int x, int y) { raise_control_event(画板_前台, Event::mouse_moved, x, y, 1); }
    static void release(int x, int y) {
        raise_control_event(画板_前台, Event::left_button_up, x, y, 0);
    }
    static void drag(int x1, int y1, int x2, int y2) {
        press(x1, y1);
        move((x1 + x2) / 2, (y1 + y2) / 2);
        move(x2, y2);
        release(x2, y2);
    }
    // The colour picker as the user clicks it; the colour dialog answers `colour`.
    void choose_colour(int colour) {
        desk.colour_answers.push_back(colour);
        static_cast<QAbstractButton*>(widget_of(颜色选择钮1))->click();
    }

    static QImage uniform(int width, int height, int colour) {
        QImage image(width, height, QImage::Format_RGB32);
        image.fill(to_qcolor(colour));
        return image;
    }

    // Empty when the pictures are equal; else how many pixels differ, and where.
    static std::string difference(const QImage& a, const QImage& b) {
        if (a.size() != b.size()) {
            return "sizes differ";
        }
        if (a == b) {
            return "";
        }
        int count = 0;
        QRect area;
        for (int y = 0; y < a.height(); ++y) {
            for (int x = 0; x < a.width(); ++x) {
                if (a.pixel(x, y) != b.pixel(x, y)) {
                    ++count;
                    area |= QRect(x, y, 1, 1);
                }
            }
        }
        if (count == 0) {
            return "";
        }
        return std::to_string(count) + " pixels differ in " + std::to_string(area.width()) + " x " +
               std::to_string(area.height()) + " at " + std::to_string(area.x()) + "," +
               std::to_string(area.y());
    }

    static int pixel(const QImage& image, int x, int y) {
        return from_qcolor(QColor(image.pixel(x, y)));
    }

    // The tool's shape from the anchor to (x, y), in the editor's width and colour, drawn
    // once over the picture.
    static QImage drawn_fresh(const QImage& picture, const char* tool, int x, int y) {
        if (!is_window_loaded(FreshCanvasWindow)) {
            load_window(FreshCanvasWindow, no_parent, false);
        }
        write_control_property(fresh, background_picture, ShotBytes::from_image(picture));
        write_control_property(fresh, pen_width,
                               to_integer(read_control_property(编辑框1, content)));
        write_control_property(fresh, pen_colour,
                               read_control_property(颜色选择钮1, chosen_colour));
        write_control_property(fresh, brush_type, 0);
        int ax = editor_anchor_x;
        int ay = editor_anchor_y;
        if (std::string_view(tool) == "圆框") {
            canvas_draw_ellipse(fresh, ax, ay, x, y);
        } else if (std::string_view(tool) == "方框") {
            canvas_draw_rectangle(fresh, ax, ay, x, y);
        } else {
            canvas_draw_line(fresh, ax, ay, x, y);
            draw_arrow_head(fresh, ax, ay, x - ax, y - ay);
        }
        return canvas_get_picture(fresh).image();
    }

    // With each shape tool and pen widths 1 to 20, drags from (ax, ay) through frames of no
    // height or no width and a random sweep within 30 px; every frame must be the shape
    // drawn once over the picture at the press.
    static void drag_shapes_around(int ax, int ay) {
        std::mt19937 random(11);
        auto near = [&](int centre) {
            return std::uniform_int_distribution<int>(centre - 30, centre + 30)(random);
        };
        const std::pair<ControlRef, const char*> tools[] = {
            {标签2, "圆框"}, {标签4, "方框"}, {标签3, "箭头"}};
        for (auto [label, tool] : tools) {
            press_label(label);
            for (const char* width : {"1", "3", "7", "20"}) {
                write_control_property(编辑框1, content, width);
                std::vector<QPoint> path = {{ax + 40, ay}, {ax - 40, ay}, {ax + 40, ay + 30},
                                            {ax, ay - 40}, {ax, ay + 40}, {ax + 30, ay - 30},
                                            {ax, ay},      {ax - 30, ay}};
                for (int k = 0; k < 60; ++k) {
                    // every third point on the press point's row or column
                    int x = near(ax);
                    int y = near(ay);
                    path.emplace_back(k % 6 == 0 ? ax : x, k % 6 == 3 ? ay : y);
                }
                QImage at_press = front();
                press(ax, ay);
                for (QPoint p : path) {
                    move(p.x(), p.y());
                    ASSERT_EQ(difference(front(), drawn_fresh(at_press, tool, p.x(), p.y())), "")
                        << tool << " width " << width << " frame to " << p.x() << "," << p.y();
                }
                release(path.back().x(), path.back().y());
            }
        }
    }

    ShotBytes shot;
};
