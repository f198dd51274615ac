/*
 * Tests the zoom window that the main window opens from the button bound to on_zoom_click or from
 * a double click on the preview 截图效果图片框. Because the window is modal, each test hands its checks
 * to while_open before the opening click, then checks ran_inside once the click returns, to prove
 * the checks really ran inside the window. start_with_shot gives a test a captured shot to open.
 * The tests then read and write control properties through the fixture and inspect the messages
 * and save dialogs recorded on desk.
 */
#include <QApplication>
#include <QLabel>
#include <QTest>
#include <QWindow>
#include <functional>

#include "support/app_fixture.h"

using namespace zoom_window;

namespace {
// Colour values as text_colour reads them back: a label at rest is red, and it is green only while
// the pointer is well inside it.
constexpr int red = 0x000000FF;
constexpr int green = 0x0000FF00;
}  // namespace

// The zoom window is modal: the test works inside it from a call queued before the click
// that opens it, and closes it afterwards if the steps have not.
class ZoomWindowTest : public AppTest {
   protected:
    // Static, so the queued lambda reaches it without capturing anything. Each while_open call
    // resets it, so a check after the opening click shows whether that window's steps ran at all.
    static inline bool ran_inside = false;
    // Must be called before the click that opens the window, because that click does not return
    // while the window is open. The second lambda is the cleanup that destroys ZoomWindow after
    // the steps.
    static void while_open(std::function<void()> steps) {
        ran_inside = false;
        queue_inside_modal(
            [steps = std::move(steps)] {
                // Set before the steps run, so an ASSERT that returns early from the steps still
                // counts as having run inside.
                ran_inside = true;
                steps();
            },
            [] { destroy_window(ZoomWindow); });
    }
    // Takes a full-screen shot so the zoom window has something to show. Clearing desk.log
    // afterwards leaves only what the test itself causes.
    void start_with_shot() {
        start();
        click(main_window::按钮_截取全屏);
        desk.log.clear();
    }
    static ShotBytes shown_shot() {
        return read_control_property(main_window::截图效果图片框, picture);
    }
    static void double_click_preview() {
        raise_control_event(main_window::截图效果图片框, Event::double_clicked, 10, 10, 0);
    }
};

// Both ways in are tried without a shot. Together they post exactly one message, with an empty
// title. always_on_top stays 1 because no window opened to turn it off.
TEST_F(ZoomWindowTest, WithoutAShotTheButtonTellsAndTheDoubleClickDoesNothing) {
    start();
    write_control_property(MainWindow, always_on_top, 1);
    click(main_window::按钮_放大);
    double_click_preview();
    ASSERT_EQ(desk.messages.size(), 1u);
    EXPECT_EQ(desk.messages[0].text, "没有截图!");
    EXPECT_EQ(desk.messages[0].title, "");
    EXPECT_FALSE(is_window_loaded(ZoomWindow));
    EXPECT_EQ(read_control_property(MainWindow, always_on_top), 1);
}

// Each route opens the window once, with always_on_top set beforehand. Inside, always_on_top has
// been turned off, and it stays off after the window closes.
TEST_F(ZoomWindowTest, OpensBorderlessWithTheShotAsItWasAndLeavesAlwaysOnTopOff) {
    start_with_shot();
    ShotBytes at_opening = shown_shot();
    write_control_property(MainWindow, always_on_top, 1);  // as after a window capture
    for (bool by_double_click : {false, true}) {
        SCOPED_TRACE(by_double_click ? "double click" : "button");
        while_open([&] {
            ASSERT_TRUE(is_window_loaded(ZoomWindow));
            EXPECT_EQ(read_control_property(MainWindow, always_on_top), 0);
            EXPECT_EQ(read_control_property(ZoomWindow, width), 776);
            EXPECT_EQ(read_control_property(ZoomWindow, height), 529);
            QWidget* window = widget_of(图片框1)->window();
            EXPECT_TRUE(window->windowFlags() & Qt::FramelessWindowHint);
            EXPECT_EQ(read_control_property(图片框1, picture), at_opening);
            // Not refreshed while open.
            write_control_property(main_window::截图效果图片框, picture,
                                   ShotBytes::from_image(patterned_picture(40, 30)));
            EXPECT_EQ(read_control_property(图片框1, picture), at_opening);
            // Puts the original shot back so the second round opens on the same picture.
            write_control_property(main_window::截图效果图片框, picture, at_opening);
        });
        if (by_double_click) {
            double_click_preview();
        } else {
            click(main_window::按钮_放大);
        }
        EXPECT_TRUE(ran_inside);
        EXPECT_FALSE(is_window_loaded(ZoomWindow));
        EXPECT_EQ(read_control_property(MainWindow, always_on_top), 0);
    }
    EXPECT_TRUE(desk.messages.empty());
}

// The widget comparison shows that no second window replaced the first. always_on_top staying at 1
// shows that neither handler acted.
TEST_F(ZoomWindowTest, NoSecondWindowOpensWhileOneIsOpen) {
    start_with_shot();
    while_open([&] {
        write_control_property(MainWindow, always_on_top, 1);
        QWidget* first = widget_of(图片框1);
        click(main_window::按钮_放大);
        double_click_preview();
        EXPECT_EQ(widget_of(图片框1), first);
        EXPECT_EQ(read_control_property(MainWindow, always_on_top), 1);
        EXPECT_TRUE(desk.messages.empty());
    });
    click(main_window::按钮_放大);
    EXPECT_TRUE(ran_inside);
}

// Real pointer input, through Qt's delivery with its implicit grab: the release goes to
// the control under the pointer, so "关闭" closes on a release over it wherever the press
// was, and "保存" acts at once on the press.
TEST_F(ZoomWindowTest, CloseActsOnAReleaseOverItAndSaveOnThePress) {
    // Places in the window's client area.
    const QPoint close_label(755, 12);
    const QPoint save_label(709, 12);
    const QPoint picture(400, 250);
    const QPoint top_strip(300, 5);
    const QPoint outside(400, 600);  // below the 529-high window
    struct Case {
        QPoint press, release;
        bool open_after_press, open_after_release;
    };
    // Read across: a release over close shuts the window from any press except one on save, which
    // has already closed it. A press on save closes at once. A release anywhere else, even over
    // save or outside, leaves the window open.
    const Case cases[] = {
        {close_label, close_label, true, false}, {close_label, picture, true, true},
        {picture, close_label, true, false},     {top_strip, close_label, true, false},
        {save_label, close_label, false, false}, {close_label, save_label, true, true},
        {close_label, outside, true, true},      {picture, save_label, true, true},
        {save_label, save_label, false, false},  {save_label, picture, false, false},
    };
    start_with_shot();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "press " << c.press.x() << "," << c.press.y()
                                        << " release " << c.release.x() << "," << c.release.y());
        int dialogs_before = static_cast<int>(desk.save_dialogs.size());
        while_open([&] {
            QWindow* window = widget_of(图片框1)->window()->windowHandle();
            ASSERT_NE(window, nullptr);
            QTest::mousePress(window, Qt::LeftButton, {}, c.press);
            EXPECT_EQ(is_window_loaded(ZoomWindow), c.open_after_press) << "after the press";
            // When the press closed the window there is nothing to release on, so
            // open_after_release goes unchecked.
            if (is_window_loaded(ZoomWindow)) {
                QTest::mouseRelease(window, Qt::LeftButton, {}, c.release);
                EXPECT_EQ(is_window_loaded(ZoomWindow), c.open_after_release)
                    << "after the release";
            }
        });
        click(main_window::按钮_放大);
        EXPECT_TRUE(ran_inside);
        // The dialog count follows the press alone, never the release.
        bool pressed_save = c.press == save_label;
        EXPECT_EQ(static_cast<int>(desk.save_dialogs.size()) - dialogs_before,
                  pressed_save ? 1 : 0);
    }
}

TEST_F(ZoomWindowTest, SaveClosesTheWindowAfterTheDialogWhetherSavedOrCancelled) {
    start_with_shot();
    std::string saved = desk.directory.path().toStdString() + "/zoomed";
    for (bool cancelled : {false, true}) {
        SCOPED_TRACE(cancelled ? "cancelled" : "saved");
        // An empty answer list cancels the dialog; a single answer saves to that path.
        desk.save_answers.clear();
        if (!cancelled) {
            desk.save_answers = {saved};
        }
        while_open([&] {
            raise_control_event(透明标签2, Event::left_button_down, 15, 10, 1);
            EXPECT_FALSE(is_window_loaded(ZoomWindow));
        });
        click(main_window::按钮_放大);
        EXPECT_TRUE(ran_inside);
    }
    // One dialog per round. The saved round wrote the answered path with ".jpg" appended, holding
    // an image 800 wide.
    EXPECT_EQ(desk.save_dialogs.size(), 2u);
    EXPECT_EQ(QImage(QString::fromStdString(saved + ".jpg")).width(), 800);
    EXPECT_TRUE(desk.messages.empty());
}

TEST_F(ZoomWindowTest, LabelsTurnGreenOnlyWellInsideAndWriteTheColourOnlyWhenItChanges) {
    // Positions on a 30 x 20 label, in order, and the colour each leaves.
    struct Move {
        int x, y, colour;
    };
    // On the 30 by 20 label, green needs x from 5 to 25 and y from 5 to 15. So (4, 10) and (26,
    // 10) stay red, (5, 5) and (25, 15) turn green, and the corners and (-3, 10) are red.
    const Move moves[] = {
        {4, 10, red}, {5, 5, green},  {25, 15, green}, {26, 10, red},
        {10, 4, red}, {10, 5, green}, {10, 16, red},   {10, 15, green},
        {0, 0, red},  {29, 19, red},  {-3, 10, red},   {15, 10, green},
    };
    start_with_shot();
    while_open([&] {
        for (auto [label, other] :
             {std::pair{透明标签1, 透明标签2}, std::pair{透明标签2, 透明标签1}}) {
            SCOPED_TRACE(label.control);
            EXPECT_EQ(read_control_property(label, width), 30);
            EXPECT_EQ(read_control_property(label, height), 20);
            EXPECT_EQ(read_control_property(label, text_colour), red);
            for (const Move& m : moves) {
                raise_control_event(label, Event::mouse_moved, m.x, m.y, 0);
                EXPECT_EQ(read_control_property(label, text_colour), m.colour) << m.x << "," << m.y;
            }
            EXPECT_EQ(read_control_property(other, text_colour), red);
            write_control_property(label, text_colour, red);
        }

        // The label's own colour is changed behind the property's back: a write of the
        // colour brings it back, so it shows whether a move wrote anything.
        auto* label = static_cast<QLabel*>(widget_of(透明标签2));
        auto shown_colour = [&] { return label->palette().color(QPalette::WindowText); };
        raise_control_event(透明标签2, Event::mouse_moved, 10, 10, 0);
        QPalette marked = label->palette();
        marked.setColor(QPalette::WindowText, Qt::blue);
        label->setPalette(marked);
        raise_control_event(透明标签2, Event::mouse_moved, 12, 11, 0);  // still green
        EXPECT_EQ(shown_colour(), QColor(Qt::blue)) << "an unchanged colour was written";
        raise_control_event(透明标签2, Event::mouse_moved, 2, 11, 0);  // into the band
        // Leaving the inner area changes the colour, so a write happens and replaces the blue. The
        // written red reads back as QColor(255, 0, 0).
        EXPECT_EQ(shown_colour(), QColor(255, 0, 0));
    });
    click(main_window::按钮_放大);
    EXPECT_TRUE(ran_inside);
}
