#pragma once
// TQtControl<QtBase, ControlBase>: joins a Qt widget class and a control
// class into one stand-in control, the way TQtComponent joins a widget and
// a component. The widget's events drive the control's platform events
// (mouse, click, keys, focus, resize, context menu).
//
//   class TPanel : public TQtControl<QFrame, TWinControl> { ... };

#include "platform/controls/Control.h"

#include <QContextMenuEvent>
#include <QEnterEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QResizeEvent>
#include <type_traits>

inline TMouseButton mouseButtonOf(Qt::MouseButton b)
{
    switch (b) {
    case Qt::RightButton: return mbRight;
    case Qt::MiddleButton: return mbMiddle;
    default: return mbLeft;
    }
}

template <class QtBase, class ControlBase>
class TQtControl : public QtBase, public ControlBase {
    static_assert(std::is_base_of_v<TControl, ControlBase>);

public:
    explicit TQtControl(TComponent* owner) : QtBase(nullptr), ControlBase(owner)
    {
        this->attachWidget(this);
    }
    ~TQtControl() override { this->widgetDestroying(); }

    QObject* asQObject() override { return this; }

protected:
    // Controls that are not buttons click on a left release over themselves.
    void setClickOnRelease(bool on) { m_clickOnRelease = on; }

    void mousePressEvent(QMouseEvent* e) override
    {
        m_pressedInside = e->button() == Qt::LeftButton;
        const QPoint p = e->position().toPoint();
        this->MouseDown(mouseButtonOf(e->button()), shiftStateOf(e->modifiers(), e->buttons()), p.x(), p.y());
        QtBase::mousePressEvent(e);
        e->accept(); // a control consumes its mouse input: it never reaches the parent
    }
    void mouseMoveEvent(QMouseEvent* e) override
    {
        const QPoint p = e->position().toPoint();
        this->MouseMove(shiftStateOf(e->modifiers(), e->buttons()), p.x(), p.y());
        QtBase::mouseMoveEvent(e);
        e->accept(); // a control consumes its mouse input: it never reaches the parent
    }
    void mouseReleaseEvent(QMouseEvent* e) override
    {
        const QPoint p = e->position().toPoint();
        const bool click = m_clickOnRelease && m_pressedInside && e->button() == Qt::LeftButton
                           && QtBase::rect().contains(p);
        m_pressedInside = false;
        QtBase::mouseReleaseEvent(e);
        e->accept(); // a control consumes its mouse input: it never reaches the parent
        if (click)
            this->Click();
        this->MouseUp(mouseButtonOf(e->button()), shiftStateOf(e->modifiers(), e->buttons()), p.x(), p.y());
    }
    void mouseDoubleClickEvent(QMouseEvent* e) override
    {
        const QPoint p = e->position().toPoint();
        this->MouseDown(mouseButtonOf(e->button()), shiftStateOf(e->modifiers(), e->buttons()) | ssDouble,
                        p.x(), p.y());
        QtBase::mouseDoubleClickEvent(e);
        e->accept(); // a control consumes its mouse input: it never reaches the parent
        if (e->button() == Qt::LeftButton)
            this->DblClick();
    }
    void contextMenuEvent(QContextMenuEvent* e) override
    {
        if (this->popupAt(e->pos()))
            e->accept();
        else
            QtBase::contextMenuEvent(e);
    }
    void enterEvent(QEnterEvent* e) override
    {
        QtBase::enterEvent(e);
        this->MouseEnter();
    }
    void leaveEvent(QEvent* e) override
    {
        QtBase::leaveEvent(e);
        this->MouseLeave();
    }
    void resizeEvent(QResizeEvent* e) override
    {
        QtBase::resizeEvent(e);
        this->sizeMaybeChanged();
    }
    void focusInEvent(QFocusEvent* e) override
    {
        QtBase::focusInEvent(e);
        if constexpr (std::is_base_of_v<TWinControl, ControlBase>)
            this->DoEnter();
    }
    void focusOutEvent(QFocusEvent* e) override
    {
        QtBase::focusOutEvent(e);
        if constexpr (std::is_base_of_v<TWinControl, ControlBase>)
            this->DoExit();
    }
    void keyPressEvent(QKeyEvent* e) override
    {
        if constexpr (std::is_base_of_v<TWinControl, ControlBase>) {
            const TShiftState shift = shiftStateOf(e->modifiers());
            quint16 key = virtualKeyOf(e->key());
            if (key != 0 && !this->KeyDown(key, shift)) {
                e->accept();
                return;
            }
            if (!e->text().isEmpty()) {
                const QChar original = e->text().at(0);
                QChar ch = original;
                if (!this->KeyPress(ch)) {
                    e->accept();
                    return;
                }
                if (ch != original) { // a handler replaced the character
                    QKeyEvent changed(e->type(), e->key(), e->modifiers(), QString(ch), e->isAutoRepeat(),
                                      ushort(e->count()));
                    QtBase::keyPressEvent(&changed);
                    e->setAccepted(changed.isAccepted());
                    return;
                }
            }
        }
        QtBase::keyPressEvent(e);
    }
    void keyReleaseEvent(QKeyEvent* e) override
    {
        if constexpr (std::is_base_of_v<TWinControl, ControlBase>) {
            quint16 key = virtualKeyOf(e->key());
            if (key != 0 && !this->KeyUp(key, shiftStateOf(e->modifiers()))) {
                e->accept();
                return;
            }
        }
        QtBase::keyReleaseEvent(e);
    }

private:
    bool m_clickOnRelease = true;
    bool m_pressedInside = false;
};
