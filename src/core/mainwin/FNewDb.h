#pragma once
// TFormNewDataBase: the dialog of a database object. The database is
// reached either through an alias of the session (with a user name and a
// password) or through a path: a folder of local tables, or an SQLite file
// (a file that does not exist yet is made when the database first
// connects). The aliases of the project's own databases ("QUARVEL->...")
// are not offered. An alias that an existing database names but the
// session no longer knows is shown by the three "not found" labels.
//
// An empty user name keeps the alias's own (shown greyed in the field).
// The password typed here lives in the database component's parameters in
// memory only: component streams never hold it, so a project file never
// does. OK is refused, with a message, while the name cannot be used
// (NameCheck) or no alias or path is chosen.

#include "core/childwin/FDlgVoid.h"

#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class TDatabase;
class TPatternPanel;

class TFormNewDataBase : public TFormNVXDialogVoid {
    Q_OBJECT
public:
    static const QString kProjectDatabasePrefix; // "QUARVEL->"

    explicit TFormNewDataBase(QWidget* parent = nullptr);

    TPatternPanel* PanelClient() const { return m_panel; }
    QRadioButton* RBDBAlias() const { return m_rbAlias; }
    QRadioButton* RBDBPath() const { return m_rbPath; }
    QComboBox* CBDBAlias() const { return m_cbAlias; }
    QLineEdit* EditDBPath() const { return m_editPath; }
    QPushButton* BtnBrwDB() const { return m_btnBrowse; }
    QPushButton* BtnBrwFile() const { return m_btnFile; }
    QLineEdit* EditUser() const { return m_editUser; }
    QLineEdit* EditPass() const { return m_editPass; }
    QLineEdit* EditName() const { return m_editName; }
    QLineEdit* EditDesc() const { return m_editDesc; }
    QLabel* LabelANF1() const { return m_anf1; }
    QLabel* LabelANF2() const { return m_anf2; }
    QLabel* LabelANF3() const { return m_anf3; }
    QPushButton* BtnOk() const { return m_ok; }
    QPushButton* BtnCancel() const { return m_cancel; }

    // Why a name cannot be used ("" when it can); asked on OK.
    std::function<QString(const QString& name)> NameCheck;

    // Lists the session's aliases, the project's own databases left out.
    void FillAliases();
    // Shows an existing database's alias (or the "not found" labels), user
    // and password, or its path.
    void ShowDatabase(TDatabase& database);
    // Sets `database` (disconnected) up from the controls: alias or driver,
    // parameters and login prompt (its database name is the caller's).
    void ApplyTo(TDatabase& database) const;
    // True when the path names no existing folder or file: connecting
    // makes an SQLite file there.
    bool CreatesFile() const;

    // --- Handlers ---
    void RBDBAliasClick();
    void CBDBAliasChange();
    void BtnBrwDBClick();
    void BtnBrwFileClick();

    void accept() override;

private:
    void showAliasNotFound(const QString& alias);
    void showAliasUser();
    void hideAliasNotFound();

    TPatternPanel* m_panel = nullptr;
    QRadioButton* m_rbAlias = nullptr;
    QRadioButton* m_rbPath = nullptr;
    QComboBox* m_cbAlias = nullptr;
    QLineEdit* m_editPath = nullptr;
    QPushButton* m_btnBrowse = nullptr;
    QPushButton* m_btnFile = nullptr;
    QLabel* m_labelUser = nullptr;
    QLabel* m_labelPass = nullptr;
    QLineEdit* m_editUser = nullptr;
    QLineEdit* m_editPass = nullptr;
    QLineEdit* m_editName = nullptr;
    QLineEdit* m_editDesc = nullptr;
    QLabel* m_anf1 = nullptr;
    QLabel* m_anf2 = nullptr;
    QLabel* m_anf3 = nullptr;
    QPushButton* m_ok = nullptr;
    QPushButton* m_cancel = nullptr;
};
