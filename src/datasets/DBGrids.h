#pragma once
// TDBGrid: the data-aware grid of the class library, with its column
// collection (TColumn, TColumnTitle), options and fixed columns.
//
// The grid shows the rows of its data source's dataset through a window:
// its views hold only the rows that fit on screen and a scroll bar of its
// own moves the window over the dataset's rows as the lazy model learns
// them (GridWindowModel), so the cost of a grid does not grow with the
// table. Frozen columns (FixedCols beyond the indicator) lie in a view of
// their own at the left that does not scroll sideways, made while any
// column is frozen; the indicator column is the row header of the view at
// the left.
//
// Painting and mouse handling go through virtual steps (DrawDataCell,
// DrawTitleCell, TitleMouseDown/Up, CellMouseDown/Up) that the enhanced
// grid takes over.

#include "platform/classlib/Collection.h"
#include "platform/classlib/Font.h"
#include "platform/classlib/StringList.h"
#include "platform/controls/QtControl.h"

#include <QFont>
#include <QFrame>
#include <QTableView>
#include <memory>
#include <vector>

class DataSetTableModel;
class GridWindowModel;
class QScrollBar;
class QStyleOptionViewItem;
class TDataSet;
class TDataSource;
class TDBGrid;
class TField;
class TColumn;

enum TDBGridOption {
    dgEditing, dgAlwaysShowEditor, dgTitles, dgIndicator, dgColumnResize, dgColLines, dgRowLines, dgTabs,
    dgRowSelect, dgAlwaysShowSelection, dgConfirmDelete, dgCancelOnExit, dgMultiSelect,
};
using TDBGridOptions = quint32;
constexpr TDBGridOptions dgBit(TDBGridOption o) { return 1u << unsigned(o); }
constexpr TDBGridOptions kDefaultGridOptions = dgBit(dgEditing) | dgBit(dgTitles) | dgBit(dgIndicator)
                                               | dgBit(dgColumnResize) | dgBit(dgColLines) | dgBit(dgRowLines)
                                               | dgBit(dgTabs) | dgBit(dgConfirmDelete) | dgBit(dgCancelOnExit);
const TEnumInfo& GridOptionNames();

// The title of a column. Values not set follow the column's field and
// the grid (caption: the field's label; font and colour: the grid's).
class TColumnTitle : public TPersistent {
    QV_CLASS(TColumnTitle)
public:
    explicit TColumnTitle(TColumn* column = nullptr);

    TAlignment Alignment() const;
    void SetAlignment(TAlignment a);
    QString Caption() const;
    void SetCaption(const QString& caption);
    TColor Color() const;
    void SetColor(TColor color);
    TFont* Font();
    const TFont* Font() const { return const_cast<TColumnTitle*>(this)->Font(); }

    bool CaptionAssigned() const { return m_captionSet; }
    bool AlignmentAssigned() const { return m_alignmentSet; }
    bool ColorAssigned() const { return m_colorSet; }
    bool FontAssigned() const { return m_fontSet; }
    void RestoreDefaults();
    void Assign(const TPersistent& source) override;
    // The grid's title font changed: a font not set follows it.
    void syncFont();

private:
    TColumn* m_column;
    TAlignment m_alignment = taLeftJustify;
    QString m_caption;
    TColor m_color = clBtnFace;
    TFont m_font;
    bool m_alignmentSet = false, m_captionSet = false, m_colorSet = false, m_fontSet = false;
    bool m_syncing = false;
};

class TColumn : public TCollectionItem {
    QV_CLASS(TColumn)
public:
    TColumn();
    explicit TColumn(TCollection* collection);
    ~TColumn() override;

    TDBGrid* Grid() const;
    // The field of the grid's dataset named FieldName, or nullptr.
    TField* Field() const;

    TAlignment Alignment() const;
    void SetAlignment(TAlignment a);
    TColor Color() const;
    void SetColor(TColor color);
    const QString& FieldName() const { return m_fieldName; }
    void SetFieldName(const QString& name);
    TFont* Font();
    const TFont* Font() const { return const_cast<TColumn*>(this)->Font(); }
    bool ReadOnly() const { return m_readOnly; }
    void SetReadOnly(bool on);
    TColumnTitle* Title() { return &m_title; }
    const TColumnTitle* Title() const { return &m_title; }
    bool Visible() const { return m_visible; }
    void SetVisible(bool on);
    int Width() const;
    void SetWidth(int width);
    // Words the cell editor offers in a drop-down list (the user may still
    // type another); empty: a plain text editor.
    TStringList* PickList() { return &m_pickList; }
    const TStringList* PickList() const { return &m_pickList; }
    // Rows the pick list's drop-down shows at once.
    int DropDownRows() const { return m_dropDownRows; }
    void SetDropDownRows(int rows);

    bool AlignmentAssigned() const { return m_alignmentSet; }
    bool ColorAssigned() const { return m_colorSet; }
    bool FontAssigned() const { return m_fontSet; }
    bool WidthAssigned() const { return m_widthSet; }
    int DefaultWidth() const;
    void RestoreDefaults();
    void Assign(const TPersistent& source) override;
    QString DisplayName() const override;
    // The grid's font changed: a font not set follows it.
    void syncFont();

    // Called by the title when it changed.
    void titleChanged() { Changed(false); }

private:
    QString m_fieldName;
    TAlignment m_alignment = taLeftJustify;
    TColor m_color = clWindow;
    TFont m_font;
    bool m_readOnly = false;
    TColumnTitle m_title;
    bool m_visible = true;
    int m_width = 64;
    TStringList m_pickList;
    int m_dropDownRows = 7;
    bool m_alignmentSet = false, m_colorSet = false, m_fontSet = false, m_widthSet = false;
    bool m_syncing = false;
};

// The columns of a grid. While the grid makes them from the dataset's
// fields by itself they are default columns: rebuilt whenever the
// dataset changes and not stored. Any change made by code, a stream or the
// user makes them the grid's own (customized).
class TDBGridColumns : public TCollection {
public:
    explicit TDBGridColumns(TDBGrid* grid);
    TDBGrid* Grid() const { return m_grid; }
    TColumn* operator[](int i) const { return ItemAs<TColumn>(i); }
    TColumn* AddColumn() { return static_cast<TColumn*>(Add()); }
    bool Customized() const { return m_customized; }
    void SetCustomized(bool on) { m_customized = on; }
    // Replaces the columns with one per field of the dataset (visible
    // fields, in order); the columns stay default unless `customize`.
    void RebuildColumns(bool customize);
    // Replaces the columns and their assigned values with those of `source`.
    void Assign(const TPersistent& source) override;

protected:
    void Update(TCollectionItem* item) override;
    void Notify(TCollectionItem* item, TCollectionNotification action) override;

private:
    friend class TDBGrid;
    TDBGrid* m_grid;
    bool m_customized = false;
    int m_internal = 0; // changes made by the grid itself
};

// A component that holds a copy of a column collection, for the column
// part of a grid layout stream.
class TDBGridColumnsWrapper : public TComponent {
    QV_CLASS(TDBGridColumnsWrapper)
public:
    explicit TDBGridColumnsWrapper(TComponent* owner = nullptr);
    TCollection* Columns() { return &m_columns; }

private:
    TCollection m_columns;
};

// One of the grid's two table views.
class TGridView;

class TDBGrid : public TQtControl<QFrame, TWinControl> {
    QV_CLASS(TDBGrid)
public:
    explicit TDBGrid(TComponent* owner = nullptr);
    ~TDBGrid() override;

    // --- Published ---
    TDataSource* DataSource() const { return m_dataSource; }
    void SetDataSource(TDataSource* source);
    TDBGridColumns* Columns() { return &m_columns; }
    const TDBGridColumns* Columns() const { return &m_columns; }
    TDBGridOptions Options() const { return m_options; }
    void SetOptions(TDBGridOptions options);
    bool HasOption(TDBGridOption o) const { return (m_options & dgBit(o)) != 0; }
    bool ReadOnly() const { return m_readOnly; }
    void SetReadOnly(bool on);
    TColor FixedColor() const { return m_fixedColor; }
    void SetFixedColor(TColor color);
    TFont* TitleFont() { return &m_titleFont; }
    const TFont* TitleFont() const { return &m_titleFont; }
    TNotifyEvent OnCellClick;
    TNotifyEvent OnColEnter;
    TNotifyEvent OnTitleClick;
    // Fired after a data cell was drawn (Sender, painter, rectangle, data
    // column, column).
    TEvent<TObject*, QPainter*, QRect, int, TColumn*> OnDrawColumnCell;

    // --- State ---
    TDataSet* DataSet() const;
    // The fixed column count, the indicator included: FixedCols - 1 data
    // columns are frozen. Raises EInvalidOperation unless it is below
    // ColCount.
    int FixedCols() const { return m_fixedCols; }
    void SetFixedCols(int count);
    // The indicator and the visible columns.
    int ColCount() const;
    // The current data column (column index) and row (dataset row).
    int SelectedIndex() const;
    void SetSelectedIndex(int column);
    qint64 CurrentRow() const;
    TField* SelectedField() const;
    // The field of a column (cached per dataset layout).
    TField* ColumnField(int column) const;
    int DefaultRowHeight() const;
    int TitleHeight() const;
    // Rows of the dataset shown on one page.
    int VisibleRowCount() const;
    // The first dataset row shown.
    qint64 TopRow() const;
    void ScrollToRow(qint64 row);
    // Where a column lies in the grid's coordinates (empty when hidden or
    // scrolled away), and the column at a point of the grid (-1 none).
    QRect ColumnRect(int column) const;
    QRect TitleRect(int column) const;
    int ColumnAtPos(const QPoint& gridPos) const;
    bool IsFrozen(int column) const;
    // The number of frozen data columns in force.
    int FrozenCount() const;

    GridWindowModel* gridModel() const { return m_model; }
    QTableView* mainView() const;
    // The view of the frozen columns; nullptr while none is frozen.
    QTableView* frozenView() const;
    QScrollBar* rowScrollBar() const { return m_vbar; }
    // Which scroll bars the grid shows (both by default); a run-time
    // setting, not stored: a designer takes them away while it works.
    TScrollStyle ScrollBars() const { return m_scrollBars; }
    void SetScrollBars(TScrollStyle style);
    // Whether the user may change the rows: the grid edits (editing on, not
    // read-only) and its dataset can be modified. Insert, Ctrl+Delete and
    // Down on the last row add and delete rows only then.
    bool CanEditData() const;
    // The last edit the dataset refused, for the user.
    QString LastEditError() const;
    // While a layout is written, references to other components (the data
    // source, the popup menu) are left out of it.
    bool WritingLayout() const { return m_writingLayout; }

    void Notification(TComponent* component, TOperation operation) override;
    void Loaded() override;

    // --- Steps the enhanced grid takes over (called by the views) ---
    // Paints one data cell of a dataset row.
    virtual void DrawDataCell(QPainter& painter, const QStyleOptionViewItem& option, qint64 row, int column,
                              bool frozen);
    virtual void DrawTitleCell(QPainter& painter, const QRect& rect, int column);
    // The room a title cell takes beyond its caption's text (insets and
    // marks), which a default column width leaves for it.
    virtual int TitleTextMargin() const { return 4; }
    // The layout changed (columns, dataset fields).
    virtual void LayoutChanged();
    // A column width was changed by the user: the views take the new
    // widths (which loses the view's current cell).
    virtual void ColWidthsChanged();
    // Mouse on the title row and on data cells, in grid coordinates.
    // CellMouseDown answers false to swallow the press.
    virtual void TitleMouseDown(int column, const QPoint& pos, Qt::MouseButton button);
    virtual void TitleMouseUp(int column, const QPoint& pos, Qt::MouseButton button);
    virtual bool CellMouseDown(int column, qint64 row, const QPoint& pos, Qt::MouseButton button);
    virtual void CellMouseUp(int column, qint64 row, const QPoint& pos, Qt::MouseButton button);
    // A key in the grid; false when it was consumed.
    virtual bool GridKeyDown(int key, Qt::KeyboardModifiers modifiers);
    // Shift+F10 and the menu key: the grid's popup menu as a right click on
    // the current cell would open it; true when one opened.
    virtual bool PopupAtCurrentCell();
    // The current cell in the grid's coordinates; empty when none is shown.
    QRect CurrentCellRect() const;
    virtual void HorizontalScrolled() {}

    // Called by the column collection.
    void columnsChanged();
    void columnChanged(TColumn* column);

protected:
    // A popup asked for from the keyboard opens at the current cell.
    void contextMenuEvent(QContextMenuEvent* e) override;
    void fontChanged() override;
    void colorChanged() override;
    void enabledChanged() override;
    void resizeEvent(QResizeEvent* e) override;
    // Text with an alignment inside a cell, `dx` in from the side and `dy`
    // down.
    void DrawCellText(QPainter& painter, const QRect& rect, TAlignment alignment, const QString& text, int dx,
                      int dy) const;
    // Paints a raised (or lowered) frame of one pixel.
    static void drawFrame(QPainter& painter, const QRect& rect, TColor highlight, TColor shadow);
    void repaintViews();
    bool m_writingLayout = false;

private:
    friend class TGridView;
    friend class TIndicatorHeader;
    template <typename F>
    void forEachView(F&& f) const;
    // The view at the left, which carries the indicator column.
    TGridView* leftView() const;
    void applyViewOptions(TGridView* v);
    void applyViewRowHeights(TGridView* v);
    void buildFrozenView();
    void dropFrozenView();
    // A click on the indicator of a row of the window.
    void indicatorClicked(int windowRow);
    void dataSetReset();
    void rebuildFieldCache();
    // Whether the cached fields are still those of the columns.
    bool fieldCacheCurrent() const;
    void applyColumnsToViews();
    void updateWindow();
    void followCurrentRow();
    // Puts the view's current cell on the current record, in `column` or
    // else the view's current column (the first shown when it has none).
    void syncViewCurrent(int column = -1);
    void scrollBarMoved(int value);
    void viewCurrentChanged(const QModelIndex& current);
    void applyOptions();
    void applyRowHeights();
    TGridView* viewOf(int column) const;
    void wheelRows(int rows);
    // Up (-1) or Down (1) by a key.
    void moveRow(TDataSet* ds, int step);
    // Ctrl+Delete: drops a new row, else deletes the current row (asking
    // first when dgConfirmDelete is on).
    void deleteCurrentRow(TDataSet* ds);

    TDataSource* m_dataSource = nullptr;
    TDBGridColumns m_columns;
    TDBGridOptions m_options = kDefaultGridOptions;
    bool m_readOnly = false;
    TColor m_fixedColor = clBtnFace;
    TFont m_titleFont;
    // The row height of the last font asked: measuring a font costs more
    // than a detail's requery at every step of its master.
    // Kept by the values that make the Qt font (making one to compare is
    // itself the cost saved).
    struct RowHeightFont {
        QString name;
        int height = 0;
        quint32 style = 0;
        int pitch = 0;
        bool operator==(const RowHeightFont&) const = default;
    };
    mutable RowHeightFont m_rowHeightFont;
    mutable int m_rowHeight = -1;
    int m_fixedCols = 1;

    DataSetTableModel* m_source = nullptr;
    GridWindowModel* m_model = nullptr;
    TGridView* m_frozen = nullptr; // while columns are frozen
    TGridView* m_main = nullptr;
    QWidget* m_indicatorFoot = nullptr;
    QScrollBar* m_vbar = nullptr;
    TScrollStyle m_scrollBars = ssBoth;
    std::vector<TField*> m_fieldCache;
    std::vector<std::pair<QString, int>> m_dataSetFields; // the dataset's fields and types at the last reset
    bool m_syncing = false;
    bool m_applying = false;
};
