// The decoration objects in the program (simple objects, coordinate
// systems, the three image planes, signs, generic texts and charts): each is made by its New Object
// command, which opens its editor; what the editor sets survives saving and
// loading the project (the object's XML compared before and after); "Object
// Properties..." and a double click on one of its shapes open the editor.
#include "kvAppDialogs.h"
#include "kvCoordsys.h"
#include "../graphs/GraphsFixture.h"
#include "kvCacheManager.h"
#include "kvDatasetGrid.h"
#include "kvDatasetFrames.h"
#include "kvFormatSettings.h"
#include "kvSigns.h"
#include "kvSurface.h"
#include "kvSignsEditor.h"
#include "kvCoordsysEditor.h"
#include "kvExtentFrame.h"
#include "kvFilerEditor.h"
#include "qmChartEditor.h"
#include "kvGenericCharts.h"
#include "kvGenericEditors.h"
#include "kvGenericTexts.h"
#include "kvImagePlaneEditors.h"
#include "kvImagePlanes.h"
#include "kvKalvora.h"
#include "kvKalvoraGlobal.h"
#include "kvKalvoraManager.h"
#include "kvKalvoraManagerMenus.h"
#include "kvKalvoraManagerTree.h"
#include "kvKalvoraSettings.h"
#include "kvMainForm.h"
#include "kvObjectUtils.h"
#include "kvProgramClasses.h"
#include "kvProgramManagers.h"
#include "kvSimpleObjects.h"
#include "kvSimpleObjectsEditor.h"
#include "kvUserQuestion.h"
#include "kvRecordingSceneUi.h"
#include "qmCustomChart.h"
#include "kvDecorationWidgets.h"
#include "kvModalSteps.h"
#include "qmFontDialog.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QColorDialog>
#include <QCoreApplication>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QStyleOptionViewItem>
#include <QPointer>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTreeWidget>
#include <QTemporaryDir>
#include <QMenu>
#include <QTimer>
#include <QToolButton>
#include <QUrl>

#include <QGroupBox>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <tuple>

namespace {

// A text that is not in the list gives findText -1, and setCurrentIndex(-1) clears the choice.
// Nothing fails here, so a misspelt name shows up later, in the checks of the calling test.
void GenericEdSelectForTest(QComboBox *ABox, const QString &AText)
{
    ABox->setCurrentIndex(ABox->findText(AText));
}

// A source and a dataset manager of the test's own, the program's while it lives.
using TDecorationManagers = kvtest::TOwnManagers;

// Runs each test in a freshly started program with its own temporary folder, main form and object
// manager tree. Message boxes and modal dialogs that go through the two handlers are answered at
// once instead of waiting for a user, and the message texts gather in FMessages. The helpers reach
// the objects the way a user does, by selecting a node and triggering a command.
class DecorationProgram : public ::testing::Test
{
protected:
    // The order counts: the classes and the two handlers are in place before the global object and
    // the main form are built, so that nothing shown while they start can stop the test. The tree
    // is read last, when the program is up.
    void SetUp() override
    {
        RegisterProgramClasses();
        // Answers as if the user had cancelled, without running the dialog.
        FOldModal = SetModalHandler([](QDialog &) { return int(QDialog::Rejected); });
        // The handler captures this, so it may not outlive the fixture object. That is why
        // TearDown puts the former one back.
        FOld = SetMessageDlgHandler([this](const QString &AText, TMsgDlgType, TMsgDlgButtons) {
            FMessages << AText;
            return TModalResult::mrOk;
        });
        FGlobal = std::make_unique<TekKalvoraGlobal>(QStringLiteral("Kalvora3DTest"), FTempRoot.path());
        FMain = std::make_unique<TfMain>();
        FMain->LoadTimerTimer();
        // The scene spans 0 to 10000 on both axes. The plane test depends on it: an extent from
        // 20000 to 21000 lies outside, and one that starts at 10000 touches the edge.
        ProjectSettings()->SceneExtent() = TqmExtent(0, 10000, 0, 10000);
        // The cast gives null when the manager is not the tree. The tests assert FTree before they
        // use it, since the helpers select nodes through it.
        FTree = dynamic_cast<TekKalvoraManagerTree *>(KalvoraGlobal()->KalvoraManager());
    }
    // Undoes SetUp backwards: the form goes before the global object it was built on, and the
    // handlers go back last, so that a message during shutdown still lands in FMessages and does
    // not open a box.
    void TearDown() override
    {
        FMain.reset();
        FGlobal.reset();
        SetMessageDlgHandler(FOld);
        SetModalHandler(FOldModal);
    }

    // The New Object command of the class, run on the group "Data".
    template <typename T> T *CreateThroughNewObject(const QString &AAction)
    {
        // Returns the one object of class T in the scene after the command has run, or null when
        // the group, the tree or the action is missing. The count must be exactly one, so a test
        // can use this once per class, and a class that others derive from has to be made before
        // those others.
        TekKvObject *group = TekKalvoraManager::GetKvObject(QStringLiteral("Data"));
        EXPECT_NE(group, nullptr);
        if (!group || !FTree)
            return nullptr;
        FTree->SelectNode(group->TreeNode());
        auto *create = FMain->findChild<QAction *>(AAction);
        EXPECT_NE(create, nullptr) << AAction.toStdString();
        if (!create)
            return nullptr;
        // Brings the enabled state up to date with the node just selected. The state is checked
        // before the trigger, because a user could not run a command that is greyed out.
        FMain->EnableDisable(true);
        EXPECT_TRUE(create->isEnabled()) << create->toolTip().toStdString();
        create->trigger();
        const auto all = TekKalvoraManager::GetKvObjectsOf<T>();
        // On a wrong count the collected messages are printed, since a refused command explains
        // itself there.
        EXPECT_EQ(all.size(), 1u) << FMessages.join(QLatin1Char('|')).toStdString();
        return all.empty() ? nullptr : all.back();
    }

    // "Object Properties..." of the object manager on the object.
    QObject *OpenPropertiesThroughManager(TekKvObject *AObject)
    {
        // Selects the object, refreshes the manager's actions for that selection, triggers the
        // command and hands back whatever editor the object then has. The result is null when no
        // editor opened, so callers cast it to the form they expect and assert it.
        FTree->SelectNode(AObject->TreeNode());
        FTree->Menus()->UpdateManagerActions();
        auto *properties = FTree->findChild<QAction *>(QStringLiteral("aManagerObjectProperties"));
        EXPECT_NE(properties, nullptr);
        if (!properties)
            return nullptr;
        EXPECT_TRUE(properties->isEnabled()) << properties->toolTip().toStdString();
        properties->trigger();
        return AObject->Editor();
    }

    // Writes the object under a root element of its own and returns the text, so two states can be
    // compared as strings. The comparison sees what SaveXML writes and nothing else, which is why
    // the tests also check single values and counts on the loaded object.
    static QString XmlOf(TekKvObject *AObject)
    {
        QDomDocument doc;
        QDomElement n = doc.createElement(QStringLiteral("Object"));
        doc.appendChild(n);
        AObject->SaveXML(doc, n);
        return doc.toString();
    }

    // Saves the project, clears the scene, loads it again.
    bool SaveAndReload()
    {
        // Callers take the XML and the counts they want to compare beforehand and look their
        // objects up again afterwards, because the pointers they held belong to the cleared scene.
        // False means that the failure has already been reported with the filer's last error.
        TfKalvoraFilerEditor *filer = KalvoraFilerEditor();
        const QString file = FTempRoot.filePath(QStringLiteral("decoration.kvmod"));
        if (!filer->Save(file, false)) {
            ADD_FAILURE() << filer->LastError().toStdString();
            return false;
        }
        // The scene is emptied before loading, so an object found afterwards was made by the load
        // and is not a leftover.
        DeleteAllSceneObjects(TekKalvoraManager::Scene());
        if (!filer->Load(file)) {
            ADD_FAILURE() << filer->LastError().toStdString();
            return false;
        }
        return true;
    }

    // The plane z = 50 + x / 100 + y / 50 over the measurement table's
    // positions, nodes 100 m apart.
    static double GroundPlane(double x, double y) { return 50 + x / 100 + y / 50; }
    // The surface "Ground" of that plane, read from a Surfer grid file.
    TekKvSurface *AddGround()
    {
        // The header of a Surfer text grid: the node counts, then the ranges of x, y and z. 21
        // nodes over 0 to 2000 and 31 over 0 to 3000 are 100 apart. The z range follows from the
        // plane: 50 at the origin and 50 + 20 + 60 = 130 at the far corner.
        QByteArray grd = "DSAA\n21 31\n0 2000\n0 3000\n50 130\n";
        // Rows run from the lowest y upwards with x changing fastest, as the format wants them. At
        // a node the plane is 50 + i + 2j, a whole number, so the three decimals lose nothing.
        // Interpolating between nodes of a plane is exact as well, hence the tests' tolerance of
        // 1e-6.
        for (int j = 0; j <= 30; ++j) {
            for (int i = 0; i <= 20; ++i)
                grd += QByteArray::number(GroundPlane(100.0 * i, 100.0 * j), 'f', 3) + ' ';
            grd += '\n';
        }
        const QString grid = FTempRoot.filePath(QStringLiteral("ground.grd"));
        EXPECT_TRUE(kvtest::writeFile(grid, grd));
        RegisterDatasetClasses();
        QString error;
        TekKvSurface *ground = CreateSurfaceFromGridFile(grid, QStringLiteral("Ground"), nullptr, &error);
        EXPECT_NE(ground, nullptr) << error.toStdString();
        return ground;
    }
    // Holds the project file, the grid, the database and the caches. It is declared first and so
    // destroyed last, after the program objects that were given its path.
    QTemporaryDir FTempRoot;
    std::unique_ptr<TekKalvoraGlobal> FGlobal;
    std::unique_ptr<TfMain> FMain;
    // Borrowed from the running program and not deleted here.
    TekKalvoraManagerTree *FTree = nullptr;
    // The texts of the message boxes in the order they came. Tests clear the list just before the
    // step they look at, so that an exact comparison sees the messages of that step alone.
    QStringList FMessages;
    TMessageDlgHandler FOld;
    TModalHandler FOldModal;
};

// Answers the next "Add Simple Geometry" dialog with the kind and name.
void AnswerTypeEditor(const QString &AKind, const QString &AName, bool *AAnswered)
{
    // Must be called before the click that opens the dialog. The click blocks in the dialog's own
    // event loop, and the zero timer fires inside that loop, where the dialog is the active modal
    // widget. If another widget or none is active, the flag stays false and the caller's assertion
    // fails. The flag is written through the pointer, so it has to live until the click returns.
    QTimer::singleShot(0, [=] {
        auto *d = dynamic_cast<TfKvSimpleObjectTypeEditor *>(QApplication::activeModalWidget());
        if (!d)
            return;
        *AAnswered = true;
        d->cboObjectType->setCurrentIndex(d->cboObjectType->findText(AKind));
        d->eObjectName->setText(AName);
        d->bOK->click();
    });
}

// Lets one table of doubles drive three sorts of field: the value of a spin box, checked for
// anything but 0, or the index of a combo box. Another sort of widget, or null, is passed over
// silently, so the caller asserts the field first.
void SetNumber(QWidget *AField, double AValue)
{
    if (auto *e = dynamic_cast<QDoubleSpinBox *>(AField))
        e->setValue(AValue);
    else if (auto *c = dynamic_cast<QCheckBox *>(AField))
        c->setChecked(AValue != 0);
    else if (auto *b = dynamic_cast<QComboBox *>(AField))
        b->setCurrentIndex(int(AValue));
}

} // namespace

// One row of the table that drives the test of the simple geometries.
struct TDecorationKindEdit
{
    // Serves three times: as the choice in the type dialog, as the expected text in the list's
    // first column and as the key for finding the kind's setting field.
    const char *Kind;
    const char *Setting; // XML name of a setting changed in the editor ("" none)
    // Read by SetNumber according to the sort of field, and not used when Setting is empty.
    double Value;
};

// "Edit..." and "Delete" of the simple objects form need a geometry chosen in
// the list, and say so while there is none.
TEST_F(DecorationProgram, SimpleObjectsEditAndDeleteSayTheyNeedAGeometry)
{
    ASSERT_NE(FTree, nullptr);
    TekKvSimpleObjects *o = CreateThroughNewObject<TekKvSimpleObjects>(QStringLiteral("aKvObjectsNewSimpleObjects"));
    ASSERT_NE(o, nullptr);
    // The QPointer turns null when the form is destroyed, which lets the tests tell a closed form
    // that is really gone from one that still exists.
    QPointer<TfKvSimpleObjectsEditor> form = dynamic_cast<TfKvSimpleObjectsEditor *>(o->Editor());
    ASSERT_FALSE(form.isNull());
    // While the list is empty both buttons are off and carry the reason as their tip.
    for (QPushButton *b : {form->bObjectsEdit, form->bObjectsDelete}) {
        EXPECT_FALSE(b->isEnabled());
        EXPECT_EQ(b->toolTip(), QStringLiteral("Select an object in the list first"));
    }
    bool answered = false;
    AnswerTypeEditor(QStringLiteral("Cube"), QStringLiteral("Cube g"), &answered);
    form->bObjectsAdd->click();
    ASSERT_TRUE(answered);
    // The added geometry is selected without a further click, so both buttons come on and lose
    // their tips.
    for (QPushButton *b : {form->bObjectsEdit, form->bObjectsDelete}) {
        EXPECT_TRUE(b->isEnabled());
        EXPECT_TRUE(b->toolTip().isEmpty());
    }
    form->bClose->click();
}

// The column widths of the simple objects form's geometry list: 120 and 170
// on the first opening, the user's widths when the form opens again.
TEST_F(DecorationProgram, SimpleObjectsFormKeepsTheGeometryListsColumnWidths)
{
    ASSERT_NE(FTree, nullptr);
    TekKvSimpleObjects *o = CreateThroughNewObject<TekKvSimpleObjects>(QStringLiteral("aKvObjectsNewSimpleObjects"));
    ASSERT_NE(o, nullptr);
    QPointer<TfKvSimpleObjectsEditor> form = dynamic_cast<TfKvSimpleObjectsEditor *>(o->Editor());
    // The left widths differ from the first ones, so the second form cannot pass by simply
    // starting with its defaults.
    ASSERT_FALSE(form.isNull());
    // Column, width at the first opening, width the user leaves.
    const int widths[][3] = {{0, 120, 97}, {1, 170, 211}};
    for (const auto &w : widths) {
        EXPECT_EQ(form->sgObjects->columnWidth(w[0]), w[1]) << "column " << w[0];
        form->sgObjects->setColumnWidth(w[0], w[2]);
    }
    form->bClose->click();
    // The closed form is destroyed through a deferred delete, which would otherwise wait for the
    // event loop. Delivering it here and seeing the pointer turn null proves that the second form
    // is a new one, so its widths can only come from what was kept outside the form.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(form.isNull());
    QPointer<TfKvSimpleObjectsEditor> again = dynamic_cast<TfKvSimpleObjectsEditor *>(OpenPropertiesThroughManager(o));
    ASSERT_FALSE(again.isNull());
    for (const auto &w : widths)
        EXPECT_EQ(again->sgObjects->columnWidth(w[0]), w[2]) << "column " << w[0];
    again->bClose->click();
}

// Adds one geometry of each kind in the table, edits and applies it, re-types one of them, sets
// the root's own page and then compares the XML over a save and a load. It ends with the two ways
// back into the editor, the manager's command and a double click. Later steps address geometries
// by index, so the order of the table matters.
TEST_F(DecorationProgram, SimpleObjectsEveryKindMadeEditedSavedAndReloaded)
{
    ASSERT_NE(FTree, nullptr);
    TekKvSimpleObjects *o = CreateThroughNewObject<TekKvSimpleObjects>(QStringLiteral("aKvObjectsNewSimpleObjects"));
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(o->DisplayName(), QStringLiteral("New Simple Objects"));
    QPointer<TfKvSimpleObjectsEditor> form = dynamic_cast<TfKvSimpleObjectsEditor *>(o->Editor());
    ASSERT_FALSE(form.isNull()) << "New Object opens the editor";
    EXPECT_FALSE(form->bObjectsEdit->isEnabled()) << "no geometry selected";
    EXPECT_FALSE(form->bObjectsDelete->isEnabled());

    // The row number becomes the item index: the sphere is item 1 and the cylinder item 2 in the
    // checks below. 12.6 slices tests the rounding, and 0 for PartTop clears a check box.
    const TDecorationKindEdit kinds[] = {
        {"Cube", "CubeDepth", 2.5}, {"Sphere", "Slices", 12.6},  {"Cylinder", "PartTop", 0},
        {"Dodecahedron", "", 0},    {"Icosahedron", "", 0},      {"Cone", "Loops", 3},
        {"Plane", "Width", 7.25},   {"Disk", "SweepAngle", 180}, {"Frustrum", "BaseDepth", 0.75},
        {"Torus", "Rings", 33},
    };
    int row = 0;
    for (const TDecorationKindEdit &k : kinds) {
        bool answered = false;
        AnswerTypeEditor(QString::fromLatin1(k.Kind), QString::fromLatin1(k.Kind) + QStringLiteral(" g"), &answered);
        form->bObjectsAdd->click();
        ASSERT_TRUE(answered) << k.Kind;
        ASSERT_EQ(form->sgObjects->rowCount(), row + 1);
        // The fields filled next belong to the selected row, so the new geometry has to be the
        // selected one before they are set.
        EXPECT_EQ(form->sgObjects->currentRow(), row) << "the new geometry is selected";
        EXPECT_EQ(form->sgObjects->item(row, 0)->text(), QString::fromLatin1(k.Kind));
        // Placement in geographic axes, and the kind's own setting.
        form->sePositionX->setValue(row);
        form->sePositionY->setValue(20);
        form->sePositionZ->setValue(-3);
        form->seRotateZ->setValue(15 * row);
        if (*k.Setting) {
            // Finds the field by the kind and the XML name of the setting. The assertion is needed
            // because SetNumber ignores a null field.
            QWidget *field = form->SettingField(QString::fromLatin1(k.Kind), QString::fromLatin1(k.Setting));
            ASSERT_NE(field, nullptr) << k.Setting;
            SetNumber(field, k.Value);
        }
        // Hands the fields to this geometry before the next pass adds and selects another one.
        form->bApply->click();
        ++row;
    }
    ASSERT_EQ(o->ItemCount(), 10);
    // In the scene y points up and z points south. Position Y 20, which is north, therefore
    // becomes z -20, and Position Z -3, which is height, becomes y -3.
    const TGLMeshSceneObject *sphere = o->Item(1)->GLSceneObject();
    EXPECT_NEAR(sphere->Position().z(), -20, 1e-9) << "Position Y 20 is scene Z -20";
    EXPECT_NEAR(sphere->Position().y(), -3, 1e-9);
    EXPECT_EQ(dynamic_cast<const TGLSphere *>(sphere)->Slices(), 13) << "whole numbers are rounded";
    EXPECT_FALSE(
        dynamic_cast<const TGLCylinder *>(o->Item(2)->GLSceneObject())->Parts().contains(TCylinderPart::cyTop));

    // Re-typing the sphere as a cone replaces it at the end with a new cone.
    form->SelectRow(1);
    bool answered = false;
    // The type dialog appears for "Edit..." too, and its answer again has to be queued before the
    // click.
    AnswerTypeEditor(QStringLiteral("Cone"), QStringLiteral("was sphere"), &answered);
    form->bObjectsEdit->click();
    ASSERT_TRUE(answered);
    // The count stays at ten because the sphere is taken out and the cone is appended as item 9.
    // The items after the sphere move up by one, while the cube remains item 0, which the opacity
    // check below uses.
    ASSERT_EQ(o->ItemCount(), 10);
    EXPECT_EQ(o->Item(9)->ObjectTypeAsString(), QStringLiteral("Cone"));
    EXPECT_EQ(o->Item(9)->DisplayName, QStringLiteral("was sphere"));
    // The sphere stood at z -20. A value of 0 shows that the new cone did not take over its
    // placement.
    EXPECT_NEAR(o->Item(9)->GLSceneObject()->Position().z(), 0, 1e-9) << "a new geometry's placement";

    // The root: name, position, scale in geographic axes, opacity, profile.
    form->pcMain->setCurrentIndex(0);
    form->eName->setText(QStringLiteral("Playground"));
    form->seEasting->setValue(ProjectSettings()->SceneExtent().MinX() + 250);
    form->seNorthing->setValue(ProjectSettings()->SceneExtent().MinY() + 125);
    form->seRootScaleX->setValue(1);
    form->seRootScaleY->setValue(2);
    form->seRootScaleZ->setValue(3);
    form->seRootAlpha->setValue(0.5);
    form->cbVisibleOnProfile->setChecked(true);
    form->bOK->click();
    // Delivers the deferred delete of the closed form, so that the null pointer can be checked
    // without running an event loop.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(form.isNull()) << "OK closes the editor";
    EXPECT_EQ(o->DisplayName(), QStringLiteral("Playground"));
    EXPECT_NEAR(o->Scale().y(), 3, 1e-9) << "Scale Z is the scene's vertical";
    // The opacity set for the root reaches the material of the single geometry.
    EXPECT_FLOAT_EQ(o->Item(0)->GLSceneObject()->Material().BackProperties().DiffuseAlpha(), 0.5f);
    EXPECT_TRUE(o->VisibleOnProfile());

    // Taken after OK, so it holds the root's settings as well as the ten geometries.
    const QString before = XmlOf(o);
    ASSERT_TRUE(SaveAndReload());
    const auto loaded = TekKalvoraManager::GetKvObjectsOf<TekKvSimpleObjects>();
    ASSERT_EQ(loaded.size(), 1u);
    EXPECT_EQ(XmlOf(loaded[0]), before);
    ASSERT_EQ(loaded[0]->ItemCount(), 10);

    // "Object Properties..." opens the editor on the loaded object, filled.
    QPointer<TfKvSimpleObjectsEditor> again =
        dynamic_cast<TfKvSimpleObjectsEditor *>(OpenPropertiesThroughManager(loaded[0]));
    ASSERT_FALSE(again.isNull());
    EXPECT_EQ(again->eName->text(), QStringLiteral("Playground"));
    EXPECT_EQ(again->sgObjects->rowCount(), 10);
    EXPECT_DOUBLE_EQ(again->seRootScaleZ->value(), 3);
    again->bClose->click();
    // The editor must be gone before the double click below. Otherwise finding an editor
    // afterwards would not show that the double click opened it.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(again.isNull());

    // A double click on a geometry in the viewer: the press selects, the
    // double click opens the editor.
    auto *shape = dynamic_cast<IekKvMouseObjectEvents *>(loaded[0]->Item(4)->GLSceneObject());
    ASSERT_NE(shape, nullptr);
    KalvoraGlobal()->SetSelectObjectOn3DClick(true);
    // The selection is moved to the group first, so that the object can only become selected again
    // through the press.
    FTree->SelectNode(TekKalvoraManager::GetKvObject(QStringLiteral("Data"))->TreeNode());
    shape->MouseDown(Qt::LeftButton, TShiftState{TShiftStateItem::ssLeft}, 1, 1);
    EXPECT_EQ(FTree->SelectedKvObject(), loaded[0]);
    shape->MouseDblClick();
    // Lets queued events run before the editor is looked up.
    QCoreApplication::processEvents();
    EXPECT_NE(dynamic_cast<TfKvSimpleObjectsEditor *>(loaded[0]->Editor()), nullptr);
    loaded[0]->CloseEditor();
}

// The object manager's "New Object" menu: the image planes under "3D
// Geometries" and the coordinate system under "Other" carry their hints, and
// each makes its object.
TEST_F(DecorationProgram, NewObjectCommandsOfPlanesAndAxesCarryTheirHints)
{
    ASSERT_NE(FTree, nullptr);
    QMenu *newObject = FTree->Menus()->ObjectNewObjectMenu();
    ASSERT_NE(newObject, nullptr);
    // Looks for the submenu by its full text and then for the command in it, again by its full
    // text. It returns null when either is missing, which the loop below reports with the caption.
    auto entry = [newObject](const QString &ASubmenu, const QString &ACaption) -> QAction * {
        for (QAction *m : newObject->actions())
            if (m->menu() && m->text() == ASubmenu)
                for (QAction *a : m->menu()->actions())
                    if (a->text() == ACaption)
                        return a;
        return nullptr;
    };
    // Class is the exact name expected from ClassName of the object that is made.
    struct TCase
    {
        const char *Submenu, *Caption, *Hint, *Class;
    };
    const TCase cases[] = {
        {"3D Geometries", "Plane", "Create new plane", "TekKvPlane"},
        {"3D Geometries", "Horizontal Plane", "Create new horizontal plane", "TekKvPlaneXY"},
        {"3D Geometries", "Vertical Plane", "Create new vertical plane", "TekKvPlaneVertical"},
        {"Other", "Coordinate System", "Create new coordinate system", "TekKvCoordsys"},
    };
    TekKvObject *group = TekKalvoraManager::GetKvObject(QStringLiteral("Data"));
    ASSERT_NE(group, nullptr);
    for (const TCase &c : cases) {
        QAction *a = entry(QString::fromLatin1(c.Submenu), QString::fromLatin1(c.Caption));
        ASSERT_NE(a, nullptr) << c.Caption;
        EXPECT_EQ(a->toolTip(), QString::fromLatin1(c.Hint)) << c.Caption;
        FTree->SelectNode(group->TreeNode());
        FMain->EnableDisable(true);
        ASSERT_TRUE(a->isEnabled()) << c.Caption;
        // The objects are listed before and after the command, and what is new is counted.
        // Comparing the class name is stricter than a cast: the horizontal and the vertical plane
        // are also TekKvPlane objects, so a cast would accept them in place of a plain plane.
        std::vector<TekKvObject *> before, after;
        TekKalvoraManager::GetKvObjects(before);
        a->trigger();
        TekKalvoraManager::GetKvObjects(after);
        int made = 0;
        for (TekKvObject *o : after)
            if (std::find(before.begin(), before.end(), o) == before.end() && o->ClassName() == QLatin1String(c.Class))
                ++made;
        EXPECT_EQ(made, 1) << c.Caption;
    }
}

// Follows the coordinate system through its dialog in three stages: what fills fields without
// applying, what is refused and what OK applies. Then it compares the XML over a save and a load
// and drags the handle while the dialog is open.
TEST_F(DecorationProgram, CoordinateSystemMadeEditedSavedAndReloaded)
{
    ASSERT_NE(FTree, nullptr);
    TekKvCoordsys *o = CreateThroughNewObject<TekKvCoordsys>(QStringLiteral("aKvObjectsNewCoordsys"));
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(o->DisplayName(), QStringLiteral("New Coordinate System"));
    QPointer<TfKvCoordsysEditor> form = dynamic_cast<TfKvCoordsysEditor *>(o->Editor());
    ASSERT_FALSE(form.isNull()) << "New Object opens the editor";

    // "Scene Extent Lower Left" fills the fields only.
    const double elevation = o->Elevation();
    form->bSceneExtentLowerLeft->click();
    EXPECT_DOUBLE_EQ(form->seEasting->value(), ProjectSettings()->SceneExtent().MinX());
    EXPECT_DOUBLE_EQ(form->seNorthing->value(), ProjectSettings()->SceneExtent().MinY());
    // The check works because a new coordinate system does not start at the scene's lower left
    // corner. If it did, an applied value could not be told from an untouched one.
    EXPECT_NE(o->Easting(), ProjectSettings()->SceneExtent().MinX());

    // An axis with its minimum above its maximum is refused, on its page.
    form->Axes[1].seMinimum->setValue(2000);
    form->bApply->click();
    EXPECT_EQ(FMessages, QStringList({QStringLiteral("Axis minimum is larger than axis maximum")}));
    EXPECT_EQ(form->pcAxes->currentIndex(), 1);
    EXPECT_DOUBLE_EQ(o->AxisY()->Minimum(), 0) << "nothing applied";

    form->eName->setText(QStringLiteral("Reference"));
    form->seElevation->setValue(elevation + 40);
    // Replaces the refused 2000, so that OK can go through.
    form->Axes[1].seMinimum->setValue(-500);
    form->Axes[1].seMaximum->setValue(500);
    form->Axes[2].seSlices->setValue(8);
    form->seHandleRadius->setValue(12);
    form->Grids[0].seSpacing2->setValue(50); // north spacing of the horizontal grid
    form->Grids[1].cbVisible->setChecked(true);
    form->Grids[1].seSpacing2->setValue(25); // vertical spacing of the east-west grid
    FMessages.clear();
    form->bOK->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(FMessages.isEmpty()) << FMessages.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(form.isNull()) << "OK closes the dialog";
    // The second spacing of a grid means another scene axis for each grid. North is the scene's z,
    // so for the horizontal grid it is StepZ. Height is the scene's y, so for the east-west grid
    // it is StepY.
    EXPECT_DOUBLE_EQ(o->GridXY()->StepZ, 50);
    EXPECT_DOUBLE_EQ(o->GridXZ()->StepY, 25);
    // The range of -500 to 500 was typed for the Y axis and not for the grid. Y runs along the
    // scene's z, so the grid's MinZ follows it.
    EXPECT_DOUBLE_EQ(o->GridXY()->MinZ, -500) << "grid ranges follow the axes";
    EXPECT_DOUBLE_EQ(o->ExtentObject()->MinY(), -500);

    const QString before = XmlOf(o);
    ASSERT_TRUE(SaveAndReload());
    const auto loaded = TekKalvoraManager::GetKvObjectsOf<TekKvCoordsys>();
    ASSERT_EQ(loaded.size(), 1u);
    EXPECT_EQ(XmlOf(loaded[0]), before);
    EXPECT_DOUBLE_EQ(loaded[0]->GridXY()->MaxZ, 500);

    QPointer<TfKvCoordsysEditor> again = dynamic_cast<TfKvCoordsysEditor *>(OpenPropertiesThroughManager(loaded[0]));
    ASSERT_FALSE(again.isNull());
    EXPECT_EQ(again->eName->text(), QStringLiteral("Reference"));
    EXPECT_EQ(again->Axes[2].seSlices->value(), 8);

    // A drag of the handle with the dialog open refreshes its position fields.
    SetScreenPlaneIntersector([](int AX, int AY, bool AHorizontal, double APlane, osg::Vec3d &P) {
        P = AHorizontal ? osg::Vec3d(AX, APlane, AY) : osg::Vec3d(AX, -AY, APlane);
        return true;
    });
    auto *handle = static_cast<IekKvMouseObjectEvents *>(loaded[0]->Handle());
    const double east = loaded[0]->Easting();
    KalvoraGlobal()->SetSelectObjectOn3DClick(true);
    // The group is selected first, so the check at the end can only pass if the press on the
    // handle changed the selection.
    FTree->SelectNode(TekKalvoraManager::GetKvObject(QStringLiteral("Data"))->TreeNode());
    handle->MouseDown(Qt::LeftButton, TShiftState{TShiftStateItem::ssLeft}, 0, 0);
    handle->MouseMove(TShiftState{TShiftStateItem::ssLeft}, 70, 0);
    handle->MouseUp(Qt::LeftButton, {}, 70, 0);
    // The intersector is shared by the whole process, so it is removed right after the drag and
    // before a check can fail.
    SetScreenPlaneIntersector({});
    EXPECT_NEAR(loaded[0]->Easting(), east + 70, 1e-6);
    // The tolerance is wider than for the object itself because a spin box rounds to its decimals.
    EXPECT_NEAR(again->seEasting->value(), east + 70, 0.01);
    EXPECT_EQ(FTree->SelectedKvObject(), loaded[0]) << "the press selected the object";
    loaded[0]->CloseEditor();
}

// The three image planes: New Object opens each one's dialog; the dialogs'
// geometry, colour and opacity survive saving and loading the project; the
// horizontal plane refuses an empty or outlying extent.
TEST_F(DecorationProgram, ImagePlanesMadeEditedSavedAndReloaded)
{
    ASSERT_NE(FTree, nullptr);
    // Answers the colour choice with purple while it lives, so the colour buttons below need no
    // dialog.
    TekKvRecordingSceneUi ui;
    ui.ColorAnswered = true;
    ui.ColorAnswer = clPurple;

    // The free plane has to come first. The helper counts the objects that are a TekKvPlane, and
    // the horizontal and vertical planes count as well, so made after them it would find more than
    // one.
    auto *free = CreateThroughNewObject<TekKvPlane>(QStringLiteral("aKvObjectsNewPlane"));
    ASSERT_NE(free, nullptr);
    QPointer<TfKvPlaneEditor> f = dynamic_cast<TfKvPlaneEditor *>(free->Editor());
    ASSERT_FALSE(f.isNull());
    EXPECT_EQ(f->windowTitle(), QStringLiteral("Plane: New Plane"));
    f->eName->setText(QStringLiteral("Sign board"));
    f->seX->setValue(1500);
    f->seRotateX->setValue(90);
    f->seWidth->setValue(300);
    f->bColor->click();
    f->seOpacity->setValue(0.4);
    // The same settings are entered twice. The first time Close throws them away, and the second
    // time OK applies them, so the checks after OK cannot pass on values left by the first round.
    f->bClose->click();
    // Destroys the first form now, so that the command below has to open a new one.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_NE(free->DisplayName(), QStringLiteral("Sign board")) << "Close applies nothing";
    f = dynamic_cast<TfKvPlaneEditor *>(OpenPropertiesThroughManager(free));
    ASSERT_FALSE(f.isNull());
    f->eName->setText(QStringLiteral("Sign board"));
    f->seX->setValue(1500);
    f->seRotateX->setValue(90);
    f->seWidth->setValue(300);
    f->bColor->click();
    f->seOpacity->setValue(0.4);
    f->bOK->click();
    EXPECT_EQ(free->DisplayName(), QStringLiteral("Sign board"));
    EXPECT_DOUBLE_EQ(free->Width(), 300);
    // The opacity becomes the alpha of the plane's material. It is compared as a float because 0.4
    // has no exact binary value.
    EXPECT_FLOAT_EQ(free->GLPlane()->Material().FrontProperties().DiffuseAlpha(), 0.4f);

    auto *xy = CreateThroughNewObject<TekKvPlaneXY>(QStringLiteral("aKvObjectsNewPlaneXY"));
    ASSERT_NE(xy, nullptr);
    QPointer<TfKvPlaneXYEditor> h = dynamic_cast<TfKvPlaneXYEditor *>(xy->Editor());
    ASSERT_FALSE(h.isNull());
    EXPECT_EQ(h->KvPlaneXY(), xy);
    // X Min equal to X Max, then an extent beside the scene: refused.
    FMessages.clear();
    // The minimum must be strictly smaller: 2000 and 2000 make an empty extent.
    h->frExtent->seMinX->setValue(2000);
    h->frExtent->seMaxX->setValue(2000);
    h->bApply->click();
    EXPECT_EQ(FMessages, QStringList({QStringLiteral("Min X must be less than Max X!")}));
    // The scene ends at 10000, so this extent is well formed but lies wholly beside it. That takes
    // it past the first check to the second one.
    h->frExtent->seMinX->setValue(20000);
    h->frExtent->seMaxX->setValue(21000);
    FMessages.clear();
    h->bApply->click();
    EXPECT_EQ(FMessages, QStringList({QStringLiteral("Plane extent does not overlap scene extent!")}));
    EXPECT_DOUBLE_EQ(xy->MinX(), ProjectSettings()->SceneExtent().MinX()) << "nothing applied";
    // An extent touching the scene's edge passes; the elevation follows at once.
    h->frExtent->seMinX->setValue(ProjectSettings()->SceneExtent().MaxX());
    h->frExtent->seMaxX->setValue(ProjectSettings()->SceneExtent().MaxX() + 500);
    FMessages.clear();
    // Neither Apply nor OK is pressed here. Changing the elevation applies the dialog at once,
    // together with the extent typed before it, as the object's MaxX of 10500 shows.
    h->seElevation->setValue(-75);
    EXPECT_TRUE(FMessages.isEmpty()) << FMessages.join(QLatin1Char('|')).toStdString();
    EXPECT_DOUBLE_EQ(xy->Elevation(), -75);
    EXPECT_DOUBLE_EQ(xy->MaxX(), ProjectSettings()->SceneExtent().MaxX() + 500);
    h->bOK->click();

    auto *v = CreateThroughNewObject<TekKvPlaneVertical>(QStringLiteral("aKvObjectsNewPlaneVertical"));
    ASSERT_NE(v, nullptr);
    QPointer<TfKvPlaneVerticalEditor> e = dynamic_cast<TfKvPlaneVerticalEditor *>(v->Editor());
    ASSERT_FALSE(e.isNull());
    // From (1000, 1000) to (4000, 5000) is 3000 east and 4000 north, so the plane is 5000 wide.
    e->seBeginX->setValue(1000);
    e->seBeginY->setValue(1000);
    e->seEndX->setValue(4000);
    e->seEndY->setValue(5000);
    e->seBottom->setValue(-20);
    e->seTop->setValue(-60); // a top below the bottom is accepted
    e->bOK->click();
    EXPECT_NEAR(v->Width(), 5000, 1e-3);
    EXPECT_DOUBLE_EQ(v->TopElevation(), -60);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    // The texts are taken before the reload, because the three pointers are no longer usable after
    // it.
    const QString before[] = {XmlOf(free), XmlOf(xy), XmlOf(v)};
    ASSERT_TRUE(SaveAndReload());
    const auto frees = TekKalvoraManager::GetKvObjectsOf<TekKvPlane>();
    ASSERT_EQ(frees.size(), 3u) << "the three planes are planes";
    const auto xys = TekKalvoraManager::GetKvObjectsOf<TekKvPlaneXY>();
    const auto vs = TekKalvoraManager::GetKvObjectsOf<TekKvPlaneVertical>();
    ASSERT_EQ(xys.size(), 1u);
    ASSERT_EQ(vs.size(), 1u);
    // The list holds all three planes, so the free one is picked by its exact class name and not
    // by its position.
    TekKvPlane *loadedFree = nullptr;
    for (TekKvPlane *p : frees)
        if (p->ClassName() == QLatin1String("TekKvPlane"))
            loadedFree = p;
    ASSERT_NE(loadedFree, nullptr);
    EXPECT_EQ(XmlOf(loadedFree), before[0]);
    EXPECT_EQ(XmlOf(xys[0]), before[1]);
    EXPECT_EQ(XmlOf(vs[0]), before[2]);

    QPointer<TfKvPlaneVerticalEditor> again =
        dynamic_cast<TfKvPlaneVerticalEditor *>(OpenPropertiesThroughManager(vs[0]));
    ASSERT_FALSE(again.isNull());
    EXPECT_DOUBLE_EQ(again->seEndY->value(), 5000);
    vs[0]->CloseEditor();
}

// Signs: New Object opens the signs editor, which asks for the text field
// and the dataset, reads the measurement table on "Refresh Data..." (a sign
// per positioned row, as sqlite3 counts them) and keeps them over saving and
// loading the project.
// The "Font" button of the signs and generic texts editors, answered as a
// user: the dialog has no size choice (the text height is the size), starts
// at the editor's font and the font colour panel's colour; OK hands the
// colour to the panel and keeps name and style for the next opening.
struct TTextFontCase
{
    // Names the case in the failure output.
    const char *Kind;
    // Works with base class pointers, so that one loop can drive two editors which have no common
    // form class.
    std::function<TekKvObject *()> Create;
    // Gives null when the object's editor is not the expected form. The loop asserts this, and so
    // the two functions below may cast without a check.
    std::function<QWidget *(TekKvObject *)> Form;
    std::function<QPushButton *(QWidget *)> FontButton;
    std::function<QFrame *(QWidget *)> ColorPanel;
};

TEST_F(DecorationProgram, TextEditorsFontDialogTakesNameStyleAndPanelColour)
{
    ASSERT_NE(FTree, nullptr);
    // The two cases make objects of different classes, so the helper's rule of one object per
    // class holds although both run in the same program.
    const TTextFontCase cases[] = {
        {"signs",
         [this]() -> TekKvObject * { return CreateThroughNewObject<TekKvSigns>(QStringLiteral("aKvObjectsNewSigns")); },
         [](TekKvObject *o) -> QWidget * { return dynamic_cast<TfKvSignsEditor *>(o->Editor()); },
         [](QWidget *f) { return static_cast<TfKvSignsEditor *>(f)->bFont; },
         [](QWidget *f) { return static_cast<TfKvSignsEditor *>(f)->pFontColor; }},
        {"generic texts",
         [this]() -> TekKvObject * {
             return CreateThroughNewObject<TekKvGenericTexts>(QStringLiteral("aGenericText"));
         },
         [](TekKvObject *o) -> QWidget * { return dynamic_cast<TfKvGenericTextEditor *>(o->Editor()); },
         [](QWidget *f) { return static_cast<TfKvGenericTextEditor *>(f)->bFont; },
         [](QWidget *f) { return static_cast<TfKvGenericTextEditor *>(f)->pFontColor; }},
    };
    for (const TTextFontCase &c : cases) {
        SCOPED_TRACE(c.Kind);
        TekKvObject *o = c.Create();
        ASSERT_NE(o, nullptr);
        QPointer<QWidget> form = c.Form(o);
        ASSERT_FALSE(form.isNull()) << "New Object opens the editor";
        // Sets a colour the dialog has to show when it opens. "Blue" in its colour list then
        // proves that the panel's colour was passed in.
        SetDecorationPanelColor(c.ColorPanel(form), clBlue);

        // The step has to be in place before the click, which does not return until the dialog is
        // closed. It answers false for a widget that is not the font dialog and true once it has
        // dealt with it. Done() afterwards shows that the dialog really appeared.
        kvtest::TModalSteps steps({[&](QWidget *w) {
            auto *d = qobject_cast<TqmFontDialog *>(w);
            if (!d)
                return false;
            // The size field is hidden, while the colour and the strike-out box are offered.
            EXPECT_FALSE(d->seSize->isVisible());
            EXPECT_TRUE(d->cbColor->isVisible());
            EXPECT_TRUE(d->chkStrikeOut->isVisible());
            EXPECT_EQ(d->cbColor->currentText(), QStringLiteral("Blue"));
            d->cbFontName->setCurrentText(QStringLiteral("DejaVu Serif"));
            d->cbFontStyle->setCurrentIndex(d->cbFontStyle->findText(QStringLiteral("Bold Italic")));
            d->chkStrikeOut->setChecked(true);
            d->chkUnderline->setChecked(false);
            d->cbColor->setCurrentIndex(d->cbColor->findText(QStringLiteral("Teal")));
            d->findChild<QPushButton *>(QStringLiteral("btnOK"))->click();
            return true;
        }});
        c.FontButton(form)->click();
        EXPECT_TRUE(steps.Done());
        // Teal in the dialog's list is the colour 0, 128, 128, and it has to arrive in the panel
        // when the dialog is accepted.
        EXPECT_EQ(DecorationPanelColor(c.ColorPanel(form)), kv::rgbColor(0, 128, 128));

        // Opens the dialog a second time in the same editor. It must start with the font accepted
        // before, and it is then left by reject.
        kvtest::TModalSteps again({[&](QWidget *w) {
            auto *d = qobject_cast<TqmFontDialog *>(w);
            if (!d)
                return false;
            EXPECT_EQ(d->cbFontName->currentText(), QStringLiteral("DejaVu Serif"));
            EXPECT_EQ(d->cbFontStyle->currentText(), QStringLiteral("Bold Italic"));
            EXPECT_TRUE(d->chkStrikeOut->isChecked());
            EXPECT_FALSE(d->chkUnderline->isChecked());
            EXPECT_EQ(d->cbColor->currentText(), QStringLiteral("Teal"));
            d->reject();
            return true;
        }});
        c.FontButton(form)->click();
        EXPECT_TRUE(again.Done());
        o->CloseEditor();
    }
}

// Makes signs from the measurement table through the editor, compares their number with a count
// taken by the sqlite3 program, and then checks that the XML and the signs survive a save and a
// load.
TEST_F(DecorationProgram, SignsMadeFromATableSavedAndReloaded)
{
    // The expected numbers are read by the sqlite3 program, independently of the code under test.
    // Without it the test is skipped and does not fail.
    if (!kvtest::haveProgram(QStringLiteral("sqlite3")))
        GTEST_SKIP() << "the sqlite3 program is not installed";
    ASSERT_NE(FTree, nullptr);
    // Local to the test, so it is gone before TearDown takes the program apart.
    TDecorationManagers managers(FTempRoot.path());
    TekKalvoraSourceManager &sources = managers.Sources;
    TekKalvoraDatasetManager &datasets = managers.Datasets;
    const QString db = FTempRoot.filePath(QStringLiteral("meas.sqlite"));
    ASSERT_TRUE(graphsfixture::Make(db, sources, datasets));

    TekKvSigns *o = CreateThroughNewObject<TekKvSigns>(QStringLiteral("aKvObjectsNewSigns"));
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(o->DisplayName(), QStringLiteral("New Signs"));
    // Keeps the cache in the test's own folder. The signs of the loaded project are expected to
    // come from there and not from a new query.
    o->CacheManager()->SetCacheFolder(FTempRoot.path());
    QPointer<TfKvSignsEditor> form = dynamic_cast<TfKvSignsEditor *>(o->Editor());
    ASSERT_FALSE(form.isNull()) << "New Object opens the editor";

    FMessages.clear();
    // With no text field chosen, OK is refused: the form stays open, says why and brings up the
    // page where the field is.
    form->bOK->click();
    EXPECT_EQ(FMessages, QStringList({QStringLiteral("Name of text field in dataset is missing!")}));
    EXPECT_EQ(form->pcMain->currentWidget(), form->tsData);

    QComboBox *c = form->frDataset->cbDataset;
    c->setCurrentIndex(c->findText(QStringLiteral("Meas")));
    // The field names belong to the dataset, so the dataset is chosen first.
    form->FillTextFieldNames();
    // findText gives -1 for a missing text, which would clear the choice without a word, so the
    // field is asserted to be there.
    ASSERT_GE(form->cbTextField->findText(QStringLiteral("id")), 0);
    form->cbTextField->setCurrentIndex(form->cbTextField->findText(QStringLiteral("id")));
    form->seMaxDist->setValue(2500);
    form->cbSymbolType->setCurrentIndex(1);
    FMessages.clear();
    form->bRefreshData->click();
    EXPECT_TRUE(FMessages.isEmpty()) << FMessages.join(QLatin1Char('|')).toStdString();
    // A sign needs all three coordinates. The generic texts further down are counted with x and y
    // alone.
    const QStringList want = graphsfixture::Sqlite(
        db, QStringLiteral("SELECT count(*) FROM MEAS WHERE x IS NOT NULL AND y IS NOT NULL AND z IS NOT NULL;"));
    ASSERT_EQ(want.size(), 1);
    EXPECT_EQ(o->SignCount(), want[0].toInt());
    // Keeps the comparison from passing with 0 on both sides, and makes the access to the first
    // sign valid.
    ASSERT_GT(o->SignCount(), 0);
    EXPECT_NE(o->Sign(0)->Symbol(), nullptr) << "the house at the foot";
    form->bOK->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(form.isNull());
    EXPECT_DOUBLE_EQ(o->SignMaxDist, 2500);

    const QString before = XmlOf(o);
    const int count = o->SignCount();
    ASSERT_TRUE(SaveAndReload());
    const auto loaded = TekKalvoraManager::GetKvObjectsOf<TekKvSigns>();
    ASSERT_EQ(loaded.size(), 1u);
    EXPECT_EQ(XmlOf(loaded[0]), before);
    EXPECT_EQ(loaded[0]->SignCount(), count) << "the signs come from the cache";

    QPointer<TfKvSignsEditor> again = dynamic_cast<TfKvSignsEditor *>(OpenPropertiesThroughManager(loaded[0]));
    ASSERT_FALSE(again.isNull());
    EXPECT_EQ(again->cbTextField->currentText(), QStringLiteral("id"));
    EXPECT_EQ(again->cbSymbolType->currentIndex(), 1);
    loaded[0]->CloseEditor();
}

// Signs fitted to a surface read from a grid file: the editor's "Surface:"
// list offers the surface, and with "Fit To Surface" active every sign stands
// at the grid's elevation at its place; off, the signs take the table's Z again.
TEST_F(DecorationProgram, SignsFittedToASurfaceFromAGridFileStandOnIt)
{
    if (!kvtest::haveProgram(QStringLiteral("sqlite3")))
        GTEST_SKIP() << "the sqlite3 program is not installed";
    ASSERT_NE(FTree, nullptr);
    TDecorationManagers managers(FTempRoot.path());
    TekKalvoraSourceManager &sources = managers.Sources;
    TekKalvoraDatasetManager &datasets = managers.Datasets;
    const QString db = FTempRoot.filePath(QStringLiteral("meas.sqlite"));
    ASSERT_TRUE(graphsfixture::Make(db, sources, datasets));
    // Gives the expected height at a place, from the same function that filled the grid file.
    auto plane = GroundPlane;
    // The surface is made before the editor opens, so that the editor's list can offer it.
    ASSERT_NE(AddGround(), nullptr);

    TekKvSigns *o = CreateThroughNewObject<TekKvSigns>(QStringLiteral("aKvObjectsNewSigns"));
    ASSERT_NE(o, nullptr);
    o->CacheManager()->SetCacheFolder(FTempRoot.path());
    QPointer<TfKvSignsEditor> form = dynamic_cast<TfKvSignsEditor *>(o->Editor());
    ASSERT_FALSE(form.isNull());
    QComboBox *c = form->frDataset->cbDataset;
    c->setCurrentIndex(c->findText(QStringLiteral("Meas")));
    form->FillTextFieldNames();
    form->cbTextField->setCurrentIndex(form->cbTextField->findText(QStringLiteral("id")));
    form->bRefreshData->click();
    ASSERT_GT(o->SignCount(), 0) << FMessages.join(QLatin1Char('|')).toStdString();
    const int surface = form->cbSurface->findText(QStringLiteral("Ground"));
    ASSERT_GE(surface, 0) << "the surface is offered";
    form->cbSurface->setCurrentIndex(surface);
    form->cbFitActive->setChecked(true);
    form->bOK->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(form.isNull());
    EXPECT_TRUE(o->FitToSurface);
    EXPECT_EQ(o->FitToSurfaceName, QStringLiteral("Ground"));
    // The station W1 at (1000, 2000) has 10 as its own Z in the table. The plane gives 50 + 10 +
    // 40 = 100 there, so the fitted sign has to stand at 100. The second check makes sure that
    // fitting moved the sign and that the heights did not agree by chance.
    for (int i = 0; i < o->SignCount(); ++i) {
        TekKvSign *s = o->Sign(i);
        SCOPED_TRACE(s->Text().toStdString());
        EXPECT_NEAR(s->Elevation(), plane(s->Easting(), s->Northing()), 1e-6);
        EXPECT_NE(s->Elevation(), s->OrigElevation);
    }

    // Off again: the table's own elevations.
    QPointer<TfKvSignsEditor> again = dynamic_cast<TfKvSignsEditor *>(OpenPropertiesThroughManager(o));
    ASSERT_FALSE(again.isNull());
    EXPECT_EQ(again->cbSurface->currentText(), QStringLiteral("Ground"));
    again->cbFitActive->setChecked(false);
    again->bOK->click();
    // OrigElevation kept the table's value while the sign was fitted, so switching the fitting off
    // needs no new refresh.
    for (int i = 0; i < o->SignCount(); ++i)
        EXPECT_DOUBLE_EQ(o->Sign(i)->Elevation(), o->Sign(i)->OrigElevation);
}

// The link grid of the "Generic Text Editor" and of the "Item Information"
// window shows a link's style as the style's icon, 20 pixels right of and 2
// below the cell's corner, and no text; the style's name is the cell's tip.
TEST_F(DecorationProgram, LinkGridsShowTheIconOfTheLinkStyle)
{
    if (!kvtest::haveProgram(QStringLiteral("sqlite3")))
        GTEST_SKIP() << "the sqlite3 program is not installed";
    TDecorationManagers managers(FTempRoot.path());
    const QString db = FTempRoot.filePath(QStringLiteral("meas.sqlite"));
    ASSERT_TRUE(graphsfixture::Make(db, managers.Sources, managers.Datasets));
    TekKvGenericTexts *o = CreateThroughNewObject<TekKvGenericTexts>(QStringLiteral("aGenericText"));
    ASSERT_NE(o, nullptr);
    o->CacheManager()->SetCacheFolder(FTempRoot.path());
    QPointer<TfKvGenericTextEditor> form = dynamic_cast<TfKvGenericTextEditor *>(o->Editor());
    ASSERT_FALSE(form.isNull());
    QComboBox *c = form->frDataset->cbDataset;
    c->setCurrentIndex(c->findText(QStringLiteral("Meas")));

    // What the type cell of a grid's first row paints, against the icon
    // painted where it belongs.
    auto typeCell = [](QTableWidget *AGrid, QImage &AWant) {
        const QRect cell(0, 0, AGrid->columnWidth(0), 24);
        QStyleOptionViewItem option;
        option.initFrom(AGrid);
        option.widget = AGrid;
        option.rect = cell;
        // Enabled without selected, focused or hovered, so that no highlight gets into the
        // picture.
        option.state = QStyle::State_Enabled;
        QImage got(cell.size(), QImage::Format_ARGB32_Premultiplied);
        got.fill(Qt::white);
        {
            QPainter painter(&got);
            // A delegate set for the column comes before the one of the whole grid, as it does
            // when the view paints itself.
            AGrid->itemDelegateForColumn(0)
                ? AGrid->itemDelegateForColumn(0)->paint(&painter, option, AGrid->model()->index(0, 0))
                : AGrid->itemDelegate()->paint(&painter, option, AGrid->model()->index(0, 0));
        }
        AWant = QImage(cell.size(), QImage::Format_ARGB32_Premultiplied);
        AWant.fill(Qt::white);
        QPainter painter(&AWant);
        const QIcon icon = AGrid->item(0, 0)->icon();
        icon.paint(&painter, QRect(QPoint(20, 2), GenericLinkIconSize()));
        return got;
    };
    // Ties the index in the type list to the link style and to the name shown as the tip. The
    // names are not those of the enumerators throughout: lsImage is shown as "Picture".
    const struct
    {
        int TypeIndex;
        TLinkStyle Style;
        const char *Name;
    } cases[] = {
        {0, TLinkStyle::lsDefault, "Default"},   {1, TLinkStyle::lsWeb, "Web"}, {2, TLinkStyle::lsImage, "Picture"},
        {3, TLinkStyle::lsTextFile, "TextFile"}, {4, TLinkStyle::lsPdf, "Pdf"},
    };
    TfKvGenericLinkFrame *links = form->frLink;
    // Each pass adds a link, checks its cell and removes it again. The grid is then empty, and the
    // name "Report" and the field "d" are free for the next style.
    for (const auto &k : cases) {
        SCOPED_TRACE(k.Name);
        links->leLinkName->setText(QStringLiteral("Report"));
        links->cboFieldNameUrl->setCurrentIndex(links->cboFieldNameUrl->findText(QStringLiteral("d")));
        links->cboLinkType->setCurrentIndex(k.TypeIndex);
        ASSERT_TRUE(links->btnAddLink->isEnabled());
        links->btnAddLink->click();
        ASSERT_EQ(links->sgUrlLinks->rowCount(), 1);
        const QTableWidgetItem *type = links->sgUrlLinks->item(0, 0);
        ASSERT_NE(type, nullptr);
        EXPECT_TRUE(type->text().isEmpty()) << type->text().toStdString();
        EXPECT_EQ(type->toolTip(), QString::fromLatin1(k.Name));
        // QIcon has no comparison, so the pixels at the displayed size are compared.
        EXPECT_EQ(type->icon().pixmap(GenericLinkIconSize()).toImage(),
                  GenericLinkStyleIcon(k.Style).pixmap(GenericLinkIconSize()).toImage());
        QImage want;
        EXPECT_TRUE(typeCell(links->sgUrlLinks, want) == want) << "only the icon, 20 right of and 2 below the corner";
        // "Remove" needs a selected link.
        links->sgUrlLinks->selectRow(0);
        ASSERT_TRUE(links->btnRemove->isEnabled());
        links->btnRemove->click();
        ASSERT_EQ(links->sgUrlLinks->rowCount(), 0);
    }
    // Labels with a picture link; the information window of one of them.
    links->leLinkName->setText(QStringLiteral("Photo"));
    links->cboFieldNameUrl->setCurrentIndex(links->cboFieldNameUrl->findText(QStringLiteral("d")));
    links->cboLinkType->setCurrentIndex(2);
    links->btnAddLink->click();
    form->cbTextField->setCurrentIndex(form->cbTextField->findText(QStringLiteral("id")));
    FMessages.clear();
    form->bRefreshData->click();
    EXPECT_TRUE(FMessages.isEmpty()) << FMessages.join(QLatin1Char('|')).toStdString();
    form->bClose->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Item 1 is opened next, so at least two labels are needed.
    ASSERT_GT(o->ItemCount(), 1);
    o->TextItem(1)->ObjectMouseShowInfo();
    // The window is not returned by the call, so it is searched for among the top level widgets.
    // The check for visibility passes over windows that are closed but not yet destroyed.
    TfKvGenericItemInfoDlg *info = nullptr;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *d = dynamic_cast<TfKvGenericItemInfoDlg *>(w); d && d->isVisible())
            info = d;
    ASSERT_NE(info, nullptr);
    ASSERT_EQ(info->sgLinks->rowCount(), 1);
    EXPECT_EQ(info->sgLinks->item(0, 0)->toolTip(), QStringLiteral("Picture"));
    QImage want;
    EXPECT_TRUE(typeCell(info->sgLinks, want) == want) << "only the icon, 20 right of and 2 below the corner";
    info->bClose->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Generic texts placed on a surface read from a grid file: the position
// frame's "Surface Fitting Options" list offers the surface; each label stands
// at the surface's elevation at its row's place, or that far below it less
// the row's Z when Z is a depth.
TEST_F(DecorationProgram, GenericTextsPlacedOnASurfaceFromAGridFile)
{
    if (!kvtest::haveProgram(QStringLiteral("sqlite3")))
        GTEST_SKIP() << "the sqlite3 program is not installed";
    ASSERT_NE(FTree, nullptr);
    TDecorationManagers managers(FTempRoot.path());
    TekKalvoraSourceManager &sources = managers.Sources;
    TekKalvoraDatasetManager &datasets = managers.Datasets;
    const QString db = FTempRoot.filePath(QStringLiteral("meas.sqlite"));
    ASSERT_TRUE(graphsfixture::Make(db, sources, datasets));
    ASSERT_NE(AddGround(), nullptr);
    // The table's Z by place, as sqlite3 reads it.
    std::map<std::pair<double, double>, double> zAt;
    for (const QString &row : graphsfixture::Sqlite(
             db, QStringLiteral("SELECT DISTINCT x, y, z FROM MEAS WHERE x IS NOT NULL AND y IS NOT NULL;"))) {
        const QStringList f = row.split(QLatin1Char('|'));
        zAt[{f[0].toDouble(), f[1].toDouble()}] = f[2].toDouble();
    }
    ASSERT_FALSE(zAt.empty());

    TekKvGenericTexts *o = CreateThroughNewObject<TekKvGenericTexts>(QStringLiteral("aGenericText"));
    ASSERT_NE(o, nullptr);
    o->CacheManager()->SetCacheFolder(FTempRoot.path());
    QPointer<TfKvGenericTextEditor> form = dynamic_cast<TfKvGenericTextEditor *>(o->Editor());
    ASSERT_FALSE(form.isNull());
    QComboBox *c = form->frDataset->cbDataset;
    c->setCurrentIndex(c->findText(QStringLiteral("Meas")));
    form->cbTextField->setCurrentIndex(form->cbTextField->findText(QStringLiteral("id")));
    TfKvGenericPositionFrame *frame = form->frPosition;
    // The positions in this list are used throughout the file: 0 is no strategy, 1 absolute, 2 a
    // surface and 3 Jupiter wells. The group's title confirms that 2 is still the surface.
    frame->cbFitObjectType->setCurrentIndex(2);
    EXPECT_EQ(frame->gbFitOptions->title(), QStringLiteral("Surface Fitting Options"));
    ASSERT_GE(frame->cboFitSurfaceObjects->findText(QStringLiteral("Ground")), 0) << "the surface is offered";
    GenericEdSelectForTest(frame->cboFitSurfaceObjects, QStringLiteral("Ground"));
    GenericEdSelectForTest(frame->cboFieldNameX, QStringLiteral("x"));
    GenericEdSelectForTest(frame->cboFieldNameY, QStringLiteral("y"));
    GenericEdSelectForTest(frame->cboFieldNameZ, QStringLiteral("z"));
    // Refreshes twice with the same labels. For W1 at (1000, 2000) with Z 10 the surface is at
    // 100, so the label stands at 100 in the first pass and at 100 - 10 = 90 in the second, where
    // Z is a depth below the surface.
    for (const bool depth : {false, true}) {
        SCOPED_TRACE(depth ? "Z is depth" : "on the surface");
        frame->cbZFieldName->setChecked(depth);
        // Brings the frame into line with the check box before the refresh reads it.
        frame->EnableDisable();
        FMessages.clear();
        form->bRefreshData->click();
        EXPECT_TRUE(FMessages.isEmpty()) << FMessages.join(QLatin1Char('|')).toStdString();
        ASSERT_GT(o->ItemCount(), 0);
        for (int i = 0; i < o->ItemCount(); ++i) {
            TekKvTextItem *item = o->TextItem(i);
            const double x = item->Easting(), y = item->Northing();
            SCOPED_TRACE(item->Text().toStdString());
            // Also keeps the map access below from adding a new entry with the value 0 for an
            // unknown place.
            ASSERT_EQ(zAt.count({x, y}), 1u);
            EXPECT_NEAR(item->Elevation(), GroundPlane(x, y) - (depth ? zAt[{x, y}] : 0), 1e-6);
        }
    }
    form->bOK->click();
}

// Generic texts: New Object opens the "Generic Text Editor"; choosing the
// measurement table makes the strategy "Absolute Positioning" on the table's
// own X, Y, Z fields; "Refresh Data..." makes a label per row (as sqlite3
// counts them) with the row's link; the labels and settings survive saving
// and loading; "Object Properties..." and a double click on a label open the
// editor again, and the information tool shows the label's window.
TEST_F(DecorationProgram, GenericTextsMadeFromATableSavedAndReloaded)
{
    if (!kvtest::haveProgram(QStringLiteral("sqlite3")))
        GTEST_SKIP() << "the sqlite3 program is not installed";
    ASSERT_NE(FTree, nullptr);
    TDecorationManagers managers(FTempRoot.path());
    TekKalvoraSourceManager &sources = managers.Sources;
    TekKalvoraDatasetManager &datasets = managers.Datasets;
    const QString db = FTempRoot.filePath(QStringLiteral("meas.sqlite"));
    ASSERT_TRUE(graphsfixture::Make(db, sources, datasets));

    TekKvGenericTexts *o = CreateThroughNewObject<TekKvGenericTexts>(QStringLiteral("aGenericText"));
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(o->DisplayName(), QStringLiteral("New Generic Text"));
    o->CacheManager()->SetCacheFolder(FTempRoot.path());
    QPointer<TfKvGenericTextEditor> form = dynamic_cast<TfKvGenericTextEditor *>(o->Editor());
    ASSERT_FALSE(form.isNull()) << "New Object opens the editor";
    EXPECT_TRUE(form->windowTitle().startsWith(QStringLiteral("Generic Text Editor")))
        << form->windowTitle().toStdString();

    FMessages.clear();
    // The text field is asked for first, and the form brings up the page that holds it.
    form->bOK->click();
    EXPECT_EQ(FMessages, QStringList({QStringLiteral("Name of text field in dataset is missing!")}));
    EXPECT_EQ(form->pcMain->currentWidget(), form->tsGeometry);

    QComboBox *c = form->frDataset->cbDataset;
    c->setCurrentIndex(c->findText(QStringLiteral("Meas")));
    // Choosing the dataset alone has set the strategy and matched the table's own x and z fields.
    // The test has not touched the position frame yet.
    EXPECT_EQ(form->frPosition->cbFitObjectType->currentText(), QStringLiteral("Absolute Positioning"));
    EXPECT_EQ(form->frPosition->cboFieldNameX->currentText(), QStringLiteral("x"));
    EXPECT_EQ(form->frPosition->cboFieldNameZ->currentText(), QStringLiteral("z"));
    ASSERT_GE(form->cbTextField->findText(QStringLiteral("id")), 0);
    form->cbTextField->setCurrentIndex(form->cbTextField->findText(QStringLiteral("id")));
    form->seMaxDist->setValue(2500);
    form->seTextHeight->setValue(7.5);
    // Switches the back plate off, which later shows as a plate of width 0.
    form->cbBackVisible->setChecked(false);
    // A link on the station field: the field is then no longer offered.
    form->frLink->leLinkName->setText(QStringLiteral("Report"));
    form->frLink->cboFieldNameUrl->setCurrentIndex(form->frLink->cboFieldNameUrl->findText(QStringLiteral("d")));
    form->frLink->cboLinkType->setCurrentIndex(1);
    ASSERT_TRUE(form->frLink->btnAddLink->isEnabled());
    form->frLink->btnAddLink->click();
    EXPECT_EQ(form->frLink->sgUrlLinks->rowCount(), 1);
    // A field that already feeds a link is taken out of the list, and the name still in the edit
    // field now counts as used, so "Add" is off for that reason.
    EXPECT_EQ(form->frLink->cboFieldNameUrl->findText(QStringLiteral("d")), -1);
    EXPECT_FALSE(form->frLink->btnAddLink->isEnabled()) << "the name is taken";

    // "<None>" is no strategy.
    form->frPosition->cbFitObjectType->setCurrentIndex(0);
    FMessages.clear();
    form->bApply->click();
    EXPECT_EQ(FMessages, QStringList({QStringLiteral("A valid positioning strategy must be assigned!")}));
    EXPECT_EQ(form->pcMain->currentWidget(), form->tsPosition);
    // Returns to absolute positioning and names its three fields again, so that the refresh does
    // not depend on what "<None>" left in them.
    form->frPosition->cbFitObjectType->setCurrentIndex(1);
    GenericEdSelectForTest(form->frPosition->cboFieldNameX, QStringLiteral("x"));
    GenericEdSelectForTest(form->frPosition->cboFieldNameY, QStringLiteral("y"));
    GenericEdSelectForTest(form->frPosition->cboFieldNameZ, QStringLiteral("z"));

    FMessages.clear();
    form->bRefreshData->click();
    EXPECT_TRUE(FMessages.isEmpty()) << FMessages.join(QLatin1Char('|')).toStdString();
    // Z may be missing here: a label needs x and y, unlike a sign, which needs all three.
    const QStringList want =
        graphsfixture::Sqlite(db, QStringLiteral("SELECT count(*) FROM MEAS WHERE x IS NOT NULL AND y IS NOT NULL;"));
    ASSERT_EQ(want.size(), 1);
    ASSERT_EQ(o->ItemCount(), want[0].toInt());
    EXPECT_EQ(o->TextItem(1)->Text(), QStringLiteral("W1"));
    EXPECT_DOUBLE_EQ(o->TextItem(1)->Plane()->Width(), 0) << "no background";
    // The link's target is the text of the field "d" in the label's own row.
    EXPECT_EQ(o->TextItem(1)->UrlItems().at(QStringLiteral("Report"))->UrlValue, QStringLiteral("2024-01-01 00:00:00"));
    // Jupiter wells without such a wells object: every row lacks a place;
    // the refresh says how many.
    form->frPosition->cbFitObjectType->setCurrentIndex(3);
    // The list has no such object to choose, so the box is made editable and the name is typed in.
    form->frPosition->cboFitJupiterObject->setEditable(true);
    form->frPosition->cboFitJupiterObject->setEditText(QStringLiteral("No Wells"));
    GenericEdSelectForTest(form->frPosition->cboFitJupiterBoreholeNo, QStringLiteral("id"));
    form->frPosition->cbZFieldName->setChecked(true);
    form->frPosition->EnableDisable();
    FMessages.clear();
    form->bRefreshData->click();
    // The message starts with the number of skipped rows, which here is the whole table, so no
    // label is left from the earlier refresh.
    EXPECT_EQ(FMessages, QStringList({want[0]
                                      + QStringLiteral(" rows had no place (no surface, well or layer there) "
                                                       "and were skipped.")}));
    EXPECT_EQ(o->ItemCount(), 0);
    // Goes back to positions that exist, since the steps below need labels.
    form->frPosition->cbFitObjectType->setCurrentIndex(1);
    GenericEdSelectForTest(form->frPosition->cboFieldNameX, QStringLiteral("x"));
    GenericEdSelectForTest(form->frPosition->cboFieldNameY, QStringLiteral("y"));
    GenericEdSelectForTest(form->frPosition->cboFieldNameZ, QStringLiteral("z"));
    form->bRefreshData->click();
    ASSERT_EQ(o->ItemCount(), want[0].toInt());

    form->bOK->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(form.isNull());
    EXPECT_DOUBLE_EQ(o->ItemSettings()->MaxDist, 2500);

    // "Open" in the information window opens a web link and no other target.
    QList<QUrl> opened;
    // A copy of the present opener, because Opener() gives access to the stored one and the next
    // line overwrites it.
    const auto keepOpener = TUrlLinkItem::Opener();
    // Records the address and claims success, so no browser is started. It refers to a local list,
    // and the old opener therefore has to be put back before the test ends.
    TUrlLinkItem::Opener() = [&opened](const QUrl &AUrl) {
        opened << AUrl;
        return true;
    };
    // Adds a second link beside the one from the table, so the window has one target that is a web
    // address and one that is a date.
    o->TextItem(1)->AddUrl(QStringLiteral("Web"), QStringLiteral("https://example.org/w1"));
    o->TextItem(1)->ObjectMouseShowInfo();
    TfKvGenericItemInfoDlg *links = nullptr;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *d = dynamic_cast<TfKvGenericItemInfoDlg *>(w); d && d->isVisible())
            links = d;
    ASSERT_NE(links, nullptr);
    ASSERT_EQ(links->sgLinks->rowCount(), 2);
    // Each link shows the icon of its style, "Open" in blue, and the grid the
    // hand cursor.
    EXPECT_EQ(links->sgLinks->viewport()->cursor().shape(), Qt::PointingHandCursor);
    for (int r = 0; r < 2; ++r) {
        ASSERT_NE(links->sgLinks->item(r, 0), nullptr);
        EXPECT_FALSE(links->sgLinks->item(r, 0)->icon().isNull()) << "row " << r;
        EXPECT_EQ(links->sgLinks->item(r, 3)->text(), QStringLiteral("Open"));
        EXPECT_EQ(links->sgLinks->item(r, 3)->foreground().color(), QColor(Qt::blue));
    }
    // Sends the signal a click on "Open" would give, for both rows. The opener must be reached
    // once.
    for (int r = 0; r < 2; ++r)
        emit links->sgLinks->cellClicked(r, 3);
    EXPECT_EQ(opened, QList<QUrl>({QUrl(QStringLiteral("https://example.org/w1"))})) << "the date is no address";
    links->bClose->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Put back before the list it writes to goes out of scope.
    TUrlLinkItem::Opener() = keepOpener;

    const QString before = XmlOf(o);
    const int count = o->ItemCount();
    ASSERT_TRUE(SaveAndReload());
    const auto loaded = TekKalvoraManager::GetKvObjectsOf<TekKvGenericTexts>();
    ASSERT_EQ(loaded.size(), 1u);
    EXPECT_EQ(XmlOf(loaded[0]), before);
    ASSERT_EQ(loaded[0]->ItemCount(), count) << "the labels come from the cache";
    EXPECT_EQ(loaded[0]->TextItem(1)->Text(), QStringLiteral("W1"));

    QPointer<TfKvGenericTextEditor> again =
        dynamic_cast<TfKvGenericTextEditor *>(OpenPropertiesThroughManager(loaded[0]));
    ASSERT_FALSE(again.isNull());
    EXPECT_EQ(again->cbTextField->currentText(), QStringLiteral("id"));
    EXPECT_DOUBLE_EQ(again->seTextHeight->value(), 7.5);
    EXPECT_EQ(again->frLink->sgUrlLinks->rowCount(), 1);
    again->bClose->click();
    // Without this a leftover editor could be mistaken for the one the double click is to open.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(again.isNull());

    // A double click on a label: the press selects its container, the
    // double click opens its editor.
    auto *plate = dynamic_cast<IekKvMouseObjectEvents *>(loaded[0]->TextItem(1)->Plane());
    ASSERT_NE(plate, nullptr);
    KalvoraGlobal()->SetSelectObjectOn3DClick(true);
    // Takes the selection away from the object, so the next check shows the effect of the press.
    FTree->SelectNode(TekKalvoraManager::GetKvObject(QStringLiteral("Data"))->TreeNode());
    plate->MouseDown(Qt::LeftButton, TShiftState{TShiftStateItem::ssLeft}, 1, 1);
    EXPECT_EQ(FTree->SelectedKvObject(), loaded[0]);
    plate->MouseDblClick();
    QCoreApplication::processEvents();
    EXPECT_NE(dynamic_cast<TfKvGenericTextEditor *>(loaded[0]->Editor()), nullptr);
    loaded[0]->CloseEditor();

    // The information window of a label.
    loaded[0]->TextItem(1)->ObjectMouseShowInfo();
    TfKvGenericItemInfoDlg *info = nullptr;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *d = dynamic_cast<TfKvGenericItemInfoDlg *>(w); d && d->isVisible())
            info = d;
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->windowTitle(), QStringLiteral("Item Information"));
    EXPECT_EQ(info->lbInformation->item(0)->text(), QStringLiteral("Value: W1"));
    // The place of W1 with one decimal for each number.
    EXPECT_EQ(info->leItemPosition->text(), QStringLiteral("[1000.0, 2000.0, 10.0]"));
    EXPECT_EQ(info->sgLinks->rowCount(), 0) << "links come with the next refresh";
    info->bClose->click();
    // The position in the program-wide number format.
    {
        // In force until the end of the block. The window is opened a second time because the text
        // is formatted when it is filled.
        const TScopedDecimalSeparator comma(QLatin1Char(','));
        loaded[0]->TextItem(1)->ObjectMouseShowInfo();
        TfKvGenericItemInfoDlg *again = nullptr;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *d = dynamic_cast<TfKvGenericItemInfoDlg *>(w); d && d->isVisible())
                again = d;
        ASSERT_NE(again, nullptr);
        EXPECT_EQ(again->leItemPosition->text(), QStringLiteral("[1000,0, 2000,0, 10,0]"));
        again->bClose->click();
    }
}

// Generic charts: New Object opens the charts editor; a line series of the
// temperature is added, the rows are grouped by station, "Refresh Data..."
// makes one chart per run of rows of a station (as sqlite3 counts the runs)
// and the settings and series survive saving and loading.
// The generic chart form's buttons: while one is disabled its tip says what
// it misses, the first of the fields it needs that is not set; once it can
// run it says nothing.
TEST_F(DecorationProgram, GenericChartFormsButtonsSayWhatTheyMiss)
{
    if (!kvtest::haveProgram(QStringLiteral("sqlite3")))
        GTEST_SKIP() << "the sqlite3 program is not installed";
    ASSERT_NE(FTree, nullptr);
    TDecorationManagers managers(FTempRoot.path());
    TekKalvoraSourceManager &sources = managers.Sources;
    TekKalvoraDatasetManager &datasets = managers.Datasets;
    const QString db = FTempRoot.filePath(QStringLiteral("meas.sqlite"));
    ASSERT_TRUE(graphsfixture::Make(db, sources, datasets));

    TekKvGenericCharts *o = CreateThroughNewObject<TekKvGenericCharts>(QStringLiteral("aGenericChart"));
    ASSERT_NE(o, nullptr);
    QPointer<TfKvGenericChartsEditor> form = dynamic_cast<TfKvGenericChartsEditor *>(o->Editor());
    ASSERT_FALSE(form.isNull());
    // Checks the state and the reason together. The tip names one missing thing at a time, so the
    // calls below pin the order in which the form asks for its fields.
    auto says = [](QPushButton *AButton, const char *AMissing) {
        EXPECT_FALSE(AButton->isEnabled()) << AMissing;
        EXPECT_EQ(AButton->toolTip(), QString::fromLatin1(AMissing));
    };
    says(form->bRefreshData, "Choose a tabular dataset that is available");
    QComboBox *c = form->frDataset->cbDataset;
    c->setCurrentIndex(c->findText(QStringLiteral("Meas")));
    EXPECT_TRUE(form->bRefreshData->isEnabled());
    EXPECT_TRUE(form->bRefreshData->toolTip().isEmpty());

    // "Add" of the series group, field by field.
    says(form->bAddSeries, "Type the item name of the series");
    form->eItemName->setText(QStringLiteral("Temperature"));
    says(form->bAddSeries, "Choose the series type");
    form->cbSeriesType->setCurrentIndex(1);
    says(form->bAddSeries, "Choose the abscissa type");
    // Abscissa type 0 wants a text of its own. Type 2, chosen after it, does not, so the tip moves
    // on to the ordinate field.
    form->cbXType->setCurrentIndex(0);
    says(form->bAddSeries, "Type the abscissa text");
    form->cbXType->setCurrentIndex(2);
    says(form->bAddSeries, "Choose the ordinate field");
    form->cbYField->setCurrentIndex(form->cbYField->findText(QStringLiteral("temp")));
    ASSERT_TRUE(form->bAddSeries->isEnabled());
    EXPECT_TRUE(form->bAddSeries->toolTip().isEmpty());
    says(form->bRemoveSeries, "Select a series in the tree first");
    form->bAddSeries->click();
    // The name stays in the edit field after "Add" and is now taken, which blocks adding the same
    // series twice.
    says(form->bAddSeries, "A series of this item name exists already");
    QTreeWidgetItem *root = form->tvSeries->topLevelItem(0);
    ASSERT_EQ(root->childCount(), 1);
    // A series is a child of the tree's root. "Remove" comes on when such a child is the current
    // item.
    form->tvSeries->setCurrentItem(root->child(0));
    EXPECT_TRUE(form->bRemoveSeries->isEnabled());
    EXPECT_TRUE(form->bRemoveSeries->toolTip().isEmpty());

    // The link frame: a link needs a free name and an address field.
    TfKvGenericLinkFrame *links = form->frLink;
    says(links->btnAddLink, "Type a link name first");
    says(links->btnRemove, "Select a link in the list first");
    links->leLinkName->setText(QStringLiteral("Report"));
    // Both outcomes are covered. If the frame offers fields, a link is added and its name tried
    // again. If it offers none, the tip has to ask for the address field.
    if (links->cboFieldNameUrl->count() > 0) {
        links->cboFieldNameUrl->setCurrentIndex(0);
        EXPECT_TRUE(links->btnAddLink->isEnabled());
        EXPECT_TRUE(links->btnAddLink->toolTip().isEmpty());
        links->btnAddLink->click();
        // The name is typed again after the add, so the tip has to speak of the duplicate whatever
        // the field list still holds.
        links->leLinkName->setText(QStringLiteral("Report"));
        says(links->btnAddLink, "A link of this name exists already");
    } else {
        says(links->btnAddLink, "Choose the field that holds the link's address");
    }
    form->bClose->click();
}

// Defines a chart with one series, groups the rows by station, compares the number of charts with
// a count of runs made in SQL, and checks that the settings and the charts come back after a save
// and a load.
TEST_F(DecorationProgram, GenericChartsGroupATableSavedAndReloaded)
{
    if (!kvtest::haveProgram(QStringLiteral("sqlite3")))
        GTEST_SKIP() << "the sqlite3 program is not installed";
    ASSERT_NE(FTree, nullptr);
    TDecorationManagers managers(FTempRoot.path());
    TekKalvoraSourceManager &sources = managers.Sources;
    TekKalvoraDatasetManager &datasets = managers.Datasets;
    const QString db = FTempRoot.filePath(QStringLiteral("meas.sqlite"));
    ASSERT_TRUE(graphsfixture::Make(db, sources, datasets));

    TekKvGenericCharts *o = CreateThroughNewObject<TekKvGenericCharts>(QStringLiteral("aGenericChart"));
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(o->DisplayName(), QStringLiteral("New Generic Chart"));
    o->CacheManager()->SetCacheFolder(FTempRoot.path());
    QPointer<TfKvGenericChartsEditor> form = dynamic_cast<TfKvGenericChartsEditor *>(o->Editor());
    ASSERT_FALSE(form.isNull()) << "New Object opens the editor";

    FMessages.clear();
    form->bOK->click();
    EXPECT_EQ(FMessages, QStringList({QStringLiteral("Could not find tabular dataset!")}));
    QComboBox *c = form->frDataset->cbDataset;
    c->setCurrentIndex(c->findText(QStringLiteral("Meas")));
    EXPECT_EQ(form->frPosition->cbFitObjectType->currentText(), QStringLiteral("Absolute Positioning"));
    // The field whose change starts a new chart.
    form->cbPrimary->setCurrentIndex(form->cbPrimary->findText(QStringLiteral("id")));
    form->seWidth->setValue(60);

    // A series: "Add" only with a name, a kind, an abscissa and a Y field.
    EXPECT_FALSE(form->bAddSeries->isEnabled());
    form->eItemName->setText(QStringLiteral("Temperature"));
    form->cbSeriesType->setCurrentIndex(1);
    form->cbXType->setCurrentIndex(2);
    form->cbYField->setCurrentIndex(form->cbYField->findText(QStringLiteral("temp")));
    ASSERT_TRUE(form->bAddSeries->isEnabled());
    form->bAddSeries->click();
    EXPECT_FALSE(form->bAddSeries->isEnabled()) << "the name is taken";
    ASSERT_EQ(form->tvSeries->topLevelItem(0)->childCount(), 1);
    EXPECT_EQ(form->tvSeries->topLevelItem(0)->child(0)->text(0), QStringLiteral("Temperature"));

    // "Advanced Chart Settings..." of the preview: the title set there is the
    // template chart's.
    auto *advanced = form->findChild<QAction *>(QStringLiteral("aAdvancedChartSettings"));
    ASSERT_NE(advanced, nullptr);
    advanced->trigger();
    // The action opens a second editor inside this form, which works on the template chart.
    // ApplyChart hands over the title before that editor is closed.
    ASSERT_NE(form->ChartEditor(), nullptr);
    form->ChartEditor()->eTitle->setText(QStringLiteral("Temperatures"));
    form->ChartEditor()->ApplyChart();
    form->ChartEditor()->bClose->click();
    EXPECT_EQ(o->ChartContainerSettings()->Chart.Title, QStringLiteral("Temperatures"));

    FMessages.clear();
    form->bRefreshData->click();
    EXPECT_TRUE(FMessages.isEmpty()) << FMessages.join(QLatin1Char('|')).toStdString();
    // Counts where a new run begins: the first row, which has no predecessor, and each row whose
    // id differs from the one before. Ids A, A, B, A would make three charts and not two, because
    // a station that returns later starts a new run. Rows without a place are dropped before the
    // comparison and so do not break a run.
    const QStringList runs = graphsfixture::Sqlite(
        db, QStringLiteral("SELECT count(*) FROM (SELECT id, LAG(id) OVER (ORDER BY rowid) AS p FROM MEAS "
                           "WHERE x IS NOT NULL AND y IS NOT NULL) WHERE p IS NULL OR p <> id;"));
    ASSERT_EQ(runs.size(), 1);
    ASSERT_EQ(o->ItemCount(), runs[0].toInt());
    // The second run belongs to W1, whose three rows go into one chart in the order of the table.
    const auto &w1 = o->ChartItem(1)->GenericChartSeriesValues.at(QStringLiteral("Temperature"));
    EXPECT_EQ(w1.YValues, (std::vector<double>{10, 12, 15}));
    EXPECT_FALSE(o->ChartItem(1)->Plane()->Material().Texture().Image().isNull()) << "the chart's picture";
    form->bOK->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(form.isNull());
    EXPECT_DOUBLE_EQ(o->ChartItemSettings()->ChartWidth, 60);

    const QString before = XmlOf(o);
    const int count = o->ItemCount();
    // The old object goes with the cleared scene, so the XML and the count above were taken first.
    ASSERT_TRUE(SaveAndReload());
    const auto loaded = TekKalvoraManager::GetKvObjectsOf<TekKvGenericCharts>();
    ASSERT_EQ(loaded.size(), 1u);
    EXPECT_EQ(XmlOf(loaded[0]), before);
    ASSERT_EQ(loaded[0]->ItemCount(), count) << "the charts come from the cache";

    QPointer<TfKvGenericChartsEditor> again =
        dynamic_cast<TfKvGenericChartsEditor *>(OpenPropertiesThroughManager(loaded[0]));
    ASSERT_FALSE(again.isNull());
    EXPECT_EQ(again->cbPrimary->currentText(), QStringLiteral("id"));
    ASSERT_EQ(again->tvSeries->topLevelItem(0)->childCount(), 1);
    // Removing the series takes its definition along.
    again->tvSeries->setCurrentItem(again->tvSeries->topLevelItem(0)->child(0));
    ASSERT_TRUE(again->bRemoveSeries->isEnabled());
    again->bRemoveSeries->click();
    // The definition disappears from the settings as soon as the button is pressed, without Apply
    // or OK.
    EXPECT_TRUE(loaded[0]->ChartContainerSettings()->GenericChartSeries.empty());
    EXPECT_FALSE(again->bRemoveSeries->isEnabled()) << "the root is selected";
    loaded[0]->CloseEditor();
}

// What "Advanced Chart Settings..." sets on the template chart (series
// visibility and width, both axes, title, legend and panel colour) is the
// chart's: it is kept when the editor closes, saved with the project, and
// the chart is drawn with it again after the project is opened.
TEST_F(DecorationProgram, AdvancedChartSettingsAreKeptSavedAndDrawn)
{
    if (!kvtest::haveProgram(QStringLiteral("sqlite3")))
        GTEST_SKIP() << "the sqlite3 program is not installed";
    ASSERT_NE(FTree, nullptr);
    TDecorationManagers managers(FTempRoot.path());
    TekKalvoraSourceManager &sources = managers.Sources;
    TekKalvoraDatasetManager &datasets = managers.Datasets;
    const QString db = FTempRoot.filePath(QStringLiteral("meas.sqlite"));
    ASSERT_TRUE(graphsfixture::Make(db, sources, datasets));
    TekKvGenericCharts *o = CreateThroughNewObject<TekKvGenericCharts>(QStringLiteral("aGenericChart"));
    ASSERT_NE(o, nullptr);
    o->CacheManager()->SetCacheFolder(FTempRoot.path());
    QPointer<TfKvGenericChartsEditor> form = dynamic_cast<TfKvGenericChartsEditor *>(o->Editor());
    ASSERT_FALSE(form.isNull());
    QComboBox *c = form->frDataset->cbDataset;
    c->setCurrentIndex(c->findText(QStringLiteral("Meas")));
    form->cbPrimary->setCurrentIndex(form->cbPrimary->findText(QStringLiteral("id")));
    // Two series: a line of the temperature and bars of the conductivity.
    for (const auto &[name, kind, field] :
         {std::tuple{"Temperature", 1, "temp"}, std::tuple{"Conductivity", 2, "cond"}}) {
        form->eItemName->setText(QString::fromLatin1(name));
        form->cbSeriesType->setCurrentIndex(kind);
        form->cbXType->setCurrentIndex(2);
        form->cbYField->setCurrentIndex(form->cbYField->findText(QString::fromLatin1(field)));
        ASSERT_TRUE(form->bAddSeries->isEnabled()) << name;
        form->bAddSeries->click();
    }

    auto *advanced = form->findChild<QAction *>(QStringLiteral("aAdvancedChartSettings"));
    ASSERT_NE(advanced, nullptr);
    // ApplyChart is not called in this test. What is typed has to reach the template chart through
    // the controls themselves or through closing the editor.
    advanced->trigger();
    TfChartEditor *editor = form->ChartEditor();
    ASSERT_NE(editor, nullptr);
    // Series: the temperature hidden, the bars' outline 3 pixels wide.
    editor->cbSeries->setCurrentIndex(editor->cbSeries->findText(QStringLiteral("Temperature")));
    editor->cbSeriesVisible->setChecked(false);
    editor->cbSeries->setCurrentIndex(editor->cbSeries->findText(QStringLiteral("Conductivity")));
    editor->seSeriesWidth->setValue(3);
    // The left axis: a fixed logarithmic range from 1 to 200 with its title
    // and no grid; the bottom axis hidden.
    const auto axisNamed = [editor](const char *ASide) {
        for (int i = 0; i < editor->cbAxis->count(); ++i)
            if (editor->cbAxis->itemText(i).startsWith(QLatin1String(ASide)))
                return i;
        return -1;
    };
    editor->cbAxis->setCurrentIndex(axisNamed("Left"));
    EXPECT_TRUE(editor->cbAxisAutomatic->isChecked()) << "the chart's axes start automatic";
    // The fixed limits take effect once the automatic range is off. The minimum is 1 because a
    // logarithmic axis needs limits above 0.
    editor->cbAxisAutomatic->setChecked(false);
    editor->seAxisMaximum->setValue(200);
    editor->seAxisMinimum->setValue(1);
    editor->cbAxisLogarithmic->setChecked(true);
    editor->cbAxisGrid->setChecked(false);
    editor->eAxisTitle->setText(QStringLiteral("Value"));
    editor->cbAxis->setCurrentIndex(axisNamed("Bottom"));
    editor->cbAxisVisible->setChecked(false);
    // Title and legend hidden, a yellow panel (through the colour dialog).
    editor->eTitle->setText(QStringLiteral("Wells"));
    editor->cbTitleVisible->setChecked(false);
    editor->cbLegendVisible->setChecked(false);
    // Set before the click for the same reason as in AnswerTypeEditor: the colour dialog runs its
    // own event loop, and the timer fires inside it. If no colour dialog comes up, nothing is done
    // and the colour check below fails.
    QTimer::singleShot(0, [] {
        if (auto *d = qobject_cast<QColorDialog *>(QApplication::activeModalWidget())) {
            d->setCurrentColor(QColor(Qt::yellow));
            d->accept();
        }
    });
    editor->bPanelColor->click();
    editor->bClose->click();
    QCoreApplication::processEvents();

    // Run twice on the template chart, after the editor has closed and after the reload, so both
    // states are held to the same list. The text passed in says which of the two failed.
    const auto expectKept = [](const TekKvGenericChart &AChart, const char *AWhen) {
        SCOPED_TRACE(AWhen);
        EXPECT_EQ(AChart.Title, QStringLiteral("Wells"));
        EXPECT_FALSE(AChart.TitleVisible);
        EXPECT_FALSE(AChart.LegendVisible);
        EXPECT_EQ(AChart.Color, QColor(Qt::yellow));
        // A failed assertion leaves the lambda here, before the two series are read by index.
        ASSERT_EQ(AChart.Series.size(), 2u);
        EXPECT_FALSE(AChart.Series[0].Visible);
        EXPECT_TRUE(AChart.Series[1].Visible);
        EXPECT_DOUBLE_EQ(AChart.Series[1].Width, 3);
        EXPECT_FALSE(AChart.LeftAxis.Automatic);
        EXPECT_TRUE(AChart.LeftAxis.Logarithmic);
        EXPECT_FALSE(AChart.LeftAxis.Grid);
        EXPECT_EQ(AChart.LeftAxis.Title, QStringLiteral("Value"));
        EXPECT_DOUBLE_EQ(AChart.LeftAxis.Minimum, 1);
        EXPECT_DOUBLE_EQ(AChart.LeftAxis.Maximum, 200);
        EXPECT_FALSE(AChart.BottomAxis.Visible);
        // Hiding the axis did not touch its range, which is still automatic.
        EXPECT_TRUE(AChart.BottomAxis.Automatic);
    };
    expectKept(o->ChartContainerSettings()->Chart, "after the editor closed");
    form->bRefreshData->click();
    ASSERT_GT(o->ItemCount(), 0);
    // The pictures of the 3D charts are drawn on the yellow panel.
    const QImage picture = o->ChartItem(1)->Plane()->Material().Texture().Image();
    ASSERT_FALSE(picture.isNull());
    // Pixel (1, 1) lies in the margin outside the plot, so it shows the colour of the panel.
    EXPECT_EQ(picture.pixelColor(1, 1), QColor(Qt::yellow));
    form->bOK->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    ASSERT_TRUE(SaveAndReload());
    const auto loaded = TekKalvoraManager::GetKvObjectsOf<TekKvGenericCharts>();
    ASSERT_EQ(loaded.size(), 1u);
    expectKept(loaded[0]->ChartContainerSettings()->Chart, "after save and open");
    // The chart drawn again for the chart editor shows what was set.
    QPointer<TfKvGenericChartsEditor> again =
        dynamic_cast<TfKvGenericChartsEditor *>(OpenPropertiesThroughManager(loaded[0]));
    ASSERT_FALSE(again.isNull());
    again->findChild<QAction *>(QStringLiteral("aAdvancedChartSettings"))->trigger();
    ASSERT_NE(again->ChartEditor(), nullptr);
    // The chart drawn in the editor is examined through its own items, to show that the loaded
    // settings reach the drawing and not just the data.
    auto *plot = dynamic_cast<TqmCustomChart *>(again->ChartEditor()->Chart());
    ASSERT_NE(plot, nullptr);
    EXPECT_FALSE(plot->Title()->visible());
    EXPECT_EQ(plot->Title()->text(), QStringLiteral("Wells"));
    EXPECT_FALSE(plot->legend->visible());
    EXPECT_EQ(plot->toPixmap(50, 50).toImage().pixelColor(1, 1), QColor(Qt::yellow)) << "the panel";
    ASSERT_EQ(plot->plottableCount(), 2);
    // The drawn series keep the order in which they were added: 0 is the hidden temperature and 1
    // the bars.
    EXPECT_FALSE(plot->plottable(0)->visible());
    EXPECT_TRUE(plot->plottable(1)->visible());
    EXPECT_DOUBLE_EQ(plot->plottable(1)->pen().widthF(), 3);
    EXPECT_EQ(plot->yAxis->scaleType(), QCPAxis::stLogarithmic);
    EXPECT_DOUBLE_EQ(plot->yAxis->range().lower, 1);
    EXPECT_DOUBLE_EQ(plot->yAxis->range().upper, 200);
    EXPECT_FALSE(plot->yAxis->grid()->visible());
    EXPECT_EQ(plot->yAxis->label(), QStringLiteral("Value"));
    EXPECT_FALSE(plot->xAxis->visible());
    // The grid was switched off for the left axis alone, so the one of the hidden bottom axis is
    // still on.
    EXPECT_TRUE(plot->xAxis->grid()->visible());
    // The editor shows the left axis as fixed again.
    TfChartEditor *shown = again->ChartEditor();
    // Choosing an axis loads its settings into the controls. The left one is found by the start of
    // its name, as before.
    shown->cbAxis->setCurrentIndex(0);
    for (int i = 0; i < shown->cbAxis->count(); ++i)
        if (shown->cbAxis->itemText(i).startsWith(QLatin1String("Left")))
            shown->cbAxis->setCurrentIndex(i);
    EXPECT_FALSE(shown->cbAxisAutomatic->isChecked());
    shown->bClose->click();
    loaded[0]->CloseEditor();
}
