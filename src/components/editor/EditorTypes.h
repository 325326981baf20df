#pragma once
// Small value types shared by the text editor's model, key map and view.

#include "platform/classlib/Colors.h"
#include "platform/classlib/Font.h"

#include <array>

// How a selection is laid out: the stream kinds run from a start position to
// an end position (the end character included or not); the column kind is a
// rectangle of columns on consecutive lines. bfLine is kept for the stored
// format and behaves as bfNonInclusive.
enum TSelBlockFormat { bfInclusive = 0, bfLine = 1, bfColumn = 2, bfNonInclusive = 3 };

// Modifier keys and mouse buttons held during an input event (a bit set).
using TEditShift = unsigned;
namespace EditShift {
inline constexpr TEditShift None = 0;
inline constexpr TEditShift Shift = 1u << 0;
inline constexpr TEditShift Alt = 1u << 1;
inline constexpr TEditShift Ctrl = 1u << 2;
inline constexpr TEditShift Left = 1u << 3;
inline constexpr TEditShift Right = 1u << 4;
inline constexpr TEditShift Middle = 1u << 5;
inline constexpr TEditShift Double = 1u << 6;
inline constexpr TEditShift Keys = Shift | Alt | Ctrl;
} // namespace EditShift

enum class TEditMouseButton { Left, Right, Middle };

enum class TEditorBorderStyle { bsNone, bsSingle };
enum class TEditorScrollBars { ssNone, ssHorizontal, ssVertical, ssBoth };

namespace EditorLimits {
// The caret column never passes this column.
inline constexpr int MaxCaretColumn = 1024;
// Painting and colouring stop at this column.
inline constexpr int MaxPaintColumn = 1023;
// The horizontal scroll range in columns (bar positions 0 to 255).
inline constexpr int ScrollColumns = 256;
// Records of the line attribute array: record i belongs to column i - 1.
inline constexpr int LineAttrCount = 1025;
} // namespace EditorLimits

// How one column of the line being painted looks.
struct TLineAttr {
    TColor foreColor = clWindowText;
    TColor backColor = clWindow;
    TFontStyles style;
    bool operator==(const TLineAttr&) const = default;
};

using TLineAttrs = std::array<TLineAttr, EditorLimits::LineAttrCount>;

// A caret or selection position: 0-based column and line.
struct TEditorPos {
    int column = 0;
    int line = 0;
    bool operator==(const TEditorPos&) const = default;
};
