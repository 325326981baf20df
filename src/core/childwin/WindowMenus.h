#pragma once
// Popup menus of stored windows built from a table: each item named as the
// design names it, its click bound by handler name to the window's own
// published handler, so that the menu stores and reads back like any
// designed one.

#include <initializer_list>

class TComponent;
class TPopupMenu;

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
