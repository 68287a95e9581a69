// The well database editor: one window over one well database.
#include "ekMardocMain.h"
#include "qmWidgetUtils.h"
#include "kvDateTime.h"
#include "kvUserQuestion.h"
#include "qmHelp.h"
#include "qmUtils.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    // The dates of the well database are local: the zone is read once per run.
    kv::nameLocalTimeZone();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Mardoc"));
    // Help pages open in the user's browser.
    InstallDesktopWebOpener();
    SetUserQuestionUi([](const QString &AText, TMsgDlgType AType, TMsgDlgButtons AButtons) {
        return MessageDlgOwnerCentered(QApplication::activeWindow(), AText, AType, AButtons);
    });
    mardoc::TfMain main;
    main.show();
    return QApplication::exec();
}
