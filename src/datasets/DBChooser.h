#pragma once
// The database chooser of the database tools: each tool works on a private
// connection of its own (the tool database, named "KQ_QVB10_" and the
// tool's name) that the user points at an alias, at a folder of local
// tables or at an SQLite database file. TDatabaseChooser is the strip of controls that does it, shared
// by every tool; the alias lists are filtered per tool.

#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>

class QComboBox;
class QLineEdit;
class QRadioButton;
class QToolButton;
class TDatabase;

// Connected tool databases show among the session's aliases under these.
inline const QString kToolDatabasePrefix = QStringLiteral("KQ_QVB10_");
// The project's databases show under this prefix.
inline const QString kProjectDatabasePrefix = QStringLiteral("QUARVEL->");

// "KQ_QVB10_" followed by the tool's name.
QString ToolDatabaseName(const QString& toolName);

enum class TAliasListKind {
    // Every alias less the project databases ("QUARVEL->").
    Tools,
    // As Tools, with the project's database names put in front.
    ToolsWithProject,
    // Every alias less the other tools' databases ("KQ_QVB10_"); the
    // project databases stay.
    TablePicker,
};

// `names` less those that begin with the kind's prefix (letter case counts).
QStringList FilterAliasNames(const QStringList& names, TAliasListKind kind);
// The session's alias names filtered for a tool (project names put in
// front through the main window, when there is one).
QStringList ToolAliasNames(TAliasListKind kind);

// Connects `database` to an alias: through the main window's login (the
// login remembered for the run) or, without a main window, with the
// session's remembered login. False for an empty name or a failure.
bool LoginToolDatabase(TDatabase* database, const QString& alias);
// The table names of a connected database, sorted, with extensions and
// without system tables.
QStringList ToolTableNames(const QString& databaseName);

class TDatabaseChooser : public QWidget {
public:
    // `database` is the tool database (not owned); `suffix` ends the
    // controls' object names ("Src", "Dst" or "").
    TDatabaseChooser(TDatabase* database, TAliasListKind kind, const QString& suffix = QString(),
                     QWidget* parent = nullptr);

    // A combo box the chooser fills with the chosen database's tables.
    void SetTableList(QComboBox* tables) { m_tables = tables; }
    // Run before the connection changes: the tool closes its datasets.
    std::function<void()> OnCloseDataSets;
    // Run after the choice changed (connected or not).
    std::function<void()> OnChoiceChanged;

    QRadioButton* RBDBAlias() const { return m_rbAlias; }
    QComboBox* CBDBAlias() const { return m_cbAlias; }
    QRadioButton* RBDBPath() const { return m_rbPath; }
    QLineEdit* EditDBPath() const { return m_editPath; }
    QToolButton* BtnBrwDB() const { return m_btnBrowse; }
    TDatabase* Database() const { return m_database; }

    bool AliasMode() const;
    QString AliasName() const;
    QString FolderPath() const;
    // The handlers of the controls: the mode buttons, the alias box, the
    // browse button (a folder; its menu also offers an SQLite file) and the
    // path typed into the edit box.
    void ModeClick();
    void AliasChange();
    void Browse();
    void BrowseFile();
    void PathEdited();
    // Chooses an alias in the box (as the user would) or -1 for none.
    void SelectAlias(const QString& alias);
    void SetAliasNames(const QStringList& names);

    // Something is chosen: an alias in alias mode, a path in path mode.
    bool HasChoice() const;
    // HasChoice, else "You must select the target database!" and false.
    bool CheckChoice() const;
    // The choice as a caption: the path, or the alias name.
    QString ChoiceText() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void closeDataSets();
    void enableControls();
    void fillTables();
    void clearTables();
    // Connects to a folder or SQLite file chosen or typed.
    void choosePath(const QString& path);

    TDatabase* m_database;
    QComboBox* m_tables = nullptr;
    QRadioButton* m_rbAlias;
    QComboBox* m_cbAlias;
    QRadioButton* m_rbPath;
    QLineEdit* m_editPath;
    QToolButton* m_btnBrowse;
    QString m_pathConnected; // the path the last choosePath took
};
