#pragma once
// TFormPrjProperties: the project security dialog. It edits the project's
// security lines in place: the password check on or off, the master
// password, the local folder of window layouts, and the users with their
// passwords and rights 1 to 5.
//
// Lines: "CHECKSEC=1|0", "MASTERPASS=<value>", "LOCALSAVE=1|0",
// "LOCALPATH=<folder>", then per user "<NAME>=<value>§<rights 1..5>".
// Values are password hashes (ProjectSecurity.h) or, from older files,
// plain upper-cased passwords. A stored value is never shown and never
// hashed again: the password edits start empty, an empty edit keeps the
// stored value and a typed password is stored as a new hash. OK is refused,
// with a message, while the lines would lock users out or break a login:
// the check on without a master password, a user without a password, a
// user name that is empty, taken or holds "=" or the section sign, or two
// logins with the same password (a login is matched by its password alone).

#include "core/childwin/FDlgVoid.h"

#include <array>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;
class QWidget;
class TPatternPanel;
class TStringList;

class TFormPrjProperties : public TFormNVXDialogVoid {
    Q_OBJECT
public:
    static constexpr int kMaxUserText = 64;
    static constexpr int kRightCount = 5;

    explicit TFormPrjProperties(QWidget* parent = nullptr);

    // Set by the caller before the dialog is shown.
    TStringList* SecurityLines = nullptr;
    bool IsOwner = false;

    // --- Designed controls ---
    TPatternPanel* PanelClient() const { return m_panel; }
    QCheckBox* CBSec() const { return m_cbSec; }
    QLabel* LabelPassMaster() const { return m_labelPassMaster; }
    QLineEdit* EditPassMaster() const { return m_editPassMaster; }
    QCheckBox* CBLoc() const { return m_cbLoc; }
    QLineEdit* EditLocalPath() const { return m_editLocalPath; }
    QPushButton* BtnBrowser() const { return m_btnBrowser; }
    QWidget* PanelUsers() const { return m_panelUsers; }
    QTreeWidget* ListViewUsers() const { return m_listUsers; }
    QLineEdit* EditName() const { return m_editName; }
    QLineEdit* EditPass() const { return m_editPass; }
    // The rights boxes by their Tag, 1 to 5.
    QCheckBox* CBRight(int tag) const;
    QPushButton* BtnNew() const { return m_btnNew; }
    QPushButton* BtnDelete() const { return m_btnDelete; }
    QPushButton* BtnOk() const { return m_btnOk; }
    QPushButton* BtnCancel() const { return m_btnCancel; }

    // --- Handlers ---
    // Loads SecurityLines into the controls (once, when first shown).
    void FormShow();
    void CBSecClick();
    void CBLocClick();
    void BtnBrowserClick();
    void BtnNewClick();
    void BtnDeleteClick();
    void ListViewUsersChange();
    void EditNameChange();
    void EditPassChange();
    void CBModObjClick(int tag);

    // Why the controls cannot be written as they stand ("" when they can).
    QString Problem() const;
    // The lines the controls describe (typed passwords hashed).
    QStringList ResultLines() const;
    // Refuses an OK while Problem() has something to say; otherwise
    // writes the lines (when anything was changed) and closes.
    void accept() override;

    // Creates, fills and shows the dialog; true on OK.
    static bool Execute(TStringList& lines, bool isOwner);

protected:
    void showEvent(QShowEvent* event) override;

private:
    QTreeWidgetItem* selectedUser() const;
    void setListColours(bool enabled);
    void markChanged() { m_changed = true; }

    TPatternPanel* m_panel = nullptr;
    QCheckBox* m_cbSec = nullptr;
    QLabel* m_labelPassMaster = nullptr;
    QLineEdit* m_editPassMaster = nullptr;
    QCheckBox* m_cbLoc = nullptr;
    QLineEdit* m_editLocalPath = nullptr;
    QPushButton* m_btnBrowser = nullptr;
    QWidget* m_panelUsers = nullptr;
    QTreeWidget* m_listUsers = nullptr;
    QLineEdit* m_editName = nullptr;
    QLineEdit* m_editPass = nullptr;
    std::array<QCheckBox*, kRightCount> m_rights{};
    QPushButton* m_btnNew = nullptr;
    QPushButton* m_btnDelete = nullptr;
    QPushButton* m_btnOk = nullptr;
    QPushButton* m_btnCancel = nullptr;

    QString m_storedMaster;
    bool m_loaded = false;
    bool m_filling = false;
    bool m_changed = false;
};
