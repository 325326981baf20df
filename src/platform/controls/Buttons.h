/*
 * Declares the two glyph buttons, their enumerations with name tables, and the firstGlyph helper
 * both of them use. TSpeedButton wraps a QToolButton as a graphic control and keeps its group
 * state in m_groupIndex, m_down and m_allowAllUp. TBitBtn extends TButton with a glyph and a kind.
 * In TSpeedButton, the setters for caption, layout and glyph count call updateGlyph, and the group
 * setters call updateChecked.
 */
#pragma once
// TSpeedButton (a flat tool button; grouped ones stay down) and TBitBtn (a
// push button with a glyph and a kind).

#include "platform/controls/Graphics.h"
#include "platform/controls/StdCtrls.h"

#include <QToolButton>

enum TButtonLayout { blGlyphLeft, blGlyphRight, blGlyphTop, blGlyphBottom };
extern const TEnumInfo kButtonLayoutInfo;

class TSpeedButton : public TQtControl<QToolButton, TGraphicControl> {
    QV_CLASS(TSpeedButton)
public:
    explicit TSpeedButton(TComponent* owner = nullptr);

    // The caption lives in the Qt button itself, not in a separate field.
    QString GetText() const override { return QToolButton::text(); }
    void SetText(const QString& s) override;
    bool AllowAllUp() const { return m_allowAllUp; }
    // Only stored; it takes effect at the next SetDown or Click.
    void SetAllowAllUp(bool on) { m_allowAllUp = on; }
    int GroupIndex() const { return m_groupIndex; }
    void SetGroupIndex(int index);
    bool Down() const { return m_down; }
    void SetDown(bool on);
    // Flat maps onto Qt's auto-raise, so a flat button shows its frame only while hovered.
    bool Flat() const { return autoRaise(); }
    void SetFlat(bool on) { setAutoRaise(on); }
    // Returns the owned bitmap for editing in place; there is no setter.
    TBitmap* Glyph() { return &m_glyph; }
    TButtonLayout Layout() const { return m_layout; }
    void SetLayout(TButtonLayout l);
    int Margin() const { return m_margin; }
    void SetMargin(int m) { m_margin = m; }
    int NumGlyphs() const { return m_numGlyphs; }
    void SetNumGlyphs(int n);
    int Spacing() const { return m_spacing; }
    void SetSpacing(int s) { m_spacing = s; }
    bool Transparent() const { return m_transparent; }
    void SetTransparent(bool on) { m_transparent = on; }

    void Click() override;

protected:
    // The button does not fill its background, so the parent shows through.
    bool fillsBackground() const override { return false; }

private:
    void updateGlyph();
    void updateChecked();
    bool m_allowAllUp = false;
    // 0 means ungrouped; SetGroupIndex keeps the value at 0 or above.
    int m_groupIndex = 0;
    // updateChecked mirrors this into Qt's checked state.
    bool m_down = false;
    TBitmap m_glyph;
    TButtonLayout m_layout = blGlyphLeft;
    int m_margin = -1;
    // The setter keeps this in 1..4.
    int m_numGlyphs = 1;
    int m_spacing = 4;
    bool m_transparent = true;
};

// SetKind and updateGlyph index their tables by these values, so the order matters.
enum TBitBtnKind { bkCustom, bkOK, bkCancel, bkHelp, bkYes, bkNo, bkClose, bkAbort, bkRetry, bkIgnore, bkAll };
extern const TEnumInfo kBitBtnKindInfo;
enum TButtonStyle { bsAutoDetect, bsWin31, bsNew };
extern const TEnumInfo kButtonStyleInfo;

class TBitBtn : public TButton {
    QV_CLASS(TBitBtn)
public:
    explicit TBitBtn(TComponent* owner = nullptr);
    TBitmap* Glyph() { return &m_glyph; }
    TBitBtnKind Kind() const { return m_kind; }
    // Choosing a kind gives the button its caption, modal result and default or cancel role.
    void SetKind(TBitBtnKind kind);
    TButtonLayout Layout() const { return m_layout; }
    void SetLayout(TButtonLayout l) { m_layout = l; }
    int Margin() const { return m_margin; }
    void SetMargin(int m) { m_margin = m; }
    int NumGlyphs() const { return m_numGlyphs; }
    void SetNumGlyphs(int n);
    int Spacing() const { return m_spacing; }
    void SetSpacing(int s) { m_spacing = s; }
    TButtonStyle Style() const { return m_style; }
    void SetStyle(TButtonStyle s) { m_style = s; }

    void Click() override;

private:
    void updateGlyph();
    TBitmap m_glyph;
    TBitBtnKind m_kind = bkCustom;
    TButtonLayout m_layout = blGlyphLeft;
    int m_margin = -1;
    int m_numGlyphs = 1;
    int m_spacing = 4;
    TButtonStyle m_style = bsAutoDetect;
};

// The first of `numGlyphs` images laid side by side in a glyph bitmap.
QImage firstGlyph(const TBitmap& glyph, int numGlyphs);
