#pragma once
// TViewerImage: the viewer's picture control. It draws its picture in one
// of the three ways of the viewer's popup: at its own size from the top
// left (auto size: the control takes the picture's size, and the scroll
// box around it scrolls), stretched over the whole control, or centred in
// it (clipped when larger).

#include <QImage>
#include <QWidget>

class TViewerImage : public QWidget {
    Q_OBJECT
public:
    explicit TViewerImage(QWidget* parent = nullptr);

    void SetPicture(const QImage& picture);
    const QImage& Picture() const { return m_picture; }

    bool AutoSize() const { return m_autoSize; }
    bool Stretch() const { return m_stretch; }
    bool Center() const { return m_center; }
    void SetAutoSize(bool on);
    void SetStretch(bool on);
    void SetCenter(bool on);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void fitToPicture();

    QImage m_picture;
    bool m_autoSize = true;
    bool m_stretch = false;
    bool m_center = false;
};
