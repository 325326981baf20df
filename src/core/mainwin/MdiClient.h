#pragma once
// The main window's MDI client: the area child windows live in, painted
// with the main pattern and the corner picture by the form painter.

#include <QMdiArea>

class TPatternFormPaint;

class TMdiClientArea : public QMdiArea {
public:
    explicit TMdiClientArea(QWidget* parent = nullptr);
    void SetPainter(TPatternFormPaint* painter) { m_painter = painter; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    TPatternFormPaint* m_painter = nullptr;
};
