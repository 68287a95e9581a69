// 2D resistivity sections in the program: an object made with New Object
// opens its own property form from the object manager's properties command,
// and choosing the fixture's dataset there and pressing OK shows the sections
// the database holds in the scene extent (counted by the sqlite3 program).
#include "TDVFixture.h"

#include "kvAppDialogs.h"
#include "kvCacheManager.h"
#include "kvDatasetFrames.h"
#include "kvDatasetManager.h"
#include "kvDatasetTDV.h"
#include "kvKalvora.h"
#include "kvKalvoraGlobal.h"
#include "kvKalvoraManager.h"
#include "kvKalvoraManagerMenus.h"
#include "kvKalvoraManagerTree.h"
#include "kvKalvoraSettings.h"
#include "kvMainForm.h"
#include "kvProgramClasses.h"
#include "kvProgramManagers.h"
#include "kvProgramWindow.h"
#include "kvSourceADO.h"
#include "kvSqlConnection.h"
#include "kvTDVModels.h"
#include "kvTDVModelsEditor.h"
#include "kvUserQuestion.h"

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialog>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// One number the sqlite3 program prints for a query on the file.
long long Sqlite3Count(const QString &AFile, const QString &ASql)
{
    // Every failure comes back as -1: a program that does not start or end within 30 seconds, a
    // nonzero exit code, or output that is not one whole number. A count cannot be negative, so -1
    // stays distinct from an honest 0.
    QProcess p;
    p.start(QStringLiteral("sqlite3"), {AFile, ASql});
    if (!p.waitForFinished(30000) || p.exitCode() != 0)
        return -1;
    bool ok = false;
    const long long n = p.readAllStandardOutput().trimmed().toLongLong(&ok);
    return ok ? n : -1;
}

} // namespace

// The path of a user is followed step by step: create the object, close its editor, open the form
// by the properties action, pick the dataset, press OK. The expected counts come from a separate
// program reading the same file, so they do not depend on the code under test.
TEST(TDVProgram, NewObjectPropertiesOpensTheSectionsFormAndOKReadsTheDataset)
{
    if (QStandardPaths::findExecutable(QStringLiteral("sqlite3")).isEmpty())
        GTEST_SKIP() << "the sqlite3 program is not installed";
    kvtest::TProgramAnswers answers(TModalResult::mrOk);
    QStringList &asked = answers.Asked;
    QTemporaryDir tempRoot;
    const QString file = tempRoot.filePath(QStringLiteral("tdv.sqlite"));
    {
        // The inner block ends the loading connection before the program opens the same file
        // through its own source.
        TSqlConnection conn;
        conn.SetDatabaseName(file);
        conn.Open();
        QString err;
        ASSERT_TRUE(tdvfixture::Load(conn.Database(), tdvfixture::Engine::SQLite, &err)) << err.toStdString();
    }
    {
        kvtest::TProgramWindow program(tempRoot.path());
        TfMain &main = program.Main;
        // The extent has to be in place before OK starts the read. The counting queries below use
        // the same four bounds.
        ProjectSettings()->SceneExtent() =
            TqmExtent(tdvfixture::MinX, tdvfixture::MaxX, tdvfixture::MinY, tdvfixture::MaxY);
        // Declared after the program window, so it is destroyed before it.
        kvtest::TOwnManagers managers(tempRoot.path());
        TekKalvoraSourceManager &sources = managers.Sources;
        TekKalvoraDatasetManager &datasets = managers.Datasets;
        auto access = std::make_unique<TekKvSourceAccess>();
        access->SetSourceName(QStringLiteral("Gerda"));
        access->SetSourceSubType(TekKvSourceSubType::sstAccessGerda);
        access->SetSource(file);
        sources.Add(std::move(access));
        auto d = std::make_unique<TekKvDatasetTDV>();
        d->SetDatasetName(QStringLiteral("Sections"));
        d->SetSourceName(QStringLiteral("Gerda"));
        datasets.Add(std::move(d));

        TekKvObject *group = TekKalvoraManager::GetKvObject(QStringLiteral("Data"));
        ASSERT_NE(group, nullptr);
        auto *tree = dynamic_cast<TekKalvoraManagerTree *>(KalvoraGlobal()->KalvoraManager());
        ASSERT_NE(tree, nullptr);
        tree->SelectNode(group->TreeNode());
        QAction *create = main.findChild<QAction *>(QStringLiteral("aKvObjectsNewTDVModels"));
        ASSERT_NE(create, nullptr);
        // The enabled state is refreshed after the selection and asserted before the trigger,
        // because an explicitly disabled action ignores trigger() and the test would then fail
        // further down for no visible reason.
        main.EnableDisable(true);
        ASSERT_TRUE(create->isEnabled()) << create->toolTip().toStdString();
        create->trigger();
        const auto all = TekKalvoraManager::GetKvObjectsOf<TekKvTDVModels>();
        ASSERT_EQ(all.size(), 1u) << asked.join(QLatin1Char('|')).toStdString();
        TekKvTDVModels *o = all[0];
        // The cache folder is moved into the temporary directory before OK makes the object read.
        o->CacheManager()->SetCacheFolder(tempRoot.path());
        EXPECT_EQ(o->ModelCount(), 0);
        // An editor still open from the creation is closed, so that the form found below is the
        // one the properties action opened.
        o->CloseEditor();

        tree->SelectNode(o->TreeNode());
        tree->Menus()->UpdateManagerActions();
        QAction *properties = tree->findChild<QAction *>(QStringLiteral("aManagerObjectProperties"));
        ASSERT_NE(properties, nullptr);
        ASSERT_TRUE(properties->isEnabled()) << properties->toolTip().toStdString();
        properties->trigger();
        // The cast gives null for a form of another class. The QPointer turns null by itself when
        // the form is destroyed, which is how the closing is observed after OK.
        QPointer<TfKvTDVModelsEditor> form = dynamic_cast<TfKvTDVModelsEditor *>(o->Editor());
        ASSERT_FALSE(form.isNull()) << "the sections form, not the group form";
        EXPECT_EQ(form->KvTDVModels(), o);
        EXPECT_TRUE(form->frDataset->GetDatasetName().isEmpty());

        QComboBox *c = form->frDataset->cbDataset;
        c->setCurrentIndex(c->findText(QStringLiteral("Sections")));
        form->bOK->click();
        // Without a running event loop a deleteLater() stays pending, so the deferred deletes are
        // delivered by hand.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(form.isNull()) << "OK closes the form";
        EXPECT_EQ(o->Editor(), nullptr);
        EXPECT_EQ(o->DatasetName(), QStringLiteral("Sections"));

        // Used twice as a subquery. The first count takes the distinct models with a cell in the
        // extent, the second takes all cells of those models, also those lying outside: a section
        // that reaches into the extent is expected whole.
        const QString inExtent = QStringLiteral("SELECT MODEL FROM TDVCELL WHERE XUTM BETWEEN %1 AND %2 AND YUTM "
                                                "BETWEEN %3 AND %4")
                                     .arg(tdvfixture::MinX)
                                     .arg(tdvfixture::MaxX)
                                     .arg(tdvfixture::MinY)
                                     .arg(tdvfixture::MaxY);
        const long long sections =
            Sqlite3Count(file, QStringLiteral("SELECT COUNT(DISTINCT MODEL) FROM (%1);").arg(inExtent));
        const long long cells =
            Sqlite3Count(file, QStringLiteral("SELECT COUNT(*) FROM TDVCELL WHERE MODEL IN (%1);").arg(inExtent));
        // Stops at 0 and at the -1 of a failed query, so that the comparisons below cannot pass on
        // an empty result.
        ASSERT_GT(sections, 0);
        EXPECT_EQ(o->ModelCount(), sections) << asked.join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(o->CellCount(), cells);
        EXPECT_GT(o->Models(0)->TriangleCount(), 0) << "the sections are drawn";
    }
}
