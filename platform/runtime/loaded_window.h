#pragma once
// A loaded window: its system window, its controls and the properties the window itself
// has. Internal to the runtime.

#include <QEventLoop>
#include <QWidget>
#include <map>
#include <memory>
#include <string>

#include "platform/runtime/qt_widgets.h"

class RuntimeWindow;

struct LoadedWindow {
    const WindowDescription* description = nullptr;
    RuntimeWindow* widget = nullptr;
    std::map<std::string, std::unique_ptr<ControlImpl>, std::less<>> controls;
    QEventLoop* modal_loop = nullptr;
    // Outer geometry as the handlers set it; the client area follows from the frame.
    QRect outer;
    bool always_on_top = false;
    // The colour key of a layered window; only its controls of another colour show.
    bool keyed = false;
    int colour_key = 0;
    bool mask_pending = false;
};

class RuntimeWindow : public QWidget {
   public:
    explicit RuntimeWindow(LoadedWindow* window) : window_(window) {}
    // Keeps the outer size as set once the window manager has told its frame.
    void fit_frame();
    void apply_outer();

   protected:
    void closeEvent(QCloseEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    // Releases that the control under the press let pass, and releases on the window.
    void mouseReleaseEvent(QMouseEvent* event) override;
    void showEvent(QShowEvent* event) override;

   private:
    LoadedWindow* window_;
    QMargins margins_;
};

using LoadedWindows = std::map<std::string, std::unique_ptr<LoadedWindow>, std::less<>>;
LoadedWindows& loaded_windows();
LoadedWindow* find_window(const char* name);

Value window_get(LoadedWindow* w, std::string_view name);
void window_set(LoadedWindow* w, std::string_view name, const Value& value);
void set_visible(LoadedWindow* w, bool visible);
// Raises the window's close request, which is never refused: the window is destroyed
// after its handler unless the handler did so itself.
void request_close(LoadedWindow* w);
void apply_colour_key_mask(LoadedWindow* w);
// The mask once the running handler has returned.
void update_colour_key_mask(LoadedWindow* w);
// Hides a system window and tells the desktop, which forgets what it knew of it.
void hide_window(QWidget* widget);
