#pragma once
// TDBRecordPainter: draws a dataset's title row or its current record into
// the picture of a report band, as enhanced-metafile records: as one table
// row with a column per field, or as a card with one line per field (title
// and value). Columns are measured once before the report runs
// (PrepareBands); the record picture is painted again before every detail
// band prints (PaintRecord).
//
// The published properties are stored in the custom report's settings, so
// their names, types and order are part of the project file; every one of
// them is always written.

#include "platform/classlib/Colors.h"
#include "platform/classlib/Component.h"
#include "platform/classlib/Font.h"
#include "platform/classlib/StringList.h"

#include <QString>
#include <functional>
#include <vector>

class TCanvas;
class TDataSet;
class TField;
class TQRPicture;
struct TEnumInfo;

enum class TRecPaintMode { rpmNormal, rpmCenter, rpmStretch };
const TEnumInfo& recPaintModeEnumInfo();

class TDBRecordPainter : public TComponent {
    QV_CLASS(TDBRecordPainter)
public:
    explicit TDBRecordPainter(TComponent* owner = nullptr);
    ~TDBRecordPainter() override;

    // --- Published ---
    TDataSet* DataSet() const { return m_dataSet; }
    void SetDataSet(TDataSet* dataSet);
    TColor ColorHead() const { return m_colorHead; }
    void SetColorHead(TColor c) { m_colorHead = c; }
    TColor ColorRec() const { return m_colorRec; }
    void SetColorRec(TColor c) { m_colorRec = c; }
    TFont* FontHead() { return &m_fontHead; }
    void SetFontHead(const TFont& font) { m_fontHead = font; }
    TFont* FontRec() { return &m_fontRec; }
    void SetFontRec(const TFont& font) { m_fontRec = font; }
    int HOffSet() const { return m_hOffSet; }
    void SetHOffSet(int v) { m_hOffSet = v; }
    int VOffSet() const { return m_vOffSet; }
    void SetVOffSet(int v) { m_vOffSet = v; }
    int BandOffSet() const { return m_bandOffSet; }
    void SetBandOffSet(int v) { m_bandOffSet = v; }
    int CellBorder() const { return m_cellBorder; }
    void SetCellBorder(int v) { m_cellBorder = v; }
    bool SizeOnHead() const { return m_sizeOnHead; }
    void SetSizeOnHead(bool v) { m_sizeOnHead = v; }
    bool SizeOnRec() const { return m_sizeOnRec; }
    void SetSizeOnRec(bool v) { m_sizeOnRec = v; }
    bool GridOnHead() const { return m_gridOnHead; }
    void SetGridOnHead(bool v) { m_gridOnHead = v; }
    bool GridOnRec() const { return m_gridOnRec; }
    void SetGridOnRec(bool v) { m_gridOnRec = v; }
    bool ShortTitle() const { return m_shortTitle; }
    void SetShortTitle(bool v) { m_shortTitle = v; }
    bool ListPaint() const { return m_listPaint; }
    void SetListPaint(bool v) { m_listPaint = v; }
    bool PaintHead() const { return m_paintHead; }
    void SetPaintHead(bool v) { m_paintHead = v; }
    int MaxSizeToCent() const { return m_maxSizeToCent; }
    void SetMaxSizeToCent(int v) { m_maxSizeToCent = v; }
    TRecPaintMode PaintMode() const { return m_paintMode; }
    void SetPaintMode(TRecPaintMode m) { m_paintMode = m; }
    TStringList* FieldList() { return &m_fieldList; }
    void SetFieldList(const TStringList& list) { m_fieldList.Assign(list); }
    TStringList* TitleList() { return &m_titleList; }
    void SetTitleList(const TStringList& list) { m_titleList.Assign(list); }
    TStringList* ShortTitleList() { return &m_shortTitleList; }
    void SetShortTitleList(const TStringList& list) { m_shortTitleList.Assign(list); }

    // --- Painting ---
    // Measures the columns, then (table mode with titles) paints the title
    // row into `header`. Both pictures are required.
    void PrepareBands(TQRPicture* header, TQRPicture* record, int bandWidth);
    // Paints the dataset's current record (a row, or a card in card mode).
    void PaintRecord(TQRPicture* record, int bandWidth);
    // Heights and widths from the titles and the first 100 records.
    void MeasureColumns(TQRPicture* header, TQRPicture* record);
    void PaintHeader(TQRPicture* header, int bandWidth);

    // The title made from a field name: unchanged when its second
    // character is a lower-case letter a to z, else capitalised.
    static QString MakeTitle(const QString& fieldName);
    // The title of the field at `index` of FieldList.
    QString FieldTitle(int index) const;

    // --- Measures (report pixels) ---
    int TitleRowHeight() const { return m_titleRowHeight; }
    int RecordHeight() const { return m_recordHeight; }
    int TotalWidth() const { return m_totalWidth; }
    // The measured width of column `index`; 100 for a column never measured.
    int ColumnWidth(int index) const;
    int ColumnCount() const { return int(m_columnWidths.size()); }
    int TitleColumnWidth() const { return m_titleColumnWidth; }
    int ValueColumnWidth() const { return m_valueColumnWidth; }
    int LineHeight() const { return m_lineHeight; }

    void Notification(TComponent* component, TOperation operation) override;

private:
    void MeasureCard(TQRPicture* header, TQRPicture* record);
    void PaintCard(TQRPicture* record, int bandWidth);
    // Opens a closed dataset; false when there is none or it stays closed.
    bool openDataSet();
    bool dataSetOpen() const;
    void fillFieldList();
    // Calls `visit` on the first 100 records (controls disabled), then
    // goes back to the first record.
    void forFirstRecords(const std::function<void()>& visit);
    TField* fieldAt(int index) const;
    int rowStart(int bandWidth) const;
    int pictureWidth(int bandWidth) const;
    void drawCell(TCanvas& canvas, int left, int top, int right, int bottom, TColor color) const;

    TDataSet* m_dataSet = nullptr;
    TColor m_colorHead = clWhite;
    TColor m_colorRec = clWhite;
    TFont m_fontHead;
    TFont m_fontRec;
    int m_hOffSet = 10;
    int m_vOffSet = 10;
    int m_bandOffSet = 0;
    int m_cellBorder = 0;
    bool m_sizeOnHead = true;
    bool m_sizeOnRec = true;
    bool m_gridOnHead = false;
    bool m_gridOnRec = false;
    bool m_shortTitle = false;
    bool m_listPaint = false;
    bool m_paintHead = true;
    int m_maxSizeToCent = 3;
    TRecPaintMode m_paintMode = TRecPaintMode::rpmNormal;
    TStringList m_fieldList;
    TStringList m_titleList;
    TStringList m_shortTitleList;

    std::vector<int> m_columnWidths;
    int m_titleRowHeight = 16;
    int m_recordHeight = 16;
    int m_totalWidth = 100;
    int m_titleColumnWidth = 50;
    int m_valueColumnWidth = 50;
    int m_lineHeight = 10;
};
