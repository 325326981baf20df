// What a control's widget shows of its colours when they equal what it
// would inherit and the parent's colours change afterwards: a control that
// keeps its own colour keeps showing it, one that follows the parent
// follows, also after it moves to another parent.
#include "platform/classlib/Colors.h"
#include "platform/classlib/ComponentStream.h"
#include "platform/controls/Form.h"
#include "platform/controls/Panel.h"
#include "platform/controls/RegisterControls.h"
#include "platform/controls/StdCtrls.h"

#include <QPalette>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

QColor shownBackground(const QWidget& w, QPalette::ColorGroup group = QPalette::Active)
{
    return w.palette().color(group, QPalette::Window);
}

QColor shownText(const QWidget& w) { return w.palette().color(QPalette::Active, QPalette::WindowText); }

class ControlColor : public ::testing::Test {
protected:
    void SetUp() override
    {
        registerClasslibClasses();
        registerControlClasses();
        form.SetColor(clBtnFace);
        own = new TPanel(&form);
        own->SetParent(&form);
        own->SetColor(clBtnFace); // its own colour, equal to the form's
        follower = new TPanel(&form);
        follower->SetParent(&form);
        follower->SetParentColor(true);
        ownLabel = new TLabel(&form);
        ownLabel->SetParent(own);
        ownLabel->SetParentColor(true);
    }

    TForm form;
    TPanel* own = nullptr;
    TPanel* follower = nullptr;
    TLabel* ownLabel = nullptr;
};

TEST_F(ControlColor, OwnColourStaysAndFollowersFollowWhenTheParentChanges)
{
    form.SetColor(clTeal);
    EXPECT_EQ(shownBackground(form), toQColor(clTeal));
    EXPECT_EQ(shownBackground(*follower), toQColor(clTeal));
    for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        EXPECT_EQ(shownBackground(*own, group), toQColor(clBtnFace)) << "group " << int(group);
    EXPECT_EQ(shownBackground(*ownLabel), toQColor(clBtnFace)) << "follows its own panel, not the form";
    EXPECT_EQ(own->Color(), clBtnFace);

    own->SetColor(clMaroon);
    EXPECT_EQ(shownBackground(*own), toQColor(clMaroon));
    EXPECT_EQ(shownBackground(*ownLabel), toQColor(clMaroon));
}

// The style keys its cached drawings by palette: widgets inside controls
// that show only inherited colours share one palette and so one drawing.
TEST_F(ControlColor, ControlsShowingInheritedColoursGiveNoPaletteOfTheirOwn)
{
    for (QWidget* w : std::initializer_list<QWidget*>{&form, own, follower, ownLabel})
        EXPECT_FALSE(w->testAttribute(Qt::WA_SetPalette)) << w->metaObject()->className();
    QToolButton inOwn(own);
    QToolButton inFollower(follower);
    EXPECT_EQ(inOwn.palette().cacheKey(), inFollower.palette().cacheKey());

    auto* teal = new TPanel(&form);
    teal->SetParent(&form);
    teal->SetColor(clTeal);
    EXPECT_TRUE(teal->testAttribute(Qt::WA_SetPalette));
    QToolButton inTeal(teal);
    EXPECT_NE(inTeal.palette().cacheKey(), inOwn.palette().cacheKey());
    EXPECT_EQ(shownBackground(inTeal), toQColor(clTeal));
}

// An edit shows its colour inside its frame; the style shades the frame
// from the window colour, the system's whatever the edit's own.
TEST_F(ControlColor, AnEditShowsItsColourInsideAFrameOfTheSystemsShade)
{
    auto* edit = new TEdit(&form);
    edit->SetParent(own);
    edit->SetColor(clYellow);
    for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        EXPECT_EQ(edit->palette().color(group, QPalette::Base), toQColor(clYellow)) << "group " << int(group);
        EXPECT_EQ(shownBackground(*edit, group), toQColor(clWindow)) << "group " << int(group);
    }
}

TEST_F(ControlColor, AMovedControlShowsItsOwnColourUnderItsNewParent)
{
    auto* teal = new TPanel(&form);
    teal->SetParent(&form);
    teal->SetColor(clTeal);
    own->SetParent(teal);
    EXPECT_EQ(shownBackground(*own), toQColor(clBtnFace));
    follower->SetParent(teal);
    EXPECT_EQ(shownBackground(*follower), toQColor(clTeal));
    follower->SetParent(own);
    EXPECT_EQ(shownBackground(*follower), toQColor(clBtnFace));
}

TEST_F(ControlColor, OwnFontColourStaysWhenTheParentsFontColourChanges)
{
    auto* keeps = new TLabel(&form);
    keeps->SetParent(own);
    keeps->Font()->SetColor(clBlack); // its own font, of the colour the panel shows too
    ASSERT_FALSE(keeps->ParentFont());
    auto* follows = new TLabel(&form);
    follows->SetParent(own);
    ASSERT_TRUE(follows->ParentFont());

    own->Font()->SetColor(clWhite);
    EXPECT_EQ(shownText(*own), toQColor(clWhite));
    EXPECT_EQ(shownText(*follows), toQColor(clWhite));
    EXPECT_EQ(shownText(*keeps), toQColor(clBlack));
}

} // namespace
