/*
 * Builds the dialog that picks a sheet layout. Each layout is a list of fractional rectangles.
 * ImageList draws each list as a thumbnail of grey panels, and the constructor pairs these
 * thumbnails by index with LayoutCaptions to make the icon items of a single-selection list.
 * SelectedLayout returns the row of the selected item, which is the layout's index. OK and a
 * double click both accept only when that index is not negative, and ListViewChange keeps OK
 * enabled in step with the selection.
 */
#include "analysis/anldialogs/FPageSel.h"

#include "components/pattern/PatPanel.h"
#include "analysis/anldialogs/AnlDlgButtons.h"
#include "datasets/DlgParts.h"

#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QRectF>
#include <QVBoxLayout>

namespace {

// The panels of each layout as parts of the sheet (x, y, width, height).
const QList<QList<QRectF>>& layoutPanels()
{
    // Each inner list is one layout, in the same order as LayoutCaptions. For example, the fourth
    // (Y Panel) has two half-width panels side by side above one full-width bottom half.
    static const QList<QList<QRectF>> panels{
        {{0, 0, 1, 1}},
        {{0, 0, 1, .5}, {0, .5, 1, .5}},
        {{0, 0, 1, .5}, {0, .5, 1, .25}, {0, .75, 1, .25}},
        {{0, 0, .5, .5}, {.5, 0, .5, .5}, {0, .5, 1, .5}},
        {{0, 0, 1, .5}, {0, .5, .5, .5}, {.5, .5, .5, .5}},
        {{0, 0, .5, 1}, {.5, 0, .5, .5}, {.5, .5, .5, .5}},
        {{0, 0, .5, .5}, {.5, 0, .5, .5}, {0, .5, .5, .5}, {.5, .5, .5, .5}},
    };
    return panels;
}

QPixmap layoutPicture(const QList<QRectF>& panels)
{
    const int w = TFormSelSheetType::kImageWidth, h = TFormSelSheetType::kImageHeight;
    QPixmap picture(w, h);
    picture.fill(Qt::white);
    QPainter painter(&picture);
    // The sheet is inset 6 pixels on every side. With the 160x100 images this leaves a 148x88
    // sheet at (6, 6).
    const QRectF sheet(6, 6, w - 12, h - 12);
    for (const QRectF& part : panels) {
        // Scales the fractional part onto the sheet. The lower half {0, .5, 1, .5} becomes (6, 6 +
        // .5 * 88 = 50, 148, 44).
        const QRectF r(sheet.x() + part.x() * sheet.width(), sheet.y() + part.y() * sheet.height(),
                       part.width() * sheet.width(), part.height() * sheet.height());
        // Shrinking every panel by 2 pixels on each side leaves a 4-pixel gap between neighbouring
        // panels.
        painter.fillRect(r.adjusted(2, 2, -2, -2), QColor(192, 192, 192));
        painter.setPen(QPen(Qt::darkGray, 1));
        painter.drawRect(r.adjusted(2, 2, -3, -3));
    }
    return picture;
}

} // namespace

const QStringList& TFormSelSheetType::LayoutCaptions()
{
    static const QStringList captions{"Simple panel", "Double Panel", "Triple Panel", "Y Panel",
                                      "T Panel",      "K Panel",      "X Panel"};
    return captions;
}

QList<QPixmap> TFormSelSheetType::ImageList()
{
    QList<QPixmap> images;
    for (const QList<QRectF>& panels : layoutPanels())
        images << layoutPicture(panels);
    return images;
}

TFormSelSheetType::TFormSelSheetType(QWidget* parent) : TFormNVXDialogVoid(parent)
{
    setObjectName(QStringLiteral("FormSelSheetType"));
    setWindowTitle(QStringLiteral("Panel Type"));
    m_panel = AddPatternPanel(new QVBoxLayout(this), QStringLiteral("PanelClient"));
    auto* column = new QVBoxLayout(m_panel);
    m_listView = new QListWidget(m_panel);
    m_listView->setObjectName(QStringLiteral("ListView"));
    m_listView->setViewMode(QListView::IconMode);
    m_listView->setIconSize(QSize(kImageWidth, kImageHeight));
    m_listView->setMovement(QListView::Static);
    m_listView->setResizeMode(QListView::Adjust);
    m_listView->setSelectionMode(QAbstractItemView::SingleSelection);
    m_listView->setSpacing(6);
    const QList<QPixmap> images = ImageList();
    // The images are indexed by caption position, so layoutPanels must have at least as many
    // entries as LayoutCaptions, in matching order.
    for (int i = 0; i < LayoutCaptions().size(); ++i)
        new QListWidgetItem(QIcon(images[i]), LayoutCaptions()[i], m_listView);
    column->addWidget(m_listView, 1);
    // The callback checks the selection again, so OK accepts only while a layout is selected, even
    // apart from the button's enabled state.
    const TOkCancelButtons buttons = AddParmDialogButtons(this, column, m_panel, [this] {
        if (SelectedLayout() >= 0)
            accept();
    });
    m_btnOk = buttons.ok;
    m_btnCancel = buttons.cancel;
    // The list starts with nothing selected, so OK starts disabled until ListViewChange sees a
    // selection.
    m_btnOk->setEnabled(false);
    connect(m_listView, &QListWidget::itemSelectionChanged, this, &TFormSelSheetType::ListViewChange);
    connect(m_listView, &QListWidget::itemDoubleClicked, this, &TFormSelSheetType::ListViewDblClick);
    // Sized for four icon columns by two rows: with 160x100 images that is 4 * 184 + 30 = 766 wide
    // and 2 * 144 + 70 = 358 high.
    resize(4 * (kImageWidth + 24) + 30, 2 * (kImageHeight + 44) + 70);
}

int TFormSelSheetType::SelectedLayout() const
{
    const QList<QListWidgetItem*> selected = m_listView->selectedItems();
    // The list allows a single selection, so the first selected item is the only one, and its row
    // is the layout index.
    return selected.isEmpty() ? -1 : m_listView->row(selected.first());
}

void TFormSelSheetType::ListViewChange()
{
    m_btnOk->setEnabled(SelectedLayout() >= 0);
}

void TFormSelSheetType::ListViewDblClick()
{
    if (SelectedLayout() >= 0)
        accept();
}
