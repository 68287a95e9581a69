// Our cloud data service with the borehole fixture and a grid in its
// PostgreSQL: wells and a grid added through the Add Data wizard's cloud
// pages (the cloud source dialog and its entry selection) equal the same data
// added from the local files; the service's refusals (SQL of the client's
// own, a path in a grid name, an expired session, a wrong password, a session
// in the address, editing) are clear and change nothing; TLS outside
// loopback; the credentials of a served dataset stay on the service.
#include "CloudServiceFixture.h"
#include "CloudWizardSupport.h"
#include "WizardSupport.h"
#include "kvDatasetGrid3D.h"
#include "kvDatasetTabular.h"
#include "kvDatasetTypeEditors.h"
#include "kvGrid3D.h"
#include "kvJupiterFixture.h"

#include "kvNbClient.h"
#include "kvNbDialogs.h"
#include "kvNbServerMethods.h"
#include "kvObjectArchive.h"
#include "kvObjectEditors.h"
#include "kvProjectContainer.h"
#include "kvSourceRemote.h"
#include "kvTestServers.h"
#include "kvWellFieldForms.h"
#include "kvWellDatasetDialog.h"
#include "kvXYZPoints.h"
#include "qmGrid.h"
#include "qmRegistry.h"

#include "TestUtils.h"

#include <QTimer>
#include <QApplication>
#include <QComboBox>
#include <QCheckBox>
#include <QPushButton>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QHeaderView>
#include <QLineEdit>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QThread>

#include <cmath>

namespace {

using W = TfKalvoraAddDataWizard;
using wizardtest::Driver;

class CloudWizard : public cloudtest::CloudWizardBase
{
protected:
    // "No|E|N|layers as top/bottom/code" of every well, by number.
    static QStringList WellRows(TekKvWells *AWells)
    {
        QStringList rows;
        for (int i = 0; i < AWells->StackCount(); ++i) {
            TekKvWell *w = AWells->Well(i);
            QStringList layers;
            const TekKvCylinderLayerInfos *infos = w->CylinderLayerInfos();
            for (int l = 0; l < infos->Count(); ++l) {
                const auto *info = infos->Items(l);
                const auto *well = dynamic_cast<const TekKvCylinderLayerWellInfo *>(info);
                layers
                    << QStringLiteral("%1/%2/%3").arg(info->Top).arg(info->Bottom).arg(well ? well->Code() : QString());
            }
            rows << QStringLiteral("%1|%2|%3|%4")
                        .arg(w->IDStr())
                        .arg(w->Easting(), 0, 'f', 2)
                        .arg(w->Northing(), 0, 'f', 2)
                        .arg(layers.join(QLatin1Char(',')));
        }
        rows.sort();
        return rows;
    }
    // "well|intake|elevation|time" of every water level.
    static QStringList WaterLevelRows(TekKvWells *AWells)
    {
        QStringList rows;
        for (int i = 0; i < AWells->StackCount(); ++i) {
            TekKvWell *w = AWells->Well(i);
            for (const TekKvWellWaterLevelInfo &l : w->WaterLevelInfos())
                rows << QStringLiteral("%1|%2|%3|%4")
                            .arg(w->IDStr())
                            .arg(l.IntakeNo)
                            .arg(double(l.Elevation), 0, 'f', 2)
                            .arg(l.DateTime, 0, 'f', 4);
        }
        rows.sort();
        return rows;
    }
    static QString GridText(const TGrid *AGrid)
    {
        if (!AGrid)
            return QStringLiteral("no grid");
        QString t = QStringLiteral("%1x%2 at %3,%4 step %5,%6:")
                        .arg(AGrid->NumNodesX())
                        .arg(AGrid->NumNodesY())
                        .arg(AGrid->MinX(), 0, 'f', 3)
                        .arg(AGrid->MinY(), 0, 'f', 3)
                        .arg(AGrid->NodeSpacingX(), 0, 'f', 3)
                        .arg(AGrid->NodeSpacingY(), 0, 'f', 3);
        for (int j = 0; j < AGrid->NumNodesY(); ++j)
            for (int i = 0; i < AGrid->NumNodesX(); ++i)
                t += AGrid->NodeIsBlank(i, j) ? QStringLiteral(" *")
                                              : QStringLiteral(" %1").arg(AGrid->GetValue(i, j), 0, 'g', 9);
        return t;
    }
};

TEST_F(CloudWizard, WellsThroughTheCloudPagesEqualTheLocalFile)
{
    {
        W wizard;
        ToCloudEntry(wizard, QStringLiteral("Jupiter test"));
        Driver d(wizard);
        ASSERT_EQ(d.Page(), W::wpObjectNimbora);
        // The Jupiter group is offered for a Jupiter database; nothing chosen is refused.
        EXPECT_TRUE(d.Child<QWidget>("rgNbJupiter")->isEnabled());
        EXPECT_FALSE(d.Child<QWidget>("rgNbGerda")->isEnabled());
        // Tables of one's own choice: XYZ points and wells are offered; 1D
        // models where the program has their classes, else the choice says
        // what it needs.
        for (const char *generic : {"rgNbGeneric0", "rgNbGeneric1"}) {
            EXPECT_TRUE(d.Child<QWidget>(generic)->isEnabled()) << generic;
            EXPECT_TRUE(d.Child<QWidget>(generic)->toolTip().isEmpty()) << generic;
        }
        const QString models = W::ObjectKindUnavailableReason(TekObjectType::otODV);
        EXPECT_EQ(d.Child<QWidget>("rgNbGeneric2")->isEnabled(), models.isEmpty());
        EXPECT_EQ(d.Child<QWidget>("rgNbGeneric2")->toolTip(), models);
        EXPECT_FALSE(d.Next());
        EXPECT_EQ(wizard.LastMessage(), QStringLiteral("Please select a nimbora object"));
        d.Click("rgNbJupiter0");
        ASSERT_TRUE(d.Next()) << wizard.LastMessage().toStdString();
        ASSERT_TRUE(d.FinishAs(QStringLiteral("Cloud wells"), answers));
        // Every read of the wells (layers, screens, rock symbols) had its statement.
        EXPECT_TRUE(answers.Texts.filter(QStringLiteral("Error")).isEmpty()) << answers.Texts.join('\n').toStdString();
    }
    {
        W wizard;
        Driver d(wizard);
        d.ToLocalSource(answers, cloudtest::service().WellsFile);
        d.Click("rbAccessDatabase");
        ASSERT_TRUE(d.Next()) << wizard.LastMessage().toStdString();
        d.Click("rbAccessJupiter");
        ASSERT_TRUE(d.Next()) << wizard.LastMessage().toStdString();
        ASSERT_TRUE(d.FinishAs(QStringLiteral("Local wells"), answers));
    }
    auto wells = Objects<TekKvWells>();
    ASSERT_EQ(wells.size(), 2u);
    auto *cloudSource = dynamic_cast<TekKvSourceNimbora *>(
        Sources().GetSource_Name(Datasets().GetDataset(wells[0]->GetDatasetName())
                                     ? Datasets().GetDataset(wells[0]->GetDatasetName())->SourceName()
                                     : QString()));
    TekKvWells *cloud = cloudSource ? wells[0] : wells[1];
    TekKvWells *local = cloudSource ? wells[1] : wells[0];
    const QStringList cloudRows = WellRows(cloud), localRows = WellRows(local);
    ASSERT_GT(localRows.size(), 100);
    EXPECT_EQ(cloudRows, localRows);
    // The same water levels, with their times.
    const QStringList localLevels = WaterLevelRows(local);
    ASSERT_FALSE(localLevels.isEmpty());
    EXPECT_FALSE(localLevels.first().endsWith(QLatin1String("|0.0000"))) << localLevels.first().toStdString();
    EXPECT_EQ(WaterLevelRows(cloud), localLevels);
    // The source is a cloud Jupiter source of the service; its password is not in the project.
    auto *src = dynamic_cast<TekKvSourceNimbora *>(
        Sources().GetSource_Name(Datasets().GetDataset(cloud->GetDatasetName())->SourceName()));
    ASSERT_NE(src, nullptr);
    EXPECT_EQ(src->SourceType(), TekKvSourceType::stNbFirebird);
    EXPECT_EQ(src->SourceSubType(), TekKvSourceSubType::sstNbFirebirdJupiter);
    EXPECT_EQ(src->Port(), cloudtest::service().Port);
    // The rock symbols of the legend are the database's.
    auto *cloudSet = dynamic_cast<TekKvDatasetWells *>(Datasets().GetDataset(cloud->GetDatasetName()));
    auto *localSet = dynamic_cast<TekKvDatasetWells *>(Datasets().GetDataset(local->GetDatasetName()));
    ASSERT_TRUE(cloudSet && localSet);
    QStringList a = cloudSet->LithologySource, b = localSet->LithologySource;
    a.sort();
    b.sort();
    EXPECT_FALSE(a.isEmpty());
    EXPECT_EQ(a, b);
}

// A database slower to answer than the client's idle time: the wells arrive
// whole through the cloud pages, the session is open after the read, and the
// wells are those of the local file.
TEST_F(CloudWizard, WellsOfADatabaseSlowerThanTheIdleTimeArriveWhole)
{
    QElapsedTimer took;
    took.start();
    {
        W wizard;
        ToCloudEntry(wizard, QStringLiteral("Jupiter slow"));
        Driver d(wizard);
        ASSERT_EQ(d.Page(), W::wpObjectNimbora);
        d.Click("rgNbJupiter0");
        ASSERT_TRUE(d.Next()) << wizard.LastMessage().toStdString();
        ASSERT_TRUE(d.FinishAs(QStringLiteral("Slow wells"), answers));
        EXPECT_TRUE(answers.Texts.filter(QStringLiteral("Not logged in")).isEmpty())
            << answers.Texts.join('\n').toStdString();
        EXPECT_TRUE(answers.Texts.filter(QStringLiteral("Error")).isEmpty()) << answers.Texts.join('\n').toStdString();
        // The idle timer did not end the session during the read.
        const auto cloudWells = Objects<TekKvWells>();
        ASSERT_EQ(cloudWells.size(), 1u);
        const auto *source = dynamic_cast<TekKvSourceNimbora *>(
            Sources().GetSource_Name(Datasets().GetDataset(cloudWells[0]->GetDatasetName())->SourceName()));
        ASSERT_TRUE(source && source->NimboraClient());
        EXPECT_TRUE(source->NimboraClient()->LoggedIn());
    }
    // The slow read did happen (the wells are not from somewhere faster).
    EXPECT_GE(took.elapsed(), cloudtest::SlowReadSeconds * 1000);
    {
        W wizard;
        Driver d(wizard);
        d.ToLocalSource(answers, cloudtest::service().WellsFile);
        d.Click("rbAccessDatabase");
        ASSERT_TRUE(d.Next()) << wizard.LastMessage().toStdString();
        d.Click("rbAccessJupiter");
        ASSERT_TRUE(d.Next()) << wizard.LastMessage().toStdString();
        ASSERT_TRUE(d.FinishAs(QStringLiteral("Local wells"), answers));
    }
    auto wells = Objects<TekKvWells>();
    ASSERT_EQ(wells.size(), 2u);
    const bool firstIsCloud = dynamic_cast<TekKvSourceNimbora *>(Sources().GetSource_Name(
                                  Datasets().GetDataset(wells[0]->GetDatasetName())->SourceName()))
                              != nullptr;
    const QStringList cloudRows = WellRows(firstIsCloud ? wells[0] : wells[1]);
    const QStringList localRows = WellRows(firstIsCloud ? wells[1] : wells[0]);
    ASSERT_GT(localRows.size(), 100);
    EXPECT_EQ(cloudRows, localRows);
}

// The BOREHOLE table as XYZ points through the cloud pages (the tables and
// columns from the service) gives the points the local file gives.
TEST_F(CloudWizard, XYZPointsOfATableThroughTheCloudPagesEqualTheLocalFile)
{
    auto choose = [](Driver &d) {
        d.Choose("cbTables", "BOREHOLE");
        d.Click("bAddTable");
        EXPECT_EQ(d.Child<QLineEdit>("eFrom")->text(), "BOREHOLE");
        d.Choose("cbX", "XUTM");
        d.Choose("cbY", "YUTM");
        d.Choose("cbZ", "ELEVATION");
        d.Choose("cbID", "BOREHOLENO");
    };
    {
        W wizard;
        ToCloudEntry(wizard, QStringLiteral("Jupiter test"));
        Driver d(wizard);
        ASSERT_EQ(d.Page(), W::wpObjectNimbora);
        d.Click("rgNbGeneric0");
        ASSERT_TRUE(d.Next()) << wizard.LastMessage().toStdString();
        ASSERT_EQ(d.Page(), W::wpObjectXYZ);
        auto *tables = d.Child<QComboBox>("cbTables");
        ASSERT_NE(tables, nullptr);
        EXPECT_GE(tables->findText("LITHSAMP"), 0);
        choose(d);
        EXPECT_GE(d.Child<QComboBox>("cbZ")->findText("ELEVATION"), 0);
        ASSERT_TRUE(d.Next()) << wizard.LastMessage().toStdString();
        ASSERT_TRUE(d.FinishAs(QStringLiteral("Cloud points"), answers));
        EXPECT_TRUE(answers.Texts.filter(QStringLiteral("rror")).isEmpty()) << answers.Texts.join('\n').toStdString();
    }
    {
        W wizard;
        Driver d(wizard);
        d.ToLocalSource(answers, cloudtest::service().WellsFile);
        d.Click("rbAccessDatabase");
        ASSERT_TRUE(d.Next()) << wizard.LastMessage().toStdString();
        d.Click("rbAccessGenXYZ");
        ASSERT_TRUE(d.Next()) << wizard.LastMessage().toStdString();
        ASSERT_EQ(d.Page(), W::wpObjectXYZ);
        choose(d);
        ASSERT_TRUE(d.Next()) << wizard.LastMessage().toStdString();
        ASSERT_TRUE(d.FinishAs(QStringLiteral("Local points"), answers));
    }
    auto points = Objects<TekKvXYZPoints>();
    ASSERT_EQ(points.size(), 2u);
    auto rows = [](TekKvXYZPoints *APoints) {
        QStringList l;
        for (int i = 0; i < APoints->PointCount(); ++i) {
            const TekXYZPoint &p = APoints->Point(i);
            l << QStringLiteral("%1 %2 %3 %4")
                     .arg(p.IDStr)
                     .arg(p.Easting, 0, 'f', 2)
                     .arg(p.Northing, 0, 'f', 2)
                     .arg(p.OrigElevation, 0, 'f', 2);
        }
        l.sort();
        return l;
    };
    const QStringList a = rows(points[0]), b = rows(points[1]);
    EXPECT_GT(a.size(), 100);
    EXPECT_EQ(a, b);
    // One of them reads through a cloud source of the plain form.
    int cloud = 0;
    for (TekKvXYZPoints *p : points)
        if (auto *src = dynamic_cast<TekKvSourceNimbora *>(
                Sources().GetSource_Name(Datasets().GetDataset(p->DatasetName())->SourceName()))) {
            ++cloud;
            EXPECT_EQ(src->SourceSubType(), TekKvSourceSubType::sstNbFirebird);
            // A condition of one's own is not sent: the read says why.
            auto *tab = dynamic_cast<TekKvDatasetTabular *>(Datasets().GetDataset(p->DatasetName()));
            ASSERT_NE(tab, nullptr);
            tab->SQLWhere = QStringLiteral("\"ELEVATION > 20\"");
            answers.Texts.clear();
            EXPECT_FALSE(tab->GetRows(false));
            EXPECT_TRUE(answers.Texts.join('\n').contains(QLatin1String("a condition of your own cannot go to the "
                                                                        "cloud data service")))
                << answers.Texts.join('\n').toStdString();
        }
    EXPECT_EQ(cloud, 1);
}

// The "Tabular Dataset" dialog of a dataset on a cloud source: its table list
// holds the tables the service serves (less those FROM names), "Add" is on,
// and the field lists are the fields of the chosen tables, the stored names
// selected.
TEST_F(CloudWizard, TabularDatasetDialogOfACloudSourceListsTheServedTablesAndFields)
{
    {
        W wizard;
        ToCloudEntry(wizard, QStringLiteral("Jupiter test"));
        Driver d(wizard);
        ASSERT_EQ(d.Page(), W::wpObjectNimbora);
        d.Click("rgNbGeneric0");
        ASSERT_TRUE(d.Next()) << wizard.LastMessage().toStdString();
        ASSERT_EQ(d.Page(), W::wpObjectXYZ);
        d.Choose("cbTables", "BOREHOLE");
        d.Click("bAddTable");
        d.Choose("cbX", "XUTM");
        d.Choose("cbY", "YUTM");
        d.Choose("cbZ", "ELEVATION");
        d.Choose("cbID", "BOREHOLENO");
        ASSERT_TRUE(d.Next()) << wizard.LastMessage().toStdString();
        ASSERT_TRUE(d.FinishAs(QStringLiteral("Cloud points"), answers));
    }
    auto points = Objects<TekKvXYZPoints>();
    ASSERT_EQ(points.size(), 1u);
    auto *tab = dynamic_cast<TekKvDatasetTabular *>(Datasets().GetDataset(points[0]->DatasetName()));
    ASSERT_NE(tab, nullptr);
    ASSERT_NE(dynamic_cast<TekKvSourceNimbora *>(tab->GetSource()), nullptr);
    QStringList tables, xs, ids;
    QString x, z, id, from;
    bool addEnabled = false, xEditable = true;
    cloudtest::CloudOnDialog<TfKalvoraDatasetTabularEditor>([&](TfKalvoraDatasetTabularEditor *dlg) {
        for (int i = 0; i < dlg->cboTableNames->count(); ++i)
            tables << dlg->cboTableNames->itemText(i);
        addEnabled = dlg->bAppendTableName->isEnabled();
        xEditable = dlg->cbX->isEditable();
        for (int i = 0; i < dlg->cbX->count(); ++i)
            xs << dlg->cbX->itemText(i);
        for (int i = 0; i < dlg->cbID->count(); ++i)
            ids << dlg->cbID->itemText(i);
        x = dlg->cbX->currentText();
        z = dlg->cbZ->currentText();
        id = dlg->cbID->currentText();
        from = dlg->edFrom->text();
        dlg->reject();
    });
    EXPECT_FALSE(tab->ShowConfigEditor());
    EXPECT_TRUE(tables.contains(QStringLiteral("LITHSAMP"))) << tables.join('|').toStdString();
    EXPECT_FALSE(tables.contains(QStringLiteral("BOREHOLE"), Qt::CaseInsensitive));
    EXPECT_TRUE(addEnabled);
    EXPECT_FALSE(xEditable);
    EXPECT_TRUE(xs.contains(QStringLiteral("XUTM")) && xs.contains(QStringLiteral("BOREHOLENO")))
        << xs.join('|').toStdString();
    EXPECT_EQ(ids.value(0), QString()); // no ID is a choice
    EXPECT_EQ(x, QStringLiteral("XUTM"));
    EXPECT_EQ(z, QStringLiteral("ELEVATION"));
    EXPECT_EQ(id, QStringLiteral("BOREHOLENO"));
    EXPECT_EQ(from, QStringLiteral("BOREHOLE"));
}

// A layer table of one's own choice (WELLLAYERS: key, position, elevation,
// top, bottom, rock symbol) as wells through the cloud pages (its tables and
// columns from the service) gives the wells the local file gives.
TEST_F(CloudWizard, GenericWellsOfATableThroughTheCloudPagesEqualTheLocalFile)
{
    // The table and its columns through the wells page and its field form.
    auto choose = [](W &AWizard, kvtest::TAnswers &AAnswers) {
        auto *frame = AWizard.findChild<TfekKalvoraWellDatasetFrame *>();
        ASSERT_NE(frame, nullptr);
        // The form opens after the service has given the table's columns
        // (a network wait), so the answer waits for it.
        bool assigned = false;
        QTimer poll;
        int tries = 0;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto *form = qobject_cast<TfrmKalvoraWellDatasetLayerFieldsForm *>(QApplication::activeModalWidget());
            if (!form) {
                if (++tries > 3000)
                    poll.stop();
                return;
            }
            poll.stop();
            const std::pair<QComboBox *, const char *> picks[] = {
                {form->cboWellKey, "WELL"}, {form->cboXPosition, "EAST"}, {form->cboYPosition, "NORTH"},
                {form->cboElevation, "Z"},  {form->cboLayerTop, "TOP"},   {form->cboRockSymbol, "ROCKSYMBOL"}};
            for (const auto &pick : picks) {
                EXPECT_GE(pick.first->findText(pick.second), 0) << pick.second;
                pick.first->setCurrentIndex(pick.first->findText(pick.second));
            }
            form->chUseLayerBottom->setChecked(true);
            form->cboLayerBottom->setCurrentIndex(form->cboLayerBottom->findText("BOTTOM"));
            form->bOK->click();
            assigned = true;
        });
        poll.start(5);
        const int table = frame->cboTableName[0]->findText("WELLLAYERS");
        ASSERT_GE(table, 0) << AAnswers.Texts.join('\n').toStdString();
        frame->cboTableName[0]->setCurrentIndex(table);
        emit frame->cboTableName[0]->activated(table);
        ASSERT_TRUE(assigned);
    };
    {
        W wizard;
        ToCloudEntry(wizard, QStringLiteral("Jupiter test"));
        Driver d(wizard);
        ASSERT_EQ(d.Page(), W::wpObjectNimbora);
        d.Click("rgNbGeneric1");
        ASSERT_TRUE(d.Next()) << wizard.LastMessage().toStdString();
        ASSERT_EQ(d.Page(), W::wpObjectWell);
        choose(wizard, answers);
        ASSERT_TRUE(d.Next()) << answers.Texts.join('\n').toStdString();
        ASSERT_TRUE(d.FinishAs(QStringLiteral("Cloud layer wells"), answers));
        EXPECT_TRUE(answers.Texts.filter(QStringLiteral("rror")).isEmpty()) << answers.Texts.join('\n').toStdString();
    }
    {
        W wizard;
        Driver d(wizard);
        d.ToLocalSource(answers, cloudtest::service().WellsFile);
        d.Click("rbAccessDatabase");
        ASSERT_TRUE(d.Next()) << wizard.LastMessage().toStdString();
        d.Click("rbAccessGenWells");
        ASSERT_TRUE(d.Next()) << wizard.LastMessage().toStdString();
        ASSERT_EQ(d.Page(), W::wpObjectWell);
        choose(wizard, answers);
        ASSERT_TRUE(d.Next()) << answers.Texts.join('\n').toStdString();
        ASSERT_TRUE(d.FinishAs(QStringLiteral("Local layer wells"), answers));
    }
    auto wells = Objects<TekKvWells>();
    ASSERT_EQ(wells.size(), 2u);
    TekKvDatasetWells *sets[2] = {};
    int cloud = -1;
    for (int i = 0; i < 2; ++i) {
        sets[i] = dynamic_cast<TekKvDatasetWells *>(Datasets().GetDataset(wells[i]->GetDatasetName()));
        ASSERT_NE(sets[i], nullptr);
        // The layers' source (the dataset's own in other modes).
        const QString layers = sets[i]->SourceInfoLayers()->SourceName;
        if (auto *src = dynamic_cast<TekKvSourceNimbora *>(
                Sources().GetSource_Name(layers.isEmpty() ? sets[i]->SourceName() : layers))) {
            EXPECT_EQ(cloud, -1);
            cloud = i;
            // The served database read as a plain one.
            EXPECT_EQ(src->SourceSubType(), TekKvSourceSubType::sstNbFirebird);
        }
    }
    ASSERT_GE(cloud, 0);
    const int local = 1 - cloud;
    EXPECT_EQ(sets[cloud]->SourceMode(), TekKvSourceModeWells::smwGeneric);
    const QStringList cloudRows = WellRows(wells[cloud]), localRows = WellRows(wells[local]);
    ASSERT_GT(localRows.size(), 100);
    EXPECT_EQ(cloudRows, localRows);
    // The legend's rock symbols and the extent are those of the table.
    QStringList a = sets[cloud]->LithologySource, b = sets[local]->LithologySource;
    a.sort();
    b.sort();
    EXPECT_FALSE(a.isEmpty());
    EXPECT_EQ(a, b);
    EXPECT_DOUBLE_EQ(sets[cloud]->ExtentSource().MinX(), sets[local]->ExtentSource().MinX());
    EXPECT_DOUBLE_EQ(sets[cloud]->ExtentSource().MaxY(), sets[local]->ExtentSource().MaxY());
}

TEST_F(CloudWizard, GridThroughTheCloudPagesEqualsTheLocalFile)
{
    {
        W wizard;
        ToCloudEntry(wizard, QStringLiteral("Terrain"));
        Driver d(wizard);
        // A grid needs no object page.
        ASSERT_EQ(d.Page(), W::wpFinish) << d.Title().toStdString();
        ASSERT_TRUE(d.FinishAs(QStringLiteral("Cloud terrain"), answers));
    }
    {
        W wizard;
        Driver d(wizard);
        d.ToLocalSource(answers, cloudtest::service().GridFile);
        ASSERT_TRUE(d.Next()) << wizard.LastMessage().toStdString();
        ASSERT_TRUE(d.FinishAs(QStringLiteral("Local terrain"), answers));
    }
    auto surfaces = Objects<TekKvSurface>();
    ASSERT_EQ(surfaces.size(), 2u);
    TekKvSurface *cloud = surfaces[0]->DisplayName() == QLatin1String("Cloud terrain") ? surfaces[0] : surfaces[1];
    TekKvSurface *local = cloud == surfaces[0] ? surfaces[1] : surfaces[0];
    // The local file is read whole; the service sends the nodes of the scene
    // extent: those nodes equal the file's at the same places.
    const TGrid *c = cloud->Grid(), *l = local->Grid();
    ASSERT_TRUE(c && l);
    EXPECT_EQ(GridText(l).left(31), QStringLiteral("41x31 at 502000.000,6095000.000"));
    EXPECT_EQ(GridText(c).left(31), QStringLiteral("37x21 at 502000.000,6100000.000"));
    ASSERT_DOUBLE_EQ(c->NodeSpacingX(), l->NodeSpacingX());
    ASSERT_DOUBLE_EQ(c->NodeSpacingY(), l->NodeSpacingY());
    int blanks = 0;
    for (int j = 0; j < c->NumNodesY(); ++j)
        for (int i = 0; i < c->NumNodesX(); ++i) {
            const int li = int(std::lround((c->MinX() + i * c->NodeSpacingX() - l->MinX()) / l->NodeSpacingX()));
            const int lj = int(std::lround((c->MinY() + j * c->NodeSpacingY() - l->MinY()) / l->NodeSpacingY()));
            ASSERT_EQ(c->NodeIsBlank(i, j), l->NodeIsBlank(li, lj)) << i << "," << j;
            blanks += c->NodeIsBlank(i, j);
            if (!c->NodeIsBlank(i, j))
                ASSERT_DOUBLE_EQ(c->GetValue(i, j), l->GetValue(li, lj)) << i << "," << j;
        }
    EXPECT_EQ(blanks, 1);
    // The download went away once read.
    const QDir temp(QDir::temp().filePath(QStringLiteral("Kalvora3D-cloud")));
    EXPECT_TRUE(temp.entryList(QDir::Files).filter(QStringLiteral("Terrain")).isEmpty());
}

// A 3D grid served by the cloud service comes through the cloud pages as the
// columns of the file inside the scene extent (no buffer), every layer, with
// the values and the blank node of the file at the same places; the download
// goes once read. A damaged 3D grid file is refused by the service.
TEST_F(CloudWizard, A3DGridThroughTheCloudPagesIsTheFileCutToTheSceneExtent)
{
    RegisterGrid3DKvObjectClasses();
    // 31 x 31 x 3 nodes 1000 apart around the scene extent (500000..520000,
    // 6100000..6120000); value i + 100 j + 10000 k; one node blank.
    TGrid file(TGridValueType::gvtSingle);
    file.InitGrid(495000, 6095000, -90, 525000, 6125000, -10, 31, 31, 3, TGridValueType::gvtSingle);
    for (int k = 0; k < 3; ++k)
        for (int j = 0; j < 31; ++j)
            for (int i = 0; i < 31; ++i)
                file.SetValue(i, j, k, i + 100 * j + 10000 * k);
    file.SetValueBlank(7, 9, 1);
    const QString grd3 = work.filePath(QStringLiteral("layers.grd3"));
    ASSERT_TRUE(file.SaveGRD3Binary(grd3, false));
    const QJsonObject entry{{"DataType", "Grid3D"},
                            {"DataName", "Layers"},
                            {"DataVersion", 1},
                            {"Description", "Resistivity layers"},
                            {"EPSG", 25832}};
    QString error;
    ASSERT_EQ(cloudtest::runAdminOnEntry(QStringLiteral("add-grid"), entry, {grd3}, &error), 0) << error.toStdString();
    {
        W wizard;
        ToCloudEntry(wizard, QStringLiteral("Layers"));
        Driver d(wizard);
        ASSERT_EQ(d.Page(), W::wpFinish) << d.Title().toStdString();
        ASSERT_TRUE(d.FinishAs(QStringLiteral("Cloud layers"), answers));
    }
    const auto grids = Objects<TekKvGrid3D>();
    ASSERT_EQ(grids.size(), 1u) << answers.Texts.join('\n').toStdString();
    const TGrid *g = grids[0]->Grid();
    ASSERT_NE(g, nullptr) << answers.Texts.join('\n').toStdString();
    EXPECT_EQ(g->NumNodesX(), 21);
    EXPECT_EQ(g->NumNodesY(), 21);
    ASSERT_EQ(g->NumNodesZ(), 3);
    EXPECT_DOUBLE_EQ(g->MinX(), 500000);
    EXPECT_DOUBLE_EQ(g->MinY(), 6100000);
    EXPECT_DOUBLE_EQ(g->MinZ(), -90);
    int blanks = 0;
    for (int k = 0; k < 3; ++k)
        for (int j = 0; j < g->NumNodesY(); ++j)
            for (int i = 0; i < g->NumNodesX(); ++i) {
                ASSERT_EQ(g->NodeIsBlank(i, j, k), file.NodeIsBlank(i + 5, j + 5, k)) << i << "," << j << "," << k;
                blanks += g->NodeIsBlank(i, j, k);
                if (!g->NodeIsBlank(i, j, k))
                    ASSERT_DOUBLE_EQ(g->GetValue(i, j, k), file.GetValue(i + 5, j + 5, k)) << i << "," << j << "," << k;
            }
    EXPECT_EQ(blanks, 1);
    auto *ds = dynamic_cast<TekKvDatasetGrid3D *>(Datasets().GetDataset(grids[0]->GridDatasetName()));
    ASSERT_NE(ds, nullptr);
    EXPECT_EQ(ds->NodesZ(), 3);
    EXPECT_DOUBLE_EQ(ds->ExtentSource().MaxX(), 525000) << "the source extent is the served grid's";
    const QDir temp(QDir::temp().filePath(QStringLiteral("Kalvora3D-cloud")));
    EXPECT_TRUE(temp.entryList(QDir::Files).filter(QStringLiteral(".grd3")).isEmpty()) << "the download goes";

    // A file that ends before its nodes do is no grid to serve.
    QFile cut(grd3);
    ASSERT_TRUE(cut.resize(cut.size() - 8));
    const QJsonObject damaged{{"DataType", "Grid3D"}, {"DataName", "Damaged layers"}, {"DataVersion", 1}};
    EXPECT_NE(cloudtest::runAdminOnEntry(QStringLiteral("add-grid"), damaged, {grd3}, &error), 0);
    EXPECT_TRUE(error.contains(QStringLiteral("The GRD3 grid ends early"))) << error.toStdString();
}

// A cloud grid with a node limit under a scene huge against the grid's
// spacing (0..2.3e77, nodes 500 apart): fitting the extent to the limit ends
// with the message that the limit was reached, and the grid's reading ends,
// instead of shrinking the extent for ever.
class CloudWizardHugeScene : public CloudWizard
{
protected:
    TqmExtent Extent() const override { return TqmExtent(0, 2.3e77, 0, 2.3e77); }
};

TEST_F(CloudWizardHugeScene, AGridWithANodeLimitEndsWithTheLimitsMessage)
{
    const QJsonObject entry{{"DataType", "Grid2D"}, {"DataName", "Limited terrain"},
                            {"DataVersion", 1},     {"Description", "Terrain with a node limit"},
                            {"EPSG", 25832},        {"MaxLimit", 10000}};
    QString error;
    ASSERT_EQ(cloudtest::runAdminOnEntry(QStringLiteral("add-grid"), entry, {cloudtest::service().GridFile}, &error), 0)
        << error.toStdString();
    W wizard;
    ToCloudEntry(wizard, QStringLiteral("Limited terrain"));
    Driver d(wizard);
    ASSERT_EQ(d.Page(), W::wpFinish) << d.Title().toStdString();
    // Finishing reads the grid: the fit ends, and says so once.
    const ::testing::AssertionResult finished = d.FinishAs(QStringLiteral("Limited terrain"), answers);
    EXPECT_EQ(answers.Texts.filter(QStringLiteral("The max limit for loading the grid has been reached")).size(), 1)
        << answers.Texts.join('\n').toStdString() << (finished ? "" : finished.message());
}

// A project whose cloud source keeps a user the service does not accept with
// the password it has (none once the project is opened again: passwords are
// never saved): reading the grid again asks once through the login dialog;
// the right password brings the grid and stays with the source, Cancel leaves
// the source closed with the refusal as its reason. The passwords are in
// neither the project file nor the log.
TEST_F(CloudWizard, ARefusedLoginAsksForThePasswordOnce)
{
    {
        W wizard;
        ToCloudEntry(wizard, QStringLiteral("Terrain"));
        Driver d(wizard);
        ASSERT_EQ(d.Page(), W::wpFinish) << d.Title().toStdString();
        ASSERT_TRUE(d.FinishAs(QStringLiteral("Cloud terrain"), answers));
    }
    const QString wrong = QStringLiteral("Wrong-pw-7q"), right = QStringLiteral("s3cret-Pw");
    auto source = [] {
        for (int i = 0; i < Sources().Count(); ++i)
            if (auto *s = dynamic_cast<TekKvSourceNimbora *>(Sources().Items(i)))
                return s;
        return static_cast<TekKvSourceNimbora *>(nullptr);
    };
    // Everything of the project file, the archives inside unpacked.
    auto projectText = [](const QString &AFile) {
        QTemporaryDir unpacked;
        ReadProjectContainerUnpacking(AFile, unpacked.path(), DefaultArchivePassword().toLatin1());
        const QString kvpro = QDir(unpacked.path()).filePath(QStringLiteral("Project.kvpro"));
        if (QFileInfo::exists(kvpro))
            UnzipArchive(kvpro, unpacked.path());
        QByteArray all = kvtest::readFile(AFile);
        QDirIterator it(unpacked.path(), QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext())
            all += kvtest::readFile(it.next());
        return all;
    };
    // The program's log file, as a user switches it on.
    const QString logFile = work.filePath(QStringLiteral("Kalvora3D.log"));
    ProgramRegistry()->SetValue(TekKalvoraGlobal::GeneralSettingsKey(), QStringLiteral("LogFileName"), logFile);
    ProgramRegistry()->SetValue(TekKalvoraGlobal::GeneralSettingsKey(), QStringLiteral("LogFileEnabled"), true);
    global->StartLogging();
    ASSERT_NE(source(), nullptr);
    // The user of the team with a password of another day.
    source()->SetUserName(QStringLiteral("alice"));
    source()->SetPassword(wrong);
    source()->SetOpen(false);
    struct TCase
    {
        const char *What;
        bool Ok;
    };
    // The first case's password is in memory when the second saves the project.
    for (const TCase &c : {TCase{"the right password", true}, TCase{"Cancel", false}}) {
        SCOPED_TRACE(c.What);
        SaveAndReopen();
        const QByteArray project = projectText(work.filePath(QStringLiteral("project.kvmod")));
        EXPECT_TRUE(project.contains("alice")) << "the source is in the project";
        EXPECT_FALSE(project.contains(wrong.toUtf8()));
        EXPECT_FALSE(project.contains(right.toUtf8()));
        ASSERT_NE(source(), nullptr);
        EXPECT_EQ(source()->UserName(), QStringLiteral("alice"));
        EXPECT_TRUE(source()->Password().isEmpty());
        auto surfaces = Objects<TekKvSurface>();
        ASSERT_EQ(surfaces.size(), 1u);
        bool asked = false;
        cloudtest::CloudOnDialog<TfNbClientLogin>([&](TfNbClientLogin *ADlg) {
            asked = true;
            EXPECT_EQ(ADlg->windowTitle(), QStringLiteral("Nimbora Source Login"));
            EXPECT_EQ(ADlg->eHostName->text(), cloudtest::service().Host);
            EXPECT_TRUE(ADlg->eHostName->isReadOnly());
            EXPECT_EQ(ADlg->eUserName->text(), QStringLiteral("alice"));
            EXPECT_TRUE(ADlg->ePassword->text().isEmpty());
            if (c.Ok) {
                ADlg->ePassword->setText(right);
                ADlg->bOK->click();
            } else {
                ADlg->bCancel->click();
            }
        });
        surfaces[0]->RefreshData();
        EXPECT_TRUE(asked);
        const TGrid *g = surfaces[0]->Grid();
        if (c.Ok) {
            EXPECT_TRUE(source()->Open()) << source()->LastError().toStdString();
            EXPECT_EQ(GridText(g).left(31), QStringLiteral("37x21 at 502000.000,6100000.000"));
            EXPECT_EQ(source()->UserName(), QStringLiteral("alice"));
            EXPECT_EQ(source()->Password(), right);
        } else {
            EXPECT_FALSE(source()->Open());
            EXPECT_TRUE(source()->LastError().contains(QLatin1String("Wrong user name or password")))
                << source()->LastError().toStdString();
            EXPECT_TRUE(source()->LastError().contains(QLatin1String("cancelled")));
            EXPECT_TRUE(!g || g->Empty()) << GridText(g).left(40).toStdString();
        }
        const QByteArray logged = kvtest::readFile(logFile);
        EXPECT_TRUE(logged.contains("Wrong user name or password"));
        EXPECT_FALSE(logged.contains(wrong.toUtf8()));
        EXPECT_FALSE(logged.contains(right.toUtf8()));
    }
}

// ---------------------------------------------------------------- refusals

class CloudService : public ::testing::Test
{
protected:
    void SetUp() override { KV_REQUIRE_CLOUD_SERVICE(); }
    static std::unique_ptr<TekNbClient> LoggedIn(int APort = 0)
    {
        auto c = std::make_unique<TekNbClient>(5000);
        c->MachineID = QStringLiteral("test-machine");
        QString user = QStringLiteral("KvPublic"), password;
        c->Login(cloudtest::service().Host, APort ? APort : cloudtest::service().Port, user, password);
        return c;
    }
    // Rows of the service's log, and everything it wrote to stderr.
    static QString ServiceTraces()
    {
        const kvtest::DbServer &pg = kvtest::postgresServer();
        QString all;
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), QStringLiteral("cloudtest_log"));
            db.setHostName(pg.Host);
            db.setPort(pg.Port);
            db.setUserName(pg.User);
            db.setDatabaseName(cloudtest::service().Catalogue);
            if (db.open()) {
                QSqlQuery q(db);
                q.exec(QStringLiteral("SELECT clientid, username, text FROM nb_log"));
                while (q.next())
                    all += q.value(0).toString() + ' ' + q.value(1).toString() + ' ' + q.value(2).toString() + '\n';
                q.exec(QStringLiteral("SELECT encode(hash, 'escape') FROM nb_users"));
                while (q.next())
                    all += q.value(0).toString() + '\n';
            }
        }
        QSqlDatabase::removeDatabase(QStringLiteral("cloudtest_log"));
        QFile f(cloudtest::service().StderrFile);
        if (f.open(QIODevice::ReadOnly))
            all += QString::fromUtf8(f.readAll());
        return all;
    }
    static int BoreholeRows()
    {
        const kvtest::DbServer &pg = kvtest::postgresServer();
        int n = -1;
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), QStringLiteral("cloudtest_count"));
            db.setHostName(pg.Host);
            db.setPort(pg.Port);
            db.setUserName(pg.User);
            db.setDatabaseName(cloudtest::service().Catalogue);
            if (db.open()) {
                QSqlQuery q(db);
                if (q.exec(QStringLiteral("SELECT COUNT(*) FROM nb_toc")) && q.next())
                    n = q.value(0).toInt();
            }
        }
        QSqlDatabase::removeDatabase(QStringLiteral("cloudtest_count"));
        return n;
    }
};

TEST_F(CloudService, RefusesWhatItDoesNotKnowWithAClearMessage)
{
    struct TCase
    {
        const char *What;
        std::function<void()> Call;
        const char *Message;
    };
    const int tocRows = BoreholeRows();
    const TCase cases[] = {
        {"SQL text of the client's own",
         [] {
             LoggedIn()->GetQuery(QStringLiteral("Jupiter"), QStringLiteral("Jupiter test"), 1,
                                  QStringLiteral("Firebird"), QStringLiteral("DELETE FROM BOREHOLE"), {},
                                  TekNbQueryType::qtHardCoded);
         },
         "runs only the statements it knows"},
        {"SQL text on the table of contents",
         [] { LoggedIn()->GetTOC_Query(QStringLiteral("SELECT * FROM nb_users"), {}); },
         "runs only the statements it knows"},
        {"a value the statement does not take",
         [] {
             LoggedIn()->GetQuery(QStringLiteral("Jupiter"), QStringLiteral("Jupiter test"), 1,
                                  QStringLiteral("Firebird"), QStringLiteral("Jupiter.WellCount"),
                                  {{QStringLiteral("x; DROP"), 1}}, TekNbQueryType::qtHardCoded);
         },
         "takes no value"},
        {"an edit permission",
         [] {
             LoggedIn()->GetQuery(QStringLiteral("Jupiter"), QStringLiteral("Jupiter test"), 1,
                                  QStringLiteral("Firebird"), QStringLiteral("Jupiter.WellExtent"), {},
                                  TekNbQueryType::qtEditPermission);
         },
         "read-only"},
        {"a wrong password",
         [] {
             TekNbClient c(5000);
             QString user = QStringLiteral("alice"), password = QStringLiteral("Hunter2-zq");
             c.Login(cloudtest::service().Host, cloudtest::service().Port, user, password);
         },
         "Wrong user name or password"},
        {"a path in a grid name",
         [] {
             LoggedIn()->GetGrid(QStringLiteral("Grid2D"), QStringLiteral("../../tmp/evil"), 1,
                                 TqmExtent(500000, 520000, 6100000, 6120000), QStringLiteral(".grd"), QString());
         },
         "holds a path"},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.What);
        try {
            c.Call();
            ADD_FAILURE() << "not refused";
        } catch (const NimboraException &e) {
            EXPECT_TRUE(e.Message().contains(QLatin1String(c.Message))) << e.Message().toStdString();
        }
    }
    // Nothing was written: the fixture and the table of contents as they were.
    EXPECT_EQ(BoreholeRows(), tocRows);
    EXPECT_FALSE(QFile::exists(QDir::temp().filePath(QStringLiteral("evil"))));
    EXPECT_FALSE(QFile::exists(QStringLiteral("/tmp/evil.grd")));
    // The password tried is nowhere in the service's traces.
    EXPECT_FALSE(ServiceTraces().contains(QLatin1String("Hunter2-zq")));
    // The right password logs in.
    TekNbClient ok(5000);
    QString user = QStringLiteral("alice"), password = QStringLiteral("s3cret-Pw");
    EXPECT_TRUE(ok.Login(cloudtest::service().Host, cloudtest::service().Port, user, password));
    EXPECT_FALSE(ServiceTraces().contains(QLatin1String("s3cret-Pw")));
}

// The login dialog first: Cancel answers False and leaves a logged-in client
// as it was; OK logs in with what was typed, which comes back to the caller.
TEST_F(CloudService, TheLoginDialogComesFirstAndItsAnswerIsUsed)
{
    auto c = LoggedIn();
    ASSERT_TRUE(c->LoggedIn());
    struct TCase
    {
        const char *What;
        bool Ok;
        const char *Typed;
        bool LogsIn;
    };
    const TCase cases[] = {
        {"Cancel", false, "s3cret-Pw", false},
        {"a wrong password", true, "Hunter3-zq", false},
        {"the right password", true, "s3cret-Pw", true},
    };
    for (const TCase &k : cases) {
        SCOPED_TRACE(k.What);
        cloudtest::CloudOnDialog<TfNbClientLogin>([k](TfNbClientLogin *ADlg) {
            EXPECT_EQ(ADlg->HostName(), cloudtest::service().Host);
            EXPECT_EQ(ADlg->UserName(), QStringLiteral("alice"));
            ADlg->ePassword->setText(QString::fromLatin1(k.Typed));
            (k.Ok ? ADlg->bOK : ADlg->bCancel)->click();
        });
        QString user = QStringLiteral("alice"), password;
        bool ok = false;
        try {
            ok = c->Login(cloudtest::service().Host, cloudtest::service().Port, user, password, true);
        } catch (const ENbLoginRefused &e) {
            EXPECT_TRUE(e.Message().contains(QLatin1String("Wrong user name or password")))
                << e.Message().toStdString();
        }
        EXPECT_EQ(ok, k.LogsIn);
        EXPECT_EQ(password, k.Ok ? QString::fromLatin1(k.Typed) : QString());
        if (!k.Ok) {
            // Nothing changed: still logged in as the public user.
            EXPECT_TRUE(c->LoggedIn());
            EXPECT_EQ(c->UserName(), QStringLiteral("KvPublic"));
            EXPECT_TRUE(c->GetTOC_QuerySelectGUI(QString()));
        } else if (k.LogsIn) {
            EXPECT_TRUE(c->LoggedIn());
            EXPECT_EQ(c->UserName(), QStringLiteral("alice"));
        }
    }
    EXPECT_FALSE(ServiceTraces().contains(QLatin1String("Hunter3-zq")));
}

// A program without the login dialog (batch runs): the client answers a
// login with the dialog False, and a cloud source whose password is refused
// stays closed with the service's reason, asking nothing.
TEST_F(CloudService, WithoutTheLoginDialogARefusedSourceStaysClosed)
{
    ASSERT_TRUE(TekNbClient::HasLogInDlg());
    KvObjectEditors().RegisterRunOf<TekNbLoginRequest>(TekNbLoginRequest::Key(), {});
    EXPECT_FALSE(TekNbClient::HasLogInDlg());
    {
        TekNbClient c(5000);
        QString user = QStringLiteral("alice"), password = QStringLiteral("s3cret-Pw");
        EXPECT_FALSE(c.Login(cloudtest::service().Host, cloudtest::service().Port, user, password, true));
        EXPECT_FALSE(c.LoggedIn());
    }
    TekKvSourceNimbora source;
    source.SetSource(cloudtest::service().Host);
    source.SetPort(cloudtest::service().Port);
    source.SetUserName(QStringLiteral("alice"));
    source.SetPassword(QStringLiteral("Wrong-pw-7q"));
    source.SetDataType(QStringLiteral("Grid2D"));
    source.SetDataName(QStringLiteral("Terrain"));
    source.SetDataVersion(1);
    source.SetOpen(true);
    EXPECT_FALSE(source.Open());
    EXPECT_TRUE(source.LastError().contains(QLatin1String("Wrong user name or password")))
        << source.LastError().toStdString();
    EXPECT_FALSE(source.LastError().contains(QLatin1String("cancelled")));
    EXPECT_EQ(source.Password(), QStringLiteral("Wrong-pw-7q"));
    KvObjectEditors().RegisterRunOf<TekNbLoginRequest>(TekNbLoginRequest::Key(), RunNbClientLogin);
}

// A cloud source kept as served by another kind of database (the service
// moved the data since the project was saved) takes the kind the service's
// entry names when it opens.
TEST_F(CloudService, OpeningTakesTheKindOfDatabaseTheServiceNames)
{
    TekKvSourceNimbora source;
    source.SetSource(cloudtest::service().Host);
    source.SetPort(cloudtest::service().Port);
    source.SetDataType(QStringLiteral("Jupiter"));
    source.SetDataName(QStringLiteral("Jupiter test"));
    source.SetDataVersion(1);
    source.SetSourceType(TekKvSourceType::stNbAccess);
    source.SetOpen(true);
    ASSERT_TRUE(source.Open()) << source.LastError().toStdString();
    EXPECT_EQ(source.TOCRecord().SrcDriverName, QStringLiteral("Firebird"));
    EXPECT_EQ(source.SourceType(), TekKvSourceType::stNbFirebird);
    source.SetOpen(false);
}

TEST_F(CloudService, AGridNameWithAPathIsRefusedBeforeTheServiceStoresIt)
{
    QString out;
    const QString entry =
        QDir::temp().filePath(QStringLiteral("kv-cloud-evil-%1.json").arg(QCoreApplication::applicationPid()));
    {
        QFile f(entry);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(R"({"DataType":"Grid2D","DataName":"../escape","DataVersion":1,"SrcDriverName":"File"})");
    }
    EXPECT_NE(cloudtest::runAdmin({QStringLiteral("add-source"), entry}, {}, &out), 0);
    EXPECT_TRUE(out.contains(QLatin1String("may hold no path"))) << out.toStdString();
    QFile::remove(entry);
}

TEST_F(CloudService, AnExpiredSessionIsRefused)
{
    std::unique_ptr<QProcess> p;
    const cloudtest::Service s =
        cloudtest::startInstance({QStringLiteral("--session-timeout"), QStringLiteral("1")}, p);
    ASSERT_TRUE(s.Ok) << s.Error.toStdString();
    auto c = LoggedIn(s.Port);
    ASSERT_TRUE(c->GetTOC_QuerySelectGUI(QString()));
    QThread::msleep(2200);
    try {
        c->GetTOC_QuerySelectGUI(QString());
        ADD_FAILURE() << "an expired session answered";
    } catch (const NimboraException &e) {
        EXPECT_TRUE(e.Message().contains(QLatin1String("The session has expired"))) << e.Message().toStdString();
    }
    c.reset();
    p->terminate();
    p->waitForFinished(5000);
}

TEST_F(CloudService, TheSessionGoesInAHeaderNeverInTheAddress)
{
    QNetworkAccessManager net;
    QNetworkRequest req(QUrl(QStringLiteral("http://%1:%2/nb/v1/TNbServerMethodsTOC/GetPortalNames?session=abc")
                                 .arg(cloudtest::service().Host)
                                 .arg(cloudtest::service().Port)));
    req.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    std::unique_ptr<QNetworkReply> reply(net.post(req, QByteArrayLiteral("{\"params\":[\"x\"]}")));
    QEventLoop loop;
    QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec();
    EXPECT_EQ(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 400);
    EXPECT_TRUE(reply->readAll().contains("X-Nb-Session header"));
}

// The rows of a table of one's own choice: the served BOREHOLE table gives
// the rows the local file's BOREHOLE table gives for the same box and
// conditions.
TEST_F(CloudService, ATableOfOnesOwnChoiceGivesTheRowsOfTheLocalFile)
{
    auto lines = [](TDataSet &AData) {
        QStringList l;
        for (AData.First(); !AData.Eof(); AData.Next())
            l << QStringLiteral("%1 %2 %3 %4")
                     .arg(AData.AsString(QStringLiteral("BOREHOLENO")))
                     .arg(AData.AsFloat(QStringLiteral("XUTM")), 0, 'f', 3)
                     .arg(AData.AsFloat(QStringLiteral("YUTM")), 0, 'f', 3)
                     .arg(AData.AsFloat(QStringLiteral("ELEVATION")), 0, 'f', 3);
        l.sort();
        return l;
    };
    struct TCase
    {
        const char *What;
        QVariantList Columns, Ops, Values;
        const char *LocalWhere;
    };
    const TCase cases[] = {
        {"the box only", {}, {}, {}, "1 = 1"},
        {"a number condition", {QStringLiteral("elevation")}, {QStringLiteral(">=")}, {20.0}, "ELEVATION >= 20"},
        {"a text condition and a second one",
         {QStringLiteral("BOREHOLENO"), QStringLiteral("Elevation")},
         {QStringLiteral("like"), QStringLiteral("<")},
         {QStringLiteral("%1%"), 60.0},
         "BOREHOLENO LIKE '%1%' AND ELEVATION < 60"},
    };
    QSqlDatabase local = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("cloudtest_generic"));
    local.setDatabaseName(cloudtest::service().WellsFile);
    ASSERT_TRUE(local.open());
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.What);
        auto rows = LoggedIn()->GetQuery(
            QStringLiteral("Jupiter"), QStringLiteral("Jupiter test"), 1, QStringLiteral("Firebird"),
            QStringLiteral("Generic.TableRows"),
            {{QStringLiteral("table"), QStringLiteral("borehole")},
             {QStringLiteral("columns"), QVariantList{QStringLiteral("BOREHOLENO"), QStringLiteral("xutm"),
                                                      QStringLiteral("YUTM"), QStringLiteral("ELEVATION")}},
             {QStringLiteral("xcolumn"), QStringLiteral("XUTM")},
             {QStringLiteral("ycolumn"), QStringLiteral("YUTM")},
             {QStringLiteral("minx"), 503000},
             {QStringLiteral("maxx"), 514001},
             {QStringLiteral("miny"), 6103000},
             {QStringLiteral("maxy"), 6116001},
             {QStringLiteral("wherecolumns"), c.Columns},
             {QStringLiteral("whereops"), c.Ops},
             {QStringLiteral("wherevalues"), c.Values}},
            TekNbQueryType::qtHardCoded);
        ASSERT_TRUE(rows);
        QStringList want;
        {
            QSqlQuery q(local);
            ASSERT_TRUE(q.exec(QStringLiteral("SELECT BOREHOLENO, XUTM, YUTM, ELEVATION FROM BOREHOLE WHERE XUTM >= "
                                              "503000 AND XUTM <= 514001 AND YUTM >= 6103000 AND YUTM <= 6116001 "
                                              "AND ")
                               + QString::fromLatin1(c.LocalWhere)));
            while (q.next())
                want << QStringLiteral("%1 %2 %3 %4")
                            .arg(q.value(0).toString())
                            .arg(q.value(1).toDouble(), 0, 'f', 3)
                            .arg(q.value(2).toDouble(), 0, 'f', 3)
                            .arg(q.value(3).toDouble(), 0, 'f', 3);
            want.sort();
        }
        EXPECT_FALSE(want.isEmpty());
        EXPECT_EQ(lines(*rows), want);
    }
    local.close();
    local = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("cloudtest_generic"));
}

// Every name is one of the served database's own, every operator one of the
// list; anything else is refused with the reason before a statement runs.
TEST_F(CloudService, ATableOfOnesOwnChoiceRefusesNamesTheDatabaseDoesNotHave)
{
    struct TCase
    {
        const char *What;
        QVariantMap Change;
        const char *Message;
    };
    const QVariantList wellCols{QStringLiteral("XUTM"), QStringLiteral("YUTM")};
    const TCase cases[] = {
        {"an unknown table", {{QStringLiteral("table"), QStringLiteral("NB_USERS")}}, "has no table \"NB_USERS\""},
        {"an unknown column",
         {{QStringLiteral("columns"), QVariantList{QStringLiteral("XUTM"), QStringLiteral("PASSWORD")}}},
         "has no column \"PASSWORD\""},
        {"a column with a quote",
         {{QStringLiteral("columns"), QVariantList{QStringLiteral("XUTM\" FROM nb_users --")}}},
         "has no column \"XUTM\" FROM nb_users --\""},
        {"a column with a semicolon",
         {{QStringLiteral("xcolumn"), QStringLiteral("XUTM; DROP TABLE BOREHOLE")}},
         "has no column \"XUTM; DROP TABLE BOREHOLE\""},
        {"a condition on an unknown column",
         {{QStringLiteral("wherecolumns"), QVariantList{QStringLiteral("1=1 OR XUTM")}},
          {QStringLiteral("whereops"), QVariantList{QStringLiteral("=")}},
          {QStringLiteral("wherevalues"), QVariantList{1}}},
         "has no column \"1=1 OR XUTM\""},
        {"an operator not in the list",
         {{QStringLiteral("wherecolumns"), QVariantList{QStringLiteral("XUTM")}},
          {QStringLiteral("whereops"), QVariantList{QStringLiteral("= 1 OR 1 =")}},
          {QStringLiteral("wherevalues"), QVariantList{1}}},
         "The operator \"= 1 OR 1 =\" is not one of = <> < <= > >= LIKE"},
        {"a condition without its value",
         {{QStringLiteral("wherecolumns"), QVariantList{QStringLiteral("XUTM")}},
          {QStringLiteral("whereops"), QVariantList{QStringLiteral("=")}}},
         "needs a column, an operator and a value"},
        {"an order on an unknown column",
         {{QStringLiteral("orderby"), QVariantList{QStringLiteral("XUTM"), QStringLiteral("(SELECT 1)")}}},
         "has no column \"(SELECT 1)\""},
        {"an order that is no list",
         {{QStringLiteral("orderby"), QStringLiteral("XUTM DESC")}},
         "\"orderby\" of the statement Generic.TableRows must be a list of names"},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.What);
        QVariantMap bind{{QStringLiteral("table"), QStringLiteral("BOREHOLE")},
                         {QStringLiteral("columns"), wellCols},
                         {QStringLiteral("xcolumn"), QStringLiteral("XUTM")},
                         {QStringLiteral("ycolumn"), QStringLiteral("YUTM")},
                         {QStringLiteral("minx"), 0},
                         {QStringLiteral("maxx"), 1e9},
                         {QStringLiteral("miny"), 0},
                         {QStringLiteral("maxy"), 1e9}};
        for (auto it = c.Change.cbegin(); it != c.Change.cend(); ++it)
            bind.insert(it.key(), it.value());
        try {
            LoggedIn()->GetQuery(QStringLiteral("Jupiter"), QStringLiteral("Jupiter test"), 1,
                                 QStringLiteral("Firebird"), QStringLiteral("Generic.TableRows"), bind,
                                 TekNbQueryType::qtHardCoded);
            ADD_FAILURE() << "not refused";
        } catch (const NimboraException &e) {
            EXPECT_TRUE(e.Message().contains(QLatin1String(c.Message))) << e.Message().toStdString();
        }
    }
    // Nothing reached the database: no statement failed or was prepared.
    const QString traces = ServiceTraces();
    EXPECT_FALSE(traces.contains(QLatin1String("Generic.TableRows failed")));
    EXPECT_FALSE(traces.contains(QLatin1String("Generic.TableRows does not prepare")));
}

TEST_F(CloudService, TheCredentialsOfAServedDatasetStayOnTheService)
{
    auto c = LoggedIn();
    const auto rec = c->GetTOC_Record(QStringLiteral("Jupiter"), QStringLiteral("Jupiter test"), 1, true);
    ASSERT_TRUE(rec);
    EXPECT_EQ(rec->DataName, QStringLiteral("Jupiter test"));
    EXPECT_EQ(rec->SrcDriverName, QStringLiteral("Firebird"));
    EXPECT_EQ(rec->EPSG, 25832);
    EXPECT_TRUE(rec->SrcUserName.isEmpty());
    EXPECT_TRUE(rec->SrcPassword.isEmpty());
    EXPECT_TRUE(rec->SrcHostName.isEmpty());
    EXPECT_TRUE(rec->SrcDatabase.isEmpty());
    // The served wells count as the fixture's in the box.
    auto rows = c->GetQuery(QStringLiteral("Jupiter"), QStringLiteral("Jupiter test"), 1, QStringLiteral("Firebird"),
                            QStringLiteral("Jupiter.WellCount"),
                            {{QStringLiteral("minx"), 503000},
                             {QStringLiteral("maxx"), 514001},
                             {QStringLiteral("miny"), 6103000},
                             {QStringLiteral("maxy"), 6116001}},
                            TekNbQueryType::qtHardCoded);
    ASSERT_TRUE(rows);
    int want = 0;
    for (const auto &b : kvtest::jupiter::data().Boreholes)
        if (b.HasXY && b.X >= 503000 && b.X <= 514001 && b.Y >= 6103000 && b.Y <= 6116001)
            ++want;
    EXPECT_EQ(rows->AsInteger(0), want);
    // A driver no server class serves asks nothing.
    EXPECT_FALSE(c->GetQuery(QStringLiteral("Grid2D"), QStringLiteral("Terrain"), 1, QStringLiteral("File"),
                             QStringLiteral("Jupiter.WellCount"), {}, TekNbQueryType::qtHardCoded));
}

TEST_F(CloudService, OtherMachinesAreAnsweredOnlyOverTls)
{
    {
        std::unique_ptr<QProcess> p;
        const cloudtest::Service s =
            cloudtest::startInstance({QStringLiteral("--listen"), QStringLiteral("0.0.0.0")}, p);
        EXPECT_FALSE(s.Ok);
        QFile log(s.StderrFile);
        ASSERT_TRUE(log.open(QIODevice::ReadOnly));
        EXPECT_TRUE(log.readAll().contains("only over TLS"));
    }
    if (!kvtest::haveProgram(QStringLiteral("openssl")))
        GTEST_SKIP() << "openssl is missing";
    QTemporaryDir dir;
    const QString cert = dir.filePath(QStringLiteral("cert.pem")), key = dir.filePath(QStringLiteral("key.pem"));
    QString out;
    ASSERT_EQ(kvtest::runProgram(QStringLiteral("openssl"),
                                 {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"),
                                  QStringLiteral("rsa:2048"), QStringLiteral("-nodes"), QStringLiteral("-days"),
                                  QStringLiteral("1"), QStringLiteral("-subj"), QStringLiteral("/CN=127.0.0.1"),
                                  QStringLiteral("-addext"), QStringLiteral("subjectAltName=IP:127.0.0.1"),
                                  QStringLiteral("-keyout"), key, QStringLiteral("-out"), cert},
                                 &out),
              0)
        << out.toStdString();
    std::unique_ptr<QProcess> p;
    const cloudtest::Service s =
        cloudtest::startInstance({QStringLiteral("--cert"), cert, QStringLiteral("--key"), key}, p);
    ASSERT_TRUE(s.Ok) << s.Error.toStdString();
    struct TTlsCase
    {
        const char *What;
        bool Tls;
        bool TrustCert;
        bool LogsIn;
    };
    for (const TTlsCase &c : {TTlsCase{"TLS with the certificate trusted", true, true, true},
                              TTlsCase{"TLS with an unknown certificate", true, false, false},
                              TTlsCase{"plain http to a TLS service", false, false, false}}) {
        SCOPED_TRACE(c.What);
        TekNbClient client(5000);
        client.SetTls(c.Tls, c.TrustCert ? cert : QString());
        QString user = QStringLiteral("KvPublic"), password;
        bool ok = false;
        try {
            ok = client.Login(s.Host, s.Port, user, password);
        } catch (const NimboraException &e) {
            EXPECT_FALSE(e.Message().isEmpty());
        }
        EXPECT_EQ(ok, c.LogsIn);
        if (ok)
            EXPECT_TRUE(client.GetTOC_QuerySelectGUI(QStringLiteral("Jupiter")));
    }
    // Outside loopback the client speaks only https.
    for (const char *h : {"localhost", "127.0.0.1", "::1"})
        EXPECT_TRUE(NbIsLoopbackHost(QString::fromLatin1(h))) << h;
    for (const char *h : {"nimbora.example.org", "10.1.2.3", "192.168.0.7"})
        EXPECT_FALSE(NbIsLoopbackHost(QString::fromLatin1(h))) << h;
    p->terminate();
    p->waitForFinished(5000);
}

} // namespace
