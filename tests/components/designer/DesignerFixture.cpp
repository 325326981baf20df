/*
 * Builds a shown 400 x 300 form whose pattern-panel client holds the panel box and an edit, with a
 * run-time designer whose five events each bump a counter that the tests read. design sets the
 * grid, the change mode and the client before turning designing on, so the overlay exists once it
 * returns. The mouse helpers send QTest events to that overlay, and drag is a press, one move and
 * a release at the target.
 */
#include "DesignerFixture.h"

#include <QTest>

void DesignerTest::SetUp()
{
    form = new TForm(nullptr);
    form->SetName(QStringLiteral("FormDesign"));
    form->SetCaption(QStringLiteral("Data Form"));
    form->SetBounds(0, 0, 400, 300);
    client = new TPatternPanel(form);
    client->SetName(QStringLiteral("PanelClient"));
    client->SetParent(form);
    // A tag of -1 is what keeps the "Fixed" panel enabled in the lifecycle test while designing.
    client->SetTag(-1);
    client->SetBevelOuter(bvNone);
    client->SetBounds(0, 0, 400, 300);
    box = addPanel(QStringLiteral("Box"), QRect(40, 40, 60, 60));
    edit = new TEdit(form);
    edit->SetName(QStringLiteral("Edit1"));
    edit->SetParent(client);
    edit->SetBounds(200, 200, 80, 24);
    designer = new TDesignAtRunTime(form);
    designer->SetName(QStringLiteral("DesignRT"));
    designer->OnSelectControl = [this](TObject*) { ++selects; };
    designer->OnChange = [this](TObject*) { ++changes; };
    designer->OnBeginChange = [this](TObject*) { ++begins; };
    designer->OnEndChange = [this](TObject*) { ++ends; };
    designer->OnMouseRight = [this](TObject*) { ++rights; };
    form->show();
    // Mouse events sent through QTest need the window on screen, so the test stops here if it
    // never appears.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form));
}

void DesignerTest::TearDown()
{
    // Only the form is deleted here; every other fixture object was created with the form as its
    // owner.
    delete form;
}

TPanel* DesignerTest::addPanel(const QString& name, QRect bounds)
{
    auto* panel = new TPanel(form);
    panel->SetName(name);
    panel->SetParent(client);
    panel->SetBoundsRect(bounds);
    return panel;
}

void DesignerTest::design(bool changeEnabled, int grid)
{
    // The settings are applied before SetDesigning(true), so designing starts with this grid, this
    // change mode and this client.
    designer->SetGridSize(grid);
    designer->SetChangeEnabled(changeEnabled);
    designer->SetClientControl(client);
    designer->SetDesigning(true);
    // Every helper below sends its events to the overlay, so a missing overlay ends the test here.
    ASSERT_NE(overlay(), nullptr);
}

QWidget* DesignerTest::overlay() const
{
    return designer->Overlay();
}

void DesignerTest::press(QPoint p, Qt::MouseButton button)
{
    QTest::mousePress(overlay(), button, {}, p);
}

void DesignerTest::moveTo(QPoint p)
{
    QTest::mouseMove(overlay(), p);
}

void DesignerTest::release(QPoint p, Qt::MouseButton button)
{
    QTest::mouseRelease(overlay(), button, {}, p);
}

void DesignerTest::drag(QPoint from, QPoint to)
{
    press(from);
    moveTo(to);
    release(to);
}
