#pragma once
// The main window's help tables: the help page of each topic and window
// class ("key=page", the page a path inside the help folder) and the
// context number of the controls that have context help.

#include <QStringList>

const QStringList& DefaultHelpTopics();
const QStringList& DefaultContextIds();
