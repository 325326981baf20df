#pragma once
// TDBNavigator: the row of buttons that moves through and edits the
// records of a data source: First, Prior, Next, Last, Insert, Delete,
// Edit, Post, Cancel, Refresh. Each button is enabled only where it can
// act (no Prior on the first record, no Post outside editing, no editing
// of a read-only dataset), has a hint that names its key, and its key
// works anywhere in the window that holds the navigator. An action that
// fails (a post the database refuses) is reported and the record stays as
// typed.

#include "platform/controls/QtControl.h"

#include <QKeySequence>
#include <QPointer>
#include <QWidget>
#include <array>
#include <memory>

class QAction;
class QToolButton;
class TDataSource;
class TDataSet;

enum TNavigateBtn { nbFirst, nbPrior, nbNext, nbLast, nbInsert, nbDelete, nbEdit, nbPost, nbCancel, nbRefresh };
extern const TEnumInfo kNavigateBtnInfo;
constexpr int kNavigateBtnCount = 10;
constexpr quint32 kAllNavigateBtns = (1u << kNavigateBtnCount) - 1;

class TDBNavigator : public TQtControl<QWidget, TWinControl> {
    QV_CLASS(TDBNavigator)
public:
    explicit TDBNavigator(TComponent* owner = nullptr);
    ~TDBNavigator() override;

    TDataSource* DataSource() const;
    void SetDataSource(TDataSource* source);
    // Bit i: button i shown.
    quint32 VisibleButtons() const { return m_visibleButtons; }
    void SetVisibleButtons(quint32 buttons);
    bool ConfirmDelete() const { return m_confirmDelete; }
    void SetConfirmDelete(bool on) { m_confirmDelete = on; }

    // Does what the button does (also when it is hidden or disabled:
    // nothing then). False when the action failed (and was reported).
    bool BtnClick(TNavigateBtn button);
    bool ButtonEnabled(TNavigateBtn button) const;
    QToolButton* Button(TNavigateBtn button) const { return m_buttons[size_t(button)]; }
    static QString ButtonHint(TNavigateBtn button);
    static QKeySequence ButtonKey(TNavigateBtn button);
    // Re-reads which buttons can act (the data source's dataset changed).
    void UpdateButtons();

    void Loaded() override;
    void Notification(TComponent* component, TOperation operation) override;

protected:
    void showEvent(QShowEvent* e) override;
    void widgetResized() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    class Link;
    void arrangeButtons();
    void attachKeys();
    // Follows the focus inside the window that holds the keys.
    void focusMoved(QWidget* now);
    TDataSet* dataSet() const;
    std::unique_ptr<Link> m_link;
    TDataSource* m_pendingSource = nullptr;
    std::array<QToolButton*, kNavigateBtnCount> m_buttons{};
    std::array<QAction*, kNavigateBtnCount> m_keys{};
    QPointer<QWidget> m_keysHost;
    // The focused control of that window, whose key overrides are watched.
    QPointer<QWidget> m_focused;
    bool m_followsFocus = false;
    quint32 m_visibleButtons = kAllNavigateBtns;
    // The size and the buttons the buttons were last placed for.
    QSize m_arrangedSize{-1, -1};
    quint32 m_arrangedButtons = 0;
    bool m_confirmDelete = true;
};
