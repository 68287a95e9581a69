#pragma once
// A few values kept by key, the most recently used first: a key added beyond
// the capacity lets the least recently used value go. The statements a
// worker keeps prepared on a database connection are kept so: a client may
// compose any number of them, the connection holds a few.
#include <cstddef>
#include <iterator>
#include <list>
#include <map>
#include <utility>

template <class TKey, class TValue> class TNbMru
{
public:
    explicit TNbMru(std::size_t ACapacity) : FCapacity(ACapacity < 1 ? 1 : ACapacity) {}

    // The value of AKey, now the most recently used; nullptr when none is kept.
    TValue *Find(const TKey &AKey)
    {
        const auto it = FIndex.find(AKey);
        if (it == FIndex.end())
            return nullptr;
        FOrder.splice(FOrder.begin(), FOrder, it->second);
        return &it->second->second;
    }
    // Keeps AValue as the most recently used value of AKey (which is not
    // kept yet); the value that makes room is handed to ALetGo first. The
    // values kept stay where they are (the one returned too) until they go.
    template <class F> TValue &Add(const TKey &AKey, TValue &&AValue, F &&ALetGo)
    {
        while (FOrder.size() >= FCapacity) {
            auto last = std::prev(FOrder.end());
            ALetGo(last->second);
            FIndex.erase(last->first);
            FOrder.erase(last);
        }
        FOrder.emplace_front(AKey, std::move(AValue));
        FIndex.emplace(AKey, FOrder.begin());
        return FOrder.begin()->second;
    }
    void Clear()
    {
        FIndex.clear();
        FOrder.clear();
    }

private:
    std::size_t FCapacity;
    std::list<std::pair<TKey, TValue>> FOrder; // most recently used first
    std::map<TKey, typename std::list<std::pair<TKey, TValue>>::iterator> FIndex;
};
