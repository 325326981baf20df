#pragma once
// The table views inside a TDBGrid: the scrolling part and, while columns
// are frozen, the frozen part at its left. The view at the left carries the
// indicator column as its row header. They show the grid's row window,
// paint through the grid's drawing steps and hand mouse and keys to the
// grid.

#include <QHeaderView>
#include <QScrollBar>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTableView>

class TDBGrid;

class TGridView : public QTableView {
    Q_OBJECT
public:
    TGridView(TDBGrid* grid, bool frozen);
    bool isFrozenView() const { return m_frozen; }
    TDBGrid* grid() const { return m_grid; }
    bool editing() const { return state() == EditingState; }
    // Writes an open cell editor's text into the field and closes it.
    void finishEditing();
    // The grid changed column widths with the header's signals blocked:
    // lays out the scroll bars and editors for them now.
    void columnsResized() { updateGeometries(); }

protected:
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void wheelEvent(QWheelEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;
    void contextMenuEvent(QContextMenuEvent* e) override;

private:
    TDBGrid* m_grid;
    bool m_frozen;
};

// Column titles, painted by the grid, clicks handed to it.
class TGridHeader : public QHeaderView {
    Q_OBJECT
public:
    TGridHeader(TDBGrid* grid, QWidget* parent);

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;
    // The grid sets the titles' height and the columns' widths itself:
    // measuring every caption for a size hint would be wasted.
    QSize sectionSizeFromContents(int logicalIndex) const override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    TDBGrid* m_grid;
    bool m_resizing = false;
};

// The indicator column: a raised cell per row, a mark on the current one
// (an arrow, an I-beam while it is edited, a star while it is inserted). A
// left click makes its row the current record.
class TIndicatorHeader : public QHeaderView {
    Q_OBJECT
public:
    static constexpr int Width = 12;
    TIndicatorHeader(TDBGrid* grid, QWidget* parent);

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;
    // A fixed width and the row height the grid set: no row number is
    // measured.
    QSize sectionSizeFromContents(int logicalIndex) const override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;

private:
    TDBGrid* m_grid;
};

// Paints cells through the grid and makes the cell editors: a column with
// a pick list edits in an editable drop-down list of its words (F4 or
// Alt+Down opens it), any other in a line edit.
class TGridDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    TGridDelegate(TDBGrid* grid, bool frozen, QAbstractItemView* view);
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The words of the column shown at `column`, empty when it has none.
    QStringList pickListOf(int column) const;
    bool openPickList();

    TDBGrid* m_grid;
    bool m_frozen;
};

// The grid's scroll bars, drawn flat in the button colours with solid
// fills: the style's gradients cost more than the whole screen of cells.
// Geometry and mouse handling stay the style's.
class TGridScrollBar : public QScrollBar {
    Q_OBJECT
public:
    TGridScrollBar(Qt::Orientation orientation, QWidget* parent);

protected:
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    QStyle::SubControl m_pressed = QStyle::SC_None;
};
