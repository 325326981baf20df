#pragma once
// Parts that stored windows build alike: popup menus from a table (each
// item named as the design names it, its click bound by handler name to the
// window's own published handler, so that the menu stores and reads back
// like any designed one), and a page control filling a parent with its
// sheets.

#include <initializer_list>
#include <utility>
#include <vector>

class TComponent;
class TMenuItem;
class TPageControl;
class TPopupMenu;
class TTabSheet;
class TWinControl;

struct TMenuEntry {
    const char* name;
    const char* caption; // "-": a separator
    bool checked;
    const char* handler; // nullptr: none
};

// A popup menu `name` owned by `window`, with the items of `entries` in
// order; a handler name the window does not publish leaves its item
// without a click.
TPopupMenu* MakeWindowPopupMenu(TComponent* window, const char* name, std::initializer_list<TMenuEntry> entries);

// A check item's click: turns its mark over and gives the new state.
bool ToggleChecked(TMenuItem* item);

// The page control "PageControl" owned by `window`, filling `parent`, with
// a sheet for each {name, caption}, the first one active; the sheets are
// given back in order.
TPageControl* MakeWindowPages(TComponent* window, TWinControl* parent,
                              std::initializer_list<std::pair<const char*, const char*>> sheets,
                              std::vector<TTabSheet*>* made = nullptr);
