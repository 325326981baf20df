#pragma once
// TFormNVXChildFuncEditor: the expression editing aids that the calculated
// fields and statistics windows share: the source's field names
// (`ListBoxFields`), the operator buttons (`PanelOp1`), the conversion
// drop-down (`CBConvert`) and the function menu (`PopupMenuFuncs`) of the
// expression edits. Each window decides which edit receives what is
// picked: the one painted yellow.

#include "analysis/mixwin/FChlSources.h"

class TComboBox;
class TEdit;
class TListBox;
class TPanel;
class TPopupMenu;
class TSpeedButton;

class TFormNVXChildFuncEditor : public TFormNVXChildSources {
    QV_CLASS(TFormNVXChildFuncEditor)
public:
    explicit TFormNVXChildFuncEditor(TComponent* owner = nullptr);
    ~TFormNVXChildFuncEditor() override;

    TListBox* ListBoxFields() const { return m_listBoxFields; }
    TPanel* PanelOp1() const { return m_panelOp1; }
    TComboBox* CBConvert() const { return m_cbConvert; }
    TPopupMenu* PopupMenuFuncs() const { return m_popupFuncs; }
    // An operator button by its text ("+", "-", "*", "/", "^", "%", "(", ")").
    TSpeedButton* OperatorButton(const QString& op) const;

    // The conversion chosen, 0 when none.
    int ConversionIndex() const;

    // What a pick inserts, where the window wants it.
    virtual void InsertField(const QString& name) = 0;
    virtual void InsertOperator(const QString& text) = 0;
    virtual void InsertFunction(const QString& text) = 0;

    // --- Published handlers ---
    void CBDataSrcChange(TObject* sender) override;
    virtual void ListBoxFieldsClick(TObject* sender);
    virtual void BtnOperatorClick(TObject* sender);
    virtual void PopFuncClick(TObject* sender);

protected:
    void FindDesignedParts() override;
    TFormNVXChildFuncEditor(TComponent* owner, bool fireCreate);

    // The chosen source is applied: the calculator takes it.
    virtual void SourceApplied(TDataSet* dataSet) = 0;
    void SourceDropped() override;

    TListBox* MakeFieldList(TWinControl* parent, int left, int top, int width, int height);
    TPanel* MakeOperators(TWinControl* parent, int left, int top);
    TComboBox* MakeConvertCombo(TWinControl* parent, int left, int top, int width, bool withLabel);
    TPopupMenu* MakeFunctionsPopup();
    // Marks the edit that receives insertions (yellow) and the other one
    // (window colour).
    static void MarkTarget(TEdit* target, TEdit* other);
    static bool IsTarget(const TEdit* edit);
    // Tab into an edit marks it as a click does.
    void MarkOnFocus(TEdit* edit, TEdit* other);

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void publishEditorHandlers();

    TListBox* m_listBoxFields = nullptr;
    TPanel* m_panelOp1 = nullptr;
    TComboBox* m_cbConvert = nullptr;
    TPopupMenu* m_popupFuncs = nullptr;
    QList<std::pair<TEdit*, TEdit*>> m_focusMarks;
};
