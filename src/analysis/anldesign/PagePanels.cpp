/*
 * Edits one tab sheet of the designed module: its title, and its place among the page control's
 * pages. Fill takes the component as a TTabSheet and gets null for any other kind. Each change
 * runs through Write, which skips it while the page may not write and otherwise marks the designed
 * window modified. A title change also renames the selected tree node.
 */
#include "analysis/anldesign/PagePanels.h"

#include "platform/controls/ComCtrls.h"

#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>

TPagePanels::TPagePanels(IInspectorHost& host, QWidget* parent)
    : TEditingPage(host, TInspectorKind::Module, QStringLiteral("TabSPanels"), parent)
{
    QFormLayout* rows = AddPageRows(this);
    m_caption = AddRowEdit(rows, QStringLiteral("EditTabCaption"), QStringLiteral("Title"));
    m_left = AddRowButton(rows, QStringLiteral("BtnPanelGoLeft"), QStringLiteral("Move to the Left"));
    m_right = AddRowButton(rows, QStringLiteral("BtnPanelGoRight"), QStringLiteral("Move to the Right"));
    connect(m_caption, &QLineEdit::textChanged, this, &TPagePanels::EditTabCaptionChange);
    connect(m_left, &QPushButton::clicked, this, &TPagePanels::BtnPanelGoLeftClick);
    connect(m_right, &QPushButton::clicked, this, &TPagePanels::BtnPanelGoRightClick);
}

TTabSheet* TPagePanels::sheet() const { return dynamic_cast<TTabSheet*>(Component()); }

void TPagePanels::Fill(TComponent* component)
{
    SetComponent(dynamic_cast<TTabSheet*>(component));
    // With no sheet shown, the edit is emptied so that the previous sheet's title does not linger.
    m_caption->setText(sheet() ? sheet()->Caption() : QString());
}

void TPagePanels::EditTabCaptionChange()
{
    Write([this] {
        sheet()->SetCaption(m_caption->text());
        // The tree node takes the title on every keystroke, in step with the sheet's caption.
        Host().SetSelectedNodeText(m_caption->text());
    });
}

// The target index must lie in [0, PageCount). For example, step -1 on PageIndex 0 gives -1, so
// the method returns without writing or marking anything modified.
void TPagePanels::move(int step)
{
    TTabSheet* page = sheet();
    if (!page || !page->PageControl())
        return;
    const int target = page->PageIndex() + step;
    if (target < 0 || target >= page->PageControl()->PageCount())
        return;
    Write([&] { page->SetPageIndex(target); });
}
