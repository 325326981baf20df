#pragma once

// Runs the event loop until a pass paints nothing, so that a window has
// laid out and painted once everything its new data changed (cells, row
// headers, scroll bars, editors) before the clock stops. A plain view lays
// out on a timer and paints on the pass after it: one pass would leave it
// half painted, while a widget that paints at once would be timed twice.

#include <QApplication>
#include <QEvent>
#include <QObject>

namespace benchpaint {

class PaintWatch : public QObject {
public:
    bool painted = false;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            painted = true;
        return false;
    }
};

inline void settle()
{
    PaintWatch watch;
    qApp->installEventFilter(&watch);
    for (int pass = 0; pass < 10; ++pass) {
        watch.painted = false;
        QApplication::processEvents();
        if (pass > 0 && !watch.painted)
            break;
    }
    qApp->removeEventFilter(&watch);
}

} // namespace benchpaint
