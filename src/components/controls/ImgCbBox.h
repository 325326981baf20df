#pragma once
// TImageComboBox: a pick list whose items show a picture of an image list
// (the item's index is the picture's index) before their text. Items with
// no picture are drawn as plain text.

#include "components/controls/OwnerDrawCombo.h"

class TImageList;

class TImageComboBox : public TOwnerDrawCombo {
    QV_CLASS(TImageComboBox)
public:
    static constexpr int kDefaultItemHeight = 20;

    explicit TImageComboBox(TComponent* owner = nullptr);
    ~TImageComboBox() override;

    TImageList* ImageList() const { return m_imageList; }
    // Makes the item height the pictures' height + 4.
    void SetImageList(TImageList* list);

    void DrawItem(QPainter& painter, int index, const QRect& rect, const TOwnerDrawState& state) override;

protected:
    void Notification(TComponent* component, TOperation operation) override;
    void fontChanged() override;

private:
    void applyItemHeight();

    TImageList* m_imageList = nullptr;
};
