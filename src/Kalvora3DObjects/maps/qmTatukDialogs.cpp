#include "qmTatukDialogs.h"

#include "kvUserQuestion.h"

#include <QInputDialog>

int TTatukUtils::Tatuk_SelectCS_Epsg(QWidget *AParent, int AInitial)
{
    bool ok = false;
    const int epsg = QInputDialog::getInt(AParent, QStringLiteral("Coordinate System"), QStringLiteral("EPSG code:"),
                                          AInitial, 0, 999999, 1, &ok);
    return ok ? epsg : 0;
}

int Tatuk_SelectCS_Viewer(TkvGisViewer *AViewer, QWidget *AParent)
{
    if (!AViewer)
        return 0;
    const int epsg = TTatukUtils::Tatuk_SelectCS_Epsg(AParent, AViewer->Epsg());
    if (epsg <= 0)
        return 0;
    AViewer->SetEpsg(epsg);
    QStringList names;
    for (int i = 0; i < AViewer->ItemCount(); ++i)
        if (AViewer->Item(i)->Epsg == 0)
            names << AViewer->Item(i)->Name;
    if (!names.isEmpty()
        && AskUser(QStringLiteral("Do you want to change the coordinate system for the layers:\r")
                       + names.join(QLatin1Char('\r')),
                   TMsgDlgType::mtConfirmation, {TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo})
               == TModalResult::mrYes) {
        for (int i = 0; i < AViewer->ItemCount(); ++i)
            if (AViewer->Item(i)->Epsg == 0)
                AViewer->Item(i)->Epsg = epsg;
    }
    if (!TkvGisCS::IsKnown(epsg))
        return 3;
    return TkvGisCS::IsGeographic(epsg) ? 2 : 1;
}
