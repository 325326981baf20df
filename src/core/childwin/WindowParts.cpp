/*
 * Builds the parts that stored windows share: a popup menu whose items are bound by name to the
 * window's published handlers, a toggle for check items, and a page control with one sheet per
 * table row. Every component made here, items and sheets included, is owned by the window, not by
 * the menu or page control it belongs to.
 */
#include "core/childwin/WindowParts.h"

#include "platform/controls/ComCtrls.h"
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
            // The pointer form of any_cast gives null when the stored handler has another type, so
            // a handler of the wrong signature leaves the item without a click, just as an unknown
            // name does.
            if (const auto* click = found ? std::any_cast<std::function<void(TObject*)>>(found) : nullptr)
                item->OnClick.bind(handler, *click);
        }
        menu->Items()->Add(item);
    }
    return menu;
}

bool ToggleChecked(TMenuItem* item)
{
    item->SetChecked(!item->Checked());
    return item->Checked();
}

TPageControl* MakeWindowPages(TComponent* window, TWinControl* parent,
                              std::initializer_list<std::pair<const char*, const char*>> sheets,
                              std::vector<TTabSheet*>* made)
{
    auto* pages = new TPageControl(window);
    pages->SetName(QStringLiteral("PageControl"));
    pages->SetParent(parent);
    pages->SetAlign(alClient);
    for (const auto& [name, caption] : sheets) {
        auto* sheet = new TTabSheet(window);
        sheet->SetName(QString::fromLatin1(name));
        sheet->SetPageControl(pages);
        sheet->SetCaption(QString::fromLatin1(caption));
        if (made)
            made->push_back(sheet);
    }
    if (pages->PageCount() > 0)
        pages->SetActivePage(pages->Pages(0));
    return pages;
}
