#pragma once
// The pictures of the project tree (20 x 20, by the project model's image
// indexes: root, folder, database, table, query, SQL script, data form,
// analysis module, report, batch, scheme, external module), drawn here so
// that the program needs no picture files for them.

#include <QImage>

constexpr int kTreeIconSize = 20;
constexpr int kTreeIconCount = 12;

// The picture of an image index; a null image outside 0 to 11.
QImage ProjectTreeIcon(int index);
// The picture of the splash window and the main window's corner (a
// stylised stack of database disks), `size` pixels square.
QImage ProgramLogo(int size);
