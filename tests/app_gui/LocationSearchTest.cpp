// The online search for a location as a user meets it: File > "Project
// Settings..." > "Edit..." opens the scene extent editor, whose search finds
// Danish land parcels and centres the extent on the chosen one; the address
// search asks for the map's coordinate system first. The parcel service is a
// stand-in on the loopback.
#include "AppFixture.h"

#include "../Kalvora3DObjects/portal/StubPortal.h"
#include "kvExtentFrame.h"
#include "kvGisViewerWnd.h"
#include "kvKalvoraManagerMenus.h"
#include "kvKalvoraManagerTree.h"
#include "kvKalvora.h"
#include "kvMap.h"
#include "kvMapControls.h"
#include "kvMapWindow.h"
#include "kvLocationSearch.h"
#include "kvMainForm.h"
#include "kvProjectSettingsDialog.h"
#include "kvWelcome.h"
#include "qmRecentFiles.h"
#include "qmRegistry.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QTimer>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QUrlQuery>

// Drives two dialogs through one handler: the settings dialog arrives first and its Edit button
// leads to the extent editor, which the same handler recognises by type. Most results are only
// recorded there and checked once the command has returned.
TEST_F(AppFixture, SceneExtentEditorFindsAParcelAndCentresTheExtentOnIt)
{
    TStubPortal stub;
    ASSERT_TRUE(stub.Start());
    // The first parcel gives its centre as JSON numbers, the second as strings; choosing each row
    // below shows that both forms are read.
    stub.Pages[QStringLiteral("jordstykker")] =
        R"([{"betegnelse":"7a, Ribe Bygrunde","visueltcenter_x":480123.5,"visueltcenter_y":6133456.25},
            {"betegnelse":"7b, Ribe Bygrunde","visueltcenter_x":"480200.0","visueltcenter_y":"6133500.0"}])";
    // Points the parcel search at the stub, so its requests can be read back from stub.Requests at
    // the end.
    ProgramRegistry()->SetValue(QStringLiteral("\\GeneralSettings"), QStringLiteral("URL_ParcelSearch"),
                                stub.Base() + QStringLiteral("jordstykker"));

    auto main = StartWithNewProject(true);
    // The extent of a project is edited once it has been saved.
    ASSERT_TRUE(main->SaveProjectToFile(false, tmp.filePath(QStringLiteral("ribe.kvmod"))));

    // Filled inside the handler and read after the dialogs are closed, so they live outside it and
    // are captured by reference.
    QStringList lists;
    std::vector<std::array<double, 4>> extents;
    double width = 0;
    double height = 0;
    bool sawEditor = false;
    onDialog = [&](QDialog &d) {
        if (auto *settings = qobject_cast<TfKalvoraProjectSettingsEditor *>(&d)) {
            EXPECT_TRUE(settings->bEdit->isEnabled());
            settings->bEdit->click();
            return int(QDialog::Rejected);
        }
        auto *editor = qobject_cast<TfKalvoraExtentEditor *>(&d);
        // Any other dialog is turned away; sawEditor then stays false and the assertion after the
        // trigger prints the dialogs that did appear.
        if (!editor)
            return int(QDialog::Rejected);
        sawEditor = true;
        auto *search = editor->findChild<TfrKvLocationSearch *>();
        // EXPECT with a separate null test, because ASSERT leaves by a plain return, which does
        // not compile in a lambda that returns int.
        EXPECT_NE(search, nullptr) << "the editor has the location search";
        if (!search)
            return int(QDialog::Rejected);
        // The size before any parcel is chosen: choosing one may move the extent but must not
        // resize it.
        width = editor->seWidth->value();
        height = editor->seHeight->value();
        // Address: the map has no coordinate system here.
        search->eAddress->setText(QStringLiteral("Torvet 1, Ribe"));
        EXPECT_TRUE(search->bSearch->isEnabled());
        // With no coordinate system the click ends in a message, which is looked for in asked
        // further down.
        search->bSearch->click();
        // Parcels: a one-character parcel number is left out of the request.
        search->pcLocation->setCurrentIndex(1);
        EXPECT_FALSE(search->bSearch->isEnabled()) << "no district code yet";
        search->eEjerlav->setText(QStringLiteral("2000553"));
        search->eMatrikel->setText(QStringLiteral("7"));
        search->bSearch->click();
        // Read before the second parcel search, so the rows belong to the request with the
        // one-character number.
        for (int i = 0; i < search->lstAdresses->count(); ++i)
            lists << search->lstAdresses->item(i)->text();
        // Both rows are chosen in turn, so the second choice must move an extent that the first
        // has already moved. Each entry holds min X, max X, min Y, max Y, in that order.
        for (int row : {0, 1}) {
            search->ChooseResult(row);
            extents.push_back({editor->frSceneExtent->MinX(), editor->frSceneExtent->MaxX(),
                               editor->frSceneExtent->MinY(), editor->frSceneExtent->MaxY()});
        }
        EXPECT_DOUBLE_EQ(editor->seWidth->value(), width) << "the width stays";
        EXPECT_DOUBLE_EQ(editor->seHeight->value(), height) << "the height stays";
        // With a parcel number of two characters it goes into the request.
        search->eMatrikel->setText(QStringLiteral("7a"));
        // Only the request matters this time; the list it brings back is not looked at.
        search->bSearch->click();
        return int(QDialog::Rejected);
    };
    QAction *settings = main->Action(QStringLiteral("aFileProjectSettings"));
    ASSERT_NE(settings, nullptr);
    ASSERT_TRUE(settings->isEnabled()) << settings->toolTip().toStdString();
    settings->trigger();
    pump();

    ASSERT_TRUE(sawEditor) << dialogs.join(u' ').toStdString();
    EXPECT_TRUE(asked.contains(
        QStringLiteral("Please select a coordinate system for the map, before searching for an address.")));
    EXPECT_EQ(lists, QStringList({QStringLiteral("7a, Ribe Bygrunde"), QStringLiteral("7b, Ribe Bygrunde")}));
    ASSERT_EQ(extents.size(), 2u);
    // The centre is the mean of the two sides: entries 0 and 1 give X, entries 2 and 3 give Y.
    EXPECT_NEAR((extents[0][0] + extents[0][1]) / 2, 480123.5, 0.01);
    EXPECT_NEAR((extents[0][2] + extents[0][3]) / 2, 6133456.25, 0.01);
    EXPECT_NEAR(extents[0][1] - extents[0][0], width, 0.01);
    EXPECT_NEAR((extents[1][0] + extents[1][1]) / 2, 480200.0, 0.01);
    std::vector<QUrlQuery> queries;
    // Exactly two parcel requests are expected, one per click on the parcel page. Typing in the
    // fields and choosing a row must therefore send none.
    for (const auto &r : stub.Requests)
        if (r.Path == QLatin1String("jordstykker"))
            queries.emplace_back(r.Query);
    ASSERT_EQ(queries.size(), 2u);
    EXPECT_EQ(queries[0].queryItemValue(QStringLiteral("ejerlavkode")), QStringLiteral("2000553"));
    EXPECT_FALSE(queries[0].hasQueryItem(QStringLiteral("matrikelnr")));
    EXPECT_TRUE(queries[0].hasQueryItem(QStringLiteral("autocomplete")));
    // The parcel request names 25832 although the map has no coordinate system, so this search
    // does not depend on the map as the address search does.
    EXPECT_EQ(queries[0].queryItemValue(QStringLiteral("srid")), QStringLiteral("25832"));
    EXPECT_EQ(queries[1].queryItemValue(QStringLiteral("matrikelnr")), QStringLiteral("7a"));
    main->ClearAll();
    // Empties the stored list of recent projects, so that it keeps no entry for a file in the
    // temporary folder.
    TqmRecentFiles(QStringLiteral("Software\\Ekor\\Kalvora3D\\GeneralSettings\\RecentFiles_KvMOD")).SetListRegistry({});
}

// The map window's extent tool opens the scene extent editor with the search
// in the map's coordinate system: an address is placed by the map's EPSG code
// (the expected place as gdaltransform gives it for EPSG 4326 to 25832), and
// Apply and OK centre the map on the extent.
TEST_F(AppFixture, MapExtentEditorSearchesInTheMapsCoordinateSystemAndCentresTheMap)
{
    TStubPortal stub;
    ASSERT_TRUE(stub.Start());
    stub.Pages[QStringLiteral("search")] =
        R"(<searchresults><place lat="55.3283" lon="8.7633" display_name="Torvet, Ribe"/></searchresults>)";
    ProgramRegistry()->SetValue(QStringLiteral("\\GeneralSettings"), QStringLiteral("URL_AddressSearch"),
                                stub.Base() + QStringLiteral("search"));
    auto main = StartWithNewProject(true);
    ASSERT_TRUE(main->SaveProjectToFile(false, tmp.filePath(QStringLiteral("ribe.kvmod"))));
    // No dialog handler is used in this test; the timer below works the editor instead.
    onDialog = {};
    TekKvObject *maps = main->Kalvora()->KvRootMap();
    TekKalvoraManagerTree *tree = main->KalvoraManager();
    // The map root is selected before the actions are refreshed, so the new-map command is brought
    // up to date for that selection before it is triggered.
    tree->ClearObjectSelection();
    tree->SelectNode(tree->NodeOfObject(maps), false);
    tree->Menus()->UpdateManagerActions();
    for (QAction *a : tree->Menus()->pumMaps()->actions())
        if (a->objectName() == QLatin1String("aKvObjectsNewMap"))
            a->trigger();
    pump();
    // The new map is expected as the last child of the map root.
    auto *map = dynamic_cast<TekKvMap *>(maps->Children(maps->Count() - 1));
    ASSERT_NE(map, nullptr);
    auto *window = dynamic_cast<TfKvMapWindow *>(map->MapWindow());
    ASSERT_NE(window, nullptr);
    window->resize(600, 400);
    window->Show();
    // Must come before the address search, which otherwise asks for a coordinate system as in the
    // test above.
    map->GIS()->SetEpsg(25832);
    map->ZoomToSceneExtent();
    pump();
    window->Action(QStringLiteral("aExtentMove"))->trigger();
    TekKvMapExtent *frame = window->MapControlExtent();
    ASSERT_NE(frame, nullptr);

    bool saw = false;
    double midX = 0, midY = 0;
    TkvGisPoint afterApply;
    // Queued before the edit button is clicked, because that click does not return while the modal
    // editor is open. The timer fires in the editor's own event loop, where the editor is the
    // active modal widget.
    QTimer::singleShot(0, [&] {
        auto *editor = qobject_cast<TfKalvoraExtentEditor *>(QApplication::activeModalWidget());
        // ASSERT works here since the lambda returns nothing, but it leaves only the lambda; saw
        // stays false and stops the test itself later.
        ASSERT_NE(editor, nullptr);
        saw = true;
        auto *search = editor->findChild<TfrKvLocationSearch *>();
        EXPECT_NE(search, nullptr) << "the editor has the location search";
        if (search) {
            search->eAddress->setText(QStringLiteral("Torvet, Ribe"));
            search->bSearch->click();
            EXPECT_EQ(search->lstAdresses->count(), 1);
            search->ChooseResult(0);
        }
        midX = (editor->frSceneExtent->MinX() + editor->frSceneExtent->MaxX()) / 2;
        midY = (editor->frSceneExtent->MinY() + editor->frSceneExtent->MaxY()) / 2;
        editor->bApply->click();
        // Read while the editor is still open, so this position comes from Apply alone and not
        // from OK.
        afterApply = window->GIS()->Center();
        // Moving one side by 100 with the other fixed moves the middle by 50, which tells the
        // effect of OK apart from that of Apply.
        editor->frSceneExtent->seMinX->setValue(editor->frSceneExtent->MinX() + 100);
        editor->bOK->click();
    });
    // Returns once the timer's click on OK has closed the editor.
    frame->ButtonEdit()->click();
    pump();
    ASSERT_TRUE(saw);
    EXPECT_FALSE(asked.contains(
        QStringLiteral("Please select a coordinate system for the map, before searching for an address.")));
    EXPECT_NEAR(midX, 484982.54, 0.5);
    EXPECT_NEAR(midY, 6131350.82, 0.5);
    // Much tighter than the check of the place itself: the map has to take over the extent's
    // middle as it is, with no conversion between.
    EXPECT_NEAR(afterApply.X, midX, 1e-6);
    EXPECT_NEAR(afterApply.Y, midY, 1e-6);
    // OK centres on the extent as it was then (its west side moved 100 east).
    EXPECT_NEAR(window->GIS()->Center().X, midX + 50, 1e-6);
    EXPECT_NEAR(window->GIS()->Center().Y, midY, 1e-6);
    window->Action(QStringLiteral("aExtentMove"))->trigger();
    main->ClearAll();
    TqmRecentFiles(QStringLiteral("Software\\Ekor\\Kalvora3D\\GeneralSettings\\RecentFiles_KvMOD")).SetListRegistry({});
}
