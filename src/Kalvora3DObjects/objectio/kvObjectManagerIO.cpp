/*
 * Moves objects between the scene and files: the selected object is exported as an object archive,
 * STL, OBJ, DXF or Surfer grid, and an imported file becomes a new child in the object tree. The
 * dialog versions settle a file name and format, then hand over to the methods that take a name or
 * a stream. Which forms an object offers is found by dynamic_cast to the interfaces it implements.
 * The manager's selection is the shared state: export methods look it up again themselves, and
 * imports use it as the parent.
 */
#include "kvObjectManagerIO.h"

#include "kvCapabilities.h"
#include "kvClassRegistry.h"
#include "kvDataset.h"
#include "kvDatasetManager.h"
#include "kvKalvora.h"
#include "kvKalvoraGlobal.h"
#include "kvKalvoraManager.h"
#include "kvLog.h"
#include "kvObject.h"
#include "kvObjectArchive.h"
#include "kvObjectCreator.h"
#include "kvObjectIO.h"
#include "kvObjectInterfaces.h"
#include "kvObjectUtils.h"
#include "kvSource.h"
#include "kvUserQuestion.h"
#include "qmGrid.h"
#include "qmRegistry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <memory>

namespace {

// Registry place of the folder where the import dialog starts; it is written back after an archive
// import, not after STL or DXF.
const QString kGeneralSettings = QStringLiteral("\\GeneralSettings");
const QString kLastDirKvOBJ = QStringLiteral("LastDirKvOBJ");

void info(const QString &AText)
{
    AskUser(AText, TMsgDlgType::mtInformation, {TMsgDlgBtn::mbOK});
}

void resetProgress()
{
    if (TekKalvoraGlobal *g = KalvoraGlobal())
        g->ResetProgressBar();
}

// The object made by its class name with its role; an error naming what is
// missing when the class cannot be made here.
template <typename TRole>
TekKvObject *createWithRole(const QString &AClassName, const QString &AKind, TekKvObject *AOwner, TRole *&ARole)
{
    // The capability check comes before creation, so a class that is ruled out is reported with
    // its reason and no object is made.
    if (const QString why = KvCapabilities().Reason({TekKvCapabilities::ClassKey(AClassName)}); !why.isEmpty())
        throw EKvObjectIOError(why);
    TekKvObject *o = CreateKvObjectByClassName(AClassName, AOwner);
    // ARole and the returned pointer are two views of one object, so deleting the object also ends
    // the role. A null object gives a null role too and ends in the same error.
    ARole = dynamic_cast<TRole *>(o);
    if (!ARole) {
        delete o;
        throw EKvObjectIOError(
            QStringLiteral("Not available in this version: %1 objects cannot take the file").arg(AKind));
    }
    return o;
}

// The child must be in the parent before the tree is refreshed, or the refresh would not show it.
// The DXF import does these steps itself because it loads the object's data between them.
void appendImported(TekKalvoraManager &AManager, TekKvObject *AParent, TekKvObject *AObject)
{
    AParent->AddChild(AObject);
    AManager.RefreshTree();
    AManager.ObjectChanged(AParent);
}

} // namespace

// The selected object, otherwise the root of the current scene. Null when there is neither, which
// the imports take as nothing to do.
TekKvObject *TekKalvoraManagerIO::ImportParent(TekKalvoraManager &AManager)
{
    if (TekKvObject *s = AManager.SelectedKvObject())
        return s;
    TekKalvora *scene = TekKalvoraManager::Scene();
    return scene ? scene->KvRootObject() : nullptr;
}

// ---------------------------------------------------------------- export

void TekKalvoraManagerIO::ExportObject(TekKalvoraManager &AManager)
{
    TekKvObject *s = AManager.SelectedKvObject();
    if (!s)
        return;
    // At most one of the three groups of filters is added, tested in the order layer, surface,
    // mesh. The code after the dialog reads the filter index against that same order, so the two
    // must be changed together.
    auto *layer = dynamic_cast<IekKvThicknessGrid *>(s);
    auto *surface = dynamic_cast<IekKvMeshExportGrid *>(s);
    auto *mesh = dynamic_cast<IekKvMeshTriangles *>(s);
    TFileNameQuestion q;
    q.Save = true;
    q.ConfirmOverwrite = true;
    q.Title = QStringLiteral("Export Kalvora3D Object");
    q.NameFilters = {QStringLiteral("Kalvora3D Object (*.kvobj)")};
    if (layer) {
        q.NameFilters << QStringLiteral("Surfer Grid (*.grd)");
        // Filter indices count from 1, so 2 preselects the Surfer grid just added rather than the
        // archive.
        q.FilterIndex = 2;
        const QString last = layer->ThicknessSavePath();
        // The last path is proposed only while that file still exists; otherwise the dialog opens
        // without a suggestion.
        if (!last.isEmpty() && QFileInfo::exists(last)) {
            q.FileName = last;
            q.Directory = QFileInfo(last).absolutePath();
        }
    } else if (surface) {
        q.NameFilters << QStringLiteral("STL File (*.stl)") << QStringLiteral("OBJ File (*.obj)")
                      << QStringLiteral("AutoCAD DXF (*.dxf)");
    } else if (mesh) {
        q.NameFilters << QStringLiteral("STL File (*.stl)");
    }
    if (!AskFileName(q))
        return;
    // An index of 0 or less means no filter was reported and falls back to 1, the archive.
    const int index = q.FilterIndex <= 0 ? 1 : q.FilterIndex;
    // A name without an extension takes the chosen form's ("kvobj" first).
    if (QFileInfo(q.FileName).suffix().isEmpty()) {
        // For "STL File (*.stl)" the last "*." is at position 10, mid(11) gives ".stl)" and
        // chopping the bracket leaves ".stl". value() yields an empty string for an index outside
        // the list, so the name then stays as it is.
        const QString &filter = q.NameFilters.value(index - 1);
        const qsizetype star = filter.lastIndexOf(QLatin1String("*."));
        if (star >= 0)
            q.FileName += filter.mid(star + 1).chopped(1);
    }
    if (index == 1) {
        ExportObject(AManager, q.FileName);
        return;
    }
    // Index 1 has been dealt with, so a layer or a mesh has one form left and needs no switch.
    if (layer) {
        ExportObjectToDiffGrid(AManager, q.FileName);
        return;
    }
    if (mesh) {
        KvObjectIO::WriteFileSafely(q.FileName, [&](QIODevice &dev) { ExportObjectToSTL(AManager, dev); });
        return;
    }
    switch (index) {
    case 2: KvObjectIO::WriteFileSafely(q.FileName, [&](QIODevice &dev) { ExportObjectToSTL(AManager, dev); }); break;
    case 3: KvObjectIO::WriteFileSafely(q.FileName, [&](QIODevice &dev) { ExportObjectToOBJ(AManager, dev); }); break;
    // DXF is given the real file name instead of a stream, because the OBJ written for the
    // converter takes its name from it.
    case 4: ExportObjectToDXF(AManager, q.FileName); break;
    default: break;
    }
}

void TekKalvoraManagerIO::ExportObject(TekKalvoraManager &AManager, const QString &AFileName)
{
    TekKvObject *s = AManager.SelectedKvObject();
    if (!s)
        return;
    // Stays false for an object without children, which is saved without a question. Cancel, or a
    // dialog closed without an answer, leaves before anything is written.
    bool withChilds = false;
    if (s->CountKvObjects() > 0) {
        const TModalResult r = AskUser(QStringLiteral("Save children?"), TMsgDlgType::mtConfirmation,
                                       {TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo, TMsgDlgBtn::mbCancel});
        if (r == TModalResult::mrCancel || r == TModalResult::mrNone)
            return;
        withChilds = r == TModalResult::mrYes;
    }
    ResetObjectFileCounter();
    SaveKvOBJ(s, AFileName, withChilds, nullptr, true);
    resetProgress();
}

bool TekKalvoraManagerIO::ExportObjectToSTL(TekKalvoraManager &AManager, QIODevice &AStream)
{
    // Triangles supplied by the object itself take precedence over a grid. With no selection both
    // casts give null and the method returns false without writing to the stream.
    if (auto *mesh = dynamic_cast<IekKvMeshTriangles *>(AManager.SelectedKvObject())) {
        std::vector<float> vertices;
        mesh->MeshTriangles(vertices);
        KvObjectIO::ExportTrianglesToSTL(vertices, AStream);
        return true;
    }
    auto *surface = dynamic_cast<IekKvMeshExportGrid *>(AManager.SelectedKvObject());
    const TGrid *grid = surface ? surface->MeshExportGrid() : nullptr;
    if (!grid)
        return false;
    KvObjectIO::ExportGridToSTL(*grid, AStream);
    return true;
}

bool TekKalvoraManagerIO::ExportObjectToOBJ(TekKalvoraManager &AManager, QIODevice &AStream)
{
    auto *surface = dynamic_cast<IekKvMeshExportGrid *>(AManager.SelectedKvObject());
    const TGrid *grid = surface ? surface->MeshExportGrid() : nullptr;
    if (!grid)
        return false;
    KvObjectIO::ExportGridToOBJ(*grid, AStream);
    return true;
}

void TekKalvoraManagerIO::ExportObjectToDXF(TekKalvoraManager &AManager, const QString &AFileName)
{
    auto *surface = dynamic_cast<IekKvMeshExportGrid *>(AManager.SelectedKvObject());
    const TGrid *grid = surface ? surface->MeshExportGrid() : nullptr;
    if (!grid)
        return;
    // A missing grid has returned quietly above; a converter that is absent or fails is raised as
    // an error, since the user would otherwise look for a DXF that was not made.
    if (!KvObjectIO::ExportGridToDXF(*grid, AFileName, KvObjectIO::MeshConvProgram()))
        throw EKvObjectIOError(
            QStringLiteral("The mesh converter did not write %1; the OBJ file beside it holds the mesh")
                .arg(QDir::toNativeSeparators(AFileName)));
}

bool TekKalvoraManagerIO::ExportObjectToDiffGrid(TekKalvoraManager &AManager, const QString &AFileName)
{
    auto *layer = dynamic_cast<IekKvThicknessGrid *>(AManager.SelectedKvObject());
    if (!layer)
        return false;
    // The layer builds this grid for the call and the caller owns it, unlike the mesh export grid,
    // which is only borrowed.
    std::unique_ptr<TGrid> grid(layer->CreateThicknessGrid());
    if (!grid)
        return false;
    grid->SaveSurferBinary7(AFileName);
    // Remembered after the save, so a save that throws leaves the earlier path in place. The next
    // export dialog proposes this path.
    layer->SetThicknessSavePath(AFileName);
    return true;
}

// ---------------------------------------------------------------- import

void TekKalvoraManagerIO::ImportObject(TekKalvoraManager &AManager)
{
    TFileNameQuestion q;
    q.Title = QStringLiteral("Import Kalvora3D Object");
    q.NameFilters = {QStringLiteral("Kalvora3D Theme (*.kvobj)"), QStringLiteral("STL File (*.stl)"),
                     QStringLiteral("AutoCAD DXF (*.dxf)")};
    TqmRegistry *reg = ProgramRegistry();
    q.Directory = reg ? reg->GetValue(kGeneralSettings, kLastDirKvOBJ, QDir::currentPath()) : QDir::currentPath();
    if (!AskFileName(q))
        return;
    // The file's own extension decides; the chosen filter serves names without one.
    const QString ext = QFileInfo(q.FileName).suffix().toLower();
    // Starts from the filter and is overridden by a known extension: "top.STL" chosen under the
    // archive filter becomes kind 2. A name with some other extension keeps the filter's kind.
    int kind = q.FilterIndex <= 0 ? 1 : q.FilterIndex;
    if (ext == QLatin1String("kvobj"))
        kind = 1;
    else if (ext == QLatin1String("stl"))
        kind = 2;
    else if (ext == QLatin1String("dxf"))
        kind = 3;
    switch (kind) {
    case 1:
        ImportObject(AManager, q.FileName);
        // Also reached when the import was declined with a message or its failure was logged,
        // because the call above returns normally in those cases.
        if (reg)
            reg->SetValue(kGeneralSettings, kLastDirKvOBJ, QFileInfo(q.FileName).absolutePath());
        break;
    case 2: {
        QFile f(q.FileName);
        if (!f.open(QIODevice::ReadOnly))
            throw EKvObjectIOError(QStringLiteral("Cannot open %1: %2").arg(q.FileName, f.errorString()));
        ImportObjectFromSTL(AManager, f, q.FileName);
        break;
    }
    case 3: ImportObjectFromDXF(AManager, q.FileName); break;
    default: break;
    }
}

void TekKalvoraManagerIO::ImportObject(TekKalvoraManager &AManager, const QString &AFileName)
{
    TekKvObject *parent = ImportParent(AManager);
    if (!parent)
        return;
    // Stays empty when the class name cannot be read, so an unreadable archive and one without a
    // class name end in the same message.
    QString cls;
    try {
        cls = GetKvObjFileClassName(AFileName);
    } catch (const kv::EKvError &) {
        LogCaught(QStringLiteral("TekKalvoraManager"), QStringLiteral("ImportObject"));
    }
    if (cls.isEmpty()) {
        info(QStringLiteral("Unknown object type. Can not import"));
        return;
    }
    // The root above the parent tells which tree the import would land in: maps go only under a
    // map root, other objects only under an object root. Under another kind of root nothing is
    // imported.
    TekKvObject *root = parent->RootObject();
    const bool isMap = cls.compare(QLatin1String("TekKvMap"), Qt::CaseInsensitive) == 0;
    if (dynamic_cast<TekKvRootObject *>(root)) {
        if (isMap) {
            info(QStringLiteral("Can not import map into Objects!"));
            return;
        }
    } else if (dynamic_cast<TekKvRootMap *>(root)) {
        if (!isMap) {
            info(QStringLiteral("Can not import object into Maps!"));
            return;
        }
    } else {
        return;
    }
    try {
        const QFileInfo fi(AFileName);
        // The creator takes bare file names and the folder separately, and is given a pointer to
        // this list, so the list is declared first and outlives it.
        QStringList childFiles{fi.fileName()};
        TekKalvoraCreatorObject creator(parent, &childFiles, fi.absolutePath());
        creator.Execute();
        // The first created object is named after the file without its last extension:
        // "north.top.kvobj" gives "north.top".
        if (!creator.CreatedObjects().empty())
            creator.CreatedObjects().front()->SetDisplayName(fi.completeBaseName());
        resetProgress();
        AManager.RefreshTree();
        AManager.ObjectChanged(parent);
    } catch (const std::exception &) {
        // The creator has reported the archive that failed.
        LogCaught(QStringLiteral("TekKalvoraManager"), QStringLiteral("ImportObject"));
    }
}

TekKvObject *TekKalvoraManagerIO::ImportObjectFromSTL(TekKalvoraManager &AManager, QIODevice &AFileStream,
                                                      const QString &AFileName)
{
    TekKvObject *parent = ImportParent(AManager);
    if (!parent)
        return nullptr;
    // Asked before the file is read, so a large STL is not parsed for a class that cannot be made.
    if (const QString why = KvCapabilities().Reason({TekKvCapabilities::ClassKey(QStringLiteral("TekKvFreeform"))});
        !why.isEmpty())
        throw EKvObjectIOError(why);
    // The mesh is read completely before the object is created, so a bad file leaves the tree
    // unchanged. The error is raised again with the file name added.
    TKvTriangleMesh mesh;
    try {
        mesh = KvObjectIO::ImportSTL(AFileStream);
    } catch (const kv::EKvError &e) {
        throw EKvObjectIOError(QStringLiteral("Cannot import %1: %2").arg(AFileName, QString::fromUtf8(e.what())));
    }
    IekKvMeshImport *target = nullptr;
    TekKvObject *o = createWithRole(QStringLiteral("TekKvFreeform"), QStringLiteral("freeform mesh"), parent, target);
    // The count is in triangles, not floats: 18 vertex floats are passed as 2.
    target->SetImportedMesh(mesh.Vertices.data(), mesh.Normals.data(), qsizetype(mesh.TriangleCount()));
    o->SetSilentDisplayName(QFileInfo(AFileName).completeBaseName());
    appendImported(AManager, parent, o);
    return o;
}

TekKvObject *TekKalvoraManagerIO::ImportObjectFromDXF(TekKalvoraManager &AManager, const QString &AFileName)
{
    TekKvObject *parent = ImportParent(AManager);
    if (!parent)
        return nullptr;
    TekKalvoraSourceManager *sources = KalvoraSourceManager();
    TekKalvoraDatasetManager *datasets = KalvoraDatasetManager();
    if (!sources || !datasets)
        throw EKvObjectIOError(QStringLiteral("Not available in this version: needs the source and dataset managers"));
    IekKvDatasetObject *target = nullptr;
    // Held here so that an error raised further down deletes the object; target points into the
    // same object.
    std::unique_ptr<TekKvObject> o(
        createWithRole(QStringLiteral("TekKvFreeformFile"), QStringLiteral("freeform file"), parent, target));
    o->SetEasting(0);
    o->SetNorthing(0);
    o->SetElevation(0);
    const QString fileName = QFileInfo(AFileName).fileName();
    // The link runs by name from object to dataset to source, so source and dataset must get their
    // unique names before the next one refers to them.
    TekKvSource *source = sources->AddNewSource(TekKvSourceType::stDXF);
    if (!source)
        throw EKvObjectIOError(QStringLiteral("Not available in this version: DXF sources cannot be made"));
    source->SetSourceName(sources->GetUniqueName(fileName));
    source->SetSource(AFileName);
    TekKvDataset *dataset = datasets->AddNewDataset(TekKvDatasetType::dstFreeformFile);
    if (!dataset) {
        // Takes the new source out again, so that a failed import does not leave a source without
        // a dataset.
        sources->DeleteSource(source);
        throw EKvObjectIOError(QStringLiteral("Not available in this version: freeform-file datasets cannot be made"));
    }
    dataset->SetSourceName(source->SourceName());
    dataset->SetDatasetName(datasets->GetUniqueName(fileName));
    target->SetObjectDatasetName(dataset->DatasetName());
    // Ownership is given up before the object goes to the parent, so it is not deleted when this
    // method returns.
    TekKvObject *made = o.release();
    made->SetSilentDisplayName(QFileInfo(AFileName).completeBaseName() + QStringLiteral("_Model"));
    parent->AddChild(made);
    // Needs the dataset name set above, and runs before the tree refresh and the change notice so
    // that both see the refreshed object.
    made->RefreshData();
    AManager.RefreshTree();
    AManager.ObjectChanged(parent);
    return made;
}
