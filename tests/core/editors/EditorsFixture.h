#pragma once
// The main window with an open project, the dataset layer's table and query
// windows registered, SQLite databases in a temporary folder, and a driver
// for the modal dialogs the editors show.

#include "core/mainwin/MainWindowFixture.h"

#include <QDialog>
#include <QStringList>
#include <functional>

class QLineEdit;
class TDatabase;
class TTreeNode;

// Runs `act` on the next modal dialog as soon as it is shown (the dialog
// is left to `act`: it presses OK or Cancel).
void OnNextDialog(std::function<void(QDialog&)> act);
// The named child of a dialog.
template <class T>
T* Part(QDialog& dialog, const char* name)
{
    return dialog.findChild<T*>(QString::fromLatin1(name));
}
void ClickOk(QDialog& dialog);
void ClickCancel(QDialog& dialog);

// A stand-in analysis window, registered under the mixer's class name.
class TFormNVXChildMixer : public TFormNVXChildVoid {
    QV_CLASS(TFormNVXChildMixer)
public:
    explicit TFormNVXChildMixer(TComponent* owner = nullptr);
    int refreshed = 0;
};

class EditorsTest : public MainWindowTest {
protected:
    static void SetUpTestSuite();
    void SetUp() override;

    // Makes an SQLite file holding one table per statement.
    QString makeSqliteFile(const QString& name, const QStringList& statements);
    // A database object "name" over an SQLite file, connected, as a
    // project loaded with it would have it.
    TTreeNode* addSqliteDatabase(const QString& name, const QString& file);
    TDatabase* databaseOf(TTreeNode* node) const;
    TTreeNode* subfolder(TTreeNode* databaseNode, const QString& text) const;
    // The names of a folder's children.
    QStringList childNames(TTreeNode* folder) const;
};
