#pragma once
// The pattern skin: a textured background in place of the flat button face.
//
// TPatternHolder owns the texture (and its recoloured copy); the painters
// TPatternPanel, TPatternGroupBox, TPatternCheckBox, TPatternRadioButton
// and TPatternFormPaint copy from it. The texture is drawn with its origin
// at the top left of the window the control lies in: a control at (x, y)
// in its window shows the texture from (x mod w, y mod h), so the texture
// runs on without seams from one control to the next, however large the
// window or far the control from its origin.

#include "platform/classlib/StringList.h"
#include "platform/controls/Graphics.h"
#include "platform/controls/Panel.h"
#include "platform/controls/StdCtrls.h"

#include <QImage>
#include <QObject>
#include <QPixmap>
#include <memory>

class QPainter;

class TPatternHolder : public TComponent {
    QV_CLASS(TPatternHolder)
public:
    explicit TPatternHolder(TComponent* owner = nullptr);

    TBitmap* Pattern() { return &m_pattern; }
    void SetPattern(const TBitmap& bitmap);
    TColor Color() const { return m_color; }
    void SetColor(TColor color);
    TColor SubstColor() const { return m_substColor; }
    void SetSubstColor(TColor color);
    // The texture file; "CLEAR" turns the texture off. Read by ReloadPattern.
    const QString& PatternPath() const { return m_patternPath; }
    void SetPatternPath(const QString& path) { m_patternPath = path; }

    // Loads PatternPath; when a file was loaded, recolours and rebuilds.
    void ReloadPattern();
    // True only when a texture file was loaded (see the rules in the source).
    bool LoadPatternFile();
    // The recoloured copy: Pattern with SubstColor replaced by Color.
    void ApplySubstColor();
    // Prepares the texture the painters tile from (pattern-sized).
    void BuildScreenTile();

    // When off, painters draw as the plain controls do.
    bool isOff() const { return m_off; }
    const QImage& recoloured() const { return m_recoloured; }

    // Tiles the part of the texture under `rect` of `control` onto the painter.
    void PaintControlBackground(const QWidget* control, QPainter& painter, const QRect& rect) const;
    // Tiles the texture into `rect` at the same coordinates (whole backgrounds).
    void PaintRect(QPainter& painter, const QRect& rect) const;

protected:
    void Loaded() override;

private:
    TBitmap m_pattern;
    TColor m_color = clNone;
    TColor m_substColor = clNone;
    QString m_patternPath;
    bool m_off = false;
    QImage m_recoloured;
    QPixmap m_tile;
};

// The same for a rectangle of a button control.
void PaintButtonBackground(const TPatternHolder* holder, const QWidget* control, QPainter& painter, int x, int y,
                           int width, int height);

class TPatternPanel : public TCustomPanel {
    QV_CLASS(TPatternPanel)
public:
    explicit TPatternPanel(TComponent* owner = nullptr);
    TPatternHolder* PatternHolder() const { return m_holder; }
    void SetPatternHolder(TPatternHolder* holder);
    // Fired at the end of every paint with the painter in use (designers
    // draw their handles here).
    TPaintEvent OnPaint;
    // The panel's own drawing canvas: the painter of the paint in progress,
    // nullptr outside a paint (a widget is drawn only while it paints).
    QPainter* GetCanvas() const { return m_canvas; }

protected:
    void paintEvent(QPaintEvent* e) override;
    void Notification(TComponent* component, TOperation operation) override;

private:
    void firePaint(QPainter& painter);

    TPatternHolder* m_holder = nullptr;
    QPainter* m_canvas = nullptr;
};

// The holder that paints `widget`'s pattern: the one of the nearest pattern
// panel among its parent (and, when `grandParent`, its parent's parent),
// when that panel has a holder whose texture is on.
TPatternHolder* patternHolderAbove(const TControl* control, bool grandParent);

class TPatternGroupBox : public TCustomGroupBox {
    QV_CLASS(TPatternGroupBox)
public:
    explicit TPatternGroupBox(TComponent* owner = nullptr);
    bool PatternPaint() const { return m_patternPaint; }
    void SetPatternPaint(bool on);

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    bool m_patternPaint = false;
};

class TPatternCheckBox : public TCheckBox {
    QV_CLASS(TPatternCheckBox)
public:
    explicit TPatternCheckBox(TComponent* owner = nullptr);
    bool PatternPaint() const { return m_patternPaint; }
    void SetPatternPaint(bool on);

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    bool m_patternPaint = false;
};

class TPatternRadioButton : public TRadioButton {
    QV_CLASS(TPatternRadioButton)
public:
    explicit TPatternRadioButton(TComponent* owner = nullptr);
    bool PatternPaint() const { return m_patternPaint; }
    void SetPatternPaint(bool on);

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    bool m_patternPaint = false;
};

enum TFormPaintImagePos { pipCenter, pipStretch, pipTopLeft, pipTopRight, pipBottomLeft, pipBottomRight };
extern const TEnumInfo kFormPaintImagePosInfo;

// Paints the background of the form that owns it (or of an MDI frame's
// client area): the holder's texture, a positioned picture and lines of text.
class TPatternFormPaint : public TComponent {
    QV_CLASS(TPatternFormPaint)
public:
    explicit TPatternFormPaint(TComponent* owner = nullptr);
    ~TPatternFormPaint() override;

    TPatternHolder* PatternHolder() const { return m_holder; }
    void SetPatternHolder(TPatternHolder* holder);
    bool Enabled() const { return m_enabled; }
    void SetEnabled(bool on) { m_enabled = on; changed(); }
    bool FreeOnClose() const { return m_freeOnClose; }
    void SetFreeOnClose(bool on) { m_freeOnClose = on; }
    TBitmap* Image() { return &m_image; }
    TFormPaintImagePos ImagePosition() const { return m_imagePosition; }
    void SetImagePosition(TFormPaintImagePos p) { m_imagePosition = p; changed(); }
    bool ImageTransparent() const { return m_image.Transparent(); }
    void SetImageTransparent(bool on) { m_image.SetTransparent(on); }
    int OffSetL() const { return m_offL; }
    void SetOffSetL(int v) { m_offL = v; changed(); }
    int OffSetT() const { return m_offT; }
    void SetOffSetT(int v) { m_offT = v; changed(); }
    int OffSetR() const { return m_offR; }
    void SetOffSetR(int v) { m_offR = v; changed(); }
    int OffSetB() const { return m_offB; }
    void SetOffSetB(int v) { m_offB = v; changed(); }
    TStringList* Text() { return &m_text; }
    TAlignment TextAlignment() const { return m_textAlignment; }
    void SetTextAlignment(TAlignment a) { m_textAlignment = a; changed(); }
    TTextLayout TextLayout() const { return m_textLayout; }
    void SetTextLayout(TTextLayout l) { m_textLayout = l; changed(); }
    TFont* TextFont() { return &m_textFont; }
    int TextShadow() const { return m_textShadow; }
    void SetTextShadow(int v) { m_textShadow = v; changed(); }
    TPaintEvent OnBeforePaintImage;
    TPaintEvent OnAfterPaintImage;

    // The painted window: an MDI frame's client area, else the owner form.
    QWidget* TargetWindow() const { return m_target; }
    bool CanPaint() const;
    // Paints the background of a client rectangle (texture or the form's
    // colour, picture, text).
    void PaintBackground(QPainter& painter, const QRect& clientRect);
    // Where the picture goes in a client rectangle.
    QRect imageRect(const QRect& clientRect) const;
    // The top of the first text line and the line height.
    int textTop(const QRect& clientRect, int lineHeight) const;
    int lineHeight() const;

protected:
    void Notification(TComponent* component, TOperation operation) override;

private:
    class Hook;
    void changed();
    void detach();

    TPatternHolder* m_holder = nullptr;
    bool m_enabled = true;
    bool m_freeOnClose = false;
    TBitmap m_image;
    TFormPaintImagePos m_imagePosition = pipCenter;
    int m_offL = 0, m_offT = 0, m_offR = 0, m_offB = 0;
    TStringList m_text;
    TAlignment m_textAlignment = taLeftJustify;
    TTextLayout m_textLayout = tlTop;
    TFont m_textFont;
    int m_textShadow = 0;
    QWidget* m_target = nullptr;
    bool m_mdi = false;
    std::unique_ptr<Hook> m_hook;
};

// Registers the pattern classes for component streams.
void registerPatternClasses();
