#pragma once
// Owned components with removal notices.
//
// A component may be given an owner when it is created. The owner frees the
// components it still owns when it is destroyed. A component that is freed
// earlier (by its scene parent, or by delete) takes itself out of its owner's
// list first, so every component is destroyed exactly once whichever link
// frees it.
//
// Components that asked for a removal notice (FreeNotification) are told,
// through Notification(component, opRemove), when the other component goes.
// Notification runs while the leaving component is being destroyed: an
// override may compare the pointer with the ones it keeps and forget it, but
// must not call into the leaving component.
#include <QString>

#include <vector>

enum class TOperation { opInsert, opRemove };

class TComponent
{
public:
    explicit TComponent(TComponent *AOwner = nullptr);
    virtual ~TComponent();

    TComponent(const TComponent &) = delete;
    TComponent &operator=(const TComponent &) = delete;

    // Stored class name of the concrete class (as written to project files).
    virtual QString ClassName() const { return QStringLiteral("TComponent"); }

    TComponent *Owner() const { return FOwner; }
    int ComponentCount() const { return int(FComponents.size()); }
    TComponent *Components(int Index) const { return FComponents.at(size_t(Index)); }

    // Takes AComponent into this component's owned list (out of its old owner's).
    void InsertComponent(TComponent *AComponent);
    // Takes AComponent out of the owned list without freeing it.
    void RemoveComponent(TComponent *AComponent);
    // Frees every component still owned, last first.
    void DestroyComponents();

    // AComponent tells this component when it is destroyed, and the other way round.
    void FreeNotification(TComponent *AComponent);
    void RemoveFreeNotification(TComponent *AComponent);

    QString Name() const { return FName; }
    void SetName(const QString &AName) { FName = AName; }

    bool IsDestroying() const { return FDestroying; }

protected:
    virtual void Notification(TComponent *AComponent, TOperation Operation);
    // Starts the destruction: marks the component, tells the components that asked
    // for it and leaves the owner. Called by the first destructor that needs it
    // (safe to call more than once).
    void BeginDestroy();

private:
    void RemoveNotifyLink(TComponent *AComponent);

    TComponent *FOwner = nullptr;
    std::vector<TComponent *> FComponents;
    std::vector<TComponent *> FFreeNotifies;
    QString FName;
    bool FDestroying = false;
};
