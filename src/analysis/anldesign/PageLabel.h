#pragma once
// The "Label" page: a label's name, caption, alignment and font; in a data
// form also "Auto" (the caption from the field of the control beside or
// below the label) and its anchors.

#include "analysis/anldesign/PageParts.h"

#include <memory>

class QComboBox;
class QLineEdit;
class QPushButton;
class TLabel;

class TPageLabel : public TEditingPage {
    Q_OBJECT
public:
    TPageLabel(IInspectorHost& host, TInspectorKind kind, QWidget* parent = nullptr);
    ~TPageLabel() override;

    void Fill(TComponent* component) override;

    QLineEdit* EditLabelName() const { return m_name; }
    QLineEdit* EditLabelCaption() const { return m_caption; }
    QComboBox* CBLabelAll() const { return m_alignment; }
    QPushButton* BtnLabelFont() const { return m_font; }
    // Data form only (nullptr on the module's page).
    QPushButton* BtnLabelAuto() const { return m_auto; }
    TAnchorChecks* Anchors() const { return m_anchors.get(); }

    void EditLabelCaptionChange();
    void CBLabelAllChange();
    void BtnLabelFontClick();
    void BtnLabelAutoClick();

private:
    TLabel* label() const;

    QLineEdit* m_name = nullptr;
    QLineEdit* m_caption = nullptr;
    QComboBox* m_alignment = nullptr;
    QPushButton* m_font = nullptr;
    QPushButton* m_auto = nullptr;
    std::unique_ptr<TAnchorChecks> m_anchors;
};
