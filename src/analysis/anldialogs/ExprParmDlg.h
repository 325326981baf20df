#pragma once
// TFormExprParmDialog: what the calculated-field and statistic parameter
// dialogs share: the field list of the dataset the caller hands over
// (`ListBoxFields`, filled when the dialog is shown), the eight operator
// buttons, the functions menu of the expression edits (`PopupMenuFuncs`),
// and the result column's type, size and conversion (`CBDatType`,
// `CBDatSize`, `CBConvert`). Each dialog says which edit receives what is
// picked: the one painted yellow (`MarkTarget`).

#include "core/childwin/FDlgVoid.h"

class QComboBox;
class QGroupBox;
class QGridLayout;
class QLineEdit;
class QListWidget;
class QMenu;
class QPushButton;
class QVBoxLayout;
class TDataSet;
class TDBCalcParm;
class TPatternPanel;

class TFormExprParmDialog : public TFormNVXDialogVoid {
    Q_OBJECT
public:
    // The data types offered; the item index is the field type code.
    static const QStringList& DataTypeCaptions();
    // The string sizes offered.
    static const QStringList& DataSizeCaptions();
    // The conversions offered; the item index is the conversion mode.
    static QStringList ConversionCaptions();
    static constexpr int kStringType = 1;
    static constexpr int kFloatType = 6;
    // The longest result name.
    static constexpr int kMaxNameLength = 32;

    // The dataset whose fields the list offers (the caller's; it outlives
    // the modal dialog). The list is filled when the dialog is shown.
    void SetDataSet(TDataSet* dataSet) { m_dataSet = dataSet; }
    TDataSet* DataSet() const { return m_dataSet; }

    // --- Components ---
    TPatternPanel* PanelClient() const { return m_panel; }
    QListWidget* ListBoxFields() const { return m_listBoxFields; }
    QPushButton* OperatorButton(int tag) const;
    QMenu* PopupMenuFuncs() const { return m_popupFuncs; }
    QComboBox* CBDatType() const { return m_cbDatType; }
    QComboBox* CBDatSize() const { return m_cbDatSize; }
    QComboBox* CBConvert() const { return m_cbConvert; }
    QPushButton* BtnOk() const { return m_btnOk; }
    QPushButton* BtnCancel() const { return m_btnCancel; }

    // --- Handlers ---
    void FormShow();
    void ListBoxFieldsClick();
    // The operator of the button's Tag, followed by a blank.
    void BtnOperatorClick(int tag);
    void PopFuncClick(const QString& caption);
    // "String" enables the size; any other type resets it to "0".
    void CBDatTypeChange();

    // Yellow: the edit that receives insertions.
    static bool IsTarget(const QLineEdit* edit);
    static bool IsWhite(const QLineEdit* edit);

protected:
    explicit TFormExprParmDialog(QWidget* parent);

    // Builds the shared parts: the editor group (captioned `editorCaption`)
    // at `row` of `grid`, the type row below it, the OK and Cancel row.
    void BuildShared(QGridLayout* grid, int row, const QString& editorCaption);
    QLineEdit* MakeEdit(const QString& name, const QString& label, QGridLayout* grid, int row);
    void UseFunctionsMenu(QLineEdit* edit);
    static void MarkTarget(QLineEdit* target, QLineEdit* other);
    // A press on (or a tab into) an edit of the pair.
    void WatchTargetPair(QLineEdit* first, QLineEdit* second);

    void FillTypes(int dataType, int dataSize, int conversion);
    // Type (the unknown type taken as float), size (0 unless a string) and
    // conversion into `parm`.
    void ReadTypes(TDBCalcParm& parm) const;

    virtual void InsertField(const QString& name) = 0;
    virtual void InsertOperator(const QString& text) = 0;
    virtual void InsertFunction(const QString& text) = 0;
    // The reason the values cannot be stored, or an empty text.
    virtual QString Problem() const = 0;
    void BtnOkClick();

    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

    TPatternPanel* m_panel = nullptr;
    QVBoxLayout* m_column = nullptr;
    QGridLayout* m_grid = nullptr;

private:
    QListWidget* m_listBoxFields = nullptr;
    QMenu* m_popupFuncs = nullptr;
    QComboBox* m_cbDatType = nullptr;
    QComboBox* m_cbDatSize = nullptr;
    QComboBox* m_cbConvert = nullptr;
    QPushButton* m_btnOk = nullptr;
    QPushButton* m_btnCancel = nullptr;
    QList<QPushButton*> m_operators;
    QList<std::pair<QLineEdit*, QLineEdit*>> m_pairs;
    TDataSet* m_dataSet = nullptr;
};
