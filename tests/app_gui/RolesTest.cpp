// Every role interface the program asks for with dynamic_cast is taken by a
// real class of the program: the scene-object roles by at least one object of
// the class registry, the roles of windows, forms and scene-graph parts by the
// class named beside them (checked by the compiler). The role list below is
// the one list of roles; the test reads the sources and fails on a cast to a
// role the list lacks, and on a listed role no source casts to any more.
#include "AppFixture.h"
#include "TestUtils.h"

#include "ekThemeControllers.h"
#include "ekThemesLLWizardView.h"
#include "kvAssociatedObjects.h"
#include "kvClassRegistry.h"
#include "kvCoordsysEditor.h"
#include "kvCylinderForms.h"
#include "kvDatasetManager.h"
#include "kvDatasetsInProgram.h"
#include "kvEditor.h"
#include "kvFence.h"
#include "kvFenceProfile.h"
#include "kvFenceProfileEditor.h"
#include "kvFenceProfileWindow.h"
#include "kvGLWrappers.h"
#include "kvGrid3D.h"
#include "kvGrid3DEditWindows.h"
#include "kvGrid3DMesh.h"
#include "kvGridEditor.h"
#include "kvGridEditorFills.h"
#include "kvGridEditorForm.h"
#include "kvGridEditorPreviewForm.h"
#include "kvGridEditorSettings.h"
#include "kvInterpolation.h"
#include "kvInterpolationSources.h"
#include "kvKalvora.h"
#include "kvMainForm.h"
#include "kvMap.h"
#include "kvMapWindow.h"
#include "kvObject.h"
#include "kvObjectInterfaces.h"
#include "kvPointObjects.h"
#include "kvProfileSeriesPoints.h"
#include "kvPseudoWell.h"
#include "kvPseudoWellsForm.h"
#include "kvSceneInterfaces.h"
#include "kvSimpleObjects.h"
#include "kvSourcesInProgram.h"
#include "kvSurfaceTerrain.h"
#include "kvVoxels.h"
#include "kvVoxelsEditorForm.h"
#include "kvXYZPoints.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <functional>
#include <iostream>
#include <map>
#include <set>
#include <type_traits>

namespace {

using TObjects = std::vector<TekKvObject *>;

// A role and how its takers are found among one object of every class.
struct TRole
{
    QString Name;
    std::function<QStringList(const TObjects &)> Takers;
};

// A role asked of scene objects: the classes whose objects take it.
template <typename I> TRole SceneRole(const char *AName)
{
    return {QString::fromLatin1(AName), [](const TObjects &AObjects) {
                QStringList r;
                for (TekKvObject *o : AObjects)
                    if (dynamic_cast<I *>(o) && !r.contains(o->ClassName()))
                        r << o->ClassName();
                return r;
            }};
}

// A role of a window, form or scene-graph part: the class named takes it.
template <typename I, typename T> TRole PartRole(const char *AName, const char *ATaker)
{
    static_assert(std::is_base_of_v<I, T>, "the named class must take the role");
    return {QString::fromLatin1(AName),
            [ATaker](const TObjects &) { return QStringList{QString::fromLatin1(ATaker)}; }};
}

#define KV_SCENE_ROLE(I) SceneRole<I>(#I)
#define KV_PART_ROLE(I, T) PartRole<I, T>(#I, #T)

// Every role interface program code casts to.
std::vector<TRole> ProgramRoles()
{
    return {
        KV_SCENE_ROLE(IekEditableObject),
        KV_SCENE_ROLE(IekGridEditRegion),
        KV_SCENE_ROLE(IekGridEditSourceGrid3D),
        KV_SCENE_ROLE(IekGridEditSurface),
        KV_SCENE_ROLE(IekGridEditVectorTheme),
        KV_SCENE_ROLE(IekKvAnimation),
        KV_SCENE_ROLE(IekKvAssociable),
        KV_SCENE_ROLE(IekKvAssociableHost),
        KV_SCENE_ROLE(IekKvCamera),
        KV_SCENE_ROLE(IekKvDatasetObject),
        KV_SCENE_ROLE(IekKvElevationGrid),
        KV_SCENE_ROLE(IekKvElevationSurface),
        KV_SCENE_ROLE(IekKvFence),
        KV_SCENE_ROLE(IekKvFenceMeshLayer),
        KV_SCENE_ROLE(IekKvGridObject),
        KV_SCENE_ROLE(IekKvLocatable),
        KV_SCENE_ROLE(IekKvMap),
        KV_SCENE_ROLE(IekKvMapGridObject),
        KV_SCENE_ROLE(IekKvMeshExportGrid),
        KV_SCENE_ROLE(IekKvMeshTriangles),
        KV_SCENE_ROLE(IekKvMetaTable),
        KV_SCENE_ROLE(IekKvObjectBaseBlanking),
        KV_SCENE_ROLE(IekKvPictureDrape),
        KV_SCENE_ROLE(IekKvPointPlacedObject),
        KV_SCENE_ROLE(IekKvProfileAttributeOffsets),
        KV_SCENE_ROLE(IekKvProfileBackdropObject),
        KV_SCENE_ROLE(IekKvProfileWindowOwner),
        KV_SCENE_ROLE(IekKvRegionPolygon),
        KV_SCENE_ROLE(IekKvSnappable),
        KV_SCENE_ROLE(IekKvThicknessGrid),
        KV_SCENE_ROLE(IekKvTimeSeries),
        KV_SCENE_ROLE(IekLinkedGridObject),
        KV_SCENE_ROLE(IekMouseStatusText),
        KV_SCENE_ROLE(IekSubItemsHost),
        // Parts of scene objects, found through their objects.
        {QStringLiteral("IekKvInterpolation"),
         [](const TObjects &AObjects) {
             QStringList r;
             for (TekKvObject *o : AObjects)
                 if (InterpolationSourceOf(o))
                     r << QStringLiteral("the interpolation of ") + o->ClassName();
             return r;
         }},
        // The primitives of the simple objects' geometries, one of each kind.
        {QStringLiteral("IekKvSimpleObject"),
         [](const TObjects &) {
             QStringList r;
             for (const QString &kind : TekKvSimpleObject::KindNames()) {
                 TekKvSimpleObject item;
                 item.SetObjectTypeAsString(kind);
                 if (item.Primitive())
                     r << QStringLiteral("the primitive of a ") + kind;
             }
             return r;
         }},
        KV_PART_ROLE(IThemeListeningView, TfrmThemesLLWizardView),
        KV_PART_ROLE(IekEditorForm, TfKvMapWindow),
        KV_PART_ROLE(IekGrid3DEditor, TfKvFenceProfileWindow),
        KV_PART_ROLE(IekGrid3DLinkedWindow, TGrid3DLinkedWindow),
        KV_PART_ROLE(IekGridEditorWindow, TfKvGridEditorForm),
        KV_PART_ROLE(IekGridPreviewWindow, TfKvGridEditorPreviewForm),
        KV_PART_ROLE(IekKvCoordsysEditor, TfKvCoordsysEditor),
        KV_PART_ROLE(IekKvFenceNodesEditor, TfKvFenceProfileEditor),
        KV_PART_ROLE(IekKvKeyEditorEvents, TfKvVoxelsEditorForm),
        KV_PART_ROLE(IekKvMapWindow, TfKvMapWindow),
        KV_PART_ROLE(IekKvMouseEditorEvents, TfKvGridEditorForm),
        KV_PART_ROLE(IekKvMouseObjectEvents, TekGLTerrainRenderer),
        KV_PART_ROLE(IekKvMousePickPoint, TekGrid3DMesh),
        KV_PART_ROLE(IekKvProfileWindow, TfKvFenceProfileWindow),
        KV_PART_ROLE(IekKvPseudoWellChartWindow, TekKvPseudoWellsForm),
        KV_PART_ROLE(IekKvPseudoWellEditor, TfKvPseudoWellEditor),
        KV_PART_ROLE(IekKvRayPickable, TekGLTerrainRenderer),
        KV_PART_ROLE(IekKvVoxelsEditor, TfKvVoxelsEditorForm),
        KV_PART_ROLE(IekSurfaceEditor, TfKvFenceProfileWindow),
        KV_PART_ROLE(IekVoxelsEditorWindow, TfKvVoxelsEditorForm),
        KV_PART_ROLE(IekXYZPointEditor, TfKvMapWindow),
        KV_PART_ROLE(IekXYZSnapSource, TekProfileSnapObject),
    };
}

// The role interfaces (I... or Iek...) that the sources under ARoot cast to.
std::set<QString> CastRolesInSources(const QString &ARoot)
{
    static const QRegularExpression cast(QStringLiteral(R"(dynamic_cast\s*<\s*(?:const\s+)?(I(?:ek)?[A-Z]\w*)\s*\*)"));
    std::set<QString> roles;
    QDirIterator it(ARoot, {QStringLiteral("*.h"), QStringLiteral("*.cpp")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile f(it.next());
        if (!f.open(QIODevice::ReadOnly))
            continue;
        const QString text = QString::fromUtf8(f.readAll());
        for (auto m = cast.globalMatch(text); m.hasNext();)
            roles.insert(m.next().captured(1));
    }
    return roles;
}

// What is wrong with the role list against the sources and the objects: a
// cast role without its entry, an entry nothing casts to, a role no class takes.
struct TRoleFindings
{
    QStringList Unlisted, Stale, Untaken;
    std::map<QString, QStringList> Takers;
};

TRoleFindings CheckRoles(const std::vector<TRole> &ARoles, const std::set<QString> &ACast, const TObjects &AObjects)
{
    TRoleFindings f;
    std::set<QString> listed;
    for (const TRole &r : ARoles) {
        listed.insert(r.Name);
        const QStringList takers = r.Takers(AObjects);
        f.Takers[r.Name] = takers;
        if (takers.isEmpty())
            f.Untaken << r.Name;
        if (!ACast.count(r.Name))
            f.Stale << r.Name;
    }
    for (const QString &c : ACast)
        if (!listed.count(c))
            f.Unlisted << c;
    return f;
}

QString SourceRoot()
{
    return QDir(kvtest::dataDir() + QStringLiteral("/../../src")).absolutePath();
}

class Roles : public AppFixture
{
protected:
    void SetUp() override
    {
        AppFixture::SetUp();
        InstallDatasetsInProgram();
        InstallSourcesInProgram();
        main = std::make_unique<TfMain>();
        finishStart(*main);
        main->NewProject(false);
        pump();
    }
    void TearDown() override
    {
        main.reset();
        RemoveSourcesFromProgram();
        RemoveDatasetsFromProgram();
        AppFixture::TearDown();
    }
    // One object of every creatable class of the registry, in the scene.
    TObjects OneOfEveryClass(QStringList &AFailed)
    {
        TObjects made;
        TekKalvora *scene = main->Kalvora();
        for (const QString &cls : KvObjectClasses().ClassNames()) {
            if (!KvObjectClasses().CanCreate(cls) || cls == QLatin1String("TekKvRootObject")
                || cls == QLatin1String("TekKvRootMap"))
                continue;
            TekKvObject *parent = cls == QLatin1String("TekKvMap") ? static_cast<TekKvObject *>(scene->KvRootMap())
                                                                   : static_cast<TekKvObject *>(scene->KvRootObject());
            try {
                TekKvObject *o = CreateKvObjectByClassName(cls, parent);
                if (!o) {
                    AFailed << cls;
                    continue;
                }
                parent->AddChild(o);
                made.push_back(o);
            } catch (const std::exception &e) {
                AFailed << cls + QStringLiteral(": ") + QString::fromUtf8(e.what());
            }
        }
        return made;
    }
    std::unique_ptr<TfMain> main;
};

} // namespace

// Writes every role with its takers to the log of the run.
TEST_F(Roles, EveryRoleTheProgramAsksForIsTakenByARealClass)
{
    QStringList failed;
    const TObjects objects = OneOfEveryClass(failed);
    EXPECT_TRUE(failed.isEmpty()) << failed.join(QStringLiteral("; ")).toStdString();
    ASSERT_GT(objects.size(), 30u);
    const std::set<QString> cast = CastRolesInSources(SourceRoot());
    ASSERT_GT(cast.size(), 40u) << SourceRoot().toStdString();
    const TRoleFindings f = CheckRoles(ProgramRoles(), cast, objects);
    EXPECT_TRUE(f.Unlisted.isEmpty()) << "cast to, but not in the role list: "
                                      << f.Unlisted.join(QStringLiteral(", ")).toStdString();
    EXPECT_TRUE(f.Stale.isEmpty()) << "listed, but nothing casts to it: "
                                   << f.Stale.join(QStringLiteral(", ")).toStdString();
    EXPECT_TRUE(f.Untaken.isEmpty()) << "taken by no class: " << f.Untaken.join(QStringLiteral(", ")).toStdString();
    for (const auto &[role, takers] : f.Takers)
        std::cout << role.toStdString() << ": " << takers.join(QStringLiteral(", ")).toStdString() << "\n";
}

// Planted faults: a role that no class takes, and a cast in a source to a role
// that the list lacks, are both reported.
TEST_F(Roles, APlantedRoleWithoutTakerAndAnUnlistedCastFail)
{
    QStringList failed;
    const TObjects objects = OneOfEveryClass(failed);
    class IekPlantedRole
    {
    public:
        virtual ~IekPlantedRole() = default;
    };
    std::vector<TRole> roles = ProgramRoles();
    roles.push_back(SceneRole<IekPlantedRole>("IekPlantedRole"));
    QTemporaryDir src;
    ASSERT_TRUE(src.isValid());
    QDir(src.path()).mkpath(QStringLiteral("lib"));
    QFile f(src.filePath(QStringLiteral("lib/planted.cpp")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("void f(TekKvObject *o)\n{\n    if (auto *p = dynamic_cast<IekPlantedRole *>(o))\n        p->Go();\n"
            "    auto *q = dynamic_cast<const IekUnlistedRole *>(o);\n}\n");
    f.close();
    std::set<QString> cast = CastRolesInSources(SourceRoot());
    const std::set<QString> planted = CastRolesInSources(src.path());
    EXPECT_EQ(planted, (std::set<QString>{QStringLiteral("IekPlantedRole"), QStringLiteral("IekUnlistedRole")}));
    cast.insert(planted.begin(), planted.end());

    const TRoleFindings r = CheckRoles(roles, cast, objects);
    EXPECT_EQ(r.Untaken, QStringList{QStringLiteral("IekPlantedRole")});
    EXPECT_EQ(r.Unlisted, QStringList{QStringLiteral("IekUnlistedRole")});
    EXPECT_TRUE(r.Stale.isEmpty()) << r.Stale.join(QStringLiteral(", ")).toStdString();
    // A listed role whose last cast went is stale.
    cast.erase(QStringLiteral("IekPlantedRole"));
    EXPECT_EQ(CheckRoles(roles, cast, objects).Stale, QStringList{QStringLiteral("IekPlantedRole")});
}
