/*
 * Owns the project's datasets in one ordered list and connects them to the class registry, the
 * preview cache, the project document and the scene objects that use them. Dataset types register
 * a creator first; loading a project or adding a dataset then finds the creator by class name or
 * by type and moves the new object into the list. Callers get plain pointers, which the list still
 * owns. Scene objects are not stored here: the installed client provider is asked at the time of
 * the call. The free functions at the end use the manager to pair a grid file with a source and a
 * dataset.
 */
#include "kvDatasetManager.h"

#include "kvCacheManager.h"
#include "kvDatasetDialogs.h"
#include "kvDatasetFiles.h"
#include "kvErrors.h"
#include "kvFilerEditor.h"
#include "kvKalvoraGlobal.h"
#include "kvLog.h"
#include "kvUserQuestion.h"
#include "qmGrid.h"
#include "qmLogFile.h"
#include "qmWorldFile.h"
#include "scene/kvComponent.h"
#include "qmXMLUtils.h"

#include <QFile>
#include <QFileInfo>
#include <QImageReader>

#include <algorithm>
#include <map>

namespace {
// The name serves loading a project, the type serves creating a new dataset. Creator may be empty,
// so callers test it before they call it.
struct TClassEntry
{
    QString ClassName;
    TekKvDatasetType Type;
    TekKalvoraDatasetManager::TDatasetCreator Creator;
};

std::vector<TClassEntry> &ClassRegistry()
{
    // A static inside the function is built on the first call, so classes can be registered during
    // start-up whatever order the static objects of the program are initialised in.
    static std::vector<TClassEntry> registry;
    return registry;
}

// The result points into the registry vector and holds until the next registration, because
// push_back may move the entries. An unknown name gives null.
const TClassEntry *FindClass(const QString &AClassName)
{
    // Registered names are tried before the former name. That step calls this function once more
    // with the current name, which is not itself the former one, so the second call ends with an
    // entry or null and goes no deeper.
    for (const TClassEntry &e : ClassRegistry())
        if (e.ClassName.compare(AClassName, Qt::CaseInsensitive) == 0)
            return &e;
    // Projects of older versions name the wells dataset by its former class.
    if (AClassName.compare(QLatin1String("TekKvDatasetJupiter"), Qt::CaseInsensitive) == 0)
        return FindClass(QStringLiteral("TekKvDatasetWells"));
    return nullptr;
}

const TClassEntry *FindClass(TekKvDatasetType AType)
{
    // Several names may share one type. The first one registered wins and so decides which creator
    // CreateNewDataset uses.
    for (const TClassEntry &e : ClassRegistry())
        if (e.Type == AType)
            return &e;
    return nullptr;
}

// Not owned: the setter just replaces the pointer and deletes nothing, so whoever made the manager
// must also destroy it and reset this to null.
TekKalvoraDatasetManager *GManager = nullptr;

// Order of the types in SortByNameAndType; other types go last.
constexpr TekKvDatasetType TypeSortOrder[] = {
    TekKvDatasetType::dstTabular, TekKvDatasetType::dstWells,        TekKvDatasetType::dstODV,
    TekKvDatasetType::dstTDV,     TekKvDatasetType::dstGrid,         TekKvDatasetType::dstGridTS,
    TekKvDatasetType::dstGrid3D,  TekKvDatasetType::dstLogs,         TekKvDatasetType::dstVectorTheme,
    TekKvDatasetType::dstGraphic, TekKvDatasetType::dstFreeformFile, TekKvDatasetType::dstChem5,
    TekKvDatasetType::dstSegy,    TekKvDatasetType::dstVoxels};

// ASCII case folding: names compare equal ignoring the case of A-Z only.
bool SameTextAscii(const QString &a, const QString &b)
{
    // Compared one UTF-16 unit at a time, so different lengths can't match. "Points" equals
    // "POINTS", while "É" and "é" stay different because neither is below 128.
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        QChar x = a[i], y = b[i];
        if (x.unicode() < 128)
            x = x.toLower();
        if (y.unicode() < 128)
            y = y.toLower();
        if (x != y)
            return false;
    }
    return true;
}

void LogCaught(const QString &AText)
{
    // Without a global object or a log file the text is dropped; logging must not raise a second
    // error while a first one is being handled.
    if (TekKalvoraGlobal *g = KalvoraGlobal(); g && g->LogFile())
        g->LogFile()->WriteError(AText);
}
} // namespace

TekKalvoraDatasetManager *KalvoraDatasetManager()
{
    return GManager;
}

void SetKalvoraDatasetManager(TekKalvoraDatasetManager *AManager)
{
    GManager = AManager;
}

void TekKalvoraDatasetManager::RegisterDatasetClass(const QString &AClassName, TekKvDatasetType AType,
                                                    TDatasetCreator ACreator)
{
    auto &reg = ClassRegistry();
    // A name registered again gets the new type and creator in its old place. Its position in the
    // registry stays, and with it which entry comes first for a type.
    for (TClassEntry &e : reg)
        if (e.ClassName.compare(AClassName, Qt::CaseInsensitive) == 0) {
            e.Type = AType;
            e.Creator = std::move(ACreator);
            return;
        }
    reg.push_back({AClassName, AType, std::move(ACreator)});
}

bool TekKalvoraDatasetManager::DatasetClassRegistered(TekKvDatasetType AType)
{
    return FindClass(AType) != nullptr;
}

TekKalvoraDatasetManager::TekKalvoraDatasetManager()
    : FCacheManager(std::make_unique<TekKvCacheManager>(QStringLiteral("TekKalvoraDatasetManager")))
{
    FCacheManager->SetVersionWrite(1);
}

// Defined here and not in the header because the header knows TekKvCacheManager by a forward
// declaration, and deleting it through unique_ptr needs the full type.
TekKalvoraDatasetManager::~TekKalvoraDatasetManager()
{
    // Members are destroyed in reverse order of declaration, which would take the cache manager
    // before the datasets. Clearing the list first lets the datasets go while the cache manager
    // still exists.
    FItems.clear();
    FCacheManager.reset();
}

int TekKalvoraDatasetManager::Add(std::unique_ptr<TekKvDataset> ADataset)
{
    FItems.push_back(std::move(ADataset));
    return Count() - 1;
}

void TekKalvoraDatasetManager::Insert(int AIndex, std::unique_ptr<TekKvDataset> ADataset)
{
    // AIndex may equal Count(), which appends. With 3 datasets, 0 to 3 are accepted and 4 throws.
    if (AIndex < 0 || AIndex > Count())
        throw EListError::IndexOutOfBounds(AIndex);
    FItems.insert(FItems.begin() + AIndex, std::move(ADataset));
}

int TekKalvoraDatasetManager::IndexOf(const TekKvDataset *ADataset) const
{
    for (int i = 0; i < Count(); ++i)
        if (FItems[size_t(i)].get() == ADataset)
            return i;
    return -1;
}

// Destroys the dataset, as DeleteDataset does, but ignores one that is not in the list, where
// DeleteDataset throws.
void TekKalvoraDatasetManager::Remove(TekKvDataset *ADataset)
{
    const int i = IndexOf(ADataset);
    if (i >= 0)
        FItems.erase(FItems.begin() + i);
}

std::unique_ptr<TekKvDataset> TekKalvoraDatasetManager::Extract(TekKvDataset *ADataset)
{
    const int i = IndexOf(ADataset);
    if (i < 0)
        return nullptr;
    // The pointer is moved out before the entry is erased; erasing first would destroy the dataset
    // the caller is to receive.
    std::unique_ptr<TekKvDataset> d = std::move(FItems[size_t(i)]);
    FItems.erase(FItems.begin() + i);
    return d;
}

void TekKalvoraDatasetManager::SaveXML(QDomDocument &ADoc, QDomElement &AProjectNode, QStringList &AContainerFiles)
{
    // The "Cache" node lists the cache as it stands now; previews written by
    // the datasets below join the list after it.
    FCacheManager->SaveXML(ADoc, AProjectNode);
    QDomElement list = ADoc.createElement(QStringLiteral("Datasets"));
    AProjectNode.appendChild(list);
    for (const auto &d : FItems) {
        QDomElement node = ADoc.createElement(QStringLiteral("Dataset"));
        list.appendChild(node);
        d->SaveXML(ADoc, node);
    }
    // Must come after the datasets have saved themselves, since that can give them a cache file
    // name. Running from the end keeps the indices still to visit correct when an entry goes away.
    // File names are matched ignoring case.
    for (int i = FCacheManager->Count() - 1; i >= 0; --i) {
        const QString shortName = FCacheManager->Items(i)->FileNameShort();
        const bool used = std::any_of(FItems.begin(), FItems.end(), [&](const auto &d) {
            return d->CacheFileNameShort().compare(shortName, Qt::CaseInsensitive) == 0;
        });
        if (!used)
            FCacheManager->DeleteCacheFile(shortName);
    }
    // Runs after the clean-up, so the container gets the files that are still listed and are
    // really on disk.
    for (int i = 0; i < FCacheManager->Count(); ++i) {
        const QString full = FCacheManager->Items(i)->FileNameFull();
        if (QFile::exists(full))
            AContainerFiles.append(full);
    }
    // Written last: a dataset that takes a new cache file name while it saves raises the counter,
    // and the stored value must include that or a name could be given out twice after loading.
    XMLWriteInteger(AProjectNode, QStringLiteral("CacheFileCounter"), FCacheFileCounter);
}

void TekKalvoraDatasetManager::LoadXML(const QDomDocument &ADoc, const QDomElement &AProjectNode, QChar ADecimalSep)
{
    // A project without this node keeps the counter as it is.
    FCacheFileCounter = XMLReadInteger(AProjectNode, QStringLiteral("CacheFileCounter"), FCacheFileCounter);
    if (!XMLFindChildNode(AProjectNode, QStringLiteral("Cache")).isNull())
        FCacheManager->LoadXML(ADoc, AProjectNode, ADecimalSep);
    // The old datasets go even when the project has no "Datasets" node; such a project loads as an
    // empty list.
    Clear();
    const QDomElement list = XMLFindChildNode(AProjectNode, QStringLiteral("Datasets"));
    if (list.isNull())
        return;
    for (QDomElement node = list.firstChildElement(); !node.isNull(); node = node.nextSiblingElement()) {
        const QString className = XMLReadString(node, QStringLiteral("ClassName"), QString());
        const TClassEntry *entry = FindClass(className);
        // A class that is not registered is passed over without a message, and loading goes on
        // with the next node.
        if (!entry || !entry->Creator)
            continue;
        std::unique_ptr<TekKvDataset> d = entry->Creator();
        // One failing dataset doesn't stop the project: it is logged, shown to the user and
        // destroyed at the end of this pass of the loop, and the rest still load.
        try {
            d->LoadXML(ADoc, node, ADecimalSep);
        } catch (const std::exception &e) {
            const auto *kvErr = dynamic_cast<const kv::EKvError *>(&e);
            const QString message = kvErr ? kvErr->Message() : QString::fromLocal8Bit(e.what());
            LogCaught(
                QStringLiteral("Dataset manager: loading a dataset of class %1 failed: %2").arg(className, message));
            AskUser(QStringLiteral("Unable to load dataset type") + className + QLatin1Char('\n') + message,
                    TMsgDlgType::mtError, {TMsgDlgBtn::mbOK});
            continue;
        }
        // Added after its load has succeeded, so the list never holds a half-read dataset from
        // this loop.
        Add(std::move(d));
    }
}

void TekKalvoraDatasetManager::InitCacheFileNameShort(QString &AShortName, const QString &AExtension)
{
    // A name already given is kept and the counter stays. For an empty name with the counter at 7
    // and the extension ".png", the counter becomes 8 and the name "DAT_Dataset_8.png".
    if (!AShortName.isEmpty())
        return;
    ++FCacheFileCounter;
    AShortName = QStringLiteral("DAT_Dataset_") + QString::number(FCacheFileCounter) + AExtension;
}

std::unique_ptr<TekKvDataset> TekKalvoraDatasetManager::CreateNewDataset(TekKvDatasetType AType)
{
    // These two types are refused even if a class is registered for them. Like a type without a
    // creator, they give null.
    if (AType == TekKvDatasetType::dstNone || AType == TekKvDatasetType::dstDHIWells)
        return nullptr;
    const TClassEntry *entry = FindClass(AType);
    return entry && entry->Creator ? entry->Creator() : nullptr;
}

TekKvDataset *TekKalvoraDatasetManager::AddNewDataset(TekKvDatasetType AType)
{
    std::unique_ptr<TekKvDataset> d = CreateNewDataset(AType);
    if (!d)
        return nullptr;
    // Taken before the move, which leaves d empty. The caller gets a pointer it must not delete.
    TekKvDataset *p = d.get();
    Add(std::move(d));
    return p;
}

TekKvDataset *TekKalvoraDatasetManager::GetDataset(const QString &AName) const
{
    // An exact, case-sensitive match, unlike DatasetNameExists; unnamed datasets are never found,
    // so an empty AName gives null.
    for (const auto &d : FItems)
        if (!d->DatasetName().isEmpty() && d->DatasetName() == AName)
            return d.get();
    return nullptr;
}

bool TekKalvoraDatasetManager::DatasetNameExists(const QString &AName, const TekKvDataset *AIgnoreDataset) const
{
    // AIgnoreDataset is left out of the test so that a dataset's own name doesn't count as a clash
    // with itself.
    for (const auto &d : FItems)
        if (d.get() != AIgnoreDataset && SameTextAscii(d->DatasetName(), AName))
            return true;
    return false;
}

QString TekKalvoraDatasetManager::GetUniqueName(const QString &ADefaultName) const
{
    // The web prefix goes first, while its slashes are still there to be matched; then all slashes
    // and backslashes go. "a/b" becomes "ab", and if "ab" and "AB1" are taken the result is "ab2",
    // as the test ignores the case of A-Z.
    QString base = ADefaultName;
    const qsizetype at = base.indexOf(QStringLiteral("http://"));
    if (at >= 0)
        base.remove(at, 7);
    base.remove(QLatin1Char('/'));
    base.remove(QLatin1Char('\\'));
    QString candidate = base;
    for (int i = 1; DatasetNameExists(candidate, nullptr); ++i)
        candidate = base + QString::number(i);
    return candidate;
}

int TekKalvoraDatasetManager::DatasetTypeCount(TekKvDatasetType AType) const
{
    return int(std::count_if(FItems.begin(), FItems.end(), [&](const auto &d) { return d->DatasetType() == AType; }));
}

void TekKalvoraDatasetManager::GetDatasetClients(std::vector<IekKvDatasetClient *> &AList) const
{
    // Without a provider nothing is added, so all datasets then look unused to GetDatasetInUse.
    // AList is appended to, not cleared.
    if (FClientProvider)
        FClientProvider(AList);
}

void TekKalvoraDatasetManager::GetDatasetClients(const QString &AName, std::vector<IekKvDatasetClient *> &AList) const
{
    std::vector<IekKvDatasetClient *> all;
    GetDatasetClients(all);
    for (IekKvDatasetClient *c : all)
        if (c && c->UsesDataset(AName))
            AList.push_back(c);
}

bool TekKalvoraDatasetManager::GetDatasetInUse(const QString &AName) const
{
    std::vector<IekKvDatasetClient *> clients;
    GetDatasetClients(AName, clients);
    return !clients.empty();
}

void TekKalvoraDatasetManager::ReloadDataset(const TekKvDataset *ADataset)
{
    if (!ADataset)
        return;
    // Copied, so the clients all get the same name even if a reload changes the dataset.
    const QString name = ADataset->DatasetName();
    std::vector<IekKvDatasetClient *> clients;
    GetDatasetClients(name, clients);
    for (IekKvDatasetClient *c : clients)
        c->ReloadDataset(name);
}

void TekKalvoraDatasetManager::DeleteDataset(TekKvDataset *ADataset)
{
    if (!ADataset)
        return;
    const int i = IndexOf(ADataset);
    if (i < 0)
        throw EListError::IndexOutOfBounds(-1);
    FItems.erase(FItems.begin() + i);
}

int TekKalvoraDatasetManager::GetNotInUseCount() const
{
    return int(std::count_if(FItems.begin(), FItems.end(), [&](const auto &d) { return !d->InUse(); }));
}

void TekKalvoraDatasetManager::DeleteAllUnused(bool AShowPrompt)
{
    if (AShowPrompt
        && AskUser(QStringLiteral("Delete all datasets not currently in use?"), TMsgDlgType::mtConfirmation,
                   {TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo})
               != TModalResult::mrYes)
        return;
    // Counts down because erasing an entry shifts the ones behind it; counting up would skip the
    // dataset after each one deleted.
    for (int i = Count() - 1; i >= 0; --i)
        if (!FItems[size_t(i)]->InUse())
            FItems.erase(FItems.begin() + i);
}

void TekKalvoraDatasetManager::AutoCreateWorldFiles()
{
    // The try surrounds the whole loop, so the first error ends the pass and is logged; world
    // files written before it stay.
    try {
        for (const std::unique_ptr<TekKvDataset> &item : FItems) {
            auto *picture = dynamic_cast<TekKvDatasetGraphic *>(item.get());
            if (!picture)
                continue;
            TekKvSource *src = picture->GetSource();
            if (!src
                || (src->SourceSubType() != TekKvSourceSubType::sstFileBMP
                    && src->SourceSubType() != TekKvSourceSubType::sstFileJPG)
                || !src->OnLine())
                continue;
            const QString file = src->Source();
            // An existing world file is left alone, so running this again doesn't overwrite one
            // the user supplied.
            const QString world = GetWorldFileName(file);
            if (world.isEmpty() || QFileInfo::exists(world))
                continue;
            std::vector<IekKvDatasetClient *> clients;
            GetDatasetClients(picture->DatasetName(), clients);
            // The first client that drapes the picture decides the area. A picture that no surface
            // uses has no known position and gets no file.
            const IekKvPictureDrape *surface = nullptr;
            for (IekKvDatasetClient *c : clients)
                if ((surface = dynamic_cast<const IekKvPictureDrape *>(c->Client())))
                    break;
            if (!surface)
                continue;
            const char *format = picture->GraphicType == TekKvGraphicType::gtBMP   ? "BMP"
                                 : picture->GraphicType == TekKvGraphicType::gtJPG ? "JPG"
                                                                                   : nullptr;
            if (!format)
                continue;
            QImageReader reader(file, format);
            if (!reader.canRead())
                continue;
            // The size normally comes from the image header; the picture is decoded only if the
            // reader can't tell its size.
            const QSize size = reader.size().isValid() ? reader.size() : reader.read().size();
            if (size.width() <= 0 || size.height() <= 0)
                continue;
            const TqmExtent area = surface->GraphicExtent();
            TqmWorldFile wf;
            // An area of X 0 to 1000 and Y 0 to 500 with a picture of 200 by 100 pixels gives
            // pixel sizes 5 and -5. Y is negative because image rows run downwards. World files
            // name the centre of the top left pixel, so half a pixel is added: 2.5 and 497.5.
            wf.SetPixelSizeX((area.MaxX() - area.MinX()) / size.width());
            wf.SetPixelSizeY(-((area.MaxY() - area.MinY()) / size.height()));
            wf.SetRotationCol(0);
            wf.SetRotationRow(0);
            wf.SetTopLeftCenterX(area.MinX() + wf.PixelSizeX() / 2);
            wf.SetTopLeftCenterY(area.MaxY() + wf.PixelSizeY() / 2);
            if (!wf.Save(world))
                throw kv::EKvError(QStringLiteral("The world file could not be written: ") + world);
            // The extent is refreshed after the file is written and the pixel counts are set, so
            // that it can be taken from both.
            picture->PixelsX = size.width();
            picture->PixelsY = size.height();
            picture->UpdateExtent(false);
        }
    } catch (const std::exception &) {
        LogCaught(QStringLiteral("TekKalvoraDatasetManager"), QStringLiteral("AutoCreateWorldFiles"));
    }
}

void TekKalvoraDatasetManager::ResetMetaData()
{
    for (const auto &d : FItems)
        d->SetMetaDataMustUpdate(true);
}

void TekKalvoraDatasetManager::SortByName()
{
    std::stable_sort(FItems.begin(), FItems.end(), [](const auto &a, const auto &b) {
        return QString::localeAwareCompare(a->DatasetName().toLower(), b->DatasetName().toLower()) < 0;
    });
}

void TekKalvoraDatasetManager::SortByNameAndType()
{
    // The name order must be made first: the stable sort by type below keeps it among datasets of
    // equal rank. In the other order the types would be mixed again.
    SortByName();
    std::stable_sort(FItems.begin(), FItems.end(), [](const auto &a, const auto &b) {
        auto rank = [](TekKvDatasetType t) {
            // dstTabular ranks 0, dstWells 1 and dstVoxels 13; a type not in the table gets 14,
            // the table's length, and goes last.
            const auto *p = std::find(std::begin(TypeSortOrder), std::end(TypeSortOrder), t);
            return int(p - std::begin(TypeSortOrder));
        };
        return rank(a->DatasetType()) < rank(b->DatasetType());
    });
}

bool TekKalvoraDatasetManager::SelectDataset(TekKvDatasetType AType, const QString &APreSelect, QString &ADatasetName)
{
    // A copy takes the type the chooser hands back, as the caller of this form asked for one fixed
    // type.
    TekKvDatasetType type = AType;
    return SelectDataset(type, TekKvDatasetTypeSet{}, APreSelect, ADatasetName);
}

bool TekKalvoraDatasetManager::SelectDataset(TekKvDatasetType &AType, const TekKvDatasetTypeSet &ATypes,
                                             const QString &APreSelect, QString &ADatasetName)
{
    ADatasetName.clear();
    const TekDatasetDialogs &d = DatasetDialogs();
    // The chooser works on local copies, so AType changes once the outcome is known. With no
    // chooser installed the result is the same as a cancelled one.
    TekKvDatasetType type = AType;
    QString name;
    if (d.SelectDataset && d.SelectDataset(type, ATypes, APreSelect, name)) {
        AType = type;
        ADatasetName = name;
        return true;
    }
    AType = TekKvDatasetType::dstNone;
    return false;
}

void TekKalvoraDatasetManager::ShowEditor()
{
    if (const TekDatasetDialogs &d = DatasetDialogs(); d.ShowManager)
        d.ShowManager();
}

void RegisterDatasetsProjectSection()
{
    TekProjectSectionHandler handler;
    handler.Save = [](QDomDocument &doc, QDomElement &root, QStringList &files) {
        // The manager is looked up when a project is saved or loaded, not captured here, so this
        // may run before the manager is made. Without one, both handlers do nothing.
        if (TekKalvoraDatasetManager *m = KalvoraDatasetManager())
            m->SaveXML(doc, root, files);
    };
    handler.Load = [](QDomDocument &doc, const QDomElement &root, QChar decimalSep) {
        if (TekKalvoraDatasetManager *m = KalvoraDatasetManager())
            m->LoadXML(doc, root, decimalSep);
    };
    TfKalvoraFilerEditor::SetProjectSectionHandler(TekProjectSection::psDatasets, std::move(handler));
}

void TGridFileDataset::Remove()
{
    // The dataset refers to the source by name, so it goes first. The pointer must still be in the
    // manager's list, as DeleteDataset throws otherwise. Both pointers end as null, which makes a
    // second call harmless.
    if (Dataset)
        if (TekKalvoraDatasetManager *dm = KalvoraDatasetManager())
            dm->DeleteDataset(Dataset);
    if (Source)
        if (TekKalvoraSourceManager *sm = KalvoraSourceManager())
            sm->DeleteSource(Source);
    Dataset = nullptr;
    Source = nullptr;
}

QString ExistingFileOfDataset(const QString &ADatasetName)
{
    TekKalvoraDatasetManager *datasets = KalvoraDatasetManager();
    TekKvDataset *ds = datasets && !ADatasetName.isEmpty() ? datasets->GetDataset(ADatasetName) : nullptr;
    TekKvSource *src = ds ? ds->GetSource() : nullptr;
    if (src && src->SourceType() == TekKvSourceType::stFile && QFileInfo::exists(src->Source()))
        return src->Source();
    return QString();
}

QString SaveGridSnapshot(TGrid &AGrid, const QString &ADatasetName, bool A3D)
{
    const QString title = QStringLiteral("Save grid snapshot");
    const QString edited = ExistingFileOfDataset(ADatasetName);
    if (edited.isEmpty())
        return A3D ? AGrid.ExportDialog3D(title) : AGrid.ExportDialog2D(title);
    // The dialog gets the address of this local list, which lives until the dialog has returned.
    const QStringList block{edited};
    const QString refusal = QStringLiteral("Can not overwrite the grid file that is being edited!\r") + edited;
    return A3D ? AGrid.ExportDialog3D(title, refusal, &block) : AGrid.ExportDialog2D(title, refusal, &block);
}

bool AddGridFileDataset(const QString &AFileName, bool A3D, const QString &ADisplayName, bool AHaveParent,
                        TGridFileDataset &AResult, QString &AError)
{
    AResult = TGridFileDataset();
    TGrid header(A3D ? TGridValueType::gvtSingle : TGridValueType::gvtDouble);
    // The file is opened and checked before anything is added, so a bad file needs no undoing.
    try {
        header.Open(AFileName, true);
    } catch (const std::exception &ex) {
        AError = QStringLiteral("The grid file could not be read: ") + AFileName + QStringLiteral(" (")
                 + QString::fromUtf8(ex.what()) + QLatin1Char(')');
        return false;
    }
    // An empty grid is refused with the same text as a grid of the wrong kind.
    if (header.Empty() || (A3D ? !header.Is3D() : !header.Is2D())) {
        AError = (A3D ? QStringLiteral("The file holds no 3D grid: ") : QStringLiteral("The file holds no 2D grid: "))
                 + AFileName;
        return false;
    }
    TekKalvoraSourceManager *sm = KalvoraSourceManager();
    TekKalvoraDatasetManager *dm = KalvoraDatasetManager();
    if (!sm || !dm || !AHaveParent) {
        AError = QStringLiteral("No project is open");
        return false;
    }
    // "top.v2.grd" gives "top.v2": only the last extension is cut off.
    AResult.BaseName = ADisplayName.isEmpty() ? QFileInfo(AFileName).completeBaseName() : ADisplayName;
    TekKvSource *source = sm->AddNewSource(TekKvSourceType::stFile);
    if (!source) {
        AError = QStringLiteral("File sources are not available in this program");
        return false;
    }
    source->SetSourceName(sm->GetUniqueName(AResult.BaseName));
    source->SetSourceSubType(A3D ? TekKvSourceSubType::sstFileGRD3 : TekKvSourceSubType::sstFileGRD);
    source->SetSource(QFileInfo(AFileName).absoluteFilePath());
    TekKvDataset *ds = dm->AddNewDataset(A3D ? TekKvDatasetType::dstGrid3D : TekKvDatasetType::dstGrid);
    if (!ds) {
        // Takes back the source just added, so a failure leaves the project as it was.
        sm->DeleteSource(source);
        AError = A3D ? QStringLiteral("3D grid datasets are not available in this program")
                     : QStringLiteral("Grid datasets are not available in this program");
        return false;
    }
    // Source and dataset names are made unique apart from each other and can differ, for example
    // "top1" and "top". The link therefore uses the name the source really got.
    ds->SetDatasetName(dm->GetUniqueName(AResult.BaseName));
    ds->SetSourceName(source->SourceName());
    TqmExtent cells;
    header.GetExtentCells(&cells);
    // The extent is set from the file's cells before it is declared fixed.
    ds->ExtentFixed().Assign(&cells);
    ds->SetExtentIsFixed(true);
    // Filled in last, so every failure above leaves both pointers null.
    AResult.Source = source;
    AResult.Dataset = ds;
    return true;
}
