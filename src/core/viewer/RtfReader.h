#pragma once
// A small reader of rich text (RTF) for the file viewer: paragraphs and
// line breaks, tabs, bold, italic, underline, font size, colours from the
// colour table, paragraph alignment, unicode escapes (\uN with their
// fallback characters) and code page 1252 escapes (\'hh). Groups it does
// not show (font table, style sheet, document information, pictures,
// objects, headers, footers and every \* destination) are skipped. The
// reader works in one pass with bounded nesting, so a damaged or hostile
// document never crashes it, never makes it loop and never makes it grow
// without bound.

#include <QByteArray>

class QTextDocument;

namespace rtf {

// Groups nested deeper than this share the state of the deepest one.
inline constexpr int kMaxDepth = 256;
// Colour table entries beyond this are ignored.
inline constexpr int kMaxColors = 4096;

// True when the data is a rich text document: "{\rtf" after any white space.
bool IsRtf(const QByteArray& data);

// Replaces the document's content with the text of the RTF data.
void ReadRtf(const QByteArray& data, QTextDocument& document);

} // namespace rtf
