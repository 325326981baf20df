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

class TDBImage : public TQtControl<QWidget, TWinControl> {
    QV_CLASS(TDBImage)
public:
    explicit TDBImage(TComponent* owner = nullptr);

    TDataSource* GetDataSource() const { return m_binding.DataSource(); }
    void SetDataSource(TDataSource* source) { m_binding.SetDataSource(source); }
    QString GetDataField() const { return m_binding.DataField(); }
    void SetDataField(const QString& name) { m_binding.SetDataField(name); }
    bool ReadOnly() const { return m_binding.Link().ReadOnly(); }
    void SetReadOnly(bool on) { m_binding.Link().SetReadOnly(on); }
    bool Stretch() const { return m_stretch; }
    void SetStretch(bool on);
    bool Center() const { return m_center; }
    void SetCenter(bool on);
    TField* Field() const { return m_binding.Field(); }

    // The picture shown (null when none).
    const QImage& Picture() const { return m_picture; }
    // Why the value shows no picture (empty when it does, or has none).
    const QString& PictureError() const { return m_error; }
    // Puts a picture into the field (a null one empties it); false when the
    // dataset cannot be edited or the record refuses it.
    bool StorePicture(const QImage& picture);
    void CopyToClipboard() const;
    void PasteFromClipboard();

    void Loaded() override;
    void Notification(TComponent* component, TOperation operation) override;

protected:
    bool KeyDown(quint16& key, TShiftState shift) override;
    void paintEvent(QPaintEvent* e) override;

private:
    void DataChange();
    void UpdateData();
    TDBFieldBinding m_binding{*this};
    QImage m_picture;
    QImage m_pending;
    QString m_error;
    bool m_stretch = false;
    bool m_center = true;
};
