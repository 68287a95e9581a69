// The Add Data wizard's objects of files that need no page of their own: a
// 3D grid of a GRD3 file and the mesh of a DXF file.
#include "kvAddDataWizard.h"

#include "kvClassRegistry.h"
#include "kvDatasetGrid3D.h"
#include "kvErrors.h"
#include "kvGrid3D.h"
#include "kvKalvoraGlobal.h"
#include "kvKalvoraManager.h"
#include "kvLog.h"
#include "kvObject.h"
#include "kvObjectInterfaces.h"
#include "kvWaitCursor.h"
#include "qmGrid.h"

#include <QLineEdit>

#include <exception>
#include <memory>

namespace {

const QString kFilesLogTag = QStringLiteral("TfKalvoraAddDataWizard");

} // namespace

QString TfKalvoraAddDataWizard::Grid3DFileProblem(const QString &AFileName)
{
    try {
        TGrid header(TGridValueType::gvtSingle);
        header.Open(AFileName, true);
        if (header.Empty() || !header.Is3D())
            return QStringLiteral("The file holds no 3D grid.");
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    }
    return QString();
}

void TfKalvoraAddDataWizard::ConfigureGrid3DDataset(TekKvDatasetGrid3D *ADataset)
{
    // A grid of the cloud service has no local file before its download.
    if (SourceDomainOf(GetChosenSourceType()) == TekSourceDomainType::sdtNimbora)
        return;
    // The whole grid: its extent from the file's header.
    try {
        TGrid header(TGridValueType::gvtSingle);
        header.Open(FTmpSourceText, true);
        if (header.Empty() || !header.Is3D())
            return;
        TqmExtent cells;
        header.GetExtentCells(&cells);
        FTmpExtent.Assign(&cells);
        ADataset->ExtentFixed().Assign(&cells);
        ADataset->SetExtentIsFixed(true);
    } catch (const std::exception &e) {
        LogCaught(kFilesLogTag, QStringLiteral("3D grid header: ") + QString::fromUtf8(e.what()));
    }
}

TekKvObject *TfKalvoraAddDataWizard::CreateGrid3D(const QString &AName, const QString &AGroup)
{
    TekKvDataset *d = TmpDataset();
    if (!dynamic_cast<TekKvDatasetGrid3D *>(d))
        throw kv::EKvError(QStringLiteral("The dataset of the 3D grid is not a 3D grid dataset"));
    kv::TWaitCursor wait;
    auto *g = new TekKvGrid3D(FParentObject);
    FCreatedObject = g;
    g->SetSilentDisplayName(AName);
    g->SetGridDatasetName(d->DatasetName());
    PlaceObject(g, AGroup);
    g->UpdateOnline();
    if (!g->RefreshData() || !g->Grid() || g->Grid()->Empty())
        throw kv::EKvError(QStringLiteral("The 3D grid could not be read from ") + FTmpSourceText);
    // Everything of the grid is shown at first: the value limits take its
    // range, the node cubes are on.
    TGrid *grid = g->Grid();
    grid->UpdateValueProperties();
    if (!grid->Discrete())
        g->ColorScale()->FitToMinMax(grid->MinValue(), grid->MaxValue());
    g->LimitsValueMin = grid->MinValue();
    g->LimitsValueMax = grid->MaxValue();
    g->SetNodeCubesVisible(true);
    g->UpdateAll(true);
    if (TekKalvoraGlobal *global = KalvoraGlobal())
        if (TekKalvoraManager *m = global->KalvoraManager())
            m->RefreshTree();
    return g;
}

TekKvObject *TfKalvoraAddDataWizard::CreateFreeformFile(const QString &AName, const QString &AGroup)
{
    TekKvDataset *d = TmpDataset();
    if (!d)
        throw kv::EKvError(QStringLiteral("The dataset of the mesh could not be made"));
    const QString why = ObjectKindUnavailableReason(TekObjectType::otFreeformFile);
    if (!why.isEmpty())
        throw kv::EKvError(why);
    std::unique_ptr<TekKvObject> made(CreateKvObjectByClassName(QStringLiteral("TekKvFreeformFile"), FParentObject));
    auto *target = dynamic_cast<IekKvDatasetObject *>(made.get());
    if (!target)
        throw kv::EKvError(QStringLiteral("Mesh objects cannot take a DXF file in this version"));
    TekKvObject *o = made.release();
    FCreatedObject = o;
    // The mesh keeps the file's own coordinates.
    o->SetEasting(0);
    o->SetNorthing(0);
    o->SetElevation(0);
    o->SetSilentDisplayName(AName);
    target->SetObjectDatasetName(d->DatasetName());
    PlaceObject(o, AGroup);
    if (!o->RefreshData())
        throw kv::EKvError(QStringLiteral("The DXF file could not be read: ") + FTmpSourceText);
    return o;
}
