#pragma once
// Listeners of a theme model, keyed by the listening view's identity (a
// GUID each view makes for itself). The model calls them one after another
// on the calling thread.
#include <QUuid>

#include <map>

template <class TCallBack> class TThemeListeners
{
public:
    // Adds the pair; with AKeepFirst a key that is registered already keeps
    // its first callback. False when nothing was added.
    bool Add(const QUuid &AKey, TCallBack ACallBack, bool AKeepFirst = true)
    {
        if (AKeepFirst && FItems.count(AKey))
            return false;
        FItems[AKey] = std::move(ACallBack);
        return true;
    }
    void Remove(const QUuid &AKey) { FItems.erase(AKey); }
    bool Contains(const QUuid &AKey) const { return FItems.count(AKey) != 0; }
    int Count() const { return int(FItems.size()); }
    void Clear() { FItems.clear(); }

    // Calls every listener with the arguments. A listener may remove itself
    // (or another one) while being called.
    template <class... Args> void Notify(Args &&...AArgs) const
    {
        const auto copy = FItems;
        for (const auto &[key, cb] : copy)
            if (cb && FItems.count(key))
                cb(AArgs...);
    }

private:
    std::map<QUuid, TCallBack> FItems;
};
