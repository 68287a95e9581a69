// The well database editor: one window over one well database.
#include "ekMardocMain.h"
#include "qmWidgetUtils.h"
#include "kvUserQuestion.h"
#include "qmUtils.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Mardoc"));
    SetUserQuestionUi([](const QString &AText, TMsgDlgType AType, TMsgDlgButtons AButtons) {
        return MessageDlgOwnerCentered(QApplication::activeWindow(), AText, AType, AButtons);
    });
    mardoc::TfMain main;
    main.show();
    return QApplication::exec();
}
