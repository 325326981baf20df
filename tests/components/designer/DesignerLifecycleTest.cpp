// Starting and ending design, adding and removing controls, references
// that go away, and the designer in a component stream.
#include "DesignerFixture.h"

#include "platform/classlib/ComponentStream.h"
#include "platform/controls/RegisterControls.h"

#include <QTest>

namespace {

// Free controls are disabled while designing, but a tagged panel, an aligned panel and the client
// stay enabled. Ending the design gives back the enabled state, the cursors, the hints, the paint
// handler and the client's own mouse handlers.
TEST_F(DesignerTest, DesignDisablesOnlyFreeControlsAndEndingRestoresEverything)
{
    TPanel* fixed = addPanel(QStringLiteral("Fixed"), QRect(300, 10, 40, 40));
    fixed->SetTag(-1);
    TPanel* aligned = addPanel(QStringLiteral("Strip"), QRect(0, 0, 10, 30));
    aligned->SetAlign(alBottom);
    // These counters show whether the client's own handlers run, which they must not do while the
    // overlay has the mouse.
    int ownPresses = 0, ownMoves = 0, ownReleases = 0;
    client->OnMouseDown = [&](TObject*, TMouseButton, TShiftState, int, int) { ++ownPresses; };
    client->OnMouseMove = [&](TObject*, TShiftState, int, int) { ++ownMoves; };
    client->OnMouseUp = [&](TObject*, TMouseButton, TShiftState, int, int) { ++ownReleases; };
    client->SetCursor(crHandPoint);
    edit->SetCursor(crIBeam);

    design(true);
    EXPECT_FALSE(box->Enabled());
    EXPECT_FALSE(edit->Enabled());
    EXPECT_TRUE(fixed->Enabled());
    EXPECT_TRUE(aligned->Enabled());
    EXPECT_TRUE(client->Enabled());
    press(QPoint(60, 60));
    moveTo(QPoint(70, 70));
    release(QPoint(70, 70));
    // None of the three handlers ran for the press, move and release, so the designer took all of
    // that input.
    EXPECT_EQ(ownPresses + ownMoves + ownReleases, 0); // the designer had the mouse
    moveTo(QPoint(220, 210));
    // Hovering over the edit while designing sets a hint on the client.
    EXPECT_FALSE(client->Hint().isEmpty());
    // A hint set during design is also cleared when design ends, as the empty box hint below
    // shows.
    box->SetHint(QStringLiteral("set while designing"));

    designer->SetDesigning(false);
    EXPECT_EQ(designer->Overlay(), nullptr);
    EXPECT_TRUE(box->Enabled());
    EXPECT_TRUE(edit->Enabled());
    EXPECT_EQ(edit->Cursor(), crIBeam);
    EXPECT_EQ(client->Cursor(), crHandPoint);
    EXPECT_TRUE(client->Hint().isEmpty());
    EXPECT_TRUE(box->Hint().isEmpty());
    EXPECT_FALSE(client->OnPaint.assigned());

    // The client's own handlers are back, reached by real mouse input.
    QTest::mousePress(client->widget(), Qt::LeftButton, {}, QPoint(350, 250));
    QTest::mouseMove(client->widget(), QPoint(351, 250));
    QTest::mouseRelease(client->widget(), Qt::LeftButton, {}, QPoint(351, 250));
    EXPECT_EQ(ownPresses, 1);
    // A real mouse move can arrive more than once, so only at least one move is required.
    EXPECT_GE(ownMoves, 1);
    EXPECT_EQ(ownReleases, 1);
}

// Turning design on twice keeps the same overlay and turning it off twice is harmless; a later
// start disables the box again.
TEST_F(DesignerTest, SettingTheSameModeAgainChangesNothing)
{
    design(true);
    QWidget* first = overlay();
    designer->SetDesigning(true);
    EXPECT_EQ(overlay(), first);
    designer->SetDesigning(false);
    designer->SetDesigning(false);
    EXPECT_TRUE(box->Enabled());
    // A second start puts the controls under design again.
    designer->SetDesigning(true);
    EXPECT_FALSE(box->Enabled());
    EXPECT_TRUE(designer->IsDesigned(box));
}

TEST_F(DesignerTest, AddedControlsAreDesignedAndRemovedOnesGiveBackTheirState)
{
    design(true);
    TPanel* added = addPanel(QStringLiteral("Added"), QRect(150, 150, 32, 32));
    added->SetCursor(crHelp);
    // Adding a control while designing disables it and makes it the selection.
    designer->AddControl(added);
    EXPECT_FALSE(added->Enabled());
    EXPECT_EQ(designer->SelectedControl(), added);
    // The press at 160 reaches the new control through the overlay. With grid 4 the left edge
    // moves to 150 + 8 = 158, and 158 / 4 = 39.5 halves to the even 40, so it lands on 160.
    drag(QPoint(160, 160), QPoint(168, 160)); // the overlay stays above the new control
    EXPECT_EQ(added->Left(), 160);

    // Removing gives back the enabled state and the cursor set before the add, and clears the
    // selection.
    designer->RemoveControl(added);
    EXPECT_TRUE(added->Enabled());
    EXPECT_EQ(added->Cursor(), crHelp);
    EXPECT_EQ(designer->SelectedControl(), nullptr);
    EXPECT_FALSE(designer->IsDesigned(added));
    // A second remove and a null remove are both ignored without error.
    designer->RemoveControl(added); // not in the list any more: ignored
    designer->RemoveControl(nullptr);
}

TEST_F(DesignerTest, FreedControlsAndClientAreForgotten)
{
    design(true);
    press(QPoint(60, 60));
    // The box is deleted between the press and the move, so the selection is cleared and the
    // following move and release must not touch the box.
    delete box; // freed in the middle of a move
    EXPECT_EQ(designer->SelectedControl(), nullptr);
    moveTo(QPoint(80, 80));
    release(QPoint(80, 80));
    designer->SetDesigning(false);
    EXPECT_TRUE(edit->Enabled());

    designer->SetDesigning(true);
    // Deleting the client while designing clears both the client and the overlay, so ending design
    // afterwards has nothing to restore.
    delete client;
    EXPECT_EQ(designer->ClientControl(), nullptr);
    EXPECT_EQ(designer->Overlay(), nullptr);
    designer->SetDesigning(false); // nothing left to restore on the client
}

TEST_F(DesignerTest, WithoutAClientTheOwnerFormIsDesignedAndPaintsTheHandles)
{
    // A fresh designer is needed so that its client starts as the owner form.
    delete designer;
    designer = new TDesignAtRunTime(form);
    EXPECT_EQ(designer->ClientControl(), form); // the owner at creation
    // Clearing the client still leaves the form as client once designing starts, and the paint
    // handler goes on the form rather than the panel.
    designer->SetClientControl(nullptr);
    designer->SetChangeEnabled(true);
    designer->SetDesigning(true);
    EXPECT_EQ(designer->ClientControl(), form);
    EXPECT_TRUE(form->OnPaint.assigned());
    EXPECT_FALSE(client->OnPaint.assigned());
    ASSERT_NE(designer->Overlay(), nullptr);
    // The client panel is the form's only direct child: a press picks it.
    QTest::mousePress(designer->Overlay(), Qt::LeftButton, {}, QPoint(200, 150));
    EXPECT_EQ(designer->SelectedControl(), client);
    designer->SetDesigning(false);
    EXPECT_FALSE(form->OnPaint.assigned());
}

TEST_F(DesignerTest, DestroyingTheDesignerWhileDesigningGivesTheClientBack)
{
    int ownPresses = 0;
    client->OnMouseDown = [&](TObject*, TMouseButton, TShiftState, int, int) { ++ownPresses; };
    design(true);
    // Deleting the designer in the middle of design must enable the box again and give the client
    // back its mouse handler.
    delete designer;
    designer = nullptr;
    EXPECT_TRUE(box->Enabled());
    QTest::mousePress(client->widget(), Qt::LeftButton, {}, QPoint(350, 250));
    EXPECT_EQ(ownPresses, 1);
}

TEST(DesignerStream, SettingsReferenceAndEventsSurviveTheFormStream)
{
    registerClasslibClasses();
    registerControlClasses();
    registerPatternClasses();
    registerDesignerClasses();
    int selections = 0;
    // Both forms register a handler under the same name that the event is bound to, so the copy
    // can find that handler when it reads the binding.
    auto makeForm = [&] {
        auto* f = new TForm(nullptr);
        f->registerHandler<TObject*>(QStringLiteral("DesignRTSelectControl"), [&](TObject*) { ++selections; });
        return f;
    };
    std::unique_ptr<TForm> source(makeForm());
    source->SetName(QStringLiteral("FormDataForm"));
    auto* panel = new TPatternPanel(source.get());
    panel->SetName(QStringLiteral("PanelClient"));
    panel->SetParent(source.get());
    auto* rt = new TDesignAtRunTime(source.get());
    rt->SetName(QStringLiteral("DesignRT"));
    rt->SetGridSize(4);
    rt->SetChangeEnabled(false);
    rt->SetClientControl(panel);
    rt->OnSelectControl.bind(QStringLiteral("DesignRTSelectControl"), [&](TObject*) { ++selections; });
    const QByteArray bytes = WriteComponent(source.get());
    EXPECT_TRUE(bytes.contains("GridSize"));
    // ChangeEnabled is written even though it is False, so that value counts as something to
    // store.
    EXPECT_TRUE(bytes.contains("ChangeEnabled")); // no default: written though False

    std::unique_ptr<TForm> copy(makeForm());
    ReadComponent(bytes, copy.get());
    auto* readRt = dynamic_cast<TDesignAtRunTime*>(copy->FindComponent(QStringLiteral("DesignRT")));
    ASSERT_NE(readRt, nullptr);
    EXPECT_EQ(readRt->GridSize(), 4);
    EXPECT_FALSE(readRt->ChangeEnabled());
    // The read reference resolves to the panel inside the copy, not to the source form's panel.
    EXPECT_EQ(readRt->ClientControl(), copy->FindComponent(QStringLiteral("PanelClient")));
    // Calling the event on the read designer reaches the handler registered by the copy's form, so
    // the count goes to one.
    readRt->OnSelectControl(readRt);
    EXPECT_EQ(selections, 1);
}

} // namespace
