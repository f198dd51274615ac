/*
 * Turns Qt key and mouse events into what handlers receive: Windows-style key codes and shift
 * state, and a left-button release raised on the label under the pointer.
 */
#include "platform/runtime/input_widgets.h"

// Named keys map to fixed codes. Digits and letters pass unchanged, since Qt's codes for them
// equal the Windows ones (Qt::Key_A is 0x41). Any other key gives the low 16 bits of Qt's code.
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

// A release outside the receiver's top-level window, or over anything but a MouseLabel, is
// dropped; otherwise that label raises left_button_up at its own local position, with key state 0.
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
    label->control()->raise_mouse(Event::left_button_up,
                                  label->mapFromGlobal(event->globalPosition()), 0);
}
