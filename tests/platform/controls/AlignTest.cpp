// The docking layout: aligned children share their parent's client area
// edge by edge (top, bottom, left, right, then client), anchors keep
// distances when the parent is resized.
#include "platform/controls/ComCtrls.h"
#include "platform/controls/ExtCtrls.h"
#include "platform/controls/Form.h"
#include "platform/controls/Panel.h"

#include <gtest/gtest.h>

#include <QTabBar>
#include <functional>
#include <memory>

namespace {

// Owns a 400 by 300 form, and every panel is owned by that form, so all of them are freed with it.
// The controls vector lists the checked panels in creation order, and each case's expected
// rectangles follow that same order.
struct Layout {
    std::unique_ptr<TForm> form = std::make_unique<TForm>();
    std::vector<TControl*> controls; // the controls whose bounds are checked

    // Every expected rectangle in the table assumes this 400 by 300 area, so changing it means
    // recomputing each case.
    Layout() { form->SetBounds(0, 0, 400, 300); }
    TPanel* panel(TWinControl* parent, TAlign align, int width, int height, bool check = true)
    {
        auto* p = new TPanel(form.get());
        // The size is set before the parent and the alignment, so the alignment keeps the height
        // for top and bottom panels and the width for left and right ones. For example, alTop with
        // 10x30 becomes 400 wide and 30 high.
        p->SetBounds(0, 0, width, height);
        p->SetParent(parent);
        p->SetAlign(align);
        // Passing check = false leaves a helper panel out of the comparison, such as a hidden
        // panel or a container.
        if (check)
            controls.push_back(p);
        return p;
    }
};

// The name becomes the test's name, so it must be unique and usable as an identifier. The expected
// rectangles pair up by index with Layout::controls.
struct AlignCase {
    const char* name;
    std::function<void(Layout&)> build;
    std::vector<QRect> expected;
};

class AlignTable : public ::testing::TestWithParam<AlignCase> {};

TEST_P(AlignTable, LaysOutAsThePlatform)
{
    Layout layout;
    GetParam().build(layout);
    // ASSERT rather than EXPECT, because the loop below indexes expected with the controls'
    // indices and must not run past its end.
    ASSERT_EQ(layout.controls.size(), GetParam().expected.size());
    for (std::size_t i = 0; i < layout.controls.size(); ++i)
        EXPECT_EQ(layout.controls[i]->BoundsRect(), GetParam().expected[i]) << "control " << i;
}

const AlignCase kCases[] = {
    {"TopPanelsStackInCreationOrder",
     [](Layout& l) {
         // Heights 30, 40 and 50 stack at y = 0, 30 and 70, each at the full width of 400.
         l.panel(l.form.get(), alTop, 10, 30);
         l.panel(l.form.get(), alTop, 10, 40);
         l.panel(l.form.get(), alTop, 10, 50);
     },
     {QRect(0, 0, 400, 30), QRect(0, 30, 400, 40), QRect(0, 70, 400, 50)}},
    {"BottomPanelsStackUpwards",
     [](Layout& l) {
         // The first panel sits at 300 - 30 = 270, and the second goes above it at 270 - 20 = 250.
         l.panel(l.form.get(), alBottom, 10, 30);
         l.panel(l.form.get(), alBottom, 10, 20);
     },
     {QRect(0, 270, 400, 30), QRect(0, 250, 400, 20)}},
    {"SplitterGoesBetweenBottomPanelAndClient",
     [](Layout& l) {
         l.panel(l.form.get(), alBottom, 10, 50);
         // The expected rectangle gives the splitter a height of 3 above the bottom panel, at 250
         // - 3 = 247, and the client gets 0..247.
         auto* splitter = new TSplitter(l.form.get());
         splitter->SetParent(l.form.get());
         splitter->SetAlign(alBottom);
         l.controls.push_back(splitter);
         l.panel(l.form.get(), alClient, 10, 10);
     },
     {QRect(0, 250, 400, 50), QRect(0, 247, 400, 3), QRect(0, 0, 400, 247)}},
    {"LeftRightAndClient",
     [](Layout& l) {
         // Left takes x 0..100 and right takes 400 - 80 = 320..400, so the client is what lies
         // between: x 100, width 220.
         l.panel(l.form.get(), alLeft, 100, 10);
         l.panel(l.form.get(), alRight, 80, 10);
         l.panel(l.form.get(), alClient, 10, 10);
     },
     {QRect(0, 0, 100, 300), QRect(320, 0, 80, 300), QRect(100, 0, 220, 300)}},
    {"EdgesBeforeSidesBeforeClientWhateverTheCreationOrder",
     [](Layout& l) {
         // Top takes y 0..30 and bottom takes 280..300. Left then takes x 0..50 between them, with
         // height 250. The client gets x 50..400 over y 30..280.
         l.panel(l.form.get(), alClient, 10, 10);
         l.panel(l.form.get(), alLeft, 50, 10);
         l.panel(l.form.get(), alBottom, 10, 20);
         l.panel(l.form.get(), alTop, 10, 30);
     },
     {QRect(50, 30, 350, 250), QRect(0, 30, 50, 250), QRect(0, 280, 400, 20), QRect(0, 0, 400, 30)}},
    {"HiddenAlignedControlTakesNoRoom",
     [](Layout& l) {
         // The hidden panel is not checked. The 40 high panel starts at y 0, and the client fills
         // 40..300, a height of 260.
         l.panel(l.form.get(), alTop, 10, 30, false)->SetVisible(false);
         l.panel(l.form.get(), alTop, 10, 40);
         l.panel(l.form.get(), alClient, 10, 10);
     },
     {QRect(0, 0, 400, 40), QRect(0, 40, 400, 260)}},
    {"PanelBorderAndBevelsInsetItsChildren",
     [](Layout& l) {
         // The outer 2 + border 4 + inner 2 make an inset of 8 on each side, giving 400 - 16 = 384
         // by 300 - 16 = 284.
         TPanel* outer = l.panel(l.form.get(), alClient, 10, 10, false);
         outer->SetBorderWidth(4);
         outer->SetBevelInner(bvLowered);
         outer->SetBevelWidth(2); // outer raised 2 + border 4 + inner 2
         l.panel(outer, alClient, 10, 10);
     },
     {QRect(8, 8, 384, 284)}},
    {"MovingATopPanelDownReordersTheStack",
     [](Layout& l) {
         TPanel* first = l.panel(l.form.get(), alTop, 10, 30);
         l.panel(l.form.get(), alTop, 10, 40);
         // Moving the first panel's top below the second's (y 0) swaps their order, so the second
         // ends at 0..40 and the first at 40..70.
         first->SetTop(50); // below the second one's top
     },
     {QRect(0, 40, 400, 30), QRect(0, 0, 400, 40)}},
    {"ResizingAnAlignedPanelPushesItsNeighbours",
     [](Layout& l) {
         TPanel* top = l.panel(l.form.get(), alTop, 10, 30);
         l.panel(l.form.get(), alClient, 10, 10);
         // The client shrinks to 300 - 100 = 200 and starts at y 100.
         top->SetHeight(100);
     },
     {QRect(0, 0, 400, 100), QRect(0, 100, 400, 200)}},
    {"FormResizeRealignsAndAppliesAnchors",
     [](Layout& l) {
         l.panel(l.form.get(), alClient, 10, 10);
         // It sits 10 from the right edge (400 - 390) and 10 from the bottom edge (300 - 290). At
         // 500x400 it keeps those distances: x = 500 - 10 - 40 = 450 and y = 400 - 10 - 20 = 370.
         TPanel* rightBottom = l.panel(l.form.get(), alNone, 40, 20);
         rightBottom->SetBounds(350, 270, 40, 20);
         rightBottom->SetAnchors(anchorBit(akRight) | anchorBit(akBottom));
         // Anchored left and right, it keeps its 10 pixel gap at the right, so its width becomes
         // 500 - 10 - 10 = 480.
         TPanel* stretched = l.panel(l.form.get(), alNone, 0, 0);
         stretched->SetBounds(10, 10, 380, 20);
         stretched->SetAnchors(anchorBit(akLeft) | anchorBit(akTop) | anchorBit(akRight));
         // The first expected rectangle, (0, 0, 500, 400), is the alClient panel filling the
         // resized form.
         l.form->SetBounds(0, 0, 500, 400);
     },
     {QRect(0, 0, 500, 400), QRect(450, 370, 40, 20), QRect(10, 10, 480, 20)}},
};

// Each case's test name comes from AlignCase::name.
INSTANTIATE_TEST_SUITE_P(Cases, AlignTable, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Splitter, DraggingResizesTheControlItLiesAgainstWithinLimits)
{
    Layout l;
    TPanel* bottom = l.panel(l.form.get(), alBottom, 10, 100);
    auto* splitter = new TSplitter(l.form.get());
    splitter->SetParent(l.form.get());
    splitter->SetAlign(alBottom);
    TPanel* client = l.panel(l.form.get(), alClient, 10, 10);
    // The splitter resizes the bottom panel it was placed against, not the client.
    ASSERT_EQ(splitter->resizedControl(), bottom);

    // The panel grows from 100 to 140, so the splitter's top becomes 300 - 140 - 3 = 157, and the
    // client above it keeps 157.
    splitter->moveBy(-40); // up: the bottom panel grows
    EXPECT_EQ(bottom->Height(), 140);
    EXPECT_EQ(splitter->Top(), 300 - 140 - 3);
    EXPECT_EQ(client->Height(), 300 - 140 - 3);

    // Both drags clamp: neither panel goes below the splitter's MinSize.
    splitter->moveBy(1000); // down past the edge: stops at MinSize
    EXPECT_EQ(bottom->Height(), splitter->MinSize());
    splitter->moveBy(-1000); // up past the top: the client keeps MinSize
    EXPECT_EQ(client->Height(), splitter->MinSize());
}

TEST(Align, ControlsWhileReadingAreLaidOutOnceLoaded)
{
    Layout l;
    // While csLoading is set, alignment is held back, so the panel keeps its width of 10 until
    // Loaded() lays the form out.
    l.form->setStateFlag(csLoading, true);
    TPanel* top = l.panel(l.form.get(), alTop, 10, 30);
    EXPECT_EQ(top->Width(), 10) << "no layout while loading";
    l.form->Loaded();
    EXPECT_EQ(top->BoundsRect(), QRect(0, 0, 400, 30));
}

} // namespace

// A page whose tab is hidden still shows when it is the active page: a
// single sheet without a tab fills the page control, and a second sheet
// with tabs makes both tabs appear.
TEST(PageControl, ASheetWithoutATabStillShowsItsPanels)
{
    TForm form;
    form.SetBounds(0, 0, 400, 300);
    auto* pages = new TPageControl(&form);
    pages->SetParent(&form);
    pages->SetAlign(alClient);
    // The form is shown so that isVisible() on the sheet and panel reflects real visibility.
    form.show();
    auto* sheet = new TTabSheet(&form);
    // The tab is hidden before the sheet joins the page control and before it is made active.
    sheet->SetTabVisible(false);
    sheet->SetPageControl(pages);
    pages->SetActivePage(sheet);
    auto* panel = new TPanel(&form);
    panel->SetParent(sheet);
    panel->SetAlign(alClient);
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_TRUE(panel->isVisible());
    // Without a tab bar, the sheet and its client panel fill most of the 400 wide page control.
    EXPECT_GT(panel->Width(), 300);
    EXPECT_FALSE(pages->tabBar()->isVisible());

    auto* second = new TTabSheet(&form);
    second->SetPageControl(pages);
    // With two sheets and the first tab shown again, the tab bar reappears with both tabs.
    sheet->SetTabVisible(true);
    EXPECT_TRUE(pages->tabBar()->isVisible());
    EXPECT_TRUE(pages->isTabVisible(0));
    EXPECT_TRUE(pages->isTabVisible(1));
    pages->SetActivePage(sheet);
    EXPECT_TRUE(sheet->isVisible());
}
