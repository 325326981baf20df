#pragma once
// The "DataS" page: a data source's name and dataset. In a data form the
// master data source keeps both, and offers "Create Controls": a label and
// a data control for each chosen field of its open dataset.

#include "analysis/anldesign/PageParts.h"

#include <functional>

class QComboBox;
class QLineEdit;
class QPushButton;
class TDataSource;

class TPageDataS : public TEditingPage {
    Q_OBJECT
public:
    TPageDataS(IInspectorHost& host, TInspectorKind kind, QWidget* parent = nullptr);

    void Fill(TComponent* component) override;

    QLineEdit* EditDataSName() const { return m_name; }
    QComboBox* CBDataSDataSet() const { return m_dataSet; }
    // Data form only (nullptr on the module's page).
    QPushButton* BtnDataSCreateCtrl() const { return m_create; }

    void CBDataSDataSetChange();
    void BtnDataSCreateCtrlClick();

    // The fields "Create Controls" lays out, asked among the dataset's
    // field names (all offered checked): by default in a field selection
    // dialog made for this use; none after Cancel.
    std::function<QStringList(const QStringList& names)> ChooseFields;
    // The screen height the layout keeps its columns within: by default
    // that of the screen the page is on.
    std::function<int()> ScreenHeight;

private:
    TDataSource* source() const;

    QLineEdit* m_name = nullptr;
    QComboBox* m_dataSet = nullptr;
    QPushButton* m_create = nullptr;
};
