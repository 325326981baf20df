#include "analysis/anldesign/DataFormKinds.h"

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
    if (!isA<TLabel>(component))
        return false;
    // The caption strip's label is part of the window frame, not of the design.
    const auto* window = dynamic_cast<const TFormNVXChildVoid*>(component->Owner());
    return !window || window->LabelCap() != component;
}

} // namespace

const std::vector<TDataFormKind>& DataFormKinds()
{
    static const std::vector<TDataFormKind> kinds = {
        {QStringLiteral("Query SQL"), 2, QStringLiteral("Query"), QStringLiteral("Query"), &isA<TEnhQuery>},
        {QStringLiteral("DataSource"), 3, QStringLiteral("DataSource"), QStringLiteral("DataSource"),
         &isA<TDataSource>},
        {QStringLiteral("Label"), 4, QStringLiteral("Label"), QStringLiteral("Label"), &isFormLabel},
        {QStringLiteral("DBText"), 5, QStringLiteral("DBText"), QStringLiteral("DBText"), &isA<TDBText>},
        {QStringLiteral("DBEdit"), 6, QStringLiteral("DBEdit"), QStringLiteral("DBEdit"), &isA<TDBEdit>},
        {QStringLiteral("DBMemo"), 7, QStringLiteral("DBMemo"), QStringLiteral("DBMemo"), &isA<TDBMemo>},
        {QStringLiteral("DBCheckBox"), 8, QStringLiteral("DBCheckBox"), QStringLiteral("DBCheckBox"),
         &isA<TDBCheckBox>},
        {QStringLiteral("DBComboBox"), 9, QStringLiteral("DBComboBox"), QStringLiteral("DBComboBox"),
         &isA<TDBComboBox>},
        {QStringLiteral("DBLookupCB"), 10, QStringLiteral("DBLookupComboBox"), QStringLiteral("DBLookupComboBox"),
         &isA<TDBLookupComboBox>},
        {QStringLiteral("DBDateTime"), 11, QStringLiteral("DBDTPicker"), QStringLiteral("DBDateTimePicker"),
         &isA<TDBDateTimePicker>},
        {QStringLiteral("DBImage"), 12, QStringLiteral("DBImage"), QStringLiteral("DBImage"), &isA<TDBImage>},
        {QStringLiteral("DBGrid"), 13, QStringLiteral("DataGrid"), QStringLiteral("DBGrid"), &isA<TDBGrid>},
    };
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
