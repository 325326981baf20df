#pragma once
// The datasets that other child windows offer as sources, by display name:
// a table or query window's query under the window's caption, any other
// window's captioned query or memory table under the window's caption,
// "->" and the dataset's caption.

#include <QString>
#include <utility>
#include <vector>

class TDataSet;
class TFormNVXChildVoid;

std::vector<std::pair<QString, TDataSet*>> SourcesOfWindow(TFormNVXChildVoid* window);

// The child windows of the main window other than `except` and those
// closing, in the order they were made (none without a main window).
std::vector<TFormNVXChildVoid*> OtherChildWindows(const TFormNVXChildVoid* except);

// Whether a display name belongs to the window of that caption: it is the
// caption, or the caption followed by "->" (never a mere prefix: "1 - Data
// Mixer" is not "11 - Data Mixer", nor "1 - Data Mixer 2").
bool SourceOfCaption(const QString& displayName, const QString& caption);

// A window's caption without the number the main window puts before it
// ("1 - Data Mixer" gives "Data Mixer"): the title of its exports.
QString CaptionWithoutNumber(const QString& caption);
