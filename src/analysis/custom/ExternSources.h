#pragma once
// The external sources an analysis module offers in its drop-down list:
// every captioned query and memory table of another child window, listed
// as "window caption - dataset caption" with the dataset beside it.

#include <QString>
#include <utility>
#include <vector>

class TDataSet;
class TFormNVXChildVoid;

// The entries of one window, in component order.
std::vector<std::pair<QString, TDataSet*>> ExternSourcesOf(TFormNVXChildVoid* window);

// Whether an entry belongs to `window`: its dataset is one of the window's
// own; an entry without a dataset by its text, which is the window's
// caption followed by " - " (never a mere prefix of the caption).
bool ExternItemOfWindow(const QString& text, const TDataSet* dataSet, const TFormNVXChildVoid* window);
