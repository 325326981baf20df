/*
 * Gives dialogs their frame, size and placement, and routes F1 and F2 to the main window's
 * services. The constructor applies the dialog border and the designed size. setVisible fixes the
 * size only after QDialog's show has run. event claims F1 and F2 as shortcut overrides, so
 * keyPressEvent passes them to FormKeyDown. showEvent does its one-time work on the first show
 * only.
 */
#include "core/childwin/FDlgVoid.h"

#include "core/DialogBorder.h"

#include "core/childwin/FChlVoid.h"
#include "core/childwin/MainServices.h"
#include "components/pattern/PatPanel.h"

#include <QApplication>
#include <QKeyEvent>
#include <QScreen>

TFormNVXDialogVoid::TFormNVXDialogVoid(QWidget* parent) : QDialog(parent)
{
    ApplyDialogBorder(*this);
    resize(kDesignedWidth, kDesignedHeight);
}

void TFormNVXDialogVoid::setVisible(bool visible)
{
    QDialog::setVisible(visible);
    // Fixed once the show handlers (which may still size the dialog) ran.
    if (visible && !m_sizeable)
        FixDialogSize(*this);
}

void TFormNVXDialogVoid::SetSizeable(bool sizeable)
{
    m_sizeable = sizeable;
    // Lifting the limits undoes a size that FixDialogSize fixed at an earlier show;
    // SetSizeable(false) changes nothing until the next show.
    if (sizeable) {
        setMinimumSize(0, 0);
        setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    }
}

QString TFormNVXDialogVoid::HelpKey() const
{
    return m_helpKey.isEmpty() ? QString::fromLatin1(metaObject()->className()) : m_helpKey;
}

bool TFormNVXDialogVoid::FormKeyDown(QKeyEvent* event)
{
    // Ctrl or Alt combinations with F1 or F2 go on to the ordinary key handling.
    if (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier))
        return false;
    if (event->key() != Qt::Key_F1 && event->key() != Qt::Key_F2)
        return false;
    IMainServices* services = MainServices();
    // With no main window the key still counts as handled, so F1 and F2 do nothing and do not
    // reach QDialog.
    if (!services)
        return true;
    QWidget* focus = QApplication::focusWidget();
    // A focus widget outside this dialog is ignored: F1 then asks for the topic with a null
    // control, and F2 does nothing.
    if (focus && !isAncestorOf(focus))
        focus = nullptr;
    if (event->key() == Qt::Key_F1)
        services->ShowHelpTopic(HelpKey(), TFormNVXChildVoid::helpControlName(focus));
    else if (focus)
        services->ShowContextHelp(focus);
    return true;
}

// Key preview: the dialog sees F1 and F2 before the focused control does.
bool TFormNVXDialogVoid::event(QEvent* event)
{
    if (event->type() == QEvent::ShortcutOverride) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_F1 || key->key() == Qt::Key_F2) {
            event->accept();
            return true;
        }
    }
    return QDialog::event(event);
}

void TFormNVXDialogVoid::keyPressEvent(QKeyEvent* event)
{
    if (FormKeyDown(event)) {
        event->accept();
        return;
    }
    // Keys FormKeyDown leaves alone get QDialog's handling, such as Esc rejecting the dialog.
    QDialog::keyPressEvent(event);
}

void TFormNVXDialogVoid::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Later shows keep the dialog where the user left it.
    if (m_placed)
        return;
    m_placed = true;
    // The dialog's pattern panels that have no background of their own take
    // the one of the program's child windows.
    if (IMainServices* main = MainServices())
        if (TPatternHolder* pattern = main->ChildPatternHolder())
            for (QWidget* child : findChildren<QWidget*>()) // (qobject_cast cannot tell our controls apart)
                if (auto* panel = dynamic_cast<TPatternPanel*>(child); panel && !panel->PatternHolder())
                    panel->SetPatternHolder(pattern);
    // A 360 by 206 dialog on a screen whose available area is centred at (960, 520) moves to (780,
    // 417).
    if (QScreen* s = screen())
        move(s->availableGeometry().center() - QPoint(width() / 2, height() / 2));
}
