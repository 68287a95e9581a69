/*
 * Builds a scene object for boreholes from a dataset: each well is a cylinder stack whose layers
 * carry a lithology code, with well screens and water levels as extra symbols. RefreshData drives
 * the reading: ReadWellLayers makes the wells from the layer rows, then the screen, water level
 * and inclination readers find those wells by key and add to them, so the layers must come first.
 * The wells object owns the table of codes, and a layer record keeps a place in that table plus
 * the number of its wells object, which it turns back into a pointer on demand. Streams, XML and
 * the cache carry codes as text, because places hold only until Clear. Colours and the symbols of
 * the legend are derived from the same table.
 */
#include "kvWells.h"

#include "kvCacheFile.h"
#include "kvCacheManager.h"
#include "kvClassRegistry.h"
#include "dataset/kvDataSet.h"
#include "kvDatasetManager.h"
#include "kvDateTime.h"
#include "kvFormatSettings.h"
#include "kvKalvoraGlobal.h"
#include "kvKalvoraManager.h"
#include "kvKalvoraSettings.h"
#include "kvLog.h"
#include "kvMessages.h"
#include "kvObjectEditors.h"
#include "kvGLWrappers.h"
#include "kvMaterialSettings.h"
#include "kvSubObjects.h"
#include "kvUserQuestion.h"
#include "kvWaitCursor.h"
#include "qmProgress.h"
#include "qmRegistry.h"
#include "qmTypes.h"
#include "qmUtils.h"
#include "qmXMLUtils.h"
#include "kvSceneUi.h"
#include "kvSqlConnection.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QUrl>

#include <atomic>
#include <cmath>
#include <limits>
#include <map>
#include <mutex>
#include <algorithm>
#include <set>
#include <vector>

namespace {

// One decimal is the common form for coordinates, depths and elevations in the info texts, so
// 12.34 shows as 12.3.
QString N1(double v)
{
    return FloatToStrFixed(v, 1);
}

// A carriage return ends each line of the info texts; two in a row leave a blank line between
// groups.
const QChar CR(13);

// The wells objects by their numbers, for the layer records (which keep a
// number of four bytes, not a pointer). Numbers are never given twice, so a
// record that outlives its object finds none. Lookups take no lock: the
// chunks are made once and stay, and a slot changes atomically; numbering
// and freeing are under the lock.
class TWellsNumbers
{
public:
    // Gives the object its number, or 0 when all are used up. Zero is what Slot refuses, so it can
    // stand for "no wells object" in a layer record.
    std::uint32_t Add(TekKvWells *AWells)
    {
        std::lock_guard<std::mutex> lock(FLock);
        if (FNext >= kChunk * kChunks)
            return 0;
        // The number splits into a chunk and a slot in it: 5000 is chunk 1 (5000 / 4096), slot 904
        // (5000 % 4096).
        const std::uint32_t number = FNext++;
        std::atomic<std::atomic<TekKvWells *> *> &chunk = FChunks[number / kChunk];
        if (!chunk.load(std::memory_order_acquire)) {
            auto *made = new std::atomic<TekKvWells *>[kChunk];
            // The slots are set to null before the chunk is published by the release store below.
            // A reader that sees the chunk pointer therefore sees null or a stored object in its
            // slots, not unset memory.
            for (std::uint32_t i = 0; i < kChunk; ++i)
                made[i].store(nullptr, std::memory_order_relaxed);
            chunk.store(made, std::memory_order_release);
        }
        chunk.load(std::memory_order_relaxed)[number % kChunk].store(AWells, std::memory_order_release);
        return number;
    }
    // Empties the slot but does not give the number back: FNext only rises. A record that still
    // holds the number gets null from Find instead of some later object.
    void Remove(std::uint32_t ANumber)
    {
        if (std::atomic<TekKvWells *> *slot = Slot(ANumber))
            slot->store(nullptr, std::memory_order_release);
    }
    // Gives null for 0, for a number out of range, and for an object that has gone. The pointer
    // does not keep the object alive, so a caller must not hold on to it past the object's life.
    TekKvWells *Find(std::uint32_t ANumber) const
    {
        const std::atomic<TekKvWells *> *slot = Slot(ANumber);
        return slot ? slot->load(std::memory_order_acquire) : nullptr;
    }

private:
    // 4096 chunks of 4096 slots span 16,777,216 numbers, and 0 is not given out. Only the array of
    // chunk pointers is there from the start; a chunk of slots is allocated when the first number
    // falls in it.
    static constexpr std::uint32_t kChunk = 4096, kChunks = 4096;
    std::atomic<TekKvWells *> *Slot(std::uint32_t ANumber) const
    {
        // The range test must stand before the division, as it keeps the index into FChunks below
        // kChunks.
        if (ANumber == 0 || ANumber >= kChunk * kChunks)
            return nullptr;
        std::atomic<TekKvWells *> *chunk = FChunks[ANumber / kChunk].load(std::memory_order_acquire);
        return chunk ? chunk + ANumber % kChunk : nullptr;
    }
    std::mutex FLock;
    // Starts at 1 because 0 means no object. It is read and raised only under FLock.
    std::uint32_t FNext = 1;
    std::atomic<std::atomic<TekKvWells *> *> FChunks[kChunks] = {};
};

// The table is made at the first call, which the language lets just one thread carry out, so wells
// objects share one table whatever the order in which they are created.
TWellsNumbers &WellsNumbers()
{
    static TWellsNumbers numbers; // lives to the end of the run (chunks are never freed)
    return numbers;
}

// A field of the row set by name; -1 when the name is empty or missing.
int FieldOf(TDataSet *AData, const QString &AName)
{
    // Callers test the result for being below 0 before they use it as a column, which lets a
    // source leave out optional columns.
    return AName.isEmpty() ? -1 : AData->FindFieldIndex(AName);
}

} // namespace

// ================================================================= layer records

// Millions of these are held at once: a field more or a pointer in place of
// a number shows as tens of megabytes.
static_assert(sizeof(TekKvCylinderLayerWellInfo) <= 32, "a well layer record takes 32 bytes");

// AStack must be a TekKvWell when it is not null, because the cast is not checked. Without a
// stack, or for a well without a wells object, FWells keeps its initial value.
TekKvCylinderLayerWellInfo::TekKvCylinderLayerWellInfo(TekKvCylinderStack *AStack) : TekKvCylinderLayerInfo(AStack)
{
    // A well belongs to its wells object from its start.
    if (const TekKvWells *w = AStack ? static_cast<TekKvWell *>(AStack)->Wells() : nullptr)
        FWells = w->Number();
}

// Looks the object up by number at each call, which costs two atomic loads and a division but no
// lock. The result is null once the wells object has been destroyed.
TekKvWells *TekKvCylinderLayerWellInfo::Wells() const
{
    return TekKvWells::OfNumber(FWells);
}

QString TekKvCylinderLayerWellInfo::Code() const
{
    const TekKvWells *w = Wells();
    return w ? w->LayerCodeText(FCode) : QString();
}

// Stores the place of the text in the table of the wells object, adding the text if it is new.
// Without a wells object there is no table, so only the empty code can be held, as place 0;
// another text throws.
void TekKvCylinderLayerWellInfo::SetCode(const QString &AValue)
{
    TekKvWells *w = Wells();
    if (!w && !AValue.isEmpty())
        throw kv::EKvError(QStringLiteral("A layer outside a wells object cannot hold the code \"%1\"").arg(AValue));
    FCode = w ? w->LayerCodeIndex(AValue) : 0;
}

void TekKvCylinderLayerWellInfo::LoadXML(const QDomElement &LayerNode, QChar AXMLDecimalSep)
{
    TekKvCylinderLayerInfo::LoadXML(LayerNode, AXMLDecimalSep);
    // The present code is the default, so a node without a Code entry leaves it as it is.
    SetCode(XMLReadString(LayerNode, QStringLiteral("Code"), Code()));
}

void TekKvCylinderLayerWellInfo::SaveStream(TekKvCacheFile *ACacheFile) const
{
    TekKvCylinderLayerInfo::SaveStream(ACacheFile);
    // The text is written and not its place: places follow the order in which codes were first
    // met, and Clear starts them over, so a saved place would mean nothing to a later reader.
    ACacheFile->WriteStr(Code());
}

void TekKvCylinderLayerWellInfo::LoadStream(TekKvCacheFile *ACacheFile)
{
    TekKvCylinderLayerInfo::LoadStream(ACacheFile);
    // Must read in the order SaveStream wrote: the base part, then the code. SetCode then gives
    // the text a place in the table of the object that is loading.
    SetCode(ACacheFile->ReadStrShared()); // a few codes over millions of layers
}

// ================================================================= one well

TekKvWell::TekKvWell(TekKvWells *AWells) : TekKvCylinderStack(AWells)
{
    // The unchecked casts of list items to TekKvCylinderLayerWellInfo throughout this code rest on
    // this line, which sets the record type of the well's layers.
    SetLayerRecordClass<TekKvCylinderLayerWellInfo>();
}

// The cast is unchecked: a well may only be put in a TekKvWells. The result can be null, which
// several callers test for.
TekKvWells *TekKvWell::Wells() const
{
    return static_cast<TekKvWells *>(CylinderStacks());
}

// Appends the screens and water levels of the node to the lists and does not empty them first, so
// it is meant for a well that has none yet. A value missing from a node becomes 0.
void TekKvWell::LoadXML(const QDomElement &WellNode, QChar AXMLDecimalSep)
{
    TekKvCylinderStack::LoadXML(WellNode, AXMLDecimalSep);
    const QDomElement filters = XMLFindChildNode(WellNode, QStringLiteral("Filters"));
    for (QDomElement n = filters.firstChildElement(); !n.isNull(); n = n.nextSiblingElement()) {
        TekKvWellFilterInfo f;
        f.FilterNumber = std::uint16_t(XMLReadInteger(n, QStringLiteral("FilterNumber"), 0));
        f.Top = float(XMLReadFloat(n, QStringLiteral("Top"), 0, AXMLDecimalSep));
        f.Bottom = float(XMLReadFloat(n, QStringLiteral("Bottom"), 0, AXMLDecimalSep));
        FFilterInfos.push_back(f);
    }
    const QDomElement levels = XMLFindChildNode(WellNode, QStringLiteral("WaterLevels"));
    for (QDomElement n = levels.firstChildElement(); !n.isNull(); n = n.nextSiblingElement()) {
        TekKvWellWaterLevelInfo w;
        w.Elevation = float(XMLReadFloat(n, QStringLiteral("Elevation"), 0, AXMLDecimalSep));
        w.Depth = float(XMLReadFloat(n, QStringLiteral("Depth"), 0, AXMLDecimalSep));
        w.DateTime = XMLReadFloat(n, QStringLiteral("DateTime"), 0, AXMLDecimalSep);
        w.IntakeNo = std::uint16_t(XMLReadInteger(n, QStringLiteral("IntakeNo"), 0));
        FWaterLevelInfos.push_back(w);
    }
}

// Writes the base part, the screens, the water levels, then purpose and drill date. There are no
// field names in the stream, so LoadStream has to read exactly this order and these widths.
void TekKvWell::SaveStream(TekKvCacheFile *ACacheFile)
{
    TekKvCylinderStack::SaveStream(ACacheFile);
    // Each list is preceded by a count of 16 bits. Without this check 65536 entries would be
    // written as a count of 0, and the reader would take the entries for the fields that follow.
    if (FFilterInfos.size() > 65535 || FWaterLevelInfos.size() > 65535)
        throw ECacheFileException(QStringLiteral("Well %1 has more than 65535 screens or water levels").arg(IDStr()));
    ACacheFile->WriteWor(std::uint16_t(FFilterInfos.size()));
    for (const auto &f : FFilterInfos) {
        ACacheFile->WriteWor(f.FilterNumber);
        ACacheFile->WriteSin(f.Top);
        ACacheFile->WriteSin(f.Bottom);
        ACacheFile->WriteStr(f.DefaultsUsed);
        ACacheFile->WriteWor(f.IntakeNumber);
    }
    ACacheFile->WriteWor(std::uint16_t(FWaterLevelInfos.size()));
    for (const auto &w : FWaterLevelInfos) {
        ACacheFile->WriteSin(w.Elevation);
        ACacheFile->WriteSin(w.Depth);
        ACacheFile->WriteDbl(w.DateTime);
        ACacheFile->WriteWor(w.IntakeNo);
    }
    ACacheFile->WriteStr(FPurpose);
    ACacheFile->WriteDbl(FDrillDate);
}

// Reads what SaveStream writes, and older versions too. A version 14 file has neither
// DefaultsUsed, IntakeNumber, purpose nor drill date; version 15 has all but IntakeNumber; from 16
// on all are there. Fields that are not in the stream keep their initial values. A new field needs
// its own version test, or older caches are read out of step.
void TekKvWell::LoadStream(TekKvCacheFile *ACacheFile)
{
    TekKvCylinderStack::LoadStream(ACacheFile);
    const int v = ACacheFile->VersionRead();
    const int nf = ACacheFile->ReadWor();
    // The list is resized to the stored count, so entries left from before are overwritten or
    // dropped rather than added to.
    FFilterInfos.resize(size_t(nf));
    for (auto &f : FFilterInfos) {
        f.FilterNumber = ACacheFile->ReadWor();
        f.Top = ACacheFile->ReadSin();
        f.Bottom = ACacheFile->ReadSin();
        if (v > 14)
            f.DefaultsUsed = ACacheFile->ReadStrShared(); // a few texts over all screens
        if (v > 15)
            f.IntakeNumber = ACacheFile->ReadWor();
    }
    const int nw = ACacheFile->ReadWor();
    FWaterLevelInfos.resize(size_t(nw));
    for (auto &w : FWaterLevelInfos) {
        w.Elevation = ACacheFile->ReadSin();
        w.Depth = ACacheFile->ReadSin();
        w.DateTime = ACacheFile->ReadDbl();
        w.IntakeNo = ACacheFile->ReadWor();
    }
    if (v > 14) {
        FPurpose = ACacheFile->ReadStrShared(); // a few purposes over all wells
        FDrillDate = ACacheFile->ReadDbl();
    }
}

int TekKvWell::MinRecordSize(int AVersion) const
{
    // The least a well can take beyond the base part: two counts of 2 bytes, and from version 15
    // on 2 for the purpose text and 8 for the drill date. That is 4 bytes for version 14 and 14
    // bytes for version 15. It must follow any change to SaveStream.
    return TekKvCylinderStack::MinRecordSize(AVersion) + 2 + 2 + (AVersion > 14 ? 2 + 8 : 0);
}

void TekKvWell::UpdateColors()
{
    TekKvWells *w = Wells();
    if (w) {
        // The records get their colours from their codes before the base method runs.
        // LayerCodeColor answers from its per-pass store when TekKvWells::UpdateColors has opened
        // a pass, and from the symbol table otherwise.
        TekKvCylinderLayerInfos *infos = CylinderLayerInfos();
        for (int i = 0; i < infos->Count(); ++i) {
            auto *l = static_cast<TekKvCylinderLayerWellInfo *>(infos->Items(i));
            l->Color = w->LayerCodeColor(l->CodeIndex());
        }
    }
    TekKvCylinderStack::UpdateColors();
}

// ---- information ----

QString TekKvWell::InfoText() const
{
    const TekKvWells *w = Wells();
    // Only the deepest layer in the list decides whether the well is shown as infinite; a well
    // with no layers shows "No".
    const TekKvCylinderLayerInfo *last = CylinderLayerInfos()->Last();
    QString t;
    t += const_cast<TekKvWells *>(w)->DisplayName() + CR + CR;
    t += QStringLiteral("Well ID: ") + IDStr() + CR;
    t += QStringLiteral("Well Easting: ") + N1(Easting()) + CR;
    t += QStringLiteral("Well Northing: ") + N1(Northing()) + CR;
    t += QStringLiteral("Well Purpose: ") + FPurpose + CR;
    t += QStringLiteral("Well Drill End Date: ")
         + kv::daysToDateTime(FDrillDate).date().toString(ProgramFormatSettings().ShortDateFormat) + CR;
    t += QStringLiteral("Well Elevation: ") + N1(Elevation()) + CR;
    t += QStringLiteral("Well Depth: ") + N1(Depth()) + CR;
    t += (last && last->Infinite) ? QStringLiteral("Well Infinite: Yes") : QStringLiteral("Well Infinite: No");
    return t;
}

// Extends the text of the well with one layer. Top and Bottom are depths below the well top, so
// elevations come by subtraction: at elevation 50, a layer from 3 to 7 is 4 thick and lies between
// 47 and 43. LayerIndex counts from 0 but is shown from 1, and must be in range here;
// ShowInfoLayer checks it.
QString TekKvWell::InfoTextLayer(int LayerIndex) const
{
    const auto *l = static_cast<const TekKvCylinderLayerWellInfo *>(CylinderLayerInfos()->Items(LayerIndex));
    const double e = Elevation();
    QString t = InfoText() + CR + CR;
    t += QStringLiteral("Layer nr: ") + QString::number(LayerIndex + 1) + CR;
    t += QStringLiteral("Layer Top (depth): ") + N1(l->Top) + CR;
    t += QStringLiteral("Layer Bottom (depth): ") + N1(l->Bottom) + CR;
    t += QStringLiteral("Layer Thickness: ") + N1(l->Bottom - l->Top) + CR;
    const QString code = l->Code();
    t += QStringLiteral("Layer Lithology: ") + code + CR;
    t += QStringLiteral("Layer Description: ") + Wells()->Symbols()->GetText(code) + CR;
    t += QStringLiteral("Layer Top (elevation): ") + N1(e - l->Top) + CR;
    t += QStringLiteral("Layer Bottom (elevation): ") + N1(e - l->Bottom) + CR;
    t += l->Infinite ? QStringLiteral("Layer Infinite: Yes") : QStringLiteral("Layer Infinite: No");
    return t;
}

// The index is checked by at(), which throws when it is out of range. As with layers, Top and
// Bottom are depths, and the elevations are the well elevation less the depth.
QString TekKvWell::InfoTextFilter(int FilterIndex) const
{
    const TekKvWellFilterInfo &f = FFilterInfos.at(size_t(FilterIndex));
    const double e = Elevation();
    QString t;
    t += Wells()->DisplayName() + CR + CR;
    t += QStringLiteral("Well ID: ") + IDStr() + CR;
    t += QStringLiteral("Well Easting: ") + N1(Easting()) + CR;
    t += QStringLiteral("Well Northing: ") + N1(Northing()) + CR;
    t += QStringLiteral("Well Elevation: ") + N1(e) + CR;
    t += QStringLiteral("Well Depth: ") + N1(Depth()) + CR + CR;
    t += QStringLiteral("Filter nr: ") + QString::number(f.FilterNumber) + CR;
    t += QStringLiteral("Filter Top (depth): ") + N1(f.Top) + CR;
    t += QStringLiteral("Filter Bottom (depth): ") + N1(f.Bottom) + CR;
    t += QStringLiteral("Filter Length: ") + N1(f.Bottom - f.Top) + CR;
    t += QStringLiteral("Filter Top (elevation): ") + N1(e - f.Top) + CR;
    t += QStringLiteral("Filter Bottom (elevation): ") + N1(e - f.Bottom) + CR;
    t += QStringLiteral("Filter Defaults: ") + f.DefaultsUsed + CR;
    t += QStringLiteral("Filter Intake Number: ") + QString::number(f.IntakeNumber);
    return t;
}

QString TekKvWell::InfoTextWaterLevel(int WaterLevelIndex) const
{
    const TekKvWellWaterLevelInfo &w = FWaterLevelInfos.at(size_t(WaterLevelIndex));
    QString t;
    t += Wells()->DisplayName() + CR + CR;
    t += QStringLiteral("Well ID: ") + IDStr() + CR;
    t += QStringLiteral("Well Easting: ") + N1(Easting()) + CR;
    t += QStringLiteral("Well Northing: ") + N1(Northing()) + CR;
    t += QStringLiteral("Well Elevation: ") + N1(Elevation()) + CR + CR;
    t += QStringLiteral("Water Level") + CR;
    t += QStringLiteral("Water Level Elevation: ") + N1(w.Elevation) + CR;
    t += QStringLiteral("Water Level Depth: ") + N1(w.Depth) + CR;
    // A DateTime of 0 means that no time is known, which is what ReadWellWaterLevels stores for a
    // missing time, so a dash is shown instead of the date that day 0 stands for.
    t += w.DateTime == 0 ? QStringLiteral("Water Level Date: - ")
                         : QStringLiteral("Water Level Date: ") + DateTimeToStr(kv::daysToDateTime(w.DateTime));
    t += CR;
    t += QStringLiteral("Water Level Intake: ") + QString::number(w.IntakeNo);
    return t;
}

void TekKvWell::ShowInfo()
{
    AskUser(InfoText(), TMsgDlgType::mtInformation, TMsgDlgButtons{TMsgDlgBtn::mbOK});
}

// An index out of range shows nothing. The check is needed here because InfoTextLayer uses the
// index as it comes.
void TekKvWell::ShowInfoLayer(int LayerIndex)
{
    if (LayerIndex >= 0 && LayerIndex < CylinderLayerInfos()->Count())
        AskUser(InfoTextLayer(LayerIndex), TMsgDlgType::mtInformation, TMsgDlgButtons{TMsgDlgBtn::mbOK});
}

void TekKvWell::ShowInfoFilter(int FilterIndex)
{
    // The test for a negative index comes first: cast to size_t, -1 would become a huge number.
    // The mouse handlers call this with an index fixed when the screens were drawn, so the list
    // may have become shorter since.
    if (FilterIndex >= 0 && size_t(FilterIndex) < FFilterInfos.size())
        AskUser(InfoTextFilter(FilterIndex), TMsgDlgType::mtInformation, TMsgDlgButtons{TMsgDlgBtn::mbOK});
}

void TekKvWell::ShowInfoWaterLevel(int WaterLevelIndex)
{
    if (WaterLevelIndex >= 0 && size_t(WaterLevelIndex) < FWaterLevelInfos.size())
        AskUser(InfoTextWaterLevel(WaterLevelIndex), TMsgDlgType::mtInformation, TMsgDlgButtons{TMsgDlgBtn::mbOK});
}

// ---- screens and water levels ----

namespace {

// Gives a screen or water level symbol its mouse actions: a press selects the whole wells object,
// a double click asks for its editor, and the info action calls AShowInfo. The handlers keep
// AWells as a plain pointer, so the symbols must not outlive the wells object.
void WireExtraMouse(TekGLRevolutionSolid *AObject, TekKvWells *AWells, std::function<void()> AShowInfo)
{
    AObject->OnMouseDblClick = [](TGLBaseSceneObject *) {
        // Exceptions are logged and end here, so that they do not pass into the event code that
        // called the handler.
        try {
            PostMessageToAllForms(KV_WM_USER + 6, 0, 0); // the object manager opens the selected editor
        } catch (...) {
            LogCaught(QStringLiteral("TekKvWell"), QStringLiteral("MouseDblClick"));
        }
    };
    AObject->OnMouseDown = [AWells](TGLBaseSceneObject *, Qt::MouseButton, TShiftState, int, int) {
        try {
            if (IekKvSceneUi *ui = SceneUi())
                ui->SelectInObjectManager(AWells);
        } catch (...) {
            LogCaught(QStringLiteral("TekKvWell"), QStringLiteral("MouseDown"));
        }
    };
    AObject->OnMouseShowInfo = [AShowInfo](TGLBaseSceneObject *) { AShowInfo(); };
}

// Turns the object about the vertical toward the camera.
void FaceCamera(TGLBaseSceneObject *AObject, const osg::Vec3d &ACamera)
{
    osg::Vec3d d = ACamera - AObject->AbsolutePosition();
    // Y is the vertical axis; dropping it leaves the horizontal direction only, so the symbol
    // turns but does not tilt. With the camera straight above or below nothing is left to
    // normalize, and the symbol keeps its former direction.
    d.y() = 0;
    if (d.length2() <= 0)
        return;
    d.normalize();
    // SetDirection works in the parent's space. Converting two points and taking their difference
    // turns a world direction into a local one, as the parent's position cancels out.
    TGLBaseSceneObject *parent = AObject->Parent();
    if (parent)
        d = parent->AbsoluteToLocal(parent->AbsolutePosition() + d)
            - parent->AbsoluteToLocal(parent->AbsolutePosition());
    AObject->SetDirection(d);
    AObject->SetUp(osg::Vec3d(0, 1, 0));
}

} // namespace

// Builds the screen and water level symbols under the detail node, each group only if it does not
// exist and there is data for it, so repeated calls are harmless. Returns true only when this call
// built something. Symbols do not follow later changes of the lists or settings; DetailExtrasOff
// has to be called first, then this again.
bool TekKvWell::DetailExtrasOn()
{
    TekKvWells *w = Wells();
    if (!w)
        return false;
    bool built = false;
    const double r = w->Radius, s = IncScale();
    if (!FFilters && !FFilterInfos.empty()) {
        FFilters = new TGLDummyCube(EnsureDetailNode());
        DetailNode()->AddChild(FFilters);
        for (size_t i = 0; i < FFilterInfos.size(); ++i) {
            const TekKvWellFilterInfo &f = FFilterInfos[i];
            auto *o = new TekGLRevolutionSolid(FFilters);
            // a and b are the inner and outer radius of the screen symbol, counted outward from
            // the well's radius, and h is half the length of the screen.
            const double a = r + w->FilterRadiusDiff, b = a + w->FilterThickness, h = (f.Bottom - f.Top) / 2.0;
            // The outline is a rectangle from -h to h about its own middle. The first point is
            // repeated at the end to close it; without it the inner wall would be missing.
            o->AddNode(a, -h, 0);
            o->AddNode(a, h, 0);
            o->AddNode(b, h, 0);
            o->AddNode(b, -h, 0);
            o->AddNode(a, -h, 0);
            o->SetSlices(w->FilterSlices);
            o->SetStartAngle(w->FilterStartAngle);
            o->SetStopAngle(w->FilterStopAngle);
            o->SetScale(1, s, 1);
            // Places the middle of the screen at its depth below the top. A screen from 10 to 14
            // has h = 2 and its middle at 12, so with s = 1 it is put at -12 and reaches from -10
            // to -14. Height and position both take the factor s, so the ends stay at the right
            // depths.
            o->SetPosition(0, -(f.Bottom - (f.Bottom - f.Top) / 2.0) * s, 0);
            AssignMaterialSettings(o->Material(), w->FilterMaterial());
            // The handler keeps the place in the list, not a pointer to the entry, since the
            // entries move when the vector grows.
            WireExtraMouse(o, w, [this, i] { ShowInfoFilter(int(i)); });
            FFilters->AddChild(o);
        }
        built = true;
    }
    if (!FWaterLevels && !FWaterLevelInfos.empty()) {
        FWaterLevels = new TGLDummyCube(EnsureDetailNode());
        DetailNode()->AddChild(FWaterLevels);
        for (size_t i = 0; i < FWaterLevelInfos.size(); ++i) {
            auto *o = new TekGLRevolutionSolid(FWaterLevels);
            const double a = r + w->WaterLevelRadiusDiff, b = a + w->WaterLevelThickness, h = w->WaterLevelHeight;
            // The outline is a wedge with its tip toward the well at radius a and its back of
            // height h at radius b. The tip lies at 0, so it marks the exact water level.
            o->AddNode(a, 0, 0);
            o->AddNode(b, h / 2, 0);
            o->AddNode(b, -h / 2, 0);
            o->SetSlices(w->WaterLevelSlices);
            o->SetStartAngle(w->WaterLevelStartAngle);
            o->SetStopAngle(w->WaterLevelStopAngle);
            // Only the position takes the factor s. The symbol itself is not stretched, as its
            // height is a setting and not a measured length.
            o->SetPosition(0, -FWaterLevelInfos[i].Depth * s, 0);
            AssignMaterialSettings(o->Material(), w->WaterLevelMaterial());
            WireExtraMouse(o, w, [this, i] { ShowInfoWaterLevel(int(i)); });
            FWaterLevels->AddChild(o);
        }
        built = true;
    }
    return built;
}

// The pointers are set to null because DetailExtrasOn and DetailFrame take a non-null pointer to
// mean that the group exists.
void TekKvWell::DetailExtrasOff()
{
    delete FFilters;
    FFilters = nullptr;
    delete FWaterLevels;
    FWaterLevels = nullptr;
}

// Decides what is visible for the present camera in two steps. The horizontal distance of the well
// switches a whole group on or off, which spares the work per symbol for far wells; then each
// symbol is tested by its true distance, so on a deep well only those near the camera are shown.
// Only shown symbols are turned to the camera.
void TekKvWell::DetailFrame(double AHorizontalDistance, const TekStackViewInfo &AView)
{
    const TekKvWells *w = Wells();
    if (!w)
        return;
    if (FFilters) {
        FFilters->SetVisible(AHorizontalDistance < w->FilterDistance && w->FilterVisible);
        if (FFilters->Visible())
            for (int i = 0; i < FFilters->Count(); ++i) {
                TGLBaseSceneObject *o = FFilters->Children(i);
                const bool near = (o->AbsolutePosition() - AView.CameraPosition).length() < w->FilterDistance;
                o->SetVisible(near);
                if (near)
                    FaceCamera(o, AView.CameraPosition);
            }
    }
    if (FWaterLevels) {
        FWaterLevels->SetVisible(AHorizontalDistance < w->WaterLevelDistance && w->WaterLevelVisible);
        if (FWaterLevels->Visible())
            for (int i = 0; i < FWaterLevels->Count(); ++i) {
                TGLBaseSceneObject *o = FWaterLevels->Children(i);
                const bool near = (o->AbsolutePosition() - AView.CameraPosition).length() < w->WaterLevelDistance;
                o->SetVisible(near);
                if (near)
                    FaceCamera(o, AView.CameraPosition);
            }
    }
}

// Reports can be looked up only for wells that come from the Jupiter source, since the address is
// built from the well ID.
bool TekKvWell::SupportsBrowseGEUS() const
{
    return Wells() && Wells()->SourceMode == TekKvSourceModeWells::smwJupiter;
}

// Joins the configured prefix and the well ID. A prefix that is not a valid http or https address
// gives an empty text, which makes the callers open nothing, because ShellOpenFile would be handed
// whatever stands there.
QString TekKvWell::ReportAddress(const QString &APrefix) const
{
    const QUrl prefix(APrefix);
    const QString scheme = prefix.scheme().toLower();
    if (!prefix.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        return QString();
    // The ID is trimmed and percent-encoded so that blanks and slashes stay part of it: " 10. 25 "
    // becomes "10.%2025".
    return APrefix + QString::fromLatin1(QUrl::toPercentEncoding(IDStr().trimmed()));
}

void TekKvWell::BrowseGEUS_PDF() const
{
    const QString a = ReportAddress(KalvoraGlobal() ? KalvoraGlobal()->URL_GEUS_JupiterPDF() : QString());
    if (!a.isEmpty())
        ShellOpenFile(a);
}

void TekKvWell::BrowseGEUS_HTML() const
{
    const QString a = ReportAddress(KalvoraGlobal() ? KalvoraGlobal()->URL_GEUS_JupiterHTML() : QString());
    if (!a.isEmpty())
        ShellOpenFile(a);
}

// Sums how much of the span between two elevations is taken up by layers whose code is in the
// list, ignoring case. AVoxelTop must be the higher of the two. Layers that overlap each other are
// both counted, and an empty list gives 0.
double TekKvWell::GetLayersOverlapLength(double AVoxelTop, double AVoxelBottom, const QStringList &CodeList) const
{
    double sum = 0;
    const TekKvCylinderLayerInfos *infos = CylinderLayerInfos();
    for (int i = 0; i < infos->Count(); ++i) {
        const auto *l = static_cast<const TekKvCylinderLayerWellInfo *>(infos->Items(i));
        if (!CodeList.contains(l->Code(), Qt::CaseInsensitive))
            continue;
        // Depths become elevations before the comparison. At well elevation 20, a layer from 12 to
        // 18 lies between 8 and 2; for a voxel from 10 down to 5 it adds min(8, 10) - max(2, 5) =
        // 3. A layer that only touches the voxel is skipped by the test below.
        const double top = Elevation() - l->Top, bottom = Elevation() - l->Bottom;
        if (bottom >= AVoxelTop || AVoxelBottom >= top)
            continue;
        sum += std::min(top, AVoxelTop) - std::max(bottom, AVoxelBottom);
    }
    return sum;
}

// ================================================================= the wells object

TekKvWells::TekKvWells(TComponent *AOwner) : TekKvCylinderStacks(AOwner)
{
    FObjectType = TekKvObjectType::otCylStacksWells;
    // The number must be there before any layer record is made, since a record copies it in its
    // constructor and finds the table of codes through it.
    FNumber = WellsNumbers().Add(this);
    FDisplayName = QStringLiteral("New Wells");
    FEnabledSupported = true;
    // The thickness given to a layer whose bottom is not known: with 2, such a layer starting at
    // depth 12 is stored as 12 to 14 and marked infinite.
    SetInifiniteThickness(2);
    FitToSurfaceName = ProjectSettings()->TerrainModelName();
    FitToSurface = true;
    FitToSurfaceOnlyNull = true;
    LabelTopSettings()->Visible = true;
    LabelTopSettings()->Rotate = true;
    LabelLayerSettings()->Visible = true;
    ProWidth = 8;
    ProLayersOutline = true;
    ProLabelID = true;
    ProLabelLayer = true;
    ProLabelProj = true;
    CacheManager()->FileNamesShort().append(StacksCacheName());

    FFilterMaterial.SetBlendingMode(TBlendingMode::bmTransparency);
    FFilterMaterial.FrontProperties().SetDiffuse(osg::Vec4(1, 1, 1, 0.5f));
    FFilterMaterial.FrontProperties().SetAmbient(osg::Vec4(1, 1, 1, 1));
    FFilterMaterial.BackProperties().SetDiffuse(osg::Vec4(0.8f, 0.8f, 0.8f, 0.5f));
    FWaterLevelMaterial.SetBlendingMode(TBlendingMode::bmTransparency);
    FWaterLevelMaterial.FrontProperties().SetDiffuse(osg::Vec4(0, 0, 1, 1));
    FWaterLevelMaterial.FrontProperties().SetAmbient(osg::Vec4(0, 0, 1, 1));

    TqmRegistry reg(QStringLiteral("Software\\Ekor\\Shared"));
    const QString dir = reg.GetValue(QStringLiteral("\\GeneralSettings"), QStringLiteral("UserSymbolDir"), QString());
    const QString file =
        reg.GetValue(QStringLiteral("\\GeneralSettings"), QStringLiteral("UserSymbolDefault"), QString());
    // OpenCSV comes last in the chain, so the file is opened only when the folder exists and a
    // file is named. If it succeeds there is nothing more to do, hence the empty branch; if any
    // part fails the predefined symbols are used.
    if (!dir.isEmpty() && QDir(dir).exists() && !file.isEmpty() && FSymbols.OpenCSV(QDir(dir).filePath(file))) {
    } else
        FSymbols.InitPredefined(QStringLiteral("Jupiter Extended"));
}

TekKvWells::~TekKvWells()
{
    // This body runs before the members and the base class are destroyed, so layer records still
    // alive during that time find no wells object rather than a half-destroyed one.
    WellsNumbers().Remove(FNumber);
}

TekKvWells *TekKvWells::OfNumber(std::uint32_t ANumber)
{
    return WellsNumbers().Find(ANumber);
}

// The stacks made through this method are wells, which the casts in Well and in the layer records
// depend on.
std::unique_ptr<TekKvCylinderStack> TekKvWells::CreateStack()
{
    return std::make_unique<TekKvWell>(this);
}

// Looks the dataset up by name at each call and keeps no pointer. The result is null without a
// manager or when the dataset of that name is of another kind, so callers must test it.
TekKvDatasetWells *TekKvWells::Dataset()
{
    TekKalvoraDatasetManager *dm = KalvoraDatasetManager();
    return dm ? dynamic_cast<TekKvDatasetWells *>(dm->GetDataset(GetDatasetName())) : nullptr;
}

bool TekKvWells::IsAttributeWell()
{
    TekKvDatasetWells *d = Dataset();
    return d && d->FieldInfoLayers()->IsAttributeWell;
}

// Reads the wells anew from the dataset and brings all that depends on them up to date. Returns
// true only if wells were read and nothing stopped the work. An offline dataset still gets its
// settings, fit and symbols updated for the wells already held. The object is hidden meanwhile,
// and its former visibility is put back on the normal way out and on an exception.
bool TekKvWells::RefreshData()
{
    if (!TekKvObject::RefreshData())
        return false;
    TekKvDatasetWells *ds = Dataset();
    if (!ds)
        return false;
    SourceMode = ds->SourceMode();
    ClearExtents();
    const bool wasVisible = Visible();
    SetVisible(false);
    FReadStopped = false;
    // Under a progress window its caller shows (the Add Data wizard's
    // Finish) each phase names itself there, and STOP ends the refresh
    // between phases as within the reading of the rows.
    const bool phases = fProgress->IsShowing();
    // Tells whether the work may go on. Once a stop has been seen it stays false without touching
    // the window, so the phases that follow are passed over. Without a window from the caller it
    // shows nothing and just reports the stop flag that the row reader may have set.
    auto phase = [&](const QString &AText) {
        if (!phases || FReadStopped)
            return !FReadStopped;
        if (!fProgress->Stopped()) {
            fProgress->Initialize(DisplayName() + QStringLiteral(": ") + AText, 0, 1, true, true);
            // Lets the window paint and a click on STOP arrive before the flag is read below.
            QCoreApplication::processEvents();
        }
        FReadStopped = fProgress->Stopped();
        return !FReadStopped;
    };
    bool result = false;
    bool reread = false;
    try {
        if (KalvoraGlobal() && KalvoraGlobal()->MovingSceneExtent())
            Clear();
        if (ds->GetOnLine()) {
            UpdateMetaTable();
            Clear();
            if (Enabled()) {
                reread = true;
                // The screens, water levels and rock symbols are read ahead
                // beside the layer rows; what is not taken by the end of the
                // read goes.
                struct TReadAheadScope
                {
                    TekKvDatasetWells *Dataset;
                    ~TReadAheadScope() { Dataset->EndReadAhead(false); }
                } ahead{ds};
                ds->BeginReadAhead(FilterVisible, WaterLevelVisible);
                if (phase(QStringLiteral("reading the well rows, rock symbols and extent from the source"))
                    && ReadWellLayers(ds) > 0 && !FReadStopped) {
                    // The rows of the read are gone: their memory goes back
                    // to the system before the wells are drawn.
                    TrimWorkingSet();
                    // The index holds places in the list of wells, so it is dropped after the
                    // wells were read again. Marking it due leaves the building to the first
                    // FindWell; a refresh that looks up no well builds none.
                    FWellIndex = QHash<QString, int>();
                    FWellIndexDue = true;
                    if (phase(QStringLiteral("reading the screens, water levels and inclinations"))) {
                        if (FilterVisible)
                            ReadWellScreens(ds);
                        if (WaterLevelVisible)
                            ReadWellWaterLevels(ds);
                        ReadWellInclinations(ds);
                    }
                    // The index of the keys serves these reads only; its
                    // memory goes before the wells are drawn.
                    FWellIndex = QHash<QString, int>();
                    FWellIndexDue = false;
                    result = !FReadStopped;
                }
                // A read that went through keeps its rock symbols.
                if (!FReadStopped && !FLastReadFailed)
                    ds->EndReadAhead();
            } else
                Clear();
        }
        if (FReadStopped) {
            // Nothing of a stopped read stays: the last good read is shown again.
            result = false;
            // The half-read wells go first, so the cache is loaded into an empty object. If that
            // fails too, the error is logged and the object stays empty while the refresh goes on.
            Clear();
            try {
                LoadCache();
            } catch (const std::exception &e) {
                LogCaught(QStringLiteral("TekKvWells"),
                          QStringLiteral("cache after a stopped refresh: ") + QString::fromUtf8(e.what()));
            }
        } else
            phase(QStringLiteral("fitting the wells to the terrain and setting their symbols"));
        kv::TWaitCursor wait;
        // These updates run whatever the source gave, so wells from the cache or from an earlier
        // read also follow changed settings.
        UpdateSettings();
        UpdateFit();
        UpdateInclination();
        UpdateIndicators();
        UpdateVerticalScale();
        UpdateFromMetaTable();
        UpdateSymbolsUsed();
        if (SubObjects())
            SubObjects()->RefreshData();
        // The cache holds the last good read: a refresh that read nothing
        // (offline source, moved extent, disabled object, stopped) keeps it.
        if (result && phase(QStringLiteral("writing the wells cache")))
            SaveCache();
        else if (reread && !FLastReadFailed && !FReadStopped && StackCount() == 0)
            SaveCache(); // the source answered, with no wells
        // STOP can also be pressed in the phases after the reading, and then the result is false
        // although wells were read.
        result = result && !FReadStopped;
    } catch (...) {
        SetVisible(wasVisible);
        throw;
    }
    SetVisible(wasVisible);
    return result;
}

// Makes the wells and their layers from one pass over the rows and returns the number of wells.
// Rows must come grouped by well key: a change of key ends the well at hand and begins the next,
// so a key that returns later gives a second well. The wells are added to those present, which is
// why RefreshData clears first.
int TekKvWells::ReadWellLayers(TekKvDatasetWells *ADataset)
{
    kv::TWaitCursor wait;
    // The rows come while the source still reads them; when the dataset's
    // metadata is taken from them, the number of wells is known only at the
    // end.
    std::unique_ptr<TekKvDatasetWells::TRowsMetaData> rowsMeta;
    std::unique_ptr<TDataSet> data = ADataset->GetDataForward(rowsMeta);
    // Tells a failed read from one that answered with no rows. RefreshData needs the difference:
    // an empty answer is written to the cache, a failed read leaves the cache alone.
    FLastReadFailed = !data;
    if (!data)
        return 0;
    const TekKvDatasetWellsLayerFieldInfo &L = *ADataset->FieldInfoLayers();
    const bool countKnown = !rowsMeta;
    fProgress->Initialize(QStringLiteral("Refreshing ") + DisplayName() + QStringLiteral(" wells"),
                          countKnown ? ADataset->WellCount : 0, 200, !countKnown || ADataset->WellCount > 1000, true);
    TDataSet *d = data.get();
    // Columns are looked up once, as the loop may run over millions of rows. Only the key is
    // required for the read to start; other missing columns stay at -1 and are tested where they
    // are used.
    const int fKey = FieldOf(d, L.FieldNameWellKey);
    const int fX = FieldOf(d, L.FieldNameXPosition);
    const int fY = FieldOf(d, L.FieldNameYPosition);
    const int fElev = FieldOf(d, L.FieldNameElevation);
    const int fTop = FieldOf(d, L.FieldNameLayerTop);
    const int fBottom = FieldOf(d, L.FieldNameLayerBottom);
    const int fIndex = FieldOf(d, L.FieldNameLayerIndex);
    const int fRock = FieldOf(d, L.FieldNameRockSymbol);
    const int fLabel = FieldOf(d, L.FieldNameLabelID);
    const int fPurpose = FieldOf(d, L.FieldNamePurpose);
    const int fDrill = FieldOf(d, L.FieldNameDrillDate);
    const int fDir = FieldOf(d, ADataset->FieldInfoInclinations()->FieldNameDirection);
    const int fAngle = FieldOf(d, ADataset->FieldInfoInclinations()->FieldNameAngle);
    if (fKey < 0) {
        fProgress->Hide();
        throw kv::EKvError(QStringLiteral("The layer rows have no well key field \"%1\"").arg(L.FieldNameWellKey));
    }
    // A few purposes over all wells: each text is kept once.
    QHash<QString, QString> purposes;
    int count = 0;
    unsigned newKeys = 0;
    QElapsedTimer sinceEvents;
    sinceEvents.start();
    // Starts empty, so leading rows without a key count as no change; no well is begun for them
    // and they are skipped.
    QString prevKey;
    TekKvWell *well = nullptr;
    // A well's layers are gathered first, so that its list gets them in one
    // block of the right size when the next well begins.
    struct TLayerRow
    {
        float Top = 0;
        float Bottom = 0;
        bool Infinite = false;
        std::uint16_t Number = 0;
        std::uint32_t Code = 0; // place in the table of codes
    };
    std::vector<TLayerRow> layers;
    TLayerRow *prevLayer = nullptr;
    auto finish = [&] {
        if (well && !layers.empty()) {
            // Layers are put in the order of their numbers. The sort is stable, so layers with
            // equal numbers, such as the 1 that all get without an index column, stay in the order
            // of the rows.
            std::stable_sort(layers.begin(), layers.end(),
                             [](const TLayerRow &A, const TLayerRow &B) { return A.Number < B.Number; });
            TekKvCylinderLayerInfos *infos = well->CylinderLayerInfos();
            // Room for the whole well is reserved once, which keeps the list from growing step by
            // step and holding spare memory.
            infos->Reserve(infos->Count() + int(layers.size()));
            for (TLayerRow &r : layers) {
                auto *l = static_cast<TekKvCylinderLayerWellInfo *>(infos->Add(well));
                l->LayerNumber = r.Number;
                l->Top = r.Top;
                l->Bottom = r.Bottom;
                l->Infinite = r.Infinite;
                l->SetCodeIndex(r.Code);
            }
        }
        layers.clear();
        prevLayer = nullptr;
    };
    d->First();
    d->DisableControls();
    try {
        for (; !d->Eof(); d->Next()) {
            const bool nullKey = d->IsNull(fKey);
            const QString key = nullKey ? QString() : d->AsString(fKey);
            const bool keyChanged = key != prevKey;
            // Each row is passed on before any test below can skip it, because the metadata
            // describes the rows of the source and not only the wells that are built.
            if (rowsMeta)
                rowsMeta->Add(d, fKey, key, nullKey, keyChanged);
            bool firstRow = false;
            if (keyChanged) {
                finish();
                well = nullptr;
                prevKey = key;
                // A well needs both coordinates. Without them, or if a value is not finite, no
                // well is made and its remaining rows are skipped, as the well pointer stays null
                // until the key changes.
                bool ok = fX >= 0 && fY >= 0 && !d->IsNull(fX) && !d->IsNull(fY);
                double x = 0, y = 0, elev = 0;
                bool nullElev = true;
                if (ok) {
                    x = d->AsFloat(fX);
                    y = d->AsFloat(fY);
                    if (fElev >= 0) {
                        // A missing elevation does not drop the well: it gets -99.9 for an empty
                        // value, or 0 when there is no such column, and nullElev stays true in
                        // both cases so that the value is known not to be measured.
                        if (d->IsNull(fElev))
                            elev = -99.9;
                        else {
                            elev = d->AsFloat(fElev);
                            nullElev = false;
                        }
                    }
                    ok = std::isfinite(x) && std::isfinite(y) && std::isfinite(elev);
                }
                if (ok) {
                    auto w = std::make_unique<TekKvWell>(this);
                    w->SetIDStr(key);
                    w->SetEasting(x);
                    w->SetNorthing(y);
                    w->SetElevation(elev);
                    w->SetNullElevation(nullElev);
                    w->SetOrigElevation(float(elev));
                    // The key without its blanks is the label by default. A label column, where
                    // there is one, takes its place further down, even with an empty text for an
                    // empty value.
                    QString label = key;
                    label.remove(QLatin1Char(' '));
                    w->SetTopLabelText(label);
                    if (fPurpose >= 0 && !d->IsNull(fPurpose)) {
                        const QString purpose = d->AsString(fPurpose);
                        auto shared = purposes.constFind(purpose);
                        if (shared == purposes.constEnd())
                            shared = purposes.insert(purpose, purpose);
                        w->SetPurpose(shared.value());
                    }
                    if (fDrill >= 0 && !d->IsNull(fDrill))
                        w->SetDrillDate(kv::dateTimeToDays(d->AsDateTime(fDrill)));
                    if (fLabel >= 0)
                        w->SetTopLabelText(d->IsNull(fLabel) ? QString() : d->AsString(fLabel));
                    if (fDir >= 0 && !d->IsNull(fDir))
                        w->SetIncDirection(float(d->AsFloat(fDir)));
                    if (fAngle >= 0 && !d->IsNull(fAngle))
                        w->SetIncAngle(float(d->AsFloat(fAngle)));
                    // The list takes over the well; the plain pointer is kept only to add its
                    // layers and later values.
                    well = static_cast<TekKvWell *>(AddStack(std::move(w)));
                    ++count;
                    firstRow = true;
                }
                // Without a count the window shows no position: events (STOP
                // among them) are let in four times a second (each lets the
                // views paint, which costs more than reading the rows).
                if (countKnown)
                    fProgress->UpdateStatus();
                else if ((++newKeys & 63) == 0 && sinceEvents.elapsed() >= 250) {
                    QCoreApplication::processEvents();
                    sinceEvents.restart();
                }
                // STOP is looked at only when the key changes, so the reading ends between wells
                // and not within one.
                if (fProgress->Stopped()) {
                    FReadStopped = true;
                    break;
                }
            }
            if (!well)
                continue;
            // A row without a top gives no layer, but its well has been made already. A well can
            // thus be there with no layers at all.
            if (fTop < 0 || d->IsNull(fTop))
                continue;
            const int number = (fIndex >= 0 && !d->IsNull(fIndex)) ? d->AsInteger(fIndex) : 1;
            const double top = d->AsFloat(fTop);
            // Without a bottom column a layer ends where the next one begins. Tops 0, 4 and 9 with
            // different codes give 0 to 4, 4 to 9, and a last one from 9 to 11 that stays infinite
            // when the infinite thickness is 2.
            if (fBottom < 0 && prevLayer && prevLayer->Infinite) {
                prevLayer->Bottom = float(top);
                prevLayer->Infinite = false;
            }
            const double bottom = (fBottom < 0 || d->IsNull(fBottom)) ? 0.0 : d->AsFloat(fBottom);
            if (!std::isfinite(top) || !std::isfinite(bottom))
                continue;
            const std::uint32_t code = (fRock < 0 || d->IsNull(fRock)) ? 0 : LayerCodeIndex(d->AsString(fRock));
            // A row begins a new layer unless merging is on and its code equals that of the layer
            // before; then that layer is only made longer. Sand 0 to 4 and sand 4 to 9 become one
            // layer 0 to 9. The first row of a well always begins one, so layers do not merge
            // across wells.
            if (firstRow || !MergeWellLayers || !prevLayer || code != prevLayer->Code) {
                TLayerRow &l = layers.emplace_back();
                l.Number = std::uint16_t(number);
                l.Top = float(top);
                // A bottom of 0 stands for unknown, whether it was empty, absent or given as 0.
                // The layer then gets the infinite thickness below its top and is marked, so that
                // it can be told from a measured one.
                if (bottom == 0) {
                    l.Bottom = float(top + InifiniteThickness());
                    l.Infinite = true;
                } else
                    l.Bottom = float(bottom);
                l.Code = code;
                // The pointer goes into the vector, and a later emplace_back may move the entries.
                // It stays usable because it is set again right after each one, and finish resets
                // it when the vector is emptied.
                prevLayer = &l;
            } else if (bottom != 0)
                prevLayer->Bottom = float(bottom);
            else {
                prevLayer->Bottom = float(top + InifiniteThickness());
                prevLayer->Infinite = true;
            }
        }
    } catch (const ESQLError &e) {
        // A read that fails on the way builds no wells (as one that fails
        // at once).
        LogCaught(QStringLiteral("TekKvWells"), QStringLiteral("reading the layer rows: ") + e.Message());
        d->EnableControls();
        fProgress->Hide();
        data.reset();
        Clear();
        // RefreshData reads this flag so as not to write the emptied object over the cache.
        FLastReadFailed = true;
        ADataset->ShowLayersReadError(e.Message());
        return 0;
    } catch (...) {
        d->EnableControls();
        // The layers gathered so far are given to their well before the exception goes on, so that
        // the last well is not left without them.
        finish();
        fProgress->Hide();
        // Metadata gathered from part of the rows would be wrong for the source, so it is not
        // stored but marked to be made again.
        if (rowsMeta)
            ADataset->SetMetaDataMustUpdate(true);
        throw;
    }
    d->EnableControls();
    finish();
    fProgress->Hide();
    // A stopped read has not seen every row.
    if (rowsMeta) {
        if (FReadStopped)
            ADataset->SetMetaDataMustUpdate(true);
        else
            ADataset->SetRowsMetaData(*rowsMeta);
    }
    return count;
}

// Maps the keys in upper case to places in the list of wells. With equal keys the first well is
// kept. The places are right only as long as no well is added or removed.
void TekKvWells::ListWells() const
{
    FWellIndexDue = false;
    FWellIndex.clear();
    FWellIndex.reserve(StackCount());
    for (int i = 0; i < StackCount(); ++i) {
        const QString k = Stacks(i)->IDStr().toUpper();
        if (!FWellIndex.contains(k))
            FWellIndex.insert(k, i);
    }
}

// Finds a well whatever the case of the key, or gives null. It relies on RefreshData, which marks
// the index as due before the readers run and empties it with the mark off afterwards; after that
// no well is found until the index is listed again.
TekKvWell *TekKvWells::FindWell(const QString &AKey) const
{
    if (FWellIndexDue)
        ListWells();
    const auto it = FWellIndex.constFind(AKey.toUpper());
    return it == FWellIndex.constEnd() ? nullptr : Well(it.value());
}

// Adds the screens to wells already read. Rows for unknown wells or without a screen number are
// skipped, and if the row set or one of the four needed columns is missing nothing is added. The
// intake number is optional.
void TekKvWells::ReadWellScreens(TekKvDatasetWells *ADataset)
{
    if (TekKalvoraGlobal *g = KalvoraGlobal())
        g->ShowStatusText(QStringLiteral("Adding screens"));
    kv::TWaitCursor wait;
    std::unique_ptr<TDataSet> data = ADataset->GetData_Filters();
    if (!data)
        return;
    TDataSet *d = data.get();
    const TekKvDatasetWellsFilterFieldInfo &F = *ADataset->FieldInfoFilters();
    const int fKey = FieldOf(d, F.FieldNameWellKey), fIndex = FieldOf(d, F.FieldNameFilterIndex),
              fTop = FieldOf(d, F.FieldNameFilterTop), fBottom = FieldOf(d, F.FieldNameFilterBottom),
              fIntake = FieldOf(d, F.FieldNameFilterIntakeNumber);
    if (fKey < 0 || fIndex < 0 || fTop < 0 || fBottom < 0)
        return;
    const QString offset = FloatToStrGeneral(FilterDefaultOffset), length = FloatToStrGeneral(FilterDefalutLength);
    for (d->First(); !d->Eof(); d->Next()) {
        TekKvWellFilterInfo f;
        const QString key = d->AsString(fKey);
        const bool noBottom = d->IsNull(fBottom), noTop = d->IsNull(fTop);
        // A screen with one or both ends missing is kept only when defaults are allowed; otherwise
        // it could not be drawn.
        if ((noBottom || noTop) && !FilterUseDefaults)
            continue;
        double top = noTop ? 0 : d->AsFloat(fTop), bottom = noBottom ? 0 : d->AsFloat(fBottom);
        if (d->IsNull(fIndex))
            continue;
        f.FilterNumber = std::uint16_t(d->AsInteger(fIndex));
        if (fIntake >= 0 && !d->IsNull(fIntake))
            f.IntakeNumber = std::uint16_t(d->AsInteger(fIntake));
        TekKvWell *w = FindWell(key);
        if (!w)
            continue;
        const double depth = w->Depth();
        // Missing ends are filled in from the settings. With offset 1 and length 2, a well of
        // depth 30 gets a screen from 27 to 29; a known bottom of 20 gives a top of 18; a known
        // top of 20 gives a bottom of 22. DefaultsUsed records which rule was applied, for the
        // info text.
        if (noTop && noBottom) {
            bottom = depth - FilterDefaultOffset;
            top = depth - FilterDefaultOffset - FilterDefalutLength;
            f.DefaultsUsed = QStringLiteral("Bottom offset: ") + offset + QStringLiteral(". Top: ") + length
                             + QStringLiteral(" above bottom");
        } else if (noTop) {
            top = bottom - FilterDefalutLength;
            f.DefaultsUsed = QStringLiteral("Top: ") + length + QStringLiteral(" above bottom");
        } else if (noBottom) {
            bottom = top + FilterDefalutLength;
            f.DefaultsUsed = QStringLiteral("Bottom: ") + length + QStringLiteral(" below top");
        }
        f.Top = float(top);
        f.Bottom = float(bottom);
        w->FilterInfos().push_back(f);
    }
}

// Gives each well one water level for each unbroken run of rows with its key: the last row in the
// run that has a level, whatever its intake. Rows A 3.0, A 3.4, A empty, B 7.1 give A 3.4 and B
// 7.1. The order of the rows therefore decides which measurement is shown.
void TekKvWells::ReadWellWaterLevels(TekKvDatasetWells *ADataset)
{
    if (TekKalvoraGlobal *g = KalvoraGlobal())
        g->ShowStatusText(QStringLiteral("Adding water levels"));
    kv::TWaitCursor wait;
    std::unique_ptr<TDataSet> data = ADataset->GetData_WaterLevels();
    if (!data)
        return;
    TDataSet *d = data.get();
    const TekKvDatasetWellsWaterLevelsFieldInfo &W = *ADataset->FieldInfoWaterLevels();
    const int fKey = FieldOf(d, W.FieldNameWellKey), fIntake = FieldOf(d, W.FieldNameIntakeIndex),
              fLevel = FieldOf(d, W.FieldNameWaterLevel), fTime = FieldOf(d, W.FieldNameTimeOfMeasurement);
    if (fKey < 0 || fLevel < 0)
        return;
    struct Pending
    {
        QString Key;
        double Level = 0, Time = 0;
        int Intake = 0;
        bool Set = false;
    } pending;
    QString lastAdded;
    bool anyAdded = false;
    auto add = [&] {
        TekKvWell *w = FindWell(pending.Key);
        // The key counts as dealt with even when no well has it.
        anyAdded = true;
        lastAdded = pending.Key;
        if (!w)
            return;
        TekKvWellWaterLevelInfo info;
        // Level and well elevation give the value that the source leaves out. At elevation 42, a
        // depth of 5 gives a level at 37, and a level given as 37 gives a depth of 5. The original
        // elevation is used, as ReadWellLayers stored it from the rows.
        const double wellElev = w->OrigElevation();
        if (W.IsElevation) {
            info.Elevation = float(pending.Level);
            info.Depth = float(wellElev - pending.Level);
        } else {
            info.Depth = float(pending.Level);
            info.Elevation = float(wellElev - pending.Level);
        }
        info.DateTime = pending.Time;
        info.IntakeNo = std::uint16_t(pending.Intake);
        w->WaterLevelInfos().push_back(info);
    };
    for (d->First(); !d->Eof(); d->Next()) {
        const QString key = d->AsString(fKey);
        const int intake = (fIntake >= 0 && !d->IsNull(fIntake)) ? d->AsInteger(fIntake) : 0;
        const bool hasLevel = !d->IsNull(fLevel) && std::isfinite(d->AsFloat(fLevel));
        const double time = (fTime >= 0 && !d->IsNull(fTime)) ? kv::dateTimeToDays(d->AsDateTime(fTime)) : 0.0;
        // A level is added only when a row with a level for another key shows that the run has
        // ended; until then a later row may replace it.
        if (hasLevel && pending.Set && key != pending.Key)
            add();
        if (hasLevel) {
            pending.Key = key;
            pending.Level = d->AsFloat(fLevel);
            pending.Time = time;
            pending.Intake = intake;
            pending.Set = true;
        }
    }
    // The last run has no row after it to trigger the adding. anyAdded is needed beside the key,
    // as lastAdded starts empty and could equal an empty key.
    if (pending.Set && (!anyAdded || pending.Key != lastAdded))
        add();
}

// Sets direction and angle from their own row set, over values that the layer rows may have given.
// Rows lacking either value are skipped. Unlike the screens and water levels, a missing column
// throws here once there is a row set.
void TekKvWells::ReadWellInclinations(TekKvDatasetWells *ADataset)
{
    if (TekKalvoraGlobal *g = KalvoraGlobal())
        g->ShowStatusText(QStringLiteral("Adding inclinations"));
    kv::TWaitCursor wait;
    std::unique_ptr<TDataSet> data = ADataset->GetData_Inclinations();
    if (!data)
        return;
    TDataSet *d = data.get();
    const TekKvDatasetWellsInclinationsFieldInfo &I = *ADataset->FieldInfoInclinations();
    const int fKey = FieldOf(d, I.FieldNameWellKey), fDir = FieldOf(d, I.FieldNameDirection),
              fAngle = FieldOf(d, I.FieldNameAngle);
    if (fKey < 0)
        throw kv::EKvError(QStringLiteral("FieldID is unassigned"));
    if (fDir < 0)
        throw kv::EKvError(QStringLiteral("FieldDirection is unassigned"));
    if (fAngle < 0)
        throw kv::EKvError(QStringLiteral("FieldAngle is unassigned"));
    for (d->First(); !d->Eof(); d->Next()) {
        if (d->IsNull(fDir) || d->IsNull(fAngle))
            continue;
        if (TekKvWell *w = FindWell(d->AsString(fKey))) {
            w->SetIncDirection(float(d->AsFloat(fDir)));
            w->SetIncAngle(float(d->AsFloat(fAngle)));
        }
    }
}

void TekKvWells::UpdateInclination()
{
    TekKvCylinderStacks::UpdateInclination();
    for (int i = 0; i < StackCount(); ++i) {
        TekKvCylinderStack *s = Stacks(i);
        // Straight up is the default, for vertical wells and when inclination is switched off.
        osg::Vec4f n(0, 1, 0, 0);
        if (IncActive && s->IncAngle() != 0) {
            // Angles are in degrees, the inclination measured from the vertical. Direction 90 and
            // angle 30 give (-0.5, 0.866, 0); the result has length 1 at any angle.
            const double a = s->IncAngle() * M_PI / 180.0, dir = s->IncDirection() * M_PI / 180.0;
            n = osg::Vec4f(float(-std::sin(dir) * std::sin(a)), float(std::cos(a)), float(std::cos(dir) * std::sin(a)),
                           0);
        }
        s->SetIncNormal(n);
    }
}

void TekKvWells::UpdateOnline()
{
    UpdateOnlineFromDataset(Dataset());
}

void TekKvWells::SetEnabled(bool Value)
{
    SetEnabledFromCache(Value);
}

// Wells loaded from the cache bring their own codes, so the list of used symbols is made again
// once the base method is done.
void TekKvWells::AfterEnabledFromCache()
{
    TekKvCylinderStacks::AfterEnabledFromCache();
    UpdateSymbolsUsed();
}

void TekKvWells::SetLegendVisible(bool Value)
{
    TekKvCylinderStacks::SetLegendVisible(Value);
    if (Value) {
        // The list is brought up to date before the legend gets a pointer to it.
        UpdateSymbolsUsed();
        if (IekKvSceneUi *ui = SceneUi())
            ui->ShowSymbolsLegend(this, &FSymbolsUsed);
    }
}

TColor TekKvWells::LayerColor(const QString &ACode)
{
    return FSymbols.GetColor(ACode, clWhite);
}

// Gives the colour for a place in the table of codes, white for a code without a symbol. During a
// pass of UpdateColors each answer is stored; outside a pass the symbols are asked every time, so
// a changed symbol is not hidden by an old answer.
TColor TekKvWells::LayerCodeColor(std::uint32_t AIndex)
{
    if (!FColorPass || AIndex >= FLayerCodes.size())
        return FSymbols.GetColor(LayerCodeText(AIndex), clWhite);
    // The table may be larger than at the start of the pass, so the stores grow with it.
    if (FCodeColors.size() < FLayerCodes.size()) {
        FCodeColors.resize(FLayerCodes.size(), clWhite);
        FCodeColorSet.resize(FLayerCodes.size(), false);
    }
    if (!FCodeColorSet[AIndex]) {
        FCodeColors[AIndex] = FSymbols.GetColor(FLayerCodes[AIndex], clWhite);
        FCodeColorSet[AIndex] = true;
    }
    return FCodeColors[AIndex];
}

void TekKvWells::UpdateColors()
{
    // Each code's colour is looked up once in the pass, not once per layer.
    struct TPass
    {
        TekKvWells &W;
        explicit TPass(TekKvWells &AW) : W(AW)
        {
            W.FCodeColors.clear();
            W.FCodeColorSet.clear();
            W.FColorPass = true;
        }
        // The pass ends in a destructor, so an exception in the base method cannot leave the
        // stored colours in use.
        ~TPass()
        {
            W.FColorPass = false;
            W.FCodeColors.clear();
            W.FCodeColorSet.clear();
        }
    } pass(*this);
    TekKvCylinderStacks::UpdateColors();
}

// Gives the place of a code, adding it when new. Place 0 is the empty code: in a fresh table the
// first code gets 1, the next new one 2, and the first again 1. Case matters, so "DS" and "ds"
// have separate places. The table must hold the empty text at place 0, which Clear sees to.
std::uint32_t TekKvWells::LayerCodeIndex(const QString &ACode)
{
    if (ACode.isEmpty())
        return 0;
    // Runs of layers share a code: the last one asked for first.
    const QString &last = FLayerCodes[FLastCodePlace];
    // The cheap tests come first: unequal sizes rule a match out, and texts that share their data
    // need no comparison by character.
    if (last.size() == ACode.size() && (last.constData() == ACode.constData() || last == ACode))
        return FLastCodePlace;
    auto it = FLayerCodePlaces.constFind(ACode);
    if (it == FLayerCodePlaces.constEnd()) {
        if (FLayerCodes.size() >= std::numeric_limits<std::uint32_t>::max())
            throw kv::EKvError(QStringLiteral("Too many layer codes in %1").arg(DisplayName()));
        it = FLayerCodePlaces.insert(ACode, std::uint32_t(FLayerCodes.size()));
        FLayerCodes.push_back(ACode);
    }
    FLastCodePlace = it.value();
    return FLastCodePlace;
}

// The layers must go before the table does, since they hold places in it. The one empty text left
// is place 0, and the last place is set back to it because LayerCodeIndex reads the table there
// without a check.
void TekKvWells::Clear()
{
    TekKvCylinderStacks::Clear();
    // No layer is left to hold a place of the table.
    FLayerCodes.assign(1, QString());
    FLayerCodePlaces.clear();
    FLastCodePlace = 0;
}

// Rebuilds the list of symbols for the legend from the codes that layers really use. Codes that
// were added to the table but are held by no layer, for instance after merging, do not count.
void TekKvWells::UpdateSymbolsUsed()
{
    FSymbolsUsed.Clear();
    // The codes the layers use, by their place in the table (each text once).
    std::vector<bool> used(FLayerCodes.size(), false);
    for (int i = 0; i < StackCount(); ++i) {
        const TekKvCylinderLayerInfos *infos = Stacks(i)->CylinderLayerInfos();
        const int n = infos->Count();
        for (int l = 0; l < n; ++l) {
            const std::uint32_t code = static_cast<const TekKvCylinderLayerWellInfo *>(infos->Items(l))->CodeIndex();
            if (code < used.size())
                used[code] = true;
        }
    }
    // Several codes can lead to the same symbol value. The set keeps each value once and puts the
    // symbols in rising order of value.
    std::set<int> values;
    for (std::size_t c = 0; c < used.size(); ++c)
        if (used[c])
            values.insert(FSymbols.GetValue(FLayerCodes[c]));
    for (int v : values)
        if (const TqmSymbol *s = FSymbols.GetSymbol(std::int32_t(v))) {
            // Copies are added, so clearing FSymbolsUsed leaves the symbols in FSymbols untouched.
            auto *copy = new TqmSymbol;
            copy->Assign(s);
            FSymbolsUsed.Add(copy);
        }
}

// Gives each lithology code of the dataset that FSymbolsSource does not know a symbol with a
// random colour. A value of 0 is taken as unknown, so codes that have a symbol keep their colour
// on later calls.
void TekKvWells::UpdateSymbolsSource()
{
    if (TekKvDatasetWells *d = Dataset()) {
        for (int i = 0; i < d->LithologySource.size(); ++i) {
            const QString &code = d->LithologySource.at(i);
            if (FSymbolsSource.GetValue(code) != 0)
                continue;
            auto *rng = QRandomGenerator::global();
            // New values lie above those in FSymbols: with a highest value of 200, the codes at
            // places 0 and 3 get 301 and 304. The place in the list keeps them apart within one
            // run.
            FSymbolsSource.AddNew(i + FSymbols.MaxValue() + 101, code, QString(),
                                  kv::rgbColor(rng->bounded(255), rng->bounded(255), rng->bounded(255)));
        }
    }
    UpdateSymbolsUsed();
}

// The result has one text for each value asked for, empty where there is no symbol, so the two
// lists can be read side by side.
void TekKvWells::GetSymbolTextList(const QList<int> &ACodeList, QStringList &ACodeTextList) const
{
    ACodeTextList.clear();
    for (int v : ACodeList) {
        const TqmSymbol *s = FSymbols.GetSymbol(std::int32_t(v));
        ACodeTextList.append(s ? s->Code() : QString());
    }
}

// Gives the water levels of wells that are not blanked as points, each with its elevation in both
// value places. The flag is not used. The object is made with new and handed to the caller.
TqmCoords *TekKvWells::GetPointData(bool, QString &GetPointDataInfo)
{
    auto *r = new TqmCoords;
    for (int i = 0; i < StackCount(); ++i) {
        const TekKvWell *w = Well(i);
        if (w->Blanked())
            continue;
        for (const auto &l : w->WaterLevelInfos())
            r->AddNew(w->Easting(), w->Northing(), l.Elevation, l.Elevation, w->IDStr());
    }
    GetPointDataInfo = QStringLiteral("Water level");
    return r;
}

// ---- persistence ----

void TekKvWells::SaveXML(QDomDocument &XMLDocument, QDomElement ObjectNode)
{
    TekKvCylinderStacks::SaveXML(XMLDocument, ObjectNode);
    QDomElement &n = ObjectNode;
    // The node names are the file format and do not always match the members, as FilterProVisible
    // for ProFilterVisible shows. LoadXML uses the same names, so a change must be made in both
    // and would cut off projects already saved.
    XMLWriteInteger(n, QStringLiteral("SourceMode"), int(SourceMode));
    FSymbols.SaveXML(XMLDocument, n, QStringLiteral("Symbols"));
    FSymbolsUsed.SaveXML(XMLDocument, n, QStringLiteral("SymbolsUsed"));
    XMLWriteBool(n, QStringLiteral("FilterVisible"), FilterVisible);
    XMLWriteInteger(n, QStringLiteral("FilterSlices"), FilterSlices);
    XMLWriteFloatDecimals(n, QStringLiteral("FilterDistance"), FilterDistance, 2);
    XMLWriteFloatDecimals(n, QStringLiteral("FilterRadiusDiff"), FilterRadiusDiff, 2);
    XMLWriteFloatDecimals(n, QStringLiteral("FilterThickness"), FilterThickness, 2);
    XMLWriteFloatDecimals(n, QStringLiteral("FilterStartAngle"), FilterStartAngle, 2);
    XMLWriteFloatDecimals(n, QStringLiteral("FilterStopAngle"), FilterStopAngle, 2);
    XMLWriteMaterial(XMLDocument, n, FFilterMaterial, QStringLiteral("FilterMaterial"));
    XMLWriteBool(n, QStringLiteral("WaterLevelVisible"), WaterLevelVisible);
    XMLWriteInteger(n, QStringLiteral("WaterLevelSlices"), WaterLevelSlices);
    XMLWriteFloatDecimals(n, QStringLiteral("WaterLevelDistance"), WaterLevelDistance, 2);
    XMLWriteFloatDecimals(n, QStringLiteral("WaterLevelRadiusDiff"), WaterLevelRadiusDiff, 2);
    XMLWriteFloatDecimals(n, QStringLiteral("WaterLevelThickness"), WaterLevelThickness, 2);
    XMLWriteFloatDecimals(n, QStringLiteral("WaterLevelStartAngle"), WaterLevelStartAngle, 2);
    XMLWriteFloatDecimals(n, QStringLiteral("WaterLevelStopAngle"), WaterLevelStopAngle, 2);
    XMLWriteFloatDecimals(n, QStringLiteral("WaterLevelHeight"), WaterLevelHeight, 2);
    XMLWriteBool(n, QStringLiteral("WaterLevelProVisible"), WaterLevelProVisible);
    XMLWriteBool(n, QStringLiteral("ProWaterLevelLabelVisible"), ProWaterLevelLabelVisible);
    XMLWriteMaterial(XMLDocument, n, FWaterLevelMaterial, QStringLiteral("WaterLevelMaterial"));
    XMLWriteBool(n, QStringLiteral("FilterProVisible"), ProFilterVisible);
    XMLWriteInteger(n, QStringLiteral("FilterProStyle"), int(ProFilterStyle));
    XMLWriteBool(n, QStringLiteral("MergeWellLayers"), MergeWellLayers);
    XMLWriteFloat(n, QStringLiteral("FSnapSTD"), SnapSTD);
    XMLWriteString(n, QStringLiteral("FSnapPrefix"), SnapPrefix);
    XMLWriteBool(n, QStringLiteral("FFilterUseDefaults"), FilterUseDefaults);
    XMLWriteFloat(n, QStringLiteral("FFilterDefaultOffset"), FilterDefaultOffset);
    XMLWriteFloat(n, QStringLiteral("FFilterDefalutLength"), FilterDefalutLength);
    XMLWriteBool(n, QStringLiteral("StacksVisible"), GLStacks()->Visible());
}

// Each value is read with the present one as default, so a project that lacks an entry keeps the
// setting the object already has.
void TekKvWells::LoadXML(const QDomDocument &XMLDocument, const QDomElement &ObjectNode)
{
    TekKvCylinderStacks::LoadXML(XMLDocument, ObjectNode);
    const QChar sep = XMLDecimalSep();
    const QDomElement &n = ObjectNode;
    const int mode = XMLReadInteger(n, QStringLiteral("SourceMode"), int(SourceMode));
    // A number outside the known modes is ignored, because a cast would make an enum value that no
    // case covers.
    if (mode >= 0 && mode <= int(TekKvSourceModeWells::smwNbPortal))
        SourceMode = TekKvSourceModeWells(mode);
    // The symbols from the constructor are cleared first, so that those of the project replace
    // them and do not mix with them.
    FSymbols.Clear();
    FSymbols.LoadXML(XMLDocument, n, QStringLiteral("Symbols"), sep);
    FSymbolsUsed.Clear();
    FSymbolsUsed.LoadXML(XMLDocument, n, QStringLiteral("SymbolsUsed"), sep);
    FilterVisible = XMLReadBool(n, QStringLiteral("FilterVisible"), FilterVisible);
    FilterSlices = XMLReadInteger(n, QStringLiteral("FilterSlices"), FilterSlices);
    FilterDistance = XMLReadFloat(n, QStringLiteral("FilterDistance"), FilterDistance, sep);
    FilterRadiusDiff = XMLReadFloat(n, QStringLiteral("FilterRadiusDiff"), FilterRadiusDiff, sep);
    FilterThickness = XMLReadFloat(n, QStringLiteral("FilterThickness"), FilterThickness, sep);
    FilterStartAngle = XMLReadFloat(n, QStringLiteral("FilterStartAngle"), FilterStartAngle, sep);
    FilterStopAngle = XMLReadFloat(n, QStringLiteral("FilterStopAngle"), FilterStopAngle, sep);
    XMLReadMaterial(XMLDocument, n, FFilterMaterial, QStringLiteral("FilterMaterial"), sep);
    WaterLevelVisible = XMLReadBool(n, QStringLiteral("WaterLevelVisible"), WaterLevelVisible);
    WaterLevelSlices = XMLReadInteger(n, QStringLiteral("WaterLevelSlices"), WaterLevelSlices);
    WaterLevelDistance = XMLReadFloat(n, QStringLiteral("WaterLevelDistance"), WaterLevelDistance, sep);
    WaterLevelRadiusDiff = XMLReadFloat(n, QStringLiteral("WaterLevelRadiusDiff"), WaterLevelRadiusDiff, sep);
    WaterLevelThickness = XMLReadFloat(n, QStringLiteral("WaterLevelThickness"), WaterLevelThickness, sep);
    WaterLevelStartAngle = XMLReadFloat(n, QStringLiteral("WaterLevelStartAngle"), WaterLevelStartAngle, sep);
    WaterLevelStopAngle = XMLReadFloat(n, QStringLiteral("WaterLevelStopAngle"), WaterLevelStopAngle, sep);
    WaterLevelHeight = XMLReadFloat(n, QStringLiteral("WaterLevelHeight"), WaterLevelHeight, sep);
    WaterLevelProVisible = XMLReadBool(n, QStringLiteral("WaterLevelProVisible"), WaterLevelProVisible);
    ProWaterLevelLabelVisible = XMLReadBool(n, QStringLiteral("ProWaterLevelLabelVisible"), ProWaterLevelLabelVisible);
    XMLReadMaterial(XMLDocument, n, FWaterLevelMaterial, QStringLiteral("WaterLevelMaterial"), sep);
    ProFilterVisible = XMLReadBool(n, QStringLiteral("FilterProVisible"), ProFilterVisible);
    // Only 1 means cross hatching; any other number is taken as a solid line.
    ProFilterStyle = XMLReadInteger(n, QStringLiteral("FilterProStyle"), int(ProFilterStyle)) == 1
                         ? TekKvFilterProStyle::pfsCrossHatch
                         : TekKvFilterProStyle::pfsSolidLine;
    MergeWellLayers = XMLReadBool(n, QStringLiteral("MergeWellLayers"), MergeWellLayers);
    SnapSTD = XMLReadFloat(n, QStringLiteral("FSnapSTD"), SnapSTD, sep);
    SnapPrefix = XMLReadString(n, QStringLiteral("FSnapPrefix"), SnapPrefix);
    FilterUseDefaults = XMLReadBool(n, QStringLiteral("FFilterUseDefaults"), FilterUseDefaults);
    FilterDefaultOffset = XMLReadFloat(n, QStringLiteral("FFilterDefaultOffset"), FilterDefaultOffset, sep);
    FilterDefalutLength = XMLReadFloat(n, QStringLiteral("FFilterDefalutLength"), FilterDefalutLength, sep);
    GLStacks()->SetVisible(XMLReadBool(n, QStringLiteral("StacksVisible"), GLStacks()->Visible()));
}

void TekKvWells::AfterLoadObject()
{
    TekKvCylinderStacks::AfterLoadObject();
    UpdateCommonMaterial();
    // The used symbols are worked out from the layers only when the project brought none.
    if (FSymbolsUsed.Count() == 0)
        UpdateSymbolsUsed();
}

// The wells form when the program registered one; the group form otherwise.
QObject *TekKvWells::CreateEditor()
{
    if (KvObjectEditors().Has(QStringLiteral("TekKvWells")))
        return KvObjectEditors().Create(QStringLiteral("TekKvWells"), this);
    return TekKvCylinderStacks::CreateEditor();
}

void RegisterWellsKvObjectClasses()
{
    // The classes of the stacks are registered before the wells, which build on them.
    RegisterStacksKvObjectClasses();
    RegisterKvObjectClass(QStringLiteral("TekKvWells"),
                          [](TComponent *o) -> TekKvObject * { return new TekKvWells(o); });
}
