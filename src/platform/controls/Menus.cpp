/*
 * Keeps menus as trees of TMenuItem components and turns them into Qt menus on demand. Each item
 * holds its sub-items in order and a link to its parent, and owns one QAction that its setters
 * keep in step through updateAction; when the action is triggered it calls Click, which fires
 * OnClick. A TMenu owns an owner-less root item whose sub-items are the menu's entries, and only
 * that root links back to the menu. TMainMenu and TPopupMenu build menu bars and popups from the
 * tree each time. Leaf items add their own live action, while a sub-menu's caption and enabled
 * state only take effect at the next build.
 */
#include "platform/controls/Menus.h"

#include "platform/classlib/ClassInfo.h"
#include "platform/classlib/Exceptions.h"
#include "platform/controls/ControlProps.h"
#include "platform/classlib/Hint.h"

#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <algorithm>

// Names are in enum order, so each name's position is the TPopupAlignment value it stands for.
const TEnumInfo kPopupAlignmentInfo{QStringLiteral("TPopupAlignment"), {"paLeft", "paRight", "paCenter"}};

// Each call publishes a property with its getter, setter and default; the defaults equal the
// member initializers in Menus.h.
QV_DEFINE_CLASS(TMenuItem, TComponent, [](TClassBuilder<TMenuItem>& b) {
    b.string(QStringLiteral("Caption"), &TMenuItem::Caption, &TMenuItem::SetCaption);
    b.boolean(QStringLiteral("Checked"), &TMenuItem::Checked, &TMenuItem::SetChecked, false);
    b.boolean(QStringLiteral("Default"), &TMenuItem::Default, &TMenuItem::SetDefault, false);
    b.boolean(QStringLiteral("Enabled"), &TMenuItem::Enabled, &TMenuItem::SetEnabled, true);
    b.integer(QStringLiteral("GroupIndex"), &TMenuItem::GroupIndex, &TMenuItem::SetGroupIndex, 0);
    b.string(QStringLiteral("Hint"), &TMenuItem::Hint, &TMenuItem::SetHint);
    b.integer(QStringLiteral("ImageIndex"), &TMenuItem::ImageIndex, &TMenuItem::SetImageIndex, -1);
    b.boolean(QStringLiteral("RadioItem"), &TMenuItem::RadioItem, &TMenuItem::SetRadioItem, false);
    b.integer(QStringLiteral("ShortCut"), &TMenuItem::ShortCut, &TMenuItem::SetShortCut, 0);
    b.boolean(QStringLiteral("Visible"), &TMenuItem::Visible, &TMenuItem::SetVisible, true);
    b.event(QStringLiteral("OnClick"), &TMenuItem::OnClick);
})
QV_DEFINE_CLASS_NOPROPS(TMenu, TComponent)
QV_DEFINE_CLASS(TMainMenu, TMenu, [](TClassBuilder<TMainMenu>& b) {
    b.boolean(QStringLiteral("AutoMerge"), &TMainMenu::AutoMerge, &TMainMenu::SetAutoMerge, false);
})
QV_DEFINE_CLASS(TPopupMenu, TMenu, [](TClassBuilder<TPopupMenu>& b) {
    b.enumeration<TPopupAlignment>(QStringLiteral("Alignment"), kPopupAlignmentInfo, &TPopupMenu::Alignment,
                                   &TPopupMenu::SetAlignment, paLeft);
    b.boolean(QStringLiteral("AutoPopup"), &TPopupMenu::AutoPopup, &TPopupMenu::SetAutoPopup, true);
    b.event(QStringLiteral("OnPopup"), &TPopupMenu::OnPopup);
})

// ---------------------------------------------------------------- TMenuItem

TMenuItem::TMenuItem(TComponent* owner) : TComponent(owner), m_action(std::make_unique<QAction>())
{
    // A pick from a menu and the action's shortcut both end in the virtual Click, so a subclass
    // overriding Click sees either.
    QObject::connect(m_action.get(), &QAction::triggered, [this] { Click(); });
}

// csDestroying is set before owned components go. Sub-items are then freed from the back, and each
// one's destructor removes it from m_items through Remove, which is what lets the loop end. Last,
// the item leaves its own parent.
TMenuItem::~TMenuItem()
{
    setStateFlag(csDestroying, true);
    DestroyComponents();
    // Sub-items go with their item, as on the platform.
    while (!m_items.empty())
        delete m_items.back();
    if (m_parent)
        m_parent->Remove(this);
}

TMenuItem* TMenuItem::Items(int index) const
{
    // An index of -1 or of Count() throws instead of reading past the vector.
    if (index < 0 || index >= Count())
        throw EListError(QStringLiteral("Menu index out of range (%1)").arg(index));
    return m_items[std::size_t(index)];
}

void TMenuItem::Add(TMenuItem* item)
{
    Insert(Count(), item);
}

void TMenuItem::Insert(int index, TMenuItem* item)
{
    if (!item)
        return;
    // An item has at most one parent, so it must be removed before it is inserted elsewhere. The
    // loop then walks from this item up to the root, which refuses inserting an item into itself
    // or into one of its own sub-items.
    if (item->m_parent)
        throw EInvalidOperation(QStringLiteral("Menu inserted twice"));
    for (const TMenuItem* p = this; p; p = p->m_parent)
        if (p == item)
            throw EInvalidOperation(QStringLiteral("A menu item cannot hold itself"));
    // Out-of-range positions are clamped, not thrown: with three items, Insert(9, x) appends at 3
    // and Insert(-1, x) puts x first.
    index = std::clamp(index, 0, Count());
    m_items.insert(m_items.begin() + index, item);
    item->m_parent = this;
}

void TMenuItem::Remove(TMenuItem* item)
{
    // An item that is not here is ignored; removing never frees the item.
    auto it = std::find(m_items.begin(), m_items.end(), item);
    if (it == m_items.end())
        return;
    m_items.erase(it);
    item->m_parent = nullptr;
}

void TMenuItem::Delete(int index)
{
    // Freeing the item unlinks it through its destructor, so the list shrinks by one.
    delete Items(index);
}

void TMenuItem::Clear()
{
    while (!m_items.empty())
        delete m_items.back();
}

int TMenuItem::IndexOf(const TMenuItem* item) const
{
    auto it = std::find(m_items.begin(), m_items.end(), item);
    return it == m_items.end() ? -1 : int(it - m_items.begin());
}

int TMenuItem::MenuIndex() const
{
    return m_parent ? m_parent->IndexOf(this) : -1;
}

// The index counts positions after the item has been taken out: in a, b, c, a.SetMenuIndex(2)
// gives b, c, a. A detached item stays as it is.
void TMenuItem::SetMenuIndex(int index)
{
    if (!m_parent)
        return;
    TMenuItem* parent = m_parent;
    parent->Remove(this);
    parent->Insert(index, this);
}

// Only a menu's root item has m_menu set, so a tree whose topmost item is not such a root yields
// nullptr.
TMenu* TMenuItem::GetParentMenu() const
{
    const TMenuItem* item = this;
    while (item->m_parent)
        item = item->m_parent;
    return item->m_menu;
}

void TMenuItem::SetCaption(const QString& caption)
{
    m_caption = caption;
    updateAction();
}

void TMenuItem::SetChecked(bool on)
{
    // An unchanged value returns early, which also ends the recursion below, since siblings that
    // are already unchecked return at once. While loading, radio groups are left as streamed, so
    // an item read later can't uncheck one read earlier.
    if (on == m_checked)
        return;
    m_checked = on;
    // A checked radio item unchecks the others of its group.
    if (on && m_radioItem && m_parent && !isLoading())
        for (TMenuItem* other : m_parent->m_items)
            if (other != this && other->m_radioItem && other->m_groupIndex == m_groupIndex)
                other->SetChecked(false);
    updateAction();
}

void TMenuItem::SetDefault(bool on)
{
    m_default = on;
    updateAction();
}

void TMenuItem::SetEnabled(bool on)
{
    m_enabled = on;
    updateAction();
}

void TMenuItem::SetHint(const QString& hint)
{
    m_hint = hint;
    updateAction();
}

void TMenuItem::SetShortCut(int shortCut)
{
    m_shortCut = shortCut;
    updateAction();
}

void TMenuItem::SetVisible(bool on)
{
    m_visible = on;
    updateAction();
}

namespace {
// Qt key of a platform virtual-key code, 0 when unknown.
int qtKeyOf(int vk)
{
    // Letters and digits use the same codes as Qt keys. From 0x70 on is the run of function keys:
    // 0x70 gives F1 and 0x87 gives F24.
    if ((vk >= 'A' && vk <= 'Z') || (vk >= '0' && vk <= '9'))
        return vk;
    if (vk >= 0x70 && vk <= 0x87)
        return Qt::Key_F1 + (vk - 0x70);
    switch (vk) {
    case 0x08: return Qt::Key_Backspace;
    case 0x09: return Qt::Key_Tab;
    case 0x0D: return Qt::Key_Return;
    case 0x1B: return Qt::Key_Escape;
    case 0x20: return Qt::Key_Space;
    case 0x21: return Qt::Key_PageUp;
    case 0x22: return Qt::Key_PageDown;
    case 0x23: return Qt::Key_End;
    case 0x24: return Qt::Key_Home;
    case 0x25: return Qt::Key_Left;
    case 0x26: return Qt::Key_Up;
    case 0x27: return Qt::Key_Right;
    case 0x28: return Qt::Key_Down;
    case 0x2D: return Qt::Key_Insert;
    case 0x2E: return Qt::Key_Delete;
    default: return 0;
    }
}
} // namespace

// Every action property is rewritten from the fields on each setter call, so the order in which
// setters run doesn't change the result.
void TMenuItem::updateAction()
{
    m_action->setText(m_caption);
    m_action->setSeparator(IsLine());
    m_action->setCheckable(m_checked || m_radioItem);
    m_action->setChecked(m_checked);
    m_action->setEnabled(m_enabled);
    m_action->setVisible(m_visible);
    ApplyHint(m_action.get(), m_hint, TEmptyShortHint::NoToolTip);
    QFont f = m_action->font();
    f.setBold(m_default);
    m_action->setFont(f);
    // The low byte of ShortCut is the virtual key and the upper bits are the modifiers: 0x4041
    // gives 'A' with Ctrl, so Ctrl+A. A key that qtKeyOf doesn't know clears the shortcut,
    // whatever the modifiers.
    const int key = qtKeyOf(m_shortCut & 0xFF);
    if (key == 0) {
        m_action->setShortcut(QKeySequence());
    } else {
        int mods = 0;
        if (m_shortCut & 0x2000)
            mods |= Qt::SHIFT;
        if (m_shortCut & 0x4000)
            mods |= Qt::CTRL;
        if (m_shortCut & 0x8000)
            mods |= Qt::ALT;
        m_action->setShortcut(QKeySequence(key | mods));
    }
}

void TMenuItem::Click()
{
    OnClick(this);
}

// Invisible items are left out rather than hidden. An item with sub-items becomes a sub-menu built
// from its caption and enabled state, without its own action, and opening that sub-menu fires the
// item's Click. Leaves add the item's own action, which the item keeps owning.
void TMenuItem::fillMenu(QMenu* menu)
{
    for (TMenuItem* item : m_items) {
        if (!item->m_visible)
            continue;
        if (item->IsLine()) {
            menu->addSeparator();
        } else if (item->Count() > 0) {
            QMenu* sub = menu->addMenu(item->m_caption);
            sub->setEnabled(item->m_enabled);
            item->fillMenu(sub);
            QObject::connect(sub, &QMenu::aboutToShow, sub, [item] { item->Click(); });
        } else {
            menu->addAction(item->m_action.get());
        }
    }
}

void TMenuItem::GetChildren(const std::function<void(TComponent*)>& proc, TComponent* root)
{
    // Only direct sub-items whose owner is root are reported, in menu order.
    for (TMenuItem* item : m_items)
        if (item->Owner() == root)
            proc(item);
}

void TMenuItem::SetParentComponent(TComponent* parent)
{
    // The item detaches first, then joins the menu's root item when the parent is a menu, or the
    // item when the parent is an item; any other parent leaves it detached.
    if (m_parent)
        m_parent->Remove(this);
    if (auto* menu = dynamic_cast<TMenu*>(parent))
        menu->Items()->Add(this);
    else if (auto* item = dynamic_cast<TMenuItem*>(parent))
        item->Add(this);
}

TComponent* TMenuItem::GetParentComponent() const
{
    // Items directly under a root report the menu itself, so they count as children of the menu
    // rather than of its hidden root. The root has no parent and reports nullptr.
    if (m_parent && m_parent->m_menu)
        return m_parent->m_menu;
    return m_parent;
}

// ---------------------------------------------------------------- TMenu

TMenu::TMenu(TComponent* owner) : TComponent(owner), m_items(std::make_unique<TMenuItem>())
{
    // The root item has no owner and is the only item with m_menu set; GetParentMenu and
    // GetParentComponent read it.
    m_items->m_menu = this;
}

TMenu::~TMenu()
{
    // Owned components go first, with csDestroying set. The root goes last and takes with it any
    // sub-items still linked.
    setStateFlag(csDestroying, true);
    DestroyComponents();
    m_items.reset();
}

TMenuItem* TMenu::FindItem(const QString& name) const
{
    // Searches depth-first in menu order, checking an item before its sub-items, so the first
    // match in that order wins. std::function lets the lambda call itself.
    std::function<TMenuItem*(TMenuItem*)> find = [&](TMenuItem* parent) -> TMenuItem* {
        for (int i = 0; i < parent->Count(); ++i) {
            TMenuItem* item = parent->Items(i);
            if (item->Name().compare(name, Qt::CaseInsensitive) == 0)
                return item;
            if (TMenuItem* found = find(item))
                return found;
        }
        return nullptr;
    };
    return find(m_items.get());
}

void TMenu::GetChildren(const std::function<void(TComponent*)>& proc, TComponent* root)
{
    m_items->GetChildren(proc, root);
}

void TMainMenu::fillMenuBar(QMenuBar* bar)
{
    bar->clear();
    // Top-level items without sub-items go on the bar as their own actions. The others become bar
    // menus, and opening one fires that item's Click.
    for (int i = 0; i < Items()->Count(); ++i) {
        TMenuItem* item = Items()->Items(i);
        if (!item->Visible())
            continue;
        if (item->Count() == 0) {
            bar->addAction(item->action());
            continue;
        }
        QMenu* menu = bar->addMenu(item->Caption());
        menu->setEnabled(item->Enabled());
        item->fillMenu(menu);
        QObject::connect(menu, &QMenu::aboutToShow, menu, [item] { item->Click(); });
    }
}

// ---------------------------------------------------------------- TPopupMenu

TPopupMenu::TPopupMenu(TComponent* owner) : TMenu(owner) {}

QMenu* TPopupMenu::buildMenu(QWidget* parent)
{
    // A new menu is built from the items on each call; with no parent, only the caller frees it.
    auto* menu = new QMenu(parent);
    Items()->fillMenu(menu);
    return menu;
}

void TPopupMenu::Popup(int x, int y)
{
    // OnPopup runs before the menu is built, so handlers can change items and see the changes in
    // this popup. The menu frees itself on closing. Alignment shifts x by the menu's width: at x
    // 300 with a 120-pixel menu, paRight opens at 180 so the right edge meets x, and paCenter
    // opens at 240.
    OnPopup(this);
    QMenu* menu = buildMenu();
    menu->setAttribute(Qt::WA_DeleteOnClose);
    QPoint at(x, y);
    if (m_alignment != paLeft) {
        const int w = menu->sizeHint().width();
        at.rx() -= m_alignment == paRight ? w : w / 2;
    }
    menu->popup(at);
}

void TPopupMenu::SetPopupComponent(TComponent* c)
{
    setReference(m_popupComponent, c);
}

void TPopupMenu::Notification(TComponent* component, TOperation operation)
{
    TMenu::Notification(component, operation);
    // The reference is cleared when that component is removed, so PopupComponent doesn't keep
    // pointing at it.
    if (operation == TOperation::Remove && component == m_popupComponent)
        m_popupComponent = nullptr;
}
