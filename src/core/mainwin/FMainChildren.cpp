// The main window's child windows: their order, attaching, closing, the
// Windows menu, the broadcast, and the help services.
#include "core/mainwin/FMain.h"
#include "core/mainwin/PlugInMan.h"

#include "core/MessRes.h"
#include "core/Stringhl.h"
#include "components/trees/ImgList.h"
#include "core/childwin/FChlVoid.h"
#include "core/mainwin/MdiClient.h"
#include "core/project/NVXPrj.h"
#include "platform/classlib/Exceptions.h"
#include "platform/classlib/UiService.h"
#include "platform/classlib/Variant.h"
#include "platform/os/HelpViewer.h"

#include <QAction>
#include <QBuffer>
#include <QFileInfo>
#include <QMdiSubWindow>
#include <QMdiArea>
#include <QMenu>
#include <QStyle>

namespace {
// Topic file, relative to the help folder, that ShowContextHelp passes to the text popup along
// with the numeric context id.
const QString kContextTopicFile = QStringLiteral("Headers\\TxtTopic.txt");

// Returns the QMdiSubWindow that wraps the child when there is one, otherwise the child itself, so
// that show() acts on the widget actually placed in the area.
QWidget* windowFrame(TFormNVXChildVoid* child)
{
    return child->mdiSubWindow() ? static_cast<QWidget*>(child->mdiSubWindow()) : child;
}

// New windows are centred: one opened over another of the same size (a
// detail window over its master) would hide it exactly. It steps down and
// right, as a cascade does, while it stays inside the client area.
void stepOffOtherWindows(QMdiSubWindow* frame)
{
    QMdiArea* area = frame->mdiArea();
    // A frame outside any area has no client to step within, and a maximized frame fills the area,
    // so neither is moved.
    if (!area || frame->isMaximized())
        return;
    // Each step is the title-bar height, at least 16 pixels, so the title bar of the window
    // underneath stays visible; a 22-pixel title bar gives steps of 22, a 10-pixel one gives 16.
    const int step = qMax(frame->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, frame), 16);
    const QRect client = area->viewport()->rect();
    // Only an exact match of top-left corners counts as taken; partial overlaps with other windows
    // are ignored.
    auto taken = [&](const QPoint& at) {
        for (QMdiSubWindow* other : area->subWindowList())
            if (other != frame && other->isVisible() && !other->isMaximized() && other->pos() == at)
                return true;
        return false;
    };
    QPoint at = frame->pos();
    // At most 32 steps. The loop stops at the first free corner, or when the next step would push
    // the frame past the viewport, leaving it at the last position that fitted. Example: frame at
    // (100,80), step 22, another window at (100,80), so it moves to (122,102) if that is free and
    // fits.
    for (int i = 0; i < 32 && taken(at); ++i) {
        const QPoint next = at + QPoint(step, step);
        if (!client.contains(QRect(next, frame->size())))
            break;
        at = next;
    }
    frame->move(at);
}
} // namespace

// Most recently activated first, because childActivated prepends; destroyed windows (null
// QPointer) and windows already closing are skipped.
QList<TFormNVXChildVoid*> TFormNorvexMain::MDIChildren() const
{
    QList<TFormNVXChildVoid*> list;
    for (const QPointer<TFormNVXChildVoid>& child : m_windowOrder)
        if (child && !child->Closing)
            list << child.data();
    // Windows that entered the area without being attached follow, newest first.
    const QList<QMdiSubWindow*> subs = m_mdi->subWindowList(QMdiArea::CreationOrder);
    // Reverse creation order puts the newest first; the contains check keeps windows already taken
    // from m_windowOrder from appearing twice.
    for (auto it = subs.crbegin(); it != subs.crend(); ++it)
        if (auto* child = dynamic_cast<TFormNVXChildVoid*>((*it)->widget()))
            if (!child->Closing && !list.contains(child))
                list << child;
    return list;
}

TFormNVXChildVoid* TFormNorvexMain::ActiveMDIChild() const
{
    QMdiSubWindow* sub = m_mdi->currentSubWindow();
    auto* child = sub ? dynamic_cast<TFormNVXChildVoid*>(sub->widget()) : nullptr;
    // Null when no sub-window is current, when its widget is not a TFormNVXChildVoid, or when that
    // window is closing.
    return child && !child->Closing ? child : nullptr;
}

void TFormNorvexMain::childActivated(TFormNVXChildVoid* window)
{
    // Removing before prepending keeps each window in the order once, at the front.
    m_windowOrder.removeAll(QPointer<TFormNVXChildVoid>(window));
    m_windowOrder.prepend(window);
}

void TFormNorvexMain::AttachChild(TFormNVXChildVoid* window, QWidget* opener)
{
    // The callbacks are set before Show, so the window's close notification reaches ChildClosed
    // and its help requests reach this window.
    window->SetChildPattern(m_patternChild);
    window->OnCloseNotify = [this](TObject* sender) {
        if (auto* child = dynamic_cast<TFormNVXChildVoid*>(sender))
            ChildClosed(child);
    };
    window->OnHelpTopic = [this](QString key, QString anchor) { ShowHelpTopic(key, anchor); };
    window->OnContextHelp = [this](QWidget* control) { ShowContextHelp(control); };
    window->SetOpener(opener ? opener : this);
    // Entered in the order before Show, so the new window is already first in MDIChildren.
    childActivated(window);
    window->Show();
    if (QMdiSubWindow* frame = window->mdiSubWindow())
        stepOffOtherWindows(frame);
}

// Walks from the least recently activated window; the first window that refuses stops the walk,
// returning false and leaving the rest unsettled.
bool TFormNorvexMain::SettleChildren()
{
    const QList<TFormNVXChildVoid*> children = MDIChildren();
    for (auto it = children.crbegin(); it != children.crend(); ++it)
        if (!(*it)->SettlePendingEdits())
            return false;
    return true;
}

bool TFormNorvexMain::CloseAllChildren()
{
    // Settled first, so that no window is left open among closed ones.
    if (!SettleChildren())
        return false;
    // While ClosingAll is set, ChildClosed sends no CLOSE broadcast for each window. Plug-in forms
    // are closed and auto-unload stopped before any child closes.
    ClosingAll = true;
    m_plugInMan->CloseAllForms();
    m_plugInMan->StopAutoUnload();
    const QList<TFormNVXChildVoid*> children = MDIChildren();
    for (auto it = children.crbegin(); it != children.crend(); ++it)
        (*it)->Close();
    ClosingAll = false;
    // True only if no child is left, since a window may decline to close.
    return MDIChildren().isEmpty();
}

void TFormNorvexMain::ChildClosed(TFormNVXChildVoid* window)
{
    // Without a project, or without an object for this window, there is no save prompt and no
    // object to unlink.
    TNorvexObject* object = m_project ? m_project->ObjectOfWindow(window) : nullptr;
    // The save prompt appears only for a modified window with an object when definitions may be
    // stored. A failed store is reported and closing continues.
    if (window->Modified && object && MayStoreChildDefinitions()
        && UiService().confirm(window->Caption() + Msg::HasBeenModified + QStringLiteral("\n\r") + Msg::SaveTheModify,
                               TConfirmButtons::YesNo)
               == TConfirmResult::Yes) {
        try {
            StoreChildDefinition(window, object);
        } catch (const Exception& e) {
            ShowError(Msg::UnableToModifyObject + QStringLiteral(": ") + e.message());
        }
    }
    if (!ClosingAll)
        BroadcastNotify(window, QStringLiteral("CLOSE"), Variant::Null());
    if (object)
        object->Window = nullptr;
    RemoveWindowMenuItem(window);
    m_windowOrder.removeAll(QPointer<TFormNVXChildVoid>(window));
}

// Save and restore are enabled for dataset and custom windows, while the Module items from index 3
// on are enabled only for dataset windows. With a custom window active, the first two are on and
// the rest are off.
void TFormNorvexMain::ActiveFormChanged()
{
    TFormNVXChildVoid* active = ActiveMDIChild();
    const bool dataSetWindow = active && active->IsKindOf(QStringLiteral("TFormNVXChildDataSet"));
    const bool module = active && active->IsKindOf(QStringLiteral("TFormNVXChildCustom"));
    Item(QStringLiteral("ItemModSalvaImp"))->setEnabled(dataSetWindow || module);
    Item(QStringLiteral("ItemModRipristina"))->setEnabled(dataSetWindow || module);
    const QList<QAction*> items = Menu(QStringLiteral("ItemModule"))->actions();
    for (int i = 3; i < items.size(); ++i) // from ItemModShowRec on, separators included
        items[i]->setEnabled(dataSetWindow);
}

void TFormNorvexMain::AddWindowMenuItem(TFormNVXChildVoid* window)
{
    auto* item = new QAction(window->Caption(), m_windows);
    // The window pointer stored as data is how RemoveWindowMenuItem and WindowMenuItemClick find
    // the window again.
    item->setData(QVariant::fromValue(static_cast<QObject*>(window)));
    // An icon is set only when KindCode is a valid image index.
    if (window->KindCode >= 0 && window->KindCode < m_treeImages->Count())
        item->setIcon(QIcon(QPixmap::fromImage(m_treeImages->GetImage(window->KindCode))));
    connect(item, &QAction::triggered, this, [this, item] { WindowMenuItemClick(item); });
    m_windows->addAction(item);
}

void TFormNorvexMain::RemoveWindowMenuItem(TFormNVXChildVoid* window)
{
    const QList<QAction*> items = m_windows->actions();
    // Searches from the end down to index 5, so the first five actions are never touched; only the
    // last matching entry is deleted.
    for (int i = int(items.size()) - 1; i >= 5; --i)
        if (items[i]->data().value<QObject*>() == static_cast<QObject*>(window)) {
            delete items[i];
            return;
        }
}

void TFormNorvexMain::WindowMenuItemClick(QAction* item)
{
    auto* window = dynamic_cast<TFormNVXChildVoid*>(item->data().value<QObject*>());
    if (!window)
        return;
    // A minimized window is restored before its frame is shown and made active.
    if (window->WindowState() == wsMinimized)
        window->SetWindowState(wsNormal);
    QWidget* frame = windowFrame(window);
    frame->show();
    if (QMdiSubWindow* sub = window->mdiSubWindow())
        m_mdi->setActiveSubWindow(sub);
}

// Divides the viewport into equal strips in MDIChildren order. Integer division spreads the
// remainder: height 100 and three windows give tops 0, 33 and 66 and heights 33, 33 and 34.
// Horizontal stacks full-width rows.
void TFormNorvexMain::tileChildren(Qt::Orientation orientation)
{
    QList<QMdiSubWindow*> frames;
    for (TFormNVXChildVoid* child : MDIChildren())
        if (QMdiSubWindow* sub = child->mdiSubWindow(); sub && sub->isVisible() && !sub->isMinimized())
            frames << sub;
    if (frames.isEmpty())
        return;
    const QRect area = m_mdi->viewport()->rect();
    const int n = int(frames.size());
    for (int i = 0; i < n; ++i) {
        if (orientation == Qt::Horizontal) {
            const int top = area.height() * i / n, bottom = area.height() * (i + 1) / n;
            frames[i]->setGeometry(0, top, area.width(), bottom - top);
        } else {
            const int left = area.width() * i / n, right = area.width() * (i + 1) / n;
            frames[i]->setGeometry(left, 0, right - left, area.height());
        }
    }
}

// Counts windows whose class name matches exactly and returns the count as text, "0" if there are
// none.
QString TFormNorvexMain::ChildCountText(const QString& className) const
{
    int count = 0;
    for (TFormNVXChildVoid* child : MDIChildren())
        if (child->ClassName() == className)
            ++count;
    return QString::number(count);
}

// ---------------------------------------------------------------- services

void TFormNorvexMain::BroadcastNotify(TComponent* sender, const QString& action, const Variant& parms)
{
    // Children are notified in MDIChildren order. The plug-in manager is notified last, outside
    // the try, so an exception it throws reaches the caller.
    for (TFormNVXChildVoid* child : MDIChildren())
        try {
            child->AppNotify(sender, action, parms);
        } catch (...) {
            // A window that fails to follow a broadcast does not stop the others.
        }
    m_plugInMan->Notify(sender, action, parms);
}

// Rewinds the stream and copies all of its bytes into the object's Layout. Nothing happens when
// the window has no object, and the stream must be readable and seekable.
void TFormNorvexMain::StoreChildLayout(TFormNVXChildVoid* window, QIODevice& stream)
{
    TNorvexObject* object = m_project ? m_project->ObjectOfWindow(window) : nullptr;
    if (!object)
        return;
    stream.seek(0);
    object->Layout = stream.readAll();
}

void TFormNorvexMain::ShowHelpTopic(const QString& key, const QString& anchor)
{
    // Help is shown only when HelpFileName is a directory and the key maps to a non-empty page in
    // the topics list.
    if (!QFileInfo(HelpFileName).isDir())
        return;
    const QString page = m_shHelpTopics->Strings()->Values(key);
    if (page.isEmpty())
        return;
    THelpViewer::instance().ShowTopic(HelpFileName, page, anchor);
}

void TFormNorvexMain::ShowContextHelp(QWidget* control)
{
    if (!control || !QFileInfo(HelpFileName).isDir())
        return;
    bool ok = false;
    // The context id is looked up by the control's help name; a value that is not a number, or is
    // negative, shows no popup.
    const int number =
        m_shContextId->Strings()->Values(TFormNVXChildVoid::helpControlName(control)).toInt(&ok);
    if (!ok || number < 0)
        return;
    // The popup is placed at the control's centre, in global screen coordinates.
    const QPoint centre = control->mapToGlobal(control->rect().center());
    THelpViewer::instance().ShowTextPopup(HelpFileName, kContextTopicFile, number, centre);
}
