// The modelling program: the application-wide object, the classes of the
// scene objects, the data sources, the main window and the message loop.
#include "kvApplication.h"
#include "kvDatasetSegy.h"
#include "kvDateTime.h"
#include "kvDatasetsInProgram.h"
#include "kvKalvoraGlobal.h"
#include "kvMainForm.h"
#include "kvProgramClasses.h"
#include "kvSourceManagerEditor.h"
#include "kvSourcesInProgram.h"
#include "qmHelp.h"

int main(int argc, char *argv[])
{
    kv::nameLocalTimeZone();
    TKvApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Kalvora3D"));
    // Help pages and the home page open in the user's browser.
    InstallDesktopWebOpener();
    TekKalvoraGlobal global(QStringLiteral("Kalvora3D"));
    global.SetAppTitle(QStringLiteral("Kalvora3D"));
    RegisterProgramClasses();
    InstallDatasetsInProgram();
    // Vector-theme and SEG-Y datasets (their readers sit above the dataset library).
    RegisterGeoDatasetClasses();
    // Wells, logs and 1D/2D model datasets register with their dialogs when
    // the borehole dialogs library is linked (its installer).
    InstallSourcesInProgram();
    InstallSourceDialogs();
    int result = 0;
    {
        TfMain main(QApplication::arguments().mid(1));
        main.show();
        result = QApplication::exec();
    }
    RemoveDatasetsFromProgram();
    RemoveSourcesFromProgram();
    return result;
}
