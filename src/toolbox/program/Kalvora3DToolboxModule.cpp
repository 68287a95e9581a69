// The toolbox program's module: everything the toolbox does after the
// application object exists (see ekToolboxProgram.h).
#include "ekToolboxProgram.h"
#include "kvGlobalEditor.h"
#include "kvInterpolationWizard.h"
#include "kvKalvoraGlobal.h"
#include "kvSourceManagerEditor.h"
#include "kvUserQuestion.h"
#include "qmHelp.h"
#include "qmWidgetUtils.h"
#include "ekToolboxHandOver.h"

#include <QApplication>
#include <QDebug>
#include <QIcon>
#include <QPixmap>
#include <QStyle>

#include <memory>

namespace {

std::unique_ptr<TekKalvoraGlobal> gGlobal;

bool Start(QString *AError)
{
    try {
        SetUserQuestionUi([](const QString &AText, TMsgDlgType AType, TMsgDlgButtons AButtons) {
            return MessageDlgOwnerCentered(QApplication::activeWindow(), AText, AType, AButtons);
        });
        // Help pages open in the user's browser.
        InstallDesktopWebOpener();
        gGlobal = std::make_unique<TekKalvoraGlobal>(QStringLiteral("Kalvora3DToolbox"));
        gGlobal->SetAppType(TAppType::atToolbox);
        gGlobal->SetAppTitle(QStringLiteral("Kalvora3D Toolbox"));
        RegisterToolboxKvObjectClasses();
        RegisterGeneralSettingsEditor();
        // The Source Manager of "Add Files From Source Manager..." edits sources
        // in their own dialogs.
        InstallSourceDialogs();
        // "Interpolate..." runs the interpolation wizard in toolbox mode.
        InstallInterpolationWizard();
        // The icon engine and the image format plugins the tool window's
        // icons are read with are loaded now, while the timer runs.
        static_cast<void>(QApplication::style()->standardIcon(QStyle::SP_ToolBarHorizontalExtensionButton).pixmap(16));
        return true;
    } catch (const std::exception &e) {
        qCritical() << "The toolbox could not start:" << e.what();
        if (AError)
            *AError = QString::fromUtf8(e.what());
        return false;
    }
}

void Stop()
{
    gGlobal.reset();
}

TToolboxWindowCalls Window()
{
    return ToolboxWindowCalls();
}

const TToolboxProgram gProgram{Start, Stop, Window};

} // namespace

extern "C" __attribute__((visibility("default"))) const TToolboxProgram *kvToolboxProgram()
{
    return &gProgram;
}
