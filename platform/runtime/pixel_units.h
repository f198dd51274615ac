#pragma once
// Qt's logical pixels against the screen's device pixels, at a display scale of `ratio`
// device pixels per logical pixel. Windows of controls are laid out in logical pixels;
// screen content (snapshots, shots, the overlays that show the screen) is kept in device
// pixels. Every conversion between the two goes through here.

#include <QRect>
#include <QRegion>

namespace pixel_units {

// A coordinate or an edge, to the nearest pixel with halves up: areas that meet edge to
// edge in one unit still meet edge to edge in the other, with no gap and no overlap.
int to_device(int logical, double ratio);
int to_logical(int device, double ratio);
QSize to_device(const QSize& logical, double ratio);
QSize to_logical(const QSize& device, double ratio);
// An area, edge by edge.
QRect to_device(const QRect& logical, double ratio);

// Every device pixel that an area in logical pixels touches, and the reverse: what must
// be repainted when either changes.
QRect device_cover(const QRectF& logical, double ratio);
QRect logical_cover(const QRect& device, double ratio);
QRegion device_cover(const QRegion& logical, double ratio);
QRegion logical_cover(const QRegion& device, double ratio);

// The logical area in which a widget holds a device area: its left and top edges lie on
// device pixel edges (at 1.5, on even logical pixels), so that what it paints in device
// pixels needs no shift by a fraction of a pixel.
QRect aligned_logical_cover(const QRect& device, double ratio);

}  // namespace pixel_units
