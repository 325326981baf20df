/*
 * Exports a dataset to a spreadsheet in two ways. TExcelExporter writes a binary worksheet file
 * record by record: TBiffWriter collects the records in memory and writes them to a QSaveFile,
 * which replaces the target only when the whole export is committed. TExcelOLESender builds an
 * xlsx workbook with libxlsxwriter in constant-memory mode. Connect creates the workbook, each
 * SendDataSet call fills one worksheet, and setting Visible while connected writes the file and
 * opens it with the desktop's program. The handler lookup, the file opener and the path maker are
 * function members that the constructor sets.
 */
#include "reports/ExcelExp.h"

#include "core/Util.h"
#include "platform/classlib/ClassInfo.h"
#include "platform/classlib/Colors.h"
#include "platform/classlib/Cp1252.h"
#include "platform/classlib/Exceptions.h"
#include "platform/classlib/UiService.h"
#include "platform/dbengine/DataSet.h"
#include "platform/dbengine/Fields.h"
#include "reports/ExportWalk.h"
#include "reports/HandOffFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QSaveFile>
#include <QtEndian>
#include <cmath>

#include <xlsxwriter.h>

namespace {

QString tr(const char* text) { return QCoreApplication::translate("ExcelExp", text); }

const TEnumInfo& excelFileFormatNames()
{
    // The names are in the order of the TExcelFileFormat values.
    static const TEnumInfo info{QStringLiteral("TExcelFileFormat"),
                                {QStringLiteral("eff30"), QStringLiteral("eff40"), QStringLiteral("eff50")}};
    return info;
}

// --- The binary worksheet file ---

enum : quint16 {
    kRecBlank = 0x0001,
    kRecInteger = 0x0002,
    kRecNumber = 0x0003,
    kRecLabel = 0x0004,
    kRecBoolean = 0x0005,
    kRecEof = 0x000A,
    kRecDimensions = 0x0200,
};

// Third attribute byte of a cell.
constexpr quint8 kAlignLeft = 0x01;
constexpr quint8 kAllBorders = 0x78;

// eff50 and any value outside the switch take the last type.
quint16 beginRecordType(TExcelFileFormat format)
{
    switch (format) {
    case eff30: return 0x0209;
    case eff40: return 0x0409;
    case eff50: break;
    }
    return 0x0809;
}

// Writes records to the file as they are made.
class TBiffWriter {
public:
    // Records go to m_buffer only, and only flush writes them to the file. Each record is a 16-bit
    // type and a 16-bit data length, followed by the data; u16 writes the low byte first.
    explicit TBiffWriter(QSaveFile& file) : m_file(file) {}

    void beginOfFile(TExcelFileFormat format)
    {
        // Three words follow, so the data length is 6.
        head(beginRecordType(format), 6);
        u16(0), u16(0x0010), u16(0);
    }
    void dimensions()
    {
        // Five words of data, so the data length is 10.
        head(kRecDimensions, 10);
        u16(0), u16(0xFFFF), u16(0), u16(0xFFFF), u16(0);
    }
    void blank(quint16 row, quint16 col) { cell(kRecBlank, 0, row, col, 0); }
    void integer(quint16 row, quint16 col, quint16 value)
    {
        cell(kRecInteger, 2, row, col, 0);
        u16(value);
    }
    void number(quint16 row, quint16 col, double value)
    {
        cell(kRecNumber, 8, row, col, 0);
        char bytes[8];
        // The value is stored as an eight-byte little-endian double.
        qToLittleEndian(value, bytes);
        put(bytes, 8);
    }
    void boolean(quint16 row, quint16 col, bool value)
    {
        cell(kRecBoolean, 2, row, col, 0);
        u8(value ? 1 : 0), u8(0);
    }
    // The text in code page 1252 (characters it lacks become "?").
    void label(quint16 row, quint16 col, const QByteArray& text, quint8 attributes)
    {
        // The data is one length byte followed by the text. labelBytes keeps the text within
        // kMaxLabelLength characters at one byte each.
        cell(kRecLabel, quint16(1 + text.size()), row, col, attributes);
        u8(quint8(text.size()));
        put(text.constData(), text.size());
    }
    void endOfFile() { head(kRecEof, 0); }

    // A short write throws EWriteError; the buffer is cleared only after the write succeeded.
    void flush()
    {
        if (!m_buffer.isEmpty() && m_file.write(m_buffer) != m_buffer.size())
            throw EWriteError(tr("Cannot write the file \"%1\": %2")
                                  .arg(QDir::toNativeSeparators(m_file.fileName()), m_file.errorString()));
        m_buffer.clear();
    }
    // Bounds the memory an export uses. It is called once per row, so the buffer may run a little
    // past 64 KiB before it is written.
    void flushWhenFull()
    {
        if (m_buffer.size() >= 64 * 1024)
            flush();
    }

private:
    // Every cell starts with a row, a column and three attribute bytes, so the length is 7 plus
    // the data: 9 for an integer, 15 for a number, 13 for a label with 5 bytes of text.
    void cell(quint16 type, quint16 dataLength, quint16 row, quint16 col, quint8 attributes)
    {
        head(type, quint16(7 + dataLength));
        u16(row), u16(col), u8(0), u8(0), u8(attributes);
    }
    void head(quint16 type, quint16 length) { u16(type), u16(length); }
    void u16(quint16 v) { u8(quint8(v & 0xFF)), u8(quint8(v >> 8)); }
    void u8(quint8 v) { m_buffer.append(char(v)); }
    void put(const char* data, qsizetype size) { m_buffer.append(data, size); }

    QSaveFile& m_file;
    QByteArray m_buffer;
};

// Cuts the text to kMaxLabelLength characters and adds one to cuts for each cut label;
// ExportDataSet passes m_cutLabels, so the count covers the whole export.
QByteArray labelBytes(const QString& text, int& cuts)
{
    QString cut = text;
    if (cut.size() > TExcelExporter::kMaxLabelLength) {
        cut.truncate(TExcelExporter::kMaxLabelLength);
        ++cuts;
    }
    QByteArray bytes;
    bytes.reserve(cut.size());
    for (QChar c : cut)
        bytes.append(char(cp1252::fromUnicode(c).value_or('?')));
    return bytes;
}

} // namespace

QV_DEFINE_CLASS(TExcelExporter, TComponent, [](auto& b) {
    // FileFormat defaults to eff50.
    b.template enumeration<TExcelFileFormat>(QStringLiteral("FileFormat"), excelFileFormatNames(),
                                             &TExcelExporter::FileFormat, &TExcelExporter::SetFileFormat, eff50);
    b.event(QStringLiteral("OnBeginExport"), &TExcelExporter::OnBeginExport);
    b.event(QStringLiteral("OnExportRecord"), &TExcelExporter::OnExportRecord);
})

TExcelExporter::TExcelExporter(TComponent* owner) : TComponent(owner) {}

// m_cutLabels and m_cancelled are reset on each call. A missing dataset, a dataset that cannot be
// opened and a file that cannot be opened throw before anything is written. The records are then
// streamed one by one and the file is committed at the end.
void TExcelExporter::ExportDataSet(TDataSet* dataSet, const QString& fileName, const QStringList* titles,
                                   const QStringList* fieldNames)
{
    m_cutLabels = 0;
    m_cancelled = false;
    TExportWalk walk(dataSet);
    if (!walk.ready())
        throw EReadError(dataSet == nullptr
                             ? tr("There is no data to export: \"%1\" was not written.").arg(QDir::toNativeSeparators(fileName))
                             : tr("The data could not be opened: \"%1\" was not written.\n%2")
                                   .arg(QDir::toNativeSeparators(fileName), walk.error()));
    const QStringList fields = walk.fieldNames(fieldNames);

    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        throw EWriteError(tr("Cannot write the file \"%1\": %2")
                              .arg(QDir::toNativeSeparators(fileName), file.errorString()));
    TBiffWriter out(file);
    out.beginOfFile(m_fileFormat);
    out.dimensions();

    OnBeginExport(this, dataSet->RecordCount());
    dataSet->First();

    // Row 0 stays empty; the titles are row 1.
    for (int i = 0; i < fields.size(); ++i) {
        // QStringList::value gives an empty title when titles is shorter than the field list.
        const QString title = titles != nullptr ? titles->value(i) : fields.at(i);
        out.label(1, quint16(i), labelBytes(title, m_cutLabels), kAllBorders | kAlignLeft);
    }

    int row = 1;
    int record = 0;
    while (!dataSet->Eof()) {
        ++record;
        // Record n goes to row n + 1, and the test runs before the increment, so the largest row
        // written is kMaxRows - 2; record kMaxRows - 1 throws before it is written.
        if (row + 1 >= kMaxRows)
            throw EWriteError(tr("An Excel file holds at most %1 records: the export stopped at record %2 and "
                                 "\"%3\" was not written.")
                                  .arg(kMaxRows - 2)
                                  .arg(record)
                                  .arg(QDir::toNativeSeparators(fileName)));
        // m_cancelled is checked right after the handler, so a cancel stops the export before the
        // current record is written.
        OnExportRecord(this);
        if (m_cancelled)
            return; // the unfinished file is dropped, an old one stays
        ++row;
        for (int i = 0; i < fields.size(); ++i) {
            const TField* field = dataSet->FindField(fields.at(i));
            const auto r = quint16(row), c = quint16(i);
            // A blank record keeps the cell for a missing field or a null value.
            if (field == nullptr || field->IsNull()) {
                out.blank(r, c);
                continue;
            }
            // Word fields become integer cells, booleans and floats their own cells; every other
            // type goes as text.
            switch (field->DataType()) {
            case ftWord: out.integer(r, c, quint16(field->AsInteger())); break;
            case ftBoolean: out.boolean(r, c, field->AsBoolean()); break;
            case ftFloat: out.number(r, c, field->AsFloat()); break;
            default: out.label(r, c, labelBytes(field->AsString(), m_cutLabels), kAlignLeft); break;
            }
        }
        out.flushWhenFull();
        dataSet->Next();
    }
    // The end record, the last flush and the commit come in this order. A failed commit throws,
    // and the earlier file stays.
    out.endOfFile();
    out.flush();
    if (!file.commit())
        throw EWriteError(tr("Cannot write the file \"%1\": %2")
                              .arg(QDir::toNativeSeparators(fileName), file.errorString()));
}

// --- The hand-off to the spreadsheet program ---

QString XlsxMimeType() { return QStringLiteral("application/vnd.openxmlformats-officedocument.spreadsheetml.sheet"); }

QString QueryDesktopSpreadsheetHandler()
{
    // Asks xdg-mime for the default program of the xlsx MIME type, waiting up to 5 seconds. A
    // timeout, a crash or a non-zero exit gives an empty string, which Connect treats as no
    // spreadsheet program.
    QProcess query;
    query.start(QStringLiteral("xdg-mime"), {QStringLiteral("query"), QStringLiteral("default"), XlsxMimeType()});
    if (!query.waitForFinished(5000) || query.exitStatus() != QProcess::NormalExit || query.exitCode() != 0) {
        query.kill();
        return QString();
    }
    return QString::fromLocal8Bit(query.readAllStandardOutput()).trimmed();
}

// Owns the libxlsxwriter workbook; the destructor closes it, and closing is what writes the file.
struct TExcelOLESender::Workbook {
    lxw_workbook* book = nullptr;
    lxw_worksheet* sheet = nullptr;
    // The folder of the worksheets' temporary files, kept for the library.
    QByteArray tmpdir;
    // In constant-memory mode rows go out in order: a filled sheet is not
    // written again, the next rows go to a new sheet.
    bool sheetFilled = false;

    // Writes the file and frees the workbook.
    lxw_error close()
    {
        // Closing a second time finds a null book and returns LXW_NO_ERROR, so handOff's explicit
        // close and the later destructor do not write twice.
        lxw_error result = LXW_NO_ERROR;
        if (book != nullptr)
            result = workbook_close(book);
        book = nullptr;
        sheet = nullptr;
        return result;
    }
    ~Workbook() { close(); }
};

QV_DEFINE_CLASS(TExcelOLESender, TComponent, [](auto& b) {
    b.object(QStringLiteral("CellFont"), &TExcelOLESender::CellFont);
    // IgnoreFont defaults to true and Visible to false.
    b.boolean(QStringLiteral("IgnoreFont"), &TExcelOLESender::IgnoreFont, &TExcelOLESender::SetIgnoreFont, true);
    b.object(QStringLiteral("TitleFont"), &TExcelOLESender::TitleFont);
    b.boolean(QStringLiteral("Visible"), &TExcelOLESender::Visible, &TExcelOLESender::SetVisible, false);
    b.event(QStringLiteral("OnBeginExport"), &TExcelOLESender::OnBeginExport);
    b.event(QStringLiteral("OnExportRecord"), &TExcelOLESender::OnExportRecord);
})

TExcelOLESender::TExcelOLESender(TComponent* owner)
    : TComponent(owner)
    , m_lookup(&QueryDesktopSpreadsheetHandler)
    , m_opener([](const QString& path) { return ShellOpen(nullptr, path, QStringLiteral("open"), QString()) > 32; })
    , m_pathMaker([]() -> QString {
        // An exception from NewHandOffPath becomes an empty path, which Connect reports as no
        // workbook.
        try {
            return NewHandOffPath(QStringLiteral("Export.xlsx"));
        } catch (const Exception&) {
            return QString();
        }
    })
{
    m_titleFont.SetStyle({fsBold});
}

TExcelOLESender::~TExcelOLESender() = default;

void TExcelOLESender::disconnect()
{
    m_connected = false;
    m_workbook.reset();
}

void TExcelOLESender::Connect()
{
    // Any earlier workbook is dropped first. Each failure below shows an error and leaves the
    // sender unconnected, and the local workbook's destructor closes whatever book was already
    // made.
    disconnect();
    if (!m_lookup || m_lookup().isEmpty()) {
        ShowError(tr("Error! Unable to Open Excel!"));
        return;
    }
    auto workbook = std::make_unique<Workbook>();
    m_workbookPath = m_pathMaker ? m_pathMaker() : QString();
    // The file is written only at the hand-off: make sure now that it can be.
    const QFileInfo folderInfo(QFileInfo(m_workbookPath).absolutePath());
    // The folder is checked now because libxlsxwriter writes the file only at close. Its temporary
    // files go to the same folder, and tmpdir is kept in the Workbook because options.tmpdir
    // points into it.
    if (!m_workbookPath.isEmpty() && folderInfo.isDir() && folderInfo.isWritable()) {
        const QByteArray path = QFile::encodeName(m_workbookPath);
        workbook->tmpdir = QFile::encodeName(folderInfo.absoluteFilePath());
        lxw_workbook_options options{};
        options.constant_memory = LXW_TRUE;
        options.tmpdir = workbook->tmpdir.data();
        workbook->book = workbook_new_opt(path.constData(), &options);
    }
    if (workbook->book == nullptr) {
        ShowError(tr("Error! Unable to reach a WorkBook!"));
        return;
    }
    workbook->sheet = workbook_add_worksheet(workbook->book, nullptr);
    if (workbook->sheet == nullptr) {
        ShowError(tr("Error! Unable to create a new WorkSheet!"));
        return;
    }
    m_workbook = std::move(workbook);
    m_connected = true;
}

namespace {

// A cell format with the font (unless ignored) and a number format.
lxw_format* cellFormat(lxw_workbook* book, const TFont* font, const char* numberFormat)
{
    // A null format makes libxlsxwriter use its default cell format.
    if (font == nullptr && numberFormat == nullptr)
        return nullptr;
    lxw_format* format = workbook_add_format(book);
    if (font != nullptr) {
        format_set_font_name(format, font->Name().toUtf8().constData());
        format_set_font_size(format, font->Size());
        const TColor rgb = ColorToRGB(font->Color());
        // The colour is packed as 0xRRGGBB: red 255, green 128 and blue 0 give 0xFF8000.
        format_set_font_color(format, lxw_color_t((GetRValue(rgb) << 16) | (GetGValue(rgb) << 8) | GetBValue(rgb)));
        if (font->Style().contains(fsBold))
            format_set_bold(format);
        if (font->Style().contains(fsItalic))
            format_set_italic(format);
        if (font->Style().contains(fsUnderline))
            format_set_underline(format, LXW_UNDERLINE_SINGLE);
        if (font->Style().contains(fsStrikeOut))
            format_set_font_strikeout(format);
    }
    if (numberFormat != nullptr)
        format_set_num_format(format, numberFormat);
    return format;
}

struct TCellFormats {
    lxw_format* text = nullptr;
    lxw_format* date = nullptr;
    lxw_format* time = nullptr;
    lxw_format* dateTime = nullptr;
};

// Every integer from -2^53 to 2^53 has an exact double, so these fit a number cell unchanged.
constexpr qint64 kExactIntegerLimit = qint64(1) << 53;

} // namespace

void TExcelOLESender::SendDataSet(TDataSet* dataSet, const QStringList* fieldNames, const QStringList* titles)
{
    m_cutTexts = 0;
    m_cancelled = false;
    // Unlike ExportDataSet, a missing connection or a dataset that is not ready returns without a
    // message.
    if (!m_connected || !m_workbook)
        return;
    TExportWalk walk(dataSet);
    if (!walk.ready())
        return;
    const QStringList fields = walk.fieldNames(fieldNames);

    lxw_workbook* book = m_workbook->book;
    // Every call after the first starts a new sheet. sheetFilled is set before any rows are
    // written, so even an empty dataset uses up its sheet.
    if (m_workbook->sheetFilled)
        m_workbook->sheet = workbook_add_worksheet(book, nullptr);
    lxw_worksheet* sheet = m_workbook->sheet;
    if (sheet == nullptr)
        return;
    m_workbook->sheetFilled = true;

    const TFont* cellFont = m_ignoreFont ? nullptr : &m_cellFont;
    // With IgnoreFont set, the title and text formats are null and the date formats carry only
    // their number format.
    lxw_format* titleFormat = cellFormat(book, m_ignoreFont ? nullptr : &m_titleFont, nullptr);
    TCellFormats formats{cellFormat(book, cellFont, nullptr), cellFormat(book, cellFont, "yyyy-mm-dd"),
                         cellFormat(book, cellFont, "hh:mm:ss"), cellFormat(book, cellFont, "yyyy-mm-dd hh:mm:ss")};

    // Cuts the text to kMaxTextLength characters and counts each cut in m_cutTexts.
    auto writeText = [&](lxw_row_t row, lxw_col_t col, QString text, lxw_format* format) {
        if (text.size() > kMaxTextLength) {
            text.truncate(kMaxTextLength);
            ++m_cutTexts;
        }
        // Always a string cell: a text that looks like a formula stays text.
        worksheet_write_string(sheet, row, col, text.toUtf8().constData(), format);
    };

    OnBeginExport(this, dataSet->RecordCount());
    dataSet->First();
    for (int i = 0; i < fields.size(); ++i)
        writeText(0, lxw_col_t(i), titles != nullptr ? titles->value(i) : fields.at(i), titleFormat);

    lxw_row_t row = 0;
    // Row 0 holds the titles and records start at row 1. The loop stops once row + 1 reaches
    // kMaxRows, so at most kMaxRows - 1 records are written.
    while (!dataSet->Eof() && row + 1 < lxw_row_t(kMaxRows)) {
        OnExportRecord(this);
        if (m_cancelled)
            return;
        ++row;
        for (int i = 0; i < fields.size(); ++i) {
            const TField* field = dataSet->FindField(fields.at(i));
            // A missing field or a null value is left as no cell at all, not as a blank one.
            if (field == nullptr || field->IsNull())
                continue;
            const auto col = lxw_col_t(i);
            // A cell that cannot be written is left out; the rest go on.
            try {
                const TFieldType type = field->DataType();
                if (type == ftBoolean) {
                    worksheet_write_boolean(sheet, row, col, field->AsBoolean() ? 1 : 0, formats.text);
                } else if (type == ftDate || type == ftTime || type == ftDateTime) {
                    // The day numbers of both sides count from 30 December 1899.
                    lxw_format* format = type == ftDate ? formats.date : type == ftTime ? formats.time : formats.dateTime;
                    worksheet_write_number(sheet, row, col, field->AsDateTime(), format);
                } else if (IsIntegerType(type)) {
                    // Beyond 2^53 a number cell would change the value: those go as text.
                    const qint64 value = field->AsLargeInt();
                    if (value >= -kExactIntegerLimit && value <= kExactIntegerLimit)
                        worksheet_write_number(sheet, row, col, double(value), formats.text);
                    else
                        writeText(row, col, field->AsString(), formats.text);
                } else if (IsFloatType(type)) {
                    const double value = field->AsFloat();
                    // NaN and infinity have no number cell, so they go as the field's text.
                    if (std::isfinite(value))
                        worksheet_write_number(sheet, row, col, value, formats.text);
                    else
                        writeText(row, col, field->AsString(), formats.text);
                } else {
                    writeText(row, col, field->AsString(), formats.text);
                }
            } catch (const Exception&) {
            }
        }
        dataSet->Next();
    }
    // Records left unread mean the row limit stopped the loop, since a cancel has already
    // returned.
    if (!dataSet->Eof())
        ShowWarning(tr("A worksheet holds at most %1 rows: the records after record %2 were not sent.")
                        .arg(kMaxRows)
                        .arg(kMaxRows - 1));
}

void TExcelOLESender::SetVisible(bool visible)
{
    m_visible = visible;
    // Only true while connected hands off; false, or true without a workbook, just stores the
    // value.
    if (visible && m_connected)
        handOff();
}

void TExcelOLESender::handOff()
{
    // Closing writes the file; disconnecting afterwards frees the workbook without writing it
    // again.
    const lxw_error result = m_workbook->close();
    disconnect();
    if (result != LXW_NO_ERROR) {
        ShowError(tr("Cannot write the workbook \"%1\": %2")
                      .arg(QDir::toNativeSeparators(m_workbookPath), QString::fromUtf8(lxw_strerror(result))));
        return;
    }
    // The opener returning false, or having no opener, is reported; the written file stays where
    // it is.
    if (!m_opener || !m_opener(m_workbookPath))
        ShowError(tr("No program could open the workbook \"%1\".").arg(QDir::toNativeSeparators(m_workbookPath)));
}

void registerExcelExportClasses()
{
    // Both exporters are registered, so the component stream can create them by class name.
    TClassRegistry::registerClass<TExcelExporter>();
    TClassRegistry::registerClass<TExcelOLESender>();
}
