/*
 * Provides the base that sends all item painting to the subclass's DrawItem. An item delegate
 * handles the rows of the open list and fills each with the selection or base colour first.
 * paintEvent handles the closed box by drawing the style's frame without text, then the current
 * item inside the edit field. Row height comes from ItemHeight, which fontChanged keeps at or
 * above the minimum the subclass passed in.
 */
#include "components/controls/OwnerDrawCombo.h"

#include <QAbstractItemView>
#include <QPainter>
#include <QStyleOptionComboBox>
#include <QStylePainter>

// The names follow the order of TImeMode's values.
const TEnumInfo kImeModeInfo{QStringLiteral("TImeMode"),
                             {"imDisable", "imClose", "imOpen", "imDontCare", "imSAlpha", "imAlpha", "imHira",
                              "imSKata", "imKata", "imChinese", "imSHanguel", "imHanguel"}};

QV_DEFINE_CLASS_NOPROPS(TOwnerDrawCombo, TCustomComboBox)

class TOwnerDrawCombo::Delegate : public QStyledItemDelegate {
public:
    explicit Delegate(TOwnerDrawCombo* combo) : QStyledItemDelegate(combo), m_combo(combo) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        TOwnerDrawState state;
        state.selected = option.state & QStyle::State_Selected;
        const QPalette& pal = option.palette;
        painter->save();
        painter->fillRect(option.rect, state.selected ? pal.highlight() : pal.base());
        painter->setPen(state.selected ? pal.highlightedText().color() : pal.text().color());
        painter->setBrush(state.selected ? pal.highlight() : pal.base());
        m_combo->DrawItem(*painter, index.row(), option.rect, state);
        painter->restore();
    }
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override
    {
        // Every row reports the combo's ItemHeight, so all rows share one height.
        return QSize(option.rect.width(), m_combo->ItemHeight());
    }

private:
    TOwnerDrawCombo* m_combo;
};

TOwnerDrawCombo::TOwnerDrawCombo(TComponent* owner, int minItemHeight)
    : TCustomComboBox(owner), m_minItemHeight(minItemHeight)
{
    SetStyle(csOwnerDrawFixed);
    setEditable(false); // a pick list: nothing is typed
    // The delegate gets the combo as its Qt parent.
    setItemDelegate(new Delegate(this));
    fontChanged();
}

void TOwnerDrawCombo::fontChanged()
{
    TCustomComboBox::fontChanged();
    // Example: a minimum of 16 with a font 13 pixels high gives 16; a font 20 high gives 20.
    SetItemHeight(std::max(m_minItemHeight, QFontMetrics(font()).height()));
    refreshItems();
}

void TOwnerDrawCombo::refreshItems()
{
    if (view()) {
        // doItemsLayout makes the view ask the delegate for row sizes again.
        view()->doItemsLayout();
        view()->viewport()->update();
    }
    update();
}

void TOwnerDrawCombo::paintEvent(QPaintEvent*)
{
    QStylePainter painter(this);
    QStyleOptionComboBox option;
    initStyleOption(&option);
    // Text and icon are cleared so the style draws only the frame and button; DrawItem paints the
    // item below.
    option.currentText.clear();
    option.currentIcon = QIcon();
    painter.drawComplexControl(QStyle::CC_ComboBox, option);
    const int index = currentIndex();
    if (index < 0)
        return;
    const QRect field = style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this);
    painter.save();
    painter.setClipRect(field);
    painter.setPen(palette().text().color());
    painter.setBrush(palette().base());
    TOwnerDrawState state;
    state.inEdit = true;
    DrawItem(painter, index, field, state);
    painter.restore();
}
