/*
 * Builds the widgets and file steps that the database tool dialogs share: a chooser panel for the
 * top, a read-only grid whose popup menu calls back into the dialog, a Close panel for the bottom,
 * and the asking for and writing of script files. Each builder parents what it makes to the widget
 * it is given, and the caller places it in a layout. AskScriptFileToSave gives an empty path on
 * cancel, which callers check before calling WriteScriptFile.
 */
#include "datasets/ToolParts.h"

#include "datasets/EnhDBGrd.h"
#include "platform/classlib/SaveFileName.h"
#include "platform/classlib/UiService.h"
#include "platform/controls/Menus.h"

#include <QDialog>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QFrame>
#include <QVBoxLayout>
#include <QHBoxLayout>
#include <QPushButton>

TEnhDBGrid* MakeToolDataGrid(TDataSource* source, std::function<void()> exportPrint, bool separatorBeforeCustomize)
{
    auto* grid = new TEnhDBGrid();
    grid->setObjectName(QStringLiteral("DBGrid"));
    grid->SetReadOnly(true);
    grid->SetCellStyle(csRaised);
    grid->SetFixedColumns(1);
    grid->SetCanFilter(false);
    grid->SetClearOnRestore(false);
    grid->SetDataSource(source);
    // The grid's own popup menu: a right click on a row, Shift+F10 and the
    // menu key open it as in every other grid.
    auto* menu = new TPopupMenu(grid);
    menu->SetName(QStringLiteral("PopupMenuDefGrid"));
    // Each item is owned by the grid and is appended to the menu in call order. An item given no
    // action, such as the "-" separator, gets no OnClick.
    auto add = [grid, menu](const QString& caption, std::function<void()> run) {
        auto* item = new TMenuItem(grid);
        item->SetCaption(caption);
        if (run)
            item->OnClick = [run = std::move(run)](TObject*) { run(); };
        menu->Items()->Add(item);
        return item;
    };
    // The default item is the one a double click also runs, through OnDblClick below.
    add(QStringLiteral("Show Record"), [grid] { grid->ShowRecord(); })->SetDefault(true);
    add(QStringLiteral("Export Data / Print"), std::move(exportPrint));
    if (separatorBeforeCustomize)
        add(QStringLiteral("-"), nullptr);
    add(QStringLiteral("Customize Grid"), [grid] { grid->Customize(); });
    add(QStringLiteral("Restore Default"), [grid] {
        grid->RestoreDefault();
        // Raised cells are set again after the restore, so the grid ends with the style it was
        // made with.
        grid->SetCellStyle(csRaised);
    });
    grid->SetPopupMenu(menu);
    grid->OnDblClick = [grid](TObject*) { grid->ShowRecord(); };
    return grid;
}

QFrame* MakeToolClosePanel(QDialog* dialog)
{
    auto* panel = new QFrame(dialog);
    panel->setObjectName(QStringLiteral("PanelBottom"));
    auto* close = new QPushButton(QStringLiteral("&Close"), panel);
    close->setObjectName(QStringLiteral("BtnCancel"));
    // The dialog is the context of the connection, so the connection ends when the dialog is
    // destroyed.
    QObject::connect(close, &QPushButton::clicked, dialog, &QDialog::reject);
    auto* layout = new QHBoxLayout(panel);
    layout->addStretch(1);
    layout->addWidget(close);
    return panel;
}

QString ScriptFileFilter()
{
    return QStringLiteral("SQL Script (*.sql)|*.SQL|All Files (*.*)|*.*");
}

QString AskScriptFileToSave()
{
    TFileDialogOptions options;
    options.filter = ScriptFileFilter();
    return ChooseSaveFile(options, ExtensionByFilter({QStringLiteral(".SQL")})).fileName;
}

bool WriteScriptFile(const QString& path, const QString& text)
{
    QString lines = text;
    // CR LF is first made LF so that existing pairs are not doubled: "a\r\nb\nc" becomes
    // "a\nb\nc", then "a\r\nb\r\nc".
    lines.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    const QByteArray bytes = lines.toUtf8();
    // Written beside and renamed over the old script: a failed write keeps it.
    QSaveFile file(path);
    // A failed open, a short write and a failed commit all count as failure, and errorString then
    // tells which.
    if (file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit())
        return true;
    ShowError(QStringLiteral("The script cannot be written to %1: %2").arg(path, file.errorString()));
    return false;
}

TToolChooserPanel MakeToolChooserPanel(QWidget* parent, TDatabase* database, TAliasListKind kind,
                                       std::function<void()> closeDataSets, bool withLayout)
{
    TToolChooserPanel out;
    out.panel = new QFrame(parent);
    out.panel->setObjectName(QStringLiteral("PanelTop"));
    out.chooser = new TDatabaseChooser(database, kind, QStringLiteral("Src"), out.panel);
    out.chooser->OnCloseDataSets = std::move(closeDataSets);
    // Without this layout the chooser is only a child of the panel, placed by whatever layout the
    // caller adds.
    if (withLayout)
        (new QVBoxLayout(out.panel))->addWidget(out.chooser);
    return out;
}

