// The property form of the 2D resistivity sections object: what it shows of
// the object and what Apply writes back (a table of fields), the enabling
// rules by geometry and source mode, "Close" leaving the object as it was,
// the dataset checks before "Refresh Data...", and a new object reading the
// dataset chosen in the form.
#include "TDVFixture.h"

#include "kvCacheManager.h"
#include "kvDatasetFrames.h"
#include "kvDatasetManager.h"
#include "kvDatasetTDV.h"
#include "kvKalvoraGlobal.h"
#include "kvKalvoraSettings.h"
#include "kvSourceADO.h"
#include "kvSqlConnection.h"
#include "kvTDVModels.h"
#include "kvTDVModelsEditor.h"

#include "TestAnswers.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDomDocument>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <tuple>

namespace {

// Gives each test a small project of its own: a SQLite file filled by the fixture loader, three
// sources and three datasets registered with the global managers, and a recorder for message
// texts. The tests bind a TekKvTDVModels object to the form, work the controls as a user would,
// and compare the object before and after. Two datasets read the same file through different
// source subtypes, and the third points to a file that does not exist, so one database serves both
// source modes and the offline case.
class TDVModelsForm : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The extent lives in the project settings, outside the fixture, so TearDown has to reset
        // it for the tests that follow.
        ProjectSettings()->SceneExtent() =
            TqmExtent(tdvfixture::MinX, tdvfixture::MaxX, tdvfixture::MinY, tdvfixture::MaxY);
        file = dir.filePath("tdv.sqlite");
        conn.SetDatabaseName(file);
        conn.Open();
        QString err;
        // A fatal failure here ends SetUp and skips the test body, but TearDown still runs.
        ASSERT_TRUE(tdvfixture::Load(conn.Database(), tdvfixture::Engine::SQLite, &err)) << err.toStdString();
        SetKalvoraSourceManager(&sources);
        // Gerda and Tables share one file and differ only in subtype. The folder "gone" is never
        // created, so the third source can be chosen but not read.
        for (const auto &[name, sub, path] :
             {std::tuple{"Gerda", TekKvSourceSubType::sstAccessGerda, file},
              std::tuple{"Tables", TekKvSourceSubType::sstAccess, file},
              std::tuple{"Gone", TekKvSourceSubType::sstAccessGerda, dir.filePath("gone/tdv.sqlite")}}) {
            auto access = std::make_unique<TekKvSourceAccess>();
            access->SetSourceName(name);
            access->SetSourceSubType(sub);
            access->SetSource(path);
            sources.Add(std::move(access));
        }
        for (const auto &[name, source] : {std::pair{"Sections", "Gerda"}, std::pair{"Table sections", "Tables"},
                                           std::pair{"Gone sections", "Gone"}}) {
            auto d = std::make_unique<TekKvDatasetTDV>();
            d->SetDatasetName(name);
            d->SetSourceName(source);
            // Only the table source is given a table name and column names; the other two datasets
            // keep the field info they were constructed with.
            if (QLatin1String(source) == QLatin1String("Tables")) {
                auto &M = *d->DatasetTDVFieldInfo();
                M.FieldNameTable = "tdvtab";
                M.FieldNameID = "mid";
                M.FieldNameDistance = "dist";
                M.FieldNameX = "x";
                M.FieldNameY = "y";
                M.FieldNameZ = "z";
                M.FieldNameValue = "rho";
                M.FieldNameDepth = "depth";
            }
            datasets.Add(std::move(d));
        }
        SetKalvoraDatasetManager(&datasets);
    }
    void TearDown() override
    {
        // The managers are members and die after TearDown, so the global pointers are cleared
        // first; otherwise they would dangle until the next SetUp.
        SetKalvoraDatasetManager(nullptr);
        SetKalvoraSourceManager(nullptr);
        ResetProjectSettings();
    }
    // Loads a dataset straight through the object, without the form. The assertion leaves only
    // this helper, so a failed read shows up again in the caller's count checks.
    void Read(TekKvTDVModels &o, const QString &ADataset = "Sections")
    {
        o.SetDatasetName(ADataset);
        o.CacheManager()->SetCacheFolder(dir.path());
        o.UpdateOnline();
        ASSERT_TRUE(o.RefreshData()) << answers.Texts.join('\n').toStdString();
    }
    // Turns the saved state into one string, so a single comparison covers every setting that
    // SaveXML writes.
    static QString Xml(TekKvTDVModels &o)
    {
        QDomDocument doc;
        QDomElement node = doc.createElement("Object");
        doc.appendChild(node);
        o.SaveXML(doc, node);
        return doc.toString();
    }
    static void Choose(TfKvTDVModelsEditor &AForm, const QString &ADataset)
    {
        // findText gives -1 for an unknown name, which clears the selection; the assertion below
        // then reports the mismatch. Like any fatal assertion in a helper, it does not stop the
        // calling test.
        QComboBox *c = AForm.frDataset->cbDataset;
        c->setCurrentIndex(c->findText(ADataset));
        ASSERT_EQ(AForm.frDataset->GetDatasetName(), ADataset);
    }

    // Declared first and so destroyed last: the global object below takes its path, and the open
    // connection uses a file inside it. The folder is deleted with this member.
    QTemporaryDir dir;
    TekKalvoraGlobal global{QStringLiteral("Kalvora3DTest"), dir.path()};
    QString file;
    TSqlConnection conn;
    TekKalvoraSourceManager sources;
    TekKalvoraDatasetManager datasets;
    // Answers message boxes with OK, so no test waits for a user, and keeps their wording in
    // Texts.
    kvtest::TAnswers answers{TModalResult::mrOk};
};

// One setting: its value in the object before, how the form must show it,
// the control's new value, and what Apply must have written.
struct FieldCase
{
    const char *name;
    // Runs after the data are read and before the form is bound, so it overrides what reading left
    // in the object.
    std::function<void(TekKvTDVModels &)> before;
    std::function<bool(TfKvTDVModelsEditor &)> shown;
    // May do nothing: the row then tests what Apply writes from an untouched form, as when
    // geometry tgmCells comes back as tgmMeshTriangles.
    std::function<void(TfKvTDVModelsEditor &)> edit;
    std::function<bool(TekKvTDVModels &)> written;
};

TEST_F(TDVModelsForm, PagesShowTheObjectAndApplyWritesEveryField)
{
    using M = TekKvTDVModels;
    using F = TfKvTDVModelsEditor;
    // Some rows expect a bounded value rather than the one entered: a cell width of 0 is written
    // as 0.01, and a fill of 400 percent as 150.
    const FieldCase cases[] = {
        {"name", [](M &m) { m.SetDisplayName("Line 7"); }, [](F &f) { return f.eName->text() == "Line 7"; },
         [](F &f) { f.eName->setText("Line 8"); }, [](M &m) { return m.DisplayName() == "Line 8"; }},
        {"visible", [](M &m) { m.SetVisible(true); }, [](F &f) { return f.cbVisible->isChecked(); },
         [](F &f) { f.cbVisible->setChecked(false); }, [](M &m) { return !m.Visible(); }},
        {"visible distance", [](M &m) { m.MaxDist = 2500; }, [](F &f) { return f.seMaxDist->value() == 2500; },
         [](F &f) { f.seMaxDist->setValue(750.5); }, [](M &m) { return m.MaxDist == 750.5; }},
        {"fit active", [](M &m) { m.FitToSurface = false; }, [](F &f) { return !f.cbFitActive->isChecked(); },
         [](F &f) { f.cbFitActive->setChecked(true); }, [](M &m) { return m.FitToSurface; }},
        {"fit surface not in the scene", [](M &m) { m.FitToSurfaceName = "Terrain"; },
         [](F &f) { return f.cbFitSurface->currentIndex() == -1; }, [](F &) {},
         [](M &m) { return m.FitToSurfaceName.isEmpty(); }},
        {"dataset", [](M &m) { m.SetDatasetName("Sections"); },
         [](F &f) { return f.frDataset->GetDatasetName() == "Sections"; }, [](F &f) { Choose(f, "Table sections"); },
         [](M &m) { return m.DatasetName() == "Table sections"; }},
        {"smooth geometry", [](M &m) { m.Geometry = TekKvTDVGeometry::tgmMeshCells; },
         [](F &f) { return f.rbMeshCells->isChecked() && !f.rbMeshTriangles->isChecked(); },
         [](F &f) { f.rbMeshTriangles->click(); },
         [](M &m) { return m.Geometry == TekKvTDVGeometry::tgmMeshTriangles; }},
        {"cell geometry", [](M &m) { m.Geometry = TekKvTDVGeometry::tgmMeshTriangles; },
         [](F &f) { return f.rbMeshTriangles->isChecked(); }, [](F &f) { f.rbMeshCells->click(); },
         [](M &m) { return m.Geometry == TekKvTDVGeometry::tgmMeshCells; }},
        {"geometry stored as 0", [](M &m) { m.Geometry = TekKvTDVGeometry::tgmCells; },
         [](F &f) { return f.rbMeshTriangles->isChecked(); }, [](F &) {},
         [](M &m) { return m.Geometry == TekKvTDVGeometry::tgmMeshTriangles; }},
        {"smooth factor", [](M &m) { m.SmoothFactor = 3; }, [](F &f) { return f.seSmoothFactor->value() == 3; },
         [](F &f) { f.seSmoothFactor->setValue(7.5); }, [](M &m) { return m.SmoothFactor == 7.5; }},
        {"cell width", [](M &m) { m.FixedCellWidth = 12; }, [](F &f) { return f.seCellWidth->value() == 12; },
         [](F &f) { f.seCellWidth->setValue(0); }, [](M &m) { return m.FixedCellWidth == 0.01; }},
        {"cell height", [](M &m) { m.FixedCellHeigth = 4; }, [](F &f) { return f.seCellHeigth->value() == 4; },
         [](F &f) { f.seCellHeigth->setValue(2.25); }, [](M &m) { return m.FixedCellHeigth == 2.25; }},
        {"material opacity",
         [](M &m) {
             // The opacity box is enabled for a transparent material only; the opaque row further
             // down checks the opposite.
             m.Material().SetBlendingMode(TBlendingMode::bmTransparency);
             // 0.5 is exact in both float and double, so the form's value can be compared with ==.
             // The 0.3 written back is not, hence the comparison with 0.3f.
             m.Material().FrontProperties().SetDiffuseAlpha(0.5f);
         },
         [](F &f) { return f.seOpacity->isEnabled() && f.seOpacity->value() == 0.5; },
         [](F &f) { f.seOpacity->setValue(0.3); },
         [](M &m) { return m.Material().FrontProperties().DiffuseAlpha() == 0.3f; }},
        {"opaque material", [](M &m) { m.Material().SetBlendingMode(TBlendingMode::bmOpaque); },
         [](F &f) { return !f.seOpacity->isEnabled(); }, [](F &) {}, [](M &) { return true; }},
        {"percent fill", [](M &m) { m.ProPercentFill = 80; }, [](F &f) { return f.seProPercentFill->value() == 80; },
         [](F &f) { f.seProPercentFill->setValue(400); }, [](M &m) { return m.ProPercentFill == 150; }},
        {"profile opacity", [](M &m) { m.ProOpacity = 0.7; }, [](F &f) { return f.seProOpacity->value() == 0.7; },
         [](F &f) { f.seProOpacity->setValue(0.2); }, [](M &m) { return m.ProOpacity == 0.2; }},
    };
    for (const FieldCase &c : cases) {
        SCOPED_TRACE(c.name);
        // A new object and form for each row keep one row's edits out of the next. The object is
        // declared before the form, so it outlives the form that points to it.
        TekKvTDVModels m;
        Read(m);
        c.before(m);
        TfKvTDVModelsEditor form;
        form.SetKvTDVModels(&m);
        EXPECT_EQ(form.pcMain->currentWidget(), form.tsGeneral);
        EXPECT_TRUE(c.shown(form));
        c.edit(form);
        form.bApply->click();
        EXPECT_TRUE(c.written(m));
        // Apply alone never reads the data again.
        EXPECT_EQ(m.ModelCount(), 2);
        // Two models with ten cells are what Read loaded. The counts must hold even in the dataset
        // row, where Apply switches to another dataset name.
        EXPECT_EQ(m.CellCount(), 10);
    }
}

struct EnableCase
{
    const char *dataset;
    bool smooth;
    // Expected enabled states. Cell size needs a table source and cell geometry together, the
    // smooth factor needs smooth geometry, and the profile controls need cell geometry.
    bool cellSize, smoothFactor, profile;
};

TEST_F(TDVModelsForm, ControlsAreEnabledByGeometryAndSourceMode)
{
    const EnableCase cases[] = {
        {"Sections", false, false, false, true},
        {"Sections", true, false, true, false},
        {"Table sections", false, true, false, true},
        {"Table sections", true, false, true, false},
        {"", false, false, false, true},
    };
    for (const EnableCase &c : cases) {
        SCOPED_TRACE(std::string(c.dataset) + (c.smooth ? " smooth" : " cells"));
        TekKvTDVModels m;
        // No data are read here: the rules must follow from the dataset name and the geometry
        // alone.
        m.SetDatasetName(c.dataset);
        // Every row starts from cells, so a smooth row gets there by the click below and tests
        // that the controls are updated while the form is open, not just when it is filled.
        m.Geometry = TekKvTDVGeometry::tgmMeshCells;
        TfKvTDVModelsEditor form;
        form.SetKvTDVModels(&m);
        if (c.smooth)
            form.rbMeshTriangles->click();
        EXPECT_EQ(form.seCellWidth->isEnabled(), c.cellSize);
        EXPECT_EQ(form.seCellHeigth->isEnabled(), c.cellSize);
        EXPECT_EQ(form.seSmoothFactor->isEnabled(), c.smoothFactor);
        EXPECT_EQ(form.seProPercentFill->isEnabled(), c.profile);
        EXPECT_EQ(form.seProOpacity->isEnabled(), c.profile);
    }
}

TEST_F(TDVModelsForm, CloseLeavesTheObjectAsItWas)
{
    TekKvTDVModels m;
    Read(m);
    // Taken before the form is bound, so a change made by merely opening it would be caught too.
    const QString before = Xml(m);
    // On the heap because closing makes the form delete itself; a form on the stack would be
    // destroyed twice.
    auto *form = new TfKvTDVModelsEditor;
    QPointer<TfKvTDVModelsEditor> alive(form);
    form->SetKvTDVModels(&m);
    form->eName->setText("Other");
    // Inverted rather than set to a fixed value, so it is a real change whatever the object held.
    form->cbVisible->setChecked(!form->cbVisible->isChecked());
    form->seMaxDist->setValue(1);
    form->cbFitActive->setChecked(true);
    Choose(*form, "Table sections");
    form->rbMeshTriangles->click();
    form->seSmoothFactor->setValue(1);
    form->seProPercentFill->setValue(10);
    form->seProOpacity->setValue(0.1);
    form->bClose->click();
    // No event loop runs in the test, so the deferred deletion must be delivered by hand; without
    // this call the pointer below would still be set.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(alive.isNull()) << "the form frees itself";
    EXPECT_EQ(Xml(m), before);
    // The loaded models and cells are counted separately, so the check does not depend on whether
    // the XML includes them.
    EXPECT_EQ(m.ModelCount(), 2);
    EXPECT_EQ(m.CellCount(), 10);
}

TEST_F(TDVModelsForm, ApplyKeepsTheCellsOfAnotherDatasetUntilRefresh)
{
    TekKvTDVModels m;
    Read(m);
    TfKvTDVModelsEditor form;
    form.SetKvTDVModels(&m);
    Choose(form, "Table sections");
    form.bApply->click();
    EXPECT_EQ(m.DatasetName(), "Table sections");
    ASSERT_EQ(m.ModelCount(), 2);
    // The first model's ID tells which dataset the cells came from: "1" for Sections, "A" for
    // Table sections. After Apply the name is already the new one while the cells are still the
    // old ones.
    EXPECT_EQ(m.Models(0)->IDStr, "1");
    form.bRefreshData->click();
    ASSERT_GT(m.ModelCount(), 0) << answers.Texts.join('|').toStdString();
    EXPECT_EQ(m.Models(0)->IDStr, "A");
}

struct RefreshCase
{
    const char *name;
    const char *dataset;
    // The dataset is taken out of the manager after it was chosen, so the form still holds a
    // choice the project no longer has.
    bool removeDataset;
    QString message; // empty: the data are read
};

TEST_F(TDVModelsForm, RefreshDataChecksTheDatasetFirst)
{
    const RefreshCase cases[] = {
        {"no dataset", "", false, "Select TDV dataset!"},
        {"dataset gone from the project", "Table sections", true, "Could not find TDV dataset!"},
        {"source offline", "Gone sections", false, "Selected TDV dataset is not available!"},
        {"a good dataset", "Sections", false, ""},
    };
    for (const RefreshCase &c : cases) {
        SCOPED_TRACE(c.name);
        TekKvTDVModels m;
        m.CacheManager()->SetCacheFolder(dir.path());
        TfKvTDVModelsEditor form;
        form.SetKvTDVModels(&m);
        // An empty name skips the choice and leaves the form of a new object with nothing
        // selected.
        if (*c.dataset)
            Choose(form, c.dataset);
        // Takes ownership of the extracted dataset, keeping it alive while the form may still
        // refer to it and allowing it to be put back.
        std::unique_ptr<TekKvDataset> removed;
        if (c.removeDataset)
            removed = datasets.Extract(datasets.GetItem(datasets.IndexOf(form.frDataset->Dataset())));
        // Drops earlier texts, so the first one checked below comes from this click.
        answers.Texts.clear();
        form.bRefreshData->click();
        if (c.message.isEmpty()) {
            EXPECT_EQ(m.ModelCount(), 2) << answers.Texts.join('|').toStdString();
            EXPECT_EQ(m.DatasetName(), c.dataset);
        } else {
            // Fatal, because first() on an empty list is not allowed.
            ASSERT_FALSE(answers.Texts.isEmpty());
            EXPECT_EQ(answers.Texts.first(), c.message);
            EXPECT_EQ(m.ModelCount(), 0);
            EXPECT_TRUE(m.DatasetName().isEmpty()) << "nothing written";
            // A refused refresh leaves the user on the data page, where the dataset is chosen.
            EXPECT_EQ(form.pcMain->currentWidget(), form.tsData);
        }
        // Put back so that the next row starts with all three datasets.
        if (removed)
            datasets.Add(std::move(removed));
    }
}

} // namespace
