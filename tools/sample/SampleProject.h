#pragma once
// The sample project over the sample database: the database object, a table
// object per table, two queries (the orders with their customers, whose
// detail link opens the order lines that follow the current order, and
// the sales of each product), an SQL script, a report of the new orders
// with their lines and a window scheme. It is
// written by the program's own main window and project model, so it is
// always in the current file format.

#include "sample/SampleDatabase.h"

#include <QString>

class TFormNorvexMain;

// Names as the project holds them.
inline const QString kSampleProjectName = QStringLiteral("Sample");
inline const QString kSampleDatabaseName = QStringLiteral("Sample");
inline const QString kSampleOrdersQuery = QStringLiteral("Orders with Customers");
inline const QString kSampleSalesQuery = QStringLiteral("Sales by Product");
inline const QString kSampleOrderLinesTable = QStringLiteral("Order Lines");
inline const QString kSampleScript = QStringLiteral("Ship Packed Orders");
inline const QString kSampleReport = QStringLiteral("New Orders and their Lines");
inline const QString kSampleScheme = QStringLiteral("Orders and their Lines");
// The alias through which the database tools (which list aliases only)
// reach the sample database.
inline const QString kSampleAliasName = QStringLiteral("Quarvel Sample");

struct TSampleFiles {
    QString project;  // Sample.qvb
    QString database; // Sample.sqlite
};

// The files of a sample in `folder`.
TSampleFiles SampleFilesIn(const QString& folder);

// The folder of the user's sample: "Sample" in the program's data folder.
QString DefaultSampleFolder();

// Registers the classes the project's windows and streams name (safe to
// call again).
void RegisterSampleClasses();

// Points the alias kSampleAliasName at `databaseFile` in the session and
// saves the session's alias file (an alias of that name is the sample's and
// is moved to the file given). Raises EDatabaseError when it cannot be
// written.
void WriteSampleAlias(const QString& databaseFile);

// Writes the database, then the project, into `folder`, and the alias. `main` is a main
// window of the program (not shown) through which the project is built; the
// caller keeps it. The project file is written last, so a sample whose
// project file exists is whole. Raises Exception on failure.
TSampleFiles WriteSample(const QString& folder, TFormNorvexMain& main, const TSampleSize& size = {});
