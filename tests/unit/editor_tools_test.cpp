#include <QMouseEvent>
#include <QWindow>

#include "editor_fixture.h"

// A 600 x 400 grey shot: the canvas is 600 x 400 at (4, 4) in the frame at (9, 44).
class EditorToolsTest : public EditorTest {
   protected:
    void SetUp() override {
        EditorTest::SetUp();
        start_with_shot(uniform(600, 400, grey));
    }
    static constexpr int red = 0x000000FF;
};

TEST_F(EditorToolsTest, ChoosingAToolMarksItsLabelOnly) {
    in_editor([] {
        const ControlRef labels[] = {标签1, 标签2, 标签4, 标签3};
        const char* tools[] = {"文字", "圆框", "方框", "箭头"};
        for (int chosen = 0; chosen < 4; ++chosen) {
            press_label(labels[chosen]);
            EXPECT_EQ(editor_tool, tools[chosen]);
            for (int i = 0; i < 4; ++i) {
                EXPECT_EQ(read_control_property(labels[i], background_colour),
                          i == chosen ? 0x0000FFFF : 0x00C0C0C0)
                    << tools[chosen] << " chosen, label " << i;
            }
        }
    });
}

TEST_F(EditorToolsTest, RectangleAndArrowEndUpInTheFinishedPicture) {
    in_editor([&] {
        choose_colour(red);
        press_label(标签4);
        press(50, 60);
        move(150, 120);  // an earlier frame, which must leave no trace
        move(200, 160);
        release(200, 160);

        press_label(标签3);
        press(250, 200);
        move(300, 260);
        move(350, 200);
        release(350, 200);
        click(超级按钮3);
    });
    QImage picture = displayed();
    ASSERT_EQ(picture.size(), QSize(600, 400));
    // the rectangle's four sides, 3 pixels wide, and its untouched inside
    for (QPoint p : {QPoint(50, 100), QPoint(200, 100), QPoint(120, 60), QPoint(120, 160),
                     QPoint(49, 100), QPoint(51, 100), QPoint(50, 60), QPoint(200, 160)}) {
        EXPECT_EQ(pixel(picture, p.x(), p.y()), red) << p.x() << "," << p.y();
    }
    for (QPoint p :
         {QPoint(47, 100), QPoint(53, 100), QPoint(120, 100), QPoint(150, 90), QPoint(100, 120)}) {
        EXPECT_EQ(pixel(picture, p.x(), p.y()), grey) << p.x() << "," << p.y();
    }
    // the arrow's shaft and its head (tip 350,200; corners 341,205 and 341,195)
    for (QPoint p : {QPoint(300, 200), QPoint(345, 200), QPoint(343, 198), QPoint(343, 202)}) {
        EXPECT_EQ(pixel(picture, p.x(), p.y()), red) << p.x() << "," << p.y();
    }
    for (QPoint p : {QPoint(300, 203), QPoint(356, 200), QPoint(335, 210), QPoint(275, 230)}) {
        EXPECT_EQ(pixel(picture, p.x(), p.y()), grey) << p.x() << "," << p.y();
    }
}

TEST_F(EditorToolsTest, EachPreviewFrameStartsFromThePictureAtThePress) {
    in_editor([&] {
        press_label(标签2);
        drag(20, 20, 80, 60);  // an ellipse already in the picture
        QImage before_press = front();
        press(300, 300);
        EXPECT_EQ(front(), before_press);  // a press draws nothing
        move(400, 350);
        move(350, 320);
        QImage frame = front();
        // The first frame's ellipse reached x = 400; the second ends at 350.
        EXPECT_EQ(pixel(frame, 400, 325), grey);
        EXPECT_NE(pixel(frame, 350, 310), grey);
        // The earlier ellipse stays; the relay holds the frame the front canvas shows.
        EXPECT_NE(pixel(frame, 20, 40), grey);
        EXPECT_EQ(canvas_get_picture(画板_中转).image(), frame);
        EXPECT_EQ(canvas_get_picture(画板_缓存).image(), before_press);
        // The release point does not count.
        release(500, 390);
        EXPECT_EQ(front(), frame);
        EXPECT_EQ(editor_dragging, 0);
        move(450, 380);
        EXPECT_EQ(front(), frame);
    });
}

TEST_F(EditorToolsTest, WithoutAShapeToolTheMouseChangesNothing) {
    in_editor([&] {
        QImage before = front();
        drag(10, 10, 200, 200);  // no tool chosen yet
        EXPECT_EQ(editor_dragging, 0);
        press_label(标签1);
        drag(10, 10, 200, 200);  // the text tool only places its box
        EXPECT_EQ(editor_dragging, 0);
        press_label(标签4);
        press(10, 10);
        release(10, 10);  // a press and a release with no move between
        EXPECT_EQ(front(), before);
        click(超级按钮3);
    });
    EXPECT_EQ(displayed(), shot.image());
}

TEST_F(EditorToolsTest, ChosenToolOutlivesTheWindowWhileNoLabelShowsIt) {
    in_editor([] {
        press_label(标签4);
        raise_control_event(EditorWindow, Event::close_requested);
    });
    in_editor([] {
        for (ControlRef label : {标签1, 标签2, 标签3, 标签4}) {
            EXPECT_EQ(read_control_property(label, background_colour), 0x00C0C0C0);
        }
        drag(50, 50, 150, 100);
        click(超级按钮3);
    });
    EXPECT_EQ(pixel(displayed(), 50, 75), 0);  // a black rectangle's side
}

TEST_F(EditorToolsTest, ADragLeftOnIsOverWhenTheEditorOpensAgain) {
    editor_tool = "方框";
    editor_dragging = 1;  // a release that never arrived
    editor_anchor_x = 10;
    editor_anchor_y = 10;
    in_editor([] {
        EXPECT_EQ(editor_dragging, 0);
        move(100, 100);
        click(超级按钮3);
    });
    EXPECT_EQ(displayed(), shot.image());
}

TEST_F(EditorToolsTest, ADragEndsAtTheReleaseOutsideTheCanvas) {
    in_editor([&] {
        press_label(标签4);
        QWidget* canvas = widget_of(画板_前台);
        QWindow* window = canvas->window()->windowHandle();
        ASSERT_NE(window, nullptr);
        // Through the window, as the platform delivers them: the press lands on the canvas,
        // the rest happens beyond the window's right edge.
        auto send = [&](QEvent::Type type, QPoint canvas_point, Qt::MouseButtons buttons) {
            QPointF local = canvas->mapTo(canvas->window(), canvas_point);
            QMouseEvent event(type, local, local, window->mapToGlobal(local), Qt::LeftButton,
                              buttons, Qt::NoModifier);
            QCoreApplication::sendEvent(window, &event);
        };
        send(QEvent::MouseButtonPress, QPoint(500, 100), Qt::LeftButton);
        EXPECT_EQ(editor_dragging, 1);
        send(QEvent::MouseMove, QPoint(700, 300), Qt::LeftButton);
        send(QEvent::MouseButtonRelease, QPoint(700, 300), Qt::NoButton);
        EXPECT_EQ(editor_dragging, 0);
        QImage after = front();
        // The rectangle runs to the pointer beyond the edge: its top side reaches the edge.
        EXPECT_EQ(pixel(after, 599, 100), 0);
        EXPECT_EQ(pixel(after, 500, 300), 0);
        send(QEvent::MouseMove, QPoint(300, 200), Qt::NoButton);
        EXPECT_EQ(front(), after);
    });
}

TEST_F(EditorToolsTest, LineWidthBoxNeverStaysBelowOne) {
    in_editor([] {
        const std::pair<const char*, const char*> cases[] = {
            {"", "1"}, {"0", "1"}, {"-5", "1"}, {"abc", "1"}, {"7", "7"}, {"120", "120"}};
        for (auto [typed, kept] : cases) {
            write_control_property(编辑框1, content, typed);
            EXPECT_EQ(read_control_property(编辑框1, content), kept) << typed;
        }
    });
}

TEST_F(EditorToolsTest, WidthAndColourApplyFromTheNextFrame) {
    in_editor([&] {
        press_label(标签4);
        press(100, 100);
        move(300, 300);
        write_control_property(编辑框1, content, "9");
        choose_colour(red);
        QImage unchanged = front();
        EXPECT_EQ(pixel(unchanged, 100, 200), 0);
        EXPECT_EQ(pixel(unchanged, 104, 200), grey);
        move(300, 301);
        QImage wider = front();
        EXPECT_EQ(pixel(wider, 100, 200), red);
        EXPECT_EQ(pixel(wider, 104, 200), red);
        EXPECT_EQ(pixel(wider, 106, 200), grey);
        release(300, 301);
    });
}

// Frames whose shape has no height or no width fold the pen back on itself at both ends,
// where a mitred corner reaches out farthest; whatever a frame paints must be gone in the
// next one and in the finished picture.
TEST_F(EditorToolsTest, EveryPreviewFrameIsTheShapeDrawnFreshOverThePictureAtThePress) {
    in_editor([&] {
        choose_colour(red);
        drag_shapes_around(300, 200);
        QImage last = front();
        click(超级按钮3);
        EXPECT_EQ(displayed(), last);
    });
}

// The line-width box takes any digits. Every frame is the shape drawn once, and from a
// width of 1000 on a rectangle or an arrow dragged from (100, 100) covers the whole
// 600 x 400 canvas, each pixel fully, so the frame is the chosen colour throughout,
// however wide the pen, unless the pointer is back on the press point. (Qt strokes an
// ellipse much wider than itself with a hole where its inner edge turns inside out, so an
// ellipse is compared with the fresh drawing only.) The sanitizer build checks that no
// step overflows on the way.
TEST_F(EditorToolsTest, AnyWidthTheBoxHoldsPaintsADefinedFrame) {
    in_editor([&] {
        choose_colour(red);
        QImage all_red = uniform(600, 400, red);
        const std::pair<ControlRef, const char*> tools[] = {
            {标签2, "圆框"}, {标签4, "方框"}, {标签3, "箭头"}};
        for (auto [label, tool] : tools) {
            press_label(label);
            for (const char* width :
                 {"1000", "65535", "65537", "1000000", "2147483647", "99999999999"}) {
                write_control_property(编辑框1, content, width);
                QImage at_press = front();
                press(100, 100);
                for (QPoint p : {QPoint(300, 250), QPoint(300, 100), QPoint(100, 250),
                                 QPoint(100, 100), QPoint(-5000, 9000)}) {
                    move(p.x(), p.y());
                    QImage frame = front();
                    ASSERT_EQ(difference(frame, drawn_fresh(at_press, tool, p.x(), p.y())), "")
                        << tool << " width " << width << " to " << p.x() << "," << p.y();
                    if (std::string_view(tool) != "圆框" && p != QPoint(100, 100)) {
                        ASSERT_EQ(difference(frame, all_red), "")
                            << tool << " width " << width << " to " << p.x() << "," << p.y();
                    }
                }
                release(0, 0);
            }
        }
    });
}
