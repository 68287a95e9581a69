// Meshes through the main window: "Import Object From File..." makes an STL
// file a freeform mesh and a DXF drawing a freeform file (through the mesh
// converter), with the triangles and bounds that admesh and assimp read;
// "Export Object To File..." writes the mesh back as STL that admesh reads
// the same; "Object Properties..." opens the freeform dialog and New Object
// offers the freeform file.
#include "TestUtils.h"
#include "kvCacheManager.h"
#include "kvDatasetGrid.h"
#include "kvDatasetManager.h"
#include "kvDecorationWidgets.h"
#include "kvKalvoraSettings.h"
#include "kvFreeform.h"
#include "kvFreeformEditors.h"
#include "kvKalvora.h"
#include "kvKalvoraGlobal.h"
#include "kvKalvoraManagerMenus.h"
#include "kvKalvoraManagerTree.h"
#include "kvMainForm.h"
#include "kvObject.h"
#include "kvProgramClasses.h"
#include "kvProgramWindow.h"
#include "kvProgramManagers.h"
#include "kvSource.h"
#include "kvUserQuestion.h"

#include <QAction>
#include <QCoreApplication>
#include <QDialog>
#include <QCheckBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QTabWidget>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <array>

namespace {

QString MeshFilesReal(const char *AName)
{
    return QDir(kvtest::sharedTestDataDir()).filePath(QStringLiteral("real/") + QLatin1String(AName));
}

// Triangles and the six bounds (x, y, z min and max) in a tool's output.
struct TMeshFilesFigures
{
    int Triangles = -1;
    std::array<double, 6> Bounds{};
};

TMeshFilesFigures MeshFilesAdmesh(const QString &AFile)
{
    TMeshFilesFigures r;
    QString out;
    kvtest::runProgram(QStringLiteral("admesh"), {AFile}, &out);
    const auto f = QRegularExpression(QStringLiteral("Number of facets\\s*:\\s*(\\d+)")).match(out);
    r.Triangles = f.hasMatch() ? f.captured(1).toInt() : -1;
    int k = 0;
    for (const char *axis : {"X", "Y", "Z"}) {
        const auto m =
            QRegularExpression(QStringLiteral("Min %1 =\\s*(\\S+), Max %1 =\\s*(\\S+)").arg(QLatin1String(axis)))
                .match(out);
        r.Bounds[std::size_t(k)] = m.captured(1).toDouble();
        r.Bounds[std::size_t(k + 1)] = m.captured(2).toDouble();
        k += 2;
    }
    return r;
}

std::array<double, 6> MeshFilesBounds(TekKvFreeform *AObject)
{
    std::vector<float> v;
    AObject->MeshTriangles(v);
    std::array<double, 6> b{1e300, -1e300, 1e300, -1e300, 1e300, -1e300};
    for (std::size_t i = 0; i + 2 < v.size(); i += 3)
        for (std::size_t c = 0; c < 3; ++c) {
            b[c * 2] = std::min(b[c * 2], double(v[i + c]));
            b[c * 2 + 1] = std::max(b[c * 2 + 1], double(v[i + c]));
        }
    return b;
}

TEST(MainWindowMeshFiles, StlAndDxfComeInAndGoOutThroughTheCommands)
{
    QTemporaryDir root, out;
    kvtest::TProgramAnswers answers(TModalResult::mrNo);
    QStringList &asked = answers.Asked;
    QString answer;
    int filter = 1;
    const TFileNameHandler oldFiles = SetFileNameUi([&](TFileNameQuestion &q) {
        q.FileName = answer;
        q.FilterIndex = filter;
        return !answer.isEmpty();
    });
    {
        TekKalvoraGlobal global{QStringLiteral("Kalvora3DTest"), root.path()};
        TfMain main;
        main.LoadTimerTimer(); // its start, at once: not at a random moment of a slow run
        asked.clear();
        main.NewProject(false);
        kvtest::TOwnManagers managers(root.path());
        RegisterDatasetClasses();
        TekKalvoraManagerTree *tree = main.KalvoraManager();
        TekKvRootObject *objects = TekKalvoraManager::Scene()->KvRootObject();
        QAction *importCmd = main.Action(QStringLiteral("aManagerObjectImport"));
        QAction *exportCmd = main.Action(QStringLiteral("aManagerObjectExport"));
        ASSERT_TRUE(importCmd && exportCmd);

        // New Object offers the freeform file now that it can be made.
        main.EnableDisable(true);
        QAction *newFile = main.findChild<QAction *>(QStringLiteral("aKvObjectsNewFreeformFile"));
        ASSERT_NE(newFile, nullptr);
        EXPECT_TRUE(newFile->isEnabled()) << newFile->toolTip().toStdString();

        // STL in: a freeform mesh under "Objects", named after the file.
        const bool admesh = kvtest::haveProgram(QStringLiteral("admesh"));
        const TMeshFilesFigures star =
            admesh ? MeshFilesAdmesh(MeshFilesReal("stl/Star_ascii.stl")) : TMeshFilesFigures{68, {}};
        tree->SelectNode(tree->NodeOfObject(objects));
        tree->Menus()->UpdateManagerActions();
        answer = MeshFilesReal("stl/Star_ascii.stl");
        filter = 2;
        importCmd->trigger();
        auto *mesh = dynamic_cast<TekKvFreeform *>(TekKalvoraManager::GetKvObject(QStringLiteral("Star_ascii")));
        ASSERT_NE(mesh, nullptr) << asked.join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(mesh->TriangleCount(), star.Triangles);
        if (admesh) {
            const std::array<double, 6> b = MeshFilesBounds(mesh);
            for (std::size_t k = 0; k < 6; ++k)
                EXPECT_NEAR(b[k], star.Bounds[k], 1e-5) << k;
        }

        // ... and out again as STL.
        tree->SelectNode(tree->NodeOfObject(mesh));
        tree->Menus()->UpdateManagerActions();
        ASSERT_TRUE(exportCmd->isEnabled());
        answer = out.filePath(QStringLiteral("star.stl"));
        filter = 2;
        exportCmd->trigger();
        if (admesh) {
            const TMeshFilesFigures back = MeshFilesAdmesh(answer);
            EXPECT_EQ(back.Triangles, star.Triangles);
            for (std::size_t k = 0; k < 6; ++k)
                EXPECT_NEAR(back.Bounds[k], star.Bounds[k], 1e-5) << k;
        }

        // Its properties: the freeform dialog, without a dataset page.
        QAction *properties = tree->findChild<QAction *>(QStringLiteral("aManagerObjectProperties"));
        ASSERT_NE(properties, nullptr);
        ASSERT_TRUE(properties->isEnabled());
        properties->trigger();
        QPointer<TfKvFreeformFileEditor> form = dynamic_cast<TfKvFreeformFileEditor *>(mesh->Editor());
        ASSERT_FALSE(form.isNull());
        form->eName->setText(QStringLiteral("Star"));
        form->bOK->click();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(form.isNull());
        EXPECT_EQ(mesh->DisplayName(), QStringLiteral("Star"));

        // DXF in: a freeform file on a new DXF source and dataset, the
        // triangles assimp reads (its axes: x east, y up, z south).
        tree->SelectNode(tree->NodeOfObject(objects));
        tree->Menus()->UpdateManagerActions();
        answer = MeshFilesReal("dxf/shafts_small.dxf");
        filter = 3;
        asked.clear();
        importCmd->trigger();
        auto *file =
            dynamic_cast<TekKvFreeformFile *>(TekKalvoraManager::GetKvObject(QStringLiteral("shafts_small_Model")));
        ASSERT_NE(file, nullptr) << asked.join(QLatin1Char('|')).toStdString();
        EXPECT_FALSE(file->DatasetName().isEmpty());
        EXPECT_EQ(file->TriangleCount(), 343) << asked.join(QLatin1Char('|')).toStdString();
        if (kvtest::haveProgram(QStringLiteral("assimp"))) {
            QString info;
            ASSERT_EQ(kvtest::runProgram(QStringLiteral("assimp"), {QStringLiteral("info"), answer}, &info), 0);
            EXPECT_EQ(QRegularExpression(QStringLiteral("Faces:\\s+(\\d+)")).match(info).captured(1).toInt(),
                      file->TriangleCount());
            const auto lo =
                QRegularExpression(QStringLiteral("Minimum point\\s+\\((\\S+) (\\S+) (\\S+)\\)")).match(info);
            const auto hi =
                QRegularExpression(QStringLiteral("Maximum point\\s+\\((\\S+) (\\S+) (\\S+)\\)")).match(info);
            ASSERT_TRUE(lo.hasMatch() && hi.hasMatch());
            const std::array<double, 6> b = MeshFilesBounds(file);
            // Single precision at six-figure coordinates.
            EXPECT_NEAR(b[0], lo.captured(1).toDouble(), 0.05);
            EXPECT_NEAR(b[1], hi.captured(1).toDouble(), 0.05);
            EXPECT_NEAR(b[2], -hi.captured(3).toDouble(), 0.5);
            EXPECT_NEAR(b[3], -lo.captured(3).toDouble(), 0.5);
            EXPECT_NEAR(b[4], lo.captured(2).toDouble(), 0.05);
            EXPECT_NEAR(b[5], hi.captured(2).toDouble(), 0.05);
        }

        // The freeform file's dialog: "Elevation:" is the original elevation,
        // "Scale Z:" follows the project while the global vertical scale is
        // used, and "Close" keeps a colour chosen but not applied.
        file->OrigElevation = 3;
        tree->SelectNode(tree->NodeOfObject(file));
        tree->Menus()->UpdateManagerActions();
        properties->trigger();
        QPointer<TfKvFreeformFileEditor> fileForm = dynamic_cast<TfKvFreeformFileEditor *>(file->Editor());
        ASSERT_FALSE(fileForm.isNull());
        EXPECT_TRUE(fileForm->pcMain->isTabVisible(fileForm->pcMain->indexOf(fileForm->tsData)));
        EXPECT_DOUBLE_EQ(fileForm->seElevation->value(), 3);
        EXPECT_TRUE(fileForm->cbUseGlobalVerticalScale->isChecked());
        EXPECT_FALSE(fileForm->seScaleZ->isEnabled());
        fileForm->cbUseGlobalVerticalScale->click();
        EXPECT_TRUE(fileForm->seScaleZ->isEnabled());
        const TColor before = file->Color();
        SetDecorationPanelColor(fileForm->pColor, kv::rgbColor(1, 2, 3));
        fileForm->bClose->click();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(file->Color(), before);
        EXPECT_TRUE(file->UseGlobalVerticalScale());
        // OK writes the elevation as the original elevation too.
        properties->trigger();
        fileForm = dynamic_cast<TfKvFreeformFileEditor *>(file->Editor());
        ASSERT_FALSE(fileForm.isNull());
        fileForm->seElevation->setValue(12);
        fileForm->bOK->click();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_DOUBLE_EQ(file->OrigElevation, 12);
        EXPECT_DOUBLE_EQ(file->GLFreeform()->Scale().z(), ProjectSettings()->VerticalScale());
    }
    SetFileNameUi(oldFiles);
}

} // namespace
