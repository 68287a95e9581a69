// The well database editor: one window over one well database.
#include "ekMardocMain.h"
#include "kvDateTime.h"
#include "kvSessionBus.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    // The dates of the well database are local: the zone is read once per run.
    kv::nameLocalTimeZone();
    kv::skipSessionBusLaunchThatCannotSucceed();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Mardoc"));
    mardoc::InstallProgramUi();
    mardoc::TfMain main;
    main.show();
    return QApplication::exec();
}
