/*
 * Asks for an EPSG code through a handler shared by the whole process when one is set, else
 * through a number dialog, and checks both answers by the same rule.
 */
#include "ekTatukDialogs.h"

#include "ekTatukUtils.h"

#include <QInputDialog>

namespace {
TSelectCSHandler &Handler()
{
    static TSelectCSHandler h;
    return h;
}
} // namespace

TSelectCSHandler SetSelectCSHandler(TSelectCSHandler AHandler)
{
    // The former handler goes back to the caller, who can reinstall it later.
    TSelectCSHandler old = std::move(Handler());
    Handler() = std::move(AHandler);
    return old;
}

int Tatuk_SelectCS_Layer(TGIS_Layer *ALayer, bool AAssign, QWidget *AParent)
{
    const int current = ALayer ? ALayer->Epsg : 0;
    int epsg = 0;
    bool ok = false;
    if (Handler()) {
        ok = Handler()(current, epsg);
    } else {
        QInputDialog dlg(AParent);
        dlg.setWindowTitle(QStringLiteral("Coordinate System"));
        dlg.setLabelText(QStringLiteral("EPSG code of the coordinate system:"));
        dlg.setInputMode(QInputDialog::IntInput);
        dlg.setIntRange(0, 999999);
        dlg.setIntValue(current);
        ok = dlg.exec() == QDialog::Accepted;
        epsg = dlg.intValue();
    }
    // The dialog's range includes 0, so pressing OK on an unchanged 0 gives -999 like Cancel, and
    // the layer keeps its code.
    if (!ok || epsg <= 0)
        return -999;
    if (AAssign && ALayer)
        ALayer->Epsg = epsg;
    return epsg;
}
