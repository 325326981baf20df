#pragma once
// The sample's analysis module: the orders with their amounts, the revenue
// of each country computed from them, and a chart of that revenue.

#include <QString>

class TFormNorvexMain;

inline const QString kSampleAnalysisModule = QStringLiteral("Revenue by Country");

// Adds the module to the main window's project (its database object must
// be there already).
void AddSampleAnalysisModule(TFormNorvexMain& main, const QString& databaseName);
