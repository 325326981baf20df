#pragma once
// The data form inspector's page of the form itself ("TabSForm" of
// "TFormDFRObjInspect"): the object's name and description, the title,
// the information lines, the font and the size limits of the form.
//
// The name edit is the object's name in the project: the inspector fills
// it before it attaches and reads it on OK; typing in it gives the form
// the caption "[Frm] " and the name (through the inspector).

#include "analysis/anldesign/DesignerPage.h"

class QLineEdit;
class QPlainTextEdit;
class QPushButton;

class TDataFormFormPage : public TInspectorPage {
    Q_OBJECT
public:
    TDataFormFormPage(IInspectorHost& host, QWidget* parent = nullptr);

    void Fill(TComponent* component) override;

    // Published handlers.
    void EditNameChange();
    void BtnFormFontClick();
    // Shared by the four size edits: leaving one applies its number.
    void EditFormWMinExit(QLineEdit* edit);
    void EditFormWMinDblClick(QLineEdit* edit);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLineEdit* m_editName = nullptr;
    QLineEdit* m_editDesc = nullptr;
    QLineEdit* m_editCaption = nullptr;
    QPlainTextEdit* m_memoInfo = nullptr;
    QPushButton* m_btnFont = nullptr;
    // Min width, max width, min height, max height.
    QLineEdit* m_sizeEdits[4] = {};
};
