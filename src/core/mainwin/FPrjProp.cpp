/*
 * Edits the project's security lines: a security switch with a master password, a local-save
 * switch with a folder, and a list of users, each with a name, a password and five rights digits.
 * FormShow loads the lines once, on first show, into the controls and into data roles on each user
 * item. The handlers keep the selected item and the edits in step, while m_filling mutes the edit
 * handlers during programmatic fills. On OK, Problem validates names and password uniqueness, and
 * only if something was marked changed does ResultLines replace the lines, with typed passwords
 * stored as new hashes. Execute runs the dialog modally on a caller's list.
 */
#include "core/mainwin/FPrjProp.h"

#include "components/pattern/PatPanel.h"
#include "core/mainwin/FRenObj.h"
#include "core/project/ProjectSecurity.h"
#include "platform/classlib/StringList.h"
#include "platform/classlib/UiService.h"

#include <QApplication>
#include <QCheckBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <QTreeWidget>
#include <QValidator>
#include <QVBoxLayout>

namespace {

// In a user line of the form NAME=value followed by this character and the rights digits, this
// character separates the stored password from the rights; Problem forbids it in names.
const QChar kSection(0x00A7);
const QString kCheckSec = QStringLiteral("CHECKSEC=");
const QString kMasterPass = QStringLiteral("MASTERPASS=");
const QString kLocalSave = QStringLiteral("LOCALSAVE=");
const QString kLocalPath = QStringLiteral("LOCALPATH=");
const QString kNewUserName = QStringLiteral("USER");
// One digit per right, all zero: a user with no rights.
const QString kNoRights = QStringLiteral("00000");

// Per user item: the value read from the lines (hash or legacy password),
// the password typed in this dialog (upper case, "" when none) and the
// five rights digits.
constexpr int kStoredRole = Qt::UserRole;
constexpr int kTypedRole = Qt::UserRole + 1;
constexpr int kRightsRole = Qt::UserRole + 2;

// Everything after the first "=", or "" when there is none; for example, LOCALPATH=/a=b gives
// /a=b.
QString valueOf(const QString& line)
{
    const qsizetype eq = line.indexOf(QLatin1Char('='));
    return eq < 0 ? QString() : line.mid(eq + 1);
}

// The value stored for a password: a new hash of what was typed, else the
// value read from the lines.
QString storedValue(const QString& typed, const QString& stored)
{
    // An untouched user keeps the value read from the lines as it was; a typed password is hashed
    // afresh each time.
    return typed.isEmpty() ? stored : ProjectSecurity::HashPassword(typed);
}

// Whether two logins would answer to one password. A hash is compared by
// verifying the other side's typed password; two untouched hashes were
// accepted before and cannot be compared.
bool samePassword(const QString& typedA, const QString& storedA, const QString& typedB, const QString& storedB)
{
    // When both were typed, plain comparison is enough because both are already upper case.
    if (!typedA.isEmpty() && !typedB.isEmpty())
        return typedA == typedB;
    // When only one side was typed, it is verified against the other side's stored value; an empty
    // stored value never matches.
    if (!typedA.isEmpty())
        return !storedB.isEmpty() && ProjectSecurity::VerifyPassword(typedA, storedB);
    if (!typedB.isEmpty())
        return !storedA.isEmpty() && ProjectSecurity::VerifyPassword(typedB, storedA);
    // When neither was typed, only two unhashed values can be compared as text; any hash makes the
    // pair count as different, and an empty first value never matches.
    return !storedA.isEmpty() && !ProjectSecurity::IsHashed(storedA) && !ProjectSecurity::IsHashed(storedB)
           && storedA == storedB;
}

// Typed letters become capitals, as the stored names and passwords are.
class TUpperCaseValidator : public QValidator {
public:
    using QValidator::QValidator;
    State validate(QString& input, int&) const override
    {
        // Rewrites the input to upper case and always accepts, so no key is refused; for example,
        // typing abc shows ABC.
        input = input.toUpper();
        return Acceptable;
    }
};

void MakeUpperCaseEdit(QLineEdit* edit)
{
    // The validator is parented to the edit and is deleted with it.
    edit->setValidator(new TUpperCaseValidator(edit));
}

} // namespace

TFormPrjProperties::TFormPrjProperties(QWidget* parent) : TFormNVXDialogVoid(parent)
{
    setObjectName(QStringLiteral("FormPrjProperties"));
    setWindowTitle(QStringLiteral("Project Properties"));
    m_panel = ObjectDialogParts::MakeClientPanel(*this);
    auto* column = new QVBoxLayout(m_panel);

    m_cbSec = new QCheckBox(QStringLiteral("Enable Security Control"), m_panel);
    m_cbSec->setObjectName(QStringLiteral("CBSec"));
    column->addWidget(m_cbSec);
    auto* masterRow = new QHBoxLayout;
    m_labelPassMaster = new QLabel(QStringLiteral("Pass Master"), m_panel);
    m_labelPassMaster->setObjectName(QStringLiteral("LabelPassMaster"));
    m_editPassMaster = new QLineEdit(m_panel);
    m_editPassMaster->setObjectName(QStringLiteral("EditPassMaster"));
    m_editPassMaster->setEchoMode(QLineEdit::Password);
    // A stored master password is never shown, so the empty edit means the stored one stays.
    m_editPassMaster->setPlaceholderText(QStringLiteral("unchanged"));
    MakeUpperCaseEdit(m_editPassMaster);
    masterRow->addWidget(m_labelPassMaster);
    masterRow->addWidget(m_editPassMaster, 1);
    column->addLayout(masterRow);

    m_cbLoc = new QCheckBox(QStringLiteral("Save Window's position on local disk"), m_panel);
    m_cbLoc->setObjectName(QStringLiteral("CBLoc"));
    column->addWidget(m_cbLoc);
    auto* pathRow = new QHBoxLayout;
    m_editLocalPath = new QLineEdit(m_panel);
    m_editLocalPath->setObjectName(QStringLiteral("EditLocalPath"));
    // Read-only: the folder comes only from the "..." button, which CBLocClick enables while local
    // save is checked.
    m_editLocalPath->setReadOnly(true);
    m_btnBrowser = new QPushButton(QStringLiteral("..."), m_panel);
    m_btnBrowser->setObjectName(QStringLiteral("BtnBrowser"));
    m_btnBrowser->setEnabled(false);
    pathRow->addWidget(new QLabel(QStringLiteral("Path"), m_panel));
    pathRow->addWidget(m_editLocalPath, 1);
    pathRow->addWidget(m_btnBrowser);
    column->addLayout(pathRow);

    m_panelUsers = new QWidget(m_panel);
    m_panelUsers->setObjectName(QStringLiteral("PanelUsers"));
    // Disabled until security is turned on by CBSecClick.
    m_panelUsers->setEnabled(false);
    auto* users = new QGridLayout(m_panelUsers);
    users->addWidget(new QLabel(QStringLiteral("Users"), m_panelUsers), 0, 0);
    m_listUsers = new QTreeWidget(m_panelUsers);
    m_listUsers->setObjectName(QStringLiteral("ListViewUsers"));
    m_listUsers->setHeaderHidden(true);
    m_listUsers->setRootIsDecorated(false);
    m_listUsers->setColumnCount(1);
    users->addWidget(m_listUsers, 1, 0, 4, 1);
    auto* fields = new QFormLayout;
    m_editName = new QLineEdit(m_panelUsers);
    m_editName->setObjectName(QStringLiteral("EditName"));
    m_editName->setMaxLength(kMaxUserText);
    MakeUpperCaseEdit(m_editName);
    m_editPass = new QLineEdit(m_panelUsers);
    m_editPass->setObjectName(QStringLiteral("EditPass"));
    m_editPass->setMaxLength(kMaxUserText);
    m_editPass->setEchoMode(QLineEdit::Password);
    MakeUpperCaseEdit(m_editPass);
    fields->addRow(QStringLiteral("Name"), m_editName);
    fields->addRow(QStringLiteral("Password"), m_editPass);
    users->addLayout(fields, 1, 1);
    // Names and captions are in tag order: tag i+1 drives rights digit i.
    static const char* const rightNames[kRightCount] = {"CBModData", "CBExecSQL", "CBModObj", "CBSave", "CBProp"};
    static const char* const rightCaptions[kRightCount] = {"Can modify data", "Can execute SQL procedures",
                                                           "Can modify the objects", "Can save the Project",
                                                           "Can modify User's profiles"};
    auto* rights = new QVBoxLayout;
    for (int i = 0; i < kRightCount; ++i) {
        m_rights[size_t(i)] = new QCheckBox(QString::fromLatin1(rightCaptions[i]), m_panelUsers);
        m_rights[size_t(i)]->setObjectName(QString::fromLatin1(rightNames[i]));
        m_rights[size_t(i)]->setProperty("Tag", i + 1);
        rights->addWidget(m_rights[size_t(i)]);
        const int tag = i + 1;
        // The clicked signal is not emitted by setChecked, so FormShow and ListViewUsersChange can
        // set the boxes without writing rights back to the item.
        connect(m_rights[size_t(i)], &QCheckBox::clicked, this, [this, tag] { CBModObjClick(tag); });
    }
    users->addLayout(rights, 2, 1);
    auto* userButtons = new QHBoxLayout;
    m_btnNew = new QPushButton(QStringLiteral("&New"), m_panelUsers);
    m_btnNew->setObjectName(QStringLiteral("BtnNew"));
    m_btnDelete = new QPushButton(QStringLiteral("&Delete"), m_panelUsers);
    m_btnDelete->setObjectName(QStringLiteral("BtnDelete"));
    userButtons->addWidget(m_btnNew);
    userButtons->addWidget(m_btnDelete);
    userButtons->addStretch();
    users->addLayout(userButtons, 3, 1);
    column->addWidget(m_panelUsers, 1);

    ObjectDialogParts::AddOkCancel(*this, *column, m_panel, m_btnOk, m_btnCancel);

    // Each check box marks the dialog changed before its own handler updates the controls.
    connect(m_cbSec, &QCheckBox::clicked, this, [this] {
        markChanged();
        CBSecClick();
    });
    connect(m_cbLoc, &QCheckBox::clicked, this, [this] {
        markChanged();
        CBLocClick();
    });
    connect(m_btnBrowser, &QPushButton::clicked, this, &TFormPrjProperties::BtnBrowserClick);
    connect(m_btnNew, &QPushButton::clicked, this, &TFormPrjProperties::BtnNewClick);
    connect(m_btnDelete, &QPushButton::clicked, this, &TFormPrjProperties::BtnDeleteClick);
    connect(m_listUsers, &QTreeWidget::itemSelectionChanged, this, &TFormPrjProperties::ListViewUsersChange);
    connect(m_editName, &QLineEdit::textChanged, this, &TFormPrjProperties::EditNameChange);
    connect(m_editPass, &QLineEdit::textChanged, this, &TFormPrjProperties::EditPassChange);
    // Typing the master password only marks a change; its text is read when OK is pressed.
    connect(m_editPassMaster, &QLineEdit::textChanged, this, [this] { markChanged(); });
    setFixedSize(480, 400);
    // Starts with the disabled look and the master password hidden; CBSecClick changes both once
    // the lines are loaded.
    setListColours(false);
    m_labelPassMaster->setVisible(false);
    m_editPassMaster->setVisible(false);
}

QCheckBox* TFormPrjProperties::CBRight(int tag) const
{
    // Tags run from 1 to kRightCount; any other tag gives null.
    return tag >= 1 && tag <= kRightCount ? m_rights[size_t(tag - 1)] : nullptr;
}

void TFormPrjProperties::showEvent(QShowEvent* event)
{
    // FormShow runs before the base show; m_loaded makes later shows do nothing.
    FormShow();
    TFormNVXDialogVoid::showEvent(event);
}

void TFormPrjProperties::FormShow()
{
    // Loading only once keeps a second show from adding every user again.
    if (m_loaded)
        return;
    m_loaded = true;
    m_filling = true;
    // With four lines or fewer, the defaults stay: both switches off and no users.
    if (SecurityLines && SecurityLines->Count() > 3) {
        const TStringList& lines = *SecurityLines;
        // Only exactly CHECKSEC=1 turns security on; any other text leaves it off.
        m_cbSec->setChecked(lines.Strings(0) == kCheckSec + QLatin1Char('1'));
        m_storedMaster = valueOf(lines.Strings(1));
        m_cbLoc->setChecked(lines.Strings(2) == kLocalSave + QLatin1Char('1'));
        m_editLocalPath->setText(valueOf(lines.Strings(3)));
        for (int i = 4; i < lines.Count(); ++i) {
            const QString& line = lines.Strings(i);
            const qsizetype eq = line.indexOf(QLatin1Char('='));
            // The separator is searched from the "=" onwards. Example: for BOB=h followed by the
            // separator and 10100, eq is 3 and section is 5, giving the name BOB, the stored value
            // h and the rights 10100.
            const qsizetype section = line.indexOf(kSection, eq < 0 ? 0 : eq);
            auto* item = new QTreeWidgetItem(m_listUsers);
            item->setText(0, eq < 0 ? line : line.left(eq));
            // A line without "=" is taken whole as the name, with no stored value.
            item->setData(0, kStoredRole, eq < 0 ? QString() : line.mid(eq + 1, section < 0 ? -1 : section - eq - 1));
            item->setData(0, kTypedRole, QString());
            // A line without the separator gets no rights; otherwise at most five digits are read.
            item->setData(0, kRightsRole, section < 0 ? kNoRights : line.mid(section + 1, kRightCount));
        }
        // setChecked fires no clicked signal, so the panels are updated here to match the loaded
        // states.
        CBSecClick();
        CBLocClick();
    }
    // Only the owner may switch security on or off.
    m_cbSec->setEnabled(IsOwner);
    m_filling = false;
    // Called after m_filling is cleared so that the edits and boxes show the current selection.
    ListViewUsersChange();
}

void TFormPrjProperties::setListColours(bool enabled)
{
    const QPalette::ColorRole role = enabled ? QPalette::Base : QPalette::Button;
    for (QWidget* w : std::initializer_list<QWidget*>{m_listUsers, m_editName, m_editPass}) {
        QPalette p = w->palette();
        // A disabled look takes the dialog's Button colour as the background; an enabled look
        // takes its Base colour.
        p.setColor(QPalette::Base, palette().color(role));
        w->setPalette(p);
    }
}

void TFormPrjProperties::CBSecClick()
{
    const bool on = m_cbSec->isChecked();
    m_panelUsers->setEnabled(on);
    setListColours(on);
    // The master password is shown only to the owner, and only while security is on.
    m_labelPassMaster->setVisible(on && IsOwner);
    m_editPassMaster->setVisible(on && IsOwner);
}

void TFormPrjProperties::CBLocClick()
{
    m_btnBrowser->setEnabled(m_cbLoc->isChecked());
}

void TFormPrjProperties::BtnBrowserClick()
{
    const std::optional<QString> folder = UiService().folderDialog(
        QStringLiteral("Local folder"), ObjectDialogParts::StartFolderFor(m_editLocalPath->text()));
    // Cancelling or an empty result keeps the current folder and marks nothing.
    if (!folder || folder->isEmpty())
        return;
    m_editLocalPath->setText(*folder);
    m_editLocalPath->setToolTip(*folder);
    m_editLocalPath->setStatusTip(*folder);
    markChanged();
}

void TFormPrjProperties::BtnNewClick()
{
    // No built-in password: OK is refused until one is typed.
    auto* item = new QTreeWidgetItem(m_listUsers);
    // Every new user gets the same name; Problem refuses OK while two names are equal.
    item->setText(0, kNewUserName);
    item->setData(0, kStoredRole, QString());
    item->setData(0, kTypedRole, QString());
    item->setData(0, kRightsRole, kNoRights);
    // Selecting the item triggers ListViewUsersChange, which fills the edits and boxes from it.
    m_listUsers->setCurrentItem(item);
    item->setSelected(true);
    markChanged();
    m_editPass->setFocus();
}

void TFormPrjProperties::BtnDeleteClick()
{
    QTreeWidgetItem* item = selectedUser();
    if (!item)
        return;
    delete item;
    markChanged();
    // Deleting the item may change or clear the selection without the handler running, so the
    // edits are refreshed here.
    ListViewUsersChange();
}

QTreeWidgetItem* TFormPrjProperties::selectedUser() const
{
    const QList<QTreeWidgetItem*> selected = m_listUsers->selectedItems();
    return selected.isEmpty() ? nullptr : selected.first();
}

void TFormPrjProperties::ListViewUsersChange()
{
    if (m_filling && !m_loaded)
        return;
    // The previous flag is restored at the end, so a call made while filling leaves the handlers
    // muted.
    const bool wasFilling = m_filling;
    m_filling = true;
    QTreeWidgetItem* item = selectedUser();
    m_editName->setText(item ? item->text(0) : QString());
    // A stored password is never shown: the edit holds only what was typed here.
    m_editPass->setText(item ? item->data(0, kTypedRole).toString() : QString());
    // "unchanged" appears only when a stored value exists; a new user shows an empty hint.
    m_editPass->setPlaceholderText(item && !item->data(0, kStoredRole).toString().isEmpty() ? QStringLiteral("unchanged")
                                                                                              : QString());
    const QString rights = item ? item->data(0, kRightsRole).toString() : kNoRights;
    for (int tag = 1; tag <= kRightCount; ++tag)
        CBRight(tag)->setChecked(rights.mid(tag - 1, 1) == QLatin1String("1"));
    m_filling = wasFilling;
}

void TFormPrjProperties::EditNameChange()
{
    if (m_filling)
        return;
    QTreeWidgetItem* item = selectedUser();
    if (!item) {
        // With no user selected, the typed text is removed, and signals are blocked so this
        // handler is not re-entered.
        const QSignalBlocker block(m_editName);
        m_editName->clear();
        return;
    }
    // Upper case again in case the text arrived without the validator; the name lives on the item
    // until ResultLines.
    item->setText(0, m_editName->text().toUpper());
    markChanged();
}

void TFormPrjProperties::EditPassChange()
{
    if (m_filling)
        return;
    QTreeWidgetItem* item = selectedUser();
    if (!item) {
        const QSignalBlocker block(m_editPass);
        m_editPass->clear();
        return;
    }
    // The typed password stays in plain upper case on the item; it is hashed only in ResultLines.
    item->setData(0, kTypedRole, m_editPass->text().toUpper());
    markChanged();
}

void TFormPrjProperties::CBModObjClick(int tag)
{
    QCheckBox* box = CBRight(tag);
    QTreeWidgetItem* item = selectedUser();
    if (!box)
        return;
    if (!item) {
        // With no user selected, the click is undone.
        box->setChecked(false);
        return;
    }
    // The string is padded with zeros or cut to kRightCount so that index tag-1 exists; for
    // example, 1 becomes 10000.
    QString rights = item->data(0, kRightsRole).toString().leftJustified(kRightCount, QLatin1Char('0'), true);
    rights[tag - 1] = box->isChecked() ? QLatin1Char('1') : QLatin1Char('0');
    item->setData(0, kRightsRole, rights);
    markChanged();
}

QString TFormPrjProperties::Problem() const
{
    const QString typedMaster = m_editPassMaster->text().toUpper();
    // A master password is required only when security is on and none is typed or stored.
    if (m_cbSec->isChecked() && typedMaster.isEmpty() && m_storedMaster.isEmpty())
        return QStringLiteral("The security control needs a master password: type one in \"Pass Master\".");
    if (const QString bad = ObjectDialogParts::UnstorableCharacters(m_editLocalPath->text()); !bad.isEmpty())
        return QStringLiteral("The path holds characters that can not be stored: %1").arg(bad);

    struct Login {
        QString name, typed, stored;
    };
    QList<Login> logins;
    // Names are checked even while security is off, since ResultLines writes every user.
    for (int i = 0; i < m_listUsers->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* item = m_listUsers->topLevelItem(i);
        Login user{item->text(0).trimmed(), item->data(0, kTypedRole).toString(),
                   item->data(0, kStoredRole).toString()};
        if (user.name.isEmpty())
            return QStringLiteral("A user has no name: type one.");
        // "=" and the separator would break the line layout that FormShow parses.
        if (user.name.contains(QLatin1Char('=')) || user.name.contains(kSection))
            return QStringLiteral("The user name %1 can not hold \"=\" or \"%2\".").arg(user.name, QString(kSection));
        if (const QString bad = ObjectDialogParts::UnstorableCharacters(user.name); !bad.isEmpty())
            return QStringLiteral("The user name %1 holds characters that can not be stored: %2").arg(user.name, bad);
        // Names are compared ignoring case against every earlier user.
        for (const Login& other : logins)
            if (other.name.compare(user.name, Qt::CaseInsensitive) == 0)
                return QStringLiteral("Two users are named %1: give each user a name of its own.").arg(user.name);
        logins << user;
    }
    // Passwords matter while the check is on (the users' panel is disabled
    // otherwise). Logins are matched by password alone, so each must be
    // unique, the master password included.
    if (!m_cbSec->isChecked())
        return QString();
    // Each user needs either a typed or a stored password.
    for (const Login& user : logins)
        if (user.typed.isEmpty() && user.stored.isEmpty())
            return QStringLiteral("The user %1 has no password: type one.").arg(user.name);
    for (int a = 0; a < logins.size(); ++a) {
        // Each user is compared with the master password and then with every later user, so every
        // pair is checked once.
        if (samePassword(logins[a].typed, logins[a].stored, typedMaster, m_storedMaster))
            return QStringLiteral("The user %1 has the master password: give the user another one.").arg(logins[a].name);
        for (int b = a + 1; b < logins.size(); ++b)
            if (samePassword(logins[a].typed, logins[a].stored, logins[b].typed, logins[b].stored))
                return QStringLiteral("The users %1 and %2 have the same password: a login is known by its "
                                      "password, so give each user a password of its own.")
                    .arg(logins[a].name, logins[b].name);
    }
    return QString();
}

QStringList TFormPrjProperties::ResultLines() const
{
    QStringList lines;
    lines << kCheckSec + (m_cbSec->isChecked() ? QLatin1Char('1') : QLatin1Char('0'));
    // The master line carries a new hash when one was typed, otherwise the stored value.
    lines << kMasterPass + storedValue(m_editPassMaster->text().toUpper(), m_storedMaster);
    lines << kLocalSave + (m_cbLoc->isChecked() ? QLatin1Char('1') : QLatin1Char('0'));
    lines << kLocalPath + m_editLocalPath->text();
    for (int i = 0; i < m_listUsers->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* item = m_listUsers->topLevelItem(i);
        // Each user line holds the trimmed name, "=", the stored value, the separator, and the
        // rights padded or cut to five digits.
        lines << item->text(0).trimmed() + QLatin1Char('=')
                     + storedValue(item->data(0, kTypedRole).toString(), item->data(0, kStoredRole).toString())
                     + kSection + item->data(0, kRightsRole).toString().leftJustified(kRightCount, QLatin1Char('0'), true);
    }
    return lines;
}

void TFormPrjProperties::accept()
{
    // On a problem the message is shown and the dialog stays open with the lines untouched.
    const QString problem = Problem();
    if (!problem.isEmpty()) {
        ShowError(problem);
        return;
    }
    // Nothing changed: the lines stay exactly as they were.
    if (SecurityLines && m_changed)
        SecurityLines->Assign(ResultLines());
    TFormNVXDialogVoid::accept();
}

bool TFormPrjProperties::Execute(TStringList& lines, bool isOwner)
{
    // The dialog lives on the stack for the modal run; the caller's list changes only if OK passes
    // and something was marked changed.
    TFormPrjProperties dialog(QApplication::activeWindow());
    dialog.SecurityLines = &lines;
    dialog.IsOwner = isOwner;
    return dialog.exec() == QDialog::Accepted;
}
