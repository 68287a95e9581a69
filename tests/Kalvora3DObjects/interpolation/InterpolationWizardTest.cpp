// The interpolation wizard: a run driven through its pages writes the grid
// that the same settings give when run directly (inverse distance, nearest
// neighbour and kriging through our geostatistics programs), the pages and
// commands follow the chosen algorithm, and the checks before a run stop it
// on the page they name.
#include "../scene/SceneObjectFixtures.h"
#include "TestAnswers.h"
#include "TestUtils.h"
#include "kvGSLibInterpolators.h"
#include "kvGSLibPrograms.h"
#include "kvGSLibSession.h"
#include "kvInterpolation.h"
#include "kvInterpolationRuns.h"
#include "kvInterpolationWizard.h"
#include "kvDatasetManager.h"
#include "kvFormatSettings.h"
#include "kvKalvoraGlobal.h"
#include "qmGrid.h"
#include "qmTypes.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFile>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QUuid>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace {

// Takes the place of the program's scene objects at the end of a run: it builds nothing, counts
// the calls and changes the settings the way a finished run leaves them. The fixture registers one
// instance for each test, so the count starts at 0 every time.
class RecordingObjects : public IekInterpolationResultObjects
{
public:
    // Counts 2D and 3D results alike. Tests where no run may happen expect it to stay 0.
    int Updates = 0;
    std::unique_ptr<TGrid> ReplaceTargetGrid(bool, const QString &) override { return nullptr; }
    void Update2D(TekKalvoraInterpolation &ASettings, bool, TGrid &, const std::map<QString, TGrid *> &) override
    {
        ++Updates;
        // As the program does: a new result is replaced from now on.
        ASettings.DestinationMode = TekInterpolationDest::idReplace;
        // Drive names the object "Top", so after a driven 2D run the replace name is "Top" as
        // well.
        ASettings.ReplaceName = ASettings.ObjectName;
    }
    // Sets the mode but, unlike the 2D update, leaves ReplaceName as it was, so a test can rely on
    // that name after 2D runs only.
    void Update3D(TekKalvoraInterpolation &ASettings, bool, const std::map<QString, TGrid *> &) override
    {
        ++Updates;
        ASettings.DestinationMode = TekInterpolationDest::idReplace;
    }
};

// 150 scattered points over 0..1000 x 0..500 with a smooth surface.
std::unique_ptr<TqmCoords> ScatteredPoints()
{
    auto pts = std::make_unique<TqmCoords>(true);
    // The fixed seed gives the same 150 points on each call. The wizard run and the direct run
    // each read their own set, and their files are compared byte for byte, so a varying seed would
    // break that comparison.
    std::mt19937 gen(7);
    std::uniform_real_distribution<double> ux(0, 1000), uy(0, 500);
    for (int i = 0; i < 150; ++i) {
        // The two declarators are evaluated in order, so x takes the first draw and y the second.
        // Drawing both as arguments of one call would leave that order to the compiler.
        const double x = ux(gen), y = uy(gen);
        // Values lie between 15 and 30: 20, plus or minus 5 from the sine, plus 0 to 5 from y. At
        // x = 0, y = 500 the value is 25. The third coordinate is 0 for every point, in the 3D
        // runs too.
        pts->AddNew(x, y, 0, 20 + std::sin(x / 200.0) * 5 + y / 100);
    }
    return pts;
}

// Gives the settings a source of points without any scene object. The lambda captures nothing, so
// it can outlive this call, and it builds a new set each time that the caller then owns. The flag
// argument is ignored.
TekInterpolationPointReader Reader()
{
    return [](bool, QString &AInfo) {
        AInfo = QStringLiteral("ValueMode=Elevation;ValueName=Elevation");
        return ScatteredPoints();
    };
}

// A file that can't be opened gives an empty array, so two missing files would compare as equal.
// Check that both exist before comparing them with this.
QByteArray Bytes(const QString &AFile)
{
    QFile f(AFile);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Puts a variogram model with one structure into the 2D kriging node of the settings, which a
// kriging run needs before Finish lets it start. The two ranges are equal, 500 each, so the model
// is the same in every horizontal direction.
void AddModel(TekKalvoraInterpolation &ASettings, const QString &AFolder)
{
    TekGSLibSession model(nullptr, AFolder);
    auto *st = new TekVarioModStructure();
    st->SetContribution(10);
    st->SetHMax(500);
    st->SetHMin(500);
    model.VarioMod()->Structures()->Add(st);
    // QDomElement is a handle on a shared node, so what SaveXML writes below k2 lands in the
    // settings' own tree and nothing has to be set back.
    QDomElement k2 = ASettings.Kriging2DNode();
    QDomDocument doc = k2.ownerDocument();
    model.SaveXML(doc, k2);
}

// Prepares the process-wide hooks that a wizard run uses: the result objects, the folder of the
// kriging programs and the kriging maker. The destructor takes them back, so a test that changes
// one of them can't affect the next test.
class InterpolationWizard : public ::testing::Test
{
protected:
    InterpolationWizard()
        : Global(std::make_unique<TekKalvoraGlobal>(QStringLiteral("Kalvora3DTest"), Temp.path() + "/global"))
    {
        Objects = std::make_shared<RecordingObjects>();
        SetInterpolationResultObjects(Objects);
        TekGSLibProgram::SetProgramFolder(kvtest::binDir());
        InstallKrigingInterpolators();
        // QTemporaryDir creates only its own folder. The work folder below it must be made here,
        // because the settings and the variogram session are both given it as their folder.
        QDir().mkpath(Work());
    }
    // This body runs before the members are destroyed, so the hooks are withdrawn while Temp,
    // Global and Objects still exist.
    ~InterpolationWizard() override
    {
        SetInterpolationResultObjects(nullptr);
        SetKrigingInterpolatorMaker(nullptr);
        TekGSLibProgram::SetProgramFolder(QString());
    }
    QString Work() const { return Temp.path() + "/work"; }

    // Settings with a point reader but no points read yet. Either the wizard reads them when it
    // leaves the algorithm page, or the caller calls UpdateCoords. The algorithm stays at its
    // default, which CancelLeavesTheSettingsAsTheyWere relies on being 2D inverse distance.
    std::unique_ptr<TekKalvoraInterpolation> NewSettings()
    {
        auto s = std::make_unique<TekKalvoraInterpolation>(Work());
        s->SetPointReader(Reader());
        s->InterpolationMode = TekInterpolationMode::imObject;
        return s;
    }

    // The settings the pages below are filled with, set directly.
    std::unique_ptr<TekKalvoraInterpolation> DirectSettings(TekInterpolationType AType, const QString &AFile)
    {
        auto s = NewSettings();
        s->InterpolationType = AType;
        s->DestinationMode = TekInterpolationDest::idNew;
        // Relies on the order of the enum: the 2D algorithms have values up to 2 and the 3D ones
        // follow. DrivenRunWritesTheGridOfTheDirectRun makes the same test, so a new type placed
        // between them would upset both.
        const bool is3D = static_cast<int>(AType) > 2;
        s->GridExtent = TqmExtent(0, 1000, 0, 500, 0, is3D ? 10 : 0);
        // Nodes sit on both ends of the extent, so the count is extent / spacing + 1: 1000 / 50 +
        // 1 = 21 in X, 500 / 50 + 1 = 11 in Y and, for 3D, 10 / 5 + 1 = 3 in Z. The wizard gets
        // just the extent and spacing and must arrive at the same counts.
        s->GridNumNodesX = 21;
        s->GridNumNodesY = 11;
        s->GridSpacingX = s->GridSpacingY = 50;
        if (is3D) {
            s->GridNumNodesZ = 3;
            s->GridSpacingZ = 5;
        }
        // The Z radius is left at its default, here and in Drive, so both routes search with the
        // same one. Change a value in one of the two functions and the other must follow.
        s->SearchRadX = s->SearchRadY = 300;
        if (AType == TekInterpolationType::it2DIDW || AType == TekInterpolationType::it3DIDW) {
            s->IDWExponent = 2.5;
            s->IDWMaxCount = 12;
        }
        if (AType == TekInterpolationType::it2DKriging)
            s->SearchMaxData = 16;
        s->FileName = AFile;
        s->ObjectName = QStringLiteral("Top");
        s->DatasetName = QStringLiteral("Top grid");
        QString info;
        // A direct run has no algorithm page that reads the points, so they are read here, before
        // ExecuteInterpolation is called.
        s->UpdateCoords(false, info);
        return s;
    }

    // Walks the wizard from the first page to Destination filling the
    // controls as DirectSettings has them.
    void Drive(TfKalvoraInterpolationWizard &W, QRadioButton *AAlgorithm, const QString &AFile)
    {
        W.show();
        QCoreApplication::processEvents();
        // click() goes through the button as a user would and emits clicked, which setChecked()
        // does not. It comes first because the choice decides which pages and controls are in use.
        // On a disabled button it does nothing, so the caller has to know that the algorithm is
        // available.
        AAlgorithm->click();
        // Each page is filled before Next() leaves it. The comparison relies on the page constants
        // being numbered in the order in which the wizard shows them.
        while (W.CurrentPage() < TfKalvoraInterpolationWizard::pgDestination) {
            switch (W.CurrentPage()) {
            case TfKalvoraInterpolationWizard::pgSettings:
                // The controls are filled whatever the algorithm is; DirectSettings sets the
                // matching fields just for the types that use them.
                W.seExponent->setValue(2.5);
                W.rbLimitCount->click();
                W.seMaxCount->setValue(12);
                W.seMaxData->setValue(16);
                break;
            case TfKalvoraInterpolationWizard::pgSearch:
                W.seRadX->setValue(300);
                W.seRadY->setValue(300);
                break;
            case TfKalvoraInterpolationWizard::pgGeometry:
                W.frGeometry->eMinX->setValue(0);
                W.frGeometry->eMaxX->setValue(1000);
                W.frGeometry->eMinY->setValue(0);
                W.frGeometry->eMaxY->setValue(500);
                // Y spacing is not typed, since it follows X; TheGridHasTheSpacingThatWasTyped
                // checks that.
                W.frGeometry->eSpacingX->setValue(50);
                if (W.frGeometry->GridGeometryType() == TGridGeometryType::ggt3D) {
                    W.frGeometry->eMinZ->setValue(0);
                    W.frGeometry->eMaxZ->setValue(10);
                    W.frGeometry->eSpacingZ->setValue(5);
                }
                break;
            default: break;
            }
            // Without this check a refused page would keep the loop running for ever. A failed
            // ASSERT returns from Drive only, not from the test that called it, so the test goes
            // on from the page where the wizard stuck.
            ASSERT_TRUE(W.Next()) << "stuck on page " << W.CurrentPage();
        }
        // Ends on Destination without pressing Next, so a test can still spoil a control or call
        // Finish from here. The names are set after the file, because typing a path can fill them
        // in.
        W.rbNew->click();
        W.eFileName->setText(AFile);
        W.eObjectName->setText(QStringLiteral("Top"));
        W.eDatasetName->setText(QStringLiteral("Top grid"));
    }

    // Must stay the first member: Global is built from its path, and as the first one built it is
    // the last destroyed, so the folder outlives everything that was given a path in it.
    QTemporaryDir Temp;
    std::unique_ptr<TekKalvoraGlobal> Global;
    std::shared_ptr<RecordingObjects> Objects;
};

} // namespace

TEST_F(InterpolationWizard, DrivenRunWritesTheGridOfTheDirectRun)
{
    // One algorithm to run both ways. Radio is a pointer to a member, so the table can name a
    // button before any wizard exists; wizard.*(c.Radio) picks it from the wizard at hand. Model
    // asks for a variogram model, which kriging needs.
    struct Case
    {
        TekInterpolationType Type;
        QRadioButton *TfKalvoraInterpolationWizard::*Radio;
        bool Model;
    };
    const Case cases[] = {
        {TekInterpolationType::it2DIDW, &TfKalvoraInterpolationWizard::rb2DIDW, false},
        {TekInterpolationType::it2DNN, &TfKalvoraInterpolationWizard::rb2DNN, false},
        {TekInterpolationType::it2DKriging, &TfKalvoraInterpolationWizard::rb2DKriging, true},
        {TekInterpolationType::it3DIDW, &TfKalvoraInterpolationWizard::rb3DIDW, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(GetInterpolationTypeName(c.Type).toStdString());
        const QString ext = static_cast<int>(c.Type) > 2 ? ".grd3" : ".grd";
        const QString viaWizard = Temp.path() + "/wizard" + ext, direct = Temp.path() + "/direct" + ext;
        // The three 2D cases share the same two file names. A grid left by the case before would
        // let the exists checks pass even if this run wrote nothing.
        QFile::remove(viaWizard);
        QFile::remove(direct);
        // Answers the program's questions with Yes, so that no message box waits for a user, and
        // keeps their texts for the failure messages.
        kvtest::TAnswers answers(TModalResult::mrYes);

        auto settings = NewSettings();
        if (c.Model)
            AddModel(*settings, Work());
        {
            // The wizard lives in its own block and is gone before the direct run starts. The
            // settings must outlive it, since Finish writes back into them.
            TfKalvoraInterpolationWizard wizard;
            wizard.SetSettings(*settings, false);
            Drive(wizard, wizard.*(c.Radio), viaWizard);
            wizard.Finish();
            EXPECT_EQ(wizard.result(), QDialog::Accepted) << answers.Texts.join('|').toStdString();
        }
        ASSERT_TRUE(QFile::exists(viaWizard)) << answers.Texts.join('|').toStdString();
        // The run's settings went back to the settings object.
        EXPECT_EQ(settings->InterpolationType, c.Type);
        EXPECT_EQ(settings->FileName, viaWizard);
        // Drive chose a new object; Replace was set by RecordingObjects during the run. Seeing it
        // here shows that the settings are copied back after the result was handed over, not
        // before.
        EXPECT_EQ(settings->DestinationMode, TekInterpolationDest::idReplace);

        auto d = DirectSettings(c.Type, direct);
        if (c.Model)
            AddModel(*d, Work());
        ExecuteInterpolation(*d);
        ASSERT_TRUE(QFile::exists(direct));
        // Opening both files as grids first gives a readable failure on a wrong size. The byte
        // comparison below then covers everything in the file, each node value included.
        const TGrid a(viaWizard), b(direct);
        ASSERT_EQ(a.NumNodesX(), 21);
        ASSERT_EQ(a.NumNodesY(), 11);
        EXPECT_EQ(a.NumNodesZ(), static_cast<int>(c.Type) > 2 ? 3 : 1);
        EXPECT_EQ(Bytes(viaWizard), Bytes(direct));
    }
}

TEST_F(InterpolationWizard, PagesAndCommandsFollowTheAlgorithm)
{
    // What the wizard should show for one algorithm. RadiusTitle also tells 2D from 3D: "Search
    // Ellipsoid" stands for the 3D algorithms, and the checks on the Z radius and the grid
    // geometry are derived from it.
    struct Case
    {
        QRadioButton *TfKalvoraInterpolationWizard::*Radio;
        bool Stop, Transform, Variogram, Region;
        QString RadiusTitle;
    };
    // One wizard goes through all the rows, so each click must also undo the state of the row
    // before. Nearest neighbour after kriging, for example, has to hide the transform group and
    // switch the variogram page off again.
    const Case cases[] = {
        {&TfKalvoraInterpolationWizard::rb2DIDW, true, false, false, true, "Search Ellipsis"},
        {&TfKalvoraInterpolationWizard::rb2DKriging, false, true, true, false, "Search Ellipsis"},
        {&TfKalvoraInterpolationWizard::rb2DNN, true, false, false, false, "Search Ellipsis"},
        {&TfKalvoraInterpolationWizard::rb3DIDW, true, false, false, false, "Search Ellipsoid"},
        {&TfKalvoraInterpolationWizard::rb3DKriging, false, true, true, false, "Search Ellipsoid"},
        {&TfKalvoraInterpolationWizard::rb3DNN, true, false, false, false, "Search Ellipsoid"},
    };
    auto settings = NewSettings();
    TfKalvoraInterpolationWizard wizard;
    wizard.SetSettings(*settings, false);
    wizard.show();
    QCoreApplication::processEvents();
    for (const Case &c : cases) {
        QRadioButton *rb = wizard.*(c.Radio);
        SCOPED_TRACE(rb->text().toStdString());
        ASSERT_TRUE(rb->isEnabled());
        rb->click();
        EXPECT_EQ(wizard.bStop->isVisibleTo(&wizard), c.Stop);
        // isVisibleTo() asks whether the group would show if its parent did. The wizard stays on
        // its first page here, so isVisible() would be false for a control of any other page,
        // whatever the algorithm.
        EXPECT_EQ(wizard.gbTransform->isVisibleTo(wizard.gbTransform->parentWidget()), c.Transform);
        EXPECT_EQ(wizard.PageEnabled(TfKalvoraInterpolationWizard::pgVariogram), c.Variogram);
        EXPECT_EQ(wizard.PageEnabled(TfKalvoraInterpolationWizard::pgRegion), c.Region);
        EXPECT_EQ(wizard.gbSearchRadius->title(), c.RadiusTitle);
        EXPECT_EQ(wizard.seRadZ->isEnabled(), c.RadiusTitle == "Search Ellipsoid");
        EXPECT_EQ(wizard.frGeometry->GridGeometryType() == TGridGeometryType::ggt3D,
                  c.RadiusTitle == "Search Ellipsoid");
    }
    // The variogram editor window is not in this version: disabled, with why.
    EXPECT_FALSE(wizard.bEditVariogram->isEnabled());
    EXPECT_FALSE(wizard.bEditVariogram->toolTip().isEmpty());
}

TEST_F(InterpolationWizard, KrigingNeedsItsProgramsAndAModel)
{
    {
        // Without the kriging programs the choice is off, with the reason.
        SetKrigingInterpolatorMaker(nullptr);
        auto settings = NewSettings();
        TfKalvoraInterpolationWizard wizard;
        wizard.SetSettings(*settings, false);
        wizard.show();
        QCoreApplication::processEvents();
        EXPECT_FALSE(wizard.rb2DKriging->isEnabled());
        EXPECT_FALSE(wizard.rb2DKriging->toolTip().isEmpty());
        // Puts back what the fixture had installed. The second half needs the kriging button
        // enabled, or the click in Drive would do nothing.
        InstallKrigingInterpolators();
    }
    // With them but without a model, Finish stops on the Variogram page.
    kvtest::TAnswers answers(TModalResult::mrYes);
    auto settings = NewSettings();
    const QString file = Temp.path() + "/nomodel.grd";
    TfKalvoraInterpolationWizard wizard;
    wizard.SetSettings(*settings, false);
    // Drive gets to Destination although there is no model, so the missing model is reported by
    // Finish and not by Next.
    Drive(wizard, wizard.rb2DKriging, file);
    // Rules out a false result: with the button disabled, Drive would have walked through with
    // another algorithm.
    ASSERT_TRUE(wizard.rb2DKriging->isEnabled());
    wizard.Finish();
    EXPECT_EQ(wizard.CurrentPage(), TfKalvoraInterpolationWizard::pgVariogram);
    EXPECT_TRUE(answers.Texts.contains("Variogram has not been modeled"));
    EXPECT_FALSE(QFile::exists(file));
    EXPECT_EQ(Objects->Updates, 0);
}

TEST_F(InterpolationWizard, ChecksStopTheRunOnTheirPage)
{
    // One way to break a wizard that is ready to run, with the page and the message Finish must
    // then give. Spoil gets the wizard and the path of the temporary folder.
    struct Case
    {
        const char *Name;
        std::function<void(TfKalvoraInterpolationWizard &, const QString &)> Spoil;
        int Page;
        QString Message;
    };
    const QString file = Temp.path() + "/checked.grd";
    const Case cases[] = {
        {"no file", [](TfKalvoraInterpolationWizard &W, const QString &) { W.eFileName->clear(); },
         TfKalvoraInterpolationWizard::pgDestination, "Destination grid file name is missing!"},
        {"no folder",
         [](TfKalvoraInterpolationWizard &W, const QString &AFile) {
             // AFile is the temporary folder here, not the grid file, so the path points into
             // missing/sub, which is never created.
             W.eFileName->setText(AFile + "/missing/sub/top.grd");
         },
         TfKalvoraInterpolationWizard::pgDestination, "Invalid directory for destination grid file!"},
        {"no object name", [](TfKalvoraInterpolationWizard &W, const QString &) { W.eObjectName->clear(); },
         TfKalvoraInterpolationWizard::pgDestination, "Object name is missing!"},
        {"no dataset name", [](TfKalvoraInterpolationWizard &W, const QString &) { W.eDatasetName->clear(); },
         TfKalvoraInterpolationWizard::pgDestination, "Dataset name is missing!"},
        {"no grid", [](TfKalvoraInterpolationWizard &W, const QString &) { W.frGeometry->eMaxX->setValue(-10); },
         TfKalvoraInterpolationWizard::pgGeometry, "Min X must be less than Max X!"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        // A new collector for each case, so a message from an earlier case can't satisfy the check
        // on this one.
        kvtest::TAnswers answers(TModalResult::mrYes);
        auto settings = NewSettings();
        TfKalvoraInterpolationWizard wizard;
        wizard.SetSettings(*settings, false);
        Drive(wizard, wizard.rb2DIDW, file);
        // The damage is done after Drive, because Next would refuse some of it on the way. In the
        // "no grid" case Max X becomes -10 while Min X stays 0, and Finish must go back from
        // Destination to the geometry page.
        c.Spoil(wizard, Temp.path());
        wizard.Finish();
        EXPECT_EQ(wizard.CurrentPage(), c.Page);
        EXPECT_TRUE(answers.Texts.contains(c.Message)) << answers.Texts.join('|').toStdString();
        EXPECT_NE(wizard.result(), QDialog::Accepted);
        // The cases share one file name, which works because none of them may write it. A single
        // run that got through would show here.
        EXPECT_FALSE(QFile::exists(file));
    }
}

TEST_F(InterpolationWizard, RegionPageNeedsARegionWhenConstraintsAreOn)
{
    kvtest::TAnswers answers;
    auto settings = NewSettings();
    TfKalvoraInterpolationWizard wizard;
    wizard.SetSettings(*settings, false);
    wizard.show();
    QCoreApplication::processEvents();
    wizard.rb2DIDW->click();
    wizard.GoToPage(TfKalvoraInterpolationWizard::pgRegion);
    ASSERT_EQ(wizard.CurrentPage(), TfKalvoraInterpolationWizard::pgRegion);
    wizard.cbUseRegions->click();
    // The constraints are on but the list is empty, so Next refuses, stays on the page and gives
    // exactly one message, as the comparison with the whole list of texts shows.
    EXPECT_FALSE(wizard.Next());
    EXPECT_EQ(wizard.CurrentPage(), TfKalvoraInterpolationWizard::pgRegion);
    EXPECT_EQ(answers.Texts, QStringList{"Please add at least one region in the regions order list."});
    // The second click turns the constraints off again. An empty list no longer matters then, and
    // Next goes on without another message.
    wizard.cbUseRegions->click();
    EXPECT_TRUE(wizard.Next());
}

TEST_F(InterpolationWizard, SettingsOnlyModeCopiesBackWithoutRunning)
{
    kvtest::TAnswers answers;
    auto settings = NewSettings();
    settings->InterpolationMode = TekInterpolationMode::imSettings;
    // A 3D type is set on purpose: this mode must not keep it but start at 2D inverse distance,
    // and that type is what gets copied back at the end.
    settings->InterpolationType = TekInterpolationType::it3DNN;
    TfKalvoraInterpolationWizard wizard;
    wizard.SetSettings(*settings, false);
    wizard.show();
    QCoreApplication::processEvents();
    // Starts at 2D inverse distance; the 3D and kriging choices are off.
    EXPECT_TRUE(wizard.rb2DIDW->isChecked());
    EXPECT_FALSE(wizard.rb3DIDW->isEnabled());
    EXPECT_FALSE(wizard.rb2DKriging->isEnabled());
    EXPECT_FALSE(wizard.PageEnabled(TfKalvoraInterpolationWizard::pgSourceData));
    EXPECT_FALSE(wizard.PageEnabled(TfKalvoraInterpolationWizard::pgDestination));
    EXPECT_EQ(wizard.bFinish->text(), "&OK");
    wizard.seExponent->setValue(3.5);
    wizard.Finish();
    EXPECT_EQ(wizard.result(), QDialog::Accepted);
    EXPECT_EQ(settings->InterpolationType, TekInterpolationType::it2DIDW);
    EXPECT_DOUBLE_EQ(settings->IDWExponent, 3.5);
    // The mode copied back says that these are settings only. With no update counted and no
    // message shown, Finish can't have run the interpolation.
    EXPECT_EQ(settings->DestinationMode, TekInterpolationDest::idSettings);
    EXPECT_EQ(Objects->Updates, 0);
    EXPECT_TRUE(answers.Texts.isEmpty());
}

TEST_F(InterpolationWizard, CancelLeavesTheSettingsAsTheyWere)
{
    auto settings = NewSettings();
    // Set explicitly so that it differs from the 4 entered below. The wizard changes its working
    // copy, and Cancel must drop that copy, the new algorithm included.
    settings->IDWExponent = 2;
    TfKalvoraInterpolationWizard wizard;
    wizard.SetSettings(*settings, false);
    wizard.show();
    QCoreApplication::processEvents();
    wizard.rb2DNN->click();
    wizard.seExponent->setValue(4);
    wizard.bCancel->click();
    EXPECT_EQ(settings->InterpolationType, TekInterpolationType::it2DIDW);
    EXPECT_DOUBLE_EQ(settings->IDWExponent, 2);
}

TEST_F(InterpolationWizard, LeavingTheAlgorithmPageReadsThePointsAndRefillsTheDestination)
{
    auto settings = NewSettings();
    // Asks to replace an object that does not exist. The wizard first shows Replace as the
    // settings say and corrects it when the destination is refilled on leaving the first page.
    settings->DestinationMode = TekInterpolationDest::idReplace;
    settings->ReplaceName = QStringLiteral("Gone");
    TfKalvoraInterpolationWizard wizard;
    wizard.SetSettings(*settings, false);
    wizard.show();
    QCoreApplication::processEvents();
    EXPECT_TRUE(wizard.rbReplace->isChecked());
    EXPECT_FALSE(wizard.bStatistics->isEnabled());
    ASSERT_TRUE(wizard.Next());
    // The points were read without asking; their tools are on now.
    ASSERT_NE(wizard.WorkingCopy()->Coords(), nullptr);
    // The number of points ScatteredPoints makes, so the whole set arrived.
    EXPECT_EQ(wizard.WorkingCopy()->Coords()->Count(), 150);
    EXPECT_TRUE(wizard.bStatistics->isEnabled());
    EXPECT_TRUE(wizard.bExport->isEnabled());
    // Nothing to replace in this scene: the destination is a new object.
    EXPECT_TRUE(wizard.rbNew->isChecked());
    EXPECT_EQ(wizard.cbReplace->count(), 0);
}

// The spacing typed on the Grid Geometry page is the spacing of the grid
// written, X and Y alike, even where it does not divide the extent; gdalinfo
// reads the cell size of the file.
TEST_F(InterpolationWizard, TheGridHasTheSpacingThatWasTyped)
{
    struct Case
    {
        double MaxX, MaxY, Spacing;
        int NodesX, NodesY;
    };
    // Nodes are the whole steps that fit, plus one. 1013 / 25 = 40.52 gives 40 steps and 41 nodes,
    // 507 / 25 = 20.28 gives 21. 999.5 / 12.5 = 79.96 still gives 80 nodes, not 81, and 333.3 /
    // 12.5 = 26.66 gives 27. The middle row divides exactly: 21 and 11.
    const Case cases[] = {
        {1013, 507, 25, 41, 21},
        {1000, 500, 50, 21, 11},
        {999.5, 333.3, 12.5, 80, 27},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Spacing);
        const QString file = Temp.path() + QStringLiteral("/spacing%1.grd").arg(c.Spacing);
        kvtest::TAnswers answers(TModalResult::mrYes);
        auto settings = NewSettings();
        TfKalvoraInterpolationWizard wizard;
        wizard.SetSettings(*settings, false);
        wizard.show();
        QCoreApplication::processEvents();
        wizard.rb2DIDW->click();
        while (wizard.CurrentPage() < TfKalvoraInterpolationWizard::pgGeometry)
            ASSERT_TRUE(wizard.Next()) << "stuck on page " << wizard.CurrentPage();
        TfrKalvoraGridGeometry *g = wizard.frGeometry;
        g->eMinX->setValue(0);
        g->eMaxX->setValue(c.MaxX);
        g->eMinY->setValue(0);
        g->eMaxY->setValue(c.MaxY);
        g->eSpacingX->setValue(c.Spacing);
        EXPECT_DOUBLE_EQ(g->eSpacingY->value(), c.Spacing) << "Y follows X";
        ASSERT_TRUE(wizard.Next());
        wizard.rbNew->click();
        wizard.eFileName->setText(file);
        wizard.eObjectName->setText(QStringLiteral("Top"));
        wizard.eDatasetName->setText(QStringLiteral("Top grid %1").arg(c.Spacing));
        while (wizard.CurrentPage() < TfKalvoraInterpolationWizard::pgFinish)
            ASSERT_TRUE(wizard.Next()) << "stuck on page " << wizard.CurrentPage();
        wizard.Finish();
        ASSERT_EQ(wizard.result(), QDialog::Accepted) << answers.Texts.join('|').toStdString();
        EXPECT_DOUBLE_EQ(settings->GridSpacingX, c.Spacing);
        EXPECT_DOUBLE_EQ(settings->GridSpacingY, c.Spacing);
        const TGrid grid(file);
        EXPECT_EQ(grid.NumNodesX(), c.NodesX);
        EXPECT_EQ(grid.NumNodesY(), c.NodesY);
        EXPECT_NEAR(grid.NodeSpacingX(), c.Spacing, 1e-9);
        EXPECT_NEAR(grid.NodeSpacingY(), c.Spacing, 1e-9);
        // The grid ends at its last whole step, not at the typed maximum. From a minimum of 0, 25
        // * 40 = 1000 although 1013 was entered; stretching the grid to 1013 would change the
        // spacing.
        EXPECT_NEAR(grid.MaxX(), c.Spacing * (c.NodesX - 1), 1e-9);
        EXPECT_NEAR(grid.MaxY(), c.Spacing * (c.NodesY - 1), 1e-9);
        QString info;
        ASSERT_EQ(kvtest::runProgram(QStringLiteral("gdalinfo"), {file}, &info), 0) << info.toStdString();
        // arg() replaces both %1, so for 12.5 the text is "Pixel Size =
        // (12.500000000000000,-12.500000000000000)". gdalinfo prints 15 decimals, and the Y size
        // is negative because the rows run from north to south.
        EXPECT_TRUE(info.contains(QStringLiteral("Pixel Size = (%1,-%1)").arg(QString::number(c.Spacing, 'f', 15))))
            << info.toStdString();
        // The next run offers the spacing entered, the same in X and Y.
        TfKalvoraInterpolationWizard again;
        // Starts from the settings the finished run left, so it would show a spacing that had been
        // recomputed from the extent and the node count: 1013 / 40 = 25.325 instead of 25.
        again.SetSettings(*settings, false);
        again.show();
        QCoreApplication::processEvents();
        while (again.CurrentPage() < TfKalvoraInterpolationWizard::pgGeometry)
            ASSERT_TRUE(again.Next()) << "stuck on page " << again.CurrentPage();
        EXPECT_DOUBLE_EQ(again.frGeometry->GetSpacingX(), c.Spacing);
        EXPECT_DOUBLE_EQ(again.frGeometry->GetSpacingY(), c.Spacing);
        again.close();
    }
}

// The object and dataset names follow a path typed key by key; "Auto Name"
// makes them follow the file even after the user named them.
TEST_F(InterpolationWizard, NamesFollowTheTypedFileAndAutoName)
{
    // The program's dataset manager makes the dataset names.
    TekKalvoraDatasetManager datasets;
    // The manager is registered as a process-wide pointer to a local object, so it has to be
    // withdrawn before that object goes.
    SetKalvoraDatasetManager(&datasets);
    struct TUnset
    {
        // Locals are destroyed in reverse order: the wizard first, then this guard, then the
        // manager. The pointer is therefore valid as long as the wizard lives and is cleared
        // before the manager is gone, also when an ASSERT leaves the test early.
        ~TUnset() { SetKalvoraDatasetManager(nullptr); }
    } unset;
    auto settings = NewSettings();
    TfKalvoraInterpolationWizard wizard;
    wizard.SetSettings(*settings, false);
    wizard.show();
    QCoreApplication::processEvents();
    wizard.rb2DIDW->click();
    while (wizard.CurrentPage() < TfKalvoraInterpolationWizard::pgDestination)
        ASSERT_TRUE(wizard.Next()) << "stuck on page " << wizard.CurrentPage();
    wizard.rbNew->click();
    wizard.eFileName->clear();
    wizard.eObjectName->clear();
    wizard.eDatasetName->clear();
    // Key by key, as typed.
    for (const QChar ch : QString(Temp.path() + "/Top sand.grd"))
        wizard.eFileName->insert(QString(ch));
    // The name is the file name without folder and extension. After each key the field holds a
    // shorter name that came from the path, and it must be replaced by the next one, not kept as
    // if the user had typed it.
    EXPECT_EQ(wizard.eObjectName->text(), "Top sand");
    EXPECT_EQ(wizard.eDatasetName->text(), "Top sand");
    // A name of the user's own stays when the file changes...
    wizard.eObjectName->setText("Sand top");
    wizard.eDatasetName->setText("Sand grid");
    wizard.eFileName->setText(Temp.path() + "/Base sand.grd");
    EXPECT_EQ(wizard.eObjectName->text(), "Sand top");
    EXPECT_EQ(wizard.eDatasetName->text(), "Sand grid");
    // ...until "Auto Name" is checked: at once and on every later change.
    wizard.cbAutoName->click();
    // The file did not change at this click, so the name comes from the path already in the field.
    EXPECT_EQ(wizard.eObjectName->text(), "Base sand");
    EXPECT_EQ(wizard.eDatasetName->text(), "Base sand");
    wizard.eFileName->setText(Temp.path() + "/Clay.grd");
    EXPECT_EQ(wizard.eObjectName->text(), "Clay");
    EXPECT_EQ(wizard.eDatasetName->text(), "Clay");
}

namespace {
// A region of the scene as the region page finds it (by its class name).
class TWizardRegion : public scenetest::TestRegion
{
public:
    using scenetest::TestRegion::TestRegion;
    QString ClassName() const override { return QStringLiteral("TekKvFenceRegion"); }
};
} // namespace

// The region page lists each constraint with its kind; a value constraint
// shows its value as plain float text in the user's number format.
TEST_F(InterpolationWizard, RegionPageListsTheConstraintsWithTheirKinds)
{
    kvtest::TAnswers answers;
    scenetest::SceneOnGlobal scene(Global.get());
    TqmCoords square;
    for (auto [e, n] : {std::pair{0.0, 0.0}, {100.0, 0.0}, {100.0, 100.0}, {0.0, 100.0}})
        square.AddNew(e, n, 0);
    // Adds a region to the scene and returns its Uid, by which the constraints refer to it. The
    // regions share one square, since the list shows names and kinds, not shapes.
    const auto region = [&](const char *AName) {
        auto *r = new TWizardRegion(scene.Scene.get(), QString::fromLatin1(AName), square);
        scene.RootObject->AddChild(r);
        return r->Uid();
    };
    auto settings = NewSettings();
    settings->AddRegionConstraint(region("Inner"), QStringLiteral("Inner"), RegionTypeLimit, 0);
    settings->AddRegionConstraint(region("Lake"), QStringLiteral("Lake"), RegionTypeBlank, 0);
    // The last argument is the value of a fixed region. The other two kinds pass 0, and their
    // lines show no number.
    settings->AddRegionConstraint(region("Shelf"), QStringLiteral("Shelf"), RegionTypeFixed, 12.5);
    for (const QChar separator : {QLatin1Char('.'), QLatin1Char(',')}) {
        SCOPED_TRACE(QString(separator).toStdString());
        // The separator holds for this pass of the loop. It is set before the wizard is made, so
        // the list is filled under it: the last line reads "Shelf (Value: 12.5)" first and "Shelf
        // (Value: 12,5)" in the second pass.
        TScopedDecimalSeparator format(separator);
        TfKalvoraInterpolationWizard wizard;
        wizard.SetSettings(*settings, false);
        wizard.show();
        QCoreApplication::processEvents();
        wizard.rb2DIDW->click();
        wizard.GoToPage(TfKalvoraInterpolationWizard::pgRegion);
        ASSERT_EQ(wizard.CurrentPage(), TfKalvoraInterpolationWizard::pgRegion);
        QStringList lines;
        for (int i = 0; i < wizard.lbConstraints->count(); ++i)
            lines << wizard.lbConstraints->item(i)->text();
        // Comparing the whole list also checks the order, which is the order in which the
        // constraints were added, and that no further line appears.
        EXPECT_EQ(lines, QStringList({QStringLiteral("Inner (Within)"), QStringLiteral("Lake (Blank)"),
                                      QStringLiteral("Shelf (Value: 12") + separator + QStringLiteral("5)")}));
    }
}
