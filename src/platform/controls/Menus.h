#pragma once
// Menus as components: TMenuItem (one entry, holding its sub-items), TMenu
// with its root item, TMainMenu (filled into a menu bar) and TPopupMenu
// (shown by controls whose PopupMenu it is). Items are written in streams
// as children of their menu or parent item, in menu order.

#include "platform/classlib/Component.h"
#include "platform/controls/ControlTypes.h"

#include <QString>
#include <memory>
#include <vector>

class QAction;
class QMenu;
class QMenuBar;
class QWidget;
class TMenu;

class TMenuItem : public TComponent {
    QV_CLASS(TMenuItem)
public:
    explicit TMenuItem(TComponent* owner = nullptr);
    ~TMenuItem() override;

    // --- Sub-items ---
    int Count() const { return int(m_items.size()); }
    TMenuItem* Items(int index) const;
    void Add(TMenuItem* item);
    void Insert(int index, TMenuItem* item);
    void Remove(TMenuItem* item);
    void Delete(int index);   // frees the item
    void Clear();             // frees every sub-item
    int IndexOf(const TMenuItem* item) const;
    TMenuItem* Parent() const { return m_parent; }
    int MenuIndex() const;
    void SetMenuIndex(int index);
    // The menu the item belongs to (through its parents), or nullptr.
    TMenu* GetParentMenu() const;
    bool IsLine() const { return m_caption == QLatin1String("-"); }

    // --- Published ---
    const QString& Caption() const { return m_caption; }
    void SetCaption(const QString& caption);
    bool Checked() const { return m_checked; }
    void SetChecked(bool on);
    bool Default() const { return m_default; }
    void SetDefault(bool on);
    bool Enabled() const { return m_enabled; }
    void SetEnabled(bool on);
    int GroupIndex() const { return m_groupIndex; }
    void SetGroupIndex(int index) { m_groupIndex = index; }
    const QString& Hint() const { return m_hint; }
    void SetHint(const QString& hint);
    int ImageIndex() const { return m_imageIndex; }
    void SetImageIndex(int index) { m_imageIndex = index; }
    bool RadioItem() const { return m_radioItem; }
    void SetRadioItem(bool on) { m_radioItem = on; }
    // The platform's shortcut code: virtual key | 0x2000 Shift | 0x4000 Ctrl | 0x8000 Alt.
    int ShortCut() const { return m_shortCut; }
    void SetShortCut(int shortCut);
    bool Visible() const { return m_visible; }
    void SetVisible(bool on);
    TNotifyEvent OnClick;

    virtual void Click();

    // The Qt action that shows this item in menus.
    QAction* action() const { return m_action.get(); }
    // Adds the visible sub-items to `menu` (sub-menus for items with items).
    void fillMenu(QMenu* menu);

    void GetChildren(const std::function<void(TComponent*)>& proc, TComponent* root) override;
    void SetParentComponent(TComponent* parent) override;
    TComponent* GetParentComponent() const override;

private:
    friend class TMenu;
    void updateAction();

    std::vector<TMenuItem*> m_items;
    TMenuItem* m_parent = nullptr;
    TMenu* m_menu = nullptr; // set on a menu's root item only
    std::unique_ptr<QAction> m_action;
    QString m_caption;
    bool m_checked = false;
    bool m_default = false;
    bool m_enabled = true;
    int m_groupIndex = 0;
    QString m_hint;
    int m_imageIndex = -1;
    bool m_radioItem = false;
    int m_shortCut = 0;
    bool m_visible = true;
};

class TMenu : public TComponent {
    QV_CLASS(TMenu)
public:
    explicit TMenu(TComponent* owner = nullptr);
    ~TMenu() override;
    // The root item: its sub-items are the menu's entries.
    TMenuItem* Items() const { return m_items.get(); }
    // The item of that name (case ignored) anywhere in the menu, or nullptr.
    TMenuItem* FindItem(const QString& name) const;

    void GetChildren(const std::function<void(TComponent*)>& proc, TComponent* root) override;

private:
    std::unique_ptr<TMenuItem> m_items;
};

class TMainMenu : public TMenu {
    QV_CLASS(TMainMenu)
public:
    using TMenu::TMenu;
    bool AutoMerge() const { return m_autoMerge; }
    void SetAutoMerge(bool on) { m_autoMerge = on; }
    // Replaces the bar's menus with the items of this menu.
    void fillMenuBar(QMenuBar* bar);

private:
    bool m_autoMerge = false;
};

enum TPopupAlignment { paLeft, paRight, paCenter };
extern const TEnumInfo kPopupAlignmentInfo;

class TPopupMenu : public TMenu {
    QV_CLASS(TPopupMenu)
public:
    explicit TPopupMenu(TComponent* owner = nullptr);
    TPopupAlignment Alignment() const { return m_alignment; }
    void SetAlignment(TPopupAlignment a) { m_alignment = a; }
    bool AutoPopup() const { return m_autoPopup; }
    void SetAutoPopup(bool on) { m_autoPopup = on; }
    TNotifyEvent OnPopup;

    // The control the menu was last opened on.
    TComponent* PopupComponent() const { return m_popupComponent; }
    void SetPopupComponent(TComponent* c);

    // Fires OnPopup, then shows the menu at a screen point (returns at once).
    virtual void Popup(int x, int y);
    // The menu as Qt shows it, built from the items now (the caller owns it).
    QMenu* buildMenu(QWidget* parent = nullptr);

protected:
    void Notification(TComponent* component, TOperation operation) override;

private:
    TPopupAlignment m_alignment = paLeft;
    bool m_autoPopup = true;
    TComponent* m_popupComponent = nullptr;
};
