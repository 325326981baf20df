/*
 * Runs the external module dialog: a combo box picks how the path is stored (relative to the
 * project's folder, to the program's folder, or absolute), a read-only path edit is filled only
 * through the "..." file dialog, and a third edit holds a library's function or a program's
 * parameters, its label following the chosen file. Definition packs the three controls into a
 * TExternalModuleDef, which SaveDefinition writes and LoadDefinition reads back through
 * ExternalModule. BtnOpenModClick turns the chosen file into the stored path, switching to
 * absolute mode when it cannot be made relative. accept checks the name, description, path and
 * function text before the dialog closes.
 */
#include "core/mainwin/FNewExtM.h"

#include "components/pattern/PatPanel.h"
#include "core/mainwin/FRenObj.h"
#include "platform/classlib/UiService.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// The open dialog lists only what its filter passes and refuses a typed
// name it does not list: it starts on a filter that passes programs (which
// have no extension) and libraries alike.
const QString kModuleFilter = QStringLiteral(
    "Programs and libraries (*)|*|App. extension (*.so)|*.SO;*.SO.*;*.DLL;*.QVL|All Files (*.*)|*.*");
} // namespace

// The two folders serve as the file dialog's starting point and as the bases for a relative path;
// they are not checked here.
TFormNewExtMod::TFormNewExtMod(const QString& projectFolder, const QString& programFolder, QWidget* parent)
    : TFormNVXDialogVoid(parent), m_projectFolder(projectFolder), m_programFolder(programFolder)
{
    setObjectName(QStringLiteral("FormNewExtMod"));
    setWindowTitle(QStringLiteral("New Extern Module..."));
    m_panel = ObjectDialogParts::MakeClientPanel(*this);
    auto* column = new QVBoxLayout(m_panel);
    auto* form = new QFormLayout;

    m_pathRel = new QComboBox(m_panel);
    m_pathRel->setObjectName(QStringLiteral("CBPathRel"));
    m_pathRel->addItems({QStringLiteral("[Percorso relativo a quello del Progetto]"),
                         QStringLiteral("[Percorso relativo a quello dell' Applicazione]"),
                         QStringLiteral("[Percorso Assoluto]")});
    // The combo's index is used directly as the definition's mode, so the item order must match
    // the mode values of TExternalModuleDef.
    m_pathRel->setCurrentIndex(0);
    form->addRow(m_pathRel);

    auto* pathRow = new QHBoxLayout;
    m_path = new QLineEdit(m_panel);
    m_path->setObjectName(QStringLiteral("EditModPath"));
    m_path->setReadOnly(true);
    m_open = new QPushButton(QStringLiteral("..."), m_panel);
    m_open->setObjectName(QStringLiteral("BtnOpenMod"));
    m_open->setToolTip(QStringLiteral("Choose the module's file (Alt+P)"));
    m_open->setFixedWidth(32);
    pathRow->addWidget(m_path);
    pathRow->addWidget(m_open);
    auto* pathLabel = new QLabel(QStringLiteral("&Path"), m_panel);
    pathLabel->setBuddy(m_open); // the path is read-only: Alt+P goes to "..."
    form->addRow(pathLabel, pathRow);

    m_func = new QLineEdit(m_panel);
    m_func->setObjectName(QStringLiteral("EditFunc"));
    m_labelFunc = new QLabel(QStringLiteral("Function"), m_panel);
    m_labelFunc->setObjectName(QStringLiteral("LabelFunc"));
    m_labelFunc->setBuddy(m_func);
    form->addRow(m_labelFunc, m_func);

    ObjectDialogParts::AddNameAndDescription(*form, m_panel, m_name, m_desc);
    column->addLayout(form);
    column->addStretch();
    ObjectDialogParts::AddOkCancel(*this, *column, m_panel, m_ok, m_cancel);

    // activated fires only on a user's choice, not on setCurrentIndex, so LoadDefinition and
    // BtnOpenModClick can switch the mode without the path being cleared.
    connect(m_pathRel, &QComboBox::activated, this, [this] { CBPathRelChange(); });
    connect(m_open, &QPushButton::clicked, this, [this] { BtnOpenModClick(); });
    setFixedSize(kDesignedWidth + 140, 230);
}

TExternalModuleDef TFormNewExtMod::Definition() const
{
    return {m_pathRel->currentIndex(), m_path->text(), m_func->text()};
}

void TFormNewExtMod::LoadDefinition(QIODevice& stream)
{
    // ExternalModule::Read may throw; the controls are set only after a full read, so a failure
    // leaves all three untouched.
    try {
        const TExternalModuleDef def = ExternalModule::Read(stream);
        m_pathRel->setCurrentIndex(def.Mode);
        m_path->setText(def.Path);
        m_func->setText(def.Function);
    } catch (...) {
        // A definition that cannot be read leaves the defaults.
    }
    // Runs on both paths so the label always matches the path now shown.
    updateFunctionLabel();
}

void TFormNewExtMod::SaveDefinition(QIODevice& stream) const
{
    ExternalModule::Write(Definition(), stream);
}

void TFormNewExtMod::CBPathRelChange()
{
    // A path stored under the old mode would be read against the wrong base, so changing the mode
    // empties it and the file must be chosen again.
    m_path->clear();
}

void TFormNewExtMod::BtnOpenModClick()
{
    const int mode = m_pathRel->currentIndex();
    // The shown path resolved against its mode's base, so the dialog opens on the file already
    // chosen.
    const QString current = ExternalModule::FullPath(Definition(), m_projectFolder, m_programFolder);
    TFileDialogOptions options;
    options.filter = kModuleFilter;
    options.filterIndex = 1;
    if (!current.isEmpty()) {
        options.initialDir = QFileInfo(current).absolutePath();
        options.fileName = current;
    } else {
        // With no current file, the dialog starts in the mode's base folder; absolute mode passes
        // an empty base and leaves the choice to StartFolderFor.
        const QString base = mode == TExternalModuleDef::RelativeToProject   ? m_projectFolder
                             : mode == TExternalModuleDef::RelativeToProgram ? m_programFolder
                                                                             : QString();
        options.initialDir = ObjectDialogParts::StartFolderFor(base);
    }
    const TFileDialogResult chosen = UiService().openFileDialog(options);
    // Cancelling leaves the mode, path and label as they were.
    if (!chosen)
        return;
    const QString file = chosen.fileName();
    QString stored;
    // In absolute mode neither branch runs, so stored stays empty and the branch below takes the
    // absolute path.
    if (mode == TExternalModuleDef::RelativeToProject)
        stored = ExternalModule::RelativePath(file, m_projectFolder);
    else if (mode == TExternalModuleDef::RelativeToProgram)
        stored = ExternalModule::RelativePath(file, m_programFolder);
    if (stored.isEmpty()) {
        // Outside the base folder (or absolute mode): the file is taken as
        // chosen, by its absolute path.
        m_pathRel->setCurrentIndex(TExternalModuleDef::Absolute);
        // The setCurrentIndex above emits no activated, so CBPathRelChange does not clear the path
        // before it is set.
        stored = QFileInfo(file).absoluteFilePath();
    }
    m_path->setText(stored);
    updateFunctionLabel();
}

void TFormNewExtMod::updateFunctionLabel()
{
    // An empty path keeps "Function"; a non-empty path that IsLibrary rejects is taken as a
    // program, whose edit then holds its parameters.
    const bool program = !m_path->text().isEmpty() && !ExternalModule::IsLibrary(m_path->text());
    m_labelFunc->setText(program ? QStringLiteral("Parameters") : QStringLiteral("Function"));
}

void TFormNewExtMod::accept()
{
    bool inName = true;
    // ObjectTextProblem reports through inName whether the name or the description is at fault,
    // which decides where focus goes.
    QString problem = ObjectDialogParts::ObjectTextProblem(m_name->text(), m_desc->text(), NameCheck, inName);
    QWidget* at = inName ? m_name : m_desc;
    // The loop stops at the first problem, so a name problem hides a path problem, and a path
    // problem hides a function problem.
    for (QLineEdit* edit : {m_path, m_func}) {
        if (!problem.isEmpty())
            break;
        const QString bad = ObjectDialogParts::UnstorableCharacters(edit->text());
        if (!bad.isEmpty()) {
            problem = QStringLiteral("The %1 holds characters that can not be stored: %2")
                          .arg(edit == m_path ? QStringLiteral("path") : m_labelFunc->text().toLower(), bad);
            at = edit == m_path ? static_cast<QWidget*>(m_open) : edit;
        }
    }
    // Backslashes are turned into slashes first so that a path written with them is judged by the
    // same rule; for example, absolute mode with "mods/x.so" is refused.
    if (problem.isEmpty() && m_pathRel->currentIndex() == TExternalModuleDef::Absolute && !m_path->text().isEmpty()
        && !QDir::isAbsolutePath(QString(m_path->text()).replace(QLatin1Char('\\'), QLatin1Char('/')))) {
        problem = QStringLiteral("The path \"%1\" is not a full path, which the absolute mode takes: choose the file "
                                 "again.")
                      .arg(m_path->text());
        at = m_open; // the path is read-only: "..." chooses it
    }
    // Only the first problem is shown, and the dialog stays open with focus on the control to fix.
    if (!problem.isEmpty()) {
        ShowError(problem);
        at->setFocus();
        return;
    }
    TFormNVXDialogVoid::accept();
}
