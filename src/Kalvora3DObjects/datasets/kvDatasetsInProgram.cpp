#include "kvDatasetsInProgram.h"

#include "kvDatasetGrid.h"
#include "kvDatasetManager.h"
#include "kvFilerEditor.h"
#include "kvKalvora.h"
#include "kvKalvoraGlobal.h"
#include "kvObject.h"
#include "kvSourceMappings.h"

#include <memory>

namespace {
std::unique_ptr<TekKalvoraDatasetManager> g_manager;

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

void InstallDatasetsInProgram()
{
    RegisterDatasetClasses();
    if (!g_manager) {
        g_manager = std::make_unique<TekKalvoraDatasetManager>();
        SetKalvoraDatasetManager(g_manager.get());
    }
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
    RegisterDatasetsProjectSection();
}

void RemoveDatasetsFromProgram()
{
    TfKalvoraFilerEditor::SetProjectSectionHandler(TekProjectSection::psDatasets, {});
    SourceContext().SourceInUse = nullptr;
    SetKalvoraDatasetManager(nullptr);
    g_manager.reset();
}
