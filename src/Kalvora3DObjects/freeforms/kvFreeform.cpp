/*
 * Keeps triangle meshes in a GL freeform and moves them between import, dataset, project XML and a
 * binary cache file. The XML carries scale, rotation, material and colour, while the triangles
 * travel only through the mesh-list functions at the top. An import or a dataset refresh replaces
 * the mesh, drops the cached extents and then writes the cache; loading the cache goes the other
 * way. The dataset-backed class builds on the plain one and adds the vertical scale, the online
 * state and the shift that follows a moved scene extent.
 */
#include "kvFreeform.h"

#include "kvFormatSettings.h"
#include "kvCacheFile.h"
#include "kvCacheManager.h"
#include "kvClassRegistry.h"
#include "kvDatasetFiles.h"
#include "kvDatasetManager.h"
#include "kvFilerEditor.h"
#include "kvKalvoraGlobal.h"
#include "kvKalvoraManager.h"
#include "kvKalvoraSettings.h"
#include "kvLog.h"
#include "kvMaterialSettings.h"
#include "kvMeshObject.h"
#include "kvObjectEditors.h"
#include "kvSceneUi.h"
#include "kvUserQuestion.h"
#include "kvWaitCursor.h"
#include "qmXMLUtils.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QSaveFile>

#include <cmath>
#include <cstring>

namespace {

// Without project settings the factor is 1.0, so heights stay unscaled.
double FreeformVerticalScale()
{
    const TekKalvoraSettings *p = ProjectSettings();
    return p ? p->VerticalScale() : 1.0;
}

QString FreeformOneDecimal(double AValue)
{
    return FloatToStrFixed(AValue, 1);
}

// Rounds to three decimals on the way out: 1.23456 is stored as 1.235, so a saved and reloaded
// value can differ slightly from the one in memory.
void FreeformWF3(QDomElement N, const char *AName, double AValue)
{
    XMLWriteFloatDecimals(N, QString::fromLatin1(AName), AValue, 3);
}

double FreeformRF(const QDomElement &N, const char *AName, double ADefault, QChar ASep)
{
    return XMLReadFloat(N, QString::fromLatin1(AName), ADefault, ASep);
}

// One NaN or infinite coordinate is enough to reject the corner. It reads three floats, so the
// pointer must have that many behind it.
bool FreeformCornerSound(const float *AV)
{
    return std::isfinite(AV[0]) && std::isfinite(AV[1]) && std::isfinite(AV[2]);
}

// The comparison is exact, without a tolerance: corners a hair apart count as different, and three
// distinct corners on one line pass as well.
bool FreeformSameCorner(const float *A, const float *B)
{
    return A[0] == B[0] && A[1] == B[1] && A[2] == B[2];
}

// ---- mesh-list cache form

constexpr char kMeshListMagic[8] = {'K', 'V', 'M', 'E', 'S', 'H', 'L', '1'};

// Writes the value's bytes as they lie in memory, so T must be trivially copyable and the file
// carries the byte order of the machine that wrote it. A short write raises instead of leaving a
// gap unnoticed.
template <typename T> void MeshListPut(QIODevice &ADevice, const T &AValue)
{
    if (ADevice.write(reinterpret_cast<const char *>(&AValue), sizeof(T)) != qint64(sizeof(T)))
        throw EKvMeshError(QStringLiteral("The mesh list could not be written"));
}

// The element count goes first as 64 bits, then the elements in one block. An empty vector writes
// just the zero count, which the reader needs to stay in step.
template <typename T> void MeshListPutArray(QIODevice &ADevice, const std::vector<T> &AValues)
{
    MeshListPut(ADevice, std::uint64_t(AValues.size()));
    const qint64 bytes = qint64(AValues.size() * sizeof(T));
    if (bytes > 0 && ADevice.write(reinterpret_cast<const char *>(AValues.data()), bytes) != bytes)
        throw EKvMeshError(QStringLiteral("The mesh list could not be written"));
}

template <typename T> T MeshListGet(QIODevice &ADevice)
{
    T v{};
    if (ADevice.read(reinterpret_cast<char *>(&v), sizeof(T)) != qint64(sizeof(T)))
        throw EKvMeshError(QStringLiteral("The mesh list ends early"));
    return v;
}

// Mirror of MeshListPutArray: the same element type must be used on both sides, because the file
// stores a count but no element size.
template <typename T> void MeshListGetArray(QIODevice &ADevice, std::vector<T> &AValues)
{
    const std::uint64_t n = MeshListGet<std::uint64_t>(ADevice);
    // A count is believed only as far as the bytes left can hold it.
    const qint64 left = ADevice.bytesAvailable();
    // Dividing the bytes left, rather than multiplying the count, cannot overflow. With 30 bytes
    // left and 4-byte elements the limit is 30 / 4 = 7, so a count of 8 raises before anything is
    // allocated.
    if (left < 0 || n > std::uint64_t(left) / sizeof(T))
        throw EKvMeshError(QStringLiteral("The mesh list names more values than it holds"));
    AValues.resize(std::size_t(n));
    const qint64 bytes = qint64(n * sizeof(T));
    if (bytes > 0 && ADevice.read(reinterpret_cast<char *>(AValues.data()), bytes) != bytes)
        throw EKvMeshError(QStringLiteral("The mesh list ends early"));
}

} // namespace

// The order of the five arrays is the file format: KvLoadMeshList reads them in the same order, so
// a change here needs the same change there and a new magic, or old caches would be misread.
void KvSaveMeshList(const TGLFreeForm &AFreeForm, QIODevice &ADevice)
{
    if (ADevice.write(kMeshListMagic, sizeof kMeshListMagic) != qint64(sizeof kMeshListMagic))
        throw EKvMeshError(QStringLiteral("The mesh list could not be written"));
    MeshListPut(ADevice, std::uint32_t(AFreeForm.MeshObjectCount()));
    for (int m = 0; m < AFreeForm.MeshObjectCount(); ++m) {
        const TGLMeshObject &mesh = *AFreeForm.MeshObjects(m);
        // The name is stored as UTF-8 bytes, so its count is in bytes and not in characters.
        const QByteArray name = mesh.Name.toUtf8();
        MeshListPutArray(ADevice, std::vector<char>(name.begin(), name.end()));
        MeshListPutArray(ADevice, mesh.Vertices);
        MeshListPutArray(ADevice, mesh.Normals);
        MeshListPutArray(ADevice, mesh.Colors);
        MeshListPutArray(ADevice, mesh.Indices);
    }
}

// Raises when the file cannot be opened, written or committed. The result of mkpath is not looked
// at, since a folder that could not be made shows up as a failed open.
void KvSaveMeshListFile(const TGLFreeForm &AFreeForm, const QString &AFileName)
{
    QDir().mkpath(QFileInfo(AFileName).absolutePath());
    QSaveFile out(AFileName);
    if (!out.open(QIODevice::WriteOnly))
        throw EKvMeshError(QStringLiteral("cannot open ") + AFileName);
    // If this raises, the QSaveFile is destroyed without a commit and the previous file stays as
    // it was.
    KvSaveMeshList(AFreeForm, out);
    if (!out.commit())
        throw EKvMeshError(QStringLiteral("cannot write ") + AFileName);
}

// Either loads the whole list or raises and leaves the freeform's present meshes untouched.
void KvLoadMeshList(TGLFreeForm &AFreeForm, QIODevice &ADevice)
{
    char magic[sizeof kMeshListMagic];
    if (ADevice.read(magic, sizeof magic) != qint64(sizeof magic)
        || std::memcmp(magic, kMeshListMagic, sizeof magic) != 0)
        throw EKvMeshError(QStringLiteral("Not a mesh list of this program"));
    // The mesh count itself is not checked against the file size. Each mesh needs at least five
    // 8-byte counts, so a count too large for the file raises at the first read past the end.
    const std::uint32_t count = MeshListGet<std::uint32_t>(ADevice);
    // Meshes are collected here first, so that an error in a later mesh does not leave the
    // freeform half filled.
    std::vector<std::unique_ptr<TekMeshObject>> meshes;
    for (std::uint32_t m = 0; m < count; ++m) {
        auto mesh = std::make_unique<TekMeshObject>();
        std::vector<char> name;
        MeshListGetArray(ADevice, name);
        mesh->Name = QString::fromUtf8(name.data(), qsizetype(name.size()));
        MeshListGetArray(ADevice, mesh->Vertices);
        MeshListGetArray(ADevice, mesh->Normals);
        MeshListGetArray(ADevice, mesh->Colors);
        MeshListGetArray(ADevice, mesh->Indices);
        meshes.push_back(std::move(mesh));
    }
    // Reached only after every mesh was read; from here the old meshes are replaced.
    AFreeForm.ClearMeshObjects();
    for (auto &mesh : meshes)
        AFreeForm.AddMeshObject(std::move(mesh));
}

// ================================================================= TekKvFreeform

TekKvFreeform::TekKvFreeform(TComponent *AOwner) : TekKvObject(AOwner)
{
    FObjectType = TekKvObjectType::otFreeForm;
    FImageIndex = 18;
    FDisplayName = QStringLiteral("New Freeform");
    FUseFalseCoords = false;
    // The mesh holds world coordinates: the object stands at the world origin.
    SetEasting(0);
    SetNorthing(0);
    SetElevation(0);
    // Created with this object as owner, and needed before the colour and opacity setters below,
    // which write straight into its material.
    FGLFreeform = new TekGLFreeform(this);
    // The mesh's own axes: X east, Y north, Z up.
    FGLFreeform->SetDirection(osg::Vec3d(0, 1, 0));
    FGLFreeform->SetUp(osg::Vec3d(0, 0, -1));
    FGLFreeform->SetDirection(osg::Vec3d(0, 1, 0));
    // The handlers call the virtual methods through this object, so a derived class changes the
    // mouse behaviour by overriding them, without connecting anything again.
    FGLFreeform->OnMouseDblClick = [this](TGLBaseSceneObject *S) { MouseDblClick(S); };
    FGLFreeform->OnMouseUp = [this](TGLBaseSceneObject *S, Qt::MouseButton B, TShiftState Sh, int X, int Y) {
        MouseUp(S, B, Sh, X, Y);
    };
    FGLFreeform->OnMouseDown = [this](TGLBaseSceneObject *S, Qt::MouseButton B, TShiftState Sh, int X, int Y) {
        MouseDown(S, B, Sh, X, Y);
    };
    FGLFreeform->OnMouseShowInfo = [this](TGLBaseSceneObject *S) { MouseShowInfo(S); };
    AddChild(FGLFreeform);
    // Colour before opacity: setting the diffuse colour makes the material opaque, so the reverse
    // order would lose the opacity.
    SetColor(clBlue);
    SetAlpha(1);
    CacheManager()->FileNamesShort().append(CacheFileName());
}

TekKvFreeform::~TekKvFreeform() = default;

// Sets both faces, so the mesh has the same colour seen from either side. The opacity in FAlpha is
// not applied again here; callers that need it call SetAlpha afterwards.
void TekKvFreeform::SetColor(TColor AValue)
{
    FColor = AValue;
    FGLFreeform->Material().FrontProperties().SetDiffuse(AValue);
    FGLFreeform->Material().BackProperties().SetDiffuse(AValue);
    FGLFreeform->StructureChanged();
}

void TekKvFreeform::SetAlpha(double AValue)
{
    FAlpha = AValue;
    FGLFreeform->Material().FrontProperties().SetDiffuseAlpha(float(AValue));
    FGLFreeform->Material().BackProperties().SetDiffuseAlpha(float(AValue));
    FGLFreeform->StructureChanged();
}

qsizetype TekKvFreeform::TriangleCount() const
{
    qsizetype n = 0;
    for (int m = 0; m < FGLFreeform->MeshObjectCount(); ++m)
        n += FGLFreeform->MeshObjects(m)->TriangleCount();
    return n;
}

// AVertices holds nine floats a triangle, three corners of x, y and z; ANormals has the same
// layout or is null. The old mesh is replaced even when no triangle survives the checks.
void TekKvFreeform::SetImportedMesh(const float *AVertices, const float *ANormals, qsizetype ATriangleCount)
{
    auto mesh = std::make_unique<TekMeshObject>();
    mesh->Name = DisplayName();
    // A negative count is taken as zero, so it cannot turn into a huge unsigned number in the
    // reserve calls and the loop.
    const std::size_t n = ATriangleCount > 0 ? std::size_t(ATriangleCount) : 0;
    mesh->Vertices.reserve(n * 3);
    mesh->Indices.reserve(n * 3);
    if (ANormals)
        mesh->Normals.reserve(n * 3);
    FDroppedTriangles = 0;
    for (std::size_t t = 0; t < n; ++t) {
        // Nine floats a triangle: triangle 2 starts at float 18, with its corners at 18, 21 and
        // 24.
        const float *v = AVertices + t * 9;
        if (!FreeformCornerSound(v) || !FreeformCornerSound(v + 3) || !FreeformCornerSound(v + 6)
            || FreeformSameCorner(v, v + 3) || FreeformSameCorner(v + 3, v + 6) || FreeformSameCorner(v, v + 6)) {
            ++FDroppedTriangles;
            continue;
        }
        mesh->AddTriangle(osg::Vec3f(v[0], v[1], v[2]), osg::Vec3f(v[3], v[4], v[5]), osg::Vec3f(v[6], v[7], v[8]));
        // Normals are copied only for triangles that were kept, one for each corner, so they stay
        // in step with the vertices when others are left out.
        if (ANormals)
            for (int k = 0; k < 3; ++k) {
                const float *nv = ANormals + t * 9 + std::size_t(k) * 3;
                mesh->Normals.emplace_back(nv[0], nv[1], nv[2]);
            }
    }
    // Without normals from the importer they are worked out from the triangles that were kept.
    if (!ANormals)
        mesh->BuildTriangleNormals();
    FGLFreeform->ClearMeshObjects();
    FGLFreeform->AddMeshObject(std::move(mesh));
    // The cached extents belong to the previous mesh and must be worked out anew.
    ClearExtents();
    if (FDroppedTriangles > 0) {
        const QString text = QStringLiteral("%1 of %2 triangles of the mesh were left out: they have equal corners or "
                                            "coordinates that are not numbers")
                                 .arg(FDroppedTriangles)
                                 .arg(qsizetype(n));
        WriteLog(DisplayName() + QStringLiteral(": ") + text);
        AskUser(text, TMsgDlgType::mtWarning, {TMsgDlgBtn::mbOK});
    }
    SaveCache();
}

// Flattens all meshes into one list, applying the scale first and then the object's position.
// AVertices is emptied first, so nothing from an earlier call remains.
void TekKvFreeform::MeshTriangles(std::vector<float> &AVertices)
{
    AVertices.clear();
    AVertices.reserve(std::size_t(TriangleCount()) * 9);
    const osg::Vec3d s = FGLFreeform->Scale();
    const double e = Easting(), n = Northing(), z = ElevationField();
    for (int m = 0; m < FGLFreeform->MeshObjectCount(); ++m) {
        const TGLMeshObject &mesh = *FGLFreeform->MeshObjects(m);
        const std::size_t nv = mesh.Vertices.size();
        // The bound t + 2 drops an incomplete last triangle: with 7 indices, t takes 0 and 3, and
        // the single index left at 6 is ignored.
        for (std::size_t t = 0; t + 2 < mesh.Indices.size(); t += 3) {
            // An index beyond the vertex list, as a damaged cache could hold, skips its triangle
            // instead of reading outside the vector.
            if (mesh.Indices[t] >= nv || mesh.Indices[t + 1] >= nv || mesh.Indices[t + 2] >= nv)
                continue;
            for (int k = 0; k < 3; ++k) {
                const osg::Vec3f &v = mesh.Vertices[mesh.Indices[t + std::size_t(k)]];
                AVertices.push_back(float(v.x() * s.x() + e));
                AVertices.push_back(float(v.y() * s.y() + n));
                AVertices.push_back(float(v.z() * s.z() + z));
            }
        }
    }
}

void TekKvFreeform::SaveXML(QDomDocument &XMLDocument, QDomElement ObjectNode)
{
    TekKvObject::SaveXML(XMLDocument, ObjectNode);
    const osg::Vec3d s = FGLFreeform->Scale();
    FreeformWF3(ObjectNode, "Scale", CommonScale);
    // Along scene X (east), Y (vertical) and Z (north-south).
    FreeformWF3(ObjectNode, "ScaleX", s.x());
    // The mesh has Z up while the project file has Y up, so the two are swapped: a mesh scale of
    // (1, 2, 5) is written as ScaleX 1, ScaleY 5, ScaleZ 2. LoadXML swaps them back.
    FreeformWF3(ObjectNode, "ScaleY", s.z());
    FreeformWF3(ObjectNode, "ScaleZ", s.y());
    FreeformWF3(ObjectNode, "RotateX", KvRotateX());
    FreeformWF3(ObjectNode, "RotateY", KvRotateY());
    FreeformWF3(ObjectNode, "RotateZ", KvRotateZ());
    XMLWriteMaterial(XMLDocument, ObjectNode, FGLFreeform->Material(), QStringLiteral("Material"));
    XMLWriteInteger(ObjectNode, QStringLiteral("ColorMode"), int(ColorMode));
    XMLWriteInteger(ObjectNode, QStringLiteral("Color"), int(FColor));
    XMLWriteFloat(ObjectNode, QStringLiteral("Alpha"), FAlpha);
}

void TekKvFreeform::LoadXML(const QDomDocument &XMLDocument, const QDomElement &ObjectNode)
{
    TekKvObject::LoadXML(XMLDocument, ObjectNode);
    const QChar S = XMLDecimalSep();
    CommonScale = FreeformRF(ObjectNode, "Scale", 1, S);
    const double sx = FreeformRF(ObjectNode, "ScaleX", 1, S);
    const double sy = FreeformRF(ObjectNode, "ScaleY", 1, S);
    const double sz = FreeformRF(ObjectNode, "ScaleZ", 1, S);
    // Undoes the swap of SaveXML: the file's vertical ScaleY becomes the mesh's Z scale.
    FGLFreeform->SetScale(sx, sz, sy);
    SetKvRotateX(FreeformRF(ObjectNode, "RotateX", 0, S));
    SetKvRotateY(FreeformRF(ObjectNode, "RotateY", 0, S));
    SetKvRotateZ(FreeformRF(ObjectNode, "RotateZ", 0, S));
    // The material is read before colour and opacity, because the branches below either write
    // those two into it or take them out of it.
    XMLReadMaterial(XMLDocument, ObjectNode, FGLFreeform->Material(), QStringLiteral("Material"), S);
    // Only 1 selects the attribute mode; a value such as 7 falls back to 0, so the enum never
    // holds an undefined value. A missing entry keeps the present mode.
    ColorMode =
        TekKvFreeformColorMode(XMLReadInteger(ObjectNode, QStringLiteral("ColorMode"), int(ColorMode)) == 1 ? 1 : 0);
    const TfKalvoraFilerEditor *filer = KalvoraFilerEditor();
    // The separate Color and Alpha entries count when there is no filer, when the version is 0, or
    // from version 10 on; versions 1 to 9 take the other branch.
    if (!filer || filer->KvMODVersionRead() >= 10 || filer->KvMODVersionRead() == 0) {
        SetColor(TColor(XMLReadInteger(ObjectNode, QStringLiteral("Color"), int(FColor))));
        SetAlpha(XMLReadFloat(ObjectNode, QStringLiteral("Alpha"), FAlpha, S));
    } else {
        // Older projects keep colour and opacity in the material only.
        const osg::Vec4 d = FGLFreeform->Material().FrontProperties().Diffuse();
        // The fields are set directly since the material already has these values. Components from
        // 0 to 1 become 0 to 255 with rounding: 0.5 * 255 = 127.5 gives 128.
        FColor =
            kv::rgbColor(int(std::lround(d.r() * 255)), int(std::lround(d.g() * 255)), int(std::lround(d.b() * 255)));
        FAlpha = d.a();
    }
}

// A failed write is logged and not raised, so the caller carries on without the mesh list in the
// cache.
void TekKvFreeform::SaveCache()
{
    TekKvObject::SaveCache();
    TekKvCacheFile *f = CacheManager()->GetCacheFile(CacheFileName(), true);
    const QString file = f ? f->FileNameFull() : QString();
    if (file.isEmpty())
        return;
    try {
        KvSaveMeshListFile(*FGLFreeform, file);
    } catch (const kv::EKvError &e) {
        WriteLog(ClassName() + QStringLiteral(".SaveCache: the mesh list was not written: ")
                 + QString::fromUtf8(e.what()));
    }
}

// A missing file returns false silently, while a file that cannot be opened or read is logged as
// well. In both cases the meshes in memory stay, because KvLoadMeshList replaces them only at its
// end.
bool TekKvFreeform::LoadMeshCache()
{
    TekKvCacheFile *f = CacheManager()->GetCacheFile(CacheFileName(), false);
    if (!f || !QFileInfo::exists(f->FileNameFull()))
        return false;
    QFile in(f->FileNameFull());
    try {
        if (!in.open(QIODevice::ReadOnly))
            throw EKvMeshError(QStringLiteral("cannot open ") + in.fileName());
        KvLoadMeshList(*FGLFreeform, in);
    } catch (const kv::EKvError &e) {
        WriteLog(ClassName() + QStringLiteral(".LoadCache: the mesh list was not read: ")
                 + QString::fromUtf8(e.what()));
        return false;
    }
    ClearExtents();
    return true;
}

// A disabled object does not read its mesh, which spares the time and memory for something not
// shown.
void TekKvFreeform::LoadCache()
{
    TekKvObject::LoadCache();
    if (CacheManager()->VersionRead() >= 1 && Enabled())
        LoadMeshCache();
}

// The lookup uses the virtual ClassName, so a derived class gets the editor registered under its
// own name; without one the base class decides.
QObject *TekKvFreeform::CreateEditor()
{
    if (KvObjectEditors().Has(ClassName()))
        return KvObjectEditors().Create(ClassName(), this);
    return TekKvObject::CreateEditor();
}

void TekKvFreeform::UpdateExtentObject()
{
    TekKvObject::UpdateExtentObject();
    std::vector<float> v;
    MeshTriangles(v);
    // With no usable triangle the extent stays as the base class left it, rather than becoming an
    // initialised range with no point in it.
    if (v.empty())
        return;
    TqmExtent *e = ExtentObject();
    e->MinMaxInit3D();
    for (std::size_t k = 0; k + 2 < v.size(); k += 3)
        e->ExpandToContain(v[k], v[k + 1], v[k + 2]);
}

// Asks the manager by message to open the editor; without a global object or a manager the double
// click does nothing.
void TekKvFreeform::MouseDblClick(TGLBaseSceneObject *)
{
    if (TekKalvoraGlobal *g = KalvoraGlobal())
        if (TekKalvoraManager *m = g->KalvoraManager())
            m->PostMessage(KvMsgShowEditor);
}

void TekKvFreeform::MouseUp(TGLBaseSceneObject *, Qt::MouseButton, TShiftState, int, int) {}

void TekKvFreeform::MouseDown(TGLBaseSceneObject *, Qt::MouseButton, TShiftState, int, int)
{
    if (IekKvSceneUi *ui = SceneUi())
        ui->SelectInObjectManager(this);
}

void TekKvFreeform::MouseShowInfo(TGLBaseSceneObject *)
{
    AskUser(InfoText(), TMsgDlgType::mtInformation, {TMsgDlgBtn::mbOK});
}

QString TekKvFreeform::InfoText()
{
    return DisplayName() + QStringLiteral("\r\rX: ") + FreeformOneDecimal(Easting()) + QStringLiteral("\rY: ")
           + FreeformOneDecimal(Northing()) + QStringLiteral("\rZ: ") + FreeformOneDecimal(Elevation())
           + QStringLiteral("\r");
}

// ================================================================= TekKvFreeformFile

TekKvFreeformFile::TekKvFreeformFile(TComponent *AOwner)
    : TekKvFreeform(AOwner), FDataset(std::make_unique<TekDatasetHandle>())
{
    FObjectType = TekKvObjectType::otFreeFormFile;
    FImageIndex = 18;
    FDisplayName = QStringLiteral("New Freeform File");
    CacheManager()->SetVersionWrite(1);
    // The list gets a plain pointer to the handle, which this object owns; the destructor must
    // therefore take it out again.
    DatasetHandles().Add(FDataset.get());
}

TekKvFreeformFile::~TekKvFreeformFile()
{
    // Runs before the unique_ptr member frees the handle, so the list does not keep a pointer to
    // freed memory.
    DatasetHandles().Remove(FDataset.get());
}

// Switching it on applies the scale at once; switching it off leaves the last scale and elevation
// in place.
void TekKvFreeformFile::SetUseGlobalVerticalScale(bool AValue)
{
    FUseGlobalVerticalScale = AValue;
    if (AValue)
        UpdateVerticalScale();
}

void TekKvFreeformFile::SaveXML(QDomDocument &XMLDocument, QDomElement ObjectNode)
{
    TekKvFreeform::SaveXML(XMLDocument, ObjectNode);
    XMLWriteString(ObjectNode, QStringLiteral("DatasetName"), DatasetName());
    XMLWriteBool(ObjectNode, QStringLiteral("UseGlobalVerticalScale"), FUseGlobalVerticalScale);
    XMLWriteFloat(ObjectNode, QStringLiteral("OrigElevation"), OrigElevation);
}

void TekKvFreeformFile::LoadXML(const QDomDocument &XMLDocument, const QDomElement &ObjectNode)
{
    TekKvFreeform::LoadXML(XMLDocument, ObjectNode);
    SetDatasetName(XMLReadString(ObjectNode, QStringLiteral("DatasetName"), DatasetName()));
    OrigElevation = XMLReadFloat(ObjectNode, QStringLiteral("OrigElevation"), 1, XMLDecimalSep());
    // Comes after OrigElevation was read, because switching the flag on calls UpdateVerticalScale,
    // which sets the elevation from it.
    SetUseGlobalVerticalScale(
        XMLReadBool(ObjectNode, QStringLiteral("UseGlobalVerticalScale"), FUseGlobalVerticalScale));
}

void TekKvFreeformFile::UpdateVerticalScale()
{
    if (!FUseGlobalVerticalScale)
        return;
    SetElevation(OrigElevation);
    const osg::Vec3d s = FGLFreeform->Scale();
    // Only the third component, the mesh's vertical one, is replaced: a scale of (2, 2, 1) under a
    // vertical scale of 5 becomes (2, 2, 5).
    FGLFreeform->SetScale(s.x(), s.y(), FreeformVerticalScale());
}

void TekKvFreeformFile::SetEnabled(bool Value)
{
    SetEnabledFromCache(Value);
}

void TekKvFreeformFile::ClearWhenDisabled()
{
    FGLFreeform->ClearMeshObjects();
}

void TekKvFreeformFile::LoadCache()
{
    // Calls TekKvObject directly and not TekKvFreeform, whose LoadCache would read the mesh file
    // itself before the version is looked at here.
    TekKvObject::LoadCache();
    TekKvCacheManager *cm = CacheManager();
    if (cm->VersionRead() == 0) {
        // Older projects kept the mesh beside the object; it moves into the cache.
        const QString legacy = QDir(cm->CacheFolder()).filePath(QStringLiteral("~Freeform.glsm"));
        QFile in(legacy);
        if (in.open(QIODevice::ReadOnly)) {
            try {
                KvLoadMeshList(*FGLFreeform, in);
                // The old file is removed only after it was read in full; when reading raises, it
                // stays on disk.
                in.remove();
            } catch (const kv::EKvError &e) {
                WriteLog(QStringLiteral("TekKvFreeformFile.LoadCache: ") + legacy + QStringLiteral(" was not read: ")
                         + QString::fromUtf8(e.what()));
            }
        }
        SaveCache();
        return;
    }
    if (cm->VersionRead() == 1 && Enabled())
        LoadMeshCache();
}

// Applies the project's vertical scale over the one read from the XML when the object follows the
// global scale.
void TekKvFreeformFile::AfterLoadObject()
{
    TekKvFreeform::AfterLoadObject();
    UpdateVerticalScale();
}

bool TekKvFreeformFile::RefreshData()
{
    if (!TekKvObject::RefreshData())
        return false;
    // An object without a dataset name counts as refreshed, with an empty mesh.
    if (DatasetName().isEmpty()) {
        FGLFreeform->ClearMeshObjects();
        return true;
    }
    TekKalvoraDatasetManager *dm = KalvoraDatasetManager();
    // The cast gives null both for an unknown name and for a dataset of another kind, so one test
    // covers the two.
    auto *ds = dm ? dynamic_cast<TekKvDatasetFreeformFile *>(dm->GetDataset(DatasetName())) : nullptr;
    if (!ds)
        return false;
    ClearExtents();
    const TekKalvoraGlobal *g = KalvoraGlobal();
    if (g && g->MovingSceneExtent())
        FGLFreeform->ClearMeshObjects();
    bool result = false;
    if (ds->GetOnLine()) {
        FGLFreeform->ClearMeshObjects();
        // A disabled object fetches no data but still reports success, since its dataset is
        // online.
        if (Enabled())
            ds->GetData(*FGLFreeform);
        result = true;
    }
    FGLFreeform->StructureChanged();
    SaveCache();
    return result;
}

void TekKvFreeformFile::UpdateOnline()
{
    TekKvObject::UpdateOnline();
    if (DatasetName().isEmpty())
        return;
    // Reset first, so a dataset that is missing or of another kind shows as offline with an
    // invalid colour instead of keeping the last state.
    FOnline = false;
    FOnlineColor = QColor();
    TekKalvoraDatasetManager *dm = KalvoraDatasetManager();
    if (auto *ds = dm ? dynamic_cast<TekKvDatasetFreeformFile *>(dm->GetDataset(DatasetName())) : nullptr) {
        FOnline = ds->GetOnLine();
        FOnlineColor = kv::toQColor(ds->GetOnLineColor());
    }
}

void TekKvFreeformFile::UpdateExtentSource()
{
    TekKvObject::UpdateExtentSource();
    TekKalvoraDatasetManager *dm = KalvoraDatasetManager();
    if (TekKvDataset *ds = dm ? dm->GetDataset(DatasetName()) : nullptr)
        ExtentSource()->Assign(&ds->GetExtent());
}

// The position moves against the change of the extent's minimum: when MinX goes from 1000 to 1100,
// an easting of 0 becomes -100. The elevation is not touched, and without both extents there is no
// difference to apply.
void TekKvFreeformFile::SceneExtentChanged(const TqmExtent *OldExtent, const TqmExtent *NewExtent)
{
    TekKvObject::SceneExtentChanged(OldExtent, NewExtent);
    if (!OldExtent || !NewExtent)
        return;
    SetEasting(Easting() - (NewExtent->MinX() - OldExtent->MinX()));
    SetNorthing(Northing() - (NewExtent->MinY() - OldExtent->MinY()));
}

void TekKvFreeformFile::ReloadDatasets()
{
    TekKvObject::ReloadDatasets();
    RefreshData();
}

// The names must equal what ClassName returns, as editors and registered classes are both looked
// up by text. Each factory makes a new object with the given owner.
void RegisterFreeformKvObjectClasses()
{
    RegisterKvObjectClass(QStringLiteral("TekKvFreeform"),
                          [](TComponent *o) -> TekKvObject * { return new TekKvFreeform(o); });
    RegisterKvObjectClass(QStringLiteral("TekKvFreeformFile"),
                          [](TComponent *o) -> TekKvObject * { return new TekKvFreeformFile(o); });
}
