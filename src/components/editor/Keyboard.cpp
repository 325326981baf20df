/*
 * Builds and searches the editor's key map as an ordered list of bindings. Add and AddChord append
 * entries and store only the key-modifier bits of each state; LookupKey and LookupChord mask their
 * states the same way and scan from the start, so the earliest matching binding decides. LookupKey
 * answers ChordPending for a key that opens a chord, and LookupChord then resolves both keys
 * together. LoadDefaultMap replaces the list with the default bindings, including the two-key
 * Ctrl+K, Ctrl+O and Ctrl+Q chords.
 */
#include "components/editor/Keyboard.h"

#include "components/editor/EditorCommands.h"

#include <Qt>

// A key2 of 0 marks the entry as a single key; masking with EditShift::Keys keeps other state bits
// out, so lookups, which mask alike, still match.
void TKeyboard::Add(int key, TEditShift shift, int command)
{
    m_keys.push_back(TEditKey{key, 0, shift & EditShift::Keys, EditShift::None, command});
}

void TKeyboard::AddChord(int key1, TEditShift shift1, int key2, TEditShift shift2, int command)
{
    m_keys.push_back(TEditKey{key1, key2, shift1 & EditShift::Keys, shift2 & EditShift::Keys, command});
}

// Stops at the first binding whose first key and state match, so a key that starts a chord listed
// before any single binding of it answers ChordPending, never a command; in the default map
// Ctrl+O, Ctrl+K and Ctrl+Q all begin chords.
int TKeyboard::LookupKey(int key, TEditShift shift) const
{
    shift &= EditShift::Keys;
    for (const TEditKey& k : m_keys)
        if (k.key1 == key && k.shift1 == shift)
            return k.key2 != 0 ? ChordPending : k.command;
    return 0;
}

// The key2 test skips single bindings, so a chord's second key never yields a single key's
// command.
int TKeyboard::LookupChord(int key1, TEditShift shift1, int key2, TEditShift shift2) const
{
    shift1 &= EditShift::Keys;
    shift2 &= EditShift::Keys;
    for (const TEditKey& k : m_keys)
        if (k.key2 != 0 && k.key1 == key1 && k.shift1 == shift1 && k.key2 == key2 && k.shift2 == shift2)
            return k.command;
    return 0;
}

void TKeyboard::LoadDefaultMap()
{
    using namespace EditorCommand;
    constexpr TEditShift none = EditShift::None;
    constexpr TEditShift shift = EditShift::Shift;
    constexpr TEditShift ctrl = EditShift::Ctrl;
    constexpr TEditShift ctrlShift = EditShift::Ctrl | EditShift::Shift;

    // Clearing first lets the default map be reloaded without duplicating bindings.
    m_keys.clear();
    Add(Qt::Key_Left, none, Left);
    Add(Qt::Key_Right, none, Right);
    Add(Qt::Key_Up, none, Up);
    Add(Qt::Key_Down, none, Down);
    Add(Qt::Key_Left, shift, SelLeft);
    Add(Qt::Key_Right, shift, SelRight);
    Add(Qt::Key_Up, shift, SelUp);
    Add(Qt::Key_Down, shift, SelDown);
    Add(Qt::Key_Home, none, LineStart);
    Add(Qt::Key_Home, shift, SelLineStart);
    Add(Qt::Key_Home, ctrl, TextStart);
    Add(Qt::Key_Home, ctrlShift, SelTextStart);
    Add(Qt::Key_End, none, LineEnd);
    Add(Qt::Key_End, shift, SelLineEnd);
    Add(Qt::Key_End, ctrl, TextEnd);
    Add(Qt::Key_End, ctrlShift, SelTextEnd);
    Add(Qt::Key_Left, ctrl, WordLeft);
    Add(Qt::Key_Right, ctrl, WordRight);
    Add(Qt::Key_Left, ctrlShift, SelWordLeft);
    Add(Qt::Key_Right, ctrlShift, SelWordRight);
    Add(Qt::Key_A, ctrl, SelectAll);
    Add(Qt::Key_PageUp, ctrl, ViewTop);
    Add(Qt::Key_PageDown, ctrl, ViewBottom);
    Add(Qt::Key_PageUp, none, PageUp);
    Add(Qt::Key_PageDown, none, PageDown);
    Add(Qt::Key_PageUp, shift, SelPageUp);
    Add(Qt::Key_PageDown, shift, SelPageDown);
    Add(Qt::Key_Up, ctrl, ScrollUp);
    Add(Qt::Key_Down, ctrl, ScrollDown);
    Add(Qt::Key_Insert, none, ToggleInsert);
    Add(Qt::Key_Return, none, NewLine);
    Add(Qt::Key_Backspace, none, Backspace);
    Add(Qt::Key_Delete, none, DeleteChar);
    Add(Qt::Key_Tab, none, Tab);
    Add(Qt::Key_Tab, shift, BackTab);
    Add(Qt::Key_Delete, ctrl, DeleteSelection);
    Add(Qt::Key_Insert, ctrl, Copy);
    Add(Qt::Key_Delete, shift, Cut);
    Add(Qt::Key_Insert, shift, Paste);
    Add(Qt::Key_C, ctrl, Copy);
    Add(Qt::Key_X, ctrl, Cut);
    Add(Qt::Key_V, ctrl, Paste);
    AddChord(Qt::Key_O, ctrl, Qt::Key_K, ctrl, BlockNonInclusive);
    AddChord(Qt::Key_O, ctrl, Qt::Key_I, ctrl, BlockInclusive);
    AddChord(Qt::Key_O, ctrl, Qt::Key_C, ctrl, BlockColumn);
    // Each entry becomes two chords after Ctrl+Q, the second key bare or with Ctrl, so Ctrl+Q then
    // D and Ctrl+Q then Ctrl+D both give LineEnd.
    const struct {
        int key;
        int command;
    } quick[] = {{Qt::Key_C, TextEnd},   {Qt::Key_D, LineEnd},   {Qt::Key_E, ViewTop},
                 {Qt::Key_P, Left},      {Qt::Key_R, TextStart}, {Qt::Key_S, LineStart},
                 {Qt::Key_T, ViewTop},   {Qt::Key_U, ViewBottom}, {Qt::Key_X, ViewBottom}};
    for (const auto& q : quick) {
        AddChord(Qt::Key_Q, ctrl, q.key, none, q.command);
        AddChord(Qt::Key_Q, ctrl, q.key, ctrl, q.command);
    }
    Add(Qt::Key_T, ctrl, DeleteWord);
    Add(Qt::Key_N, ctrl, NewLine);
    Add(Qt::Key_Y, ctrl, DeleteLine);
    AddChord(Qt::Key_K, ctrl, Qt::Key_T, ctrl, SelectWord);
    AddChord(Qt::Key_K, ctrl, Qt::Key_O, ctrl, UpperCase);
    AddChord(Qt::Key_K, ctrl, Qt::Key_N, ctrl, LowerCase);
    AddChord(Qt::Key_O, ctrl, Qt::Key_U, ctrl, ToggleCase);
    AddChord(Qt::Key_K, ctrl, Qt::Key_I, ctrl, BlockIndent);
    AddChord(Qt::Key_K, ctrl, Qt::Key_U, ctrl, BlockUnindent);
}
