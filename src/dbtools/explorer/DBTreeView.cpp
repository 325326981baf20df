/*
 * Shows one database's relation tree and drives three queries from it. Expanding a level-2 table
 * node, or clicking one under relation::Others, makes it the master query's table. Clicking a
 * level-4 node shows that related table in the detail or linked query, filtered by key conditions
 * taken from the master's current row. Key fields and captions come from the "NAME=..." lines of
 * IndexesList and TabDescList. When a shown detail or link table becomes the master, its current
 * key values are kept in m_keyValues so the master can locate the same row.
 */
#include "dbtools/explorer/DBTreeView.h"

#include "components/trees/ImgList.h"
#include "dbtools/explorer/FDBAnalizer.h"
#include "dbtools/explorer/RelationTree.h"
#include "dbtools/explorer/TreeText.h"
#include "platform/classlib/Exceptions.h"
#include "platform/classlib/UiService.h"
#include "platform/dbengine/Database.h"
#include "platform/dbengine/Session.h"

#include <QCoreApplication>
#include <QHeaderView>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QRegularExpression>
#include <QStyledItemDelegate>
#include <QToolTip>

// Each published property is bound to its getter, and where given to its setter, so setting Alias
// goes through SetAlias and its OnDBConnect call; FixedAlias defaults to false.
QV_DEFINE_CLASS(TDBTreeView, TMyTreeView, [](TClassBuilder<TDBTreeView>& b) {
    b.strings(QStringLiteral("NodesList"), &TDBTreeView::NodesList);
    b.strings(QStringLiteral("TableList"), &TDBTreeView::TableList);
    b.strings(QStringLiteral("TabDescList"), &TDBTreeView::TabDescList);
    b.strings(QStringLiteral("IndexesList"), &TDBTreeView::IndexesList);
    b.string(QStringLiteral("Alias"), &TDBTreeView::Alias, &TDBTreeView::SetAlias);
    b.boolean(QStringLiteral("FixedAlias"), &TDBTreeView::FixedAlias, &TDBTreeView::SetFixedAlias, false);
    b.component(QStringLiteral("QueryMaster"), &TDBTreeView::QueryMaster, &TDBTreeView::SetQueryMaster);
    b.component(QStringLiteral("QueryDetail"), &TDBTreeView::QueryDetail, &TDBTreeView::SetQueryDetail);
    b.component(QStringLiteral("QueryLinked"), &TDBTreeView::QueryLinked, &TDBTreeView::SetQueryLinked);
})

std::function<int(TFormDBAnalizer&)> TDBTreeView::ExecAnalizer = [](TFormDBAnalizer& form) { return form.exec(); };

namespace {

// A name written into SQL as it is when it is a plain name, else quoted.
QString sqlName(const QString& name)
{
    // The pattern takes a letter or underscore, then letters, digits, underscores or "$", so
    // "ORDERS" and "T_1$" pass through unquoted.
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z_][A-Za-z0-9_$]*$"));
    if (plain.match(name).hasMatch())
        return name;
    // Anything else is double-quoted with inner quotes doubled: Order "A" becomes "Order ""A""".
    return QLatin1Char('"') + QString(name).replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
}

} // namespace

// Paints every node itself: the tree's own indentation and branches are off.
class TDBTreeView::Delegate : public QStyledItemDelegate {
public:
    // The delegate reads the view's indent, images, button setting and captions on every paint,
    // and the view as its parent owns it.
    explicit Delegate(TDBTreeView* view) : QStyledItemDelegate(view), m_view(view) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // Items that are not tree nodes are painted the default way.
        TTreeNode* node = asTreeNode(m_view->itemFromIndex(index));
        if (!node) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        painter->save();
        const QRect row = option.rect;
        const int level = node->Level();
        // With the default indent of 19 a level-2 node starts 38 px in; the button box sits in the
        // next 19 px column.
        int left = row.left() + level * m_view->m_indent;
        const QPen pen(option.palette.color(QPalette::Text));
        painter->setPen(pen);
        if (m_view->ShowButtons() && node->childCount() > 0) {
            const QRect box = m_view->ButtonRect(row, level);
            const int x = box.left(), y = box.top();
            painter->drawRect(x, y, 8, 8);
            // The horizontal bar is always drawn, and the vertical bar only while collapsed, so a
            // collapsed node shows a plus and an open one a minus.
            if (!node->isExpanded())
                painter->drawLine(x + 4, y + 2, x + 4, y + 6);
            painter->drawLine(x + 2, y + 4, x + 6, y + 4);
        }
        // The button column is skipped even when no box is drawn, so images and captions of nodes
        // on the same level line up.
        left += m_view->m_indent;
        if (TImageList* images = m_view->Images()) {
            const QIcon icon = images->iconAt(node->ImageIndex());
            // The image is centred vertically in the row, and a null icon still leaves its slot
            // and the 5 px gap empty.
            const QRect place(left, row.top() + (row.height() - images->Height()) / 2, images->Width(), images->Height());
            if (!icon.isNull())
                icon.paint(painter, place);
            left += images->Width() + 5;
        }
        const QString caption = m_view->TableCaption(node->Text());
        // The highlight covers only the caption's width plus 4 px, not the whole row.
        const QRect textRect(left, row.top(), option.fontMetrics.horizontalAdvance(caption) + 4, row.height());
        if (option.state & QStyle::State_Selected) {
            // Without focus the selection keeps the Highlight colours while HideSelection is off,
            // as the constructor sets it, and turns to Button colours otherwise.
            const bool active = m_view->hasFocus() || !m_view->HideSelection();
            painter->fillRect(textRect, option.palette.color(active ? QPalette::Highlight : QPalette::Button));
            painter->setPen(option.palette.color(active ? QPalette::HighlightedText : QPalette::ButtonText));
        }
        painter->drawText(textRect.adjusted(2, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, caption);
        painter->restore();
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        TTreeNode* node = asTreeNode(m_view->itemFromIndex(index));
        if (!node)
            return QStyledItemDelegate::sizeHint(option, index);
        // The width repeats paint's layout: a level-2 node at indent 19 needs 57 px before its
        // image, then the image width plus 5, then the caption plus 6.
        int width = (node->Level() + 1) * m_view->m_indent;
        // The row is one font line plus 2 px, raised to the image height plus 2 when images are
        // larger.
        int height = option.fontMetrics.height() + 2;
        if (TImageList* images = m_view->Images()) {
            width += images->Width() + 5;
            height = std::max(height, images->Height() + 2);
        }
        width += option.fontMetrics.horizontalAdvance(m_view->TableCaption(node->Text())) + 6;
        return QSize(width, height);
    }

private:
    TDBTreeView* m_view;
};

TDBTreeView::TDBTreeView(TComponent* owner) : TMyTreeView(owner)
{
    // Tooltips start off and selection stays visible without focus; the view is read-only.
    SetShowToolTip(false);
    SetHideSelection(false);
    SetReadOnly(true);
    setItemDelegate(new Delegate(this));
    // The view's own indentation and root decoration are switched off because the delegate draws
    // levels and plus/minus boxes itself.
    setIndentation(0);
    setRootIsDecorated(false);
    // Expand and collapse signals reach the handlers only for tree-node items, including
    // expansions that come from code such as ExpandTable.
    QObject::connect(this, &QTreeWidget::itemExpanded, [this](QTreeWidgetItem* item) {
        if (TTreeNode* node = asTreeNode(item))
            handleExpanded(node);
    });
    QObject::connect(this, &QTreeWidget::itemCollapsed, [this](QTreeWidgetItem* item) {
        if (TTreeNode* node = asTreeNode(item))
            handleCollapsed(node);
    });
}

TDBTreeView::~TDBTreeView()
{
    // Each reference is cleared through its setter, the same setReference path the published
    // property uses.
    SetQueryMaster(nullptr);
    SetQueryDetail(nullptr);
    SetQueryLinked(nullptr);
}

void TDBTreeView::Notification(TComponent* component, TOperation operation)
{
    // Only removal matters here: a removed query's pointer is nulled, so every later call sees no
    // query instead of a dangling one.
    TMyTreeView::Notification(component, operation);
    if (operation != TOperation::Remove)
        return;
    if (component == m_queryMaster)
        m_queryMaster = nullptr;
    if (component == m_queryDetail)
        m_queryDetail = nullptr;
    if (component == m_queryLinked)
        m_queryLinked = nullptr;
}

void TDBTreeView::SetAlias(const QString& name)
{
    QString alias = name;
    // OnDBConnect gets the alias by reference and may replace it; design time and loading skip it,
    // so the stored name is kept as given.
    if (!isDesigning() && !isLoading())
        OnDBConnect(this, alias);
    m_alias = alias;
    for (TEnhQuery* q : {m_queryMaster, m_queryDetail, m_queryLinked})
        if (q) {
            // Each attached query is closed before its database name changes.
            q->Close();
            q->SetDatabaseName(alias);
        }
}

QString TDBTreeView::DescriptionAt(const QString& line)
{
    // Only the first "=" splits: "T=a=b" gives "a=b", and a line without "=" gives an empty
    // string.
    const int at = line.indexOf(QLatin1Char('='));
    return at < 0 ? QString() : line.mid(at + 1);
}

QString TDBTreeView::TableCaption(const QString& name) const
{
    // The first line whose name before "=" matches case-insensitively wins; an empty description
    // falls back to the name.
    for (int i = 0; i < m_tabDescList.Count(); ++i) {
        const QString& line = m_tabDescList[i];
        if (line.section(QLatin1Char('='), 0, 0).compare(name, Qt::CaseInsensitive) != 0)
            continue;
        const QString description = DescriptionAt(line);
        return description.isEmpty() ? name : description;
    }
    return name;
}

QStringList TDBTreeView::SplitFieldList(const QString& text)
{
    QStringList parts;
    // "ID; SUB;" gives "ID", "SUB" and an empty last part; empty parts are kept and BuildKeyWhere
    // later refuses them.
    for (const QString& part : text.split(QLatin1Char(';')))
        parts << part.trimmed();
    return parts;
}

QStringList TDBTreeView::KeyFieldsOf(const QString& tableName) const
{
    for (int i = 0; i < m_indexesList.Count(); ++i) {
        const QString& line = m_indexesList[i];
        // The first matching line decides; blank field text gives no keys, which BuildKeyWhere
        // reports as a table without key fields.
        if (line.section(QLatin1Char('='), 0, 0).compare(tableName, Qt::CaseInsensitive) == 0) {
            const QString fields = DescriptionAt(line);
            return fields.trimmed().isEmpty() ? QStringList() : SplitFieldList(fields);
        }
    }
    return {};
}

DbConnection* TDBTreeView::connection() const
{
    try {
        // A failed lookup and a closed database both give null, and callers then fall back to
        // sqlName quoting.
        TDatabase* db = Session().FindDatabase(m_alias);
        return db ? db->connectionIfOpen() : nullptr;
    } catch (const Exception&) {
        return nullptr;
    }
}

QString TDBTreeView::columnName(const QString& name) const
{
    // The catalog's spelling, quoted, is exact whatever the server folds to.
    DbConnection* conn = connection();
    return conn ? conn->quoteIdentifier(name) : sqlName(name);
}

QString TDBTreeView::fromTable(const QString& table) const
{
    // Folder tables are named without their extension, which only the bare
    // name resolves.
    DbConnection* conn = connection();
    // Drivers other than "STANDARD" quote table names themselves; otherwise each dot-separated
    // part is quoted on its own, so sales.Order Lines becomes sales."Order Lines".
    if (conn && conn->driverName() != QLatin1String("STANDARD"))
        return conn->quoteTableName(table);
    QStringList parts;
    for (const QString& part : table.split(QLatin1Char('.')))
        parts << sqlName(part);
    return parts.join(QLatin1Char('.'));
}

TTreeNode* TDBTreeView::tableNode(TTreeNode* node) const
{
    // Climbs from any deeper node to its level-2 table node; nodes above level 2 give null.
    while (node && node->Level() > 2)
        node = node->Parent();
    return node && node->Level() == 2 ? node : nullptr;
}

QRect TDBTreeView::ButtonRect(const QRect& row, int level) const
{
    // Level 2 at indent 19 on a row starting at x 0 gives a 9 by 9 box at x 43, centred
    // vertically; paint and mousePressEvent both use this rectangle.
    return QRect(row.left() + level * m_indent + m_indent / 2 - 4, row.top() + row.height() / 2 - 4, 9, 9);
}

// --- Tree -----------------------------------------------------------------

void TDBTreeView::LoadTree()
{
    // No pointer into the old nodes survives the reload.
    m_lastNode = nullptr;
    LoadTreeText(*Items(), m_nodesList.toQStringList());
}

void TDBTreeView::Loaded()
{
    TMyTreeView::Loaded();
    LoadTree();
}

bool TDBTreeView::EditTree(bool analyseOnly)
{
    TFormDBAnalizer form(this, analyseOnly);
    // Any result other than Accepted leaves the tree as it was and returns false.
    if (ExecAnalizer(form) != QDialog::Accepted)
        return false;
    LoadTree();
    if (TTreeNode* root = Items()->GetFirstNode()) {
        // After a reload only the first root is left open.
        collapseAll();
        root->setExpanded(true);
    }
    return true;
}

// --- Queries ----------------------------------------------------------------

bool TDBTreeView::BuildKeyWhere(const QString& tableName, std::vector<TDetailCondition>& conditions, QString& error)
{
    // Both outputs are cleared first, so a false result never leaves conditions from an earlier
    // call.
    conditions.clear();
    error.clear();
    // Returning false with an empty error tells showRelated the master simply has no row.
    if (!m_queryMaster || !m_queryMaster->Active() || m_queryMaster->IsEmpty())
        return false; // no master row: nothing relates to it
    const QStringList keys = KeyFieldsOf(tableName);
    if (keys.isEmpty()) {
        error = QStringLiteral("The table %1 has no key fields to relate it to the master table %2.")
                    .arg(tableName, m_masterTable);
        return false;
    }
    for (const QString& key : keys) {
        // An empty key name, which SplitFieldList keeps, counts as a field that cannot be read.
        TField* field = key.isEmpty() ? nullptr : m_queryMaster->FindField(key);
        if (!field) {
            error = QStringLiteral("The key field \"%1\" of %2 cannot be read from the master table %3.")
                        .arg(key, tableName, m_masterTable);
            return false;
        }
        TDetailCondition c;
        // The value and type come from the master's field, so the related table is compared with a
        // bound value of that type, and a null value carries only IsNull.
        c.Field = columnName(key);
        try {
            c.IsNull = field->IsNull();
            if (!c.IsNull) {
                c.Value = field->Value();
                c.Type = field->DataType();
            }
        } catch (const Exception& e) {
            // One unreadable key aborts the whole build, so no partial filter is applied.
            error = QStringLiteral("The key field \"%1\" of the master table %2 cannot be read: %3")
                        .arg(key, m_masterTable, e.message());
            return false;
        }
        conditions.push_back(std::move(c));
    }
    return true;
}

bool TDBTreeView::showRelated(TEnhQuery* query, const QString& table, const QString& keyTable)
{
    // FROM, ORDER BY and WHERE are reset so nothing from the previously shown table stays in the
    // query.
    query->ZFrom()->Assign(QStringList{fromTable(table)});
    query->ZOrderBy()->Clear();
    query->ZWhere()->Clear();
    std::vector<TDetailCondition> conditions;
    QString error;
    if (!BuildKeyWhere(keyTable, conditions, error)) {
        // The query is closed whenever the conditions cannot be built; an empty error returns true
        // so the caller keeps the table as shown, while a real error is shown and returns false so
        // the caller forgets it.
        query->Close();
        query->SetDetailConditions({});
        if (error.isEmpty())
            return true; // shown, with no rows while the master has none
        ShowError(error);
        return false;
    }
    query->SetDetailConditions(std::move(conditions));
    query->ApplySQL(true);
    return true;
}

void TDBTreeView::ShowMasterTable(TTreeNode* node)
{
    // Only level-2 table nodes become master, and nothing happens at design time.
    if (isDesigning() || !node || node->Level() != 2 || !m_queryMaster)
        return;
    // Clicking the shown master again does nothing, so its current row is kept.
    if (node == m_lastNode && node->Text() == m_masterTable)
        return;
    m_keyRemembered = false;
    // When the new master is the shown detail or link table, that query's current key is read now,
    // before the collapse below can close the queries.
    if (!m_detailTable.isEmpty() && node->Text() == m_detailTable)
        RememberKeyValues(m_queryDetail, m_detailTable);
    else if (!m_linkTable.isEmpty() && node->Text() == m_linkTable)
        RememberKeyValues(m_queryLinked, m_linkTable);
    if (m_lastNode && m_lastNode != node)
        m_lastNode->setExpanded(false);
    m_masterTable = node->Text();
    m_lastNode = node;
    // The master is opened unfiltered on the new table; OnBeforeShowTable runs after the SQL parts
    // are set and before they are applied.
    m_queryMaster->ZFrom()->Assign(QStringList{fromTable(m_masterTable)});
    m_queryMaster->ZOrderBy()->Clear();
    m_queryMaster->ZWhere()->Clear();
    m_queryMaster->SetDetailConditions({});
    OnBeforeShowTable(this);
    m_queryMaster->ApplySQL(true);
    SetSelected(node);
    QCoreApplication::processEvents();
    // The remembered row is sought only when a key was remembered and the master opened.
    if (m_keyRemembered && m_queryMaster->Active())
        LocateKeyValues();
}

void TDBTreeView::ShowRelatedTable()
{
    TTreeNode* node = Selected();
    // Related tables sit at level 4, under a group node at level 3.
    if (!node || node->Level() != 4 || !m_queryMaster)
        return;
    const QString table = node->Text();
    // Details are keyed by the master table's key, other relations by the related table's own key;
    // choosing the table already shown does nothing, and a failure clears its name.
    if (node->Parent()->Text() == relation::Details) {
        if (!m_queryDetail || table == m_detailTable)
            return;
        m_detailTable = showRelated(m_queryDetail, table, m_masterTable) ? table : QString();
    } else {
        if (!m_queryLinked || table == m_linkTable)
            return;
        m_linkTable = showRelated(m_queryLinked, table, table) ? table : QString();
    }
}

void TDBTreeView::CloseQueries(TTreeNode* node)
{
    // Only closes the queries and forgets the shown names; m_lastNode is kept.
    for (TEnhQuery* q : {m_queryMaster, m_queryDetail, m_queryLinked})
        if (q)
            q->Close();
    m_masterTable.clear();
    m_detailTable.clear();
    m_linkTable.clear();
    SetSelected(node);
}

void TDBTreeView::RememberKeyValues(TEnhQuery* query, const QString& tableName)
{
    // The flag is set even when nothing can be read, so ShowMasterTable still calls
    // LocateKeyValues, which returns at once on a null key.
    m_keyRemembered = true;
    m_keyValues = Variant::Null();
    if (!query || !query->Active() || query->IsEmpty())
        return;
    const QStringList keys = KeyFieldsOf(tableName);
    try {
        // One key gives a plain value, several give an array in IndexesList order, no key leaves
        // null, and any read failure also leaves null.
        if (keys.size() == 1) {
            m_keyValues = query->FieldByName(keys[0])->Value();
        } else if (keys.size() > 1) {
            std::vector<Variant> values;
            for (const QString& key : keys)
                values.push_back(query->FieldByName(key)->Value());
            m_keyValues = Variant::fromArray(std::move(values));
        }
    } catch (const Exception&) {
        m_keyValues = Variant::Null();
    }
}

void TDBTreeView::LocateKeyValues()
{
    // The values were read with KeyFieldsOf for this same table name, now the master's, so their
    // number and order match the joined field list.
    const QStringList keys = KeyFieldsOf(m_masterTable);
    if (keys.isEmpty() || m_keyValues.isNull())
        return;
    try {
        m_queryMaster->Locate(keys.join(QLatin1Char(';')), m_keyValues, 0);
    } catch (const Exception&) {
        // Not found or not comparable: the master stays on its first row.
    }
}

void TDBTreeView::RefreshRelated()
{
    if (!m_queryMaster)
        return;
    // Each shown related query is rebuilt against the master's current row, and one that fails is
    // dropped from the shown names.
    if (m_queryDetail && !m_detailTable.isEmpty() && !showRelated(m_queryDetail, m_detailTable, m_masterTable))
        m_detailTable.clear();
    if (m_queryLinked && !m_linkTable.isEmpty() && !showRelated(m_queryLinked, m_linkTable, m_linkTable))
        m_linkTable.clear();
}

bool TDBTreeView::DetailAsMaster()
{
    // Makes the shown detail table the master through the same path as expanding its node; false
    // when none is shown or its node is not found.
    return m_queryDetail && !m_detailTable.isEmpty() && ExpandTable(m_detailTable);
}

bool TDBTreeView::LinkAsMaster()
{
    return m_queryLinked && !m_linkTable.isEmpty() && ExpandTable(m_linkTable);
}

bool TDBTreeView::ExpandTable(const QString& name)
{
    TTreeNode* found = nullptr;
    // The first level-2 node with exactly this text, case-sensitively, is taken.
    Items()->forEach([&](TTreeNode* node) {
        if (!found && node->Level() == 2 && node->Text() == name)
            found = node;
    });
    if (!found)
        return false;
    // A table without children (or one already open) gives no expand signal.
    m_expandHandled = false;
    // handleExpanded sets m_expandHandled when the signal arrives; otherwise it is called here, so
    // the table is shown either way.
    found->setExpanded(true);
    if (!m_expandHandled)
        handleExpanded(found);
    return true;
}

// --- Events -----------------------------------------------------------------

void TDBTreeView::handleExpanded(TTreeNode* node)
{
    m_expandHandled = true;
    // When the previous master came from the relation::Others group, every query is closed before
    // the new table is shown.
    if (m_lastNode && m_lastNode->Parent() && m_lastNode->Parent()->Text() == relation::Others)
        CloseQueries(node);
    ShowMasterTable(node);
    shownChanged();
}

void TDBTreeView::handleCollapsed(TTreeNode* node)
{
    // Collapsing the shown master's node closes the queries; collapsing any other node only
    // reports the change.
    if (node->Level() == 2 && node == m_lastNode && node->Text() == m_masterTable)
        CloseQueries(node);
    shownChanged();
}

void TDBTreeView::Click()
{
    if (m_queryMaster) {
        try {
            TTreeNode* node = Selected();
            // A table under relation::Others shows on click, with the detail and linked queries
            // emptied of their SQL and conditions; other level-2 tables show only when expanded.
            if (node && node->Level() == 2 && node->Parent()->Text() == relation::Others) {
                CloseQueries(node);
                for (TEnhQuery* q : {m_queryDetail, m_queryLinked})
                    if (q) {
                        q->ClearSQLParts(true);
                        q->SetDetailConditions({});
                        q->SQL()->Clear();
                    }
                ShowMasterTable(node);
            } else if (node && node->Level() == 4) {
                ShowRelatedTable();
                // After showing a related table, the selection returns to its level-2 table node.
                SetSelected(tableNode(node));
            }
        } catch (const Exception&) {
            // A query that fails here has told the user already.
        }
    }
    // The base Click and the change notice run even when a query failed.
    TMyTreeView::Click();
    shownChanged();
}

void TDBTreeView::mousePressEvent(QMouseEvent* e)
{
    const QPoint pos = e->position().toPoint();
    // With root decoration off, a left press inside a node's box toggles it and is consumed, so
    // the base press handling does not run.
    if (e->button() == Qt::LeftButton && ShowButtons()) {
        TTreeNode* node = asTreeNode(itemAt(pos));
        if (node && node->childCount() > 0 && ButtonRect(visualItemRect(node), node->Level()).contains(pos)) {
            node->setExpanded(!node->isExpanded());
            e->accept();
            return;
        }
    }
    TMyTreeView::mousePressEvent(e);
}

bool TDBTreeView::viewportEvent(QEvent* e)
{
    if (e->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(e);
        // With ShowToolTip on, the tip shows the node's caption; otherwise any tip is hidden, and
        // the event is consumed either way.
        TTreeNode* node = ShowToolTip() ? asTreeNode(itemAt(help->pos())) : nullptr;
        if (node)
            QToolTip::showText(help->globalPos(), TableCaption(node->Text()), viewport());
        else
            QToolTip::hideText();
        return true;
    }
    return TMyTreeView::viewportEvent(e);
}
