// The range controls keep their positions within range, tell changes, and
// are stored under their class library names.
#include "platform/classlib/ComponentStream.h"
#include "platform/controls/Form.h"
#include "platform/controls/RangeControls.h"
#include "platform/controls/RegisterControls.h"
#include "platform/controls/StdCtrls.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

// The track bar clamps a position above Max down to Max, and fires OnChange only when the position
// really moves. SetPosition(70) with Max 50 lands on 50 and tells once. SetPosition(50) tells
// nothing. A change made through the widget's own setValue is told as well, making two. Lowering
// Max to 10 then pulls the position of 20 down to 10.
TEST(RangeControls, PositionsStayInRangeAndChangesAreTold)
{
    TTrackBar track;
    int told = 0;
    track.OnChange.bind(QString(), [&](TObject*) { ++told; });
    track.SetMax(50);
    track.SetPosition(70);
    EXPECT_EQ(track.Position(), 50);
    EXPECT_EQ(told, 1);
    track.SetPosition(50); // no change, nothing told
    EXPECT_EQ(told, 1);
    track.setValue(20); // the user drags the slider
    EXPECT_EQ(track.Position(), 20);
    EXPECT_EQ(told, 2);
    track.SetMax(10);
    EXPECT_EQ(track.Position(), 10);

    TScrollBar bar;
    int barTold = 0;
    bar.OnChange.bind(QString(), [&](TObject*) { ++barTold; });
    // The arguments are position, minimum and maximum, in that order. Position 5 against the range
    // 1..3 is clamped to 3, and setting all three fires OnChange once, not once per value.
    bar.SetParams(5, 1, 3);
    EXPECT_EQ(bar.Position(), 3);
    EXPECT_EQ(bar.Min(), 1);
    EXPECT_EQ(bar.Max(), 3);
    EXPECT_EQ(barTold, 1);
    bar.SetMin(4); // the maximum follows a minimum above it
    EXPECT_EQ(bar.Max(), 4);
    // The position of 3 is raised to the new floor of 4 along with the maximum.
    EXPECT_EQ(bar.Position(), 4);

    TProgressBar progress;
    progress.SetMax(25);
    // Three StepIt calls must end exactly at 25, so stepping never goes past Max, and the widget's
    // value() agrees with Position().
    progress.StepIt();
    progress.StepIt();
    progress.StepIt();
    EXPECT_EQ(progress.Position(), 25);
    EXPECT_EQ(progress.value(), 25);
}

TEST(RangeControls, UpDownStepsWrapsAndShowsInItsAssociate)
{
    struct Case {
        int min, max, start, increment;
        bool wrap;
        TUDBtnType button;
        int expected;
    } cases[] = {
        {0, 10, 5, 2, false, btNext, 7}, {0, 10, 9, 2, false, btNext, 10}, {0, 10, 9, 2, true, btNext, 0},
        {0, 10, 1, 2, false, btPrev, 0}, {0, 10, 1, 2, true, btPrev, 10},
        {10, 0, 5, 1, false, btNext, 4}, // a range running downwards
    };
    // The cases trace as follows. 5 + 2 = 7. 9 + 2 = 11 passes 10, so without wrap it stops at 10
    // and with wrap it goes round to 0. 1 - 2 = -1 stops at 0, or wraps round to 10. With Min 10
    // and Max 0, btNext moves 5 down to 4.
    for (const Case& c : cases) {
        TUpDown updown;
        updown.SetMin(c.min);
        updown.SetMax(c.max);
        updown.SetPosition(c.start);
        updown.SetIncrement(c.increment);
        updown.SetWrap(c.wrap);
        updown.Step(c.button);
        EXPECT_EQ(updown.Position(), c.expected) << c.min << ".." << c.max << " from " << c.start;
    }

    TEdit edit;
    TUpDown updown;
    // An associated edit shows the position as text. One click on the child button named "next"
    // shows 1, and an Up key sent to the updown itself steps once more to 2.
    updown.SetAssociate(&edit);
    // clicked starts as btPrev, so only a real OnClick carrying btNext can make the check pass.
    TUDBtnType clicked = btPrev;
    updown.OnClick.bind(QString(), [&](TObject*, TUDBtnType b) { clicked = b; });
    updown.findChild<QToolButton*>(QStringLiteral("next"))->click();
    EXPECT_EQ(clicked, btNext);
    EXPECT_EQ(edit.GetText(), QStringLiteral("1"));
    QKeyEvent up(QEvent::KeyPress, Qt::Key_Up, Qt::NoModifier);
    QCoreApplication::sendEvent(&updown, &up);
    EXPECT_EQ(edit.GetText(), QStringLiteral("2"));
}

TEST(RangeControls, StreamsUnderTheirNames)
{
    // Both class registries are filled before streaming, so that reading can create each stored
    // class by its name.
    registerClasslibClasses();
    registerControlClasses();
    TForm form;
    form.SetName(QStringLiteral("Form1"));
    auto* edit = new TEdit(&form);
    edit->SetName(QStringLiteral("Edit1"));
    edit->SetParent(&form);
    auto* track = new TTrackBar(&form);
    track->SetName(QStringLiteral("TrackBarPPP"));
    track->SetParent(&form);
    track->SetMax(50);
    track->SetPageSize(10);
    track->SetFrequency(5);
    auto* scroll = new TScrollBar(&form);
    scroll->SetName(QStringLiteral("ScrollBarPage"));
    scroll->SetParent(&form);
    scroll->SetParams(2, 1, 7);
    auto* updown = new TUpDown(&form);
    updown->SetName(QStringLiteral("UpDown1"));
    updown->SetParent(&form);
    updown->SetAssociate(edit);
    updown->SetOrientation(udHorizontal);
    auto* progress = new TProgressBar(&form);
    progress->SetName(QStringLiteral("ProgressBar1"));
    progress->SetParent(&form);
    progress->SetPosition(40);

    // The written resource must carry the class names, the set property names and enum identifiers
    // as plain text, which a byte search checks directly.
    const QByteArray bytes = WriteComponentRes(QString(), &form);
    for (const char* text : {"TTrackBar", "Frequency", "TScrollBar", "TUpDown", "Associate", "udHorizontal",
                             "TProgressBar"})
        EXPECT_TRUE(bytes.contains(text)) << text;

    TForm read;
    ReadComponentRes(bytes, &read);
    auto* t = dynamic_cast<TTrackBar*>(read.FindComponent(QStringLiteral("TrackBarPPP")));
    auto* s = dynamic_cast<TScrollBar*>(read.FindComponent(QStringLiteral("ScrollBarPage")));
    auto* u = dynamic_cast<TUpDown*>(read.FindComponent(QStringLiteral("UpDown1")));
    auto* p = dynamic_cast<TProgressBar*>(read.FindComponent(QStringLiteral("ProgressBar1")));
    ASSERT_TRUE(t && s && u && p);
    EXPECT_EQ(t->Max(), 50);
    EXPECT_EQ(t->PageSize(), 10);
    EXPECT_EQ(t->Frequency(), 5);
    EXPECT_EQ(s->Min(), 1);
    EXPECT_EQ(s->Max(), 7);
    EXPECT_EQ(s->Position(), 2);
    // Associate is stored as a reference and resolved on reading to the read form's own Edit1, not
    // to the edit of the written form.
    EXPECT_EQ(u->Associate(), read.FindComponent(QStringLiteral("Edit1")));
    EXPECT_EQ(u->Orientation(), udHorizontal);
    EXPECT_EQ(p->Position(), 40);
}

} // namespace
