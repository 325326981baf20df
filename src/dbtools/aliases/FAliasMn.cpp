/*
 * Runs a dialog that lists the session's aliases in a tree under a single root, with one node per
 * driver and the aliases below their driver, and shows the selected alias's parameters in a
 * two-column grid. The depth of a node tells its kind: root, driver node, or alias node. New,
 * rename, delete and parameter saves each go straight to the session and set m_changed; only "Save
 * Configuration and Close" writes the session's configuration file, and any other close asks
 * first. Edit disables the tree and makes the grid typeable (m_editing) until Save or Restore ends
 * it. m_settingText keeps the dialog's own text changes out of the rename handler.
 */
#include "dbtools/aliases/FAliasMn.h"

#include "components/pattern/PatPanel.h"
#include "datasets/DBChooser.h"
#include "datasets/DlgParts.h"
#include "dbtools/aliases/AliasValues.h"
#include "dbtools/aliases/FSelDrv.h"
#include "platform/classlib/Exceptions.h"
#include "platform/classlib/UiService.h"
#include "platform/dbengine/Session.h"

#include <QAbstractItemDelegate>
#include <QEvent>
#include <algorithm>
#include <utility>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QTableWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// Holds an img* value per node, which NodeImage reads back.
constexpr int kImageRole = Qt::UserRole;
// The name the session knows an alias node by (its text while renaming).
constexpr int kAliasNameRole = Qt::UserRole + 1;
// Rows 0 and 1 show Name and Type. Parameter rows start at this index in every loop and check.
constexpr int kFixedRows = 2;
constexpr int kNameColumnWidth = 120;

const QString kNewAliasName = QStringLiteral("NewAlias");
const QString kDuplicateAlias = QStringLiteral("An Alias with same name already exists!!");
const QString kAskDelete = QStringLiteral("Delete the Alias \"%1\"?");
const QString kPasswordNotSaved =
    QStringLiteral("The password of the Alias \"%1\" is kept only until the Session is closed: "
                   "passwords are never written to the configuration file.");
const QString kUnusedNote = QStringLiteral("Greyed parameters are kept in the Alias but not used by its driver.");
const QString kAskSave = QStringLiteral("The changes to the Aliases are not saved in the configuration file: "
                                        "they will be lost when the Session closes.\nSave them now?");
const QString kUnusedHint = QStringLiteral("Not used by the %1 driver");

// The caption is cleared. The pattern holder comes later, through SetPatternHolder.
TPatternPanel* MakePanel(const QString& name)
{
    auto* panel = new TPatternPanel(nullptr);
    panel->SetName(name);
    panel->SetCaption(QString());
    return panel;
}

// Only ItemIsEnabled is set, so the cell can be neither selected nor edited, even in edit mode.
QTableWidgetItem* FixedCell(const QString& text, const QPalette& palette)
{
    auto* cell = new QTableWidgetItem(text);
    cell->setFlags(Qt::ItemIsEnabled);
    cell->setBackground(palette.button());
    return cell;
}

} // namespace

TFormAliasManager::TFormAliasManager(QWidget* parent) : TFormNVXDialogVoid(parent)
{
    setObjectName(QStringLiteral("FormAliasManager"));
    setWindowTitle(QStringLiteral("Alias Manager"));
    // Drops the fixed-size hint and adds minimize and maximize buttons, so the dialog can be
    // resized.
    setWindowFlags((windowFlags() & ~Qt::MSWindowsFixedSizeDialogHint) | Qt::WindowMinMaxButtonsHint);
    SetSizeable(true);
    setSizeGripEnabled(true);
    setMinimumSize(400, 260);

    // Tree side.
    m_panelTree = MakePanel(QStringLiteral("PanelTree"));
    m_tree = new QTreeWidget(m_panelTree);
    m_tree->setObjectName(QStringLiteral("TreeAliases"));
    m_tree->setHeaderHidden(true);
    m_tree->setColumnCount(1);
    m_tree->setSelectionMode(QAbstractItemView::SingleSelection);
    // A rename starts with the edit key or a click on the already selected node. Only alias nodes
    // carry ItemIsEditable, so the root and the driver nodes never open an editor.
    m_tree->setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::SelectedClicked);
    m_root = new QTreeWidgetItem(m_tree, QStringList{QStringLiteral("Alias List")});
    m_root->setData(0, kImageRole, int(imgRoot));
    m_root->setIcon(0, style()->standardIcon(QStyle::SP_DriveNetIcon));

    // The buttons say what they do beside their pictures.
    m_btnNew = MakeFlatButton(m_panelTree, QStringLiteral("BtnNew"), QStringLiteral("&New"), QStringLiteral("|Create new Alias"));
    m_btnNew->setIcon(style()->standardIcon(QStyle::SP_FileDialogNewFolder));
    m_btnRen = MakeFlatButton(m_panelTree, QStringLiteral("BtnRen"), QStringLiteral("&Rename"),
                              QStringLiteral("|Rename selected Alias"));
    m_btnRen->setIcon(style()->standardIcon(QStyle::SP_FileLinkIcon));
    m_btnDelete = MakeFlatButton(m_panelTree, QStringLiteral("BtnDelete"), QStringLiteral("&Delete"),
                                 QStringLiteral("|Delete selected Alias"));
    m_btnDelete->setIcon(style()->standardIcon(QStyle::SP_TrashIcon));
    m_btnEdit = MakeFlatButton(m_panelTree, QStringLiteral("BtnEdit"), QStringLiteral("&Edit"),
                               QStringLiteral("|Edit Selected Alias"));
    m_btnEdit->setIcon(style()->standardIcon(QStyle::SP_FileDialogDetailedView));
    auto* treeButtons = new QHBoxLayout;
    for (QToolButton* b : {m_btnNew, m_btnRen, m_btnDelete, m_btnEdit}) {
        b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        treeButtons->addWidget(b);
    }
    treeButtons->addStretch(1);
    auto* treeLayout = new QVBoxLayout(m_panelTree);
    treeLayout->addLayout(treeButtons);
    treeLayout->addWidget(m_tree, 1);

    // Parameter side.
    m_panelParams = MakePanel(QStringLiteral("PanelParams"));
    m_grid = new QTableWidget(0, 2, m_panelParams);
    m_grid->setObjectName(QStringLiteral("SGParams"));
    m_grid->horizontalHeader()->hide();
    m_grid->verticalHeader()->hide();
    m_grid->setColumnWidth(0, kNameColumnWidth);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    SetDialogHint(m_grid, QStringLiteral("|[Doppio Click] per i valori predefiniti (se esistenti) o la selezione di "
                                         "file o directory"));
    // Read-only until Edit, but not greyed: grey marks the parameters the
    // driver does not use.
    setParamsEditable(false);
    m_btnSaveChg = MakeFlatButton(m_panelParams, QStringLiteral("BtnSaveChg"), QStringLiteral("&Save"),
                                  QStringLiteral("|Save the new settings"));
    m_btnSaveChg->setIcon(style()->standardIcon(QStyle::SP_DialogSaveButton));
    m_btnRestore = MakeFlatButton(m_panelParams, QStringLiteral("BtnRestore"), QStringLiteral("Res&tore"),
                                  QStringLiteral("|Restore previous settings"));
    m_btnRestore->setIcon(style()->standardIcon(QStyle::SP_BrowserReload));
    m_btnSaveChg->setEnabled(false);
    m_btnRestore->setEnabled(false);
    m_labelUnused = new QLabel(kUnusedNote, m_panelParams);
    m_labelUnused->setObjectName(QStringLiteral("LabelUnused"));
    m_labelUnused->setWordWrap(true);
    m_labelUnused->hide();
    auto* gridButtons = new QHBoxLayout;
    for (QToolButton* b : {m_btnSaveChg, m_btnRestore}) {
        b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        gridButtons->addWidget(b);
    }
    gridButtons->addStretch(1);
    auto* paramsLayout = new QVBoxLayout(m_panelParams);
    paramsLayout->addLayout(gridButtons);
    paramsLayout->addWidget(m_grid, 1);
    paramsLayout->addWidget(m_labelUnused);
    // The grid's resize events reach eventFilter, which refits the value column.
    m_grid->installEventFilter(this);

    // Bottom.
    m_panelBottom = MakePanel(QStringLiteral("PanelBottom"));
    m_btnCancel = new QPushButton(QStringLiteral("&Close"), m_panelBottom);
    m_btnCancel->setObjectName(QStringLiteral("BtnCancel"));
    m_btnSaveConf = new QPushButton(QStringLiteral("&Save Configuration and Close"), m_panelBottom);
    m_btnSaveConf->setObjectName(QStringLiteral("BynSaveConf"));
    SetDialogHint(m_btnSaveConf, QStringLiteral("|Make modifies to the Aliases persistent. The modifies, if not saved, "
                                                "will be discarded on next Session closing"));
    // Return never closes the window: only these buttons, clicked, do.
    for (QPushButton* b : {m_btnCancel, m_btnSaveConf}) {
        b->setAutoDefault(false);
        b->setDefault(false);
    }
    auto* bottomLayout = new QHBoxLayout(m_panelBottom);
    bottomLayout->addStretch(1);
    bottomLayout->addWidget(m_btnSaveConf);
    bottomLayout->addWidget(m_btnCancel);

    auto* top = new QHBoxLayout;
    top->setContentsMargins(0, 0, 0, 0);
    top->addWidget(m_panelTree, 1);
    top->addWidget(m_panelParams, 1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addLayout(top, 1);
    layout->addWidget(m_panelBottom);

    // itemChanged also fires for text and data set by the dialog itself; TreeAliasesEdited drops
    // those calls through m_settingText.
    connect(m_tree, &QTreeWidget::currentItemChanged, this, [this] { TreeAliasesChange(); });
    connect(m_tree, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* node, int) { TreeAliasesEdited(node); });
    // A new alias's parameters are typed as soon as its name is.
    // (The view's own handling of the closed editor, connected first, has
    // run: the name is in.)
    connect(m_tree->itemDelegate(), &QAbstractItemDelegate::closeEditor, this, [this] {
        // std::exchange clears m_newAlias on every editor close. Only the first close after New
        // can start parameter editing, and only while that node is still selected.
        if (QTreeWidgetItem* created = std::exchange(m_newAlias, nullptr); created && created == SelectedNode())
            EditNewAlias();
    });
    connect(m_btnNew, &QToolButton::clicked, this, [this] { BtnNewClick(); });
    connect(m_btnRen, &QToolButton::clicked, this, [this] { BtnRenClick(); });
    connect(m_btnDelete, &QToolButton::clicked, this, [this] { BtnDeleteClick(); });
    connect(m_btnEdit, &QToolButton::clicked, this, [this] { BtnEditClick(); });
    connect(m_btnSaveChg, &QToolButton::clicked, this, [this] { BtnSaveChgClick(); });
    connect(m_btnRestore, &QToolButton::clicked, this, [this] { BtnRestoreClick(); });
    connect(m_grid, &QTableWidget::cellDoubleClicked, this, [this] { SGParamsDblClick(); });
    connect(m_btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_btnSaveConf, &QPushButton::clicked, this, [this] { BynSaveConfClick(); });

    // The default asks for a driver with a selection dialog. An empty result means no driver was
    // chosen, and BtnNewClick then does nothing.
    OnAskDriver = [](QWidget* parent) {
        TFormSelAliasDriver dialog(parent);
        return dialog.SelectDriver();
    };
    resize(560, 360);
    // The tree is still empty here, so New is enabled and the grid shows a single empty row.
    TreeAliasesChange();
}

void TFormAliasManager::SetPatternHolder(TPatternHolder* holder)
{
    for (TPatternPanel* panel : {m_panelTree, m_panelParams, m_panelBottom})
        panel->SetPatternHolder(holder);
}

QWidget* TFormAliasManager::PanelTree() const { return m_panelTree; }

// --- Tree -------------------------------------------------------------------

bool TFormAliasManager::IsDriverNode(const QTreeWidgetItem* node)
{
    // A driver node is a child of the root: it has a parent but no grandparent. The root has no
    // parent, so it is neither a driver nor an alias node.
    return node && node->parent() && !node->parent()->parent();
}

bool TFormAliasManager::IsAliasNode(const QTreeWidgetItem* node)
{
    return node && node->parent() && node->parent()->parent();
}

// Returns -1 for a null node.
int TFormAliasManager::NodeImage(const QTreeWidgetItem* node) { return node ? node->data(0, kImageRole).toInt() : -1; }

QTreeWidgetItem* TFormAliasManager::SelectedNode() const { return m_tree->currentItem(); }

// Only the root's direct children are searched, by exact shown text. If two children match, the
// last one is returned; nullptr when none matches.
QTreeWidgetItem* TFormAliasManager::FindDriverNode(const QString& text) const
{
    QTreeWidgetItem* found = nullptr;
    for (int i = 0; i < m_root->childCount(); ++i)
        if (m_root->child(i)->text(0) == text)
            found = m_root->child(i);
    return found;
}

// Walks every node, root and driver nodes included, comparing with letter case. `except` lets a
// node being renamed skip itself.
bool TFormAliasManager::TextInTree(const QString& text, const QTreeWidgetItem* except) const
{
    for (QTreeWidgetItemIterator it(m_tree); *it; ++it)
        if (*it != except && (*it)->text(0) == text)
            return true;
    return false;
}

QString TFormAliasManager::UniqueAliasName() const
{
    // The session compares names without letter case: a name it knows in
    // another case would be refused.
    QString name = kNewAliasName;
    // Example: if "NewAlias" and "NewAlias2" are taken, in the tree or in the session, the loop
    // returns "NewAlias3".
    for (int n = 2; TextInTree(name, nullptr) || Session().IsAlias(name); ++n)
        name = kNewAliasName + QString::number(n);
    return name;
}

QTreeWidgetItem* TFormAliasManager::AddDriverNode(const QString& shownDriver)
{
    // An existing node is reused, so each shown driver name gets one node.
    if (QTreeWidgetItem* node = FindDriverNode(shownDriver))
        return node;
    // Creating the item and setting its data would emit itemChanged; the flag makes
    // TreeAliasesEdited ignore those signals.
    m_settingText = true;
    auto* node = new QTreeWidgetItem(m_root, QStringList{shownDriver});
    node->setData(0, kImageRole, int(imgDriver));
    node->setIcon(0, style()->standardIcon(QStyle::SP_DirIcon));
    m_settingText = false;
    return node;
}

QTreeWidgetItem* TFormAliasManager::AddAliasNode(QTreeWidgetItem* driverNode, const QString& name)
{
    // The icon and image are chosen by the parent's shown text: "Paradox / dBase" counts as local,
    // any other driver as server.
    const bool local = driverNode->text(0) == kStandardDriverShown;
    m_settingText = true;
    auto* node = new QTreeWidgetItem(driverNode, QStringList{name});
    node->setFlags(node->flags() | Qt::ItemIsEditable);
    // Keeps the name the session knows, because the node's text can hold an edited name that has
    // not been accepted yet.
    node->setData(0, kAliasNameRole, name);
    node->setData(0, kImageRole, int(local ? imgLocalAlias : imgServerAlias));
    node->setIcon(0, style()->standardIcon(local ? QStyle::SP_DirLinkIcon : QStyle::SP_DriveHDIcon));
    m_settingText = false;
    return node;
}

void TFormAliasManager::SetNodeText(QTreeWidgetItem* node, const QString& text)
{
    m_settingText = true;
    node->setText(0, text);
    m_settingText = false;
}

void TFormAliasManager::showEvent(QShowEvent* event)
{
    // The tree is filled only on the first show; later shows do not add nodes again.
    if (!m_shown) {
        m_shown = true;
        FormShow();
    }
    TFormNVXDialogVoid::showEvent(event);
}

void TFormAliasManager::FormShow()
{
    // Every driver has its node, with aliases or without: New under it
    // makes an alias of that driver.
    for (const QString& driver : Session().GetDriverNames())
        AddDriverNode(ShownDriverName(driver));
    for (const QString& name : FilterAliasNames(Session().GetAliasNames(), TAliasListKind::Tools)) {
        // Connected databases under names of their own are not aliases.
        if (!Session().IsAlias(name))
            continue;
        QString driver;
        // If the driver lookup fails, only that alias is skipped; the rest are still listed.
        try {
            driver = Session().GetAliasDriverName(name);
        } catch (const Exception& e) {
            ShowError(e.message());
            continue;
        }
        // An alias whose driver was not in the driver list still gets a driver node here.
        AddAliasNode(AddDriverNode(ShownDriverName(driver)), name);
    }
    m_root->setExpanded(true);
    TreeAliasesChange();
}

void TFormAliasManager::TreeAliasesChange()
{
    QTreeWidgetItem* node = SelectedNode();
    const bool alias = IsAliasNode(node);
    // New is enabled on the root, on driver nodes and when nothing is selected.
    m_btnNew->setEnabled(!alias);
    m_btnRen->setEnabled(alias);
    m_btnEdit->setEnabled(alias);
    m_btnDelete->setEnabled(alias);
    if (alias)
        ShowAliasRows(node);
    else
        ShowNoRows();
}

// --- Commands ---------------------------------------------------------------

void TFormAliasManager::BtnNewClick()
{
    QTreeWidgetItem* selected = SelectedNode();
    if (IsAliasNode(selected))
        return;
    // With a driver node selected its driver is used; on the root or with no selection OnAskDriver
    // is asked, if it is set.
    const QString shownDriver = IsDriverNode(selected) ? selected->text(0) : (OnAskDriver ? OnAskDriver(this) : QString());
    if (shownDriver.isEmpty())
        return;
    const QString engineDriver = EngineDriverName(shownDriver);
    const QString name = UniqueAliasName();
    try {
        // The new alias starts with its driver's default parameters.
        Session().AddAlias(name, engineDriver, Session().GetDriverParams(engineDriver));
    } catch (const Exception& e) {
        ShowError(e.message());
        return;
    }
    m_changed = true;
    QTreeWidgetItem* driverNode = AddDriverNode(shownDriver);
    QTreeWidgetItem* node = AddAliasNode(driverNode, name);
    m_root->setExpanded(true);
    driverNode->setExpanded(true);
    m_tree->setCurrentItem(node);
    // Marks the node, so that the editor-close handler in the constructor opens parameter editing
    // once the name is typed.
    m_newAlias = node;
    m_tree->editItem(node, 0);
}

void TFormAliasManager::EditNewAlias()
{
    // Nothing happens when already editing, so edit mode is never entered twice.
    if (!IsAliasNode(SelectedNode()) || m_editing)
        return;
    BtnEditClick();
    // The first parameter's value, ready to be typed.
    if (m_grid->rowCount() > kFixedRows) {
        m_grid->setCurrentCell(kFixedRows, 1);
        m_grid->setFocus();
    }
}

void TFormAliasManager::BtnRenClick()
{
    QTreeWidgetItem* node = SelectedNode();
    if (IsAliasNode(node))
        m_tree->editItem(node, 0);
}

void TFormAliasManager::TreeAliasesEdited(QTreeWidgetItem* node)
{
    // Changes made by the dialog itself, and changes to the root or driver nodes, are not renames.
    if (m_settingText || !IsAliasNode(node))
        return;
    const QString oldName = node->data(0, kAliasNameRole).toString();
    const QString newName = node->text(0).trimmed();
    if (newName == oldName) {
        // Example: typing " Sales " over "Sales" trims to the old name, so the text is reset and
        // the session is not touched.
        SetNodeText(node, oldName); // only blanks around it were typed
        return;
    }
    // This check is case-sensitive. A name that differs only in case from another alias reaches
    // the session, and a refusal from the session is handled in the catch below.
    if (TextInTree(newName, node)) {
        SetNodeText(node, oldName);
        ShowMessage(kDuplicateAlias);
        return;
    }
    try {
        RenameInSession(oldName, newName, EngineDriverName(node->parent()->text(0)));
    } catch (const Exception& e) {
        // On failure the node shows its old name again and kAliasNameRole stays unchanged.
        SetNodeText(node, oldName);
        ShowError(e.message());
        return;
    }
    m_changed = true;
    SetNodeText(node, newName);
    node->setData(0, kAliasNameRole, newName);
    // Reloads the grid so that the Name row shows the new name. This is skipped in edit mode,
    // where it would replace the typed values.
    if (node == SelectedNode() && !m_editing)
        ShowAliasRows(node);
}

// Carries the old alias's parameter lines over to the new name. On failure the session's aliases
// are restored before the exception is passed on.
void TFormAliasManager::RenameInSession(const QString& oldName, const QString& newName, const QString& engineDriver)
{
    TSession& session = Session();
    const QStringList params = session.GetAliasParams(oldName);
    // Example: "Sales" to "SALES" compares equal without case, so the old alias is deleted first.
    // If the add fails, the old alias is added back and the exception is rethrown.
    if (oldName.compare(newName, Qt::CaseInsensitive) == 0) {
        // The session sees one name in both: the old one must go first.
        session.DeleteAlias(oldName);
        try {
            session.AddAlias(newName, engineDriver, params);
        } catch (const Exception&) {
            session.AddAlias(oldName, engineDriver, params);
            throw;
        }
        return;
    }
    // The new alias first, so that a refused name loses nothing.
    session.AddAlias(newName, engineDriver, params);
    // If deleting the old alias fails, the new one is removed again, leaving the session as it
    // was.
    try {
        session.DeleteAlias(oldName);
    } catch (const Exception&) {
        session.DeleteAlias(newName);
        throw;
    }
}

void TFormAliasManager::BtnDeleteClick()
{
    QTreeWidgetItem* node = SelectedNode();
    if (!IsAliasNode(node))
        return;
    const QString name = node->data(0, kAliasNameRole).toString();
    // Only an explicit Yes deletes the alias.
    if (Confirm(kAskDelete.arg(name)) != TConfirmResult::Yes)
        return;
    try {
        Session().DeleteAlias(name);
    } catch (const Exception& e) {
        ShowError(e.message());
        return;
    }
    m_changed = true;
    // Clearing the marker keeps the editor-close handler from comparing against a node deleted on
    // the next line.
    if (m_newAlias == node)
        m_newAlias = nullptr;
    delete node;
    // Called explicitly so that the buttons and grid follow the selection left after the deletion.
    TreeAliasesChange();
}

void TFormAliasManager::BtnEditClick()
{
    if (!IsAliasNode(SelectedNode()))
        return;
    // New, Rename, Edit and Delete are disabled, and the tree panel too, so the selection cannot
    // change while the grid holds typed values.
    for (QToolButton* b : {m_btnNew, m_btnRen, m_btnEdit, m_btnDelete})
        b->setEnabled(false);
    m_btnSaveChg->setEnabled(true);
    m_btnRestore->setEnabled(true);
    m_panelTree->setEnabled(false);
    setParamsEditable(true);
}

// Builds "name=value" lines from the parameter rows. Names are trimmed and values are kept as
// typed: a row "PATH" / "C:\data" gives "PATH=C:\data". Rows without a name are dropped.
void TFormAliasManager::BtnSaveChgClick()
{
    QTreeWidgetItem* node = SelectedNode();
    if (IsAliasNode(node)) {
        QStringList params;
        bool password = false;
        for (int row = kFixedRows; row < m_grid->rowCount(); ++row) {
            const QString name = m_grid->item(row, 0) ? m_grid->item(row, 0)->text().trimmed() : QString();
            const QString value = m_grid->item(row, 1) ? m_grid->item(row, 1)->text() : QString();
            if (name.isEmpty())
                continue; // a line without a name means nothing to the engine
            // Set when any parameter named as a secret has a non-empty value; the user is then
            // told that the password is not saved.
            password = password || (IsPasswordParam(name) && !value.isEmpty());
            params << name + QLatin1Char('=') + value;
        }
        const QString alias = node->data(0, kAliasNameRole).toString();
        try {
            // The whole list goes to the session. If the session refuses it, EndEditing below
            // reloads the grid from the session, and the typed values are replaced.
            Session().ModifyAlias(alias, params);
            m_changed = true;
            if (password)
                ShowInformation(kPasswordNotSaved.arg(alias));
        } catch (const Exception& e) {
            ShowError(e.message());
        }
    }
    // Runs whether the save succeeded, failed, or no alias was selected.
    EndEditing();
}

// The grid is reloaded here and again inside EndEditing; either way it shows what the session
// holds.
void TFormAliasManager::BtnRestoreClick()
{
    QTreeWidgetItem* node = SelectedNode();
    if (IsAliasNode(node))
        ShowAliasRows(node);
    EndEditing();
}

void TFormAliasManager::EndEditing()
{
    const bool alias = IsAliasNode(SelectedNode());
    // New is not re-enabled here: an alias node is selected in edit mode, and TreeAliasesChange
    // keeps New off for it.
    m_btnRen->setEnabled(alias);
    m_btnEdit->setEnabled(alias);
    m_btnDelete->setEnabled(alias);
    m_btnSaveChg->setEnabled(false);
    m_btnRestore->setEnabled(false);
    m_panelTree->setEnabled(true);
    setParamsEditable(false);
    // What the session holds now, whatever the grid showed.
    if (alias)
        ShowAliasRows(SelectedNode());
}

// On success accept() closes the dialog without going through reject's prompt.
void TFormAliasManager::BynSaveConfClick()
{
    // Parameters typed but not yet saved are part of what is made permanent.
    if (m_editing)
        BtnSaveChgClick();
    try {
        Session().SaveConfigFile();
    } catch (const Exception& e) {
        ShowError(e.message());
        return; // nothing was made permanent: the user may try again
    }
    // Reached only after the configuration file was written.
    accept();
}

// --- Parameter grid ---------------------------------------------------------

void TFormAliasManager::ShowNoRows()
{
    // With no alias selected the grid keeps a single empty row.
    m_grid->clearContents();
    m_grid->setRowCount(1);
    m_labelUnused->hide();
}

void TFormAliasManager::ShowAliasRows(QTreeWidgetItem* aliasNode)
{
    // The session name is read from kAliasNameRole, not from the node's text.
    const QString alias = aliasNode->data(0, kAliasNameRole).toString();
    const QString shownDriver = aliasNode->parent()->text(0);
    const QString engineDriver = EngineDriverName(shownDriver);
    QStringList params;
    // If the parameters cannot be read, an error is shown and the grid still shows the Name and
    // Type rows, with no parameter rows.
    try {
        params = Session().GetAliasParams(alias);
    } catch (const Exception& e) {
        ShowError(e.message());
    }
    m_grid->clearContents();
    m_grid->setRowCount(int(params.size()) + kFixedRows);
    const QPalette pal = m_grid->palette();
    m_grid->setItem(0, 0, FixedCell(QStringLiteral("Name"), pal));
    m_grid->setItem(0, 1, FixedCell(alias, pal));
    m_grid->setItem(1, 0, FixedCell(QStringLiteral("Type"), pal));
    m_grid->setItem(1, 1, FixedCell(shownDriver, pal));
    bool unused = false;
    for (int i = 0; i < params.size(); ++i) {
        const QString& line = params[i];
        // The line is split at its first "=": "A=B=C" gives name "A" and value "B=C"; a line
        // without "=" gives an empty value.
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        const QString name = eq < 0 ? line : line.left(eq);
        auto* nameCell = new QTableWidgetItem(name);
        auto* valueCell = new QTableWidgetItem(eq < 0 ? QString() : line.mid(eq + 1));
        // Unused parameters are greyed and given a tooltip, but they stay editable and are saved
        // like the others.
        if (!DriverUsesParam(engineDriver, name)) {
            unused = true;
            for (QTableWidgetItem* cell : {nameCell, valueCell}) {
                cell->setForeground(pal.brush(QPalette::Disabled, QPalette::Text));
                cell->setToolTip(kUnusedHint.arg(shownDriver));
            }
        }
        m_grid->setItem(kFixedRows + i, 0, nameCell);
        m_grid->setItem(kFixedRows + i, 1, valueCell);
    }
    // The note is shown only when at least one row was greyed.
    m_labelUnused->setVisible(unused);
}

void TFormAliasManager::SGParamsDblClick()
{
    QTreeWidgetItem* node = SelectedNode();
    const int row = m_grid->currentRow();
    // Acts only in edit mode, and only on parameter rows that have a name cell.
    if (!IsAliasNode(node) || !m_editing || row < kFixedRows || !m_grid->item(row, 0))
        return;
    const QString engineDriver = EngineDriverName(node->parent()->text(0));
    const QString name = m_grid->item(row, 0)->text();
    // Names are compared exactly here, with letter case and without trimming.
    if (name == QLatin1String("DATABASE NAME")) {
        // A server database is named, not chosen among files.
        if (engineDriver != QLatin1String("POSTGRESQL"))
            ChooseFile(row, QStringLiteral("All Files (*.*)|*.*"));
        return;
    }
    if (name == QLatin1String("PATH") || name == QLatin1String("SCHEMA CACHE DIR")) {
        ChooseFolder(row);
        return;
    }
    const QString current = m_grid->item(row, 1) ? m_grid->item(row, 1)->text() : QString();
    // Other names step through their fixed cycle; a name without one leaves the value as it is.
    if (std::optional<QString> next = NextParamValue(name, current))
        SetValue(row, *next);
}

void TFormAliasManager::SetValue(int row, const QString& value)
{
    // A row can lack a value cell, for example a parameter line without "=" that was then edited;
    // the cell is created here.
    if (QTableWidgetItem* cell = m_grid->item(row, 1))
        cell->setText(value);
    else
        m_grid->setItem(row, 1, new QTableWidgetItem(value));
}

void TFormAliasManager::ChooseFile(int row, const QString& filter)
{
    const QString current = m_grid->item(row, 1) ? m_grid->item(row, 1)->text() : QString();
    TFileDialogOptions options;
    options.filter = filter;
    // The dialog starts at the current value only when that value names an existing file.
    if (!current.isEmpty() && QFileInfo(current).isFile()) {
        options.initialDir = QFileInfo(current).absolutePath();
        options.fileName = current;
    }
    const TFileDialogResult chosen = UiService().openFileDialog(options);
    // If the dialog yields no file, the value is left unchanged.
    if (chosen)
        SetValue(row, chosen.fileName());
}

void TFormAliasManager::ChooseFolder(int row)
{
    const QString current = m_grid->item(row, 1) ? m_grid->item(row, 1)->text() : QString();
    // The folder dialog starts at the current value only when that value is an existing directory.
    const QString start = !current.isEmpty() && QFileInfo(current).isDir() ? current : QString();
    if (std::optional<QString> folder = UiService().folderDialog(QString(), start))
        SetValue(row, *folder);
}

void TFormAliasManager::setParamsEditable(bool on)
{
    // This is the only place that changes m_editing, so edit mode and the grid's editability
    // always change together.
    m_editing = on;
    // A double click chooses values; typing edits them.
    m_grid->setEditTriggers(on ? QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed
                                     | QAbstractItemView::SelectedClicked
                               : QAbstractItemView::NoEditTriggers);
}

void TFormAliasManager::reject()
{
    // Closing (Close, Esc, the window's close box) never drops changes
    // the user did not choose to drop.
    if (m_changed || m_editing) {
        switch (Confirm(kAskSave, TConfirmButtons::YesNoCancel)) {
        case TConfirmResult::Yes:
            BynSaveConfClick();
            return;
        case TConfirmResult::No:
            break;
        default:
            return;
        }
    }
    TFormNVXDialogVoid::reject();
}

void TFormAliasManager::FitValueColumn()
{
    // Example: a grid 400 wide with a 120 name column gives a value column of 400 - 120 - 24 =
    // 256, never less than 10.
    m_grid->setColumnWidth(1, std::max(10, m_grid->width() - m_grid->columnWidth(0) - 24));
}

bool TFormAliasManager::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_grid && event->type() == QEvent::Resize)
        FitValueColumn();
    // Passing the event on to the base class lets the grid's resize go ahead as usual.
    return TFormNVXDialogVoid::eventFilter(watched, event);
}
