#pragma once
// The program's one registry of the project's datasets: unique names, lookup
// by name, the datasets' preview cache list, the project's "Cache",
// "Datasets" and "CacheFileCounter" nodes, and the scene objects that use
// a dataset (through their dataset-client interface).
#include "kvDataset.h"
#include "kvDatasetClient.h"

#include <QDomDocument>
#include <QDomElement>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

class TekKvCacheManager;
class TGrid;

// A scene object that drapes a picture dataset over an area (a surface): the
// area the picture covers. The manager writes missing world files from it.
class IekKvPictureDrape
{
public:
    virtual TqmExtent GraphicExtent() const = 0;

protected:
    ~IekKvPictureDrape() = default;
};

class TekKalvoraDatasetManager
{
public:
    using TDatasetCreator = std::function<std::unique_ptr<TekKvDataset>()>;
    using TClientProvider = std::function<void(std::vector<IekKvDatasetClient *> &)>;

    TekKalvoraDatasetManager();
    ~TekKalvoraDatasetManager();
    TekKalvoraDatasetManager(const TekKalvoraDatasetManager &) = delete;
    TekKalvoraDatasetManager &operator=(const TekKalvoraDatasetManager &) = delete;

    // The dataset classes, registered by the dataset types at start-up:
    // class name (matched ignoring case) to type and creator. Older class
    // names are registered as aliases of the same type.
    static void RegisterDatasetClass(const QString &AClassName, TekKvDatasetType AType, TDatasetCreator ACreator);
    static bool DatasetClassRegistered(TekKvDatasetType AType);

    // Who lists the scene's dataset clients (the program installs the scene walk).
    void SetClientProvider(TClientProvider AProvider) { FClientProvider = std::move(AProvider); }

    int Count() const { return int(FItems.size()); }
    TekKvDataset *GetItem(int AIndex) const { return FItems.at(size_t(AIndex)).get(); }
    int Add(std::unique_ptr<TekKvDataset> ADataset);
    void Insert(int AIndex, std::unique_ptr<TekKvDataset> ADataset);
    int IndexOf(const TekKvDataset *ADataset) const;
    TekKvDataset *First() const { return FItems.empty() ? nullptr : FItems.front().get(); }
    TekKvDataset *Last() const { return FItems.empty() ? nullptr : FItems.back().get(); }
    void Remove(TekKvDataset *ADataset);
    std::unique_ptr<TekKvDataset> Extract(TekKvDataset *ADataset);
    void Clear() { FItems.clear(); }

    TekKvCacheManager *CacheManager() const { return FCacheManager.get(); }
    int CacheFileCounter() const { return FCacheFileCounter; }

    void SaveXML(QDomDocument &ADoc, QDomElement &AProjectNode, QStringList &AContainerFiles);
    void LoadXML(const QDomDocument &ADoc, const QDomElement &AProjectNode, QChar ADecimalSep);
    void InitCacheFileNameShort(QString &AShortName, const QString &AExtension);

    static std::unique_ptr<TekKvDataset> CreateNewDataset(TekKvDatasetType AType);
    TekKvDataset *AddNewDataset(TekKvDatasetType AType);
    TekKvDataset *GetDataset(const QString &AName) const;
    bool DatasetNameExists(const QString &AName, const TekKvDataset *AIgnoreDataset) const;
    QString GetUniqueName(const QString &ADefaultName) const;
    int DatasetTypeCount(TekKvDatasetType AType) const;

    void GetDatasetClients(std::vector<IekKvDatasetClient *> &AList) const;
    void GetDatasetClients(const QString &AName, std::vector<IekKvDatasetClient *> &AList) const;
    bool GetDatasetInUse(const QString &AName) const;
    void ReloadDataset(const TekKvDataset *ADataset);
    // Raises kv::EKvError for a dataset that is not in the list.
    void DeleteDataset(TekKvDataset *ADataset);
    int GetNotInUseCount() const;
    void DeleteAllUnused(bool AShowPrompt);
    void ResetMetaData();

    void SortByName();
    void SortByNameAndType();

    // The "Dataset Manager" as a chooser of one dataset of a type; True on OK
    // with the chosen name.
    bool SelectDataset(TekKvDatasetType AType, const QString &APreSelect, QString &ADatasetName);
    // The same over a set of types; the type is the chosen dataset's type.
    // Cancelled: False, an empty name and dstNone.
    bool SelectDataset(TekKvDatasetType &AType, const TekKvDatasetTypeSet &ATypes, const QString &APreSelect,
                       QString &ADatasetName);
    // The "Dataset Manager" on all datasets.
    void ShowEditor();

    // After a project is loaded: writes the missing world file (".jgw",
    // ".bpw") of each picture dataset a surface drapes, from the surface's
    // picture area and the picture's size, and takes the dataset's extent
    // from it. Reports nothing; an error ends the pass.
    void AutoCreateWorldFiles();

private:
    std::vector<std::unique_ptr<TekKvDataset>> FItems;
    std::unique_ptr<TekKvCacheManager> FCacheManager;
    int FCacheFileCounter = 0;
    TClientProvider FClientProvider;
};

// The program's one dataset manager (nullptr before it is made).
TekKalvoraDatasetManager *KalvoraDatasetManager();
void SetKalvoraDatasetManager(TekKalvoraDatasetManager *AManager);

// The file source and the grid dataset that show one grid file (2D or 3D),
// named after the file or ADisplayName (made unique), with the dataset's
// extent fixed to the file's cells. On failure both are null, nothing is
// left behind and AError says why: the file is no grid of the asked kind, or
// no project is open (also when AHaveParent is false: the caller has no place
// for the object).
struct TGridFileDataset
{
    TekKvSource *Source = nullptr;
    TekKvDataset *Dataset = nullptr;
    QString BaseName;
    // Deletes the dataset and the source again.
    void Remove();
};
bool AddGridFileDataset(const QString &AFileName, bool A3D, const QString &ADisplayName, bool AHaveParent,
                        TGridFileDataset &AResult, QString &AError);

// The grid file behind the named dataset when its source is a file source
// and the file exists; otherwise empty. Snapshots of an edited grid must
// never be written over it.
QString ExistingFileOfDataset(const QString &ADatasetName);
// "Save grid snapshot": a copy of AGrid in a file the user picks in the grid
// export dialog (of 3D grids with A3D), refused over the file of dataset
// ADatasetName; the file written, or empty.
QString SaveGridSnapshot(TGrid &AGrid, const QString &ADatasetName, bool A3D);

// Registers the manager's writer and reader of the project document.
void RegisterDatasetsProjectSection();
