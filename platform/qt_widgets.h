#pragma once
// The Qt side of the runtime: one class per control kind. Internal to platform/.

#include <QFrame>
#include <QImage>
#include <QLabel>
#include <QWidget>
#include <map>
#include <memory>
#include <string>

#include "platform/descriptions.h"

struct LoadedWindow;

QColor to_qcolor(int colour);
int from_qcolor(const QColor& colour);

// One control of a loaded window: the properties it keeps and, for visible kinds, its
// widget.
class ControlImpl {
   public:
    ControlImpl(LoadedWindow* window, const ControlDescription& description);
    virtual ~ControlImpl() = default;
    virtual QWidget* widget() { return nullptr; }
    // Kind-specific properties; false lets the generic ones answer.
    virtual bool get(std::string_view name, Value& out);
    virtual bool set(std::string_view name, const Value& value);

    Value read(std::string_view name);
    void write(std::string_view name, const Value& value);
    void write_value(std::string_view name, const Value& value);
    void raise(Event event, int a = 0, int b = 0, int c = 0);
    ControlRef ref() const;

    LoadedWindow* window;
    const ControlDescription& description;
    std::map<std::string, Value, std::less<>> kept;
};

// The picture a canvas shows: the background at (0, 0) with the drawing over it. Only
// the area drawn on since the last clear differs from the background, so clearing and
// repainting touch that area alone.
class CanvasWidget : public QWidget {
   public:
    CanvasWidget(ControlImpl* control, QWidget* parent);
    void set_background(const QImage& background);
    void resize_surface();
    void clear_drawing();
    QImage& begin_drawing();                   // the surface, sized and ready
    void drawn(const QRect& area);             // marks an area as changed
    QImage shown() const;                      // background plus drawing, the canvas's size
    void replace_with(const QImage& picture);  // what a whole copy onto it leaves

    QImage background;
    QImage surface;
    QRect dirty;  // drawn since the last clear, in canvas pixels
    ControlImpl* control;

   protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

   private:
    void rebuild_surface();
    QImage shown_base_;  // the background as the canvas shows it
};

CanvasWidget* canvas_widget(ControlRef canvas);
ControlImpl* find_control(ControlRef control);
