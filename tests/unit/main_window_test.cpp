/*
 * Checks the main window after start(): its title, size, tooltips and control positions. It also
 * covers the single-instance check that load_start_window runs before the window shows, and the
 * exit, close, clear and about commands. desk supplies the process list and the program's file
 * name, and records messages, the clipboard and a log. Ending the program surfaces as a
 * ProcessEnded exception.
 */
#include "support/app_fixture.h"
#include "support/case_names.h"

using namespace main_window;

using MainWindowTest = AppTest;

TEST_F(MainWindowTest, StartUpShowsTheTitledWindowFortyPixelsShorter) {
    start();
    EXPECT_EQ(read_control_property(MainWindow, visible), 1);
    EXPECT_EQ(read_control_property(MainWindow, title), "览影截图工具V5.0");
    EXPECT_EQ(read_control_property(MainWindow, width), 537);
    EXPECT_EQ(read_control_property(MainWindow, height), 432);
    EXPECT_EQ(read_control_property(MainWindow, always_on_top), 0);
    EXPECT_TRUE(read_control_property(截图效果图片框, picture).empty());
    // The input device is running: the window pick listens to it.
    EXPECT_NE(desk.input_motion, nullptr);
    EXPECT_NE(desk.input_button, nullptr);
}

TEST_F(MainWindowTest, EveryToolbarButtonCarriesItsTooltip) {
    start();
    const std::pair<ControlRef, const char*> expected[] = {
        {按钮_退出, "退出程序"},
        {按钮_打印, "打印截图"},
        {按钮_放大, "放大显示截图"},
        {按钮_清除, "清除截图"},
        {按钮_保存, "保存截图为图片文件"},
        {按钮_设置, "设置选项"},
        {按钮_编辑, "给截图添加图示或文字"},
        {按钮_截取窗口, "截取选择的窗口图片"},
        {按钮_截取全屏, "截取电脑全屏图片"},
        {按钮_截取区域, "截取拖动选择区域图片"},
        {按钮_关于, "查看软件信息"},
    };
    for (const auto& [button, text] : expected) {
        // ASSERT leaves the test before the next line could use a null widget. The control name is
        // streamed so a failure says which button it was.
        ASSERT_NE(widget_of(button), nullptr) << button.control;
        EXPECT_EQ(widget_of(button)->toolTip().toStdString(), text) << button.control;
    }
}

TEST_F(MainWindowTest, ButtonsAndPreviewLieWhereDesigned) {
    start();
    struct Expected {
        ControlRef control;
        int left, top, width, height;
    };
    const Expected table[] = {
        {按钮_截取窗口, 9, 16, 32, 48},    {按钮_截取全屏, 53, 16, 32, 48},
        {按钮_截取区域, 97, 16, 32, 48},   {按钮_打印, 322, 16, 32, 48},
        {按钮_设置, 471, 72, 52, 48},      {按钮_退出, 471, 343, 52, 48},
        {截图效果图片框, 8, 72, 456, 320},
    };
    for (const Expected& e : table) {
        EXPECT_EQ(read_control_property(e.control, left), e.left) << e.control.control;
        EXPECT_EQ(read_control_property(e.control, top), e.top) << e.control.control;
        EXPECT_EQ(read_control_property(e.control, width), e.width) << e.control.control;
        EXPECT_EQ(read_control_property(e.control, height), e.height) << e.control.control;
    }
    // The window pick recognises a click on this button by its own system window.
    EXPECT_NE(get_window_handle(按钮_截取窗口), get_window_handle(MainWindow));
}

// One process list: the program's own file name, the running process names in order, and whether
// starting must end the program.
struct InstanceCase {
    const char* own_name;
    std::vector<std::string> listed;
    bool ends;
};

class SingleInstanceTest : public AppTest, public ::testing::WithParamInterface<InstanceCase> {};

TEST_P(SingleInstanceTest, SecondMatchEndsTheProgramBeforeTheWindowShows) {
    const InstanceCase& c = GetParam();
    desk.file_name = c.own_name;
    desk.processes.clear();
    int id = 1;
    for (const std::string& name : c.listed) {
        desk.processes.push_back({id++, name});
    }
    // A start that must end throws ProcessEnded with code 0 out of load_start_window. The window
    // stays hidden and its title differs from the one start-up shows, so the check ran before the
    // window was set up.
    if (c.ends) {
        try {
            load_start_window(MainWindow);
            FAIL() << "the program went on";
        } catch (const ProcessEnded& ended) {
            EXPECT_EQ(ended.code, 0);
        }
        EXPECT_EQ(read_control_property(MainWindow, visible), 0);
        EXPECT_EQ(read_control_property(MainWindow, title), "澄湖截图工具2.0");
    } else {
        load_start_window(MainWindow);
        EXPECT_EQ(read_control_property(MainWindow, visible), 1);
    }
}

// The program ends only when its own name appears at least twice in the list, since one entry is
// itself. Before comparing, every lower-case "exe" in the own name becomes "EXE". So "shot.exe"
// matches "shot.EXE" entries but not its own spelling.
INSTANTIATE_TEST_SUITE_P(
    ProcessLists, SingleInstanceTest,
    ::testing::Values(InstanceCase{"lanying", {"init", "lanying"}, false},
                      InstanceCase{"lanying", {"lanying", "bash", "lanying"}, true},
                      InstanceCase{"lanying", {"lanying", "lanying", "lanying"}, true},
                      // "exe" is compared in capitals, wherever it stands in the name
                      InstanceCase{"shot.exe", {"shot.EXE", "shot.EXE"}, true},
                      InstanceCase{"shot.exe", {"shot.exe", "shot.exe"}, false},
                      InstanceCase{"exeshot.exe", {"EXEshot.EXE", "EXEshot.EXE"}, true},
                      // a name without a lower-case "exe" is compared unchanged
                      InstanceCase{"Shot.Exe", {"Shot.Exe", "Shot.Exe"}, true},
                      InstanceCase{"Shot.Exe", {"Shot.EXE", "Shot.EXE"}, false},
                      // the comparison is exact and case-sensitive
                      InstanceCase{"lanying", {"lanying", "Lanying", "lanying-2"}, false}),
    numbered_cases);

TEST_F(MainWindowTest, ExitAndCloseRequestEndTheProgramWithZero) {
    start();
    EXPECT_THROW(click(按钮_退出), ProcessEnded);
    EXPECT_EQ(desk.log.back(), "end_process 0");
    // The log is cleared so the second check cannot pass on the first command's entry.
    desk.log.clear();
    EXPECT_THROW(raise_control_event(MainWindow, Event::close_requested), ProcessEnded);
    EXPECT_EQ(desk.log.back(), "end_process 0");
}

TEST_F(MainWindowTest, ClearEmptiesThePreviewAndThePickStoreOnly) {
    start();
    click(按钮_截取全屏);
    ShotBytes shot = current_shot;
    ASSERT_FALSE(shot.empty());
    pick_armed = 1;
    write_control_property(编辑框1, content, "12345");
    int clipboard_changes = desk.clipboard_changes;

    // Clearing resets pick_armed and 编辑框1 and empties the preview. current_shot and the clipboard
    // keep the shot, and no clipboard change or message happens.
    click(按钮_清除);
    EXPECT_EQ(pick_armed, 0);
    EXPECT_EQ(read_control_property(编辑框1, content), "");
    EXPECT_TRUE(read_control_property(截图效果图片框, picture).empty());
    EXPECT_EQ(current_shot, shot);
    EXPECT_EQ(desk.clipboard, shot);
    EXPECT_EQ(desk.clipboard_changes, clipboard_changes);
    EXPECT_TRUE(desk.messages.empty());

    click(按钮_清除);  // with no shot: still no message
    EXPECT_TRUE(desk.messages.empty());
}

TEST_F(MainWindowTest, AboutBoxHasTitleAndProductNameBetweenTwentySpaces) {
    start();
    click(按钮_关于);
    ASSERT_EQ(desk.messages.size(), 1u);
    EXPECT_EQ(desk.messages[0].title, "关于本软件");
    // The product name is padded with twenty spaces on each side.
    EXPECT_EQ(desk.messages[0].text, "                    览影截图工具V5.0                    ");
}
