#include <QAbstractButton>
#include <QApplication>
#include <functional>

#include "support/app_fixture.h"
#include "support/case_names.h"

using namespace options_window;

// The options window is modal: the test works inside it, and closes it afterwards.
class OptionsWindowTest : public AppTest {
   protected:
    static void open_with(std::function<void()> steps) {
        queue_inside_modal(std::move(steps), [] { destroy_window(OptionsWindow); });
        click(main_window::按钮_设置);
    }
};

struct ShownCase {
    const char* hide;
    const char* sound;
    int hide_ticked;
    int sound_ticked;
};

class OptionsShownTest : public OptionsWindowTest,
                         public ::testing::WithParamInterface<ShownCase> {};

TEST_P(OptionsShownTest, BoxesShowTheFileTickedUnlessExactlyFalse) {
    const ShownCase& c = GetParam();
    if (c.hide != nullptr) {
        write_settings(c.hide, c.sound);
    }
    start();
    open_with([&] {
        EXPECT_EQ(read_control_property(OptionsWindow, title), "选项设置");
        EXPECT_EQ(read_control_property(选择框1, checked), c.hide_ticked);
        EXPECT_EQ(read_control_property(选择框2, checked), c.sound_ticked);
    });
    EXPECT_FALSE(is_window_loaded(OptionsWindow));
    // Opening never creates the file.
    EXPECT_EQ(settings_file_exists(), c.hide != nullptr);
}

INSTANTIATE_TEST_SUITE_P(FileValues, OptionsShownTest,
                         ::testing::Values(ShownCase{nullptr, nullptr, 1, 1},
                                           ShownCase{"真", "真", 1, 1}, ShownCase{"假", "假", 0, 0},
                                           ShownCase{"no", "0", 1, 1}, ShownCase{"假", "", 0, 1}),
                         numbered_cases);

TEST_F(OptionsWindowTest, EachClickWritesItsOwnItemAtOnce) {
    start();
    open_with([&] {
        click(选择框1);  // the runtime toggles before raising; do the same here
    });
    // A raised click without a toggle writes the box's state as it stands: ticked.
    EXPECT_EQ(read_hide_while_capturing(), "真");
    EXPECT_EQ(read_play_capture_sound(), "");

    open_with([&] {
        auto* box = widget_of(选择框2);
        ASSERT_NE(box, nullptr);
        static_cast<QAbstractButton*>(box)->click();  // a real click: unticks and writes
        EXPECT_EQ(read_play_capture_sound(), "假");
        static_cast<QAbstractButton*>(box)->click();
        static_cast<QAbstractButton*>(box)->click();
    });
    EXPECT_EQ(read_play_capture_sound(), "假");
    EXPECT_EQ(read_hide_while_capturing(), "真");

    // Reopening shows what the file now holds.
    open_with([&] {
        EXPECT_EQ(read_control_property(选择框1, checked), 1);
        EXPECT_EQ(read_control_property(选择框2, checked), 0);
    });
}

TEST_F(OptionsWindowTest, OtherTextStaysUntilItsBoxIsClicked) {
    write_settings("maybe", "maybe");
    start();
    open_with([&] {
        auto* box = static_cast<QAbstractButton*>(widget_of(选择框1));
        box->click();  // ticked -> unticked
        box->click();  // -> ticked
    });
    EXPECT_EQ(read_hide_while_capturing(), "真");
    EXPECT_EQ(read_play_capture_sound(), "maybe");
}
