#pragma once
// The "Panels" page: a tab sheet of the module, its title and its place
// among the module's pages.

#include "analysis/anldesign/PageParts.h"

class QLineEdit;
class QPushButton;
class TTabSheet;

class TPagePanels : public TEditingPage {
    Q_OBJECT
public:
    TPagePanels(IInspectorHost& host, QWidget* parent = nullptr);

    void Fill(TComponent* component) override;

    QLineEdit* EditTabCaption() const { return m_caption; }
    QPushButton* BtnPanelGoLeft() const { return m_left; }
    QPushButton* BtnPanelGoRight() const { return m_right; }

    void EditTabCaptionChange();
    // Moves the sheet one place; nothing at either end.
    void BtnPanelGoLeftClick() { move(-1); }
    void BtnPanelGoRightClick() { move(+1); }

private:
    TTabSheet* sheet() const;
    void move(int step);

    QLineEdit* m_caption = nullptr;
    QPushButton* m_left = nullptr;
    QPushButton* m_right = nullptr;
};
