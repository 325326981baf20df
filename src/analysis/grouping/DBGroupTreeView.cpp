#include "analysis/grouping/DBGroupTreeView.h"

#include "analysis/grouping/GroupConditions.h"
#include "components/trees/CustomTreeVProps.h"
#include "datasets/DBMessRes.h"
#include "datasets/EnhQuery.h"
#include "datasets/SqlClauses.h"
#include "platform/classlib/ClassInfo.h"
#include "platform/classlib/Exceptions.h"
#include "platform/classlib/UiService.h"
#include "platform/dbengine/Fields.h"

#include <QKeyEvent>
#include <QScrollBar>

QV_DEFINE_CLASS(TDBGroupTreeView, TCustomTreeView, [](TClassBuilder<TDBGroupTreeView>& b) {
    b.boolean(QStringLiteral("ShowToolTip"), &TDBGroupTreeView::ShowToolTip, &TDBGroupTreeView::SetShowToolTip, false);
    b.strings(QStringLiteral("FieldList"), &TDBGroupTreeView::FieldList);
    b.component(QStringLiteral("Query"), &TDBGroupTreeView::Query, &TDBGroupTreeView::SetQuery);
    publishTreeView(b, true);
})

const QString TDBGroupTreeView::RootText = QStringLiteral("*");
const QString TDBGroupTreeView::PlaceholderText = QStringLiteral("+");
const QString TDBGroupTreeView::NothingSaved = QStringLiteral("###");

namespace {

// A node of the tree: the value it stands for, or the placeholder of an
// unread level. Values are told from the placeholder by kind, never by
// text, so a value "+" or "*" is an ordinary group.
class TGroupNode : public TTreeNode {
public:
    TGroupNode(const QString& text, Variant value, TFieldType type, bool placeholder)
        : TTreeNode(text), m_value(std::move(value)), m_type(type), m_placeholder(placeholder)
    {
    }
    const Variant& value() const { return m_value; }
    TFieldType type() const { return m_type; }
    bool placeholder() const { return m_placeholder; }

private:
    Variant m_value;
    TFieldType m_type;
    bool m_placeholder;
};

const TGroupNode* groupNode(const TTreeNode* node) { return dynamic_cast<const TGroupNode*>(node); }

void addPlaceholder(TTreeNode* parent)
{
    parent->addChild(new TGroupNode(TDBGroupTreeView::PlaceholderText, Variant(), ftUnknown, true));
}

// Screen updates are held while the tree changes.
class TUpdateBracket {
public:
    explicit TUpdateBracket(QWidget* widget) : m_widget(widget), m_was(widget->updatesEnabled())
    {
        m_widget->setUpdatesEnabled(false);
    }
    ~TUpdateBracket() { m_widget->setUpdatesEnabled(m_was); }
    TUpdateBracket(const TUpdateBracket&) = delete;
    TUpdateBracket& operator=(const TUpdateBracket&) = delete;

private:
    QWidget* m_widget;
    bool m_was;
};

// The number of a node's ancestors: the root 0, the first level 1.
int levelOf(const TTreeNode* node)
{
    int level = 0;
    for (const QTreeWidgetItem* p = node ? node->parent() : nullptr; p; p = p->parent())
        ++level;
    return level;
}

} // namespace

// The open distinct query of a level that is still being read.
class TDBGroupTreeView::Cursor {
public:
    std::unique_ptr<TEnhQuery> query;
    bool furtherLevel = false; // the values read get a placeholder
};

TDBGroupTreeView::TDBGroupTreeView(TComponent* owner) : TCustomTreeView(owner)
{
    SetReadOnly(true);
    SetIndent(19);
    m_internal = std::make_unique<TEnhQuery>();
    auto fill = [this] {
        if (!m_cursors.empty())
            fillVisibleLevels();
    };
    QObject::connect(verticalScrollBar(), &QScrollBar::valueChanged, this, fill);
    QObject::connect(verticalScrollBar(), &QScrollBar::rangeChanged, this, fill);
}

TDBGroupTreeView::~TDBGroupTreeView()
{
    dropCursors();
    SetQuery(nullptr);
}

void TDBGroupTreeView::SetQuery(TEnhQuery* query) { setReference(m_query, query); }

void TDBGroupTreeView::Notification(TComponent* component, TOperation operation)
{
    TCustomTreeView::Notification(component, operation);
    // Only a query that is freed is let go: one that closes to reopen keeps its tree.
    if (operation == TOperation::Remove && component == m_query) {
        m_query = nullptr;
        m_savedWhere.reset();
    }
}

int TDBGroupTreeView::fieldCount() const { return m_fieldList.Count(); }

bool TDBGroupTreeView::canGroup() const
{
    if (!m_query || m_query->FreeSQL() || fieldCount() == 0)
        return false;
    // A field no condition line can name could show its groups but never
    // restrict the query to one.
    for (int i = 0; i < fieldCount(); ++i)
        if (!CanGroupBy(m_fieldList[i]))
            return false;
    return true;
}

QString TDBGroupTreeView::SavedWhere() const { return m_savedWhere ? m_savedWhere->join(QLatin1Char('\n')) : NothingSaved; }

bool TDBGroupTreeView::IsPlaceholder(const TTreeNode* node)
{
    const TGroupNode* g = groupNode(node);
    return g && g->placeholder();
}

Variant TDBGroupTreeView::NodeValue(const TTreeNode* node)
{
    const TGroupNode* g = groupNode(node);
    return g ? g->value() : Variant();
}

TFieldType TDBGroupTreeView::NodeType(const TTreeNode* node)
{
    const TGroupNode* g = groupNode(node);
    return g ? g->type() : ftUnknown;
}

// ---------------------------------------------------------------- conditions

void TDBGroupTreeView::BuildWhere(const TTreeNode* node, TEnhQuery& query, const QStringList& base) const
{
    QStringList lines = base;
    // The node's lines must hold together whatever joins the query's lines.
    const bool joinedByAnd = query.WhereBoolOp().trimmed().compare(QLatin1String("AND"), Qt::CaseInsensitive) == 0;
    for (const TTreeNode* n = node; n && n != m_root && n->Parent(); n = n->Parent()) {
        const int level = levelOf(n);
        if (level < 1 || level > fieldCount())
            continue;
        if (!joinedByAnd && !lines.isEmpty())
            lines << DBMsg::SeparatorAnd;
        lines << GroupConditionLine(m_fieldList[level - 1], NodeValue(n), NodeType(n));
    }
    query.ZWhere()->Assign(lines);
}

// ---------------------------------------------------------------- building

void TDBGroupTreeView::RestoreWhere()
{
    if (!m_savedWhere || !canGroup())
        return;
    m_query->ZWhere()->Assign(*m_savedWhere);
    try {
        m_query->ApplySQL(false);
    } catch (const Exception&) {
        // The query shows what it can; the tree does not report.
    }
}

void TDBGroupTreeView::dropCursors() { m_cursors.clear(); }

void TDBGroupTreeView::Rebuild()
{
    RestoreWhere();
    TUpdateBracket bracket(this);
    dropCursors();
    Items()->Clear();
    m_root = nullptr;
    m_root = new TGroupNode(RootText, Variant(), ftUnknown, false);
    addTopLevelItem(m_root);
    if (canGroup()) {
        try {
            m_query->ApplySQL(true);
        } catch (const Exception&) {
            // A query that cannot open gives a tree of the root alone.
        }
        m_savedWhere = m_query->ZWhere()->toQStringList();
        m_internal->SetDatabaseName(m_query->DatabaseName());
        m_internal->ZFrom()->Assign(*m_query->ZFrom());
        m_internal->ZGroupBy()->Assign(*m_query->ZGroupBy());
        m_internal->ZOrderBy()->Assign(*m_query->ZOrderBy());
        m_internal->ZWhere()->Assign(*m_query->ZWhere());
        m_internal->SetWhereBoolOp(m_query->WhereBoolOp());
        m_internal->SetDetailConditions(m_query->DetailConditions());
        m_internal->ZSelect()->Assign(QStringList{QStringLiteral("DISTINCT ") + GroupFieldReference(m_fieldList[0])});
        startLevel(m_root, 1);
    }
    m_root->setExpanded(true);
}

namespace {

// A node's group as a key: its value in the typed form (null apart).
QString groupKey(const TTreeNode* node)
{
    const Variant value = TDBGroupTreeView::NodeValue(node);
    return value.isEmptyOrNull() ? QStringLiteral("\x01NULL")
                                 : enhsql::TypedValueText(value, TDBGroupTreeView::NodeType(node));
}

// The keys of a node's path below the root, outermost first.
QStringList pathOf(const TTreeNode* node, const TTreeNode* root)
{
    QStringList keys;
    for (const TTreeNode* n = node; n && n != root && n->Parent(); n = n->Parent())
        keys.prepend(groupKey(n));
    return keys;
}

void collectOpen(TTreeNode* node, TTreeNode* root, std::vector<QStringList>& open)
{
    for (int i = 0; i < node->Count(); ++i) {
        TTreeNode* child = node->Item(i);
        if (!child->isExpanded() || TDBGroupTreeView::IsPlaceholder(child))
            continue;
        open.push_back(pathOf(child, root));
        collectOpen(child, root, open);
    }
}

TTreeNode* nodeAt(TTreeNode* root, const QStringList& path)
{
    TTreeNode* node = root;
    for (const QString& key : path) {
        TTreeNode* found = nullptr;
        for (int i = 0; node && i < node->Count() && !found; ++i)
            if (!TDBGroupTreeView::IsPlaceholder(node->Item(i)) && groupKey(node->Item(i)) == key)
                found = node->Item(i);
        node = found;
        if (!node)
            return nullptr;
    }
    return node;
}

} // namespace

void TDBGroupTreeView::RebuildKeepingOpenLevels()
{
    std::vector<QStringList> open;
    std::optional<QStringList> selected;
    if (m_root) {
        collectOpen(m_root, m_root, open);
        if (TTreeNode* node = Selected(); node && !IsPlaceholder(node))
            selected = pathOf(node, m_root);
    }
    Rebuild();
    if (!m_root)
        return;
    // Outer levels first: each opens before the levels inside it.
    for (const QStringList& path : open)
        if (TTreeNode* node = nodeAt(m_root, path))
            node->setExpanded(true);
    if (selected) {
        if (TTreeNode* node = nodeAt(m_root, *selected)) {
            SetSelected(node);
            ApplyNodeFilter();
        }
    }
}

void TDBGroupTreeView::startLevel(TTreeNode* parent, int level)
{
    auto cursor = std::make_unique<Cursor>();
    // The first level always shows an expand button, deeper ones only when
    // a further field exists.
    cursor->furtherLevel = level == 1 || level < fieldCount();
    cursor->query = std::make_unique<TEnhQuery>();
    TEnhQuery& q = *cursor->query;
    const QString field = GroupFieldReference(m_fieldList[level - 1]);
    q.SetDatabaseName(m_internal->DatabaseName());
    q.ZSelect()->Assign(QStringList{QStringLiteral("DISTINCT ") + field});
    q.ZFrom()->Assign(*m_internal->ZFrom());
    q.ZGroupBy()->Assign(*m_internal->ZGroupBy());
    // Groups are listed in the order of their values; another order key
    // would not be in the DISTINCT list, which servers refuse.
    q.ZOrderBy()->Assign(QStringList{field});
    q.SetWhereBoolOp(m_internal->WhereBoolOp());
    q.SetDetailConditions(m_internal->DetailConditions());
    BuildWhere(parent, q, m_savedWhere.value_or(QStringList()));
    try {
        if (!q.ApplySQL(true) || !q.Active())
            return;
    } catch (const Exception&) {
        return; // a level that cannot be read stays empty
    }
    m_cursors[parent] = std::move(cursor);
    readBlock(parent);
}

void TDBGroupTreeView::readBlock(TTreeNode* parent)
{
    auto it = m_cursors.find(parent);
    if (it == m_cursors.end())
        return;
    Cursor& cursor = *it->second;
    TEnhQuery& q = *cursor.query;
    bool done = true;
    try {
        // A cursor its database closed meanwhile reads nothing more.
        TField* field = q.Active() ? q.Fields(0) : nullptr;
        int read = 0;
        while (field && !q.Eof() && read < m_fetchBlock) {
            const Variant value = field->Value();
            const TFieldType type = field->DataType();
            auto* node = new TGroupNode(GroupValueText(value, type, field->AsString()), value, type, false);
            // Distinct groups read differently: two floating values that
            // show alike show every digit.
            if (const int count = parent->childCount(); count > 0) {
                auto* previous = dynamic_cast<TGroupNode*>(parent->child(count - 1));
                if (previous && !previous->placeholder() && previous->text(0) == node->text(0)
                    && IsFloatType(type) && previous->value().toDouble() != value.toDouble()) {
                    previous->setText(0, GroupValueText(previous->value(), type, QString(), true));
                    node->setText(0, GroupValueText(value, type, QString(), true));
                }
            }
            parent->addChild(node);
            if (cursor.furtherLevel)
                addPlaceholder(node);
            ++read;
            q.Next();
        }
        done = !field || q.Eof();
    } catch (const Exception&) {
        done = true; // what was read stays; the rest of the level is given up
    }
    if (done)
        m_cursors.erase(it);
}

bool TDBGroupTreeView::HasMoreChildren(const TTreeNode* node) const { return m_cursors.count(node) > 0; }

void TDBGroupTreeView::FetchMoreChildren(TTreeNode* node)
{
    TUpdateBracket bracket(this);
    readBlock(node);
}

void TDBGroupTreeView::fillVisibleLevels()
{
    // A tree nobody sees reads no more than the first block.
    if (m_filling || !isVisible())
        return;
    m_filling = true;
    const int limit = 2 * viewport()->height();
    bool more = true;
    while (more) {
        more = false;
        std::vector<TTreeNode*> due;
        for (const auto& [node, cursor] : m_cursors) {
            auto* parent = const_cast<TTreeNode*>(node);
            if (!parent->isExpanded() || parent->isHidden() || parent->childCount() == 0)
                continue;
            const QRect last = visualItemRect(parent->child(parent->childCount() - 1));
            // An item scrolled out of an expanded parent still has a place;
            // an empty rectangle means a collapsed ancestor.
            if (last.isValid() && last.top() < limit)
                due.push_back(parent);
        }
        for (TTreeNode* parent : due) {
            FetchMoreChildren(parent);
            more = true;
        }
    }
    m_filling = false;
}

// ---------------------------------------------------------------- events

void TDBGroupTreeView::ExpandLevel(TTreeNode* node)
{
    if (!node || node->childCount() != 1 || !IsPlaceholder(node->Item(0)))
        return;
    THourglassCursor busy;
    {
        TUpdateBracket bracket(this);
        const int level = levelOf(node);
        if (level < fieldCount() && m_savedWhere)
            startLevel(node, level + 1);
        Items()->Delete(node->Item(0));
    }
    fillVisibleLevels();
}

void TDBGroupTreeView::Expand(TTreeNode* node)
{
    ExpandLevel(node);
    TCustomTreeView::Expand(node);
}

void TDBGroupTreeView::ApplyNodeFilter()
{
    TTreeNode* node = Selected();
    if (!m_query || !m_root || !node)
        return;
    if (IsPlaceholder(node))
        node = node->Parent();
    BuildWhere(node, *m_query, m_savedWhere.value_or(m_query->ZWhere()->toQStringList()));
    try {
        m_query->ApplySQL(true);
    } catch (const Exception&) {
        // The query keeps what it showed.
    }
}

void TDBGroupTreeView::Click()
{
    ApplyNodeFilter();
    TCustomTreeView::Click();
}

void TDBGroupTreeView::keyPressEvent(QKeyEvent* e)
{
    // Enter and Space apply the selected node as a click does.
    if (!e->modifiers() && (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter || e->key() == Qt::Key_Space)) {
        Click();
        e->accept();
        return;
    }
    TCustomTreeView::keyPressEvent(e);
}

void registerGroupTreeClass() { TClassRegistry::registerClass<TDBGroupTreeView>(); }
