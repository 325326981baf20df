#pragma once
// The fields of a dataset whose values a chart or a calculation can place
// as numbers: what the lists offer where a value is asked (the graph
// window's and the chart dialog's value fields).

#include <QStringList>

class TDataSet;

// Numeric, date, time and date-time fields, in field order.
QStringList ValueFieldNames(const TDataSet& dataSet);
