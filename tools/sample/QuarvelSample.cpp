// QuarvelSample: writes the sample project and its database.
//
//   QuarvelSample [--if-missing] [FOLDER]
//
// FOLDER defaults to "Sample" in the program's data folder. With
// --if-missing an existing sample is kept. The project file's path is
// printed on the standard output; errors go to the standard error with a
// non-zero exit status.
#include "core/MessRes.h"
#include "core/mainwin/FMain.h"
#include "core/project/NVXPrj.h"
#include "sample/SampleProject.h"

#include "platform/classlib/Exceptions.h"
#include "platform/classlib/ScriptedUiService.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <cstdio>
#include <memory>

namespace {

// What the program would have shown in message boxes, one a line, but for
// the note that the scheme was saved.
QString shownMessages(const ScriptedUiService& ui)
{
    QStringList messages;
    for (const auto& q : ui.questions())
        if (q.kind == ScriptedUiService::Kind::Message && q.text != Msg::SchemeSaved)
            messages << q.text;
    return messages.join(QLatin1Char('\n'));
}

} // namespace

int main(int argc, char** argv)
{
    // Nothing is shown: the main window only builds the project.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // The program's names, so that its settings (the project-file key) and
    // data folder are the ones used here.
    QApplication::setOrganizationName(QStringLiteral("Veltrano"));
    QApplication::setApplicationName(QStringLiteral("Quarvel"));

    bool ifMissing = false;
    QString folder;
    for (const QString& argument : QApplication::arguments().mid(1)) {
        if (argument == QLatin1String("--if-missing"))
            ifMissing = true;
        else if (argument.startsWith(QLatin1String("-")) || !folder.isEmpty()) {
            std::fprintf(stderr, "usage: QuarvelSample [--if-missing] [FOLDER]\n");
            return 2;
        } else
            folder = QFileInfo(argument).absoluteFilePath();
    }
    if (folder.isEmpty())
        folder = DefaultSampleFolder();

    const TSampleFiles files = SampleFilesIn(folder);
    if (ifMissing && QFileInfo(files.project).isFile() && QFileInfo(files.database).isFile()) {
        // A sample written before it had an alias gets one now.
        try {
            WriteSampleAlias(files.database);
        } catch (const Exception& e) {
            std::fprintf(stderr, "The sample's alias could not be written: %s\n", qPrintable(e.message()));
        }
        std::printf("%s\n", qPrintable(files.project));
        return 0;
    }
    RegisterSampleClasses();
    // No window may wait for an answer: a message means the sample is not
    // right, and any question fails at once.
    ScriptedUiService ui;
    TUiServiceOverride useUi(ui);
    try {
        QElapsedTimer timer;
        timer.start();
        std::fprintf(stderr, "Writing the sample project into %s ...\n", qPrintable(folder));
        auto main = std::make_unique<TFormNorvexMain>();
        WriteSample(folder, *main);
        main->Project()->Modified = false;
        main.reset();
        if (!shownMessages(ui).isEmpty())
            throw EInvalidOperation(shownMessages(ui));
        std::fprintf(stderr, "Sample written in %.1f s.\n", double(timer.elapsed()) / 1000.0);
    } catch (const Exception& e) {
        std::fprintf(stderr, "The sample project could not be written: %s\n", qPrintable(e.message()));
        if (!shownMessages(ui).isEmpty() && shownMessages(ui) != e.message())
            std::fprintf(stderr, "%s\n", qPrintable(shownMessages(ui)));
        return 1;
    } catch (const EUnexpectedUiCall& e) {
        std::fprintf(stderr, "The sample project could not be written: it asked %s\n", e.what());
        return 1;
    }
    std::printf("%s\n", qPrintable(files.project));
    return 0;
}
