/*
 * Builds a window's popup menu from a table of entries: the menu and every item are owned by the
 * window itself, and an item whose handler name the window publishes with the click signature gets
 * that handler bound under its name.
 */
#include "core/childwin/WindowMenus.h"

#include "platform/controls/Menus.h"

#include <any>
#include <functional>

TPopupMenu* MakeWindowPopupMenu(TComponent* window, const char* name, std::initializer_list<TMenuEntry> entries)
{
    auto* menu = new TPopupMenu(window);
    menu->SetName(QString::fromLatin1(name));
    for (const TMenuEntry& e : entries) {
        auto* item = new TMenuItem(window);
        item->SetName(QString::fromLatin1(e.name));
        item->SetCaption(QString::fromLatin1(e.caption));
        item->SetChecked(e.checked);
        if (e.handler) {
            const QString handler = QString::fromLatin1(e.handler);
            const std::any* found = window->findHandler(handler);
            if (const auto* click = found ? std::any_cast<std::function<void(TObject*)>>(found) : nullptr)
                item->OnClick.bind(handler, *click);
        }
        menu->Items()->Add(item);
    }
    return menu;
}
