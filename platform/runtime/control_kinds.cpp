/*
 * Builds the runtime's controls from their descriptions. make_control picks a class by the
 * control's kind, and each class creates its Qt widget under the given parent, stores it in
 * widget_, and turns the widget's signals into events through raise. Named properties are read and
 * written through get and set. A name a class does not handle either returns false or, for labels,
 * edit boxes and canvases, goes on to font_get and font_set together with the control's kept map,
 * which also stores values that no widget holds. Kinds with nothing to show get a plain
 * ControlImpl.
 */
#include <QCheckBox>
#include <QFontComboBox>
#include <QIcon>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QToolButton>

#include "platform/runtime/desktop.h"
#include "platform/runtime/input_widgets.h"
#include "platform/runtime/pixel_units.h"

namespace {

// Base for the widget-backed controls: widget_ stays null until a subclass constructor sets it at
// the end of its own setup.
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
        // Text goes under the icon only when there is a caption; with an empty caption only the
        // icon shows.
        button->setToolButtonStyle(d.caption[0] != '\0' ? Qt::ToolButtonTextUnderIcon
                                                        : Qt::ToolButtonIconOnly);
        button->setAutoRaise(true);
        // Flat look with no border or padding, a light overlay while hovered and a dark one while
        // pressed.
        button->setStyleSheet(
            "QToolButton { padding: 0px; margin: 0px; border: none; }"
            "QToolButton:hover { background: rgba(255,255,255,70);"
            " border-radius: 3px; }"
            "QToolButton:pressed { background: rgba(0,0,0,40); }");
        // Each click of the button is raised as Event::clicked, with no position or key state.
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
class LabelControl : public WidgetControl {
   public:
    // transparent is chosen by make_control: true only for ControlKind::transparent_label.
    LabelControl(LoadedWindow* w, const ControlDescription& d, QWidget* parent, bool transparent)
        : WidgetControl(w, d), transparent_(transparent) {
        label_ = new MouseLabel(this, parent);
        label_->setText(QString::fromUtf8(d.caption));
        label_->setAlignment(Qt::AlignCenter);
        // A transparent label paints no background. With mouse tracking on, it gets mouse moves
        // with no button held, so Event::mouse_moved reaches its handlers then too.
        if (!transparent) {
            show_background(d.background_colour);
        } else {
            label_->setAttribute(Qt::WA_TranslucentBackground);
            label_->setMouseTracking(true);
        }
        text_colour_ = d.text_colour;
        apply_text_colour(label_, text_colour_, QPalette::WindowText);
        // The font is touched only when the description names a face or a size; with neither, the
        // label keeps the font it inherits.
        if (d.font_size > 0 || d.font_face != nullptr) {
            font_set(kept, label_, "font",
                     Font{d.font_face != nullptr ? d.font_face : "", d.font_size, false, false});
        }
        widget_ = label_;
    }
    // caption is read from the label itself. background_colour is the last value set, or the
    // description's when none was set. Every other name goes to font_get.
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
    // A value holding another alternative makes std::get throw std::bad_variant_access.
    // background_colour is kept even on a transparent label, where get reports it back but it is
    // never painted.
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
    // In screen-pixel mode the label fills its own device pixels with the colour in
    // MouseLabel::paintEvent, so it is stored and a repaint requested; otherwise apply_background
    // is given it.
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

class EditBoxControl : public WidgetControl {
   public:
    EditBoxControl(LoadedWindow* w, const ControlDescription& d, QWidget* parent)
        : WidgetControl(w, d) {
        edit_ = new KeyLineEdit(this, parent);
        edit_->setText(QString::fromUtf8(d.caption));
        // Only digits pass, and the empty text too; with no sign allowed, a negative number cannot
        // be typed.
        if (d.integer_only) {
            edit_->setValidator(
                new QRegularExpressionValidator(QRegularExpression("[0-9]*"), edit_));
        }
        text_colour_ = d.text_colour;
        apply_text_colour(edit_, text_colour_, QPalette::Text);
        // default_colour leaves the palette alone. Any other colour replaces QPalette::Base, the
        // background behind the text.
        if (d.background_colour != default_colour) {
            QPalette palette = edit_->palette();
            palette.setColor(QPalette::Base, to_qcolor(d.background_colour));
            edit_->setPalette(palette);
        }
        // textChanged fires for typing and for setText alike, so setting content from code also
        // raises content_changed.
        QObject::connect(edit_, &QLineEdit::textChanged, [this] { raise(Event::content_changed); });
        widget_ = edit_;
    }
    bool get(std::string_view name, Value& out) override {
        if (name == "content") {
            out = edit_->text().toStdString();
        } else if (name == "shown_text") {
            // Unlike content, this includes what an input method is still composing at the cursor.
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
            // Setting the same text again is skipped, so it raises no content_changed and leaves
            // any composition untouched.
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
        // clicked comes from the user and not from setChecked, so setting checked from code raises
        // no event.
        QObject::connect(box_, &QCheckBox::clicked, [this] { raise(Event::clicked); });
        widget_ = box_;
    }
    bool get(std::string_view name, Value& out) override {
        if (name == "checked") {
            // Reported as 1 or 0; set treats any non-zero int as checked.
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
    // Dropping the cached scaled copy makes the next paint scale the new picture afresh.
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
        // A null image (no picture set) leaves only the background.
        if (image.isNull()) {
            return;
        }
        // A picture's pixels are the screen's: shown at its own size, each of them lands
        // on one device pixel.
        double ratio = control_->ratio();
        painter.scale(1 / ratio, 1 / ratio);
        // Any mode other than 2 draws the picture at its own size from the top-left corner, cut
        // off where the box ends.
        if (control_->description.display_mode != 2) {
            painter.drawImage(0, 0, image);
            return;
        }
        // Box and picture are compared in device pixels, and a picture is only ever shrunk.
        // Example: a 200x100 box and a 400x100 picture give 200x50, drawn at (0, 25). A 100x50
        // picture keeps its size and lands at (50, 25).
        QSize box = pixel_units::to_device(this->size(), ratio);
        QSize size = image.size();
        if (size.width() > box.width() || size.height() > box.height()) {
            size.scale(box, Qt::KeepAspectRatio);
        }
        // scaled_ caches the last result and is rebuilt only when the target size changes, so
        // repaints at the same size skip the smooth scaling.
        if (scaled_.size() != size) {
            scaled_ = size == image.size()
                          ? image
                          : image.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        }
        painter.drawImage((box.width() - size.width()) / 2, (box.height() - size.height()) / 2,
                          scaled_);
    }
    // The position is in the widget's logical coordinates as Qt delivers it, and the key state is
    // 0.
    void mouseDoubleClickEvent(QMouseEvent* e) override {
        QPoint p = e->position().toPoint();
        control_->raise(Event::double_clicked, p.x(), p.y(), 0);
    }

   private:
    // The control that created this widget; not owned by it.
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
    // Before any picture is set, this is a default-constructed ShotBytes.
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
        // The drawing state lives only in kept, seeded from the description. brush_colour starts
        // at 0 and a default text colour becomes 0, so each of these starts out holding an int.
        kept["pen_width"] = d.pen_width;
        kept["pen_colour"] = d.pen_colour;
        kept["brush_type"] = d.brush_type;
        kept["brush_colour"] = 0;
        kept["draw_mode"] = d.draw_mode;
        kept["text_colour"] = d.text_colour == default_colour ? 0 : d.text_colour;
        widget_ = canvas_;
    }
    bool get(std::string_view name, Value& out) override {
        // background_picture reads back the last value set, or an empty ShotBytes before any.
        // Other names, the seeded ones included, go through font_get.
        if (name == "background_picture") {
            auto it = kept.find(name);
            out = it != kept.end() ? it->second : Value(ShotBytes{});
            return true;
        }
        return font_get(kept, canvas_, name, out);
    }
    bool set(std::string_view name, const Value& value) override {
        if (name == "background_picture") {
            // The value is kept as given, and the canvas receives only its decoded image.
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
        // A plain box outline. Through ControlDescription::parent, other controls of the same
        // window can be placed inside it.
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
        // chosen_colour lives only in kept and starts at 0. show_colour paints it as the button's
        // background.
        kept["chosen_colour"] = 0;
        show_colour();
        QObject::connect(button_, &QToolButton::clicked, [this] {
            int colour = std::get<int>(kept["chosen_colour"]);
            // The current colour is the dialog's starting point and is changed only when the user
            // confirms. On cancel nothing is stored and no event is raised.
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
        // The style sheet is rebuilt on each change, using QColor::name(), which is in #rrggbb
        // form.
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
        // activated fires on a choice by the user and not on setCurrentFont, so setting the font
        // from code raises no font_chosen.
        QObject::connect(box_, &QFontComboBox::activated, [this] { raise(Event::font_chosen); });
        widget_ = box_;
    }
    bool get(std::string_view name, Value& out) override {
        if (name == "chosen_font_name") {
            // Only the family is reported; the size and style of the current font are dropped.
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

}  // namespace

// Returns a new control for the description's kind; the widget, if the kind has one, is created
// under parent.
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
        // These kinds show no widget of their own and get the plain ControlImpl.
        case ControlKind::common_dialog:
        case ControlKind::printer:
        case ControlKind::balloon_tooltip:
        case ControlKind::input_device:
            return std::make_unique<ControlImpl>(w, d);
    }
    // Reached only for a value outside the enum's named kinds, which also falls back to a plain
    // ControlImpl.
    return std::make_unique<ControlImpl>(w, d);
}
