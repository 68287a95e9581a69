/*
 * Connects the datasets to the rest of the program: installing creates the one dataset manager,
 * gives it a way to find its clients in the scene, and fills the callbacks in SourceContext()
 * through which the source side asks about, deletes or moves the datasets reading a source. Those
 * operations share one lookup that matches datasets by source name. Deleting works from names
 * gathered before anything is changed, and it asks the user first. Removal unhooks the callbacks
 * before the manager is destroyed, so it has to be the counterpart of the install call.
 */
#include "kvDatasetsInProgram.h"

#include "kvDatasetGrid.h"
#include "kvDatasetManager.h"
#include "kvDatasetTabular.h"
#include "kvKalvoraManager.h"
#include "kvSceneInterfaces.h"
#include "kvUserQuestion.h"
#include "kvFilerEditor.h"
#include "kvKalvora.h"
#include "kvKalvoraGlobal.h"
#include "kvObject.h"
#include "kvSourceMappings.h"

#include <memory>

namespace {
// Owns the manager; SetKalvoraDatasetManager is given just the raw pointer, which has to be
// cleared before this is reset.
std::unique_ptr<TekKalvoraDatasetManager> g_manager;

// Depth first, a parent before its children. A child that is not a TekKvObject is skipped together
// with everything below it.
void CollectClients(TGLBaseSceneObject *ANode, std::vector<IekKvDatasetClient *> &AList)
{
    for (int i = 0; i < ANode->Count(); ++i) {
        if (auto *obj = dynamic_cast<TekKvObject *>(ANode->Children(i))) {
            AList.push_back(obj);
            CollectClients(obj, AList);
        }
    }
}
} // namespace

// Can be called again: an existing manager is kept and the callbacks are simply assigned anew.
void InstallDatasetsInProgram()
{
    RegisterDatasetClasses();
    if (!g_manager) {
        g_manager = std::make_unique<TekKalvoraDatasetManager>();
        SetKalvoraDatasetManager(g_manager.get());
    }
    // The scene is looked up at each call rather than captured, so the provider follows a change
    // of scene and adds nothing while there is none.
    g_manager->SetClientProvider([](std::vector<IekKvDatasetClient *> &AList) {
        TekKalvoraGlobal *g = KalvoraGlobal();
        TekKalvora *scene = g ? g->Kalvora() : nullptr;
        if (scene && scene->RootObjects())
            CollectClients(scene->RootObjects(), AList);
    });
    // The source manager asks whether a dataset reads a source.
    SourceContext().SourceInUse = [](const QString &ASourceName) {
        TekKalvoraDatasetManager *m = KalvoraDatasetManager();
        if (!m)
            return false;
        for (int i = 0; i < m->Count(); ++i)
            if (m->GetItem(i)->GetSourceInUse(ASourceName))
                return true;
        return false;
    };
    SourceContext().DatasetsUsingSource = DatasetsUsingSource;
    SourceContext().DeleteSourceClients = DeleteSourceClients;
    SourceContext().MoveDatasetsToSource = MoveDatasetsToSource;
    RegisterDatasetsProjectSection();
}

// The order matters: callbacks go first, then the global pointer, and the manager last, so that
// nothing still registered here can reach a destroyed manager.
void RemoveDatasetsFromProgram()
{
    TfKalvoraFilerEditor::SetProjectSectionHandler(TekProjectSection::psDatasets, {});
    SourceContext().SourceInUse = nullptr;
    SourceContext().DatasetsUsingSource = nullptr;
    SourceContext().DeleteSourceClients = nullptr;
    SourceContext().MoveDatasetsToSource = nullptr;
    SetKalvoraDatasetManager(nullptr);
    g_manager.reset();
}

namespace {
// Gives borrowed pointers in manager order; the list is empty for an empty source name or when
// there is no manager.
std::vector<TekKvDataset *> DipDatasetsOfSource(const QString &ASourceName)
{
    std::vector<TekKvDataset *> list;
    TekKalvoraDatasetManager *m = KalvoraDatasetManager();
    for (int i = 0; m && !ASourceName.isEmpty() && i < m->Count(); ++i)
        if (m->GetItem(i)->GetSourceInUse(ASourceName))
            list.push_back(m->GetItem(i));
    return list;
}
} // namespace

QStringList DatasetsUsingSource(const QString &ASourceName)
{
    QStringList names;
    for (TekKvDataset *d : DipDatasetsOfSource(ASourceName))
        names << d->DatasetName();
    return names;
}

// Deletes what depends on the source, not the source itself. False means nothing was deleted: no
// manager, clashing names, or the user did not answer Yes. With no dependent datasets the question
// is still asked.
bool DeleteSourceClients(const QString &ASourceName)
{
    TekKalvoraDatasetManager *m = KalvoraDatasetManager();
    TekKalvoraGlobal *g = KalvoraGlobal();
    TekKalvoraManager *objects = g ? g->KalvoraManager() : nullptr;
    if (!m)
        return false;
    const std::vector<TekKvDataset *> datasets = DipDatasetsOfSource(ASourceName);
    QStringList datasetNames;
    QStringList clientNames; // once per dataset that the client uses
    for (TekKvDataset *d : datasets) {
        datasetNames << d->DatasetName();
        std::vector<IekKvDatasetClient *> clients;
        m->GetDatasetClients(d->DatasetName(), clients);
        for (IekKvDatasetClient *c : clients)
            clientNames << c->ClientName();
    }
    // The objects are found again by name: the names must be unique.
    QStringList identical;
    bool found = false;
    TekKalvoraManager::IdenticalNames(identical, found, true);
    QStringList clash;
    for (const QString &n : clientNames)
        if (identical.contains(n, Qt::CaseInsensitive) && !clash.contains(n, Qt::CaseInsensitive))
            clash << n;
    if (!clash.isEmpty()) {
        QString text = QStringLiteral("Objects to be deleted must have unique names.\nPlease rename: ");
        for (const QString &n : clash)
            text += n + QStringLiteral(", ");
        AskUser(text + QStringLiteral("before deleting"), TMsgDlgType::mtInformation, {TMsgDlgBtn::mbOK});
        return false;
    }
    // The scene objects by name, and the groups of attribute wells among them.
    std::vector<TekKvObject *> all;
    TekKalvoraManager::GetKvObjects(all);
    // Groups are appended behind the clients, each once. With clients A and B under group G the
    // list is A, B, G, and the backward loop below deletes G, then B, then A.
    QStringList objectNames = clientNames;
    for (TekKvObject *o : all)
        if (clientNames.contains(o->DisplayName()))
            if (auto *parent = dynamic_cast<TekKvObject *>(o->Parent());
                parent && parent->ClassName() == QLatin1String("TekKvAttributeGroup")
                && !objectNames.contains(parent->DisplayName()))
                objectNames << parent->DisplayName();
    QStringList lines;
    lines << QStringLiteral("Deleting the source: ") + ASourceName
          << QStringLiteral("including datasets, objects and map layers used by the source, ")
          << QStringLiteral("also deletes the datasets: ");
    for (const QString &n : datasetNames)
        lines << QStringLiteral("-> ") + n;
    lines << QStringLiteral("and the objects: ");
    for (const QString &n : objectNames)
        lines << QStringLiteral("-> ") + n;
    lines << QStringLiteral("and the map layers: ");
    std::vector<TekKvObject *> maps;
    for (TekKvObject *o : all)
        if (dynamic_cast<IekKvMap *>(o))
            maps.push_back(o);
    for (TekKvObject *mapObject : maps) {
        auto *map = dynamic_cast<IekKvMap *>(mapObject);
        const QString mapName = mapObject->DisplayName();
        for (const QString &d : datasetNames) {
            lines.removeAll(QStringLiteral("-> ") + mapName); // a map is not deleted, only its layers
            for (const QString &layer : map->GetLayersFromName(d))
                lines << QStringLiteral("-> ") + layer + QStringLiteral(" on map: ") + mapName;
        }
        for (const QString &n : clientNames)
            for (const QString &layer : map->GetLayersFromName(n)) {
                const QString line = QStringLiteral("-> ") + layer + QStringLiteral(" on map: ") + mapName;
                // A client using two datasets is in clientNames twice, and its layers may already
                // be listed through a dataset name, so repeated lines are dropped.
                if (!lines.contains(line))
                    lines << line;
            }
    }
    lines << QString() << QStringLiteral("Do you want to continue?");
    if (AskUser(lines.join(QLatin1Char('\n')), TMsgDlgType::mtConfirmation, {TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo})
        != TModalResult::mrYes)
        return false;
    // Objects (never the maps), last first; then the map layers; then the datasets.
    if (objects) {
        for (qsizetype i = objectNames.size() - 1; i >= 0; --i) {
            // The object list is read afresh for each name because a deletion can leave old
            // pointers dangling. A name that is no longer found, such as a repeated client, is
            // passed over.
            std::vector<TekKvObject *> now;
            TekKalvoraManager::GetKvObjects(now);
            for (TekKvObject *o : now)
                if (o->DisplayName() == objectNames.at(i) && !dynamic_cast<IekKvMap *>(o)) {
                    objects->DeleteObject(o);
                    // The list just read may now hold dead pointers, so the loop must not go on.
                    break;
                }
        }
        objects->RefreshTree();
        objects->DeleteMapLayers(datasetNames);
    }
    for (auto it = datasets.rbegin(); it != datasets.rend(); ++it)
        m->DeleteDataset(*it);
    return true;
}

int MoveDatasetsToSource(const QString &AOldSourceName, const QString &ANewSourceName, int AEpsg)
{
    // Collected before the loop, since renaming changes which datasets match the old source name.
    const std::vector<TekKvDataset *> datasets = DipDatasetsOfSource(AOldSourceName);
    for (TekKvDataset *d : datasets) {
        d->SetSourceName(ANewSourceName);
        // The metadata is only marked as outdated here, as it was read from the old source.
        d->SetMetaDataMustUpdate(true);
        // An AEpsg of 0 or less keeps the present EPSG. For three datasets, two of them tabular,
        // AEpsg 0 moves all three, changes no EPSG and returns 3.
        if (auto *tabular = dynamic_cast<TekKvDatasetTabular *>(d); tabular && AEpsg > 0)
            tabular->EPSG = AEpsg;
    }
    return int(datasets.size());
}
