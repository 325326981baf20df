#pragma once
// TFormNVXDialogVoid: the base of the program's dialogs. It routes F1 (the
// help page of the dialog's class, at the focused control's name) and F2
// (the focused control's context help) to the main window's help services;
// without a main window the keys do nothing.
//
// Its frame is the dialog frame: the caption as given, a close button and
// no minimize or maximize button, and a size fixed when it is shown (a
// dialog that must be resizable says SetSizeable(true); one that changes
// its size while shown calls setFixedSize).
//
// When first shown, its pattern panels that have no background of their
// own take the child windows' background (IMainServices::ChildPatternHolder).
//
// Dialogs are plain Qt dialogs (none is stored in a stream). A dialog's
// class name is the one its Q_OBJECT declares, so every subclass declares
// Q_OBJECT; a dialog may also name its help key with SetHelpKey.

#include <QDialog>

class TFormNVXDialogVoid : public QDialog {
    Q_OBJECT
public:
    static constexpr int kDesignedWidth = 360;
    static constexpr int kDesignedHeight = 206;

    explicit TFormNVXDialogVoid(QWidget* parent = nullptr);

    // The key F1 looks up: the class name unless set.
    QString HelpKey() const;
    void SetHelpKey(const QString& key) { m_helpKey = key; }

    // The published key handler; true when it handled the key.
    virtual bool FormKeyDown(QKeyEvent* event);

    bool Sizeable() const { return m_sizeable; }
    void SetSizeable(bool sizeable);
    void setVisible(bool visible) override;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    QString m_helpKey;
    bool m_placed = false;
    bool m_sizeable = false;
};
