// The grid editor window's selections: the polygon tools turn the edit into
// a polygon selection and every click of the map polygon tool refreshes the
// preview with the clicked polygon; choices the engine cannot fill are
// disabled with their reasons; a discrete 3D grid shows its symbols.
#include "kvObjectEditors.h"
#include "GridEditorTestSupport.h"
#include "TestAnswers.h"
#include "kvGridEditor.h"
#include "kvGridEditorForm.h"
#include "kvKalvoraGlobal.h"
#include "kvKalvoraTools.h"
#include "kvKalvoraViewer.h"
#include "kvObject.h"
#include "kvSurface.h"
#include "qmGrid.h"
#include "qmTypes.h"

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QPointer>
#include <QStackedWidget>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace selectiontest {

using XY = std::pair<double, double>;

// A grid object that records, at every preview, the geometry of its settings
// and the polygon the engine's polygon fill reads (the digitized points).
class SelectionGrid : public TekKvObject, public IekKvGridObject
{
public:
    SelectionGrid(int ANz, TGridValueType AType) : GridData(AType)
    {
        SetDisplayName(QStringLiteral("Edited"));
        if (ANz > 1)
            GridData.InitGrid(0, 0, 0, 90, 90, 18, 10, 10, 10, AType);
        else
            GridData.InitGrid(0, 0, 90, 90, 10, 10);
        GridData.Fill(1);
    }
    TGrid GridData;
    TekGridEditorSettings Settings;
    std::vector<TekGridEditGeometry> Geometries;
    std::vector<std::vector<XY>> Polygons;
    TGrid *EditGrid() override { return &GridData; }
    TekGridEditorSettings *EditGetSettings() override { return &Settings; }
    void EditSettingsChanged() override {}
    void EditUpdatePreview() override
    {
        Geometries.push_back(Settings.Geometry);
        std::vector<XY> polygon;
        const TqmCoords &c = SharedDigiCoords().Coords();
        for (int i = 0; i < c.Count(); ++i)
            polygon.emplace_back(c[i]->Easting(), c[i]->Northing());
        Polygons.push_back(polygon);
    }
    void EditShowSelection() override {}
    void EditClearSelection() override {}
    void EditApply() override {}
    void EditUndo() override {}
    void EditRedo() override {}
    void EditMoveTo(double, double, double) override {}
    bool EditPreviewFormGetVisible() override { return false; }
    void EditPreviewFormSetVisible(bool) override {}
    bool EditLinkedFormGetVisible() override { return false; }
    void EditLinkedFormSetVisible(bool) override {}
    void EditSelectNodes(double, double, double, TekKvObject *) override {}
    void EditPickValue(double) override {}
    void EditPickSymbol(const TqmSymbol *) override {}
};

// A discrete 3D grid object with symbols of its own.
class SelectionSymbolGrid : public SelectionGrid, public IekLinkedGridObject
{
public:
    SelectionSymbolGrid() : SelectionGrid(10, TGridValueType::gvtByte) {}
    bool EditIsLinked() const override { return false; }
    void SetEditIsLinked(bool) override {}
    std::vector<std::pair<int, QString>> LinkedSymbols() const override
    {
        return {{2, QStringLiteral("Sand")}, {5, QStringLiteral("Clay")}, {7, QStringLiteral("Till")}};
    }
    bool LastEditedSymbol(int &) const override { return false; }
    void EditApplyLinked(int) override {}
};

QStringList ComboItems(const QComboBox *ACombo)
{
    QStringList r;
    for (int i = 0; i < ACombo->count(); ++i)
        r << ACombo->itemText(i);
    return r;
}

// The reason an entry is disabled ("" when it is enabled).
QString ComboEntryReason(const QComboBox *ACombo, const QString &AText)
{
    const auto *m = qobject_cast<const QStandardItemModel *>(ACombo->model());
    const int i = ACombo->findText(AText);
    if (!m || i < 0)
        return QStringLiteral("<missing>");
    const QStandardItem *item = m->item(i);
    return item->isEnabled() ? QString() : item->toolTip();
}

void SettleEvents()
{
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}

class GridEditorSelection : public ::testing::Test
{
protected:
    GridEditorSelection() : Global(QStringLiteral("Kalvora3DTest"), Temp.path())
    {
        InstallToolViewerServices();
        SharedDigiCoords().Clear();
    }
    ~GridEditorSelection() override
    {
        SetActiveTool(TekKvToolType::ttNone);
        SharedDigiCoords().Clear();
        GridEditorSelectionFills() = {};
        GridEditorSymbolListener() = nullptr;
        GridEditorAppliedPolygonListener() = nullptr;
        SettleEvents();
    }
    QTemporaryDir Temp;
    TekKalvoraGlobal Global;
};

} // namespace selectiontest

using namespace selectiontest;

TEST_F(GridEditorSelection, MapPolygonClicksReachThePreviewInOrder)
{
    GridEditorSelectionFills().MapPolygon = true;
    SelectionGrid grid(1, TGridValueType::gvtDouble);
    grid.Settings.Geometry = TekGridEditGeometry::gegRectangle;
    TfKvGridEditorForm form;
    form.SetEditedObject(&grid);
    form.show();
    SettleEvents();
    EXPECT_EQ(ComboItems(form.cbGeometry), (QStringList{QStringLiteral("Ellipsis"), QStringLiteral("Rectangle")}));
    ASSERT_TRUE(form.aToolGridPolyHori->isEnabled());
    // Tools of 3D grids, taken up in another window, leave a 2D edit alone.
    for (TekKvToolType t : {TekKvToolType::ttGridPolyVert, TekKvToolType::ttGridEyeDropperGrid}) {
        SetActiveTool(t);
        SettleEvents();
        EXPECT_EQ(grid.Settings.Geometry, TekGridEditGeometry::gegRectangle);
    }

    form.aToolGridPolyHori->trigger();
    SettleEvents();
    EXPECT_EQ(grid.Settings.Geometry, TekGridEditGeometry::gegPolyHori);
    EXPECT_EQ(form.cbGeometry->currentText(), QStringLiteral("Map Polygon"));
    EXPECT_EQ(form.pgGeometry->currentWidget(), static_cast<QWidget *>(form.lbPolyHori));
    EXPECT_FALSE(form.pcPages->isTabVisible(1)); // no centre to move
    EXPECT_TRUE(form.aToolGridPolyHori->isChecked());

    // Three clicks in the 3D view with the tool: each refreshes the preview
    // with the points clicked so far, in order.
    const std::vector<XY> clicks = {{10, 10}, {80, 15}, {40, 70}};
    const auto &add = TekKalvoraViewerServices::Instance().AddToolPoint;
    ASSERT_TRUE(bool(add));
    for (size_t n = 0; n < clicks.size(); ++n) {
        grid.Polygons.clear();
        grid.Geometries.clear();
        add(TekKvToolType::ttGridPolyHori, clicks[n].first, clicks[n].second, 0);
        SettleEvents();
        ASSERT_FALSE(grid.Polygons.empty()) << "click " << n;
        EXPECT_EQ(grid.Geometries.back(), TekGridEditGeometry::gegPolyHori);
        EXPECT_EQ(grid.Polygons.back(), std::vector<XY>(clicks.begin(), clicks.begin() + long(n) + 1));
    }
    // Apply Edit keeps the polygon for the map windows.
    std::vector<XY> kept;
    GridEditorAppliedPolygonListener() = [&](const TqmCoords *ACoords) {
        for (int i = 0; i < ACoords->Count(); ++i)
            kept.emplace_back((*ACoords)[i]->Easting(), (*ACoords)[i]->Northing());
    };
    form.aEditApply->trigger();
    EXPECT_EQ(kept, clicks);
    SetActiveTool(TekKvToolType::ttDefault);
    SettleEvents();
    // Back at the pointer the last shape returns and the polygon entry goes.
    EXPECT_EQ(grid.Settings.Geometry, TekGridEditGeometry::gegRectangle);
    EXPECT_EQ(ComboItems(form.cbGeometry), (QStringList{QStringLiteral("Ellipsis"), QStringLiteral("Rectangle")}));
    EXPECT_TRUE(form.pcPages->isTabVisible(1));
}

TEST_F(GridEditorSelection, ChoosingAPolygonEntryActivatesItsTool)
{
    GridEditorSelectionFills() = {true, true, false};
    SelectionGrid grid(10, TGridValueType::gvtSingle);
    TfKvGridEditorForm form;
    form.SetEditedObject(&grid);
    form.show();
    SettleEvents();
    const std::pair<const char *, TekKvToolType> cases[] = {{"Profile Polygon", TekKvToolType::ttGridPolyVert},
                                                            {"Map Polygon", TekKvToolType::ttGridPolyHori},
                                                            {"Eye Dropper", TekKvToolType::ttGridEyeDropperGrid},
                                                            {"Box", TekKvToolType::ttDefault}};
    for (const auto &[text, tool] : cases) {
        form.cbGeometry->setCurrentIndex(form.cbGeometry->findText(QString::fromLatin1(text)));
        SettleEvents();
        EXPECT_EQ(Global.ActiveToolType(), tool) << text;
        EXPECT_EQ(form.cbGeometry->currentText(), QString::fromLatin1(text));
    }
    EXPECT_EQ(grid.Settings.Geometry, TekGridEditGeometry::gegBox);
}

TEST_F(GridEditorSelection, ChoicesWithoutTheirFillCarryTheirReasons)
{
    kvtest::TAnswers answers;
    SelectionGrid grid3D(10, TGridValueType::gvtSingle), grid2D(1, TGridValueType::gvtDouble);
    TfKvGridEditorForm form3D, form2D;
    form3D.SetEditedObject(&grid3D);
    form2D.SetEditedObject(&grid2D);
    EXPECT_EQ(ComboItems(form3D.cbGeometry),
              (QStringList{QStringLiteral("Ellipsoid"), QStringLiteral("Cylinder"), QStringLiteral("Box"),
                           QStringLiteral("Profile Polygon"), QStringLiteral("Map Polygon"),
                           QStringLiteral("Eye Dropper"), QStringLiteral("Vector Theme"), QStringLiteral("3D Grid")}));
    const QString polygonReason = QStringLiteral(
        "Not available in this version: needs the grid editor's selection of the nodes inside a polygon");
    const QString profileReason = QStringLiteral(
        "Not available in this version: needs the profile windows' marking of the nodes inside their polygon");
    const QString vectorReason =
        QStringLiteral("Not available in this version: needs vector theme objects to edit with");
    const QString gridReason =
        QStringLiteral("Not available in this version: needs 3D grids as the selection of another grid");
    const QString only3D = QStringLiteral("Only for 3D grids");
    struct TEntry
    {
        const char *Text;
        QString Reason;
    };
    const TEntry entries[] = {{"Box", QString()},
                              {"Eye Dropper", QString()},
                              {"Profile Polygon", profileReason},
                              {"Map Polygon", polygonReason},
                              {"Vector Theme", vectorReason},
                              {"3D Grid", gridReason}};
    for (const TEntry &e : entries)
        EXPECT_EQ(ComboEntryReason(form3D.cbGeometry, QString::fromLatin1(e.Text)), e.Reason) << e.Text;
    struct TCommand
    {
        const char *Name;
        QAction *Action;
        bool Enabled;
        QString Reason;
    };
    const TCommand commands[] = {
        {"3D map polygon tool", form3D.aToolGridPolyHori, false, polygonReason},
        {"3D profile polygon tool", form3D.aToolGridPolyVert, false, profileReason},
        {"3D pick value tool", form3D.aToolGridEyeDropper, true, form3D.aToolGridEyeDropper->text()},
        {"3D grid operation", form3D.aEditGridOperation, false,
         QStringLiteral("Not available in this version: needs the grid operations")},
        {"2D map polygon tool", form2D.aToolGridPolyHori, false, polygonReason},
        {"2D profile polygon tool", form2D.aToolGridPolyVert, false, only3D},
        {"2D pick value tool", form2D.aToolGridEyeDropper, false, only3D},
        {"2D pick nodes tool", form2D.aToolGridEyeDropperGrid, false, only3D},
        {"2D grid operation", form2D.aEditGridOperation, false, only3D},
    };
    for (const TCommand &c : commands) {
        EXPECT_EQ(c.Action->isEnabled(), c.Enabled) << c.Name;
        EXPECT_EQ(c.Action->toolTip(), c.Reason) << c.Name;
    }
    // A stored geometry that cannot be filled is not shown as chosen.
    grid3D.Settings.Geometry = TekGridEditGeometry::gegVector;
    form3D.InitControls(grid3D.Settings);
    EXPECT_EQ(form3D.cbGeometry->currentText(), QStringLiteral("Ellipsoid"));
    // With the polygon fill the polygon tools are offered.
    GridEditorSelectionFills().MapPolygon = true;
    form3D.InitControls(grid3D.Settings);
    EXPECT_EQ(ComboEntryReason(form3D.cbGeometry, QStringLiteral("Map Polygon")), QString());
    EXPECT_EQ(ComboEntryReason(form3D.cbGeometry, QStringLiteral("Profile Polygon")), profileReason);
    EXPECT_TRUE(form3D.aToolGridPolyHori->isEnabled());
    EXPECT_FALSE(form3D.aToolGridPolyVert->isEnabled());
    // With the profile windows' fill the profile polygon is offered for 3D
    // grids only; a 2D grid keeps its reason.
    GridEditorSelectionFills().ProfilePolygon = true;
    form3D.InitControls(grid3D.Settings);
    form2D.InitControls(grid2D.Settings);
    EXPECT_EQ(ComboEntryReason(form3D.cbGeometry, QStringLiteral("Profile Polygon")), QString());
    EXPECT_TRUE(form3D.aToolGridPolyVert->isEnabled());
    EXPECT_EQ(form2D.cbGeometry->findText(QStringLiteral("Profile Polygon")), -1);
    EXPECT_FALSE(form2D.aToolGridPolyVert->isEnabled());
    EXPECT_EQ(form2D.aToolGridPolyVert->toolTip(), only3D);
}

TEST_F(GridEditorSelection, DiscreteGridShowsItsSymbols)
{
    SelectionSymbolGrid grid;
    grid.Settings.SetValue = 5.2;
    grid.Settings.Algorithm = TekGridEditAlgorithm::geaSmooth; // not offered: Set Value instead
    std::vector<int> chosen;
    GridEditorSymbolListener() = [&](TekKvObject *AObject, int AValue) {
        EXPECT_EQ(AObject, static_cast<TekKvObject *>(&grid));
        chosen.push_back(AValue);
    };
    // Both grids outlive the form, which reads the shown grid as it goes.
    SelectionGrid continuous(10, TGridValueType::gvtSingle);
    TfKvGridEditorForm form;
    form.SetEditedObject(&grid);
    EXPECT_EQ(ComboItems(form.cbSymbol),
              (QStringList{QStringLiteral("Sand"), QStringLiteral("Clay"), QStringLiteral("Till")}));
    EXPECT_EQ(form.cbSymbol->currentText(), QStringLiteral("Clay")); // 5.2 rounds to 5
    EXPECT_EQ(form.cbAlgorithm->findText(QStringLiteral("Gaussian")), -1);
    EXPECT_EQ(form.cbAlgorithm->findText(QStringLiteral("Smooth")), -1);
    EXPECT_EQ(form.cbAlgorithm->currentText(), QStringLiteral("Set Value"));
    EXPECT_EQ(form.seSetValue->decimals(), 0);
    EXPECT_EQ(form.seAddValue->decimals(), 0);
    EXPECT_TRUE(form.cbSymbol->isEnabled());
    EXPECT_FALSE(form.seSetValue->isEnabled());
    ASSERT_FALSE(chosen.empty()); // the linked grids learn the shown symbol
    EXPECT_EQ(chosen.back(), 5);
    // The user's choice becomes the Set Value; SelectSymbol does the same.
    form.cbSymbol->setCurrentIndex(form.cbSymbol->findText(QStringLiteral("Till")));
    EXPECT_EQ(form.seSetValue->value(), 7);
    EXPECT_EQ(chosen.back(), 7);
    form.SelectSymbol(2);
    EXPECT_EQ(form.cbSymbol->currentText(), QStringLiteral("Sand"));
    EXPECT_EQ(form.seSetValue->value(), 2);
    EXPECT_EQ(chosen.back(), 2);
    TekGridEditorSettings read;
    form.ReadControls(read);
    EXPECT_EQ(read.SetValue, 2);
    // A continuous 3D grid has no symbol list and shows two decimals.
    form.SetEditedObject(&continuous);
    EXPECT_EQ(form.cbSymbol->count(), 0);
    EXPECT_EQ(form.seSetValue->decimals(), 2);
    EXPECT_FALSE(form.cbSymbol->isEnabled());
}

namespace selectiontest {

// Crossing-number test of a point against a closed polygon.
bool InsidePolygon(const std::vector<XY> &APolygon, double AX, double AY)
{
    bool inside = false;
    for (size_t i = 0, j = APolygon.size() - 1; i < APolygon.size(); j = i++) {
        const auto [xi, yi] = APolygon[i];
        const auto [xj, yj] = APolygon[j];
        if ((yi > AY) != (yj > AY) && AX < (xj - xi) * (AY - yi) / (yj - yi) + xi)
            inside = !inside;
    }
    return inside;
}

} // namespace selectiontest

TEST_F(GridEditorSelection, SurfaceMapPolygonSetsExactlyTheNodesInside)
{
    InstallGridEditorForm();
    TekKvSurface surface;
    surface.SetGrid(RampGrid()); // 50 x 50 nodes from (1000, 2000), spacing 10
    QPointer<QObject> window = surface.ShowEditorForm();
    auto *form = qobject_cast<TfKvGridEditorForm *>(window.data());
    ASSERT_NE(form, nullptr);
    form->cbAlgorithm->setCurrentText("Set Value");
    form->seSetValue->setValue(7.25);
    form->rbOverwriteAll->click();
    ASSERT_TRUE(form->aToolGridPolyHori->isEnabled());
    form->aToolGridPolyHori->trigger();
    SettleEvents();
    ASSERT_EQ(form->cbGeometry->currentText(), QStringLiteral("Map Polygon"));
    // A concave polygon clicked in the 3D view (corners off the nodes).
    const std::vector<XY> clicks = {
        {1103.3, 2101.7}, {1301.1, 2124.2}, {1207.7, 2203.9}, {1296.6, 2352.2}, {1151.4, 2301.3}};
    for (const XY &c : clicks)
        TekKalvoraViewerServices::Instance().AddToolPoint(TekKvToolType::ttGridPolyHori, c.first, c.second, 0);
    SettleEvents();
    surface.EditApply();
    int inside = 0, wrong = 0;
    for (int j = 0; j < 50; ++j)
        for (int i = 0; i < 50; ++i) {
            const bool in = InsidePolygon(clicks, 1000 + 10.0 * i, 2000 + 10.0 * j);
            inside += in;
            wrong += surface.Grid()->GetValue(i, j) != (in ? 7.25 : 100.0 + i);
        }
    EXPECT_GT(inside, 100);
    EXPECT_EQ(wrong, 0);
    surface.StopEditing();
    KvObjectEditors().Register(GridEditorWindowKey(), {});
}
