#pragma once
// TDataSetTableProducer: writes the records of a dataset as an HTML page
// holding one table: the caption, a header row of the field names and one
// row per record, from the dataset's current record on. Every text (the
// caption, the names, the values) is escaped, so a value is always shown
// as text and never becomes markup.

#include <QString>
#include <QStringList>

class QIODevice;
class TDataSet;

class TDataSetTableProducer {
public:
    TDataSet* DataSet = nullptr;
    QString Caption;
    // Table attributes; a negative border, spacing or padding leaves the
    // attribute out (no border for -1).
    int Border = 1;
    int CellSpacing = 1;
    int CellPadding = 1;
    int WidthPercent = 100;
    // The "align" of every data row ("left", "center", "right"; empty: none).
    QString RowAlign = QStringLiteral("left");
    // The most records written, -1 for all.
    int MaxRows = -1;
    // The fields written, in this order (names not found are skipped);
    // empty: every visible field of the dataset.
    QStringList FieldNames;

    // The whole page as text.
    QString Content();
    // Writes the page to `device` as UTF-8, record by record. Raises
    // EWriteError when the device refuses the bytes.
    void WriteContent(QIODevice& device);
};

// Text made safe for HTML element content and attribute values.
QString HtmlEscape(const QString& text);
