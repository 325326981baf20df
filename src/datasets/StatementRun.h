#pragma once
// TStatementRun: while it lives, a statement of its database that runs
// longer than a moment keeps the program responsive and can be cancelled.
// After a short delay a panel with a Cancel button shows over the window;
// the Cancel button or Esc stops the statement (the call running it then
// raises EDatabaseError). Meanwhile the window and the rest of the program
// take no input and are not repainted from the database: nothing else may
// use the connection while the statement runs. Windows are repainted when
// the run ends.

#include <QElapsedTimer>
#include <functional>
#include <memory>

class DbConnection;
class QEvent;
class QLabel;
class QObject;
class QWidget;
class TDatabase;
class TDBDataSet;

class TStatementRun {
public:
    TStatementRun(TDatabase& database, QWidget* window);
    // The dataset's database (opened); no hook when it cannot be opened:
    // the open that follows reports that itself.
    TStatementRun(TDBDataSet& dataSet, QWidget* window);
    ~TStatementRun();
    TStatementRun(const TStatementRun&) = delete;
    TStatementRun& operator=(const TStatementRun&) = delete;

    // Whether Cancel was asked for.
    bool cancelled() const { return m_cancelled; }
    // What Cancel and Esc do.
    void cancel();
    // The panel shows after this many milliseconds of a statement.
    static constexpr int PanelDelayMs = 300;
    // Called when Cancel is asked for (measurements).
    std::function<void()> onCancel;

private:
    // The program's input goes through it while the panel shows; made
    // then, since most statements end before.
    class InputFilter;
    bool filterEvent(QObject* watched, QEvent* event);
    void attach(DbConnection* connection);
    void waiting();
    void showPanel();
    bool inPanel(QObject* object) const;

    QWidget* m_window;
    DbConnection* m_connection = nullptr;
    std::function<void()> m_previousHook;
    QWidget* m_panel = nullptr;
    QLabel* m_label = nullptr;
    QElapsedTimer m_started;
    bool m_cancelled = false;
    std::unique_ptr<InputFilter> m_filter;
};
