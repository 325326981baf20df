#pragma once
// A main window stand-in for the dataset window tests: broadcasts reach
// every live dataset window and the user's right to modify data is set by
// the test.

#include "NullMainServices.h"
#include "datasets/FChlDSet.h"

#include <QIODevice>
#include <QStringList>

class FakeMainServices : public NullMainServices {
public:
    FakeMainServices() { setMainServices(this); }
    ~FakeMainServices() override { setMainServices(nullptr); }

    bool canModify = false;
    // "ACTION from CAPTION" for every broadcast.
    QStringList broadcasts;

    void BroadcastNotify(TComponent* sender, const QString& action, const Variant& parms) override
    {
        auto* window = dynamic_cast<TFormNVXChildVoid*>(sender);
        broadcasts << action + QStringLiteral(" from ") + (window ? window->Caption() : QString());
        for (TFormNVXChildDataSet* w : TFormNVXChildDataSet::OpenDataSetWindows())
            w->AppNotify(sender, action, parms);
    }
    bool CanModifyData() override { return canModify; }
    bool canChangeObjects = true;
    bool CanChangeObjects() override { return canChangeObjects; }
    // The export dialog saves a filter into the stream it is given, and the
    // window that owns the grid is marked modified, as the main window does.
    int exports = 0;
    void ExportPrintGrid(TComponent* grid, QIODevice* filters, const QString&) override
    {
        ++exports;
        if (!filters)
            return;
        filters->seek(filters->size());
        filters->write("SAVED");
        if (auto* owner = dynamic_cast<TFormNVXChildVoid*>(grid->Owner()))
            owner->Modified = true;
    }
};
