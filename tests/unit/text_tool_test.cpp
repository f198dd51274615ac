#include <QFontMetrics>
#include <QInputMethodEvent>
#include <QScreen>

#include "editor_fixture.h"

// A 600 x 400 white shot: the canvas is at (4, 4) in the frame at (9, 44).
class TextToolTest : public EditorTest {
   protected:
    static constexpr int white = 0x00FFFFFF;
    static constexpr int blue = 0x00FF0000;
    static constexpr const char* face = "Noto Sans CJK SC";

    void SetUp() override {
        EditorTest::SetUp();
        start_with_shot(uniform(600, 400, white));
    }
    static void type(const char* text) { write_control_property(文字框, content, text); }
    static void enter() { raise_control_event(文字框, Event::key_down, 13, 0); }
    // The box's text width as Qt measures it in the given face and size.
    static int text_width(const char* text, int size) {
        QFont font(face);
        font.setPointSize(size);
        return QFontMetrics(font).horizontalAdvance(QString::fromUtf8(text));
    }
    // The smallest rectangle around every pixel that is not white.
    static QRect inked(const QImage& image) {
        QRect area;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                if (pixel(image, x, y) != white) {
                    area |= QRect(x, y, 1, 1);
                }
            }
        }
        return area;
    }
    // An input method's event at the box: the text being composed, and what it commits.
    static void compose(const char* preedit, const char* commit = "") {
        QInputMethodEvent event(QString::fromUtf8(preedit), {});
        event.setCommitString(QString::fromUtf8(commit));
        QCoreApplication::sendEvent(widget_of(文字框), &event);
    }
    // What the canvas shows on the screen: its part of the window's backing store.
    static QImage canvas_on_screen() {
        QCoreApplication::sendPostedEvents();
        QApplication::processEvents();
        QWidget* canvas = widget_of(画板_前台);
        QWidget* window = canvas->window();
        QPoint at = canvas->mapTo(window, QPoint(0, 0));
        QPixmap shown = window->screen()->grabWindow(window->winId(), at.x(), at.y(),
                                                     canvas->width(), canvas->height());
        return shown.toImage().convertToFormat(QImage::Format_RGB32);
    }
    // The text tool chosen with the tool bar set to the face, size 24 and blue.
    void choose_text_tool() {
        write_control_property(高级字体选择框1, chosen_font_name, face);
        write_control_property(编辑框2, content, "24");
        choose_colour(blue);
        press_label(标签1);
    }
};

TEST_F(TextToolTest, ChoosingTheToolGivesTheBoxTheToolBarsLook) {
    in_editor([&] {
        choose_text_tool();
        EXPECT_EQ(read_control_property(文字框, font_face_name), face);
        EXPECT_EQ(read_control_property(文字框, font_size), 24);
        EXPECT_EQ(read_control_property(文字框, text_colour), blue);
        EXPECT_EQ(read_control_property(文字框, visible), 0);
    });
}

TEST_F(TextToolTest, BoxOpensAtTheClickWidensWithItsTextAndEnterWritesItThere) {
    in_editor([&] {
        choose_text_tool();
        press(100, 50);
        EXPECT_EQ(read_control_property(文字框, visible), 1);
        EXPECT_EQ(read_control_property(文字框, left), 113);
        EXPECT_EQ(read_control_property(文字框, top), 98);
        EXPECT_EQ(read_control_property(文字框, width), 10);
        type("中");
        EXPECT_EQ(read_control_property(文字框, width), text_width("中", 24) + 20);
        type("中文 text");
        EXPECT_EQ(read_control_property(文字框, width), text_width("中文 text", 24) + 20);
        EXPECT_EQ(front(), shot.image());  // nothing written before Enter

        enter();
        EXPECT_EQ(read_control_property(文字框, visible), 0);
        EXPECT_EQ(read_control_property(文字框, content), "");
        EXPECT_EQ(read_control_property(文字框, width), 32);
        EXPECT_EQ(read_control_property(画板_前台, font_size), 24);
        EXPECT_EQ(read_control_property(画板_前台, font_face_name), face);
        EXPECT_EQ(read_control_property(画板_前台, text_colour), blue);

        QImage written = front();
        QRect ink = inked(written);
        // The glyphs start at the clicked point and span the measured width.
        EXPECT_GE(ink.left(), 100);
        EXPECT_LE(ink.left(), 104);
        EXPECT_GE(ink.top(), 50);
        EXPECT_LE(ink.top(), 62);
        EXPECT_NEAR(ink.right(), 100 + text_width("中文 text", 24), 4);
        EXPECT_LE(ink.bottom(), 50 + QFontMetrics(QFont(face, 24)).height());
        // Blue glyphs: every inked pixel is blue blended with the white shot.
        int solid = 0;
        for (int y = ink.top(); y <= ink.bottom(); ++y) {
            for (int x = ink.left(); x <= ink.right(); ++x) {
                QColor c(written.pixel(x, y));
                EXPECT_GE(c.blue(), 250) << x << "," << y;
                EXPECT_NEAR(c.red(), c.green(), 2) << x << "," << y;
                solid += pixel(written, x, y) == blue ? 1 : 0;
            }
        }
        EXPECT_GT(solid, 50);
        click(超级按钮3);
    });
    EXPECT_NE(displayed(), shot.image());
}

TEST_F(TextToolTest, EnterOnAnEmptyBoxDrawsNothingAndPutsTheBoxAway) {
    in_editor([&] {
        choose_text_tool();
        press(200, 100);
        enter();
        EXPECT_EQ(read_control_property(文字框, visible), 0);
        EXPECT_EQ(read_control_property(文字框, content), "");
        EXPECT_EQ(read_control_property(文字框, width), 32);
        EXPECT_EQ(read_control_property(画板_前台, font_size), 24);
        EXPECT_EQ(front(), shot.image());
        // The next placement keeps the width until the first keystroke.
        press(10, 10);
        EXPECT_EQ(read_control_property(文字框, width), 32);
        raise_control_event(文字框, Event::key_down, 27, 0);  // Escape does nothing
        EXPECT_EQ(read_control_property(文字框, visible), 1);
    });
}

TEST_F(TextToolTest, UnconfirmedTextNeverReachesThePicture) {
    in_editor([&] {
        choose_text_tool();
        press(100, 50);
        type("abc");
        press(300, 200);  // moves the box, text and all
        EXPECT_EQ(read_control_property(文字框, left), 313);
        EXPECT_EQ(read_control_property(文字框, top), 248);
        EXPECT_EQ(read_control_property(文字框, content), "abc");

        press_label(标签2);  // a shape tool drops the text
        EXPECT_EQ(read_control_property(文字框, visible), 0);
        EXPECT_EQ(read_control_property(文字框, content), "");
        press_label(标签1);
        press(100, 50);
        type("never confirmed");
        click(超级按钮3);
    });
    EXPECT_EQ(displayed(), shot.image());
}

TEST_F(TextToolTest, ToolBarChangesReachTheBoxAtOnceAndItsWidthAtTheNextKeystroke) {
    in_editor([&] {
        choose_text_tool();
        press(100, 50);
        type("ab");
        int before = read_control_property(文字框, width);
        write_control_property(编辑框2, content, "3");
        EXPECT_EQ(read_control_property(文字框, font_size), 3);
        write_control_property(编辑框2, content, "36");
        EXPECT_EQ(read_control_property(文字框, font_size), 36);
        EXPECT_EQ(read_control_property(文字框, width), before);
        type("abc");
        EXPECT_EQ(read_control_property(文字框, width), text_width("abc", 36) + 20);
        write_control_property(编辑框2, content, "");
        EXPECT_EQ(read_control_property(文字框, font_size), 0);
        choose_colour(0x0000FF00);
        EXPECT_EQ(read_control_property(文字框, text_colour), 0x0000FF00);
        write_control_property(高级字体选择框1, chosen_font_name, "DejaVu Sans");
        raise_control_event(高级字体选择框1, Event::font_chosen);
        EXPECT_EQ(read_control_property(文字框, font_face_name), "DejaVu Sans");
    });
}

// Glyphs reach beyond their advance box: the hook of a j to the left and below, the top of
// an f to the right. Written text is shown whole at once, the first text of an opening and
// every later one.
TEST_F(TextToolTest, WrittenTextIsShownWholeAtOnce) {
    in_editor([&] {
        write_control_property(高级字体选择框1, chosen_font_name, "DejaVu Serif");
        write_control_property(编辑框2, content, "100");
        press_label(标签1);
        for (QPoint at : {QPoint(40, 20), QPoint(300, 180), QPoint(150, 100)}) {
            press(at.x(), at.y());
            type("jf");
            enter();
            EXPECT_EQ(difference(canvas_on_screen(), front()), "")
                << "text written at " << at.x() << "," << at.y();
        }
    });
}

// While an input method composes, the box widens with the text being composed as it does
// with typed text, and narrows again when the composition is cancelled; only committed
// text is the box's content and reaches the canvas at Enter.
TEST_F(TextToolTest, BoxWidensWithTheTextAnInputMethodComposes) {
    in_editor([&] {
        choose_text_tool();
        press(100, 50);
        compose("n");
        EXPECT_EQ(read_control_property(文字框, width), text_width("n", 24) + 20);
        compose("nihao");
        EXPECT_EQ(read_control_property(文字框, width), text_width("nihao", 24) + 20);
        EXPECT_EQ(read_control_property(文字框, content), "");
        compose("");  // cancelled
        EXPECT_EQ(read_control_property(文字框, width), 20);

        type("ab");
        compose("ni hao");  // composed at the cursor, after the typed text
        EXPECT_EQ(read_control_property(文字框, width), text_width("abni hao", 24) + 20);
        compose("", "你好");
        EXPECT_EQ(read_control_property(文字框, content), "ab你好");
        EXPECT_EQ(read_control_property(文字框, width), text_width("ab你好", 24) + 20);

        compose("ma");
        enter();  // what is being composed is not written
        EXPECT_EQ(read_control_property(文字框, content), "");
        QRect ink = inked(front());
        EXPECT_NEAR(ink.right(), 100 + text_width("ab你好", 24), 4);
    });
}
