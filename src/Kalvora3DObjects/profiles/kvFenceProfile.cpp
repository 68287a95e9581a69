#include "kvFenceProfile.h"

#include "ekKvFenceProfileAnnotations.h"
#include "kvCacheFile.h"
#include "kvCacheManager.h"
#include "kvClassRegistry.h"
#include "kvFenceRegion.h"
#include "kvFormHost.h"
#include "kvKalvora.h"
#include "kvKalvoraGlobal.h"
#include "kvKalvoraManager.h"
#include "kvKalvoraSettings.h"
#include "kvUserQuestion.h"
#include "qmRegistry.h"
#include "qmXMLUtils.h"

#include <QDomElement>

#include <cmath>
#include <numbers>
#include <type_traits>
#include <variant>

namespace {

const char *const kBufferFile = "FEN_Buffer.kvdat";

// One persisted setting: its XML key and where it lives.
struct TSettingKey
{
    const char *Key;
    std::variant<bool TekKvFenceProfile::TSettings::*, double TekKvFenceProfile::TSettings::*,
                 int TekKvFenceProfile::TSettings::*, QString TekKvFenceProfile::TSettings::*,
                 QStringList TekKvFenceProfile::TSettings::*>
        Field;
};

using S = TekKvFenceProfile::TSettings;

// Written before the buffer cache, in this order.
const TSettingKey kWindowKeys[] = {
    {"RoundedBuffer", &S::RoundedBuffers},
    {"WinShowNodes", &S::WinShowNodes},
    {"WinShowCrossings", &S::WinShowCrossPro},
    {"WinShowCrossReg", &S::WinShowCrossReg},
    {"WinShowScale", &S::WinShowScale},
    {"WinOffset", &S::WinOffset},
    {"WinSlide", &S::WinSlide},
    {"WinRotate", &S::WinRotate},
    {"WinElevate", &S::WinElevate},
    {"WinExpandHoriz", &S::WinExpandHoriz},
    {"WinExpandVert", &S::WinExpandVert},
    {"WinScaleFixed", &S::WinScaleFixed},
    {"WinScaleValue", &S::WinScaleValue},
    {"WinScalePPU", &S::WinScalePPU},
    {"WinCameraBitmap", &S::WinCameraBitmap},
    {"WinOrthoSliderLeft", &S::WinOrthoSliderLeft},
    {"WinTopPlotSliderTop", &S::WinTopPlotSliderTop},
    {"OrthoVisible", &S::OrthoVisible},
    {"ChartGridBottom", &S::ChartGridBottom},
    {"ChartGridLeft", &S::ChartGridLeft},
    {"SolidPolyLine", &S::SolidPolyline},
    {"SolidBuffer", &S::SolidBuffer},
    {"MaxBuffer", &S::MaxBuffer},
    {"OrthoFixedBuffer", &S::OrthoFixedBuffer},
    {"OrthoBufferFixed", &S::OrthoBufferFixed},
};

// Written after the buffer cache, in this order.
const TSettingKey kChartKeys[] = {
    {"FTitleFontName", &S::TitleFontName},
    {"FTitleFontSize", &S::TitleFontSize},
    {"FTitleFontStyles", &S::TitleFontStyles},
    {"FAxisFontName", &S::AxisFontName},
    {"FAxisFontSize", &S::AxisFontSize},
    {"FAxisFontStyles", &S::AxisFontStyles},
    {"FAxeEasting", &S::AxeEasting},
    {"FAxeNorthing", &S::AxeNorthing},
    {"FUseLeftTitle", &S::UseLeftTitle},
    {"FLeftTitle", &S::LeftTitle},
    {"FUseBottomTitle", &S::UseBottomTitle},
    {"FBottomTitle", &S::BottomTitle},
    {"FTopTitle", &S::TopTitle},
    {"FTopPlotVisible", &S::TopPlotVisible},
    {"FTopPlotLeftLog", &S::TopPlotLeftLog},
    {"FTopPlotLeftTop", &S::TopPlotLeftTop},
    {"FTopPlotLeftBottom", &S::TopPlotLeftBottom},
    {"FTopPlotRightLog", &S::TopPlotRightLog},
    {"FTopPlotRightTop", &S::TopPlotRightTop},
    {"FTopPlotRightBottom", &S::TopPlotRightBottom},
    {"FUseTopPlotLeftTitle", &S::UseTopPlotLeftTitle},
    {"FTopPlotLeftTitle", &S::TopPlotLeftTitle},
    {"FUseTopPlotRightTitle", &S::UseTopPlotRightTitle},
    {"FTopPlotRightTitle", &S::TopPlotRightTitle},
    {"FBitmapLeft", &S::BitmapLeft},
    {"FBitmapRigth", &S::BitmapRigth},
    {"FBitmapTop", &S::BitmapTop},
    {"FBitmapBottom", &S::BitmapBottom},
};

template <std::size_t N> void WriteKeys(QDomElement ANode, const S &ASettings, const TSettingKey (&AKeys)[N])
{
    for (const TSettingKey &k : AKeys) {
        const QString key = QString::fromLatin1(k.Key);
        std::visit(
            [&](auto field) {
                using T = std::decay_t<decltype(ASettings.*field)>;
                if constexpr (std::is_same_v<T, bool>)
                    XMLWriteBool(ANode, key, ASettings.*field);
                else if constexpr (std::is_same_v<T, double>)
                    XMLWriteFloat(ANode, key, ASettings.*field);
                else if constexpr (std::is_same_v<T, int>)
                    XMLWriteInteger(ANode, key, ASettings.*field);
                else if constexpr (std::is_same_v<T, QString>)
                    XMLWriteString(ANode, key, ASettings.*field);
                else
                    XMLWriteStrings(ANode, key, ASettings.*field);
            },
            k.Field);
    }
}

template <std::size_t N>
void ReadKeys(const QDomElement &ANode, S &ASettings, const TSettingKey (&AKeys)[N], QChar ASep)
{
    for (const TSettingKey &k : AKeys) {
        const QString key = QString::fromLatin1(k.Key);
        std::visit(
            [&](auto field) {
                using T = std::decay_t<decltype(ASettings.*field)>;
                if constexpr (std::is_same_v<T, bool>)
                    ASettings.*field = XMLReadBool(ANode, key, ASettings.*field);
                else if constexpr (std::is_same_v<T, double>)
                    ASettings.*field = XMLReadFloat(ANode, key, ASettings.*field, ASep);
                else if constexpr (std::is_same_v<T, int>)
                    ASettings.*field = XMLReadInteger(ANode, key, ASettings.*field);
                else if constexpr (std::is_same_v<T, QString>)
                    ASettings.*field = XMLReadString(ANode, key, ASettings.*field);
                else if (!ANode.firstChildElement(key).isNull()) {
                    QStringList l;
                    XMLReadStrings(ANode, key, l);
                    ASettings.*field = l;
                }
            },
            k.Field);
    }
}

} // namespace

TekKvFenceProfile::TekKvFenceProfile(TComponent *AOwner)
    : TekKvFence(AOwner), FAnnotations(std::make_unique<TekKvFenceProfileAnnotations>())
{
    FObjectType = TekKvObjectType::otFenceProfile;
    FImageIndex = 22;
    FDisplayName = QStringLiteral("New Profile");
    RegisterFenceCacheFiles();
    CacheManager()->FileNamesShort() << QString::fromLatin1(kBufferFile);
    FOrthoSegment.SetBoxVisible(true);
}

TekKvFenceProfile::~TekKvFenceProfile()
{
    CloseProfileWindow();
}

namespace {
TekKvFenceProfile::TWindowFactory &WindowFactory()
{
    static TekKvFenceProfile::TWindowFactory factory;
    return factory;
}

IekKvProfileWindow *WindowOf(QObject *AWindow)
{
    return dynamic_cast<IekKvProfileWindow *>(AWindow);
}
} // namespace

void TekKvFenceProfile::SetProfileWindowFactory(TWindowFactory AFactory)
{
    WindowFactory() = std::move(AFactory);
}

bool TekKvFenceProfile::HasProfileWindowFactory()
{
    return bool(WindowFactory());
}

void TekKvFenceProfile::ShowProfileWindow()
{
    if (!FProfileWindow && WindowFactory())
        FProfileWindow = WindowFactory()(this);
    if (!FProfileWindow)
        return;
    FormHost()->Show(FProfileWindow);
    FormHost()->BringToFront(FProfileWindow);
}

void TekKvFenceProfile::CloseProfileWindow()
{
    if (QObject *w = FProfileWindow.data()) {
        FProfileWindow = nullptr;
        FormHost()->Close(w);
        delete w;
    }
}

bool TekKvFenceProfile::GetProfileWindowVisible() const
{
    return FProfileWindow && FormHost()->IsVisible(FProfileWindow);
}

void TekKvFenceProfile::RefreshProfileWindow()
{
    if (IekKvProfileWindow *w = WindowOf(FProfileWindow))
        w->RefreshProfileWindow();
}

void TekKvFenceProfile::ObjectNameChanged(TekKvObject *AKvObject, const QString &AOldName, const QString &ANewName)
{
    TekKvFence::ObjectNameChanged(AKvObject, AOldName, ANewName);
    if (IekKvProfileWindow *w = WindowOf(FProfileWindow))
        w->ProfileObjectNameChanged(AKvObject, AOldName, ANewName);
}

void TekKvFenceProfile::ObjectChanged(TekKvObject *AKvObject)
{
    TekKvFence::ObjectChanged(AKvObject);
    if (IekKvProfileWindow *w = WindowOf(FProfileWindow))
        w->ProfileObjectChanged(AKvObject);
}

void TekKvFenceProfile::ObjectDeleting(TekKvObject *AKvObject)
{
    TekKvFence::ObjectDeleting(AKvObject);
    if (AKvObject == this) {
        CloseProfileWindow();
        return;
    }
    if (IekKvProfileWindow *w = WindowOf(FProfileWindow))
        w->ProfileObjectDeleting(AKvObject);
}

void TekKvFenceProfile::ObjectVisibleChanged(TekKvObject *AKvObject)
{
    TekKvFence::ObjectVisibleChanged(AKvObject);
    if (IekKvProfileWindow *w = WindowOf(FProfileWindow))
        w->ProfileObjectVisibleChanged(AKvObject);
}

double TekKvFenceProfile::GetDefaultBuffer() const
{
    TqmRegistry *reg = ProgramRegistry();
    return reg ? reg->GetValue(TekKalvoraGlobal::GeneralSettingsKey(), QStringLiteral("DefaultBuffer"), 200.0) : 200.0;
}

void TekKvFenceProfile::UpdateBufferInfos()
{
    const double def = GetDefaultBuffer();
    std::vector<TekKvObject *> objects;
    TekKalvoraManager::GetKvObjects(objects);
    const int oldCount = FBufferInfos.Count();
    std::vector<char> seen(std::size_t(oldCount), 0);
    for (TekKvObject *o : objects) {
        if (!o->Blankable())
            continue;
        TekKvBufferInfo *info = nullptr;
        int index = -1;
        FBufferInfos.GetBufferInfo(o, info, index);
        if (info && index < oldCount)
            seen[std::size_t(index)] = 1;
        else if (!info)
            FBufferInfos.AddNew(o->ClassName(), o->DisplayName(), def, QUuid());
    }
    for (int i = oldCount - 1; i >= 0; --i)
        if (!seen[std::size_t(i)])
            FBufferInfos.Delete(i);
    FSettings.MaxBuffer = FBufferInfos.GetMaxBuffer();
    FMaxBufferUpdated = true;
}

void TekKvFenceProfile::UpdateCrossings(bool AMain, bool AOrtho)
{
    std::vector<TekKvFence *> fences = TekKalvoraManager::GetKvObjectsOf<TekKvFence>();
    std::erase(fences, this);
    if (AMain)
        GetFenceCrossings(*this, fences, FCrossingsMain);
    if (AOrtho) {
        GetSegmentCrossings({&FOrthoSegment}, this, fences, FCrossingsOrtho);
    }
}

void TekKvFenceProfile::SetOrthoPos(double Value)
{
    const double length = GetLengthFence();
    if (Value < 0)
        Value = 0.1;
    else if (Value > length)
        Value = length - 0.1;
    FOrthoPos = Value;
    if (!FSettings.OrthoVisible)
        return;
    const TekKvFenceSegment *s = GetFenceSegmentAt(FOrthoPos);
    if (!s)
        return;
    double px = 0, py = 0;
    s->GetPositionAt(FOrthoPos, px, py);
    const double theta = s->CompasAngleRad() + std::numbers::pi / 2;
    const double ux = std::cos(theta), uy = std::sin(theta);
    const double b = FSettings.MaxBuffer;
    FOrthoSegment.SetElevation(FBottom, FTop);
    FOrthoSegment.SetBeginEnd(px + b * ux, py + b * uy, px - b * ux, py - b * uy);
    FOrthoSegment.UpdateProperties(0);
}

void TekKvFenceProfile::SetOrthoVisible(bool Value)
{
    FSettings.OrthoVisible = Value;
    if (Value)
        SetOrthoPos(FOrthoPos);
}

void TekKvFenceProfile::SetOrthoBuffer(double Value)
{
    FOrthoBuffer = Value;
    FOrthoSegment.SetBoxBuffer(Value);
}

bool TekKvFenceProfile::GetIsPointOnLeftSide(double AEasting, double ANorthing, double AOffset, bool AInvert)
{
    if (FFenceNodes.Count() != 2)
        AskUser(QStringLiteral("Function is not usable for this profile"), TMsgDlgType::mtInformation,
                {TMsgDlgBtn::mbOK});
    // Without a line there is no side.
    if (FFenceNodes.Count() < 2)
        return false;
    const double ae = FFenceNodes[0]->Easting(), an = FFenceNodes[0]->Northing();
    const double be = FFenceNodes[1]->Easting(), bn = FFenceNodes[1]->Northing();
    const double d = std::hypot(be - ae, bn - an);
    double ne = 0, nn = 0;
    if (d > 0) {
        ne = -(bn - an) / d;
        nn = (be - ae) / d;
    }
    const double a2e = ae + AOffset * ne, a2n = an + AOffset * nn;
    const double b2e = be + AOffset * ne, b2n = bn + AOffset * nn;
    const double c = (b2e - a2e) * (ANorthing - a2n) - (b2n - a2n) * (AEasting - a2e);
    return AInvert ? !(c < 0) : c < 0;
}

void TekKvFenceProfile::SetBlankingActive(bool Value)
{
    if (Value == FBlankingActive && !FHiddenActive)
        return;
    std::vector<TekKvObject *> objects;
    TekKalvoraManager::GetKvObjects(objects);
    std::vector<TekKvObject *> blankable;
    int activeFences = 0;
    for (TekKvObject *o : objects) {
        if (auto *f = dynamic_cast<IekKvFence *>(o)) {
            if (f->BlankingActive())
                ++activeFences;
        } else if (o->Blankable()) {
            blankable.push_back(o);
        }
    }
    if (!Value && activeFences == 1 && FBlankingActive) {
        for (TekKvObject *o : blankable)
            o->BlankUnBlank();
    } else {
        const TekKalvoraSettings *s = ProjectSettings();
        const bool inversed = s && s->BlankingInversed();
        const bool setVisible = Value ? !inversed : inversed;
        const double def = GetDefaultBuffer();
        for (TekKvObject *o : blankable) {
            TekKvBufferInfo *info = nullptr;
            int index = -1;
            FBufferInfos.GetBufferInfo(o, info, index);
            if (!info)
                info = FBufferInfos.AddNew(o->ClassName(), o->DisplayName(), def, QUuid());
            if (Value && !o->ObjectBlanked())
                o->Blank();
            o->Blank(BlankerObject(), &FFenceNodes, setVisible, info->Buffer(), FSettings.RoundedBuffers);
        }
    }
    if (!FHiddenActive)
        FBlankingActive = Value;
}

void TekKvFenceProfile::AddNode()
{
    TekKvFence::AddNode();
    SetOrthoPos(FOrthoPos);
}

void TekKvFenceProfile::InsertNode(int ANodeIndex)
{
    TekKvFence::InsertNode(ANodeIndex);
    SetOrthoPos(FOrthoPos);
}

void TekKvFenceProfile::DeleteNode(int ANodeIndex)
{
    TekKvFence::DeleteNode(ANodeIndex);
    SetOrthoPos(FOrthoPos);
}

void TekKvFenceProfile::SaveXML(QDomDocument &XMLDocument, QDomElement ObjectNode)
{
    SaveCacheBufferInfos(); // before the cache list is written
    FAnnotations->SaveCache(*CacheManager());
    TekKvFence::SaveXML(XMLDocument, ObjectNode);
    WriteKeys(ObjectNode, FSettings, kWindowKeys);
    WriteKeys(ObjectNode, FSettings, kChartKeys);
    FAnnotations->SaveXML(XMLDocument, ObjectNode);
}

void TekKvFenceProfile::LoadXML(const QDomDocument &XMLDocument, const QDomElement &ObjectNode)
{
    TekKvFence::LoadXML(XMLDocument, ObjectNode);
    const QChar sep = XMLDecimalSep();
    ReadKeys(ObjectNode, FSettings, kWindowKeys, sep);
    if (!ObjectNode.firstChildElement(QStringLiteral("BlankInfos")).isNull())
        FBufferInfos.LoadXML(ObjectNode, sep);
    FSettings.BitmapTop = FTop;
    FSettings.BitmapBottom = FBottom;
    ReadKeys(ObjectNode, FSettings, kChartKeys, sep);
    FMaxBufferUpdated = false;
    FAnnotations->Clear();
    FAnnotations->LoadXML(XMLDocument, ObjectNode, sep);
}

void TekKvFenceProfile::SaveCache()
{
    TekKvFence::SaveCache();
    SaveCacheBufferInfos();
    FAnnotations->SaveCache(*CacheManager());
}

void TekKvFenceProfile::SaveCacheBufferInfos()
{
    TekKvCacheFile *cf = CacheManager()->GetCacheFile(QString::fromLatin1(kBufferFile), true);
    Retry(3, {std::chrono::milliseconds(2000), std::chrono::milliseconds(5000)}, [this, cf] {
        try {
            cf->StreamCreate();
            cf->WriteHeader();
            FBufferInfos.SaveStream(cf);
            cf->StreamFree();
        } catch (...) {
            cf->StreamDiscard();
            throw;
        }
    });
}

void TekKvFenceProfile::LoadCache()
{
    TekKvFence::LoadCache();
    FAnnotations->LoadCache(*CacheManager());
    if (CacheManager()->VersionRead() < 1) {
        SaveCache();
        return;
    }
    TekKvCacheFile *cf = CacheManager()->GetCacheFile(QString::fromLatin1(kBufferFile), false);
    if (!cf)
        return;
    try {
        cf->StreamOpen();
        cf->ReadHeader();
        FBufferInfos.LoadStream(cf);
        cf->StreamFree();
    } catch (...) {
        cf->StreamFree();
        throw;
    }
}

void TekKvFenceProfile::AfterLoadProject()
{
    TekKvFence::AfterLoadProject();
    bool any = false;
    for (int i = 0; i < FBufferInfos.Count(); ++i) {
        TekKvBufferInfo *info = FBufferInfos.Items(i);
        if (!info->ClassNameStr().isEmpty())
            continue;
        any = true;
        const QString name = info->DisplayName();
        if (TekKvObject *o =
                TekKalvoraManager::FindKvObject(nullptr, [&name](TekKvObject *x) { return x->DisplayName() == name; }))
            *info = TekKvBufferInfo(o->ClassName(), info->DisplayName(), info->Buffer(), info->BufferLinkID());
    }
    if (any)
        FBufferInfos.UpdateIndex();
}

// ---------------------------------------------------------------- creation

namespace {

template <typename T> T *CreateFenceObject(const QString &AGroupName, const QString &ADisplayName)
{
    TekKalvora *scene = TekKalvoraManager::Scene();
    TekKvRootObject *root = scene ? scene->KvRootObject() : nullptr;
    if (!root)
        return nullptr;
    TekKvObject *group = nullptr;
    if (TekKalvoraGlobal *g = KalvoraGlobal())
        if (TekKalvoraManager *m = g->KalvoraManager())
            group = m->GetKvObjectGroup(AGroupName, false);
    const QString name = TekKalvoraManager::GetUniqueObjectName(
        ADisplayName, [](TekKvObject *o) { return dynamic_cast<T *>(o) != nullptr; });
    TekKvObject *owner = group ? group : static_cast<TekKvObject *>(root);
    auto *fence = new T(owner);
    fence->SetSilentDisplayName(name);
    if (group)
        group->Insert(0, fence);
    else
        root->AddChild(fence);
    return fence;
}

void FinishFenceObject(TekKvFence *AFence, const TqmCoords &ACoords, bool AHandlesVisible, double ATop, double ABottom)
{
    TqmCoords nodes;
    for (int i = 0; i < ACoords.Count(); ++i)
        nodes.AddNew(ACoords[i]->Easting(), ACoords[i]->Northing(), ACoords[i]->Elevation());
    AFence->SetTop(ATop);
    AFence->SetBottom(ABottom);
    AFence->SetNodes(nodes);
    AFence->RefreshData();
    AFence->SetHandlesVisible(AHandlesVisible);
    if (TekKalvoraGlobal *g = KalvoraGlobal())
        if (TekKalvoraManager *m = g->KalvoraManager()) {
            m->RefreshTree();
            m->ObjectChanged(AFence);
        }
}

} // namespace

TekKvFenceProfile *CreateProfile(const QString &ADisplayName, const TqmCoords &ACoords, bool AHandlesVisible,
                                 double ATop, double ABottom, double ATopPlotLeftTop, double ATopPlotLeftBottom,
                                 double ATopPlotRightTop, double ATopPlotRightBottom)
{
    auto *p = CreateFenceObject<TekKvFenceProfile>(QStringLiteral("Profiles"), ADisplayName);
    if (!p)
        return nullptr;
    p->Settings().TopPlotLeftTop = ATopPlotLeftTop;
    p->Settings().TopPlotLeftBottom = ATopPlotLeftBottom;
    p->Settings().TopPlotRightTop = ATopPlotRightTop;
    p->Settings().TopPlotRightBottom = ATopPlotRightBottom;
    FinishFenceObject(p, ACoords, AHandlesVisible, ATop, ABottom);
    return p;
}

TekKvFenceRegion *CreateRegion(const QString &ADisplayName, const TqmCoords &ACoords, bool AHandlesVisible, double ATop,
                               double ABottom)
{
    auto *r = CreateFenceObject<TekKvFenceRegion>(QStringLiteral("Regions"), ADisplayName);
    if (r)
        FinishFenceObject(r, ACoords, AHandlesVisible, ATop, ABottom);
    return r;
}

// ---------------------------------------------------------------- registration

void RegisterFenceKvObjectClasses()
{
    RegisterKvObjectClass(QStringLiteral("TekKvFenceProfile"),
                          [](TComponent *o) -> TekKvObject * { return new TekKvFenceProfile(o); });
    RegisterKvObjectClass(QStringLiteral("TekKvFenceRegion"),
                          [](TComponent *o) -> TekKvObject * { return new TekKvFenceRegion(o); });
}
