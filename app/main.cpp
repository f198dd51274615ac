// The start sequence: globals, the exit routine, the main window and the message loop.

#include <QApplication>
#include <csignal>

#include "platform/runtime/commands.h"
#include "platform/runtime/runtime.h"
#include "platform/services/files.h"
#include "platform/services/qt_texts.h"
#include "platform/x11/x11_desktop.h"
#include "state/shared_state.h"
#include "windows/window_refs.h"

int main(int argc, char** argv) {
    // Under a file-size limit a write past it then fails, and a save says so, instead of
    // ending the program with the shot lost. The sound server's client library alone
    // sizes a 64 MB shared-memory file at the first capture sound.
    std::signal(SIGXFSZ, SIG_IGN);
    // Never deleted: the program ends only through end_process, which leaves at once.
    auto* app = new QApplication(argc, argv);
    app->setQuitOnLastWindowClosed(false);
    use_utf8_character_set();
    // Without Qt's Chinese texts installed its English ones show, and the program works on.
    static_cast<void>(use_chinese_qt_texts());
    std::unique_ptr<Desktop> x11 = make_x11_desktop();
    use_desktop(x11.get());

    capture_sound = load_resource_bytes(":/capture_sound.wav");
    register_exit_routine(release_globals);
    load_start_window(MainWindow);
    return run_message_loop();
}
