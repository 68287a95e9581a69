// A GERDA database served by our cloud data service (the 1D-model, 2D-model
// and log fixtures in its PostgreSQL): 1D models of a chosen edition, the 2D
// models and the logs of a chosen log type and name, added through the Add
// Data wizard's cloud pages, equal the same objects added from the local
// GERDA files; the
// service refuses SQL text, unknown values and malformed lists for the
// GERDA statements with the reason and leaves the database as it was.
#include "CloudServiceFixture.h"
#include "CloudWizardSupport.h"
#include "LogsFixture.h"
#include "ODVFixture.h"
#include "TDVFixture.h"
#include "WizardSupport.h"

#include "kvDatasetLogs.h"
#include "kvDatasetLogsDialogs.h"
#include "kvDatasetODV.h"
#include "kvDatasetODVDialogs.h"
#include "kvDatasetTDV.h"
#include "kvDatasetTDVDialogs.h"
#include "kvLogs.h"
#include "kvNbClient.h"
#include "kvODVModels.h"
#include "kvSourceADO.h"
#include "kvSourceRemote.h"
#include "kvTDVModels.h"
#include "kvTestServers.h"

#include "TestUtils.h"
#include "../portal/StubPortal.h"
#include "kvRestResources.h"
#include "kvSettings.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>
#include <QListWidget>
#include <QSqlDatabase>

#include <cmath>
#include <functional>
#include <map>

namespace {

using W = TfKalvoraAddDataWizard;
using cloudtest::ModelRows;
using wizardtest::Driver;

// The served GERDA database's row counts (1D models and logs).
QString GerdaFingerprint()
{
    // The connection lives in its own block because QSqlDatabase::removeDatabase wants no handle
    // of that connection left. With db gone before the removal, the name is free again for the
    // next call. The refusal test calls this function twice, once before and once after its
    // requests.
    const kvtest::DbServer &pg = kvtest::postgresServer();
    QString f;
    {
        // A named connection of its own keeps this check apart from Qt's default connection and
        // from connections the program under test may hold.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), QStringLiteral("cloudtest_gerda_fp"));
        db.setHostName(pg.Host);
        db.setPort(pg.Port);
        db.setUserName(pg.User);
        db.setDatabaseName(cloudtest::service().GerdaDatabase);
        if (db.open())
            f = odvfixture::Fingerprint(db) + QLatin1Char(' ') + logsfixture::Fingerprint(db);
    }
    QSqlDatabase::removeDatabase(QStringLiteral("cloudtest_gerda_fp"));
    return f;
}

// Base of the GERDA fixtures for 1D models, 2D models and the Firebird form. It gives them the
// edition choice and a text form of rows that can be compared between a served and a local
// dataset. Derived fixtures call its SetUp first and may replace Extent with the bounds of their
// own data.
class CloudGerdaModels : public cloudtest::CloudWizardBase
{
protected:
    void SetUp() override
    {
        CloudWizardBase::SetUp();
        // A skip or a failed ASSERT in the base's SetUp returns from that function alone, so the
        // state has to be asked here before going on. The derived fixtures repeat this check after
        // calling their own base.
        if (IsSkipped() || HasFatalFailure())
            return;
        // The wizard offers a kind of object where the program has its classes, so these must be
        // registered before a test opens the wizard.
        RegisterODVModelsKvObjectClasses();
        RegisterLogsKvObjectClasses();
    }
    // The bounds go in as MinX, MaxX, MinY, MaxY: both X values come before both Y values.
    // Fixtures whose data lie elsewhere override this, as the 2D models do.
    TqmExtent Extent() const override
    {
        return TqmExtent(odvfixture::MinX, odvfixture::MaxX, odvfixture::MinY, odvfixture::MaxY);
    }
    // On the editions page: the SkyTEM editions, the one of ident AIdent checked.
    static void CheckEdition(Driver &d, const QString &AIdent)
    {
        // An ASSERT in this helper returns from the helper alone. Callers therefore ask
        // HasFatalFailure() right after it, or they would go on with a wizard that stands on
        // another page.
        ASSERT_EQ(d.Page(), W::wpObjectODV) << d.Title().toStdString();
        // The child is looked up by name as a plain QWidget and cast statically, so the name must
        // belong to a TODVEditionFrame. The null check covers a child that is not found.
        auto *frame = static_cast<TODVEditionFrame *>(d.Child<QWidget>("frODVEditions"));
        ASSERT_NE(frame, nullptr);
        // The type is set before the list is read, as the expected two editions are those of
        // SkyTEM: "Ed ten" and "Ed twenty", the same two that the service's edition statement
        // returns in the refusal test.
        frame->cboType->setCurrentIndex(frame->cboType->findText("SkyTEM"));
        ASSERT_EQ(frame->cbbEditions->count(), 2);
        // The match is exact and must give one item, so an ident that is merely part of another
        // cannot check the wrong edition. An edition is chosen by its check mark; selecting the
        // row would not do.
        const QList<QListWidgetItem *> items = frame->cbbEditions->findItems(AIdent, Qt::MatchExactly);
        ASSERT_EQ(items.size(), 1) << AIdent.toStdString();
        items.first()->setCheckState(Qt::Checked);
    }
    // "NAME=value;..." of every row (names upper case, numbers as numbers).
    static QStringList TableText(TDataSet *ARows)
    {
        QStringList rows;
        // A null dataset gives one marker row, while a dataset without records gives an empty
        // list. Callers can so tell a failed read from an empty one, and the reads of the edition
        // test rule out both.
        if (!ARows)
            return {QStringLiteral("no rows")};
        // Rows keep the order of the dataset. A caller that compares reads without a promised
        // order sorts the lists itself.
        for (ARows->First(); !ARows->Eof(); ARows->Next()) {
            QStringList cells;
            for (int f = 0; f < ARows->FieldCount(); ++f) {
                bool number = false;
                // Two drivers may write the same number differently, so text that parses as a
                // number is written anew with up to ten significant digits: "20.0" and "20" both
                // become "20", and "35.50" becomes "35.5". A null is told apart first and shows as
                // "null", which differs from an empty text.
                const double v = ARows->AsString(f).toDouble(&number);
                cells << ARows->FieldDefs()[size_t(f)].Name.toUpper() + QLatin1Char('=')
                             + (ARows->IsNull(f) ? QStringLiteral("null")
                                : number         ? QString::number(v, 'g', 10)
                                                 : ARows->AsString(f));
            }
            rows << cells.join(QLatin1Char(';'));
        }
        return rows;
    }
};

// Adds edition "Ed twenty" once from the service and once from the local file, then compares the
// models, the project after reopening, the dialog's preview and the single reads of the two
// datasets. The condition of the user's own comes last, because the cloud dataset gives no rows
// once it is set.
TEST_F(CloudGerdaModels, AnEditionThroughTheCloudPagesEqualsTheLocalFile)
{
    {
        // The block ends the first wizard's life before the second wizard is made for the local
        // file.
        W wizard;
        ToCloudEntry(wizard, QStringLiteral("GERDA test"));
        ASSERT_FALSE(HasFatalFailure());
        Driver d(wizard);
        ASSERT_EQ(d.Page(), W::wpObjectNimbora);
        // A served GERDA database offers its 1D models and logs (its 2D
        // models: see CloudGerdaSections, which has their object kind).
        EXPECT_TRUE(d.Child<QWidget>("rgNbGerda")->isEnabled());
        // The entry holds GERDA data, so the borehole choices of the same page must be closed to
        // it.
        EXPECT_FALSE(d.Child<QWidget>("rgNbJupiter")->isEnabled());
        EXPECT_TRUE(d.Child<QAbstractButton>("rgNbGerda0")->isEnabled());
        EXPECT_TRUE(d.Child<QAbstractButton>("rgNbGerda2")->isEnabled());
        d.Click("rgNbGerda0");
        ASSERT_TRUE(d.Next()) << wizard.LastMessage().toStdString();
        CheckEdition(d, QStringLiteral("Ed twenty"));
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_TRUE(d.Next()) << wizard.LastMessage().toStdString();
        ASSERT_EQ(d.Page(), W::wpObjectODVGenericSetup);
        ASSERT_TRUE(d.Next());
        ASSERT_TRUE(d.FinishAs(QStringLiteral("Cloud models"), answers));
        // "rror" matches both "Error" and "error", so one filter finds either spelling among the
        // messages shown.
        EXPECT_TRUE(answers.Texts.filter(QStringLiteral("rror")).isEmpty()) << answers.Texts.join('\n').toStdString();
    }
    {
        W wizard;
        Driver d(wizard);
        // From here the local way runs through pages of its own, but picks the same edition by the
        // same helper and accepts the setup page as it stands, as the cloud way did. A difference
        // in the results then comes from the source.
        d.ToLocalSource(answers, cloudtest::service().GerdaModelsFile);
        d.Click("rbAccessDatabase");
        ASSERT_TRUE(d.Next()) << wizard.LastMessage().toStdString();
        d.Click("rbAccessGerda");
        ASSERT_TRUE(d.Next()) << wizard.LastMessage().toStdString();
        d.Click("rbGerda0");
        ASSERT_TRUE(d.Next()) << wizard.LastMessage().toStdString();
        CheckEdition(d, QStringLiteral("Ed twenty"));
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_TRUE(d.Next()) << wizard.LastMessage().toStdString();
        ASSERT_TRUE(d.Next());
        ASSERT_TRUE(d.FinishAs(QStringLiteral("Local models"), answers));
    }
    // The list's order is not relied on: the cloud object is found by its display name and the
    // other of the two is the local one.
    std::vector<TekKvODVModels *> models = Objects<TekKvODVModels>();
    ASSERT_EQ(models.size(), 2u);
    TekKvODVModels *cloud = models[0]->DisplayName() == QLatin1String("Cloud models") ? models[0] : models[1];
    TekKvODVModels *local = cloud == models[0] ? models[1] : models[0];
    const QStringList cloudRows = ModelRows(cloud), localRows = ModelRows(local);
    // Edition 20 alone: fewer models than the database holds in the extent.
    ASSERT_GT(localRows.size(), 0);
    // Counts the fixture's positions inside the extent, edges included, whatever their edition;
    // positions without an X are passed over. If the edition were ignored, the local models could
    // reach this number, so having fewer shows that the choice had an effect.
    int inExtent = 0;
    for (const odvfixture::Position &p : odvfixture::Positions())
        if (p.HasX && p.X >= odvfixture::MinX && p.X <= odvfixture::MaxX && p.Y >= odvfixture::MinY
            && p.Y <= odvfixture::MaxY)
            ++inExtent;
    EXPECT_LT(localRows.size(), inExtent);
    for (const QString &r : localRows)
        EXPECT_FALSE(r.endsWith(QLatin1Char('|'))) << "a model without layers: " << r.toStdString();
    EXPECT_EQ(cloudRows, localRows);
    // The project reopened reads the same models from the service again.
    SaveAndReopen();
    // Reopening builds the project anew, so the objects are looked up again. The pointer local
    // still dates from before and is not used any more: the comparison uses the text kept in
    // localRows, and the local dataset is found through the refreshed list.
    ASSERT_FALSE(HasFatalFailure());
    models = Objects<TekKvODVModels>();
    ASSERT_EQ(models.size(), 2u);
    cloud = models[0]->DisplayName() == QLatin1String("Cloud models") ? models[0] : models[1];
    // RefreshData asks the source again, so the comparison after it tests a new read and not just
    // what was stored with the project.
    ASSERT_TRUE(cloud->RefreshData()) << answers.Texts.join('\n').toStdString();
    EXPECT_EQ(ModelRows(cloud), localRows);
    // The dataset of the cloud models is that edition's on a served GERDA source.
    auto *ds = dynamic_cast<TekKvDatasetODV *>(Datasets().GetDataset(cloud->GetDatasetName()));
    ASSERT_NE(ds, nullptr);
    // "Preview SQL..." of the dataset's dialog shows the service's statement
    // with the values this program sends, never SQL text of its own.
    {
        TfKalvoraDatasetODVEditor dlg;
        // The dialog is filled from the dataset before the button is tried, as the preview depends
        // on the dataset's source and its chosen values.
        dlg.SetDatasetODV(ds);
        ASSERT_TRUE(dlg.bPreviewSQL->isEnabled());
        // Earlier messages are dropped first, since the preview arrives as a shown message and the
        // check below expects it at the very start of the joined text.
        answers.Texts.clear();
        dlg.bPreviewSQL->click();
        const QString shown = answers.Texts.join('\n');
        EXPECT_TRUE(shown.startsWith(QLatin1String("Gerda.Models (a statement of the cloud data service")))
            << shown.toStdString();
        // The leading line break and two spaces tie each name to the start of a value line, so a
        // name that is merely part of another value or of the heading does not count.
        for (const char *line : {"\n  editions: ", "\n  datatype: ", "\n  minx: ", "\n  limit: "})
            EXPECT_TRUE(shown.contains(QLatin1String(line))) << line << " in " << shown.toStdString();
        EXPECT_FALSE(shown.contains(QLatin1String("SELECT"), Qt::CaseInsensitive)) << shown.toStdString();
    }
    // One model's layers, forward responses and units (the inspector's and
    // its chart's), and the lists of the dataset's dialog, as the local file
    // gives them (the lists in any order).
    auto *localSet = dynamic_cast<TekKvDatasetODV *>(
        Datasets().GetDataset((cloud == models[0] ? models[1] : models[0])->GetDatasetName()));
    ASSERT_NE(localSet, nullptr);
    // One read to run on both datasets: its name for the failure trace, the call itself and
    // whether the order of its rows is left open. Reads that leave AnyOrder false must agree in
    // order too.
    struct TRead
    {
        const char *What;
        std::function<std::unique_ptr<TDataSet>(TekKvDatasetODV *)> Read;
        bool AnyOrder = false;
    };
    // The lambdas below are stored in std::function objects without access to the fixture, so the
    // extent is taken once here and captured by value.
    const TqmExtent extent = Extent();
    // The arguments follow the fixture's data: position 2 of model 1 has its own layers, and 0 as
    // position asks for the layers of the whole model. "(all)" leaves the type or the subtype
    // open, so the last read filters by subtype "LM" alone.
    const TRead reads[] = {
        {"layers of a position", [](TekKvDatasetODV *d) { return d->GetData_Layers(1, 2); }},
        {"layers of every position", [](TekKvDatasetODV *d) { return d->GetData_Layers(1, 0); }},
        {"forward responses", [](TekKvDatasetODV *d) { return d->GetData_Data(1, 1); }},
        {"units", [](TekKvDatasetODV *d) { return d->GetData_Units(1, 0); }},
        {"data types", [](TekKvDatasetODV *d) { return d->GetData_Types(); }, true},
        {"editions of a type in the extent",
         [extent](TekKvDatasetODV *d) { return d->GetData_Editions(extent, "SkyTEM", "(all)"); }, true},
        {"editions of a subtype", [extent](TekKvDatasetODV *d) { return d->GetData_Editions(extent, "(all)", "LM"); },
         true},
    };
    for (const TRead &r : reads) {
        SCOPED_TRACE(r.What);
        // Both datasets stay alive until the end of the pass, and the cloud one is a while the
        // local one is b. The local rows are what is wanted; the served rows must match them.
        const std::unique_ptr<TDataSet> a = r.Read(ds), b = r.Read(localSet);
        QStringList want = TableText(b.get()), got = TableText(a.get());
        // Two empty results would be equal as well, so the local side has to hold real rows before
        // the comparison means something.
        ASSERT_FALSE(want.isEmpty());
        ASSERT_NE(want.first(), QStringLiteral("no rows"));
        if (r.AnyOrder) {
            want.sort();
            got.sort();
        }
        EXPECT_EQ(got, want);
    }
    QStringList cloudLayers, localLayers;
    ds->GetData_GerdaSubLayers(cloudLayers);
    localSet->GetData_GerdaSubLayers(localLayers);
    cloudLayers.sort();
    localLayers.sort();
    EXPECT_EQ(cloudLayers, localLayers);
    // A known entry of the local list is asked for by its text, so that two equally empty lists
    // could not pass.
    EXPECT_TRUE(localLayers.contains(QStringLiteral("12: Chargeability"))) << localLayers.join('|').toStdString();
    // The IDs are copied into a plain vector of int, which compares by value whatever container
    // the dataset uses. "Ed twenty" was checked by its ident, and the dataset must have turned
    // that into the number 20.
    EXPECT_EQ(std::vector<int>(ds->EditionIDs.begin(), ds->EditionIDs.end()), std::vector<int>({20}));
    auto *src = dynamic_cast<TekKvSourceNimbora *>(Sources().GetSource_Name(ds->SourceName()));
    ASSERT_NE(src, nullptr);
    // This entry is served in the MSSQL form, the driver name that the refusal test's queries give
    // as well. The Firebird fixtures below expect sstNbFirebirdGerda for their entries instead.
    EXPECT_EQ(src->SourceSubType(), TekKvSourceSubType::sstNbMSSQLGerda);
    // A condition of the user's own is refused with the reason, not sent.
    kvtest::TAnswers refusal;
    // A fresh TAnswers takes the messages from here on, so the refusal's text is not mixed with
    // what the earlier steps left in answers. GetData must give null, not an empty dataset.
    ds->SQLWhere = QStringLiteral("MODEL.MODEL > 0");
    EXPECT_EQ(ds->GetData(false), nullptr);
    EXPECT_TRUE(refusal.Texts.join('\n').contains(QLatin1String("a condition of your own cannot go to the cloud")))
        << refusal.Texts.join('\n').toStdString();
}

// The 2D models of the served GERDA database (the 2D-model fixture's cells).
class CloudGerdaSections : public CloudGerdaModels
{
protected:
    // The SetUp calls run from the base outwards: service and wizard, then the 1D and log classes,
    // then the 2D classes. The 2D choice on the cloud page depends on that last step.
    void SetUp() override
    {
        CloudGerdaModels::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        RegisterTDVModelsKvObjectClasses();
    }
    // The 2D models lie in another area than the 1D models, so the inherited bounds would miss
    // them. Extent is virtual, which lets the shared setup ask for these bounds without knowing
    // the fixture.
    TqmExtent Extent() const override
    {
        return TqmExtent(tdvfixture::MinX, tdvfixture::MaxX, tdvfixture::MinY, tdvfixture::MaxY);
    }
    // "model|cell|E|N|elevation|rho|distance|width|height" of every cell.
    static QStringList CellRows(TekKvTDVModels *AModels)
    {
        // Builds one line a cell from all the values that the two ways of loading must agree on.
        // Coordinates and sizes are cut to two decimals and Rho to six digits, so 12.504 and 12.5
        // both read "12.50" and rounding between sources does not count as a difference.
        QStringList rows;
        for (int i = 0; i < AModels->ModelCount(); ++i) {
            const TekKvTDVModel *m = AModels->Models(i);
            // The call of arg with two texts fills %1 and %2 together; each later call fills the
            // lowest number left. The order of the calls is therefore the order of the fields.
            for (const TekKvTDVCell &c : m->Cells)
                rows << QStringLiteral("%1|%2|%3|%4|%5|%6|%7|%8|%9")
                            .arg(m->IDStr, c.CellID)
                            .arg(c.Easting, 0, 'f', 2)
                            .arg(c.Northing, 0, 'f', 2)
                            .arg(c.Elevation, 0, 'f', 2)
                            .arg(double(c.Rho), 0, 'g', 6)
                            .arg(double(c.Distance), 0, 'f', 2)
                            .arg(double(c.CellWidth), 0, 'f', 2)
                            .arg(double(c.CellHeight), 0, 'f', 2);
        }
        // Sorting takes the order of models and cells out of the comparison, as the two sources
        // need not deliver them alike.
        rows.sort();
        return rows;
    }
    // Looks through the project's objects at the time of the call, so it also finds the new
    // objects after a project was reopened. It gives null when the name is not there, which
    // callers must check.
    TekKvTDVModels *Named(const QString &AName)
    {
        for (TekKvTDVModels *o : Objects<TekKvTDVModels>())
            if (o->DisplayName() == AName)
                return o;
        return nullptr;
    }
};

// Adds the 2D models from both sources and compares cells, dataset rows, counts and source
// extents, first in the fresh project and then after reopening. The refusal of a condition stands
// at the end because it stops the dataset from reading.
TEST_F(CloudGerdaSections, TwoDModelsThroughTheCloudPagesEqualTheLocalFile)
{
    {
        W wizard;
        ToCloudEntry(wizard, QStringLiteral("GERDA test"));
        ASSERT_FALSE(HasFatalFailure());
        Driver d(wizard);
        ASSERT_EQ(d.Page(), W::wpObjectNimbora);
        // The tooltip is put into the failure message because a choice that is closed gives its
        // reason there.
        EXPECT_TRUE(d.Child<QAbstractButton>("rgNbGerda1")->isEnabled())
            << d.Child<QAbstractButton>("rgNbGerda1")->toolTip().toStdString();
        d.Click("rgNbGerda1");
        ASSERT_TRUE(d.Next()) << wizard.LastMessage().toStdString();
        // 2D models have no edition to choose, so the wizard goes from the kind of object straight
        // to its last page.
        ASSERT_EQ(d.Page(), W::wpFinish);
        ASSERT_TRUE(d.FinishAs(QStringLiteral("Cloud sections"), answers)) << answers.Texts.join('\n').toStdString();
        EXPECT_TRUE(answers.Texts.filter(QStringLiteral("rror")).isEmpty()) << answers.Texts.join('\n').toStdString();
    }
    {
        W wizard;
        Driver d(wizard);
        d.ToLocalSource(answers, cloudtest::service().GerdaModelsFile);
        d.Click("rbAccessDatabase");
        ASSERT_TRUE(d.Next()) << wizard.LastMessage().toStdString();
        d.Click("rbAccessGerda");
        ASSERT_TRUE(d.Next()) << wizard.LastMessage().toStdString();
        d.Click("rbGerda1");
        ASSERT_TRUE(d.Next()) << wizard.LastMessage().toStdString();
        ASSERT_EQ(d.Page(), W::wpFinish);
        ASSERT_TRUE(d.FinishAs(QStringLiteral("Local sections"), answers));
    }
    TekKvTDVModels *cloud = Named(QStringLiteral("Cloud sections"));
    TekKvTDVModels *local = Named(QStringLiteral("Local sections"));
    ASSERT_NE(cloud, nullptr);
    ASSERT_NE(local, nullptr);
    // Models 1 and 3 meet the extent, with all their cells; model 2 lies outside.
    EXPECT_EQ(QStringLiteral("%1|%2").arg(local->ModelCount()).arg(local->CellCount()), QStringLiteral("2|10"));
    // The text is kept as the measure for the read after reopening, when the local object's
    // pointer can no longer be used.
    const QStringList localRows = CellRows(local);
    EXPECT_EQ(CellRows(cloud), localRows);
    // The datasets' rows, counts and source extents agree.
    auto *cloudSet = dynamic_cast<TekKvDatasetTDV *>(Datasets().GetDataset(cloud->DatasetName()));
    auto *localSet = dynamic_cast<TekKvDatasetTDV *>(Datasets().GetDataset(local->DatasetName()));
    ASSERT_NE(cloudSet, nullptr);
    ASSERT_NE(localSet, nullptr);
    EXPECT_EQ(cloudSet->SourceMode(), TekKvSourceModeTDV::smtGerda);
    // The same question is later asked of a Firebird entry, as both forms must be treated as a
    // served GERDA source.
    EXPECT_TRUE(TekKvDatasetTDV::IsCloudGerda(Sources().GetSource_Name(cloudSet->SourceName())));
    // "Preview SQL..." of the dataset's dialog shows the service's statement
    // with the values this program sends, never SQL text of its own.
    {
        TfKalvoraDatasetTDVEditor dlg;
        dlg.SetDatasetTDV(cloudSet);
        answers.Texts.clear();
        dlg.bPreviewSQL->click();
        const QString shown = answers.Texts.join('\n');
        EXPECT_TRUE(shown.startsWith(QLatin1String("Gerda.TDVCells (a statement of the cloud data service")))
            << shown.toStdString();
        for (const char *line : {"\n  maxx: ", "\n  miny: ", "\n  limit: "})
            EXPECT_TRUE(shown.contains(QLatin1String(line))) << line << " in " << shown.toStdString();
        EXPECT_FALSE(shown.contains(QLatin1String("SELECT"), Qt::CaseInsensitive)) << shown.toStdString();
    }
    {
        // The dataset gives one row for each cell, so the ten cells counted above must come back
        // as ten rows. The order is left open and both lists are sorted.
        const std::unique_ptr<TDataSet> a = cloudSet->GetData(), b = localSet->GetData();
        QStringList got = TableText(a.get()), want = TableText(b.get());
        ASSERT_EQ(want.size(), 10);
        got.sort();
        want.sort();
        EXPECT_EQ(got, want);
    }
    EXPECT_EQ(cloudSet->ModelCount, localSet->ModelCount);
    EXPECT_EQ(cloudSet->RecordCount(), localSet->RecordCount());
    const TqmExtent ce = cloudSet->ExtentSource(), le = localSet->ExtentSource();
    EXPECT_DOUBLE_EQ(ce.MinX(), le.MinX());
    EXPECT_DOUBLE_EQ(ce.MaxX(), le.MaxX());
    EXPECT_DOUBLE_EQ(ce.MinY(), le.MinY());
    EXPECT_DOUBLE_EQ(ce.MaxY(), le.MaxY());
    // The four comparisons above would also hold for two equally wrong extents. This fixed value
    // ties them to the fixture's data.
    EXPECT_DOUBLE_EQ(ce.MaxX(), 7000.0);
    // The project reopened reads the same sections from the service again.
    SaveAndReopen();
    ASSERT_FALSE(HasFatalFailure());
    // The object and, further down, its dataset are looked up again after reopening; the pointers
    // taken before belong to the project that was closed.
    cloud = Named(QStringLiteral("Cloud sections"));
    ASSERT_NE(cloud, nullptr);
    ASSERT_TRUE(cloud->RefreshData()) << answers.Texts.join('\n').toStdString();
    EXPECT_EQ(CellRows(cloud), localRows);
    // A condition of the user's own is refused with the reason, not sent.
    cloudSet = dynamic_cast<TekKvDatasetTDV *>(Datasets().GetDataset(cloud->DatasetName()));
    ASSERT_NE(cloudSet, nullptr);
    kvtest::TAnswers refusal;
    // The condition is set on the dataset found after reopening, with the new message collector
    // already in place, so that the reason given during GetData is caught.
    cloudSet->SQLWhere = QStringLiteral("MODEL > 0");
    EXPECT_EQ(cloudSet->GetData(), nullptr);
    EXPECT_TRUE(refusal.Texts.join('\n').contains(QLatin1String("a condition of your own cannot go to the cloud")))
        << refusal.Texts.join('\n').toStdString();
}

// The served GERDA database once more as an entry of the Firebird form: the
// database login stays on the service, which reaches the database with it
// (the client never sees it).
::testing::AssertionResult AddFirebirdGerdaEntry(const QString &AName)
{
    // Returns an AssertionResult instead of asserting here, so the calling SetUp can stop on its
    // own ASSERT_TRUE and still show what the admin tool printed.
    const kvtest::DbServer &pg = kvtest::postgresServer();
    // The entry names the same database that the "GERDA test" entry serves; what differs is the
    // driver form and the added directory. Its bounds begin at 0 because the 2D fixture lies at
    // small coordinates, up to 7000 in X, while the other fixtures lie far from there.
    const QJsonObject entry{{"DataType", "Gerda"},
                            {"DataName", AName},
                            {"DataVersion", 1},
                            {"Description", "Geophysics of the Firebird form"},
                            {"SrcDriverName", "Firebird"},
                            {"SrcHostName", pg.Host},
                            {"SrcPort", pg.Port},
                            {"SrcDirectory", "D:\\Gerda"},
                            {"SrcDatabase", cloudtest::service().GerdaDatabase},
                            {"SrcUserName", pg.User},
                            {"EPSG", 25832},
                            {"MinX", 0},
                            {"MaxX", 520000},
                            {"MinY", 0},
                            {"MaxY", 6220000}};
    QString out;
    // The admin tool reports success with 0; its output goes into the failure text, as the number
    // alone would not tell what was wrong with the entry.
    if (cloudtest::runAdminOnEntry(QStringLiteral("add-source"), entry, {}, &out) != 0)
        return ::testing::AssertionFailure() << out.toStdString();
    return ::testing::AssertionSuccess();
}

// Stores one portal setting under the program's own settings key. AKey is joined to that key as it
// stands, and the flush writes the value out before the code under test looks for it.
void WritePortalSettingOfTest(const QString &AKey, const QString &AName, const QString &AValue)
{
    kv::SettingsStore reg;
    ASSERT_TRUE(reg.OpenKey(TfRestResources::SettingsKey + AKey, true));
    reg.WriteString(AName, AValue);
    reg.Flush();
}

// A GERDA database of the Firebird form served by the service: its editions
// come through the service's statements, its 1D models through the portal's
// web API (a loopback stand-in here), which is asked by the database path.
class CloudGerdaFirebird : public CloudGerdaModels
{
protected:
    void SetUp() override
    {
        CloudGerdaModels::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // Its 2D models are offered where the program has their classes.
        RegisterTDVModelsKvObjectClasses();
        const kvtest::DbServer &pg = kvtest::postgresServer();
        // The database login stays on the service: the service reaches the
        // database with it, the client never sees it.
        const QJsonObject entry{{"DataType", "Gerda"},
                                {"DataName", "GERDA on Firebird"},
                                {"DataVersion", 1},
                                {"Description", "Geophysics of the Firebird form"},
                                {"SrcDriverName", "Firebird"},
                                {"SrcHostName", pg.Host},
                                {"SrcPort", pg.Port},
                                {"SrcDirectory", "D:\\Gerda"},
                                {"SrcDatabase", cloudtest::service().GerdaDatabase},
                                {"SrcUserName", pg.User},
                                {"EPSG", 25832},
                                {"MinX", 0},
                                {"MaxX", 520000},
                                {"MinY", 0},
                                {"MaxY", 6220000}};
        QString out;
        // The entry has to exist before a test opens the wizard and looks for it by its name.
        ASSERT_EQ(cloudtest::runAdminOnEntry(QStringLiteral("add-source"), entry, {}, &out), 0) << out.toStdString();
        ASSERT_TRUE(stub.Start());
        QSettings ini(work.filePath(QStringLiteral("NimboraServer.ini")), QSettings::IniFormat);
        ini.setValue(QStringLiteral("NIMBORA_ENDPOINT/URL"), stub.Base());
        // The ini object is still alive when the folder is switched, so its content has to be
        // forced to disk here. Otherwise the program could read a file without the address.
        ini.sync();
        // The call hands back the folder used until now. It is kept for TearDown, because the
        // setting is shared by the whole test process and would reach the tests that follow.
        oldFolder = TfRestResources::SetEndpointFolder(work.path());
        const QString role = QStringLiteral("0b6f3c1e-5a2d-4f70-9c11-2a7d8e4b9f01");
        WritePortalSettingOfTest(QStringLiteral("Roles"), QStringLiteral("Basic"), role);
        WritePortalSettingOfTest(QStringLiteral("Guest"), QStringLiteral("User"), QStringLiteral("guest@example.org"));
        WritePortalSettingOfTest(QStringLiteral("Guest"), QStringLiteral("Pwd"), QStringLiteral("Gu3st!pw"));
        stub.RoleId = role;
        stub.AcceptedUser = QStringLiteral("guest@example.org");
        stub.AcceptedPassword = QStringLiteral("Gu3st!pw");
        // Two models inside the scene, one east of it.
        stub.LayersJson = QStringLiteral(R"({"result":{"count":3,"minX":%1,"maxX":%5,"minY":%2,"maxY":%4,"mdls":[
            {"x":%1,"y":%2,"e":12.5,"lyrs":[{"t":0,"b":4,"v":35},{"t":4,"b":null,"v":120}]},
            {"x":%3,"y":%4,"e":3,"lyrs":[{"t":0,"b":null,"v":8}]},
            {"x":%5,"y":%2,"e":1,"lyrs":[{"t":0,"b":null,"v":99}]}]}})")
                              .arg(odvfixture::MinX + 100)
                              .arg(odvfixture::MinY + 100)
                              .arg(odvfixture::MaxX - 100)
                              .arg(odvfixture::MaxY - 100)
                              .arg(odvfixture::MaxX + 1000)
                              .toUtf8();
    }
    // Google Test calls TearDown also when SetUp stopped early. A null oldFolder then means that
    // the endpoint folder was not switched and there is nothing to put back.
    void TearDown() override
    {
        if (!oldFolder.isNull())
            TfRestResources::SetEndpointFolder(oldFolder);
        CloudGerdaModels::TearDown();
    }
    // Keeps the requests it received, so the test can look afterwards at what the program sent.
    TStubPortal stub;
    QString oldFolder;
};

// Takes one edition through the wizard, then checks three things: the request the portal got, the
// models made from its answer, and that no database login reached the client.
TEST_F(CloudGerdaFirebird, ModelsOfAnEditionComeThroughThePortalByTheDatabasePath)
{
    W wizard;
    ToCloudEntry(wizard, QStringLiteral("GERDA on Firebird"));
    ASSERT_FALSE(HasFatalFailure());
    Driver d(wizard);
    ASSERT_EQ(d.Page(), W::wpObjectNimbora);
    // Its 1D models, 2D models and logs are offered as for every GERDA database.
    for (const char *offered : {"rgNbGerda0", "rgNbGerda1", "rgNbGerda2"}) {
        EXPECT_TRUE(d.Child<QAbstractButton>(offered)->isEnabled())
            << offered << ": " << d.Child<QAbstractButton>(offered)->toolTip().toStdString();
        // An empty tooltip shows that the page has no reason to hold the choice back.
        EXPECT_TRUE(d.Child<QAbstractButton>(offered)->toolTip().isEmpty()) << offered;
    }
    d.Click("rgNbGerda0");
    ASSERT_TRUE(d.Next()) << wizard.LastMessage().toStdString();
    CheckEdition(d, QStringLiteral("Ed twenty"));
    ASSERT_FALSE(HasFatalFailure());
    // The portal is asked for one edition: two are refused with the reason.
    auto *editions = static_cast<TODVEditionFrame *>(d.Child<QWidget>("frODVEditions"))->cbbEditions;
    // Finds the edition that CheckEdition left alone. If item 0 carries the mark the other is item
    // 1, else it is item 0; this holds because the helper made sure that the list has two entries.
    QListWidgetItem *other = editions->item(0)->checkState() == Qt::Checked ? editions->item(1) : editions->item(0);
    other->setCheckState(Qt::Checked);
    // Next must fail with both editions checked and leave the wizard on the page. Taking the
    // second mark away has to be enough to go on, without choosing anything anew.
    EXPECT_FALSE(d.Next());
    EXPECT_TRUE(wizard.LastMessage().contains(QLatin1String("one edition"))) << wizard.LastMessage().toStdString();
    other->setCheckState(Qt::Unchecked);
    ASSERT_TRUE(d.Next()) << wizard.LastMessage().toStdString();
    ASSERT_EQ(d.Page(), W::wpObjectODVGenericSetup);
    ASSERT_TRUE(d.Next());
    ASSERT_TRUE(d.FinishAs(QStringLiteral("Firebird models"), answers)) << answers.Texts.join('\n').toStdString();
    EXPECT_TRUE(answers.Texts.filter(QStringLiteral("rror")).isEmpty()) << answers.Texts.join('\n').toStdString();

    const TStubPortal::TRequest *r = stub.Find(QStringLiteral("ModelGroup/ModelsLayersFB"));
    ASSERT_NE(r, nullptr) << "the models are asked of the portal";
    EXPECT_EQ(TStubPortal::QueryValue(*r, QStringLiteral("database")),
              QStringLiteral("D:\\Gerda\\") + cloudtest::service().GerdaDatabase);
    // The edition travels as its number and not as the ident "Ed twenty". The type goes inside
    // single quotes, while the subtype, which the test did not choose, goes as the word Empty.
    EXPECT_EQ(TStubPortal::QueryValue(*r, QStringLiteral("edition")), QStringLiteral("20"));
    EXPECT_EQ(TStubPortal::QueryValue(*r, QStringLiteral("type")), QStringLiteral("'SkyTEM'"));
    EXPECT_EQ(TStubPortal::QueryValue(*r, QStringLiteral("subType")), QStringLiteral("Empty"));
    // The bounds are expected with four decimals, so the fixture's values are rounded the same way
    // before comparing: 1234.56789 would be sent as 1234.5679.
    const TqmExtent e = Extent();
    EXPECT_DOUBLE_EQ(TStubPortal::QueryValue(*r, QStringLiteral("xMin")).toDouble(), std::round(e.MinX() * 1e4) / 1e4);
    EXPECT_DOUBLE_EQ(TStubPortal::QueryValue(*r, QStringLiteral("xMax")).toDouble(), std::round(e.MaxX() * 1e4) / 1e4);
    EXPECT_DOUBLE_EQ(TStubPortal::QueryValue(*r, QStringLiteral("yMin")).toDouble(), std::round(e.MinY() * 1e4) / 1e4);
    EXPECT_DOUBLE_EQ(TStubPortal::QueryValue(*r, QStringLiteral("yMax")).toDouble(), std::round(e.MaxY() * 1e4) / 1e4);
    // The service keeps the database login: the request carries none.
    EXPECT_TRUE(r->Body.contains("login=")) << r->Body.toStdString();
    // The line above makes sure that the field is in the body. An empty value here thus means that
    // it was sent without content, not that it was left out.
    EXPECT_EQ(TStubPortal::BodyValue(*r, QStringLiteral("login")), QString());
    EXPECT_EQ(TStubPortal::BodyValue(*r, QStringLiteral("pwd")), QString());
    EXPECT_FALSE(r->Target.contains(kvtest::postgresServer().User)) << r->Target.toStdString();

    std::vector<TekKvODVModels *> models = Objects<TekKvODVModels>();
    ASSERT_EQ(models.size(), 1u);
    const QStringList rows = ModelRows(models[0]);
    ASSERT_EQ(rows.size(), 2) << rows.join('\n').toStdString();
    auto *ds = dynamic_cast<TekKvDatasetODV *>(Datasets().GetDataset(models[0]->GetDatasetName()));
    ASSERT_NE(ds, nullptr);
    auto *src = dynamic_cast<TekKvSourceNimbora *>(Sources().GetSource_Name(ds->SourceName()));
    ASSERT_NE(src, nullptr);
    EXPECT_EQ(src->SourceSubType(), TekKvSourceSubType::sstNbFirebirdGerda);
    // The record the client holds about the entry must lack the login too, although the entry was
    // registered with a user name.
    EXPECT_TRUE(src->TOCRecord().SrcUserName.isEmpty());
    EXPECT_TRUE(src->TOCRecord().SrcPassword.isEmpty());
}

// Base of the log tests. GERDA logs take the positions of their boreholes from a Jupiter source,
// so SetUp puts two of these into the project: "Jupiter", a local file, and "Cloud boreholes", a
// served one. The tests pick one of them by name.
class CloudGerdaLogs : public cloudtest::CloudWizardBase
{
protected:
    void SetUp() override
    {
        CloudWizardBase::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        RegisterODVModelsKvObjectClasses();
        RegisterLogsKvObjectClasses();
        // The boreholes come from a Jupiter source of the project: a copy of
        // the local logs database (which holds them), or the same boreholes
        // served as a Jupiter dataset.
        const QString boreholes = work.filePath("jupiter.sqlite");
        // QFile::copy does not overwrite, so the file must not exist in the work folder yet. The
        // copy also gives the Jupiter source a file apart from the one that the local wizard
        // opens.
        ASSERT_TRUE(QFile::copy(cloudtest::service().GerdaLogsFile, boreholes));
        auto jupiter = std::make_unique<TekKvSourceAccess>();
        jupiter->SetSourceName("Jupiter");
        jupiter->SetSourceSubType(TekKvSourceSubType::sstAccessJupiter);
        jupiter->SetSource(boreholes);
        // The project's source list takes over the object, so its name, kind and path are set
        // before; the pointer is empty afterwards.
        Sources().Add(std::move(jupiter));
        auto served = std::make_unique<TekKvSourceNimbora>();
        served->SetSourceName("Cloud boreholes");
        served->SetSource(cloudtest::service().Host);
        served->SetPort(cloudtest::service().Port);
        served->SetDataType("Jupiter");
        served->SetDataName("GERDA boreholes");
        served->SetDataVersion(1);
        // This source is made by hand and not by the wizard, so its type and sub type have to be
        // given here for it to count as a Jupiter source from the start.
        served->SetSourceType(TekKvSourceType::stNbFirebird);
        served->SetSourceSubType(TekKvSourceSubType::sstNbFirebirdJupiter);
        Sources().Add(std::move(served));
    }
    TqmExtent Extent() const override
    {
        return TqmExtent(logsfixture::MinX, logsfixture::MaxX, logsfixture::MinY, logsfixture::MaxY);
    }
    // On the logs page: the Jupiter source and the log GR / gamma.
    static void ChooseLog(Driver &d, const char *AJupiter)
    {
        // Leaves the page ready for Next. Its ASSERTs return from this helper alone, so the tests
        // check for a fatal failure after calling it.
        ASSERT_EQ(d.Page(), W::wpObjectLogs) << d.Title().toStdString();
        // The borehole source is entered first, then the log type, then the log name: the names on
        // offer depend on the chosen type.
        d.Type("eJupiterSource", AJupiter);
        auto *types = d.Child<QListWidget>("lbLogType");
        auto *names = d.Child<QListWidget>("lbLogName");
        // The search result is tested before first() is called on it, as first() needs a list that
        // is not empty.
        ASSERT_FALSE(types->findItems("GR", Qt::MatchExactly).isEmpty()) << types->count();
        types->findItems("GR", Qt::MatchExactly).first()->setSelected(true);
        ASSERT_FALSE(names->findItems("gamma", Qt::MatchExactly).isEmpty()) << names->count();
        names->findItems("gamma", Qt::MatchExactly).first()->setSelected(true);
    }
    // "borehole|E|N|elev|series:depth/value,..." of every log.
    static QStringList LogRows(TekKvLogs *ALogs)
    {
        // Writes one line a log, with its position and its samples, such as "GR_gamma:0/12.5,1/14"
        // for a series with two samples. Only the lines are sorted; series and samples keep their
        // order, so samples that come back in another order count as a difference.
        QStringList rows;
        for (int i = 0; i < ALogs->LogCount(); ++i) {
            const TekKvLog *l = ALogs->Logs(i);
            QStringList series;
            for (const TekKvLogValues &v : l->LogValuesList) {
                QStringList samples;
                for (const TekKvLogValue &s : v.Items)
                    samples << QStringLiteral("%1/%2").arg(double(s.Depth), 0, 'g', 6).arg(double(s.Value), 0, 'g', 6);
                series << v.SeriesName + QLatin1Char(':') + samples.join(QLatin1Char(','));
            }
            rows << QStringLiteral("%1|%2|%3|%4|%5")
                        .arg(l->IDStr)
                        .arg(l->Easting, 0, 'f', 2)
                        .arg(l->Northing, 0, 'f', 2)
                        .arg(l->Elevation, 0, 'f', 2)
                        .arg(series.join(QLatin1Char(';')));
        }
        rows.sort();
        return rows;
    }
};

// The boreholes' positions from a local Jupiter source and from a served one.
TEST_F(CloudGerdaLogs, ALogThroughTheCloudPagesEqualsTheLocalFile)
{
    // Runs the cloud way twice in one project, once for each borehole source. The source's name
    // becomes part of the object's name, for example "Cloud logs Jupiter", by which the results
    // are told apart later.
    for (const char *jupiter : {"Jupiter", "Cloud boreholes"}) {
        SCOPED_TRACE(jupiter);
        W wizard;
        ToCloudEntry(wizard, QStringLiteral("GERDA test"));
        ASSERT_FALSE(HasFatalFailure());
        Driver d(wizard);
        ASSERT_EQ(d.Page(), W::wpObjectNimbora);
        d.Click("rgNbGerda2");
        ASSERT_TRUE(d.Next()) << wizard.LastMessage().toStdString();
        ChooseLog(d, jupiter);
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_TRUE(d.Next()) << wizard.LastMessage().toStdString();
        ASSERT_TRUE(d.FinishAs(QStringLiteral("Cloud logs ") + QLatin1String(jupiter), answers));
        EXPECT_TRUE(answers.Texts.filter(QStringLiteral("rror")).isEmpty()) << answers.Texts.join('\n').toStdString();
    }
    {
        W wizard;
        Driver d(wizard);
        d.ToLocalSource(answers, cloudtest::service().GerdaLogsFile);
        d.Click("rbAccessDatabase");
        ASSERT_TRUE(d.Next()) << wizard.LastMessage().toStdString();
        d.Click("rbAccessGerda");
        ASSERT_TRUE(d.Next()) << wizard.LastMessage().toStdString();
        d.Click("rbGerda2");
        ASSERT_TRUE(d.Next()) << wizard.LastMessage().toStdString();
        // The local way takes its positions from the local borehole file. Its rows are the measure
        // for both cloud objects, the one with served boreholes included.
        ChooseLog(d, "Jupiter");
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_TRUE(d.Next()) << wizard.LastMessage().toStdString();
        ASSERT_TRUE(d.FinishAs(QStringLiteral("Local logs"), answers));
    }
    // Objects with equal names would overwrite each other in the map, so a size of three also
    // proves that the three names differ.
    std::map<QString, TekKvLogs *> byName;
    for (TekKvLogs *l : Objects<TekKvLogs>())
        byName[l->DisplayName()] = l;
    ASSERT_EQ(byName.size(), 3u);
    ASSERT_EQ(byName.count("Local logs"), 1u);
    const QStringList localRows = LogRows(byName["Local logs"]);
    ASSERT_GT(localRows.size(), 1);
    // Each row must hold the series name followed by a first sample at depth 0. Without this, two
    // sets of logs that are both empty would compare as equal.
    for (const QString &r : localRows)
        EXPECT_TRUE(r.contains(QLatin1String("GR_gamma:0/"))) << "a log without samples: " << r.toStdString();
    for (const char *jupiter : {"Jupiter", "Cloud boreholes"}) {
        SCOPED_TRACE(jupiter);
        // operator[] puts a null pointer into the map when the name is missing, which the next
        // line catches.
        TekKvLogs *cloud = byName[QStringLiteral("Cloud logs ") + QLatin1String(jupiter)];
        ASSERT_NE(cloud, nullptr);
        // The series is named after the chosen type and name: "GR" and "gamma" give "GR_gamma".
        EXPECT_EQ(cloud->SeriesNames, QStringList({"GR_gamma"}));
        EXPECT_EQ(LogRows(cloud), localRows);
        auto *ds = dynamic_cast<TekKvDatasetLogs *>(Datasets().GetDataset(cloud->GetDatasetName()));
        ASSERT_NE(ds, nullptr);
        // The dataset must keep the name of the borehole source apart from its own source, which
        // stays the cloud one in both passes.
        EXPECT_EQ(ds->JupiterSourceName, QLatin1String(jupiter));
        EXPECT_NE(dynamic_cast<TekKvSourceNimbora *>(Sources().GetSource_Name(ds->SourceName())), nullptr);
        // "Preview SQL..." of the dataset's dialog shows the service's
        // statement with the values this program sends.
        {
            TfKalvoraDatasetLogsEditor dlg;
            dlg.SetKvDatasetLogs(ds);
            answers.Texts.clear();
            dlg.bPreviewSQL->click();
            const QString shown = answers.Texts.join('\n');
            EXPECT_TRUE(shown.startsWith(QLatin1String("Gerda.LogValues (a statement of the cloud data service")))
                << shown.toStdString();
            for (const char *line : {"\n  datasets: ", "\n  logtype: ", "\n  limit: "})
                EXPECT_TRUE(shown.contains(QLatin1String(line))) << line << " in " << shown.toStdString();
            EXPECT_FALSE(shown.contains(QLatin1String("SELECT"), Qt::CaseInsensitive)) << shown.toStdString();
        }
        // A condition of the user's own is refused with the reason, not sent.
        kvtest::TAnswers refusal;
        ds->SQLWhere = QStringLiteral("LOGDATA.DEPTH < 5");
        // A refused read of logs may give no list or an empty one; both mean that no values came.
        // The collector made above belongs to this pass alone, so the second pass cannot succeed
        // on the first one's message.
        const std::unique_ptr<TekDataSetList> none = ds->GetData(nullptr);
        EXPECT_TRUE(!none || none->empty());
        EXPECT_TRUE(refusal.Texts.join('\n').contains(QLatin1String("a condition of your own cannot go to the cloud")))
            << refusal.Texts.join('\n').toStdString();
        // Takes the condition away again, which leaves the dataset readable for whatever follows
        // in this project.
        ds->SQLWhere.clear();
    }
}

// The 2D models of the GERDA database of the Firebird form come through the
// service's statements: the cells of its served form.
class CloudGerdaFirebirdSections : public CloudGerdaSections
{
protected:
    void SetUp() override
    {
        CloudGerdaSections::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_TRUE(AddFirebirdGerdaEntry(QStringLiteral("GERDA sections on Firebird")));
    }
};

TEST_F(CloudGerdaFirebirdSections, TwoDModelsComeThroughTheServicesStatements)
{
    // Both entries serve the same database, one in the Firebird form and one in the MSSQL form.
    // The entry's name is also given to the finished object, so that Named finds it below.
    for (const char *entry : {"GERDA sections on Firebird", "GERDA test"}) {
        SCOPED_TRACE(entry);
        W wizard;
        ToCloudEntry(wizard, QString::fromLatin1(entry));
        ASSERT_FALSE(HasFatalFailure());
        Driver d(wizard);
        ASSERT_EQ(d.Page(), W::wpObjectNimbora);
        ASSERT_TRUE(d.Child<QAbstractButton>("rgNbGerda1")->isEnabled())
            << d.Child<QAbstractButton>("rgNbGerda1")->toolTip().toStdString();
        d.Click("rgNbGerda1");
        ASSERT_TRUE(d.Next()) << wizard.LastMessage().toStdString();
        ASSERT_EQ(d.Page(), W::wpFinish);
        ASSERT_TRUE(d.FinishAs(QLatin1String(entry), answers)) << answers.Texts.join('\n').toStdString();
        EXPECT_TRUE(answers.Texts.filter(QStringLiteral("rror")).isEmpty()) << answers.Texts.join('\n').toStdString();
    }
    TekKvTDVModels *firebird = Named(QStringLiteral("GERDA sections on Firebird"));
    TekKvTDVModels *served = Named(QStringLiteral("GERDA test"));
    ASSERT_NE(firebird, nullptr);
    ASSERT_NE(served, nullptr);
    // The count is tested as well as the equality: two models with ten cells in total, as the
    // local file gave in the test before. Two empty results could otherwise agree.
    EXPECT_EQ(QStringLiteral("%1|%2").arg(firebird->ModelCount()).arg(firebird->CellCount()), QStringLiteral("2|10"));
    EXPECT_EQ(CellRows(firebird), CellRows(served));
    auto *set = dynamic_cast<TekKvDatasetTDV *>(Datasets().GetDataset(firebird->DatasetName()));
    ASSERT_NE(set, nullptr);
    TekKvSource *src = Sources().GetSource_Name(set->SourceName());
    ASSERT_NE(src, nullptr);
    // The sub type proves that the cells came by the Firebird entry and not by the other one in
    // the project.
    EXPECT_EQ(src->SourceSubType(), TekKvSourceSubType::sstNbFirebirdGerda);
    EXPECT_TRUE(TekKvDatasetTDV::IsCloudGerda(src));
}

// The logs of the GERDA database of the Firebird form come through the
// service's statements: the logs of the local file.
class CloudGerdaFirebirdLogs : public CloudGerdaLogs
{
protected:
    // Builds on the log fixture, so both borehole sources are in the project before the Firebird
    // entry joins the served ones.
    void SetUp() override
    {
        CloudGerdaLogs::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_TRUE(AddFirebirdGerdaEntry(QStringLiteral("GERDA logs on Firebird")));
    }
};

// Compares the logs of the Firebird entry with those of the local file. Both take their positions
// from the local source "Jupiter", so a difference can only come from the way the logs were read.
TEST_F(CloudGerdaFirebirdLogs, LogsComeThroughTheServicesStatements)
{
    {
        W wizard;
        ToCloudEntry(wizard, QStringLiteral("GERDA logs on Firebird"));
        ASSERT_FALSE(HasFatalFailure());
        Driver d(wizard);
        ASSERT_EQ(d.Page(), W::wpObjectNimbora);
        ASSERT_TRUE(d.Child<QAbstractButton>("rgNbGerda2")->isEnabled())
            << d.Child<QAbstractButton>("rgNbGerda2")->toolTip().toStdString();
        d.Click("rgNbGerda2");
        ASSERT_TRUE(d.Next()) << wizard.LastMessage().toStdString();
        ChooseLog(d, "Jupiter");
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_TRUE(d.Next()) << wizard.LastMessage().toStdString();
        ASSERT_TRUE(d.FinishAs(QStringLiteral("Firebird logs"), answers));
        EXPECT_TRUE(answers.Texts.filter(QStringLiteral("rror")).isEmpty()) << answers.Texts.join('\n').toStdString();
    }
    {
        W wizard;
        Driver d(wizard);
        d.ToLocalSource(answers, cloudtest::service().GerdaLogsFile);
        d.Click("rbAccessDatabase");
        ASSERT_TRUE(d.Next()) << wizard.LastMessage().toStdString();
        d.Click("rbAccessGerda");
        ASSERT_TRUE(d.Next()) << wizard.LastMessage().toStdString();
        d.Click("rbGerda2");
        ASSERT_TRUE(d.Next()) << wizard.LastMessage().toStdString();
        ChooseLog(d, "Jupiter");
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_TRUE(d.Next()) << wizard.LastMessage().toStdString();
        ASSERT_TRUE(d.FinishAs(QStringLiteral("Local logs"), answers));
    }
    std::map<QString, TekKvLogs *> byName;
    for (TekKvLogs *l : Objects<TekKvLogs>())
        byName[l->DisplayName()] = l;
    // The counts are tested before operator[] is used below, as that would add a null pointer for
    // a name that is not there.
    ASSERT_EQ(byName.count("Firebird logs"), 1u);
    ASSERT_EQ(byName.count("Local logs"), 1u);
    const QStringList localRows = LogRows(byName["Local logs"]);
    ASSERT_GT(localRows.size(), 1);
    EXPECT_EQ(LogRows(byName["Firebird logs"]), localRows);
    auto *ds = dynamic_cast<TekKvDatasetLogs *>(Datasets().GetDataset(byName["Firebird logs"]->GetDatasetName()));
    ASSERT_NE(ds, nullptr);
    TekKvSource *src = Sources().GetSource_Name(ds->SourceName());
    ASSERT_NE(src, nullptr);
    EXPECT_EQ(src->SourceSubType(), TekKvSourceSubType::sstNbFirebirdGerda);
}

// ---------------------------------------------------------------- refusals

class CloudGerdaService : public ::testing::Test
{
protected:
    void SetUp() override { KV_REQUIRE_CLOUD_SERVICE(); }
    // Logs in to the service directly, without wizard, source or dataset. The refusals tested
    // below are thus the service's own and not checks made by the program before sending.
    static std::unique_ptr<TekNbClient> LoggedIn()
    {
        auto c = std::make_unique<TekNbClient>(5000);
        c->MachineID = QStringLiteral("test-machine");
        QString user = QStringLiteral("KvPublic"), password;
        c->Login(cloudtest::service().Host, cloudtest::service().Port, user, password);
        return c;
    }
    // Each call uses a new login, so a refused request cannot influence the next one. The client
    // lives until the return statement has been worked out; the dataset handed back is owned by
    // the caller and outlives it.
    static std::unique_ptr<TDataSet> Run(const QString &AStatement, const QVariantMap &ABind)
    {
        return LoggedIn()->GetQuery(QStringLiteral("Gerda"), QStringLiteral("GERDA test"), 1, QStringLiteral("MSSQL"),
                                    AStatement, ABind, TekNbQueryType::qtHardCoded);
    }
};

TEST_F(CloudGerdaService, RefusesWhatItDoesNotKnowAndChangesNothing)
{
    // The row counts taken here are compared after the refused requests, several of which carry
    // text that would delete rows or drop tables if it were run.
    const QString before = GerdaFingerprint();
    // A fingerprint that reports something missing could stay the same whatever happens to the
    // tables, so it is ruled out first.
    ASSERT_FALSE(before.contains(QLatin1String("missing"))) << before.toStdString();
    // Holds the log type but no datasets. Gerda.LogNames needs both, which makes this the case of
    // the missing value.
    const QVariantMap logs{{QStringLiteral("logtype"), QStringLiteral("GR")}};
    // One request that must be refused: its name for the trace, the statement, the values sent
    // with it and a part of the reason expected back.
    struct TCase
    {
        const char *What;
        QString Statement;
        QVariantMap Bind;
        const char *Message;
    };
    // The cases go from the statement to its values: an unknown statement, an unknown value name,
    // a list given as text, a list with a text among its numbers, a list in place of a single
    // value and a value left out. In the third case the odd text stands in the name of the value,
    // so names are tested as well as contents.
    const TCase cases[] = {
        {"SQL text of the client's own",
         QStringLiteral("DELETE FROM ODVLAYER"),
         {},
         "runs only the statements it knows"},
        {"a statement of another schema",
         QStringLiteral("Jupiter.WellExtent"),
         {},
         "runs only the statements it knows"},
        {"a value the statement does not take",
         QStringLiteral("Gerda.EditionExtents"),
         {{QStringLiteral("x; DROP TABLE MODEL"), 1}},
         "takes no value"},
        {"a list as text",
         QStringLiteral("Gerda.LogTypes"),
         {{QStringLiteral("datasets"), QStringLiteral("0}); DROP TABLE LOGHEA; --")}},
         "must be a list of numbers"},
        {"a list of texts",
         QStringLiteral("Gerda.LogTypes"),
         {{QStringLiteral("datasets"), QVariantList{1, QStringLiteral("2); DELETE FROM LOGDATA; --")}}},
         "must be a list of at most"},
        {"a list where one value goes",
         QStringLiteral("Gerda.LogNames"),
         {{QStringLiteral("datasets"), QVariantList{1}}, {QStringLiteral("logtype"), QVariantList{1}}},
         "takes no list"},
        {"a missing value", QStringLiteral("Gerda.LogNames"), logs, "needs the value"},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.What);
        try {
            Run(c.Statement, c.Bind);
            // Reached when no exception came. The failure does not end the test, so the remaining
            // cases and the comparison of the row counts still run.
            ADD_FAILURE() << "not refused";
        } catch (const NimboraException &e) {
            // The reason is compared in part, which leaves the service free to name the statement
            // or value around it.
            EXPECT_TRUE(e.Message().contains(QLatin1String(c.Message))) << e.Message().toStdString();
        }
    }
    EXPECT_EQ(GerdaFingerprint(), before);
    // The statements answer the fixture's lists.
    const std::unique_ptr<TDataSet> editions = Run(QStringLiteral("Gerda.EditionExtents"), {});
    // The same statement was refused above with an extra value. That it answers without one shows
    // that the refusal was about the value, and that the service still works after the refused
    // requests.
    ASSERT_TRUE(editions);
    QStringList ids;
    for (editions->First(); !editions->Eof(); editions->Next())
        ids << editions->AsString(QStringLiteral("EDITION")) + QLatin1Char('=')
                   + editions->AsString(QStringLiteral("IDENT"));
    // The comparison includes the order, so the editions must come by rising number.
    EXPECT_EQ(ids, QStringList({"10=Ed ten", "20=Ed twenty"}));
    const std::unique_ptr<TDataSet> layers = Run(QStringLiteral("Gerda.SubLayers"), {});
    ASSERT_TRUE(layers);
    ASSERT_FALSE(layers->IsEmpty());
    // Reads the row on which the dataset stands after the query, without moving it, so the text
    // expected is that of the first row.
    EXPECT_EQ(layers->AsString(QStringLiteral("LONGTEXT")), QStringLiteral("Chargeability"));
}

} // namespace
