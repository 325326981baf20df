// The data form's design look and the controls the inspector's buttons make.
#include "DfrFixture.h"
#include "analysis/anldesign/DataFormDesign.h"
#include "analysis/anldesign/DataFormKinds.h"
#include "analysis/anldesign/DotGridPattern.h"
#include "components/pattern/PatPanel.h"
#include "datasets/DBCtrls.h"
#include "datasets/DBGrids.h"
#include "datasets/EnhDBGrd.h"

#include <QScrollBar>
#include <QTableView>

namespace {

// The result is always above the value. A value already on a multiple still moves up by four, so
// 24 gives 28 and 0 gives 4, while 121 gives 124.
TEST(DataFormGrid, SizesGoUpToTheNextMultipleOfFour)
{
    const std::pair<int, int> cases[] = {{121, 124}, {24, 28}, {21, 24}, {0, 4}, {3, 4}, {105, 108}};
    for (auto [value, rounded] : cases)
        EXPECT_EQ(NextGridMultiple(value), rounded) << value;
}

using DataFormDesignTest = DfrFixture;

TEST_F(DataFormDesignTest, NewControlsStartAtFourFourOnTheClientPanelWithSizesOnTheGrid)
{
    // This relies on the kinds from `kKindLabel` to `kKindGrid` being contiguous. Each control is
    // named with its kind's prefix followed by "1".
    for (int kind = kKindLabel; kind <= kKindGrid; ++kind) {
        const QString name = DataFormKinds()[kind].newPrefix + "1";
        TControl* control = MakeDataFormControl(*form, kind, name);
        ASSERT_NE(control, nullptr) << kind;
        EXPECT_EQ(DataFormKindOf(control), kind) << name.toStdString();
        EXPECT_EQ(control->Parent(), form->PanelClient());
        EXPECT_EQ(control->Name(), name);
        EXPECT_EQ(control->Left(), 4);
        EXPECT_EQ(control->Top(), 4);
        // A label keeps a height of 16, which is not rounded to the grid. It takes its name as
        // caption and starts opaque.
        if (kind == kKindLabel) {
            EXPECT_EQ(control->Height(), 16);
            EXPECT_EQ(control->Caption(), name);
            EXPECT_FALSE(static_cast<TLabel*>(control)->Transparent());
        } else if (IsDataControlKind(kind)) {
            EXPECT_EQ(control->Width() % 4, 0) << name.toStdString();
            EXPECT_EQ(control->Height() % 4, 0) << name.toStdString();
        }
    }
    auto* edit = dynamic_cast<TDBEdit*>(form->FindComponent("DBEdit1"));
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->Width(), 124); // from 121
    EXPECT_EQ(edit->Height(), 24); // from 21
    // A query is not a control, so asking for one here gives null.
    EXPECT_EQ(MakeDataFormControl(*form, kKindQuery, "Query9"), nullptr);
}

// `Begin` swaps in the design look and `End` puts back what it replaced: the pattern, the bevel,
// label transparency and grid scroll bars.
TEST_F(DataFormDesignTest, EndingTheDesignGivesTheRunTimeLookBack)
{
    auto* label = static_cast<TLabel*>(MakeDataFormControl(*form, kKindLabel, "Label1"));
    label->SetTransparent(true);
    auto* grid = static_cast<TDBGrid*>(MakeDataFormControl(*form, kKindGrid, "DataGrid1"));
    grid->SetScrollBars(ssVertical);
    TPatternHolder* dots = MakeDotGridPattern(form.get());
    auto* background = new TPatternHolder(form.get());
    form->SetChildPattern(background);
    // The form is shown so that `isVisible` on the grid's scroll bar can be true at all, since Qt
    // reports a widget in an unshown window as not visible.
    form->show();

    TDataFormDesignLook look;
    look.Begin(*form, dots);
    EXPECT_EQ(form->PanelClient()->PatternHolder(), dots);
    EXPECT_EQ(form->PanelClient()->BevelOuter(), bvNone);
    EXPECT_FALSE(label->Transparent());
    EXPECT_EQ(grid->ScrollBars(), ssNone);
    EXPECT_FALSE(grid->rowScrollBar()->isVisible());

    look.End(*form);
    EXPECT_EQ(form->PanelClient()->PatternHolder(), background);
    EXPECT_EQ(form->PanelClient()->BevelOuter(), bvRaised);
    EXPECT_TRUE(label->Transparent());
    EXPECT_EQ(grid->ScrollBars(), ssVertical);
    EXPECT_TRUE(grid->rowScrollBar()->isVisible());
    // Restoring `ssVertical` brings back only the vertical bar, so the horizontal one stays off.
    EXPECT_EQ(grid->mainView()->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
}

// The tile is 16 by 16 pixels. Masking with 0xFFFFFF drops the alpha byte, so dots read as zero,
// which is black. Pixel (4, 8) sits on a dot and (1, 0) sits between dots.
TEST_F(DataFormDesignTest, TheDotGridHasADotEveryFourPixelsOnButtonFace)
{
    TPatternHolder* dots = MakeDotGridPattern(form.get());
    const QImage& tile = dots->recoloured();
    ASSERT_EQ(tile.size(), QSize(16, 16));
    EXPECT_EQ(tile.pixel(0, 0) & 0xFFFFFF, 0u);
    EXPECT_EQ(tile.pixel(4, 8) & 0xFFFFFF, 0u);
    EXPECT_NE(tile.pixel(1, 0), tile.pixel(0, 0));
    EXPECT_NE(tile.pixel(1, 0) & 0xFFFFFF, 0xFFFFFFu); // white is shown as button face
}

} // namespace
