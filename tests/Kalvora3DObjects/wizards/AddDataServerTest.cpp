// The borehole fixture in Firebird, on the private server of the test run,
// added through the wizard's Firebird kind: the wells object holds the
// boreholes a direct count on the server gives, also after the project is
// saved and opened again; the server password is kept only protected.
#include "ODVFixture.h"
#include "WellsFixture.h"
#include "WizardSupport.h"

#include "kvODVFieldForms.h"
#include "kvDatasetODVGenDialogs.h"
#include "kvODVModels.h"

#include "kvSourceDBX.h"
#include "kvSqlConnection.h"
#include "kvTestServers.h"

#include <QApplication>
#include <QComboBox>
#include <QSpinBox>
#include <QSqlQuery>
#include <QTimer>

#include <cmath>
#include <optional>

namespace {

using W = TfKalvoraAddDataWizard;
using wizardtest::Driver;

class AddDataServer : public wizardtest::ProjectFixture
{
};

// The count comes first, so a result without rows starts with "0|", which the test checks for.
// Coordinates are cut to two decimals, so tiny floating point differences between the server's
// values and the object's do not break the text comparison.
QString Summary(double ACount, double AMinX, double AMaxX, double AMinY, double AMaxY)
{
    auto n = [](double v) { return QString::number(v, 'f', 2); };
    return QStringList{QString::number(qint64(ACount)), n(AMinX), n(AMaxX), n(AMinY), n(AMaxY)}.join('|');
}

// Builds the same text from the loaded object as the SQL aggregates give. With no wells the start
// values of plus and minus 1e300 would remain, which cannot match a summary from real rows.
QString WellsSummary(TekKvWells *AWells)
{
    double minX = 1e300, maxX = -1e300, minY = 1e300, maxY = -1e300;
    for (int i = 0; i < AWells->StackCount(); ++i) {
        const auto *s = AWells->Well(i);
        minX = std::min(minX, s->Easting());
        maxX = std::max(maxX, s->Easting());
        minY = std::min(minY, s->Northing());
        maxY = std::max(maxY, s->Northing());
    }
    return Summary(AWells->StackCount(), minX, maxX, minY, maxY);
}

TEST_F(AddDataServer, JupiterWellsFromFirebirdEqualADirectCount)
{
    QString err;
    const QString fdb = kvtest::createFirebirdDatabase("wizard", &err);
    // An empty name means the database could not be created, so the test is skipped with the
    // reason instead of failing where no server is available.
    if (fdb.isEmpty())
        GTEST_SKIP() << "Firebird: " << err.toStdString();
    const kvtest::DbServer &fb = kvtest::firebirdServer();
    QString want;
    {
        // This source just loads the fixture and takes the expected count. It is closed and
        // destroyed before the wizard opens its own connection to the same database.
        TekKvSourceFirebird loader;
        loader.SetHostName(fb.Host);
        loader.SetPort(fb.Port);
        loader.SetDatabase(fdb);
        loader.SetUserName(fb.User);
        loader.SetPassword(fb.Password);
        loader.SetOpen(true);
        ASSERT_TRUE(loader.GetOpen());
        {
            // The database handle lives in this inner block so that it is gone before
            // SetOpen(false); Qt connections should not be closed while handles or queries still
            // refer to them.
            QSqlDatabase db = loader.SQLConnection()->Database();
            ASSERT_TRUE(wellsfixture::Load(db, wellsfixture::Engine::Firebird, &err)) << err.toStdString();
            const TqmExtent e = Extent();
            std::optional<QSqlQuery> q(std::in_place, db);
            // The bounds are rounded outward to whole numbers and are inclusive: an extent from
            // 10.4 to 20.2 would select 10 to 21.
            ASSERT_TRUE(
                q->exec(QStringLiteral("SELECT COUNT(*), MIN(XUTM), MAX(XUTM), MIN(YUTM), MAX(YUTM) FROM BOREHOLE "
                                       "WHERE XUTM >= %1 AND XUTM <= %2 AND YUTM >= %3 AND YUTM <= %4")
                            .arg(std::floor(e.MinX()))
                            .arg(std::ceil(e.MaxX()))
                            .arg(std::floor(e.MinY()))
                            .arg(std::ceil(e.MaxY()))));
            ASSERT_TRUE(q->next());
            // With no row in range COUNT is 0 and the NULL minima and maxima convert to 0, giving
            // "0|0.00|0.00|0.00|0.00".
            want = Summary(q->value(0).toDouble(), q->value(1).toDouble(), q->value(2).toDouble(),
                           q->value(3).toDouble(), q->value(4).toDouble());
            q.reset();
        }
        loader.SetOpen(false);
    }
    // Stops here if the extent holds no boreholes, since a comparison would then prove nothing
    // about the import.
    ASSERT_FALSE(want.startsWith("0|"));

    kvtest::TAnswers answers;
    {
        // The wizard is destroyed at the end of this block, so the checks below read what it left
        // in the project and not its own state.
        W wizard;
        Driver d(wizard);
        d.ToLocalSource(answers, fdb);
        // The test never clicks this button; the database path given to ToLocalSource must already
        // have led to the Firebird choice.
        ASSERT_TRUE(d.Child<QAbstractButton>("rbFirebirdDatabase")->isChecked());
        d.Type("eFbHost", fb.Host);
        d.Child<QSpinBox>("sbFbPort")->setValue(fb.Port);
        d.Type("eFbUser", fb.User);
        d.Type("eFbPassword", fb.Password);
        ASSERT_TRUE(d.Next());
        ASSERT_EQ(d.Page(), W::wpSourceSettings);
        d.Click("rbFbJupiter");
        ASSERT_TRUE(d.Next()) << wizard.LastMessage().toStdString();
        ASSERT_EQ(d.Page(), W::wpFinish);
        d.Type("leObjectName", "Server wells");
        ASSERT_TRUE(wizard.FinishClick()) << wizard.LastMessage().toStdString();
    }
    ASSERT_EQ(Sources().Count(), 1);
    auto *src = dynamic_cast<TekKvSourceFirebird *>(Sources().Items(0));
    ASSERT_NE(src, nullptr);
    EXPECT_EQ(src->SourceSubType(), TekKvSourceSubType::sstFirebirdJupiter);
    auto wells = Objects<TekKvWells>();
    ASSERT_EQ(wells.size(), 1u);
    EXPECT_EQ(WellsSummary(wells[0]), want);

    // Source and object pointers are fetched again after this call, because those taken earlier
    // belong to the project as it was before reopening.
    SaveAndReopen();
    wells = Objects<TekKvWells>();
    ASSERT_EQ(wells.size(), 1u);
    EXPECT_EQ(WellsSummary(wells[0]), want);
    // The password came back from its protected form.
    src = dynamic_cast<TekKvSourceFirebird *>(Sources().Items(0));
    ASSERT_NE(src, nullptr);
    EXPECT_EQ(src->Password(), fb.Password);
}

// The geophysics fixture's extent.
class AddDataServerModels : public wizardtest::ProjectFixture
{
protected:
    // The count query below takes its bounds from this override too, so the expected numbers refer
    // to the geophysics area and not the base fixture's.
    TqmExtent Extent() const override
    {
        return TqmExtent(odvfixture::MinX, odvfixture::MaxX, odvfixture::MinY, odvfixture::MaxY);
    }
};

TEST_F(AddDataServerModels, ModelsOfAFirebirdLayerTableEqualADirectCount)
{
    RegisterODVModelsKvObjectClasses();
    QString err;
    const QString fdb = kvtest::createFirebirdDatabase("wizardodv", &err);
    if (fdb.isEmpty())
        GTEST_SKIP() << "Firebird: " << err.toStdString();
    const kvtest::DbServer &fb = kvtest::firebirdServer();
    const TqmExtent e = Extent();
    QString want;
    {
        TekKvSourceFirebird loader;
        loader.SetHostName(fb.Host);
        loader.SetPort(fb.Port);
        loader.SetDatabase(fdb);
        loader.SetUserName(fb.User);
        loader.SetPassword(fb.Password);
        loader.SetOpen(true);
        ASSERT_TRUE(loader.GetOpen());
        {
            QSqlDatabase db = loader.SQLConnection()->Database();
            ASSERT_TRUE(odvfixture::Load(db, odvfixture::Engine::Firebird, &err)) << err.toStdString();
            std::optional<QSqlQuery> q(std::in_place, db);
            // Distinct FID values count the models and all rows count the layers: rows with FID 1,
            // 1 and 2 give "2|3". Fixed notation with two decimals keeps exponents out of the SQL,
            // and BETWEEN includes both bounds.
            ASSERT_TRUE(q->exec(QStringLiteral("SELECT COUNT(DISTINCT FID), COUNT(*) FROM LAYTAB WHERE X BETWEEN %1 "
                                               "AND %2 AND Y BETWEEN %3 AND %4")
                                    .arg(e.MinX(), 0, 'f', 2)
                                    .arg(e.MaxX(), 0, 'f', 2)
                                    .arg(e.MinY(), 0, 'f', 2)
                                    .arg(e.MaxY(), 0, 'f', 2)));
            ASSERT_TRUE(q->next());
            want = QStringLiteral("%1|%2").arg(q->value(0).toInt()).arg(q->value(1).toInt());
            q.reset();
        }
        loader.SetOpen(false);
    }
    ASSERT_FALSE(want.startsWith("0|"));
    kvtest::TAnswers answers;
    W wizard;
    Driver d(wizard);
    d.ToLocalSource(answers, fdb);
    d.Type("eFbHost", fb.Host);
    d.Child<QSpinBox>("sbFbPort")->setValue(fb.Port);
    d.Type("eFbUser", fb.User);
    d.Type("eFbPassword", fb.Password);
    ASSERT_TRUE(d.Next());
    d.Click("rbFbGenODV");
    ASSERT_TRUE(d.Next()) << wizard.LastMessage().toStdString();
    ASSERT_EQ(d.Page(), W::wpObjectODVGeneric);
    auto *frame = wizard.findChild<TfekKalvoraODVDatasetFrame *>();
    ASSERT_NE(frame, nullptr);
    // Must be queued before the table is chosen. A modal form blocks its caller until it closes,
    // so the code that fills it has to run from the form's own event loop; started afterwards, it
    // would never get its turn.
    QTimer::singleShot(0, [] {
        // The cast gives null both when no modal widget is active and when it is some other form,
        // and either case is recorded as a failure.
        auto *f = qobject_cast<TfekKalvoraODVDatasetLayerFieldsForm *>(QApplication::activeModalWidget());
        if (!f) {
            ADD_FAILURE() << "no field form";
            return;
        }
        // A missing column makes findText return -1, which clears the selection instead of picking
        // a wrong field.
        auto pick = [](QComboBox *c, const char *AName) { c->setCurrentIndex(c->findText(AName)); };
        // FID is the column whose distinct values were counted above, so one model per FID is what
        // the final comparison expects.
        pick(f->cboModelIndex, "FID");
        pick(f->cboXPosition, "X");
        pick(f->cboYPosition, "Y");
        pick(f->cboLayerTop, "TOPD");
        pick(f->cboLayerValue, "RHO");
        f->bOK->click();
    });
    const int table = frame->cboLayersTableName->findText("LAYTAB");
    // Index 0 is a valid hit; findText returns -1 when the table is not listed.
    ASSERT_GE(table, 0);
    frame->cboLayersTableName->setCurrentIndex(table);
    // Qt sends activated on a user's choice and not on setCurrentIndex, so the signal is emitted
    // by hand to start what follows a real selection.
    emit frame->cboLayersTableName->activated(table);
    ASSERT_TRUE(d.Next()) << answers.Texts.join('\n').toStdString();
    // One more page lies between the dataset page and the finish page, hence the second Next.
    ASSERT_TRUE(d.Next());
    ASSERT_EQ(d.Page(), W::wpFinish);
    d.Type("leObjectName", "Server models");
    ASSERT_TRUE(wizard.FinishClick()) << wizard.LastMessage().toStdString() << answers.Texts.join('\n').toStdString();
    // Here the wizard is still alive, so the new object is taken from it directly.
    auto *m = dynamic_cast<TekKvODVModels *>(wizard.CreatedObject());
    ASSERT_NE(m, nullptr);
    // Layers are summed over all models to match COUNT(*): two models with two and one layers give
    // 3, and the text "2|3". A row lost or put in twice would change the total even if the number
    // of models stayed right.
    int layers = 0;
    for (int i = 0; i < m->StackCount(); ++i)
        layers += m->Model(i)->CylinderLayerInfos()->Count();
    EXPECT_EQ(QStringLiteral("%1|%2").arg(m->StackCount()).arg(layers), want);
}

} // namespace
