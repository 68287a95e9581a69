// The grid toolbox: started by Kalvora3D with the hand-over file as its only
// argument (or alone, then with an empty list), it shows its window and ends
// when the window closes.
#include "ekToolboxMain.h"
#include "qmWidgetUtils.h"
#include "ekToolboxHandOver.h"
#include "kvDateTime.h"
#include "kvGlobalEditor.h"
#include "kvInterpolationWizard.h"
#include "kvKalvoraGlobal.h"
#include "kvSourceManagerEditor.h"
#include "kvUserQuestion.h"
#include "qmUtils.h"

#include <QApplication>
#include <QLocale>

int main(int argc, char *argv[])
{
    kv::nameLocalTimeZone();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Kalvora3DToolbox"));
    QApplication::setApplicationDisplayName(QStringLiteral("Kalvora3D Toolbox"));
    QLocale::setDefault(QLocale::system());
    SetUserQuestionUi([](const QString &AText, TMsgDlgType AType, TMsgDlgButtons AButtons) {
        return MessageDlgOwnerCentered(QApplication::activeWindow(), AText, AType, AButtons);
    });
    TekKalvoraGlobal global(QStringLiteral("Kalvora3DToolbox"));
    global.SetAppType(TAppType::atToolbox);
    global.SetAppTitle(QStringLiteral("Kalvora3D Toolbox"));
    RegisterToolboxKvObjectClasses();
    RegisterGeneralSettingsEditor();
    // The Source Manager of "Add Files From Source Manager..." edits sources
    // in their own dialogs.
    InstallSourceDialogs();
    // "Interpolate..." runs the interpolation wizard in toolbox mode.
    InstallInterpolationWizard();
    const QStringList args = QApplication::arguments();
    TfToolboxMain main(args.size() > 1 ? args.at(1) : QString());
    return QApplication::exec();
}
