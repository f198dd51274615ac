#pragma once
// The global input device: pointer motion and left-button events from anywhere on the
// screen, through XInput 2 raw events on a connection of its own.

// From now on `motion` is called when the pointer moves (also when a program warps it,
// seen by a look every `interval` ms) and `button` with 256 for a left press, and twice
// for a release (release and click). Once per program; nothing where the server lacks
// XInput 2.
void start_input_device(void (*motion)(), void (*button)(int code), int interval);

// Raises the events that have come in; called before Qt sees an event of its own
// connection, so that a click reaches the window pick before it reaches a button.
void read_input_events();
