#pragma once
// The few places where the controls turn the class library's colours and
// fonts into Qt's.

#include "platform/classlib/Colors.h"
#include "platform/classlib/Font.h"

#include <QColor>
#include <QFont>
#include <functional>

// A colour as painted now (system colours resolved); invalid for clNone.
inline QColor qColorOf(TColor color) { return toQColor(color); }
inline QFont qFontOf(const TFont& font) { return font.toQFont(); }
// Calls `handler` whenever the font changes (one handler per font).
inline void onFontChange(TFont& font, std::function<void()> handler)
{
    font.OnChange = [handler = std::move(handler)](TObject*) { handler(); };
}
