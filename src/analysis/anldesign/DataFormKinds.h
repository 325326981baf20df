#pragma once
// The kinds of component a data form holds, as its inspector groups them:
// the group node's text, the image of a component's node, the name prefix
// of a new one and of a pasted one. The caption strip's label is the
// window's own and belongs to no group.

#include <QString>
#include <vector>

class TClassInfo;
class TComponent;
struct TPasteKinds;

struct TDataFormKind {
    QString group;
    int image = 0;
    QString newPrefix;
    QString pastePrefix;
    // Whether `component` is of this kind.
    bool (*accepts)(const TComponent* component) = nullptr;
    // The class a component of this kind is (or derives from).
    const TClassInfo& (*classInfo)() = nullptr;
};

// Images of the tree's fixed nodes.
inline constexpr int kDataFormRootImage = 0;
inline constexpr int kDataFormGroupImage = 1;

// The twelve kinds in the tree's order: "Query SQL", "DataSource", "Label",
// "DBText", "DBEdit", "DBMemo", "DBCheckBox", "DBComboBox", "DBLookupCB",
// "DBDateTime", "DBImage", "DBGrid".
const std::vector<TDataFormKind>& DataFormKinds();

// The index of `component`'s kind in DataFormKinds(), or -1 (the form's
// caption label, panels, the navigator ...). A grid is any data grid.
int DataFormKindOf(const TComponent* component);

// What a paste into a data form may create: a component of the twelve kinds.
const TPasteKinds& DataFormPasteKinds();

// Indexes of the kinds the inspector treats apart.
inline constexpr int kKindQuery = 0;
inline constexpr int kKindDataSource = 1;
inline constexpr int kKindLabel = 2;
inline constexpr int kKindDBText = 3;
inline constexpr int kKindGrid = 11;

// Whether a kind is one of the eight data controls that the "DBCtrls"
// page edits (DBText to DBImage).
inline bool IsDataControlKind(int kind) { return kind >= kKindDBText && kind < kKindGrid; }
