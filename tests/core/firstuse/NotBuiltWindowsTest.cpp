// Commands whose window is not in this build say which window, in the
// words of the menu the user chose it from.
#include "CommandsFixture.h"

#include <QAction>

namespace {

using NotBuiltWindowsTest = CommandsTest;

TEST_F(NotBuiltWindowsTest, SpecialsNameTheWindowAsTheMenuDoes)
{
    const struct {
        const char* item;
        const char* message;
    } cases[] = {
        {"ItemSpecMixer", "The Data Mixer window is not part of the program yet."},
        {"ItemSpecCalc", "The Calculated Fields window is not part of the program yet."},
        {"ItemSpecStat", "The Statistics window is not part of the program yet."},
        {"ItemSpecGrafico", "The Graph window is not part of the program yet."},
        {"ItemSpecRecGroup", "The Record Grouping window is not part of the program yet."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.item);
        forgetQuestions();
        QAction* item = main->Item(c.item);
        ASSERT_NE(item, nullptr);
        item->setEnabled(true); // as the menu leaves it with a project open
        item->trigger();
        EXPECT_EQ(messages(), QStringList{c.message});
        EXPECT_TRUE(main->MDIChildren().isEmpty());
    }
}

} // namespace
