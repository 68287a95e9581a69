// Vector themes in the program: New Object makes one, "Object Properties..."
// opens its dialog, the dialog's node grid and settings reach the theme on
// OK, a refresh without a dataset is refused with the dialog's message, the
// scale factors' captions follow the scale mode, the form's placement and
// node grid's column widths come back when it opens again, the
// grid editor's vector-theme commands are enabled, and the settings survive
// saving and loading the project.
#include "kvAppDialogs.h"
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
#include "kvProgramManagers.h"
#include "kvProgramWindow.h"
#include "kvSource.h"
#include "kvUserQuestion.h"
#include "kvVectorTheme.h"
#include "kvVectorThemeEditor.h"
#include "kvDatasetFrames.h"
#include "kvDatasetVectorTheme.h"

#include <QAction>
#include <QCoreApplication>
#include <QEvent>
#include <QDialog>
#include <QDoubleSpinBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QComboBox>
#include <QCheckBox>
#include <QGroupBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>

#include <gtest/gtest.h>

TEST(VectorThemeProgram, NewObjectDialogNodesAndProjectRoundTrip)
{
    kvtest::TProgramAnswers answers(TModalResult::mrOk);
    QStringList &asked = answers.Asked;
    QTemporaryDir tempRoot;
    {
        kvtest::TProgramWindow program(tempRoot.path());
        TfMain &main = program.Main;
        kvtest::TOwnManagers managers(tempRoot.path());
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
        EXPECT_EQ(form->cbLineAntialised->text(), QStringLiteral("Antialiased"));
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
        // The scale factors' captions follow the scale mode.
        for (const auto &[mode, caption] :
             {std::pair{form->rbScaleRelative, "Max Size:"}, std::pair{form->rbScaleAbsolute, "Factor:"}}) {
            mode->click();
            for (QLabel *l : {form->lScaleFactorX, form->lScaleFactorY, form->lScaleFactorZ})
                EXPECT_EQ(l->text(), QString::fromLatin1(caption));
        }
        // Where the user leaves the form and its node grid's column widths.
        form->move(130, 10);
        form->sgNodes->setColumnWidth(1, 123);
        form->sgNodes->setColumnWidth(2, 77);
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

        // The form opens where it was left, with the node grid's column widths.
        tree->SelectNode(r->TreeNode());
        tree->Menus()->UpdateManagerActions();
        ASSERT_TRUE(properties->isEnabled()) << properties->toolTip().toStdString();
        properties->trigger();
        QPointer<TfKvVectorThemeEditor> again = dynamic_cast<TfKvVectorThemeEditor *>(r->Editor());
        ASSERT_FALSE(again.isNull());
        EXPECT_EQ(again->pos(), QPoint(130, 10));
        EXPECT_EQ(again->sgNodes->columnWidth(1), 123);
        EXPECT_EQ(again->sgNodes->columnWidth(2), 77);
        r->CloseEditor();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// The dialog's geometry choices against the dataset's shapes, the fence's
// centre-point fit, and the node grid's CSV buttons.
TEST(VectorThemeProgram, DialogGeometryByDatasetShapesAndNodeFiles)
{
    kvtest::TProgramAnswers answers(TModalResult::mrOk);
    QStringList &asked = answers.Asked;
    QString answerFile;
    QStringList titles;
    const TFileNameHandler oldFiles = SetFileNameUi([&](TFileNameQuestion &AQuestion) {
        titles << AQuestion.Title;
        AQuestion.FileName = answerFile;
        return !answerFile.isEmpty();
    });
    QTemporaryDir tempRoot;
    {
        kvtest::TProgramWindow program(tempRoot.path());
        TfMain &main = program.Main;
        kvtest::TOwnManagers managers(tempRoot.path());
        TekKalvoraDatasetManager &datasets = managers.Datasets;
        for (const auto &[name, shape] :
             {std::pair{"Roads", TekKvShapeType::stPolyline}, std::pair{"Parcels", TekKvShapeType::stPolygon}}) {
            auto ds = std::make_unique<TekKvDatasetVectorTheme>();
            ds->SetDatasetName(QString::fromLatin1(name));
            ds->ShapeType = shape;
            datasets.Add(std::move(ds));
        }
        // New Object, then "Object Properties...".
        auto *tree = dynamic_cast<TekKalvoraManagerTree *>(KalvoraGlobal()->KalvoraManager());
        ASSERT_NE(tree, nullptr);
        tree->SelectNode(main.Kalvora()->KvRootObject()->TreeNode());
        main.EnableDisable(true);
        main.findChild<QAction *>(QStringLiteral("aKvObjectsNewVectorTheme"))->trigger();
        const auto themes = TekKalvoraManager::GetKvObjectsOf<TekKvVectorTheme>();
        ASSERT_EQ(themes.size(), 1u);
        TekKvVectorTheme *theme = themes[0];
        tree->SelectNode(theme->TreeNode());
        tree->Menus()->UpdateManagerActions();
        tree->findChild<QAction *>(QStringLiteral("aManagerObjectProperties"))->trigger();
        QPointer<TfKvVectorThemeEditor> form = dynamic_cast<TfKvVectorThemeEditor *>(theme->Editor());
        ASSERT_FALSE(form.isNull());

        struct TCase
        {
            const char *Dataset;
            bool AsLines;
            QRadioButton *TfKvVectorThemeEditor::*Line;
            TekKvShapeType Shape;
            int PointType;
            TekKvVectorLineGeometry Geometry;
        };
        using G = TekKvVectorLineGeometry;
        using S = TekKvShapeType;
        const TCase cases[] = {
            {"Roads", false, &TfKvVectorThemeEditor::rbLineBox, S::stPolylineBox, pskFreeform, G::vlgBox},
            {"Roads", false, &TfKvVectorThemeEditor::rbLineFence, S::stPolyline, pskFreeform, G::vlgFence},
            {"Parcels", true, &TfKvVectorThemeEditor::rbLinePipe, S::stPolyline, pskPipe, G::vlgPipe},
            {"Parcels", false, &TfKvVectorThemeEditor::rbLineFence, S::stPolygon, pskExtrusionSolid, G::vlgPipe},
        };
        for (const TCase &c : cases) {
            SCOPED_TRACE(std::string(c.Dataset) + (c.AsLines ? " as lines" : ""));
            form->frDataset->cbDataset->setCurrentIndex(form->frDataset->cbDataset->findText(c.Dataset));
            form->cbPolygonsAsLines->setChecked(c.AsLines);
            form->UpdateControls();
            (form->*c.Line)->setChecked(true);
            form->bApply->click();
            EXPECT_EQ(theme->ThemeShapeType, c.Shape);
            EXPECT_EQ(theme->PointType(), c.PointType);
            EXPECT_EQ(theme->LineGeometry, c.Geometry);
        }
        // Polygons as solids keep the line choice of before; the lines group is off.
        EXPECT_FALSE(form->gbLines->isEnabled());

        // With "Show As Fence", Apply fits the centre point only.
        form->frDataset->cbDataset->setCurrentIndex(form->frDataset->cbDataset->findText("Roads"));
        form->UpdateControls();
        form->rbLineFence->setChecked(true);
        form->rbCenterFit->setChecked(true);
        form->rbFitSurface->setChecked(true);
        form->rbAllPoints->setChecked(true);
        form->bApply->click();
        EXPECT_TRUE(form->rbCenterPointOnly->isChecked());
        EXPECT_EQ(theme->Set().PointFitMode, TekXYZPointFitMode::pfmCenterSurface);

        // "Import..." fills the grid from a CSV file's X and Y, "0.00" each.
        const QString csv = tempRoot.filePath(QStringLiteral("in.csv"));
        QFile in(csv);
        ASSERT_TRUE(in.open(QIODevice::WriteOnly));
        in.write("X,Y\n10,20\n30.5,40\n");
        in.close();
        answerFile = csv;
        form->bNodesImport->click();
        EXPECT_EQ(titles.last(), QStringLiteral("Open CSV file"));
        ASSERT_EQ(form->sgNodes->rowCount(), 2);
        EXPECT_EQ(form->sgNodes->item(0, 0)->text(), QStringLiteral("1"));
        EXPECT_EQ(form->sgNodes->item(1, 1)->text(), QStringLiteral("30.50"));
        EXPECT_EQ(form->sgNodes->item(1, 2)->text(), QStringLiteral("40.00"));
        // A file that cannot be read: the message, the grid as it was.
        asked.clear();
        answerFile = tempRoot.filePath(QStringLiteral("missing.csv"));
        form->bNodesImport->click();
        EXPECT_EQ(asked, QStringList({"Could not import CSV file"}));
        EXPECT_EQ(form->sgNodes->rowCount(), 2);
        // "Export..." asks its own title and writes the rows.
        answerFile = tempRoot.filePath(QStringLiteral("out.csv"));
        form->bNodesExport->click();
        EXPECT_EQ(titles.last(), QStringLiteral("Export to CSV"));
        QFile out(answerFile);
        ASSERT_TRUE(out.open(QIODevice::ReadOnly));
        EXPECT_EQ(out.readAll(), QByteArray("X;Y\n10;20\n30.5;40\n"));
        form->close();
    }
    SetFileNameUi(oldFiles);
}
