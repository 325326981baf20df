#pragma once
// The pictures of the dataset window's four live-editing buttons (begin,
// undo, apply, end), drawn here so that the buttons can be seen and told
// apart: a flat button without a picture is an empty strip.

#include <QImage>

enum class TLiveGlyph { BeginEdit, CancelUpdates, ApplyUpdates, EndEdit };

QImage LiveGlyph(TLiveGlyph which);
