// The modelling program: the application-wide object, the classes of the
// scene objects, the data sources, the main window and the message loop.
#include "kvApplication.h"
#include "kvDateTime.h"
#include "kvFontWarmUp.h"
#include "kvKalvoraGlobal.h"
#include "kvMainForm.h"
#include "kvProgramStart.h"
#include "kvSessionBus.h"

#include <QScopeGuard>

int main(int argc, char *argv[])
{
    // The environment is settled before the first thread starts.
    kv::nameLocalTimeZone();
    kv::skipSessionBusLaunchThatCannotSucceed();
    // The font configuration is read while the application object connects
    // to the display, the font list while the program's objects are made.
    TKvFontWarmUp fonts;
    TKvApplication app(argc, argv);
    fonts.ReadFonts(TfMain::FontFamilies(), TfMain::FontSample());
    // The thread is done before the application object goes, however main() ends.
    const auto fontsRead = qScopeGuard([&fonts] { fonts.Wait(); });
    QApplication::setApplicationName(QStringLiteral("Kalvora3D"));
    TekKalvoraGlobal global(QStringLiteral("Kalvora3D"));
    global.SetAppTitle(QStringLiteral("Kalvora3D"));
    StartKalvora3D();
    int result = 0;
    {
        TfMain main(QApplication::arguments().mid(1));
        fonts.Wait();
        main.show();
        result = QApplication::exec();
    }
    StopKalvora3D();
    return result;
}
