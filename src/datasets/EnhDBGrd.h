#pragma once
// TEnhDBGrid: the data grid of every data window. Beside the platform
// grid it paints cells with 3D edges, freezes the first columns, colours
// cells by signal lines (ColorCond) and replaces their text by function
// lines (Conversion), sorts enhanced queries and memory tables by a click
// on the small button at the right of a title (with a mark of the sort
// key's direction and place), opens a search or filter box over a title,
// and keeps its layout as a stream: the design layout (captured when the
// window is created), the layout before customizing, and the operations
// that restore them. The customize dialog and the record form are opened
// from here.

#include "datasets/DBGrids.h"
#include "datasets/GridConditions.h"
#include "platform/classlib/StringList.h"

#include <QByteArray>
#include <QPixmap>
#include <functional>
#include <vector>

class QFontMetrics;
class QIODevice;
class QLineEdit;
class TFormDBGridEdit;
class TFormEditRecord;

enum TCellStyle { csNone, csRaised, csLowered };
const TEnumInfo& CellStyleNames();

using TGridHelpEvent = TEvent<TObject*, QString, QString>;

class TEnhDBGrid : public TDBGrid {
    QV_CLASS(TEnhDBGrid)
public:
    enum class TitleBoxMode { Search, Filter };

    explicit TEnhDBGrid(TComponent* owner = nullptr);
    ~TEnhDBGrid() override;

    // --- Published ---
    TCellStyle CellStyle() const { return m_cellStyle; }
    void SetCellStyle(TCellStyle style);
    int FixedColumns() const { return m_fixedColumns; }
    void SetFixedColumns(int count);
    TStringList* ColorCond() { return &m_colorCond; }
    TStringList* Conversion() { return &m_conversion; }
    // Copy the lines, parse them again and repaint.
    void SetColorCond(const QStringList& lines);
    void SetConversion(const QStringList& lines);
    const QString& GridCaption() const { return m_caption; }
    void SetGridCaption(const QString& caption) { m_caption = caption; }
    bool CanFilter() const { return m_canFilter; }
    void SetCanFilter(bool on) { m_canFilter = on; }
    bool ClearOnRestore() const { return m_clearOnRestore; }
    void SetClearOnRestore(bool on) { m_clearOnRestore = on; }
    TNotifyEvent OnInit;
    TGridHelpEvent OnHelp;

    // --- Signals and functions ---
    void LoadColorConds();
    void LoadConversions();
    const std::vector<TColorCondObj>& SignalList() const { return m_signals; }
    const std::vector<TConversionObj>& ConversionList() const { return m_conversions; }
    // For the dataset's current record.
    bool TestCellCondition(TField* field, int op, bool fallback, const QString& value) const;
    // What a data cell of a dataset row shows: its text and colours
    // (clNone when no signal colours it).
    QString CellText(qint64 row, int column) const;
    void CellColors(qint64 row, int column, TColor& back, TColor& text) const;

    // --- Layouts ---
    void SaveLayout(QIODevice& stream);
    bool LoadLayout(QIODevice& stream);
    QByteArray SaveLayout();
    bool LoadLayout(const QByteArray& layout);
    void ResetLayout();
    void RestoreDefault();
    void RestorePrevious();
    void RebuildColumns();
    const QByteArray& DesignLayout() const { return m_designLayout; }
    const QByteArray& PreviousLayout() const { return m_previousLayout; }
    // The window is created: captures the design layout, fires OnInit and
    // parses the lines. Runs by itself when the grid is first shown.
    void CreateWnd();

    // --- Dialogs ---
    bool Customize();
    void ShowRecord();
    void EditRecord();
    // Shows a dialog modally; tests replace these.
    static std::function<int(TFormDBGridEdit&)> ExecCustomizeDialog;
    static std::function<int(TFormEditRecord&)> ExecRecordForm;

    // --- Sorting ---
    void SortByColumn(int column);
    void UnsortColumn(int column);
    int GetColumnSort(int column, bool& descending) const;

    // --- The title box ---
    QLineEdit* TitleEdit() const;
    TitleBoxMode TitleMode() const { return m_titleMode; }
    int TitleEditColumn() const { return m_titleColumn; }
    // Opens the box over a column's title (what a click on the title does).
    void OpenTitleEdit(int column, TitleBoxMode mode);
    void HideTitleEdit();
    void TitleSearchChange();
    // Enter and Escape in the box; false when consumed. Enter in filter
    // mode filters the column by what was typed ("Italy" is "=Italy"); a
    // text that makes no filter is said, and the previous filter stays.
    bool TitleFilterKeyDown(int key);
    // The column's title filter is in force (its title shows the glyph).
    bool TitleFilterOn(int column) const;
    // The left edge of a data column in the grid and the room to the
    // grid's right edge.
    int GetColumnLeft(int column, int& spaceLeft) const;

    // What a data cell of that size shows: its text, or "#" marks for a
    // number of the field's own that does not fit.
    QString ShownCellText(const QFontMetrics& metrics, const QRect& cell, qint64 row, int column) const;

    // --- Taken over from the platform grid ---
    void DrawDataCell(QPainter& painter, const QStyleOptionViewItem& option, qint64 row, int column,
                      bool frozen) override;
    void DrawTitleCell(QPainter& painter, const QRect& rect, int column) override;
    int TitleTextMargin() const override;
    void LayoutChanged() override;
    void ColWidthsChanged() override;
    void TitleMouseDown(int column, const QPoint& pos, Qt::MouseButton button) override;
    void TitleMouseUp(int column, const QPoint& pos, Qt::MouseButton button) override;
    bool CellMouseDown(int column, qint64 row, const QPoint& pos, Qt::MouseButton button) override;
    void CellMouseUp(int column, qint64 row, const QPoint& pos, Qt::MouseButton button) override;
    bool GridKeyDown(int key, Qt::KeyboardModifiers modifiers) override;
    // Only over a row, as a right click: an empty grid opens none.
    bool PopupAtCurrentCell() override;
    void HorizontalScrolled() override;
    void Loaded() override;

    const QPixmap& SearchGlyph() const;
    const QPixmap& FilterGlyph() const;

protected:
    void showEvent(QShowEvent* e) override;
    void enabledChanged() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The popup menu at a point of the grid, told which grid opened it.
    bool popupMenuAt(const QPoint& gridPos);
    void applyFixedColumns();
    void drawSortMark(QPainter& painter, const QRect& rect, int column);
    void applyTitleFilter();
    QString shortenedCaption(const QString& caption, const QFontMetrics& fm, int width) const;

    TCellStyle m_cellStyle = csNone;
    int m_fixedColumns = 1;
    TStringList m_colorCond;
    TStringList m_conversion;
    QString m_caption;
    bool m_canFilter = false;
    bool m_clearOnRestore = false;

    std::vector<TColorCondObj> m_signals;
    std::vector<TConversionObj> m_conversions;
    QByteArray m_designLayout;
    QByteArray m_previousLayout;
    bool m_created = false;
    mutable QLineEdit* m_titleEdit = nullptr;
    TitleBoxMode m_titleMode = TitleBoxMode::Search;
    int m_titleColumn = -1;
    int m_titleFilterColumn = -1; // the column the dataset's filter came from
    QString m_titleFilterText;    // and that filter
    QPoint m_downPoint{-1, -1};
};
