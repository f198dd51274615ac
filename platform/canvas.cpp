/*
 * Each canvas control is backed by a widget holding two images. shown_base_ is the background
 * fitted to the widget's size, and surface is what gets drawn on and painted. The drawing routines
 * find the widget through canvas_widget, which first rebuilds the images if the size has changed.
 * They then paint onto surface and report the touched area through drawn, which adds it to dirty
 * and schedules a repaint. clear_drawing restores just the dirty area from shown_base_.
 * Left-button presses, releases and every move are raised as control events with widget
 * coordinates.
 */
#include "platform/canvas.h"

#include <QApplication>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPolygon>

#include "platform/qt_widgets.h"

// Painting is declared opaque because paintEvent covers its whole region from surface. Mouse
// tracking lets moves with no button held raise events too.
CanvasWidget::CanvasWidget(ControlImpl* c, QWidget* parent) : QWidget(parent), control(c) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true);
    setFocusPolicy(Qt::ClickFocus);
}

void CanvasWidget::set_background(const QImage& picture) {
    background = picture;
    rebuild_surface();
}

void CanvasWidget::rebuild_surface() {
    QSize size = this->size();
    // An empty widget size gives a null image. Both images then become null, and the drawing
    // routines skip null surfaces.
    QImage base(size.isEmpty() ? QSize(0, 0) : size, QImage::Format_RGB32);
    if (!base.isNull()) {
        // The default colour falls back to the palette's window colour.
        QColor fill = control->description.background_colour == default_colour
                          ? palette().color(QPalette::Window)
                          : to_qcolor(control->description.background_colour);
        // A background in RGB32 at exactly the widget's size is taken as it is, with no fill.
        if (!background.isNull() && background.size() == size &&
            background.format() == QImage::Format_RGB32) {
            base = background;  // shares the pixels until something is drawn
        } else {
            base.fill(fill);
            if (!background.isNull()) {
                QPainter painter(&base);
                // In display mode 2, a larger picture is stretched into the canvas. For example,
                // 800x600 on a 400x300 canvas becomes 400x300. Otherwise the picture is drawn
                // unscaled at the origin: it is cropped if larger, and fill shows around it if
                // smaller.
                if (control->description.display_mode == 2 &&
                    (background.width() > size.width() || background.height() > size.height())) {
                    // A picture larger than the canvas is fitted whole into it, so what the
                    // canvas gives back keeps the whole shot.
                    painter.setRenderHint(QPainter::SmoothPixmapTransform);
                    painter.drawImage(QRect(QPoint(0, 0), size), background);
                } else {
                    painter.drawImage(0, 0, background);
                }
            }
        }
    }
    // Nothing is drawn yet, so dirty starts empty.
    shown_base_ = base;
    surface = base;
    dirty = QRegion();
    update();
}

void CanvasWidget::resize_surface() {
    rebuild_surface();
}

void CanvasWidget::fit_surface() {
    QSize size = this->size();
    // The rebuild happens only when sizes disagree. For an empty widget, that is only while the
    // surface is not yet null.
    if (size.isEmpty() ? !surface.isNull() : surface.size() != size) {
        rebuild_surface();
    }
}

void CanvasWidget::clear_drawing() {
    if (dirty.isEmpty()) {
        return;
    }
    // Marked areas can reach past the edges, because margins are added around shapes. They are cut
    // to the surface before restoring.
    QRegion area = dirty & QRect(QPoint(0, 0), surface.size());
    if (!area.isEmpty()) {
        QPainter painter(&surface);
        // Source mode copies the base pixels exactly instead of blending them over the drawing.
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        for (const QRect& r : area) {
            painter.drawImage(r.topLeft(), shown_base_, r);
        }
    }
    update(dirty);
    dirty = QRegion();
}

// Callers paint on this image directly and must then report the area through drawn. Without that,
// the area is neither repainted nor restored by clear_drawing.
QImage& CanvasWidget::begin_drawing() {
    return surface;
}

void CanvasWidget::drawn(const QRegion& area) {
    dirty |= area;
    update(area);
}

QImage CanvasWidget::shown() const {
    return surface;
}

void CanvasWidget::replace_with(const QImage& picture) {
    // A picture of the same size replaces the surface. A smaller one covers only its top-left
    // part, and the rest keeps what was there. Either way the whole surface counts as drawn.
    if (picture.size() == surface.size()) {
        surface = picture;
    } else {
        QPainter painter(&surface);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.drawImage(0, 0, picture);
    }
    dirty = QRect(QPoint(0, 0), surface.size());
    update();
}

void CanvasWidget::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    // One clip rectangle at a time keeps Qt on its plain blit: under a clip of several
    // rectangles it fills span by span, handing tall areas to worker threads.
    for (const QRect& r : event->region()) {
        painter.setClipRect(r);
        painter.drawImage(r.topLeft(), surface, r);
    }
}

void CanvasWidget::mousePressEvent(QMouseEvent* e) {
    // Presses and releases raise an event only for the left button. The move event's last argument
    // is 1 while the left button is held.
    if (e->button() == Qt::LeftButton) {
        QPoint p = e->position().toPoint();
        control->raise(Event::left_button_down, p.x(), p.y(), 1);
    }
}

void CanvasWidget::mouseReleaseEvent(QMouseEvent* e) {
    if (e->button() == Qt::LeftButton) {
        QPoint p = e->position().toPoint();
        control->raise(Event::left_button_up, p.x(), p.y(), 0);
    }
}

void CanvasWidget::mouseMoveEvent(QMouseEvent* e) {
    QPoint p = e->position().toPoint();
    control->raise(Event::mouse_moved, p.x(), p.y(), (e->buttons() & Qt::LeftButton) ? 1 : 0);
}

void CanvasWidget::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // A size change rebuilds from the background, so whatever was drawn is lost.
    if (surface.size() != size()) {
        rebuild_surface();
    }
}

CanvasWidget* canvas_widget(ControlRef canvas) {
    ControlImpl* c = find_control(canvas);
    // An unknown or non-canvas control gives null, and every routine below then does nothing.
    if (c == nullptr || c->description.kind != ControlKind::canvas) {
        return nullptr;
    }
    auto* w = static_cast<CanvasWidget*>(c->widget());
    w->fit_surface();
    return w;
}

namespace {

// A property that does not read as an int counts as 0.
int number(ControlImpl* c, const char* name) {
    Value v = c->read(name);
    const int* i = std::get_if<int>(&v);
    return i != nullptr ? *i : 0;
}

// Sets up a painter with the canvas's pen and brush; returns the pen width. The draw
// mode is kept as a property only: in every mode the pen paints its own colour, so a
// rubber band keeps its colour whatever lies under it.
int prepare(QPainter& painter, ControlImpl* c) {
    // Pen widths below 1 are drawn as 1.
    int width = std::max(1, number(c, "pen_width"));
    painter.setRenderHint(QPainter::Antialiasing);
    QPen pen(to_qcolor(number(c, "pen_colour")), width, Qt::SolidLine, Qt::SquareCap,
             Qt::MiterJoin);
    painter.setPen(pen);
    // Only brush type 1 fills, with the brush colour. Every other value leaves shapes unfilled.
    if (number(c, "brush_type") == 1) {
        painter.setBrush(to_qcolor(number(c, "brush_colour")));
    } else {
        painter.setBrush(Qt::NoBrush);
    }
    return width;
}

QRect grown(const QRect& r, int pen) {
    // The margin is pen + 2 on each side. For example, pen 3 grows box (10,10)-(50,40) to
    // (5,5)-(55,45).
    return r.adjusted(-pen - 2, -pen - 2, pen + 2, pen + 2);
}

// `outline_only`: nothing inside the shape's box changes but a band along its edges, so
// only that band is marked, and a large unfilled frame repaints its edges alone.
template <class Draw>
void draw_shape(ControlRef canvas, const QRect& bounds, Draw draw, bool outline_only = false) {
    CanvasWidget* w = canvas_widget(canvas);
    if (w == nullptr || w->surface.isNull()) {
        return;
    }
    QPainter painter(&w->begin_drawing());
    int pen = prepare(painter, w->control);
    draw(painter);
    painter.end();
    QRegion changed = grown(bounds, pen);
    if (outline_only) {
        // The inside shrinks by the same margin: pen 3 on 10..50 leaves 15..45. If the pen is too
        // wide for the box, the inside is invalid and the whole grown box stays marked.
        QRect inside = bounds.adjusted(pen + 2, pen + 2, -pen - 2, -pen - 2);
        if (inside.isValid()) {
            changed -= inside;
        }
    }
    w->drawn(changed);
}

QRect box(int x1, int y1, int x2, int y2) {
    // Corners are sorted, so a drag in any direction gives the same box.
    return QRect(QPoint(std::min(x1, x2), std::min(y1, y2)),
                 QPoint(std::max(x1, x2), std::max(y1, y2)));
}

QFont canvas_font(ControlImpl* c) {
    Value v = c->read("font");
    QFont f = QApplication::font();
    if (const Font* font = std::get_if<Font>(&v)) {
        if (!font->face_name.empty()) {
            f.setFamily(QString::fromStdString(font->face_name));
        }
        if (font->size > 0) {
            f.setPointSize(font->size);
        }
        f.setBold(font->bold);
        f.setItalic(font->italic);
    }
    return f;
}

}  // namespace

void canvas_clear(ControlRef canvas) {
    if (CanvasWidget* w = canvas_widget(canvas)) {
        w->clear_drawing();
    }
}

void canvas_draw_line(ControlRef canvas, int x1, int y1, int x2, int y2) {
    draw_shape(canvas, box(x1, y1, x2, y2), [&](QPainter& p) { p.drawLine(x1, y1, x2, y2); });
}

void canvas_draw_rectangle(ControlRef canvas, int x1, int y1, int x2, int y2) {
    QRect r = box(x1, y1, x2, y2);
    CanvasWidget* w = canvas_widget(canvas);
    // Only an unfilled rectangle marks just its edges. A filled one, and every ellipse, marks the
    // whole grown box.
    bool filled = w != nullptr && number(w->control, "brush_type") == 1;
    draw_shape(
        canvas, r,
        [&](QPainter& p) {
            // The size is the corner-to-corner distance, so the outline runs exactly from one
            // dragged point to the other.
            p.drawRect(QRectF(r.left(), r.top(), r.right() - r.left(), r.bottom() - r.top()));
        },
        !filled);
}

void canvas_draw_ellipse(ControlRef canvas, int x1, int y1, int x2, int y2) {
    QRect r = box(x1, y1, x2, y2);
    draw_shape(canvas, r, [&](QPainter& p) {
        p.drawEllipse(QRectF(r.left(), r.top(), r.right() - r.left(), r.bottom() - r.top()));
    });
}

void canvas_draw_polygon(ControlRef canvas, const int* points, int count) {
    QPolygon polygon;
    for (int i = 0; i < count; ++i) {
        // points holds count x,y pairs, which is 2 * count ints.
        polygon << QPoint(points[2 * i], points[2 * i + 1]);
    }
    draw_shape(canvas, polygon.boundingRect(), [&](QPainter& p) { p.drawPolygon(polygon); });
}

void canvas_write_text_at(ControlRef canvas, int x, int y, const std::string& text) {
    CanvasWidget* w = canvas_widget(canvas);
    if (w == nullptr || w->surface.isNull() || text.empty()) {
        return;
    }
    QFont font = canvas_font(w->control);
    QString qtext = QString::fromStdString(text);
    QFontMetrics metrics(font);
    // y is the top of the text and the baseline sits ascent below it. The area adds 2 to the
    // advance and height, and marking grows it by a further 2 on each side.
    QRect area(x, y, metrics.horizontalAdvance(qtext) + 2, metrics.height() + 2);
    QPainter painter(&w->begin_drawing());
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setFont(font);
    painter.setPen(to_qcolor(number(w->control, "text_colour")));
    painter.drawText(QPoint(x, y + metrics.ascent()), qtext);
    painter.end();
    w->drawn(area.adjusted(-2, -2, 2, 2));
}

int canvas_text_width(ControlRef canvas, const std::string& text) {
    CanvasWidget* w = canvas_widget(canvas);
    if (w == nullptr || text.empty()) {
        return 0;
    }
    // The width is measured in the canvas's font. It is 0 for empty text or an unknown canvas.
    return QFontMetrics(canvas_font(w->control)).horizontalAdvance(QString::fromStdString(text));
}

void canvas_copy(ControlRef source, ControlRef target) {
    CanvasWidget* from = canvas_widget(source);
    CanvasWidget* to = canvas_widget(target);
    if (from == nullptr || to == nullptr) {
        return;
    }
    // A whole copy goes through replace_with, so all of the target counts as drawn.
    to->replace_with(from->shown());
}

void canvas_copy(ControlRef source, int left, int top, int width, int height, ControlRef target,
                 int target_x, int target_y) {
    CanvasWidget* from = canvas_widget(source);
    CanvasWidget* to = canvas_widget(target);
    // This needs a positive size and a non-null target. Only the target rectangle is marked as
    // drawn.
    if (from == nullptr || to == nullptr || width <= 0 || height <= 0 || to->surface.isNull()) {
        return;
    }
    QPainter painter(&to->begin_drawing());
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(QPoint(target_x, target_y), from->shown(), QRect(left, top, width, height));
    painter.end();
    to->drawn(QRect(target_x, target_y, width, height));
}

ShotBytes canvas_get_picture(ControlRef canvas) {
    CanvasWidget* w = canvas_widget(canvas);
    if (w == nullptr) {
        return {};
    }
    // The picture includes everything drawn on the canvas. An unknown canvas gives empty bytes.
    return ShotBytes::from_image(w->shown());
}
