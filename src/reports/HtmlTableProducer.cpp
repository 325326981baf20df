/*
 * Writes a dataset as one escaped HTML table through a UTF-8 writer, either into a memory buffer
 * (Content) or straight to a device (WriteContent). The header row comes from the chosen fields'
 * display labels. The data rows walk the dataset from its current record with controls disabled,
 * and the starting record is restored afterwards, after an error too.
 */
#include "reports/HtmlTableProducer.h"

#include "platform/classlib/Exceptions.h"
#include "platform/dbengine/DataSet.h"
#include "platform/dbengine/Fields.h"
#include "reports/Utf8Writer.h"

#include <QBuffer>
#include <QCoreApplication>
#include <vector>

namespace {

QString tr(const char* text) { return QCoreApplication::translate("HtmlTableProducer", text); }

// Appends `text` made safe for HTML to `out`.
void appendEscaped(QString& out, QStringView text)
{
    for (QChar c : text) {
        switch (c.unicode()) {
        case '&': out += QLatin1String("&amp;"); break;
        case '<': out += QLatin1String("&lt;"); break;
        case '>': out += QLatin1String("&gt;"); break;
        case '"': out += QLatin1String("&quot;"); break;
        case '\'': out += QLatin1String("&#39;"); break;
        default: out += c; break;
        }
    }
}

QString attribute(const char* name, int value)
{
    // A negative value gives an empty string, so the attribute is left out; ("border", 2) gives
    // border="2" with a leading space.
    return value < 0 ? QString() : QStringLiteral(" %1=\"%2\"").arg(QLatin1String(name)).arg(value);
}

} // namespace

QString HtmlEscape(const QString& text)
{
    QString out;
    // Reserves an eighth more than the text for the longer entities.
    out.reserve(text.size() + text.size() / 8);
    appendEscaped(out, text);
    return out;
}

QString TDataSetTableProducer::Content()
{
    // Goes through WriteContent so both forms hold the same page; the UTF-8 bytes are decoded back
    // to text.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    WriteContent(buffer);
    return QString::fromUtf8(bytes);
}

void TDataSetTableProducer::WriteContent(QIODevice& device)
{
    TUtf8Writer out(device, tr("Cannot write the HTML page: %1"));
    const QString caption = HtmlEscape(Caption);
    out << QStringLiteral("<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n<title>") << caption
        << QStringLiteral("</title>\n</head>\n<body>\n");
    out << QStringLiteral("<table") << attribute("border", Border) << attribute("cellspacing", CellSpacing)
        << attribute("cellpadding", CellPadding);
    // Zero or a negative width leaves the attribute out; 100 gives width="100%".
    if (WidthPercent > 0)
        out << QStringLiteral(" width=\"%1%\"").arg(WidthPercent);
    out << QStringLiteral(">\n");
    if (!Caption.isEmpty())
        out << QStringLiteral("<caption>") << caption << QStringLiteral("</caption>\n");

    // With no dataset or a closed one the page still holds an empty table with its caption.
    if (DataSet != nullptr && DataSet->Active()) {
        std::vector<TField*> fields;
        if (FieldNames.isEmpty()) {
            for (int i = 0; i < DataSet->FieldCount(); ++i)
                if (DataSet->Fields(i)->Visible())
                    fields.push_back(DataSet->Fields(i));
        } else {
            // Listed names are looked up in the given order and missing ones are skipped;
            // visibility is not checked on this path.
            for (const QString& name : FieldNames)
                if (TField* field = DataSet->FindField(name))
                    fields.push_back(field);
        }
        out << QStringLiteral("<tr>");
        for (const TField* field : fields)
            out << QStringLiteral("<th>") << HtmlEscape(field->DisplayLabel()) << QStringLiteral("</th>");
        out << QStringLiteral("</tr>\n");

        // The row start is built once; RowAlign is escaped because it lands inside an attribute
        // value.
        const QString rowStart = RowAlign.isEmpty()
                                     ? QStringLiteral("<tr>")
                                     : QStringLiteral("<tr align=\"%1\">").arg(HtmlEscape(RowAlign));
        // Controls stay disabled while the cursor moves through the records, and the bookmark
        // taken first brings the starting record back.
        DataSet->DisableControls();
        const TBookmark start = DataSet->GetBookmark();
        try {
            QString row;
            // Stops at the dataset's end or after MaxRows rows, e.g. MaxRows 20 on 50 records
            // writes 20, and -1 writes all 50.
            for (int written = 0; !DataSet->Eof() && (MaxRows < 0 || written < MaxRows); ++written) {
                row.resize(0); // keeps its room from row to row
                row += rowStart;
                for (const TField* field : fields) {
                    row += QLatin1String("<td>");
                    // Null and empty values both become &nbsp;, so no cell is written empty.
                    const QString text = field->IsNull() ? QString() : field->DisplayText();
                    if (text.isEmpty())
                        row += QLatin1String("&nbsp;");
                    else
                        appendEscaped(row, text);
                    row += QLatin1String("</td>");
                }
                row += QLatin1String("</tr>\n");
                out << row;
                DataSet->Next();
            }
        } catch (...) {
            if (!start.isEmpty())
                DataSet->GotoBookmark(start);
            DataSet->EnableControls();
            throw;
        }
        if (!start.isEmpty())
            DataSet->GotoBookmark(start);
        DataSet->EnableControls();
    }
    out << QStringLiteral("</table>\n</body>\n</html>\n");
    // Pushes the last buffered text to the device.
    out.flush();
}
