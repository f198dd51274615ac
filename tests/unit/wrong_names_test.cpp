#include <functional>

#include "support/app_fixture.h"

using WrongNameTest = AppTest;
using namespace props;

// A name the descriptions do not hold stops the run at once and says which name it was,
// whether the window is loaded or not: it never reads as 0, and a write to it never
// vanishes.
TEST_F(WrongNameTest, AnUnknownWindowControlOrPropertyStopsAndIsNamed) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    start();
    const ControlRef no_window{nullptr, "NoSuchWindow", ""};
    struct Case {
        const char* what;
        std::function<void()> use;
        const char* message;
    };
    const Case cases[] = {
        {"window never described", [&] { read_control_property(no_window, visible); },
         R"(unknown window: window "NoSuchWindow", control "", property "visible")"},
        {"control not in its window",
         [] { write_control_property(MainWindow.control("按钮_无"), visible, 0); },
         R"(unknown control: window "MainWindow", control "按钮_无", property "visible")"},
        {"control of a window not loaded",
         [] { read_control_property(ZoomWindow.control("图片框9"), picture); },
         R"(unknown control: window "ZoomWindow", control "图片框9")"},
        {"property the kind lacks",
         [] { write_control_property(main_window::截图效果图片框, content, "x"); },
         R"(unknown property: window "MainWindow", control "截图效果图片框", property "content")"},
        {"property a kind without widget lacks",
         [] { read_control_property(main_window::打印机1, width); },
         R"(unknown property: window "MainWindow", control "打印机1", property "width")"},
        {"property a window lacks", [] { write_control_property(MainWindow, checked, 1); },
         R"(unknown property: window "MainWindow", control "", property "checked")"},
        {"event on an unknown control",
         [] { raise_control_event(MainWindow.control("按钮"), Event::clicked); },
         R"(unknown control: window "MainWindow", control "按钮", property "")"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_DEATH(c.use(), c.message);
    }
}

// Right names of a window that is not loaded read as nothing and are no fault.
TEST_F(WrongNameTest, RightNamesOfAWindowNotLoadedReadAsNothing) {
    start();
    ASSERT_FALSE(is_window_loaded(ZoomWindow));
    EXPECT_TRUE(read_control_property(zoom_window::图片框1, picture).empty());
    EXPECT_EQ(read_control_property(ZoomWindow, visible), 0);
    write_control_property(zoom_window::透明标签1, caption, "x");
    EXPECT_FALSE(is_window_loaded(ZoomWindow));
}
