// Line profiles that the Add Data wizard makes beside 1D models of a GERDA
// database (one a survey line) and 2D models of a CSV table with an ID field
// (one a model), checked against sqlite3 reading the same data.
#include "ODVFixture.h"
#include "WizardSupport.h"
#include "kvDatasetODV.h"
#include "kvDatasetODVDialogs.h"
#include "kvDatasetTDV.h"
#include "kvDatasetTDVDialogs.h"
#include "kvFenceProfile.h"
#include "kvFenceProfileData.h"
#include "kvODVModels.h"
#include "kvSqlConnection.h"
#include "kvTDVModels.h"

#include "TestUtils.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QListWidget>
#include <QRegularExpression>
#include <QTimer>

#include <functional>
#include <map>
#include <string>

namespace lineprofiles {

using W = TfKalvoraAddDataWizard;
using wizardtest::Driver;

// Runs the sqlite3 program and hands back its output without the closing line feed. A failed run
// is recorded with EXPECT, since ASSERT cannot be used in a function that returns a value, so the
// caller goes on with whatever text came out.
QString Sqlite3(const QStringList &AArgs)
{
    QString out;
    EXPECT_EQ(kvtest::runProgram(QStringLiteral("sqlite3"), AArgs, &out), 0) << out.toStdString();
    return out.trimmed();
}

// "key:x,y x,y ..." a line, in line order, from rows "line|x|y" in model
// order. With ALineKeys a line value stands for its digits as a whole number
// and a line that comes back after another gets "_1", "_2", ...; without, the
// value is the key.
QStringList GroupRows(const QString &ARows, bool ALineKeys)
{
    QStringList groups;
    QStringList used;
    QString current;
    for (const QString &row : ARows.split('\n', Qt::SkipEmptyParts)) {
        const QStringList f = row.split('|');
        // Leading zeros go with the conversion to a number: "0200" gives the key "200". A line
        // value without digits keeps its text.
        QString digits = f[0];
        digits.remove(QRegularExpression(QStringLiteral("[^0-9]")));
        const QString line = digits.isEmpty() || !ALineKeys ? f[0] : QString::number(digits.toLongLong());
        // Two decimals here and in ProfileText, so that the two texts can be compared as strings.
        const QString xy = QString::number(f[1].toDouble(), 'f', 2) + ',' + QString::number(f[2].toDouble(), 'f', 2);
        if (groups.isEmpty() || line != current) {
            QString key = line;
            for (int n = 1; used.contains(key); ++n)
                key = line + '_' + QString::number(n);
            used << key;
            groups << key + ':' + xy;
            current = line;
        } else {
            groups.last() += ' ' + xy;
        }
    }
    return groups;
}

// The same text of a profile: its model group and its data positions.
QString ProfileText(const TekKvFenceProfileDataODV *AProfile)
{
    QStringList xy;
    // The nodes are written in their stored order, so a profile with the right positions in
    // another order gives another text.
    const TqmCoords *nodes = AProfile->DataNodes();
    for (int i = 0; i < nodes->Count(); ++i)
        xy << QString::number((*nodes)[i]->Easting(), 'f', 2) + ',' + QString::number((*nodes)[i]->Northing(), 'f', 2);
    return AProfile->ODVGroupName() + ':' + xy.join(' ');
}

// The dynamic_cast gives null both for no parent and for a parent of another type, and both come
// out as an empty name.
QString ParentName(TekKvObject *AObject)
{
    auto *parent = dynamic_cast<TekKvObject *>(AObject->Parent());
    return parent ? parent->DisplayName() : QString();
}

// The data profiles of a group, by the order of their lines.
std::vector<TekKvFenceProfileDataODV *> ProfilesIn(const QString &AGroup)
{
    // The search goes over the profiles of the whole project and matches the parent by its shown
    // name. A group that does not exist gives an empty vector, which is what the unchecked case of
    // the GERDA test looks for.
    std::vector<TekKvFenceProfileDataODV *> out;
    for (TekKvFenceProfileDataODV *p : TekKalvoraManager::GetKvObjectsOf<TekKvFenceProfileDataODV>())
        if (ParentName(p) == AGroup)
            out.push_back(p);
    return out;
}

// Every profile of AGroup against the expected lines, ranges and dataset.
void ExpectProfiles(const QString &AGroup, const QStringList &ALines, double ATop, double ABottom,
                    const QString &ADataset)
{
    SCOPED_TRACE(AGroup.toStdString());
    // Both sides are maps from shown name to text, so one comparison finds missing, extra and
    // misplaced profiles, whatever order the manager lists them in. Profiles of the same name
    // would share an entry, so the tests count the objects as well.
    std::map<std::string, std::string> got, want;
    for (TekKvFenceProfileDataODV *p : ProfilesIn(AGroup)) {
        got[p->DisplayName().toStdString()] = ProfileText(p).toStdString();
        EXPECT_EQ(p->NodesDataSetName(), ADataset);
        EXPECT_DOUBLE_EQ(p->Top(), ATop) << p->DisplayName().toStdString();
        EXPECT_DOUBLE_EQ(p->Bottom(), ABottom) << p->DisplayName().toStdString();
        EXPECT_FALSE(p->OutlineVisible());
        EXPECT_DOUBLE_EQ(p->Settings().MaxBuffer, 25);
    }
    for (const QString &l : ALines)
        want["Line " + l.section(':', 0, 0).toStdString()] = l.toStdString();
    EXPECT_EQ(got, want);
}

// ---------------------------------------------------------------------------
// 1D models of a GERDA database

class GerdaLineProfiles : public wizardtest::ProjectFixture
{
protected:
    void SetUp() override
    {
        ProjectFixture::SetUp();
        RegisterODVModelsKvObjectClasses();
        RegisterFenceKvObjectClasses();
        file = work.filePath("gerda.sqlite");
        TSqlConnection conn;
        conn.SetDatabaseName(file);
        conn.Open();
        QString err;
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs on a half
        // loaded database.
        ASSERT_TRUE(odvfixture::Load(conn.Database(), odvfixture::Engine::SQLite, &err)) << err.toStdString();
        // The connection is closed before the wizard and the sqlite3 program open the same file.
        conn.Close();
    }
    TqmExtent Extent() const override
    {
        return TqmExtent(odvfixture::MinX, odvfixture::MaxX, odvfixture::MinY, odvfixture::MaxY);
    }
    // The positions of the models of editions 10 and 20 (whatever their data
    // type) in the extent.
    QString Where() const
    {
        // The text starts at FROM, so that SqlLines and SqlRange can each put their own SELECT
        // list before it. The limits are written with format 'f' because the default of arg would
        // shorten a northing such as 6223456.5 to 6.22346e+06 and move the box.
        return QStringLiteral("FROM ODVPOS p JOIN MODEL m ON m.MODEL = p.MODEL "
                              "WHERE m.EDITION IN (10, 20) AND "
                              "p.XUTM IS NOT NULL AND p.XUTM BETWEEN %1 AND %2 AND p.YUTM BETWEEN %3 AND %4")
            .arg(odvfixture::MinX, 0, 'f', 2)
            .arg(odvfixture::MaxX, 0, 'f', 2)
            .arg(odvfixture::MinY, 0, 'f', 2)
            .arg(odvfixture::MaxY, 0, 'f', 2);
    }
    QStringList SqlLines() const
    {
        // The order by model and position decides where GroupRows sees a line end and return, and
        // so also which group gets a suffix.
        return GroupRows(Sqlite3({file, QStringLiteral("SELECT p.LINENO, p.XUTM, p.YUTM %1 ORDER BY p.MODEL, "
                                                       "p.POSITION;")
                                            .arg(Where())}),
                         true);
    }
    // Top and bottom by the highest and lowest position and the deepest layer top.
    std::pair<double, double> SqlRange() const
    {
        // The join is put in before the single WHERE of the shared text. As an inner join it
        // leaves out positions without layers, for the elevations too.
        const QStringList f =
            Sqlite3({file, QStringLiteral("SELECT MAX(p.ELEVATION), MIN(p.ELEVATION), MAX(l.DEPTOP) %1;")
                               .arg(Where().replace("WHERE", "JOIN ODVLAYER l ON l.MODEL = p.MODEL AND l.POSITION = "
                                                             "p.POSITION WHERE"))})
                .split('|');
        const double depth = f.value(2).toDouble();
        // With elevations from 20 to 60 and a deepest layer top of 100, the top is 60 + 25 = 85
        // and the bottom 20 - 125 = -105.
        return {f.value(0).toDouble() + 0.25 * depth, f.value(1).toDouble() - 1.25 * depth};
    }
    // GERDA models of the SkyTEM editions up to the visual page.
    void ToVisualPage(Driver &d, kvtest::TAnswers &AAnswers)
    {
        d.ToLocalSource(AAnswers, file);
        d.Click("rbAccessDatabase");
        ASSERT_TRUE(d.Next()) << d.W.LastMessage().toStdString();
        d.Click("rbAccessGerda");
        ASSERT_TRUE(d.Next()) << d.W.LastMessage().toStdString();
        d.Click("rbGerda0");
        ASSERT_TRUE(d.Next()) << d.W.LastMessage().toStdString();
        auto *frame = static_cast<TODVEditionFrame *>(d.Child<QWidget>("frODVEditions"));
        ASSERT_NE(frame, nullptr);
        // Every edition listed for this type is checked below, while the expected lines come from
        // editions 10 and 20. The two selections must stay the same if the fixture gets more
        // editions.
        frame->cboType->setCurrentIndex(frame->cboType->findText("SkyTEM"));
        for (int i = 0; i < frame->cbbEditions->count(); ++i)
            frame->cbbEditions->item(i)->setCheckState(Qt::Checked);
        ASSERT_TRUE(d.Next()) << d.W.LastMessage().toStdString();
        ASSERT_EQ(d.Page(), W::wpObjectODVGenericSetup);
    }
    QString file;
};

// The three cases run one after the other in one project, so the objects of earlier cases are
// still there when a later one is checked. Group names therefore differ between the cases.
TEST_F(GerdaLineProfiles, CheckedBoxMakesAProfileALineInTheNamedGroupAlsoAfterReopening)
{
    const QStringList lines = SqlLines();
    // Fixes the number of lines, so that a query that finds nothing cannot agree with a wizard
    // that makes nothing.
    ASSERT_EQ(lines.size(), 5) << lines.join('\n').toStdString();
    const auto [top, bottom] = SqlRange();
    const struct
    {
        // Typed is what goes into the group box and Group is where the profiles are looked for.
        // They differ for the empty text, which has to end up as "Profiles".
        const char *Name, *Typed, *Group;
        bool Checked;
    } cases[] = {
        {"Named", "Survey lines", "Survey lines", true},
        {"Unnamed", "", "Profiles", true},
        {"Unchecked", "Not made", "Not made", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        kvtest::TAnswers answers;
        W wizard;
        Driver d(wizard);
        ToVisualPage(d, answers);
        auto *check = d.Child<QCheckBox>("cbLineProfiles");
        auto *group = d.Child<QComboBox>("cboProfileGroup");
        ASSERT_TRUE(check->isEnabled()) << check->toolTip().toStdString();
        // The group is named only for profiles that are made.
        EXPECT_FALSE(group->isEnabled());
        check->setChecked(c.Checked);
        EXPECT_EQ(group->isEnabled(), c.Checked);
        // The name is set in the unchecked case too, although the box is disabled then, to show
        // that a name alone makes no profiles.
        group->setEditText(QString::fromLatin1(c.Typed));
        ASSERT_TRUE(d.Next());
        ASSERT_TRUE(d.FinishAs(QStringLiteral("Models %1").arg(c.Name), answers));
        auto *m = dynamic_cast<TekKvODVModels *>(wizard.CreatedObject());
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(ParentName(m), "Data");
        if (c.Checked)
            ExpectProfiles(c.Group, lines, top, bottom, m->GetDatasetName());
        else
            EXPECT_TRUE(ProfilesIn(c.Group).empty());
    }
    // Two checked cases of five lines each.
    EXPECT_EQ(TekKalvoraManager::GetKvObjectsOf<TekKvFenceProfileDataODV>().size(), 10u);
    SaveAndReopen();
    EXPECT_EQ(TekKalvoraManager::GetKvObjectsOf<TekKvFenceProfileDataODV>().size(), 10u);
    ExpectProfiles("Survey lines", lines, top, bottom, "Models_Named");
    ExpectProfiles("Profiles", lines, top, bottom, "Models_Unnamed");
}

// Checks that Finish takes everything back when the read fails after the profiles were asked for:
// models, profiles, their group and the dataset.
TEST_F(GerdaLineProfiles, AFailedFinishLeavesNoProfileAndNoGroup)
{
    kvtest::TAnswers answers;
    W wizard;
    Driver d(wizard);
    ToVisualPage(d, answers);
    d.Child<QCheckBox>("cbLineProfiles")->setChecked(true);
    d.Child<QComboBox>("cboProfileGroup")->setEditText("Lost lines");
    ASSERT_TRUE(d.Next());
    // The database goes before Finish reads it.
    for (int i = 0; i < Sources().Count(); ++i)
        Sources().Items(i)->SetOpen(false);
    // The sources were closed above because an open file cannot be removed on every platform. The
    // empty file put in its place is to SQLite a valid database without tables, so the failure
    // comes from reading the data and not from a missing file.
    ASSERT_TRUE(QFile::remove(file));
    kvtest::writeFile(file, QByteArray());
    d.Type("leObjectName", "Lost models");
    EXPECT_FALSE(wizard.FinishClick());
    EXPECT_TRUE(wizard.LastMessage().startsWith("The data could not be added: ")) << wizard.LastMessage().toStdString();
    EXPECT_TRUE(TekKalvoraManager::GetKvObjectsOf<TekKvFenceProfileDataODV>().empty());
    EXPECT_TRUE(Objects<TekKvODVModels>().empty());
    // The predicate accepts any object, so the group is looked for by name alone, whatever its
    // type.
    EXPECT_EQ(TekKalvoraManager::GetKvObject("Lost lines", [](TekKvObject *) { return true; }), nullptr);
    EXPECT_EQ(Datasets().Count(), 0);
}

// ---------------------------------------------------------------------------
// 2D models of a CSV table

class TableLineProfiles : public wizardtest::ProjectFixture
{
protected:
    void SetUp() override
    {
        ProjectFixture::SetUp();
        RegisterODVModelsKvObjectClasses();
        RegisterTDVModelsKvObjectClasses();
        RegisterFenceKvObjectClasses();
        RegisterGeoDatasetClasses();
    }
    // The limits are repeated as numbers in the SQL condition of the test, and the section
    // positions are chosen around them, so they have to be changed together.
    TqmExtent Extent() const override { return TqmExtent(1000, 2000, 5000, 6000); }
};

TEST_F(TableLineProfiles, ModelsWithAnIdFieldGiveAProfileAModelAtTheirTopCells)
{
    // Sections of cells at depths 5 and 15: S1 and S2 inside the extent, S3 outside.
    const struct
    {
        const char *Id;
        int X, Y, Cells;
    } sections[] = {{"S1", 1100, 5500, 4}, {"S2", 1300, 5700, 3}, {"S3", 3000, 5500, 5}};
    // A row is one cell: S1 with c = 1 at depth 5 gives "S1;50;1150;5510;5;16". S1 has four
    // positions with two cells each, so eight rows.
    QByteArray text = "MID;DIST;X;Y;DEPTH;RHO\n";
    for (const auto &sec : sections)
        for (int c = 0; c < sec.Cells; ++c)
            for (int depth : {5, 15})
                text += QByteArray(sec.Id) + ';' + QByteArray::number(50 * c) + ';' + QByteArray::number(sec.X + 50 * c)
                        + ';' + QByteArray::number(sec.Y + 10 * c) + ';' + QByteArray::number(depth) + ';'
                        + QByteArray::number(10 + c + depth) + '\n';
    const QString file = work.filePath("sections.csv");
    kvtest::writeFile(file, text);
    // Each query imports the file anew into a memory database, with the first row as column names.
    // The change to list mode after the import brings back the "|" between fields that GroupRows
    // splits on.
    auto sql = [&](const QString &AQuery) {
        return Sqlite3({":memory:", "-cmd", ".mode csv", "-cmd", ".separator ;", "-cmd", ".import '" + file + "' t",
                        "-cmd", ".mode list", AQuery});
    };
    // Imported columns hold text, and "0 +" turns them into numbers. Without it the smallest of
    // the depths 5 and 15 would be "15", since text is compared character by character.
    const QString inside = "0 + X BETWEEN 1000 AND 2000 AND 0 + Y BETWEEN 5000 AND 6000";
    // Each model's positions are those of its top cells.
    const QStringList want = GroupRows(sql(QStringLiteral("SELECT MID, X, Y FROM t WHERE %1 AND 0 + DEPTH = (SELECT "
                                                          "MIN(0 + DEPTH) FROM t u WHERE u.MID = t.MID) ORDER BY "
                                                          "MID, rowid;")
                                               .arg(inside)),
                                       false);
    ASSERT_EQ(want.size(), 2);
    // The deepest cell is at 15. The table has no elevations, so the range expected below is 0.25
    // * 15 = 3.75 down to -1.25 * 15 = -18.75.
    const double depth = sql(QStringLiteral("SELECT MAX(0 + DEPTH) FROM t WHERE %1;").arg(inside)).toDouble();

    const bool checks[] = {true, false};
    for (bool checked : checks) {
        SCOPED_TRACE(checked);
        kvtest::TAnswers answers;
        W wizard;
        Driver d(wizard);
        d.ToCsvKind(answers, file, "rbCSVKind5");
        ASSERT_EQ(d.Page(), W::wpObjectTDV);
        auto *frame = static_cast<TfrmTDVDatasetSourceFrame *>(d.Child<QWidget>("frTDVSource"));
        ASSERT_NE(frame, nullptr);
        // Without an ID field first: no profiles are offered.
        for (bool id : {false, true}) {
            // The timer is set before the click because the click opens the editor and comes back
            // after it is closed. The queued function runs while the editor is open, finds it
            // among the top level widgets and fills it in.
            QTimer::singleShot(0, [id] {
                for (QWidget *w : QApplication::topLevelWidgets())
                    if (auto *f = dynamic_cast<TfKalvoraDatasetTDVTabularEditor *>(w); f && f->isVisible()) {
                        // Set in both passes, because the second one opens the editor again for
                        // the same dataset.
                        f->Frame->chkID->setChecked(id);
                        if (id)
                            f->Frame->cbbID->setCurrentIndex(f->Frame->cbbID->findText("MID"));
                        f->Frame->chUTMs->setChecked(true);
                        f->Frame->cbbX->setCurrentIndex(f->Frame->cbbX->findText("X"));
                        f->Frame->cbbY->setCurrentIndex(f->Frame->cbbY->findText("Y"));
                        f->Frame->cbbValue->setCurrentIndex(f->Frame->cbbValue->findText("RHO"));
                        f->Frame->cbbDistance->setCurrentIndex(f->Frame->cbbDistance->findText("DIST"));
                        f->Frame->cbbDepth->setCurrentIndex(f->Frame->cbbDepth->findText("DEPTH"));
                        f->bOK->click();
                    }
            });
            frame->bSetFieldsLayers->click();
            ASSERT_TRUE(d.Next()) << wizard.LastMessage().toStdString() << answers.Texts.join('\n').toStdString();
            ASSERT_EQ(d.Page(), W::wpObjectODVGenericSetup);
            auto *check = d.Child<QCheckBox>("cbLineProfiles");
            EXPECT_EQ(check->isEnabled(), id);
            // The tooltip carries the reason why the box is disabled, so it must be there without
            // an ID field and gone with one.
            EXPECT_EQ(check->toolTip().isEmpty(), id) << check->toolTip().toStdString();
            if (!id)
                ASSERT_TRUE(wizard.BackClick());
        }
        d.Child<QCheckBox>("cbLineProfiles")->setChecked(checked);
        ASSERT_TRUE(d.Next());
        ASSERT_TRUE(d.FinishAs(checked ? "Sections" : "Sections plain", answers));
        auto *o = dynamic_cast<TekKvTDVModels *>(wizard.CreatedObject());
        ASSERT_NE(o, nullptr);
        // S3 starts at X = 3000, outside the extent, so two of the three sections are left.
        EXPECT_EQ(o->ModelCount(), 2);
        if (checked)
            ExpectProfiles("Profiles", want, 0.25 * depth, -1.25 * depth, o->DatasetName());
    }
    // The unchecked run made none.
    EXPECT_EQ(TekKalvoraManager::GetKvObjectsOf<TekKvFenceProfileDataODV>().size(), 2u);
    SaveAndReopen();
    ExpectProfiles("Profiles", want, 0.25 * depth, -1.25 * depth, "Sections");
}

} // namespace lineprofiles
