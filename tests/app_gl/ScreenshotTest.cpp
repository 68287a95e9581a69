// The main window with the base project shows the scene in its 3D view.
#include "kvAppDialogs.h"
#include "kvKalvoraGlobal.h"
#include "kvKalvoraViewer.h"
#include "kvMainForm.h"
#include "kvProgramClasses.h"
#include "kvViewerForm.h"
#include "qmUtils.h"

#include "TestUtils.h"

#include <QDialog>
#include <QDir>
#include <QImage>
#include <QMdiArea>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Mean absolute difference per colour channel (0..255) of two pictures of one size.
double MeanDifference(const QImage &A, const QImage &B)
{
    double sum = 0;
    for (int y = 0; y < A.height(); ++y)
        for (int x = 0; x < A.width(); ++x) {
            const QRgb a = A.pixel(x, y), b = B.pixel(x, y);
            sum += std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b));
        }
    // Each pixel adds three channel differences, hence the 3.0, which also makes the product a
    // double: pictures that differ by 30 in red alone give 10. Both must have the same size, and
    // an empty pair would give 0/0.
    return sum / (3.0 * A.width() * A.height());
}

} // namespace

TEST(MainWindowPicture, BaseProjectRendersASceneCloseToTheStoredPicture)
{
    QTemporaryDir tempRoot;
    TekKalvoraGlobal global(QStringLiteral("Kalvora3DTest"), tempRoot.path());
    RegisterProgramClasses();
    // Set before the main window exists, so that a dialog or question raised while it starts can't
    // wait for a user.
    TModalHandler oldModal = SetModalHandler([](QDialog &) { return int(QDialog::Rejected); });
    TMessageDlgHandler old =
        SetMessageDlgHandler([](const QString &, TMsgDlgType, TMsgDlgButtons) { return TModalResult::mrNo; });
    QImage picture;
    {
        // The inner block destroys the window while the handlers are still in place, so questions
        // asked on closing are answered too.
        TfMain main;
        main.LoadTimerTimer(); // its start, at once: not at a random moment of a slow run
        main.resize(1000, 760);
        main.show();
        main.NewProject(false);
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
        TfViewer *viewer = ViewerWindows(main.MdiArea()).value(0);
        ASSERT_NE(viewer, nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(viewer->KalvoraViewer()));
        // RGB32 makes each pixel opaque, so the comparison with qRgb(0, 0, 0) below depends on
        // colour alone.
        picture = viewer->KalvoraViewer()->grabFramebuffer().convertToFormat(QImage::Format_RGB32);
    }
    SetMessageDlgHandler(old);
    SetModalHandler(oldModal);
    ASSERT_FALSE(picture.isNull());
    // Ignoring the aspect ratio gives exactly 160 x 120 whatever the view's shape, as the size
    // check below needs.
    const QImage small = picture.scaled(160, 120, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    // Not the empty background: a good part of the view shows the scene.
    const QRgb background = qRgb(0, 0, 0);
    int drawn = 0;
    for (int y = 0; y < small.height(); ++y)
        for (int x = 0; x < small.width(); ++x)
            drawn += small.pixel(x, y) != background;
    // More than 4800 of the 19200 pixels must differ from pure black.
    EXPECT_GT(drawn, small.width() * small.height() / 4) << "the 3D view stayed empty";
    const QString stored = kvtest::dataDir() + QStringLiteral("/app/main_window_base_project.png");
    // With this variable set the new picture replaces the stored one first, so the comparison
    // below then reads back what was just saved.
    if (qEnvironmentVariableIsSet("KV_UPDATE_PICTURES")) {
        QDir().mkpath(QFileInfo(stored).absolutePath());
        ASSERT_TRUE(small.save(stored));
    }
    QImage expected(stored);
    ASSERT_FALSE(expected.isNull()) << "no stored picture " << stored.toStdString();
    expected = expected.convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(expected.size(), small.size());
    // The limit is 12 of 255 levels on average, about 5 %, so small rendering differences pass.
    EXPECT_LT(MeanDifference(small, expected), 12.0);
}
