#include "platform/runtime/canvas.h"

#include <QApplication>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPolygon>
#include <algorithm>
#include <cmath>

#include "platform/runtime/input_widgets.h"

namespace {

// Stamps order every change of every canvas; canvases are told apart by ids that are
// never reused, so a canvas of a later window is never taken for an earlier one.
quint64 last_stamp = 0;
quint64 last_canvas_id = 0;

// Older changes are merged, so the log stays short; a merged change only makes a later
// copy move a little more than it must.
constexpr std::size_t changes_kept = 16;
constexpr int rects_kept = 64;

}  // namespace

CanvasWidget::CanvasWidget(ControlImpl* c, QWidget* parent)
    : QWidget(parent), control(c), id_(++last_canvas_id) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true);
    setFocusPolicy(Qt::ClickFocus);
}

void CanvasWidget::set_background(const QImage& picture) {
    background = picture;
    rebuild_surface();
}

double CanvasWidget::unit_scale() {
    return control->in_screen_pixels() ? 1.0 : control->ratio();
}

QSize CanvasWidget::device_size() {
    if (control->in_screen_pixels()) {
        return control->device_geometry.size();
    }
    double ratio = control->ratio();
    // A picture that the canvas shows whole at its own size is all it holds: at a
    // fractional scale or an odd size, its size in logical pixels, multiplied back, may
    // be a pixel off.
    if (!background.isNull() && pixel_units::to_logical(background.size(), ratio) == size()) {
        return background.size();
    }
    return pixel_units::to_device(size(), ratio);
}

void CanvasWidget::rebuild_surface() {
    QSize size = device_size();
    QImage base;
    if (!size.isEmpty()) {
        QColor fill = control->description.background_colour == default_colour
                          ? palette().color(QPalette::Window)
                          : to_qcolor(control->description.background_colour);
        if (!background.isNull() && background.size() == size &&
            background.format() == QImage::Format_RGB32) {
            base = background;  // shares the pixels until something is drawn
        } else {
            base = QImage(size, QImage::Format_RGB32);
            base.fill(fill);
            if (!background.isNull() && !base.isNull()) {
                QPainter painter(&base);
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
    shown_base_ = base;
    surface = base;
    dirty = QRegion();
    stamp_ = ++last_stamp;
    known_since_ = stamp_;
    changes_.clear();
    update();
}

void CanvasWidget::fit_surface() {
    if (surface.size() != device_size()) {
        rebuild_surface();
    }
}

void CanvasWidget::resize_surface() {
    rebuild_surface();
}

void CanvasWidget::clear_drawing() {
    fit_surface();
    if (dirty.isEmpty()) {
        return;
    }
    QRegion area = dirty & QRect(QPoint(0, 0), surface.size());
    if (!area.isEmpty()) {
        QPainter painter(&surface);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        for (const QRect& r : area) {
            painter.drawImage(r.topLeft(), shown_base_, r);
        }
    }
    drawn(area);
    dirty = QRegion();
}

QImage& CanvasWidget::begin_drawing() {
    fit_surface();
    return surface;
}

void CanvasWidget::drawn(const QRegion& changed) {
    QRegion area = changed & QRect(QPoint(0, 0), surface.size());
    if (area.isEmpty()) {
        return;
    }
    // Only what was drawn goes back at a clear: the edges of a screen-sized rubber band
    // are a few thin strips, not the screen.
    dirty |= area;
    if (dirty.rectCount() > rects_kept) {
        dirty = dirty.boundingRect();
    }
    stamp_ = ++last_stamp;
    if (changes_.size() == changes_kept) {
        QRegion merged = changes_[0].area | changes_[1].area;
        changes_[1].area =
            merged.rectCount() > rects_kept ? QRegion(merged.boundingRect()) : merged;
        changes_.erase(changes_.begin());
    }
    changes_.push_back({stamp_, area});
    update(pixel_units::logical_cover(area.translated(control->device_offset), control->ratio()));
}

QRegion CanvasWidget::changes_since(quint64 stamp) const {
    if (stamp < known_since_) {
        return QRect(QPoint(0, 0), surface.size());
    }
    QRegion area;
    for (const Change& change : changes_) {
        if (change.stamp > stamp) {
            area |= change.area;
        }
    }
    return area;
}

QImage CanvasWidget::shown() {
    fit_surface();
    return surface;
}

void CanvasWidget::replace_with(CanvasWidget& source) {
    if (&source == this) {
        return;
    }
    fit_surface();
    QImage picture = source.shown();
    QRect whole(QPoint(0, 0), surface.size());
    if (whole.isEmpty()) {
        return;
    }
    QRegion area = whole;
    if (picture.size() != surface.size()) {
        // A canvas of another size: its picture at (0, 0), the rest left as it was.
        area = QRect(QPoint(0, 0), picture.size()) & whole;
        QPainter painter(&surface);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.drawImage(0, 0, picture);
    } else {
        if (copy_source_ == source.id_) {
            area = source.changes_since(copy_source_stamp_) | changes_since(copy_own_stamp_);
        }
        if (area == QRegion(whole)) {
            surface = picture;  // shared until either side draws
        } else if (!area.isEmpty()) {
            QPainter painter(&surface);
            painter.setCompositionMode(QPainter::CompositionMode_Source);
            for (const QRect& r : area) {
                painter.drawImage(r.topLeft(), picture, r);
            }
        }
    }
    drawn(area);
    dirty = whole;
    copy_source_ = picture.size() == surface.size() ? source.id_ : 0;
    copy_source_stamp_ = source.stamp_;
    copy_own_stamp_ = stamp_;
}

void CanvasWidget::paintEvent(QPaintEvent* event) {
    // Moved in device pixels, a canvas may keep its widget's size and get no resize.
    fit_surface();
    QPainter painter(this);
    // In device pixels, one surface pixel on one screen pixel.
    double ratio = control->ratio();
    painter.scale(1 / ratio, 1 / ratio);
    QPoint offset = control->device_offset;
    QRect own(offset, surface.size());
    // One clip rectangle at a time keeps Qt on its plain blit: under a clip of several
    // rectangles it fills span by span, handing tall areas to worker threads.
    for (const QRect& logical : event->region()) {
        QRect r = pixel_units::device_cover(QRectF(logical), ratio) & own;
        if (r.isEmpty()) {
            continue;
        }
        painter.setClipRect(r);
        painter.drawImage(r.topLeft(), surface, r.translated(-offset));
    }
}

void CanvasWidget::mousePressEvent(QMouseEvent* e) {
    if (e->button() == Qt::LeftButton) {
        control->raise_mouse(Event::left_button_down, e->position(), 1);
    }
}

void CanvasWidget::mouseReleaseEvent(QMouseEvent* e) {
    if (e->button() == Qt::LeftButton) {
        control->raise_mouse(Event::left_button_up, e->position(), 0);
    }
}

void CanvasWidget::mouseMoveEvent(QMouseEvent* e) {
    control->raise_mouse(Event::mouse_moved, e->position(), left_held(e));
}

void CanvasWidget::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    fit_surface();
}

CanvasWidget* canvas_widget(ControlRef canvas) {
    ControlImpl* c = find_control(canvas);
    if (c == nullptr || c->description.kind != ControlKind::canvas) {
        return nullptr;
    }
    return static_cast<CanvasWidget*>(c->widget());
}

namespace {

int number(ControlImpl* c, const char* name) {
    Value v = c->read(name);
    const int* i = std::get_if<int>(&v);
    return i != nullptr ? *i : 0;
}

// A pen wider than this paints the same pixels of a canvas as this one does, for shapes
// within a screen's reach of it (X11 screens end at 32767 px); wider pens are drawn at
// this width, which keeps Qt's fixed-point rasteriser in its range.
constexpr int widest_pen = 1 << 16;

// How far from its path a stroke can paint, in the canvas's own pixels. Along a straight
// stretch the pen reaches half its width, a square cap half a diagonal; where the path
// folds back on itself (a shape of no height or no width) a mitred join is clipped at the
// pen's miter limit times the width along the edge, half the width beside it. Two pixels
// more for anti-aliasing and the half-pixel shift of odd widths.
struct Reach {
    double along;  // from any point of the path
    double joins;  // from a point where two pieces of the path meet
};

// Sets up a painter with the canvas's pen and brush. The draw mode is kept as a property
// only: in every mode the pen paints its own colour, so a rubber band keeps its colour
// whatever lies under it.
Reach prepare(QPainter& painter, CanvasWidget* w) {
    ControlImpl* c = w->control;
    int width = std::clamp(number(c, "pen_width"), 1, widest_pen);
    painter.setRenderHint(QPainter::Antialiasing);
    // An odd width centred on the middle of the pixels covers whole pixels, so thin
    // outlines stay crisp instead of smearing over two half-lit rows.
    double scale = w->unit_scale();
    if (std::lround(width * scale) % 2 == 1) {
        painter.translate(0.5, 0.5);
    }
    painter.scale(scale, scale);
    QPen pen(to_qcolor(number(c, "pen_colour")), width, Qt::SolidLine, Qt::SquareCap,
             Qt::MiterJoin);
    painter.setPen(pen);
    if (number(c, "brush_type") == 1) {
        painter.setBrush(to_qcolor(number(c, "brush_colour")));
    } else {
        painter.setBrush(Qt::NoBrush);
    }
    double along = width * M_SQRT1_2 + 2;
    return {along, std::max(along, width * (pen.miterLimit() + 0.5) + 2)};
}

// The part of the canvas within `by` of the rectangle. Worked out in doubles and cut to
// the canvas before it becomes whole pixels, so no point of any size overflows.
QRect grown(const QRectF& r, double by, QSizeF canvas) {
    QRectF area = r.normalized().adjusted(-by, -by, by, by) & QRectF(QPointF(0, 0), canvas);
    return area.isEmpty() ? QRect() : area.toAlignedRect();
}

QRegion united(const QRect* rects, std::size_t count) {
    if (count == 1) {
        return rects[0];
    }
    std::size_t half = count / 2;
    return united(rects, half) | united(rects + half, count - half);
}

// Where a stroke along a path can have touched pixels, as a few rectangles along it: a
// long slanting line or a large ellipse does not count its whole bounding box, so the
// copies and repaints that follow a preview frame stay small.
class StrokeArea {
   public:
    StrokeArea(double reach, QSizeF canvas) : reach_(reach), canvas_(canvas) {}
    // A piece of the path that lies inside the box of its two ends.
    void add(QPointF a, QPointF b) {
        double dx = std::fabs(b.x() - a.x());
        double dy = std::fabs(b.y() - a.y());
        int pieces = std::clamp(static_cast<int>(std::ceil(std::min(dx, dy) / 32.0)), 1, 256);
        for (int k = 0; k < pieces; ++k) {
            QPointF p = a + (b - a) * (static_cast<double>(k) / pieces);
            QPointF q = a + (b - a) * (static_cast<double>(k + 1) / pieces);
            QRect r = grown(QRectF(p, q), reach_, canvas_);
            if (!r.isEmpty()) {
                rects_.push_back(r);
            }
        }
    }
    QRegion region() const {
        return rects_.empty() ? QRegion() : united(rects_.data(), rects_.size());
    }

   private:
    double reach_;
    QSizeF canvas_;
    std::vector<QRect> rects_;
};

template <class Draw>
void draw_shape(ControlRef canvas, Draw draw) {
    CanvasWidget* w = canvas_widget(canvas);
    if (w == nullptr || w->begin_drawing().isNull()) {
        return;
    }
    QPainter painter(&w->begin_drawing());
    Reach reach = prepare(painter, w);
    QRegion area = draw(painter, reach, QSizeF(w->surface.size()) / w->unit_scale());
    painter.end();
    w->drawn(pixel_units::device_cover(area, w->unit_scale()));
}

QRectF box(int x1, int y1, int x2, int y2) {
    return QRectF(QPointF(x1, y1), QPointF(x2, y2)).normalized();
}

QFont canvas_font(ControlImpl* c) {
    Value v = c->read("font");
    const Font* font = std::get_if<Font>(&v);
    return font != nullptr ? to_qfont(*font) : QApplication::font();
}

}  // namespace

void canvas_clear(ControlRef canvas) {
    if (CanvasWidget* w = canvas_widget(canvas)) {
        w->clear_drawing();
    }
}

void canvas_draw_line(ControlRef canvas, int x1, int y1, int x2, int y2) {
    draw_shape(canvas, [&](QPainter& p, Reach reach, QSizeF size) {
        p.drawLine(x1, y1, x2, y2);
        StrokeArea area(reach.along, size);  // one piece: no joins
        area.add(QPointF(x1, y1), QPointF(x2, y2));
        return area.region();
    });
}

void canvas_draw_rectangle(ControlRef canvas, int x1, int y1, int x2, int y2) {
    QRectF r = box(x1, y1, x2, y2);
    draw_shape(canvas, [&](QPainter& p, Reach reach, QSizeF size) {
        p.drawRect(r);
        if (p.brush().style() != Qt::NoBrush) {
            return QRegion(grown(r, reach.joins, size));
        }
        StrokeArea area(reach.joins, size);
        QPointF corners[] = {r.topLeft(), r.topRight(), r.bottomRight(), r.bottomLeft()};
        for (int i = 0; i < 4; ++i) {
            area.add(corners[i], corners[(i + 1) % 4]);
        }
        return area.region();
    });
}

void canvas_draw_ellipse(ControlRef canvas, int x1, int y1, int x2, int y2) {
    QRectF r = box(x1, y1, x2, y2);
    draw_shape(canvas, [&](QPainter& p, Reach reach, QSizeF size) {
        p.drawEllipse(r);
        if (p.brush().style() != Qt::NoBrush) {
            return QRegion(grown(r, reach.joins, size));
        }
        // Points at equal angles, the four extremes among them, so that the arc between
        // two neighbours lies inside their box. The outline is drawn as curves that meet
        // at the extremes, so joins are counted all along it.
        QPointF centre = r.center();
        double rx = r.width() / 2;
        double ry = r.height() / 2;
        int quarter = std::clamp(static_cast<int>(std::ceil(std::max(rx, ry) / 32.0)), 1, 64);
        StrokeArea area(reach.joins, size);
        QPointF previous(centre.x() + rx, centre.y());
        for (int k = 1; k <= 4 * quarter; ++k) {
            double angle = M_PI / 2 * k / quarter;
            QPointF next(centre.x() + rx * std::cos(angle), centre.y() + ry * std::sin(angle));
            area.add(previous, next);
            previous = next;
        }
        return area.region();
    });
}

void canvas_draw_polygon(ControlRef canvas, const int* points, int count) {
    QPolygonF polygon;
    for (int i = 0; i < count; ++i) {
        polygon << QPointF(points[2 * std::size_t(i)], points[2 * std::size_t(i) + 1]);
    }
    draw_shape(canvas, [&](QPainter& p, Reach reach, QSizeF size) {
        // Qt strokes an edge in time that grows with its length, seconds for the head of an
        // arrow of a huge width: the polygon is cut where its pen cannot reach the canvas,
        // which leaves every pixel of the canvas as it would be.
        QRectF within =
            QRectF(QPointF(0, 0), size)
                .adjusted(-reach.joins - 2, -reach.joins - 2, reach.joins + 2, reach.joins + 2);
        QPolygonF drawn = within.contains(polygon.boundingRect())
                              ? polygon
                              : polygon.intersected(QPolygonF(within));
        p.drawPolygon(drawn);
        return QRegion(grown(drawn.boundingRect(), reach.joins, size));
    });
}

void canvas_write_text_at(ControlRef canvas, int x, int y, const std::string& text) {
    CanvasWidget* w = canvas_widget(canvas);
    if (w == nullptr || text.empty() || w->begin_drawing().isNull()) {
        return;
    }
    QFont font = canvas_font(w->control);
    QString qtext = QString::fromStdString(text);
    QFontMetrics metrics(font);
    QPoint baseline(x, y + metrics.ascent());
    // Glyphs can reach beyond their advance box (the hook of a j, the top of an italic f):
    // the changed area is the ink's bounds too, which cover every pixel the text paints.
    QRect area = QRect(x, y, metrics.horizontalAdvance(qtext), metrics.height()) |
                 metrics.boundingRect(qtext).translated(baseline);
    QPainter painter(&w->begin_drawing());
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.scale(w->unit_scale(), w->unit_scale());
    painter.setFont(font);
    painter.setPen(to_qcolor(number(w->control, "text_colour")));
    painter.drawText(baseline, qtext);
    painter.end();
    w->drawn(pixel_units::device_cover(QRectF(area.adjusted(-2, -2, 2, 2)), w->unit_scale()));
}

int canvas_text_width(ControlRef canvas, const std::string& text) {
    CanvasWidget* w = canvas_widget(canvas);
    if (w == nullptr || text.empty()) {
        return 0;
    }
    return QFontMetrics(canvas_font(w->control)).horizontalAdvance(QString::fromStdString(text));
}

void canvas_copy(ControlRef source, ControlRef target) {
    CanvasWidget* from = canvas_widget(source);
    CanvasWidget* to = canvas_widget(target);
    if (from == nullptr || to == nullptr) {
        return;
    }
    to->replace_with(*from);
}

void canvas_copy(ControlRef source, int left, int top, int width, int height, ControlRef target,
                 int target_x, int target_y) {
    CanvasWidget* from = canvas_widget(source);
    CanvasWidget* to = canvas_widget(target);
    if (from == nullptr || to == nullptr || width <= 0 || height <= 0 ||
        to->begin_drawing().isNull()) {
        return;
    }
    QRect area = from->device_area(QRect(left, top, width, height));
    QPoint at = to->device_point(target_x, target_y);
    QPainter painter(&to->begin_drawing());
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(at, from->shown(), area);
    painter.end();
    to->drawn(QRect(at, area.size()));
}

ShotBytes canvas_get_picture(ControlRef canvas) {
    CanvasWidget* w = canvas_widget(canvas);
    if (w == nullptr) {
        return {};
    }
    return ShotBytes::from_image(w->shown());
}
