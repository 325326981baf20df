#pragma once
// TDBGroupTreeView: a tree that groups the records of an enhanced query by
// a list of fields. Below the root "*" the first level holds the distinct
// values of the first field; each value expands into the distinct values
// of the next field among its records, and so on. Clicking a node
// restricts the query to the records of the node's path; the root shows
// them all again.
//
// Levels are read only when their parent is expanded (a node with an
// unread level below it has one placeholder child "+"), and a level with
// many values is read a block at a time: the next block is read when the
// last node read scrolls into view, so a group of a hundred thousand
// values shows its first screen without reading the rest.
//
// The conditions a node adds are ordinary condition lines of the query's
// ZWhere, written after the lines the query had when the tree was built
// (kept as the "saved WHERE"); each value keeps the type it was read with
// (GroupConditions.h).

#include "components/trees/CustomTreeV.h"
#include "platform/classlib/StringList.h"
#include "platform/classlib/Variant.h"
#include "platform/dbengine/FieldTypes.h"

#include <QStringList>
#include <memory>
#include <optional>
#include <unordered_map>

class TEnhQuery;

class TDBGroupTreeView : public TCustomTreeView {
    QV_CLASS(TDBGroupTreeView)
public:
    static const QString RootText;        // "*"
    static const QString PlaceholderText; // "+"
    static const QString NothingSaved;    // "###"
    static constexpr int kDefaultFetchBlock = 200;

    explicit TDBGroupTreeView(TComponent* owner = nullptr);
    ~TDBGroupTreeView() override;

    // --- Published ---
    bool ShowToolTip() const { return m_showToolTip; }
    void SetShowToolTip(bool on) { m_showToolTip = on; }
    // The grouping fields, outermost first (setting copies the lines).
    TStringList* FieldList() { return &m_fieldList; }
    void SetFieldList(const QStringList& fields) { m_fieldList.Assign(fields); }
    TEnhQuery* Query() const { return m_query; }
    void SetQuery(TEnhQuery* query);

    // --- Operations ---
    // Gives the query its saved WHERE back, then rebuilds the tree from
    // the fields and the query: reopens the query and reads the first level.
    void Rebuild();
    // Gives the query the WHERE lines it had when the tree was built.
    void RestoreWhere();
    // Rebuilds the tree (its data changed) and opens again the levels that
    // were open, selecting and applying again the node that was selected,
    // as far as their groups are still there.
    void RebuildKeepingOpenLevels();
    // Sets `query`'s ZWhere to `base` and adds one line per level of the
    // node's path (the root adds none).
    void BuildWhere(const TTreeNode* node, TEnhQuery& query, const QStringList& base) const;
    // Reads the level below `node` when it still has its placeholder.
    void ExpandLevel(TTreeNode* node);
    // Restricts the query to the selected node's records (the root: all).
    void ApplyNodeFilter();

    // --- Reading in blocks ---
    int FetchBlock() const { return m_fetchBlock; }
    void SetFetchBlock(int rows) { m_fetchBlock = std::max(1, rows); }
    // Whether values of `node`'s level (the root's for the first level)
    // are still unread, and reading the next block of them.
    bool HasMoreChildren(const TTreeNode* node) const;
    void FetchMoreChildren(TTreeNode* node);

    // --- State ---
    TTreeNode* Root() const { return m_root; }
    // The saved WHERE lines as text, or "###" when nothing is saved.
    QString SavedWhere() const;
    // Whether a node is the placeholder of an unread level.
    static bool IsPlaceholder(const TTreeNode* node);
    // The value a node stands for and the type it was read with.
    static Variant NodeValue(const TTreeNode* node);
    static TFieldType NodeType(const TTreeNode* node);

    void Click() override;

protected:
    void Expand(TTreeNode* node) override;
    bool toolTipsShown() const override { return m_showToolTip && ToolTips(); }
    void Notification(TComponent* component, TOperation operation) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    class Cursor;
    // Opens the distinct values of grouping field `level` (1-based) below
    // `parent` and reads the first block.
    void startLevel(TTreeNode* parent, int level);
    // Reads up to a block from the parent's cursor; drops it at the end.
    void readBlock(TTreeNode* parent);
    // Reads further blocks while the last node read of an expanded level is
    // within a screen of the view.
    void fillVisibleLevels();
    void dropCursors();
    int fieldCount() const;
    bool canGroup() const;

    TStringList m_fieldList;
    TEnhQuery* m_query = nullptr;
    bool m_showToolTip = false;
    int m_fetchBlock = kDefaultFetchBlock;
    TTreeNode* m_root = nullptr;
    std::optional<QStringList> m_savedWhere;
    // The internal query's clause lists: the grouped query's as they were
    // at the last rebuild.
    std::unique_ptr<TEnhQuery> m_internal;
    std::unordered_map<const TTreeNode*, std::unique_ptr<Cursor>> m_cursors;
    bool m_filling = false;
};

void registerGroupTreeClass();
