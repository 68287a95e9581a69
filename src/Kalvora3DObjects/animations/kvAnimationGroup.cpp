#include "kvAnimationGroup.h"

#include "kvKalvoraGlobal.h"
#include "kvLog.h"
#include "kvObjectEditors.h"
#include "qmXMLUtils.h"

#include <QDomDocument>
#include <QTimer>

namespace {
void GroupScreenText(const QString &AText)
{
    if (TekKalvoraGlobal *g = KalvoraGlobal())
        g->ShowScreenText(AText);
}
} // namespace

TekKvAnimationGroup::TekKvAnimationGroup(TComponent *AOwner) : TekKvObject(AOwner)
{
    FObjectType = TekKvObjectType::otAnimationGroup;
    FImageIndex = 40;
    FDisplayName = QStringLiteral("New Group Animation");
    FHasVisibleProperty = false;
    FAnimationTimer = std::make_unique<QTimer>();
    FAnimationTimer->setInterval(500);
    QObject::connect(FAnimationTimer.get(), &QTimer::timeout, [this] {
        try {
            Tick();
        } catch (...) {
            LogCaught(QStringLiteral("TekKvAnimationGroup"), QStringLiteral("Tick"));
            FAnimationTimer->stop();
        }
    });
}

TekKvAnimationGroup::~TekKvAnimationGroup()
{
    FAnimationTimer->stop();
    OnObjectShowed = nullptr;
    if (OnDestroying)
        OnDestroying();
    OnDestroying = nullptr;
    CloseEditor();
}

int TekKvAnimationGroup::AnimationInterval() const
{
    return FAnimationTimer->interval();
}

void TekKvAnimationGroup::SetAnimationInterval(int AValue)
{
    FAnimationTimer->setInterval(AValue);
}

bool TekKvAnimationGroup::Playing() const
{
    return FAnimationTimer->isActive();
}

TekKvObject *TekKvAnimationGroup::GroupObject() const
{
    return dynamic_cast<TekKvObject *>(Parent());
}

TekKvObject *TekKvAnimationGroup::ChildObject(int AIndex) const
{
    TekKvObject *group = GroupObject();
    if (!group || AIndex < 0 || AIndex >= group->Count())
        return nullptr;
    return dynamic_cast<TekKvObject *>(group->Children(AIndex));
}

QString TekKvAnimationGroup::GroupName() const
{
    TekKvObject *group = GroupObject();
    return group ? group->DisplayName() : QStringLiteral("Group Not Found !");
}

void TekKvAnimationGroup::Start()
{
    FAnimationTimer->start();
}

void TekKvAnimationGroup::Pause()
{
    FAnimationTimer->stop();
}

void TekKvAnimationGroup::Reset()
{
    FCurrentObjectIndex = 0;
    GroupScreenText(QString());
    SetAllhildrenInvisible();
}

void TekKvAnimationGroup::Tick()
{
    GroupScreenText(QString());
    SetAllhildrenInvisible();
    // A group in which the animation stands alone has nothing to show: the run ends.
    if (FAnimatedChildrenIndices.empty()) {
        FCurrentObjectIndex = 0;
        FAnimationTimer->stop();
        return;
    }
    if (FCurrentObjectIndex < 0 || FCurrentObjectIndex >= TotalChildren())
        FCurrentObjectIndex = 0;
    if (TekKvObject *o = ChildObject(FAnimatedChildrenIndices[std::size_t(FCurrentObjectIndex)])) {
        o->SetVisible(true);
        if (FDisplayCaptionOn3D)
            GroupScreenText(o->DisplayName());
    }
    if (OnObjectShowed)
        OnObjectShowed(FCurrentObjectIndex);
    ++FCurrentObjectIndex;
    if (FCurrentObjectIndex >= TotalChildren()) {
        FCurrentObjectIndex = 0;
        if (!FRepeatMode)
            FAnimationTimer->stop();
    }
}

void TekKvAnimationGroup::SaveVisibleChildrenIndices()
{
    FVisibleChidrenIndices.clear();
    FAnimatedChildrenIndices.clear();
    TekKvObject *group = GroupObject();
    if (!group)
        return;
    for (int i = 0; i < group->Count(); ++i) {
        auto *child = dynamic_cast<TekKvObject *>(group->Children(i));
        if (!child)
            continue;
        if (child->Visible())
            FVisibleChidrenIndices.push_back(i);
        if (child->Uid() != Uid())
            FAnimatedChildrenIndices.insert(FAnimatedChildrenIndices.begin(), i);
    }
}

void TekKvAnimationGroup::SetAllhildrenInvisible()
{
    for (int i : FAnimatedChildrenIndices)
        if (TekKvObject *o = ChildObject(i))
            o->SetVisible(false);
}

void TekKvAnimationGroup::LoadVisibleChildrenIndices()
{
    for (int i : FVisibleChidrenIndices)
        if (TekKvObject *o = ChildObject(i))
            o->SetVisible(true);
}

void TekKvAnimationGroup::SaveXML(QDomDocument &XMLDocument, QDomElement ObjectNode)
{
    TekKvObject::SaveXML(XMLDocument, ObjectNode);
    XMLWriteBool(ObjectNode, QStringLiteral("RepeatMode"), FRepeatMode);
    XMLWriteBool(ObjectNode, QStringLiteral("DisplayCaptionOn3D"), FDisplayCaptionOn3D);
    XMLWriteFloat(ObjectNode, QStringLiteral("AnimationInterval"), AnimationInterval());
}

void TekKvAnimationGroup::LoadXML(const QDomDocument &XMLDocument, const QDomElement &ObjectNode)
{
    TekKvObject::LoadXML(XMLDocument, ObjectNode);
    FRepeatMode = XMLReadBool(ObjectNode, QStringLiteral("RepeatMode"), FRepeatMode);
    FDisplayCaptionOn3D = XMLReadBool(ObjectNode, QStringLiteral("DisplayCaptionOn3D"), FDisplayCaptionOn3D);
    SetAnimationInterval(
        int(XMLReadFloat(ObjectNode, QStringLiteral("AnimationInterval"), AnimationInterval(), XMLDecimalSep()) + 0.5));
}

QObject *TekKvAnimationGroup::CreateEditor()
{
    return KvObjectEditors().Create(ClassName(), this);
}
