#pragma once
// TFontComboBox: a drop-down list of the installed font families. Each
// item carries a kind (outline font, device font, other) shown by a glyph,
// and depending on ShowMode its name in the control's font, in its own
// font, or both with a sample text.

#include "components/controls/OwnerDrawCombo.h"

#include <QPixmap>
#include <vector>

enum TFontComboShowMode { smNormal, smFonts, smBoth };
extern const TEnumInfo kFontComboShowModeInfo;

// The kinds of listed fonts.
enum TFontKind { fkOther = 0, fkTrueType = 1, fkDevice = 2 };

// Where the parts of one item go in a rectangle of the list.
struct TFontItemLayout {
    QRect glyph;          // the kind's glyph square (null when no glyph is drawn)
    QRect controlText;    // the name in the control's font (smNormal, smBoth)
    QRect refill;         // smBoth: filled again before the sample
    QRect ownFontText;    // the name or the sample in the item's own font
    bool sample = false;  // ownFontText shows the sample rather than the name
};
TFontItemLayout fontItemLayout(TFontComboShowMode mode, const QRect& rect, int kind, int controlWidth);

class TFontComboBox : public TOwnerDrawCombo {
    QV_CLASS(TFontComboBox)
public:
    static const QString kSampleText; // "AbCdeFgHiLmNoPqRsTuVz"

    explicit TFontComboBox(TComponent* owner = nullptr);

    // The text of the selected item; empty when none is selected.
    QString GetFontName() const;
    // Selects the item of that name (letter case ignored); no selection
    // when the font is not listed.
    void SetFontName(const QString& name);
    TFontComboShowMode ShowMode() const { return m_showMode; }
    void SetShowMode(TFontComboShowMode mode);

    // The kind of item `index` (fkOther outside the list).
    int ItemKind(int index) const;
    // Fills the list with the installed families (once; a filled list stays).
    void FillFonts();
    // The kind of an installed family.
    static int KindOfFamily(const QString& family);

    const QPixmap& TrueTypeGlyph() const { return m_trueTypeGlyph; }
    const QPixmap& DeviceGlyph() const { return m_deviceGlyph; }

    void DrawItem(QPainter& painter, int index, const QRect& rect, const TOwnerDrawState& state) override;

private:
    TFontComboShowMode m_showMode = smFonts;
    std::vector<int> m_kinds;
    QPixmap m_trueTypeGlyph;
    QPixmap m_deviceGlyph;
};
