/*
 * Shows rows of a table as an HTML preview and lets the user save them or open them in the
 * desktop's browser. A producer reads the rows from the form's memo table and writes them as an
 * HTML table. The Show Grid and Width controls only change the producer's settings, so they take
 * effect at the next Refresh, Save or Browser. Refresh writes a preview file limited to
 * kPreviewRows rows and shows it. Save and Browser go through the same writeTable but pass -1 as
 * the row limit. The preview file is removed when the window closes, ends or is destroyed; the
 * browser's copy is left in place.
 */
#include "reports/FHtmlExp.h"

#include "components/pattern/PatPanel.h"
#include "core/Stringhl.h"
#include "core/Util.h"
#include "core/viewer/HtmlView.h"
#include "datasets/DlgParts.h"
#include "datasets/memotab/MemoTab.h"
#include "platform/classlib/Exceptions.h"
#include "platform/classlib/SaveFileName.h"
#include "platform/classlib/UiService.h"
#include "reports/HandOffFolder.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QSaveFile>
#include <QSlider>
#include <QToolButton>
#include <QVBoxLayout>

// Pairs of description and pattern list, separated by "|", for the save dialog; the order of the
// pairs gives the filter index that BtnSaveClick stores back.
const QString TFormHtmlExporter::SaveFilter = QStringLiteral("HTML Files (*.htm)|*.HTM;*.HTML|All Files (*.*)|*.*");

namespace {

// A name without an extension, or ending in a bare ".", gets ".HTM".
QString withHtmlExtension(const QString& fileName)
{
    // Only the last path part is tested, so "C:/my.dir/report" still becomes
    // "C:/my.dir/report.HTM", while "data.html" is kept as it is.
    const QString name = QFileInfo(fileName).fileName();
    if (name.endsWith(QLatin1Char('.')) || !name.contains(QLatin1Char('.')))
        return fileName + QStringLiteral(".HTM");
    return fileName;
}

} // namespace

TFormHtmlExporter::TFormHtmlExporter(QWidget* parent) : TFormNVXDialogVoid(parent)
{
    setObjectName(QStringLiteral("FormHtmlExporter"));
    setWindowTitle(tr("HTML Preview"));
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);
    SetSizeable(true);
    resize(640, 480);
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(11);
    setFont(font);

    auto* outer = new QVBoxLayout(this);
    m_panelTop = AddPatternPanel(outer, QStringLiteral("PanelTop"));
    m_panelTop->setFixedHeight(37);
    auto* tools = new QHBoxLayout(m_panelTop);
    tools->setContentsMargins(4, 2, 4, 2);
    m_btnRefresh = MakeFlatButton(m_panelTop, QStringLiteral("BtnRefresh"), tr("Refresh"), tr("|Refresh"));
    m_cbShowGrid = new QCheckBox(tr("Show Grid"), m_panelTop);
    m_cbShowGrid->setObjectName(QStringLiteral("CBShowGrid"));
    m_cbShowGrid->setChecked(true);
    m_label1 = new QLabel(tr("Width"), m_panelTop);
    m_label1->setObjectName(QStringLiteral("Label1"));
    m_trackBarWidth = new QSlider(Qt::Horizontal, m_panelTop);
    m_trackBarWidth->setObjectName(QStringLiteral("TrackBarWidth"));
    // From 50 to 1000 percent in steps of 50, starting at 100 to match the label beside it.
    m_trackBarWidth->setRange(50, 1000);
    m_trackBarWidth->setPageStep(50);
    m_trackBarWidth->setTickInterval(50);
    m_trackBarWidth->setTickPosition(QSlider::TicksBelow);
    m_trackBarWidth->setValue(100);
    m_labelWidth = new QLabel(QStringLiteral("100 %"), m_panelTop);
    m_labelWidth->setObjectName(QStringLiteral("LabelWidth"));
    m_btnSave = MakeFlatButton(m_panelTop, QStringLiteral("BtnSave"), tr("Save"), tr("|Save the document"));
    m_btnExplorer = MakeFlatButton(m_panelTop, QStringLiteral("BtnExplorer"), tr("Browser"),
                                   tr("|Open document with default browser"));
    m_btnClose = MakeFlatButton(m_panelTop, QStringLiteral("BtnClose"), tr("Close"), tr("|Close the Module"));
    for (QWidget* w : std::initializer_list<QWidget*>{m_btnRefresh, m_cbShowGrid, m_label1, m_trackBarWidth,
                                                      m_labelWidth, m_btnSave, m_btnExplorer})
        tools->addWidget(w);
    tools->addStretch();
    tools->addWidget(m_btnClose);

    // The panel is created without a parent; adding it to the outer layout places it in this
    // dialog.
    m_panelClient = new TPatternPanel(nullptr);
    m_panelClient->SetName(QStringLiteral("PanelClient"));
    m_panelClient->SetCaption(QString());
    outer->addWidget(m_panelClient, 1);
    auto* client = new QVBoxLayout(m_panelClient);
    client->setContentsMargins(4, 4, 4, 4);
    m_webBrowser = new TViewerBrowser(m_panelClient);
    m_webBrowser->setObjectName(QStringLiteral("WebBrowser"));
    SetDialogHint(m_webBrowser, tr("|Visualizza l'anteprima del documento HTML con i primi 20 Record"));
    client->addWidget(m_webBrowser);

    // Both are owned by m_owner, so they live exactly as long as the form.
    m_memoTable = new TMemoTable(&m_owner);
    m_memoTable->SetName(QStringLiteral("MemoTable"));
    m_shContent = new TStringHolder(&m_owner);
    m_shContent->SetName(QStringLiteral("SHContent"));
    // The producer always reads the memo table. According to the export dialog's declaration, its
    // PrepareHtmlExporter points that table at the checked fields.
    m_producer.DataSet = m_memoTable;
    m_producer.RowAlign = QStringLiteral("left");
    m_producer.Border = 1;
    m_producer.CellSpacing = 1;
    m_producer.CellPadding = 1;
    m_producer.MaxRows = kPreviewRows;

    // The preview lives in a private folder of its own, never in a shared
    // temporary folder where another user could read or replace it.
    try {
        TempFileName = NewHandOffPath(QStringLiteral("~VrlTemp.Htm"));
    } catch (const Exception&) {
        // When no private hand-off folder can be made, the preview falls back to the plain
        // temporary folder.
        TempFileName = JoinPath(GetTempFolder(), QStringLiteral("~VrlTemp.Htm"));
    }
    OpenWithShell = [](const QString& path) {
        // The shell's result counts as success only when it is above 32.
        return ShellOpen(nullptr, path, QStringLiteral("open"), QString()) > 32;
    };

    // Refresh, Save and Browser can throw; guarded shows the message of an Exception instead of
    // letting it leave the slot.
    connect(m_btnRefresh, &QToolButton::clicked, this, [this] { guarded(&TFormHtmlExporter::BtnRefreshClick); });
    connect(m_cbShowGrid, &QCheckBox::toggled, this, [this] { CBShowGridClick(); });
    connect(m_trackBarWidth, &QSlider::valueChanged, this, [this] { TrackBarWidthChange(); });
    connect(m_btnSave, &QToolButton::clicked, this, [this] { guarded(&TFormHtmlExporter::BtnSaveClick); });
    connect(m_btnExplorer, &QToolButton::clicked, this, [this] { guarded(&TFormHtmlExporter::BtnExplorerClick); });
    connect(m_btnClose, &QToolButton::clicked, this, [this] { BtnCloseClick(); });
}

TFormHtmlExporter::~TFormHtmlExporter() { FormClose(); }

void TFormHtmlExporter::SetPatternHolder(TPatternHolder* holder)
{
    m_panelTop->SetPatternHolder(holder);
    m_panelClient->SetPatternHolder(holder);
}

void TFormHtmlExporter::guarded(void (TFormHtmlExporter::*handler)())
{
    try {
        (this->*handler)();
    } catch (const Exception& e) {
        ShowError(e.message());
    }
}

// Always starts from the first record. Whether the write succeeds or throws, the row limit is put
// back to the preview value, so a full save never changes a later Refresh.
void TFormHtmlExporter::writeTable(const QString& path, int maxRows)
{
    m_memoTable->First();
    m_producer.MaxRows = maxRows;
    // QSaveFile replaces the target only on commit, so a failed write leaves any earlier file
    // untouched.
    QSaveFile file(path);
    try {
        if (!file.open(QIODevice::WriteOnly))
            throw EWriteError(tr("Cannot write the file \"%1\": %2")
                                  .arg(QDir::toNativeSeparators(path), file.errorString()));
        m_producer.WriteContent(file);
        if (!file.commit())
            throw EWriteError(tr("Cannot write the file \"%1\": %2")
                                  .arg(QDir::toNativeSeparators(path), file.errorString()));
    } catch (...) {
        m_producer.MaxRows = kPreviewRows;
        throw;
    }
    m_producer.MaxRows = kPreviewRows;
}

void TFormHtmlExporter::BtnRefreshClick()
{
    // Content() reads the table into SHContent first. writeTable rewinds again, so the file also
    // starts at the first record.
    m_memoTable->First();
    m_producer.MaxRows = kPreviewRows;
    m_shContent->Strings()->SetText(m_producer.Content());
    writeTable(TempFileName, kPreviewRows);
    m_webBrowser->Navigate(TempFileName);
}

// Setting -1 instead of 1 is what hides the grid lines; nothing is redrawn until the next Refresh.
void TFormHtmlExporter::CBShowGridClick() { m_producer.Border = m_cbShowGrid->isChecked() ? 1 : -1; }

void TFormHtmlExporter::TrackBarWidthChange()
{
    // For example, a slider at 150 sets WidthPercent to 150 and the label to "150 %".
    m_producer.WidthPercent = m_trackBarWidth->value();
    m_labelWidth->setText(QStringLiteral("%1 %").arg(m_trackBarWidth->value()));
}

void TFormHtmlExporter::BtnSaveClick()
{
    TFileDialogOptions own;
    // The caller's dialog options are used when set, so the chosen folder and filter carry over to
    // later saves; otherwise a local set that is dropped afterwards.
    TFileDialogOptions& dialog = FileDialog != nullptr ? *FileDialog : own;
    dialog.filter = SaveFilter;
    const TSaveChoice chosen =
        ChooseSaveFile(dialog, [](const QString& name, int) { return withHtmlExtension(name); });
    // An empty choice means the user cancelled, and nothing is written.
    if (!chosen)
        return;
    dialog.filterIndex = chosen.filterIndex;
    // Lets the closed file dialog repaint away before the possibly long write.
    QApplication::processEvents();
    writeTable(chosen.fileName, -1);
}

void TFormHtmlExporter::BtnExplorerClick()
{
    // A file of its own that outlives this window: the browser reads it
    // after the hand-off has returned.
    m_browserFileName = NewHandOffPath(QFileInfo(TempFileName).fileName());
    writeTable(m_browserFileName, -1);
    // No opener set, or a failed open, is shown as an error; the written file stays.
    if (!OpenWithShell || !OpenWithShell(m_browserFileName))
        ShowError(tr("No web browser could open \"%1\".").arg(QDir::toNativeSeparators(m_browserFileName)));
}

void TFormHtmlExporter::BtnCloseClick() { close(); }

void TFormHtmlExporter::closeEvent(QCloseEvent* event)
{
    // Closing, ending through done() and destruction all run FormClose. Repeated calls are
    // harmless, since it checks that the file exists first.
    FormClose();
    TFormNVXDialogVoid::closeEvent(event);
}

void TFormHtmlExporter::done(int result)
{
    FormClose();
    TFormNVXDialogVoid::done(result);
}

void TFormHtmlExporter::FormClose()
{
    if (!TempFileName.isEmpty() && QFile::exists(TempFileName))
        QFile::remove(TempFileName); // a failure is of no consequence
}
