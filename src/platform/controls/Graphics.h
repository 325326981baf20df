#pragma once
// Pictures, pens and brushes as stored properties: TBitmap (a picture held
// as an image, stored as the defined property "Data": a 32-bit byte count
// and a BMP file), TPicture (the graphic of an image control, stored as
// "Data": the graphic's class name and its data), TPen and TBrush.

#include "platform/classlib/Colors.h"
#include "platform/classlib/Persistent.h"
#include "platform/controls/ControlTypes.h"

#include <QImage>
#include <functional>

class TBitmap : public TPersistent {
    QV_CLASS(TBitmap)
public:
    TBitmap() = default;
    TBitmap(const TBitmap& other) : TPersistent(other), m_image(other.m_image) {}

    const QImage& image() const { return m_image; }
    void setImage(const QImage& image);
    int Width() const { return m_image.width(); }
    int Height() const { return m_image.height(); }
    bool Empty() const { return m_image.isNull(); }
    bool Transparent() const { return m_transparent; }
    void SetTransparent(bool on);
    // The colour shown through: the bottom-left pixel, as the platform takes it.
    QColor transparentColor() const;
    // The image with the transparent colour made clear (when Transparent).
    QImage maskedImage() const;

    // Raises EStreamError when the file cannot be read as a picture.
    void LoadFromFile(const QString& path);
    bool SaveToFile(const QString& path) const;
    // The stored form: a BMP file. Loading raises EReadError when damaged.
    QByteArray saveToBmp() const;
    void loadFromBmp(const QByteArray& bytes);

    void Assign(const TPersistent& source) override;
    void DefineProperties(TFiler& filer) override;

    std::function<void()> OnChange;

private:
    void changed();
    QImage m_image;
    bool m_transparent = false;
};

class TPicture : public TPersistent {
    QV_CLASS(TPicture)
public:
    TBitmap* Bitmap() { return &m_bitmap; }
    const QImage& image() const { return m_bitmap.image(); }
    int Width() const { return m_bitmap.Width(); }
    int Height() const { return m_bitmap.Height(); }
    bool Empty() const { return m_bitmap.Empty(); }
    void LoadFromFile(const QString& path) { m_bitmap.LoadFromFile(path); }

    void Assign(const TPersistent& source) override;
    void DefineProperties(TFiler& filer) override;

    std::function<void()> OnChange;

private:
    void readData(const QByteArray& bytes);
    QByteArray writeData() const;
    TBitmap m_bitmap;
};

enum TPenStyle { psSolid, psDash, psDot, psDashDot, psDashDotDot, psClear, psInsideFrame };
extern const TEnumInfo kPenStyleInfo;
enum TPenMode { pmBlack, pmWhite, pmNop, pmNot, pmCopy, pmNotCopy, pmMergePenNot, pmMaskPenNot,
                pmMergeNotPen, pmMaskNotPen, pmMerge, pmNotMerge, pmMask, pmNotMask, pmXor, pmNotXor };
extern const TEnumInfo kPenModeInfo;
enum TBrushStyle { bsSolid, bsClear, bsHorizontal, bsVertical, bsFDiagonal, bsBDiagonal, bsCross, bsDiagCross };
extern const TEnumInfo kBrushStyleInfo;

class TPen : public TPersistent {
    QV_CLASS(TPen)
public:
    TColor Color() const { return m_color; }
    void SetColor(TColor c) { m_color = c; changed(); }
    int Mode() const { return m_mode; }
    void SetMode(int m) { m_mode = m; changed(); }
    int Style() const { return m_style; }
    void SetStyle(int s) { m_style = s; changed(); }
    int Width() const { return m_width; }
    void SetWidth(int w) { m_width = std::max(0, w); changed(); }
    QPen qPen() const;
    void Assign(const TPersistent& source) override;
    std::function<void()> OnChange;

private:
    void changed() { if (OnChange) OnChange(); }
    TColor m_color = clBlack;
    int m_mode = pmCopy;
    int m_style = psSolid;
    int m_width = 1;
};

class TBrush : public TPersistent {
    QV_CLASS(TBrush)
public:
    TColor Color() const { return m_color; }
    void SetColor(TColor c) { m_color = c; changed(); }
    int Style() const { return m_style; }
    void SetStyle(int s) { m_style = s; changed(); }
    QBrush qBrush() const;
    void Assign(const TPersistent& source) override;
    std::function<void()> OnChange;

private:
    void changed() { if (OnChange) OnChange(); }
    TColor m_color = clWhite;
    int m_style = bsSolid;
};
