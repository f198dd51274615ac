#include "platform/runtime/runtime.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QEventLoop>
#include <QFontComboBox>
#include <QIcon>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScreen>
#include <QTimer>
#include <QToolButton>
#include <QWindow>
#include <cstdlib>
#include <vector>

#include "platform/runtime/desktop.h"
#include "platform/runtime/overlay_window.h"
#include "platform/runtime/pixel_units.h"
#include "platform/runtime/qt_widgets.h"

struct LoadedWindow;

namespace {

class RuntimeWindow;

std::vector<void (*)()> exit_routines;

}  // namespace

struct LoadedWindow {
    const WindowDescription* description = nullptr;
    RuntimeWindow* widget = nullptr;
    std::map<std::string, std::unique_ptr<ControlImpl>, std::less<>> controls;
    QEventLoop* modal_loop = nullptr;
    // Outer geometry as the handlers set it; the client area follows from the frame.
    QRect outer;
    bool always_on_top = false;
    Value title;
    // The colour key of a layered window; only its controls of another colour show.
    bool keyed = false;
    int colour_key = 0;
    bool mask_pending = false;
};

namespace {

std::map<std::string, std::unique_ptr<LoadedWindow>, std::less<>> loaded;
// Windows whose system window is to be made in the next pause.
std::vector<QPointer<QWidget>> pause_work;

LoadedWindow* find_window(const char* name) {
    if (name == nullptr) {
        return nullptr;
    }
    auto it = loaded.find(std::string_view(name));
    return it == loaded.end() ? nullptr : it->second.get();
}

void update_colour_key_mask(LoadedWindow* w);
void apply_colour_key_mask(LoadedWindow* w);

void call_handler(const Handler& handler, int a, int b, int c) {
    if (auto* plain = std::get_if<PlainHandler>(&handler)) {
        (*plain)();
    } else if (auto* mouse = std::get_if<MouseHandler>(&handler)) {
        (*mouse)(a, b, c);
    } else if (auto* code = std::get_if<CodeHandler>(&handler)) {
        (*code)(a, b);
    }
}

bool raise_from(const std::vector<EventBinding>& bindings, Event event, int a, int b, int c) {
    for (const EventBinding& binding : bindings) {
        if (binding.event == event) {
            call_handler(binding.handler, a, b, c);
            return true;
        }
    }
    return false;
}

int key_code(const QKeyEvent* event) {
    switch (event->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            return 13;
        case Qt::Key_Escape:
            return 27;
        case Qt::Key_Backspace:
            return 8;
        case Qt::Key_Tab:
            return 9;
        case Qt::Key_Space:
            return 32;
        case Qt::Key_Delete:
            return 46;
        case Qt::Key_Left:
            return 37;
        case Qt::Key_Up:
            return 38;
        case Qt::Key_Right:
            return 39;
        case Qt::Key_Down:
            return 40;
        default:
            break;
    }
    int key = event->key();
    if ((key >= Qt::Key_0 && key <= Qt::Key_9) || (key >= Qt::Key_A && key <= Qt::Key_Z)) {
        return key;
    }
    return key & 0xFFFF;
}

int key_state(Qt::KeyboardModifiers modifiers) {
    int state = 0;
    if (modifiers & Qt::ShiftModifier) {
        state |= 1;
    }
    if (modifiers & Qt::ControlModifier) {
        state |= 2;
    }
    if (modifiers & Qt::AltModifier) {
        state |= 4;
    }
    return state;
}

void apply_cursor(QWidget* widget, Cursor cursor) {
    if (cursor == Cursor::hand) {
        widget->setCursor(Qt::PointingHandCursor);
    } else if (cursor == Cursor::cross) {
        widget->setCursor(Qt::CrossCursor);
    }
}

void apply_background(QWidget* widget, int colour) {
    if (colour == default_colour) {
        widget->setAutoFillBackground(false);
        widget->setPalette(QPalette());
        return;
    }
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, to_qcolor(colour));
    widget->setPalette(palette);
    widget->setAutoFillBackground(true);
}

void apply_text_colour(QWidget* widget, int colour, QPalette::ColorRole role) {
    QPalette palette = widget->palette();
    palette.setColor(role, colour == default_colour ? QPalette().color(role) : to_qcolor(colour));
    widget->setPalette(palette);
}

QFont to_qfont(const Font& font, const QFont& base) {
    QFont f = base;
    if (!font.face_name.empty()) {
        f.setFamily(QString::fromStdString(font.face_name));
    }
    if (font.size > 0) {
        f.setPointSize(font.size);
    }
    f.setBold(font.bold);
    f.setItalic(font.italic);
    return f;
}

Font from_qfont(const QFont& f) {
    return Font{f.family().toStdString(), f.pointSize() > 0 ? f.pointSize() : 0, f.bold(),
                f.italic()};
}

// Font members are properties of their own; the whole font is kept as set, so a size of
// 0 reads back as 0 even though Qt has no such size.
bool font_get(std::map<std::string, Value, std::less<>>& kept, QWidget* widget,
              std::string_view name, Value& out) {
    auto it = kept.find(std::string_view("font"));
    Font font = it != kept.end() ? std::get<Font>(it->second) : from_qfont(widget->font());
    if (name == "font") {
        out = font;
    } else if (name == "font.size") {
        out = font.size;
    } else if (name == "font.face_name") {
        out = font.face_name;
    } else if (name == "font.bold") {
        out = font.bold ? 1 : 0;
    } else if (name == "font.italic") {
        out = font.italic ? 1 : 0;
    } else {
        return false;
    }
    return true;
}

bool font_set(std::map<std::string, Value, std::less<>>& kept, QWidget* widget,
              std::string_view name, const Value& value) {
    if (name != "font" && name.substr(0, 5) != "font.") {
        return false;
    }
    Value current;
    font_get(kept, widget, "font", current);
    Font font = std::get<Font>(current);
    if (name == "font") {
        font = std::get<Font>(value);
    } else if (name == "font.size") {
        font.size = std::get<int>(value);
    } else if (name == "font.face_name") {
        font.face_name = std::get<std::string>(value);
    } else if (name == "font.bold") {
        font.bold = std::get<int>(value) != 0;
    } else if (name == "font.italic") {
        font.italic = std::get<int>(value) != 0;
    }
    kept["font"] = font;
    widget->setFont(to_qfont(font, QApplication::font()));
    return true;
}

// A release goes to the control under the pointer, as on Windows, and not, as Qt has it,
// to the control that got the press: a label acts on a release over it wherever the press
// was. Only labels of the window that got the release take it.
void release_over_label(QWidget* receiver, const QMouseEvent* event);

// ---- the top-level window ----

class RuntimeWindow : public QWidget {
   public:
    explicit RuntimeWindow(LoadedWindow* window) : window_(window) {}

    // Keeps the outer size as set once the window manager has told its frame.
    void fit_frame() {
        QWindow* handle = windowHandle();
        QMargins margins = handle ? handle->frameMargins() : QMargins();
        if (margins == margins_) {
            return;
        }
        margins_ = margins;
        apply_outer();
    }

    void apply_outer() {
        const QRect& outer = window_->outer;
        if (window_->description->screen_pixels) {
            place_screen_window(this, outer);
            return;
        }
        QSize client(std::max(0, outer.width() - margins_.left() - margins_.right()),
                     std::max(0, outer.height() - margins_.top() - margins_.bottom()));
        if (window_->description->border == Border::fixed) {
            setFixedSize(client);
        } else {
            setMinimumSize(0, 0);
            resize(client);
        }
        // move() places the frame's corner on X11, as the outer geometry means it.
        move(outer.topLeft());
    }

    QMargins margins() const { return margins_; }

   protected:
    void closeEvent(QCloseEvent* event) override {
        event->ignore();
        // An overlay has no frame and no close button: a request can only come from
        // another program, and closing would cut short the handlers that end it.
        if (window_->description->overlay) {
            return;
        }
        std::string name = window_->description->name;
        raise_from(window_->description->events, Event::close_requested, 0, 0, 0);
        // A close request is never refused.
        if (find_window(name.c_str()) != nullptr) {
            destroy_window(WindowRef{nullptr, window_->description->name});
        }
    }
    void moveEvent(QMoveEvent* event) override {
        QWidget::moveEvent(event);
        fit_frame();
    }
    // Releases that the control under the press let pass, and releases on the window.
    void mouseReleaseEvent(QMouseEvent* event) override {
        if (event->button() == Qt::LeftButton) {
            release_over_label(this, event);
        }
    }
    void showEvent(QShowEvent* event) override {
        QWidget::showEvent(event);
        fit_frame();
        // The window manager tells the frame shortly after mapping, later on a busy
        // machine; fitting again costs nothing when the frame has not changed.
        for (int after : {50, 250, 1000}) {
            QTimer::singleShot(after, this, [this] { fit_frame(); });
        }
    }

   private:
    LoadedWindow* window_;
    QMargins margins_;
};

// The parts of a colour-keyed window that are not the key colour: its visible controls
// of another colour. The rest of it is cut away, so it is neither seen nor clicked.
void apply_colour_key_mask(LoadedWindow* w) {
    const bool device = w->description->screen_pixels;
    QRegion shown;
    if (w->description->background_colour == w->colour_key) {
        for (const auto& [name, control] : w->controls) {
            QWidget* cw = control->widget();
            if (cw == nullptr || !cw->isVisibleTo(w->widget) || cw->size().isEmpty()) {
                continue;
            }
            Value background = control->read("background_colour");
            const int* colour = std::get_if<int>(&background);
            if (colour != nullptr && *colour == w->colour_key) {
                continue;
            }
            shown += device ? control->device_geometry
                            : QRect(cw->mapTo(w->widget, QPoint(0, 0)), cw->size());
        }
        shown &= QRect(QPoint(0, 0), w->outer.size());
    } else {
        shown = QRect(QPoint(0, 0), w->outer.size());
    }
    if (device) {
        set_screen_window_mask(w->widget, shown);
        return;
    }
    // An empty mask means none at all to Qt: a pixel outside the window stands for
    // "nothing shows".
    w->widget->setMask(shown.isEmpty() ? QRegion(-1, -1, 1, 1) : shown);
}

// A handler moves and sizes the controls one property at a time: the mask follows once
// it has returned, in one change instead of a dozen (each of which costs the X server a
// repaint of what lies beneath).
void update_colour_key_mask(LoadedWindow* w) {
    if (!w->keyed || w->mask_pending) {
        return;
    }
    w->mask_pending = true;
    QMetaObject::invokeMethod(
        w->widget,
        [w] {
            w->mask_pending = false;
            apply_colour_key_mask(w);
        },
        Qt::QueuedConnection);
}

// ---- control kinds ----

class WidgetControl : public ControlImpl {
   public:
    using ControlImpl::ControlImpl;
    QWidget* widget() override { return widget_; }

   protected:
    QWidget* widget_ = nullptr;
};

class PictureButtonControl : public WidgetControl {
   public:
    PictureButtonControl(LoadedWindow* w, const ControlDescription& d, QWidget* parent)
        : WidgetControl(w, d) {
        auto* button = new QToolButton(parent);
        button->setText(QString::fromUtf8(d.caption));
        if (d.picture != nullptr) {
            button->setIcon(QIcon(QString::fromUtf8(d.picture)));
        }
        button->setIconSize(QSize(32, 32));
        button->setToolButtonStyle(d.caption[0] != '\0' ? Qt::ToolButtonTextUnderIcon
                                                        : Qt::ToolButtonIconOnly);
        button->setAutoRaise(true);
        button->setStyleSheet(
            "QToolButton { padding: 0px; margin: 0px; border: none; }"
            "QToolButton:hover { background: rgba(255,255,255,70);"
            " border-radius: 3px; }"
            "QToolButton:pressed { background: rgba(0,0,0,40); }");
        QObject::connect(button, &QToolButton::clicked, [this] { raise(Event::clicked); });
        widget_ = button;
    }
};

class ButtonControl : public WidgetControl {
   public:
    ButtonControl(LoadedWindow* w, const ControlDescription& d, QWidget* parent)
        : WidgetControl(w, d) {
        auto* button = new QPushButton(QString::fromUtf8(d.caption), parent);
        QObject::connect(button, &QPushButton::clicked, [this] { raise(Event::clicked); });
        widget_ = button;
    }
};

class MouseLabel : public QLabel {
   public:
    MouseLabel(ControlImpl* control, QWidget* parent) : QLabel(parent), control_(control) {}
    int screen_colour = default_colour;  // the background where it shows the screen's pixels
    ControlImpl* control() const { return control_; }

   protected:
    void mousePressEvent(QMouseEvent* e) override {
        if (e->button() == Qt::LeftButton) {
            QPoint p = control_->point_of(e->position());
            control_->raise(Event::left_button_down, p.x(), p.y(), 1);
        }
    }
    void mouseReleaseEvent(QMouseEvent* e) override {
        if (e->button() == Qt::LeftButton) {
            release_over_label(this, e);
        }
    }
    void mouseMoveEvent(QMouseEvent* e) override {
        QPoint p = control_->point_of(e->position());
        control_->raise(Event::mouse_moved, p.x(), p.y(), (e->buttons() & Qt::LeftButton) ? 1 : 0);
    }
    void paintEvent(QPaintEvent* e) override {
        if (!control_->in_screen_pixels()) {
            QLabel::paintEvent(e);
            return;
        }
        // Its own device pixels only: the widget reaches a fraction of a pixel beyond
        // them, onto its neighbours.
        if (screen_colour != default_colour) {
            QPainter painter(this);
            painter.scale(1 / control_->ratio(), 1 / control_->ratio());
            painter.fillRect(QRect(control_->device_offset, control_->device_geometry.size()),
                             to_qcolor(screen_colour));
        }
    }

   private:
    ControlImpl* control_;
};

void release_over_label(QWidget* receiver, const QMouseEvent* event) {
    QWidget* window = receiver->window();
    QPoint at = window->mapFromGlobal(event->globalPosition().toPoint());
    if (!window->rect().contains(at)) {
        return;
    }
    auto* label = dynamic_cast<MouseLabel*>(window->childAt(at));
    if (label == nullptr) {
        return;
    }
    QPoint p = label->control()->point_of(label->mapFromGlobal(event->globalPosition()));
    label->control()->raise(Event::left_button_up, p.x(), p.y(), 0);
}

class LabelControl : public WidgetControl {
   public:
    LabelControl(LoadedWindow* w, const ControlDescription& d, QWidget* parent, bool transparent)
        : WidgetControl(w, d), transparent_(transparent) {
        label_ = new MouseLabel(this, parent);
        label_->setText(QString::fromUtf8(d.caption));
        label_->setAlignment(Qt::AlignCenter);
        if (!transparent) {
            show_background(d.background_colour);
        } else {
            label_->setAttribute(Qt::WA_TranslucentBackground);
            label_->setMouseTracking(true);
        }
        text_colour_ = d.text_colour;
        apply_text_colour(label_, text_colour_, QPalette::WindowText);
        if (d.font_size > 0 || d.font_face != nullptr) {
            font_set(kept, label_, "font",
                     Font{d.font_face != nullptr ? d.font_face : "", d.font_size, false, false});
        }
        widget_ = label_;
    }
    bool get(std::string_view name, Value& out) override {
        if (name == "caption") {
            out = label_->text().toStdString();
        } else if (name == "text_colour") {
            out = text_colour_;
        } else if (name == "background_colour") {
            auto it = kept.find(name);
            out = it != kept.end() ? it->second : Value(description.background_colour);
        } else {
            return font_get(kept, label_, name, out);
        }
        return true;
    }
    bool set(std::string_view name, const Value& value) override {
        if (name == "caption") {
            label_->setText(QString::fromStdString(std::get<std::string>(value)));
        } else if (name == "text_colour") {
            text_colour_ = std::get<int>(value);
            apply_text_colour(label_, text_colour_, QPalette::WindowText);
        } else if (name == "background_colour") {
            kept["background_colour"] = value;
            if (!transparent_) {
                show_background(std::get<int>(value));
            }
        } else {
            return font_set(kept, label_, name, value);
        }
        return true;
    }

   private:
    void show_background(int colour) {
        if (in_screen_pixels()) {
            label_->screen_colour = colour;
            label_->update();
        } else {
            apply_background(label_, colour);
        }
    }
    MouseLabel* label_;
    bool transparent_;
    int text_colour_;
};

class KeyLineEdit : public QLineEdit {
   public:
    KeyLineEdit(ControlImpl* control, QWidget* parent) : QLineEdit(parent), control_(control) {}
    // The text as the box shows it, with what an input method is composing at the cursor.
    QString shown_text() const {
        QString shown = text();
        return shown.insert(std::min(cursorPosition(), static_cast<int>(shown.size())), preedit_);
    }
    void forget_preedit() { preedit_.clear(); }

   protected:
    void keyPressEvent(QKeyEvent* e) override {
        QLineEdit::keyPressEvent(e);
        control_->raise(Event::key_down, key_code(e), key_state(e->modifiers()));
    }
    // QLineEdit keeps the text being composed out of its text and tells no one of it.
    void inputMethodEvent(QInputMethodEvent* e) override {
        QLineEdit::inputMethodEvent(e);
        if (e->preeditString() != preedit_) {
            preedit_ = e->preeditString();
            control_->raise(Event::preedit_changed);
        }
    }

   private:
    ControlImpl* control_;
    QString preedit_;
};

class EditBoxControl : public WidgetControl {
   public:
    EditBoxControl(LoadedWindow* w, const ControlDescription& d, QWidget* parent)
        : WidgetControl(w, d) {
        edit_ = new KeyLineEdit(this, parent);
        edit_->setText(QString::fromUtf8(d.caption));
        if (d.integer_only) {
            edit_->setValidator(
                new QRegularExpressionValidator(QRegularExpression("[0-9]*"), edit_));
        }
        text_colour_ = d.text_colour;
        apply_text_colour(edit_, text_colour_, QPalette::Text);
        if (d.background_colour != default_colour) {
            QPalette palette = edit_->palette();
            palette.setColor(QPalette::Base, to_qcolor(d.background_colour));
            edit_->setPalette(palette);
        }
        QObject::connect(edit_, &QLineEdit::textChanged, [this] { raise(Event::content_changed); });
        widget_ = edit_;
    }
    bool get(std::string_view name, Value& out) override {
        if (name == "content") {
            out = edit_->text().toStdString();
        } else if (name == "shown_text") {
            out = edit_->shown_text().toStdString();
        } else if (name == "text_colour") {
            out = text_colour_;
        } else {
            return font_get(kept, edit_, name, out);
        }
        return true;
    }
    bool set(std::string_view name, const Value& value) override {
        if (name == "content") {
            QString text = QString::fromStdString(std::get<std::string>(value));
            if (text != edit_->text()) {
                // Setting the text resets the input method: nothing is being composed.
                edit_->forget_preedit();
                edit_->setText(text);
            }
        } else if (name == "text_colour") {
            text_colour_ = std::get<int>(value);
            apply_text_colour(edit_, text_colour_, QPalette::Text);
        } else {
            return font_set(kept, edit_, name, value);
        }
        return true;
    }

   private:
    KeyLineEdit* edit_;
    int text_colour_;
};

class CheckBoxControl : public WidgetControl {
   public:
    CheckBoxControl(LoadedWindow* w, const ControlDescription& d, QWidget* parent)
        : WidgetControl(w, d) {
        box_ = new QCheckBox(QString::fromUtf8(d.caption), parent);
        QObject::connect(box_, &QCheckBox::clicked, [this] { raise(Event::clicked); });
        widget_ = box_;
    }
    bool get(std::string_view name, Value& out) override {
        if (name == "checked") {
            out = box_->isChecked() ? 1 : 0;
            return true;
        }
        return false;
    }
    bool set(std::string_view name, const Value& value) override {
        if (name == "checked") {
            box_->setChecked(std::get<int>(value) != 0);
            return true;
        }
        return false;
    }

   private:
    QCheckBox* box_;
};

// Shows a picture; display mode 2 fits a larger picture into the box, keeping its
// proportions, and centres it.
class PictureBoxWidget : public QWidget {
   public:
    PictureBoxWidget(ControlImpl* control, QWidget* parent) : QWidget(parent), control_(control) {}
    void set_picture(const ShotBytes& picture) {
        picture_ = picture;
        scaled_ = QImage();
        update();
    }
    const ShotBytes& picture() const { return picture_; }

   protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        if (autoFillBackground()) {
            painter.fillRect(rect(), palette().color(QPalette::Window));
        }
        QImage image = picture_.image();
        if (image.isNull()) {
            return;
        }
        // A picture's pixels are the screen's: shown at its own size, each of them lands
        // on one device pixel.
        double ratio = control_->ratio();
        painter.scale(1 / ratio, 1 / ratio);
        if (control_->description.display_mode != 2) {
            painter.drawImage(0, 0, image);
            return;
        }
        QSize box = pixel_units::to_device(this->size(), ratio);
        QSize size = image.size();
        if (size.width() > box.width() || size.height() > box.height()) {
            size.scale(box, Qt::KeepAspectRatio);
        }
        if (scaled_.size() != size) {
            scaled_ = size == image.size()
                          ? image
                          : image.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        }
        painter.drawImage((box.width() - size.width()) / 2, (box.height() - size.height()) / 2,
                          scaled_);
    }
    void mouseDoubleClickEvent(QMouseEvent* e) override {
        QPoint p = e->position().toPoint();
        control_->raise(Event::double_clicked, p.x(), p.y(), 0);
    }

   private:
    ControlImpl* control_;
    ShotBytes picture_;
    QImage scaled_;
};

class PictureBoxControl : public WidgetControl {
   public:
    PictureBoxControl(LoadedWindow* w, const ControlDescription& d, QWidget* parent)
        : WidgetControl(w, d) {
        box_ = new PictureBoxWidget(this, parent);
        apply_background(box_, d.background_colour);
        widget_ = box_;
    }
    bool get(std::string_view name, Value& out) override {
        if (name == "picture") {
            out = box_->picture();
            return true;
        }
        return false;
    }
    bool set(std::string_view name, const Value& value) override {
        if (name == "picture") {
            box_->set_picture(std::get<ShotBytes>(value));
            return true;
        }
        return false;
    }

   private:
    PictureBoxWidget* box_;
};

class CanvasControl : public WidgetControl {
   public:
    CanvasControl(LoadedWindow* w, const ControlDescription& d, QWidget* parent)
        : WidgetControl(w, d) {
        canvas_ = new CanvasWidget(this, parent);
        kept["pen_width"] = d.pen_width;
        kept["pen_colour"] = d.pen_colour;
        kept["brush_type"] = d.brush_type;
        kept["brush_colour"] = 0;
        kept["draw_mode"] = d.draw_mode;
        kept["text_colour"] = d.text_colour == default_colour ? 0 : d.text_colour;
        widget_ = canvas_;
    }
    bool get(std::string_view name, Value& out) override {
        if (name == "background_picture") {
            auto it = kept.find(name);
            out = it != kept.end() ? it->second : Value(ShotBytes{});
            return true;
        }
        return font_get(kept, canvas_, name, out);
    }
    bool set(std::string_view name, const Value& value) override {
        if (name == "background_picture") {
            kept["background_picture"] = value;
            canvas_->set_background(std::get<ShotBytes>(value).image());
            return true;
        }
        return font_set(kept, canvas_, name, value);
    }

   private:
    CanvasWidget* canvas_;
};

class ShapeBoxControl : public WidgetControl {
   public:
    ShapeBoxControl(LoadedWindow* w, const ControlDescription& d, QWidget* parent)
        : WidgetControl(w, d) {
        auto* frame = new QFrame(parent);
        frame->setFrameStyle(QFrame::Box | QFrame::Plain);
        widget_ = frame;
    }
};

class ColourPickerControl : public WidgetControl {
   public:
    ColourPickerControl(LoadedWindow* w, const ControlDescription& d, QWidget* parent)
        : WidgetControl(w, d) {
        button_ = new QToolButton(parent);
        kept["chosen_colour"] = 0;
        show_colour();
        QObject::connect(button_, &QToolButton::clicked, [this] {
            int colour = std::get<int>(kept["chosen_colour"]);
            if (desktop().ask_colour(&colour)) {
                set("chosen_colour", colour);
                raise(Event::colour_chosen);
            }
        });
        widget_ = button_;
    }
    bool set(std::string_view name, const Value& value) override {
        if (name == "chosen_colour") {
            kept["chosen_colour"] = value;
            show_colour();
            return true;
        }
        return false;
    }

   private:
    void show_colour() {
        QColor c = to_qcolor(std::get<int>(kept["chosen_colour"]));
        button_->setStyleSheet(
            QString("QToolButton { background: %1; border: 1px solid #555; }").arg(c.name()));
    }
    QToolButton* button_;
};

class FontChooserControl : public WidgetControl {
   public:
    FontChooserControl(LoadedWindow* w, const ControlDescription& d, QWidget* parent)
        : WidgetControl(w, d) {
        box_ = new QFontComboBox(parent);
        QObject::connect(box_, &QFontComboBox::activated, [this] { raise(Event::font_chosen); });
        widget_ = box_;
    }
    bool get(std::string_view name, Value& out) override {
        if (name == "chosen_font_name") {
            out = box_->currentFont().family().toStdString();
            return true;
        }
        return false;
    }
    bool set(std::string_view name, const Value& value) override {
        if (name == "chosen_font_name") {
            box_->setCurrentFont(QFont(QString::fromStdString(std::get<std::string>(value))));
            return true;
        }
        return false;
    }

   private:
    QFontComboBox* box_;
};

std::unique_ptr<ControlImpl> make_control(LoadedWindow* w, const ControlDescription& d,
                                          QWidget* parent) {
    switch (d.kind) {
        case ControlKind::picture_button:
            return std::make_unique<PictureButtonControl>(w, d, parent);
        case ControlKind::button:
            return std::make_unique<ButtonControl>(w, d, parent);
        case ControlKind::label:
            return std::make_unique<LabelControl>(w, d, parent, false);
        case ControlKind::transparent_label:
            return std::make_unique<LabelControl>(w, d, parent, true);
        case ControlKind::edit_box:
            return std::make_unique<EditBoxControl>(w, d, parent);
        case ControlKind::check_box:
            return std::make_unique<CheckBoxControl>(w, d, parent);
        case ControlKind::picture_box:
            return std::make_unique<PictureBoxControl>(w, d, parent);
        case ControlKind::canvas:
            return std::make_unique<CanvasControl>(w, d, parent);
        case ControlKind::shape_box:
            return std::make_unique<ShapeBoxControl>(w, d, parent);
        case ControlKind::colour_picker:
            return std::make_unique<ColourPickerControl>(w, d, parent);
        case ControlKind::font_chooser:
            return std::make_unique<FontChooserControl>(w, d, parent);
        case ControlKind::common_dialog:
        case ControlKind::printer:
        case ControlKind::balloon_tooltip:
        case ControlKind::input_device:
            return std::make_unique<ControlImpl>(w, d);
    }
    return std::make_unique<ControlImpl>(w, d);
}

// ---- window properties ----

Value window_get(LoadedWindow* w, std::string_view name) {
    RuntimeWindow* widget = w->widget;
    if (name == "left" || name == "top") {
        // Where the window manager has put it, once it is on the screen; nobody moves a
        // window that shows the screen but the program.
        QPoint corner = widget->isVisible() && !w->description->screen_pixels
                            ? widget->frameGeometry().topLeft()
                            : w->outer.topLeft();
        return name == "left" ? corner.x() : corner.y();
    }
    if (name == "width") {
        return w->outer.width();
    }
    if (name == "height") {
        return w->outer.height();
    }
    if (name == "visible") {
        return widget->isVisible() ? 1 : 0;
    }
    if (name == "always_on_top") {
        return w->always_on_top ? 1 : 0;
    }
    if (name == "title") {
        return widget->windowTitle().toStdString();
    }
    if (name == "background_colour") {
        return w->description->background_colour;
    }
    return 0;
}

void set_visible(LoadedWindow* w, bool visible) {
    RuntimeWindow* widget = w->widget;
    if (visible) {
        if (!widget->isVisible()) {
            widget->apply_outer();
            if (w->description->overlay) {
                map_overlay_now(
                    widget, w->description->screen_pixels
                                ? w->outer
                                : pixel_units::to_device(w->outer, widget->devicePixelRatioF()));
            }
            widget->show();
        }
        if (w->description->overlay) {
            show_overlay(widget);
        }
        return;
    }
    if (widget->isVisible()) {
        WindowHandle handle = static_cast<WindowHandle>(widget->winId());
        widget->hide();
        desktop().window_hidden(handle);
    }
}

void window_set(LoadedWindow* w, std::string_view name, const Value& value) {
    RuntimeWindow* widget = w->widget;
    auto as_int = [&] { return std::get<int>(value); };
    if (name == "left" || name == "top") {
        if (name == "left") {
            w->outer.moveLeft(as_int());
        } else {
            w->outer.moveTop(as_int());
        }
        if (w->description->screen_pixels) {
            widget->apply_outer();
        } else {
            widget->move(w->outer.topLeft());
        }
    } else if (name == "width") {
        w->outer.setWidth(as_int());
        widget->apply_outer();
        update_colour_key_mask(w);
    } else if (name == "height") {
        w->outer.setHeight(as_int());
        widget->apply_outer();
        update_colour_key_mask(w);
    } else if (name == "visible") {
        set_visible(w, as_int() != 0);
    } else if (name == "always_on_top") {
        w->always_on_top = as_int() != 0;
        // Through the desktop, not through Qt's window flag: a change of that flag makes
        // Qt put a new system window, under a new handle, the next time it shows it.
        desktop().keep_above(static_cast<WindowHandle>(widget->winId()), w->always_on_top);
    } else if (name == "title") {
        widget->setWindowTitle(QString::fromStdString(std::get<std::string>(value)));
    } else if (name == "background_colour") {
        apply_background(widget, as_int());
    }
}

}  // namespace

// ---- ControlImpl ----

QColor to_qcolor(int colour) {
    auto c = static_cast<unsigned>(colour);
    return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
}

int from_qcolor(const QColor& colour) {
    return colour.red() | (colour.green() << 8) | (colour.blue() << 16);
}

ControlImpl::ControlImpl(LoadedWindow* w, const ControlDescription& d)
    : window(w), description(d) {}

bool ControlImpl::get(std::string_view, Value&) {
    return false;
}
bool ControlImpl::set(std::string_view, const Value&) {
    return false;
}

ControlRef ControlImpl::ref() const {
    return {window->description->name, description.name};
}

double ControlImpl::ratio() {
    QWidget* w = widget();
    return w != nullptr ? w->devicePixelRatioF() : window->widget->devicePixelRatioF();
}

bool ControlImpl::in_screen_pixels() const {
    return window->description->screen_pixels;
}

void ControlImpl::place(const QRect& device) {
    device_geometry = device;
    QWidget* w = widget();
    if (w == nullptr) {
        return;
    }
    double r = ratio();
    QRect logical = pixel_units::aligned_logical_cover(device, r);
    if (device.isEmpty()) {
        logical.setSize(QSize(0, 0));
    }
    device_offset = device.topLeft() - QPoint(pixel_units::to_device(logical.x(), r),
                                              pixel_units::to_device(logical.y(), r));
    if (w->geometry() != logical) {
        w->setGeometry(logical);
    } else {
        w->update();
    }
}

QPoint ControlImpl::point_of(const QPointF& position) {
    if (!in_screen_pixels()) {
        return position.toPoint();
    }
    // Qt gives the position in whole logical pixels, each of which may stand for more
    // than one device pixel: the X server's own position tells which, when it is the
    // same place.
    double r = ratio();
    QPoint from_qt = QPoint(static_cast<int>(std::floor(position.x() * r + 0.5)),
                            static_cast<int>(std::floor(position.y() * r + 0.5))) -
                     device_offset;
    QPoint on_screen;
    if (pointer_position(&on_screen)) {
        QPoint exact = on_screen - window->outer.topLeft() - device_geometry.topLeft();
        if ((exact - from_qt).manhattanLength() <= 2 * static_cast<int>(std::ceil(r))) {
            return exact;
        }
    }
    return from_qt;
}

void ControlImpl::raise(Event event, int a, int b, int c) {
    raise_from(description.events, event, a, b, c);
}

Value ControlImpl::read(std::string_view name) {
    Value out;
    if (get(name, out)) {
        return out;
    }
    if (widget() != nullptr && in_screen_pixels()) {
        if (name == "left") {
            return device_geometry.x();
        }
        if (name == "top") {
            return device_geometry.y();
        }
        if (name == "width") {
            return device_geometry.width();
        }
        if (name == "height") {
            return device_geometry.height();
        }
    }
    if (QWidget* w = widget()) {
        if (name == "left") {
            return w->x();
        }
        if (name == "top") {
            return w->y();
        }
        if (name == "width") {
            return w->width();
        }
        if (name == "height") {
            return w->height();
        }
        if (name == "visible") {
            return w->isVisibleTo(w->parentWidget()) ? 1 : 0;
        }
    }
    auto it = kept.find(name);
    return it != kept.end() ? it->second : Value(0);
}

void ControlImpl::write(std::string_view name, const Value& value) {
    write_value(name, value);
    if (name == "left" || name == "top" || name == "width" || name == "height" ||
        name == "visible") {
        update_colour_key_mask(window);
    }
}

void ControlImpl::write_value(std::string_view name, const Value& value) {
    if (set(name, value)) {
        return;
    }
    if (QWidget* w = widget()) {
        QRect g = in_screen_pixels() ? device_geometry : w->geometry();
        if (name == "left") {
            g.moveLeft(std::get<int>(value));
        } else if (name == "top") {
            g.moveTop(std::get<int>(value));
        } else if (name == "width") {
            g.setWidth(std::max(0, std::get<int>(value)));
        } else if (name == "height") {
            g.setHeight(std::max(0, std::get<int>(value)));
        } else if (name == "visible") {
            bool shown = std::get<int>(value) != 0;
            if (!shown && w->hasFocus()) {
                // Hiding a control leaves the keyboard focus nowhere rather than on
                // whatever control Qt would pick next.
                w->clearFocus();
            }
            w->setVisible(shown);
            return;
        }
        if (in_screen_pixels()) {
            if (g != device_geometry) {
                place(g);
            }
            return;
        }
        if (g != w->geometry()) {
            w->setGeometry(g);
            return;
        }
        if (name == "left" || name == "top" || name == "width" || name == "height") {
            return;
        }
    }
    kept[std::string(name)] = value;
}

ControlImpl* find_control(ControlRef control) {
    LoadedWindow* w = find_window(control.window);
    if (w == nullptr || control.control == nullptr) {
        return nullptr;
    }
    auto it = w->controls.find(std::string_view(control.control));
    return it == w->controls.end() ? nullptr : it->second.get();
}

// ---- the runtime's interface ----

void write_property_value(ControlRef control, const char* name, const Value& value) {
    LoadedWindow* w = find_window(control.window);
    if (w == nullptr) {
        return;
    }
    if (control.control == nullptr || control.control[0] == '\0') {
        window_set(w, name, value);
    } else if (ControlImpl* c = find_control(control)) {
        c->write(name, value);
    }
}

Value read_property_value(ControlRef control, const char* name) {
    LoadedWindow* w = find_window(control.window);
    if (w == nullptr) {
        return 0;
    }
    if (control.control == nullptr || control.control[0] == '\0') {
        return window_get(w, name);
    }
    ControlImpl* c = find_control(control);
    return c != nullptr ? c->read(name) : Value(0);
}

void load_window(WindowRef window, WindowRef parent, bool modal) {
    if (find_window(window.name) != nullptr) {
        return;
    }
    const WindowDescription* d = window.description();
    auto owned = std::make_unique<LoadedWindow>();
    LoadedWindow* w = owned.get();
    w->description = d;
    w->outer = QRect(d->left, d->top, d->width, d->height);
    loaded[d->name] = std::move(owned);

    QWidget* parent_widget = nullptr;
    if (LoadedWindow* p = find_window(parent.name)) {
        parent_widget = p->widget;
    }
    auto* widget = new RuntimeWindow(w);
    w->widget = widget;
    // A window with a parent stays above it, as an owned window does on Windows, also
    // when the parent is kept above all others: X11 says so with WM_TRANSIENT_FOR, which
    // Qt writes for dialogs only.
    Qt::WindowFlags flags = parent_widget != nullptr && !d->overlay ? Qt::Dialog : Qt::Window;
    if (d->border == Border::none) {
        flags |= Qt::FramelessWindowHint;
    } else {
        flags |= Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                 Qt::WindowCloseButtonHint | Qt::WindowMinimizeButtonHint | Qt::CustomizeWindowHint;
    }
    if (d->overlay) {
        flags |= Qt::X11BypassWindowManagerHint | Qt::WindowStaysOnTopHint;
    }
    if (parent_widget != nullptr) {
        widget->setParent(parent_widget, flags);
    } else {
        widget->setWindowFlags(flags);
    }
    widget->setAttribute(Qt::WA_DeleteOnClose, false);
    widget->setWindowTitle(QString::fromUtf8(d->title));
    apply_background(widget, d->background_colour);
    // An overlay covers the screen and takes the keyboard, even when loaded without
    // waiting for it: while it is up, input to the program's other windows is dropped, as
    // a click made in its pause would otherwise open a window underneath it.
    if (modal || d->overlay) {
        widget->setWindowModality(Qt::ApplicationModal);
    }
    widget->apply_outer();

    for (const ControlDescription& cd : d->controls) {
        QWidget* parent_of_control = widget;
        if (cd.parent != nullptr) {
            auto it = w->controls.find(std::string_view(cd.parent));
            if (it != w->controls.end() && it->second->widget() != nullptr) {
                parent_of_control = it->second->widget();
            }
        }
        std::unique_ptr<ControlImpl> control = make_control(w, cd, parent_of_control);
        if (QWidget* cw = control->widget()) {
            if (d->screen_pixels) {
                control->place(QRect(cd.left, cd.top, cd.width, cd.height));
            } else {
                cw->setGeometry(cd.left, cd.top, cd.width, cd.height);
            }
            apply_cursor(cw, cd.cursor);
            if (cd.native) {
                // Only this control gets a system window; its siblings stay drawn by the
                // window, as the window under the pointer is looked for among them.
                QCoreApplication::setAttribute(Qt::AA_DontCreateNativeWidgetSiblings);
                cw->setAttribute(Qt::WA_NativeWindow);
            }
            cw->setVisible(cd.shown);
            cw->raise();
        }
        w->controls[cd.name] = std::move(control);
    }
    if (d->overlay) {
        // Its handler pauses before it grabs the screen: the system window is made in
        // that pause. Without a pause, showing the window makes it.
        pause_work.emplace_back(widget);
    }

    raise_from(d->events, Event::created, 0, 0, 0);
    pause_work.clear();
    if (find_window(d->name) != w) {
        return;  // the created handler destroyed it
    }
    if (d->shown) {
        set_visible(w, true);
    }
    if (modal) {
        QEventLoop loop;
        w->modal_loop = &loop;
        loop.exec();
    }
}

QWidget* window_for_dialogs() {
    if (QWidget* modal = QApplication::activeModalWidget()) {
        return modal;
    }
    if (QWidget* active = QApplication::activeWindow()) {
        return active;
    }
    for (const auto& [name, w] : loaded) {
        if (w->widget->isVisible() && !w->description->overlay) {
            return w->widget;
        }
    }
    return nullptr;
}

bool is_window_loaded(WindowRef window) {
    return find_window(window.name) != nullptr;
}

void destroy_window(WindowRef window) {
    auto it = loaded.find(std::string_view(window.name));
    if (it == loaded.end()) {
        return;
    }
    std::unique_ptr<LoadedWindow> w = std::move(it->second);
    loaded.erase(it);
    if (w->modal_loop != nullptr) {
        w->modal_loop->quit();
    }
    RuntimeWindow* widget = w->widget;
    if (widget->isVisible()) {
        WindowHandle handle = static_cast<WindowHandle>(widget->winId());
        widget->hide();
        desktop().window_hidden(handle);
    }
    // The handler that asked for this may belong to one of the window's own controls and
    // is still running: the widgets and their records go once it has returned.
    LoadedWindow* raw = w.release();
    QObject::connect(widget, &QObject::destroyed, [raw] { delete raw; });
    widget->deleteLater();
}

void destroy_all_windows() {
    while (!loaded.empty()) {
        destroy_window(WindowRef{nullptr, loaded.begin()->second->description->name});
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

long long get_window_handle(ControlRef control) {
    LoadedWindow* w = find_window(control.window);
    if (w == nullptr) {
        return 0;
    }
    if (control.control != nullptr && control.control[0] != '\0') {
        ControlImpl* c = find_control(control);
        if (c != nullptr && c->widget() != nullptr && c->description.native) {
            return static_cast<long long>(c->widget()->winId());
        }
    }
    return static_cast<long long>(w->widget->winId());
}

void set_focus(ControlRef control) {
    if (ControlImpl* c = find_control(control)) {
        if (QWidget* w = c->widget()) {
            w->setFocus(Qt::OtherFocusReason);
        }
    } else if (LoadedWindow* w = find_window(control.window)) {
        w->widget->activateWindow();
    }
}

void move_control(ControlRef control, int left, int top, int width, int height) {
    write_property_value(control, "left", left);
    write_property_value(control, "top", top);
    write_property_value(control, "width", width);
    write_property_value(control, "height", height);
}

void set_z_order(WindowRef window, int level) {
    LoadedWindow* w = find_window(window.name);
    if (w == nullptr) {
        return;
    }
    if (level == 0) {
        w->widget->raise();
    } else {
        w->widget->lower();
    }
}

void do_work_put_off_to_pause() {
    std::vector<QPointer<QWidget>> work = std::move(pause_work);
    pause_work.clear();
    for (const QPointer<QWidget>& widget : work) {
        if (widget != nullptr) {
            widget->winId();
        }
    }
}

void register_exit_routine(void (*routine)()) {
    exit_routines.push_back(routine);
}

void load_start_window(WindowRef window) {
    load_window(window, no_parent, false);
}

int run_message_loop() {
    return QApplication::exec();
}

void end_process(int code) {
    // NOLINTNEXTLINE(modernize-loop-convert): a reversed range does not build with clang 14
    for (auto it = exit_routines.rbegin(); it != exit_routines.rend(); ++it) {
        (*it)();
    }
    exit_routines.clear();
    desktop().end_process(code);
    std::_Exit(code);
}

void raise_control_event(ControlRef control, Event event, int a, int b, int c) {
    if (control.control == nullptr || control.control[0] == '\0') {
        if (LoadedWindow* w = find_window(control.window)) {
            const char* name = w->description->name;
            raise_from(w->description->events, event, a, b, c);
            // A close request is never refused.
            if (event == Event::close_requested && find_window(name) == w) {
                destroy_window(WindowRef{nullptr, name});
            }
        }
        return;
    }
    if (ControlImpl* ctrl = find_control(control)) {
        ctrl->raise(event, a, b, c);
    }
}

void set_window_colour_key(long long handle, int colour) {
    for (auto& [name, w] : loaded) {
        if (static_cast<long long>(w->widget->internalWinId()) == handle) {
            w->keyed = true;
            w->colour_key = colour;
            apply_colour_key_mask(w.get());
        }
    }
    desktop().set_colour_key(handle, colour);
}

int to_window_units(WindowRef window, int device_pixels) {
    LoadedWindow* w = find_window(window.name);
    if (w != nullptr && w->description->screen_pixels) {
        return device_pixels;
    }
    QScreen* screen = QGuiApplication::primaryScreen();
    double ratio = w != nullptr        ? w->widget->devicePixelRatioF()
                   : screen != nullptr ? screen->devicePixelRatio()
                                       : 1.0;
    return pixel_units::to_logical(device_pixels, ratio);
}
