#pragma once
// TDBTreeView: the relation tree of one database (built by the relation
// analyser) driving three queries. Clicking or expanding a table shows it
// in the master query; selecting one of its details or links shows the
// rows related to the master's current row; each master scroll re-queries
// the shown detail and link once.
//
// A related query is filtered by the key of the table it relates through,
// each key field compared with a bound value of the master field's own
// type (IS NULL only for a value that really is null). When a key field
// cannot be read from the master the related query is closed with a
// message rather than showing rows that do not belong to the master row;
// a master without rows shows no related rows.
//
// Nodes are drawn by the tree's own delegate: level indent, a 9 by 9
// plus/minus box for nodes with children, the node image and the table's
// description in place of its name.

#include "components/trees/MyTreeV.h"
#include "datasets/EnhQuery.h"
#include "dbtools/explorer/ExtIndexDefs.h"
#include "platform/classlib/StringList.h"

#include <functional>

class DbConnection;
class TFormDBAnalizer;

using TDBConnectEvent = TEvent<TObject*, QString&>;

class TDBTreeView : public TMyTreeView {
    QV_CLASS(TDBTreeView)
public:
    explicit TDBTreeView(TComponent* owner = nullptr);
    ~TDBTreeView() override;

    // --- Published ---
    // One line per node in tree order, one tab per level before the text.
    TStringList* NodesList() { return &m_nodesList; }
    TStringList* TableList() { return &m_tableList; }
    // "NAME=description" lines.
    TStringList* TabDescList() { return &m_tabDescList; }
    // "NAME=KEY1;KEY2" lines: each table's primary key fields.
    TStringList* IndexesList() { return &m_indexesList; }
    void SetNodesList(const QStringList& lines) { m_nodesList.Assign(lines); }
    void SetTableList(const QStringList& lines) { m_tableList.Assign(lines); }
    void SetTabDescList(const QStringList& lines) { m_tabDescList.Assign(lines); }
    void SetIndexesList(const QStringList& lines) { m_indexesList.Assign(lines); }
    // The database name of the three queries: an alias, a folder, or the
    // name OnDBConnect gives back.
    const QString& Alias() const { return m_alias; }
    void SetAlias(const QString& name);
    bool FixedAlias() const { return m_fixedAlias; }
    void SetFixedAlias(bool on) { m_fixedAlias = on; }
    TEnhQuery* QueryMaster() const { return m_queryMaster; }
    TEnhQuery* QueryDetail() const { return m_queryDetail; }
    TEnhQuery* QueryLinked() const { return m_queryLinked; }
    void SetQueryMaster(TEnhQuery* query) { setReference(m_queryMaster, query); }
    void SetQueryDetail(TEnhQuery* query) { setReference(m_queryDetail, query); }
    void SetQueryLinked(TEnhQuery* query) { setReference(m_queryLinked, query); }
    // Lets the owner connect the database and name the connection the
    // queries will use.
    TDBConnectEvent OnDBConnect;
    TNotifyEvent OnBeforeShowTable;
    // After a click, expand or collapse changed what is shown.
    TNotifyEvent OnShownChanged;

    // --- State ---
    TDBIndexesList& Indexes() { return m_indexes; }
    const QString& ShownMaster() const { return m_masterTable; }
    const QString& ShownDetail() const { return m_detailTable; }
    const QString& ShownLink() const { return m_linkTable; }
    int Indent() const { return m_indent; }

    // Runs the relation analyser on this tree; on OK reloads the tree.
    bool EditTree(bool analyseOnly);
    // How EditTree shows the analyser (tests replace it); by default exec().
    static std::function<int(TFormDBAnalizer&)> ExecAnalizer;

    void LoadTree();
    // Key conditions of `tableName`'s key valued from the master's current
    // row. False (and `error` set, unless the master just has no row) when
    // they cannot be built.
    bool BuildKeyWhere(const QString& tableName, std::vector<TDetailCondition>& conditions, QString& error);
    void ShowMasterTable(TTreeNode* node);
    void ShowRelatedTable();
    void CloseQueries(TTreeNode* node);
    void RememberKeyValues(TEnhQuery* query, const QString& tableName);
    void LocateKeyValues();
    void RefreshRelated();
    bool DetailAsMaster();
    bool LinkAsMaster();
    bool ExpandTable(const QString& name);

    // The table's description, else its name.
    QString TableCaption(const QString& name) const;
    // The text after a line's first "=".
    static QString DescriptionAt(const QString& line);
    // The key field names of a table from IndexesList (may be empty).
    QStringList KeyFieldsOf(const QString& tableName) const;
    // `text` split at ";", each part trimmed, empty parts kept.
    static QStringList SplitFieldList(const QString& text);

    void Click() override;
    // A tree read from a stream shows its stored nodes.
    void Loaded() override;
    // The box drawn for a node with children (viewport coordinates of the
    // node's row rectangle).
    QRect ButtonRect(const QRect& row, int level) const;

protected:
    void Notification(TComponent* component, TOperation operation) override;
    void mousePressEvent(QMouseEvent* e) override;
    void drawBranches(QPainter*, const QRect&, const QModelIndex&) const override {}
    bool viewportEvent(QEvent* e) override;

private:
    class Delegate;
    void handleExpanded(TTreeNode* node);
    void handleCollapsed(TTreeNode* node);
    bool showRelated(TEnhQuery* query, const QString& table, const QString& keyTable);
    void shownChanged() { OnShownChanged(this); }
    // The connection of the queries' database, when it is connected.
    DbConnection* connection() const;
    QString fromTable(const QString& table) const;
    QString columnName(const QString& name) const;
    TTreeNode* tableNode(TTreeNode* node) const;

    TStringList m_nodesList, m_tableList, m_tabDescList, m_indexesList;
    QString m_alias;
    bool m_fixedAlias = false;
    TEnhQuery* m_queryMaster = nullptr;
    TEnhQuery* m_queryDetail = nullptr;
    TEnhQuery* m_queryLinked = nullptr;
    TDBIndexesList m_indexes;
    QString m_masterTable, m_detailTable, m_linkTable;
    TTreeNode* m_lastNode = nullptr;
    Variant m_keyValues;
    bool m_keyRemembered = false;
    int m_indent = 19;
    bool m_expandHandled = false;
};
