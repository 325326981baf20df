/*
 * Switches a data form between its design look and its run-time look, and makes the new controls
 * the inspector places on the form's client panel. Begin records each grid's scroll bars before
 * removing them, and End restores them from that record, so End is meant to follow a Begin on the
 * same form. Grids made between the two are recorded through AddGrid. New controls are owned by
 * the form and parented to its client panel.
 */
#include "analysis/anldesign/DataFormDesign.h"

#include "analysis/dataform/FChlDFrm.h"
#include "analysis/anldesign/DataFormKinds.h"
#include "components/pattern/PatPanel.h"
#include "datasets/DBCtrls.h"
#include "datasets/DBImage.h"
#include "datasets/DBLookupCtrls.h"
#include "datasets/EnhDBCtr.h"
#include "datasets/EnhDBGrd.h"
#include "platform/controls/StdCtrls.h"

int NextGridMultiple(int value)
{
    return (value / 4 + 1) * 4;
}

namespace {

void setLabelsTransparent(TFormNVXChildDataForm& form, bool on)
{
    for (int i = 0; i < form.ComponentCount(); ++i) {
        // Labels and DBText controls are found by kind number, and both are treated as
        // TCustomLabel.
        const int kind = DataFormKindOf(form.Components(i));
        if (kind == kKindLabel || kind == kKindDBText)
            static_cast<TCustomLabel*>(form.Components(i))->SetTransparent(on);
    }
}

TControl* makeOfKind(TFormNVXChildDataForm& form, int kind)
{
    // From kKindDBText on, the cases follow the order of DataFormKinds(), DBEdit to DBImage.
    switch (kind) {
    case kKindLabel: return new TLabel(&form);
    case kKindDBText: return new TDBText(&form);
    case kKindDBText + 1: return new TDBEdit(&form);
    case kKindDBText + 2: return new TDBMemo(&form);
    case kKindDBText + 3: return new TDBCheckBox(&form);
    case kKindDBText + 4: {
        auto* combo = new TDBComboBox(&form);
        // A new combo box is a fixed drop-down list.
        combo->SetStyle(csDropDownList);
        return combo;
    }
    case kKindDBText + 5: return new TDBLookupComboBox(&form);
    case kKindDBText + 6: return new TDBDateTimePicker(&form);
    case kKindDBText + 7: return new TDBImage(&form);
    case kKindGrid: return new TEnhDBGrid(&form);
    default: return nullptr;
    }
}

} // namespace

void TDataFormDesignLook::Begin(TFormNVXChildDataForm& form, TPatternHolder* dots)
{
    if (TPatternPanel* client = form.PanelClient()) {
        client->SetPatternHolder(dots);
        client->SetBevelOuter(bvNone);
    }
    setLabelsTransparent(form, false);
    // The record is rebuilt from the form's current grids, so a second Begin keeps no grid from an
    // earlier one.
    m_gridBars.clear();
    for (int i = 0; i < form.ComponentCount(); ++i)
        if (auto* grid = dynamic_cast<TDBGrid*>(form.Components(i)))
            AddGrid(*grid);
}

void TDataFormDesignLook::AddGrid(TDBGrid& grid)
{
    // The scroll bars are recorded before they are removed, so End can restore exactly this value.
    m_gridBars.emplace_back(&grid, grid.ScrollBars());
    grid.SetScrollBars(ssNone);
}

void TDataFormDesignLook::End(TFormNVXChildDataForm& form)
{
    if (TPatternPanel* client = form.PanelClient()) {
        client->OnPaint.clear();
        client->SetPatternHolder(form.ChildPattern());
        client->SetBevelOuter(bvRaised);
    }
    setLabelsTransparent(form, true);
    // QPointer becomes null for a grid destroyed during design, and such grids are skipped.
    for (auto& [grid, bars] : m_gridBars)
        if (grid)
            grid->SetScrollBars(bars);
    m_gridBars.clear();
}

TControl* MakeDataFormControl(TFormNVXChildDataForm& form, int kind, const QString& name)
{
    TPatternPanel* client = form.PanelClient();
    // Without a client panel nothing is created, so no control is ever left without a parent.
    TControl* control = client ? makeOfKind(form, kind) : nullptr;
    if (!control)
        return nullptr;
    control->SetName(name);
    control->SetParent(client);
    // The kind, not the class, chooses the sizing below; the static_cast holds because makeOfKind
    // always makes a TLabel for kKindLabel.
    if (kind == kKindLabel) {
        auto* label = static_cast<TLabel*>(control);
        label->SetAutoSize(false);
        label->SetTransparent(false);
        label->SetCaption(name);
        label->SetBounds(4, 4, label->Width(), 16);
    } else if (kind == kKindGrid) {
        control->SetBounds(4, 4, control->Width(), control->Height());
    } else {
        control->SetBounds(4, 4, NextGridMultiple(control->Width()), NextGridMultiple(control->Height()));
    }
    return control;
}
