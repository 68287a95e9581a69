// "Export..." of the toolbox window on several probe logs: one CSV file with
// the header once and every log's lines, or a refusal when their data columns
// differ.
#include "ekKalvoraToolBox.h"
#include "kvUserQuestion.h"

#include "TestUtils.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// Must be called before the action that opens the dialog, because that action blocks in the
// dialog's own event loop and the timer then fires inside it. Each look comes 10 ms after the last
// and re-arms with one try fewer, so 3000 tries last about 30 seconds. An empty AFileName rejects
// the dialog.
void ChooseInNextFileDialogOfProbeExport(const QString &AFileName, int ATries = 3000)
{
    QTimer::singleShot(10, qApp, [AFileName, ATries] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *d = qobject_cast<QFileDialog *>(w); d && d->isVisible()) {
                if (AFileName.isEmpty()) {
                    d->reject();
                    return;
                }
                const QFileInfo info(AFileName);
                d->setDirectory(info.absolutePath());
                d->selectFile(info.fileName());
                if (auto *name = d->findChild<QLineEdit *>(QStringLiteral("fileNameEdit")))
                    name->setText(info.fileName());
                // accept() is protected in QFileDialog but public in QDialog, hence the cast; the
                // call is virtual, so the file dialog's own version still runs.
                static_cast<QDialog *>(d)->accept();
                return;
            }
        if (ATries > 0)
            ChooseInNextFileDialogOfProbeExport(AFileName, ATries - 1);
    });
}

// Writes the three files of one log side by side and returns the path of the .inf file. ADir must
// exist already. Both data rows hold the depth twice, for example 1.0 and 0.3, so a swapped column
// order changes what a column means.
QString ProbeExportLog(const QDir &ADir, const QString &AId, const char *AColumns, double AX)
{
    kvtest::writeFile(ADir.filePath(AId + ".inf"),
                      QByteArray("GEOPROBE LOG\nDATA FILE FORMAT:\n") + AColumns + "\nLOG END DEPTH: 3.3 FT 1.0 M\n");
    kvtest::writeFile(ADir.filePath(AId + ".dat"), "1.0\t0.3\n2.0\t0.6\n");
    QSettings ini(ADir.filePath(AId + ".ini"), QSettings::IniFormat);
    ini.setValue("Well/BoreHoleNo", AId);
    ini.setValue("Well/Easting", AX);
    ini.setValue("Well/Northing", 7.5);
    ini.sync();
    return ADir.filePath(AId + ".inf");
}

} // namespace

TEST(ToolboxProbeExport, SeveralLogsGoIntoOneFileOnlyWithTheSameColumns)
{
    QTemporaryDir dir;
    const QDir d(dir.path());
    QStringList messages;
    auto old = SetMessageDlgHandler([&](const QString &t, TMsgDlgType, TMsgDlgButtons) {
        messages << t;
        return TModalResult::mrOk;
    });
    // "(ft) (m)" differs from the first log's "(FT) (M)" in case alone and counts as the same
    // columns, while "(M) (FT)" has them in the other order and must be refused.
    struct Case
    {
        const char *What;
        const char *SecondColumns;
        bool Written;
    } cases[] = {
        {"same columns", "(ft) (m)", true},
        {"other columns", "(M) (FT)", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.What);
        messages.clear();
        const QDir sub(d.filePath(c.What));
        d.mkpath(c.What);
        const QStringList logs{ProbeExportLog(sub, "L1", "(FT) (M)", 100),
                               ProbeExportLog(sub, "L2", c.SecondColumns, 200)};
        TfKalvoraToolBox tb;
        for (const QString &f : logs)
            ASSERT_NE(tb.AddFile(f, false), nullptr);
        tb.PrepareShow();
        for (int r = 0; r < tb.ItemList()->count(); ++r)
            if (tb.RowItem(r))
                tb.ItemList()->item(r)->setSelected(true);
        tb.UpdateActions();
        messages.clear(); // what reading the logs said
        QAction *exportA = tb.Action("aExport");
        ASSERT_TRUE(exportA->isEnabled());
        const QString out = sub.filePath("both.csv");
        // A dialog where none belongs is cancelled (and fails the case below).
        ChooseInNextFileDialogOfProbeExport(c.Written ? out : QString(), c.Written ? 3000 : 50);
        exportA->trigger();
        if (!c.Written) {
            EXPECT_EQ(messages, QStringList{"All exported files must contain the same data columns when exporting to "
                                            "a single file!\n\n"})
                << messages.join("|").toStdString();
            EXPECT_FALSE(QFileInfo::exists(out));
            continue;
        }
        EXPECT_EQ(messages, QStringList{"Export complete: " + out}) << messages.join("|").toStdString();
        const QStringList lines = QString::fromUtf8(kvtest::readFile(out)).split("\r\n", Qt::SkipEmptyParts);
        // The first row of L1 has depths 1.0 and 0.3: X 100 and Y 7.5 come from the .ini file, Z
        // equals the metre depth 0.3, and trailing zeros are dropped, which gives
        // "L1;100;7.5;0.3;1;0.3".
        EXPECT_EQ(lines, QStringList({"ID;X;Y;Z;DEPTH_FT;DEPTH_M", "L1;100;7.5;0.3;1;0.3", "L1;100;7.5;0.6;2;0.6",
                                      "L2;200;7.5;0.3;1;0.3", "L2;200;7.5;0.6;2;0.6"}));
    }
    SetMessageDlgHandler(old);
}
