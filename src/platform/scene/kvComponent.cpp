/*
 * Keeps two kinds of links between components: an owner's list of those it must free, and mutual
 * removal notices. BeginDestroy marks the component, tells its notice partners and leaves the
 * owner; the destructor then frees what is still owned. Both kinds are recorded at both ends, so
 * whichever side goes first can take itself out of the other.
 */
#include "scene/kvComponent.h"

#include <algorithm>

TComponent::TComponent(TComponent *AOwner)
{
    if (AOwner)
        AOwner->InsertComponent(this);
}

TComponent::~TComponent()
{
    // Does nothing if a derived destructor has already called it; the owned components are freed
    // here in either case.
    BeginDestroy();
    DestroyComponents();
}

void TComponent::BeginDestroy()
{
    if (FDestroying)
        return;
    FDestroying = true;
    // Tell everyone that asked; they forget us.
    while (!FFreeNotifies.empty()) {
        // Taken off the list before the call, so the loop advances even if the override changes
        // links.
        TComponent *other = FFreeNotifies.back();
        FFreeNotifies.pop_back();
        other->RemoveNotifyLink(this);
        other->Notification(this, TOperation::opRemove);
    }
    if (FOwner)
        FOwner->RemoveComponent(this);
}

void TComponent::InsertComponent(TComponent *AComponent)
{
    if (!AComponent || AComponent == this || AComponent->FOwner == this)
        return;
    if (AComponent->FOwner)
        AComponent->FOwner->RemoveComponent(AComponent);
    FComponents.push_back(AComponent);
    AComponent->FOwner = this;
    Notification(AComponent, TOperation::opInsert);
}

void TComponent::RemoveComponent(TComponent *AComponent)
{
    if (!AComponent || AComponent->FOwner != this)
        return;
    auto it = std::find(FComponents.begin(), FComponents.end(), AComponent);
    if (it != FComponents.end())
        FComponents.erase(it);
    AComponent->FOwner = nullptr;
    // Also sent when a component merely changes owner, so opRemove does not prove that it is being
    // destroyed.
    Notification(AComponent, TOperation::opRemove);
}

void TComponent::DestroyComponents()
{
    // Freeing one component may free others of ours (its scene children), which
    // leave the list themselves: always take the current last one.
    while (!FComponents.empty()) {
        TComponent *c = FComponents.back();
        if (c->FDestroying) {
            // Already on its way out (its destructor has not reached BeginDestroy's
            // owner removal yet): just drop the link.
            FComponents.pop_back();
            c->FOwner = nullptr;
            continue;
        }
        // Its destructor calls RemoveComponent on us, which shortens the list and lets the loop
        // end.
        delete c;
    }
}

void TComponent::FreeNotification(TComponent *AComponent)
{
    if (!AComponent || AComponent == this)
        return;
    // Repeated requests add nothing, so one RemoveFreeNotification undoes them all.
    if (std::find(FFreeNotifies.begin(), FFreeNotifies.end(), AComponent) == FFreeNotifies.end())
        FFreeNotifies.push_back(AComponent);
    if (std::find(AComponent->FFreeNotifies.begin(), AComponent->FFreeNotifies.end(), this)
        == AComponent->FFreeNotifies.end())
        AComponent->FFreeNotifies.push_back(this);
}

void TComponent::RemoveFreeNotification(TComponent *AComponent)
{
    if (!AComponent)
        return;
    RemoveNotifyLink(AComponent);
    AComponent->RemoveNotifyLink(this);
}

void TComponent::RemoveNotifyLink(TComponent *AComponent)
{
    auto it = std::find(FFreeNotifies.begin(), FFreeNotifies.end(), AComponent);
    if (it != FFreeNotifies.end())
        FFreeNotifies.erase(it);
}

void TComponent::Notification(TComponent *, TOperation) {}
