#pragma once
// TOwnerDrawCombo: the drop-down list the colour and font pickers share: a
// fixed list the user picks from (no typing), items of one fixed height
// painted by the subclass, both in the open list and in the closed box.
// Also keeps the input-method settings that stored forms carry.

#include "platform/controls/StdCtrls.h"

#include <QStyledItemDelegate>

class QPainter;

enum TImeMode { imDisable, imClose, imOpen, imDontCare, imSAlpha, imAlpha, imHira, imSKata, imKata,
                imChinese, imSHanguel, imHanguel };
extern const TEnumInfo kImeModeInfo;

// The state an item is painted in.
struct TOwnerDrawState {
    bool selected = false; // highlighted in the open list
    bool inEdit = false;   // the closed box's face
};

class TOwnerDrawCombo : public TCustomComboBox {
    QV_CLASS(TOwnerDrawCombo)
public:
    explicit TOwnerDrawCombo(TComponent* owner, int minItemHeight);

    TImeMode ImeMode() const { return m_imeMode; }
    void SetImeMode(TImeMode mode) { m_imeMode = mode; }
    QString ImeName() const { return m_imeName; }
    void SetImeName(const QString& name) { m_imeName = name; }
    // The list is fixed in its order (indexes carry meaning): Sorted is
    // kept for stored forms but does not reorder it.
    bool SortedFlag() const { return m_sorted; }
    void SetSortedFlag(bool on) { m_sorted = on; }

    // Paints item `index` into `rect`; the rectangle is already filled
    // with the background of its state.
    virtual void DrawItem(QPainter& painter, int index, const QRect& rect, const TOwnerDrawState& state) = 0;

protected:
    void fontChanged() override;
    void paintEvent(QPaintEvent* e) override;
    // Refreshes the list and the closed box after a change of look.
    void refreshItems();

private:
    class Delegate;
    int m_minItemHeight;
    TImeMode m_imeMode = imDontCare;
    QString m_imeName;
    bool m_sorted = false;
};
