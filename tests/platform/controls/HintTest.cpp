// "short|long" hints: the short part is the tool-tip, the long part the
// status line's text, for plain widgets, actions, controls and menu items.
#include "platform/classlib/Hint.h"
#include "platform/controls/Menus.h"
#include "platform/controls/StdCtrls.h"

#include <QAction>
#include <QPushButton>
#include <gtest/gtest.h>

TEST(Hint, ShortPartIsTheToolTipLongPartTheStatusTip)
{
    struct Case {
        const char* hint;
        const char* toolTipInDialog; // the long part stands in for an empty short one
        const char* toolTipInWindow; // an empty short part shows no tool-tip
        const char* statusTip;
    } cases[] = {
        {"Save|Save the new settings", "Save", "Save", "Save the new settings"},
        {"|Delete selected Alias", "Delete selected Alias", "", "Delete selected Alias"},
        {"Zoom to 100 %", "Zoom to 100 %", "Zoom to 100 %", "Zoom to 100 %"},
        {"a|b|c", "a", "a", "b|c"}, // split at the first bar only
        {"Short|", "Short", "Short", ""},
        {"", "", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hint);
        const QString hint = QString::fromUtf8(c.hint);
        QPushButton button;
        ApplyHint(&button, hint);
        EXPECT_EQ(button.toolTip(), c.toolTipInDialog);
        EXPECT_EQ(button.statusTip(), c.statusTip);
        QAction action;
        ApplyHint(&action, hint);
        EXPECT_EQ(action.toolTip(), c.toolTipInWindow);
        EXPECT_EQ(action.statusTip(), c.statusTip);

        // The class library's controls and menu items split the same way.
        TButton control;
        control.SetShowHint(true);
        control.SetHint(hint);
        EXPECT_EQ(control.widget()->toolTip(), c.toolTipInWindow);
        EXPECT_EQ(control.widget()->statusTip(), c.statusTip);
        TMenuItem item;
        item.SetHint(hint);
        EXPECT_EQ(item.action()->statusTip(), c.statusTip);
        if (*c.toolTipInWindow)
            EXPECT_EQ(item.action()->toolTip(), c.toolTipInWindow);
    }
}
