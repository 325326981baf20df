/*
 * Provides the alias lists, logins and table lists that tools use, and TDatabaseChooser, a row of
 * controls that connects one TDatabase to either a named alias or a folder or SQLite file path.
 * Each change of choice runs in a fixed order: OnCloseDataSets first, then the connection is
 * changed or closed, then the optional table combo box is emptied or refilled, and OnChoiceChanged
 * last. The database passed in is used by the chooser's methods without any null check, so it must
 * outlive the chooser. Where MainServices() is available, login and table listing go through it;
 * otherwise the session is used directly.
 */
#include "datasets/DBChooser.h"

#include "core/childwin/MainServices.h"
#include "datasets/DBUtil.h"
#include "platform/classlib/Exceptions.h"
#include "platform/classlib/StringList.h"
#include "platform/classlib/UiService.h"
#include "platform/dbengine/Database.h"
#include "platform/dbengine/Session.h"

#include <QComboBox>
#include <QFileInfo>
#include <QMenu>
#include <QStandardPaths>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QRadioButton>
#include <QToolButton>

QString ToolDatabaseName(const QString& toolName)
{
    return kToolDatabasePrefix + toolName;
}

QStringList FilterAliasNames(const QStringList& names, TAliasListKind kind)
{
    // The table picker hides the tool databases; every other kind hides the project databases. The
    // prefix is compared with letter case counted.
    const QString& hidden = kind == TAliasListKind::TablePicker ? kToolDatabasePrefix : kProjectDatabasePrefix;
    QStringList kept;
    for (const QString& name : names)
        if (!name.startsWith(hidden, Qt::CaseSensitive))
            kept << name;
    return kept;
}

QStringList ToolAliasNames(TAliasListKind kind)
{
    QStringList names = FilterAliasNames(Session().GetAliasNames(), kind);
    if (kind == TAliasListKind::ToolsWithProject) {
        // The project databases are placed ahead of the tools only when main services exist;
        // otherwise the filtered session list is returned as it is.
        if (IMainServices* main = MainServices()) {
            TStringList list;
            list.Assign(names);
            main->PrependProjectDatabases(list);
            names = list.toQStringList();
        }
    }
    return names;
}

bool LoginToolDatabase(TDatabase* database, const QString& alias)
{
    // A null database or a blank alias never connects.
    if (!database || alias.trimmed().isEmpty())
        return false;
    if (IMainServices* main = MainServices())
        return main->LoginDatabase(database, alias);
    // Without main services, the login remembered by the session is used.
    QString user, password;
    Session().rememberedLogin(alias, user, password);
    return ConnectToAlias(database, alias, user, password);
}

QStringList ToolTableNames(const QString& databaseName)
{
    if (IMainServices* main = MainServices()) {
        TStringList list;
        main->GetTableNames(databaseName, QStringLiteral("*.*"), true, false, list);
        return list.toQStringList();
    }
    // A session error is shown to the user and gives an empty list. Only this path sorts the
    // names, ignoring letter case.
    QStringList names;
    try {
        Session().GetTableNames(databaseName, QStringLiteral("*.*"), true, false, names);
    } catch (const Exception& e) {
        ShowError(e.message());
        return {};
    }
    names.sort(Qt::CaseInsensitive);
    return names;
}

TDatabaseChooser::TDatabaseChooser(TDatabase* database, TAliasListKind kind, const QString& suffix, QWidget* parent)
    : QWidget(parent), m_database(database)
{
    // The suffix keeps object names distinct when one window holds several choosers.
    setObjectName(QStringLiteral("DBChooser") + suffix);
    m_rbAlias = new QRadioButton(QStringLiteral("Alias"), this);
    m_rbAlias->setObjectName(QStringLiteral("RBDBAlias") + suffix);
    m_rbAlias->setChecked(true);
    m_cbAlias = new QComboBox(this);
    m_cbAlias->setObjectName(QStringLiteral("CBDBAlias") + suffix);
    m_cbAlias->setMaxVisibleItems(16);
    m_cbAlias->setMinimumContentsLength(16);
    m_rbPath = new QRadioButton(QStringLiteral("Path"), this);
    m_rbPath->setObjectName(QStringLiteral("RBDBPath") + suffix);
    m_editPath = new QLineEdit(this);
    m_editPath->setObjectName(QStringLiteral("EditDBPath") + suffix);
    m_editPath->setPlaceholderText(QStringLiteral("folder or SQLite file"));
    // Kept readable however narrow the dialog that holds the chooser.
    m_editPath->setMinimumWidth(m_editPath->fontMetrics().averageCharWidth() * 16);
    m_btnBrowse = new QToolButton(this);
    m_btnBrowse->setObjectName(QStringLiteral("BtnBrwDB") + suffix);
    m_btnBrowse->setText(QStringLiteral("..."));
    m_btnBrowse->setToolTip(QStringLiteral("Choose a folder of tables (the arrow: an SQLite database file)"));
    auto* browseMenu = new QMenu(m_btnBrowse);
    browseMenu->addAction(QStringLiteral("&Folder of Tables..."), this, [this] { Browse(); });
    browseMenu->addAction(QStringLiteral("&SQLite Database File..."), this, [this] { BrowseFile(); });
    m_btnBrowse->setMenu(browseMenu);
    // A click on the button opens the folder dialog, and its arrow offers the menu with the file
    // choice.
    m_btnBrowse->setPopupMode(QToolButton::MenuButtonPopup);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(m_rbAlias);
    row->addWidget(m_cbAlias, 1);
    row->addWidget(m_rbPath);
    row->addWidget(m_editPath, 1);
    row->addWidget(m_btnBrowse);

    // No alias is selected at first, so nothing connects until the user chooses.
    SetAliasNames(ToolAliasNames(kind));
    enableControls();

    connect(m_rbAlias, &QRadioButton::clicked, this, [this] { ModeClick(); });
    connect(m_rbPath, &QRadioButton::clicked, this, [this] { ModeClick(); });
    connect(m_cbAlias, &QComboBox::activated, this, [this] { AliasChange(); });
    connect(m_btnBrowse, &QToolButton::clicked, this, [this] { Browse(); });
    connect(m_editPath, &QLineEdit::editingFinished, this, [this] { PathEdited(); });
    // Return in the path opens the path and ends there: it does not go on
    // to press the default button of the window (a tool's Close).
    m_editPath->installEventFilter(this);
}

bool TDatabaseChooser::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_editPath && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Return or Enter in the path box is consumed here after PathEdited, so the event does not
        // reach the window's default button.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            PathEdited();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TDatabaseChooser::SetAliasNames(const QStringList& names)
{
    m_cbAlias->clear();
    m_cbAlias->addItems(names);
    // The index -1 leaves no alias chosen after the list changes.
    m_cbAlias->setCurrentIndex(-1);
}

bool TDatabaseChooser::AliasMode() const
{
    return m_rbAlias->isChecked();
}

QString TDatabaseChooser::AliasName() const
{
    // With no item selected, the name is empty even if the box holds text.
    return m_cbAlias->currentIndex() >= 0 ? m_cbAlias->currentText() : QString();
}

QString TDatabaseChooser::FolderPath() const
{
    return m_editPath->text();
}

void TDatabaseChooser::closeDataSets()
{
    if (OnCloseDataSets)
        OnCloseDataSets();
}

void TDatabaseChooser::enableControls()
{
    const bool alias = AliasMode();
    m_cbAlias->setEnabled(alias);
    m_editPath->setEnabled(!alias);
    m_btnBrowse->setEnabled(!alias);
}

void TDatabaseChooser::clearTables()
{
    if (m_tables)
        m_tables->clear();
}

void TDatabaseChooser::fillTables()
{
    // Nothing is filled when there is no table box or the connection failed; the list cleared
    // earlier stays empty.
    if (!m_tables || !m_database->Connected())
        return;
    m_tables->clear();
    m_tables->addItems(ToolTableNames(m_database->DatabaseName()));
    m_tables->setCurrentIndex(-1);
}

void TDatabaseChooser::ModeClick()
{
    // The datasets are closed before the connection changes under them.
    closeDataSets();
    enableControls();
    clearTables();
    if (!AliasMode()) {
        // No folder yet: connecting to "" would reach the working folder.
        if (FolderPath().isEmpty())
            m_database->Close();
        else
            ConnectToPath(m_database, FolderPath());
    } else if (m_cbAlias->currentIndex() >= 0) {
        // A failed login deselects the alias, so HasChoice then reports no choice.
        if (!LoginToolDatabase(m_database, AliasName()))
            m_cbAlias->setCurrentIndex(-1);
    } else {
        // The folder connection must not stay in force behind an empty alias box.
        m_database->Close();
    }
    fillTables();
    if (OnChoiceChanged)
        OnChoiceChanged();
}

void TDatabaseChooser::AliasChange()
{
    closeDataSets();
    // An empty alias name, as SelectAlias gives for an unknown alias, fails here and so closes the
    // database.
    if (LoginToolDatabase(m_database, AliasName())) {
        fillTables();
    } else {
        // The list must never offer tables of the database chosen before.
        m_cbAlias->setCurrentIndex(-1);
        m_database->Close();
        clearTables();
    }
    if (OnChoiceChanged)
        OnChoiceChanged();
}

void TDatabaseChooser::SelectAlias(const QString& alias)
{
    // A name not in the list gives index -1, and AliasChange then closes the database and empties
    // the table list.
    m_cbAlias->setCurrentIndex(m_cbAlias->findText(alias, Qt::MatchExactly | Qt::MatchCaseSensitive));
    AliasChange();
}

void TDatabaseChooser::Browse()
{
    const std::optional<QString> folder = UiService().folderDialog(QString(), FolderPath());
    // A cancelled or empty folder choice changes nothing.
    if (folder && !folder->isEmpty())
        choosePath(*folder);
}

void TDatabaseChooser::BrowseFile()
{
    TFileDialogOptions options;
    options.caption = QStringLiteral("SQLite Database");
    options.filter =
        QStringLiteral("SQLite Databases (*.sqlite;*.sqlite3;*.db)|*.SQLITE;*.SQLITE3;*.DB|All Files (*.*)|*.*");
    // The file dialog starts in the folder of the current path, or in the documents folder when no
    // path is set.
    options.initialDir = FolderPath().isEmpty()
                             ? QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)
                             : QFileInfo(FolderPath()).absolutePath();
    const TFileDialogResult chosen = UiService().openFileDialog(options);
    if (chosen && !chosen.fileName().isEmpty())
        choosePath(chosen.fileName());
}

void TDatabaseChooser::PathEdited()
{
    const QString typed = FolderPath().trimmed();
    // Editing that ends without a change, such as a focus loss after Return, does not reconnect a
    // second time.
    if (typed != m_pathConnected)
        choosePath(typed);
}

void TDatabaseChooser::choosePath(const QString& path)
{
    closeDataSets();
    // The path is recorded even when the connection fails, so typing the same failing path again
    // does not retry it.
    m_pathConnected = path;
    m_editPath->setText(path);
    m_editPath->setToolTip(path);
    m_editPath->setProperty("Hint", QStringLiteral("|") + path);
    clearTables();
    if (path.isEmpty())
        m_database->Close(); // "" would reach the working folder
    else if (ConnectToPath(m_database, path))
        fillTables();
    else
        ShowError(QStringLiteral("\"%1\" is neither a folder of tables nor an SQLite database that can be opened.")
                      .arg(path));
    if (OnChoiceChanged)
        OnChoiceChanged();
}

bool TDatabaseChooser::HasChoice() const
{
    // In path mode, any text in the box counts as a choice, whether or not it connected.
    return AliasMode() ? m_cbAlias->currentIndex() >= 0 : !FolderPath().isEmpty();
}

bool TDatabaseChooser::CheckChoice() const
{
    if (HasChoice())
        return true;
    // The warning is shown only when there is no choice, and the caller then gets false.
    ShowWarning(QStringLiteral("You must select the target database!"));
    return false;
}

QString TDatabaseChooser::ChoiceText() const
{
    return AliasMode() ? AliasName() : FolderPath();
}
