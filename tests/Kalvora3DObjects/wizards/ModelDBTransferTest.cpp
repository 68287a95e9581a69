// A model (two surfaces, a point set, a solid layer between the surfaces and
// a profile group of two profiles) exported by the model database export
// wizard into an empty model database, on SQLite and on the private Firebird
// server, then imported back through the Add Data wizard's "All" model
// import: the same grid nodes (blanks too), points and profile nodes. The
// export appends (rows that exist stay, keys go on from the largest), stores
// typed text as typed, and a failed export leaves the database unchanged as
// sqlite3 or isql-fb read it. The Database page refuses what it cannot write.
#include "ModelDBSceneFixture.h"
#include "WizardSupport.h"

#include "kvCapabilities.h"
#include "kvExtentFrame.h"
#include "kvFenceProfile.h"
#include "kvFreeformLayer.h"
#include "kvModelDBExport.h"
#include "kvSourceDBX.h"
#include "kvSqlConnection.h"
#include "kvTestServers.h"
#include "qmGrid.h"

#include "TestUtils.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFile>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSpinBox>

#include <algorithm>
#include <map>

namespace {

using W = TfKalvoraAddDataWizard;
using E = TfKalvoraModelDBExport;
using wizardtest::Driver;

// The tables a failed export must leave as they were, with their row counts.
const char *const kModelDBCounted[] = {"MODEL",     "AREA",  "AREADATA",     "GRID",    "GRIDBAND",  "CELLVALUE",
                                       "DIGIMODEL", "LAYER", "PROFILEGROUP", "PROFILE", "INCEXCDATA"};

struct TMdbGrid
{
    int NX = 0, NY = 0;
    double X0 = 0, Y0 = 0, X1 = 0, Y1 = 0;
    std::vector<double> Values; // row by row from the south; NaN for a blank
};

TMdbGrid MdbGridOf(const TGrid &AGrid)
{
    TMdbGrid g{AGrid.NumNodesX(), AGrid.NumNodesY(), AGrid.MinX(), AGrid.MinY(), AGrid.MaxX(), AGrid.MaxY(), {}};
    for (int y = 0; y < g.NY; ++y)
        for (int x = 0; x < g.NX; ++x)
            g.Values.push_back(AGrid.NodeIsBlank(x, y) ? std::nan("") : AGrid.GetValue(x, y));
    return g;
}

QString MdbGridText(const TMdbGrid &G)
{
    QStringList v;
    for (double d : G.Values)
        v << (std::isnan(d) ? QStringLiteral("blank") : QString::number(d, 'f', 3));
    return QStringLiteral("%1x%2 %3,%4-%5,%6: ")
               .arg(G.NX)
               .arg(G.NY)
               .arg(G.X0, 0, 'f', 2)
               .arg(G.Y0, 0, 'f', 2)
               .arg(G.X1, 0, 'f', 2)
               .arg(G.Y1, 0, 'f', 2)
           + v.join(QLatin1Char(' '));
}

QString MdbNodesText(const TqmCoords &ANodes)
{
    QStringList v;
    for (int i = 0; i < ANodes.Count(); ++i)
        v << QStringLiteral("%1/%2").arg(ANodes[i]->Easting(), 0, 'f', 2).arg(ANodes[i]->Northing(), 0, 'f', 2);
    return v.join(QLatin1Char(' '));
}

QString MdbPointsText(const TekKvXYZPoints &APoints)
{
    QStringList v;
    for (int i = 0; i < APoints.PointCount(); ++i) {
        const TekXYZPoint &p = APoints.Point(i);
        v << QStringLiteral("%1/%2/%3")
                 .arg(p.Easting, 0, 'f', 2)
                 .arg(p.Northing, 0, 'f', 2)
                 .arg(p.Elevation, 0, 'f', 2);
    }
    v.sort();
    return v.join(QLatin1Char(' '));
}

class ModelDBFixture : public wizardtest::ProjectFixture
{
protected:
    void SetUp() override
    {
        ProjectFixture::SetUp();
        RegisterFenceKvObjectClasses();
        RegisterFreeformLayerKvObjectClasses();
        InstallModelDatabaseTransfer();
    }
    virtual bool Firebird() const { return false; }

    // An empty model database (the schema, its lookup lists and two old
    // models), leaving out one table when asked; empty when none can be made.
    QString MakeTarget(const QString &AName, const QString &AWithout = QString())
    {
        QString file;
        std::unique_ptr<TekKvSourceFirebird> fb;
        TSqlConnection sqlite;
        TSqlConnection *c = &sqlite;
        if (Firebird()) {
            QString err;
            file = kvtest::createFirebirdDatabase(AName, &err);
            if (file.isEmpty())
                return QString();
            fb = std::make_unique<TekKvSourceFirebird>();
            fb->SetHostName(Server().Host);
            fb->SetPort(Server().Port);
            fb->SetDatabase(file);
            fb->SetUserName(Server().User);
            fb->SetPassword(Server().Password);
            fb->SetOpen(true);
            c = fb->SQLConnection();
        } else {
            file = work.filePath(AName + QStringLiteral(".sqlite"));
            sqlite.SetDatabaseName(file);
            sqlite.Open();
        }
        for (const char *sql : kModelDBSchema) {
            const QString s = QString::fromLatin1(sql);
            if (!AWithout.isEmpty() && s.contains(QStringLiteral("TABLE %1 ").arg(AWithout), Qt::CaseInsensitive))
                continue;
            c->ExecSQL(s);
        }
        if (fb)
            fb->SetOpen(false);
        else
            sqlite.Close();
        return file;
    }
    static const kvtest::DbServer &Server() { return kvtest::firebirdServer(); }

    // "TABLE=count ..." as the engine's own command-line client reads it.
    QString Counts(const QString &AFile)
    {
        QStringList out;
        for (const char *t : kModelDBCounted) {
            QString text;
            if (Firebird()) {
                const QString script = work.filePath(QStringLiteral("count.sql"));
                kvtest::writeFile(script, QStringLiteral("SET HEADING OFF;\nSELECT COUNT(*) FROM %1;\n")
                                              .arg(QString::fromLatin1(t))
                                              .toUtf8());
                EXPECT_EQ(
                    kvtest::runProgram(QStringLiteral("isql-fb"),
                                       {QStringLiteral("-user"), Server().User, QStringLiteral("-password"),
                                        Server().Password, QStringLiteral("-i"), script,
                                        QStringLiteral("%1/%2:%3").arg(Server().Host).arg(Server().Port).arg(AFile)},
                                       &text),
                    0)
                    << text.toStdString();
            } else {
                EXPECT_EQ(kvtest::runProgram(
                              QStringLiteral("sqlite3"),
                              {AFile, QStringLiteral("SELECT COUNT(*) FROM %1").arg(QString::fromLatin1(t))}, &text),
                          0)
                    << text.toStdString();
            }
            out << QString::fromLatin1(t) + QLatin1Char('=') + text.simplified();
        }
        return out.join(QLatin1Char(' '));
    }

    void BuildModel() { ModelDBBuildScene(scene->KvRootObject(), work, Sources(), Datasets(), objects); }

    // Through every page of the export wizard with everything ticked.
    bool Export(E &AWizard, const QString &AFile, const QString &AModelName)
    {
        EXPECT_TRUE(AWizard.NextClick());
        AWizard.SetFileName(AFile);
        if (Firebird()) {
            AWizard.eFbHost->setText(Server().Host);
            AWizard.sbFbPort->setValue(Server().Port);
            AWizard.eFbUser->setText(Server().User);
            AWizard.eFbPassword->setText(Server().Password);
        }
        if (!AWizard.NextClick())
            return false;
        EXPECT_EQ(AWizard.Wizard()->ActivePage(), E::wpModel);
        AWizard.eModelName->setText(AModelName);
        AWizard.eLocation->setText(QStringLiteral("Aarhus"));
        AWizard.cbPurpose->setCurrentIndex(AWizard.cbPurpose->findText(QStringLiteral("2 Water supply")));
        EXPECT_TRUE(AWizard.NextClick());
        AWizard.cbCoorSys->setCurrentIndex(AWizard.cbCoorSys->findText(QStringLiteral("32 UTM32 ETRS89")));
        EXPECT_TRUE(AWizard.NextClick());
        EXPECT_TRUE(AWizard.NextClick());
        for (int page : {E::wpGrids, E::wpDigiPoints, E::wpLayers, E::wpProfiles, E::wpData}) {
            EXPECT_EQ(AWizard.Wizard()->ActivePage(), page);
            EXPECT_TRUE(AWizard.bCheckAll->isEnabled());
            AWizard.bCheckAll->click();
            if (page == E::wpDigiPoints)
                AWizard.XYZInfos().Items(0)->InfoComboBox->setCurrentIndex(
                    AWizard.XYZInfos().Items(0)->InfoComboBox->findText(QStringLiteral("Top_Sand")));
            if (page == E::wpLayers) {
                TekExportLayerInfo *row = AWizard.LayerInfos().Items(0);
                EXPECT_EQ(row->InfoTopCombo->currentText(), "Top_Sand");
                EXPECT_EQ(row->InfoBottomCombo->currentText(), "Base Sand");
                row->InfoTypeCombo->setCurrentIndex(row->InfoTypeCombo->findText(QStringLiteral("2 Clay")));
            }
            EXPECT_TRUE(AWizard.NextClick());
        }
        EXPECT_EQ(AWizard.Wizard()->ActivePage(), E::wpFinish);
        return AWizard.FinishClick();
    }

    // The Add Data wizard's "All" model import of the model of that row.
    void Import(const QString &AFile, kvtest::TAnswers &AAnswers, const QString &AModel)
    {
        W wizard;
        Driver d(wizard);
        d.ToLocalSource(AAnswers, AFile);
        if (Firebird()) {
            d.Type("eFbHost", Server().Host);
            d.Child<QSpinBox>("sbFbPort")->setValue(Server().Port);
            d.Type("eFbUser", Server().User);
            d.Type("eFbPassword", Server().Password);
            ASSERT_TRUE(d.Next()) << wizard.LastMessage().toStdString();
            d.Click("rbFbModel");
        } else {
            d.Click("rbAccessDatabase");
            ASSERT_TRUE(d.Next());
            d.Click("rbAccessModel");
        }
        ASSERT_TRUE(d.Next()) << wizard.LastMessage().toStdString();
        ASSERT_EQ(d.Page(), W::wpModelType);
        ASSERT_TRUE(d.Next());
        ASSERT_EQ(d.Page(), W::wpSourceModelDB);
        d.Click("rbModelDB3");
        ASSERT_TRUE(d.Next()) << wizard.LastMessage().toStdString();
        ASSERT_EQ(d.Page(), W::wpObjectModel);
        d.Choose("cbModelModel", AModel);
        ASSERT_TRUE(d.Next()) << wizard.LastMessage().toStdString();
        ASSERT_EQ(d.Page(), W::wpFinish);
        ASSERT_TRUE(wizard.FinishClick()) << wizard.LastMessage().toStdString();
    }
};

class ModelDBTransfer : public ModelDBFixture, public ::testing::WithParamInterface<const char *>
{
protected:
    bool Firebird() const override { return QByteArray(GetParam()) == "Firebird"; }
};

template <typename T> T *MdbFind(const QString &AName)
{
    return dynamic_cast<T *>(
        TekKalvoraManager::GetKvObject(AName, [](TekKvObject *o) { return dynamic_cast<T *>(o) != nullptr; }));
}

} // namespace

TEST_P(ModelDBTransfer, ExportedModelComesBackThroughTheModelImport)
{
    const QString file = MakeTarget(QStringLiteral("roundtrip"));
    if (file.isEmpty())
        GTEST_SKIP() << "Firebird: " << Server().Error.toStdString();
    ASSERT_NO_FATAL_FAILURE(BuildModel());
    std::map<QString, QString> grids, nodes;
    for (TekKvSurface *s : Objects<TekKvSurface>())
        grids[s->DisplayName()] = MdbGridText(MdbGridOf(*s->Grid()));
    for (auto *p : Objects<TekKvFenceProfile>())
        nodes[p->DisplayName()] = MdbNodesText(*p->FenceNodes());
    const QString points = MdbPointsText(*MdbFind<TekKvXYZPoints>(QStringLiteral("Picks")));
    ASSERT_EQ(grids.size(), 2u);

    kvtest::TAnswers answers;
    const QString name = QStringLiteral("O'Hara; DROP TABLE MODEL --");
    {
        E wizard;
        // Rows in reverse tree order, the group with its profile count.
        ASSERT_EQ(wizard.ProfileGroupInfos().Count(), 1);
        EXPECT_EQ(wizard.ProfileGroupInfos().Items(0)->InfoCheckBox->text(), "Section_A  (2 profiles)");
        ASSERT_TRUE(Export(wizard, file, name)) << wizard.LastMessage().toStdString();
        EXPECT_EQ(wizard.LastMessage(), "Export completed");
    }
    // Appended after the largest key; the rows that were there stay.
    {
        TSqlConnection check;
        std::unique_ptr<TekKvSourceFirebird> fb;
        TSqlConnection *c = &check;
        if (Firebird()) {
            fb = std::make_unique<TekKvSourceFirebird>();
            fb->SetHostName(Server().Host);
            fb->SetPort(Server().Port);
            fb->SetDatabase(file);
            fb->SetUserName(Server().User);
            fb->SetPassword(Server().Password);
            fb->SetOpen(true);
            c = fb->SQLConnection();
        } else {
            check.SetDatabaseName(file);
            check.Open();
        }
        auto q =
            c->OpenQuery(QStringLiteral("SELECT MODELID, MODELNAME, PURPOSE, COORSYSID, TOWNNO FROM MODEL ORDER BY "
                                        "MODELID"));
        QStringList rows;
        for (q->First(); !q->Eof(); q->Next())
            rows << q->FieldByName(QStringLiteral("MODELID")).AsString() + QLatin1Char(':')
                        + q->FieldByName(QStringLiteral("MODELNAME")).AsString() + QLatin1Char(':')
                        + q->FieldByName(QStringLiteral("PURPOSE")).AsString() + QLatin1Char(':')
                        + q->FieldByName(QStringLiteral("COORSYSID")).AsString() + QLatin1Char(':')
                        + (q->FieldByName(QStringLiteral("TOWNNO")).IsNull() ? QStringLiteral("null")
                                                                             : QStringLiteral("set"));
        EXPECT_EQ(rows, QStringList({"3:Old three:::null", "7:Old seven:::null", "8:" + name + ":2:32:null"}));
        q.reset();
        // Codes left at "(none)" leave their columns out.
        auto unset = c->OpenQuery(QStringLiteral("SELECT COUNT(*) AS N FROM MODEL WHERE MODELID = 8 AND TOWNNO IS NULL "
                                                 "AND ENVCEN IS NULL AND REGION IS NULL AND VERTICALREF IS NULL"));
        EXPECT_EQ(unset->FieldByName(QStringLiteral("N")).AsInteger(), 1);
        unset.reset();
        // A blank node writes no cell but keeps its number; layer type 2 gives 9 and 10.
        auto cells = c->OpenQuery(QStringLiteral("SELECT CELLNO FROM CELLVALUE WHERE GRIDID = 1 ORDER BY CELLNO"));
        QStringList numbers;
        for (cells->First(); !cells->Eof(); cells->Next())
            numbers << cells->FieldByName(QStringLiteral("CELLNO")).AsString();
        cells.reset();
        auto params = c->OpenQuery(
            QStringLiteral("SELECT LAYERPARAMETERTYPECODE FROM LAYERPARAMETER ORDER BY LAYERPARAMETERTYPECODE"));
        QStringList codes;
        for (params->First(); !params->Eof(); params->Next())
            codes << params->FieldByName(QStringLiteral("LAYERPARAMETERTYPECODE")).AsString();
        params.reset();
        EXPECT_EQ(codes, QStringList({"9", "10"}));
        // The data use: items inside the area, "b" for wells, "0" for the excluded one.
        auto inc = c->OpenQuery(QStringLiteral("SELECT * FROM INCEXCDATA ORDER BY DATAID"));
        QStringList use;
        for (inc->First(); !inc->Eof(); inc->Next())
            use << QStringList{inc->FieldByName(QStringLiteral("MODELID")).AsString(),
                               inc->FieldByName(QStringLiteral("DATAID")).AsString(),
                               inc->FieldByName(QStringLiteral("EXTDATATYPE")).AsString(),
                               inc->FieldByName(QStringLiteral("INCLUDE")).AsString(),
                               inc->FieldByName(QStringLiteral("REMARK")).AsString()}
                       .join(':');
        inc.reset();
        EXPECT_EQ(use, QStringList({"8:W1:b:1:good", "8:W2:b:0:bad"}));
        const bool topFirst = numbers == QStringList({"1", "3", "4", "5", "6"});
        const bool baseFirst = numbers == QStringList({"1", "2", "3", "4", "5", "6"});
        EXPECT_TRUE(topFirst || baseFirst) << numbers.join(',').toStdString();
        if (fb)
            fb->SetOpen(false);
        else
            check.Close();
    }

    // The exported objects go; the import brings them back from the database.
    for (TekKvObject *o : std::vector<TekKvObject *>{
             MdbFind<TekKvSurface>(QStringLiteral("Top_Sand")), MdbFind<TekKvSurface>(QStringLiteral("Base Sand")),
             MdbFind<TekKvXYZPoints>(QStringLiteral("Picks")), MdbFind<TekKvFreeformLayer>(QStringLiteral("Sand")),
             TekKalvoraManager::GetKvObject(QStringLiteral("Section_A"), {})})
        objects.DeleteObject(o);
    ASSERT_TRUE(Objects<TekKvSurface>().empty());
    ProjectSettings()->SetTerrainModelName(QString());
    Import(file, answers, QStringLiteral("8, ") + name);
    if (HasFatalFailure())
        return;
    std::map<QString, QString> gridsBack, nodesBack;
    for (TekKvSurface *s : Objects<TekKvSurface>()) {
        ASSERT_NE(s->Grid(), nullptr) << s->DisplayName().toStdString();
        gridsBack[s->DisplayName()] = MdbGridText(MdbGridOf(*s->Grid()));
    }
    EXPECT_EQ(gridsBack, grids);
    for (auto *p : Objects<TekKvFenceProfile>())
        nodesBack[p->DisplayName()] = MdbNodesText(*p->FenceNodes());
    EXPECT_EQ(nodesBack, nodes);
    auto *picks = MdbFind<TekKvXYZPoints>(QStringLiteral("Picks"));
    ASSERT_NE(picks, nullptr);
    EXPECT_EQ(MdbPointsText(*picks), points);
    auto *sand = MdbFind<TekKvFreeformLayer>(QStringLiteral("Sand"));
    ASSERT_NE(sand, nullptr);
    EXPECT_EQ(sand->TopSurfaceName(), "Top_Sand");
    EXPECT_EQ(sand->BotSurfaceName(), "Base Sand");
    // The group lists its profiles by descending key: the later child first.
    auto *group = TekKalvoraManager::GetKvObject(QStringLiteral("Section_A"), {});
    ASSERT_NE(group, nullptr);
    // Written last child first, read back in key order, each put first: the
    // group shows its profiles as the project had them.
    QStringList children;
    for (int i = 0; i < group->Count(); ++i)
        if (auto *o = dynamic_cast<TekKvObject *>(group->Children(i)))
            children << o->DisplayName();
    EXPECT_EQ(children, QStringList({"P1", "P2"}));
    // The first imported band is the terrain, unasked; the first grid is red.
    EXPECT_EQ(ProjectSettings()->TerrainModelName(), "Top_Sand");
    EXPECT_EQ(GetModelGridColor(0), GetModelGridColor(20));
    EXPECT_EQ(GetModelGridColor(0), TColor(0x0000FF));
}

// Any error inside the export rolls all of it back: the counts the engine's
// own client reads stay as they were, and Finish stays open.
TEST_P(ModelDBTransfer, FailedExportLeavesTheDatabaseUnchanged)
{
    const QString file = MakeTarget(QStringLiteral("rollback"), QStringLiteral("PROFILEPOINT"));
    if (file.isEmpty())
        GTEST_SKIP() << "Firebird: " << Server().Error.toStdString();
    ASSERT_NO_FATAL_FAILURE(BuildModel());
    const QString before = Counts(file);
    ASSERT_TRUE(before.startsWith("MODEL=2 ")) << before.toStdString();
    kvtest::TAnswers answers;
    E wizard;
    EXPECT_FALSE(Export(wizard, file, QStringLiteral("Doomed")));
    EXPECT_TRUE(wizard.LastMessage().startsWith("The export failed and nothing was written"))
        << wizard.LastMessage().toStdString();
    EXPECT_EQ(wizard.Wizard()->ActivePage(), E::wpFinish);
    EXPECT_FALSE(wizard.ExportComplete());
    EXPECT_EQ(Counts(file), before);
}

INSTANTIATE_TEST_SUITE_P(Engines, ModelDBTransfer, ::testing::Values("SQLite", "Firebird"));

class ModelDBExportTarget : public ModelDBFixture
{
};

// The Database page refuses what it cannot write, each with its message.
TEST_F(ModelDBExportTarget, DatabasePageRefusesFilesItCannotWrite)
{
    const QString access = work.filePath(QStringLiteral("model.mdb"));
    kvtest::writeFile(access, "not written here");
    const QString outdated = work.filePath(QStringLiteral("old.sqlite"));
    {
        TSqlConnection c;
        c.SetDatabaseName(outdated);
        c.Open();
        c.ExecSQL(QStringLiteral("CREATE TABLE MODEL (MODELID INTEGER)"));
        // A name that would match PURPOSE_LIST as a LIKE pattern is not that table.
        c.ExecSQL(QStringLiteral("CREATE TABLE PURPOSEXLIST (CODE INTEGER)"));
        c.Close();
    }
    struct TCase
    {
        QString File;
        const char *Message;
    };
    const TCase cases[] = {
        {work.filePath(QStringLiteral("missing.sqlite")), "Select target database!"},
        {access, "Access databases cannot be written by this program."},
        {outdated, "The target database format is outdated!"},
    };
    kvtest::TAnswers answers;
    for (const TCase &c : cases) {
        E wizard;
        ASSERT_TRUE(wizard.NextClick());
        wizard.SetFileName(c.File);
        EXPECT_FALSE(wizard.NextClick()) << c.File.toStdString();
        EXPECT_EQ(wizard.Wizard()->ActivePage(), E::wpDatabase);
        EXPECT_TRUE(wizard.LastMessage().startsWith(QString::fromLatin1(c.Message)))
            << wizard.LastMessage().toStdString();
    }
}

// Without the layer-type table (a table whose name differs only where the
// real one has "_" does not count) the import makes no layers, the rest comes.
TEST_F(ModelDBExportTarget, ImportWithoutTheLayerTypeTableMakesNoLayers)
{
    const QString file = work.filePath(QStringLiteral("nolayers.sqlite"));
    {
        TSqlConnection c;
        c.SetDatabaseName(file);
        c.Open();
        for (const char *sql : kModelDBSchema) {
            const QString s = QString::fromLatin1(sql);
            if (!s.contains(QStringLiteral("LAYERTYPE_LIST")))
                c.ExecSQL(s);
        }
        c.ExecSQL(QStringLiteral("CREATE TABLE LAYERTYPEXLIST (LAYERTYPECODE INTEGER, SHORTTEXT VARCHAR(50))"));
        c.ExecSQL(QStringLiteral("CREATE TABLE LAYERTYPE_LIST (LAYERTYPECODE INTEGER, SHORTTEXT VARCHAR(50))"));
        c.ExecSQL(QStringLiteral("INSERT INTO LAYERTYPE_LIST VALUES (2, 'Clay')"));
        c.Close();
    }
    ASSERT_NO_FATAL_FAILURE(BuildModel());
    kvtest::TAnswers answers;
    {
        E wizard;
        ASSERT_TRUE(Export(wizard, file, QStringLiteral("Layered"))) << wizard.LastMessage().toStdString();
    }
    ASSERT_EQ(
        kvtest::runProgram(QStringLiteral("sqlite3"), {file, QStringLiteral("DROP TABLE LAYERTYPE_LIST")}, nullptr), 0);
    for (TekKvObject *o : std::vector<TekKvObject *>{
             MdbFind<TekKvSurface>(QStringLiteral("Top_Sand")), MdbFind<TekKvSurface>(QStringLiteral("Base Sand")),
             MdbFind<TekKvXYZPoints>(QStringLiteral("Picks")), MdbFind<TekKvFreeformLayer>(QStringLiteral("Sand")),
             TekKalvoraManager::GetKvObject(QStringLiteral("Section_A"), {})})
        objects.DeleteObject(o);
    Import(file, answers, QStringLiteral("8, Layered"));
    if (HasFatalFailure())
        return;
    EXPECT_EQ(Objects<TekKvSurface>().size(), 2u);
    EXPECT_EQ(Objects<TekKvFenceProfile>().size(), 2u);
    EXPECT_NE(MdbFind<TekKvXYZPoints>(QStringLiteral("Picks")), nullptr);
    EXPECT_TRUE(Objects<TekKvFreeformLayer>().empty());
}

// The wizard's own behaviour: the GUID button, the program's version on the
// Model ID page, the question on Cancel, and a point set whose dataset lacks
// field names.
TEST_F(ModelDBExportTarget, GuidVersionCancelQuestionAndPointFieldCheck)
{
    const QString file = work.filePath(QStringLiteral("target.sqlite"));
    {
        TSqlConnection c;
        c.SetDatabaseName(file);
        c.Open();
        for (const char *sql : kModelDBSchema)
            c.ExecSQL(QString::fromLatin1(sql));
        c.Close();
    }
    ASSERT_NO_FATAL_FAILURE(BuildModel());
    kvtest::TAnswers answers(TModalResult::mrNo);
    E wizard;
    wizard.show();
    ASSERT_TRUE(wizard.NextClick());
    wizard.SetFileName(file);
    ASSERT_TRUE(wizard.NextClick()) << wizard.LastMessage().toStdString();
    ASSERT_EQ(wizard.Wizard()->ActivePage(), E::wpModel);
    EXPECT_EQ(wizard.eSoftware->text(), "Kalvora3D");
    // "..." writes a new GUID in braces each time.
    wizard.bModelGUID->click();
    const QString first = wizard.eModelGUID->text();
    wizard.bModelGUID->click();
    EXPECT_EQ(first.size(), 38);
    EXPECT_TRUE(first.startsWith('{') && first.endsWith('}')) << first.toStdString();
    EXPECT_NE(wizard.eModelGUID->text(), first);
    // Entering the page again puts the program's version back.
    wizard.eSWVersion->setText(QStringLiteral("typed"));
    ASSERT_TRUE(wizard.Wizard()->GoBack());
    ASSERT_TRUE(wizard.NextClick());
    EXPECT_EQ(wizard.eSWVersion->text(), QCoreApplication::applicationVersion());
    // Cancel before a completed export asks; No keeps the wizard open.
    wizard.Wizard()->CancelButton()->click();
    EXPECT_TRUE(answers.Texts.contains("Close the Model Database Export wizard?"));
    EXPECT_TRUE(wizard.isVisible());
    // A ticked point set whose dataset has no Y and Z field names stops Finish.
    auto *ds = dynamic_cast<TekKvDatasetTabular *>(Datasets().GetDataset(QStringLiteral("PicksTable")));
    ASSERT_NE(ds, nullptr);
    ds->FieldNameY.clear();
    ds->FieldNameZ.clear();
    while (wizard.Wizard()->ActivePage() != E::wpDigiPoints)
        ASSERT_TRUE(wizard.NextClick());
    wizard.bCheckAll->click();
    while (wizard.Wizard()->ActivePage() != E::wpFinish)
        ASSERT_TRUE(wizard.NextClick());
    EXPECT_FALSE(wizard.FinishClick());
    EXPECT_EQ(wizard.LastMessage(),
              "Field name for Y Z in dataset PicksTable is not configured properly (XYZ Points: Picks)");
    answers.SetAnswer(TModalResult::mrYes);
    wizard.Wizard()->CancelButton()->click();
    EXPECT_FALSE(wizard.isVisible());
}

// The Model Database choice decides what the model import makes.
TEST_F(ModelDBExportTarget, ModelDatabaseChoiceDecidesWhatTheImportMakes)
{
    const QString file = work.filePath(QStringLiteral("choices.sqlite"));
    {
        TSqlConnection c;
        c.SetDatabaseName(file);
        c.Open();
        for (const char *sql : kModelDBSchema)
            c.ExecSQL(QString::fromLatin1(sql));
        c.Close();
    }
    ASSERT_NO_FATAL_FAILURE(BuildModel());
    kvtest::TAnswers answers;
    {
        E wizard;
        ASSERT_TRUE(Export(wizard, file, QStringLiteral("Choices"))) << wizard.LastMessage().toStdString();
    }
    struct TCase
    {
        const char *Choice;
        size_t Surfaces, Points, Profiles, Layers;
    };
    const TCase cases[] = {
        {"rbModelDB3", 2, 1, 2, 1}, // All
        {"rbModelDB4", 2, 0, 0, 0}, // All Grids
        {"rbModelDB5", 0, 1, 0, 0}, // All XYZ Points
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Choice);
        // An empty scene, then the import of the one model.
        DeleteAllSceneObjects(scene.get());
        CreateBaseProject(scene.get(), false, false, false, false, false, true, Extent());
        ProjectSettings()->SceneExtent() = Extent();
        W wizard;
        Driver d(wizard);
        d.ToLocalSource(answers, file);
        d.Click("rbAccessDatabase");
        ASSERT_TRUE(d.Next());
        d.Click("rbAccessModel");
        ASSERT_TRUE(d.Next());
        ASSERT_TRUE(d.Next());
        d.Click(c.Choice);
        ASSERT_TRUE(d.Next()) << wizard.LastMessage().toStdString();
        ASSERT_EQ(d.Page(), W::wpObjectModel);
        EXPECT_EQ(wizard.Wizard()->Title(d.Page()), "Model");
        d.Choose("cbModelModel", QStringLiteral("8, Choices"));
        ASSERT_TRUE(d.Next());
        EXPECT_EQ(d.Child<QLineEdit>("leObjectName")->text(), "(automatic)");
        ASSERT_TRUE(wizard.FinishClick()) << wizard.LastMessage().toStdString();
        EXPECT_EQ(Objects<TekKvSurface>().size(), c.Surfaces);
        EXPECT_EQ(Objects<TekKvXYZPoints>().size(), c.Points);
        EXPECT_EQ(Objects<TekKvFenceProfile>().size(), c.Profiles);
        EXPECT_EQ(Objects<TekKvFreeformLayer>().size(), c.Layers);
    }
}

// Which objects the pages list: online and enabled surfaces (the last in the
// tree first), every solid layer, and with "Other Extent" the grid cropped to
// the nodes inside it.
TEST_F(ModelDBExportTarget, RowsListTheExportableObjectsAndOtherExtentCropsTheGrid)
{
    const QString file = work.filePath(QStringLiteral("rows.sqlite"));
    {
        TSqlConnection c;
        c.SetDatabaseName(file);
        c.Open();
        for (const char *sql : kModelDBSchema)
            c.ExecSQL(QString::fromLatin1(sql));
        c.Close();
    }
    ASSERT_NO_FATAL_FAILURE(BuildModel());
    MdbFind<TekKvFreeformLayer>(QStringLiteral("Sand"))->SetEnabled(false);
    kvtest::TAnswers answers;
    {
        E wizard;
        QStringList grids;
        for (int i = 0; i < wizard.GridInfos().Count(); ++i)
            grids << wizard.GridInfos().Items(i)->InfoCheckBox->text();
        // "Top_Sand" was inserted before "Base Sand" at the top of the tree.
        EXPECT_EQ(grids, QStringList({"Top_Sand", "Base Sand"}));
        EXPECT_EQ(wizard.LayerInfos().Count(), 1);
        EXPECT_EQ(wizard.DataInfos().Count(), 1);
    }
    MdbFind<TekKvSurface>(QStringLiteral("Base Sand"))->SetEnabled(false);
    MdbFind<TekKvFreeformLayer>(QStringLiteral("Sand"))->SetEnabled(true);
    {
        E wizard;
        ASSERT_EQ(wizard.GridInfos().Count(), 1);
        EXPECT_EQ(wizard.GridInfos().Items(0)->KvSurface->DisplayName(), "Top_Sand");
        // Only the grid, cropped to its two western columns.
        ASSERT_TRUE(wizard.NextClick());
        wizard.SetFileName(file);
        ASSERT_TRUE(wizard.NextClick());
        while (wizard.Wizard()->ActivePage() != E::wpModelArea)
            ASSERT_TRUE(wizard.NextClick());
        wizard.rbOtherExtent->setChecked(true);
        EXPECT_TRUE(wizard.frExtent->isEnabled());
        wizard.frExtent->InitControls(TqmExtent(504900, 505150, 6104900, 6105200));
        ASSERT_TRUE(wizard.NextClick());
        wizard.bCheckAll->click();
        while (wizard.Wizard()->ActivePage() != E::wpFinish)
            ASSERT_TRUE(wizard.NextClick());
        ASSERT_TRUE(wizard.FinishClick()) << wizard.LastMessage().toStdString();
    }
    QString out;
    ASSERT_EQ(kvtest::runProgram(QStringLiteral("sqlite3"),
                                 {file, QStringLiteral("SELECT NCOLS, NROWS, XLOWLEFT, YLOWLEFT FROM GRID2DREG; SELECT "
                                                       "group_concat(CELLNO || '=' || FLOATVAL, ' ') FROM CELLVALUE; "
                                                       "SELECT COUNT(*) FROM AREADATA;")},
                                 &out),
              0);
    EXPECT_EQ(out.simplified(), "2|2|505000.0|6105000.0 1=10.25 3=20.25 4=21.25 5");
}

// "Other Extent" reads the surface's grid dataset again for that extent, so an
// extent larger than the scene's exports the nodes inside it that the scene
// does not hold; "Current Scene Extent" exports the surface's grid as the
// scene holds it.
TEST_F(ModelDBExportTarget, OtherExtentReadsTheSurfacesGridAgainForThatExtent)
{
    struct TCase
    {
        const char *What;
        bool Other;
        const char *Rows; // Grid2DReg and the cells written
    };
    const TCase cases[] = {
        {"the scene's western column", false, "1|2|505000.0|6105000.0 1=10.25 2=20.25"},
        {"the whole file", true, "3|2|505000.0|6105000.0 1=10.25 3=12.25 4=20.25 5=21.25 6=22.25"},
    };
    ASSERT_NO_FATAL_FAILURE(BuildModel());
    MdbFind<TekKvSurface>(QStringLiteral("Base Sand"))->SetEnabled(false);
    // The scene holds the western column of the surface's grid only.
    ProjectSettings()->SceneExtent() = TqmExtent(504960, 505040, 6104960, 6105140);
    TekKvSurface *top = MdbFind<TekKvSurface>(QStringLiteral("Top_Sand"));
    ASSERT_TRUE(top->RefreshData());
    ASSERT_EQ(top->Grid()->NumNodesX(), 1);
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.What);
        const QString file = work.filePath(QStringLiteral("other%1.sqlite").arg(int(c.Other)));
        {
            TSqlConnection db;
            db.SetDatabaseName(file);
            db.Open();
            for (const char *sql : kModelDBSchema)
                db.ExecSQL(QString::fromLatin1(sql));
            db.Close();
        }
        kvtest::TAnswers answers;
        {
            E wizard;
            ASSERT_TRUE(wizard.NextClick());
            wizard.SetFileName(file);
            ASSERT_TRUE(wizard.NextClick());
            while (wizard.Wizard()->ActivePage() != E::wpModelArea)
                ASSERT_TRUE(wizard.NextClick());
            if (c.Other) {
                wizard.rbOtherExtent->setChecked(true);
                wizard.frExtent->InitControls(TqmExtent(504900, 505250, 6104900, 6105200));
            }
            ASSERT_TRUE(wizard.NextClick());
            wizard.bCheckAll->click();
            while (wizard.Wizard()->ActivePage() != E::wpFinish)
                ASSERT_TRUE(wizard.NextClick());
            ASSERT_TRUE(wizard.FinishClick()) << wizard.LastMessage().toStdString();
        }
        QString out;
        ASSERT_EQ(kvtest::runProgram(QStringLiteral("sqlite3"),
                                     {file, QStringLiteral("SELECT NCOLS, NROWS, XLOWLEFT, YLOWLEFT FROM GRID2DREG; "
                                                           "SELECT group_concat(CELLNO || '=' || FLOATVAL, ' ') FROM "
                                                           "CELLVALUE;")},
                                     &out),
                  0);
        EXPECT_EQ(out.simplified(), QString::fromLatin1(c.Rows));
    }
}
