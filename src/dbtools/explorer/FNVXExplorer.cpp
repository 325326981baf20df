/*
 * A window that explores a database: a relation tree on the left and three read-only grids for
 * master, detail and link tables on the right. The form owns the database, the three queries and
 * their data sources, and hands the queries to the tree, which shows tables through them.
 * Scrolling the master query makes the tree refresh the related tables. The tree's connect
 * callback connects this form's own database and renames the alias to it. The destructor unhooks
 * the grids, the callbacks and the tree from the queries before freeing them.
 */
#include "dbtools/explorer/FNVXExplorer.h"

#include "platform/classlib/Hint.h"

#include "components/trees/ImgList.h"
#include "core/childwin/LayerServices.h"
#include "datasets/DBChooser.h"
#include "datasets/DBGrids.h"
#include "datasets/DBUtil.h"
#include "datasets/EnhDBGrd.h"
#include "datasets/EnhQuery.h"
#include "dbtools/explorer/DBTreeView.h"
#include "dbtools/explorer/RelationImages.h"
#include "platform/dbengine/DataSource.h"
#include "platform/dbengine/Database.h"

#include <QApplication>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSplitter>
#include <QVBoxLayout>

namespace {

// The hint of both ">> Master" buttons, given the same "|" prefix that the analyser's path hint
// uses.
const QString kGoMasterHint = QStringLiteral("Apre la tabella come Master per esplorare i suoi dettagli e collegamenti");

} // namespace

// m_database is named before anything connects, and DBTreeViewDBConnect compares aliases against
// the same name.
TFormNVXExplorer::TFormNVXExplorer(QWidget* parent)
    : TFormNVXDialogVoid(parent), m_database(std::make_unique<TDatabase>()),
      m_queryMaster(std::make_unique<TEnhQuery>()), m_queryDetail(std::make_unique<TEnhQuery>()),
      m_queryLinked(std::make_unique<TEnhQuery>()), m_sourceMaster(std::make_unique<TDataSource>()),
      m_sourceDetail(std::make_unique<TDataSource>()), m_sourceLinked(std::make_unique<TDataSource>()),
      m_images(MakeRelationImages(nullptr))
{
    setObjectName(QStringLiteral("FormNVXExplorer"));
    setWindowTitle(QStringLiteral("Explore DataBase..."));
    SetSizeable(true);
    setWindowFlag(Qt::WindowMinimizeButtonHint, true);
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);
    setMinimumSize(448, 350);
    m_database->SetDatabaseName(toolDatabaseName());
    // The same setup is applied to each query and data source pair, so the three panes behave
    // alike apart from their captions.
    const struct {
        TEnhQuery* query;
        TDataSource* source;
        const char* caption;
    } queries[] = {{m_queryMaster.get(), m_sourceMaster.get(), "Master"},
                   {m_queryDetail.get(), m_sourceDetail.get(), "Detail"},
                   {m_queryLinked.get(), m_sourceLinked.get(), "Link"}};
    for (const auto& q : queries) {
        q.query->SetCaption(QString::fromLatin1(q.caption));
        q.query->SetFreeSQL(false);
        q.query->SetWhereBoolOp(QStringLiteral("AND"));
        q.source->SetDataSet(q.query);
    }
    // Set before the tree is built, so master scrolls reach RefreshRelated from the first table
    // shown.
    m_queryMaster->AfterScroll = [this](TDataSet*) { QueryMasterAfterScroll(); };
    buildForm();
}

TFormNVXExplorer::~TFormNVXExplorer()
{
    // The grids release their data sources, and the callbacks into this form are cleared, before
    // anything they point at is freed.
    for (TEnhDBGrid* grid : {m_gridMaster, m_gridDetail, m_gridLinked})
        grid->SetDataSource(nullptr);
    m_queryMaster->AfterScroll.clear();
    m_tree->SetQueryMaster(nullptr);
    m_tree->SetQueryDetail(nullptr);
    m_tree->SetQueryLinked(nullptr);
    m_tree->SetImages(nullptr);
    m_tree->OnDBConnect.clear();
    m_tree->OnBeforeShowTable.clear();
    m_tree->OnShownChanged.clear();
    // The tree is deleted while the queries and images it was given still exist.
    delete m_tree;
    m_tree = nullptr;
    // The data sources, which refer to the queries, are freed before the queries. The database is
    // freed last.
    m_sourceMaster.reset();
    m_sourceDetail.reset();
    m_sourceLinked.reset();
    m_queryMaster.reset();
    m_queryDetail.reset();
    m_queryLinked.reset();
    m_database.reset();
}

QString TFormNVXExplorer::toolDatabaseName()
{
    // DBTreeViewDBConnect renames every connected alias to this value.
    return ToolDatabaseName(QStringLiteral("DBExplorer"));
}

TEnhDBGrid* TFormNVXExplorer::makeGrid(TDataSource* source, const char* name, const QString& caption)
{
    // Made without a parent; the pane layout in buildForm places it. A double-click shows the
    // current record of that grid.
    auto* grid = new TEnhDBGrid();
    grid->setObjectName(QString::fromLatin1(name));
    grid->SetReadOnly(true);
    grid->SetCellStyle(csRaised);
    grid->SetCanFilter(true);
    grid->SetGridCaption(caption);
    grid->SetDataSource(source);
    grid->OnDblClick = [grid](TObject*) { grid->ShowRecord(); };
    return grid;
}

void TFormNVXExplorer::buildForm()
{
    auto* left = new QWidget(this);
    auto* labelTree = new QLabel(QStringLiteral("Database"), left);
    m_tree = new TDBTreeView();
    m_tree->setObjectName(QStringLiteral("DBTreeView"));
    m_tree->SetImages(m_images.get());
    m_tree->SetQueryMaster(m_queryMaster.get());
    m_tree->SetQueryDetail(m_queryDetail.get());
    m_tree->SetQueryLinked(m_queryLinked.get());
    // The alias arrives by reference, so the handler's rename reaches the caller. The analyser's
    // ListTables and BtnExploreClick rely on that rename.
    m_tree->OnDBConnect = [this](TObject*, QString& alias) { DBTreeViewDBConnect(alias); };
    m_tree->OnBeforeShowTable = [this](TObject*) { DBTreeViewBeforeShowTable(); };
    m_tree->OnShownChanged = [this](TObject*) { UpdateLabels(); };
    auto* btnExplore = new QPushButton(QStringLiteral("Select and Analize..."), left);
    btnExplore->setObjectName(QStringLiteral("BtnExplore"));
    connect(btnExplore, &QPushButton::clicked, this, [this] { BtnExploreClick(); });
    auto* leftLayout = new QVBoxLayout(left);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    leftLayout->addWidget(labelTree);
    leftLayout->addWidget(m_tree, 1);
    leftLayout->addWidget(btnExplore);

    // The label pointer is written into the member passed by reference. A non-null button sits to
    // the right of the label, above the grid.
    auto pane = [this](QLabel*& label, const char* labelName, const QString& text, TEnhDBGrid* grid,
                       QPushButton* goMaster) {
        auto* widget = new QWidget(this);
        label = new QLabel(text, widget);
        label->setObjectName(QString::fromLatin1(labelName));
        auto* top = new QHBoxLayout();
        top->addWidget(label, 1);
        if (goMaster) {
            goMaster->setParent(widget);
            top->addWidget(goMaster);
        }
        auto* layout = new QVBoxLayout(widget);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addLayout(top);
        layout->addWidget(grid, 1);
        return widget;
    };
    auto goMasterButton = [this](const char* name) {
        // Made without a parent; pane reparents it to its widget.
        auto* button = new QPushButton(QStringLiteral(">> Master"));
        button->setObjectName(QString::fromLatin1(name));
        ApplyHint(button, QStringLiteral("|") + kGoMasterHint);
        button->setProperty("Hint", QStringLiteral("|") + kGoMasterHint);
        return button;
    };
    m_gridMaster = makeGrid(m_sourceMaster.get(), "DBGridMaster", QStringLiteral("Tabella"));
    m_gridDetail = makeGrid(m_sourceDetail.get(), "DBGridDetail", QStringLiteral("Dettagli"));
    m_gridLinked = makeGrid(m_sourceLinked.get(), "DBGridLinked", QStringLiteral("Collegamenti"));
    QPushButton* detailGo = goMasterButton("BtnDetailGoMaster");
    QPushButton* linkGo = goMasterButton("BtnLinkedGoMaster");
    connect(detailGo, &QPushButton::clicked, this, [this] { BtnDetailGoMasterClick(); });
    connect(linkGo, &QPushButton::clicked, this, [this] { BtnLinkedGoMasterClick(); });

    auto* right = new QSplitter(Qt::Vertical, this);
    right->setObjectName(QStringLiteral("SplitterRight"));
    // The master pane has no go-master button.
    right->addWidget(pane(m_labelMaster, "LabelMaster", QStringLiteral("Table:"), m_gridMaster, nullptr));
    right->addWidget(pane(m_labelDetail, "LabelDetail", QStringLiteral("Detail:"), m_gridDetail, detailGo));
    right->addWidget(pane(m_labelLinked, "LabelLinked", QStringLiteral("Link:"), m_gridLinked, linkGo));

    auto* main = new QSplitter(Qt::Horizontal, this);
    main->setObjectName(QStringLiteral("SplitterMain"));
    main->addWidget(left);
    main->addWidget(right);
    // Extra width goes to the grids, not the tree.
    main->setStretchFactor(1, 1);

    auto* close = new QPushButton(QStringLiteral("&Close"), this);
    close->setObjectName(QStringLiteral("BtnCancel"));
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    auto* bottom = new QHBoxLayout();
    bottom->addStretch(1);
    bottom->addWidget(close);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(main, 1);
    layout->addLayout(bottom);
    resize(720, 480);
}

// --- Handlers -------------------------------------------------------------------

void TFormNVXExplorer::DBTreeViewDBConnect(QString& alias)
{
    // Already ours: the connection made for this name stays.
    if (alias == toolDatabaseName())
        return;
    // A directory connects m_database by path; any other alias is passed to LoginToolDatabase. On
    // success the alias becomes the tool name, e.g. "SALES" becomes the DBExplorer name, so the
    // caller goes on with m_database. On failure the alias stays unchanged.
    const bool connected = QFileInfo(alias).isDir() ? ConnectToPath(m_database.get(), alias)
                                                     : LoginToolDatabase(m_database.get(), alias);
    if (connected)
        alias = toolDatabaseName();
}

void TFormNVXExplorer::DBTreeViewBeforeShowTable()
{
    // Runs before the tables are shown, so the master label already names the new table.
    m_labelMaster->setText(QStringLiteral("Table: ") + m_tree->TableCaption(m_tree->ShownMaster()));
    // Default columns: each grid takes the fields of whatever table its
    // query opens next (columns fixed now, before the query opens, would
    // leave the grid without any).
    for (TEnhDBGrid* grid : {m_gridMaster, m_gridDetail, m_gridLinked})
        grid->Columns()->RebuildColumns(false);
    QApplication::processEvents();
    // Filters left from the previous table are turned off on all three queries.
    for (TEnhQuery* q : {m_queryMaster.get(), m_queryDetail.get(), m_queryLinked.get()})
        q->SetFiltered(false);
}

void TFormNVXExplorer::UpdateLabels()
{
    // An empty table name gives an empty caption, leaving just the label's prefix.
    auto caption = [this](const QString& table) { return table.isEmpty() ? QString() : m_tree->TableCaption(table); };
    m_labelMaster->setText(QStringLiteral("Table: ") + caption(m_tree->ShownMaster()));
    m_labelDetail->setText(QStringLiteral("Details: ") + caption(m_tree->ShownDetail()));
    m_labelLinked->setText(QStringLiteral("Link: ") + caption(m_tree->ShownLink()));
}

void TFormNVXExplorer::QueryMasterAfterScroll()
{
    // Keeps the detail and link grids following the current master record.
    m_tree->RefreshRelated();
}

void TFormNVXExplorer::BtnExploreClick()
{
    // The tree may change while its editor is open, so the labels are refreshed afterwards.
    m_tree->EditTree(true);
    UpdateLabels();
}

void TFormNVXExplorer::BtnDetailGoMasterClick()
{
    // The pane's table becomes the master, and the labels follow the tree's new shown tables.
    m_tree->DetailAsMaster();
    UpdateLabels();
}

void TFormNVXExplorer::BtnLinkedGoMasterClick()
{
    m_tree->LinkAsMaster();
    UpdateLabels();
}

void RegisterExplorerTools(TLayerServices& services)
{
    // Registered under the class name. Each call builds a fresh form on the stack and runs it
    // modally, so it is destroyed when the dialog closes.
    services.ToolDialogs.insert(QStringLiteral("TFormNVXExplorer"), [](QWidget* parent) {
        TFormNVXExplorer form(parent);
        form.exec();
    });
}
