/*
 * Lists the component kinds a data form design knows, in a fixed order whose index is the kind
 * number used elsewhere. Each entry holds a group name, an image number, prefixes for new and
 * pasted names, a test that accepts components, and the class info. DataFormKindOf returns the
 * index of the first entry whose test accepts a component, and the paste kinds list the same
 * classes in the same order.
 */
#include "analysis/anldesign/DataFormKinds.h"

#include "analysis/anldesign/ComponentClipboard.h"

#include "core/childwin/FChlVoid.h"
#include "datasets/DBCtrls.h"
#include "datasets/DBGrids.h"
#include "datasets/DBImage.h"
#include "datasets/DBLookupCtrls.h"
#include "datasets/EnhDBCtr.h"
#include "datasets/EnhQuery.h"
#include "platform/controls/StdCtrls.h"
#include "platform/dbengine/DataSource.h"

namespace {

template <class T>
bool isA(const TComponent* component)
{
    return dynamic_cast<const T*>(component) != nullptr;
}

bool isFormLabel(const TComponent* component)
{
    // Any label other than the owning window's caption label counts, and so does a label whose
    // owner is not such a window.
    if (!isA<TLabel>(component))
        return false;
    // The caption strip's label is part of the window frame, not of the design.
    const auto* window = dynamic_cast<const TFormNVXChildVoid*>(component->Owner());
    return !window || window->LabelCap() != component;
}

template <class T>
TDataFormKind kindOf(const char* group, int image, const char* newPrefix, const char* pastePrefix,
                     bool (*accepts)(const TComponent*) = &isA<T>)
{
    // Every kind except Label uses the plain class test.
    return {QString::fromLatin1(group), image, QString::fromLatin1(newPrefix), QString::fromLatin1(pastePrefix),
            accepts, &T::staticClassInfo};
}

} // namespace

const std::vector<TDataFormKind>& DataFormKinds()
{
    // Built once on first use. The order sets the kind numbers, so inserting an entry shifts every
    // kind after it.
    static const std::vector<TDataFormKind> kinds = {
        kindOf<TEnhQuery>("Query SQL", 2, "Query", "Query"),
        kindOf<TDataSource>("DataSource", 3, "DataSource", "DataSource"),
        kindOf<TLabel>("Label", 4, "Label", "Label", &isFormLabel),
        kindOf<TDBText>("DBText", 5, "DBText", "DBText"),
        kindOf<TDBEdit>("DBEdit", 6, "DBEdit", "DBEdit"),
        kindOf<TDBMemo>("DBMemo", 7, "DBMemo", "DBMemo"),
        kindOf<TDBCheckBox>("DBCheckBox", 8, "DBCheckBox", "DBCheckBox"),
        kindOf<TDBComboBox>("DBComboBox", 9, "DBComboBox", "DBComboBox"),
        kindOf<TDBLookupComboBox>("DBLookupCB", 10, "DBLookupComboBox", "DBLookupComboBox"),
        kindOf<TDBDateTimePicker>("DBDateTime", 11, "DBDTPicker", "DBDateTimePicker"),
        kindOf<TDBImage>("DBImage", 12, "DBImage", "DBImage"),
        kindOf<TDBGrid>("DBGrid", 13, "DataGrid", "DBGrid"),
    };
    return kinds;
}

const TPasteKinds& DataFormPasteKinds()
{
    static const TPasteKinds kinds = [] {
        TPasteKinds k{QStringLiteral("a data form"), {}};
        for (const TDataFormKind& kind : DataFormKinds())
            k.classes.push_back(&kind.classInfo());
        return k;
    }();
    return kinds;
}

int DataFormKindOf(const TComponent* component)
{
    if (!component)
        return -1;
    const auto& kinds = DataFormKinds();
    for (int i = 0; i < int(kinds.size()); ++i)
        if (kinds[i].accepts(component))
            return i;
    return -1;
}
