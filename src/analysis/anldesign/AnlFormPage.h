#pragma once
// The module inspector's "Form" page: the object's name and description
// (filled by the main window, read on OK), the module's caption, whether
// its date interval selector and its external source selector are shown,
// and a copy of its information lines.

#include "analysis/anldesign/DesignerPage.h"

class QCheckBox;
class QPlainTextEdit;

class TAnlFormPage : public TInspectorPage {
    Q_OBJECT
public:
    explicit TAnlFormPage(IInspectorHost& host, QWidget* parent = nullptr);

    void Fill(TComponent* component) override;

    QLineEdit* EditName() const { return m_name; }
    QLineEdit* EditDesc() const { return m_desc; }
    QLineEdit* EditFormCaption() const { return m_caption; }
    QCheckBox* CBShowDTPick() const { return m_showDates; }
    QCheckBox* CBSelExtSrc() const { return m_showExtern; }
    QPlainTextEdit* MemoFormInfo() const { return m_info; }

    void EditNameChange();
    void CBShowDTPickClick();
    void CBSelExtSrcClick();

private:
    QLineEdit* m_name = nullptr;
    QLineEdit* m_desc = nullptr;
    QLineEdit* m_caption = nullptr;
    QCheckBox* m_showDates = nullptr;
    QCheckBox* m_showExtern = nullptr;
    QPlainTextEdit* m_info = nullptr;
};
