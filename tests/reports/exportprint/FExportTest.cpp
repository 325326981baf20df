// The export and print dialog on a grid: its field list and filters, the
// main window's way of running it, and each export target through it.
#include "ExportPrintTestSupport.h"
#include "components/trees/ListView.h"
#include "datasets/DBGrids.h"
#include "components/pattern/PatPanel.h"
#include "core/childwin/MainServices.h"
#include "platform/classlib/ScriptedUiService.h"
#include "support/NullMainServices.h"
#include "platform/dbengine/DataSource.h"
#include "platform/dbengine/Database.h"
#include "platform/dbengine/Session.h"
#include "platform/dbengine/Table.h"
#include "reports/DBRecPnt.h"
#include "reports/ExcelExp.h"
#include "reports/FDefRep.h"
#include "reports/FExport.h"
#include "reports/FHtmlExp.h"
#include "components/controls/ImgCbBox.h"

#include <QApplication>
#include <QBuffer>
#include <QCheckBox>
#include <QClipboard>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using namespace exportprinttest;

namespace {

// Each test gets a grid over a two-row memory table, all owned by owner, and a scripted UI
// service. The dialogs' messages, confirmations, save and font dialogs are recorded in ui and
// answered from ui.
struct ExportPrintTest : ::testing::Test {
    ScriptedUiService ui;
    // use is declared after ui, so it is destroyed before the service it was given.
    TUiServiceOverride use{ui};
    TComponent owner;
    TMemoTable* table = new TMemoTable(&owner);
    TDataSource* source = new TDataSource(&owner);
    TDBGrid* grid = new TDBGrid(&owner);
    QTemporaryDir dir;

    void SetUp() override
    {
        // The second row's quote in O'Hara and its null PHONE are what the text tests check for
        // quoting and for empty values.
        define(*table, {{"ZIP", ftString, 5}, {"CITY", ftString, 20}, {"NAME", ftString, 30}, {"PHONE", ftInteger}});
        addRows(*table, {{Variant(QStringLiteral("10100")), Variant(QStringLiteral("Turin")),
                          Variant(QStringLiteral("Bolt, Inc.")), Variant(555)},
                         {Variant(QStringLiteral("00100")), Variant(QStringLiteral("Rome")),
                          Variant(QStringLiteral("O'Hara")), Variant::Null()}});
        source->SetDataSet(table);
        grid->SetDataSource(source);
    }

    // The caption goes into the filter name edit. When the dialog shows, a saved filter of that
    // name is applied.
    std::unique_ptr<TFormExportPrint> dialog(const QString& caption = QString())
    {
        auto form = std::make_unique<TFormExportPrint>();
        form->Grid = grid;
        form->EditName()->setText(caption);
        return form;
    }

    // Each field becomes "1" or "0" for checked, followed by its name, in the dialog's list order,
    // for example "1NAME".
    QStringList fieldState(const TFormExportPrint& form) const
    {
        QStringList out;
        for (const TExportFieldEntry& e : form.FieldEntries())
            out << (e.checked ? "1" : "0") + e.fieldName;
        return out;
    }

    // Only plain messages are kept. Confirmations, save dialogs and font dialogs that ui also
    // recorded are left out.
    QStringList messageTexts() const
    {
        QStringList out;
        for (const auto& q : ui.questions())
            if (q.kind == ScriptedUiService::Kind::Message)
                out << q.text;
        return out;
    }

    // Runs `step` on the modal dialog once it shows.
    static void onModal(std::function<void(TFormExportPrint&)> step)
    {
        // A zero-delay timer fires once the event loop runs, which here is inside the modal dialog
        // that RunExportPrintDialog opens. If the ASSERT fails, it returns only from this lambda.
        QTimer::singleShot(0, [step] {
            auto* form = qobject_cast<TFormExportPrint*>(QApplication::activeModalWidget());
            ASSERT_NE(form, nullptr);
            step(*form);
        });
    }
};

} // namespace

TEST_F(ExportPrintTest, ShowingListsTheColumnsAndAppliesTheFilterNamedByTheCaption)
{
    QBuffer stream;
    stream.open(QIODevice::ReadWrite);
    {
        auto first = dialog("Clients");
        first->FormShow();
        EXPECT_EQ(fieldState(*first), (QStringList{"1ZIP", "1CITY", "1NAME", "1PHONE"}));
        // Listed fields take the listed order and states. PHONE, which is not listed, ends up last
        // and unchecked, as the second dialog shows.
        first->SetFieldEntries(ApplyFieldList("1NAME;0CITY;1ZIP;", first->FieldEntries(), first->FieldEntries()));
        first->EditSep()->setText(";");
        first->UpDownVOff()->setValue(20);
        first->RBPrnCenter()->setChecked(true);
        first->BtnSaveClick();
        EXPECT_TRUE(first->FiltersModified());
        // The first dialog is destroyed after writing, so the second one starts only from the
        // stream.
        first->SaveFilters(stream);
    }
    // The caption's case differs from the saved name "Clients", yet the saved filter is still
    // found and its name is restored as saved.
    auto second = dialog("CLIENTS");
    second->LoadFilters(stream);
    second->FormShow();
    EXPECT_EQ(second->ListViewExports()->Selected()->Caption(), "Clients");
    EXPECT_EQ(second->EditName()->text(), "Clients");
    EXPECT_EQ(fieldState(*second), (QStringList{"1NAME", "0CITY", "1ZIP", "0PHONE"}));
    EXPECT_EQ(second->EditSep()->text(), ";");
    EXPECT_EQ(second->UpDownVOff()->value(), 20);
    EXPECT_TRUE(second->RBPrnCenter()->isChecked());
    EXPECT_FALSE(second->FiltersModified());
    EXPECT_EQ(second->CBExportMode()->ItemIndex(), 0);
    // The export mode list has nine entries, and it starts on the first one.
    EXPECT_EQ(second->CBExportMode()->Items()->Count(), 9);
}

// A saved filter is applied by Enter as by a double click, and Enter in the
// list closes nothing.
TEST_F(ExportPrintTest, EnterOnASavedFilterAppliesIt)
{
    auto form = dialog("Clients");
    form->show();
    form->SetFieldEntries(ApplyFieldList("1NAME;0CITY;0ZIP;0PHONE;", form->FieldEntries(), form->FieldEntries()));
    form->EditSep()->setText(";");
    form->BtnSaveClick();
    // Checking all fields and changing the separator and the name make it visible that Enter on
    // the selected filter restores each of them.
    form->BtnAllClick();
    form->EditSep()->setText(",");
    form->EditName()->setText("Other");
    TListView* list = form->ListViewExports();
    list->SetSelected(list->Item(0));
    list->setFocus();
    QTest::keyClick(list, Qt::Key_Return);
    EXPECT_EQ(form->EditName()->text(), "Clients");
    EXPECT_EQ(fieldState(*form), (QStringList{"1NAME", "0CITY", "0ZIP", "0PHONE"}));
    EXPECT_EQ(form->EditSep()->text(), ";");
    EXPECT_TRUE(form->isVisible());
}

TEST_F(ExportPrintTest, FieldButtonsCheckAndMoveTheSelectedField)
{
    auto form = dialog();
    form->FormShow();
    form->BtnClearClick();
    EXPECT_EQ(fieldState(*form), (QStringList{"0ZIP", "0CITY", "0NAME", "0PHONE"}));
    form->CheckListFields()->item(2)->setCheckState(Qt::Checked);
    form->CheckListFields()->setCurrentRow(2);
    // The first two clicks move NAME from row 2 to row 0 and keep it current, and the third finds
    // it already first.
    form->BtnMoveUpClick();
    form->BtnMoveUpClick();
    form->BtnMoveUpClick(); // already first: nothing
    EXPECT_EQ(fieldState(*form), (QStringList{"1NAME", "0ZIP", "0CITY", "0PHONE"}));
    EXPECT_EQ(form->CheckListFields()->currentRow(), 0);
    form->CheckListFields()->setCurrentRow(3);
    // Row 3 is the last of the four fields, so moving down does nothing.
    form->BtnMoveDnClick(); // already last
    EXPECT_EQ(form->CheckListFields()->currentRow(), 3);
    form->BtnAllClick();
    EXPECT_EQ(form->CheckedColumns().size(), 4u);
}

TEST_F(ExportPrintTest, GridOnlyHidesTheFilterPartsAndOffersClose)
{
    auto form = dialog();
    form->GridOnly = true;
    form->show();
    // With GridOnly set, the filter tree, the filter name and its label, Save and OK are hidden.
    // Cancel turns into Close, and the field list is 193 pixels high.
    for (QWidget* w : std::initializer_list<QWidget*>{form->PatternPanTree(), form->LabelNameFilt(), form->EditName(),
                                                      form->BtnSave(), form->BtnOk()})
        EXPECT_TRUE(w->isHidden()) << w->objectName().toStdString();
    EXPECT_EQ(form->BtnCancel()->text(), "&Close");
    EXPECT_EQ(form->CheckListFields()->height(), 193);
    form->close();
}

TEST_F(ExportPrintTest, PatternPanelsTakeTheMainWindowsPattern)
{
    struct PatternMain : NullMainServices {
        TPatternHolder holder;
        // The holder is returned through a const method, hence the const_cast.
        TPatternHolder* ChildPatternHolder() const override { return const_cast<TPatternHolder*>(&holder); }
    } main;
    // The main services in use are kept so they can be put back once the test is done.
    IMainServices* previous = MainServices();
    setMainServices(&main);
    auto form = dialog();
    form->show();
    for (const char* name : {"PatternPanTree", "PatternPanel"}) {
        QWidget* found = form->findChild<QWidget*>(QString::fromLatin1(name));
        ASSERT_NE(found, nullptr) << name;
        auto* panel = dynamic_cast<TPatternPanel*>(found);
        ASSERT_NE(panel, nullptr) << name << " is a " << found->metaObject()->className();
        // Both pattern panels are given the holder that the main services return.
        EXPECT_EQ(panel->PatternHolder(), &main.holder) << name;
    }
    form->close();
    setMainServices(previous);
}

TEST_F(ExportPrintTest, CancelLeavesTheStoredFiltersUntouchedAndOkRewritesThem)
{
    QBuffer stream;
    stream.open(QIODevice::ReadWrite);
    // "untouched" is not a filter list. The dialog reports this once, and since it is then
    // cancelled, the stream keeps these bytes.
    stream.write("untouched");
    const QByteArray before = stream.data();
    // A damaged list is said so; Cancel after saving and deleting keeps the stream.
    onModal([](TFormExportPrint& form) {
        form.BtnSaveClick();
        form.BtnCancelClick();
    });
    EXPECT_FALSE(RunExportPrintDialog(grid, &stream, "Clients"));
    EXPECT_EQ(stream.data(), before);
    ASSERT_EQ(messageTexts().size(), 1);
    EXPECT_TRUE(messageTexts()[0].contains("could not be read"));

    QBuffer good;
    good.open(QIODevice::ReadWrite);
    onModal([](TFormExportPrint& form) {
        form.BtnSaveClick();
        form.BtnOk()->click();
    });
    EXPECT_TRUE(RunExportPrintDialog(grid, &good, "Clients"));
    // A filter list written on OK starts with "TPF0".
    EXPECT_TRUE(good.data().startsWith("TPF0"));
    // The close box keeps the changes (only Cancel and Esc discard them).
    onModal([](TFormExportPrint& form) {
        form.EditName()->setText("Second");
        form.BtnSaveClick();
        form.close();
    });
    // Closing the dialog with the close box still rewrites the stream and returns true.
    EXPECT_TRUE(RunExportPrintDialog(grid, &good, "Clients"));
    onModal([](TFormExportPrint& form) {
        EXPECT_EQ(form.ListViewExports()->ItemCount(), 2);
        // The second filter is deleted, and the first is saved again in place. Esc then ends the
        // dialog with false, so the stored list keeps its two entries, which the next run counts.
        delete form.ListViewExports()->Item(1);
        form.BtnSaveClick(); // "Clients" again, in place
        QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(&form, &esc);
    });
    EXPECT_FALSE(RunExportPrintDialog(grid, &good, "Clients"));

    // There is one Yes for each ListViewExportsDelete below. pendingAnswers being 0 at the end
    // proves that both were asked.
    ui.answerConfirm(TConfirmResult::Yes, "delete selected filter").answerConfirm(TConfirmResult::Yes);
    onModal([](TFormExportPrint& form) {
        ASSERT_EQ(form.ListViewExports()->ItemCount(), 2);
        form.ListViewExports()->SetSelected(form.ListViewExports()->Item(1));
        form.ListViewExportsDelete();
        form.ListViewExports()->SetSelected(form.ListViewExports()->Item(0));
        form.ListViewExportsDelete();
        form.accept();
    });
    EXPECT_TRUE(RunExportPrintDialog(grid, &good, "Clients"));
    TListView read;
    good.seek(0);
    LoadFilters(read, good);
    // Both deletions followed by accept leave an empty filter list in the stream.
    EXPECT_EQ(read.ItemCount(), 0);
    EXPECT_EQ(ui.pendingAnswers(), 0);

    // Without a stream the dialog changes nothing it could report.
    onModal([](TFormExportPrint& form) {
        // Without a stream the dialog opens as GridOnly.
        EXPECT_TRUE(form.GridOnly);
        form.BtnCancelClick();
    });
    EXPECT_FALSE(RunExportPrintDialog(grid, nullptr, "Clients"));
}

TEST_F(ExportPrintTest, TextExportUnderTheCsvFilterGetsItsExtension)
{
    auto form = dialog();
    form->FormShow();
    form->CBQuoted()->setChecked(true);
    // Filter 2 of the save dialog gives ".CSV" to a name without an extension. Quoting uses single
    // quotes and doubles a quote inside a value. A null PHONE comes out empty, and field names are
    // never quoted.
    ui.answerSave(dir.filePath("clients"), 2);
    form->BtnExportClick();
    EXPECT_EQ(readFile(dir.filePath("clients.CSV")),
              QByteArray("ZIP,CITY,NAME,PHONE\r\n'10100','Turin','Bolt, Inc.',555\r\n'00100','Rome','O''Hara',\r\n"));
    EXPECT_EQ(form->ProgressBar()->value(), 100);
    EXPECT_TRUE(messageTexts().isEmpty()) << messageTexts().join('\n').toStdString();

    // The same name again: the file named with its extension is asked about;
    // No brings the dialog back, and cancelling it writes nothing.
    const QByteArray first = readFile(dir.filePath("clients.CSV"));
    form->CBQuoted()->setChecked(false);
    ui.answerSave(dir.filePath("clients"), 2);
    // The overwrite question names the file with its extension in native separators. No brings the
    // save dialog back, and cancelling that dialog writes nothing.
    ui.answerConfirm(TConfirmResult::No, QStringLiteral("The file %1 already exists.")
                                             .arg(QDir::toNativeSeparators(dir.filePath("clients.CSV"))));
    ui.cancelSave();
    form->BtnExportClick();
    EXPECT_EQ(ui.pendingAnswers(), 0);
    EXPECT_EQ(readFile(dir.filePath("clients.CSV")), first);

    // Filter 1 gives ".TXT" even though the name ends in a dot. "^t" stands for the tab separator.
    // Without quoting, only O'Hara, which holds a quote, is still quoted.
    ui.answerSave(dir.filePath("tabbed."), 1);
    form->EditSep()->setText("^t");
    form->CBQuoted()->setChecked(false);
    form->BtnExportClick();
    EXPECT_EQ(readFile(dir.filePath("tabbed.TXT")),
              QByteArray("ZIP\tCITY\tNAME\tPHONE\r\n10100\tTurin\tBolt, Inc.\t555\r\n00100\tRome\t'O''Hara'\t\r\n"));
}

// The text export refuses, where it is typed, a separator its file could
// not be read back with, in the words of the text import; the clipboard,
// whose separator is the tab, still copies.
TEST_F(ExportPrintTest, AQuoteOrNothingCannotBeTheTextSeparator)
{
    auto form = dialog();
    form->FormShow();
    // A single quote, a double quote, a separator containing a quote, and an empty separator are
    // each refused with one error, and no save dialog is opened for any of them.
    for (const char* sep : {"'", "\"", ",'", ""}) {
        SCOPED_TRACE(sep);
        form->EditSep()->setText(QString::fromLatin1(sep));
        const size_t before = ui.questions().size();
        form->BtnExportClick(); // no save dialog is scripted: none may open
        ASSERT_EQ(ui.questions().size(), before + 1);
        EXPECT_EQ(ui.questions().back().text, UnusableSeparatorMessage());
        EXPECT_EQ(ui.questions().back().messageKind, TMessageKind::Error);
    }
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files).isEmpty());
}

TEST_F(ExportPrintTest, FailedAndCancelledExportsSaySoAndKeepNoFile)
{
    auto form = dialog();
    form->FormShow();
    // A plain file named "file" cannot also be a folder, so writing file/out.txt fails. The error
    // names out.txt.
    writeFile(dir.filePath("file"), "x");
    ui.answerSave(dir.filePath("file/out.txt"), 1);
    form->BtnExportClick();
    ASSERT_EQ(messageTexts().size(), 1);
    EXPECT_TRUE(messageTexts()[0].contains("out.txt")) << messageTexts()[0].toStdString();
    EXPECT_EQ(ui.questions().back().messageKind, TMessageKind::Error);

    // Cancel while the export runs: the dialog stays open, nothing is written.
    table->Close();
    define(*table, {{"ZIP", ftString, 5}, {"CITY", ftString, 20}, {"NAME", ftString, 30}, {"PHONE", ftInteger}});
    for (int i = 0; i < 5000; ++i)
        table->AppendRecord({Variant(QStringLiteral("z")), Variant(QStringLiteral("c")), Variant(QStringLiteral("n")),
                             Variant(i)});
    // Every progress report before the end presses Cancel, so the 5000-row export stops at its
    // first report.
    form->OnExportProgress = [&](qint64 position, qint64 maximum) {
        if (position < maximum)
            form->BtnCancelClick(); // Cancel as the export runs: it stops, the dialog stays
    };
    ui.answerSave(dir.filePath("big.txt"), 1);
    form->show();
    form->BtnExportClick();
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("big.txt")));
    EXPECT_TRUE(form->isVisible());
    EXPECT_TRUE(messageTexts().last().contains("cancelled")) << messageTexts().last().toStdString();
    // After the stopped export the button reads "&Cancel" again.
    EXPECT_EQ(form->BtnCancel()->text(), "&Cancel");
    form->close();
}

TEST_F(ExportPrintTest, NothingCheckedOrNoDataIsSaidInsteadOfExporting)
{
    auto form = dialog();
    form->FormShow();
    form->BtnClearClick();
    form->BtnExportClick();
    form->BtnPrintClick();
    // Export and Print each report the missing fields once, which makes two messages.
    ASSERT_EQ(messageTexts().size(), 2);
    EXPECT_TRUE(messageTexts()[0].contains("Check at least one field"));

    // The grid has no data source, so there are no rows to export.
    TDBGrid empty;
    auto noData = std::make_unique<TFormExportPrint>();
    noData->Grid = &empty;
    noData->FormShow();
    noData->BtnExportClick();
    EXPECT_TRUE(messageTexts().last().contains("no data"));
}

TEST_F(ExportPrintTest, ClipboardTakesTabSeparatedLines)
{
    auto form = dialog();
    form->FormShow();
    form->CBExportMode()->SetItemIndex(TFormExportPrint::etClipboard);
    form->CheckListFields()->item(0)->setCheckState(Qt::Unchecked);
    form->BtnExportClick();
    // The clipboard uses tabs and LF line ends, where the files use CRLF. The unchecked ZIP is
    // left out, and O'Hara is still quoted.
    EXPECT_EQ(QApplication::clipboard()->text(), "CITY\tNAME\tPHONE\nTurin\tBolt, Inc.\t555\nRome\t'O''Hara'\t\n");
}

TEST_F(ExportPrintTest, XlsExportWritesTheCheckedFieldsWithTheirTitles)
{
    auto form = dialog();
    form->FormShow();
    TFileDialogOptions mainDialog;
    mainDialog.filter = "Projects (*.qvb)|*.QVB";
    // The dialog is lent the main window's file dialog options. After the export their filter must
    // be as it was.
    form->FileDialog = &mainDialog;
    form->CBExportMode()->SetItemIndex(TFormExportPrint::etXls);
    form->SetFieldEntries(ApplyFieldList("1NAME;", form->FieldEntries(), form->FieldEntries()));
    ui.answerSave(dir.filePath("book"), 1);
    form->BtnExportClick();
    const QByteArray bytes = readFile(dir.filePath("book.XLS"));
    ASSERT_GE(bytes.size(), 30);
    // The file must start with ten fixed header bytes.
    EXPECT_EQ(bytes.left(10), QByteArray::fromHex("09080600000010000000"));
    EXPECT_TRUE(bytes.contains("NAME"));
    EXPECT_TRUE(bytes.contains("O'Hara"));
    EXPECT_FALSE(bytes.contains("Turin")); // CITY is unchecked
    EXPECT_EQ(mainDialog.filter, "Projects (*.qvb)|*.QVB"); // the main window's filter comes back
    EXPECT_EQ(ui.questions().back().kind, ScriptedUiService::Kind::SaveFile);
}

TEST_F(ExportPrintTest, HtmlPreviewShowsTwentyRecordsAndTheSavedPageAllOfThem)
{
    table->Close();
    define(*table, {{"ZIP", ftString, 5}, {"CITY", ftString, 20}, {"NAME", ftString, 30}, {"PHONE", ftInteger}});
    for (int i = 0; i < 50; ++i)
        table->AppendRecord({Variant(QStringLiteral("z")), Variant(QStringLiteral("<c&\"'>")), Variant::Null(), Variant(i)});
    // The grid stands on record 30, yet both the preview and the page start from record 0, which
    // the "<td>0</td>" check shows.
    table->SetRecNo(30); // the page starts from the first record wherever the grid stands
    auto form = dialog("Clients <all>");
    form->FormShow();
    form->SetFieldEntries(ApplyFieldList("1PHONE;1CITY;0ZIP;1NAME;", form->FieldEntries(), form->FieldEntries()));
    TFormHtmlExporter exporter;
    ASSERT_TRUE(form->PrepareHtmlExporter(exporter));
    exporter.BtnRefreshClick();
    const QString preview = QString::fromUtf8(readFile(exporter.TempFileName));
    // Of the 50 records the preview shows 20 rows, and the saved page below shows all 50. The
    // caption and the cells are HTML-escaped, and the unchecked ZIP has no header.
    EXPECT_EQ(preview.count("<tr align"), 20);
    EXPECT_TRUE(preview.contains("<th>PHONE</th><th>CITY</th><th>NAME</th></tr>")) << preview.left(600).toStdString();
    EXPECT_TRUE(preview.contains("<caption>Clients &lt;all&gt;</caption>"));
    EXPECT_TRUE(preview.contains("<td>&lt;c&amp;&quot;&#39;&gt;</td>"));
    EXPECT_TRUE(preview.contains("<td>0</td>"));

    ui.answerSave(dir.filePath("page"), 1);
    exporter.BtnSaveClick();
    const QString saved = QString::fromUtf8(readFile(dir.filePath("page.HTM")));
    EXPECT_EQ(saved.count("<tr align"), 50);
    EXPECT_TRUE(saved.contains("<td>49</td>"));
    EXPECT_FALSE(saved.contains("<th>ZIP</th>"));
}

TEST_F(ExportPrintTest, NewTableAndExistingTableTargets)
{
    auto form = dialog();
    form->FormShow();
    form->CBExportMode()->SetItemIndex(TFormExportPrint::etDBase);
    // The dBASE target with filter 1 makes CLIENTS.DBF from the name typed without an extension.
    ui.answerSave(dir.filePath("CLIENTS"), 1);
    form->BtnExportClick();
    EXPECT_TRUE(messageTexts().isEmpty()) << messageTexts().join('\n').toStdString();
    ASSERT_TRUE(QFileInfo::exists(dir.filePath("CLIENTS.DBF")));

    // Without a table picker the target says it is not available.
    form->CBExportMode()->SetItemIndex(TFormExportPrint::etExistingTable);
    form->BtnExportClick();
    ASSERT_EQ(messageTexts().size(), 1);
    EXPECT_TRUE(messageTexts()[0].contains("not available"));

    // The picked table takes the rows again.
    SetExportTablePicker([&](QWidget*, const auto& use) {
        use(dir.path(), QStringLiteral("CLIENTS.DBF"));
        return true;
    });
    form->BtnExportClick();
    SetExportTablePicker(nullptr);
    EXPECT_EQ(messageTexts().size(), 1) << messageTexts().join('\n').toStdString();
    TTable check;
    check.SetDatabaseName(dir.path());
    check.SetTableName("CLIENTS.DBF");
    check.Open();
    EXPECT_EQ(check.RecordCount(), 4);
    check.Close();

    // A table that cannot be opened shows the engine's message.
    SetExportTablePicker([&](QWidget*, const auto& use) {
        use(dir.path(), QStringLiteral("NOSUCH.DBF"));
        return true;
    });
    // Opening NOSUCH.DBF fails, and the engine's message is the second message.
    form->BtnExportClick();
    SetExportTablePicker(nullptr);
    EXPECT_EQ(messageTexts().size(), 2);
    Session().CloseDatabase(Session().FindDatabase(dir.path()));
}

TEST_F(ExportPrintTest, PrintSettingsReachTheDefaultReport)
{
    auto form = dialog("Customers");
    form->FormShow();
    form->SetFieldEntries(ApplyFieldList("1NAME;1ZIP;", form->FieldEntries(), form->FieldEntries()));
    form->CBPrnGrid()->setChecked(true);
    form->CBPrnLand()->setChecked(true);
    form->RBPrnStretch()->setChecked(true);
    form->UpDownHOff()->setValue(20);
    form->UpDownBorder()->setValue(3);
    ui.answerFont([](TFont& font) { font.SetName("Courier New"); });
    form->BtnFontDataClick();
    // The title font dialog is cancelled, so the title font keeps its "Times New Roman", while the
    // data font takes Courier New.
    ui.cancelFont();
    form->BtnFontTitleClick();
    EXPECT_TRUE(form->BtnFontData()->toolTip().startsWith("Courier New - ")) << form->BtnFontData()->toolTip().toStdString();
    EXPECT_EQ(form->TitleFont().Name(), "Times New Roman");

    TFormDefaultReport report;
    form->ConfigureReport(report);
    EXPECT_EQ(report.Title(), "Customers");
    EXPECT_TRUE(report.Landscape());
    TDBRecordPainter* painter = report.DBRecordPainter;
    EXPECT_EQ(painter->FieldList()->Text(), "NAME\r\nZIP\r\n");
    EXPECT_EQ(painter->TitleList()->Text(), "NAME\r\nZIP\r\n");
    EXPECT_TRUE(painter->GridOnHead());
    EXPECT_TRUE(painter->GridOnRec());
    EXPECT_EQ(painter->HOffSet(), 20);
    // The vertical offset was never set, so this 8 is the value the dialog shows with. The other
    // values are the ones set above.
    EXPECT_EQ(painter->VOffSet(), 8);
    EXPECT_EQ(painter->CellBorder(), 3);
    EXPECT_EQ(painter->PaintMode(), TRecPaintMode::rpmStretch);
    EXPECT_EQ(painter->FontRec()->Name(), "Courier New");
    EXPECT_EQ(report.ReportDataSet(), table);
}

TEST_F(ExportPrintTest, SpreadsheetHandOffOpensANewWorkbookOrSaysThereIsNoProgram)
{
    auto form = dialog();
    form->FormShow();
    form->CBExportMode()->SetItemIndex(TFormExportPrint::etSpreadsheet);
    // When no handler is found, the message about being unable to open Excel comes up and nothing
    // is opened.
    form->ExcelOLESend()->SetHandlerLookup([] { return QString(); });
    form->BtnExportClick();
    ASSERT_EQ(messageTexts().size(), 1);
    EXPECT_TRUE(messageTexts()[0].contains("Unable to Open Excel"));

    QString opened;
    // The handler lookup, the opener and the workbook path are replaced, so the export writes a
    // workbook into the temporary folder and passes its path to the opener.
    form->ExcelOLESend()->SetHandlerLookup([] { return QStringLiteral("calc.desktop"); });
    form->ExcelOLESend()->SetOpener([&](const QString& path) {
        opened = path;
        return true;
    });
    form->ExcelOLESend()->SetWorkbookPathMaker([&] { return dir.filePath("book.xlsx"); });
    form->BtnExportClick();
    EXPECT_EQ(messageTexts().size(), 1) << messageTexts().join('\n').toStdString();
    EXPECT_EQ(opened, dir.filePath("book.xlsx"));
    EXPECT_GT(QFileInfo(opened).size(), 0);
}
