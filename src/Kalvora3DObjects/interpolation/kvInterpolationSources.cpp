#include "kvInterpolationSources.h"

#include "kvDataset.h"
#include "kvDatasetManager.h"
#include "kvDatasetTabular.h"
#include "qmProgress.h"
#include "qmSpatialIndex.h"
#include "kvKalvoraGlobal.h"
#include "kvCylinderStacks.h"
#include "kvLogs.h"
#include "kvObject.h"
#include "kvXYZPoints.h"
#include "qmTypes.h"

#include <QDir>

#include <iterator>
#include <map>
#include <memory>

namespace {

// The role of an object that gives its points through GetPointData: point
// sets, the stacks (wells give their water levels) and the logs (the values
// of a series the user picks). Both keep their
// settings in their project XML, so the role reads them from there; stacks
// get them back after the wizard, point sets write them on every save.
class TXYZPointsInterpolation : public TComponent, public IekKvInterpolation
{
public:
    explicit TXYZPointsInterpolation(TekKvObject *APoints, std::function<QString()> ADatasetName)
        : FPoints(APoints),
          FDatasetName(std::move(ADatasetName)),
          FSettings(std::make_unique<TekKalvoraInterpolation>(KalvoraGlobal() ? KalvoraGlobal()->TempDir()
                                                                              : QDir::tempPath())),
          FMargin(std::make_unique<TqmCoords>(true))
    {
        APoints->FreeNotification(this);
        QDomElement kept;
        if (auto *stacks = dynamic_cast<TekKvCylinderStacks *>(APoints))
            kept = stacks->InterpolationDoc().documentElement();
        if (auto *logs = dynamic_cast<TekKvLogs *>(APoints))
            kept = logs->InterpolationDoc().documentElement();
        // A point set's settings come from its project node and are written
        // from here on every save.
        if (auto *points = dynamic_cast<TekKvXYZPoints *>(APoints)) {
            kept = points->KeptInterpolationNode();
            points->InterpolationSettingsWriter = [this](QDomDocument &ADoc, QDomElement ANode) {
                FSettings->SaveXML(ADoc, ANode);
            };
        }
        if (!kept.isNull()) {
            QDomDocument d;
            QDomElement parent = d.createElement(QStringLiteral("Object"));
            d.appendChild(parent);
            parent.appendChild(d.importNode(kept, true));
            FSettings->LoadXML(d, parent);
        }
        FSettings->SetPointReader([this](bool AShowDialog, QString &AInfo) -> std::unique_ptr<TqmCoords> {
            if (!FPoints)
                return nullptr;
            return std::unique_ptr<TqmCoords>(FPoints->GetPointData(AShowDialog, AInfo));
        });
    }
    ~TXYZPointsInterpolation() override
    {
        BeginDestroy();
        if (auto *points = dynamic_cast<TekKvXYZPoints *>(FPoints))
            points->InterpolationSettingsWriter = nullptr;
        if (FPoints)
            FPoints->RemoveFreeNotification(this);
    }

    void InterpShowWizard() override
    {
        if (FPoints)
            FSettings->ShowEditor(FPoints);
        KeepSettings();
    }
    void InterpShowWizardFast() override
    {
        // Logs have no quick run: their series is always chosen first.
        if (FPoints && !dynamic_cast<TekKvLogs *>(FPoints))
            FSettings->ShowEditor(FPoints, true);
        KeepSettings();
    }
    TekKalvoraInterpolation *InterpInterpolation() override { return FSettings.get(); }
    TekKvDataset *InterpDataset() override
    {
        TekKalvoraDatasetManager *m = KalvoraDatasetManager();
        return FPoints && m ? m->GetDataset(FDatasetName()) : nullptr;
    }
    TekKvSource *InterpSource() override
    {
        TekKvDataset *d = InterpDataset();
        return d ? d->GetSource() : nullptr;
    }
    // The logs' points come only with the series the user picks.
    bool InterpCanAutoGetCoords() override { return !dynamic_cast<TekKvLogs *>(FPoints); }
    // A point set on a tabular dataset adds the source's points around the
    // part it shows (kept in the set for its edit session); stacks do not.
    bool InterpCanAddMargin() override
    {
        auto *points = dynamic_cast<TekKvXYZPoints *>(FPoints);
        auto *ds = dynamic_cast<TekKvDatasetTabular *>(InterpDataset());
        return points && ds && points->GetOnline() && !ds->ZIsDepth;
    }
    TqmCoords *InterpCoordsMargin() override
    {
        if (auto *points = dynamic_cast<TekKvXYZPoints *>(FPoints))
            return points->CoordsMargin();
        return FMargin.get();
    }
    void InterpAddCoordsMargin(const TqmExtent *AExtentOuter, const TqmExtent *AExtentInner, const QString &AValueMode,
                               const QString &AValueName) override
    {
        auto *points = dynamic_cast<TekKvXYZPoints *>(FPoints);
        auto *ds = dynamic_cast<TekKvDatasetTabular *>(InterpDataset());
        if (!points || !ds || points->CoordsMargin()->Count() > 0)
            return;
        TfProgress progress;
        progress.Initialize(QStringLiteral("Extracting margin data from source"), 0, 1, false, false);
        const QString valueField =
            AValueMode.compare(QStringLiteral("Elevation"), Qt::CaseInsensitive) == 0 ? QString() : AValueName;
        TqmExtent extent;
        extent.MinMaxInit3D();
        std::unique_ptr<TqmCoords> found = ds->GetData_PointsBetween(AExtentOuter, AExtentInner, valueField, extent);
        TqmCoords *margin = points->CoordsMargin();
        for (TqmCoord *c : *found)
            margin->AddNew(c->Easting(), c->Northing(), c->Elevation(), c->Value());
        // The index covers the points with one unit to spare on every axis.
        points->CoordsMarginOcTree()->Clear();
        if (margin->Count() > 0) {
            const TqmExtent grown(extent.MinX() - 1, extent.MaxX() + 1, extent.MinY() - 1, extent.MaxY() + 1,
                                  extent.MinZ() - 1, extent.MaxZ() + 1);
            points->CoordsMarginOcTree()->BuildTree(&grown, margin);
        }
        progress.Hide();
    }

    bool Alive() const { return FPoints != nullptr; }

    // The stacks and logs save what the wizard left in the settings with the project.
    void KeepSettings()
    {
        auto *stacks = dynamic_cast<TekKvCylinderStacks *>(FPoints);
        auto *logs = dynamic_cast<TekKvLogs *>(FPoints);
        if (!stacks && !logs)
            return;
        QDomDocument d;
        QDomElement parent = d.createElement(QStringLiteral("Object"));
        d.appendChild(parent);
        FSettings->SaveXML(d, parent);
        QDomDocument kept;
        kept.appendChild(kept.importNode(parent.firstChildElement(), true));
        (stacks ? stacks->InterpolationDoc() : logs->InterpolationDoc()) = kept;
    }

protected:
    void Notification(TComponent *AComponent, TOperation AOperation) override
    {
        TComponent::Notification(AComponent, AOperation);
        if (AOperation == TOperation::opRemove && AComponent == FPoints)
            FPoints = nullptr;
    }

private:
    TekKvObject *FPoints;
    std::function<QString()> FDatasetName;
    std::unique_ptr<TekKalvoraInterpolation> FSettings;
    std::unique_ptr<TqmCoords> FMargin;
};

std::map<const TekKvObject *, std::unique_ptr<TXYZPointsInterpolation>> &PointSetRoles()
{
    static std::map<const TekKvObject *, std::unique_ptr<TXYZPointsInterpolation>> roles;
    return roles;
}

} // namespace

void GatherPointSetMargin(TekKvXYZPoints *APoints)
{
    IekKvInterpolation *src = InterpolationSourceOf(APoints);
    auto *ds = src ? dynamic_cast<TekKvDatasetTabular *>(src->InterpDataset()) : nullptr;
    TekKalvoraInterpolation *ip = src ? src->InterpInterpolation() : nullptr;
    if (!ds || !ip || APoints->CoordsMargin()->Count() > 0)
        return;
    const TqmExtent inner = ds->GetExtent();
    // Nothing to gather when all of the source's data lies in the extent.
    const TqmExtent &all = ds->ExtentSource();
    if (all.Populated2D()) {
        TqmExtent overlap;
        TekExtentOverlapType type = TekExtentOverlapType::eotNone;
        all.GetOverlapExtent2D(&inner, &overlap, type);
        if (type == TekExtentOverlapType::eotIdentical || type == TekExtentOverlapType::eotFullInside)
            return;
    }
    TqmExtent outer(inner);
    outer.SetMinX(inner.MinX() - 2 * ip->SearchRadX);
    outer.SetMaxX(inner.MaxX() + 2 * ip->SearchRadX);
    outer.SetMinY(inner.MinY() - 2 * ip->SearchRadY);
    outer.SetMaxY(inner.MaxY() + 2 * ip->SearchRadY);
    src->InterpAddCoordsMargin(&outer, &inner, ip->ValueMode(), ip->ValueName());
}

IekKvInterpolation *InterpolationSourceOf(TekKvObject *AObject)
{
    if (!AObject)
        return nullptr;
    if (auto *own = dynamic_cast<IekKvInterpolation *>(AObject))
        return own;
    std::function<QString()> datasetName;
    if (auto *points = dynamic_cast<TekKvXYZPoints *>(AObject))
        datasetName = [points] { return points->DatasetName(); };
    else if (auto *stacks = dynamic_cast<TekKvCylinderStacks *>(AObject))
        datasetName = [stacks] { return stacks->GetDatasetName(); };
    else if (auto *logs = dynamic_cast<TekKvLogs *>(AObject))
        datasetName = [logs] { return logs->GetDatasetName(); };
    else
        return nullptr;
    auto &roles = PointSetRoles();
    // Roles of freed sets are dropped here (a new set may have the address
    // of a freed one).
    for (auto it = roles.begin(); it != roles.end();)
        it = it->second->Alive() ? std::next(it) : roles.erase(it);
    auto it = roles.find(AObject);
    if (it != roles.end())
        return it->second.get();
    auto role = std::make_unique<TXYZPointsInterpolation>(AObject, std::move(datasetName));
    TXYZPointsInterpolation *r = role.get();
    roles.emplace(AObject, std::move(role));
    return r;
}
