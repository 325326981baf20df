#pragma once
// The "Graph" page of the module inspector: a chart (TDBChart) of the
// module: its name, title, points per page, and its series, listed one row
// per series in series order and made, changed and removed through the
// chart parameter dialog.

#include "analysis/anldesign/DesignerPage.h"

#include <QList>
#include <utility>

class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;
class QTreeWidget;
class TChartSeries;
class TDataSet;
class TDBChart;

class TPageGraph : public TInspectorPage {
    Q_OBJECT
public:
    // The columns of the series list; the last two are kept for editing
    // and not shown.
    enum Column { ColSource, ColType, ColEntity, ColValue1, ColValue2, ColMarks, ColColor, ColumnCount };
    static constexpr int kMaxPointsPerPage = 100;

    explicit TPageGraph(IInspectorHost& host, QWidget* parent = nullptr);

    void Fill(TComponent* component) override;

    QLineEdit* EditGraphName() const { return m_editName; }
    QPlainTextEdit* MemoGraphTitle() const { return m_memoTitle; }
    QSpinBox* UpDGraphPpP() const { return m_upDPpP; }
    QLineEdit* EditGraphPpP() const;
    QTreeWidget* ListViewGraph() const { return m_listView; }
    QPushButton* BtnGraphNew() const { return m_btnNew; }
    QPushButton* BtnGraphEdit() const { return m_btnEdit; }
    QPushButton* BtnGraphDelete() const { return m_btnDelete; }
    QPushButton* BtnGraphDraw() const { return m_btnDraw; }

    // One row per series of the chart, in series order.
    void FillSeriesList();
    // Deactivates the series at `index`, takes it off the chart and frees it.
    void DeleteSeries(int index);

    void EditGraphNameChange();
    void MemoGraphTitleChange();
    void UpDGraphPpPClick();
    void BtnGraphNewClick();
    void BtnGraphEditClick();
    void BtnGraphDeleteClick();
    // Every active series reads its points again; a series that cannot is
    // left as it is.
    void BtnGraphDrawClick();

private:
    TDBChart* chart() const;
    QList<std::pair<QString, TDataSet*>> moduleDataSets() const;
    // Gives `series` what the chart dialog holds (not its type), binds its
    // fields, shows it and reads its points.
    void applyDialog(TChartSeries* series);
    int selectedRow() const;
    void updateButtons();

    QLineEdit* m_editName = nullptr;
    QPlainTextEdit* m_memoTitle = nullptr;
    QSpinBox* m_upDPpP = nullptr;
    QTreeWidget* m_listView = nullptr;
    QPushButton* m_btnNew = nullptr;
    QPushButton* m_btnEdit = nullptr;
    QPushButton* m_btnDelete = nullptr;
    QPushButton* m_btnDraw = nullptr;
};
