/*
 * A dialog that reads a relation tree's settings, lets the user pick a database and tables, and
 * writes the analysis back to the tree. buildForm only creates the widgets. The first show runs
 * FormShow, which loads the tree's alias, table list, descriptions and saved nodes. The chooser
 * handlers refill the check list through ListTables, which keeps m_realNames row-for-row with the
 * list and sets m_databaseName, the name that connection() opens. BtnExploreClick runs ReadIndexes
 * and then BuildRelationTree and sets m_analysed. BtnOkClick writes descriptions and nodes back to
 * the tree, and writes the alias, tables and keys only after an analysis.
 */
#include "dbtools/explorer/FDBAnalizer.h"

#include "components/trees/ImgList.h"
#include "components/trees/MyTreeV.h"
#include "dbtools/explorer/DBTreeView.h"
#include "dbtools/explorer/RelationImages.h"
#include "dbtools/explorer/RelationTree.h"
#include "dbtools/explorer/TreeText.h"
#include "platform/classlib/Exceptions.h"
#include "platform/classlib/SaveFileName.h"
#include "platform/classlib/UiService.h"
#include "platform/dbengine/Database.h"
#include "platform/dbengine/Session.h"

#include <QApplication>
#include <QComboBox>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Pairs of description and pattern separated by "|"; BtnSaveTreeClick passes this to
// ChooseSaveFile.
const QString kTreeFileFilter = QStringLiteral("Tree Data File (*.dat)|*.DAT|All Files (*.*)|*.*");

} // namespace

// Only widgets are built here; the tree's stored state is loaded later by FormShow, on the first
// show.
TFormDBAnalizer::TFormDBAnalizer(TDBTreeView* tree, bool analyseOnly, QWidget* parent)
    : QDialog(parent), m_tree(tree), m_analyseOnly(analyseOnly)
{
    setObjectName(QStringLiteral("FormDBAnalizer"));
    setWindowTitle(QStringLiteral("DB Analizer Editor"));
    setWindowFlags(Qt::Dialog | Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    buildForm();
}

// The view and the image list are deleted here by hand. The view drops its image pointer and is
// deleted before the list it was drawing from.
TFormDBAnalizer::~TFormDBAnalizer()
{
    m_treeView->SetImages(nullptr);
    delete m_treeView;
    delete m_images;
}

void TFormDBAnalizer::buildForm()
{
    // The tabs are added in the order Analize, Tab Desc., Tree View. FormShow finds the last two
    // by page, through indexOf, when it hides them.
    m_pages = new QTabWidget(this);
    m_pages->setObjectName(QStringLiteral("PageControl"));

    auto* analysePage = new QWidget(m_pages);
    m_rbAlias = new QRadioButton(QStringLiteral("Alias"), analysePage);
    m_rbAlias->setObjectName(QStringLiteral("RBDBAliasSrc"));
    m_rbAlias->setChecked(true);
    m_cbAlias = new QComboBox(analysePage);
    m_cbAlias->setObjectName(QStringLiteral("CBDBAlias"));
    m_cbAlias->setMaxVisibleItems(16);
    m_rbPath = new QRadioButton(QStringLiteral("Path"), analysePage);
    m_rbPath->setObjectName(QStringLiteral("RBDBPathSrc"));
    m_editPath = new QLineEdit(analysePage);
    m_editPath->setObjectName(QStringLiteral("EditDBPathSrc"));
    // Read-only, so a folder enters only through the browse button or from the tree's stored alias
    // in FormShow.
    m_editPath->setReadOnly(true);
    m_btnBrowse = new QToolButton(analysePage);
    m_btnBrowse->setObjectName(QStringLiteral("BtnBrwDBSrc"));
    m_btnBrowse->setText(QStringLiteral("..."));
    // Row i of this list pairs with m_realNames[i]. The text shown may differ from the catalog
    // name (see ListTables), so catalog calls must use m_realNames.
    m_tables = new QListWidget(analysePage);
    m_tables->setObjectName(QStringLiteral("CLBTables"));
    m_btnExplore = new QPushButton(QStringLiteral("Analize"), analysePage);
    m_btnExplore->setObjectName(QStringLiteral("BtnExplore"));
    m_btnExplore->setToolTip(QStringLiteral("Analize Database..."));
    m_progress = new QProgressBar(analysePage);
    m_progress->setObjectName(QStringLiteral("ProgressBar"));
    m_progress->setValue(0);

    auto* chooser = new QHBoxLayout();
    chooser->addWidget(m_rbAlias);
    chooser->addWidget(m_cbAlias, 1);
    chooser->addWidget(m_rbPath);
    chooser->addWidget(m_editPath, 1);
    chooser->addWidget(m_btnBrowse);
    auto* analyseRow = new QHBoxLayout();
    analyseRow->addWidget(m_btnExplore);
    analyseRow->addWidget(m_progress, 1);
    auto* analyseLayout = new QVBoxLayout(analysePage);
    analyseLayout->addLayout(chooser);
    analyseLayout->addWidget(m_tables, 1);
    analyseLayout->addLayout(analyseRow);
    m_pages->addTab(analysePage, QStringLiteral("Analize"));

    m_descPage = new QWidget(m_pages);
    // Starts with one empty row; resetGrid and FormShow also keep at least one row, so there is
    // always a row to type a description into.
    m_grid = new QTableWidget(1, 2, m_descPage);
    m_grid->setObjectName(QStringLiteral("StringGrid"));
    m_grid->setHorizontalHeaderLabels({QStringLiteral("Table Name"), QStringLiteral("Table Description")});
    m_grid->setColumnWidth(0, 120);
    m_grid->setColumnWidth(1, 161);
    m_grid->horizontalHeader()->setStretchLastSection(true);
    auto* descLayout = new QVBoxLayout(m_descPage);
    descLayout->addWidget(m_grid);
    m_pages->addTab(m_descPage, QStringLiteral("Tab Desc."));

    m_treePage = new QWidget(m_pages);
    // Made without a Qt parent, so the destructor frees it.
    m_images = MakeRelationImages(nullptr);
    // Also made without a parent. The layout below places it on the tree page, and the destructor
    // deletes it explicitly.
    m_treeView = new TMyTreeView();
    m_treeView->setObjectName(QStringLiteral("TreeView"));
    m_treeView->SetShowToolTip(false);
    m_treeView->SetReadOnly(false);
    m_treeView->SetImages(m_images);
    m_popup = new QMenu(this);
    m_popup->setObjectName(QStringLiteral("PopupMenu"));
    m_popup->addAction(QStringLiteral("New"), this, [this] { NewNodeClick(); })->setObjectName(QStringLiteral("MenuNew"));
    m_popup->addAction(QStringLiteral("Delete"), this, [this] { DeleteNodeClick(); })
        ->setObjectName(QStringLiteral("MenuDelete"));
    // Shows the menu only over a node (see openPopup) and reports the event as handled in every
    // case.
    m_treeView->OnContextPopup = [this](TObject*, QPoint pos, bool& handled) {
        openPopup(pos);
        handled = true;
    };
    auto* treeLayout = new QVBoxLayout(m_treePage);
    treeLayout->addWidget(m_treeView);
    m_pages->addTab(m_treePage, QStringLiteral("Tree View"));

    auto* btnOk = new QPushButton(QStringLiteral("&OK"), this);
    btnOk->setObjectName(QStringLiteral("BtnOk"));
    btnOk->setDefault(true);
    auto* btnCancel = new QPushButton(QStringLiteral("&Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("BtnCancel"));
    auto* btnSave = new QPushButton(QStringLiteral("&Save Tree"), this);
    btnSave->setObjectName(QStringLiteral("BtnSaveTree"));
    auto* buttons = new QHBoxLayout();
    buttons->addWidget(btnSave);
    buttons->addStretch(1);
    buttons->addWidget(btnOk);
    buttons->addWidget(btnCancel);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_pages, 1);
    layout->addLayout(buttons);
    resize(440, 380);

    // Both radio buttons share one handler, which reads which button is now checked.
    connect(m_rbAlias, &QRadioButton::clicked, this, [this] { RBDBAliasSrcClick(); });
    connect(m_rbPath, &QRadioButton::clicked, this, [this] { RBDBAliasSrcClick(); });
    // QComboBox::activated is emitted only on a user choice, so the setCurrentIndex calls in
    // FormShow do not trigger a table listing.
    connect(m_cbAlias, &QComboBox::activated, this, [this] { CBDBAliasChange(); });
    connect(m_btnBrowse, &QToolButton::clicked, this, [this] { BtnBrwDBSrcClick(); });
    connect(m_btnExplore, &QPushButton::clicked, this, [this] { BtnExploreClick(); });
    connect(btnOk, &QPushButton::clicked, this, [this] { BtnOkClick(); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { BtnCancelClick(); });
    connect(btnSave, &QPushButton::clicked, this, [this] { BtnSaveTreeClick(); });
    enableChooser();
}

// The m_shown guard runs FormShow once, so hiding and showing the dialog again does not reload the
// tree's state over the user's edits.
void TFormDBAnalizer::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (!m_shown) {
        m_shown = true;
        FormShow();
    }
}

void TFormDBAnalizer::FormShow()
{
    // Also set here, so a direct call to FormShow before the first show stops showEvent from
    // loading a second time.
    m_shown = true;
    if (m_analyseOnly) {
        m_pages->setTabVisible(m_pages->indexOf(m_descPage), false);
        m_pages->setTabVisible(m_pages->indexOf(m_treePage), false);
    }
    TBusyCursorGuard busy(TBusyCursor::Hourglass);
    const QString alias = m_tree->Alias();
    // A non-empty alias that names an existing directory is treated as a folder. Anything else is
    // treated as an alias name.
    const bool folder = !alias.isEmpty() && QFileInfo(alias).isDir();
    m_rbPath->setChecked(folder);
    m_rbAlias->setChecked(!folder);
    enableChooser();
    // With a free choice, no connection is made here. The list comes from the tree's stored table
    // names, all unchecked, and each real name equals its shown name. findText matches ignoring
    // letter case and gives -1, so nothing is selected, when the alias is not among the session's
    // names.
    if (!m_tree->FixedAlias()) {
        m_cbAlias->clear();
        m_cbAlias->addItems(Session().GetAliasNames());
        m_cbAlias->setCurrentIndex(-1);
        if (folder) {
            m_editPath->setText(alias);
            m_editPath->setToolTip(alias);
        } else {
            m_cbAlias->setCurrentIndex(m_cbAlias->findText(alias, Qt::MatchFixedString));
        }
        m_tables->clear();
        m_realNames.clear();
        for (const QString& name : m_tree->TableList()->toQStringList()) {
            auto* item = new QListWidgetItem(name, m_tables);
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
            item->setCheckState(Qt::Unchecked);
            m_realNames << name;
        }
        m_databaseName = alias;
    } else if (folder) {
        m_editPath->setText(alias);
        m_editPath->setToolTip(alias);
        ListTables(alias, true);
    } else {
        // A fixed alias becomes the combo's only item.
        m_cbAlias->clear();
        m_cbAlias->addItem(alias);
        m_cbAlias->setCurrentIndex(0);
        ListTables(alias, false);
    }
    m_grid->setRowCount(0);
    // Each line has the form "name=description". Column 0 takes the text before the first "=", so
    // "ORDERS=Customer orders" gives "ORDERS"; column 1 takes DescriptionAt's result.
    for (const QString& line : m_tree->TabDescList()->toQStringList()) {
        const int row = m_grid->rowCount();
        m_grid->insertRow(row);
        m_grid->setItem(row, 0, new QTableWidgetItem(line.section(QLatin1Char('='), 0, 0)));
        m_grid->setItem(row, 1, new QTableWidgetItem(TDBTreeView::DescriptionAt(line)));
    }
    if (m_grid->rowCount() == 0)
        m_grid->setRowCount(1);
    LoadTreeText(*m_treeView->Items(), m_tree->NodesList()->toQStringList());
    // Cleared so that OK leaves the tree's table and key lists alone until an analysis has run in
    // this session.
    m_analysed = false;
}

// --- Chooser ------------------------------------------------------------------

void TFormDBAnalizer::enableChooser()
{
    // With a fixed alias, both radio buttons, the combo and the browse button are disabled. The
    // path edit still follows the choice, but it stays read-only.
    const bool alias = m_rbAlias->isChecked();
    m_cbAlias->setEnabled(alias && !m_tree->FixedAlias());
    m_editPath->setEnabled(!alias);
    m_btnBrowse->setEnabled(!alias && !m_tree->FixedAlias());
    m_rbAlias->setEnabled(!m_tree->FixedAlias());
    m_rbPath->setEnabled(!m_tree->FixedAlias());
}

void TFormDBAnalizer::checkAll()
{
    for (int i = 0; i < m_tables->count(); ++i)
        m_tables->item(i)->setCheckState(Qt::Checked);
}

void TFormDBAnalizer::resetGrid()
{
    m_grid->clearContents();
    m_grid->setRowCount(1);
}

// Compares the shown text with letter case kept and acts on the first match only.
bool TFormDBAnalizer::SetTableChecked(const QString& name, bool checked)
{
    for (int i = 0; i < m_tables->count(); ++i)
        if (m_tables->item(i)->text() == name) {
            m_tables->item(i)->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
            return true;
        }
    return false;
}

DbConnection* TFormDBAnalizer::connection()
{
    // An empty name returns null without any message.
    if (m_databaseName.isEmpty())
        return nullptr;
    try {
        // Each call goes through Session().OpenDatabase again; callers fetch the connection
        // whenever they need it rather than keeping it.
        return &Session().OpenDatabase(m_databaseName)->connection();
    } catch (const Exception& e) {
        ShowError(QStringLiteral("The database %1 cannot be reached: %2").arg(m_databaseName, e.message()));
        return nullptr;
    }
}

bool TFormDBAnalizer::ListTables(const QString& nameOrFolder, bool isFolder)
{
    // Cleared first, so every failing path leaves an empty list and m_realNames still in step with
    // it.
    m_tables->clear();
    m_realNames.clear();
    QString name = nameOrFolder;
    if (name.isEmpty()) {
        m_databaseName.clear();
        return false;
    }
    // The handler takes the name by reference and may replace it. When it is unchanged, the
    // session must already know a database of that name, otherwise the listing fails with a
    // message. A replaced name is accepted as is.
    if (!isFolder && m_tree->OnDBConnect) {
        m_tree->OnDBConnect(m_tree, name);
        if (name == nameOrFolder && !Session().FindDatabase(name)) {
            m_databaseName.clear();
            ShowError(QStringLiteral("The database %1 could not be connected.").arg(nameOrFolder));
            return false;
        }
    }
    m_databaseName = name;
    DbConnection* conn = connection();
    if (!conn)
        return false;
    QStringList names;
    try {
        names = conn->tableNames(false);
    } catch (const Exception& e) {
        ShowError(QStringLiteral("The tables of %1 cannot be listed: %2").arg(nameOrFolder, e.message()));
        return false;
    }
    // The names are sorted before either list is filled, so the shown rows and m_realNames keep
    // the same positions.
    names.sort(Qt::CaseInsensitive);
    // For this driver the shown name drops the last suffix: "orders.db" shows as "orders", and
    // "a.b.db" as "a.b". The full name is still kept for catalog calls.
    const bool stripExtensions = conn->driverName() == QLatin1String("STANDARD");
    for (const QString& real : names) {
        const QString shown = stripExtensions ? QFileInfo(real).completeBaseName() : real;
        auto* item = new QListWidgetItem(shown, m_tables);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
        m_realNames << real;
    }
    return true;
}

// A successful listing after switching the source checks every table. An empty path, or no alias
// selected, leaves the list empty.
void TFormDBAnalizer::RBDBAliasSrcClick()
{
    enableChooser();
    m_tables->clear();
    m_realNames.clear();
    if (m_rbPath->isChecked()) {
        if (!m_editPath->text().isEmpty() && ListTables(m_editPath->text(), true))
            checkAll();
    } else if (m_cbAlias->currentIndex() >= 0) {
        if (ListTables(m_cbAlias->currentText(), false))
            checkAll();
    }
}

void TFormDBAnalizer::CBDBAliasChange()
{
    // An unselected combo (index -1) passes an empty name, which clears the list and the database
    // name. The grid is reset either way, dropping any typed descriptions.
    if (ListTables(m_cbAlias->currentIndex() >= 0 ? m_cbAlias->currentText() : QString(), false))
        checkAll();
    resetGrid();
}

void TFormDBAnalizer::BtnBrwDBSrcClick()
{
    // A cancelled dialog (no value) and an empty folder both leave the current path and list
    // untouched.
    const std::optional<QString> folder = UiService().folderDialog(QString(), m_editPath->text());
    if (!folder || folder->isEmpty())
        return;
    m_editPath->setText(*folder);
    m_editPath->setToolTip(*folder);
    m_editPath->setProperty("Hint", QStringLiteral("|") + *folder);
    if (ListTables(*folder, true))
        checkAll();
    resetGrid();
}

// --- Analysis -------------------------------------------------------------------

QStringList TFormDBAnalizer::fieldsOf(int position)
{
    QStringList names;
    // The position is checked before connecting, so an out-of-range position returns an empty list
    // without opening anything.
    DbConnection* conn = position >= 0 && position < m_realNames.size() ? connection() : nullptr;
    if (!conn)
        return names;
    try {
        // A throw discards any names gathered so far, because the exception leaves the loop and
        // the empty catch follows.
        for (const DbColumn& c : conn->tableColumns(m_realNames[position]))
            names << c.name;
    } catch (const Exception&) {
        // A table whose columns cannot be read holds no link.
    }
    return names;
}

bool TFormDBAnalizer::TableHasFields(int position, const QString& fieldList)
{
    return relation::HasFields(fieldsOf(position), fieldList);
}

void TFormDBAnalizer::ReadIndexes()
{
    // Every row adds exactly one entry, so entry n of the index list always belongs to row n. This
    // holds even when there is no connection or the row is unchecked, both of which add a marker.
    TDBIndexesList& indexes = m_tree->Indexes();
    indexes.ClearTables();
    DbConnection* conn = connection();
    for (int i = 0; i < m_tables->count(); ++i) {
        QListWidgetItem* item = m_tables->item(i);
        bool read = false;
        if (conn && item->checkState() == Qt::Checked) {
            try {
                // Falls back to the shown text if m_realNames has no entry at i.
                indexes.AddTable(item->text(), conn->tableIndexes(m_realNames.value(i, item->text())));
                read = true;
            } catch (const Exception&) {
                // An unreadable table keeps its place as a marker entry.
            }
        }
        if (!read)
            indexes.AddTable();
        // One progress step per row, which fills the first half of the range set in
        // BtnExploreClick.
        m_progress->setValue(m_progress->value() + 1);
    }
}

void TFormDBAnalizer::BuildRelationTree()
{
    QStringList names;
    for (int i = 0; i < m_tables->count(); ++i)
        names << m_tables->item(i)->text();
    // Gets the shown names, the index list filled by ReadIndexes, field lookup by row position,
    // and a callback that advances the progress bar.
    const QStringList lines = relation::BuildTreeText(
        names, m_tree->Indexes(), [this](int position) { return fieldsOf(position); },
        [this] { m_progress->setValue(m_progress->value() + 1); });
    // Repainting is held off while all the nodes are loaded.
    m_treeView->setUpdatesEnabled(false);
    LoadTreeText(*m_treeView->Items(), lines);
    m_treeView->setUpdatesEnabled(true);
}

void TFormDBAnalizer::BtnExploreClick()
{
    if (m_tables->count() == 0) {
        ShowWarning(QStringLiteral("There are no tables to analyse: choose a database first."));
        return;
    }
    // Cleared and repainted before the long work begins. The grid then gets one row per table with
    // only the name filled, so earlier descriptions are lost.
    resetGrid();
    QApplication::processEvents();
    m_grid->setRowCount(m_tables->count());
    for (int i = 0; i < m_tables->count(); ++i)
        m_grid->setItem(i, 0, new QTableWidgetItem(m_tables->item(i)->text()));
    // Two steps per table: ReadIndexes supplies one step per row, and BuildRelationTree's callback
    // supplies the rest. The bar is forced to its maximum at the end in any case.
    m_progress->setRange(0, 2 * m_tables->count());
    m_progress->setValue(0);

    TBusyCursorGuard busy(TBusyCursor::Hourglass);
    if (m_rbPath->isChecked()) {
        m_databaseName = m_editPath->text();
    } else {
        QString name = m_cbAlias->currentText();
        // The handler may replace the name with the one actually connected, and that replaced name
        // is what the analysis reads.
        m_tree->OnDBConnect(m_tree, name);
        m_databaseName = name;
    }
    // Both early returns leave m_analysed as it was, although the grid has already been reset.
    if (m_databaseName.isEmpty()) {
        ShowWarning(QStringLiteral("You must select the target database!"));
        return;
    }
    if (!connection())
        return;
    ReadIndexes();
    BuildRelationTree();
    m_progress->setValue(m_progress->maximum());
    m_analysed = true;
}

// --- OK, Cancel, tree editing ----------------------------------------------------

QWidget* TFormDBAnalizer::labelEditor() const
{
    // The in-place label editor is taken to be a visible QLineEdit on the view's viewport.
    for (QLineEdit* editor : m_treeView->viewport()->findChildren<QLineEdit*>())
        if (editor->isVisibleTo(m_treeView))
            return editor;
    return nullptr;
}

void TFormDBAnalizer::endLabelEdit(QWidget* editor, bool keep)
{
    // commitData and closeEditor are protected slots of the item view, so they are reached by name
    // through the meta-object system. The text is committed only when keep is true.
    if (keep)
        QMetaObject::invokeMethod(m_treeView, "commitData", Q_ARG(QWidget*, editor));
    QMetaObject::invokeMethod(m_treeView, "closeEditor", Q_ARG(QWidget*, editor),
                              Q_ARG(QAbstractItemDelegate::EndEditHint, QAbstractItemDelegate::NoHint));
}

void TFormDBAnalizer::BtnOkClick()
{
    // While a label is being edited, the first OK only commits the edit and leaves the dialog
    // open. A second OK applies the results.
    if (QWidget* editor = labelEditor()) {
        endLabelEdit(editor, true);
        return;
    }
    TBusyCursorGuard busy(TBusyCursor::Hourglass);
    QStringList descriptions;
    for (int row = 0; row < m_grid->rowCount(); ++row) {
        const QTableWidgetItem* name = m_grid->item(row, 0);
        const QTableWidgetItem* text = m_grid->item(row, 1);
        // Rows with a blank name are skipped. A missing description item gives "name=".
        if (name && !name->text().trimmed().isEmpty())
            descriptions << name->text() + QLatin1Char('=') + (text ? text->text() : QString());
    }
    m_tree->SetTabDescList(descriptions);
    if (m_analysed) {
        m_tree->SetAlias(m_rbPath->isChecked() ? m_editPath->text() : m_cbAlias->currentText());
        QStringList tables, keys;
        for (int i = 0; i < m_tables->count(); ++i) {
            const QString name = m_tables->item(i)->text();
            tables << name;
            // Each key line is "name=primary fields", e.g. "ORDERS=ID;LINE", or "ORDERS=" when the
            // table has no primary index. The lookup is by shown name with letter case ignored.
            keys << name + QLatin1Char('=') + m_tree->Indexes().PrimaryFieldsOf(name);
        }
        m_tree->SetTableList(tables);
        m_tree->SetIndexesList(keys);
    }
    // The node text is written back whether or not an analysis ran.
    m_tree->SetNodesList(TreeText(*m_treeView->Items()));
    accept();
}

void TFormDBAnalizer::BtnCancelClick()
{
    reject();
}

void TFormDBAnalizer::reject()
{
    // Escape or Cancel during a label edit discards that edit only; the dialog stays open.
    if (QWidget* editor = labelEditor()) {
        endLabelEdit(editor, false);
        return;
    }
    QDialog::reject();
}

void TFormDBAnalizer::BtnSaveTreeClick()
{
    TFileDialogOptions options;
    options.filter = kTreeFileFilter;
    options.defaultExt = QStringLiteral("DAT");
    if (const TSaveChoice chosen = ChooseSaveFile(options, ExtensionByFilter({options.defaultExt})))
        SaveTreeText(chosen.fileName, TreeText(*m_treeView->Items()));
}

void TFormDBAnalizer::openPopup(const QPoint& pos)
{
    // Clicks outside any node open nothing. The node is selected first, so New and Delete act on
    // the node that was clicked.
    TTreeNode* node = m_treeView->GetNodeAt(pos.x(), pos.y());
    if (!node)
        return;
    m_treeView->SetSelected(node);
    m_popup->popup(m_treeView->viewport()->mapToGlobal(pos) + QPoint(10, 0));
}

TTreeNode* TFormDBAnalizer::addEditedNode(TTreeNode* parent, const QString& text, int image)
{
    TTreeNode* node = m_treeView->Items()->AddChild(parent, text);
    node->SetImages(image);
    return node;
}

void TFormDBAnalizer::NewNodeClick()
{
    TTreeNode* selected = m_treeView->Selected();
    if (!selected)
        return;
    TTreeNode* made = nullptr;
    // Level 0 gets a folder, and level 1 gets a table with its Details and Links groups. Level 3
    // gets a detail or a link, chosen by whether the parent's text equals relation::Details. Other
    // levels add nothing.
    switch (selected->Level()) {
    case 0: made = addEditedNode(selected, QStringLiteral("*NewFolder"), relation::imgGroup); break;
    case 1:
        made = addEditedNode(selected, QStringLiteral("*NewTable"), relation::imgTable);
        addEditedNode(made, relation::Details, relation::imgGroup);
        addEditedNode(made, relation::Links, relation::imgGroup);
        break;
    case 3:
        made = selected->Text() == relation::Details
                   ? addEditedNode(selected, QStringLiteral("*NewDetail"), relation::imgDetail)
                   : addEditedNode(selected, QStringLiteral("*NewLink"), relation::imgLink);
        break;
    default: return;
    }
    // The parent and the new node are expanded and scrolled into view, and the label editor opens
    // so the placeholder text can be replaced at once.
    selected->setExpanded(true);
    made->setExpanded(true);
    m_treeView->scrollToItem(made);
    m_treeView->SetSelected(made);
    m_treeView->editItem(made, 0);
}

void TFormDBAnalizer::DeleteNodeClick()
{
    TTreeNode* selected = m_treeView->Selected();
    // Top-level nodes cannot be deleted. The question mentions the subtree when the node has
    // children, and only a Yes deletes it.
    if (!selected || selected->Level() == 0)
        return;
    const QString question = selected->childCount() > 0
                                 ? QStringLiteral("Delete \"%1\" and everything under it?").arg(selected->Text())
                                 : QStringLiteral("Delete \"%1\"?").arg(selected->Text());
    if (Confirm(question) == TConfirmResult::Yes)
        m_treeView->Items()->Delete(selected);
}
