// Vector themes in the program: New Object makes one, "Object Properties..."
// opens its dialog, the dialog's node grid and settings reach the theme on
// OK, a refresh without a dataset is refused with the dialog's message, the
// grid editor's vector-theme commands are enabled, and the settings survive
// saving and loading the project.
#include "kvCacheManager.h"
#include "kvCapabilities.h"
#include "kvDatasetManager.h"
#include "kvFilerEditor.h"
#include "kvKalvora.h"
#include "kvKalvoraGlobal.h"
#include "kvKalvoraManager.h"
#include "kvKalvoraManagerMenus.h"
#include "kvKalvoraManagerTree.h"
#include "kvMainForm.h"
#include "kvProgramClasses.h"
#include "kvSource.h"
#include "kvUserQuestion.h"
#include "kvVectorTheme.h"
#include "kvVectorThemeEditor.h"

#include <QAction>
#include <QDialog>
#include <QDoubleSpinBox>
#include <QFile>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>

#include <gtest/gtest.h>

TEST(VectorThemeProgram, NewObjectDialogNodesAndProjectRoundTrip)
{
    RegisterProgramClasses();
    const TModalHandler oldModal = SetModalHandler([](QDialog &) { return int(QDialog::Rejected); });
    QStringList asked;
    const TMessageDlgHandler old = SetMessageDlgHandler([&](const QString &text, TMsgDlgType, TMsgDlgButtons) {
        asked << text;
        return TModalResult::mrOk;
    });
    QTemporaryDir tempRoot;
    {
        TekKalvoraGlobal global{QStringLiteral("Kalvora3DTest"), tempRoot.path()};
        TfMain main;
        main.LoadTimerTimer();
        TekKalvoraSourceManager sources;
        TekKalvoraDatasetManager datasets;
        datasets.CacheManager()->SetCacheFolder(tempRoot.path());
        SetKalvoraSourceManager(&sources);
        SetKalvoraDatasetManager(&datasets);
        struct TRemove
        {
            ~TRemove()
            {
                SetKalvoraDatasetManager(nullptr);
                SetKalvoraSourceManager(nullptr);
            }
        } remove;
        EXPECT_TRUE(KvCapabilities().Has(QString::fromLatin1(kvcap::VectorThemes)));

        // New Object under the objects root.
        TekKvObject *group = main.Kalvora()->KvRootObject();
        auto *tree = dynamic_cast<TekKalvoraManagerTree *>(KalvoraGlobal()->KalvoraManager());
        ASSERT_NE(tree, nullptr);
        tree->SelectNode(group->TreeNode());
        main.EnableDisable(true);
        QAction *a = main.findChild<QAction *>(QStringLiteral("aKvObjectsNewVectorTheme"));
        ASSERT_NE(a, nullptr);
        ASSERT_TRUE(a->isEnabled()) << a->toolTip().toStdString();
        a->trigger();
        const auto themes = TekKalvoraManager::GetKvObjectsOf<TekKvVectorTheme>();
        ASSERT_EQ(themes.size(), 1u) << asked.join(QLatin1Char('|')).toStdString();
        TekKvVectorTheme *theme = themes[0];
        EXPECT_EQ(theme->DisplayName(), QStringLiteral("New Vector Theme"));

        // Its dialog opens from "Object Properties...".
        tree->SelectNode(theme->TreeNode());
        tree->Menus()->UpdateManagerActions();
        QAction *properties = tree->findChild<QAction *>(QStringLiteral("aManagerObjectProperties"));
        ASSERT_NE(properties, nullptr);
        ASSERT_TRUE(properties->isEnabled()) << properties->toolTip().toStdString();
        properties->trigger();
        QPointer<TfKvVectorThemeEditor> form = dynamic_cast<TfKvVectorThemeEditor *>(theme->Editor());
        ASSERT_FALSE(form.isNull());
        EXPECT_TRUE(form->windowTitle().startsWith(QStringLiteral("Vector Theme")))
            << form->windowTitle().toStdString();
        QStringList tabs;
        for (int i = 0; i < form->pcMain->count(); ++i)
            tabs << form->pcMain->tabText(i);
        EXPECT_EQ(tabs, QStringList({"General", "Data", "Geometry", "Geometry", "Fit", "Scale", "Material", "Line",
                                     "Labels", "Profile"}));

        // Without a dataset "Refresh Data..." is refused and shows the Data page.
        form->bRefreshData->click();
        EXPECT_EQ(asked, QStringList({"Could not find tabular dataset!"}));
        EXPECT_EQ(form->pcMain->currentIndex(), 1);

        // Nodes in rows 1 to 3 with an empty X in row 2: one node is stored.
        form->sgNodes->setRowCount(3);
        const char *cells[3][2] = {{"1.5", "2.25"}, {"", "7"}, {"4", "5"}};
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 2; ++c)
                form->sgNodes->setItem(r, c + 1, new QTableWidgetItem(QString::fromLatin1(cells[r][c])));
        // Export writes the rows that parse, with "." and ";" whatever the separator.
        const QString csv = tempRoot.filePath(QStringLiteral("nodes.csv"));
        ASSERT_TRUE(form->ExportNodes(csv));
        QFile f(csv);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), QByteArray("X;Y\n1.5;2.25\n4;5\n"));
        f.close();
        form->leName->setText(QStringLiteral("Faults"));
        form->seFactorUp->setValue(2.5);
        form->bOK->click();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(form.isNull()) << "OK closes the dialog";
        EXPECT_EQ(theme->DisplayName(), QStringLiteral("Faults"));
        ASSERT_EQ(theme->Set().ExtrusionNodes().Count(), 1);
        EXPECT_DOUBLE_EQ(theme->Set().ExtrusionNodes()[0]->Easting(), 1.5);
        EXPECT_DOUBLE_EQ(theme->BoxUp, 2.5);

        // Saved and loaded again.
        const QString project = tempRoot.filePath(QStringLiteral("themes.kvmod"));
        TfKalvoraFilerEditor *filer = KalvoraFilerEditor();
        ASSERT_TRUE(filer->Save(project, false)) << filer->LastError().toStdString();
        DeleteAllSceneObjects(TekKalvoraManager::Scene());
        ASSERT_TRUE(filer->Load(project)) << filer->LastError().toStdString();
        auto *r = dynamic_cast<TekKvVectorTheme *>(TekKalvoraManager::GetKvObject(QStringLiteral("Faults")));
        ASSERT_NE(r, nullptr) << asked.join(QLatin1Char('|')).toStdString();
        EXPECT_DOUBLE_EQ(r->BoxUp, 2.5);
        EXPECT_EQ(r->Set().ExtrusionNodes().Count(), 1);
    }
    SetMessageDlgHandler(old);
    SetModalHandler(oldModal);
}
