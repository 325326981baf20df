/*
 * Registers the published properties of the two glyph buttons and builds them on Qt buttons. A
 * glyph bitmap may hold several images side by side; firstGlyph cuts out the leftmost one and
 * masks it. Each button turns that image into its Qt icon whenever the bitmap or the glyph count
 * changes, and the speed button also does so when its layout or caption changes. Speed buttons
 * with a nonzero GroupIndex act as a radio group among siblings of the same parent: Click drives
 * SetDown, and SetDown raises the other down button of the group. TBitBtn falls back to a style
 * icon chosen by its Kind when it has no glyph.
 */
#include "platform/controls/Buttons.h"

#include "platform/controls/ControlProps.h"
#include "platform/controls/Form.h"

#include <QApplication>
#include <QPixmap>
#include <QStyle>

// The names follow the order of the enum values declared in Buttons.h.
const TEnumInfo kButtonLayoutInfo{QStringLiteral("TButtonLayout"),
                                  {"blGlyphLeft", "blGlyphRight", "blGlyphTop", "blGlyphBottom"}};
// Eleven names, one per TBitBtnKind value in order; the caption and result tables in SetKind and
// the icon table in updateGlyph use the same order.
const TEnumInfo kBitBtnKindInfo{QStringLiteral("TBitBtnKind"),
                                {"bkCustom", "bkOK", "bkCancel", "bkHelp", "bkYes", "bkNo", "bkClose", "bkAbort",
                                 "bkRetry", "bkIgnore", "bkAll"}};
const TEnumInfo kButtonStyleInfo{QStringLiteral("TButtonStyle"), {"bsAutoDetect", "bsWin31", "bsNew"}};

// Each entry gives a property name, its getter and setter, and a default; the defaults match the
// members' initial values in the header, e.g. Margin -1, Spacing 4, Transparent true.
QV_DEFINE_CLASS(TSpeedButton, TGraphicControl, [](TClassBuilder<TSpeedButton>& b) {
    b.boolean(QStringLiteral("AllowAllUp"), &TSpeedButton::AllowAllUp, &TSpeedButton::SetAllowAllUp, false);
    props::Anchors(b);
    props::BiDiMode(b);
    props::Constraints(b);
    b.integer(QStringLiteral("GroupIndex"), &TSpeedButton::GroupIndex, &TSpeedButton::SetGroupIndex, 0);
    b.boolean(QStringLiteral("Down"), &TSpeedButton::Down, &TSpeedButton::SetDown, false);
    props::Caption(b);
    props::Enabled(b);
    b.boolean(QStringLiteral("Flat"), &TSpeedButton::Flat, &TSpeedButton::SetFlat, false);
    props::Font(b);
    // Glyph has only a getter: the owned bitmap is edited in place, and its OnChange refreshes the
    // icon.
    b.object<TBitmap>(QStringLiteral("Glyph"), &TSpeedButton::Glyph);
    b.enumeration<TButtonLayout>(QStringLiteral("Layout"), kButtonLayoutInfo, &TSpeedButton::Layout,
                                 &TSpeedButton::SetLayout, blGlyphLeft);
    b.integer(QStringLiteral("Margin"), &TSpeedButton::Margin, &TSpeedButton::SetMargin, -1);
    // The default is 1; the setter clamps any value into 1..4.
    b.integer(QStringLiteral("NumGlyphs"), &TSpeedButton::NumGlyphs, &TSpeedButton::SetNumGlyphs, 1);
    props::ParentFont(b);
    props::ParentShowHint(b);
    props::ParentBiDiMode(b);
    props::PopupMenu(b);
    props::ShowHint(b);
    b.integer(QStringLiteral("Spacing"), &TSpeedButton::Spacing, &TSpeedButton::SetSpacing, 4);
    b.boolean(QStringLiteral("Transparent"), &TSpeedButton::Transparent, &TSpeedButton::SetTransparent, true);
    props::Visible(b);
    props::OnClick(b);
    props::OnDblClick(b);
    props::MouseEvents(b);
})

QV_DEFINE_CLASS(TBitBtn, TButton, [](TClassBuilder<TBitBtn>& b) {
    b.object<TBitmap>(QStringLiteral("Glyph"), &TBitBtn::Glyph);
    b.enumeration<TBitBtnKind>(QStringLiteral("Kind"), kBitBtnKindInfo, &TBitBtn::Kind, &TBitBtn::SetKind, bkCustom);
    b.enumeration<TButtonLayout>(QStringLiteral("Layout"), kButtonLayoutInfo, &TBitBtn::Layout, &TBitBtn::SetLayout,
                                 blGlyphLeft);
    b.integer(QStringLiteral("Margin"), &TBitBtn::Margin, &TBitBtn::SetMargin, -1);
    b.integer(QStringLiteral("NumGlyphs"), &TBitBtn::NumGlyphs, &TBitBtn::SetNumGlyphs, 1);
    b.integer(QStringLiteral("Spacing"), &TBitBtn::Spacing, &TBitBtn::SetSpacing, 4);
    b.enumeration<TButtonStyle>(QStringLiteral("Style"), kButtonStyleInfo, &TBitBtn::Style, &TBitBtn::SetStyle,
                                bsAutoDetect);
})

QImage firstGlyph(const TBitmap& glyph, int numGlyphs)
{
    // An empty bitmap gives a null image, which both buttons take to mean "no glyph".
    if (glyph.Empty())
        return QImage();
    // Width of one glyph, e.g. a 64-pixel-wide bitmap with numGlyphs 4 gives 16, so columns 0..15
    // are copied; a numGlyphs below 1 counts as 1, and a width that rounds to 0 still copies one
    // column.
    const int w = glyph.Width() / std::max(1, numGlyphs);
    // The bottom-left pixel's colour is see-through, as on the platform.
    TBitmap part;
    part.setImage(glyph.image().copy(0, 0, std::max(1, w), glyph.Height()));
    part.SetTransparent(true);
    return part.maskedImage();
}

// ---------------------------------------------------------------- TSpeedButton

TSpeedButton::TSpeedButton(TComponent* owner) : TQtControl<QToolButton, TGraphicControl>(owner)
{
    setClickOnRelease(false);
    // Speed buttons never take keyboard focus.
    setFocusPolicy(Qt::NoFocus);
    setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    SetBounds(0, 0, 23, 22);
    setAutoFillBackground(fillsBackground()); // the colour comes with SetParent
    // Any change to the glyph bitmap, such as a new image loaded into it, rebuilds the icon.
    m_glyph.OnChange = [this] { updateGlyph(); };
    // Qt's clicked signal is routed through Click, so the group logic there runs on every mouse
    // click.
    QObject::connect(this, &QToolButton::clicked, [this] { Click(); });
}

void TSpeedButton::SetText(const QString& s)
{
    QToolButton::setText(s);
    // The caption decides between the icon-only style and a text-with-icon style, so the display
    // is recomputed after it changes.
    updateGlyph();
}

void TSpeedButton::updateGlyph()
{
    const QImage image = firstGlyph(m_glyph, m_numGlyphs);
    setIcon(image.isNull() ? QIcon() : QIcon(QPixmap::fromImage(image)));
    if (!image.isNull())
        setIconSize(image.size());
    // No glyph gives text only, and a glyph with an empty caption gives icon only; otherwise Top
    // and Bottom layouts put the text under the icon, and Left and Right put it beside the icon.
    if (image.isNull())
        setToolButtonStyle(Qt::ToolButtonTextOnly);
    else if (QToolButton::text().isEmpty())
        setToolButtonStyle(Qt::ToolButtonIconOnly);
    else
        setToolButtonStyle(m_layout == blGlyphTop || m_layout == blGlyphBottom ? Qt::ToolButtonTextUnderIcon
                                                                                : Qt::ToolButtonTextBesideIcon);
}

void TSpeedButton::SetLayout(TButtonLayout l)
{
    m_layout = l;
    updateGlyph();
}

void TSpeedButton::SetNumGlyphs(int n)
{
    // e.g. 0 becomes 1 and 7 becomes 4.
    m_numGlyphs = std::clamp(n, 1, 4);
    updateGlyph();
}

void TSpeedButton::SetGroupIndex(int index)
{
    // Negative indexes become 0, which ungroups the button; updateChecked then makes it
    // non-checkable.
    m_groupIndex = std::max(0, index);
    updateChecked();
}

void TSpeedButton::SetDown(bool on)
{
    if (m_groupIndex == 0)
        on = false; // only grouped buttons stay down
    // An unchanged state returns early, so the sibling scans below run only on real changes.
    if (on == m_down)
        return;
    // Raising is always allowed while loading or when AllowAllUp is set.
    if (!on && !m_allowAllUp && !isLoading()) {
        // The down button of a group that needs one down stays down.
        bool otherDown = false;
        if (Parent())
            for (int i = 0; i < Parent()->ControlCount(); ++i)
                if (auto* b = dynamic_cast<TSpeedButton*>(Parent()->Controls(i)))
                    otherDown = otherDown || (b != this && b->m_groupIndex == m_groupIndex && b->m_down);
        // Raising is refused only when no sibling of the same group is down and this button is
        // visible; a hidden button can be raised.
        if (!otherDown && m_groupIndex != 0 && isVisible())
            return;
    }
    m_down = on;
    // Putting this button down raises every other down sibling with the same GroupIndex by writing
    // their m_down directly, so their own SetDown checks don't run.
    if (on && Parent())
        for (int i = 0; i < Parent()->ControlCount(); ++i)
            if (auto* b = dynamic_cast<TSpeedButton*>(Parent()->Controls(i)))
                if (b != this && b->m_groupIndex == m_groupIndex && b->m_down) {
                    b->m_down = false;
                    b->updateChecked();
                }
    updateChecked();
}

void TSpeedButton::updateChecked()
{
    // Only grouped buttons are checkable, so an ungrouped one springs back up after a click.
    setCheckable(m_groupIndex != 0);
    setChecked(m_down);
}

void TSpeedButton::Click()
{
    if (m_groupIndex != 0) {
        // A click puts a grouped button down; a second click raises it when all may be up.
        if (!m_down)
            SetDown(true);
        else if (m_allowAllUp)
            m_down = false;
        // This runs in every grouped case because Qt has already toggled a checkable button before
        // clicked fires; e.g. a second click on the only down button of a group without AllowAllUp
        // leaves m_down true, and this call re-checks the button that Qt unchecked.
        updateChecked();
    }
    TGraphicControl::Click();
}

// ---------------------------------------------------------------- TBitBtn

TBitBtn::TBitBtn(TComponent* owner) : TButton(owner)
{
    // As in the speed button, any glyph change rebuilds the icon.
    m_glyph.OnChange = [this] { updateGlyph(); };
}

void TBitBtn::SetNumGlyphs(int n)
{
    // Clamped into 1..4, as in TSpeedButton.
    m_numGlyphs = std::clamp(n, 1, 4);
    updateGlyph();
}

void TBitBtn::updateGlyph()
{
    QImage image = firstGlyph(m_glyph, m_numGlyphs);
    // With no glyph of its own, a non-custom kind shows the style's standard icon; the table is
    // indexed by TBitBtnKind, so its order must follow the enum, and its bkCustom entry is never
    // reached.
    if (image.isNull() && m_kind != bkCustom) {
        static const QStyle::StandardPixmap icons[] = {
            QStyle::SP_CustomBase,          QStyle::SP_DialogOkButton, QStyle::SP_DialogCancelButton,
            QStyle::SP_DialogHelpButton,    QStyle::SP_DialogYesButton, QStyle::SP_DialogNoButton,
            QStyle::SP_DialogCloseButton,   QStyle::SP_BrowserStop,    QStyle::SP_BrowserReload,
            QStyle::SP_DialogIgnoreButton,  QStyle::SP_DialogApplyButton};
        setIcon(style()->standardIcon(icons[m_kind]));
        return;
    }
    // A glyph always wins over the kind's icon; a custom kind without a glyph clears the icon.
    setIcon(image.isNull() ? QIcon() : QIcon(QPixmap::fromImage(image)));
    if (!image.isNull())
        setIconSize(image.size());
}

void TBitBtn::SetKind(TBitBtnKind kind)
{
    m_kind = kind;
    // While loading, only m_kind and the icon change, so stored Caption, ModalResult, Default and
    // Cancel values are not overwritten.
    if (!isLoading() && kind != bkCustom) {
        static const char* captions[] = {"", "OK", "Cancel", "&Help", "&Yes", "&No", "&Close", "Abort",
                                         "&Retry", "&Ignore", "&All"};
        static const int results[] = {mrNone, mrOk, mrCancel, mrNone, mrYes, mrNo, mrNone, mrAbort,
                                      mrRetry, mrIgnore, mrAll};
        SetCaption(QString::fromLatin1(captions[kind]));
        SetModalResult(results[kind]);
        // Only OK and Yes become default, and only Cancel and No become cancel; every other kind
        // clears both flags.
        SetDefault(kind == bkOK || kind == bkYes);
        SetCancel(kind == bkCancel || kind == bkNo);
    }
    updateGlyph();
}

void TBitBtn::Click()
{
    // A close button closes its form.
    if (m_kind == bkClose)
        if (TCustomForm* form = ParentForm()) {
            // The ordinary click handling runs first and the form closes after it; without a
            // parent form, a close button acts as a plain button.
            TButton::Click();
            form->Close();
            return;
        }
    TButton::Click();
}
