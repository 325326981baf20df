#pragma once
// Tree text: a tree view's nodes as lines, one per node in tree order, one
// tab per level before the node's text. The relation analyser and the
// relation tree keep their trees in this form and save it to files.

#include <QString>
#include <QStringList>

class TTreeNodes;

// Rebuilds `nodes` from tree text; each node's image follows its parent's
// text (relation::ImageForParent). A line more than one level deeper than
// the line before it is taken one level deeper; blank lines are skipped.
void LoadTreeText(TTreeNodes& nodes, const QStringList& lines);
// The nodes as tree text.
QStringList TreeText(const TTreeNodes& nodes);
// Writes tree text to a file (replaced whole, lines ended by CR LF, as
// UTF-8); shows the error and gives false when it cannot.
bool SaveTreeText(const QString& path, const QStringList& lines);
