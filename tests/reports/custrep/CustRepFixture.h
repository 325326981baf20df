#pragma once
// A small SQLite database of orders, their lines and the parts of each line,
// and a custom report over it.
//
//   order 1 "Alba"  lines 10 "Desk" (parts "Bolt", "Screw"), 11 "Lamp" (none)
//   order 2 "Bruno" no lines
//   order 3 "Carla" line 30 "Chair" (part "Nut")

#include "reports/CustRep.h"

#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

class TDatabase;
class TMetafile;

namespace custreptest {

inline const QString kDatabase = QStringLiteral("CUSTREPTEST");

class OrdersDatabase {
public:
    OrdersDatabase();
    ~OrdersDatabase();
    TDatabase& db() { return *m_db; }

private:
    QTemporaryDir m_dir;
    std::unique_ptr<TDatabase> m_db;
};

// Sets the report up over the database: `levels` levels (1 to 3) of
// orders, lines and parts, each linked on its key.
void defineOrdersReport(TCustomReport& report, int levels);

// The texts a page shows, in drawing order.
QStringList pageTexts(const TMetafile& page);
// Every page's texts, one after another.
QStringList allTexts(TCustomReport& report);

} // namespace custreptest
