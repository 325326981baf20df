/*
 * Edits a database connection, chosen either as a listed alias with an optional user name and
 * password, or as a path to a folder of local tables or to an SQLite file, together with a name
 * and a description. The constructor builds the controls, fills the alias list with nothing chosen
 * and enables the alias controls. ShowDatabase loads an existing TDatabase into the controls.
 * After accept has checked the fields, ApplyTo writes the choices back, replacing all of the
 * database's parameters. CreatesFile tells the caller whether the chosen path names a file that
 * does not exist yet. The "Alias not found" labels appear only when ShowDatabase meets an unlisted
 * alias, and any mode click or alias change hides them again.
 */
#include "core/mainwin/FNewDb.h"

#include "components/pattern/PatPanel.h"
#include "core/MessRes.h"
#include "core/mainwin/FRenObj.h"
#include "platform/classlib/Exceptions.h"
#include "platform/classlib/UiService.h"
#include "platform/dbengine/Database.h"
#include "platform/dbengine/Session.h"

#include <QComboBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

// Aliases starting with this prefix, in any letter case, are left out of the list by FillAliases.
const QString TFormNewDataBase::kProjectDatabasePrefix = QStringLiteral("QUARVEL->");

namespace {
// Keys of the NAME=value lines in the database's parameter list.
const QString kUserName = QStringLiteral("USER NAME");
const QString kPassword = QStringLiteral("PASSWORD");
const QString kPath = QStringLiteral("PATH");
const QString kDatabaseName = QStringLiteral("DATABASE NAME");
// Driver names ApplyTo sets for a folder of tables and for an SQLite file.
const QString kFolderDriver = QStringLiteral("STANDARD");
const QString kSqliteDriver = QStringLiteral("SQLITE");
} // namespace

TFormNewDataBase::TFormNewDataBase(QWidget* parent) : TFormNVXDialogVoid(parent)
{
    setObjectName(QStringLiteral("FormNewDataBase"));
    setWindowTitle(QStringLiteral("New DataBase..."));
    m_panel = ObjectDialogParts::MakeClientPanel(*this);
    auto* column = new QVBoxLayout(m_panel);

    auto* grid = new QGridLayout;
    m_rbAlias = new QRadioButton(QStringLiteral("Alias"), m_panel);
    m_rbAlias->setObjectName(QStringLiteral("RBDBAlias"));
    m_rbAlias->setChecked(true);
    m_cbAlias = new QComboBox(m_panel);
    m_cbAlias->setObjectName(QStringLiteral("CBDBAlias"));
    m_cbAlias->setMaxVisibleItems(16);
    grid->addWidget(m_rbAlias, 0, 0);
    grid->addWidget(m_cbAlias, 0, 1, 1, 3);

    // A marker and a message that name an alias missing from the list.
    m_anf1 = new QLabel(QStringLiteral("*"), m_panel);
    m_anf1->setObjectName(QStringLiteral("LabelANF1"));
    m_anf2 = new QLabel(QStringLiteral("* Alias not found:"), m_panel);
    m_anf2->setObjectName(QStringLiteral("LabelANF2"));
    m_anf3 = new QLabel(m_panel);
    m_anf3->setObjectName(QStringLiteral("LabelANF3"));
    grid->addWidget(m_anf1, 0, 4);
    grid->addWidget(m_anf2, 1, 1);
    grid->addWidget(m_anf3, 1, 2, 1, 2);

    m_labelUser = new QLabel(QStringLiteral("User name"), m_panel);
    m_editUser = new QLineEdit(m_panel);
    m_editUser->setObjectName(QStringLiteral("EditUser"));
    m_labelPass = new QLabel(QStringLiteral("Password"), m_panel);
    m_editPass = new QLineEdit(m_panel);
    m_editPass->setObjectName(QStringLiteral("EditPass"));
    m_editPass->setEchoMode(QLineEdit::Password);
    m_editPass->setToolTip(QStringLiteral("Kept for this session only: the project never stores it."));
    grid->addWidget(m_labelUser, 2, 1);
    grid->addWidget(m_editUser, 2, 2, 1, 2);
    grid->addWidget(m_labelPass, 3, 1);
    grid->addWidget(m_editPass, 3, 2, 1, 2);

    m_rbPath = new QRadioButton(QStringLiteral("Path"), m_panel);
    m_rbPath->setObjectName(QStringLiteral("RBDBPath"));
    m_editPath = new QLineEdit(m_panel);
    m_editPath->setObjectName(QStringLiteral("EditDBPath"));
    // The path can be set only through the two browse buttons.
    m_editPath->setReadOnly(true);
    m_btnBrowse = new QPushButton(QStringLiteral("..."), m_panel);
    m_btnBrowse->setObjectName(QStringLiteral("BtnBrwDB"));
    m_btnBrowse->setToolTip(QStringLiteral("A folder of local tables"));
    m_btnFile = new QPushButton(QStringLiteral("File..."), m_panel);
    m_btnFile->setObjectName(QStringLiteral("BtnBrwFile"));
    m_btnFile->setToolTip(QStringLiteral("An SQLite database file (a new name makes a new database)"));
    grid->addWidget(m_rbPath, 4, 0);
    grid->addWidget(m_editPath, 4, 1, 1, 2);
    grid->addWidget(m_btnBrowse, 4, 3);
    grid->addWidget(m_btnFile, 4, 4);
    column->addLayout(grid);

    auto* form = new QFormLayout;
    ObjectDialogParts::AddNameAndDescription(*form, m_panel, m_editName, m_editDesc);
    column->addLayout(form);
    ObjectDialogParts::AddOkCancel(*this, *column, m_panel, m_ok, m_cancel);

    // Both radio buttons share one handler, which reads which button is checked.
    connect(m_rbAlias, &QRadioButton::clicked, this, &TFormNewDataBase::RBDBAliasClick);
    connect(m_rbPath, &QRadioButton::clicked, this, &TFormNewDataBase::RBDBAliasClick);
    connect(m_cbAlias, &QComboBox::currentIndexChanged, this, &TFormNewDataBase::CBDBAliasChange);
    connect(m_btnBrowse, &QPushButton::clicked, this, &TFormNewDataBase::BtnBrwDBClick);
    connect(m_btnFile, &QPushButton::clicked, this, &TFormNewDataBase::BtnBrwFileClick);
    setFixedSize(440, 290);
    // The labels are hidden, the list is filled with no item current, and then the enabled states
    // are set for Alias mode.
    hideAliasNotFound();
    FillAliases();
    RBDBAliasClick();
}

void TFormNewDataBase::FillAliases()
{
    m_cbAlias->clear();
    QStringList names;
    try {
        // A failure is shown, and the list stays empty.
        names = Session().GetAliasNames();
    } catch (const Exception& e) {
        ShowError(e.message());
    }
    for (const QString& name : names)
        if (!name.startsWith(kProjectDatabasePrefix, Qt::CaseInsensitive))
            m_cbAlias->addItem(name);
    // Nothing is chosen at first, so accept insists on a choice.
    m_cbAlias->setCurrentIndex(-1);
}

void TFormNewDataBase::showAliasNotFound(const QString& alias)
{
    m_anf3->setText(alias);
    for (QLabel* label : {m_anf1, m_anf2, m_anf3})
        label->setVisible(true);
}

void TFormNewDataBase::hideAliasNotFound()
{
    for (QLabel* label : {m_anf1, m_anf2, m_anf3})
        label->setVisible(false);
}

void TFormNewDataBase::ShowDatabase(TDatabase& database)
{
    const TStringList& params = database.ParamsConst();
    if (!database.AliasName().isEmpty()) {
        m_rbAlias->setChecked(true);
        // The match ignores letter case; an alias not in the list gives -1, which leaves no item
        // current.
        const int at = m_cbAlias->findText(database.AliasName(), Qt::MatchFixedString);
        {
            // Blocking keeps CBDBAliasChange from running; the user-name placeholder is refreshed
            // explicitly below.
            const QSignalBlocker block(m_cbAlias);
            m_cbAlias->setCurrentIndex(at);
        }
        m_editUser->setText(params.Values(kUserName));
        m_editPass->setText(params.Values(kPassword));
        showAliasUser();
        RBDBAliasClick();
        // This must follow RBDBAliasClick, which hides the labels.
        if (at < 0)
            showAliasNotFound(database.AliasName());
        return;
    }
    m_rbPath->setChecked(true);
    const QString path = params.Values(kPath);
    // A folder connection stores PATH and an SQLite one stores DATABASE NAME (see ApplyTo), so
    // either fills the edit.
    m_editPath->setText(path.isEmpty() ? params.Values(kDatabaseName) : path);
    RBDBAliasClick();
}

void TFormNewDataBase::RBDBAliasClick()
{
    const bool alias = m_rbAlias->isChecked();
    for (QWidget* w : std::initializer_list<QWidget*>{m_cbAlias, m_labelUser, m_editUser, m_labelPass, m_editPass})
        w->setEnabled(alias);
    for (QWidget* w : std::initializer_list<QWidget*>{m_editPath, m_btnBrowse, m_btnFile})
        w->setEnabled(!alias);
    hideAliasNotFound();
}

void TFormNewDataBase::CBDBAliasChange()
{
    hideAliasNotFound();
    showAliasUser();
}

void TFormNewDataBase::showAliasUser()
{
    // The user name the alias gives, shown where none is typed.
    QString user;
    // With no alias chosen, the placeholder is cleared.
    if (m_cbAlias->currentIndex() >= 0) {
        // Errors from the session are swallowed, leaving an empty placeholder.
        try {
            user = TStringList(Session().GetAliasParams(m_cbAlias->currentText())).Values(kUserName);
        } catch (const Exception&) {
        }
    }
    m_editUser->setPlaceholderText(user);
}

void TFormNewDataBase::BtnBrwDBClick()
{
    const std::optional<QString> folder =
        UiService().folderDialog(QStringLiteral("Folder of the tables"),
                                 ObjectDialogParts::StartFolderFor(m_editPath->text()));
    // A cancel or an empty answer leaves the path as it was.
    if (!folder || folder->isEmpty())
        return;
    m_editPath->setText(*folder);
    m_editPath->setToolTip(*folder);
    m_editPath->setStatusTip(*folder);
}

void TFormNewDataBase::BtnBrwFileClick()
{
    TFileDialogOptions options;
    options.caption = QStringLiteral("SQLite Database");
    options.filter = QStringLiteral("SQLite Databases (*.sqlite;*.sqlite3;*.db)|*.SQLITE;*.SQLITE3;*.DB|All Files (*.*)|*.*");
    options.initialDir = ObjectDialogParts::StartFolderFor(m_editPath->text());
    // A name that does not exist yet may be chosen; CreatesFile then reports it.
    options.fileMustExist = false;
    const TFileDialogResult chosen = UiService().openFileDialog(options);
    if (!chosen || chosen.fileName().isEmpty())
        return;
    m_editPath->setText(chosen.fileName());
    m_editPath->setToolTip(chosen.fileName());
    m_editPath->setStatusTip(chosen.fileName());
}

bool TFormNewDataBase::CreatesFile() const
{
    // True only in Path mode, when the path is not empty and nothing exists there yet, as with a
    // new .db name typed in the file dialog.
    return m_rbPath->isChecked() && !m_editPath->text().isEmpty() && !QFileInfo::exists(m_editPath->text());
}

void TFormNewDataBase::ApplyTo(TDatabase& database) const
{
    // Clearing first keeps parameters of the other mode from surviving a switch.
    database.Params()->Clear();
    // The engine asks for a login when the server wants a password that
    // is not known in this session.
    database.SetLoginPrompt(true);
    if (m_rbAlias->isChecked()) {
        // Alias mode clears the driver, and Path mode clears the alias, so only one way of
        // connecting is set at a time.
        database.SetDriverName(QString());
        database.SetAliasName(m_cbAlias->currentText());
        database.SetTransIsolation(TTransIsolation::tiReadCommitted);
        // An empty user name leaves the alias's own in force.
        if (!m_editUser->text().trimmed().isEmpty())
            database.Params()->Add(kUserName + QLatin1Char('=') + m_editUser->text().trimmed());
        // In memory only: the parameters' stream leaves secrets out.
        if (!m_editPass->text().isEmpty())
            database.Params()->Add(kPassword + QLatin1Char('=') + m_editPass->text());
        return;
    }
    const QString path = m_editPath->text();
    database.SetAliasName(QString());
    // An existing folder takes the folder driver. Anything else, including a file not created yet,
    // is treated as SQLite.
    if (QFileInfo(path).isDir()) {
        database.SetDriverName(kFolderDriver);
        database.SetTransIsolation(TTransIsolation::tiDirtyRead);
        database.Params()->Add(kPath + QLatin1Char('=') + path);
        database.Params()->Add(QStringLiteral("DEFAULT DRIVER=PARADOX"));
        database.Params()->Add(QStringLiteral("ENABLE BCD=FALSE"));
    } else {
        database.SetDriverName(kSqliteDriver);
        database.SetTransIsolation(TTransIsolation::tiReadCommitted);
        database.Params()->Add(kDatabaseName + QLatin1Char('=') + path);
    }
}

void TFormNewDataBase::accept()
{
    bool inName = true;
    // inName reports whether the problem lies in the name or in the description, and so which
    // field takes the focus.
    QString problem = ObjectDialogParts::ObjectTextProblem(m_editName->text(), m_editDesc->text(), NameCheck, inName);
    QWidget* focus = inName ? m_editName : m_editDesc;
    // The checks run in order, and the first problem found is the one shown.
    if (problem.isEmpty() && m_rbAlias->isChecked() && m_cbAlias->currentIndex() < 0) {
        problem = QStringLiteral("Choose the alias of the database.");
        focus = m_cbAlias;
    }
    if (problem.isEmpty() && m_rbPath->isChecked() && m_editPath->text().isEmpty()) {
        problem = QStringLiteral("Choose the folder or the SQLite file of the database.");
        // The path edit is read-only, so the focus goes to the folder button.
        focus = m_btnBrowse;
    }
    if (!problem.isEmpty()) {
        ShowError(problem);
        focus->setFocus();
        return;
    }
    // The dialog closes only when no problem was found.
    TFormNVXDialogVoid::accept();
}
