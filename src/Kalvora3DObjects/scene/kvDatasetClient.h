#pragma once
// What scene objects need of the dataset manager's side: the handles naming
// the datasets an object reads, and the client interface through which the
// dataset manager asks every scene object.
#include <QString>
#include <QStringList>

#include <algorithm>
#include <memory>
#include <vector>

class TComponent;

// The name of one dataset an object reads.
class TekDatasetHandle
{
public:
    QString DatasetName;
};

// Handles of one object. The list does not own its handles: whoever created a
// handle keeps it (as a rule for the life of the object) and frees it.
class TekDatasetHandles
{
public:
    int Count() const { return int(FItems.size()); }
    TekDatasetHandle *Items(int Index) const { return FItems.at(size_t(Index)); }

    void Add(TekDatasetHandle *AHandle)
    {
        if (AHandle)
            FItems.push_back(AHandle);
    }
    // Takes a handle out of the list (it is not freed).
    void Remove(TekDatasetHandle *AHandle)
    {
        FItems.erase(std::remove(FItems.begin(), FItems.end(), AHandle), FItems.end());
    }
    // A new handle with that name, appended; the caller keeps and frees it.
    std::unique_ptr<TekDatasetHandle> AddNew(const QString &ADatasetName)
    {
        auto h = std::make_unique<TekDatasetHandle>();
        h->DatasetName = ADatasetName;
        FItems.push_back(h.get());
        return h;
    }
    // Adds the non-empty dataset names of all handles.
    void GetUsedDatasets(QStringList &AStringList) const
    {
        for (const TekDatasetHandle *h : FItems)
            if (!h->DatasetName.isEmpty())
                AStringList.append(h->DatasetName);
    }
    bool Contains(const QString &ADatasetName) const
    {
        for (const TekDatasetHandle *h : FItems)
            if (h->DatasetName.compare(ADatasetName, Qt::CaseInsensitive) == 0)
                return true;
        return false;
    }
    void RenameDataset(const QString &AOldName, const QString &ANewName)
    {
        for (TekDatasetHandle *h : FItems)
            if (h->DatasetName.compare(AOldName, Qt::CaseInsensitive) == 0)
                h->DatasetName = ANewName;
    }

private:
    std::vector<TekDatasetHandle *> FItems;
};

// Every scene object answers the dataset manager through this interface
// ({E6BF6218-5461-4967-8B56-E11FE8559092}).
class IekKvDatasetClient
{
public:
    virtual void GetUsedDatasets(QStringList &AStringList) = 0;
    virtual void ReloadDataset(const QString &ADatasetName) = 0;
    virtual void ReloadDatasets() = 0;
    virtual void RenameDataset(const QString &AOldDatasetName, const QString &ANewDatasetName) = 0;
    virtual bool UsesDataset(const QString &ADatasetName) = 0;
    virtual QString ClientName() = 0;
    virtual TComponent *Client() = 0;

protected:
    ~IekKvDatasetClient() = default;
};
