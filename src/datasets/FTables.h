#pragma once
// TFormNVXChildTable: the window of a table object. Its filters rewrite the
// WHERE condition lines of the window's query, which is rebuilt and
// reopened on the server (the query binds every value).

#include "datasets/FChlDSet.h"

class TFormNVXChildTable : public TFormNVXChildDataSet {
    QV_CLASS(TFormNVXChildTable)
public:
    explicit TFormNVXChildTable(TComponent* owner = nullptr);

    void Prepare() override;
    bool ApplyExternFilter(TFormNVXChildDataSet* source) override;
    void ApplyPersonalFilter(const QString& name) override;

protected:
    QStringList Conditions() const override;
    void SetConditions(const QStringList& conditions) override;
    bool ShowConditions(QString& why) override;

private:
    void appendGroupSeparator();
};
