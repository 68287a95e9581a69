// Wells of tables of one's own choice on a served database (the layer table
// WELLLAYERS, the screen table SCREEN, the water level table WATLEVEL and the
// inclination table WELLTILTS of the borehole fixture) in a fixed extent
// through the Add Data wizard's cloud pages and the wells page's tabs equal
// the same tables read from the local file: layers, screens, water levels,
// inclinations and the rows of the water-level themes.
#include "CloudServiceFixture.h"
#include "CloudWizardSupport.h"
#include "WizardSupport.h"

#include "kvSourceManagerEditor.h"
#include "kvSourceRemote.h"
#include "kvWellDatasetDialog.h"
#include "kvWellFieldForms.h"
#include "kvTestServers.h"

#include "TestUtils.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QJsonObject>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

#include <functional>

namespace {

using W = TfKalvoraAddDataWizard;
using wizardtest::Driver;

class CloudGenericWells : public cloudtest::CloudWizardBase
{
protected:
    void SetUp() override
    {
        cloudtest::CloudWizardBase::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // "Select Source..." of the wells page's tabs, as the program installs it.
        InstallSourceDialogs();
    }

    // Picks the text AText in ACombo (which must list it).
    static void Pick(QComboBox *ACombo, const char *AText)
    {
        const int i = ACombo->findText(QString::fromLatin1(AText));
        EXPECT_GE(i, 0) << AText;
        ACombo->setCurrentIndex(i);
    }

    // Chooses ATable on the tab ATab of the wells page and answers the field
    // form it opens with AAnswer (the form of a served table opens after the
    // service has given its columns, so the answer waits for it).
    template <typename TForm>
    static void ChooseTable(TfekKalvoraWellDatasetFrame *AFrame, int ATab, const char *ATable,
                            const std::function<void(TForm *)> &AAnswer)
    {
        bool answered = false;
        QTimer poll;
        int tries = 0;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto *form = dynamic_cast<TForm *>(QApplication::activeModalWidget());
            if (!form) {
                if (++tries > 3000)
                    poll.stop();
                return;
            }
            poll.stop();
            AAnswer(form);
            form->bOK->click();
            answered = true;
        });
        poll.start(5);
        QComboBox *box = AFrame->cboTableName[ATab];
        const int table = box->findText(QString::fromLatin1(ATable));
        ASSERT_GE(table, 0) << ATable << " in " << box->count() << " tables";
        box->setCurrentIndex(table);
        emit box->activated(table);
        ASSERT_TRUE(answered) << ATable;
    }

    // The layer, screen, water level and inclination tables and their
    // columns, and an extent that leaves wells out.
    static void ChooseTables(TfekKalvoraWellDatasetFrame *AFrame)
    {
        AFrame->cbExtentFixed->setChecked(true);
        AFrame->seMinX->setValue(503000);
        AFrame->seMaxX->setValue(514000);
        AFrame->seMinY->setValue(6104000);
        AFrame->seMaxY->setValue(6116000);
        ChooseTable<TfrmKalvoraWellDatasetLayerFieldsForm>(AFrame, 0, "WELLLAYERS",
                                                           [](TfrmKalvoraWellDatasetLayerFieldsForm *AForm) {
                                                               Pick(AForm->cboWellKey, "WELL");
                                                               Pick(AForm->cboXPosition, "EAST");
                                                               Pick(AForm->cboYPosition, "NORTH");
                                                               Pick(AForm->cboElevation, "Z");
                                                               Pick(AForm->cboLayerTop, "TOP");
                                                               Pick(AForm->cboRockSymbol, "ROCKSYMBOL");
                                                               AForm->chUseLayerBottom->setChecked(true);
                                                               Pick(AForm->cboLayerBottom, "BOTTOM");
                                                           });
        ChooseTable<TfrmKalvoraWellDatasetFilterFieldsFrame>(AFrame, 1, "SCREEN",
                                                             [](TfrmKalvoraWellDatasetFilterFieldsFrame *AForm) {
                                                                 Pick(AForm->cboWellKey, "BOREHOLENO");
                                                                 Pick(AForm->cboLayerIndex, "SCREENNO");
                                                                 Pick(AForm->cboLayerTop, "TOP");
                                                                 Pick(AForm->cboLayerBottom, "BOTTOM");
                                                                 AForm->chkPosition->setChecked(false);
                                                             });
        ChooseTable<TfrmKalvoraWellDatasetWaterLevelFieldsFrame>(
            AFrame, 2, "WATLEVEL", [](TfrmKalvoraWellDatasetWaterLevelFieldsFrame *AForm) {
                Pick(AForm->cboWellKey, "BOREHOLENO");
                Pick(AForm->cboWaterLevel, "WATLEVMSL");
                AForm->rbElevation->setChecked(true);
                AForm->chkTimeOfMeasurement->setChecked(true);
                Pick(AForm->cboTimeOfMeasurement, "TIMEOFMEAS");
                AForm->chkWaterLevelIndex->setChecked(true);
                Pick(AForm->cboLevelIndex, "INTAKENO");
                AForm->chkFilterID->setChecked(true);
                Pick(AForm->cboFilterIndex, "INTAKENO");
                AForm->chkPosition->setChecked(false);
            });
        // The inclination table carries its wells' position, mapped too.
        ChooseTable<TfrmKalvoraWellDatasetInclinationFieldsForm>(
            AFrame, 3, "WELLTILTS", [](TfrmKalvoraWellDatasetInclinationFieldsForm *AForm) {
                Pick(AForm->cboWellKey, "WELL");
                Pick(AForm->cboDirection, "DIRECTION");
                Pick(AForm->cboAngle, "ANGLE");
                AForm->chkPosition->setChecked(true);
                Pick(AForm->cboXPos, "EAST");
                Pick(AForm->cboYPos, "NORTH");
            });
    }

    // "No|E|N|layers|screens|water levels|inclination" of every well, sorted.
    static QStringList WellRows(TekKvWells *AWells)
    {
        QStringList rows;
        for (int i = 0; i < AWells->StackCount(); ++i) {
            TekKvWell *w = AWells->Well(i);
            QStringList layers, screens, levels;
            const TekKvCylinderLayerInfos *infos = w->CylinderLayerInfos();
            for (int l = 0; l < infos->Count(); ++l) {
                const auto *info = infos->Items(l);
                const auto *well = dynamic_cast<const TekKvCylinderLayerWellInfo *>(info);
                layers
                    << QStringLiteral("%1/%2/%3").arg(info->Top).arg(info->Bottom).arg(well ? well->Code() : QString());
            }
            for (const TekKvWellFilterInfo &f : w->FilterInfos())
                screens << QStringLiteral("%1/%2/%3/%4")
                               .arg(f.FilterNumber)
                               .arg(double(f.Top), 0, 'f', 2)
                               .arg(double(f.Bottom), 0, 'f', 2)
                               .arg(f.DefaultsUsed);
            for (const TekKvWellWaterLevelInfo &l : w->WaterLevelInfos())
                levels << QStringLiteral("%1/%2/%3")
                              .arg(l.IntakeNo)
                              .arg(double(l.Elevation), 0, 'f', 2)
                              .arg(l.DateTime, 0, 'f', 4);
            rows << QStringLiteral("%1|%2|%3|%4|%5|%6|%7/%8")
                        .arg(w->IDStr())
                        .arg(w->Easting(), 0, 'f', 2)
                        .arg(w->Northing(), 0, 'f', 2)
                        .arg(layers.join(QLatin1Char(',')), screens.join(QLatin1Char(',')),
                             levels.join(QLatin1Char(',')))
                        .arg(double(w->IncDirection()), 0, 'f', 2)
                        .arg(double(w->IncAngle()), 0, 'f', 2);
        }
        rows.sort();
        return rows;
    }

    // The rows of a water-level theme read, as text, sorted ("-" for none).
    struct TTheme
    {
        const char *Name;
        TWLThemeType Type;
        QDateTime From, To;
        bool Season;
        int MinRows;
        // The season: first day and month, last day and month.
        int Days[2], Months[2];
    };
    static QStringList ThemeRows(TekKvDatasetWells *ASet, const TTheme &ATheme)
    {
        bool progress = false;
        const std::unique_ptr<TDataSet> rows =
            ASet->GetData_FilterWaterLevels(ATheme.Type, ATheme.From, ATheme.To, ATheme.Season, ATheme.Days[0],
                                            ATheme.Days[1], ATheme.Months[0], ATheme.Months[1], progress, false);
        if (!rows)
            return {QStringLiteral("no rows")};
        QStringList out;
        const bool screens = ATheme.Type == TWLThemeType::ttScreenWL;
        const QStringList numbers =
            screens ? QStringList{"XUTM", "YUTM", "ELEVATION", "SCREENNO", "BOTTOM", "F_TOP", "WATLEVMSL"}
                    : QStringList{"XUTM", "YUTM", "ELEVATION", "WATLEVMSL"};
        for (rows->First(); !rows->Eof(); rows->Next()) {
            QStringList row{rows->AsString(rows->FieldIndex("BOREHOLENO"))};
            for (const QString &n : numbers) {
                const int f = rows->FieldIndex(n);
                row << (rows->IsNull(f) ? QStringLiteral("-") : QString::number(rows->AsFloat(f), 'f', 2));
            }
            const int t = rows->FieldIndex("TIMEOFMEAS");
            row << (rows->IsNull(t) ? QStringLiteral("-") : rows->AsDateTime(t).toString(Qt::ISODate));
            out << row.join(QLatin1Char('|'));
        }
        out.sort();
        return out;
    }

    // The wizard's cloud pages on AEntry: the served tables of the borehole
    // fixture on every tab of the wells page, finished as AName.
    void AddCloudWells(const QString &AEntry, const QString &AName)
    {
        W wizard;
        ToCloudEntry(wizard, AEntry);
        Driver d(wizard);
        ASSERT_EQ(d.Page(), W::wpObjectNimbora);
        d.Click("rgNbGeneric1");
        ASSERT_TRUE(d.Next()) << wizard.LastMessage().toStdString();
        ASSERT_EQ(d.Page(), W::wpObjectWell);
        auto *frame = wizard.findChild<TfekKalvoraWellDatasetFrame *>();
        ASSERT_NE(frame, nullptr);
        TekKvSourceNimbora *cloud = nullptr;
        for (int i = 0; i < Sources().Count(); ++i)
            if (auto *s = dynamic_cast<TekKvSourceNimbora *>(Sources().Items(i)); s && s->DataName() == AEntry)
                cloud = s;
        ASSERT_NE(cloud, nullptr) << AEntry.toStdString();
        for (int tab : {1, 2, 3}) {
            wizardtest::OnNextDialog<TfKalvoraSourceManagerEditor>([&](TfKalvoraSourceManagerEditor *ADialog) {
                ADialog->SelectSource(cloud);
                ADialog->bOK->click();
            });
            frame->bSelectSource[tab]->click();
        }
        ChooseTables(frame);
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(d.Next()) << answers.Texts.join('\n').toStdString();
        ASSERT_TRUE(d.FinishAs(AName, answers));
    }

    static TekKvSourceNimbora *CloudSource()
    {
        for (int i = 0; i < Sources().Count(); ++i)
            if (auto *s = dynamic_cast<TekKvSourceNimbora *>(Sources().Items(i)))
                return s;
        return nullptr;
    }
};

TEST_F(CloudGenericWells, ScreensAndWaterLevelsThroughTheCloudPagesEqualTheLocalFile)
{
    {
        W wizard;
        ToCloudEntry(wizard, QStringLiteral("Jupiter test"));
        Driver d(wizard);
        ASSERT_EQ(d.Page(), W::wpObjectNimbora);
        d.Click("rgNbGeneric1");
        ASSERT_TRUE(d.Next()) << wizard.LastMessage().toStdString();
        ASSERT_EQ(d.Page(), W::wpObjectWell);
        auto *frame = wizard.findChild<TfekKalvoraWellDatasetFrame *>();
        ASSERT_NE(frame, nullptr);
        TekKvSourceNimbora *cloud = CloudSource();
        ASSERT_NE(cloud, nullptr);
        // The screens, water levels and inclinations come from the same
        // served database, chosen with "Select Source..." in the Source
        // Manager.
        for (int tab : {1, 2, 3}) {
            ASSERT_TRUE(frame->bSelectSource[tab]->isEnabled()) << frame->bSelectSource[tab]->toolTip().toStdString();
            bool listed = false;
            wizardtest::OnNextDialog<TfKalvoraSourceManagerEditor>([&](TfKalvoraSourceManagerEditor *ADialog) {
                ADialog->SelectSource(cloud);
                listed = ADialog->Source() == cloud;
                ADialog->bOK->click();
            });
            frame->bSelectSource[tab]->click();
            ASSERT_TRUE(listed) << tab;
            // The tab lists the served tables.
            EXPECT_GE(frame->cboTableName[tab]->findText("WATLEVEL"), 0) << tab;
        }
        ChooseTables(frame);
        if (HasFatalFailure())
            return;
        // "Preview SQL..." shows the service's statement with the values this
        // program sends for the active tab, never SQL text of its own.
        struct TPreview
        {
            int Tab;
            const char *Lines[3];
        };
        for (const TPreview &pv : {TPreview{0, {"table: WELLLAYERS", "orderby: WELL, TOP", "xcolumn: EAST"}},
                                   TPreview{1, {"table: SCREEN", "orderby: BOREHOLENO, SCREENNO", "columns: "}}}) {
            SCOPED_TRACE(pv.Tab);
            frame->pcTables->setCurrentIndex(pv.Tab);
            answers.Texts.clear();
            d.Click("bPreviewSQL");
            const QString shown = answers.Texts.join('\n');
            EXPECT_TRUE(shown.startsWith(QLatin1String("Generic.TableRows (a statement of the cloud data service")))
                << shown.toStdString();
            for (const char *line : pv.Lines)
                EXPECT_TRUE(shown.contains(QLatin1String(line))) << line << " in " << shown.toStdString();
            EXPECT_FALSE(shown.contains(QLatin1String("SELECT"), Qt::CaseInsensitive)) << shown.toStdString();
        }
        frame->pcTables->setCurrentIndex(0);
        ASSERT_TRUE(d.Next()) << answers.Texts.join('\n').toStdString();
        ASSERT_TRUE(d.FinishAs(QStringLiteral("Cloud wells with screens"), answers));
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
        auto *frame = wizard.findChild<TfekKalvoraWellDatasetFrame *>();
        ASSERT_NE(frame, nullptr);
        // The same file for the other tables (its own source).
        answers.SetFileName(cloudtest::service().WellsFile);
        for (int tab : {1, 2, 3})
            frame->bSelectFile[tab]->click();
        answers.SetFileName(QString());
        ChooseTables(frame);
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(d.Next()) << answers.Texts.join('\n').toStdString();
        ASSERT_TRUE(d.FinishAs(QStringLiteral("Local wells with screens"), answers));
    }
    auto wells = Objects<TekKvWells>();
    ASSERT_EQ(wells.size(), 2u);
    const int cloud = wells[0]->DisplayName() == QLatin1String("Cloud wells with screens") ? 0 : 1;
    const int local = 1 - cloud;
    auto *set = dynamic_cast<TekKvDatasetWells *>(Datasets().GetDataset(wells[cloud]->GetDatasetName()));
    ASSERT_NE(set, nullptr);
    ASSERT_EQ(set->SourceMode(), TekKvSourceModeWells::smwGeneric);
    for (TekKvSource *s : {set->GetSourceFilters(), set->GetSourceWaterLevels(), set->GetSourceInclinations()}) {
        ASSERT_NE(dynamic_cast<TekKvSourceNimbora *>(s), nullptr);
        EXPECT_EQ(s->SourceSubType(), TekKvSourceSubType::sstNbFirebird);
    }

    const QStringList cloudRows = WellRows(wells[cloud]), localRows = WellRows(wells[local]);
    // The extent holds about a third of the fixture's 300 wells.
    ASSERT_GT(localRows.size(), 50);
    ASSERT_LT(localRows.size(), 200);
    EXPECT_EQ(cloudRows.join('\n').toStdString(), localRows.join('\n').toStdString());
    // Screens, water levels and inclinations were read, not only layers.
    int screens = 0, levels = 0, tilted = 0;
    for (int i = 0; i < wells[cloud]->StackCount(); ++i) {
        screens += int(wells[cloud]->Well(i)->FilterInfos().size());
        levels += int(wells[cloud]->Well(i)->WaterLevelInfos().size());
        tilted += wells[cloud]->Well(i)->IncAngle() != 0;
    }
    EXPECT_GT(screens, 40);
    EXPECT_GT(levels, 40);
    EXPECT_GT(tilted, 40);

    // The water-level themes: the tables joined from the service's rows give
    // the rows of the local statement (a date range and seasons across the
    // new year, within a year and within a month included).
    auto *localSet = dynamic_cast<TekKvDatasetWells *>(Datasets().GetDataset(wells[local]->GetDatasetName()));
    ASSERT_NE(localSet, nullptr);
    EXPECT_TRUE(set->HasScreenWLThemeSupport());
    const QDateTime from(QDate(2003, 1, 1), QTime(0, 0)), to(QDate(2007, 6, 30), QTime(0, 0));
    const TTheme themes[] = {
        {"levels", TWLThemeType::ttWL, {}, {}, false, 50, {1, 31}, {1, 12}},
        {"screen levels", TWLThemeType::ttScreenWL, {}, {}, false, 50, {1, 31}, {1, 12}},
        // Every well of the fixture has a screen.
        {"levels without screens", TWLThemeType::ttNotScreenWL, {}, {}, false, 0, {1, 31}, {1, 12}},
        {"levels of a date range", TWLThemeType::ttWL, from, to, false, 10, {1, 31}, {1, 12}},
        {"screen levels of a winter", TWLThemeType::ttScreenWL, {}, {}, true, 10, {10, 20}, {11, 2}},
        {"levels of a spring", TWLThemeType::ttWL, {}, {}, true, 10, {5, 25}, {3, 6}},
        {"levels of one month", TWLThemeType::ttWL, from, to, true, 1, {5, 25}, {7, 7}},
    };
    for (const TTheme &t : themes) {
        answers.Texts.clear();
        const QStringList c = ThemeRows(set, t), l = ThemeRows(localSet, t);
        EXPECT_TRUE(answers.Texts.isEmpty()) << t.Name << ": " << answers.Texts.join('\n').toStdString();
        EXPECT_GE(l.size(), t.MinRows) << t.Name;
        EXPECT_EQ(c.join('\n').toStdString(), l.join('\n').toStdString()) << t.Name;
    }

    // A condition of one's own is not sent: the read says why.
    set->SQLWhere = QStringLiteral("\"Z > 20\"");
    answers.Texts.clear();
    EXPECT_EQ(ThemeRows(set, themes[0]), QStringList{QStringLiteral("no rows")});
    EXPECT_TRUE(answers.Texts.join('\n').contains(QLatin1String("a condition of your own cannot go")))
        << answers.Texts.join('\n').toStdString();
}

// A water-level theme read of served tables that reaches the row limit of
// the served database's entry says so, with the dataset's name in front.
TEST_F(CloudGenericWells, AThemeReadAtTheRowLimitSaysSo)
{
    const kvtest::DbServer &pg = kvtest::postgresServer();
    const QJsonObject entry{{"DataType", "Jupiter"},
                            {"DataName", "Jupiter limited"},
                            {"DataVersion", 1},
                            {"Description", "Boreholes, a few rows a read"},
                            {"SrcDriverName", "Firebird"},
                            {"SrcHostName", pg.Host},
                            {"SrcPort", pg.Port},
                            {"SrcDatabase", cloudtest::service().JupiterDatabase},
                            {"SrcUserName", pg.User},
                            {"EPSG", 25832},
                            {"MaxLimit", 20},
                            {"MinX", 500000},
                            {"MaxX", 520000},
                            {"MinY", 6100000},
                            {"MaxY", 6120000}};
    QString out;
    ASSERT_EQ(cloudtest::runAdminOnEntry(QStringLiteral("add-source"), entry, {}, &out), 0) << out.toStdString();
    AddCloudWells(QStringLiteral("Jupiter limited"), QStringLiteral("Limited cloud wells"));
    if (HasFatalFailure())
        return;
    auto wells = Objects<TekKvWells>();
    ASSERT_EQ(wells.size(), 1u);
    auto *set = dynamic_cast<TekKvDatasetWells *>(Datasets().GetDataset(wells[0]->GetDatasetName()));
    ASSERT_NE(set, nullptr);
    ASSERT_EQ(set->GetSourceLayers()->SrcMaxLimit(), 20);
    answers.Texts.clear();
    ThemeRows(set, {"levels", TWLThemeType::ttWL, {}, {}, false, 0, {1, 31}, {1, 12}});
    EXPECT_TRUE(answers.Texts.contains(
        set->DatasetName()
        + QStringLiteral(": Not all WATER LEVELS are loaded, since maximum records are exceeded for Nimbora.")))
        << answers.Texts.join('\n').toStdString();
}

// The inclination form of a cloud dataset lists the columns of its served
// table also while the cloud source has not been opened yet (a source of the
// Source Manager that knows its service but not yet the kind of its
// database): the service names them.
TEST_F(CloudGenericWells, TheInclinationFormListsTheServedTablesColumnsBeforeTheSourceFirstOpens)
{
    auto made = std::make_unique<TekKvSourceNimbora>();
    made->SetSourceName(QStringLiteral("Cloud"));
    made->SetSource(cloudtest::service().Host);
    made->SetPort(cloudtest::service().Port);
    made->SetDataType(QStringLiteral("Jupiter"));
    made->SetDataName(QStringLiteral("Jupiter test"));
    made->SetDataVersion(1);
    TekKvSourceNimbora *cloud = made.get();
    Sources().Add(std::move(made));
    ASSERT_FALSE(cloud->GetOpen());
    TekKvDatasetWells set;
    set.SetSourceName(QStringLiteral("Cloud"));
    set.SourceInfoInclinations()->SourceName = QStringLiteral("Cloud");
    answers.Texts.clear();
    TInclinationFieldsUpdatedEvent keep = [](const TekKvDatasetWellsInclinationsFieldInfo &) {};
    TfrmKalvoraWellDatasetInclinationFieldsForm form(nullptr, &set, cloud, QStringLiteral("WELLTILTS"), keep);
    EXPECT_TRUE(answers.Texts.isEmpty()) << answers.Texts.join('\n').toStdString();
    for (QComboBox *box : {form.cboWellKey, form.cboDirection, form.cboAngle, form.cboXPos, form.cboYPos})
        for (const char *column : {"WELL", "DIRECTION", "ANGLE", "EAST", "NORTH"})
            EXPECT_GE(box->findText(QString::fromLatin1(column)), 0) << column << " in " << box->count() << " items";
}

} // namespace
