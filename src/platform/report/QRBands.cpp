/*
 * Publishes the properties and events of report bands, sub-detail bands and group bands to the
 * class registry, with their stored names and defaults, and keeps the links between bands and the
 * components around them. A band registers itself with its report through SetParentReport.
 * Controls attach to a band through their own SetParentBand, which calls addControl and
 * removeControl here. Sub-detail and group bands ask each component they refer to for a free
 * notification, and drop the reference when that component is removed.
 */
#include "platform/report/QRBands.h"

#include "platform/classlib/ClassInfo.h"
#include "platform/dbengine/DataSet.h"
#include "platform/report/QRControls.h"
#include "platform/report/QuickRep.h"

#include <algorithm>

const TEnumInfo& qrBandTypeEnumInfo()
{
    // The names follow TQRBandType's declaration order, one per value.
    static const TEnumInfo info{QStringLiteral("TQRBandType"),
                                {"rbTitle", "rbPageHeader", "rbDetail", "rbPageFooter", "rbSummary", "rbGroupHeader",
                                 "rbGroupFooter", "rbSubDetail", "rbColumnHeader", "rbOverlay", "rbChild"}};
    return info;
}

QV_DEFINE_CLASS(TQRBand, TComponent, [](auto& b) {
    b.enumeration("BandType", qrBandTypeEnumInfo(), &TQRBand::BandType, &TQRBand::SetBandType,
                  std::optional<TQRBandType>(TQRBandType::rbTitle));
    b.intIdent("Color", colorIdentMap(), &TQRBand::Color, &TQRBand::SetColor, clWhite);
    b.boolean("Enabled", &TQRBand::Enabled, &TQRBand::SetEnabled, true);
    b.boolean("ForceNewPage", &TQRBand::ForceNewPage, &TQRBand::SetForceNewPage, false);
    // Height, unlike the other published properties, is registered with no default value.
    b.integer("Height", &TQRBand::Height, &TQRBand::SetHeight, std::nullopt);
    b.event("AfterPrint", &TQRBand::AfterPrint);
    b.event("BeforePrint", &TQRBand::BeforePrint);
})

QV_DEFINE_CLASS(TQRSubDetail, TQRBand, [](auto& b) {
    b.component("DataSet", &TQRSubDetail::DataSet, &TQRSubDetail::SetDataSet);
    b.component("FooterBand", &TQRSubDetail::FooterBand, &TQRSubDetail::SetFooterBand);
    b.component("HeaderBand", &TQRSubDetail::HeaderBand, &TQRSubDetail::SetHeaderBand);
    b.component("Master", &TQRSubDetail::Master, &TQRSubDetail::SetMaster);
    b.boolean("PrintIfEmpty", &TQRSubDetail::PrintIfEmpty, &TQRSubDetail::SetPrintIfEmpty, true);
})

QV_DEFINE_CLASS(TQRGroup, TQRBand, [](auto& b) {
    b.string("Expression", &TQRGroup::Expression, &TQRGroup::SetExpression);
    b.component("FooterBand", &TQRGroup::FooterBand, &TQRGroup::SetFooterBand);
    b.component("Master", &TQRGroup::Master, &TQRGroup::SetMaster);
})

// --- Band ---

TQRBand::TQRBand(TComponent* owner) : TComponent(owner) {}

TQRBand::~TQRBand()
{
    // Iterates over a copy because each SetParentBand(nullptr) calls removeControl, which erases
    // from m_controls while the loop would still be walking it.
    for (TQRPrintable* c : std::vector<TQRPrintable*>(m_controls))
        c->SetParentBand(nullptr);
    // The report is told last, after every control has let go of this band.
    if (m_report)
        m_report->removeBand(this);
}

// Without a report a band is 0 wide.
int TQRBand::Width() const { return m_report ? m_report->BandWidth() : 0; }

void TQRBand::SetParentReport(TQuickRep* report)
{
    // Returning early keeps a repeated call from removing and re-adding the band with the same
    // report.
    if (report == m_report)
        return;
    if (m_report)
        m_report->removeBand(this);
    m_report = report;
    if (m_report)
        m_report->addBand(this);
}

// A parent that is not a TQuickRep casts to null, which detaches the band from its report.
void TQRBand::SetParentComponent(TComponent* parent) { SetParentReport(dynamic_cast<TQuickRep*>(parent)); }
TComponent* TQRBand::GetParentComponent() const { return m_report; }

void TQRBand::GetChildren(const std::function<void(TComponent*)>& proc, TComponent* root)
{
    (void)root;
    // Children are the controls in the order they were attached; root is not used.
    for (TQRPrintable* c : m_controls)
        proc(c);
}

void TQRBand::addControl(TQRPrintable* control)
{
    // Adding a control that is already attached leaves the list unchanged.
    if (std::find(m_controls.begin(), m_controls.end(), control) == m_controls.end())
        m_controls.push_back(control);
}

// Removing a control that is not in the list does nothing.
void TQRBand::removeControl(TQRPrintable* control) { std::erase(m_controls, control); }

// --- Sub-detail ---

TQRSubDetail::TQRSubDetail(TComponent* owner) : TQRBand(owner) { SetBandType(TQRBandType::rbSubDetail); }

void TQRSubDetail::SetDataSet(TDataSet* d)
{
    m_dataSet = d;
    // The free notification makes Notification run with Remove when the dataset is freed, so the
    // pointer below is cleared instead of left dangling.
    if (d)
        d->FreeNotification(this);
}

void TQRSubDetail::SetMaster(TComponent* m)
{
    m_master = m;
    if (m)
        m->FreeNotification(this);
}

void TQRSubDetail::SetHeaderBand(TQRBand* b)
{
    m_header = b;
    if (b)
        b->FreeNotification(this);
}

void TQRSubDetail::SetFooterBand(TQRBand* b)
{
    m_footer = b;
    if (b)
        b->FreeNotification(this);
}

void TQRSubDetail::Notification(TComponent* component, TOperation operation)
{
    TQRBand::Notification(component, operation);
    // Each reference is checked on its own, so a component that fills several roles is cleared
    // from all of them.
    if (operation != TOperation::Remove)
        return;
    if (component == m_dataSet)
        m_dataSet = nullptr;
    if (component == m_master)
        m_master = nullptr;
    if (component == m_header)
        m_header = nullptr;
    if (component == m_footer)
        m_footer = nullptr;
}

// --- Group ---

TQRGroup::TQRGroup(TComponent* owner) : TQRBand(owner) { SetBandType(TQRBandType::rbGroupHeader); }

void TQRGroup::SetFooterBand(TQRBand* b)
{
    m_footer = b;
    if (b)
        b->FreeNotification(this);
}

void TQRGroup::SetMaster(TComponent* m)
{
    m_master = m;
    if (m)
        m->FreeNotification(this);
}

void TQRGroup::Notification(TComponent* component, TOperation operation)
{
    TQRBand::Notification(component, operation);
    if (operation != TOperation::Remove)
        return;
    if (component == m_footer)
        m_footer = nullptr;
    if (component == m_master)
        m_master = nullptr;
}
