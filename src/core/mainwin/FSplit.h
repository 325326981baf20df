#pragma once
// TFormSplit: the splash window shown while the program starts. It is
// borderless, stays on top and is centred on the screen. When the main
// window is first shown its timer starts; when the timer fires the splash
// closes, frees itself and enables the main window.

#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <memory>

class TPatternHolder;
class TPatternPanel;

class TFormSplit : public QWidget {
public:
    static constexpr int kClientWidth = 318;
    static constexpr int kClientHeight = 294;
    static constexpr int kInterval = 1000;

    TFormSplit();
    ~TFormSplit() override;

    QTimer* Timer() { return &m_timer; }
    // The main window it enables; its first show starts the timer.
    void WatchMainWindow(QWidget* mainWindow);

    void TimerTimer();

protected:
    // FormClose.
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::unique_ptr<TPatternHolder> m_pattern;
    TPatternPanel* m_panel = nullptr;
    QTimer m_timer;
    QPointer<QWidget> m_main;
};
