// Every analysis theme started from the main window's menus names on its
// first page (or at the top of its dialog) what it needs from the project,
// offers the project's objects that fit, the tree's selection first, and is
// refused with that sentence when nothing fits.
#include "AppFixture.h"

#include "../Kalvora3DObjects/points/XYZPointsTestSupport.h"
#include "ekThemeNeeds.h"
#include "kvClassRegistry.h"
#include "kvCylinders.h"
#include "kvDatasetsInProgram.h"
#include "kvFreeformLayer.h"
#include "kvGrid3D.h"
#include "kvKalvora.h"
#include "kvKalvoraManager.h"
#include "kvKalvoraManagerTree.h"
#include "kvMainForm.h"
#include "kvODVModels.h"
#include "kvProgramManagers.h"
#include "kvSourcesInProgram.h"
#include "kvSurface.h"
#include "kvWells.h"
#include "kvWizardControl.h"
#include "kvXYZPoints.h"
#include "qmGrid.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTimer>

#include <functional>

namespace {

using NeedManagers = kvtest::TProgramManagers;

// What the user met when a theme command ran: the modal window (if any) with
// its need sentence, the offered objects and what Next did.
struct NeedSeen
{
    QString Dialog;
    QString Sentence;
    QStringList Offered;
    bool NextWent = false;
};

} // namespace

class ThemeNeeds : public AppFixture
{
public:
    void SetUp() override
    {
        AppFixture::SetUp();
        main = std::make_unique<TfMain>();
        finishStart(*main);
        main->NewProject(false);
        pump();
        answer = TModalResult::mrOk;
    }
    void TearDown() override
    {
        main.reset();
        AppFixture::TearDown();
    }

    TekKvObject *Root() { return TekKalvoraManager::Scene()->KvRootObject(); }
    template <class T> T *Add(const char *AClass, const QString &AName, TekKvObject *AParent = nullptr)
    {
        TekKvObject *parent = AParent ? AParent : Root();
        auto *o = dynamic_cast<T *>(CreateKvObjectByClassName(QString::fromLatin1(AClass), parent));
        EXPECT_NE(o, nullptr) << AClass;
        if (!o)
            return nullptr;
        parent->AddChild(o);
        o->SetDisplayName(AName);
        o->UpdateOnline();
        return o;
    }
    TekKvWells *AddWells(const QString &AName)
    {
        auto *w = Add<TekKvWells>("TekKvWells", AName);
        auto st = w->CreateStack();
        st->SetIDStr(QStringLiteral("W1"));
        st->SetEasting(10);
        st->SetNorthing(10);
        TekKvCylinderStack *stack = w->AddStack(std::move(st));
        auto *info = static_cast<TekKvCylinderLayerWellInfo *>(stack->CylinderLayerInfos()->Add(stack));
        info->Top = 0;
        info->Bottom = 5;
        info->SetCode(QStringLiteral("SAND"));
        return w;
    }
    // Three models of two layers each.
    TekKvODVModels *AddModels(const QString &AName)
    {
        auto *m = Add<TekKvODVModels>("TekKvODVModels", AName);
        for (int k = 0; k < 3; ++k) {
            auto st = m->CreateStack();
            st->SetIDStr(QStringLiteral("M%1").arg(k));
            st->SetEasting(10.0 * k);
            TekKvCylinderStack *stack = m->AddStack(std::move(st));
            for (int l = 0; l < 2; ++l) {
                auto *info = static_cast<TekKvCylinderLayerODVInfo *>(stack->CylinderLayerInfos()->Add(stack));
                info->Top = 5.0f * float(l);
                info->Bottom = 5.0f * float(l + 1);
                info->Rho = 20.0f + 30.0f * float(l + k);
            }
        }
        return m;
    }
    TekKvSurface *AddSurface(const QString &AName, TekKvObject *AParent = nullptr)
    {
        TGrid g(TGridValueType::gvtDouble);
        g.InitGrid(0, 0, 100, 100, 11, 11);
        g.Fill(5);
        const QString file = tmp.filePath(AName + QStringLiteral(".grd"));
        g.SaveSurferBinary7(file);
        QString error;
        TekKvSurface *s = CreateSurfaceFromGridFile(file, AName, AParent, &error);
        EXPECT_NE(s, nullptr) << error.toStdString();
        return s;
    }
    TekKvGrid3D *AddGrid3D(const QString &AName)
    {
        TGrid g(TGridValueType::gvtSingle);
        g.InitGrid(0, 0, -10, 30, 20, 2.5, 4, 3, 4, TGridValueType::gvtSingle);
        for (int k = 0; k < 4; ++k)
            for (int j = 0; j < 3; ++j)
                for (int i = 0; i < 4; ++i)
                    g.SetValue(i, j, k, 10.0 * (i + j + k));
        g.UpdateValueProperties();
        const QString file = tmp.filePath(AName + QStringLiteral(".grd3"));
        g.SaveGRD3Binary(file);
        QString error;
        TekKvGrid3D *o = CreateGrid3DFromGridFile(file, AName, nullptr, &error);
        EXPECT_NE(o, nullptr) << error.toStdString();
        return o;
    }

    // Runs the command AName of menu AMenu and notes what its modal window showed.
    NeedSeen Run(const char *AMenu, const char *AName, const char *AOwnList)
    {
        pump();
        QAction *command = nullptr;
        for (QAction *m : main->menuBar()->actions())
            if (m->menu() && m->text() == QLatin1String(AMenu))
                for (QAction *a : m->menu()->actions())
                    if (a->objectName() == QLatin1String(AName))
                        command = a;
        EXPECT_TRUE(command && command->isEnabled()) << AName;
        NeedSeen seen;
        if (!command)
            return seen;
        QTimer watch;
        watch.setInterval(20);
        QObject::connect(&watch, &QTimer::timeout, [&] {
            auto *d = qobject_cast<QDialog *>(QApplication::activeModalWidget());
            if (!d || !seen.Dialog.isEmpty())
                return;
            seen.Dialog = QString::fromLatin1(d->metaObject()->className());
            if (auto *label = d->findChild<QLabel *>(QStringLiteral("lNeed")))
                seen.Sentence = label->text();
            if (auto *panel = d->findChild<TThemeNeedPanel *>()) {
                for (int i = 0; i < panel->cbThemeInput->count(); ++i)
                    seen.Offered << panel->cbThemeInput->itemText(i);
                TekWizardControl *wizard = d->findChild<TekWizardControl *>();
                seen.NextWent = wizard && wizard->GoNext() && wizard->ActivePage() != 0;
                if (wizard)
                    wizard->CancelButton()->click();
            } else if (auto *own = d->findChild<QComboBox *>(QString::fromLatin1(AOwnList))) {
                // A dialog of one page: its own list offers the objects, the chosen one first.
                seen.Offered << own->currentText();
                for (int i = 0; i < own->count(); ++i)
                    if (own->itemText(i) != own->currentText())
                        seen.Offered << own->itemText(i);
                seen.NextWent = true;
            }
            d->reject();
        });
        watch.start();
        command->trigger();
        pump();
        watch.stop();
        return seen;
    }

    std::unique_ptr<TfMain> main;
};

namespace {

struct NeedCase
{
    const char *Menu, *Command;
    TThemeNeed Need;
    const char *OwnList;                       // the list of a one-page dialog, else nullptr
    std::function<QString(ThemeNeeds &)> Fill; // adds what fits; the name offered
    // For a theme of two kinds of objects: adds one kind only, still refused.
    std::function<void(ThemeNeeds &)> Partial = nullptr;
};

} // namespace

class ThemeNeedsTable : public ThemeNeeds
{
public:
    // The fixture's builders for the table's entries.
    static TekKvWells *Wells(ThemeNeeds &F, const QString &N) { return F.AddWells(N); }
    static TekKvODVModels *Models(ThemeNeeds &F, const QString &N) { return F.AddModels(N); }
    static TekKvSurface *Surface(ThemeNeeds &F, const QString &N, TekKvObject *P = nullptr)
    {
        return F.AddSurface(N, P);
    }
    static TekKvGrid3D *Grid3D(ThemeNeeds &F, const QString &N) { return F.AddGrid3D(N); }
    static TekKvObject *RootOf(ThemeNeeds &F) { return F.Root(); }
    template <class T> static T *Object(ThemeNeeds &F, const char *AClass, const QString &N, TekKvObject *P = nullptr)
    {
        return F.Add<T>(AClass, N, P);
    }
    static std::vector<NeedCase> Cases()
    {
        return {
            {"Themes", "aThemeLocateLayer", TThemeNeed::LocateLayer, nullptr,
             [](ThemeNeeds &F) { return Models(F, QStringLiteral("AEM"))->DisplayName(); }},
            {"Themes", "aCluster", TThemeNeed::Cluster, "cbModels",
             [](ThemeNeeds &F) { return Models(F, QStringLiteral("AEM"))->DisplayName(); }},
            {"Hydro", "aFileExportFeflow", TThemeNeed::Feflow, nullptr,
             [](ThemeNeeds &F) {
                 auto *group = Object<TekKvObject>(F, "TekKvObject", QStringLiteral("Layer model"));
                 Surface(F, QStringLiteral("Top"), group);
                 return group->DisplayName();
             }},
            {"Hydro", "aAquifer", TThemeNeed::Aquifer, nullptr,
             [](ThemeNeeds &F) { return Surface(F, QStringLiteral("Clay top"))->DisplayName(); }},
            {"Hydro", "aDDTheis", TThemeNeed::Drawdown, "cbCyl",
             [](ThemeNeeds &F) {
                 Surface(F, QStringLiteral("Water table"));
                 return QStringLiteral("P1");
             },
             [](ThemeNeeds &F) { Object<TekKvCylinderZ>(F, "TekKvCylinderZ", QStringLiteral("P1")); }},
            {"Hydro", "aScreen", TThemeNeed::Screens, nullptr,
             [](ThemeNeeds &F) {
                 Surface(F, QStringLiteral("Terrain"));
                 auto *layer = new TekKvFreeformLayer(RootOf(F));
                 RootOf(F)->AddChild(layer);
                 layer->SetDisplayName(QStringLiteral("Sand"));
                 layer->SetTopSurfaceName(QStringLiteral("Terrain"));
                 layer->UpdateOnline();
                 return QStringLiteral("Boreholes");
             },
             [](ThemeNeeds &F) { Wells(F, QStringLiteral("Boreholes")); }},
            {"Hydro", "aClayThick", TThemeNeed::CumulativeThickness, nullptr,
             [](ThemeNeeds &F) {
                 auto *trace = Object<TekKvXYZPoints>(F, "TekKvXYZPoints", QStringLiteral("Trace"));
                 xyztest::SetPoints(*trace, {{10, 20, 5}, {15, 26, 3}});
                 return trace->DisplayName();
             }},
            {"QC and Statistics", "aHisto", TThemeNeed::Histogram, nullptr,
             [](ThemeNeeds &F) { return Grid3D(F, QStringLiteral("Resistivity"))->DisplayName(); }},
            {"QC and Statistics", "aThickQC", TThemeNeed::ThicknessQC, nullptr,
             [](ThemeNeeds &F) { return Grid3D(F, QStringLiteral("Resistivity"))->DisplayName(); }},
            {"QC and Statistics", "aLayerModelQC", TThemeNeed::LayerModelQC, nullptr,
             [](ThemeNeeds &F) { return Wells(F, QStringLiteral("Boreholes"))->DisplayName(); }},
        };
    }
};

TEST_F(ThemeNeedsTable, EachThemeIsRefusedWithItsNeedOnAnEmptyProjectAndOffersTheFittingObject)
{
    const NeedManagers managers;
    for (const NeedCase &c : Cases()) {
        SCOPED_TRACE(c.Command);
        main->NewProject(false);
        pump();
        const QString sentence = ThemeNeedSentence(c.Need);
        ASSERT_FALSE(sentence.isEmpty());

        // Nothing fits: refused with the sentence, nothing else happens.
        asked.clear();
        const NeedSeen empty = Run(c.Menu, c.Command, c.OwnList ? c.OwnList : "");
        EXPECT_EQ(asked.value(asked.size() - 1), sentence) << asked.join('|').toStdString();
        EXPECT_FALSE(empty.NextWent);
        if (c.OwnList) {
            // A dialog of one page does not open at all.
            EXPECT_TRUE(empty.Dialog.isEmpty()) << empty.Dialog.toStdString();
        } else {
            EXPECT_EQ(empty.Sentence, sentence);
            EXPECT_TRUE(empty.Offered.isEmpty()) << empty.Offered.join('|').toStdString();
        }

        if (c.Partial) {
            c.Partial(*this);
            main->KalvoraManager()->RefreshTree();
            asked.clear();
            const NeedSeen partial = Run(c.Menu, c.Command, c.OwnList ? c.OwnList : "");
            EXPECT_EQ(asked.value(asked.size() - 1), sentence) << asked.join('|').toStdString();
            EXPECT_FALSE(partial.NextWent);
        }

        // A fitting real object: offered first, and the theme goes on.
        const QString fitting = c.Fill(*this);
        main->KalvoraManager()->RefreshTree();
        asked.clear();
        const NeedSeen full = Run(c.Menu, c.Command, c.OwnList ? c.OwnList : "");
        EXPECT_EQ(full.Sentence, sentence);
        EXPECT_EQ(full.Offered.value(0), fitting) << full.Offered.join('|').toStdString();
        EXPECT_TRUE(full.NextWent) << asked.join('|').toStdString();
        EXPECT_FALSE(asked.contains(sentence));
    }
}

TEST_F(ThemeNeedsTable, TheTreeSelectionIsOfferedFirst)
{
    const NeedManagers managers;
    const struct
    {
        const char *Menu, *Command, *OwnList;
        std::function<TekKvObject *(ThemeNeeds &, const QString &)> Add;
    } cases[] = {
        {"QC and Statistics", "aHisto", nullptr,
         [](ThemeNeeds &F, const QString &N) -> TekKvObject * { return Grid3D(F, N); }},
        {"Hydro", "aDDTheis", "cbCyl",
         [](ThemeNeeds &F, const QString &N) -> TekKvObject * {
             return Object<TekKvCylinderZ>(F, "TekKvCylinderZ", N);
         }},
        {"Themes", "aCluster", "cbModels",
         [](ThemeNeeds &F, const QString &N) -> TekKvObject * { return Models(F, N); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Command);
        main->NewProject(false);
        pump();
        AddSurface(QStringLiteral("Water table"));
        c.Add(*this, QStringLiteral("First"));
        TekKvObject *second = c.Add(*this, QStringLiteral("Second"));
        c.Add(*this, QStringLiteral("Third"));
        TekKalvoraManagerTree *tree = main->KalvoraManager();
        tree->RefreshTree();
        tree->SelectNode(tree->NodeOfObject(second), false);
        const NeedSeen seen = Run(c.Menu, c.Command, c.OwnList ? c.OwnList : "");
        EXPECT_EQ(seen.Offered.value(0), QStringLiteral("Second")) << seen.Offered.join('|').toStdString();
        EXPECT_EQ(seen.Offered.size(), 3);
    }
}

TEST_F(ThemeNeeds, ThemesOfDatabaseFilesNameTheFilesTheyNeedOnOpening)
{
    const NeedManagers managers;
    const struct
    {
        const char *Menu, *Command;
        TThemeNeed Need;
    } cases[] = {
        {"QC and Statistics", "aIntpQC", TThemeNeed::InterpretationQC},
        {"DORMEK", "aInterpretDBsTool", TThemeNeed::InterpretationDatabases},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Command);
        asked.clear();
        const NeedSeen seen = Run(c.Menu, c.Command, "");
        EXPECT_FALSE(seen.Dialog.isEmpty());
        EXPECT_EQ(seen.Sentence, ThemeNeedSentence(c.Need));
        EXPECT_TRUE(seen.Sentence.contains(QStringLiteral("database file")));
        // Nothing of the project is asked for: no list, no refusal.
        EXPECT_TRUE(seen.Offered.isEmpty());
        EXPECT_FALSE(asked.contains(ThemeNeedSentence(c.Need)));
    }
}
