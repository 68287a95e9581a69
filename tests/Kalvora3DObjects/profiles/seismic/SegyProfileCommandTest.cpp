// SEG-Y profiles in the program: New Object makes one in the selected group
// and opens its "Segy Profile" form; after Refresh Data... and OK, "Show
// Profile Window" opens the window whose main chart shows the section at
// the traces' positions and the samples' elevations.
#include "SegyProfileTestSupport.h"

#include "kvAppDialogs.h"
#include "kvDatasetFrames.h"
#include "kvFenceProfileSegyEditor.h"
#include "kvFenceProfileWindow.h"
#include "kvKalvora.h"
#include "kvKalvoraGlobal.h"
#include "kvKalvoraManager.h"
#include "kvKalvoraManagerMenus.h"
#include "kvKalvoraManagerTree.h"
#include "kvMainForm.h"
#include "kvProgramClasses.h"
#include "kvProgramWindow.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>

#include <cmath>

using namespace segyprofiletest;

namespace {

// Compares channel by channel with an inclusive limit and ignores alpha. With a tolerance of 3,
// reds of 100 and 103 match while 100 and 104 do not, however close green and blue are.
bool Near(QRgb A, QRgb B, int ATolerance)
{
    return std::abs(qRed(A) - qRed(B)) <= ATolerance && std::abs(qGreen(A) - qGreen(B)) <= ATolerance
           && std::abs(qBlue(A) - qBlue(B)) <= ATolerance;
}

} // namespace

TEST(SegyProfileCommands, NewObjectThenTheProfileWindowShowsTheSection)
{
    // GTEST_SKIP returns from the test body, so without the Python module nothing below runs and
    // the test is reported as skipped rather than failed.
    if (!HaveSegyio())
        GTEST_SKIP() << "python3-segyio is not installed";
    QTemporaryDir dir;
    ASSERT_TRUE(WriteFixtures(dir.path()));
    // These samples come straight from the fixture, not through the profile, so the pixel checks
    // further down compare the program's picture with an independent reading.
    const TSegyioLine expected = ReadSegyio(dir.path(), QStringLiteral("line"));
    ASSERT_EQ(expected.Traces(), 8);

    // Questions are answered with No and their texts collect in Asked. The later checks that the
    // list is empty therefore also catch a message that would otherwise pass unnoticed. It is
    // declared outside the inner block so that it outlives the program window.
    kvtest::TProgramAnswers answers(TModalResult::mrNo);
    QStringList &asked = answers.Asked;
    RegisterGeoDatasetClasses();
    QTemporaryDir tempRoot;
    {
        kvtest::TProgramWindow program(tempRoot.path());
        TfMain &main = program.Main;
        TekKalvoraSourceManager sources;
        TekKalvoraDatasetManager datasets;
        SetKalvoraSourceManager(&sources);
        SetKalvoraDatasetManager(&datasets);
        // Locals are destroyed in reverse order, so this guard clears both global pointers before
        // the two managers go, and those go before the program window. It also works when an
        // ASSERT leaves the test early; without it the globals would point at dead objects.
        struct TRemove
        {
            ~TRemove()
            {
                SetKalvoraDatasetManager(nullptr);
                SetKalvoraSourceManager(nullptr);
            }
        } remove;
        ProjectSettings()->SceneExtent() = TqmExtent(400000, 600000, 6100000, 6300000, -1000, 1000);
        {
            // The dataset finds its file by name: the source's name here and the dataset's
            // SetSourceName below must be the same text. The source belongs to the manager once it
            // is moved in, so src must not be used after Add.
            auto src = std::make_unique<TekKvSourceFile>();
            src->SetSourceName(QStringLiteral("Line file"));
            src->SetSourceType(TekKvSourceType::stFileSegy);
            src->SetSourceSubType(TekKvSourceSubType::sstFileSegy_SGY);
            src->SetSource(dir.filePath(QStringLiteral("line.sgy")));
            sources.Add(std::move(src));
            TekKvDataset *ds = datasets.AddNewDataset(TekKvDatasetType::dstSegy);
            ASSERT_NE(ds, nullptr);
            ds->SetDatasetName(QStringLiteral("Line"));
            ds->SetSourceName(QStringLiteral("Line file"));
        }

        // New Object > Segy Profile in the group "Profiles".
        TekKvObject *group = TekKalvoraManager::GetKvObject(QStringLiteral("Profiles"));
        ASSERT_NE(group, nullptr);
        auto *tree = dynamic_cast<TekKalvoraManagerTree *>(KalvoraGlobal()->KalvoraManager());
        ASSERT_NE(tree, nullptr);
        tree->SelectNode(group->TreeNode());
        QAction *create = main.findChild<QAction *>(QStringLiteral("aKvObjectsNewFenceProfileSegy"));
        ASSERT_NE(create, nullptr);
        // The selection has to be made before the action states are updated. QAction::trigger does
        // nothing on a disabled action, so the enabled check comes first and prints the tooltip if
        // it fails.
        main.EnableDisable(true);
        ASSERT_TRUE(create->isEnabled()) << create->toolTip().toStdString();
        create->trigger();
        const auto profiles = TekKalvoraManager::GetKvObjectsOf<TekKvFenceProfileSegy>();
        ASSERT_EQ(profiles.size(), 1u) << asked.join(QLatin1Char('|')).toStdString();
        TekKvFenceProfileSegy *p = profiles[0];
        EXPECT_EQ(p->Parent(), group);
        EXPECT_EQ(p->DisplayName(), QStringLiteral("New Segy Profile"));

        // Its own form is open: choose the dataset, read it, OK.
        auto *form = dynamic_cast<TfKvFenceProfileSegyEditor *>(p->Editor());
        ASSERT_NE(form, nullptr);
        form->frDatasetSegy->InitControls(QStringLiteral("Line"), TekKvDatasetType::dstSegy);
        // Precision 0 keeps one node for each of the eight traces. The fixture's line is straight,
        // so a larger precision could reduce it to its two ends and the node count below would
        // differ.
        form->seNodesSimplifyPrecision->setValue(0);
        form->cbChartGridLeft->setChecked(false);
        form->cbChartGridBottom->setChecked(false);
        form->cbWinShowScale->setChecked(false);
        // The colour scale spread over the line's values (as "Fit" in the
        // colour-scale editor does), so that every trace has its own colours.
        p->ColorScale()->FitToMinMax(-350, 365);
        // Refresh comes before OK so that the nodes and the bitmap exist when the form is
        // accepted; the checks after closing rely on both.
        form->bRefreshData->click();
        form->bOK->click();
        QApplication::processEvents();
        // The test body does not run inside an event loop, where processEvents leaves deleteLater
        // requests pending. Sending the DeferredDelete events explicitly makes the form really go
        // before Editor() is checked.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(p->Editor(), nullptr); // the form closed and freed itself
        ASSERT_EQ(p->FenceNodes()->Count(), 8) << asked.join(QLatin1Char('|')).toStdString();
        ASSERT_FALSE(p->FenceBitmap().isNull());
        EXPECT_TRUE(asked.isEmpty()) << asked.join(QLatin1Char('|')).toStdString();

        // "Show Profile Window" on the selected profile.
        tree->SelectNode(p->TreeNode());
        // The manager's actions are refreshed after the new selection; both actions triggered
        // below are looked up in the tree and checked for being enabled first.
        tree->Menus()->UpdateManagerActions();
        // "Object Properties..." opens the same form again.
        QAction *properties = tree->findChild<QAction *>(QStringLiteral("aManagerObjectProperties"));
        ASSERT_NE(properties, nullptr);
        ASSERT_TRUE(properties->isEnabled()) << properties->toolTip().toStdString();
        properties->trigger();
        auto *again = dynamic_cast<TfKvFenceProfileSegyEditor *>(p->Editor());
        ASSERT_NE(again, nullptr);
        EXPECT_EQ(again->frDatasetSegy->GetDatasetName(), QStringLiteral("Line"));
        again->close();
        QApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QAction *show = tree->findChild<QAction *>(QStringLiteral("aManagerShowProfileWindow"));
        ASSERT_NE(show, nullptr);
        ASSERT_TRUE(show->isEnabled()) << show->toolTip().toStdString();
        show->trigger();
        auto *w = dynamic_cast<TfKvFenceProfileWindow *>(p->ProfileWindow());
        ASSERT_NE(w, nullptr);
        ASSERT_FALSE(p->BitmapWin().isNull());
        w->resize(1000, 700);
        QApplication::processEvents();
        TekKvFenceProfileChart *c = w->Chart1();
        const double l = p->GetLengthFence();
        // Neighbouring traces are 100 apart in easting and in northing, so the seven gaps between
        // eight traces give 7 * 141.42 = 989.95.
        ASSERT_NEAR(l, 700 * std::sqrt(2.0), 1e-6);
        // Fixed ranges leave a margin of 5 % of the length at each side and 20 elevation units
        // above and below, so the whole section is in view and coordToPixel has a known mapping.
        c->SetBottomRange(-0.05 * l, 1.05 * l);
        c->SetLeftRange(p->Bottom() - 20, p->Top() + 20);
        c->replot();
        // The picture is taken at the widget's own size. Another size would shift the plot, and
        // the coordToPixel results used as image coordinates would no longer fit.
        const QImage img = c->toPixmap(c->width(), c->height()).toImage();
        // Trace i stands at position i l / 8; sample s (4 ms) at elevation
        // Top - (Top - Bottom) t / 64 ms.
        int checked = 0;
        for (int trace = 1; trace <= 6; ++trace)
            for (int sample : {1, 5, 9, 14}) {
                // The section divides the length into eight equal columns, so the step is l / 8 =
                // 123.74 and not the node distance of 141.42. Trace 1 is probed at 123.74 and
                // trace 6 at 742.46.
                const double pos = trace * l / 8;
                // Time is in microseconds. Sample 1 gives 1.25 * 4000 = 5000, which is 5000 /
                // 64000 = 7.8 % of the way from Top to Bottom; the quarter step keeps the probe
                // off the exact sample time.
                const double t = (sample + 0.25) * 4000.0;
                const double elevation = p->Top() - (p->Top() - p->Bottom()) * t / 64000.0;
                const QRgb pixel = img.pixel(int(std::lround(c->xAxis->coordToPixel(pos))),
                                             int(std::lround(c->yAxis->coordToPixel(elevation))));
                // Samples lie trace after trace, 16 to a trace: trace 1, sample 1 is index 17, and
                // the last one probed, trace 6, sample 14, is index 110 of 128.
                const double v = expected.Samples[size_t(trace * 16 + sample)];
                const QRgb want = ScaleRgb(*p->ColorScale(), v);
                EXPECT_TRUE(Near(pixel, want, 3)) << "trace " << trace << " sample " << sample << " value " << v
                                                  << std::hex << " pixel " << pixel << " colour " << want;
                ++checked;
            }
        EXPECT_EQ(checked, 24);
        // Nothing of it is the chart's white background.
        EXPECT_NE(ScaleRgb(*p->ColorScale(), expected.Samples[16]), qRgb(255, 255, 255));
        // Traces of different values show different colours.
        const auto at = [&](int ATrace) {
            return img.pixel(int(std::lround(c->xAxis->coordToPixel(ATrace * l / 8))),
                             int(std::lround(c->yAxis->coordToPixel(0))));
        };
        EXPECT_NE(at(5), at(7));

        // "Dynamic Bitmap Zoom": zoomed in, the section is plotted again for
        // the visible extent at the chart's resolution.
        QAction *zoom = w->findChild<QAction *>(QStringLiteral("aDynamicBitmapZoom"));
        ASSERT_NE(zoom, nullptr);
        w->EnableDisable();
        EXPECT_TRUE(zoom->isVisible());
        ASSERT_TRUE(zoom->isEnabled()) << zoom->toolTip().toStdString();
        zoom->trigger();
        EXPECT_TRUE(zoom->isChecked());
        EXPECT_TRUE(p->BitmapWinZoomed());
        // The window runs from 2.6 to 4.4 trace steps, 321.7 to 544.5, and from 5 % to 60 % of the
        // height. Traces 3 and 4 lie inside, as do samples 2, 5 and 8 at 14 %, 33 % and 52 %.
        const double x0 = 2.6 * l / 8, x1 = 4.4 * l / 8;
        const double y0 = p->Top() - (p->Top() - p->Bottom()) * 0.6, y1 = p->Top() - (p->Top() - p->Bottom()) * 0.05;
        c->SetBottomRange(x0, x1);
        c->SetLeftRange(y0, y1);
        double zx0 = 0, zx1 = 0, zy0 = 0, zy1 = 0;
        // Reads the extent into the four outer variables on each call, so they hold the latest
        // values when the wait ends. Exact comparison of the left edge works because the chart's
        // range arrives unchanged.
        const auto zoomedTo = [&] {
            p->BitmapWinZoomExtent(zx0, zx1, zy0, zy1);
            return zx0 == x0 && !p->BitmapWinZoom().isNull();
        };
        // The zoomed picture need not be there as soon as the ranges are set. The macro keeps
        // processing events and asking again for up to three seconds.
        QTRY_VERIFY_WITH_TIMEOUT(zoomedTo(), 3000);
        EXPECT_DOUBLE_EQ(zx0, x0);
        EXPECT_DOUBLE_EQ(zx1, x1);
        EXPECT_DOUBLE_EQ(zy0, y0);
        EXPECT_DOUBLE_EQ(zy1, y1);
        // Equal sizes mean one bitmap pixel for each pixel of the plot area.
        EXPECT_EQ(p->BitmapWinZoom().size(), c->axisRect()->rect().size());
        c->replot();
        const QImage zoomed = c->toPixmap(c->width(), c->height()).toImage();
        for (int trace : {3, 4})
            for (int sample : {2, 5, 8}) {
                const double t = (sample + 0.25) * 4000.0;
                const double elevation = p->Top() - (p->Top() - p->Bottom()) * t / 64000.0;
                const QRgb pixel = zoomed.pixel(int(std::lround(c->xAxis->coordToPixel(trace * l / 8))),
                                                int(std::lround(c->yAxis->coordToPixel(elevation))));
                const QRgb want = ScaleRgb(*p->ColorScale(), expected.Samples[size_t(trace * 16 + sample)]);
                EXPECT_TRUE(Near(pixel, want, 3)) << "zoomed: trace " << trace << " sample " << sample << std::hex
                                                  << " pixel " << pixel << " colour " << want;
            }
        // The action is a toggle: this second trigger ends the zoomed state that the first one
        // started.
        zoom->trigger();
        EXPECT_FALSE(p->BitmapWinZoomed());
        w->close();
        QApplication::processEvents();
    }
}
