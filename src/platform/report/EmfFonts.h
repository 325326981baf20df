#pragma once
// Turning a logical font of a metafile into a Qt font, the one place where
// report text gets its face, size and style: the canvas measures with it
// and the player draws with it, so measured and drawn text agree.

#include "platform/report/EmfTypes.h"

#include <QFont>
#include <QFontMetricsF>

namespace emf {

// The Qt font of a logical font, sized in logical units (pixels at 100 %).
// Kerning is off: text advances are the sum of the character advances, as
// the per-character spacing stored in text records expects.
QFont qtFont(const LogFont& font);

// Metrics of that font (cached with it; a copy is cheap).
QFontMetricsF qtFontMetrics(const LogFont& font);

// The ascent used to place text whose reference point is its top: whole
// pixels, as the layout positions are whole pixels.
int textAscent(const LogFont& font);
int textDescent(const LogFont& font);

} // namespace emf
