#pragma once
// TFormChartParm ("Parametri Grafico"): describes one chart series: its
// dataset, chart type, entity and value fields, label style, colour and
// whether each value gets a colour of its own. The caller lists the
// datasets (FillDataSets), may preset the rest, shows the dialog modally
// and reads the choice after OK; with no dataset chosen it does nothing.
// Choosing another dataset lists its fields in the three field boxes and
// keeps each box's field where the new dataset has one of that name.

#include "core/childwin/FDlgVoid.h"
#include "platform/classlib/Colors.h"

#include <QList>
#include <utility>

class QCheckBox;
class QComboBox;
class QPushButton;
class TColorComboBox;
class TDataSet;
class TPatternPanel;

class TFormChartParm : public TFormNVXDialogVoid {
    Q_OBJECT
public:
    explicit TFormChartParm(QWidget* parent = nullptr);

    static const QStringList& GraphTypeCaptions();
    static const QStringList& LabelStyleCaptions();

    // An empty item, then each name with its dataset.
    void FillDataSets(const QList<std::pair<QString, TDataSet*>>& dataSets);

    // --- The choice ---
    // The chosen dataset (nullptr when none).
    TDataSet* DataSet() const { return m_dataSet; }
    // The chart type, 1 to 9 (item index + 1).
    int ChartType() const;
    void SetChartType(int type);
    QString FieldObj() const;
    QString FieldVal1() const;
    QString FieldVal2() const;
    // Selects a field by name in a field box (nothing when it is not listed).
    static void SelectField(QComboBox* box, const QString& name);
    int LabelStyle() const;
    void SetLabelStyle(int style);
    TColor Color() const;
    void SetColor(TColor color);
    bool ColorMulti() const;
    void SetColorMulti(bool on);

    // --- Components ---
    TPatternPanel* PanelClient() const { return m_panel; }
    QComboBox* CBDataSet() const { return m_cbDataSet; }
    QComboBox* CBGraphType() const { return m_cbGraphType; }
    QComboBox* CBFieldObj() const { return m_cbFieldObj; }
    QComboBox* CBFieldVal1() const { return m_cbFieldVal1; }
    QComboBox* CBFieldVal2() const { return m_cbFieldVal2; }
    QComboBox* CBLabels() const { return m_cbLabels; }
    TColorComboBox* CCBColor() const { return m_ccbColor; }
    QCheckBox* CBColorMulti() const { return m_cbColorMulti; }
    QPushButton* BtnOk() const { return m_btnOk; }
    QPushButton* BtnCancel() const { return m_btnCancel; }

    // --- Handlers ---
    void CBDataSetChange();

private:
    TPatternPanel* m_panel = nullptr;
    QComboBox* m_cbDataSet = nullptr;
    QComboBox* m_cbGraphType = nullptr;
    QComboBox* m_cbFieldObj = nullptr;
    QComboBox* m_cbFieldVal1 = nullptr;
    QComboBox* m_cbFieldVal2 = nullptr;
    QComboBox* m_cbLabels = nullptr;
    TColorComboBox* m_ccbColor = nullptr;
    QCheckBox* m_cbColorMulti = nullptr;
    QPushButton* m_btnOk = nullptr;
    QPushButton* m_btnCancel = nullptr;
    std::vector<TDataSet*> m_dataSets; // parallel to the items of CBDataSet
    TDataSet* m_dataSet = nullptr;
};
