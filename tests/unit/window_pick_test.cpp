#include <QApplication>
#include <QImage>
#include <functional>

#include "support/app_fixture.h"
#include "support/pictures.h"

using namespace pick_frame_window;

namespace {

struct Rect {
    int left, top, width, height;
    bool operator==(const Rect&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Rect& r) {
    return out << r.left << "," << r.top << " " << r.width << "x" << r.height;
}

Rect geometry(ControlRef c) {
    return {read_control_property(c, left), read_control_property(c, top),
            read_control_property(c, width), read_control_property(c, height)};
}

ScreenRect screen_rect(int left, int top, int width, int height) {
    return {left, top, left + width, top + height};
}

}  // namespace

// The frame window is modal: the test works inside it, as the input device's events
// arrive there, through a call queued before the click that opens it.
class WindowPickTest : public AppTest {
   protected:
    // The desktop of these tests: an 800 x 600 screen with a few windows.
    static constexpr WindowHandle editor = 100;  // a top-level window
    static constexpr WindowHandle other = 200;   // another one, beside it
    static constexpr WindowHandle child = 300;   // a control inside the editor

    void SetUp() override {
        AppTest::SetUp();
        desk.windows[editor] = {screen_rect(200, 150, 400, 300), screen_rect(200, 150, 400, 300)};
        desk.windows[other] = {screen_rect(10, 20, 120, 90), screen_rect(10, 20, 120, 90)};
        desk.windows[child] = {screen_rect(220, 200, 100, 30), screen_rect(220, 200, 100, 30),
                               editor};
    }

    // Clicks "窗口" and runs the steps inside the pick; the frame window is closed
    // afterwards if the steps have not closed it.
    void pick(std::function<void()> steps) {
        queue_inside_modal(std::move(steps), [] {
            if (is_window_loaded(PickFrameWindow)) {
                destroy_window(PickFrameWindow);
            }
        });
        click(main_window::按钮_截取窗口);
    }

    void point_at(WindowHandle window) {
        desk.under_pointer = window;
        desk.input_motion();
    }
    // One ordinary left click as the device reports it: press, release, click.
    void left_click() {
        for (int i = 0; i < 3; ++i) {
            desk.input_button(256);
        }
    }

    QImage screen_part(int x, int y, int w, int h) const { return desk.screen.copy(x, y, w, h); }

    // The frame window's mask once the handler that changed its controls has returned.
    static QRegion frame_mask() {
        QCoreApplication::sendPostedEvents();
        QWidget* window = QWidget::find(static_cast<WId>(get_window_handle(PickFrameWindow)));
        return window != nullptr ? window->mask() : QRegion(0, 0, 99999, 99999);
    }
};

TEST_F(WindowPickTest, ArmingTurnsOffOnTopOpensAnEmptyKeyedFrameAndNeverWaits) {
    write_settings("真", "");
    start();
    write_control_property(MainWindow, always_on_top, 1);
    write_control_property(main_window::编辑框1, content, "12345");
    pick_event_count = 2;  // left by an interrupted pick: carried over
    pick([&] {
        EXPECT_EQ(pick_armed, 1);
        EXPECT_EQ(read_control_property(main_window::编辑框1, content), "");
        EXPECT_EQ(read_control_property(MainWindow, always_on_top), 0);
        EXPECT_FALSE(desk.kept_above[get_window_handle(MainWindow)]);
        EXPECT_EQ(read_control_property(MainWindow, visible), 0);
        EXPECT_TRUE(desk.waits.empty());
        EXPECT_EQ(pick_event_count, 2);
        // Nothing of the frame shows: no edge, no canvas, and the rest is the key colour.
        for (ControlRef edge : {标签1, 标签2, 标签3, 标签4}) {
            EXPECT_EQ(read_control_property(edge, width), 0) << edge.control;
        }
        EXPECT_EQ(geometry(画板1).width, 0);
        EXPECT_EQ(geometry(画板1).height, 0);
        long long frame = get_window_handle(PickFrameWindow);
        EXPECT_EQ(desk.colour_keys[frame], 0x00FF00FF);
        EXPECT_TRUE((frame_mask() & QRect(0, 0, 169, 142)).isEmpty());
    });
}

TEST_F(WindowPickTest, FrameIsLaidOncePerWindowAroundItsNormalRectangleWithItsSnapshot) {
    start();
    pick([&] {
        point_at(editor);
        EXPECT_EQ(geometry(PickFrameWindow), (Rect{196, 146, 408, 308}));
        EXPECT_EQ(pick_target_width, 400);
        EXPECT_EQ(pick_target_height, 300);
        const std::pair<ControlRef, Rect> edges[] = {
            {标签1, {0, 0, 408, 4}},
            {标签2, {0, 0, 4, 308}},
            {标签3, {404, 0, 4, 308}},
            {标签4, {0, 304, 408, 4}},
        };
        for (const auto& [edge, rect] : edges) {
            EXPECT_EQ(geometry(edge), rect) << edge.control;
        }
        EXPECT_EQ(geometry(画板1), (Rect{4, 4, 400, 300}));
        EXPECT_EQ(read_control_property(画板1, visible), 1);
        EXPECT_EQ(decoded(read_control_property(画板1, background_picture)),
                  screen_part(200, 150, 400, 300));
        // Only the red edges and the snapshot show; the key colour between is cut away.
        EXPECT_EQ(frame_mask(), QRegion(0, 0, 408, 308));
        EXPECT_EQ(desk.grabs, 1);

        // Moving within the same window asks nothing more.
        desk.log.clear();
        point_at(editor);
        point_at(editor);
        EXPECT_EQ(desk.grabs, 1);

        point_at(other);
        EXPECT_EQ(geometry(PickFrameWindow), (Rect{6, 16, 128, 98}));
        EXPECT_EQ(geometry(标签3), (Rect{124, 0, 4, 98}));
        EXPECT_EQ(geometry(标签4), (Rect{0, 94, 128, 4}));
        EXPECT_EQ(decoded(read_control_property(画板1, background_picture)),
                  screen_part(10, 20, 120, 90));
        EXPECT_EQ(desk.grabs, 2);
    });
    // Tracking alone captures nothing.
    EXPECT_TRUE(current_shot.empty());
    EXPECT_EQ(desk.clipboard_changes, 0);
}

TEST_F(WindowPickTest, ChildWindowIsFramedOnlyWhenItSpansTheScreensHeightOrWidth) {
    struct Case {
        ScreenRect normal;
        bool framed;
    };
    const Case cases[] = {
        {screen_rect(220, 200, 100, 30), false},
        {screen_rect(0, 40, 800, 30), true},   // as wide as the screen
        {screen_rect(40, 0, 30, 600), true},   // as high as the screen
        {screen_rect(0, 0, 799, 599), false},  // a pixel short of both
    };
    start();
    for (const Case& c : cases) {
        desk.windows[child].normal_rect = c.normal;
        pick([&] {
            point_at(editor);
            Rect around_editor = geometry(PickFrameWindow);
            int grabs = desk.grabs;
            point_at(child);
            EXPECT_EQ(pick_target_window, child);
            if (c.framed) {
                EXPECT_EQ(geometry(PickFrameWindow), (Rect{c.normal.left - 4, c.normal.top - 4,
                                                           c.normal.right - c.normal.left + 8,
                                                           c.normal.bottom - c.normal.top + 8}));
                EXPECT_EQ(desk.grabs, grabs + 1);
            } else {
                EXPECT_EQ(geometry(PickFrameWindow), around_editor);
                EXPECT_EQ(desk.grabs, grabs);
            }
            // A click there captures the child alone, at its own rectangle.
            left_click();
        });
        EXPECT_EQ(read_control_property(main_window::编辑框1, content), std::to_string(child));
        ScreenRect r = desk.windows[child].rect;
        EXPECT_EQ(decoded(current_shot),
                  screen_part(r.left, r.top, r.right - r.left, r.bottom - r.top));
    }
}

TEST_F(WindowPickTest, ScreenSizedWindowGetsTheFrameAlongTheScreenBordersAndNoSnapshotShown) {
    desk.windows[editor] = {screen_rect(0, 0, 800, 600), screen_rect(0, 0, 800, 600)};
    start();
    pick([&] {
        point_at(editor);
        EXPECT_EQ(geometry(PickFrameWindow), (Rect{0, 0, 800, 600}));
        EXPECT_EQ(geometry(标签3), (Rect{796, 0, 4, 600}));
        EXPECT_EQ(geometry(标签4), (Rect{0, 596, 800, 4}));
        EXPECT_EQ(pick_target_width, 792);
        EXPECT_EQ(pick_target_height, 592);
        EXPECT_EQ(read_control_property(画板1, visible), 0);
        EXPECT_EQ(desk.grabs, 1);  // taken all the same
        QRegion ring = QRegion(0, 0, 800, 600) - QRegion(4, 4, 792, 592);
        EXPECT_EQ(frame_mask(), ring);
        left_click();
    });
    EXPECT_EQ(decoded(current_shot), desk.screen);
}

TEST_F(WindowPickTest, TrackingRunsWithoutAPickButLaysNoFrame) {
    start();
    point_at(editor);
    EXPECT_EQ(pick_target_window, editor);
    EXPECT_EQ(pick_normal_rect.left, 200);
    EXPECT_EQ(pick_normal_rect.bottom, 450);
    EXPECT_EQ(desk.grabs, 0);
    // Button events do nothing while no pick is armed.
    left_click();
    EXPECT_EQ(pick_event_count, 0);
    EXPECT_TRUE(current_shot.empty());
}

TEST_F(WindowPickTest, ThirdQualifyingEventCapturesAndEndsThePick) {
    write_settings("真", "");
    start();
    pick([&] {
        point_at(editor);
        desk.input_button(256);
        desk.input_button(1);  // another button: not counted
        desk.input_button(256);
        EXPECT_EQ(pick_event_count, 2);
        EXPECT_TRUE(is_window_loaded(PickFrameWindow));
        EXPECT_EQ(desk.clipboard_changes, 0);
        desk.input_button(256);
        EXPECT_FALSE(is_window_loaded(PickFrameWindow));
    });
    EXPECT_EQ(pick_armed, 0);
    EXPECT_EQ(pick_event_count, 0);
    EXPECT_EQ(read_control_property(main_window::编辑框1, content), "100");
    EXPECT_EQ(decoded(current_shot), screen_part(200, 150, 400, 300));
    EXPECT_EQ(read_control_property(main_window::截图效果图片框, picture), current_shot);
    EXPECT_EQ(desk.clipboard, current_shot);
    EXPECT_EQ(desk.sounds.size(), 1u);
    EXPECT_EQ(read_control_property(MainWindow, visible), 1);
    EXPECT_EQ(read_control_property(MainWindow, always_on_top), 1);
    EXPECT_TRUE(desk.kept_above[get_window_handle(MainWindow)]);

    // Once picked, clicks do nothing until the next arming.
    left_click();
    EXPECT_EQ(pick_event_count, 0);
    EXPECT_EQ(desk.clipboard_changes, 1);
}

TEST_F(WindowPickTest, ClickOnTheWindowButtonCapturesNothingAndThePickGoesOn) {
    write_settings("真", "假");
    start();
    pick([&] {
        point_at(editor);
        desk.under_pointer = get_window_handle(main_window::按钮_截取窗口);
        left_click();
        EXPECT_EQ(pick_armed, 1);
        EXPECT_EQ(pick_event_count, 0);
        EXPECT_TRUE(is_window_loaded(PickFrameWindow));
        EXPECT_EQ(read_control_property(MainWindow, visible), 1);
        EXPECT_EQ(read_control_property(main_window::编辑框1, content), "");
        EXPECT_EQ(desk.grabs, 1);
        EXPECT_EQ(desk.clipboard_changes, 0);
        // Three more qualifying events are needed.
        desk.under_pointer = other;
        desk.input_button(256);
        desk.input_button(256);
        EXPECT_TRUE(is_window_loaded(PickFrameWindow));
        desk.input_button(256);
    });
    EXPECT_EQ(read_control_property(main_window::编辑框1, content), "200");
    EXPECT_EQ(decoded(current_shot), screen_part(10, 20, 120, 90));
    EXPECT_TRUE(desk.sounds.empty());
}

TEST_F(WindowPickTest, ClearDisarmsSoClicksAreIgnoredUntilTheNextArming) {
    start();
    pick([&] {
        point_at(editor);
        desk.input_button(256);
        click(main_window::按钮_清除);
        EXPECT_EQ(pick_armed, 0);
        left_click();
        EXPECT_EQ(pick_event_count, 1);
        EXPECT_TRUE(is_window_loaded(PickFrameWindow));
    });
    EXPECT_TRUE(current_shot.empty());
    EXPECT_EQ(desk.clipboard_changes, 0);
    // The count left over carries into the next pick: its second event acts.
    pick([&] {
        desk.input_button(256);
        EXPECT_TRUE(is_window_loaded(PickFrameWindow));
        desk.input_button(256);
        EXPECT_FALSE(is_window_loaded(PickFrameWindow));
    });
    EXPECT_EQ(read_control_property(main_window::编辑框1, content), "100");
}

TEST_F(WindowPickTest, MaximisedWindowIsFramedAtItsNormalRectangleButCapturedAsShown) {
    desk.windows[editor] = {screen_rect(0, 0, 800, 560), screen_rect(100, 120, 300, 200)};
    start();
    pick([&] {
        point_at(editor);
        EXPECT_EQ(geometry(PickFrameWindow), (Rect{96, 116, 308, 208}));
        EXPECT_EQ(decoded(read_control_property(画板1, background_picture)),
                  screen_part(0, 0, 300, 200));
        left_click();
    });
    EXPECT_EQ(pick_target_width, 800);
    EXPECT_EQ(pick_target_height, 560);
    EXPECT_EQ(decoded(current_shot), screen_part(0, 0, 800, 560));
}

TEST_F(WindowPickTest, VanishedWindowKeepsTheLastPlacementAndWipesNoEarlierShot) {
    start();
    click(main_window::按钮_截取全屏);
    ShotBytes earlier = current_shot;
    desk.sounds.clear();
    int clipboard_changes = desk.clipboard_changes;
    pick([&] {
        point_at(editor);
        desk.windows.erase(editor);
        desk.windows.erase(other);
        point_at(other);  // its placement cannot be read: the editor's stands
        EXPECT_EQ(geometry(PickFrameWindow), (Rect{196, 146, 408, 308}));
        left_click();
        EXPECT_FALSE(is_window_loaded(PickFrameWindow));
    });
    EXPECT_EQ(read_control_property(main_window::编辑框1, content), "200");
    EXPECT_EQ(pick_target_width, 0);
    EXPECT_EQ(pick_target_height, 0);
    // Its shot is empty: the full-screen shot stays everywhere, and nothing sounds.
    EXPECT_EQ(current_shot, earlier);
    EXPECT_EQ(read_control_property(main_window::截图效果图片框, picture), earlier);
    EXPECT_EQ(desk.clipboard_changes, clipboard_changes);
    EXPECT_EQ(desk.clipboard, earlier);
    EXPECT_TRUE(desk.sounds.empty());
    // The pick is over all the same.
    EXPECT_EQ(pick_armed, 0);
    EXPECT_EQ(read_control_property(MainWindow, visible), 1);
    EXPECT_EQ(read_control_property(MainWindow, always_on_top), 1);
}
