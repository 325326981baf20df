/*
 * Declares the printable controls a band holds and the context they print into. When a band
 * prints, it passes a TQRPrintContext naming the canvas, the report and the band's rectangle.
 * TQRPrintable::Print forwards this context to each subclass's PrintContent. The subclasses add
 * only their content: a caption, a system value with its prefix, a shape with pen and brush, or a
 * picture.
 */
#pragma once
// Printable controls of report bands: labels, system data (date, time,
// page number, title ...), shapes and images. Each lies on a band at a
// position in report pixels and prints itself onto the page's canvas when
// its band prints.

#include "platform/classlib/Colors.h"
#include "platform/classlib/Component.h"
#include "platform/classlib/Font.h"
#include "platform/report/QRPicture.h"
#include "platform/report/QRStyles.h"

class TCanvas;
struct TEnumInfo;
class TQRBand;
class TQuickRep;

enum class TQRAlignment { taLeftJustify, taRightJustify, taCenter };

// Where a control prints: the page's canvas and its band's place on it.
struct TQRPrintContext {
    // These are references, not copies: the canvas and the report must outlive the context for as
    // long as a control prints.
    TCanvas& canvas;
    TQuickRep& report;
    // Added to a control's Left and Top to place it on the page.
    int bandLeft = 0;
    int bandTop = 0;
    int bandWidth = 0;
    int bandHeight = 0;
};

// Base of every control: geometry, appearance and the band link live here, and each subclass
// supplies only PrintContent.
class TQRPrintable : public TComponent {
    QV_CLASS(TQRPrintable)
public:
    explicit TQRPrintable(TComponent* owner = nullptr);
    ~TQRPrintable() override;

    int Left() const { return m_left; }
    // Left and Top take any value, negative too, while Width and Height are clamped to 0 and
    // above.
    void SetLeft(int v) { m_left = v; }
    int Top() const { return m_top; }
    void SetTop(int v) { m_top = v; }
    int Width() const { return m_width; }
    void SetWidth(int v) { m_width = qMax(0, v); }
    int Height() const { return m_height; }
    void SetHeight(int v) { m_height = qMax(0, v); }
    bool Enabled() const { return m_enabled; }
    void SetEnabled(bool v) { m_enabled = v; }
    TQRAlignment Alignment() const { return m_alignment; }
    void SetAlignment(TQRAlignment a) { m_alignment = a; }
    // Aligned within the whole band instead of the control's own width.
    bool AlignToBand() const { return m_alignToBand; }
    void SetAlignToBand(bool v) { m_alignToBand = v; }
    // Sized to its content when printed.
    bool AutoSize() const { return m_autoSize; }
    void SetAutoSize(bool v) { m_autoSize = v; }
    bool Transparent() const { return m_transparent; }
    void SetTransparent(bool v) { m_transparent = v; }
    TColor Color() const { return m_color; }
    void SetColor(TColor c) { m_color = c; }
    // Font returns a writable pointer for the property registry; font() is the read-only view.
    TFont* Font() { return &m_font; }
    const TFont& font() const { return m_font; }

    // Kept in step with the band's control list by SetParentBand; null when the control is on no
    // band.
    TQRBand* ParentBand() const { return m_band; }
    void SetParentBand(TQRBand* band);
    void SetParentComponent(TComponent* parent) override;
    TComponent* GetParentComponent() const override;

    // Draws nothing when the control is disabled.
    void Print(const TQRPrintContext& context);

protected:
    virtual void PrintContent(const TQRPrintContext& context) = 0;
    // Prints a text as the alignment says, on the control's colour.
    void PrintText(const TQRPrintContext& context, const QString& text);

private:
    // A new control is 64 by 17 report pixels at the band's top-left.
    int m_left = 0, m_top = 0, m_width = 64, m_height = 17;
    bool m_enabled = true;
    TQRAlignment m_alignment = TQRAlignment::taLeftJustify;
    bool m_alignToBand = false;
    bool m_autoSize = false;
    bool m_transparent = false;
    // White, the default, prints no background in PrintText.
    TColor m_color = clWhite;
    TFont m_font;
    TQRBand* m_band = nullptr;
};

class TQRLabel : public TQRPrintable {
    QV_CLASS(TQRLabel)
public:
    explicit TQRLabel(TComponent* owner = nullptr);
    const QString& Caption() const { return m_caption; }
    void SetCaption(const QString& c) { m_caption = c; }

protected:
    void PrintContent(const TQRPrintContext& context) override;

private:
    QString m_caption;
};

// Value order matches the names in qrSysDataEnumInfo.
enum class TQRSysDataType { qrsTime, qrsDate, qrsDateTime, qrsPageNumber, qrsReportTitle, qrsDetailCount, qrsDetailNo };

class TQRSysData : public TQRPrintable {
    QV_CLASS(TQRSysData)
public:
    explicit TQRSysData(TComponent* owner = nullptr);
    TQRSysDataType Data() const { return m_data; }
    void SetData(TQRSysDataType d) { m_data = d; }
    // Printed before the value.
    const QString& Text() const { return m_text; }
    void SetText(const QString& t) { m_text = t; }
    // The text as it prints now.
    QString Value(const TQuickRep& report) const;

protected:
    void PrintContent(const TQRPrintContext& context) override;

private:
    TQRSysDataType m_data = TQRSysDataType::qrsTime;
    QString m_text;
};

enum class TQRShapeType { qrsRectangle, qrsCircle, qrsVertLine, qrsHorLine, qrsTopAndBottom, qrsRightAndLeft };

class TQRShape : public TQRPrintable {
    QV_CLASS(TQRShape)
public:
    explicit TQRShape(TComponent* owner = nullptr);
    TQRShapeType Shape() const { return m_shape; }
    void SetShape(TQRShapeType s) { m_shape = s; }
    // The pen and brush settings are turned into the canvas pen and brush when the shape prints.
    TQRPen* Pen() { return &m_pen; }
    TQRBrush* Brush() { return &m_brush; }

protected:
    void PrintContent(const TQRPrintContext& context) override;

private:
    TQRShapeType m_shape = TQRShapeType::qrsRectangle;
    TQRPen m_pen;
    TQRBrush m_brush;
};

class TQRImage : public TQRPrintable {
    QV_CLASS(TQRImage)
public:
    explicit TQRImage(TComponent* owner = nullptr);
    // Printing returns at once while the picture is empty.
    TQRPicture* Picture() { return &m_picture; }
    bool Stretch() const { return m_stretch; }
    void SetStretch(bool v) { m_stretch = v; }
    // Has an effect only while Stretch is off.
    bool Center() const { return m_center; }
    void SetCenter(bool v) { m_center = v; }

protected:
    void PrintContent(const TQRPrintContext& context) override;

private:
    TQRPicture m_picture;
    bool m_stretch = false;
    bool m_center = false;
};

const TEnumInfo& qrAlignmentEnumInfo();
const TEnumInfo& qrSysDataEnumInfo();
const TEnumInfo& qrShapeEnumInfo();
