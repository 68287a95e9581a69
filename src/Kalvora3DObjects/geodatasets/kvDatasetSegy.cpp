/*
 * Reads a SEG-Y line through the dataset's source into either of two section types and derives the
 * trace count, the source extent, a preview and the trace points from it. Both GetData overloads
 * open the source, take the reading options from it, read, set the source extent and empty the
 * section when the line misses the dataset's extent; exceptions end in ShowGetDataError.
 * UpdateMetaData works through GetData: it raises a flag, and the read then calls
 * UpdateMetaDataFromSection. The registration at the end makes the dataset classes known and
 * connects map layers to vector themes.
 */
#include "kvDatasetSegy.h"
#include "kvDatasetVectorTheme.h"

#include "kvDatasetEditors.h"
#include "kvDatasetManager.h"
#include "kvGis.h"
#include "kvMapDataSources.h"
#include "kvSourceSegy.h"

#include "ekSeisSection.h"
#include "kvWaitCursor.h"
#include "qmTypes.h"
#include "qmXMLUtils.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>

using SST = TekKvSourceSubType;

namespace {
// The reading options of a SEG-Y source: its byte order and whether the
// trace positions are the group coordinates. A plain file source of the
// SEG-Y type has no options of its own: big-endian, source coordinates.
struct TSegyReadOptions
{
    bool BigEndian = true;
    bool GroupXY = false;
};
TSegyReadOptions ReadOptionsOf(const TekKvSource *ASource)
{
    TSegyReadOptions o;
    // The cast also gives null for a null source, which therefore gets the defaults too.
    if (const auto *segy = dynamic_cast<const TekKvSourceFileSegy *>(ASource)) {
        o.BigEndian = segy->IsBigEndian();
        o.GroupXY = segy->UseGroupXYCoords();
    }
    return o;
}
} // namespace

void TekSegySection::Clear()
{
    // Header is left as it is; GetData reads it anew right after clearing.
    Traces.clear();
    MinX = MaxX = MinY = MaxY = 0;
}

void TekSegySection::UpdateExtent()
{
    MinX = MaxX = MinY = MaxY = 0;
    for (size_t i = 0; i < Traces.size(); ++i) {
        const double x = Traces[i].TraceHeader().CoordX();
        const double y = Traces[i].TraceHeader().CoordY();
        // The first trace sets both ends. Starting from the zeros would pull in the origin: traces
        // at x 500 and 700 must give 500 to 700, not 0 to 700. Without traces the extent stays all
        // zero.
        if (i == 0) {
            MinX = MaxX = x;
            MinY = MaxY = y;
        } else {
            MinX = std::min(MinX, x);
            MaxX = std::max(MaxX, x);
            MinY = std::min(MinY, y);
            MaxY = std::max(MaxY, y);
        }
    }
}

TekKvDatasetSegy::TekKvDatasetSegy()
{
    FDatasetType = TekKvDatasetType::dstSegy;
    FSourceTypeSet = TekKvSourceTypeSet{TekKvSourceType::stFileSegy};
    FSourceSubTypeSet = TekKvSourceSubTypeSet{SST::sstFileSegy_SEGY, SST::sstFileSegy_SGY, SST::sstFileSegy_SEG};
}

QString TekKvDatasetSegy::GetInfoString() const
{
    // The count comes from the last metadata update or the loaded project, not from the file: 240
    // traces give "Traces=240", followed by the text of GetInfoStringLimited.
    return QStringLiteral("Traces=") + QString::number(FNTraces) + GetInfoStringLimited();
}

void TekKvDatasetSegy::SaveXML(QDomDocument &Doc, QDomElement &DatasetNode)
{
    TekKvDataset::SaveXML(Doc, DatasetNode);
    XMLWriteInteger(DatasetNode, QStringLiteral("NTraces"), FNTraces);
}

void TekKvDatasetSegy::LoadXML(const QDomDocument &Doc, const QDomElement &DatasetNode, QChar DecimalSep)
{
    TekKvDataset::LoadXML(Doc, DatasetNode, DecimalSep);
    // The current count is handed in as the fallback value.
    FNTraces = XMLReadInteger(DatasetNode, QStringLiteral("NTraces"), FNTraces);
    // Reading options in a dataset node (projects of earlier versions) are
    // left: the source's own are those the reads take.
}

bool TekKvDatasetSegy::ShowConfigEditor()
{
    return ShowDatasetEditor(this);
}

void TekKvDatasetSegy::GetData(TekSegySection &ASection, bool AHeadersOnly)
{
    TekKvSource *src = GetSource();
    if (!src)
        return;
    src->SetOpen(true);
    // SetOpen's outcome is checked through GetOpen. These returns are silent and come before
    // Clear, so the section stays as the caller passed it; UpdateMetaData and GetData_Points pass
    // a fresh one.
    if (!src->GetOpen() || src->GetSourceType() != TekKvSourceType::stFileSegy || !QFileInfo::exists(src->Source()))
        return;
    try {
        ASection.Clear();
        QFile f(src->Source());
        if (!f.open(QIODevice::ReadOnly))
            throw kv::EKvError(f.errorString());
        const TSegyReadOptions o = ReadOptionsOf(src);
        // Must come first: the trace count, the sample format and the samples per trace used below
        // are all taken from this header.
        ASection.Header.ReadSegyHeader(&f, o.BigEndian, true);
        const qint64 count = ASection.Header.GetNumberOfTraces(&f);
        ASection.Traces.resize(size_t(count));
        for (qint64 t = 0; t < count; ++t)
            ASection.Traces[size_t(t)].Read(&f, AHeadersOnly, o.BigEndian, ASection.Header.DataSampleFormat(), 1,
                                            o.GroupXY, ASection.Header.TraceSampleCount());
        ASection.UpdateExtent();
        // Has to run before the extent test, which may drop the traces; the count and the preview
        // are meant for the whole line.
        if (MetaDataMustUpdate())
            UpdateMetaDataFromSection(&ASection);
        ExtentSource().Clear();
        ExtentSource().SetMinX(ASection.MinX);
        ExtentSource().SetMaxX(ASection.MaxX);
        ExtentSource().SetMinY(ASection.MinY);
        ExtentSource().SetMaxY(ASection.MaxY);
        const TqmExtent &e = GetExtent();
        // One trace inside is enough, borders included, and the line is then kept whole, not
        // clipped. With an extent of 0 to 100 both ways, traces at (-50, 50) and (100, 50) both
        // stay, since the second lies on the border.
        const bool inside = std::any_of(ASection.Traces.begin(), ASection.Traces.end(), [&e](const auto &tr) {
            const double x = tr.TraceHeader().CoordX();
            const double y = tr.TraceHeader().CoordY();
            return x >= e.MinX() && x <= e.MaxX() && y >= e.MinY() && y <= e.MaxY();
        });
        // Only the traces go; the header and the section's extent keep the values read.
        if (!inside)
            ASection.Traces.clear();
    } catch (const std::exception &ex) {
        // EKvError carries its text as a QString; other exceptions give bytes in the local
        // encoding, which need converting.
        const auto *k = dynamic_cast<const kv::EKvError *>(&ex);
        ShowGetDataError(src, k ? k->Message() : QString::fromLocal8Bit(ex.what()));
    }
}

void TekKvDatasetSegy::GetData(TekSeisSection &ASection, bool AHeadersOnly, int ATraceStep)
{
    // Cleared before any check, so every early return leaves an empty section. Unlike the other
    // overload, this one does not touch FNTraces or the preview.
    ASection.Clear();
    TekKvSource *src = GetSource();
    if (!src)
        return;
    src->SetOpen(true);
    if (!src->GetOpen() || src->GetSourceType() != TekKvSourceType::stFileSegy || !QFileInfo::exists(src->Source()))
        return;
    try {
        const TSegyReadOptions o = ReadOptionsOf(src);
        if (AHeadersOnly)
            ASection.ReadHeaders(src->Source(), o.BigEndian, o.GroupXY);
        else
            ASection.ReadSEGY(src->Source(), std::max(1, ATraceStep), 1, o.BigEndian, o.GroupXY);
        ExtentSource().Clear();
        // A section without traces has no meaningful bounds, so the source extent then stays
        // cleared.
        if (ASection.GetNumberOfTraces() > 0) {
            ExtentSource().SetMinX(ASection.MinX());
            ExtentSource().SetMaxX(ASection.MaxX());
            ExtentSource().SetMinY(ASection.MinY());
            ExtentSource().SetMaxY(ASection.MaxY());
        }
        const TqmExtent &e = GetExtent();
        const bool inside = std::any_of(ASection.Traces().begin(), ASection.Traces().end(), [&e](const auto &tr) {
            const double x = tr->TraceHeader().CoordX();
            const double y = tr->TraceHeader().CoordY();
            return x >= e.MinX() && x <= e.MaxX() && y >= e.MinY() && y <= e.MaxY();
        });
        if (!inside)
            ASection.Clear();
    } catch (const std::exception &ex) {
        // Drops whatever was read before the failure, so callers never get half a line.
        ASection.Clear();
        const auto *k = dynamic_cast<const kv::EKvError *>(&ex);
        ShowGetDataError(src, k ? k->Message() : QString::fromLocal8Bit(ex.what()));
    }
}

void TekKvDatasetSegy::UpdateMetaDataFromSection(const TekSegySection *ASection)
{
    MetaDataUpdated();
    kv::TWaitCursor wait;
    // A null section counts as no traces and draws an empty preview.
    FNTraces = ASection ? ASection->TraceCount() : 0;
    TqmCoords positions;
    if (ASection)
        for (const TekSeisSegyTrace &t : ASection->Traces)
            positions.AddNew(t.TraceHeader().CoordX(), t.TraceHeader().CoordY(), 0.0);
    DrawPreviewPoints(&positions, GetExtent());
}

void TekKvDatasetSegy::UpdateMetaData()
{
    // This flag is what makes GetData call UpdateMetaDataFromSection. The local section is thrown
    // away afterwards; only the count, extent and preview are wanted, and headers suffice for
    // those.
    SetMetaDataMustUpdate(true);
    TekSegySection section;
    GetData(section, true);
    SaveCache();
}

std::unique_ptr<TqmCoords> TekKvDatasetSegy::GetData_Points()
{
    TekSegySection section;
    GetData(section, true);
    // Never null: a source that can't be opened or a line outside the dataset's extent gives an
    // empty set. The heights are all 0.0.
    auto coords = std::make_unique<TqmCoords>();
    for (const TekSeisSegyTrace &t : section.Traces)
        coords->AddNew(t.TraceHeader().CoordX(), t.TraceHeader().CoordY(), 0.0);
    return coords;
}

void RegisterGeoDatasetClasses()
{
    TekKalvoraDatasetManager::RegisterDatasetClass(QStringLiteral("TekKvDatasetVectorTheme"),
                                                   TekKvDatasetType::dstVectorTheme,
                                                   [] { return std::make_unique<TekKvDatasetVectorTheme>(); });
    // The name equals what ClassName() returns for this class; keep the two the same.
    TekKalvoraDatasetManager::RegisterDatasetClass(QStringLiteral("TekKvDatasetSegy"), TekKvDatasetType::dstSegy,
                                                   [] { return std::make_unique<TekKvDatasetSegy>(); });
    // Map layers of vector themes read their shapes here.
    SetKvMapShapesReader([](const QString &AName) -> std::unique_ptr<TkvGisLayerVector> {
        // The dataset is looked up by name at each call, so nothing is held between calls. No
        // manager, an unknown name or a dataset of another class all give null.
        TekKalvoraDatasetManager *dm = KalvoraDatasetManager();
        auto *d = dm ? dynamic_cast<TekKvDatasetVectorTheme *>(dm->GetDataset(AName)) : nullptr;
        return d ? d->GetData(true) : nullptr;
    });
}
