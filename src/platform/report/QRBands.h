#pragma once
// Bands of a report: a horizontal strip that prints its controls, once per
// page (page header and footer, column header), once per report (title,
// summary), once per record (detail), on a change of key (group header),
// or for each record of a detail dataset (sub-detail). A band's
// before-print event may veto it.

#include "platform/classlib/Colors.h"
#include "platform/classlib/Component.h"
#include "platform/classlib/Event.h"

#include <QString>
#include <vector>

class TDataSet;
struct TEnumInfo;
class TQRPrintable;
class TQuickRep;

enum class TQRBandType {
    rbTitle, rbPageHeader, rbDetail, rbPageFooter, rbSummary, rbGroupHeader, rbGroupFooter, rbSubDetail,
    rbColumnHeader, rbOverlay, rbChild
};

class TQRBand : public TComponent {
    QV_CLASS(TQRBand)
public:
    explicit TQRBand(TComponent* owner = nullptr);
    ~TQRBand() override;

    TQRBandType BandType() const { return m_bandType; }
    void SetBandType(TQRBandType t) { m_bandType = t; }
    // Report pixels.
    int Height() const { return m_height; }
    void SetHeight(int h) { m_height = qMax(0, h); }
    bool Enabled() const { return m_enabled; }
    void SetEnabled(bool v) { m_enabled = v; }
    // Starts a new page before printing (unless the page holds nothing yet).
    bool ForceNewPage() const { return m_forceNewPage; }
    void SetForceNewPage(bool v) { m_forceNewPage = v; }
    TColor Color() const { return m_color; }
    void SetColor(TColor c) { m_color = c; }
    // The width bands have on the report's page (report pixels).
    int Width() const;

    // Sender and whether to print (true on entry).
    TEvent<TQRBand*, bool&> BeforePrint;
    TEvent<TQRBand*, bool> AfterPrint;

    TQuickRep* ParentReport() const { return m_report; }
    void SetParentReport(TQuickRep* report);
    void SetParentComponent(TComponent* parent) override;
    TComponent* GetParentComponent() const override;
    void GetChildren(const std::function<void(TComponent*)>& proc, TComponent* root) override;

    const std::vector<TQRPrintable*>& Controls() const { return m_controls; }
    void addControl(TQRPrintable* control);
    void removeControl(TQRPrintable* control);

private:
    TQRBandType m_bandType = TQRBandType::rbTitle;
    int m_height = 40;
    bool m_enabled = true;
    bool m_forceNewPage = false;
    TColor m_color = clWhite;
    TQuickRep* m_report = nullptr;
    std::vector<TQRPrintable*> m_controls;
};

// A band printed for every record of its own dataset, after each record of
// its master (the report or another sub-detail), with a header and a
// footer band printed around those records.
class TQRSubDetail : public TQRBand {
    QV_CLASS(TQRSubDetail)
public:
    explicit TQRSubDetail(TComponent* owner = nullptr);
    TDataSet* DataSet() const { return m_dataSet; }
    void SetDataSet(TDataSet* d);
    TComponent* Master() const { return m_master; }
    void SetMaster(TComponent* m);
    TQRBand* HeaderBand() const { return m_header; }
    void SetHeaderBand(TQRBand* b);
    TQRBand* FooterBand() const { return m_footer; }
    void SetFooterBand(TQRBand* b);
    // Header and footer print also when the dataset has no records.
    bool PrintIfEmpty() const { return m_printIfEmpty; }
    void SetPrintIfEmpty(bool v) { m_printIfEmpty = v; }
    void Notification(TComponent* component, TOperation operation) override;

private:
    TDataSet* m_dataSet = nullptr;
    TComponent* m_master = nullptr;
    TQRBand* m_header = nullptr;
    TQRBand* m_footer = nullptr;
    bool m_printIfEmpty = true;
};

// A group header: printed before the first record and whenever the value
// of its expression (field names separated by ";") changes; its footer
// band closes the group.
class TQRGroup : public TQRBand {
    QV_CLASS(TQRGroup)
public:
    explicit TQRGroup(TComponent* owner = nullptr);
    const QString& Expression() const { return m_expression; }
    void SetExpression(const QString& e) { m_expression = e; }
    TQRBand* FooterBand() const { return m_footer; }
    void SetFooterBand(TQRBand* b);
    // The report or the sub-detail whose records it groups (none: the report).
    TComponent* Master() const { return m_master; }
    void SetMaster(TComponent* m);
    void Notification(TComponent* component, TOperation operation) override;

private:
    QString m_expression;
    TQRBand* m_footer = nullptr;
    TComponent* m_master = nullptr;
};

const TEnumInfo& qrBandTypeEnumInfo();
