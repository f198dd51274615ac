#pragma once
// Routines of the editor window that its tools share.

// The width in pixels of what the floating text box holds, in the box's own font.
int measure_text_width();
