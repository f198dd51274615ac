#pragma once
// The Qt side of the runtime shared by its files: the control base, how controls look,
// and the canvas widget. Internal to the runtime.

#include <QFrame>
#include <QImage>
#include <QLabel>
#include <QPalette>
#include <QRegion>
#include <QWidget>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/runtime/descriptions.h"
#include "platform/runtime/pixel_units.h"

struct LoadedWindow;

QColor to_qcolor(int colour);
int from_qcolor(const QColor& colour);

// How a control looks, from its description's values and its properties.
using KeptValues = std::map<std::string, Value, std::less<>>;
void apply_cursor(QWidget* widget, Cursor cursor);
void apply_background(QWidget* widget, int colour);
void apply_text_colour(QWidget* widget, int colour, QPalette::ColorRole role);
QFont to_qfont(const Font& font);
// The font and its members as properties; false for any other name.
bool font_get(const KeptValues& kept, QWidget* widget, std::string_view name, Value& out);
bool font_set(KeptValues& kept, QWidget* widget, std::string_view name, const Value& value);

// Calls the handler bound to the event, if one is; false if none is.
bool raise_from(const std::vector<EventBinding>& bindings, Event event, int a, int b, int c);

// One control of a loaded window: the properties it keeps and, for visible kinds, its
// widget.
class ControlImpl {
   public:
    ControlImpl(LoadedWindow* window, const ControlDescription& description);
    // A control is its widget's one owner (through the widget's parent): never copied.
    ControlImpl(const ControlImpl&) = delete;
    ControlImpl& operator=(const ControlImpl&) = delete;
    virtual ~ControlImpl() = default;
    virtual QWidget* widget() { return nullptr; }
    // Kind-specific properties; false lets the generic ones answer.
    virtual bool get(std::string_view name, Value& out);
    virtual bool set(std::string_view name, const Value& value);

    Value read(std::string_view name);
    void write(std::string_view name, const Value& value);
    void write_value(std::string_view name, const Value& value);
    void raise(Event event, int a = 0, int b = 0, int c = 0);
    // A mouse event at a position on the widget, in the control's own pixels.
    void raise_mouse(Event event, const QPointF& position, int key_state);

    // Device pixels per logical pixel where the control is shown.
    double ratio();
    // In a window that shows the screen pixel for pixel (WindowDescription::
    // screen_pixels): the control's place in device pixels, relative to the window, and
    // where that place starts inside its widget, which covers it in logical pixels.
    bool in_screen_pixels() const;
    void place(const QRect& device);
    // A mouse position on the widget in the control's own pixels.
    QPoint point_of(const QPointF& position);
    QRect device_geometry;
    QPoint device_offset;

    LoadedWindow* window;
    const ControlDescription& description;
    // Values of the kind's own properties that no widget holds.
    KeptValues kept;
};

std::unique_ptr<ControlImpl> make_control(LoadedWindow* w, const ControlDescription& d,
                                          QWidget* parent);

// The picture a canvas shows: the background at (0, 0) with the drawing over it. Only
// the area drawn on since the last clear differs from the background, so clearing and
// repainting touch that area alone.
//
// Every change of the pixels is logged as a region. A whole copy from a canvas that this
// one was copied from before moves only what either canvas has changed since, and
// repaints only that; the first copy shares the pixels until one side changes them.
class CanvasWidget : public QWidget {
   public:
    CanvasWidget(ControlImpl* control, QWidget* parent);
    void set_background(const QImage& background);
    void resize_surface();
    void clear_drawing();
    QImage& begin_drawing();                  // the surface, sized and ready
    void drawn(const QRegion& area);          // marks an area as changed
    QImage shown();                           // background plus drawing, the canvas's size
    void replace_with(CanvasWidget& source);  // what a whole copy onto it leaves

    // Its own pixels, in which it is drawn on and reports the mouse: the screen's device
    // pixels in a window that shows the screen, else Qt's logical pixels. The surface
    // holds device pixels either way, so that a picture from the screen shows 1:1.
    double unit_scale();  // device pixels per pixel of its own
    QSize device_size();  // of the surface
    QRect device_area(const QRect& own) { return pixel_units::to_device(own, unit_scale()); }
    QPoint device_point(int x, int y) { return device_area(QRect(x, y, 0, 0)).topLeft(); }

    QImage background;
    QImage surface;
    QRegion dirty;  // drawn since the last clear, in canvas pixels
    ControlImpl* control;

   protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

   private:
    struct Change {
        quint64 stamp;
        QRegion area;
    };
    void rebuild_surface();
    void fit_surface();  // a hidden canvas is never resized by Qt: follow its geometry
    QRegion changes_since(quint64 stamp) const;

    QImage shown_base_;  // the background as the canvas shows it
    quint64 id_;
    quint64 stamp_ = 0;        // of the latest change
    quint64 known_since_ = 0;  // every change after this stamp is in changes_
    std::vector<Change> changes_;
    // The surface equals the surface of canvas `copy_source_` as it was at
    // `copy_source_stamp_`, except where this canvas changed after `copy_own_stamp_`.
    quint64 copy_source_ = 0;
    quint64 copy_source_stamp_ = 0;
    quint64 copy_own_stamp_ = 0;
};

CanvasWidget* canvas_widget(ControlRef canvas);
// The window that a dialog belongs to, and stays above: the modal window the user is in,
// else the active window, else the first window of the program on the screen.
QWidget* window_for_dialogs();
ControlImpl* find_control(ControlRef control);
