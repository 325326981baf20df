/*
 * Builds the modal table picker. A database chooser, bound to the dialog's own tool database, sits
 * beside a combo of tables, with OK and Cancel under them. After OK, Picked reads the chooser's
 * mode and name together with the combo's current entry. The dialog owns the connection and the
 * table. The widgets belong to the dialog through Qt parenting.
 */
#include "dbtools/FGetTable.h"

#include "components/pattern/PatPanel.h"

#include "datasets/DBChooser.h"
#include "platform/dbengine/Database.h"
#include "platform/dbengine/Table.h"

#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TFormGetTable::TFormGetTable(QWidget* parent)
    : TFormNVXDialogVoid(parent), m_database(std::make_unique<TDatabase>()), m_table(std::make_unique<TTable>())
{
    setObjectName(QStringLiteral("FormGetTable"));
    setWindowTitle(QStringLiteral("Table Selection..."));
    // Both objects take the tool database's name, so the table runs on this dialog's connection
    // and not on a caller's.
    m_database->SetDatabaseName(toolDatabaseName());
    m_table->SetDatabaseName(toolDatabaseName());

    // The program's background pattern, given by the dialog when it shows.
    auto* panel = new TPatternPanel(nullptr);
    panel->SetName(QStringLiteral("PanelClient"));
    panel->SetCaption(QString());
    // Once parented, the panel is freed by Qt together with the dialog.
    panel->setParent(this);
    m_chooser = new TDatabaseChooser(m_database.get(), TAliasListKind::TablePicker, QString(), panel);
    m_tables = new QComboBox(panel);
    m_tables->setObjectName(QStringLiteral("CBTables"));
    m_tables->setMaxVisibleItems(16);
    m_chooser->SetTableList(m_tables);
    // Whenever the chooser closes its datasets, the picker's table is closed too, so it is not
    // left open across that step.
    m_chooser->OnCloseDataSets = [this] { m_table->Close(); };

    auto* tableRow = new QHBoxLayout;
    tableRow->addWidget(new QLabel(QStringLiteral("Table"), panel));
    // A stretch of 1 gives the combo the row's spare width, past its label.
    tableRow->addWidget(m_tables, 1);
    auto* panelLayout = new QVBoxLayout(panel);
    panelLayout->addWidget(m_chooser);
    panelLayout->addLayout(tableRow);

    m_ok = new QPushButton(QStringLiteral("&OK"), this);
    m_ok->setObjectName(QStringLiteral("BtnOk"));
    // As the default button, OK is pressed by Enter anywhere in the dialog.
    m_ok->setDefault(true);
    m_cancel = new QPushButton(QStringLiteral("&Cancel"), this);
    m_cancel->setObjectName(QStringLiteral("BtnCancel"));
    connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(panel);
    layout->addLayout(buttons);
}

TFormGetTable::~TFormGetTable()
{
    // The table goes before the connection it runs on.
    m_table.reset();
    m_database.reset();
}

QString TFormGetTable::toolDatabaseName()
{
    return ToolDatabaseName(QStringLiteral("GetTable"));
}

TPickedTable TFormGetTable::Picked() const
{
    TPickedTable picked;
    picked.aliasMode = m_chooser->AliasMode();
    // A folder has no alias, so a caller's dataset must name the picker's own connection instead.
    // In alias mode it gets the chosen alias itself.
    picked.databaseName = picked.aliasMode ? m_chooser->AliasName() : toolDatabaseName();
    // An empty combo reports index -1, which gives an empty table name rather than stray text.
    picked.tableName = m_tables->currentIndex() >= 0 ? m_tables->currentText() : QString();
    return picked;
}
