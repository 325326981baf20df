// Every save path of the programs, each through its own command: a name
// typed without extension whose final name (the extension added after the
// dialog) is a file already there. The replace question names that file,
// and No leaves it byte for byte (the dialog comes back; cancelled here).

#include "MainWindowFixture.h"
#include "ReportsTestSupport.h"

#include "analysis/graph/ChartCommands.h"
#include "datasets/FSQLWizard.h"
#include "dbtools/FConsoleSQL.h"
#include "dbtools/explorer/DBTreeView.h"
#include "dbtools/explorer/FDBAnalizer.h"
#include "dbtools/textio/FExportText.h"
#include "platform/chart/DBChart.h"
#include "reports/FExport.h"
#include "reports/FHtmlExp.h"
#include "reports/FPreview.h"

#include <QDir>
#include <QFile>
#include <QPushButton>
#include <functional>

namespace {

struct SavePath {
    const char* name;
    const char* typed;
    int filter;
    const char* written; // the final name
    std::function<void()> save;
};

class SavePathsTest : public MainWindowTest {};

} // namespace

TEST_F(SavePathsTest, EveryPathAsksAboutTheNameItWouldWrite)
{
    // The report preview row needs a prepared two-page report; its lambda captures it by
    // reference, so it must stay alive through the loop below.
    reportstest::PagedReport paged(2, QStringLiteral("Sales"));
    paged.prepare();
    // Each lambda builds its own form on the stack, so no state carries from one row into the
    // next.
    const SavePath paths[] = {
        {"SQL console", "script", 1, "script.SQL",
         [] {
             TFormConsoleSQL console;
             console.SetScriptText(QStringLiteral("select 1"));
             console.BtnSaveSQLClick();
         }},
        {"SQL wizard", "query", 2, "query.TXT",
         [] {
             TFormSQLWizard wizard;
             wizard.BtnSaveSQL()->click();
         }},
        {"text export", "plain", 2, "plain.CSV",
         [] {
             TFormExportText exporter(nullptr);
             exporter.BtnOkClick();
         }},
        {"grid export", "grid", 2, "grid.CSV",
         [] {
             TFormExportPrint form;
             form.ExportText();
         }},
        {"HTML export", "page", 1, "page.HTM",
         [] {
             TFormHtmlExporter form;
             form.BtnSaveClick();
         }},
        {"chart", "graph", 3, "graph.EMF",
         [] {
             TDBChart chart;
             chartcmd::SaveChartWithDialog(chart);
         }},
        {"report preview", "report", 1, "report.QVR",
         [&paged] {
             TFormReportPreview preview;
             preview.ShowReport(paged.report);
             preview.BtnSaveClick();
         }},
        {"relation tree", "tree", 1, "tree.DAT",
         [] {
             TDBTreeView tree;
             TFormDBAnalizer form(&tree, false);
             form.BtnSaveTreeClick();
         }},
        {"File > Save As", "project", 1, "project.QVB",
         [this] {
             TFormNorvexMain& main = start();
             main.ItemMainNewClick();
             EXPECT_FALSE(main.ItemMainSaveAsClick());
         }},
    };
    for (const SavePath& p : paths) {
        SCOPED_TRACE(p.name);
        // A fresh temporary folder per row lets the file-list check below see only the file made
        // here.
        QTemporaryDir folder;
        ASSERT_TRUE(folder.isValid());
        const QString written = folder.filePath(QString::fromLatin1(p.written));
        // The content ends in CR LF, so any rewrite or line-ending change of the kept file shows
        // in the byte comparison.
        const QByteArray before("kept as it was\r\n");
        {
            QFile f(written);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(before);
        }
        // Answers are consumed in order: the typed name with its filter for the first dialog, No
        // for the replace question, whose text must name the native-separated final path, then
        // Cancel when the dialog returns; the override routes the program's dialogs to rowUi while
        // it is in scope.
        ScriptedUiService rowUi;
        TUiServiceOverride use(rowUi);
        rowUi.answerSave(folder.filePath(QString::fromLatin1(p.typed)), p.filter)
            .answerConfirm(TConfirmResult::No,
                           QStringLiteral("The file %1 already exists.").arg(QDir::toNativeSeparators(written)))
            .cancelSave();
        p.save();
        // No pending answers means the question was asked and the dialog did reopen, since each
        // queued answer was used up.
        EXPECT_EQ(rowUi.pendingAnswers(), 0);
        QFile kept(written);
        ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
        EXPECT_EQ(kept.readAll(), before);
        // Only the pre-made file remains, so nothing was written under the typed name or any other
        // name.
        EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files), QStringList{QString::fromLatin1(p.written)});
        // The dialog came back at the final name, for another one.
        EXPECT_EQ(rowUi.questions().size(), 3u);
        // The guard keeps the index from running past a shorter list; the third question is the
        // reopened save dialog, after the first dialog and the confirmation.
        if (rowUi.questions().size() >= 3)
            EXPECT_EQ(rowUi.questions()[2].fileOptions.fileName, written);
    }
}
