// A centred form lands in the middle of its area, and one larger than the
// area keeps its top-left corner inside it (title bar and left edge in view).
#include "platform/controls/Form.h"

#include <QWidget>
#include <gtest/gtest.h>

TEST(FormPlacement, CentredInItsParentAndNeverOffItsTopLeft)
{
    const struct {
        int width, height;
        QPoint expected;
    } cases[] = {{200, 100, QPoint(139, 99)}, {620, 100, QPoint(0, 99)}, {200, 400, QPoint(139, 0)},
                 {700, 500, QPoint(0, 0)}};
    for (const auto& c : cases) {
        QWidget area;
        area.resize(480, 300);
        auto* form = new TForm();
        form->setParent(&area);
        form->SetPosition(poScreenCenter);
        form->SetBounds(0, 0, c.width, c.height);
        area.show();
        form->Show();
        EXPECT_EQ(form->pos(), c.expected) << c.width << "x" << c.height;
    }
}
