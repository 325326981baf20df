#pragma once
// The windows the benchmark drives: a master table window whose two detail
// table windows follow its current record, and a lone table window over a
// big table, each on its own SQLite database component.

#include "NullMainServices.h"
#include "datasets/FTables.h"
#include "platform/dbengine/Database.h"

#include <QString>
#include <memory>

void RegisterBenchWindowClasses();

// Passes the windows' broadcasts to every open dataset window, as the main
// window does.
class BroadcastingMainServices : public NullMainServices {
public:
    BroadcastingMainServices();
    ~BroadcastingMainServices() override;
    void BroadcastNotify(TComponent* sender, const QString& action, const Variant& parms) override;
};

// MASTERS in a master window, DETAILS in two windows that follow it.
struct MasterDetailWindows {
    std::unique_ptr<TDatabase> db;
    std::unique_ptr<TFormNVXChildTable> master;
    std::unique_ptr<TFormNVXChildTable> detailA;
    std::unique_ptr<TFormNVXChildTable> detailB;

    // Opens the windows with the master on its first record; empty `error`
    // when all went well.
    explicit MasterDetailWindows(const QString& file);
    ~MasterDetailWindows();
    QString error;
    // The master's next record: both details re-query.
    void step();
    // The MASTER_ID the master is on, and the rows a detail shows for it
    // (-1 when the detail is not showing that master's rows).
    int masterId() const;
    int detailRows(TFormNVXChildTable& detail) const;
};

// A table window over ITEMS ordered by ID, not yet opened.
struct TableWindow {
    std::unique_ptr<TDatabase> db;
    std::unique_ptr<TFormNVXChildTable> window;

    TableWindow(const QString& file, int width, int height);
    ~TableWindow();
    // Opens the query with all the records and paints the first screen.
    void firstScreen();
    // The same window made, shown and painted with its query left closed:
    // the part of the first screen that does not depend on the data.
    void emptyScreen();
    void paint();
};
