/*
 * Checks the layout saver of a form. CollectLayout turns window state, position, size and the size
 * of each shown splitter pane into Name=value lines. SaveLayout writes them as CRLF-separated text
 * to a device or to the saver's own buffer, and LoadLayout and ApplyLayout put them back on the
 * form. The Form fixture builds two splitters at a fixed geometry; a pane without an object name
 * appears under a Comp name, such as Comp1 for the vertical splitter.
 */
#include "core/LaySaver.h"

#include "platform/classlib/Exceptions.h"

#include <QBuffer>
#include <QLabel>
#include <QSplitter>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

// A form with a horizontal splitter (a named and an unnamed pane) and a
// vertical one whose lower pane is hidden.
struct Form {
    // widget is declared first, so it exists when the saver is built on it and is destroyed after
    // the pointer members.
    TQtComponent<QWidget> widget;
    TLayoutSaver* saver = new TLayoutSaver(&widget);
    // These get no parent here; adding them to the layout and the splitters reparents them under
    // widget, which deletes them.
    QSplitter* across = new QSplitter(Qt::Horizontal);
    QSplitter* down = new QSplitter(Qt::Vertical);
    QLabel* left = new QLabel(QStringLiteral("left"));
    QLabel* right = new QLabel(QStringLiteral("right"));
    QLabel* top = new QLabel(QStringLiteral("top"));
    QLabel* bottom = new QLabel(QStringLiteral("bottom"));

    Form()
    {
        auto* layout = new QVBoxLayout(&widget);
        // Zero margins let the splitter fill the form, so pane heights equal its height of 300.
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(across);
        across->addWidget(left);
        across->addWidget(down);
        down->addWidget(top);
        down->addWidget(bottom);
        left->setObjectName(QStringLiteral("PanelLeft"));
        top->setObjectName(QStringLiteral("MemoTop"));
        bottom->hide();
        widget.move(50, 60);
        widget.resize(400, 300);
        widget.show();
        across->setSizes({150, 250}); // less the handle's width
        // The sizes the splitter actually took are what the tests expect back.
        paneSizes = across->sizes();
    }
    QList<int> paneSizes;
};

QStringList lines(TLayoutSaver& saver)
{
    return saver.Lines().toQStringList();
}

} // namespace

TEST(LayoutSaver, NormalLayoutRoundTrips)
{
    Form form;
    form.saver->CollectLayout();
    const int leftWidth = form.paneSizes[0];
    const int rightWidth = form.paneSizes[1];
    // The left label fills its pane, so the expected lines can use the pane sizes; MemoTop has
    // full height because the lower pane is hidden.
    ASSERT_EQ(form.left->width(), leftWidth);
    EXPECT_EQ(lines(*form.saver),
              (QStringList{"Form.State=NORMAL", "Form.Position=50,60", "Form.Size=400,300",
                           QStringLiteral("PanelLeft=%1,300").arg(leftWidth),
                           QStringLiteral("Comp1=%1,300").arg(rightWidth),
                           QStringLiteral("MemoTop=%1,300").arg(rightWidth)}));

    QByteArray saved;
    QBuffer buffer(&saved);
    buffer.open(QIODevice::WriteOnly);
    form.saver->SaveLayout(&buffer);
    EXPECT_TRUE(saved.startsWith("Form.State=NORMAL\r\nForm.Position=50,60\r\n"));

    // Changing every value first shows that loading restores each one.
    form.widget.move(10, 10);
    form.widget.resize(500, 350);
    form.across->setSizes({300, 100});
    buffer.close();
    buffer.open(QIODevice::ReadOnly);
    form.saver->LoadLayout(&buffer);
    EXPECT_EQ(form.widget.pos(), QPoint(50, 60));
    EXPECT_EQ(form.widget.size(), QSize(400, 300));
    EXPECT_EQ(form.across->sizes(), form.paneSizes);
}

TEST(LayoutSaver, OwnStreamHoldsTheLinesForTheOwner)
{
    Form form;
    form.saver->SaveLayout();
    QBuffer* own = form.saver->Stream();
    // After saving, the own buffer is rewound so a following load reads from the first line.
    EXPECT_EQ(own->pos(), 0);
    EXPECT_TRUE(own->data().startsWith("Form.State=NORMAL\r\n"));
    form.saver->SaveLayout(); // replaced, not appended
    EXPECT_EQ(own->data().count("Form.State"), 1);

    form.widget.move(0, 0);
    form.saver->LoadLayout();
    EXPECT_EQ(form.widget.pos(), QPoint(50, 60));
}

TEST(LayoutSaver, MaximizedLayoutOpensNormalAtDerivedBoundsUnlessAllowed)
{
    Form form;
    form.widget.setWindowState(Qt::WindowMaximized);
    ASSERT_TRUE(form.widget.isMaximized());
    const QRect max(form.widget.pos(), form.widget.size());
    // With top 20 and bottom 10 the derived bounds move y by 20 and shrink the height by 30; x
    // moves by 8 and the width shrinks by 20.
    form.saver->SetOffsetTop(20);
    form.saver->SetOffsetBottom(10);
    form.saver->CollectLayout();
    const QStringList collected = lines(*form.saver);
    EXPECT_EQ(collected.value(0), QStringLiteral("Form.State=MAXIM"));
    EXPECT_EQ(collected.value(1), QStringLiteral("Form.Position=%1,%2").arg(max.x() + 8).arg(max.y() + 20));
    EXPECT_EQ(collected.value(2), QStringLiteral("Form.Size=%1,%2").arg(max.width() - 20).arg(max.height() - 30));

    Form normal;
    normal.saver->Lines().Assign(collected);
    // AllowMax is off by default, so a MAXIM line opens the form normal at the stored bounds.
    ASSERT_FALSE(normal.saver->AllowMax());
    normal.saver->ApplyLayout();
    EXPECT_FALSE(normal.widget.isMaximized());
    EXPECT_EQ(normal.widget.pos(), QPoint(max.x() + 8, max.y() + 20));
    EXPECT_EQ(normal.widget.size(), QSize(max.width() - 20, max.height() - 30));

    Form allowed;
    allowed.saver->SetAllowMax(true);
    allowed.saver->Lines().Assign(collected);
    allowed.saver->ApplyLayout();
    EXPECT_TRUE(allowed.widget.isMaximized());
}

TEST(LayoutSaver, ValuesWithoutCommaKeepNumbersAndBadNumbersRaise)
{
    Form form;
    form.saver->Lines().Assign(QStringList{"Form.State=NORMAL", "Form.Position=120", "Form.Size=", "PanelLeft=90"});
    // A value without a comma, or an empty one, is skipped: position, size and panes keep their
    // values.
    form.saver->ApplyLayout();
    EXPECT_EQ(form.widget.pos(), QPoint(50, 60));
    EXPECT_EQ(form.widget.size(), QSize(400, 300));
    EXPECT_EQ(form.across->sizes(), form.paneSizes);

    // "9O" holds a letter O; each bad number raises EConvertError before the position or the
    // splitter changes.
    for (const char* bad : {"Form.Size=12,x", "Form.Position=a,1", "PanelLeft=9O,300"}) {
        form.saver->Lines().Assign(QStringList{"Form.State=NORMAL", QString::fromLatin1(bad)});
        EXPECT_THROW(form.saver->ApplyLayout(), EConvertError) << bad;
        EXPECT_EQ(form.widget.pos(), QPoint(50, 60)) << bad;
        EXPECT_EQ(form.across->sizes(), form.paneSizes) << bad;
    }
}

TEST(LayoutSaver, HiddenOrDisabledPaneGivesNoLine)
{
    Form form;
    EXPECT_EQ(TLayoutSaver::FindSplitterControl(form.down, 1), nullptr); // hidden
    EXPECT_EQ(TLayoutSaver::FindSplitterControl(form.down, 0), form.top);
    EXPECT_EQ(TLayoutSaver::FindSplitterControl(form.down, 5), nullptr);
    form.left->setEnabled(false);
    form.saver->CollectLayout();
    const QStringList collected = lines(*form.saver);
    EXPECT_FALSE(collected.join(u'|').contains(QStringLiteral("PanelLeft")));
    EXPECT_FALSE(collected.join(u'|').contains(QStringLiteral("Comp3")));
    // Three form lines, plus Comp1 and MemoTop.
    EXPECT_EQ(collected.size(), 5);
}
