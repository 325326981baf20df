/*
 * Dialog that exports the rows of an open query to a delimited text file. FormShow fills the field
 * list from the query, and the move buttons reorder it. BtnOkClick checks the separator, asks for
 * a path and hands it to ExportTo. ExportTo turns the checked fields, in list order, into field
 * indexes and calls ExportDelimitedFile with a progress callback that pumps events so a stop
 * request can arrive. m_exporting and m_cancel are the flags shared by ExportTo, that callback and
 * the stop-or-close button.
 */
#include "dbtools/textio/FExportText.h"

#include "dbtools/textio/DelimitedText.h"
#include "dbtools/textio/TextDialogParts.h"
#include "platform/classlib/Exceptions.h"
#include "platform/classlib/SaveFileName.h"
#include "platform/classlib/UiService.h"
#include "platform/dbengine/Query.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

// The query is not owned and may be null; FormShow and ExportTo both check it before use.
TFormExportText::TFormExportText(TQuery* query, QWidget* parent) : TFormNVXDialogVoid(parent), m_query(query)
{
    setObjectName(QStringLiteral("FormExportText"));
    setWindowTitle(QStringLiteral("Text File Export"));
    buildForm();
}

void TFormExportText::buildForm()
{
    m_editSep = new QLineEdit(QStringLiteral(";"), this);
    m_editSep->setObjectName(QStringLiteral("EditSep"));
    m_fields = new QListWidget(this);
    m_fields->setObjectName(QStringLiteral("CheckListFields"));
    auto* up = new QPushButton(QStringLiteral("Move Up"), this);
    up->setObjectName(QStringLiteral("BtnMoveUp"));
    connect(up, &QPushButton::clicked, this, [this] { BtnMoveUpClick(); });
    auto* down = new QPushButton(QStringLiteral("Move Down"), this);
    down->setObjectName(QStringLiteral("BtnMoveDn"));
    connect(down, &QPushButton::clicked, this, [this] { BtnMoveDnClick(); });
    m_quoted = new QCheckBox(QStringLiteral("Quote String Fields"), this);
    m_quoted->setObjectName(QStringLiteral("CBQuoted"));
    m_progress = new QProgressBar(this);
    m_progress->setObjectName(QStringLiteral("ProgressBar"));
    m_progress->setValue(0);
    m_btnOk = new QPushButton(QStringLiteral("&Export"), this);
    m_btnOk->setObjectName(QStringLiteral("BtnOk"));
    connect(m_btnOk, &QPushButton::clicked, this, [this] { BtnOkClick(); });
    // The button is handed m_exporting and m_cancel, the same flags ExportTo sets and its progress
    // callback reads.
    m_btnCancel = MakeStopOrCloseButton(this, QStringLiteral("&Close"), m_exporting, m_cancel);

    auto* sepRow = new QHBoxLayout;
    sepRow->addWidget(new QLabel(QStringLiteral("Separator (Tab=^T):"), this));
    sepRow->addWidget(m_editSep);
    sepRow->addStretch(1);
    auto* moveRow = new QHBoxLayout;
    moveRow->addWidget(up);
    moveRow->addWidget(down);
    moveRow->addStretch(1);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(m_progress, 1);
    bottom->addWidget(m_btnOk);
    bottom->addWidget(m_btnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(sepRow);
    layout->addWidget(new QLabel(QStringLiteral("Fields to Export"), this));
    layout->addWidget(m_fields, 1);
    layout->addLayout(moveRow);
    layout->addWidget(m_quoted);
    layout->addLayout(bottom);
    resize(360, 400);
}

void TFormExportText::showEvent(QShowEvent* event)
{
    // Runs on every show, so the list is rebuilt from the query's current fields each time; an
    // inactive or missing query gives an empty list.
    FormShow();
    TFormNVXDialogVoid::showEvent(event);
}

void TFormExportText::FormShow()
{
    FillCheckList(m_fields, m_query && m_query->Active() ? m_query->FieldNames() : QStringList(), true);
}

void TFormExportText::BtnMoveUpClick()
{
    MoveCheckItem(m_fields, -1);
}

void TFormExportText::BtnMoveDnClick()
{
    MoveCheckItem(m_fields, 1);
}

void TFormExportText::BtnOkClick()
{
    // Drops a click that arrives while processEvents runs inside an export.
    if (m_exporting)
        return;
    // Refused before a file is chosen: the file could not be read back.
    if (!IsUsableSeparator(SeparatorFromText(m_editSep->text()))) {
        ShowError(UnusableSeparatorMessage());
        m_editSep->setFocus();
        return;
    }
    TFileDialogOptions options;
    options.filter = TextFileFilter();
    options.initialDir = QDir::homePath();
    // An empty path means the save dialog was left without a choice.
    const QString path = ChooseSaveFile(options, ExportFileName).fileName;
    if (path.isEmpty())
        return;
    const TTextExportResult result = ExportTo(path);
    if (!result.ok)
        ShowError(result.error);
    else if (result.cancelled)
        ShowWarning(QStringLiteral("The export was cancelled; %1 was not written.").arg(path));
    else
        ShowInformation(QStringLiteral("%1 row(s) exported to %2.").arg(result.rows).arg(path));
}

TTextExportResult TFormExportText::ExportTo(const QString& path)
{
    TExportOptions options;
    options.separator = SeparatorFromText(m_editSep->text());
    options.quoteStrings = m_quoted->isChecked();
    // The query is checked only after the options are read; with no open select the result carries
    // ok false and this text, which BtnOkClick shows as an error.
    if (!m_query || !m_query->Active()) {
        TTextExportResult none;
        none.ok = false;
        none.error = QStringLiteral("There are no rows to export: the select is not open.");
        return none;
    }
    const QStringList names = ItemTexts(m_fields);
    const std::vector<bool> checked = CheckStates(m_fields);
    // Names that FindField no longer resolves are skipped, so such a field is simply left out of
    // the export.
    for (int i = 0; i < names.size(); ++i)
        if (checked[size_t(i)])
            if (TField* field = m_query->FindField(names[i]))
                options.fields.push_back(field->Index());
    m_exporting = true;
    m_cancel = false;
    TTextExportResult result;
    {
        TBusyCursorGuard busy(TBusyCursor::Hourglass);
        qint64 total = 0;
        try {
            // RecordCount may throw; the total then stays 0.
            total = m_query->RecordCount();
        } catch (const Exception&) {
        }
        // The maximum is kept between 1 and 2^30 so it fits an int and is never zero: a total of
        // 500 rows gives 0..500, and a failed count gives 0..1.
        m_progress->setRange(0, int(std::min<qint64>(std::max<qint64>(total, 1), 1 << 30)));
        m_progress->setValue(0);
        result = ExportDelimitedFile(*m_query, path, options, [this, total](qint64 rows) {
            // The value is held at or below the total (at least 1), so more rows than counted
            // never pass the end; returning false once m_cancel is set asks the export to stop.
            m_progress->setValue(int(std::min(rows, std::max<qint64>(total, 1))));
            QCoreApplication::processEvents();
            return !m_cancel;
        });
        // The bar is filled at the end whether the export finished, failed or was cancelled.
        m_progress->setValue(m_progress->maximum());
    }
    m_exporting = false;
    return result;
}
