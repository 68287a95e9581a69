// Point editing from map windows: the map layers of a point set insert and
// select through the set's edit session, and every open map window hears the
// session's notices (points added, moved, deleted, selected).
#include "kvMap.h"
#include "kvMapLayerXYZ.h"
#include "kvMapWindow.h"
#include "kvMapFeatureEditing.h"
#include "kvXYZPoints.h"

namespace {

class TMapPointEditing final : public IekKvMapXYZEditor
{
public:
    bool Editing(TekKvXYZPoints *APoints) override
    {
        return APoints && APoints->Editing() && !APoints->EditingPaused();
    }
    TekKvMapXYZInsertSettings InsertSettings(TekKvXYZPoints *APoints) override
    {
        TekKvMapXYZInsertSettings s;
        if (!APoints)
            return s;
        const TekXYZEditSettings &e = APoints->EditSettings();
        s.FixedMapElevation = e.FixedMapElevation;
        s.NewPointMapElevation = e.NewPointMapElevation;
        s.Offset = e.Offset;
        s.SurfaceName = e.SurfaceName;
        s.NewPointFastMap = e.NewPointFastMap;
        return s;
    }
    // The session's own insertion: a new ID, the record, the log entry and
    // the notices. The map offers no point to snap to.
    int AddPoint(TekKvXYZPoints *APoints, double AEasting, double ANorthing, double AElevation, bool) override
    {
        return Editing(APoints) ? APoints->EditInsertPointAt(AEasting, ANorthing, AElevation) : -1;
    }
    void SelectPoint(TekKvXYZPoints *APoints, int AIndex) override
    {
        if (!APoints || AIndex < 0 || AIndex >= APoints->PointCount())
            return;
        APoints->UnselectAll(false);
        APoints->SelectObject(AIndex, false);
        APoints->EditorUpdateSelectionChanged();
    }
};

} // namespace

void InstallMapPointEditing()
{
    static TMapPointEditing editing;
    SetKvMapXYZEditor(&editing);
}

// ---- the map window as a window of the edit sessions ----

void TfKvMapWindow::EditorStarting(TekKvObject *AEditedObject)
{
    if (FKvMap)
        FKvMap->EditorStarting(AEditedObject);
    if (FFeatureEditing)
        FFeatureEditing->SelectComboLayerOfObject(dynamic_cast<TekKvXYZPoints *>(AEditedObject));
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
