#pragma once
// TDesignOverlay: a transparent widget over the client control of a
// run-time designer. It takes the mouse in place of the disabled controls
// under it (handing every press, move and release to the client control's
// mouse events, in the client's coordinates), shows the client's cursor and
// hint, and paints the designer's grab handles above every child control.
// It stays the topmost child of the client and keeps the client's size.
//
// Keys, once it has the focus: Tab and Shift+Tab pick the next and the
// previous designed control (past the last one the focus moves on), the
// arrows move the current control by a grid step, Shift+arrows resize it.

#include "platform/controls/ControlTypes.h"

#include <QWidget>

class TDesignAtRunTime;
class TWinControl;

class TDesignOverlay : public QWidget {
    Q_OBJECT
public:
    TDesignOverlay(TDesignAtRunTime* designer, TWinControl* client);

    // Back on top of the client's children (after one was raised or added).
    void keepOnTop();
    // Takes over the client's cursor and hint after its handlers ran.
    void followClient();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QPoint clientPoint(const QMouseEvent* event) const;
    // A press or release goes to the client's mouse events.
    void forwardButton(QMouseEvent* event, bool press, TShiftState extra);

    TDesignAtRunTime* m_designer;
    TWinControl* m_client;
    QWidget* m_clientWidget;
};
