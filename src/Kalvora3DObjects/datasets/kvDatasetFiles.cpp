/*
 * Reads pictures and 3D mesh files for two dataset types. Each GetData looks up the source, opens
 * it, checks that it can be read as a file and turns exceptions into the read-error report. For
 * pictures a pending metadata update also takes size, type, preview and extent from the image just
 * read, the extent coming from a world or tab file beside it. Meshes are loaded by the freeform
 * itself, except for a converted DXF drawing, whose mesh goes through the line reader at the end.
 */
#include "kvDatasetFiles.h"

#include "kvDatasetEditors.h"
#include "kvSourceGeoSoft.h"

#include "kvUserQuestion.h"
#include "kvWaitCursor.h"
#include "qmTabFile.h"
#include "qmWorldFile.h"
#include "qmXMLUtils.h"
#include "scene/kvGLFreeForm.h"

#include <QFile>
#include <QFileInfo>
#include <QImageReader>

using ST = TekKvSourceType;
using SST = TekKvSourceSubType;

namespace {
QString FilesErrorText(const std::exception &AError)
{
    // The program's own exceptions carry their text as a QString; others give 8-bit text, decoded
    // here with the local encoding.
    if (const auto *k = dynamic_cast<const kv::EKvError *>(&AError))
        return k->Message();
    return QString::fromLocal8Bit(AError.what());
}
} // namespace

// ---------------------------------------------------------------- picture

TekKvDatasetGraphic::TekKvDatasetGraphic()
{
    FDatasetType = TekKvDatasetType::dstGraphic;
    FSourceTypeSet = TekKvSourceTypeSet{ST::stFile};
    FSourceSubTypeSet = TekKvSourceSubTypeSet{SST::sstFileBMP, SST::sstFileJPG};
    // Equal edges mean "no area", the state in which UpdateExtent goes on to the tab file and may
    // offer georeferencing.
    ExtentFixed().SetMinX(0);
    ExtentFixed().SetMaxX(0);
    ExtentFixed().SetMinY(0);
    ExtentFixed().SetMaxY(0);
}

QString TekKvDatasetGraphic::GraphicTypeAsString() const
{
    switch (GraphicType) {
    case TekKvGraphicType::gtBMP: return QStringLiteral("BMP");
    case TekKvGraphicType::gtJPG: return QStringLiteral("JPG");
    default: return QStringLiteral("Unknown");
    }
}

void TekKvDatasetGraphic::Assign(const TekKvDataset *Other)
{
    TekKvDataset::Assign(Other);
    // Another dataset type hands over the base part only, since the cast then gives null.
    if (const auto *o = dynamic_cast<const TekKvDatasetGraphic *>(Other); o && o != this) {
        PixelsX = o->PixelsX;
        PixelsY = o->PixelsY;
        GraphicType = o->GraphicType;
    }
}

QString TekKvDatasetGraphic::GetInfoString() const
{
    // An 800 by 600 JPG starts with "Type=JPG;W=800;H=600;", followed by the extent and limit
    // texts.
    return QStringLiteral("Type=") + GraphicTypeAsString() + QStringLiteral(";W=") + QString::number(PixelsX)
           + QStringLiteral(";H=") + QString::number(PixelsY) + QLatin1Char(';') + GetInfoStringExtent()
           + GetInfoStringLimited();
}

void TekKvDatasetGraphic::SaveXML(QDomDocument &Doc, QDomElement &DatasetNode)
{
    TekKvDataset::SaveXML(Doc, DatasetNode);
    XMLWriteInteger(DatasetNode, QStringLiteral("PixelsX"), PixelsX);
    XMLWriteInteger(DatasetNode, QStringLiteral("PixelsY"), PixelsY);
    XMLWriteInteger(DatasetNode, QStringLiteral("GraphicType"), int(GraphicType));
}

void TekKvDatasetGraphic::LoadXML(const QDomDocument &Doc, const QDomElement &DatasetNode, QChar DecimalSep)
{
    TekKvDataset::LoadXML(Doc, DatasetNode, DecimalSep);
    PixelsX = XMLReadInteger(DatasetNode, QStringLiteral("PixelsX"), PixelsX);
    PixelsY = XMLReadInteger(DatasetNode, QStringLiteral("PixelsY"), PixelsY);
    const int t = XMLReadInteger(DatasetNode, QStringLiteral("GraphicType"), int(GraphicType));
    // Stored numbers other than 1 and 2 become gtUnknown, so no value outside the enumeration gets
    // in.
    GraphicType = t == 1 ? TekKvGraphicType::gtBMP : t == 2 ? TekKvGraphicType::gtJPG : TekKvGraphicType::gtUnknown;
}

bool TekKvDatasetGraphic::ShowConfigEditor()
{
    return ShowDatasetEditor(this);
}

TekKvGraphicType TekKvDatasetGraphic::GraphicTypeOfFile(const QString &AFileName)
{
    // The suffix is what follows the last dot, compared in lower case: "Plan.v2.JPG" gives gtJPG.
    const QString ext = QFileInfo(AFileName).suffix().toLower();
    if (ext == QLatin1String("bmp"))
        return TekKvGraphicType::gtBMP;
    if (ext == QLatin1String("jpg"))
        return TekKvGraphicType::gtJPG;
    return TekKvGraphicType::gtUnknown;
}

// Returns the decoded picture, owned by the caller, or nullptr. A missing source, one that does
// not open, a missing file and an unknown suffix end quietly; a failed decode is reported to the
// user.
std::unique_ptr<QImage> TekKvDatasetGraphic::GetData()
{
    TekKvSource *src = GetSource();
    if (!src)
        return nullptr;
    src->SetOpen(true);
    if (!src->GetOpen() || src->GetSourceType() != ST::stFile || !QFileInfo::exists(src->Source()))
        return nullptr;
    const QString file = src->Source();
    const TekKvGraphicType type = GraphicTypeOfFile(file);
    if (type == TekKvGraphicType::gtUnknown)
        return nullptr;
    try {
        QImageReader reader(file, type == TekKvGraphicType::gtBMP ? "BMP" : "JPG");
        auto image = std::make_unique<QImage>(reader.read());
        // QImageReader signals failure by a null image, not by throwing, so it is turned into an
        // exception to reach the report below.
        if (image->isNull())
            throw kv::EKvError(reader.errorString());
        if (MetaDataMustUpdate()) {
            // This must come before UpdateExtent, which needs the pixel counts to place the far
            // edges. False keeps a plain read from asking the user about georeferencing.
            UpdateMetaDataFromGraphic(image.get(), type);
            UpdateExtent(false);
        }
        return image;
    } catch (const std::exception &ex) {
        ShowGetDataError(src, FilesErrorText(ex));
        return nullptr;
    }
}

void TekKvDatasetGraphic::UpdateMetaDataFromGraphic(const QImage *AGraphic, TekKvGraphicType AType)
{
    MetaDataUpdated();
    kv::TWaitCursor wait;
    // Reset first, so that a null picture leaves zero size and an unknown type instead of the
    // previous picture's values.
    PixelsX = 0;
    PixelsY = 0;
    GraphicType = TekKvGraphicType::gtUnknown;
    if (!AGraphic)
        return;
    GraphicType = AType;
    PixelsX = AGraphic->width();
    PixelsY = AGraphic->height();
    DrawPreviewGraphic(*AGraphic, GetExtent());
}

void TekKvDatasetGraphic::UpdateMetaData()
{
    // The flag makes GetData take its metadata branch; the picture itself is dropped, and the
    // cache is written only if one was read.
    SetMetaDataMustUpdate(true);
    if (std::unique_ptr<QImage> image = GetData())
        SaveCache();
}

// Tries the world file first, then the tab file, and with AShowDialog finally asks the user. The
// result goes into ExtentFixed. An offline or non-file source leaves everything as it was.
void TekKvDatasetGraphic::UpdateExtent(bool AShowDialog)
{
    TekKvSource *src = GetSource();
    if (!src || !src->OnLine() || src->GetSourceType() != ST::stFile)
        return;
    const QString file = src->Source();
    TqmExtent &e = ExtentFixed();
    // Both sides must be positive: 0 to 100 in X with 5 to 5 in Y has no area.
    auto hasArea = [&e] { return e.MaxX() - e.MinX() > 0 && e.MaxY() - e.MinY() > 0; };
    // A picture not read yet: its size from the file's header (the edges
    // of the world and tab files are counted in pixels).
    if (PixelsX <= 0 || PixelsY <= 0) {
        // Asks for the size without decoding the picture. If it cannot be told, the counts stay as
        // they are.
        const QSize size = QImageReader(file).size();
        if (size.isValid()) {
            PixelsX = size.width();
            PixelsY = size.height();
        }
    }
    const QString world = GetWorldFileName(file);
    if (!world.isEmpty() && QFileInfo::exists(world)) {
        e.Clear();
        ExtentSource().Clear();
        TqmWorldFile wf(world);
        // A world file gives position and pixel size but not the picture's size, so the right edge
        // needs PixelsX and the bottom edge PixelsY.
        e.SetMinX(wf.GetMinXEdge());
        e.SetMaxX(wf.GetMaxXEdge(PixelsX));
        e.SetMinY(wf.GetMinYEdge(PixelsY));
        e.SetMaxY(wf.GetMaxYEdge());
        ExtentSource().Assign(&e);
    }
    // An area from the world file, or one already held when there is no world file, keeps the tab
    // file from being read.
    if (!hasArea()) {
        const QString tab = GetTabFileName(file);
        if (QFileInfo::exists(tab)) {
            TqmTabFile tf(tab);
            e.SetMinX(tf.GetMinXEdge());
            e.SetMaxX(tf.GetMaxXEdge(PixelsX));
            e.SetMinY(tf.GetMinYEdge(PixelsY));
            e.SetMaxY(tf.GetMaxYEdge());
        }
    }
    if (AShowDialog && !hasArea()) {
        const TModalResult answer =
            AskUser(QStringLiteral("The dataset is not georeferenced! (") + DatasetName() + QStringLiteral(")\n\n")
                        + QStringLiteral("Do you want to georeference it now?"),
                    TMsgDlgType::mtConfirmation, {TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo});
        if (answer == TModalResult::mrYes)
            ShowConfigEditor();
    }
}

// ---------------------------------------------------------------- mesh file

TekKvDatasetFreeformFile::TekKvDatasetFreeformFile()
{
    FDatasetType = TekKvDatasetType::dstFreeformFile;
    FSourceTypeSet = TekKvSourceTypeSet{ST::stFile};
    FSourceSubTypeSet =
        TekKvSourceSubTypeSet{SST::sstFile3DS,   SST::sstFileGTS, SST::sstFileLWO, SST::sstFileMS3D, SST::sstFileNMF,
                              SST::sstFileNURBS, SST::sstFileOBJ, SST::sstFileTIN, SST::sstFileVRML, SST::sstFileGLSM};
}

QString TekKvDatasetFreeformFile::GetInfoString() const
{
    return QStringLiteral("3D freeform file import") + GetInfoStringLimited();
}

// Loads the mesh into the caller's freeform. Unsuitable sources and missing files leave it
// untouched without a message, while exceptions during reading are reported.
void TekKvDatasetFreeformFile::GetData(TGLFreeForm &AFreeForm)
{
    TekKvSource *src = GetSource();
    if (!src)
        return;
    src->SetOpen(true);
    if (!src->GetOpen())
        return;
    // A DXF drawing is read as the mesh the converter made of it.
    auto *dxf = dynamic_cast<TekKvSourceDXF *>(src);
    // A DXF source is accepted whatever its source type, because its mesh file is read in place of
    // the source itself.
    if (!dxf && src->GetSourceType() != ST::stFile)
        return;
    const QString file = dxf ? dxf->OBJFileName() : src->Source();
    if (!QFileInfo::exists(file))
        return;
    try {
        if (dxf)
            ReadDXFConversionMesh(file, AFreeForm);
        else
            AFreeForm.LoadFromFile(file);
        // Reached only after a read that did not throw, so a failed one keeps the previous source
        // extent.
        if (MetaDataMustUpdate())
            ExtentSource().Clear();
    } catch (const std::exception &ex) {
        ShowGetDataError(src, FilesErrorText(ex));
    }
}

namespace {

// The tokens of a line: blanks and commas separate, double quotes group.
void SplitMeshLine(const QByteArray &ALine, std::vector<QByteArray> &ATokens)
{
    ATokens.clear();
    QByteArray token;
    // The flag any records that a token has begun, even an empty one: a,"",b gives three tokens,
    // whereas a,,b gives two.
    bool quoted = false, any = false;
    for (const char c : ALine) {
        if (c == '"') {
            quoted = !quoted;
            any = true;
        } else if (!quoted && (c == ' ' || c == '\t' || c == ',' || c == '\r' || c == '\n')) {
            if (any)
                ATokens.push_back(token);
            token.clear();
            any = false;
        } else {
            token += c;
            any = true;
        }
    }
    // Adds the last token of a line that has no line end; an unclosed quote also runs up to here.
    if (any)
        ATokens.push_back(token);
}

} // namespace

// Reads the "v" and "f" lines of a mesh text file and skips all other kinds. Throws if the file
// cannot be opened or a line is malformed, naming the line in the second case.
void ReadDXFConversionMesh(const QString &AFileName, TGLFreeForm &AFreeForm)
{
    QFile f(AFileName);
    if (!f.open(QIODevice::ReadOnly))
        throw kv::EKvError(QStringLiteral("Cannot open %1: %2").arg(AFileName, f.errorString()));
    // Added before the first line is read, so triangles read ahead of a bad line stay in the
    // freeform.
    TGLMeshObject *mesh = AFreeForm.AddMeshObject();
    std::vector<osg::Vec3f> vertices;
    std::vector<QByteArray> tokens;
    int lineNo = 0;
    // The freeform learns of what was read also when a line ends the reading.
    struct TDone
    {
        TGLFreeForm &Form;
        TGLMeshObject *Mesh;
        // Runs on normal return and when an exception leaves the function, so normals are built
        // for a partly read mesh too.
        ~TDone()
        {
            Mesh->BuildNormals();
            Form.StructureChanged();
        }
    } done{AFreeForm, mesh};
    while (!f.atEnd()) {
        const QByteArray line = f.readLine();
        ++lineNo;
        SplitMeshLine(line, tokens);
        if (tokens.empty())
            continue;
        const QByteArray kind = tokens[0].toLower();
        if (kind == "v") {
            bool ok = tokens.size() >= 4;
            float xyz[3] = {0, 0, 0};
            // The first token that is not a number clears ok and ends the loop. Further tokens
            // after the third number are ignored.
            for (int k = 0; ok && k < 3; ++k)
                xyz[k] = tokens[size_t(k) + 1].toFloat(&ok);
            if (!ok)
                throw kv::EKvError(
                    QStringLiteral("%1, line %2: a vertex needs three numbers").arg(AFileName).arg(lineNo));
            vertices.emplace_back(xyz[0], xyz[1], xyz[2]);
        } else if (kind == "f") {
            bool ok = tokens.size() >= 4;
            std::size_t corner[3] = {0, 0, 0};
            for (int k = 0; ok && k < 3; ++k) {
                const qulonglong n = tokens[size_t(k) + 1].toULongLong(&ok);
                // Vertex numbers count from 1 and may only refer to lines already read: after four
                // vertices, 1 to 4 become 0 to 3, while 0 and 5 are refused.
                ok = ok && n >= 1 && n <= vertices.size();
                corner[k] = ok ? std::size_t(n - 1) : 0;
            }
            if (!ok)
                throw kv::EKvError(QStringLiteral("%1, line %2: a face needs three numbers of vertices read before")
                                       .arg(AFileName)
                                       .arg(lineNo));
            // The second and third corners change places, which reverses the winding: "f 1 2 3" is
            // stored as vertices 1, 3, 2.
            for (const std::size_t c : {corner[0], corner[2], corner[1]}) {
                // The index is taken before the push, so it is the position the vertex is about to
                // get. Each corner gets its own copy; triangles share none.
                mesh->Indices.push_back(std::uint32_t(mesh->Vertices.size()));
                mesh->Vertices.push_back(vertices[c]);
            }
        }
    }
}
