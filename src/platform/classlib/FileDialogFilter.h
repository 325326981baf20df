#pragma once
// File dialog filters and names: the class library's filter text
// "Text (*.txt)|*.TXT|All Files (*.*)|*.*" as Qt name filters, and the
// default extension of a chosen name.

#include <QString>
#include <QStringList>

// One Qt filter per description and pattern pair: the description without
// its own "(...)" part, then the patterns in parentheses, lower-cased (the
// dialogs match without regard to case); "*.*" becomes "*" so that names
// without extension are listed. A pair without patterns takes "*".
QStringList qtFileFilters(const QString& filter);

// `path` with "." and `extension` added when its file name has no
// extension (a name ending in "." counts as having none); unchanged when
// the extension is empty.
QString withDefaultExtension(const QString& path, const QString& extension);
