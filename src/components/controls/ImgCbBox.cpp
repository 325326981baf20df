/*
 * Draws each pick-list item with the picture of the same index from an attached image list,
 * followed by its text. applyItemHeight sets the item height from the pictures whenever a list is
 * set, after a new list and after each font change. Notification drops the pointer when the list
 * is removed.
 */
#include "components/controls/ImgCbBox.h"

#include "components/controls/OwnerDrawComboProps.h"
#include "components/trees/ImgList.h"

#include <QPainter>

QV_DEFINE_CLASS(TImageComboBox, TOwnerDrawCombo, [](TClassBuilder<TImageComboBox>& b) {
    b.template component<TImageList>(QStringLiteral("ImageList"), &TImageComboBox::ImageList,
                                     &TImageComboBox::SetImageList);
    publishOwnerDrawCombo(b, true);
})

TImageComboBox::TImageComboBox(TComponent* owner) : TOwnerDrawCombo(owner, kDefaultItemHeight)
{
    // Replaces the fixed style that the base constructor set.
    SetStyle(csOwnerDrawVariable);
}

TImageComboBox::~TImageComboBox()
{
    if (m_imageList)
        m_imageList->UnRegisterChanges(static_cast<TComponent*>(this)); // the key WatchImageList used
}

void TImageComboBox::SetImageList(TImageList* list)
{
    if (list == m_imageList)
        return;
    TImageList* none = nullptr;
    WatchImageList(*this, m_imageList, list, none, [this] { refreshItems(); });
    applyItemHeight();
}

void TImageComboBox::Notification(TComponent* component, TOperation operation)
{
    TOwnerDrawCombo::Notification(component, operation);
    if (operation == TOperation::Remove && component == m_imageList) {
        // Cleared so that DrawItem stops reading a list that is going away; the item height stays
        // as the list made it.
        m_imageList = nullptr;
        refreshItems();
    }
}

void TImageComboBox::fontChanged()
{
    // The base sets the height from the font first, so applyItemHeight can then replace it with
    // the pictures' height when a list is set.
    TOwnerDrawCombo::fontChanged();
    applyItemHeight();
}

void TImageComboBox::applyItemHeight()
{
    if (m_imageList)
        SetItemHeight(m_imageList->Height() + 4);
    refreshItems();
}

void TImageComboBox::DrawItem(QPainter& painter, int index, const QRect& rect, const TOwnerDrawState&)
{
    const QString text = itemText(index);
    if (m_imageList && index >= 0 && index < m_imageList->Count()) {
        // Fill first: the picture may be transparent.
        painter.fillRect(rect, painter.brush());
        painter.drawImage(QPoint(rect.left() + 5, rect.top() + 2), m_imageList->GetImage(index));
        // The text starts 8 pixels past the picture's width, so 16-wide pictures put it at left +
        // 24.
        const QRect textRect(rect.left() + m_imageList->Width() + 8, rect.top(), rect.width(), rect.height());
        painter.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text);
        return;
    }
    painter.drawText(rect.adjusted(2, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text);
}
