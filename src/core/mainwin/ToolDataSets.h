#pragma once
// The data windows' datasets around a database tool that disconnects the
// project's databases: changes not yet stored would be lost with the
// connection, and the windows would be left without rows.

#include <QList>
#include <QStringList>
#include <vector>

class TDatabase;
class TDataSet;
class TFormNVXChildVoid;

struct TToolDataSet {
    TFormNVXChildVoid* window;
    TDataSet* dataSet;
};

// The windows (their captions) whose datasets on these databases hold an
// edit, an insert or cached updates not yet applied.
QStringList WindowsWithUnsavedChanges(const QList<TDatabase*>& databases);

// The open datasets on these databases that belong to a child window.
std::vector<TToolDataSet> OpenWindowDataSets(const QList<TDatabase*>& databases);

// Opens those datasets again whose window is still among the children;
// one that can no longer open stays closed.
void ReopenWindowDataSets(const std::vector<TToolDataSet>& dataSets, const QList<TFormNVXChildVoid*>& children);

// Reads again the rows of the open window datasets on these databases that
// hold no unsaved changes, after something else wrote to the database;
// one that fails to read keeps what it showed.
void RefreshWindowDataSets(const QList<TDatabase*>& databases);
