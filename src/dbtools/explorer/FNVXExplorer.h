#pragma once
// TFormNVXExplorer: the database explorer. The relation tree of a
// database on the left (filled by "Select and Analize..."), and on the
// right the master table, the detail and the link of its current row,
// each in a read-only grid. ">> Master" opens the shown detail or link as
// the master, positioned on the row that was current there. The explorer
// works through its own connection "KQ_QVB10_DBExplorer".

#include "core/childwin/FDlgVoid.h"

#include <memory>

class QLabel;
class QPushButton;
class TDBTreeView;
class TDataSource;
class TDatabase;
class TEnhDBGrid;
class TEnhQuery;
class TImageList;
class TLayerServices;

class TFormNVXExplorer : public TFormNVXDialogVoid {
    Q_OBJECT
public:
    explicit TFormNVXExplorer(QWidget* parent = nullptr);
    ~TFormNVXExplorer() override;

    static QString toolDatabaseName();

    // --- Handlers ---
    void DBTreeViewDBConnect(QString& alias);
    void DBTreeViewBeforeShowTable();
    void UpdateLabels();
    void QueryMasterAfterScroll();
    void BtnExploreClick();
    void BtnDetailGoMasterClick();
    void BtnLinkedGoMasterClick();

    TDBTreeView* DBTreeView() const { return m_tree; }
    TEnhQuery* QueryMaster() const { return m_queryMaster.get(); }
    TEnhQuery* QueryDetail() const { return m_queryDetail.get(); }
    TEnhQuery* QueryLinked() const { return m_queryLinked.get(); }
    TDatabase* DatabaseSrc() const { return m_database.get(); }
    TEnhDBGrid* DBGridMaster() const { return m_gridMaster; }
    TEnhDBGrid* DBGridDetail() const { return m_gridDetail; }
    TEnhDBGrid* DBGridLinked() const { return m_gridLinked; }
    QLabel* LabelMaster() const { return m_labelMaster; }
    QLabel* LabelDetail() const { return m_labelDetail; }
    QLabel* LabelLinked() const { return m_labelLinked; }

private:
    void buildForm();
    TEnhDBGrid* makeGrid(TDataSource* source, const char* name, const QString& caption);

    std::unique_ptr<TDatabase> m_database;
    std::unique_ptr<TEnhQuery> m_queryMaster, m_queryDetail, m_queryLinked;
    std::unique_ptr<TDataSource> m_sourceMaster, m_sourceDetail, m_sourceLinked;
    std::unique_ptr<TImageList> m_images;
    TDBTreeView* m_tree = nullptr;
    TEnhDBGrid* m_gridMaster = nullptr;
    TEnhDBGrid* m_gridDetail = nullptr;
    TEnhDBGrid* m_gridLinked = nullptr;
    QLabel* m_labelMaster = nullptr;
    QLabel* m_labelDetail = nullptr;
    QLabel* m_labelLinked = nullptr;
};

// Adds the explorer to the Utility menu's tools ("TFormNVXExplorer").
void RegisterExplorerTools(TLayerServices& services);
