// The modelling program: the application-wide object, the classes of the
// scene objects, the data sources, the main window and the message loop.
#include "kvApplication.h"
#include "kvDateTime.h"
#include "kvFontWarmUp.h"
#include "kvKalvoraGlobal.h"
#include "kvMainForm.h"
#include "kvProgramStart.h"

int main(int argc, char *argv[])
{
    // Fonts are read while the application object connects to the display.
    TKvFontWarmUp fonts;
    kv::nameLocalTimeZone();
    TKvApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Kalvora3D"));
    TekKalvoraGlobal global(QStringLiteral("Kalvora3D"));
    global.SetAppTitle(QStringLiteral("Kalvora3D"));
    StartKalvora3D();
    fonts.Wait();
    int result = 0;
    {
        TfMain main(QApplication::arguments().mid(1));
        main.show();
        result = QApplication::exec();
    }
    StopKalvora3D();
    return result;
}
