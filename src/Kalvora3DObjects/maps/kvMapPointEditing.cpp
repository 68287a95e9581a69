// Point editing from map windows: every open map window hears the edit
// session's notices (points added, moved, deleted, selected).
#include "kvMap.h"
#include "kvMapLayerXYZ.h"
#include "kvMapWindow.h"
#include "kvMapFeatureEditing.h"
#include "kvXYZPoints.h"

// ---- the map window as a window of the edit sessions ----

void TfKvMapWindow::EditorStarting(TekKvObject *AEditedObject)
{
    if (FKvMap)
        FKvMap->EditorStarting(AEditedObject);
    if (FFeatureEditing)
        FFeatureEditing->SelectComboLayerOfObject(dynamic_cast<TekKvXYZPoints *>(AEditedObject));
    AddEditorToolbar();
}

void TfKvMapWindow::XYZPointAdded(TekKvXYZPoints *AXYZPoints, const QString &AUID)
{
    if (FKvMap && AXYZPoints)
        FKvMap->XYZPointAdded(AXYZPoints, AXYZPoints->EditGetXYZPoint(AUID));
}

void TfKvMapWindow::XYZPointChanged(TekKvXYZPoints *AXYZPoints, const QString &AUID)
{
    if (FKvMap && AXYZPoints)
        FKvMap->XYZPointChanged(AXYZPoints, AXYZPoints->EditGetXYZPoint(AUID));
}

void TfKvMapWindow::XYZPointMoved(TekKvXYZPoints *AXYZPoints, const QString &AUID)
{
    XYZPointChanged(AXYZPoints, AUID);
}

void TfKvMapWindow::XYZPointDeleted(TekKvXYZPoints *AXYZPoints, const QString &AUID)
{
    if (FKvMap && AXYZPoints)
        FKvMap->XYZPointDeleted(AXYZPoints, AUID);
}

void TfKvMapWindow::XYZSelectionChanged(TekKvXYZPoints *AXYZPoints, const QStringList &)
{
    if (FKvMap && AXYZPoints)
        FKvMap->XYZSelectionChanged(AXYZPoints);
}
