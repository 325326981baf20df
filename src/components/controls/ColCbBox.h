#pragma once
// TColorComboBox: a drop-down list of 20 named colours, each shown with a
// swatch: the 16 plain colours and four desktop colours.

#include "components/controls/OwnerDrawCombo.h"

class TColorComboBox : public TOwnerDrawCombo {
    QV_CLASS(TColorComboBox)
public:
    static constexpr int kColorCount = 20;

    explicit TColorComboBox(TComponent* owner = nullptr);

    // The colour of the selected item (black when none is selected).
    TColor GetColorValue() const;
    // Selects the item of that colour ("Black" for a colour not listed).
    void SetColorValue(TColor color);

    // The item of a colour by exact value; 0 for a colour not listed.
    static int ColorToIndex(TColor color);
    // The colour of an item; 0 (black) outside the list.
    static TColor IndexToColor(int index);
    // The item name of a colour ("Black" for a colour not listed).
    static QString ColorToName(TColor color);
    // The colour of the first item named `name` (letter case ignored); 0
    // (black) for any other text.
    static TColor NameToColor(const QString& name);
    static QString IndexToName(int index);

    void DrawItem(QPainter& painter, int index, const QRect& rect, const TOwnerDrawState& state) override;
};
