// TDataSet itself: its published properties and events, construction and destruction, and the
// checks every part shares. Calls only closeCore (DataSetOpen.cpp); each concern has a DataSet*.cpp.
#include "platform/dbengine/DataSet.h"

#include "platform/classlib/ClassInfo.h"
#include "platform/dbengine/DataSource.h"
#include "platform/dbengine/FilterExpression.h"

#include <atomic>

namespace {
std::atomic<int> g_serial{0};

const TEnumInfo& filterOptionNames()
{
    static const TEnumInfo info{QStringLiteral("TFilterOption"),
                                {QStringLiteral("foCaseInsensitive"), QStringLiteral("foNoPartialCompare")}};
    return info;
}
} // namespace

QV_DEFINE_CLASS(TDataSet, TComponent, [](TClassBuilder<TDataSet>& b) {
    b.boolean(QStringLiteral("Active"), &TDataSet::Active, &TDataSet::SetActive, false);
    b.boolean(QStringLiteral("AutoCalcFields"), &TDataSet::AutoCalcFields, &TDataSet::SetAutoCalcFields, true);
    b.string(QStringLiteral("Filter"), &TDataSet::Filter, &TDataSet::SetFilter);
    b.boolean(QStringLiteral("Filtered"), &TDataSet::Filtered, &TDataSet::SetFiltered, false);
    b.set(QStringLiteral("FilterOptions"), filterOptionNames(), &TDataSet::FilterOptionsSet, &TDataSet::SetFilterOptionsSet, 0u);
    b.event(QStringLiteral("BeforeOpen"), &TDataSet::BeforeOpen);
    b.event(QStringLiteral("AfterOpen"), &TDataSet::AfterOpen);
    b.event(QStringLiteral("BeforeClose"), &TDataSet::BeforeClose);
    b.event(QStringLiteral("AfterClose"), &TDataSet::AfterClose);
    b.event(QStringLiteral("BeforeInsert"), &TDataSet::BeforeInsert);
    b.event(QStringLiteral("AfterInsert"), &TDataSet::AfterInsert);
    b.event(QStringLiteral("BeforeEdit"), &TDataSet::BeforeEdit);
    b.event(QStringLiteral("AfterEdit"), &TDataSet::AfterEdit);
    b.event(QStringLiteral("BeforePost"), &TDataSet::BeforePost);
    b.event(QStringLiteral("AfterPost"), &TDataSet::AfterPost);
    b.event(QStringLiteral("BeforeCancel"), &TDataSet::BeforeCancel);
    b.event(QStringLiteral("AfterCancel"), &TDataSet::AfterCancel);
    b.event(QStringLiteral("BeforeDelete"), &TDataSet::BeforeDelete);
    b.event(QStringLiteral("AfterDelete"), &TDataSet::AfterDelete);
    b.event(QStringLiteral("BeforeScroll"), &TDataSet::BeforeScroll);
    b.event(QStringLiteral("AfterScroll"), &TDataSet::AfterScroll);
    b.event(QStringLiteral("BeforeRefresh"), &TDataSet::BeforeRefresh);
    b.event(QStringLiteral("AfterRefresh"), &TDataSet::AfterRefresh);
    b.event(QStringLiteral("OnCalcFields"), &TDataSet::OnCalcFields);
    b.event(QStringLiteral("OnFilterRecord"), &TDataSet::OnFilterRecord);
    b.event(QStringLiteral("OnNewRecord"), &TDataSet::OnNewRecord);
    b.event(QStringLiteral("OnDeleteError"), &TDataSet::OnDeleteError);
    b.event(QStringLiteral("OnEditError"), &TDataSet::OnEditError);
    b.event(QStringLiteral("OnPostError"), &TDataSet::OnPostError);
})

TDataSet::TDataSet(TComponent* owner) : TComponent(owner), m_serialId(++g_serial), m_fieldDefs(this)
{
    m_overlay.setReader([this](qint64 key, std::vector<Variant>& out) { return ReadWrittenRecord(key, out); });
}

TDataSet::~TDataSet()
{
    setStateFlag(csDestroying, true);
    try {
        if (Active())
            closeCore();
    } catch (...) {
    }
    auto sources = m_dataSources;
    for (TDataSource* s : sources)
        s->SetDataSet(nullptr);
    // Fields owned elsewhere only leave the list; default fields are ours.
    auto fields = m_fields;
    fields.insert(fields.end(), m_parkedFields.begin(), m_parkedFields.end());
    fields.insert(fields.end(), m_retiredFields.begin(), m_retiredFields.end());
    for (TField* f : fields)
        f->m_dataSet = nullptr;
    m_fields.clear();
    m_parkedFields.clear();
    m_retiredFields.clear();
}

QString TDataSet::dataSetLabel() const { return Name().isEmpty() ? ClassName() : Name(); }

void TDataSet::refuseClosed() const
{
    throw EDatabaseError(QStringLiteral("%1: Cannot perform this operation on a closed dataset").arg(dataSetLabel()));
}

void TDataSet::checkInactive() const
{
    if (Active())
        throw EDatabaseError(QStringLiteral("%1: Cannot perform this operation on an open dataset").arg(dataSetLabel()));
}
