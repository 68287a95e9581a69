#pragma once
// The group animation: shows the objects of the group it stands in one after
// another, like the frames of a slide show, optionally with the shown
// object's name on the 3D screen. A plain scene object with a timer of its
// own, played from its editor only (not one of the main window's animations).
#include "kvObject.h"

#include <functional>
#include <memory>
#include <vector>

class QTimer;

class TekKvAnimationGroup : public TekKvObject
{
public:
    explicit TekKvAnimationGroup(TComponent *AOwner = nullptr);
    ~TekKvAnimationGroup() override;
    QString ClassName() const override { return QStringLiteral("TekKvAnimationGroup"); }

    int AnimationInterval() const;
    void SetAnimationInterval(int AValue);
    bool RepeatMode() const { return FRepeatMode; }
    void SetRepeatMode(bool AValue) { FRepeatMode = AValue; }
    bool DisplayCaptionOn3D() const { return FDisplayCaptionOn3D; }
    void SetDisplayCaptionOn3D(bool AValue) { FDisplayCaptionOn3D = AValue; }
    // Position in the list of animated objects of the next tick.
    int CurrentObjectIndex() const { return FCurrentObjectIndex; }
    // The display name of the group, or "Group Not Found !".
    QString GroupName() const;
    // The number of animated objects.
    int TotalChildren() const { return int(FAnimatedChildrenIndices.size()); }
    // Child indices of the objects to show, in showing order.
    const std::vector<int> &AnimatedChildrenIndices() const { return FAnimatedChildrenIndices; }
    bool Playing() const;

    void Start();
    void Pause();
    void Reset();
    // One tick: hides every animated object and shows the next one.
    void Tick();

    // Remembers the visible children and builds the showing order (last child
    // first, the animation itself left out).
    void SaveVisibleChildrenIndices();
    void LoadVisibleChildrenIndices();
    void SetAllhildrenInvisible();

    // The editor's progress: called with the index of the shown object.
    std::function<void(int AIndex)> OnObjectShowed;
    // Called when the animation is being freed (its editor lets go of it).
    std::function<void()> OnDestroying;

    void SaveXML(QDomDocument &XMLDocument, QDomElement ObjectNode) override;
    using TekKvObject::LoadXML;
    void LoadXML(const QDomDocument &XMLDocument, const QDomElement &ObjectNode) override;
    QObject *CreateEditor() override;

private:
    TekKvObject *GroupObject() const;
    TekKvObject *ChildObject(int AIndex) const;

    std::unique_ptr<QTimer> FAnimationTimer;
    bool FRepeatMode = true;
    bool FDisplayCaptionOn3D = true;
    int FCurrentObjectIndex = 0;
    std::vector<int> FVisibleChidrenIndices;
    std::vector<int> FAnimatedChildrenIndices;
};
