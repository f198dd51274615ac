#include <QCoreApplication>
#include <QImage>
#include <QPainter>
#include <QTest>
#include <QWindow>

#include "platform/runtime/canvas.h"
#include "support/app_fixture.h"
#include "support/case_names.h"
#include "support/pictures.h"
#include "support/settings_cases.h"

using namespace main_window;
using namespace region_window;

namespace {

// The screen with a 2-pixel red frame whose lines lie on both sides of the corners'
// grid lines, as the rubber band between those corners shows.
QImage with_band(const QImage& screen, int x1, int y1, int x2, int y2) {
    QImage expected = screen.copy();
    QPainter painter(&expected);
    int l = std::min(x1, x2);
    int t = std::min(y1, y2);
    int r = std::max(x1, x2);
    int b = std::max(y1, y2);
    const QColor red(255, 0, 0);
    painter.fillRect(QRect(QPoint(l - 1, t - 1), QPoint(r, t)), red);
    painter.fillRect(QRect(QPoint(l - 1, b - 1), QPoint(r, b)), red);
    painter.fillRect(QRect(QPoint(l - 1, t - 1), QPoint(l, b)), red);
    painter.fillRect(QRect(QPoint(r - 1, t - 1), QPoint(r, b)), red);
    return expected;
}

}  // namespace

class RegionCaptureTest : public AppTest {
   protected:
    static void press(int x, int y) { raise_control_event(画板, Event::left_button_down, x, y, 1); }
    static void move(int x, int y) { raise_control_event(画板, Event::mouse_moved, x, y, 1); }
    static void release(int x, int y) { raise_control_event(画板, Event::left_button_up, x, y, 0); }
    static QImage overlay_shows() { return decoded(canvas_get_picture(画板)); }
    static QImage preview() { return decoded(read_control_property(截图效果图片框, picture)); }

    // One whole capture: the click, a drag through `via`, the release.
    void capture(QPoint from, QPoint via, QPoint to) {
        click(按钮_截取区域);
        press(from.x(), from.y());
        move(via.x(), via.y());
        move(to.x(), to.y());
        release(to.x(), to.y());
    }

    void expect_capture_ended() {
        EXPECT_FALSE(is_window_loaded(RegionWindow));
        EXPECT_EQ(read_control_property(MainWindow, visible), 1);
        EXPECT_EQ(read_control_property(MainWindow, always_on_top), 1);
        EXPECT_EQ(region_dragging, 0);
    }
};

TEST_F(RegionCaptureTest, OverlayCoversTheScreenWithTheSnapshotPixelForPixel) {
    desk.screen = patterned_picture(1000, 700);
    start();
    click(按钮_截取区域);

    ASSERT_TRUE(is_window_loaded(RegionWindow));
    EXPECT_EQ(read_control_property(RegionWindow, visible), 1);
    for (ControlRef c : {ControlRef(RegionWindow), 画板}) {
        EXPECT_EQ(read_control_property(c, left), 0);
        EXPECT_EQ(read_control_property(c, top), 0);
        EXPECT_EQ(read_control_property(c, width), 1000);
        EXPECT_EQ(read_control_property(c, height), 700);
    }
    EXPECT_EQ(overlay_shows(), desk.screen);
    // The pause comes before the snapshot, and the snapshot before the overlay shows.
    EXPECT_EQ(desk.log, (std::vector<std::string>{"wait 200", "grab_screen"}));
    QWidget* canvas = widget_of(画板);
    EXPECT_EQ(canvas->cursor().shape(), Qt::CrossCursor);
    EXPECT_EQ(canvas->window()->focusWidget(), canvas);
    // Nothing is taken before the release.
    EXPECT_EQ(desk.clipboard_changes, 0);
    EXPECT_TRUE(desk.sounds.empty());
    // A close request from outside (the overlay has no close button) leaves it up.
    canvas->window()->close();
    EXPECT_TRUE(is_window_loaded(RegionWindow));
    EXPECT_EQ(read_control_property(RegionWindow, visible), 1);
}

TEST_F(RegionCaptureTest, BandFollowsThePointerOneRectangleAtATimeAndOnlyWhileDragging) {
    start();
    click(按钮_截取区域);
    move(300, 200);
    EXPECT_EQ(overlay_shows(), desk.screen) << "a move before any press draws nothing";

    press(200, 150);
    EXPECT_EQ(overlay_shows(), desk.screen) << "the press alone draws nothing";
    const QPoint pointer[] = {{420, 330}, {380, 260}, {60, 40}, {201, 90}};
    for (QPoint p : pointer) {
        move(p.x(), p.y());
        ASSERT_EQ(overlay_shows(), with_band(desk.screen, 200, 150, p.x(), p.y()))
            << "pointer at " << p.x() << "," << p.y();
    }
}

TEST_F(RegionCaptureTest, DragInAnyDirectionGivesTheAreaInsideWithoutTheBand) {
    start();
    click(按钮_截取全屏);
    ShotBytes full_screen_shot = current_shot;
    // A screen that differs from the one in `current_shot`, so a mix-up shows.
    desk.screen = patterned_picture(900, 650);
    const QRect area(120, 90, 250, 170);
    const QImage expected = desk.screen.copy(area);
    const QPoint tl = area.topLeft(), br = tl + QPoint(area.width(), area.height());
    const QPoint tr(br.x(), tl.y()), bl(tl.x(), br.y());
    const std::pair<QPoint, QPoint> drags[] = {{tl, br}, {br, tl}, {tr, bl}, {bl, tr}};
    for (const auto& [from, to] : drags) {
        SCOPED_TRACE(testing::Message()
                     << from.x() << "," << from.y() << " to " << to.x() << "," << to.y());
        desk.sounds.clear();
        int changes = desk.clipboard_changes;
        capture(from, (from + to) / 2 + QPoint(37, 21), to);

        EXPECT_EQ(preview(), expected);
        EXPECT_EQ(desk.clipboard, read_control_property(截图效果图片框, picture));
        EXPECT_EQ(desk.clipboard_changes, changes + 1);
        EXPECT_EQ(desk.sounds.size(), 1u);
        EXPECT_EQ(current_shot, full_screen_shot);
        expect_capture_ended();
    }
}

TEST_F(RegionCaptureTest, ShotIsTheScreenAtTheSnapshotNotAtTheRelease) {
    start();
    click(按钮_截取区域);
    QImage frozen = desk.screen;
    desk.screen = patterned_picture(800, 600).mirrored(true, true);
    press(10, 20);
    move(110, 90);
    release(110, 90);
    EXPECT_EQ(preview(), frozen.copy(10, 20, 100, 70));
}

// With more than one monitor the overlay covers the first, and the held button takes the
// pointer past its edges onto the others: the band and the shot stop at the frozen
// picture's edge instead of taking in what it does not hold.
TEST_F(RegionCaptureTest, DragPastTheOverlaysEdgeStopsAtTheFrozenPicture) {
    desk.screen = patterned_picture(640, 480);
    start();
    const struct {
        QPoint from, to;
        QPoint stop;  // where the selection's corner stays
    } drags[] = {
        {{560, 400}, {900, 700}, {640, 480}},  // past the right and the bottom
        {{100, 50}, {-300, -20}, {0, 0}},      // past the left and the top
        {{300, 200}, {700, 250}, {640, 250}},  // past the right only
    };
    for (const auto& d : drags) {
        SCOPED_TRACE(testing::Message()
                     << d.from.x() << "," << d.from.y() << " to " << d.to.x() << "," << d.to.y());
        click(按钮_截取区域);
        press(d.from.x(), d.from.y());
        move(d.to.x(), d.to.y());
        EXPECT_EQ(overlay_shows(),
                  with_band(desk.screen, d.from.x(), d.from.y(), d.stop.x(), d.stop.y()));
        release(d.to.x(), d.to.y());
        const QRect area(std::min(d.from.x(), d.stop.x()), std::min(d.from.y(), d.stop.y()),
                         std::abs(d.stop.x() - d.from.x()), std::abs(d.stop.y() - d.from.y()));
        EXPECT_EQ(preview(), desk.screen.copy(area));
        expect_capture_ended();
    }
}

TEST_F(RegionCaptureTest, ZeroWidthOrHeightGivesNoPictureAndEndsTheCaptureAsUsual) {
    start();
    click(按钮_截取全屏);
    const std::pair<QPoint, QPoint> drags[] = {
        {{300, 200}, {300, 200}},  // a click without moving
        {{100, 200}, {400, 200}},  // a level drag
        {{250, 50}, {250, 300}},   // an upright drag
    };
    for (const auto& [from, to] : drags) {
        SCOPED_TRACE(testing::Message()
                     << from.x() << "," << from.y() << " to " << to.x() << "," << to.y());
        desk.sounds.clear();
        int changes = desk.clipboard_changes;
        click(按钮_截取区域);
        press(from.x(), from.y());
        if (from != to) {
            move(to.x(), to.y());
        }
        release(to.x(), to.y());

        EXPECT_TRUE(read_control_property(截图效果图片框, picture).empty());
        EXPECT_EQ(desk.clipboard_changes, changes + 1);
        EXPECT_TRUE(desk.clipboard.empty()) << "the clipboard is emptied";
        EXPECT_EQ(desk.sounds.size(), 1u);
        EXPECT_FALSE(current_shot.empty());
        expect_capture_ended();
        // The preview paints an empty picture as no picture.
        QImage painted = widget_of(截图效果图片框)->grab().toImage();
        EXPECT_EQ(painted.pixel(painted.width() / 2, painted.height() / 2), qRgb(0, 0, 0));
    }
    // A real region still follows.
    capture({30, 40}, {50, 50}, {90, 100});
    EXPECT_EQ(preview(), desk.screen.copy(30, 40, 60, 60));
}

TEST_F(RegionCaptureTest, ReleaseWithoutAPressUsesTheLastAnchorEvenFromAnEarlierCapture) {
    start();
    // Before any press since the start, the anchor is the screen's corner.
    click(按钮_截取区域);
    release(60, 50);
    EXPECT_EQ(preview(), desk.screen.copy(0, 0, 60, 50));

    capture({140, 90}, {200, 200}, {40, 30});
    EXPECT_EQ(preview(), desk.screen.copy(40, 30, 100, 60));

    click(按钮_截取区域);
    move(300, 300);
    EXPECT_EQ(overlay_shows(), desk.screen) << "the earlier release ended the drag";
    release(240, 210);
    EXPECT_EQ(preview(), desk.screen.copy(140, 90, 100, 120));
    expect_capture_ended();
}

TEST_F(RegionCaptureTest, EveryCaptureFreezesTheScreenAnewInAFreshOverlay) {
    start();
    capture({10, 10}, {20, 20}, {50, 50});
    desk.screen = patterned_picture(640, 480).mirrored(true, false);
    click(按钮_截取区域);
    EXPECT_EQ(read_control_property(RegionWindow, width), 640);
    EXPECT_EQ(overlay_shows(), desk.screen);
    EXPECT_EQ(desk.grabs, 2);
}

// A click on another button of MainWindow made in the pause reaches the program once the
// overlay is up. It must not open a window under the overlay, where the user cannot reach
// it and the overlay, shut out by it, no longer sees the drag: it is dropped, and the
// release on the overlay still ends the capture.
TEST_F(RegionCaptureTest, AClickOnMainWindowInThePauseOpensNothingAndTheReleaseStillEnds) {
    const ControlRef buttons[] = {按钮_编辑, 按钮_关于, 按钮_放大, 按钮_保存, 按钮_打印, 按钮_设置};
    start();
    click(按钮_截取全屏);  // a shot for the buttons that need one
    for (ControlRef button : buttons) {
        SCOPED_TRACE(button.control);
        desk.messages.clear();
        desk.save_dialogs.clear();
        desk.printed.clear();
        desk.during_wait = [button] {
            // Queued as the X server queues it: delivered when the program next looks.
            QMetaObject::invokeMethod(
                qApp,
                [button] {
                    QWidget* w = widget_of(button);
                    QPoint centre = w->mapTo(w->window(), w->rect().center());
                    QTest::mouseClick(w->window()->windowHandle(), Qt::LeftButton, {}, centre);
                },
                Qt::QueuedConnection);
        };
        click(按钮_截取区域);
        desk.during_wait = nullptr;
        // Whatever modal window the click opened is noted and closed, so that a failing
        // case ends.
        std::vector<std::string> opened;
        QMetaObject::invokeMethod(
            qApp,
            [&opened] {
                for (WindowRef w : {ZoomWindow, EditorWindow, OptionsWindow}) {
                    if (is_window_loaded(w)) {
                        opened.emplace_back(w.name);
                        destroy_window(w);
                    }
                }
            },
            Qt::QueuedConnection);
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();

        EXPECT_TRUE(opened.empty()) << opened.front();
        EXPECT_TRUE(desk.messages.empty());
        EXPECT_TRUE(desk.save_dialogs.empty());
        EXPECT_TRUE(desk.printed.empty());
        ASSERT_TRUE(is_window_loaded(RegionWindow));
        EXPECT_EQ(read_control_property(RegionWindow, visible), 1);
        press(20, 30);
        move(80, 70);
        release(80, 70);
        EXPECT_EQ(preview(), desk.screen.copy(20, 30, 60, 40));
        expect_capture_ended();
    }
}

class RegionSettingsTest : public RegionCaptureTest,
                           public ::testing::WithParamInterface<SettingsCase> {};

TEST_P(RegionSettingsTest, HideAndSoundRulesAndTheOrderOfTheEnd) {
    const SettingsCase& c = GetParam();
    write_settings(c.hide, c.sound);
    start();
    click(按钮_截取区域);

    // Hidden (and really off the screen) before the pause; the pause always comes.
    std::vector<std::string> opening = {"wait 200", "grab_screen"};
    if (c.hides) {
        opening.insert(opening.begin(), "hidden");
    }
    EXPECT_EQ(desk.log, opening);
    ASSERT_EQ(desk.main_window_visible_at_grab.size(), 1u);
    EXPECT_EQ(desk.main_window_visible_at_grab[0], !c.hides);
    EXPECT_EQ(read_control_property(MainWindow, visible), c.hides ? 0 : 1);

    press(50, 60);
    move(150, 160);
    EXPECT_EQ(read_control_property(MainWindow, visible), c.hides ? 0 : 1);
    desk.log.clear();
    release(150, 160);

    // The sound starts before the cut-out; the overlay is off the screen before
    // MainWindow comes back.
    std::vector<std::string> ending = {"clipboard", "hidden"};
    if (c.plays) {
        ending.insert(ending.begin(), "sound");
        EXPECT_EQ(desk.sounds.at(0), capture_sound);
    }
    EXPECT_EQ(desk.log, ending);
    EXPECT_EQ(preview(), desk.screen.copy(50, 60, 100, 100));
    expect_capture_ended();
}

INSTANTIATE_TEST_SUITE_P(Values, RegionSettingsTest, ::testing::ValuesIn(settings_cases),
                         numbered_cases);
