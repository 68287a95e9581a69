// The vector theme and graphic dataset dialogs as the user reaches them from
// the Dataset Manager of the main window: a condition typed in the vector
// theme dialog decides which shapes the dataset reads (counted against
// ogrinfo on the same file), a text that is more than a condition reads
// nothing; the graphic dialog shows its picture and the bitmap's extent,
// typed while the picture has no world file and read-only once it has one.
#include "AppFixture.h"

#include "kvCacheManager.h"
#include "kvDatasetFiles.h"
#include "kvDatasetManager.h"
#include "kvDatasetManagerEditor.h"
#include "kvDatasetTypeEditors.h"
#include "kvDatasetVectorTheme.h"
#include "kvExtentFrame.h"
#include "kvGis.h"
#include "kvKalvoraSettings.h"
#include "kvMainForm.h"
#include "kvProgramStart.h"
#include "kvSource.h"
#include "kvSourceManagerEditor.h"
#include "qmWorldFile.h"
#include "qmWorldFileEditor.h"
#include "kvModalSteps.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTimer>

#include <deque>
#include <functional>

namespace {

void DdpOk(QDialog *ADialog)
{
    QTimer::singleShot(0, ADialog,
                       [ADialog] { ADialog->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok)->click(); });
}

class DatasetDialogsProgram : public AppFixture
{
protected:
    void SetUp() override
    {
        AppFixture::SetUp();
        StartKalvora3D();
        KalvoraDatasetManager()->CacheManager()->SetCacheFolder(tmp.path());
        main = std::make_unique<TfMain>();
        finishStart(*main);
        main->NewProject(false);
        pump();
    }
    void TearDown() override
    {
        main.reset();
        StopKalvora3D();
        AppFixture::TearDown();
    }
    // Runs a main-window command with the user's steps; all must have run.
    void RunWith(const char *ACommand, std::deque<kvtest::TModalSteps::TStep> ASteps)
    {
        QAction *a = main->Action(QString::fromLatin1(ACommand));
        ASSERT_NE(a, nullptr) << ACommand;
        ASSERT_TRUE(a->isEnabled()) << ACommand << ": " << a->toolTip().toStdString();
        kvtest::TModalSteps user(std::move(ASteps));
        a->trigger();
        pump();
        EXPECT_TRUE(user.Done()) << ACommand << " windows: " << user.Seen.join('|').toStdString()
                                 << " messages: " << asked.join('|').toStdString();
    }
    TekKvSource *AddFileSource(const QString &AName, TekKvSourceSubType ASubType, const QString &AFile)
    {
        TekKvSource *s = KalvoraSourceManager()->AddNewSource(TekKvSourceType::stFile);
        s->SetSourceName(AName);
        s->SetSourceSubType(ASubType);
        s->SetSource(AFile);
        return s;
    }
    // "Dataset Manager...": a new dataset of the type on the source, its
    // dialog answered by AConfigure (which presses OK or Cancel), kept under
    // its proposed name.
    void AddDataset(const QString &AType, TekKvSource *ASource, const std::function<void(QDialog *)> &AConfigure,
                    bool AConfigOpensOnSource)
    {
        TfKalvoraDatasetManagerEditor *manager = nullptr;
        std::deque<kvtest::TModalSteps::TStep> steps{
            [&](QWidget *w) {
                manager = qobject_cast<TfKalvoraDatasetManagerEditor *>(w);
                if (!manager)
                    return false;
                manager->cbType->setCurrentIndex(manager->cbType->findText(AType));
                emit manager->cbType->activated(manager->cbType->currentIndex());
                kvtest::TModalSteps::Post(manager->bAdd);
                return true;
            },
            [&](QWidget *w) {
                auto *editor = qobject_cast<TfDatasetEditor *>(w);
                if (!editor)
                    return false;
                kvtest::TModalSteps::Post(editor->bSource);
                return true;
            },
            [&](QWidget *w) {
                auto *picker = qobject_cast<TfKalvoraSourceManagerEditor *>(w);
                if (!picker)
                    return false;
                picker->SelectSource(ASource);
                kvtest::TModalSteps::Post(picker->bOK);
                return true;
            }};
        if (!AConfigOpensOnSource)
            steps.push_back([&](QWidget *w) {
                auto *editor = qobject_cast<TfDatasetEditor *>(w);
                if (!editor || !editor->bConfig->isEnabled())
                    return false;
                kvtest::TModalSteps::Post(editor->bConfig);
                return true;
            });
        steps.push_back([&](QWidget *w) {
            auto *d = qobject_cast<QDialog *>(w);
            if (!d || qobject_cast<TfDatasetEditor *>(w) || qobject_cast<TfKalvoraSourceManagerEditor *>(w))
                return false;
            AConfigure(d);
            return true;
        });
        steps.push_back([&](QWidget *w) {
            auto *editor = qobject_cast<TfDatasetEditor *>(w);
            if (!editor || editor->eName->text().isEmpty())
                return false;
            kvtest::TModalSteps::Post(editor->bOK);
            return true;
        });
        steps.push_back([&](QWidget *w) {
            if (w != manager || !manager->bClose->isVisible())
                return false;
            kvtest::TModalSteps::Post(manager->bClose);
            return true;
        });
        RunWith("aFileDatasetManager", std::move(steps));
    }
    // Opens the dataset's dialog again with "Configure..." of the Dataset
    // Manager; AAct answers it.
    void ConfigureAgain(const QString &ADataset, const std::function<void(QDialog *)> &AAct)
    {
        TfKalvoraDatasetManagerEditor *manager = nullptr;
        RunWith("aFileDatasetManager", {[&](QWidget *w) {
                                            manager = qobject_cast<TfKalvoraDatasetManagerEditor *>(w);
                                            if (!manager)
                                                return false;
                                            manager->LocateDatasetName(ADataset);
                                            EXPECT_EQ(manager->DatasetName(), ADataset);
                                            EXPECT_TRUE(manager->aConfig->isEnabled());
                                            QTimer::singleShot(0, manager->aConfig, &QAction::trigger);
                                            return true;
                                        },
                                        [&](QWidget *w) {
                                            auto *d = qobject_cast<QDialog *>(w);
                                            if (!d || w == manager)
                                                return false;
                                            AAct(d);
                                            return true;
                                        },
                                        [&](QWidget *w) {
                                            if (w != manager)
                                                return false;
                                            kvtest::TModalSteps::Post(manager->bClose);
                                            return true;
                                        }});
    }

    std::unique_ptr<TfMain> main;
};

bool DdpHaveOgr()
{
    return !QStandardPaths::findExecutable(QStringLiteral("ogr2ogr")).isEmpty()
           && !QStandardPaths::findExecutable(QStringLiteral("ogrinfo")).isEmpty();
}

QString DdpRun(const QString &AProgram, const QStringList &AArgs)
{
    QProcess p;
    p.start(AProgram, AArgs);
    p.waitForFinished(-1);
    EXPECT_EQ(p.exitCode(), 0) << AProgram.toStdString() << ": " << p.readAllStandardError().toStdString();
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The number of features ogrinfo finds in the file with the condition.
int DdpOgrCount(const QString &AFile, const QString &AWhere)
{
    QStringList args{QStringLiteral("-ro"), QStringLiteral("-al"), QStringLiteral("-so")};
    if (!AWhere.isEmpty())
        args << QStringLiteral("-where") << AWhere;
    args << AFile;
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("Feature Count: (\\d+)")).match(DdpRun(QStringLiteral("ogrinfo"), args));
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

// A point shape file written by ogr2ogr: fields ID (whole number), Z and
// AREA (real numbers) and NAME (text), one point per row.
QString DdpWritePointShapes(const QString &ADir)
{
    const QString csv = ADir + QStringLiteral("/wells.csv");
    QFile f(csv);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("X,Y,ID,Z,AREA,NAME\n"
            "1000,2000,1,10.5,150,north\n"
            "1010,2010,2,11.5,250,south\n"
            "1020,2020,3,12.5,350,east\n"
            "1030,2030,4,13.5,450,west\n"
            "1040,2040,5,14.5,550,north\n");
    f.close();
    const QString shp = ADir + QStringLiteral("/wells.shp");
    DdpRun(QStringLiteral("ogr2ogr"),
           {QStringLiteral("-f"), QStringLiteral("ESRI Shapefile"), shp, csv, QStringLiteral("-oo"),
            QStringLiteral("X_POSSIBLE_NAMES=X"), QStringLiteral("-oo"), QStringLiteral("Y_POSSIBLE_NAMES=Y"),
            QStringLiteral("-oo"), QStringLiteral("AUTODETECT_TYPE=YES"), QStringLiteral("-a_srs"),
            QStringLiteral("EPSG:25832")});
    return shp;
}

int DdpShapesRead(TekKvDatasetVectorTheme *ADataset)
{
    std::unique_ptr<TkvGisLayerVector> layer = ADataset->GetData(true);
    return layer ? layer->ShapeCount() : -1;
}

} // namespace

// The dialog is laid out as SELECT, FROM and WHERE: ID and Z fall back to
// the file's "ID" and "Z" fields, From is the file's name and cannot be
// typed, an empty field list becomes "*". What is typed as the additional
// condition is the filter of the shapes read, as ogrinfo filters them; a
// second condition line, a condition with a comma and quotes, and text that
// would be a second statement or a comment each read as the table says.
TEST_F(DatasetDialogsProgram, TheConditionTypedInTheVectorThemeDialogChoosesTheShapesRead)
{
    if (!DdpHaveOgr())
        GTEST_SKIP() << "GDAL command line tools are not installed";
    const QString shp = DdpWritePointShapes(tmp.path());
    ASSERT_EQ(DdpOgrCount(shp, {}), 5);
    TekKvSource *source = AddFileSource(QStringLiteral("Wells file"), TekKvSourceSubType::sstFileSHP, shp);
    // The scene holds every point.
    ProjectSettings()->SceneExtent() = TqmExtent(0, 5000, 0, 5000);
    QStringList shown;
    AddDataset(
        QStringLiteral("Vector Theme"), source,
        [&](QDialog *d) {
            auto *v = dynamic_cast<TfKalvoraDatasetVectorEditor *>(d);
            ASSERT_NE(v, nullptr) << d->windowTitle().toStdString();
            shown << v->windowTitle() << v->cboFieldID->currentText() << v->cboFieldZ->currentText() << v->eFrom->text()
                  << v->eFields->text() << QString::number(int(v->eFrom->isReadOnly()))
                  << QString::number(int(v->eFields->isEnabled()))
                  << QString::number(int(v->rbZIsElevation->isChecked()));
            // Text fields are IDs, not Z values; whole and real numbers are both.
            EXPECT_NE(v->cboFieldID->findText(QStringLiteral("NAME")), -1);
            EXPECT_EQ(v->cboFieldZ->findText(QStringLiteral("NAME")), -1);
            EXPECT_NE(v->cboFieldZ->findText(QStringLiteral("AREA")), -1);
            EXPECT_EQ(v->cboFieldZ->itemText(0), QString());
            v->mSQL->setPlainText(QStringLiteral("AREA > 200"));
            DdpOk(v);
        },
        true);
    EXPECT_EQ(shown, QStringList({"Vector Theme Dataset", "ID", "Z", "wells", "*", "1", "0", "1"}));
    auto *ds =
        dynamic_cast<TekKvDatasetVectorTheme *>(KalvoraDatasetManager()->GetDataset(QStringLiteral("Vector Theme")));
    ASSERT_NE(ds, nullptr) << asked.join('|').toStdString();
    EXPECT_EQ(ds->FieldNameID, QStringLiteral("ID"));
    EXPECT_EQ(ds->FieldNameZ, QStringLiteral("Z"));
    EXPECT_EQ(ds->From, QStringLiteral("wells"));
    EXPECT_EQ(ds->Fields, QStringLiteral("*"));
    EXPECT_EQ(DdpShapesRead(ds), DdpOgrCount(shp, QStringLiteral("AREA > 200")));
    EXPECT_EQ(DdpShapesRead(ds), 4);
    EXPECT_EQ(ds->ShapeCount, 4) << "the metadata counts the shapes read";

    struct TCase
    {
        const char *Typed;    // the memo's lines
        const char *OgrWhere; // the same condition for ogrinfo; nullptr: nothing is read
    } cases[] = {
        {"AREA > 200\nAND NAME = 'north'", "AREA > 200 AND NAME = 'north'"},
        {"NAME IN ('north','east')", "NAME IN ('north','east')"},
        {"", ""},
        // More than a condition on the file's rows: refused, nothing read.
        {"AREA > 200; DROP TABLE wells", nullptr},
        {"AREA > 200 -- and the rest", nullptr},
        {"AREA > 200) OR (1 = 1", nullptr},
    };
    QString stored = QStringLiteral("AREA > 200");
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Typed);
        QString before;
        ConfigureAgain(QStringLiteral("Vector Theme"), [&](QDialog *d) {
            auto *v = dynamic_cast<TfKalvoraDatasetVectorEditor *>(d);
            ASSERT_NE(v, nullptr);
            before = v->mSQL->toPlainText();
            v->mSQL->setPlainText(QString::fromUtf8(c.Typed));
            DdpOk(v);
        });
        EXPECT_EQ(before, stored) << "the condition stored is shown again";
        stored = QString::fromUtf8(c.Typed);
        asked.clear();
        const int read = DdpShapesRead(ds);
        if (c.OgrWhere) {
            EXPECT_EQ(read, DdpOgrCount(shp, QString::fromUtf8(c.OgrWhere)));
            EXPECT_TRUE(asked.isEmpty()) << asked.join('|').toStdString();
        } else {
            EXPECT_EQ(read, -1);
            ASSERT_FALSE(asked.isEmpty());
            EXPECT_TRUE(asked.last().contains(QStringLiteral("must be one condition"))) << asked.last().toStdString();
        }
    }
    // The file itself is untouched by every read.
    EXPECT_EQ(DdpOgrCount(shp, {}), 5);
}

// The graphic dialog: the picture, the two explanations and the frame
// "Bitmap Source File Extent (full extent of bitmap)" holding the stored
// extent. Without a world file the extent is typed and OK stores it; with
// one the frame is read-only and shows the world file's extent.
TEST_F(DatasetDialogsProgram, TheGraphicDialogShowsThePictureAndTheBitmapExtentFrame)
{
    const QString picture = tmp.filePath(QStringLiteral("photo.jpg"));
    QImage image(40, 20, QImage::Format_RGB32);
    image.fill(Qt::darkGreen);
    ASSERT_TRUE(image.save(picture));
    TekKvSource *source = AddFileSource(QStringLiteral("Photo file"), TekKvSourceSubType::sstFileJPG, picture);
    answer = TModalResult::mrNo; // no georeference asked for when the source is chosen
    struct TShown
    {
        QString Caption, FrameTitle;
        bool HasPicture = false, Editable = false, Explained = false;
        double MinX = 0, MaxY = 0;
    } first, second;
    const auto look = [](TfKalvoraDatasetGraphicEditor *g, TShown &AInto) {
        AInto.Caption = g->windowTitle();
        AInto.FrameTitle = g->frExtent->gbMapping->title();
        AInto.HasPicture = !g->Image->pixmap().isNull();
        AInto.Editable = g->frExtent->AllowChange() && !g->frExtent->seMinX->isReadOnly();
        AInto.Explained = g->lExplain1->text().startsWith(QStringLiteral("When used as a map graphic"))
                          && g->lExplain2->text().contains(QStringLiteral("recommended always to use worldfiles"));
        AInto.MinX = g->frExtent->seMinX->value();
        AInto.MaxY = g->frExtent->seMaxY->value();
    };
    AddDataset(
        QStringLiteral("Graphic"), source,
        [&](QDialog *d) {
            auto *g = dynamic_cast<TfKalvoraDatasetGraphicEditor *>(d);
            ASSERT_NE(g, nullptr) << d->windowTitle().toStdString();
            look(g, first);
            g->frExtent->seMinX->setValue(500);
            g->frExtent->seMaxX->setValue(900);
            g->frExtent->seMinY->setValue(7000);
            g->frExtent->seMaxY->setValue(7200);
            DdpOk(g);
        },
        false);
    EXPECT_EQ(first.Caption, QStringLiteral("Graphic Dataset"));
    EXPECT_EQ(first.FrameTitle, QStringLiteral("Bitmap Source File Extent (full extent of bitmap)"));
    EXPECT_TRUE(first.HasPicture);
    EXPECT_TRUE(first.Explained);
    EXPECT_TRUE(first.Editable);
    auto *ds = dynamic_cast<TekKvDatasetGraphic *>(KalvoraDatasetManager()->GetDataset(QStringLiteral("Graphic")));
    ASSERT_NE(ds, nullptr) << asked.join('|').toStdString();
    EXPECT_EQ(ds->GetExtent().MinX(), 500);
    EXPECT_EQ(ds->GetExtent().MaxY(), 7200);

    // "Worldfile Editor..." saves a world file for the picture, which had
    // none: its extent fills the frame, now read-only.
    TShown afterWorldFile;
    ConfigureAgain(QStringLiteral("Graphic"), [&](QDialog *d) {
        auto *g = dynamic_cast<TfKalvoraDatasetGraphicEditor *>(d);
        ASSERT_NE(g, nullptr);
        look(g, second);
        QTimer::singleShot(0, [] {
            auto *w = qobject_cast<TfWorldFileEditor *>(QApplication::activeModalWidget());
            ASSERT_TRUE(w);
            w->seWidth->setValue(400);
            w->seHeight->setValue(200);
            w->seEasting->setValue(2000);
            w->seNorthing->setValue(5200);
            w->bSave->click();
        });
        g->bWorldFileEditor->click();
        look(g, afterWorldFile);
        DdpOk(g);
    });
    EXPECT_TRUE(second.Editable);
    EXPECT_EQ(second.MinX, 500) << "the stored extent";
    EXPECT_TRUE(QFile::exists(GetWorldFileName(picture)));
    EXPECT_FALSE(afterWorldFile.Editable);
    EXPECT_NEAR(afterWorldFile.MinX, 2000, 10);
    EXPECT_NEAR(afterWorldFile.MaxY, 5200, 10);
    EXPECT_NEAR(ds->GetExtent().MinX(), afterWorldFile.MinX, 1e-6);
    // Opened again, the picture with its world file has a read-only extent.
    TShown third;
    ConfigureAgain(QStringLiteral("Graphic"), [&](QDialog *d) {
        auto *g = dynamic_cast<TfKalvoraDatasetGraphicEditor *>(d);
        ASSERT_NE(g, nullptr);
        look(g, third);
        DdpOk(g);
    });
    EXPECT_FALSE(third.Editable);
    EXPECT_TRUE(third.HasPicture);
    EXPECT_NEAR(third.MinX, afterWorldFile.MinX, 1e-6);
}
