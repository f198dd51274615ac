#pragma once
// The widgets that take the mouse and the keyboard for labels and edit boxes, and how
// their events become the events that handlers get. Internal to the runtime.

#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>

#include "platform/runtime/qt_widgets.h"

// Windows key codes and shift state (1 shift, 2 control, 4 alt) of a key event.
int key_code(const QKeyEvent* event);
int key_state(Qt::KeyboardModifiers modifiers);
// The key state a mouse move reports: 1 while the left button is held.
inline int left_held(const QMouseEvent* event) {
    return (event->buttons() & Qt::LeftButton) ? 1 : 0;
}

// A release goes to the control under the pointer, as on Windows, and not, as Qt has it,
// to the control that got the press: a label acts on a release over it wherever the press
// was. Only labels of the window that got the release take it.
void release_over_label(QWidget* receiver, const QMouseEvent* event);

class MouseLabel : public QLabel {
   public:
    MouseLabel(ControlImpl* control, QWidget* parent) : QLabel(parent), control_(control) {}
    int screen_colour = default_colour;  // the background where it shows the screen's pixels
    ControlImpl* control() const { return control_; }

   protected:
    void mousePressEvent(QMouseEvent* e) override {
        if (e->button() == Qt::LeftButton) {
            control_->raise_mouse(Event::left_button_down, e->position(), 1);
        }
    }
    void mouseReleaseEvent(QMouseEvent* e) override {
        if (e->button() == Qt::LeftButton) {
            release_over_label(this, e);
        }
    }
    void mouseMoveEvent(QMouseEvent* e) override {
        control_->raise_mouse(Event::mouse_moved, e->position(), left_held(e));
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
