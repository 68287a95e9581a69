/*
 * Keeps a map layer's description apart from the GIS layer that shows it, so the latter can be
 * thrown away and rebuilt at will. RefreshData picks the loader for the layer's kind of source;
 * the external and web loaders unload, name a new GIS layer, fill it and add it to the map's
 * viewer. Styling and group position are copied into this object before a GIS layer is freed and
 * put back after a refresh. SaveXML and LoadXML carry the description, including that styling,
 * through the project file. The GIS layer is owned here, while the viewer gets a plain pointer.
 */
#include "kvMapLayer.h"

#include "kvGisWeb.h"
#include "kvMapDataSources.h"
#include "kvMap.h"
#include "kvDateTime.h"
#include "kvUserQuestion.h"
#include "qmColorScale.h"
#include "qmLogFile.h"
#include "qmMath.h"
#include "qmTypes.h"
#include "qmXMLUtils.h"
#include "kvClassRegistry.h"
#include "kvFilerEditor.h"
#include "kvKalvoraGlobal.h"
#include "kvKalvoraManager.h"
#include "kvKalvoraSettings.h"
#include "kvObject.h"
#include "kvObjectUtils.h"
#include "kvFormHost.h"
#include "kvObjectEditors.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>

// Logging must not fail its caller: with no program object, no log file, or a write that throws a
// standard exception, the text goes to Qt's debug stream instead.
void KvMapLog(const QString &AText)
{
    if (TekKalvoraGlobal *g = KalvoraGlobal())
        if (TqmLogFile *log = g->LogFile()) {
            try {
                log->WriteString(AText);
                return;
            } catch (const std::exception &) {
                // fall through to the debug stream
            }
        }
    qWarning().noquote() << AText;
}

TekKvMapLayer::TekKvMapLayer(TekKvMap *AKvMap) : FKvMap(AKvMap), FColorScale(std::make_unique<TqmColorScale>())
{
    // A missing predefined scale is only logged, so the layer can still be created and loaded.
    try {
        FColorScale->InitPredefined(QStringLiteral("Gray Scale"));
    } catch (const std::exception &e) {
        KvMapLog(
            QStringLiteral("Map layer: predefined colour scale not available: %1").arg(QString::fromUtf8(e.what())));
    }
}

TekKvMapLayer::~TekKvMapLayer()
{
    // A modeless dialog or a legend window shows this layer: they go with it.
    for (QPointer<QObject> *w : {&FEditorForm, &FLegendWindow})
        if (QObject *form = w->data()) {
            *w = nullptr;
            // The guarded pointer was cleared first, so code that runs during the form's
            // destruction no longer finds it here.
            delete form;
        }
    // An exception that left the destructor would end the program, so a failed unload is only
    // logged.
    try {
        UnloadData();
    } catch (const std::exception &e) {
        KvMapLog(QStringLiteral("Map layer %1: unloading failed: %2").arg(FDisplayName, QString::fromUtf8(e.what())));
    }
}

// A modal editor is simply run. A modeless one exists at most once per layer: a second call brings
// the open form to the front.
void TekKvMapLayer::ShowEditor()
{
    if (!EditorModal()) {
        // Both are needed: EditorStopping clears the flag, while the guarded pointer turns null by
        // itself if the form is deleted some other way.
        if (FEditorShown && FEditorForm) {
            FormHost()->BringToFront(FEditorForm);
            return;
        }
        QObject *form = KvObjectEditors().CreatePart<TekKvMapLayer>(ClassName(), this);
        if (!form)
            return;
        FEditorForm = form;
        FEditorShown = true;
        FormHost()->Show(form);
        return;
    }
    KvObjectEditors().RunPart<TekKvMapLayer>(ClassName(), this);
}

// Only forgets the form and does not delete it. The next ShowEditor then creates a new one.
void TekKvMapLayer::EditorStopping()
{
    FEditorShown = false;
    FEditorForm = nullptr;
}

void TekKvMapLayer::ShowDataEditor()
{
    KvObjectEditors().RunPart<TekKvMapLayer>(DataEditorKey(), this);
}

// Null for a layer without a map, so callers test the result.
TkvGisViewer *TekKvMapLayer::Viewer() const
{
    return FKvMap ? FKvMap->GIS() : nullptr;
}

// Takes ownership and frees the previous GIS layer at the assignment, without the Remove call that
// UnloadData makes first.
void TekKvMapLayer::SetGISLayer(std::unique_ptr<TkvGisLayer> ALayer)
{
    FGISLayer = std::move(ALayer);
    if (FGISLayer) {
        // The back pointer leads from a GIS layer to its map layer.
        FGISLayer->Tag = this;
        FGISLayer->Viewer = Viewer();
    }
}

// Creates no GIS layer at this level, it only names one that is already set. That is why the
// loaders test FGISLayer again after calling it.
void TekKvMapLayer::InitGISLayer()
{
    if (FGISLayer)
        InitGISLayerNames(FGISLayer.get());
}

QString TekKvMapLayer::GetCacheFileName(const QString &) const
{
    return (FKvMap ? FKvMap->LocalDir() : QString()) + QLatin1Char('/') + FCacheFileNameLoad;
}

TkvGisExtent TekKvMapLayer::GetSceneExtent() const
{
    const TqmExtent &e = ProjectSettings()->SceneExtent();
    return {e.MinX(), e.MinY(), e.MaxX(), e.MaxY()};
}

// Always logs, then chooses where the user sees the text. During a refresh of all data or the
// loading of a project it is appended to the error file, so that no message box halts the run. If
// that file has no name or cannot be opened, the message box appears after all.
void TekKvMapLayer::ReportError(const QString &AText) const
{
    KvMapLog(AText);
    TekKalvoraGlobal *g = KalvoraGlobal();
    const bool batch = (g && g->RefreshingAllData()) || (KalvoraFilerEditor() && KalvoraFilerEditor()->IsLoading());
    if (batch && g && !g->TempFileRefreshErrors().isEmpty()) {
        QFile f(g->TempFileRefreshErrors());
        if (f.open(QIODevice::Append | QIODevice::Text)) {
            QTextStream ts(&f);
            ts.setEncoding(QStringConverter::Utf8);
            ts << AText << "\n";
            return;
        }
    }
    AskUser(AText, TMsgDlgType::mtInformation, {TMsgDlgBtn::mbOK});
}

// Logs without asking the user, unlike ReportError.
void TekKvMapLayer::UnloadAfterError(const QString &ASource, const std::exception &AError)
{
    KvMapLog(
        QStringLiteral("Map layer %1: %2 not shown: %3").arg(FDisplayName, ASource, QString::fromUtf8(AError.what())));
    UnloadData();
}

// The order matters: the group position is read while the old GIS layer still exists, the data is
// loaded, then styling, group and layer order are applied to whatever GIS layer the loader left.
void TekKvMapLayer::RefreshData()
{
    StoreHierarchyGroup();
    TkvGisViewer *v = Viewer();
    if (v)
        v->Lock();
    // Unlocks on every way out, including the early returns below and an exception from a loader;
    // otherwise the viewer would stay locked.
    struct Unlock
    {
        TkvGisViewer *v;
        ~Unlock()
        {
            if (v)
                v->Unlock();
        }
    } unlock{v};
    // Returning before the loaders keeps the current GIS layer and leaves the cache unwritten when
    // the source is gone.
    if (!GetOnline())
        return; // an offline layer stays as it is
    switch (FMapLayerBase) {
    case TekKvMapLayerBase::mlbNone: RefreshDataNone(); break;
    case TekKvMapLayerBase::mlbDataset: RefreshDataDataset(); break;
    case TekKvMapLayerBase::mlbObject: RefreshDataObject(); break;
    case TekKvMapLayerBase::mlbExternal: RefreshDataExternal(); break;
    case TekKvMapLayerBase::mlbWeb: RefreshDataWeb(); break;
    }
    // The layer's extent covers the shapes just made: drawing and "Full
    // Extent" go by it.
    if (auto *v = dynamic_cast<TkvGisLayerVector *>(FGISLayer.get()))
        v->RecalcExtent();
    // A loader may have replaced the GIS layer, so the styling that UnloadData saved from the old
    // one has to be applied again.
    LoadGISConfig();
    RestoreHierarchyGroup();
    if (FKvMap)
        FKvMap->Layers()->UpdateGISLayerOrder();
    // The cache of an external layer is rewritten only when the file's time or size differs from
    // the remembered values, or while the scene extent is being moved. Other kinds are cached at
    // every refresh that gets this far.
    if (FMapLayerBase == TekKvMapLayerBase::mlbExternal) {
        const bool moving = KalvoraGlobal() && KalvoraGlobal()->MovingSceneExtent();
        if (SameFloat8(FExternalAgeTmp, FExternalAge) && FExternalSizeTmp == FExternalSize && !moving)
            return;
        FExternalAge = FExternalAgeTmp;
        FExternalSize = FExternalSizeTmp;
    }
    SaveCache();
}

// Compares as text with eight decimals, so 45000.123456781 and 45000.123456784 count as the same.
// An exact comparison would take such tiny differences for a changed file.
bool TekKvMapLayer::SameFloat8(double a, double b)
{
    return QString::number(a, 'f', 8) == QString::number(b, 'f', 8);
}

// The link to an object is its class name and display name, not a pointer, so it is looked up
// afresh each time and is null once no object matches. An unregistered class name is used as
// stored.
TekKvObject *TekKvMapLayer::FindKvObject() const
{
    const TekKvObjectClass *cls = GetKvObjectClassByName(FObjectClassName);
    const QString clsName = cls ? cls->ClassName : FObjectClassName;
    return TekKalvoraManager::GetKvObject(
        FObjectDisplayName, [&](TekKvObject *o) { return o->ClassName().compare(clsName, Qt::CaseInsensitive) == 0; });
}

// Tells whether a refresh has a source to read. Web layers always count as online, since only the
// request itself can show whether the service answers.
bool TekKvMapLayer::GetOnline() const
{
    switch (FMapLayerBase) {
    case TekKvMapLayerBase::mlbNone:
    case TekKvMapLayerBase::mlbWeb: return true;
    case TekKvMapLayerBase::mlbDataset: {
        IekKvMapDatasets *d = KvMapDatasets();
        return d && d->DatasetExists(FDatasetName) && d->DatasetOnline(FDatasetName);
    }
    case TekKvMapLayerBase::mlbObject: return FindKvObject() != nullptr;
    case TekKvMapLayerBase::mlbExternal: return QFileInfo::exists(GetExternalFileName());
    }
    return false;
}

namespace {
QString ProjectDir()
{
    TfKalvoraFilerEditor *f = KalvoraFilerEditor();
    return f ? f->Directory() : QString();
}
// Accepts both kinds of slash, so a Windows path stored in a project also works elsewhere:
// C:\data\a.shp gives a.shp. Without a slash, lastIndexOf returns -1 and the whole text is kept.
QString FileNamePart(const QString &path)
{
    QString p = path;
    p.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return p.mid(p.lastIndexOf(QLatin1Char('/')) + 1);
}
} // namespace

// Only builds the path and does not test whether the file exists. Empty when no project directory
// is known.
QString TekKvMapLayer::GetExternalFileNameInProjectDir() const
{
    const QString dir = ProjectDir();
    if (dir.isEmpty())
        return {};
    return QDir(dir).filePath(FileNamePart(FExternalFileName));
}

// Lets a project that was moved together with its files still find them. A file of the same name
// directly in the project directory wins, then one found by FindFileInProjectDir, and last the
// stored path, which may not exist.
QString TekKvMapLayer::GetExternalFileName() const
{
    const QString inDir = GetExternalFileNameInProjectDir();
    if (!inDir.isEmpty() && QFileInfo::exists(inDir))
        return inDir;
    const QString dir = ProjectDir();
    if (!dir.isEmpty()) {
        const QString found = FindFileInProjectDir(FExternalFileName, dir);
        if (!found.isEmpty())
            return found;
    }
    return FExternalFileName;
}

// Compares path texts without regard to case, so it is true when the search above settled on
// another path than the stored one.
bool TekKvMapLayer::GetSourceFoundLocal() const
{
    return FMapLayerBase == TekKvMapLayerBase::mlbExternal
           && GetExternalFileName().compare(FExternalFileName, Qt::CaseInsensitive) != 0;
}

// The GIS layer's caption takes precedence and is copied back into the field, so this getter
// changes the object.
QString TekKvMapLayer::GetDisplayName()
{
    if (FGISLayer)
        FDisplayName = FGISLayer->Caption;
    return FDisplayName;
}

// The caption has to follow, or the next GetDisplayName would bring back the old name.
void TekKvMapLayer::SetDisplayName(const QString &Value)
{
    FDisplayName = Value;
    if (FGISLayer)
        FGISLayer->Caption = Value;
}

void TekKvMapLayer::UdateDisplayNameFromGIS()
{
    if (FGISLayer)
        FDisplayName = FGISLayer->Caption;
}

void TekKvMapLayer::RefreshDataExternal()
{
    // -1 marks a file that was not found. RefreshData compares these temporary values with the
    // remembered ones after the load.
    FExternalAgeTmp = -1;
    FExternalSizeTmp = -1;
    const QString file = GetExternalFileName();
    const QFileInfo fi(file);
    if (fi.exists()) {
        FExternalAgeTmp = kv::dateTimeToDays(fi.lastModified());
        FExternalSizeTmp = fi.size();
        // Also saves the current styling into FConfigText, which is applied to the new GIS layer
        // before it opens.
        UnloadData();
        InitGISLayer();
        if (!FGISLayer)
            return;
        try {
            FGISLayer->Path = file;
            // The stored styling names the layer's coordinate system: it must be
            // known before the shapes are transformed into the map's.
            if (!FConfigText.isEmpty())
                FGISLayer->ApplyConfigText(FConfigText);
            FGISLayer->Open();
            AddGISLayerToViewer(FGISLayer.get());
        } catch (const std::exception &e) {
            // A layer that failed to open is removed completely rather than left half loaded in
            // the viewer.
            UnloadData();
            ReportError(QString::fromUtf8(e.what()));
        }
    } else if (!FNotFoundShown) {
        UnloadData();
        AskUser(QStringLiteral("(") + (FKvMap ? FKvMap->DisplayName() : QString())
                    + QStringLiteral(") External map layer source file not found: ") + FExternalFileName,
                TMsgDlgType::mtInformation, {TMsgDlgBtn::mbOK});
        // The message and the unload happen once; this method does not clear the flag, so later
        // refreshes stay silent.
        FNotFoundShown = true;
    }
}

void TekKvMapLayer::RefreshDataWeb()
{
    UnloadData();
    InitGISLayer();
    if (!FGISLayer)
        return;
    try {
        // The service is asked on a worker thread into a layer of its own, so a
        // time-out leaves nothing behind that the worker still writes to.
        std::shared_ptr<TkvGisLayer> probe;
        // The probe must be of the same kind as the real layer, because the casts below rely on
        // it.
        if (FGISLayer->IsVector())
            probe = std::make_shared<TkvGisLayerVector>();
        else
            probe = std::make_shared<TkvGisLayerPixel>();
        probe->Path = FMapWebType == TekKvMapWebType::mwtWFS ? KvGisWfsSource(FURL) : KvGisWmsSource(FURL);
        probe->Epsg = FGISLayer->Epsg;
        // The probe gets a viewer of its own with the map's coordinate system, so the worker never
        // touches the map's viewer. The lambda holds shared pointers to both, which keeps them
        // alive if the wait ends before the worker does.
        auto dummyShared = std::make_shared<TkvGisViewer>();
        if (TkvGisViewer *v = Viewer())
            dummyShared->SetEpsg(v->Epsg());
        KvGisRunWithTimeout(
            [probe, dummyShared] {
                probe->Viewer = dummyShared.get();
                probe->Open();
                // Drops the plain pointer before the viewer can be freed.
                probe->Viewer = nullptr;
            },
            KvGisWebTimeoutSeconds());
        // Remembered so that the names given by InitGISLayer survive the transfer of the contents.
        const QString name = FGISLayer->Name, caption = FGISLayer->Caption;
        if (auto *pv = dynamic_cast<TkvGisLayerVector *>(probe.get())) {
            auto *target = static_cast<TkvGisLayerVector *>(FGISLayer.get());
            target->ClearFields();
            target->ImportStructure(*pv);
            for (int i = 0; i < pv->ShapeCount(); ++i)
                target->AddShapeCopy(*pv->Shape(i), pv);
            target->RecalcExtent();
            // Filling the layer from the service is not an edit by the user, so it must not ask to
            // be saved.
            target->SetMustSave(false);
            target->Epsg = pv->Epsg;
        } else if (auto *pp = dynamic_cast<TkvGisLayerPixel *>(probe.get())) {
            static_cast<TkvGisLayerPixel *>(FGISLayer.get())->SetPicture(pp->Picture(), pp->Extent());
        }
        // The layer shows the plain address, not the source text that was built for the probe.
        FGISLayer->Path = FURL;
        FGISLayer->Name = name;
        FGISLayer->Caption = caption;
        AddGISLayerToViewer(FGISLayer.get());
    } catch (const std::exception &e) {
        // The layer is added even after a failure, so it keeps its place in the map and can be
        // refreshed later.
        AddGISLayerToViewer(FGISLayer.get());
        ReportError(QStringLiteral("Could not open web service layer: ") + FDisplayName + QStringLiteral("\r\r")
                    + QString::fromUtf8(e.what()));
    }
}

// Without a GIS layer the last saved styling stays, which lets it outlast the time between an
// unload and the next load.
void TekKvMapLayer::SaveGISConfig()
{
    if (!FGISLayer)
        return;
    FConfigText = FGISLayer->ConfigText();
}

void TekKvMapLayer::LoadGISConfig()
{
    if (FConfigText.isEmpty() || !FGISLayer)
        return;
    FGISLayer->ApplyConfigText(FConfigText);
    // Zones of a pixel layer take effect on its picture only through this extra call.
    if (auto *p = dynamic_cast<TkvGisLayerPixel *>(FGISLayer.get()))
        p->ApplyZones();
    if (TkvGisViewer *v = Viewer())
        v->Update();
}

// A layer that is in no group keeps the group last stored, so a GIS layer not yet placed does not
// wipe the position.
void TekKvMapLayer::StoreHierarchyGroup()
{
    if (!FGISLayer || !FKvMap)
        return;
    const QString g = FKvMap->Hierarchy_GetGroup(FGISLayer.get());
    if (!g.isEmpty()) {
        FGroupName = g;
        FGroupIndex = FKvMap->Hierarchy_GetIndex(FGISLayer.get());
    }
}

void TekKvMapLayer::RestoreHierarchyGroup()
{
    // While a project loads, the groups are left alone.
    if (KalvoraFilerEditor() && KalvoraFilerEditor()->IsLoading())
        return;
    if (!FGISLayer || FGroupName.isEmpty() || !Viewer())
        return;
    TkvGisHierarchyGroup *g = Viewer()->FindGroup(FGroupName);
    if (!g)
        return;
    // Groups hold layers by name, so the name is first taken out of every group; otherwise the
    // layer could be listed twice.
    for (auto &other : Viewer()->Groups)
        other.Layers.removeAll(FGISLayer->Name);
    // With three layers left in the group, indexes 0 to 2 insert in front of an existing one.
    // Index 3, a negative or a larger one appends.
    if (FGroupIndex >= 0 && FGroupIndex <= g->Layers.size() - 1)
        g->Layers.insert(FGroupIndex, FGISLayer->Name);
    else
        g->Layers.append(FGISLayer->Name);
}

void TekKvMapLayer::AddGISLayerToViewer(TkvGisLayer *ALayer)
{
    if (!ALayer)
        return;
    // Without a viewer the layer only gets its own extent.
    if (TkvGisViewer *v = Viewer()) {
        v->Add(ALayer);
        v->RecalcExtent();
    }
    ALayer->RecalcExtent();
}

// If Wells is taken, Wells1 is tried, then Wells2 and so on, ignoring case. The layer's own GIS
// layer is left out of the comparison, so renaming it to its present name adds no number.
QString TekKvMapLayer::GetUniqueGISLayerName(const QString &ABaseName) const
{
    TkvGisViewer *v = Viewer();
    if (!v)
        return ABaseName;
    QString candidate = ABaseName;
    for (int n = 1;; ++n) {
        bool used = false;
        for (int i = 0; i < v->ItemCount() && !used; ++i)
            used = v->Item(i) != FGISLayer.get() && v->Item(i)->Name.compare(candidate, Qt::CaseInsensitive) == 0;
        if (!used)
            return candidate;
        candidate = ABaseName + QString::number(n);
    }
}

// The name is made unique because groups refer to it, while the caption shows the display name
// unchanged, even if two layers share it.
void TekKvMapLayer::InitGISLayerNames(TkvGisLayer *ALayer)
{
    if (!ALayer)
        return;
    ALayer->Name = GetUniqueGISLayerName(FDisplayName);
    ALayer->Caption = FDisplayName;
    ALayer->Collapsed = FCollapsed;
}

// Points become one shape per coordinate, each with the coordinate's own ID, and the result is
// null. An arc or polygon becomes a single shape with AID, which is returned. Null coordinates add
// nothing, but the layer is still cleared if asked.
TkvGisShape *TekKvMapLayer::AddCoordsAsShapes(TkvGisLayerVector *ALayer, const TqmCoords *ACoords, bool AClear,
                                              TkvGisShapeType AShapeType, const QString &AID)
{
    if (!ALayer)
        return nullptr;
    ALayer->SupportedShapes = {AShapeType};
    ALayer->DefaultShapeType = AShapeType;
    if (AClear) {
        ALayer->ClearShapes();
        ALayer->SetMustSave(false);
    }
    TkvGisShape *result = nullptr;
    if (ACoords) {
        if (AShapeType == TkvGisShapeType::stPoint) {
            for (int i = 0; i < ACoords->Count(); ++i) {
                const TqmCoord *c = ACoords->GetItem(i);
                TkvGisShape *s = ALayer->CreateShape(TkvGisShapeType::stPoint);
                s->AddPart();
                s->AddPoint(c->Easting(), c->Northing());
                ALayer->SetField(s, QStringLiteral("ID"), c->IDStr());
            }
        } else if ((AShapeType == TkvGisShapeType::stArc || AShapeType == TkvGisShapeType::stPolygon)
                   && ACoords->Count() > 0) {
            result = ALayer->CreateShape(AShapeType);
            result->AddPart();
            for (int i = 0; i < ACoords->Count(); ++i)
                result->AddPoint(ACoords->GetItem(i)->Easting(), ACoords->GetItem(i)->Northing());
            ALayer->SetField(result, QStringLiteral("ID"), AID);
        }
        ALayer->RecalcExtent();
    }
    return result;
}

// A null source with AClear set leaves an empty layer. Shapes marked as deleted in the source are
// not carried over.
void TekKvMapLayer::CopyShapesFrom(TkvGisLayerVector *ALayer, const TkvGisLayerVector *ASource, bool AClear)
{
    if (!ALayer)
        return;
    if (AClear) {
        ALayer->ClearShapes();
        ALayer->SetMustSave(false);
    }
    if (ASource) {
        // The fields have to exist before the shapes that carry values for them are copied.
        ALayer->ImportStructure(*ASource);
        for (int i = 0; i < ASource->ShapeCount(); ++i)
            if (!ASource->Shape(i)->IsDeleted)
                ALayer->AddShapeCopy(*ASource->Shape(i), ASource);
    }
    ALayer->RecalcExtent();
}

// Scales both sides by the same factor so that the longer one becomes 2048: 6000 by 3000 gives
// 2048 by 1024. Smaller bitmaps are left alone, never enlarged.
void TekKvMapLayer::LimitBitmapSize(int &AWidth, int &AHeight)
{
    if (AWidth <= 2048 && AHeight <= 2048)
        return;
    const double m = AWidth >= AHeight ? AWidth : AHeight;
    AWidth = static_cast<int>(RoundHalfEven(AWidth * 2048.0 / m));
    AHeight = static_cast<int>(RoundHalfEven(AHeight * 2048.0 / m));
}

// Since the object is found by name, a rename has to be followed here or the layer would lose its
// source and go offline.
void TekKvMapLayer::ObjectNameChanged(TekKvObject *AKvObject, const QString &AOldName, const QString &ANewName)
{
    if (FMapLayerBase != TekKvMapLayerBase::mlbObject || !AKvObject)
        return;
    if (AKvObject->ClassName().compare(FObjectClassName, Qt::CaseInsensitive) != 0
        || AOldName.compare(FObjectDisplayName, Qt::CaseInsensitive) != 0)
        return;
    FObjectDisplayName = ANewName;
    if (FGISLayer) {
        FGISLayer->Name = GetUniqueGISLayerName(ANewName);
        FGISLayer->Caption = ANewName;
    }
}

void TekKvMapLayer::ObjectChanged(TekKvObject *AKvObject)
{
    if (FMapLayerBase != TekKvMapLayerBase::mlbObject || !AKvObject)
        return;
    if (AKvObject->ClassName().compare(FObjectClassName, Qt::CaseInsensitive) != 0
        || AKvObject->DisplayName().compare(FObjectDisplayName, Qt::CaseInsensitive) != 0)
        return;
    // While the map itself is editing this object, a refresh would reload the layer in the middle
    // of the edit.
    if (FKvMap && FKvMap->ObjectEdited() == AKvObject)
        return;
    RefreshData();
}

// Styling and group are saved first, because they can only be read from a living GIS layer. A
// second call finds none and changes nothing.
void TekKvMapLayer::UnloadData()
{
    SaveGISConfig();
    StoreHierarchyGroup();
    if (!FGISLayer)
        return;
    // The viewer must let go of its plain pointer before the layer is freed.
    if (TkvGisViewer *v = Viewer())
        v->Remove(FGISLayer.get());
    FGISLayer.reset();
}

// Not const, because the current styling, group and caption are first fetched from the GIS layer
// into the fields.
void TekKvMapLayer::SaveXML(QDomDocument &XMLDocument, QDomElement LayerNode)
{
    SaveGISConfig();
    StoreHierarchyGroup();
    XMLWriteString(LayerNode, QStringLiteral("ClassName"), ClassName());
    XMLWriteString(LayerNode, QStringLiteral("DisplayName"), GetDisplayName());
    XMLWriteBool(LayerNode, QStringLiteral("Collapsed"), FCollapsed);
    XMLWriteString(LayerNode, QStringLiteral("ConfigText"), FConfigText);
    XMLWriteString(LayerNode, QStringLiteral("GroupName"), FGroupName);
    XMLWriteInteger(LayerNode, QStringLiteral("GroupIndex"), FGroupIndex);
    // Enumerations are stored as numbers, so reordering their values would change the meaning of
    // saved projects.
    XMLWriteInteger(LayerNode, QStringLiteral("MapLayerBase"), static_cast<int>(FMapLayerBase));
    XMLWriteString(LayerNode, QStringLiteral("CacheFileNameLoad"), FCacheFileNameLoad);
    XMLWriteString(LayerNode, QStringLiteral("CacheFileNameShort"), FCacheFileNameShort);
    XMLWriteInteger(LayerNode, QStringLiteral("ColorScaleSubSamp"), FColorScaleSubSamp);
    FColorScale->SaveXML(XMLDocument, LayerNode, QStringLiteral("ColorScale"));
    XMLWriteString(LayerNode, QStringLiteral("DatasetName"), FDatasetName);
    XMLWriteInteger(LayerNode, QStringLiteral("DatasetType"), FDatasetType);
    XMLWriteString(LayerNode, QStringLiteral("ObjectClassName"), FObjectClassName);
    XMLWriteString(LayerNode, QStringLiteral("ObjectDisplayName"), FObjectDisplayName);
    XMLWriteInteger(LayerNode, QStringLiteral("ObjectType"), static_cast<int>(FObjectType));
    XMLWriteString(LayerNode, QStringLiteral("ExternalFileName"), FExternalFileName);
    XMLWriteFloat(LayerNode, QStringLiteral("ExternalAge"), FExternalAge);
    XMLWriteInteger(LayerNode, QStringLiteral("ExternalSize"), static_cast<int>(FExternalSize));
    XMLWriteString(LayerNode, QStringLiteral("URL"), FURL);
}

// Sets fields only and creates no GIS layer; the data appears with a later RefreshData. A missing
// child leaves the field as it was, since the current value is passed as the default.
void TekKvMapLayer::LoadXML(const QDomDocument &XMLDocument, const QDomElement &LayerNode, QChar AXMLDecimalSep)
{
    FDisplayName = XMLReadString(LayerNode, QStringLiteral("DisplayName"), FDisplayName);
    FCollapsed = XMLReadBool(LayerNode, QStringLiteral("Collapsed"), FCollapsed);
    FConfigText = XMLReadString(LayerNode, QStringLiteral("ConfigText"), FConfigText);
    FGroupName = XMLReadString(LayerNode, QStringLiteral("GroupName"), FGroupName);
    FGroupIndex = XMLReadInteger(LayerNode, QStringLiteral("GroupIndex"), FGroupIndex);
    const int base = XMLReadInteger(LayerNode, QStringLiteral("MapLayerBase"), static_cast<int>(FMapLayerBase));
    // A number outside the known kinds is ignored and the current kind kept. A kind added after
    // mlbWeb needs this bound moved, or it would not load.
    if (base >= 0 && base <= static_cast<int>(TekKvMapLayerBase::mlbWeb))
        FMapLayerBase = static_cast<TekKvMapLayerBase>(base);
    FCacheFileNameLoad = XMLReadString(LayerNode, QStringLiteral("CacheFileNameLoad"), FCacheFileNameLoad);
    FCacheFileNameShort = XMLReadString(LayerNode, QStringLiteral("CacheFileNameShort"), FCacheFileNameShort);
    FColorScaleSubSamp = XMLReadInteger(LayerNode, QStringLiteral("ColorScaleSubSamp"), FColorScaleSubSamp);
    // Without a stored scale, the one set up by the constructor remains.
    if (!XMLFindChildNode(LayerNode, QStringLiteral("ColorScale")).isNull())
        FColorScale->LoadXML(XMLDocument, LayerNode, QStringLiteral("ColorScale"), AXMLDecimalSep);
    FDatasetName = XMLReadString(LayerNode, QStringLiteral("DatasetName"), FDatasetName);
    FDatasetType = XMLReadInteger(LayerNode, QStringLiteral("DatasetType"), FDatasetType);
    FObjectClassName = XMLReadString(LayerNode, QStringLiteral("ObjectClassName"), FObjectClassName);
    FObjectDisplayName = XMLReadString(LayerNode, QStringLiteral("ObjectDisplayName"), FObjectDisplayName);
    FObjectType = static_cast<TekKvObjectType>(
        XMLReadInteger(LayerNode, QStringLiteral("ObjectType"), static_cast<int>(FObjectType)));
    FExternalFileName = XMLReadString(LayerNode, QStringLiteral("ExternalFileName"), FExternalFileName);
    FExternalAge = XMLReadFloat(LayerNode, QStringLiteral("ExternalAge"), FExternalAge, AXMLDecimalSep);
    FExternalSize = XMLReadInteger(LayerNode, QStringLiteral("ExternalSize"), static_cast<int>(FExternalSize));
    FURL = XMLReadString(LayerNode, QStringLiteral("URL"), FURL);
}
