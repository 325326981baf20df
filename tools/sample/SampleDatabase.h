#pragma once
// The sample SQLite database: customers, products, their orders and the
// orders' lines. The rows are made from a fixed seed, so every sample holds
// the same data.

#include <QString>

struct TSampleSize {
    int customers = 500;
    int products = 120;
    int orders = 25000;
    int orderLines = 100000;
};

// Table names as the database holds them.
inline const QString kSampleCustomers = QStringLiteral("CUSTOMERS");
inline const QString kSampleProducts = QStringLiteral("PRODUCTS");
inline const QString kSampleOrders = QStringLiteral("ORDERS");
inline const QString kSampleOrderLines = QStringLiteral("ORDER_LINES");

// Writes the database to `file` (replacing it) through a file beside it
// that is renamed when complete, so a run that fails leaves no half-made
// database. Raises Exception on failure.
void WriteSampleDatabase(const QString& file, const TSampleSize& size = {});
