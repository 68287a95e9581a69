// Surfaces in the object manager of the program: "Export Object To File..."
// writes a surface as a triangle mesh that admesh reads, and "Change Multiple
// Objects Color..." colours a surface together with the point set whose
// interpolation replaces it.
#include "AppFixture.h"
#include "TestUtils.h"

#include "kvDatasetFiles.h"
#include "kvEditor.h"
#include "kvGridEditorForm.h"
#include "kvCameraDialogs.h"
#include "kvGridEditorSettingsForm.h"
#include "kvGrid3D.h"
#include "kvGrid3DEditor.h"
#include "kvGridEditor.h"
#include "kvFreeformLayer.h"
#include "kvDatasetManager.h"
#include "kvDatasetsInProgram.h"
#include "kvInterpolation.h"
#include "kvInterpolationSources.h"
#include "kvKalvora.h"
#include "kvKalvoraGlobal.h"
#include "kvKalvoraManagerMenus.h"
#include "kvKalvoraManagerTree.h"
#include "kvKalvoraTools.h"
#include "kvMainForm.h"
#include "kvMaterialEditor.h"
#include "kvProgramManagers.h"
#include "kvSource.h"
#include "kvSourcesInProgram.h"
#include "kvSurface.h"
#include "kvSurfaceAdvPerfEditor.h"
#include "kvSurfaceEditor.h"
#include "kvSurfaceTerrain.h"
#include "kvUserQuestion.h"
#include "kvXYZPoints.h"
#include "qmColorScaleLegend.h"
#include "qmGrid.h"

#include <QAction>
#include <QApplication>
#include <QColorDialog>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QSpinBox>
#include <QTableWidget>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <QTimer>
#include <QTabWidget>
#include <functional>
#include <QAbstractItemDelegate>
#include <QLabel>
#include <QTest>
#include <QStyleOptionViewItem>
#include <QPainter>
#include <QToolBar>

namespace {

// The program's source and dataset managers, as its start-up makes them,
// removed again at the end of the test.
using SurfaceCommandsManagers = kvtest::TProgramManagers;

class SurfaceCommands : public AppFixture
{
protected:
    void SetUp() override
    {
        AppFixture::SetUp();
        main = std::make_unique<TfMain>();
        finishStart(*main);
        main->NewProject(false);
        pump();
    }
    void TearDown() override
    {
        main.reset();
        if (fileUiSet)
            SetFileNameUi(oldFiles);
        AppFixture::TearDown();
    }
    // A surface of ANx x ANy nodes from (1000, 2000), 10 m apart east and
    // 20 m north, with the height 5 + i + 3 j at node (i, j).
    TekKvSurface *AddSurface(const QString &AName, int ANx, int ANy)
    {
        auto grid = std::make_unique<TGrid>(TGridValueType::gvtDouble);
        grid->InitGrid(1000, 2000, 1000 + 10.0 * (ANx - 1), 2000 + 20.0 * (ANy - 1), ANx, ANy);
        for (int j = 0; j < ANy; ++j)
            for (int i = 0; i < ANx; ++i)
                grid->SetValue(i, j, 5 + i + 3 * j);
        auto *s = new TekKvSurface;
        TekKalvoraManager::Scene()->KvRootObject()->Insert(0, s);
        s->SetDisplayName(AName);
        s->SetGrid(std::move(grid));
        main->KalvoraManager()->RefreshTree();
        return s;
    }
    void Select(TekKvObject *AObject)
    {
        TekKalvoraManagerTree *tree = main->KalvoraManager();
        tree->RefreshTree();
        tree->SelectNode(tree->NodeOfObject(AObject));
        tree->Menus()->UpdateManagerActions();
        ASSERT_EQ(tree->SelectedKvObject(), AObject);
    }
    // The next file dialogs choose this file with the filter of that index (1-based).
    void AnswerFile(const QString &AFileName, int AFilterIndex)
    {
        TFileNameHandler previous = SetFileNameUi([this, AFileName, AFilterIndex](TFileNameQuestion &q) {
            fileQuestions << q;
            q.FileName = AFileName;
            q.FilterIndex = AFilterIndex;
            return true;
        });
        if (!fileUiSet) {
            oldFiles = std::move(previous);
            fileUiSet = true;
        }
    }

    std::unique_ptr<TfMain> main;
    TFileNameHandler oldFiles;
    bool fileUiSet = false;
    QList<TFileNameQuestion> fileQuestions;
};

// Plays the user's part in "Change Multiple Objects Color...", run by
// ACommand: the objects checked in the list are noted (with AFirstWord only
// the first word of each), then "Color...", AColor in the colour dialog and
// OK; anything else on top ends the run. Returns how many of the three steps
// were played; ASeen gets the classes of the windows met.
int PlayAssociatedColour(QAction *ACommand, const QColor &AColor, bool AFirstWord, QStringList &AListed,
                         QStringList &ASeen)
{
    int step = 0;
    QTimer driver;
    driver.setInterval(20);
    QObject::connect(&driver, &QTimer::timeout, [&] {
        QWidget *top = QApplication::activeModalWidget();
        if (!top)
            return;
        ASeen << QString::fromLatin1(top->metaObject()->className());
        auto *editor = qobject_cast<TfKalvoraMaterialAssociatedEditor *>(top);
        auto *pick = qobject_cast<QColorDialog *>(top);
        if (step == 0 && editor) {
            for (int i = 0; i < editor->lbObjects->count(); ++i)
                if (editor->lbObjects->item(i)->checkState() == Qt::Checked) {
                    const QString text = editor->lbObjects->item(i)->text().trimmed();
                    AListed << (AFirstWord ? text.section(QLatin1Char(' '), 0, 0) : text);
                }
            ++step;
            // From outside this tick: the colour dialog runs its own loop.
            QTimer::singleShot(0, editor->bColor, &QPushButton::click);
        } else if (step == 1 && pick) {
            ++step;
            pick->setCurrentColor(AColor);
            pick->accept();
        } else if (step == 2 && editor) {
            ++step;
            editor->bOK->click();
        } else if (auto *dialog = qobject_cast<QDialog *>(top)) {
            dialog->reject();
        } else {
            top->close();
        }
    });
    driver.start();
    ACommand->trigger();
    driver.stop();
    return step;
}

// "Terrain": a surface read from an 11 x 11 grid file rising from 10 in the
// west to 20 in the east (written to AFile), so that it can be edited.
TekKvSurface *RampTerrain(const QString &AFile, QString *AError)
{
    TGrid grid(TGridValueType::gvtDouble);
    grid.InitGrid(1000, 2000, 1100, 2100, 11, 11);
    for (int j = 0; j < 11; ++j)
        for (int i = 0; i < 11; ++i)
            grid.SetValue(i, j, 10 + i);
    grid.SaveSurferBinary7(AFile);
    return CreateSurfaceFromGridFile(AFile, QStringLiteral("Terrain"), nullptr, AError);
}

// A grid of 5 x 4 nodes over 1000..1040, 2000..2030 (of 3 layers down to -30
// with A3D) with the values i + 10 j + 100 k, written to AFile as a 3D grid
// file or a Surfer 7 grid.
void WriteSmallGrid(const QString &AFile, bool A3D)
{
    TGrid grid(A3D ? TGridValueType::gvtSingle : TGridValueType::gvtDouble);
    const int nz = A3D ? 3 : 1;
    if (A3D)
        grid.InitGrid(1000, 2000, -30, 1040, 2030, 0, 5, 4, nz, true, TGridValueType::gvtSingle);
    else
        grid.InitGrid(1000, 2000, 1040, 2030, 5, 4);
    for (int k = 0; k < nz; ++k)
        for (int j = 0; j < 4; ++j)
            for (int i = 0; i < 5; ++i)
                grid.SetValue(i, j, k, i + 10 * j + 100 * k);
    if (A3D)
        grid.SaveGRD3Binary(AFile);
    else
        grid.SaveSurferBinary7(AFile);
}

} // namespace

TEST_F(SurfaceCommands, ExportObjectToFileWritesTheSurfaceAsAnStlMesh)
{
    ASSERT_TRUE(kvtest::haveProgram(QStringLiteral("admesh")));
    struct TCase
    {
        const char *Name;
        bool BlankCorner; // node (0, 0) blank: the corner cell's triangle on it goes
        int Triangles;
        double MinX, MinY, MinZ;
    } cases[] = {{"whole grid", false, 2 * 4 * 2, 1000, 2000, 5}, {"blank corner", true, 2 * 4 * 2 - 1, 1000, 2000, 6}};
    for (const TCase &c : cases) {
        TekKvSurface *s = AddSurface(QString::fromLatin1(c.Name), 5, 3);
        if (c.BlankCorner)
            s->Grid()->SetValueBlank(0, 0, 0);
        Select(s);
        QAction *exportCmd = main->Action(QStringLiteral("aManagerObjectExport"));
        ASSERT_NE(exportCmd, nullptr);
        EXPECT_EQ(exportCmd->text(), QStringLiteral("Export Object To File..."));
        ASSERT_TRUE(exportCmd->isEnabled());
        const QString path = tmp.filePath(QStringLiteral("%1.stl").arg(QString::fromLatin1(c.Name)));
        fileQuestions.clear();
        AnswerFile(path, 2);
        exportCmd->trigger();
        pump();
        // The dialog offers the mesh forms of a surface.
        ASSERT_EQ(fileQuestions.size(), 1) << c.Name;
        EXPECT_EQ(fileQuestions[0].NameFilters, (QStringList{"Kalvora3D Object (*.kvobj)", "STL File (*.stl)",
                                                             "OBJ File (*.obj)", "AutoCAD DXF (*.dxf)"}))
            << c.Name;

        QString out;
        ASSERT_EQ(kvtest::runProgram(QStringLiteral("admesh"), {path}, &out), 0) << out.toStdString();
        const auto facets = QRegularExpression(QStringLiteral("Number of facets\\s*:\\s*(\\d+)")).match(out);
        ASSERT_TRUE(facets.hasMatch()) << out.toStdString();
        EXPECT_EQ(facets.captured(1).toInt(), c.Triangles) << c.Name;
        // The bounding box is the grid's extent and value range.
        struct TAxis
        {
            const char *Axis;
            double Min, Max;
        } axes[] = {{"X", c.MinX, 1040}, {"Y", c.MinY, 2040}, {"Z", c.MinZ, 5 + 4 + 3 * 2}};
        for (const TAxis &a : axes) {
            const auto m = QRegularExpression(QStringLiteral("Min %1\\s*=\\s*([-0-9.]+),\\s*Max %1\\s*=\\s*([-0-9.]+)")
                                                  .arg(QString::fromLatin1(a.Axis)))
                               .match(out);
            ASSERT_TRUE(m.hasMatch()) << out.toStdString();
            EXPECT_DOUBLE_EQ(m.captured(1).toDouble(), a.Min) << c.Name << " " << a.Axis;
            EXPECT_DOUBLE_EQ(m.captured(2).toDouble(), a.Max) << c.Name << " " << a.Axis;
        }
    }
}

TEST_F(SurfaceCommands, ChangeMultipleObjectsColorColoursTheSurfaceAndItsPoints)
{
    TekKvSurface *terrain = AddSurface(QStringLiteral("Terrain"), 3, 3);
    TekKvSurface *other = AddSurface(QStringLiteral("Other"), 3, 3);
    other->Color = 0x123456;
    auto *points = new TekKvXYZPoints;
    TekKalvoraManager::Scene()->KvRootObject()->Insert(0, points);
    points->SetDisplayName(QStringLiteral("Samples"));
    points->PointColorMode = 0;
    // The point set's interpolation writes the surface "Terrain".
    IekKvInterpolation *interpolation = InterpolationSourceOf(points);
    ASSERT_NE(interpolation, nullptr);
    interpolation->InterpInterpolation()->ReplaceName = QStringLiteral("terrain");
    Select(terrain);

    QAction *colour = main->Action(QStringLiteral("aManagerAssociatedObjectColor"));
    ASSERT_NE(colour, nullptr);
    ASSERT_TRUE(colour->isVisible());
    ASSERT_TRUE(colour->isEnabled());
    answer = TModalResult::mrYes;
    const TColor green = 0x00C000; // BGR
    QStringList listed;
    QStringList seen;
    const int step = PlayAssociatedColour(colour, QColor(0, 0xC0, 0), false, listed, seen);
    pump();

    EXPECT_EQ(step, 3) << seen.join(',').toStdString();
    EXPECT_TRUE(asked.contains(QStringLiteral("Apply color in associated objects?")));
    EXPECT_EQ(listed.size(), 2) << listed.join(QStringLiteral(", ")).toStdString();
    EXPECT_TRUE(listed.value(0).startsWith(QStringLiteral("Terrain"))) << listed.join(", ").toStdString();
    EXPECT_TRUE(listed.value(1).startsWith(QStringLiteral("Samples"))) << listed.join(", ").toStdString();
    EXPECT_EQ(terrain->Color, green);
    EXPECT_EQ(terrain->SurfaceBitmapMode, TekKvSurfaceBitmapMode::sbmColor);
    EXPECT_EQ(points->PointColor, green);
    EXPECT_EQ(points->PointColorMode, 1);
    EXPECT_EQ(other->Color, TColor(0x123456));
}

// "Change Multiple Objects Color..." on a solid layer lists the layer and the
// surface it is built on and colours both walls and surface; on the surface,
// its solid layers are listed and coloured with it. The layer's top surface
// is no associated object and keeps its colour.
TEST_F(SurfaceCommands, ChangeMultipleObjectsColorOnASolidLayerColoursItAndItsSurface)
{
    TekKvSurface *top = AddSurface(QStringLiteral("Top"), 3, 3);
    TekKvSurface *base = AddSurface(QStringLiteral("Base"), 3, 3);
    top->Color = 0x123456;
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 3; ++i)
            base->Grid()->SetValue(i, j, base->Grid()->GetValue(i, j) - 20);
    auto *layer = new TekKvFreeformLayer;
    TekKalvoraManager::Scene()->KvRootObject()->Insert(0, layer);
    layer->SetDisplayName(QStringLiteral("Clay"));
    layer->SetTopSurfaceName(QStringLiteral("Top"));
    layer->SetBotSurfaceName(QStringLiteral("Base"));
    layer->ColorMode = TekKvFreeformColorMode::fcmAttribute;
    layer->UpdateMeshObjects();

    struct TCase
    {
        TekKvObject *Selected;
        QStringList Listed;
        QColor Color;
    } cases[] = {{layer, {"Clay", "Base"}, QColor(0xC0, 0x20, 0x10)}, {base, {"Base", "Clay"}, QColor(0, 0x80, 0x40)}};
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Listed.first().toStdString());
        layer->ColorMode = TekKvFreeformColorMode::fcmAttribute;
        Select(c.Selected);
        QAction *colour = main->Action(QStringLiteral("aManagerAssociatedObjectColor"));
        ASSERT_NE(colour, nullptr);
        ASSERT_TRUE(colour->isVisible());
        ASSERT_TRUE(colour->isEnabled());
        answer = TModalResult::mrYes;
        QStringList listed;
        QStringList seen;
        const int step = PlayAssociatedColour(colour, c.Color, true, listed, seen);
        pump();

        const TColor want = kv::fromQColor(c.Color);
        EXPECT_EQ(step, 3) << seen.join(',').toStdString();
        EXPECT_EQ(listed, c.Listed);
        EXPECT_EQ(layer->Color(), want);
        EXPECT_EQ(layer->ColorMode, TekKvFreeformColorMode::fcmColor);
        EXPECT_EQ(base->Color, want);
        EXPECT_EQ(base->SurfaceBitmapMode, TekKvSurfaceBitmapMode::sbmColor);
        EXPECT_EQ(top->Color, TColor(0x123456));
    }
}

TEST_F(SurfaceCommands, TheSurfaceFormExportsItsGridAndEditsItsMaterial)
{
    TekKvSurface *terrain = AddSurface(QStringLiteral("Terrain"), 5, 3);
    auto *points = new TekKvXYZPoints;
    TekKalvoraManager::Scene()->KvRootObject()->Insert(0, points);
    points->SetDisplayName(QStringLiteral("Samples"));
    InterpolationSourceOf(points)->InterpInterpolation()->ReplaceName = QStringLiteral("Terrain");
    Select(terrain);
    QAction *properties = main->Action(QStringLiteral("aManagerObjectProperties"));
    ASSERT_NE(properties, nullptr);
    properties->trigger();
    pump();
    auto *form = qobject_cast<TfKvSurfaceEditor *>(terrain->Editor());
    ASSERT_NE(form, nullptr);
    // The point set interpolated into the surface is its associated point set.
    EXPECT_EQ(form->lAssociated->text(), QStringLiteral("Associated XYZ Points: Samples"));
    EXPECT_EQ(form->cbAssociatedPoints->currentText(), QStringLiteral("Samples"));

    // "Export To File..." as an ArcInfo ASCII grid, read back by GDAL.
    ASSERT_TRUE(form->bExportGrid->isEnabled());
    const QString file = tmp.filePath(QStringLiteral("snapshot.asc"));
    QString title;
    const auto oldSave = TGrid::SetExportSaveDialogHandler([&](TGrid::TExportSaveDialog &d) {
        title = d.Title;
        d.FileName = file;
        d.FilterIndex = 3;
        return true;
    });
    answer = TModalResult::mrOk;
    form->bExportGrid->click();
    TGrid::SetExportSaveDialogHandler(oldSave);
    EXPECT_EQ(title, QStringLiteral("Save grid snapshot"));
    EXPECT_TRUE(asked.contains(QStringLiteral("Export complete: ") + file)) << asked.join('|').toStdString();
    ASSERT_TRUE(kvtest::haveProgram(QStringLiteral("gdalinfo")));
    QString out;
    ASSERT_EQ(kvtest::runProgram(QStringLiteral("gdalinfo"), {QStringLiteral("-stats"), file}, &out), 0)
        << out.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("Size is 5, 3"))) << out.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("STATISTICS_MINIMUM=5"))) << out.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("STATISTICS_MAXIMUM=15"))) << out.toStdString();

    // "Advanced..." edits the surface's material; the form shows the result.
    ASSERT_TRUE(form->bMaterial->isEnabled());
    bool seen = false;
    QTimer::singleShot(0, [&] {
        auto *editor = qobject_cast<TfKalvoraMaterialEditor *>(QApplication::activeModalWidget());
        ASSERT_NE(editor, nullptr);
        seen = true;
        editor->seFrontAlpha->setValue(0.4);
        editor->bOK->click();
    });
    form->bMaterial->click();
    EXPECT_TRUE(seen);
    EXPECT_NEAR(terrain->MaterialSurface().FrontProperties().DiffuseAlpha(), 0.4, 1e-6);
}

// "Export To File..." of the surface and the 3D grid forms saves a snapshot of
// the grid, never over the grid file that the object shows, however the
// chosen name spells it (through a link to its folder, with a ".." step).
TEST_F(SurfaceCommands, TheGridSnapshotOfAPropertyFormNeverOverwritesItsOwnFile)
{
    const SurfaceCommandsManagers managers;
    ASSERT_TRUE(QDir(tmp.path()).mkpath(QStringLiteral("sub")));
    ASSERT_TRUE(QFile::link(tmp.path(), tmp.filePath(QStringLiteral("linked"))));
    for (const bool is3D : {false, true}) {
        SCOPED_TRACE(is3D ? "3D grid" : "surface");
        const QString file = tmp.filePath(is3D ? QStringLiteral("model.grd3") : QStringLiteral("terrain.grd"));
        const int nz = is3D ? 3 : 1;
        WriteSmallGrid(file, is3D);
        const QByteArray before = kvtest::readFile(file);
        QString error;
        TekKvObject *object = is3D
                                  ? static_cast<TekKvObject *>(CreateGrid3DFromGridFile(file, "Model", nullptr, &error))
                                  : CreateSurfaceFromGridFile(file, QStringLiteral("Terrain"), nullptr, &error);
        ASSERT_NE(object, nullptr) << error.toStdString();
        Select(object);
        QAction *properties = main->Action(QStringLiteral("aManagerObjectProperties"));
        ASSERT_NE(properties, nullptr);
        properties->trigger();
        pump();
        QPushButton *exportGrid = nullptr;
        if (auto *form = dynamic_cast<TfKvSurfaceEditor *>(object->Editor()))
            exportGrid = form->bExportGrid;
        else if (auto *form3 = dynamic_cast<TfKvGrid3DEditor *>(object->Editor()))
            exportGrid = form3->bExportGrid;
        ASSERT_NE(exportGrid, nullptr);
        ASSERT_TRUE(exportGrid->isEnabled()) << exportGrid->toolTip().toStdString();

        QString chosen, title;
        const auto oldSave = TGrid::SetExportSaveDialogHandler([&](TGrid::TExportSaveDialog &d) {
            title = d.Title;
            d.FileName = chosen;
            d.FilterIndex = 1;
            return true;
        });
        answer = TModalResult::mrOk;
        // The object's own file, by its name and by others: refused with the
        // reason, the file as it was.
        const QString name = QFileInfo(file).fileName();
        for (const QString &spelling :
             {file, tmp.filePath(QStringLiteral("linked/")) + name, tmp.filePath(QStringLiteral("sub/../")) + name}) {
            SCOPED_TRACE(spelling.toStdString());
            asked.clear();
            title.clear();
            chosen = spelling;
            exportGrid->click();
            EXPECT_EQ(title, QStringLiteral("Save grid snapshot"));
            EXPECT_EQ(asked,
                      QStringList{QStringLiteral("Can not overwrite the grid file that is being edited!\r") + file});
            EXPECT_EQ(kvtest::readFile(file), before);
        }
        // Another name: written, and the same grid read back.
        asked.clear();
        chosen = tmp.filePath(is3D ? QStringLiteral("copy.grd3") : QStringLiteral("copy.grd"));
        exportGrid->click();
        TGrid::SetExportSaveDialogHandler(oldSave);
        EXPECT_EQ(asked, QStringList{QStringLiteral("Export complete: ") + chosen});
        const TGrid back(chosen);
        EXPECT_EQ(back.NumNodesX(), 5);
        EXPECT_EQ(back.NumNodesY(), 4);
        EXPECT_DOUBLE_EQ(back.GetValue(3, 2, nz - 1), 23 + 100 * (nz - 1));
        if (QWidget *w = qobject_cast<QWidget *>(object->Editor()))
            w->close();
        pump();
    }
}

TEST_F(SurfaceCommands, AnEditSessionPutsTheEditorsCommandsOnTheMainWindowsToolBar)
{
    const SurfaceCommandsManagers managers;
    // A surface read from a grid file, so that it can be edited.
    QString error;
    TekKvSurface *s = RampTerrain(tmp.filePath(QStringLiteral("terrain.grd")), &error);
    ASSERT_NE(s, nullptr) << error.toStdString();
    QToolBar *bar = main->ToolBar(QStringLiteral("tbEditor"));
    ASSERT_NE(bar, nullptr);
    auto names = [bar] {
        QStringList r;
        for (QAction *a : bar->actions())
            if (!a->isSeparator())
                r << a->objectName();
        return r;
    };
    // With the "Main Window" edit-actions setting on, and then off.
    for (const bool onMain : {true, false}) {
        global.SetEditActionsMain(onMain);
        Select(s);
        main->EnableDisable(true);
        QAction *start = main->Action(QStringLiteral("aManagerStartEditSession"));
        QAction *stop = main->Action(QStringLiteral("aManagerStopEditSession"));
        ASSERT_TRUE(start && stop);
        ASSERT_TRUE(start->isEnabled()) << start->toolTip().toStdString();
        start->trigger();
        pump();
        ASSERT_TRUE(s->Editing());
        if (onMain) {
            EXPECT_FALSE(bar->isHidden());
            const QStringList shown = names();
            // The commands with a tool button elsewhere (flag 4), not the window's own.
            for (const char *n : {"aToolDefault", "aToolGridMove", "aToolGridPolyHori", "aEditUndo", "aEditApply"})
                EXPECT_TRUE(shown.contains(QString::fromLatin1(n))) << n << " in " << shown.join(',').toStdString();
            for (const char *n : {"aSettingsShortcuts", "aEditGridOperation", "aFileSaveSnapShot"})
                EXPECT_FALSE(shown.contains(QString::fromLatin1(n))) << n;
            // A button runs the editor window's command.
            for (QAction *a : bar->actions())
                if (a->objectName() == QLatin1String("aToolGridMove"))
                    a->trigger();
            EXPECT_EQ(global.ActiveToolType(), TekKvToolType::ttGridMove);
            SetActiveTool(TekKvToolType::ttDefault);
        } else {
            EXPECT_TRUE(bar->isHidden());
            EXPECT_TRUE(names().isEmpty());
        }
        main->EnableDisable(true);
        ASSERT_TRUE(stop->isEnabled());
        answer = TModalResult::mrNo;
        stop->trigger();
        pump();
        EXPECT_FALSE(s->Editing());
        EXPECT_TRUE(bar->isHidden());
        EXPECT_TRUE(names().isEmpty());
    }
}

// The grid editor window of a surface's edit session: each command it
// disables says in its tip what it misses, and the "Actions..." menu shows
// those tips; an enabled command's tip is its caption.
TEST_F(SurfaceCommands, TheGridEditorsDisabledCommandsSayWhatTheyMiss)
{
    const SurfaceCommandsManagers managers;
    QString error;
    TekKvSurface *s = RampTerrain(tmp.filePath(QStringLiteral("terrain.grd")), &error);
    ASSERT_NE(s, nullptr) << error.toStdString();
    SharedDigiCoords().Clear();
    Select(s);
    main->EnableDisable(true);
    QAction *start = main->Action(QStringLiteral("aManagerStartEditSession"));
    QAction *stop = main->Action(QStringLiteral("aManagerStopEditSession"));
    ASSERT_TRUE(start && stop);
    ASSERT_TRUE(start->isEnabled()) << start->toolTip().toStdString();
    start->trigger();
    pump();
    ASSERT_TRUE(s->Editing());
    auto *form = dynamic_cast<TfKvGridEditorForm *>(KalvoraEditor()->ActiveEditorForm());
    ASSERT_NE(form, nullptr);
    EXPECT_TRUE(form->pmActions->toolTipsVisible());
    EXPECT_TRUE(form->pmActions->actions().contains(form->aDigiClear));

    struct TCase
    {
        QAction *Command;
        const char *Reason;
    };
    const TCase surfaceCases[] = {
        {form->aSettingsElevationUp, "Only for 3D grids"},
        {form->aSettingsElevationDown, "Only for 3D grids"},
        {form->aDigiClear, "There are no digitized points to clear"},
        {form->aEditUndo, "There is no edit to undo"},
        {form->aEditRedo, "There is no undone edit to redo"},
    };
    for (const TCase &c : surfaceCases) {
        EXPECT_FALSE(c.Command->isEnabled()) << c.Command->objectName().toStdString();
        EXPECT_EQ(c.Command->toolTip(), QString::fromLatin1(c.Reason)) << c.Command->objectName().toStdString();
    }
    // The move tools while a selection is the geometry, and again with a shape.
    ASSERT_TRUE(form->aToolGridMove->isEnabled());
    EXPECT_EQ(form->aToolGridMove->toolTip(), form->aToolGridMove->text());
    // The Horizontal Polygon Tool makes the map polygon the geometry.
    form->aToolGridPolyHori->trigger();
    pump();
    ASSERT_EQ(form->cbGeometry->currentText(), QStringLiteral("Map Polygon"));
    for (QAction *a : {form->aToolGridMove, form->aToolGridMoveApply}) {
        EXPECT_FALSE(a->isEnabled()) << a->objectName().toStdString();
        EXPECT_EQ(a->toolTip(), QStringLiteral("Only for the shape geometries: the selections have no centre to move"));
    }
    form->cbGeometry->setCurrentText(QStringLiteral("Ellipsis"));
    pump();
    EXPECT_TRUE(form->aToolGridMoveApply->isEnabled());
    EXPECT_EQ(form->aToolGridMoveApply->toolTip(), form->aToolGridMoveApply->text());
    // In the Move and Apply tool a click applies: Apply Edit says so.
    form->aToolGridMoveApply->trigger();
    pump();
    EXPECT_FALSE(form->aEditApply->isEnabled());
    EXPECT_EQ(form->aEditApply->toolTip(),
              QStringLiteral("With the Move and Apply Grid Edit Tool a click in the view applies the edit"));
    form->aToolDefault->trigger();
    pump();
    EXPECT_TRUE(form->aEditApply->isEnabled());

    main->EnableDisable(true);
    ASSERT_TRUE(stop->isEnabled());
    answer = TModalResult::mrNo;
    stop->trigger();
    pump();
    EXPECT_FALSE(s->Editing());
}

// Keys pressed in the grid editor window of a surface's edit session: every
// one keeps the 3D view rendering (the main window is told), Ctrl+Z undoes the
// applied edit and Ctrl+Shift+Z redoes it, and the arrow keys do not step the
// window's fields.
TEST_F(SurfaceCommands, TheGridEditorsKeysKeepTheViewRenderingUndoRedoAndLeaveTheFieldsAlone)
{
    const SurfaceCommandsManagers managers;
    QString error;
    TekKvSurface *s = RampTerrain(tmp.filePath(QStringLiteral("terrain.grd")), &error);
    ASSERT_NE(s, nullptr) << error.toStdString();
    Select(s);
    main->EnableDisable(true);
    QAction *start = main->Action(QStringLiteral("aManagerStartEditSession"));
    ASSERT_TRUE(start && start->isEnabled()) << start->toolTip().toStdString();
    start->trigger();
    pump();
    ASSERT_TRUE(s->Editing());
    auto *form = dynamic_cast<TfKvGridEditorForm *>(KalvoraEditor()->ActiveEditorForm());
    ASSERT_NE(form, nullptr);
    form->cbGeometry->setCurrentText(QStringLiteral("Ellipsis"));
    form->seSizeX[0]->setValue(25);
    form->seSizeY[0]->setValue(25);
    form->cbAlgorithm->setCurrentText(QStringLiteral("Set Value"));
    form->seSetValue->setValue(7.25);
    form->rbOverwriteAll->click();
    s->EditMoveTo(1050, 2050, 0);
    const double before = s->Grid()->GetValue(5, 5);
    ASSERT_NE(before, 7.25);
    form->aEditApply->trigger();
    pump();
    ASSERT_DOUBLE_EQ(s->Grid()->GetValue(5, 5), 7.25);

    // The rendering rests, as it does after ten seconds without input.
    global.SetStopCadencerOnDeactivate(true);
    // As the keyboard gives them: the modifiers pressed and released around the key.
    auto press = [](QWidget *AWidget, int AKey, Qt::KeyboardModifiers AModifiers) {
        QTest::keyClick(AWidget, Qt::Key(AKey), AModifiers);
        // The program's keyboard state keeps no modifier held after the click.
        for (Qt::Key k : {Qt::Key_Control, Qt::Key_Shift})
            QTest::keyRelease(AWidget, k, Qt::NoModifier);
    };
    const double centre = form->seCenterX->value();
    for (int key : {int(Qt::Key_Up), int(Qt::Key_Down)}) {
        main->SleepRendering();
        ASSERT_FALSE(main->RenderingAwake());
        press(form->seCenterX, key, Qt::NoModifier);
        EXPECT_DOUBLE_EQ(form->seCenterX->value(), centre) << key;
        pump();
        EXPECT_TRUE(main->RenderingAwake()) << "a key in the window keeps the view rendering";
    }
    // The window takes the session's undo state with its next refresh.
    ASSERT_TRUE(QTest::qWaitFor([&] { return form->aEditUndo->isEnabled(); }, 60000 * kvtest::timeFactor()));
    press(form->seSetValue, Qt::Key_Z, Qt::ControlModifier);
    pump();
    EXPECT_DOUBLE_EQ(s->Grid()->GetValue(5, 5), before) << "Ctrl+Z undoes";
    ASSERT_TRUE(QTest::qWaitFor([&] { return form->aEditRedo->isEnabled(); }, 60000 * kvtest::timeFactor()));
    press(form->seSetValue, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    pump();
    EXPECT_DOUBLE_EQ(s->Grid()->GetValue(5, 5), 7.25) << "Ctrl+Shift+Z redoes";

    QAction *stop = main->Action(QStringLiteral("aManagerStopEditSession"));
    main->EnableDisable(true);
    ASSERT_TRUE(stop->isEnabled());
    answer = TModalResult::mrNo;
    stop->trigger();
    pump();
    EXPECT_FALSE(s->Editing());
}

// "3D Preview Settings..." of a 3D grid's edit session: the opacity chosen
// there shapes the preview at once, and the next start of the program draws
// the preview of a new session with it before the dialog is opened again.
TEST_F(SurfaceCommands, ThePreviewMaterialLastChosenShapesTheNextSessionsPreview)
{
    const SurfaceCommandsManagers managers;
    TGrid grid(TGridValueType::gvtSingle);
    grid.InitGrid(1000, 2000, -100, 1110, 2090, -94, 12, 10, 4, TGridValueType::gvtSingle);
    for (int k = 0; k < 4; ++k)
        for (int j = 0; j < 10; ++j)
            for (int i = 0; i < 12; ++i)
                grid.SetValue(i, j, k, 1000 + 100 * i + 10 * j + k);
    const QString file = tmp.filePath(QStringLiteral("field.grd3"));
    grid.SaveGRD3Binary(file);
    QString error;
    TekKvGrid3D *g = CreateGrid3DFromGridFile(file, QStringLiteral("Field"), nullptr, &error);
    ASSERT_NE(g, nullptr) << error.toStdString();
    auto previewAlpha = [g] {
        TekEditPreviewBox *box = g->EditGLPreviewBox();
        return box ? double(box->Material().FrontProperties().Diffuse().a()) : -1.0;
    };
    auto session = [&](const std::function<void(TfKvGridEditorForm &)> &AWork) {
        Select(g);
        main->EnableDisable(true);
        QAction *start = main->Action(QStringLiteral("aManagerStartEditSession"));
        QAction *stop = main->Action(QStringLiteral("aManagerStopEditSession"));
        ASSERT_TRUE(start && stop);
        ASSERT_TRUE(start->isEnabled()) << start->toolTip().toStdString();
        answer = TModalResult::mrOk;
        start->trigger();
        pump();
        ASSERT_TRUE(g->Editing()) << asked.join(u'\n').toStdString();
        auto *form = dynamic_cast<TfKvGridEditorForm *>(KalvoraEditor()->ActiveEditorForm());
        ASSERT_NE(form, nullptr);
        AWork(*form);
        main->EnableDisable(true);
        ASSERT_TRUE(stop->isEnabled());
        answer = TModalResult::mrNo;
        stop->trigger();
        pump();
        ASSERT_FALSE(g->Editing());
    };
    // The first session: the preview starts half see-through (0.7), and an
    // opacity of 0.3 in the dialog shows at once.
    session([&](TfKvGridEditorForm &AForm) {
        EXPECT_NEAR(previewAlpha(), 0.7, 1e-6);
        bool seen = false;
        QTimer::singleShot(0, qApp, [&] {
            auto *d = dynamic_cast<TfKvGridEditorFormSettings *>(QApplication::activeModalWidget());
            if (!d)
                return;
            seen = true;
            EXPECT_EQ(d->windowTitle(), QStringLiteral("3D Preview Settings"));
            // A new user sees the defaults.
            EXPECT_NEAR(d->seAlpha->value(), 0.7, 1e-6);
            EXPECT_EQ(d->pColor->Color(), clAqua);
            d->seAlpha->setValue(0.3);
            d->bClose->click();
        });
        AForm.bPreviewSettings->click();
        EXPECT_TRUE(seen);
        EXPECT_NEAR(previewAlpha(), 0.3, 1e-6);
    });
    // The next start of the program has the material every start has...
    GridPreviewMaterial().FrontProperties().SetDiffuseAlpha(0.7f);
    // ...and its first session's preview takes the opacity last chosen.
    session([&](TfKvGridEditorForm &AForm) {
        EXPECT_NEAR(previewAlpha(), 0.3, 1e-6);
        // Back to what a new user has, for the tests that follow.
        QTimer::singleShot(0, qApp, [] {
            if (auto *d = dynamic_cast<TfKvGridEditorFormSettings *>(QApplication::activeModalWidget())) {
                d->seAlpha->setValue(0.7);
                d->bClose->click();
            }
        });
        AForm.bPreviewSettings->click();
        EXPECT_NEAR(previewAlpha(), 0.7, 1e-6);
    });
}

// The surface form's attribute grids and transparent colour: a disabled button
// says what it misses; adding another surface and removing it again through
// the buttons.
TEST_F(SurfaceCommands, TheSurfaceFormsAttributeButtonsSayWhatTheyMiss)
{
    TekKvSurface *terrain = AddSurface(QStringLiteral("Terrain"), 5, 3);
    Select(terrain);
    QAction *properties = main->Action(QStringLiteral("aManagerObjectProperties"));
    ASSERT_NE(properties, nullptr);
    properties->trigger();
    pump();
    QPointer<TfKvSurfaceEditor> form = qobject_cast<TfKvSurfaceEditor *>(terrain->Editor());
    ASSERT_FALSE(form.isNull());
    // The only surface: nothing to add, nothing to remove.
    EXPECT_FALSE(form->bAddAttributeSurface->isEnabled());
    EXPECT_EQ(form->bAddAttributeSurface->toolTip(),
              QStringLiteral("There is no other surface to add as an attribute grid"));
    EXPECT_FALSE(form->bRemoveAttributeSurface->isEnabled());
    EXPECT_EQ(form->bRemoveAttributeSurface->toolTip(), QStringLiteral("Select an attribute grid in the list first"));
    if (form->cbTransparentColor->isChecked())
        form->cbTransparentColor->click();
    EXPECT_FALSE(form->bTransparentColor->isEnabled());
    EXPECT_EQ(form->bTransparentColor->toolTip(),
              QStringLiteral("Tick \"Apply Transparent Color\" to choose the colour"));
    form->cbTransparentColor->click();
    EXPECT_TRUE(form->bTransparentColor->isEnabled());
    EXPECT_TRUE(form->bTransparentColor->toolTip().isEmpty());
    form->close();
    pump();

    // With a second surface it can be added, then chosen and removed.
    AddSurface(QStringLiteral("Clay top"), 5, 3);
    Select(terrain);
    properties->trigger();
    pump();
    form = qobject_cast<TfKvSurfaceEditor *>(terrain->Editor());
    ASSERT_FALSE(form.isNull());
    ASSERT_EQ(form->cboAttributeSurfaces->currentText(), QStringLiteral("Clay top"));
    ASSERT_TRUE(form->bAddAttributeSurface->isEnabled());
    EXPECT_TRUE(form->bAddAttributeSurface->toolTip().isEmpty());
    form->bAddAttributeSurface->click();
    ASSERT_EQ(form->sgAttributeSurfaces->rowCount(), 1);
    EXPECT_FALSE(form->bAddAttributeSurface->isEnabled());
    form->sgAttributeSurfaces->selectRow(0);
    ASSERT_TRUE(form->bRemoveAttributeSurface->isEnabled());
    EXPECT_TRUE(form->bRemoveAttributeSurface->toolTip().isEmpty());
    form->bRemoveAttributeSurface->click();
    EXPECT_EQ(form->sgAttributeSurfaces->rowCount(), 0);
    EXPECT_TRUE(form->bAddAttributeSurface->isEnabled());
    form->close();
    pump();
}

// "Export To File..." of the surface form exports the grid read: a new
// surface without one has the button disabled with what it misses; the
// surface of a grid file has it enabled with its hint.
TEST_F(SurfaceCommands, TheSurfaceFormExportsOnlyAGridThatWasRead)
{
    TekKvObject *group = TekKalvoraManager::GetKvObject(QStringLiteral("Surfaces"));
    ASSERT_NE(group, nullptr);
    Select(group);
    QAction *create = main->Action(QStringLiteral("aKvObjectsNewSurface"));
    ASSERT_NE(create, nullptr);
    main->EnableDisable(true);
    ASSERT_TRUE(create->isEnabled()) << create->toolTip().toStdString();
    create->trigger();
    pump();
    const auto made = TekKalvoraManager::GetKvObjectsOf<TekKvSurface>();
    ASSERT_EQ(made.size(), 1u);
    QPointer<TfKvSurfaceEditor> form = qobject_cast<TfKvSurfaceEditor *>(made[0]->Editor());
    ASSERT_FALSE(form.isNull());
    EXPECT_FALSE(form->bExportGrid->isEnabled());
    EXPECT_EQ(form->bExportGrid->toolTip(),
              QStringLiteral("The surface has no grid read yet: choose its dataset and \"Refresh Data...\" first"));
    form->close();
    pump();

    TekKvSurface *terrain = AddSurface(QStringLiteral("Terrain"), 5, 3);
    Select(terrain);
    main->Action(QStringLiteral("aManagerObjectProperties"))->trigger();
    pump();
    form = qobject_cast<TfKvSurfaceEditor *>(terrain->Editor());
    ASSERT_FALSE(form.isNull());
    EXPECT_TRUE(form->bExportGrid->isEnabled());
    EXPECT_EQ(form->bExportGrid->toolTip(), QStringLiteral("Export grid snapshot"));
    form->close();
    pump();
}

TEST_F(SurfaceCommands, OpeningAProjectWritesTheWorldFileOfAPictureDrapedOverASurface)
{
    const SurfaceCommandsManagers managers;
    // A 200 x 100 picture without a world file, draped over 1000..1040 x 2000..2020.
    const QString picture = tmp.filePath(QStringLiteral("photo.jpg"));
    QImage image(200, 100, QImage::Format_RGB32);
    image.fill(Qt::darkGreen);
    ASSERT_TRUE(image.save(picture, "JPG"));
    TekKvSource *source = KalvoraSourceManager()->AddNewSource(TekKvSourceType::stFile);
    ASSERT_NE(source, nullptr);
    source->SetSourceName(QStringLiteral("Photo"));
    source->SetSourceSubType(TekKvSourceSubType::sstFileJPG);
    source->SetSource(picture);
    auto dataset = std::make_unique<TekKvDatasetGraphic>();
    dataset->SetDatasetName(QStringLiteral("Photo"));
    dataset->SetSourceName(QStringLiteral("Photo"));
    dataset->GraphicType = TekKvGraphicType::gtJPG;
    KalvoraDatasetManager()->Add(std::move(dataset));
    TekKvSurface *s = AddSurface(QStringLiteral("Terrain"), 5, 2);
    s->SetGraphicDatasetName(QStringLiteral("Photo"));
    s->GraphicExtent() = TqmExtent(1000, 1040, 2000, 2020);
    const QString project = tmp.filePath(QStringLiteral("drape.kvmod"));
    answer = TModalResult::mrOk;
    ASSERT_TRUE(main->SaveProjectAs(false, project)) << asked.join('|').toStdString();
    const QString world = tmp.filePath(QStringLiteral("photo.jgw"));
    QFile::remove(world);

    ASSERT_TRUE(main->OpenProject(project)) << asked.join('|').toStdString();
    ASSERT_TRUE(QFileInfo::exists(world));
    const QStringList lines = QString::fromLatin1(kvtest::readFile(world))
                                  .split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 6);
    // Pixel size 0.2 x -0.2, the top left pixel's centre at (1000.1, 2019.9).
    const double expected[] = {0.2, 0, 0, -0.2, 1000.1, 2019.9};
    for (int i = 0; i < 6; ++i)
        EXPECT_NEAR(lines[i].toDouble(), expected[i], 1e-9) << i;
    // GDAL places the picture over the draped area.
    QString out;
    ASSERT_EQ(kvtest::runProgram(QStringLiteral("gdalinfo"), {picture}, &out), 0) << out.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("Origin = (1000.000000000000000,2020.000000000000000)")))
        << out.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("Pixel Size = (0.200000000000000,-0.200000000000000)")))
        << out.toStdString();
}

TEST_F(SurfaceCommands, TheSurfaceFormAssociatesAnotherPointSetOnlyWhenTheUserAgrees)
{
    struct TCase
    {
        TModalResult Answer;
        bool OthersReplace; // the other point set's interpolation writes the surface
    } cases[] = {{TModalResult::mrYes, true}, {TModalResult::mrNo, false}};
    const SurfaceCommandsManagers managers;
    TGrid grid(TGridValueType::gvtDouble);
    grid.InitGrid(1000, 2000, 1020, 2020, 3, 3);
    const QString file = tmp.filePath(QStringLiteral("terrain.grd"));
    grid.SaveSurferBinary7(file);
    int n = 0;
    for (const TCase &c : cases) {
        const QString name = QStringLiteral("Terrain %1").arg(n);
        TekKvSurface *terrain = CreateSurfaceFromGridFile(file, name);
        ASSERT_NE(terrain, nullptr);
        auto addPoints = [](const QString &AName) {
            auto *p = new TekKvXYZPoints;
            TekKalvoraManager::Scene()->KvRootObject()->Insert(0, p);
            p->SetDisplayName(AName);
            return p;
        };
        TekKvXYZPoints *samples = addPoints(QStringLiteral("Samples %1").arg(n));
        TekKvXYZPoints *others = addPoints(QStringLiteral("Others %1").arg(n));
        ++n;
        InterpolationSourceOf(samples)->InterpInterpolation()->ReplaceName = name;
        Select(terrain);
        main->Action(QStringLiteral("aManagerObjectProperties"))->trigger();
        pump();
        auto *form = qobject_cast<TfKvSurfaceEditor *>(terrain->Editor());
        ASSERT_NE(form, nullptr);
        ASSERT_TRUE(form->cbAssociatedPoints->isEnabled());
        ASSERT_GE(form->cbAssociatedPoints->findText(others->DisplayName()), 0);
        EXPECT_EQ(form->cbAssociatedPoints->currentText(), samples->DisplayName());
        // The surface has its point set: choosing another asks first.
        asked.clear();
        answer = c.Answer;
        form->cbAssociatedPoints->setCurrentIndex(form->cbAssociatedPoints->findText(others->DisplayName()));
        ASSERT_EQ(asked.size(), 1);
        EXPECT_TRUE(asked[0].startsWith(QStringLiteral("The Surface is already associated with XYZ Points. ")))
            << asked[0].toStdString();
        EXPECT_TRUE(asked[0].endsWith(QStringLiteral("Are you sure you want make this new association?")));
        form->bApply->click();
        pump();
        EXPECT_EQ(InterpolationSourceOf(others)->InterpInterpolation()->ReplaceName,
                  c.OthersReplace ? name : QString());
        EXPECT_EQ(InterpolationSourceOf(samples)->InterpInterpolation()->ReplaceName, name);
        form->close();
        pump();
    }
}

TEST_F(SurfaceCommands, AdvancedPerformanceOfTheSurfaceFormSetsTheTerrainRenderer)
{
    TekKvSurface *terrain = AddSurface(QStringLiteral("Terrain"), 5, 3);
    Select(terrain);
    main->Action(QStringLiteral("aManagerObjectProperties"))->trigger();
    pump();
    auto *form = qobject_cast<TfKvSurfaceEditor *>(terrain->Editor());
    ASSERT_NE(form, nullptr);
    ASSERT_TRUE(form->bAdvancedPerformance->isEnabled());
    TekTerrainLodSettings &lod = terrain->TerrainSettings();
    lod.CLODPrecision = 77;
    // "Restore Defaults" then "Close" changes nothing; "Apply" writes; "OK" writes and closes.
    struct TCase
    {
        const char *Name;
        std::function<void(TfKvSurfaceAdvPerfEditor *)> Play;
        int Precision;
        TekTerrainQualityStyle Style;
    };
    const TCase cases[] = {
        {"defaults then close",
         [](TfKvSurfaceAdvPerfEditor *e) {
             EXPECT_EQ(e->seCLODPrecision->value(), 77) << "filled from the surface";
             e->bRestoreDefaults->click();
             e->bClose->click();
         },
         77, TekTerrainQualityStyle::hrsFullGeometry},
        {"defaults then apply",
         [](TfKvSurfaceAdvPerfEditor *e) {
             e->bRestoreDefaults->click();
             e->bApply->click();
             e->bClose->click();
         },
         50, TekTerrainQualityStyle::hrsTesselated},
        {"values then OK",
         [](TfKvSurfaceAdvPerfEditor *e) {
             e->seCLODPrecision->setValue(120);
             e->cbQualityStyle->setCurrentIndex(0);
             e->seMaxCameraDistance->setValue(25000);
             e->bOK->click();
         },
         120, TekTerrainQualityStyle::hrsFullGeometry},
    };
    for (const TCase &c : cases) {
        bool seen = false;
        QTimer::singleShot(0, [&] {
            auto *editor = qobject_cast<TfKvSurfaceAdvPerfEditor *>(QApplication::activeModalWidget());
            ASSERT_NE(editor, nullptr);
            EXPECT_EQ(editor->windowTitle(), QStringLiteral("Surface Performance"));
            seen = true;
            c.Play(editor);
        });
        form->bAdvancedPerformance->click();
        EXPECT_TRUE(seen) << c.Name;
        EXPECT_EQ(lod.CLODPrecision, c.Precision) << c.Name;
        EXPECT_EQ(lod.QualityStyle, c.Style) << c.Name;
    }
    EXPECT_DOUBLE_EQ(terrain->MaxCameraDistance(), 25000);
}

// The program answers what a surface asks of its windows: "Show Legend" of the
// object manager shows the surface's colour scale in a legend window named
// after it, and a press on the surface in the 3D view selects it in the object
// manager.
TEST_F(SurfaceCommands, ShowLegendShowsTheColourScaleAndAPressInTheViewSelectsTheSurface)
{
    TekKvSurface *relief = AddSurface(QStringLiteral("Relief"), 5, 4);
    TekKvSurface *other = AddSurface(QStringLiteral("Other"), 3, 3);
    relief->SurfaceBitmapMode = TekKvSurfaceBitmapMode::sbmColorScale;
    Select(relief);
    QAction *legend = main->Action(QStringLiteral("aManagerObjectLegend"));
    ASSERT_NE(legend, nullptr);
    ASSERT_TRUE(legend->isVisible());
    ASSERT_TRUE(legend->isEnabled()) << legend->toolTip().toStdString();
    legend->trigger();
    pump();
    auto *window = qobject_cast<TfColorScaleLegend *>(relief->LegendForm());
    ASSERT_NE(window, nullptr) << "no colour scale legend";
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Relief"));
    window->close();
    pump();

    // The press selects only with the general setting "select objects on 3D click".
    auto *events = dynamic_cast<IekKvMouseObjectEvents *>(relief->GLTerrainRenderer());
    ASSERT_NE(events, nullptr);
    TekKalvoraGlobal *g = KalvoraGlobal();
    ASSERT_NE(g, nullptr);
    const bool before = g->SelectObjectOn3DClick();
    const struct
    {
        bool Setting;
        TekKvObject *Selected;
    } cases[] = {{false, other}, {true, relief}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Setting);
        g->SetSelectObjectOn3DClick(c.Setting);
        Select(other);
        events->MouseDown(Qt::LeftButton, TShiftState{TShiftStateItem::ssLeft}, 0, 0);
        pump();
        EXPECT_EQ(main->KalvoraManager()->SelectedKvObject(), c.Selected);
    }
    g->SetSelectObjectOn3DClick(before);
}

// "Variogram..." of the surface and the 3D grid forms: a grid made by an
// interpolation other than kriging has no variogram, and the form says so.
TEST_F(SurfaceCommands, VariogramOfAGridInterpolatedWithoutKrigingSaysThereIsNone)
{
    const SurfaceCommandsManagers managers;
    for (const bool is3D : {false, true}) {
        SCOPED_TRACE(is3D ? "3D grid" : "surface");
        const QString file = tmp.filePath(is3D ? QStringLiteral("idw.grd3") : QStringLiteral("idw.grd"));
        WriteSmallGrid(file, is3D);
        // The settings of an inverse-distance run, beside the grid file.
        TekKalvoraInterpolation settings(tmp.path());
        settings.InterpolationType = is3D ? TekInterpolationType::it3DIDW : TekInterpolationType::it2DIDW;
        settings.SaveXML(file);
        ASSERT_TRUE(QFileInfo::exists(GetInterpolationSettingsFileName(file)));
        QString error;
        TekKvObject *object = is3D ? static_cast<TekKvObject *>(CreateGrid3DFromGridFile(file, "IDW", nullptr, &error))
                                   : CreateSurfaceFromGridFile(file, QStringLiteral("IDW"), nullptr, &error);
        ASSERT_NE(object, nullptr) << error.toStdString();
        Select(object);
        main->Action(QStringLiteral("aManagerObjectProperties"))->trigger();
        pump();
        QPushButton *variogram = nullptr;
        if (auto *form = dynamic_cast<TfKvSurfaceEditor *>(object->Editor()))
            variogram = form->bVariogram;
        else if (auto *form3 = dynamic_cast<TfKvGrid3DEditor *>(object->Editor()))
            variogram = form3->bVariogram;
        ASSERT_NE(variogram, nullptr);
        ASSERT_FALSE(variogram->isHidden());
        ASSERT_TRUE(variogram->isEnabled()) << variogram->toolTip().toStdString();
        asked.clear();
        variogram->click();
        EXPECT_EQ(asked, QStringList{QStringLiteral("Variogram not available")});
        if (QWidget *w = qobject_cast<QWidget *>(object->Editor()))
            w->close();
        pump();
    }
}

// The colour panels of the surface form open the colour dialog as their
// buttons do, the dialog's first custom colour the panel's; the panel then
// shows the chosen colour.
TEST_F(SurfaceCommands, TheSurfaceFormsColourPanelsOpenTheColourDialog)
{
    TekKvSurface *terrain = AddSurface(QStringLiteral("Terrain"), 5, 3);
    terrain->Color = 0x00FF00; // green
    Select(terrain);
    main->Action(QStringLiteral("aManagerObjectProperties"))->trigger();
    pump();
    auto *form = qobject_cast<TfKvSurfaceEditor *>(terrain->Editor());
    ASSERT_NE(form, nullptr);
    for (int i = 0; i < form->pcMain->count(); ++i)
        if (form->pcMain->widget(i)->isAncestorOf(form->pBackColor))
            form->pcMain->setCurrentIndex(i);
    if (!form->cbTransparentColor->isChecked())
        form->cbTransparentColor->click();
    // Panel and the colour chosen.
    struct Case
    {
        const char *Panel;
        QLabel *Widget;
        QColor Chosen;
    };
    const Case cases[] = {
        {"colour", form->pBackColor, QColor(200, 10, 30)},
        {"transparent colour", form->pTransparentColor, QColor(5, 6, 250)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Panel);
        ASSERT_TRUE(c.Widget->isEnabled());
        QColor started, custom;
        bool seen = false;
        QTimer::singleShot(0, [&] {
            auto *d = qobject_cast<QColorDialog *>(QApplication::activeModalWidget());
            if (!d)
                return;
            seen = true;
            started = d->currentColor();
            custom = QColorDialog::customColor(0);
            d->setCurrentColor(c.Chosen);
            d->accept();
        });
        QTest::mouseClick(c.Widget, Qt::LeftButton);
        ASSERT_TRUE(seen) << "the colour dialog was shown";
        if (c.Widget == form->pBackColor) {
            EXPECT_EQ(started, QColor(0, 255, 0));
            EXPECT_EQ(custom, QColor(0, 255, 0));
        }
        // The panel shows the chosen colour.
        EXPECT_TRUE(c.Widget->styleSheet().contains(c.Chosen.name())) << c.Widget->styleSheet().toStdString();
    }
    form->close();
    pump();
}

// The profile line style list shows a sample of each style before its name:
// a solid line has no gap, the others gaps of their own pattern; an item not
// selected draws its line in the surface's colour.
TEST_F(SurfaceCommands, TheProfileLineStyleListShowsEachStyle)
{
    TekKvSurface *terrain = AddSurface(QStringLiteral("Terrain"), 5, 3);
    terrain->Color = 0x0000FF; // red
    Select(terrain);
    main->Action(QStringLiteral("aManagerObjectProperties"))->trigger();
    pump();
    auto *form = qobject_cast<TfKvSurfaceEditor *>(terrain->Editor());
    ASSERT_NE(form, nullptr);
    QComboBox *styles = form->cboProLineStyle;
    ASSERT_EQ(styles->count(), 5);
    QAbstractItemDelegate *delegate = styles->itemDelegate();
    QStringList patterns;
    for (int row = 0; row < styles->count(); ++row) {
        QImage image(120, 17, QImage::Format_RGB32);
        image.fill(Qt::white);
        QStyleOptionViewItem option;
        option.rect = image.rect();
        option.palette.setColor(QPalette::Base, Qt::white);
        option.palette.setColor(QPalette::Text, Qt::black);
        option.state = QStyle::State_Enabled;
        {
            QPainter painter(&image);
            delegate->paint(&painter, option, styles->model()->index(row, 0));
        }
        QString pattern;
        for (int x = 2; x <= 30; ++x) {
            const QColor p = image.pixelColor(x, 8);
            pattern += p == QColor(Qt::white) ? u'.' : u'-';
            if (p != QColor(Qt::white))
                EXPECT_GT(p.red(), 150) << styles->itemText(row).toStdString() << " at " << x;
        }
        patterns << pattern;
        // The name stands right of the sample.
        bool text = false;
        for (int x = 34; x < image.width() && !text; ++x)
            for (int y = 0; y < image.height() && !text; ++y)
                text = image.pixelColor(x, y) != QColor(Qt::white);
        EXPECT_TRUE(text) << styles->itemText(row).toStdString();
    }
    EXPECT_FALSE(patterns[0].contains(u'.')) << patterns[0].toStdString();
    for (int i = 1; i < patterns.size(); ++i) {
        EXPECT_TRUE(patterns[i].contains(u'.') && patterns[i].contains(u'-')) << patterns[i].toStdString();
        for (int j = 0; j < i; ++j)
            EXPECT_NE(patterns[i], patterns[j]) << styles->itemText(i).toStdString();
    }
    form->close();
    pump();
}
