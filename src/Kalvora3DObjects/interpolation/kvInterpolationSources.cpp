#include "kvInterpolationSources.h"

#include "kvDataset.h"
#include "kvDatasetManager.h"
#include "kvKalvoraGlobal.h"
#include "kvObject.h"
#include "kvXYZPoints.h"
#include "qmTypes.h"

#include <QDir>

#include <iterator>
#include <map>
#include <memory>

namespace {

class TXYZPointsInterpolation : public TComponent, public IekKvInterpolation
{
public:
    explicit TXYZPointsInterpolation(TekKvXYZPoints *APoints)
        : FPoints(APoints),
          FSettings(std::make_unique<TekKalvoraInterpolation>(KalvoraGlobal() ? KalvoraGlobal()->TempDir()
                                                                              : QDir::tempPath())),
          FMargin(std::make_unique<TqmCoords>(true))
    {
        APoints->FreeNotification(this);
        FSettings->SetPointReader([this](bool AShowDialog, QString &AInfo) -> std::unique_ptr<TqmCoords> {
            if (!FPoints)
                return nullptr;
            return std::unique_ptr<TqmCoords>(FPoints->GetPointData(AShowDialog, AInfo));
        });
    }
    ~TXYZPointsInterpolation() override
    {
        BeginDestroy();
        if (FPoints)
            FPoints->RemoveFreeNotification(this);
    }

    void InterpShowWizard() override
    {
        if (FPoints)
            FSettings->ShowEditor(FPoints);
    }
    void InterpShowWizardFast() override
    {
        if (FPoints)
            FSettings->ShowEditor(FPoints, true);
    }
    TekKalvoraInterpolation *InterpInterpolation() override { return FSettings.get(); }
    TekKvDataset *InterpDataset() override
    {
        TekKalvoraDatasetManager *m = KalvoraDatasetManager();
        return FPoints && m ? m->GetDataset(FPoints->DatasetName()) : nullptr;
    }
    TekKvSource *InterpSource() override
    {
        TekKvDataset *d = InterpDataset();
        return d ? d->GetSource() : nullptr;
    }
    bool InterpCanAutoGetCoords() override { return true; }
    // Points beyond the shown part of the source are gathered by the point
    // editing of the set, not here.
    bool InterpCanAddMargin() override { return false; }
    TqmCoords *InterpCoordsMargin() override { return FMargin.get(); }
    void InterpAddCoordsMargin(const TqmExtent *, const TqmExtent *, const QString &, const QString &) override {}

    bool Alive() const { return FPoints != nullptr; }

protected:
    void Notification(TComponent *AComponent, TOperation AOperation) override
    {
        TComponent::Notification(AComponent, AOperation);
        if (AOperation == TOperation::opRemove && AComponent == FPoints)
            FPoints = nullptr;
    }

private:
    TekKvXYZPoints *FPoints;
    std::unique_ptr<TekKalvoraInterpolation> FSettings;
    std::unique_ptr<TqmCoords> FMargin;
};

std::map<const TekKvObject *, std::unique_ptr<TXYZPointsInterpolation>> &PointSetRoles()
{
    static std::map<const TekKvObject *, std::unique_ptr<TXYZPointsInterpolation>> roles;
    return roles;
}

} // namespace

IekKvInterpolation *InterpolationSourceOf(TekKvObject *AObject)
{
    if (!AObject)
        return nullptr;
    if (auto *own = dynamic_cast<IekKvInterpolation *>(AObject))
        return own;
    auto *points = dynamic_cast<TekKvXYZPoints *>(AObject);
    if (!points)
        return nullptr;
    auto &roles = PointSetRoles();
    // Roles of freed sets are dropped here (a new set may have the address
    // of a freed one).
    for (auto it = roles.begin(); it != roles.end();)
        it = it->second->Alive() ? std::next(it) : roles.erase(it);
    auto it = roles.find(AObject);
    if (it != roles.end())
        return it->second.get();
    auto role = std::make_unique<TXYZPointsInterpolation>(points);
    TXYZPointsInterpolation *r = role.get();
    roles.emplace(AObject, std::move(role));
    return r;
}
