// Skellan: the viewer of saved reports.
#include "viewer/FMainPrv.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Veltrano"));
    QApplication::setApplicationName(QStringLiteral("Skellan"));
    QApplication::setApplicationVersion(QStringLiteral(QUARVEL_VERSION));

    // mid(1) drops the program name, so the window receives only the arguments given after it on
    // the command line.
    skellan::TFormReportPreview window(QApplication::arguments().mid(1));
    window.show();
    return app.exec();
}
