// Water chemistry points in the program: New Object makes them, "Object
// Properties..." opens their own form, the form's dataset, samples mode and
// "Refresh Data..." read the points from a water-chemistry dataset (SQLite
// tables behind an Access-type source), a missing dataset is refused with the
// form's message, and the settings survive saving and loading the project.
#include "kvCacheManager.h"
#include "kvChem5.h"
#include "kvChem5PropertyForm.h"
#include "kvDatasetChem5.h"
#include "kvDatasetFrames.h"
#include "kvDatasetManager.h"
#include "kvFilerEditor.h"
#include "kvKalvora.h"
#include "kvKalvoraGlobal.h"
#include "kvKalvoraManager.h"
#include "kvKalvoraManagerMenus.h"
#include "kvKalvoraManagerTree.h"
#include "kvMainForm.h"
#include "kvProgramClasses.h"
#include "kvProgramManagers.h"
#include "kvProgramWindow.h"
#include "kvSourceADO.h"
#include "kvSqlConnection.h"

#include <QAction>
#include <QComboBox>
#include <QDialog>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlError>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Builds the small chemistry database the test reads: two wells with one screen each, and one NO3
// analysis per sample. Statements run in order because WATERANALYSES is filled from the
// WATERSAMPLES rows inserted just before. Each value is SAMPLEID * 1.5, so samples 1, 2 and 3
// carry 1.5, 3.0 and 4.5, and a value read back tells which sample it came from. Both screens have
// SCREENID 1, so only the well id with it tells them apart. AError must not be null; it is written
// only when a statement fails.
bool MakeChem5ProgramTables(const QString &AFile, QString *AError)
{
    TSqlConnection conn;
    conn.SetDatabaseName(AFile);
    conn.Open();
    const QStringList sql = {
        "CREATE TABLE WELLS (WELLID VARCHAR(10), X REAL, Y REAL, Z REAL)",
        "CREATE TABLE SCREENS (SCREENID INTEGER, WELLID VARCHAR(10), TOP REAL, BOTTOM REAL)",
        "CREATE TABLE WATERSAMPLES (SAMPLEID INTEGER, SCREENID INTEGER, WELLID VARCHAR(10), DATE DATETIME)",
        "CREATE TABLE WATERANALYSES (WELLID VARCHAR(10), SCREENID INTEGER, SAMPLEID INTEGER, PARAMETER VARCHAR(10), "
        "METHOD VARCHAR(10), ID INTEGER, VALUE REAL, UNIT VARCHAR(10))",
        "CREATE TABLE PARAMETERCODE (PARAMETER VARCHAR(10), DESCRIPTION VARCHAR(40))",
        "INSERT INTO WELLS VALUES ('W1', 1000, 2000, 50), ('W2', 1100, 2100, 20)",
        "INSERT INTO SCREENS VALUES (1, 'W1', 10, 20), (1, 'W2', 2, 4)",
        "INSERT INTO WATERSAMPLES VALUES (1, 1, 'W1', '2001-06-01 00:00:00'), (2, 1, 'W1', '2010-06-01 00:00:00'), "
        "(3, 1, 'W2', '2004-01-01 00:00:00')",
        "INSERT INTO WATERANALYSES SELECT WELLID, SCREENID, SAMPLEID, 'NO3', 'M1', SAMPLEID * 10, SAMPLEID * 1.5, "
        "'mg/l' FROM WATERSAMPLES",
        "INSERT INTO PARAMETERCODE VALUES ('NO3', 'Nitrate')",
    };
    // Declared after the connection, so the query is destroyed before the connection it runs on.
    QSqlQuery q(conn.Database());
    for (const QString &s : sql)
        if (!q.exec(s)) {
            *AError = s + ": " + q.lastError().text();
            // Stops at the first failing statement, since later ones may need its table or rows;
            // the caller gets the statement's text with the driver's error.
            return false;
        }
    return true;
}

} // namespace

// Walks one point set through its life: created by the menu action, filled through its form,
// saved, deleted and loaded. The steps build on each other, so most preconditions are ASSERTs that
// end the test before a null pointer or a missing point is used.
TEST(Chem5Program, NewObjectFormRefreshAndProjectRoundTrip)
{
    kvtest::TProgramAnswers answers(TModalResult::mrNo);
    // A reference, not a copy: it shows messages as they arrive, and clearing it empties the
    // recorder's own list.
    QStringList &asked = answers.Asked;
    // Lives outside the inner block, so the directory with the database and project file is
    // removed only after the program and managers using it are destroyed.
    QTemporaryDir tempRoot;
    {
        kvtest::TProgramWindow program(tempRoot.path());
        TfMain &main = program.Main;
        kvtest::TOwnManagers managers(tempRoot.path());
        TekKalvoraSourceManager &sources = managers.Sources;
        TekKalvoraDatasetManager &datasets = managers.Datasets;
        RegisterDatasetClasses();
        // Both wells, at (1000, 2000) and (1100, 2100), and their screens' elevations lie inside
        // this extent.
        ProjectSettings()->SceneExtent() = TqmExtent(0, 5000, 0, 5000, -100, 100);
        const QString db = tempRoot.filePath(QStringLiteral("chem.sqlite"));
        QString err;
        ASSERT_TRUE(MakeChem5ProgramTables(db, &err)) << err.toStdString();
        auto access = std::make_unique<TekKvSourceAccess>();
        access->SetSourceName(QStringLiteral("Chem"));
        access->SetSourceSubType(TekKvSourceSubType::sstAccessChem5);
        access->SetSource(db);
        // The move leaves access empty; from here the source is referred to by its name "Chem",
        // which the dataset below must match.
        sources.Add(std::move(access));
        auto ds = std::make_unique<TekKvDatasetChem5>();
        ds->SetDatasetName(QStringLiteral("Nitrate"));
        ds->SetSourceName(QStringLiteral("Chem"));
        ds->Parameter = QStringLiteral("NO3");
        datasets.Add(std::move(ds));

        // New Object under the objects root.
        TekKvObject *group = main.Kalvora()->KvRootObject();
        auto *tree = dynamic_cast<TekKalvoraManagerTree *>(KalvoraGlobal()->KalvoraManager());
        ASSERT_NE(tree, nullptr);
        // The selection comes first, then EnableDisable, so that the action's enabled state
        // checked below reflects the selected group.
        tree->SelectNode(group->TreeNode());
        main.EnableDisable(true);
        QAction *a = main.findChild<QAction *>(QStringLiteral("aKvObjectsNewChem5"));
        ASSERT_NE(a, nullptr);
        ASSERT_TRUE(a->isEnabled()) << a->toolTip().toStdString();
        a->trigger();
        const auto sets = TekKalvoraManager::GetKvObjectsOf<TekKvChem5>();
        ASSERT_EQ(sets.size(), 1u) << asked.join(QLatin1Char('|')).toStdString();
        TekKvChem5 *set = sets[0];
        EXPECT_EQ(set->DisplayName(), QStringLiteral("New Chem5 Water Chemistry"));
        // The default is the newest sample, so choosing the oldest later is a real change that the
        // reloaded project has to show.
        EXPECT_EQ(set->MultiSamplesMode, TekMultiSamplesMode::msmNewest);

        // Its own form opens from "Object Properties...".
        tree->SelectNode(set->TreeNode());
        tree->Menus()->UpdateManagerActions();
        QAction *properties = tree->findChild<QAction *>(QStringLiteral("aManagerObjectProperties"));
        ASSERT_NE(properties, nullptr);
        ASSERT_TRUE(properties->isEnabled()) << properties->toolTip().toStdString();
        properties->trigger();
        // A QPointer turns null when the form is destroyed, which the check after OK relies on.
        QPointer<TfKvChem5Editor> form = dynamic_cast<TfKvChem5Editor *>(set->Editor());
        ASSERT_FALSE(form.isNull());
        EXPECT_TRUE(form->windowTitle().startsWith(QStringLiteral("Chem5 Water Chemistry")))
            << form->windowTitle().toStdString();
        EXPECT_EQ(form->tsProfile->objectName(), QStringLiteral("tsProfile"));
        // Its help page is that of the water chemistry points.
        EXPECT_EQ(form->property("HelpContext").toInt(), 10108);

        // Without a dataset "Refresh Data..." is refused and shows the Data page.
        asked.clear();
        // The list was emptied just before, so the comparison proves that this click gave exactly
        // one message.
        form->bRefresh->click();
        EXPECT_EQ(asked, QStringList({"Could not find Chem5 dataset!"}));
        EXPECT_EQ(form->pcMain->currentWidget(), form->tsData);

        // The dataset, the oldest samples and the value field, then a refresh.
        const int i = form->frDataset->cbDataset->findText(QStringLiteral("Nitrate"));
        ASSERT_GE(i, 0);
        form->frDataset->cbDataset->setCurrentIndex(i);
        EXPECT_GE(form->cboScaleFieldX->findText(QStringLiteral("VALUE")), 0) << "the dataset's numeric columns";
        // Button 2 stands for msmOldest, the mode expected after loading.
        form->rgMultiSamplesMode[2]->setChecked(true);
        form->cboScaleFieldX->setCurrentIndex(form->cboScaleFieldX->findText(QStringLiteral("VALUE")));
        form->bRefresh->click();
        // Three samples give two points: W1's two samples share a screen and only one of them is
        // taken.
        ASSERT_EQ(set->PointCount(), 2) << asked.join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(set->Chem5Point(0).SampleID, QStringLiteral("1")) << "the oldest sample of W1";
        // Sample 1 gives 1 * 1.5; the newest sample of W1 would give 3.0.
        EXPECT_FLOAT_EQ(set->Point(0).ValueScaleX, 1.5f);
        // W1's Z of 50 less the middle of its screen, (10 + 20) / 2 = 15, gives 35.
        EXPECT_DOUBLE_EQ(set->Point(0).OrigElevation, 35);
        form->leName->setText(QStringLiteral("Nitrate Points"));
        form->bOK->click();
        // Delivers pending deferred deletions at once; no event loop runs here that would do it
        // before the next check.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(form.isNull()) << "OK closes the form";
        EXPECT_EQ(set->DisplayName(), QStringLiteral("Nitrate Points"));

        // Saved and loaded again.
        const QString project = tempRoot.filePath(QStringLiteral("chem.kvmod"));
        TfKalvoraFilerEditor *filer = KalvoraFilerEditor();
        ASSERT_TRUE(filer->Save(project, false)) << filer->LastError().toStdString();
        // Empties the scene so that the object found after loading can only come from the file.
        // The pointer set must not be used from here on.
        DeleteAllSceneObjects(TekKalvoraManager::Scene());
        ASSERT_TRUE(filer->Load(project)) << filer->LastError().toStdString();
        auto *r = dynamic_cast<TekKvChem5 *>(TekKalvoraManager::GetKvObject(QStringLiteral("Nitrate Points")));
        ASSERT_NE(r, nullptr) << asked.join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(r->MultiSamplesMode, TekMultiSamplesMode::msmOldest);
        EXPECT_EQ(r->DatasetName(), QStringLiteral("Nitrate"));
        EXPECT_EQ(r->PointScaleFieldX, QStringLiteral("VALUE"));
        EXPECT_EQ(r->Parameter(), QStringLiteral("NO3"));
        ASSERT_EQ(r->PointCount(), 2) << "read from the cache file";
        // W2 has only sample 3, so its point is the same in either mode; it also shows that the
        // order of the points survived.
        EXPECT_EQ(r->Chem5Point(1).SampleID, QStringLiteral("3"));
    }
}
