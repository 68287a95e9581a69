// 1D models of a layer table of one's own choice (MODELLAYERS of the GERDA
// test database: model and layer index, a whole-number line, position,
// elevation, top, bottom, value) read through the Add Data wizard's cloud
// pages (the served database's tables and columns from the service) equal
// the same table read from the local file's "1D Models Data" page: models,
// layers, values, extent and the line profiles of the lines. A condition of
// one's own, or every n-th model, cannot go to the service and the read says
// why; one line of the table is read by its bound value; an entry's record
// limit caps the read, which says so.
#include "CloudServiceFixture.h"
#include "CloudWizardSupport.h"
#include "ODVFixture.h"
#include "WizardSupport.h"

#include "kvDatasetDialogs.h"
#include "kvDatasetODV.h"
#include "kvDatasetODVGenDialogs.h"
#include "kvFence.h"
#include "kvFenceProfileData.h"
#include "kvODVFieldForms.h"
#include "kvODVModels.h"
#include "kvSourceRemote.h"
#include "kvTestServers.h"
#include "qmTypes.h"

#include "TestUtils.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimer>

#include <map>

namespace {

using W = TfKalvoraAddDataWizard;
using cloudtest::ModelRows;
using wizardtest::Driver;

class CloudGeneric1D : public cloudtest::CloudWizardBase
{
protected:
    void SetUp() override
    {
        CloudWizardBase::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        RegisterODVModelsKvObjectClasses();
        RegisterFenceKvObjectClasses();
    }
    // Every position that has an X, so that the extent of the rows read is
    // the table's.
    TqmExtent Extent() const override { return TqmExtent(500000, 521000, 6200000, 6210000); }

    // On "1D Models Data": the table MODELLAYERS and its fields on the form
    // that picking it opens (after the service has given its columns, a
    // network wait, so the answer polls for the form).
    static void MapModelLayers(W &AWizard, const kvtest::TAnswers &AAnswers)
    {
        auto *frame = AWizard.findChild<TfekKalvoraODVDatasetFrame *>(QStringLiteral("frODVGeneric"));
        ASSERT_NE(frame, nullptr);
        bool assigned = false;
        QTimer poll;
        int tries = 0;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto *form = qobject_cast<TfekKalvoraODVDatasetLayerFieldsForm *>(QApplication::activeModalWidget());
            if (!form) {
                if (++tries > 3000)
                    poll.stop();
                return;
            }
            poll.stop();
            for (QCheckBox *c : {form->chkLayerIndex, form->chkGrouping, form->chkElevation, form->chkLayerBottom})
                c->setChecked(true);
            const std::pair<QComboBox *, const char *> picks[] = {
                {form->cboModelIndex, "MODELNO"}, {form->cboLayerIndex, "LAYERNO"}, {form->cboGrouping, "LINENO"},
                {form->cboXPosition, "EAST"},     {form->cboYPosition, "NORTH"},    {form->cboElevation, "Z"},
                {form->cboLayerTop, "TOP"},       {form->cboLayerBottom, "BOTTOM"}, {form->cboLayerValue, "RHO"}};
            for (const auto &pick : picks) {
                EXPECT_GE(pick.first->findText(pick.second), 0) << pick.second;
                pick.first->setCurrentIndex(pick.first->findText(pick.second));
            }
            form->bOK->click();
            assigned = true;
        });
        poll.start(5);
        const int table = frame->cboLayersTableName->findText("MODELLAYERS");
        ASSERT_GE(table, 0) << AAnswers.Texts.join('\n').toStdString();
        frame->cboLayersTableName->setCurrentIndex(table);
        emit frame->cboLayersTableName->activated(table);
        ASSERT_TRUE(assigned);
        EXPECT_EQ(frame->LayerFieldMap().FieldNameGroupKey, "LINENO");
    }
    // From "1D Models Data" to Finish with line profiles.
    static void FinishWithProfiles(Driver &d, kvtest::TAnswers &AAnswers, const QString &AName)
    {
        ASSERT_TRUE(d.Next()) << AAnswers.Texts.join('\n').toStdString();
        ASSERT_EQ(d.Page(), W::wpObjectODVGenericSetup) << d.Title().toStdString();
        auto *profiles = d.Child<QCheckBox>("cbLineProfiles");
        ASSERT_TRUE(profiles->isEnabled()) << profiles->toolTip().toStdString();
        profiles->setChecked(true);
        ASSERT_TRUE(d.Next());
        ASSERT_TRUE(d.FinishAs(AName, AAnswers));
    }
    // Name -> "group:x,y ...|top|bottom" of the line profiles of a dataset.
    static std::map<QString, QString> Profiles(const QString &ADataset)
    {
        std::map<QString, QString> out;
        for (TekKvFenceProfileDataODV *p : TekKalvoraManager::GetKvObjectsOf<TekKvFenceProfileDataODV>()) {
            if (p->NodesDataSetName() != ADataset)
                continue;
            QStringList xy;
            const TqmCoords *nodes = p->DataNodes();
            for (int i = 0; i < nodes->Count(); ++i)
                xy << QString::number((*nodes)[i]->Easting(), 'f', 2) + ','
                          + QString::number((*nodes)[i]->Northing(), 'f', 2);
            out[p->DisplayName()] = p->ODVGroupName() + ':' + xy.join(' ') + '|' + QString::number(p->Top(), 'f', 3)
                                    + '|' + QString::number(p->Bottom(), 'f', 3);
        }
        return out;
    }
    static QString CoordsText(const TqmCoords *ACoords)
    {
        if (!ACoords)
            return QStringLiteral("none");
        QStringList xy;
        for (int i = 0; i < ACoords->Count(); ++i)
            xy << QString::number((*ACoords)[i]->Easting(), 'f', 2) + ','
                      + QString::number((*ACoords)[i]->Northing(), 'f', 2);
        return xy.join(' ');
    }
};

TEST_F(CloudGeneric1D, ModelsOfALayerTableThroughTheCloudPagesEqualTheLocalFile)
{
    {
        W wizard;
        ToCloudEntry(wizard, QStringLiteral("GERDA test"));
        ASSERT_FALSE(HasFatalFailure());
        Driver d(wizard);
        ASSERT_EQ(d.Page(), W::wpObjectNimbora);
        // The generic 1D models are offered beside the GERDA kinds.
        auto *generic = d.Child<QWidget>("rgNbGeneric2");
        EXPECT_TRUE(generic->isEnabled());
        EXPECT_TRUE(generic->toolTip().isEmpty()) << generic->toolTip().toStdString();
        d.Click("rgNbGeneric2");
        ASSERT_TRUE(d.Next()) << wizard.LastMessage().toStdString();
        ASSERT_EQ(d.Page(), W::wpObjectODVGeneric) << d.Title().toStdString();
        // The served database's tables: its own and the GERDA ones.
        auto *frame = wizard.findChild<TfekKalvoraODVDatasetFrame *>(QStringLiteral("frODVGeneric"));
        ASSERT_NE(frame, nullptr);
        EXPECT_GE(frame->cboLayersTableName->findText("ODVLAYER"), 0);
        MapModelLayers(wizard, answers);
        ASSERT_FALSE(HasFatalFailure());
        // The previews: the statement of the service with its values (no SQL
        // text of this program), and the layer rows of the extent.
        answers.Texts.clear();
        d.Click("bPreviewSQL");
        const QString statement = answers.Texts.join('\n');
        EXPECT_TRUE(statement.contains(QLatin1String("Generic.TableRows"))) << statement.toStdString();
        EXPECT_TRUE(statement.contains(QLatin1String("table: MODELLAYERS"))) << statement.toStdString();
        EXPECT_TRUE(statement.contains(QLatin1String("orderby: LINENO, MODELNO, LAYERNO"))) << statement.toStdString();
        EXPECT_FALSE(statement.contains(QLatin1String("SELECT"), Qt::CaseInsensitive)) << statement.toStdString();
        int viewed = -1;
        const auto saved = DatasetDialogs().ShowViewer;
        DatasetDialogs().ShowViewer = [&viewed](TDataSet &AData) { viewed = AData.RecordCount(); };
        d.Click("bPreviewData");
        DatasetDialogs().ShowViewer = saved;
        int layers = 0;
        for (const odvfixture::Position &p : odvfixture::Positions())
            layers += p.HasX ? p.Layers : 0;
        EXPECT_EQ(viewed, layers);
        answers.Texts.clear();
        FinishWithProfiles(d, answers, QStringLiteral("Cloud layer models"));
        ASSERT_FALSE(HasFatalFailure());
        EXPECT_TRUE(answers.Texts.filter(QStringLiteral("rror")).isEmpty()) << answers.Texts.join('\n').toStdString();
    }
    {
        W wizard;
        Driver d(wizard);
        d.ToLocalSource(answers, cloudtest::service().GerdaModelsFile);
        d.Click("rbAccessDatabase");
        ASSERT_TRUE(d.Next()) << wizard.LastMessage().toStdString();
        d.Click("rbAccessGenODV");
        ASSERT_TRUE(d.Next()) << wizard.LastMessage().toStdString();
        ASSERT_EQ(d.Page(), W::wpObjectODVGeneric);
        MapModelLayers(wizard, answers);
        ASSERT_FALSE(HasFatalFailure());
        FinishWithProfiles(d, answers, QStringLiteral("Local layer models"));
        ASSERT_FALSE(HasFatalFailure());
    }
    std::vector<TekKvODVModels *> models = Objects<TekKvODVModels>();
    ASSERT_EQ(models.size(), 2u);
    TekKvDatasetODV *sets[2] = {};
    int cloud = -1;
    for (int i = 0; i < 2; ++i) {
        sets[i] = dynamic_cast<TekKvDatasetODV *>(Datasets().GetDataset(models[i]->GetDatasetName()));
        ASSERT_NE(sets[i], nullptr);
        EXPECT_EQ(sets[i]->SourceMode(), TekKvSourceModeODV::smoGeneric);
        if (auto *src = dynamic_cast<TekKvSourceNimbora *>(Sources().GetSource_Name(sets[i]->SourceName()))) {
            EXPECT_EQ(cloud, -1);
            cloud = i;
            // The served GERDA database read in its plain form.
            EXPECT_EQ(src->SourceSubType(), TekKvSourceSubType::sstNbMSSQL);
        }
    }
    ASSERT_GE(cloud, 0);
    const int local = 1 - cloud;
    // Every position with an X: ten less the one without.
    const QStringList localRows = ModelRows(models[local]);
    EXPECT_EQ(localRows.size(), int(odvfixture::Positions().size()) - 1);
    for (const QString &r : localRows)
        EXPECT_FALSE(r.endsWith(QLatin1Char('|'))) << "a model without layers: " << r.toStdString();
    EXPECT_EQ(ModelRows(models[cloud]), localRows);
    EXPECT_EQ(sets[cloud]->ModelCount, sets[local]->ModelCount);
    EXPECT_EQ(sets[cloud]->RecordCount(), sets[local]->RecordCount());
    const TqmExtent ce = sets[cloud]->ExtentSource(), le = sets[local]->ExtentSource();
    EXPECT_DOUBLE_EQ(le.MaxX(), 520000);
    EXPECT_DOUBLE_EQ(ce.MinX(), le.MinX());
    EXPECT_DOUBLE_EQ(ce.MaxX(), le.MaxX());
    EXPECT_DOUBLE_EQ(ce.MinY(), le.MinY());
    EXPECT_DOUBLE_EQ(ce.MaxY(), le.MaxY());
    // A profile a line (the models 1, 2 and 3), the same from both.
    const std::map<QString, QString> localProfiles = Profiles(models[local]->GetDatasetName());
    EXPECT_EQ(localProfiles.size(), 3u);
    EXPECT_EQ(Profiles(models[cloud]->GetDatasetName()), localProfiles);
    // One line read by its value: the same positions; a value that would be
    // SQL text matches no line.
    const std::unique_ptr<TqmCoords> line = sets[cloud]->GetData_Points_Grouped(QStringLiteral("2"));
    const std::unique_ptr<TqmCoords> localLine = sets[local]->GetData_Points_Grouped(QStringLiteral("2"));
    ASSERT_TRUE(localLine && localLine->Count() == 2) << CoordsText(localLine.get()).toStdString();
    EXPECT_EQ(CoordsText(line.get()), CoordsText(localLine.get()));
    answers.Texts.clear();
    const std::unique_ptr<TqmCoords> crafted = sets[cloud]->GetData_Points_Grouped(QStringLiteral("2 OR 1=1"));
    EXPECT_TRUE(!crafted || crafted->Count() == 0) << CoordsText(crafted.get()).toStdString();
    // The project reopened reads the same models from the service again.
    SaveAndReopen();
    ASSERT_FALSE(HasFatalFailure());
    models = Objects<TekKvODVModels>();
    ASSERT_EQ(models.size(), 2u);
    TekKvODVModels *again = models[0]->DisplayName() == QLatin1String("Cloud layer models") ? models[0] : models[1];
    ASSERT_EQ(again->DisplayName(), QStringLiteral("Cloud layer models"));
    ASSERT_TRUE(again->RefreshData()) << answers.Texts.join('\n').toStdString();
    EXPECT_EQ(ModelRows(again), localRows);
}

// What the service cannot run is refused with the reason, and nothing is read.
TEST_F(CloudGeneric1D, AConditionOfOnesOwnOrEveryNthModelIsRefusedWithTheReason)
{
    {
        W wizard;
        ToCloudEntry(wizard, QStringLiteral("GERDA test"));
        ASSERT_FALSE(HasFatalFailure());
        Driver d(wizard);
        d.Click("rgNbGeneric2");
        ASSERT_TRUE(d.Next()) << wizard.LastMessage().toStdString();
        ASSERT_EQ(d.Page(), W::wpObjectODVGeneric);
        MapModelLayers(wizard, answers);
        ASSERT_FALSE(HasFatalFailure());
        FinishWithProfiles(d, answers, QStringLiteral("Cloud layer models"));
        ASSERT_FALSE(HasFatalFailure());
    }
    std::vector<TekKvODVModels *> models = Objects<TekKvODVModels>();
    ASSERT_EQ(models.size(), 1u);
    auto *ds = dynamic_cast<TekKvDatasetODV *>(Datasets().GetDataset(models[0]->GetDatasetName()));
    ASSERT_NE(ds, nullptr);
    ASSERT_TRUE(ds->GetData(false));
    const struct
    {
        const char *What;
        QString Where;
        int Every;
        const char *Reason;
    } cases[] = {
        {"a condition", QStringLiteral("\"RHO > 20\""), 1,
         "a condition of your own cannot go to the cloud data service"},
        {"every second model", QString(), 2, "\"Load Every\" must be 1"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.What);
        ds->SQLWhere = c.Where;
        ds->LoadEvery = c.Every;
        answers.Texts.clear();
        EXPECT_FALSE(ds->GetData(false));
        EXPECT_TRUE(answers.Texts.join('\n').contains(QLatin1String(c.Reason)))
            << answers.Texts.join('\n').toStdString();
    }
    ds->SQLWhere.clear();
    ds->LoadEvery = 1;
    EXPECT_TRUE(ds->GetData(false));
}

// An entry whose record limit is below the table's layer rows: the read
// stops at the limit and says so.
TEST_F(CloudGeneric1D, TheEntrysRecordLimitCapsTheReadAndSaysSo)
{
    const kvtest::DbServer &pg = kvtest::postgresServer();
    const QJsonObject entry{{"DataType", "Gerda"},
                            {"DataName", "GERDA limited"},
                            {"DataVersion", 1},
                            {"Description", "Geophysics, a few rows a read"},
                            {"SrcDriverName", "MSSQL"},
                            {"SrcHostName", pg.Host},
                            {"SrcPort", pg.Port},
                            {"SrcDatabase", cloudtest::service().GerdaDatabase},
                            {"SrcUserName", pg.User},
                            {"EPSG", 25832},
                            {"MaxLimit", 7},
                            {"MinX", 0},
                            {"MaxX", 520000},
                            {"MinY", 0},
                            {"MaxY", 6220000}};
    QString out;
    ASSERT_EQ(cloudtest::runAdminOnEntry(QStringLiteral("add-source"), entry, {}, &out), 0) << out.toStdString();
    {
        W wizard;
        ToCloudEntry(wizard, QStringLiteral("GERDA limited"));
        ASSERT_FALSE(HasFatalFailure());
        Driver d(wizard);
        d.Click("rgNbGeneric2");
        ASSERT_TRUE(d.Next()) << wizard.LastMessage().toStdString();
        MapModelLayers(wizard, answers);
        ASSERT_FALSE(HasFatalFailure());
        answers.Texts.clear();
        ASSERT_TRUE(d.Next()) << answers.Texts.join('\n').toStdString();
        ASSERT_TRUE(d.Next());
        ASSERT_TRUE(d.FinishAs(QStringLiteral("Limited models"), answers));
    }
    EXPECT_TRUE(answers.Texts.join('\n').contains(
        QLatin1String("Limited_models: Maximum records reached for loading from Nimbora. Not all is loaded")))
        << answers.Texts.join('\n').toStdString();
    std::vector<TekKvODVModels *> models = Objects<TekKvODVModels>();
    ASSERT_EQ(models.size(), 1u);
    auto *ds = dynamic_cast<TekKvDatasetODV *>(Datasets().GetDataset(models[0]->GetDatasetName()));
    ASSERT_NE(ds, nullptr);
    EXPECT_EQ(ds->RecordCount(), 7);
    EXPECT_TRUE(ds->SrcMaxLimited());
    int layers = 0;
    for (int i = 0; i < models[0]->StackCount(); ++i)
        layers += models[0]->Model(i)->CylinderLayerInfos()->Count();
    EXPECT_EQ(layers, 7);
}

} // namespace
