// The dataset dialogs, shown through the editor each dataset class has
// registered: captions, validation messages, and OK writing the controls
// into the dataset while Cancel leaves it as it was.
#include "kvDatasetEditors.h"
#include "kvDatasetFiles.h"
#include "kvDatasetSegy.h"
#include "kvDatasetTabular.h"
#include "kvDatasetTypeEditors.h"
#include "kvDatasetVectorTheme.h"
#include "kvDatasetVoxels.h"

#include "kvDatasetTabularViewer.h"
#include "qmWorldFile.h"
#include "qmWorldFileEditor.h"
#include "kvKalvoraSettings.h"
#include "kvSQLDialects.h"
#include "kvSource.h"

#include "TestAnswers.h"
#include "TestUtils.h"

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>
#include <QImage>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Runs AAct on the modal dialog as soon as it is shown.
template <typename TDialog> void OnDialog(std::function<void(TDialog *)> AAct)
{
    QTimer::singleShot(0, [AAct] {
        auto *d = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        ASSERT_TRUE(d);
        auto *typed = dynamic_cast<TDialog *>(d);
        ASSERT_TRUE(typed) << d->windowTitle().toStdString();
        AAct(typed);
    });
}

void Press(QDialog *ADialog, QDialogButtonBox::StandardButton AButton)
{
    ADialog->findChild<QDialogButtonBox *>()->button(AButton)->click();
}

TEST(DatasetTypeEditors, EveryTypeHasItsDialogWithItsCaption)
{
    struct TCase
    {
        std::function<std::unique_ptr<TekKvDataset>()> Make;
        const char *Caption;
    } cases[] = {{[] { return std::make_unique<TekKvDatasetTabular>(); }, "Tabular Dataset"},
                 {[] { return std::make_unique<TekKvDatasetVoxels>(); }, "Voxel Dataset"},
                 {[] { return std::make_unique<TekKvDatasetVectorTheme>(); }, "Vector Theme Dataset"},
                 {[] { return std::make_unique<TekKvDatasetGraphic>(); }, "Graphic Dataset"},
                 {[] { return std::make_unique<TekKvDatasetSegy>(); }, "Segy Dataset"}};
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Caption);
        auto ds = c.Make();
        EXPECT_TRUE(DatasetEditorRegistered(ds->ClassName()));
        QString caption;
        QTimer::singleShot(0, [&caption] {
            auto *d = qobject_cast<QDialog *>(QApplication::activeModalWidget());
            ASSERT_TRUE(d);
            caption = d->windowTitle();
            Press(d, QDialogButtonBox::Cancel);
        });
        EXPECT_FALSE(ShowDatasetEditor(ds.get()));
        EXPECT_EQ(caption, c.Caption);
    }
}

TEST(DatasetTypeEditors, GraphicDialogChecksTheExtentAndWritesIt)
{
    kvtest::TAnswers answers;
    TekKvDatasetGraphic ds;
    OnDialog<TfKalvoraDatasetGraphicEditor>([&answers](TfKalvoraDatasetGraphicEditor *d) {
        d->edMinX->setValue(2000);
        d->edMaxX->setValue(1000);
        Press(d, QDialogButtonBox::Ok); // refused: stays open
        EXPECT_EQ(answers.Texts.value(0), "Min X must be less that Max X!");
        d->edMinX->setValue(1000);
        d->edMaxX->setValue(2000);
        d->edMinY->setValue(2500);
        d->edMaxY->setValue(3000);
        Press(d, QDialogButtonBox::Ok);
    });
    EXPECT_TRUE(ds.ShowConfigEditor());
    EXPECT_EQ(ds.GetExtent().MinX(), 1000);
    EXPECT_EQ(ds.GetExtent().MaxY(), 3000);
    EXPECT_TRUE(ds.MetaDataMustUpdate());
}

TEST(DatasetTypeEditors, VoxelDialogNeedsTheKeyColumnsAndCancelKeepsTheDataset)
{
    kvtest::TAnswers answers;
    TekKvDatasetVoxels ds;
    OnDialog<TfKalvoraDatasetVoxelsEditor>([&answers](TfKalvoraDatasetVoxelsEditor *d) {
        EXPECT_EQ(d->edFrom->text(), "Voxels");
        d->edID->clear();
        Press(d, QDialogButtonBox::Ok);
        EXPECT_EQ(answers.Texts.size(), 1);
        d->edID->setText("VOXELID");
        d->edWhere->setText("LITH = 2");
        Press(d, QDialogButtonBox::Ok);
    });
    EXPECT_TRUE(ds.ShowConfigEditor());
    EXPECT_EQ(ds.DSSetTabular().FieldNameID, "VOXELID");
    EXPECT_EQ(ds.DSSetTabular().SQLWhere, "\"LITH = 2\""); // stored in the delimited form
    OnDialog<TfKalvoraDatasetVoxelsEditor>([](TfKalvoraDatasetVoxelsEditor *d) {
        d->edFrom->setText("Other");
        Press(d, QDialogButtonBox::Cancel);
    });
    EXPECT_FALSE(ds.ShowConfigEditor());
    EXPECT_EQ(ds.DSSetTabular().From, "Voxels");
}

// A picture's extent is typed only while it has no world file; a world file
// saved in the "Worldfile Editor..." becomes its extent, which then stays
// read-only.
TEST(DatasetTypeEditors, GraphicDialogTakesTheExtentFromASavedWorldFile)
{
    kvtest::TAnswers answers(TModalResult::mrNo); // not georeferenced before the dialog
    QTemporaryDir dir;
    const QString picture = dir.filePath("photo.jpg");
    ASSERT_TRUE(QImage(40, 20, QImage::Format_RGB32).save(picture));
    TekKalvoraSourceManager sources;
    SetKalvoraSourceManager(&sources);
    TekKvSource *src = sources.AddNewSource(TekKvSourceType::stFile);
    src->SetSourceName("Photo file");
    src->SetSourceSubType(TekKvSourceSubType::sstFileJPG);
    src->SetSource(picture);
    TekKvDatasetGraphic ds;
    ds.SetSourceName("Photo file");
    bool editable = false, readOnlyAfter = false;
    OnDialog<TfKalvoraDatasetGraphicEditor>([&](TfKalvoraDatasetGraphicEditor *d) {
        editable = !d->edMinX->isReadOnly();
        QTimer::singleShot(0, [] {
            auto *w = qobject_cast<TfWorldFileEditor *>(QApplication::activeModalWidget());
            ASSERT_TRUE(w);
            w->seWidth->setValue(400);
            w->seHeight->setValue(200);
            w->seEasting->setValue(1000);
            w->seNorthing->setValue(5200);
            w->bSave->click();
        });
        d->bWorldFileEditor->click();
        readOnlyAfter = d->edMinX->isReadOnly();
        Press(d, QDialogButtonBox::Ok);
        if (d->result() != QDialog::Accepted)
            d->reject(); // refused: the expectations below say why
    });
    EXPECT_TRUE(ds.ShowConfigEditor()) << answers.Texts.join('|').toStdString();
    EXPECT_TRUE(editable);
    EXPECT_TRUE(readOnlyAfter);
    EXPECT_TRUE(QFile::exists(GetWorldFileName(picture)));
    EXPECT_NEAR(ds.GetExtent().MinX(), 1000, 10);
    EXPECT_NEAR(ds.GetExtent().MaxY(), 5200, 10);
    EXPECT_NEAR(ds.GetExtent().Width(), 400, 20);
    SetKalvoraSourceManager(nullptr);
}

// A condition typed with commas and blanks is stored in the delimited form
// that every reader splits, so the query receives it whole and the dialog
// shows it again as typed.
TEST(DatasetTypeEditors, WhereTextWithCommasReachesTheQueryWhole)
{
    kvtest::TAnswers answers;
    const QString typed = QStringLiteral("ID IN (1,2) AND NAME <> \"a,b\"");
    struct TCase
    {
        const char *Name;
        std::function<std::unique_ptr<TekKvDataset>()> Make;
        std::function<void(QDialog *)> Fill; // the other required entries and the condition
        std::function<QLineEdit *(QDialog *)> Where;
        std::function<QString(TekKvDataset *)> Stored;
    } cases[] = {
        {"tabular", [] { return std::make_unique<TekKvDatasetTabular>(); },
         [](QDialog *d) {
             auto *t = dynamic_cast<TfKalvoraDatasetTabularEditor *>(d);
             t->edFrom->setText("Points");
             t->cbX->setCurrentText("X");
             t->cbY->setCurrentText("Y");
         },
         [](QDialog *d) { return dynamic_cast<TfKalvoraDatasetTabularEditor *>(d)->edWhere; },
         [](TekKvDataset *ds) { return static_cast<TekKvDatasetTabular *>(ds)->SQLWhere; }},
        {"voxels", [] { return std::make_unique<TekKvDatasetVoxels>(); }, [](QDialog *) {},
         [](QDialog *d) { return dynamic_cast<TfKalvoraDatasetVoxelsEditor *>(d)->edWhere; },
         [](TekKvDataset *ds) { return static_cast<TekKvDatasetVoxels *>(ds)->DSSetTabular().SQLWhere; }},
        {"vector theme", [] { return std::make_unique<TekKvDatasetVectorTheme>(); }, [](QDialog *) {},
         [](QDialog *d) { return dynamic_cast<TfKalvoraDatasetVectorEditor *>(d)->edWhere; },
         [](TekKvDataset *ds) { return static_cast<TekKvDatasetVectorTheme *>(ds)->SQLWhere; }},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Name);
        auto ds = c.Make();
        QTimer::singleShot(0, [&] {
            auto *d = qobject_cast<QDialog *>(QApplication::activeModalWidget());
            ASSERT_TRUE(d);
            c.Fill(d);
            c.Where(d)->setText(typed);
            Press(d, QDialogButtonBox::Ok);
        });
        ASSERT_TRUE(ds->ShowConfigEditor()) << answers.Texts.join('\n').toStdString();
        const QString stored = c.Stored(ds.get());
        EXPECT_EQ(stored, "\"ID IN (1,2) AND NAME <> \"\"a,b\"\"\"");
        QStringList sql;
        SQLAddWhereText(sql, stored, false);
        EXPECT_EQ(sql, QStringList({"  (", "   " + typed, "  )"}));
        EXPECT_EQ(SQLWhereCondition(stored), typed);
        QString shown;
        QTimer::singleShot(0, [&] {
            auto *d = qobject_cast<QDialog *>(QApplication::activeModalWidget());
            ASSERT_TRUE(d);
            shown = c.Where(d)->text();
            Press(d, QDialogButtonBox::Cancel);
        });
        EXPECT_FALSE(ds->ShowConfigEditor());
        EXPECT_EQ(shown, typed);
    }
}

// "Preview Data..." of the vector-theme dialog shows the selected shapes'
// attribute rows in the "Dataset Viewer", with the dialog's condition.
TEST(DatasetTypeEditors, VectorDialogPreviewsItsRowsInTheViewer)
{
    kvtest::TAnswers answers;
    ProjectSettings()->SceneExtent() = TqmExtent(-110, -106, 37, 40);
    TekKalvoraSourceManager sources;
    SetKalvoraSourceManager(&sources);
    auto src = std::make_unique<TekKvSourceFile>();
    src->SetSourceName("Wild");
    src->SetSourceSubType(TekKvSourceSubType::sstFileSHP);
    src->SetSource(kvtest::sharedTestDataDir() + "/real/shapefile/coutwildrnp.shp");
    sources.Add(std::move(src));
    TekKvDatasetVectorTheme ds;
    ds.SetSourceName("Wild");
    QString caption;
    int columns = -1, rows = -1;
    OnDialog<TfKalvoraDatasetVectorEditor>([&](TfKalvoraDatasetVectorEditor *d) {
        d->edWhere->setText("STATE = 'CO'");
        QTimer::singleShot(0, [&] {
            auto *v = qobject_cast<TfDatasetTabularViewer *>(QApplication::activeModalWidget());
            ASSERT_TRUE(v);
            caption = v->windowTitle();
            columns = v->Model()->columnCount();
            v->Model()->FetchAll();
            rows = v->Model()->rowCount();
            v->CloseButton()->click();
        });
        auto *b = d->findChild<QPushButton *>("bPreviewData");
        ASSERT_TRUE(b);
        b->click();
        Press(d, QDialogButtonBox::Cancel);
    });
    EXPECT_FALSE(ds.ShowConfigEditor());
    EXPECT_EQ(caption, "Dataset Viewer");
    EXPECT_EQ(columns, 10);
    EXPECT_GT(rows, 0);
    EXPECT_TRUE(answers.Texts.isEmpty()) << answers.Texts.join('\n').toStdString();
    SetKalvoraSourceManager(nullptr);
    ResetProjectSettings();
}

} // namespace
