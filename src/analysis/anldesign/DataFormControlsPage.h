#pragma once
// The data form inspector's page of the eight data controls ("TabSDBCtrls"
// of "TFormDFRObjInspect"): name, data source and field, anchors and font,
// and what one kind has of its own (a combo box's values, a lookup's list
// source and fields, a date picker's kind and range, an image's fitting).

#include "analysis/anldesign/DesignerPage.h"

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class TDataSource;

// The field names of `source`'s dataset, opening it first when it is
// closed; none when there is no dataset or it stays closed (an error
// while opening is not reported: the list is only a help to choose).
QStringList FieldNamesOpening(TDataSource* source);

class TDataFormControlsPage : public TInspectorPage {
    Q_OBJECT
public:
    TDataFormControlsPage(IInspectorHost& host, QWidget* parent = nullptr);

    void Fill(TComponent* component) override;

    // Published handlers.
    void CBCtrlsDataSChange();
    void CBCtrlsFieldChange();
    void CBCtrlsAncClick(QCheckBox* box);
    void CBCtrlsFontClick();
    void MemoCmbListChange();
    void CBLookDataSChange();
    void CBLookKeyChange();
    void EditLookFieldsExit();
    void RGDTPickTypeClick();
    void DTPickMinChange();
    void DTPickMaxChange();
    void CBImageCenterClick();
    void CBImageStretchClick();

private:
    void buildCommon();
    void buildKindPanels();
    void fillFieldList(QComboBox* list, TDataSource* source, const QString& current);

    QLabel* m_labelClass = nullptr;
    QLineEdit* m_editName = nullptr;
    QComboBox* m_cbDataS = nullptr;
    QComboBox* m_cbField = nullptr;
    QCheckBox* m_anchors[4] = {};
    QPushButton* m_btnFont = nullptr;
    QWidget* m_panelCmbList = nullptr;
    QPlainTextEdit* m_memoCmbList = nullptr;
    QWidget* m_panelLookDS = nullptr;
    QComboBox* m_cbLookDataS = nullptr;
    QComboBox* m_cbLookKey = nullptr;
    QLineEdit* m_editLookFields = nullptr;
    QWidget* m_panelDTPick = nullptr;
    QRadioButton* m_rbDate = nullptr;
    QRadioButton* m_rbTime = nullptr;
    QDateEdit* m_dtPickMin = nullptr;
    QDateEdit* m_dtPickMax = nullptr;
    QWidget* m_panelImage = nullptr;
    QCheckBox* m_cbImageCenter = nullptr;
    QCheckBox* m_cbImageStretch = nullptr;
};
