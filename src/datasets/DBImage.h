#pragma once
// TDBImage: the picture of a graphic (or binary) field, read through the
// program's picture loader, whatever format the bytes hold (bitmap, icon,
// metafile, JPEG, GIF, TIFF, PCX). A value that is no picture shows empty
// with the reason as hint. Keys: Ctrl+C copies the picture, Ctrl+V
// puts the clipboard's picture into the field (as a bitmap), Delete
// empties the field; the last two only while the field can be edited.

#include "datasets/DBFieldBinding.h"
#include "platform/controls/QtControl.h"

#include <QImage>
#include <QWidget>

class TDBImage : public TDBBoundControl<TQtControl<QWidget, TWinControl>> {
    QV_CLASS(TDBImage)
public:
    explicit TDBImage(TComponent* owner = nullptr);

    bool Stretch() const { return m_stretch; }
    void SetStretch(bool on);
    bool Center() const { return m_center; }
    void SetCenter(bool on);

    // The picture shown (null when none).
    const QImage& Picture() const { return m_picture; }
    // Why the value shows no picture (empty when it does, or has none).
    const QString& PictureError() const { return m_error; }
    // Puts a picture into the field (a null one empties it); false when the
    // dataset cannot be edited or the record refuses it.
    bool StorePicture(const QImage& picture);
    void CopyToClipboard() const;
    void PasteFromClipboard();

protected:
    bool KeyDown(quint16& key, TShiftState shift) override;
    void paintEvent(QPaintEvent* e) override;

private:
    void DataChange();
    void UpdateData();
    QImage m_picture;
    QImage m_pending;
    QString m_error;
    bool m_stretch = false;
    bool m_center = true;
};
