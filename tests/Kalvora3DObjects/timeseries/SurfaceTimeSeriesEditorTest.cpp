// The property form of a surface time series: texture modes with their
// remembered resolutions, what Apply writes, loading single steps of a range
// of dataset steps, and the checks before Apply.
#include "SurfaceTimeSeriesFixture.h"
#include "kvDatasetFrames.h"
#include "kvDatasetManagerEditor.h"
#include "kvSurfaceTimeSeriesEditor.h"
#include "kvFormatSettings.h"

#include <QApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QMouseEvent>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>
#include <QTimer>

#include <functional>

namespace {

using namespace tstest;
using M = TekKvSurfaceBitmapMode;

class SurfaceTimeSeriesEditorTest : public SurfaceTimeSeriesTest
{
protected:
    std::unique_ptr<TfKvSurfaceTimeSeriesEditor> form;
    TekKvSurfaceTimeSeries *series = nullptr;
    void Open()
    {
        series = NewSeries();
        form = std::make_unique<TfKvSurfaceTimeSeriesEditor>();
        form->setAttribute(Qt::WA_DeleteOnClose, false);
        form->SetKvSurfaceTimeSeries(series);
    }
    void TearDown() override
    {
        form.reset();
        SurfaceTimeSeriesTest::TearDown();
    }
};

// Each mode shows the resolution kept for it; a mode the list lacks shows no
// selection and reads back as a single colour.
TEST_F(SurfaceTimeSeriesEditorTest, ModesShowTheirOwnResolutions)
{
    dataset->UseAllSteps = true;
    Open();
    series->ResolBitmapDataset = 2048;
    series->ResolColorScale = 512;
    series->ResolSingleColor = 128;
    series->SurfaceBitmapMode = M::sbmColorScale;
    form->InitControls();
    struct Case
    {
        int item;
        QString resolution;
        bool scaleButtons;
    } cases[] = {
        {1, QStringLiteral("512"), true},
        {0, QStringLiteral("128"), false},
        {2, QStringLiteral("2048"), false},
        {1, QStringLiteral("512"), true},
    };
    for (const Case &c : cases) {
        form->cboBitmapMode->setCurrentIndex(c.item);
        EXPECT_EQ(form->cboResolution->currentText(), c.resolution) << c.item;
        EXPECT_EQ(form->bColorScale->isEnabled(), c.scaleButtons) << c.item;
        EXPECT_EQ(form->frDatasetGraphic->isEnabled(), c.item == 2) << c.item;
    }
    series->SurfaceBitmapMode = M::sbmMap;
    form->InitControls();
    EXPECT_EQ(form->cboBitmapMode->currentIndex(), -1);
    form->ApplyToSeries();
    EXPECT_EQ(series->SurfaceBitmapMode, M::sbmColor);
}

// Apply writes every control back (brightness inverted, contrast truncated
// when shown), and a new resolution only to the chosen mode.
TEST_F(SurfaceTimeSeriesEditorTest, ApplyWritesTheControls)
{
    Open();
    series->ShadingContrast = 30.7;
    form->InitControls();
    EXPECT_EQ(form->tbContrast->value(), 30);
    EXPECT_EQ(form->tbBrightness->value(), 30); // 100 - 70
    form->leName->setText(QStringLiteral("Heads"));
    form->seQualityDistance->setValue(777);
    form->tbBlankAreaMargin->setValue(2);
    form->cbShowStepText->setChecked(true);
    form->cboBitmapMode->setCurrentIndex(1);
    form->cboResolution->setCurrentIndex(1); // 256
    form->seAlpha->setValue(0.5);
    form->tbBrightness->setValue(20);
    form->tbContrast->setValue(64);
    form->tbSubSampling->setValue(2);
    form->seVectorZ->setValue(-55);
    form->seProLineWidth->setValue(6);
    form->PanelProColor = 0x0000FF;
    form->seColorScaleSubSamp->setValue(3);
    form->ApplyClick();
    EXPECT_TRUE(answers.Texts.isEmpty()) << answers.Texts.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(series->DisplayName(), QStringLiteral("Heads"));
    EXPECT_DOUBLE_EQ(series->TerrainSettings.QualityDistance, 777);
    EXPECT_EQ(series->BlankAreaMargin, 2);
    EXPECT_TRUE(series->ShowStepText);
    EXPECT_EQ(series->SurfaceBitmapMode, M::sbmColorScale);
    EXPECT_EQ(series->ResolColorScale, 256);
    EXPECT_EQ(series->ResolSingleColor, 256); // unchanged default
    EXPECT_EQ(series->ResolBitmapDataset, 1024);
    EXPECT_NEAR(series->Material().FrontProperties().DiffuseAlpha(), 0.5, 1e-6);
    EXPECT_EQ(series->ShadingBrightness, 80);
    EXPECT_DOUBLE_EQ(series->ShadingContrast, 64);
    EXPECT_EQ(series->ShadingSubSampling, 2);
    EXPECT_DOUBLE_EQ(series->ShadingVectorZ, -55);
    EXPECT_EQ(series->ProLineWidth, 6);
    EXPECT_EQ(series->ProColor, TColor(0x0000FF));
    EXPECT_EQ(series->ColorScaleSubSamp, 3);
    EXPECT_EQ(series->GridTSDatasetName(), QStringLiteral("Heads"));
}

// The date of the chosen step is shown in the program's date and time
// format, whatever the locale's own.
TEST_F(SurfaceTimeSeriesEditorTest, StepDateInTheProgramsFormat)
{
    dataset->UseAllSteps = true;
    TFormatSettings settings = TFormatSettings::Invariant();
    settings.ShortDateFormat = QStringLiteral("yyyy/MM/dd");
    settings.LongTimeFormat = QStringLiteral("HH.mm.ss");
    const TScopedFormatSettings format(settings);
    Open();
    TekGridTimeStepList steps;
    series->GetStepList(steps);
    ASSERT_GE(steps.size(), 2u);
    for (int position : {1, 0}) {
        form->seStep->setValue(position);
        const QDateTime when = steps[std::size_t(position)]->DateTime;
        ASSERT_TRUE(when.isValid());
        EXPECT_TRUE(form->lStepDate->text().startsWith(when.date().toString(QStringLiteral("yyyy/MM/dd")) + u' '
                                                       + when.time().toString(QStringLiteral("HH.mm.ss"))))
            << form->lStepDate->text().toStdString();
    }
}

// A click on a colour panel opens the colour dialog at the panel's colour, as
// its button does; the chosen colour reaches the series on "Apply".
TEST_F(SurfaceTimeSeriesEditorTest, ColourPanelsOpenTheColourDialog)
{
    Open();
    if (!form->cbTransparentColor->isChecked())
        form->cbTransparentColor->click();
    struct Case
    {
        const char *Panel;
        QLabel *Widget;
        TColor *Shown;
        QColor Chosen;
        std::function<TColor()> Applied;
    };
    TekKvSurfaceTimeSeries *s = series;
    const Case cases[] = {
        {"colour", form->pColor, &form->PanelColor, QColor(200, 10, 30), [s] { return s->Color; }},
        {"transparent colour", form->pTransparentColor, &form->PanelTransparentColor, QColor(5, 6, 250),
         [s] { return s->TransparentColor; }},
        {"profile colour", form->pProColor, &form->PanelProColor, QColor(40, 160, 60), [s] { return s->ProColor; }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Panel);
        ASSERT_TRUE(c.Widget->isEnabled());
        const QColor before = kv::toQColor(*c.Shown);
        QColor started;
        bool seen = false;
        QTimer::singleShot(0, [&] {
            auto *d = qobject_cast<QColorDialog *>(QApplication::activeModalWidget());
            if (!d)
                return;
            seen = true;
            started = d->currentColor();
            d->setCurrentColor(c.Chosen);
            d->accept();
        });
        // The user's click on the panel.
        const QPointF at(5, 5);
        QMouseEvent press(QEvent::MouseButtonPress, at, c.Widget->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QMouseEvent release(QEvent::MouseButtonRelease, at, c.Widget->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                            Qt::NoModifier);
        QCoreApplication::sendEvent(c.Widget, &press);
        QCoreApplication::sendEvent(c.Widget, &release);
        ASSERT_TRUE(seen) << "the colour dialog was shown";
        EXPECT_EQ(started, before);
        EXPECT_EQ(kv::toQColor(*c.Shown), c.Chosen);
    }
    form->ApplyClick();
    for (const Case &c : cases)
        EXPECT_EQ(kv::toQColor(c.Applied()), c.Chosen) << c.Panel;
}

// With a range of dataset steps 2..3 the selector runs over the two
// positions and "Load Step" loads the step the label names.
TEST_F(SurfaceTimeSeriesEditorTest, LoadStepOfARangeLoadsTheNamedStep)
{
    dataset->UseAllSteps = false;
    dataset->FirstStep = 2;
    dataset->LastStep = 3;
    Open();
    EXPECT_EQ(form->seStep->minimum(), 0);
    EXPECT_EQ(form->seStep->maximum(), 1);
    form->seStep->setValue(1);
    EXPECT_TRUE(form->lStepDate->text().contains(QStringLiteral("(step 3)"))) << form->lStepDate->text().toStdString();
    form->bLoadStep->click();
    ASSERT_NE(series->LoadedStep(1), nullptr);
    ExpectStepValues(series->LoadedStep(1)->Grid(), 3);
    form->seStep->setValue(0);
    form->bLoadStep->click();
    // Loaded from the form: both stay and are visible.
    ASSERT_NE(series->LoadedStep(0), nullptr);
    ExpectStepValues(series->LoadedStep(0)->Grid(), 2);
    EXPECT_TRUE(series->LoadedStep(1)->Visible());
    form->bHideLoaded->click();
    EXPECT_FALSE(series->LoadedStep(0)->Visible());
    form->bUnloadAll->click();
    EXPECT_EQ(series->LoadedStepCount(), 0);
    EXPECT_TRUE(answers.Texts.isEmpty()) << answers.Texts.join(QLatin1Char('|')).toStdString();

    // No steps (the dataset is gone): the message, nothing loaded.
    series->SetGridTSDatasetName(QStringLiteral("Gone"));
    form->bLoadStep->click();
    ASSERT_EQ(answers.Texts.size(), 1);
    EXPECT_TRUE(answers.Texts[0].contains(QStringLiteral("No steps in time series (data may be offline)")));
    EXPECT_EQ(series->LoadedStepCount(), 0);
}

// The checks stop at the first missing setting, on its page.
TEST_F(SurfaceTimeSeriesEditorTest, ChecksBeforeApply)
{
    Open();
    struct Case
    {
        QString name;
        QString dataset;
        int mode;
        QString message;
    } cases[] = {
        {QString(), QStringLiteral("Heads"), 0, QStringLiteral("Enter object name")},
        {QStringLiteral("A"), QString(), 0, QStringLiteral("Grid dataset is not selected!")},
        {QStringLiteral("A"), QStringLiteral("Heads"), 2, QStringLiteral("Bitmap dataset is not selected!")},
    };
    for (const Case &c : cases) {
        answers.Texts.clear();
        form->leName->setText(c.name);
        form->frDatasetGridTS->InitControls(c.dataset, TekKvDatasetType::dstGridTS);
        form->cboBitmapMode->setCurrentIndex(c.mode);
        EXPECT_FALSE(form->Validate());
        ASSERT_EQ(answers.Texts.size(), 1) << c.message.toStdString();
        EXPECT_TRUE(answers.Texts[0].contains(c.message)) << answers.Texts[0].toStdString();
    }
    form->leName->setText(QStringLiteral("A"));
    form->frDatasetGridTS->InitControls(QStringLiteral("Heads"), TekKvDatasetType::dstGridTS);
    form->cboBitmapMode->setCurrentIndex(1);
    EXPECT_TRUE(form->Validate());
}

} // namespace

// "Pre Process Shades" is offered exactly while "Pre Processed Mode" is
// checked; applied from the form it reaches the steps built after "Unload
// All Loaded Steps", which then draw with their shading baked in.
TEST_F(SurfaceTimeSeriesEditorTest, PreProcessShadesFromTheForm)
{
    Open();
    series->Shading = true;
    form->InitControls();
    EXPECT_FALSE(form->cbPreProcessShades->isEnabled());
    form->cbPreProcessedMode->click();
    ASSERT_EQ(answers.Texts.size(), 1); // the memory warning
    EXPECT_TRUE(form->cbPreProcessShades->isEnabled());
    EXPECT_TRUE(form->cbPreProcessShades->toolTip().isEmpty());
    form->cbPreProcessShades->click();
    form->ApplyClick();
    EXPECT_TRUE(series->PreProcessedMode);
    EXPECT_TRUE(series->PreProcessShades);
    form->bUnloadAll->click();
    series->Initialize();
    ASSERT_EQ(series->LoadedStepCount(), kSteps);
    for (int p = 0; p < kSteps; ++p)
        EXPECT_FALSE(series->LoadedStep(p)->GLTerrainRenderer()->Shading()) << p;

    // Filled again from the series: checked and offered; unchecking the mode
    // withdraws it.
    form->InitControls();
    EXPECT_TRUE(form->cbPreProcessShades->isChecked());
    EXPECT_TRUE(form->cbPreProcessShades->isEnabled());
    form->cbPreProcessedMode->click();
    EXPECT_FALSE(form->cbPreProcessShades->isEnabled());
    EXPECT_EQ(answers.Texts.size(), 1);
}

// The bitmap dataset of the form must stand on the map: choosing a picture
// without georeference asks whether to georeference it now; No leaves nothing
// chosen, a picture with its world file is taken at once.
TEST_F(SurfaceTimeSeriesEditorTest, APictureWithoutGeoreferenceAsksBeforeItIsDraped)
{
    InstallDatasetDialogs();
    for (const char *name : {"plain", "placed"}) {
        const QString file = dir.filePath(QString::fromLatin1(name) + QStringLiteral(".jpg"));
        QImage img(40, 20, QImage::Format_RGB32);
        img.fill(Qt::red);
        ASSERT_TRUE(img.save(file, "JPG"));
        TekKvSource *src = sources.AddNewSource(TekKvSourceType::stFile);
        src->SetSourceName(QString::fromLatin1(name));
        src->SetSourceSubType(TekKvSourceSubType::sstFileJPG);
        src->SetSource(file);
        TekKvDataset *ds = datasets.AddNewDataset(TekKvDatasetType::dstGraphic);
        ds->SetDatasetName(QString::fromLatin1(name));
        ds->SetSourceName(QString::fromLatin1(name));
    }
    ASSERT_TRUE(kvtest::writeFile(dir.filePath(QStringLiteral("placed.jgw")), "10\n0\n0\n-10\n100\n400\n"));
    Open();
    form->cboBitmapMode->setCurrentIndex(2);
    struct Case
    {
        const char *Picked;
        int Questions;
        const char *Chosen;
    } cases[] = {{"plain", 1, ""}, {"placed", 0, "placed"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Picked);
        answers.SetAnswer(TModalResult::mrNo);
        const qsizetype asked = answers.Texts.size();
        QTimer::singleShot(0, [&c] {
            auto *d = qobject_cast<TfKalvoraDatasetManagerEditor *>(QApplication::activeModalWidget());
            ASSERT_NE(d, nullptr);
            d->LocateDatasetName(QString::fromLatin1(c.Picked));
            d->OKClick();
        });
        form->frDatasetGraphic->bSelect->click();
        EXPECT_EQ(answers.Texts.size() - asked, c.Questions);
        if (c.Questions > 0)
            EXPECT_TRUE(answers.Texts.last().startsWith(QStringLiteral("The dataset is not georeferenced!")))
                << answers.Texts.last().toStdString();
        EXPECT_EQ(form->frDatasetGraphic->GetDatasetName(), QString::fromLatin1(c.Chosen));
    }
}
