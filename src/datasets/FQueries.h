#pragma once
// TFormNVXChildQuery: the window of a query object. Its own SQL stays as
// stored; the filters become a client filter of the opened dataset, each
// filter's conditions in parentheses, joined by AND or, with "Chain
// Filters with OR", by OR.

#include "datasets/DSetFilters.h"
#include "datasets/FChlDSet.h"

class TFormNVXChildQuery : public TFormNVXChildDataSet {
    QV_CLASS(TFormNVXChildQuery)
public:
    explicit TFormNVXChildQuery(TComponent* owner = nullptr);

    // The condition list: filter texts with "[OR]" and "[AND]" between them.
    QStringList FilterLines;

    void Prepare() override;
    bool ApplyExternFilter(TFormNVXChildDataSet* source) override;
    void ApplyPersonalFilter(const QString& name) override;
    void FormCreate(TObject* sender) override;
    void PopGridCopySQLClick(TObject* sender) override;

    // Turns FilterLines into the dataset's filter and opens the query when
    // it is closed. Raises when the filter cannot be set.
    void ApplyClientFilter();
    // The text PopGridCopySQLClick puts on the clipboard.
    QString CopySQLText() const;

protected:
    QStringList Conditions() const override { return FilterLines; }
    void SetConditions(const QStringList& conditions) override { FilterLines = conditions; }
    bool ShowConditions(QString& why) override;

private:
    void appendFilterSeparator();
    TClientConditionContext conditionContext() const;
};
