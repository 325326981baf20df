/*
 * Shows a modal dialog that lists the session's driver names, in their shown form, in a combo box
 * and gives back the one picked. The list is rebuilt each time the dialog is shown, so
 * ChosenDriver reads what the session offered at that show. SelectDriver runs exec and returns the
 * current entry on accept, or an empty text otherwise.
 */
#include "dbtools/aliases/FSelDrv.h"

#include "datasets/DlgParts.h"
#include "dbtools/aliases/AliasValues.h"
#include "platform/dbengine/Session.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TFormSelAliasDriver::TFormSelAliasDriver(QWidget* parent) : TFormNVXDialogVoid(parent)
{
    setObjectName(QStringLiteral("FormSelAliasDriver"));
    setWindowTitle(QStringLiteral("New Alias..."));

    auto* label = new QLabel(QStringLiteral("Select Driver used to connect to Database"), this);
    m_driver = new QComboBox(this);
    m_driver->setObjectName(QStringLiteral("CBDriver"));
    label->setBuddy(m_driver);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(label);
    layout->addWidget(m_driver);
    layout->addStretch(1);
    const TOkCancelButtons buttons = AddOkCancelRow(this, layout, this, QStringLiteral("BtnOk"), QStringLiteral("&OK"),
                                                    QStringLiteral("BtnCancel"), QStringLiteral("&Cancel"));
    m_ok = buttons.ok;
    m_cancel = buttons.cancel;
    connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);
    resize(300, 120);
}

void TFormSelAliasDriver::FillDrivers()
{
    // Cleared first so that showing the dialog again does not add each driver a second time.
    m_driver->clear();
    for (const QString& driver : Session().GetDriverNames())
        m_driver->addItem(ShownDriverName(driver));
    // With no drivers the index is -1, so ChosenDriver gives an empty text, the same result as a
    // cancel.
    m_driver->setCurrentIndex(m_driver->count() > 0 ? 0 : -1);
}

void TFormSelAliasDriver::showEvent(QShowEvent* event)
{
    // The list is filled before the base class shows the dialog, so it is complete when it first
    // appears.
    FillDrivers();
    TFormNVXDialogVoid::showEvent(event);
}

QString TFormSelAliasDriver::ChosenDriver() const
{
    return m_driver->currentIndex() >= 0 ? m_driver->currentText() : QString();
}

QString TFormSelAliasDriver::SelectDriver()
{
    return exec() == QDialog::Accepted ? ChosenDriver() : QString();
}
