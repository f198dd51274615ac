/*
 * Drives the picture editor through the test fixture on an 800 by 600 screen and checks what it
 * shows and hands back. A shot is set up with start_with_shot or a full-screen capture. The steps
 * given to in_editor act on the editor, and displayed() then gives the resulting picture for
 * comparison. The layout cases pin how the canvas, its two hidden copies and 外形框1 are sized from
 * the shot, and where the window is placed. The other tests cover refusal without a shot,
 * finishing versus closing, the scratch file and the shrink of a large shot.
 */
#include <QDir>
#include <QFile>

#include "editor_fixture.h"
#include "support/case_names.h"

using main_window::截图效果图片框;

// One shot size with its expected canvas, frame and window geometry. The frame's left and top are
// the same in every case (9 and 44), so they are not part of a case.
struct LayoutCase {
    int picture_width, picture_height;
    int canvas_width, canvas_height, canvas_left, canvas_top;
    int frame_width, frame_height;
    int window_width, window_height, window_left, window_top;
};

// Names a case by its picture size only, since gtest prints parameter values through PrintTo.
void PrintTo(const LayoutCase& c, std::ostream* out) {
    *out << c.picture_width << "x" << c.picture_height;
}

class EditorLayoutTest : public EditorTest, public ::testing::WithParamInterface<LayoutCase> {};

TEST_P(EditorLayoutTest, WindowIsLaidOutAroundTheShotOnAnEightHundredBySixHundredScreen) {
    const LayoutCase& c = GetParam();
    start_with_shot(patterned_picture(c.picture_width, c.picture_height));
    in_editor([&] {
        EXPECT_EQ(read_control_property(画板_前台, width), c.canvas_width);
        EXPECT_EQ(read_control_property(画板_前台, height), c.canvas_height);
        // The canvas sits 4 in from the frame's corner unless the frame is held at a minimum. In
        // that case the canvas is centred with truncation: a 300-wide canvas in the 550-wide frame
        // gets left (550 - 300) / 2 = 125, and a 549-wide one gets 0.
        EXPECT_EQ(read_control_property(画板_前台, left), c.canvas_left);
        EXPECT_EQ(read_control_property(画板_前台, top), c.canvas_top);
        EXPECT_EQ(read_control_property(外形框1, left), 9);
        EXPECT_EQ(read_control_property(外形框1, top), 44);
        // Outside the minimums the frame is 8 wider and 8 higher than the canvas. The window adds
        // 28 to the frame's width and 84 to its height, so a 728 by 548 frame gives a 756 by 632
        // window.
        EXPECT_EQ(read_control_property(外形框1, width), c.frame_width);
        EXPECT_EQ(read_control_property(外形框1, height), c.frame_height);
        EXPECT_EQ(read_control_property(EditorWindow, width), c.window_width);
        EXPECT_EQ(read_control_property(EditorWindow, height), c.window_height);
        // The window's left is (800 - window width) / 2 and its top is (600 - window height - 30)
        // / 2, both truncated toward zero. A 756 by 632 window gives 22 and -31; the 900-wide
        // shot's 846-wide window gives -23.
        EXPECT_EQ(read_control_property(EditorWindow, left), c.window_left);
        EXPECT_EQ(read_control_property(EditorWindow, top), c.window_top);
        // The two hidden canvases take exactly the visible canvas's geometry and stay invisible.
        for (ControlRef hidden : {画板_中转, 画板_缓存}) {
            EXPECT_EQ(read_control_property(hidden, width), c.canvas_width);
            EXPECT_EQ(read_control_property(hidden, height), c.canvas_height);
            EXPECT_EQ(read_control_property(hidden, left), c.canvas_left);
            EXPECT_EQ(read_control_property(hidden, top), c.canvas_top);
            EXPECT_EQ(read_control_property(hidden, visible), 0);
        }
        EXPECT_EQ(read_control_property(文字框, width), 10);
        EXPECT_EQ(read_control_property(文字框, visible), 0);
        // Clicking 超级按钮3 finishes editing. The picture handed back has the canvas size, so a
        // shrunk shot stays shrunk.
        click(超级按钮3);
    });
    QImage finished = displayed();
    EXPECT_EQ(finished.width(), c.canvas_width);
    EXPECT_EQ(finished.height(), c.canvas_height);
}

// In these cases a width of 760 or more and a height of 510 or more shrink to nine tenths,
// truncated (799 gives 719.1, so 719), while 759 by 509 stays whole. In the 900 by 500 case only
// the width shrinks. A canvas narrower than 550 gets a 550-wide frame with no height minimum. A
// wide canvas as low as 295 gets a 296-high frame.
INSTANTIATE_TEST_SUITE_P(Pictures, EditorLayoutTest,
                         ::testing::Values(
                             // a full-screen shot: shrunk both ways
                             LayoutCase{800, 600, 720, 540, 4, 4, 728, 548, 756, 632, 22, -31},
                             // -30.5 truncates toward zero
                             LayoutCase{799, 599, 719, 539, 4, 4, 727, 547, 755, 631, 22, -30},
                             LayoutCase{760, 510, 684, 459, 4, 4, 692, 467, 720, 551, 40, 9},
                             LayoutCase{759, 509, 759, 509, 4, 4, 767, 517, 795, 601, 2, -15},
                             // narrow: the minimum frame width, never the minimum height
                             LayoutCase{300, 200, 300, 200, 125, 4, 550, 208, 578, 292, 111, 139},
                             LayoutCase{100, 50, 100, 50, 225, 4, 550, 58, 578, 142, 111, 214},
                             LayoutCase{545, 400, 545, 400, 2, 4, 550, 408, 578, 492, 111, 39},
                             LayoutCase{549, 295, 549, 295, 0, 4, 550, 303, 578, 387, 111, 91},
                             // wide enough but low: the minimum frame height
                             LayoutCase{600, 100, 600, 100, 4, 98, 608, 296, 636, 380, 82, 95},
                             LayoutCase{550, 295, 550, 295, 4, 0, 558, 296, 586, 380, 107, 95},
                             // wider than the screen even after the one shrink
                             LayoutCase{900, 500, 810, 500, 4, 4, 818, 508, 846, 592, -23, -11}),
                         numbered_cases);

// Without any capture, editing shows a single message with an empty title, leaves the editor
// unloaded and keeps the main window shown.
TEST_F(EditorTest, WithoutAShotEditingIsRefused) {
    start();
    click(main_window::按钮_编辑);
    ASSERT_EQ(desk.messages.size(), 1u);
    EXPECT_EQ(desk.messages[0].text, "没有截图,不能编辑!");
    EXPECT_EQ(desk.messages[0].title, "");
    EXPECT_FALSE(is_window_loaded(EditorWindow));
    EXPECT_EQ(read_control_property(MainWindow, visible), 1);
}

TEST_F(EditorTest, OpensWithTheMainWindowHiddenAndTheDesignedControls) {
    start_with_shot(patterned_picture(600, 400));
    in_editor([&] {
        EXPECT_EQ(read_control_property(MainWindow, visible), 0);
        EXPECT_EQ(read_control_property(EditorWindow, title), "编辑截图");
        // The two edit boxes open with "3" and "16".
        EXPECT_EQ(read_control_property(编辑框1, content), "3");
        EXPECT_EQ(read_control_property(编辑框2, content), "16");
        for (ControlRef label : {标签1, 标签2, 标签3, 标签4}) {
            EXPECT_EQ(read_control_property(label, background_colour), 0x00C0C0C0);
            EXPECT_EQ(read_control_property(label, text_colour), 0x00FF0000);
        }
        EXPECT_EQ(read_control_property(标签1, caption), "字");
        EXPECT_EQ(read_control_property(标签2, caption), "○");
        EXPECT_EQ(read_control_property(标签4, caption), "□");
        EXPECT_EQ(read_control_property(标签3, caption), "→");
        // The canvas shows the shot itself, pixel for pixel, with nothing drawn on it.
        EXPECT_EQ(canvas_get_picture(画板_前台).image(), shot.image());
    });
}

TEST_F(EditorTest, FinishingHandsTheEditedPictureToThePreviewOnly) {
    // After a capture of a grey screen the preview is replaced by a smaller picture. This shows
    // the editor starts from the preview, not from current_shot, and does not shrink a picture
    // under the thresholds.
    desk.screen = uniform(800, 600, grey);
    start();
    click(main_window::按钮_截取全屏);
    ShotBytes capture = current_shot;
    ShotBytes clipboard = desk.clipboard;
    // a smaller picture, not shrunk in the editor
    write_control_property(截图效果图片框, picture, ShotBytes::from_image(uniform(640, 400, grey)));
    in_editor([&] {
        press_label(标签4);
        drag(10, 10, 100, 80);
        click(超级按钮3);
        EXPECT_FALSE(is_window_loaded(EditorWindow));
    });
    QImage edited = displayed();
    ASSERT_EQ(edited.size(), QSize(640, 400));
    // 标签4 with a drag from (10, 10) to (100, 80) draws an outline. The pixel at x 10, on the left
    // side, is black, while (50, 40) inside keeps the grey.
    EXPECT_EQ(pixel(edited, 10, 40), 0);  // the rectangle's left side, black
    EXPECT_EQ(pixel(edited, 50, 40), grey);
    EXPECT_EQ(read_control_property(MainWindow, visible), 1);
    // Only the preview changes: current_shot, the clipboard and the single clipboard change made
    // by the capture stay as they were.
    EXPECT_EQ(current_shot, capture);
    EXPECT_EQ(desk.clipboard, clipboard);
    EXPECT_EQ(desk.clipboard_changes, 1);

    // Opening again edits the edited picture.
    in_editor([&] {
        EXPECT_EQ(canvas_get_picture(画板_前台).image(), edited);
        click(超级按钮3);
    });
    EXPECT_EQ(displayed(), edited);
}

TEST_F(EditorTest, ClosingWithoutFinishingKeepsTheShot) {
    start_with_shot(uniform(600, 400, grey));
    // Drawing with 标签2 and then closing through the window's close request discards the drawing.
    // The preview keeps the unedited shot and the main window is shown again.
    in_editor([&] {
        press_label(标签2);
        drag(10, 10, 100, 80);
        raise_control_event(EditorWindow, Event::close_requested);
    });
    EXPECT_EQ(read_control_property(截图效果图片框, picture), shot);
    EXPECT_EQ(read_control_property(MainWindow, visible), 1);
}

TEST_F(EditorTest, ScratchFileReceivesTheShotUnchanged) {
    start_with_shot(patterned_picture(600, 400));
    in_editor([] {});
    // Opening the editor alone writes the shot's bytes unchanged to temp.jpg in the fixture's
    // directory.
    EXPECT_EQ(read_file_bytes(desk.directory.filePath("temp.jpg").toStdString()), shot);
}

TEST_F(EditorTest, OpensOnTheShotWhenTheScratchFileCannotBeWritten) {
    // A directory in the scratch file's place: neither writing nor reading it works.
    ASSERT_TRUE(QDir(desk.directory.path()).mkdir("temp.jpg"));
    start_with_shot(patterned_picture(600, 400));
    in_editor([&] {
        // With no usable scratch file the editor falls back on the shot itself. The canvas keeps
        // 600 by 400 and finishing gives back the shot unchanged.
        EXPECT_EQ(read_control_property(画板_前台, width), 600);
        EXPECT_EQ(read_control_property(画板_前台, height), 400);
        click(超级按钮3);
    });
    EXPECT_EQ(displayed(), shot.image());
}

TEST_F(EditorTest, AShrunkCanvasKeepsTheWholeShot) {
    // A red rim around a blue picture: after the shrink the rim still shows on all sides.
    QImage picture = uniform(800, 600, 0x000000FF);
    QImage inner = uniform(790, 590, 0x00FF0000);
    for (int y = 0; y < inner.height(); ++y) {
        for (int x = 0; x < inner.width(); ++x) {
            picture.setPixel(x + 5, y + 5, inner.pixel(x, y));
        }
    }
    start_with_shot(picture);
    in_editor([] { click(超级按钮3); });
    QImage finished = displayed();
    ASSERT_EQ(finished.size(), QSize(720, 540));
    auto red = [&](int x, int y) { return QColor(finished.pixel(x, y)).red(); };
    auto blue = [&](int x, int y) { return QColor(finished.pixel(x, y)).blue(); };
    // The 800 by 600 shot shrinks to 720 by 540, which turns the 5-pixel rim into about 4.5
    // pixels. Points one pixel in from each edge must still show the rim colour, so the whole
    // picture is scaled rather than cut. The colour bounds leave room for blending.
    for (QPoint p : {QPoint(1, 270), QPoint(718, 270), QPoint(360, 1), QPoint(360, 538)}) {
        EXPECT_GT(red(p.x(), p.y()), 200) << p.x() << "," << p.y();
        EXPECT_LT(blue(p.x(), p.y()), 60) << p.x() << "," << p.y();
    }
    // The centre lies far from any edge, so it keeps the inner colour exactly.
    EXPECT_EQ(pixel(finished, 360, 270), 0x00FF0000);
}
