// The windows of the document planes: the sub-object dialog filled from and
// written into its sub-object (its tabular datasets on database tables, picked
// in the dataset picker), and the item window's picture, axis and size
// warning.
#include "SceneObjectFixtures.h"
#include "TestAnswers.h"

#include "kvDatasetFrames.h"
#include "kvDatasetManager.h"
#include "kvDatasetTabular.h"
#include "kvSource.h"
#include "kvSqlConnection.h"
#include "kvSubObjectPlaneForms.h"
#include "qmCustomChart.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>

#include <gtest/gtest.h>

using namespace scenetest;

namespace {

// Collects the entries in display order, so a comparison also catches extra, missing or moved
// ones.
QStringList items(const QComboBox *ABox)
{
    QStringList r;
    for (int i = 0; i < ABox->count(); ++i)
        r << ABox->itemText(i);
    return r;
}

// Puts its own source and dataset managers in place of the global ones and gives them two
// datasets. Each dataset reaches its table through a source found by name.
class PlaneForms : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetKalvoraSourceManager(&sources);
        // The previous manager is kept for TearDown. The new one is a member of the fixture, so
        // the global pointer would dangle after the test if it were not put back.
        before = KalvoraDatasetManager();
        SetKalvoraDatasetManager(&datasets);
        // Two tables of the same layout but for the top elevation's name.
        for (const char *name : {"Logs", "Photos"}) {
            const QString top =
                QLatin1String(name) == QLatin1String("Logs") ? QStringLiteral("TOP") : QStringLiteral("HIGH");
            const QString db = dir.filePath(QString::fromLatin1(name) + QStringLiteral(".sqlite"));
            {
                // The connection lives in its own block, so it is gone before the source is
                // pointed at the database file.
                TSqlConnection c;
                c.SetDatabaseName(db);
                c.Open();
                // The column types matter: the REAL and INTEGER columns are offered as elevations,
                // the two TEXT columns as file fields.
                c.ExecSQL(QStringLiteral("CREATE TABLE ROWS (ID TEXT, %1 REAL, BOT INTEGER, FILE TEXT)").arg(top));
            }
            TekKvSource *s = sources.AddNewSource(TekKvSourceType::stAccess);
            s->SetSource(db);
            s->SetSourceSubType(TekKvSourceSubType::sstAccess);
            s->SetSourceName(QString::fromLatin1(name));
            auto ds = std::make_unique<TekKvDatasetTabular>();
            ds->SetDatasetName(QString::fromLatin1(name));
            // Source and dataset carry the same name, but this call is what links them. From then
            // names the table to read.
            ds->SetSourceName(QString::fromLatin1(name));
            ds->From = QStringLiteral("ROWS");
            datasets.Add(std::move(ds));
        }
    }
    void TearDown() override
    {
        SetKalvoraDatasetManager(before);
        SetKalvoraSourceManager(nullptr);
    }
    // Members are destroyed in reverse order: the datasets go before the sources, and the
    // directory with the database files goes after both.
    SceneFixture fx;
    QTemporaryDir dir;
    TekKalvoraSourceManager sources;
    TekKalvoraDatasetManager datasets;
    TekKalvoraDatasetManager *before = nullptr;
};

} // namespace

TEST_F(PlaneForms, DocEditorFillsFromTheDatasetAndStoresOnOk)
{
    // Collects the message texts shown while it exists, so the test can check that opening the
    // dialog raised none.
    kvtest::TAnswers answers;
    TestObject host(nullptr);
    TekSubObjectPlaneDoc doc(&host);
    doc.SetDatasetName(QStringLiteral("Logs"));
    doc.FieldZMax = QStringLiteral("TOP");
    // Neither table has a column of this name. The dialog must show it as none and not add it to
    // the list.
    doc.FieldURL = QStringLiteral("GONE");
    doc.ProfilePositionH = TekSubPlanePositionH::spphNone;
    int applied = 0;
    // The callback counts how often the dialog applies its changes; a single OK must lead to
    // exactly one call.
    auto *dlg = new TfSubObjectPlaneDocEditor(&doc, [&applied] { ++applied; });
    EXPECT_EQ(dlg->windowTitle(), "Image Plane Doc Editor");
    dlg->show();
    EXPECT_EQ(dlg->pcPages->currentIndex(), 0);
    EXPECT_EQ(dlg->eName->text(), "Document With Position");
    EXPECT_EQ(items(dlg->frDataset->cbDataset), (QStringList{"Logs", "Photos"}));
    EXPECT_EQ(dlg->frDataset->GetDatasetName(), "Logs");
    EXPECT_EQ(dlg->frDataset->eOnline->text(), "Yes");
    // Numeric fields for the elevations, text fields for the file.
    EXPECT_EQ(items(dlg->cboZMax), (QStringList{"(none)", "TOP", "BOT"}));
    EXPECT_EQ(items(dlg->cboURL), (QStringList{"(none)", "ID", "FILE"}));
    EXPECT_EQ(dlg->cboZMax->currentText(), "TOP");
    EXPECT_EQ(dlg->cboURL->currentText(), "(none)") << "a field the dataset lacks shows as none";
    EXPECT_TRUE(dlg->rbRight->isChecked()) << "no position shows as Right";
    EXPECT_TRUE(answers.Texts.isEmpty());

    // Another dataset keeps the choices it still has.
    dlg->frDataset->cbDataset->setCurrentText("Photos");
    // TOP does not exist in this table, so the upper field falls back to none, which the stored
    // value after OK confirms. BOT is in both tables.
    EXPECT_EQ(items(dlg->cboZMax), (QStringList{"(none)", "HIGH", "BOT"}));
    dlg->cboZMin->setCurrentText("BOT");
    // Changing the text in code does not make Qt send activated, which is meant for a choice by
    // the user. It is sent by hand here to bring up the refresh hint.
    emit dlg->cboZMin->activated(dlg->cboZMin->currentIndex());
    EXPECT_EQ(answers.Texts, QStringList{"When selecting a field you may need to refresh data"});

    dlg->eName->setText("Scans");
    dlg->cboURL->setCurrentText("FILE");
    dlg->seOffset->setValue(2.5);
    dlg->cbProfileVisible->setChecked(false);
    // Qt refuses to uncheck the checked button of an exclusive group, so exclusivity is switched
    // off first.
    dlg->rbRight->setAutoExclusive(false);
    dlg->rbRight->setChecked(false); // no position chosen
    dlg->bOK->click();
    EXPECT_EQ(applied, 1);
    EXPECT_EQ(doc.DisplayName(), "Scans");
    EXPECT_EQ(doc.DatasetName(), "Photos");
    EXPECT_EQ(doc.FieldURL, "FILE");
    EXPECT_EQ(doc.FieldZMin, "BOT");
    // An unset field is stored as the literal text shown in the list, not as an empty string.
    EXPECT_EQ(doc.FieldZMax, "(none)");
    EXPECT_EQ(doc.FieldNamesNum(), (QStringList{"HIGH", "BOT"}));
    EXPECT_EQ(doc.FieldNamesStr(), (QStringList{"ID", "FILE"}));
    EXPECT_EQ(doc.GeometryOffsetH, 2.5);
    EXPECT_FALSE(doc.ProfileVisible());
    // The document started with no position and none was chosen, yet OK stores Right as the
    // fallback.
    EXPECT_EQ(doc.ProfilePositionH, TekSubPlanePositionH::spphRight);
}

TEST_F(PlaneForms, ItemWindowShowsThePictureAgainstTheElevations)
{
    QTemporaryDir dir;
    struct Case
    {
        int w, h;
        bool warned;
    };
    // One side over 2048 is enough for the warning: 2500 x 1000 is reported although its height is
    // small, while 1500 x 1500 stays under the limit both ways.
    const Case cases[] = {{1500, 1500, false}, {2500, 1000, true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.w);
        const QString file = dir.filePath(QStringLiteral("p%1.png").arg(c.w));
        QImage(c.w, c.h, QImage::Format_RGB32).save(file);
        // Created anew for each picture, so the number of messages starts at zero in both rounds.
        kvtest::TAnswers answers;
        TestPart part(nullptr, QStringLiteral("W1"));
        TekSubItemPlaneDoc item(nullptr, &part);
        item.URL = file;
        item.ZMin = 10;
        item.ZMax = 30;
        auto *w = new TfSubObjectPlaneDocItemEditor(&item);
        EXPECT_EQ(w->windowTitle(), "Image Plane Item Editor");
        w->show();
        EXPECT_EQ(w->Picture().size(), QSize(c.w, c.h));
        EXPECT_EQ(answers.Texts.size(), c.warned ? 1 : 0);
        if (c.warned)
            EXPECT_EQ(answers.Texts[0],
                      file + " should have dimension lower than 2048x2048 pixels for better performance");
        // The vertical axis runs exactly from ZMin to ZMax, so the picture fills the height
        // between the two elevations.
        EXPECT_EQ(w->Chart()->yAxis->range().lower, 10);
        EXPECT_EQ(w->Chart()->yAxis->range().upper, 30);
        const QRect plot = w->Chart()->axisRect()->rect();
        // Pixel rows grow downward and elevations upward, so the top edge must give 30 and the
        // bottom 10. The bottom of a QRect is its last row, one pixel short of the true edge,
        // hence the tolerance: on a plot 400 pixels high, one pixel is 20 / 400 = 0.05.
        EXPECT_NEAR(w->ElevationAt(plot.top()), 30, 0.5);
        EXPECT_NEAR(w->ElevationAt(plot.bottom()), 10, 0.5);
        w->close();
    }
}
