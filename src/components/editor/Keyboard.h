#pragma once
// The key map of the text editor: TEditKey binds a key, or a chord of two
// keys, with their modifier states to a numbered command; TKeyboard keeps
// the bindings in order, the first match winning. Keys are Qt key codes.

#include "components/editor/EditorTypes.h"

#include <vector>

struct TEditKey {
    int key1 = 0;
    int key2 = 0; // 0 for a single key
    TEditShift shift1 = EditShift::None;
    TEditShift shift2 = EditShift::None;
    int command = 0;
};

class TKeyboard {
public:
    // The answer of LookupKey for the first key of a chord.
    static constexpr int ChordPending = 0xFFFF;

    void Add(int key, TEditShift shift, int command);
    void AddChord(int key1, TEditShift shift1, int key2, TEditShift shift2, int command);
    void Clear() { m_keys.clear(); }
    const std::vector<TEditKey>& Keys() const { return m_keys; }

    // The command of the first binding of the key (ChordPending when that
    // binding is a chord), or 0.
    int LookupKey(int key, TEditShift shift) const;
    // The command of the chord whose keys and states all match, or 0.
    int LookupChord(int key1, TEditShift shift1, int key2, TEditShift shift2) const;

    void LoadDefaultMap();

private:
    std::vector<TEditKey> m_keys;
};
