/*
 * Extends a data grid with per-cell colors and texts taken from condition lines, raised or lowered
 * cell frames, frozen columns, sort marks and a title box for search or filtering. The ColorCond
 * and Conversion string lists are parsed into m_signals and m_conversions by LoadColorConds and
 * LoadConversions. Painting then tests those parsed entries for each cell against a RowRecord of
 * the painted row. A click on a title opens the title edit line: in search mode it locates as the
 * user types, in filter mode Enter turns its text into the dataset's Filter. Layouts are streamed
 * as the grid's own properties followed by its columns. The design layout is captured at first
 * show and the previous layout before Customize, so both can be restored later.
 */
#include "datasets/EnhDBGrd.h"

#include "core/Util.h"
#include "datasets/DBGridEdit.h"
#include "datasets/DBUtil.h"
#include "datasets/EDGRecEd.h"
#include "datasets/EnhQuery.h"
#include "datasets/GridCellText.h"
#include "datasets/GridWindowModel.h"
#include "datasets/memotab/MemoTab.h"
#include "platform/classlib/ComponentStream.h"
#include "platform/classlib/UiService.h"
#include "platform/controls/Menus.h"
#include "platform/dbengine/DataSet.h"
#include "platform/dbengine/DataSource.h"

#include <QApplication>
#include <QBuffer>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QStyleOptionViewItem>

// Names of the TCellStyle values in enum order, used to stream CellStyle.
const TEnumInfo& CellStyleNames()
{
    static const TEnumInfo info{QStringLiteral("TCellStyle"),
                                {QStringLiteral("csNone"), QStringLiteral("csRaised"), QStringLiteral("csLowered")}};
    return info;
}

// Defaults: csNone cell style, one fixed column, CanFilter and ClearOnRestore off.
QV_DEFINE_CLASS(TEnhDBGrid, TDBGrid, [](TClassBuilder<TEnhDBGrid>& b) {
    b.enumeration<TCellStyle>(QStringLiteral("CellStyle"), CellStyleNames(), &TEnhDBGrid::CellStyle,
                              &TEnhDBGrid::SetCellStyle, csNone);
    b.integer(QStringLiteral("FixedColumns"), &TEnhDBGrid::FixedColumns, &TEnhDBGrid::SetFixedColumns, 1);
    // The two lists are streamed as text; their parsed forms are rebuilt from them whenever the
    // lists are set or loaded.
    b.strings(QStringLiteral("ColorCond"), &TEnhDBGrid::ColorCond);
    b.strings(QStringLiteral("Conversion"), &TEnhDBGrid::Conversion);
    b.string(QStringLiteral("Caption"), &TEnhDBGrid::GridCaption, &TEnhDBGrid::SetGridCaption);
    b.boolean(QStringLiteral("CanFilter"), &TEnhDBGrid::CanFilter, &TEnhDBGrid::SetCanFilter, false);
    b.boolean(QStringLiteral("ClearOnRestore"), &TEnhDBGrid::ClearOnRestore, &TEnhDBGrid::SetClearOnRestore, false);
    b.event(QStringLiteral("OnInit"), &TEnhDBGrid::OnInit);
    b.event(QStringLiteral("OnHelp"), &TEnhDBGrid::OnHelp);
})

std::function<int(TFormDBGridEdit&)> TEnhDBGrid::ExecCustomizeDialog = [](TFormDBGridEdit& d) { return d.exec(); };
// Static hooks through which Customize, ShowRecord and EditRecord run their dialogs; by default
// each runs the dialog with exec and returns its result.
std::function<int(TFormEditRecord&)> TEnhDBGrid::ExecRecordForm = [](TFormEditRecord& f) { return f.exec(); };

namespace {

// The values of a dataset row, for the conditions of a painted cell.
class RowRecord : public gridcond::CellRecord {
public:
    // Points at the dataset without owning it; the row is a visible row index.
    RowRecord(TDataSet* ds, qint64 row) : m_ds(ds), m_row(row) {}
    Variant value(const TField* field) const override
    {
        // Values come from the given visible row, not from the current record; with no dataset or
        // no field the value is Null.
        return m_ds && field ? m_ds->VisibleRowValue(m_row, field) : Variant::Null();
    }
    const TField* findField(const QString& name) const override { return m_ds ? m_ds->FindField(name) : nullptr; }

private:
    TDataSet* m_ds;
    qint64 m_row;
};

// Draws a 16 by 16 glyph on a transparent background: a funnel when filter is true, a magnifier
// otherwise.
QPixmap drawGlyph(bool filter)
{
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::black, 1.5));
    if (filter) {
        QPainterPath funnel;
        funnel.moveTo(2, 3);
        funnel.lineTo(14, 3);
        funnel.lineTo(9.5, 8.5);
        funnel.lineTo(9.5, 13.5);
        funnel.lineTo(6.5, 12);
        funnel.lineTo(6.5, 8.5);
        funnel.closeSubpath();
        p.setBrush(QColor(255, 255, 160));
        p.drawPath(funnel);
    } else {
        p.setBrush(QColor(200, 230, 255));
        p.drawEllipse(QRectF(2, 2, 8, 8));
        p.setPen(QPen(Qt::black, 2.5));
        p.drawLine(QPointF(9, 9), QPointF(14, 14));
    }
    return pm;
}

// The two glyphs are the same for every grid: drawn once, when first shown.
const QPixmap& glyph(bool filter)
{
    // Function-local statics, so each pixmap is built on the first call and shared by every grid
    // after that.
    static const QPixmap search = drawGlyph(false);
    static const QPixmap funnel = drawGlyph(true);
    return filter ? funnel : search;
}

// A TColor goes through its RGB value before it becomes a QColor.
QColor qcolor(TColor c) { return toQColor(ColorToRGB(c)); }

} // namespace

TEnhDBGrid::TEnhDBGrid(TComponent* owner) : TDBGrid(owner)
{
}

TEnhDBGrid::~TEnhDBGrid() = default;

// Made when first asked for: most grids never open it.
QLineEdit* TEnhDBGrid::TitleEdit() const
{
    if (!m_titleEdit) {
        // The const_cast is needed because the box is created inside a const getter.
        auto* self = const_cast<TEnhDBGrid*>(this);
        // Parented to the grid, so Qt deletes it with the grid.
        m_titleEdit = new QLineEdit(self);
        m_titleEdit->setObjectName(QStringLiteral("TitleEdit"));
        m_titleEdit->hide();
        // Key presses and mouse presses in the box go through eventFilter; every text change
        // drives TitleSearchChange.
        m_titleEdit->installEventFilter(self);
        connect(m_titleEdit, &QLineEdit::textChanged, self, [self] { self->TitleSearchChange(); });
    }
    return m_titleEdit;
}

const QPixmap& TEnhDBGrid::SearchGlyph() const { return glyph(false); }
const QPixmap& TEnhDBGrid::FilterGlyph() const { return glyph(true); }

// --- Properties ----------------------------------------------------------------

void TEnhDBGrid::SetCellStyle(TCellStyle style)
{
    // An unchanged style skips the repaint.
    if (style == m_cellStyle)
        return;
    m_cellStyle = style;
    repaintViews();
}

void TEnhDBGrid::SetFixedColumns(int count)
{
    // The selected column is remembered and chosen again afterwards, unless the new count has
    // frozen it.
    const int column = SelectedIndex();
    // Clamped, so a count of 0 or less becomes 1.
    m_fixedColumns = std::max(1, count);
    // While loading, the count is only stored; Loaded applies it.
    if (!isLoading())
        applyFixedColumns();
    if (column >= 0 && !IsFrozen(column))
        SetSelectedIndex(column);
}

void TEnhDBGrid::applyFixedColumns()
{
    try {
        SetFixedCols(m_fixedColumns);
    } catch (const Exception&) {
        // More frozen columns than the grid has: the count waits for columns.
    }
}

void TEnhDBGrid::SetColorCond(const QStringList& lines)
{
    // The parsed lists are rebuilt before the repaint, so painting never uses entries from the old
    // lines.
    m_colorCond.Assign(lines);
    LoadColorConds();
    repaintViews();
}

void TEnhDBGrid::SetConversion(const QStringList& lines)
{
    m_conversion.Assign(lines);
    LoadConversions();
    repaintViews();
}

void TEnhDBGrid::LoadColorConds()
{
    // Rebuilt from scratch, one parsed entry per line and in line order.
    m_signals.clear();
    for (int i = 0; i < m_colorCond.Count(); ++i)
        m_signals.push_back(gridcond::ParseColorCond(m_colorCond[i]));
}

void TEnhDBGrid::LoadConversions()
{
    m_conversions.clear();
    for (int i = 0; i < m_conversion.Count(); ++i)
        m_conversions.push_back(gridcond::ParseConversion(m_conversion[i]));
}

void TEnhDBGrid::Loaded()
{
    TDBGrid::Loaded();
    // The streamed lists and the frozen count are applied only once the whole stream has been
    // read.
    LoadColorConds();
    LoadConversions();
    applyFixedColumns();
}

// --- Conditions ------------------------------------------------------------------

bool TEnhDBGrid::TestCellCondition(TField* field, int op, bool fallback, const QString& value) const
{
    TDataSet* ds = DataSet();
    // With no dataset the row is -1; otherwise conditions are tested against the current visible
    // row.
    return gridcond::TestCellCondition(RowRecord(ds, ds ? ds->CurrentVisibleRow() : -1), field, op, fallback, value);
}

QString TEnhDBGrid::CellText(qint64 row, int column) const
{
    // A column index out of range gives an empty text.
    const TColumn* c = column >= 0 && column < Columns()->Count() ? (*Columns())[column] : nullptr;
    if (!c)
        return QString();
    // Without function lines a cell shows its field's text: no title to
    // match for every cell painted.
    if (m_conversions.empty())
        return gridModel()->fieldText(row, ColumnField(column), true);
    // Conversion lines are matched against the column's title caption, not its field name.
    return gridcond::GetConvertedText(m_conversions, c->Title()->Caption(), RowRecord(DataSet(), row),
                                      ColumnField(column));
}

QString TEnhDBGrid::ShownCellText(const QFontMetrics& metrics, const QRect& cell, qint64 row, int column) const
{
    const QString text = CellText(row, column);
    // A number of the field's own is marked when it does not fit, never
    // cut; a text a conversion line gave is clipped as texts are.
    const TField* field = ColumnField(column);
    // A converted text equal to the field's own text counts as the field's own text and is fitted
    // like it.
    if (m_conversions.empty() || text == gridModel()->fieldText(row, field, true))
        return FittedNumberText(metrics, cell, text, field);
    return text;
}

void TEnhDBGrid::CellColors(qint64 row, int column, TColor& back, TColor& text) const
{
    // clNone in either output means that no condition colored it.
    back = text = clNone;
    if (m_signals.empty())
        return;
    const TColumn* c = column >= 0 && column < Columns()->Count() ? (*Columns())[column] : nullptr;
    // Color conditions are matched by the column's title caption.
    if (c)
        gridcond::GetSignalColors(m_signals, c->Title()->Caption(), RowRecord(DataSet(), row), ColumnField(column),
                                  back, text);
}

// --- Painting ----------------------------------------------------------------------

void TEnhDBGrid::DrawDataCell(QPainter& painter, const QStyleOptionViewItem& option, qint64 row, int column,
                              bool frozen)
{
    TColumn* c = column >= 0 && column < Columns()->Count() ? (*Columns())[column] : nullptr;
    if (!c)
        return;
    // Selected or focused cells are drawn by the base grid, without condition colors.
    const bool selected = option.state & (QStyle::State_Selected | QStyle::State_HasFocus);
    const QRect r = option.rect;
    TColor brush = c->Color();
    // Frozen cells use the fixed color and the title font, and their text is drawn unfitted.
    if (frozen) {
        brush = FixedColor();
        painter.fillRect(r, qcolor(brush));
        painter.setFont(c->Title()->Font()->toQFont());
        painter.setPen(qcolor(c->Title()->Font()->Color()));
        DrawCellText(painter, r, c->Alignment(), CellText(row, column), 2, 2);
    } else if (selected) {
        TDBGrid::DrawDataCell(painter, option, row, column, frozen);
    } else {
        TColor back = clNone, text = clNone;
        CellColors(row, column, back, text);
        painter.setFont(c->Font()->toQFont());
        const QString shown = ShownCellText(painter.fontMetrics(), r, row, column);
        if (back != clNone) {
            brush = back;
            painter.fillRect(r, qcolor(back));
            // A condition that sets only a background leaves the text in the column's font color.
            painter.setPen(text == clNone ? qcolor(c->Font()->Color()) : qcolor(text));
        } else {
            painter.fillRect(r, qcolor(brush));
            painter.setPen(qcolor(c->Font()->Color()));
        }
        DrawCellText(painter, r, c->Alignment(), shown, 2, 2);
    }
    // Frame colors come from the brush the cell was filled with. Frozen cells always get a raised
    // frame; selected cells get none.
    TColor highlight = clBlack, shadow = clWhite;
    gridcond::GetFrameColors(brush, highlight, shadow);
    if (frozen)
        drawFrame(painter, r, highlight, shadow);
    else if (!selected && m_cellStyle == csRaised)
        drawFrame(painter, r, highlight, shadow);
    else if (!selected && m_cellStyle == csLowered)
        drawFrame(painter, r, shadow, highlight);
    // Called after the grid's own drawing, so the handler paints on top of it.
    OnDrawColumnCell(this, &painter, r, column, c);
}

QString TEnhDBGrid::shortenedCaption(const QString& caption, const QFontMetrics& fm, int width) const
{
    QString shown = caption;
    // Drops one more character on each pass, starting with two. An 8-character caption that does
    // not fit goes to 6 characters plus "...", then 5 plus "...", and so on; at the last pass only
    // "..." is left. A caption that fits is returned unchanged.
    for (int cut = 2; fm.horizontalAdvance(shown) > width && cut <= caption.size(); ++cut)
        shown = caption.left(caption.size() - cut) + QStringLiteral("...");
    return shown;
}

namespace {
// The right end of a title holds the sort mark: the caption stops short of it.
constexpr int kSortMarkRoom = 14;
} // namespace

// 16 pixels: the sort mark's room plus 2.
int TEnhDBGrid::TitleTextMargin() const { return kSortMarkRoom + 2; }

void TEnhDBGrid::DrawTitleCell(QPainter& painter, const QRect& rect, int column)
{
    TColumn* c = column >= 0 && column < Columns()->Count() ? (*Columns())[column] : nullptr;
    // A title cell with no column is filled with the fixed color and framed, and gets no text.
    const TColor brush = c ? c->Title()->Color() : FixedColor();
    TColor highlight = clBlack, shadow = clWhite;
    gridcond::GetFrameColors(brush, highlight, shadow);
    painter.fillRect(rect, qcolor(brush));
    drawFrame(painter, rect, highlight, shadow);
    if (!c)
        return;
    const QRect inner = rect.adjusted(2, 2, -2, -2);
    const QFont font = c->Title()->Font()->toQFont();
    painter.setFont(font);
    painter.setPen(qcolor(c->Title()->Font()->Color()));
    // The caption is shortened to the title width minus the sort mark's room.
    const QString caption = shortenedCaption(c->Title()->Caption(), QFontMetrics(font), rect.width() - kSortMarkRoom);
    DrawCellText(painter, inner, c->Title()->Alignment(), caption, 0, 0);
    // While the box is open on this column, the caption area is blanked and the glyph of the box's
    // mode is drawn at its left, in the 20 pixels OpenTitleEdit leaves before the edit.
    if (m_titleEdit && m_titleEdit->isVisible() && m_titleColumn == column) {
        painter.fillRect(inner, qcolor(brush));
        const QPixmap& mark = glyph(m_titleMode == TitleBoxMode::Filter);
        // Centered vertically; the offset is clamped at 0 when the row is shorter than the glyph.
        painter.drawPixmap(inner.left() + 1, rect.top() + std::max(0, (rect.height() - mark.height()) / 2), mark);
    } else if (TitleFilterOn(column)) {
        // The column's filter stays in force after the box closed: its
        // glyph stays before the caption.
        const QPixmap& mark = glyph(true);
        painter.fillRect(QRect(inner.left(), inner.top(), mark.width() + 2, inner.height()), qcolor(brush));
        painter.drawPixmap(inner.left() + 1, rect.top() + std::max(0, (rect.height() - mark.height()) / 2), mark);
    }
    drawSortMark(painter, rect, column);
}

void TEnhDBGrid::drawSortMark(QPainter& painter, const QRect& rect, int column)
{
    bool descending = false;
    // -1 means the column is not a sort key.
    const int index = GetColumnSort(column, descending);
    const int R = rect.right(), T = rect.top(), B = rect.bottom();
    // Centers an 8-pixel-high mark: with T 0 and B 19, m is 5 and the mark spans y 5 to 14.
    const int m = (B - T - 8) / 2;
    TColor hi = clBlack, sh = clWhite;
    // Column indexes past the last column take their frame colors from the fixed color.
    gridcond::GetFrameColors(column < Columns()->Count() ? (*Columns())[column]->Title()->Color() : FixedColor(), hi, sh);
    const QPen highlight(qcolor(hi)), shadow(qcolor(sh));
    auto line = [&painter](const QPen& pen, std::initializer_list<QPoint> points) {
        painter.setPen(pen);
        const QPoint* prev = nullptr;
        for (const QPoint& p : points) {
            if (prev)
                painter.drawLine(*prev, p);
            prev = &p;
        }
    };
    // An unsorted column shows a square, lit on the top and left and shaded on the bottom and
    // right.
    if (index < 0) {
        line(highlight, {{R - 12, B - m}, {R - 12, T + m}, {R - 4, T + m}});
        line(shadow, {{R - 12, B - m}, {R - 4, B - m}, {R - 4, T + m}});
        return;
    }
    // Ascending draws a triangle pointing up, descending one pointing down.
    if (!descending) {
        line(highlight, {{R - 12, B - m}, {R - 8, T + m}});
        line(shadow, {{R - 12, B - m}, {R - 4, B - m}, {R - 8, T + m}});
    } else {
        line(shadow, {{R - 8, B - m}, {R - 12, T + m}, {R - 4, T + m}});
        line(highlight, {{R - 8, B - m}, {R - 4, T + m}});
    }
    // The key's place among the sort keys: none, the middle mark, the two
    // outer ones, all three.
    static const int marks[3][2] = {{13, 11}, {9, 7}, {5, 3}};
    // The dots are 2-pixel-wide rectangles along the top of the mark; index 0 draws none.
    std::vector<int> shown;
    if (index == 1)
        shown = {1};
    else if (index == 2)
        shown = {0, 2};
    else if (index >= 3)
        shown = {0, 1, 2};
    for (int i : shown)
        painter.fillRect(QRect(QPoint(R - marks[i][0], T + 1), QPoint(R - marks[i][1], T + 3)), Qt::black);
}

void TEnhDBGrid::enabledChanged()
{
    // The grid is repainted so it follows the new enabled state.
    TDBGrid::enabledChanged();
    repaintViews();
}

// --- Sorting ----------------------------------------------------------------------

void TEnhDBGrid::SortByColumn(int column)
{
    TField* field = ColumnField(column);
    if (!field)
        return;
    try {
        // A TEnhQuery toggles the field itself. A TMemoTable is given, with the field name,
        // whether the field is now its first key in ascending order. Any other dataset is not
        // sorted. Errors are shown, and the grid repaints in every case.
        if (auto* q = dynamic_cast<TEnhQuery*>(DataSet())) {
            q->ToggleSortField(field);
        } else if (auto* t = dynamic_cast<TMemoTable*>(DataSet())) {
            bool descending = false;
            const bool ascendingNow = t->GetSortField(field, descending) == 0 && !descending;
            t->SortOnField(field->FieldName(), ascendingNow);
        }
    } catch (const Exception& e) {
        ShowError(e.message());
    }
    repaintViews();
}

void TEnhDBGrid::UnsortColumn(int column)
{
    TField* field = ColumnField(column);
    if (!field)
        return;
    try {
        if (auto* q = dynamic_cast<TEnhQuery*>(DataSet()))
            q->RemoveSortField(field);
        else if (auto* t = dynamic_cast<TMemoTable*>(DataSet()))
            t->ClearSort();
    } catch (const Exception& e) {
        ShowError(e.message());
    }
    repaintViews();
}

int TEnhDBGrid::GetColumnSort(int column, bool& descending) const
{
    // Reset first, so callers see false for an unsorted column.
    descending = false;
    TField* field = ColumnField(column);
    if (!field)
        return -1;
    if (auto* q = dynamic_cast<TEnhQuery*>(DataSet()))
        return q->GetSortFieldIndex(field, descending);
    if (auto* t = dynamic_cast<TMemoTable*>(DataSet()))
        return t->GetSortField(field, descending);
    return -1;
}

// --- Mouse and keys -----------------------------------------------------------------

void TEnhDBGrid::TitleMouseDown(int column, const QPoint& pos, Qt::MouseButton button)
{
    // The press position is kept so that TitleMouseUp can tell a click from a drag.
    m_downPoint = pos;
    TDBGrid::TitleMouseDown(column, pos, button);
}

void TEnhDBGrid::TitleMouseUp(int column, const QPoint& pos, Qt::MouseButton button)
{
    TDBGrid::TitleMouseUp(column, pos, button);
    // A release away from the press point, or outside any column, only closes the box.
    if (pos != m_downPoint || column < 0) {
        HideTitleEdit();
        return;
    }
    const QRect title = TitleRect(column);
    // The sort button spans x from right minus 13 to right minus 4: with a right edge of 100, x
    // from 87 to 96.
    const bool sortButton = pos.x() + 14 > title.right() && pos.x() + 4 <= title.right();
    if (sortButton) {
        HideTitleEdit();
        // The left button sorts or toggles; any other button unsorts.
        if (button == Qt::LeftButton)
            SortByColumn(column);
        else
            UnsortColumn(column);
        return;
    }
    if (isDesigning())
        return;
    TDataSet* ds = DataSet();
    if (!ds || !ds->Active() || !ColumnField(column))
        return;
    // A right click opens the filter box only when CanFilter is on; every other click opens the
    // search box.
    OpenTitleEdit(column, button == Qt::RightButton && m_canFilter ? TitleBoxMode::Filter : TitleBoxMode::Search);
}

void TEnhDBGrid::OpenTitleEdit(int column, TitleBoxMode mode)
{
    // The text is kept when the box reopens on the same column. On a new column it is cleared
    // under a signal blocker, so clearing starts no search.
    HideTitleEdit();
    QLineEdit* edit = TitleEdit();
    if (m_titleColumn != column) {
        const QSignalBlocker block(edit);
        edit->clear();
    }
    m_titleColumn = column;
    m_titleMode = mode;
    int space = 0;
    const int left = GetColumnLeft(column, space);
    const QRect title = TitleRect(column);
    const int width = column < Columns()->Count() ? (*Columns())[column]->Width() : 64;
    // The column width is used when it is less than the space up to the grid's right edge,
    // otherwise that space plus 10.
    const int w = width < space ? width : space + 10;
    // The edit starts 20 pixels in, leaving room for the glyph, and is 34 pixels narrower than w,
    // with a 16-pixel minimum: a 100-pixel column gives a 66-pixel edit.
    m_titleEdit->setGeometry(left + 20, title.top() + 1, std::max(16, w - 34), std::max(12, title.height() - 2));
    QPalette pal = m_titleEdit->palette();
    // The box takes the fixed color as its background and the title font's color as its text
    // color.
    pal.setColor(QPalette::Base, qcolor(FixedColor()));
    const TFont* font = column < Columns()->Count() ? (*Columns())[column]->Title()->Font() : TitleFont();
    pal.setColor(QPalette::Text, qcolor(font->Color()));
    m_titleEdit->setPalette(pal);
    m_titleEdit->setFont(font->toQFont());
    m_titleEdit->show();
    m_titleEdit->raise();
    m_titleEdit->setFocus();
    // Repainted so the title cell draws the mode glyph.
    repaintViews();
}

void TEnhDBGrid::HideTitleEdit()
{
    // Repaints only when the box was visible.
    if (m_titleEdit && m_titleEdit->isVisible()) {
        m_titleEdit->hide();
        repaintViews();
    }
}

int TEnhDBGrid::GetColumnLeft(int column, int& spaceLeft) const
{
    const QRect title = TitleRect(column);
    // An empty title rectangle counts as left 0; the space runs to the grid's right edge.
    const int left = title.isEmpty() ? 0 : title.left();
    spaceLeft = width() - left;
    return left;
}

bool TEnhDBGrid::CellMouseDown(int column, qint64 row, const QPoint& pos, Qt::MouseButton button)
{
    m_downPoint = pos;
    (void)row;
    (void)button;
    // False for a cell in a frozen column.
    return !IsFrozen(column);
}

void TEnhDBGrid::CellMouseUp(int column, qint64 row, const QPoint& pos, Qt::MouseButton button)
{
    TDBGrid::CellMouseUp(column, row, pos, button);
    HideTitleEdit();
    // A right click opens the popup at the pointer, and only on a data row.
    if (button == Qt::RightButton && row >= 0)
        popupMenuAt(pos);
}

bool TEnhDBGrid::PopupAtCurrentCell()
{
    HideTitleEdit();
    // The keyboard popup opens 8 pixels into the current cell, or half its width if narrower, at
    // its vertical center; it returns false with no current row or no visible cell.
    const QRect cell = CurrentCellRect();
    if (CurrentRow() < 0 || cell.isEmpty())
        return false;
    return popupMenuAt(QPoint(cell.left() + std::min(8, cell.width() / 2), cell.center().y()));
}

bool TEnhDBGrid::popupMenuAt(const QPoint& gridPos)
{
    TPopupMenu* menu = PopupMenu();
    if (!menu)
        return false;
    // A window sharing one popup among its grids acts on the grid that opened it.
    menu->SetPopupComponent(this);
    // Grid coordinates become screen coordinates for Popup.
    const QPoint at = mapToGlobal(gridPos);
    menu->Popup(at.x(), at.y());
    return true;
}

bool TEnhDBGrid::GridKeyDown(int key, Qt::KeyboardModifiers modifiers)
{
    HideTitleEdit();
    // Left stops at the first visible unfrozen column, returning false there without passing the
    // key to the base grid.
    if (key == Qt::Key_Left) {
        // The first column that scrolls is as far left as the cursor goes.
        const int current = SelectedIndex();
        int firstFree = -1;
        for (int i = 0; i < Columns()->Count() && firstFree < 0; ++i)
            if ((*Columns())[i]->Visible() && !IsFrozen(i))
                firstFree = i;
        if (current == firstFree)
            return false;
    }
    // When the base grid returns false, so does this method, and no title box is opened.
    if (!TDBGrid::GridKeyDown(key, modifiers))
        return false;
    // The title box from the keyboard, on the current column: Ctrl+F as a
    // click on the title (search), Ctrl+Shift+F as a right click (filter).
    if (key == Qt::Key_F && (modifiers & (Qt::ControlModifier | Qt::AltModifier)) == Qt::ControlModifier) {
        const int column = SelectedIndex();
        TDataSet* ds = DataSet();
        // When no box can open, the key reports true as any other key does.
        if (isDesigning() || !ds || !ds->Active() || !ColumnField(column))
            return true;
        OpenTitleEdit(column,
                      (modifiers & Qt::ShiftModifier) && m_canFilter ? TitleBoxMode::Filter : TitleBoxMode::Search);
        return false;
    }
    return true;
}

// A scroll would leave the box over the wrong column.
void TEnhDBGrid::HorizontalScrolled() { HideTitleEdit(); }

void TEnhDBGrid::LayoutChanged()
{
    TDBGrid::LayoutChanged();
    HideTitleEdit();
    // Applied again, since a count that did not fit before may fit the new columns.
    applyFixedColumns();
}

void TEnhDBGrid::ColWidthsChanged()
{
    const int column = SelectedIndex();
    const qint64 row = CurrentRow();
    TDBGrid::ColWidthsChanged();
    // The current record stays the current row on show.
    const int page = VisibleRowCount();
    // A current row outside the page is scrolled to the bottom of it: row 50 with a 20-row page
    // puts TopRow at 31.
    if (row >= 0 && (row < TopRow() || row >= TopRow() + page))
        ScrollToRow(std::max<qint64>(0, row - page + 1));
    if (column >= 0)
        SetSelectedIndex(column);
}

// --- The title box ----------------------------------------------------------------

void TEnhDBGrid::TitleSearchChange()
{
    // Only a visible box in search mode locates.
    if (m_titleMode != TitleBoxMode::Search || !m_titleEdit || !m_titleEdit->isVisible())
        return;
    TDataSet* ds = DataSet();
    TField* field = ColumnField(m_titleColumn);
    if (!ds || !field || !ds->Active())
        return;
    try {
        // The match is case-insensitive and partial; Locate errors are ignored, so a text with no
        // match leaves the record where it was.
        ds->Locate(field->FieldName(), Variant(m_titleEdit->text()), loCaseInsensitive | loPartialKey);
    } catch (const Exception&) {
    }
}

namespace {
// A number for numeric fields, TRUE or FALSE for Boolean ones, a quoted
// text for the others; EConvertError when the text does not fit.
QString filterLiteral(TFieldType type, const QString& text)
{
    // Numbers go through FilterNumberText; any other type but Boolean becomes quoted text.
    if (IsNumericType(type)) {
        if (auto number = FilterNumberText(text))
            return *number;
        throw EConvertError(QStringLiteral("'%1' is not a number").arg(text));
    }
    if (type == ftBoolean) {
        const QString upper = text.toUpper();
        if (upper == QLatin1String("TRUE") || upper == QLatin1String("FALSE"))
            return upper;
        throw EConvertError(QStringLiteral("'%1' is not TRUE or FALSE").arg(text));
    }
    return SqlQuotedText(text);
}
} // namespace

void TEnhDBGrid::applyTitleFilter()
{
    TDataSet* ds = DataSet();
    TField* field = ColumnField(m_titleColumn);
    if (!ds || !field)
        return;
    // The old filter state is kept so that any Exception below can put it back.
    const QString oldFilter = ds->Filter();
    const bool oldFiltered = ds->Filtered();
    const int oldColumn = m_titleFilterColumn;
    const QString text = TitleEdit()->text().trimmed();
    QString problem;
    try {
        // The filter is switched off and the column cleared before parsing, so an empty box leaves
        // the dataset unfiltered.
        ds->SetFiltered(false);
        m_titleFilterColumn = -1;
        // An empty box shows every row again.
        if (text.isEmpty()) {
            repaintViews();
            return;
        }
        // An operator ("=", "<>", ">=" ...) and a value; a text without
        // an operator is a value the column must equal.
        int opLength = 0;
        // A first character among <, = and > starts the operator, and a following = or > makes it
        // two characters: ">=10" gives ">=" and "10", "<>Rome" gives "<>" and "Rome", and "Italy"
        // gives "=" and "Italy".
        if (QStringLiteral("<=>").contains(text[0]))
            opLength = text.size() > 1 && (text[1] == QLatin1Char('=') || text[1] == QLatin1Char('>')) ? 2 : 1;
        const QString op = opLength ? text.left(opLength) : QStringLiteral("=");
        const QString typedValue = text.mid(opLength).trimmed();
        if (typedValue.isEmpty())
            throw EConvertError(QStringLiteral("\"%1\" needs a value after it").arg(op));
        // The typed value is one literal of the field's kind, so that it
        // can never add conditions of its own.
        const QString value = filterLiteral(field->DataType(), typedValue);
        QString name = field->FieldName();
        // A name of letters, digits and underscores that starts with a letter or underscore stays
        // bare; any other name is bracketed, so "Unit price" becomes "[Unit price]".
        static const QRegularExpression plain(QStringLiteral(R"(^[\p{L}_][\p{L}\p{N}_]*$)"));
        if (!plain.match(name).hasMatch())
            name = QLatin1Char('[') + name + QLatin1Char(']');
        // For example Price>=10.
        ds->SetFilter(name + op + value);
        ds->SetFiltered(true);
        m_titleFilterColumn = m_titleColumn;
        // The text is remembered so TitleFilterOn can tell when the dataset's filter has been
        // changed elsewhere.
        m_titleFilterText = ds->Filter();
        repaintViews();
        return;
    } catch (const Exception& e) {
        problem = e.message();
    }
    try {
        // Errors while restoring are swallowed; the warning then names the field and the first
        // problem.
        ds->SetFilter(oldFilter);
        ds->SetFiltered(oldFiltered);
        m_titleFilterColumn = oldColumn;
    } catch (const Exception&) {
    }
    repaintViews();
    ShowWarning(QStringLiteral("The filter on %1 is not applied: %2.\n"
                               "Type a value (Italy), or an operator and a value (>=10, <>Rome, =2024-01-31).")
                    .arg(field->FieldName(), problem));
}

bool TEnhDBGrid::TitleFilterOn(int column) const
{
    const TDataSet* ds = DataSet();
    // The glyph shows only while the dataset is active, filtered, and still holds the very filter
    // this grid set.
    return ds && column >= 0 && column == m_titleFilterColumn && ds->Active() && ds->Filtered()
           && ds->Filter() == m_titleFilterText;
}

bool TEnhDBGrid::TitleFilterKeyDown(int key)
{
    // Escape in either mode, and Enter in search mode, close the box and return focus to the
    // grid's main view.
    if (key == Qt::Key_Escape || ((key == Qt::Key_Return || key == Qt::Key_Enter) && m_titleMode == TitleBoxMode::Search)) {
        HideTitleEdit();
        mainView()->setFocus();
        return false;
    }
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) && m_titleMode == TitleBoxMode::Filter) {
        // Enter in filter mode applies the filter and leaves the box open.
        applyTitleFilter();
        return false;
    }
    return true;
}

bool TEnhDBGrid::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_titleEdit) {
        if (event->type() == QEvent::KeyPress) {
            // A false result from TitleFilterKeyDown means the key was handled, so it goes no
            // further.
            if (!TitleFilterKeyDown(static_cast<QKeyEvent*>(event)->key()))
                return true;
        } else if (event->type() == QEvent::MouseButtonPress && m_titleMode == TitleBoxMode::Filter) {
            // A click into the filter box clears it and drops the filter; the click itself still
            // goes on to the box.
            m_titleEdit->clear();
            m_titleFilterColumn = -1;
            if (TDataSet* ds = DataSet()) {
                try {
                    ds->SetFiltered(false);
                } catch (const Exception&) {
                }
            }
        }
    }
    return TDBGrid::eventFilter(watched, event);
}

// --- Layouts --------------------------------------------------------------------------

void TEnhDBGrid::showEvent(QShowEvent* e)
{
    TDBGrid::showEvent(e);
    // CreateWnd runs once, on the first show.
    if (!m_created)
        CreateWnd();
}

void TEnhDBGrid::CreateWnd()
{
    m_created = true;
    // Outside design time the menu's auto popup is off; the grid opens the menu itself in
    // popupMenuAt.
    if (!isDesigning() && PopupMenu())
        PopupMenu()->SetAutoPopup(false);
    // Saved before OnInit runs, so RestoreDefault returns to the grid as it was before the handler
    // changed it. The lists are parsed after OnInit, so changes the handler makes to them take
    // effect.
    m_designLayout = SaveLayout();
    OnInit(this);
    LoadColorConds();
    LoadConversions();
}

void TEnhDBGrid::SaveLayout(QIODevice& stream)
{
    // m_writingLayout is set only while the grid's own properties are written, and it is reset
    // before an exception is rethrown.
    m_writingLayout = true;
    try {
        WriteComponentRes(stream, Name(), this);
    } catch (...) {
        m_writingLayout = false;
        throw;
    }
    m_writingLayout = false;
    TDBGridColumnsWrapper wrapper;
    wrapper.Columns()->Assign(*Columns());
    // The columns follow as a second component in the same stream, through a wrapper holding a
    // copy of them.
    WriteComponent(stream, &wrapper);
}

QByteArray TEnhDBGrid::SaveLayout()
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    SaveLayout(buffer);
    return buffer.data();
}

bool TEnhDBGrid::LoadLayout(QIODevice& stream)
{
    const int column = SelectedIndex();
    // An empty stream changes nothing and returns false.
    if (stream.atEnd())
        return false;
    bool ok = true;
    const QRect bounds = BoundsRect();
    try {
        // A stream holds only what differs from a new grid: start from that.
        SetFont(TFont());
        SetParentFont(true);
        TitleFont()->Assign(TFont());
        SetParentColor(false);
        SetColor(clWindow);
        SetFixedColor(clBtnFace);
        m_cellStyle = csNone;
        m_fixedColumns = 1;
        m_colorCond.Clear();
        m_conversion.Clear();
        ReadComponentRes(stream, this);
        // Pending non-user events are processed between the read steps.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        TDBGridColumnsWrapper wrapper;
        ReadComponent(stream, &wrapper);
        Columns()->Assign(*wrapper.Columns());
        // A single column with no field name is replaced by columns built from the dataset's
        // fields.
        if (Columns()->Count() == 1 && (*Columns())[0]->FieldName().isEmpty())
            Columns()->RebuildColumns(true);
        applyFixedColumns();
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    } catch (const Exception&) {
        ok = false;
    }
    // The bounds are restored whatever the stream held. The selection is restored when it is still
    // valid and not frozen. The lists are parsed even after a failed read, and an exception from
    // the read or from parsing makes the result false.
    SetBoundsRect(bounds);
    if (column >= 0 && column < Columns()->Count() && !IsFrozen(column))
        SetSelectedIndex(column);
    try {
        LoadColorConds();
        LoadConversions();
    } catch (const Exception&) {
        ok = false;
    }
    repaintViews();
    return ok;
}

bool TEnhDBGrid::LoadLayout(const QByteArray& layout)
{
    if (layout.isEmpty())
        return false;
    QBuffer buffer;
    buffer.setData(layout);
    buffer.open(QIODevice::ReadOnly);
    return LoadLayout(buffer);
}

void TEnhDBGrid::ResetLayout()
{
    // Back to defaults that follow the parent: the title font copies the grid font and the fixed
    // color the grid color. The parsed lists are cleared with their sources.
    SetParentColor(true);
    SetParentFont(true);
    TitleFont()->Assign(*Font());
    SetFixedColor(Color());
    m_fixedColumns = 1;
    applyFixedColumns();
    m_cellStyle = csNone;
    m_colorCond.Clear();
    m_conversion.Clear();
    m_signals.clear();
    m_conversions.clear();
    RebuildColumns();
    repaintViews();
}

void TEnhDBGrid::RebuildColumns() { Columns()->RebuildColumns(true); }

void TEnhDBGrid::RestoreDefault()
{
    ResetLayout();
    // With ClearOnRestore on, the reset layout stays; otherwise the design layout is loaded on top
    // of it. A grid never shown has no design layout, and the load returns false.
    if (!m_clearOnRestore)
        LoadLayout(m_designLayout);
}

void TEnhDBGrid::RestorePrevious()
{
    // Without a Customize before it there is nothing to restore.
    if (m_previousLayout.isEmpty())
        return;
    ResetLayout();
    LoadLayout(m_previousLayout);
}

// --- Dialogs ----------------------------------------------------------------------------

bool TEnhDBGrid::Customize()
{
    const int column = SelectedIndex();
    // Saved and reloaded at once, so the dialog starts from the grid exactly as a restore would
    // rebuild it.
    m_previousLayout = SaveLayout();
    LoadLayout(m_previousLayout);
    int result = QDialog::Rejected;
    {
        std::unique_ptr<TFormDBGridEdit> dialog;
        {
            // The hourglass lasts only while the dialog is built, not while it runs.
            THourglassCursor wait;
            dialog = std::make_unique<TFormDBGridEdit>();
            dialog->SetGrid(this);
        }
        result = ExecCustomizeDialog(*dialog);
    }
    // Any result other than Accepted puts the saved layout back.
    if (result != QDialog::Accepted)
        RestorePrevious();
    if (column >= 0 && column < Columns()->Count() && !IsFrozen(column))
        SetSelectedIndex(column);
    return result == QDialog::Accepted;
}

void TEnhDBGrid::ShowRecord()
{
    TFormEditRecord form;
    // ShowRecord and EditRecord differ only in the flag passed to SetGrid.
    form.SetGrid(this, false);
    ExecRecordForm(form);
}

void TEnhDBGrid::EditRecord()
{
    TFormEditRecord form;
    form.SetGrid(this, true);
    ExecRecordForm(form);
}
