/*
 * Provides the Qt pieces through which a TDBGrid shows its rows: TGridView (a main view, and a
 * frozen view when the grid makes one), the title and indicator headers, the cell delegate and the
 * scroll bar. They all share the grid's model, which holds only the rows now shown, and model row
 * r is dataset row TopRow() + r. Painting is handed to the grid's DrawDataCell and DrawTitleCell,
 * and mouse, key and wheel input goes to grid handlers that can swallow it. Rows scroll through
 * the grid's wheelRows and updateWindow; only columns scroll inside a view. Header width changes
 * are written back into the grid's columns.
 */
#include "datasets/GridViews.h"

#include "datasets/DBGrids.h"
#include "datasets/GridWindowModel.h"
#include "platform/controls/Menus.h"
#include "platform/dbengine/DataSet.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyleOptionSlider>
#include <QWheelEvent>

// --- TGridView ---------------------------------------------------------------

TGridView::TGridView(TDBGrid* grid, bool frozen) : QTableView(grid), m_grid(grid), m_frozen(frozen)
{
    setObjectName(frozen ? QStringLiteral("FrozenView") : QStringLiteral("MainView"));
    // Titles are drawn by the grid through this header.
    setHorizontalHeader(new TGridHeader(grid, this));
    // Shown only on the view at the grid's left (the grid decides).
    setVerticalHeader(new TIndicatorHeader(grid, this));
    verticalHeader()->hide();
    // A zero minimum lets a column be sized down to nothing.
    horizontalHeader()->setMinimumSectionSize(0);
    setModel(grid->gridModel());
    setItemDelegate(new TGridDelegate(grid, frozen, this));
    // No vertical scrolling happens inside the view, because the grid moves its row window itself.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Only the main view has a horizontal bar, drawn by TGridScrollBar.
    if (!frozen)
        setHorizontalScrollBar(new TGridScrollBar(Qt::Horizontal, this));
    setHorizontalScrollBarPolicy(frozen ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerItem);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setFrameShape(QFrame::NoFrame);
    setCornerButtonEnabled(false);
    setWordWrap(false);
    // The frozen view takes no focus, selection or editing; its mouse presses still reach the
    // grid's handlers.
    if (frozen) {
        setFocusPolicy(Qt::NoFocus);
        setSelectionMode(QAbstractItemView::NoSelection);
        setEditTriggers(QAbstractItemView::NoEditTriggers);
    }
    // A header resize becomes the column's width. m_applying stops the echo while the grid sets
    // widths itself, and sections beyond the column count are ignored.
    connect(horizontalHeader(), &QHeaderView::sectionResized, this, [this](int logical, int, int size) {
        // A frozen view being taken down no longer speaks for the columns.
        if (m_grid->m_applying || logical >= m_grid->Columns()->Count() || (m_frozen && m_grid->m_frozen != this))
            return;
        // The flag stays set while SetWidth runs, so a resize it causes does not come back into
        // this handler.
        m_grid->m_applying = true;
        (*m_grid->Columns())[logical]->SetWidth(size);
        m_grid->m_applying = false;
        m_grid->ColWidthsChanged();
    });
}

void TGridView::finishEditing()
{
    // Outside the editing state there is nothing to commit.
    if (state() != EditingState)
        return;
    if (QWidget* editor = indexWidget(currentIndex())) {
        // The editor's text goes into the model before the editor is closed, so the typed value is
        // kept.
        commitData(editor);
        closeEditor(editor, QAbstractItemDelegate::NoHint);
    }
}

void TGridView::mousePressEvent(QMouseEvent* e)
{
    const QModelIndex index = indexAt(e->position().toPoint());
    const QPoint gridPos = viewport()->mapTo(m_grid, e->position().toPoint());
    if (index.isValid()) {
        // The view's row is shifted by TopRow to give the dataset row the grid handler expects.
        const qint64 row = m_grid->TopRow() + index.row();
        // A false result from the grid swallows the press, so the view neither moves the current
        // cell nor starts editing.
        if (!m_grid->CellMouseDown(index.column(), row, gridPos, e->button()))
            return;
    }
    // The frozen view skips Qt's handling, so its clicks never select or edit there.
    if (!m_frozen)
        QTableView::mousePressEvent(e);
}

void TGridView::mouseReleaseEvent(QMouseEvent* e)
{
    if (!m_frozen)
        QTableView::mouseReleaseEvent(e);
    const QModelIndex index = indexAt(e->position().toPoint());
    const QPoint gridPos = viewport()->mapTo(m_grid, e->position().toPoint());
    // A release outside any cell passes -1 for both column and row.
    m_grid->CellMouseUp(index.isValid() ? index.column() : -1, index.isValid() ? m_grid->TopRow() + index.row() : -1,
                        gridPos, e->button());
}

void TGridView::mouseDoubleClickEvent(QMouseEvent* e)
{
    if (!m_frozen)
        QTableView::mouseDoubleClickEvent(e);
    // The grid's DblClick runs for left double clicks only, after the main view's own handling.
    if (e->button() == Qt::LeftButton)
        m_grid->DblClick();
}

void TGridView::keyPressEvent(QKeyEvent* e)
{
    // GridKeyDown returns false when the grid has handled the key; the view then never sees it.
    if (!m_grid->GridKeyDown(e->key(), e->modifiers())) {
        e->accept();
        return;
    }
    QTableView::keyPressEvent(e);
}

void TGridView::wheelEvent(QWheelEvent* e)
{
    // One notch of 120 gives 3 rows, and wheeling up moves the window up. Deltas under 40, such as
    // fine touchpad steps or horizontal-only wheels, give 0 steps and go to the base handler.
    const int steps = e->angleDelta().y() / 40;
    if (steps != 0) {
        m_grid->wheelRows(-steps);
        e->accept();
        return;
    }
    QTableView::wheelEvent(e);
}

void TGridView::resizeEvent(QResizeEvent* e)
{
    QTableView::resizeEvent(e);
    // A new size of the main view makes the grid recompute how many rows fit.
    if (!m_frozen)
        m_grid->updateWindow();
}

void TGridView::scrollTo(const QModelIndex& index, ScrollHint hint)
{
    // The window always fits: only columns scroll.
    QTableView::scrollTo(index, hint);
    // Any vertical shift the base call made is undone, so row 0 of the window stays at the top.
    verticalScrollBar()->setValue(0);
}

void TGridView::contextMenuEvent(QContextMenuEvent* e)
{
    // The grid opens its popup menu itself: on a right click over a row,
    // and from the keyboard at the current cell (the menu key of the window
    // system comes here, to the focused view).
    if (e->reason() == QContextMenuEvent::Keyboard)
        m_grid->PopupAtCurrentCell();
    e->accept();
}

// --- TGridHeader ---------------------------------------------------------------

TGridHeader::TGridHeader(TDBGrid* grid, QWidget* parent) : QHeaderView(Qt::Horizontal, parent), m_grid(grid)
{
    setSectionsClickable(true);
    setHighlightSections(false);
    setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
}

void TGridHeader::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const
{
    // Saving and restoring keeps the grid's pen, brush and font changes from leaking into the next
    // section.
    painter->save();
    m_grid->DrawTitleCell(*painter, rect, logicalIndex);
    painter->restore();
}

QSize TGridHeader::sectionSizeFromContents(int logicalIndex) const
{
    // The header's own figures only: this is asked while the grid is being
    // taken down too.
    return QSize(sectionSize(logicalIndex), minimumHeight());
}

void TGridHeader::mousePressEvent(QMouseEvent* e)
{
    const int pos = e->position().toPoint().x();
    const int index = logicalIndexAt(pos);
    // A press on a section edge starts resizing; that is no title click.
    const int edge = 4;
    // For example, a section at 100 with width 80 has its edge at 180, so a press at 177 starts
    // resizing.
    m_resizing = cursor().shape() == Qt::SplitHCursor
                 || (index >= 0 && std::abs(sectionViewportPosition(index) + sectionSize(index) - pos) <= edge
                     && sectionResizeMode(index) == QHeaderView::Interactive);
    if (!m_resizing)
        m_grid->TitleMouseDown(index, viewport()->mapTo(m_grid, e->position().toPoint()), e->button());
    // The base handler always runs, so that resizing and clicking keep working.
    QHeaderView::mousePressEvent(e);
}

void TGridHeader::mouseReleaseEvent(QMouseEvent* e)
{
    QHeaderView::mouseReleaseEvent(e);
    // A release that ends a resize sends no TitleMouseUp, matching the TitleMouseDown that was
    // skipped.
    if (m_resizing) {
        m_resizing = false;
        return;
    }
    m_grid->TitleMouseUp(logicalIndexAt(e->position().toPoint()), viewport()->mapTo(m_grid, e->position().toPoint()),
                         e->button());
}

// --- TIndicatorHeader -----------------------------------------------------------

TIndicatorHeader::TIndicatorHeader(TDBGrid* grid, QWidget* parent) : QHeaderView(Qt::Vertical, parent), m_grid(grid)
{
    // The indicator column cannot be resized and keeps its Width.
    setSectionResizeMode(QHeaderView::Fixed);
    setFixedWidth(Width);
}

QSize TIndicatorHeader::sectionSizeFromContents(int) const { return QSize(Width, defaultSectionSize()); }

void TIndicatorHeader::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const
{
    painter->save();
    painter->fillRect(rect, toQColor(ColorToRGB(m_grid->FixedColor())));
    TDBGrid::drawFrame(*painter, rect, clBtnHighlight, clBtnShadow);
    // Only the row whose window position plus TopRow is the dataset's current row gets a marker.
    if (m_grid->TopRow() + logicalIndex == m_grid->CurrentRow()) {
        const int cy = rect.center().y();
        const int x = rect.left() + 3;
        painter->setBrush(Qt::black);
        painter->setPen(Qt::black);
        const TDataSet* ds = m_grid->DataSet();
        // Without a dataset the state counts as inactive, and the plain arrow is drawn.
        const TDataSetState state = ds ? ds->State() : dsInactive;
        if (state == dsEdit) {
            // An I-beam: the record's values are being changed.
            painter->drawLine(x + 2, cy - 4, x + 2, cy + 4);
            painter->drawLine(x, cy - 4, x + 4, cy - 4);
            painter->drawLine(x, cy + 4, x + 4, cy + 4);
        } else if (state == dsInsert) {
            // A star: the record is new.
            painter->drawLine(x + 2, cy - 4, x + 2, cy + 4);
            painter->drawLine(x - 1, cy - 2, x + 5, cy + 2);
            painter->drawLine(x - 1, cy + 2, x + 5, cy - 2);
        } else {
            // A triangle pointing right, 4 pixels wide and 8 high.
            const QPoint arrow[3] = {QPoint(x, cy - 4), QPoint(x + 4, cy), QPoint(x, cy + 4)};
            painter->drawPolygon(arrow, 3);
        }
    }
    painter->restore();
}

void TIndicatorHeader::mousePressEvent(QMouseEvent* e)
{
    // Rows are chosen here; the header's own handling would select cells
    // or start dragging a section.
    const int section = logicalIndexAt(e->position().toPoint());
    // Only left presses on an existing section choose a row; every other press is swallowed.
    if (e->button() == Qt::LeftButton && section >= 0)
        m_grid->indicatorClicked(section);
    e->accept();
}

// Release, move and double click are swallowed as well, so the base header never selects or drags.
void TIndicatorHeader::mouseReleaseEvent(QMouseEvent* e) { e->accept(); }
void TIndicatorHeader::mouseMoveEvent(QMouseEvent* e) { e->accept(); }
void TIndicatorHeader::mouseDoubleClickEvent(QMouseEvent* e) { e->accept(); }

// --- TGridDelegate -----------------------------------------------------------------

TGridDelegate::TGridDelegate(TDBGrid* grid, bool frozen, QAbstractItemView* view)
    : QStyledItemDelegate(view), m_grid(grid), m_frozen(frozen)
{
    // Only the main view can edit, so only there do F4 and Alt+Down need watching.
    if (!frozen)
        view->installEventFilter(this);
}

void TGridDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    painter->save();
    // Only the current cell needs an option of its own (a copy per cell
    // costs more than its fill).
    if (index == static_cast<const QAbstractItemView*>(parent())->currentIndex()) {
        QStyleOptionViewItem opt = option;
        opt.state |= QStyle::State_HasFocus;
        m_grid->DrawDataCell(*painter, opt, m_grid->TopRow() + index.row(), index.column(), m_frozen);
    } else {
        m_grid->DrawDataCell(*painter, option, m_grid->TopRow() + index.row(), index.column(), m_frozen);
    }
    painter->restore();
}

QStringList TGridDelegate::pickListOf(int column) const
{
    const TDBGridColumns* columns = m_grid->Columns();
    // A column outside the grid's columns has no pick list, so it gets the default editor.
    if (column < 0 || column >= columns->Count())
        return QStringList();
    return (*columns)[column]->PickList()->toQStringList();
}

QWidget* TGridDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const QStringList words = pickListOf(index.column());
    if (words.isEmpty())
        return QStyledItemDelegate::createEditor(parent, option, index);
    auto* box = new QComboBox(parent);
    box->setObjectName(QStringLiteral("PickListEditor"));
    box->setEditable(true);
    // Typed words are never added to the list; they go only to the field.
    box->setInsertPolicy(QComboBox::NoInsert);
    // The column's DropDownRows sets how many words the open list shows at once.
    box->setMaxVisibleItems((*m_grid->Columns())[index.column()]->DropDownRows());
    box->addItems(words);
    // A word chosen from the list goes into the field at once, as if typed.
    connect(box, &QComboBox::activated, this, [this, box] { emit const_cast<TGridDelegate*>(this)->commitData(box); });
    return box;
}

void TGridDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    if (auto* box = qobject_cast<QComboBox*>(editor)) {
        const QString text = index.data(Qt::EditRole).toString();
        // With signals blocked, setting the index does not fire activated and commit the value
        // back.
        const QSignalBlocker quiet(box);
        // A value that is not in the list gives index -1, and the edit text below still shows it.
        box->setCurrentIndex(box->findText(text, Qt::MatchExactly));
        box->setEditText(text);
        return;
    }
    QStyledItemDelegate::setEditorData(editor, index);
}

void TGridDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const
{
    if (auto* box = qobject_cast<QComboBox*>(editor)) {
        // Unchanged text writes nothing to the model.
        if (box->currentText() != index.data(Qt::EditRole).toString())
            model->setData(index, box->currentText(), Qt::EditRole);
        return;
    }
    QStyledItemDelegate::setModelData(editor, model, index);
}

bool TGridDelegate::openPickList()
{
    auto* view = static_cast<QAbstractItemView*>(parent());
    const QModelIndex current = view->currentIndex();
    if (!current.isValid() || pickListOf(current.column()).isEmpty())
        return false;
    // The list opens only where the model, the grid's dgEditing option and neither the grid nor
    // the column being read-only allow editing.
    if (!(view->model()->flags(current) & Qt::ItemIsEditable) || !m_grid->HasOption(dgEditing) || m_grid->ReadOnly()
        || (*m_grid->Columns())[current.column()]->ReadOnly())
        return false;
    // edit() opens the editor through createEditor; if editing is refused, no combo box appears
    // and the call returns false.
    view->edit(current);
    auto* box = qobject_cast<QComboBox*>(view->indexWidget(current));
    if (!box)
        return false;
    box->showPopup();
    return true;
}

bool TGridDelegate::eventFilter(QObject* watched, QEvent* event)
{
    // F4 and Alt+Down on a cell with a pick list open its drop-down list
    // (once the editor is open the list box handles them itself). The
    // view's other events are none of the editor handling's business.
    if (watched == parent()) {
        // Only key presses on the view are of interest; everything else passes through.
        if (event->type() != QEvent::KeyPress)
            return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        // F4 held with Alt is left alone.
        const bool f4 = key->key() == Qt::Key_F4 && !(key->modifiers() & Qt::AltModifier);
        const bool altDown = key->key() == Qt::Key_Down && (key->modifiers() & Qt::AltModifier);
        // True only when a list actually opened, so otherwise the key reaches the view.
        return (f4 || altDown) && openPickList();
    }
    // Up and Down move between rows as they do in every other column: the
    // word changes only from the open list, never unseen on the way to the
    // next row. The word shown is kept, the editor closes and the view moves.
    if (auto* box = qobject_cast<QComboBox*>(watched); box && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const bool rowKey = (key->key() == Qt::Key_Up || key->key() == Qt::Key_Down)
                            && !(key->modifiers() & Qt::AltModifier);
        // While the list is open, Up and Down stay with it to move between words.
        if (rowKey && !box->view()->isVisible()) {
            emit commitData(box);
            emit closeEditor(box, QAbstractItemDelegate::NoHint);
            // A fresh copy of the key is sent to the view once the editor is closed, so the
            // current row moves as it would in a plain cell.
            QKeyEvent move(QEvent::KeyPress, key->key(), key->modifiers());
            QCoreApplication::sendEvent(static_cast<QWidget*>(parent()), &move);
            return true;
        }
    }
    return QStyledItemDelegate::eventFilter(watched, event);
}

// --- TGridScrollBar -----------------------------------------------------------------

TGridScrollBar::TGridScrollBar(Qt::Orientation orientation, QWidget* parent) : QScrollBar(orientation, parent) {}

namespace {

void drawBevel(QPainter& p, const QRect& r, const QPalette& pal, bool sunken)
{
    if (r.isEmpty())
        return;
    p.fillRect(r, pal.color(QPalette::Button));
    p.setPen(pal.color(sunken ? QPalette::Dark : QPalette::Light));
    p.drawLine(r.topLeft(), r.topRight());
    p.drawLine(r.topLeft(), r.bottomLeft());
    p.setPen(pal.color(sunken ? QPalette::Light : QPalette::Dark));
    p.drawLine(r.bottomLeft(), r.bottomRight());
    p.drawLine(r.topRight(), r.bottomRight());
}

// A small solid triangle pointing along the bar (`forward`: right or down).
void drawArrow(QPainter& p, const QRect& r, Qt::Orientation orientation, bool forward, const QColor& color)
{
    // Buttons under 6 pixels on a side get no arrow.
    if (r.width() < 6 || r.height() < 6)
        return;
    const QPoint c = r.center();
    // The arrow's half-size is a quarter of the shorter side, at least 2: a 16 by 16 button gives
    // 4.
    const int s = std::max(2, std::min(r.width(), r.height()) / 4);
    QPoint points[3];
    if (orientation == Qt::Vertical) {
        const int d = forward ? 1 : -1;
        points[0] = QPoint(c.x() - s, c.y() - d * s / 2);
        points[1] = QPoint(c.x() + s, c.y() - d * s / 2);
        points[2] = QPoint(c.x(), c.y() + d * (s + 1) / 2);
    } else {
        const int d = forward ? 1 : -1;
        points[0] = QPoint(c.x() - d * s / 2, c.y() - s);
        points[1] = QPoint(c.x() - d * s / 2, c.y() + s);
        points[2] = QPoint(c.x() + d * (s + 1) / 2, c.y());
    }
    p.setPen(color);
    p.setBrush(color);
    p.drawPolygon(points, 3);
}

} // namespace

void TGridScrollBar::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    QStyleOptionSlider opt;
    initStyleOption(&opt);
    const QPalette& pal = palette();
    auto area = [&](QStyle::SubControl control) {
        return style()->subControlRect(QStyle::CC_ScrollBar, &opt, control, this);
    };
    // A disabled bar or one with no range draws greyed arrows and no slider.
    const bool active = isEnabled() && maximum() > minimum();
    p.fillRect(rect(), pal.color(QPalette::Midlight));
    // The page area being held down is drawn darker.
    if (m_pressed == QStyle::SC_ScrollBarAddPage || m_pressed == QStyle::SC_ScrollBarSubPage)
        p.fillRect(area(m_pressed), pal.color(QPalette::Mid));
    const QColor arrow = pal.color(active ? QPalette::Active : QPalette::Disabled, QPalette::ButtonText);
    const QStyle::SubControl lines[2] = {QStyle::SC_ScrollBarSubLine, QStyle::SC_ScrollBarAddLine};
    for (QStyle::SubControl line : lines) {
        const QRect r = area(line);
        drawBevel(p, r, pal, m_pressed == line);
        drawArrow(p, r, orientation(), line == QStyle::SC_ScrollBarAddLine, arrow);
    }
    // The slider is drawn only when there is something to scroll.
    if (active)
        drawBevel(p, area(QStyle::SC_ScrollBarSlider), pal, false);
}

void TGridScrollBar::mousePressEvent(QMouseEvent* e)
{
    QStyleOptionSlider opt;
    initStyleOption(&opt);
    // The part under the press is remembered so that paintEvent can draw it sunken or darker.
    m_pressed = style()->hitTestComplexControl(QStyle::CC_ScrollBar, &opt, e->position().toPoint(), this);
    QScrollBar::mousePressEvent(e);
    update();
}

void TGridScrollBar::mouseReleaseEvent(QMouseEvent* e)
{
    // Clearing the pressed part and repainting returns the bar to its raised look.
    m_pressed = QStyle::SC_None;
    QScrollBar::mouseReleaseEvent(e);
    update();
}
