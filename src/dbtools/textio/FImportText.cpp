/*
 * Dialog that imports one delimited text file into an open query. The left list holds the query's
 * fields, checked and ordered by the user; the right list holds the text columns found by parsing
 * the file's first record. BtnOkClick turns both into TImportOptions (field indexes in list order,
 * one check flag per column) and runs ImportDelimitedFile. Its progress callback pumps events so
 * the stop button can set m_cancel. The outcome is shown by severity, and the dialog then closes.
 */
#include "dbtools/textio/FImportText.h"

#include "platform/classlib/Hint.h"

#include "dbtools/textio/DelimitedText.h"
#include "dbtools/textio/ImpExpQuery.h"
#include "dbtools/textio/TextDialogParts.h"
#include "platform/classlib/UiService.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

// The file name is fixed for the dialog's life; the query is not owned and may be null.
TFormImportText::TFormImportText(const QString& fileName, TImpExpQuery* query, QWidget* parent)
    : TFormNVXDialogVoid(parent), m_fileName(fileName), m_query(query)
{
    setObjectName(QStringLiteral("FormImportText"));
    setWindowTitle(QStringLiteral("Import Text File"));
    buildForm();
}

void TFormImportText::buildForm()
{
    auto button = [this](const char* name, const QString& caption, void (TFormImportText::*run)()) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(QString::fromLatin1(name));
        connect(b, &QPushButton::clicked, this, [this, run] { (this->*run)(); });
        return b;
    };
    m_fields = new QListWidget(this);
    m_fields->setObjectName(QStringLiteral("CheckListFields"));
    m_columns = new QListWidget(this);
    m_columns->setObjectName(QStringLiteral("CheckListTextF"));
    m_editSep = new QLineEdit(QStringLiteral(";"), this);
    m_editSep->setObjectName(QStringLiteral("EditSep"));
    m_btnParse = button("BtnParse", QStringLiteral("Parse First Record"), &TFormImportText::BtnParseClick);
    ApplyHint(m_btnParse, QStringLiteral("|Utilizzando il separatore impostato esegue la scomposizione della prima "
                                         "riga di testo per individuare i campi"));
    m_skipFirst = new QCheckBox(QStringLiteral("Skip First Record (Column Titles)"), this);
    m_skipFirst->setObjectName(QStringLiteral("CBSkipFirst"));
    m_progress = new QProgressBar(this);
    m_progress->setObjectName(QStringLiteral("ProgressBar"));
    m_progress->setValue(0);
    m_btnOk = button("BtnOk", QStringLiteral("&Ok"), &TFormImportText::BtnOkClick);
    // The button is handed m_importing and m_cancel, the flags BtnOkClick sets and its progress
    // callback reads.
    m_btnCancel = MakeStopOrCloseButton(this, QStringLiteral("&Cancel"), m_importing, m_cancel);

    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("Fields to fill with text data"), this), 0, 0);
    grid->addWidget(new QLabel(QStringLiteral("Fields to import from text file"), this), 0, 1);
    grid->addWidget(m_fields, 1, 0);
    grid->addWidget(m_columns, 1, 1);
    auto* fieldButtons = new QHBoxLayout;
    fieldButtons->addWidget(button("BtnMoveUp", QStringLiteral("Up"), &TFormImportText::BtnMoveUpClick));
    fieldButtons->addWidget(button("BtnMoveDn", QStringLiteral("Dn"), &TFormImportText::BtnMoveDnClick));
    fieldButtons->addWidget(button("BtnAll", QStringLiteral("All"), &TFormImportText::BtnAllClick));
    fieldButtons->addWidget(button("BtnNone", QStringLiteral("None"), &TFormImportText::BtnNoneClick));
    grid->addLayout(fieldButtons, 2, 0);
    auto* columnButtons = new QHBoxLayout;
    columnButtons->addWidget(button("BtnSel", QStringLiteral("All"), &TFormImportText::BtnSelClick));
    columnButtons->addWidget(button("BtnDesel", QStringLiteral("None"), &TFormImportText::BtnDeselClick));
    grid->addLayout(columnButtons, 2, 1);
    auto* sepRow = new QHBoxLayout;
    sepRow->addWidget(new QLabel(QStringLiteral("Fields Separator (Tab=^T):"), this));
    sepRow->addWidget(m_editSep);
    sepRow->addWidget(m_btnParse);
    sepRow->addStretch(1);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(m_progress, 1);
    bottom->addWidget(m_btnOk);
    bottom->addWidget(m_btnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid, 1);
    layout->addLayout(sepRow);
    layout->addWidget(m_skipFirst);
    layout->addLayout(bottom);
    resize(520, 400);
}

void TFormImportText::showEvent(QShowEvent* event)
{
    // Only the first show fills the lists, so showing the dialog again keeps the user's order and
    // checks; FormShow sets m_shown itself.
    if (!m_shown)
        FormShow();
    TFormNVXDialogVoid::showEvent(event);
}

void TFormImportText::FormShow()
{
    m_shown = true;
    FillCheckList(m_fields, m_query && m_query->Active() ? m_query->FieldNames() : QStringList(), true);
    bool hasLines = false;
    // The record's values are not used here: the call only learns whether the file holds any line,
    // read with the separator in the box at that moment.
    FirstDelimitedRecord(m_fileName, SeparatorFromText(m_editSep->text()), &hasLines);
    // With no lines in the file there is nothing to parse or import, so both buttons stay
    // disabled.
    m_btnParse->setEnabled(hasLines);
    m_btnOk->setEnabled(hasLines);
}

bool TFormImportText::separatorUsable()
{
    // Shared by Parse and Ok, so neither reads the file with a separator that IsUsableSeparator
    // refuses.
    if (IsUsableSeparator(SeparatorFromText(m_editSep->text())))
        return true;
    ShowError(UnusableSeparatorMessage());
    m_editSep->setFocus();
    return false;
}

void TFormImportText::BtnParseClick()
{
    if (!separatorUsable())
        return;
    qint64 unclosedQuoteLine = 0;
    // Each parse replaces the column list with the values of the first record, read over at most
    // kFirstRecordLineLimit lines.
    FillCheckList(m_columns,
                  FirstDelimitedRecord(m_fileName, SeparatorFromText(m_editSep->text()), nullptr, &unclosedQuoteLine),
                  false);
    if (unclosedQuoteLine > 0)
        ShowError(QStringLiteral("Line %1 of the file opens a quoted value that is not closed (at most %2 lines "
                                 "were read): the columns before it are listed.")
                      .arg(unclosedQuoteLine)
                      .arg(kFirstRecordLineLimit));
}

void TFormImportText::BtnAllClick()
{
    SetAllChecked(m_fields, true);
}

void TFormImportText::BtnNoneClick()
{
    SetAllChecked(m_fields, false);
}

void TFormImportText::BtnMoveUpClick()
{
    MoveCheckItem(m_fields, -1);
}

void TFormImportText::BtnMoveDnClick()
{
    MoveCheckItem(m_fields, 1);
}

void TFormImportText::BtnSelClick()
{
    SetAllChecked(m_columns, true);
}

void TFormImportText::BtnDeselClick()
{
    SetAllChecked(m_columns, false);
}

void TFormImportText::BtnOkClick()
{
    // A click during the import, delivered by processEvents in the callback, is dropped by the
    // m_importing test.
    if (!m_query || m_importing || !separatorUsable())
        return;
    TImportOptions options;
    options.separator = SeparatorFromText(m_editSep->text());
    options.skipFirst = m_skipFirst->isChecked();
    const QStringList names = ItemTexts(m_fields);
    const std::vector<bool> checked = CheckStates(m_fields);
    for (int i = 0; i < names.size(); ++i)
        if (checked[size_t(i)])
            if (TField* field = m_query->FindField(names[i]))
                options.fields.push_back(field->Index());
    // One flag per listed column, in the order the parse produced them.
    options.columns = CheckStates(m_columns);

    m_importing = true;
    m_cancel = false;
    // Ok stays disabled for the whole import and is enabled again afterwards.
    m_btnOk->setEnabled(false);
    m_progress->setRange(0, 1000);
    m_progress->setValue(0);
    {
        TBusyCursorGuard busy(TBusyCursor::Hourglass);
        m_result = ImportDelimitedFile(*m_query, m_fileName, options, [this](qint64 done, qint64 total) {
            // The bar counts per mille in 64-bit arithmetic before narrowing: 250 done of 1000
            // gives 250, and a total of 0 shows the bar full.
            m_progress->setValue(total > 0 ? int(done * 1000 / total) : 1000);
            QCoreApplication::processEvents();
            return !m_cancel;
        });
    }
    m_importing = false;
    m_btnOk->setEnabled(true);
    const QString text = ImportResultText(m_result);
    // A failure is shown as an error, rejected lines or a cancelled run as a warning, and a clean
    // run as information.
    if (!m_result.ok)
        ShowError(text);
    else if (!m_result.badLines.empty() || m_result.cancelled)
        ShowWarning(text);
    else
        ShowInformation(text);
    // The dialog closes whatever the outcome; m_result keeps it.
    accept();
}
