// Point editing in the program: a session asks before editing points whose
// interpolation replaces an offline grid, gathers the source's points around
// the edited extent (as sqlite3 finds them) and puts the insert marker into
// the scene's temporary root; stopping lets both go.
#include "XYZPointsEditFixture.h"
#include "kvEditor.h"
#include "kvFenceProfile.h"
#include "kvInterpolation.h"
#include "kvInterpolationSources.h"
#include "kvKalvora.h"
#include "kvKalvoraGlobal.h"
#include "kvKalvoraManager.h"
#include "kvMainForm.h"
#include "kvProgramClasses.h"
#include "kvProgramManagers.h"
#include "kvProgramWindow.h"
#include "kvSurface.h"
#include "kvXYZInsertPoint.h"
#include "kvXYZPoints.h"
#include "kvXYZPointsDialogs.h"
#include "kvXYZPointsEditorForm.h"
#include "qmSpatialIndex.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

TEST(PointEditingProgram, DestinationCheckMarginAndMarker)
{
    NEED_SQLITE();
    kvtest::TProgramAnswers answers(TModalResult::mrNo);
    QStringList &asked = answers.Asked;
    TModalResult &answer = answers.Answer;
    QTemporaryDir tempRoot;
    {
        kvtest::TProgramWindow program(tempRoot.path());
        kvtest::TOwnManagers managers(tempRoot.path());
        TekKalvoraSourceManager &sources = managers.Sources;
        TekKalvoraDatasetManager &datasets = managers.Datasets;

        const QString db = tempRoot.filePath(QStringLiteral("interp.sqlite"));
        TekKvDatasetTabular *ds = xyzedittest::MakePicks(db, sources, datasets);
        ASSERT_NE(ds, nullptr);
        // The edited part holds the first three points; the source holds all five.
        ds->ExtentFixed() = TqmExtent(499990, 500025, 6099990, 6100045);
        ds->SetExtentIsFixed(true);
        ds->ExtentSource() = TqmExtent(500000, 500040, 6100000, 6100080);

        auto *set = new TekKvXYZPoints(TekKalvoraManager::Scene());
        TekKalvoraManager::Scene()->KvRootObject()->AddChild(set);
        set->SetDatasetName(QStringLiteral("Picks"));
        TekKalvoraInterpolation *ip = InterpolationSourceOf(set)->InterpInterpolation();
        ASSERT_NE(ip, nullptr);
        ip->SearchRadX = 10;
        ip->SearchRadY = 10;
        ip->DestinationMode = TekInterpolationDest::idReplace;
        ip->ReplaceName = QStringLiteral("Grid A");
        auto *grid = new TekKvSurface(TekKalvoraManager::Scene());
        TekKalvoraManager::Scene()->KvRootObject()->AddChild(grid);
        grid->SetDisplayName(QStringLiteral("Grid A"));
        ASSERT_FALSE(grid->GetOnline());

        // An offline destination: "No" opens no session.
        const QString question =
            QStringLiteral("Interpolation destination grid (\"Grid A\") is not online!\rProceed anyway?");
        set->StartEditing();
        ASSERT_FALSE(asked.isEmpty());
        EXPECT_EQ(asked.last(), question);
        EXPECT_EQ(set->EditDataset(), nullptr);
        EXPECT_EQ(set->EditInsertPoint(), nullptr);

        // "Yes" goes on: the marker is in the temporary root, the margin holds
        // the source's points within two search radii outside the edited part.
        answer = TModalResult::mrYes;
        asked.clear();
        set->StartEditing();
        ASSERT_NE(set->EditDataset(), nullptr) << asked.join('|').toStdString();
        TekXYZInsertPoint *marker = set->EditInsertPoint();
        ASSERT_NE(marker, nullptr);
        EXPECT_EQ(marker->Parent(), TekKalvoraManager::Scene()->RootTemp());
        const QString expected = xyzedittest::Sqlite(
            db, "SELECT X(xypoint) || ' ' || Y(xypoint) || ' ' || z FROM points WHERE X(xypoint) BETWEEN 499970 AND "
                "500045 AND Y(xypoint) BETWEEN 6099970 AND 6100065 AND NOT (X(xypoint) > 499990 AND X(xypoint) < "
                "500025 AND Y(xypoint) > 6099990 AND Y(xypoint) < 6100045) ORDER BY X(xypoint);");
        QStringList got;
        for (TqmCoord *c : *set->CoordsMargin()) {
            EXPECT_EQ(c->Value(), c->Elevation()); // the value is the elevation
            got << QString::number(c->Easting(), 'f', 1) + ' ' + QString::number(c->Northing(), 'f', 1) + ' '
                       + QString::number(c->Elevation(), 'f', 1);
        }
        QStringList want;
        for (const QString &line : expected.split('\n', Qt::SkipEmptyParts)) {
            const QStringList f = line.split(' ');
            want << QString::number(f[0].toDouble(), 'f', 1) + ' ' + QString::number(f[1].toDouble(), 'f', 1) + ' '
                        + QString::number(f[2].toDouble(), 'f', 1);
        }
        ASSERT_FALSE(want.isEmpty());
        EXPECT_EQ(got, want);
        // The index finds them too.
        TqmCoords found(false);
        const TqmExtent everywhere(499000, 501000, 6099000, 6101000, -1000, 1000);
        set->CoordsMarginOcTree()->GetCoords(&everywhere, &found);
        EXPECT_EQ(found.Count(), set->CoordsMargin()->Count());

        // Stopping frees the marker and forgets the margin.
        set->StopEditing();
        EXPECT_EQ(set->EditInsertPoint(), nullptr);
        EXPECT_EQ(set->CoordsMargin()->Count(), 0);
    }
}

// A profile constraint of a bulk change takes the profile's polyline with its
// buffer for the set: only the points within the buffer change; an unknown
// profile name is refused and changes nothing.
TEST(PointEditingProgram, ProfileConstraintsTakeTheProfilesPolylineAndBuffer)
{
    NEED_SQLITE();
    RegisterProgramClasses();
    xyzedittest::TEditFixture f(false);
    InstallXYZPointsEditing();
    ASSERT_TRUE(f.Make());
    // The points' own extent, not the scene extent an earlier test left behind.
    auto *ds = dynamic_cast<TekKvDataset *>(f.Datasets.GetDataset(QStringLiteral("Picks")));
    ASSERT_NE(ds, nullptr);
    ds->ExtentFixed() = TqmExtent(499000, 501000, 6099000, 6101000);
    ds->SetExtentIsFixed(true);
    ASSERT_TRUE(KalvoraEditor()->StartSession(f.Set)) << f.Answers.Texts.join('|').toStdString();
    auto *profile = new TekKvFenceProfile(f.Fx.RootObject);
    f.Fx.RootObject->AddChild(profile);
    profile->SetDisplayName(QStringLiteral("Line"));
    profile->FenceNodes()->AddNew(499900, 6100040, 0);
    profile->FenceNodes()->AddNew(500100, 6100040, 0);
    profile->BufferInfos()->AddNew(f.Set->ClassName(), f.Set->DisplayName(), 25);
    const auto remarks = [&f] {
        QStringList r;
        for (int i = 0; i < f.Set->PointCount(); ++i)
            r << f.Set->Point(i).Remark;
        return r;
    };
    const QStringList before = remarks();
    ASSERT_GE(before.size(), 4) << f.Answers.Texts.join('|').toStdString();
    f.Answers.Texts.clear();
    EXPECT_FALSE(f.Set->EditMultiProps(2, 0, QStringLiteral("near"), 0, QStringLiteral("Nowhere"), QString()));
    EXPECT_EQ(remarks(), before);
    EXPECT_EQ(f.Answers.Texts, QStringList{QStringLiteral("Profile not found: Nowhere")});
    // Points at 6100000.5 ... 6100080 in steps of 20: those within 25 m of 6100040.
    ASSERT_TRUE(f.Set->EditMultiProps(2, 0, QStringLiteral("near"), 0, QStringLiteral("Line"), QString()));
    QStringList expected = before;
    expected[1] = expected[2] = expected[3] = QStringLiteral("near");
    EXPECT_EQ(remarks(), expected);
    f.Answers.SetAnswer(TModalResult::mrNo);
    KalvoraEditor()->StopSession(f.Set);
}

// "Change Point Properties" offers the profiles as the object manager lists
// them from the last to the first, the first of the list chosen.
TEST(PointEditingProgram, ThePropertiesDialogOffersTheProfilesFromTheLastToTheFirst)
{
    NEED_SQLITE();
    RegisterProgramClasses();
    xyzedittest::TEditFixture f(false);
    InstallXYZPointsEditing();
    ASSERT_TRUE(f.Make());
    for (const char *name : {"First", "Second", "Third"}) {
        auto *profile = new TekKvFenceProfile(f.Fx.RootObject);
        f.Fx.RootObject->AddChild(profile);
        profile->SetDisplayName(QString::fromLatin1(name));
        profile->FenceNodes()->AddNew(499900, 6100040, 0);
        profile->FenceNodes()->AddNew(500100, 6100040, 0);
        profile->UpdateOnline();
    }
    QStringList offered;
    QString chosen;
    bool shown = false;
    QTimer::singleShot(0, qApp, [&] {
        if (auto *dialog = dynamic_cast<TfrmKvXYZPointsValueChangeForm *>(QApplication::activeModalWidget())) {
            shown = true;
            for (int i = 0; i < dialog->ProfileBox()->count(); ++i)
                offered << dialog->ProfileBox()->itemText(i);
            chosen = dialog->ProfileBox()->currentText();
            dialog->reject();
        }
    });
    f.Set->EditMultiPropsDlg();
    ASSERT_TRUE(shown);
    EXPECT_EQ(offered, (QStringList{"Third", "Second", "First"}));
    EXPECT_EQ(chosen, QStringLiteral("Third"));
}
