#pragma once
// TFormSelAliasDriver: asks for the driver of a new alias. The engine's
// folder driver is offered as "Paradox / dBase".

#include "core/childwin/FDlgVoid.h"

class QComboBox;
class QPushButton;

class TFormSelAliasDriver : public TFormNVXDialogVoid {
    Q_OBJECT
public:
    explicit TFormSelAliasDriver(QWidget* parent = nullptr);

    // Shows the dialog modally: the chosen entry as shown, or an empty
    // text when cancelled.
    QString SelectDriver();
    // The entry as the dialog shows it (after the list was filled).
    QString ChosenDriver() const;

    QComboBox* CBDriver() const { return m_driver; }
    QPushButton* BtnOk() const { return m_ok; }
    QPushButton* BtnCancel() const { return m_cancel; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void FillDrivers();

    QComboBox* m_driver;
    QPushButton* m_ok;
    QPushButton* m_cancel;
};
