// Program log and the progress form.
#include "qmLogFile.h"
#include "qmProgress.h"

#include "QtPrinters.h"
#include "TestUtils.h"

#include "kvFormatSettings.h"

#include <QMetaObject>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

namespace {
QStringList fileLines(const QString &path)
{
    // Latin-1 turns each byte into one character, so ANSI text comes through without decoding
    // errors.
    QStringList lines = QString::fromLatin1(kvtest::readFile(path)).split(QStringLiteral("\r\n"));
    // The final line break leaves an empty last item. Without removing it each count would be one
    // too high, and an empty file would count as one line.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}
} // namespace

TEST(LogFile, HeaderTimestampsAppendAndFooter)
{
    QTemporaryDir tmp;
    const QString path = tmp.filePath(QStringLiteral("k.log"));
    TFormatSettings fs;
    fs.ShortDateFormat = QStringLiteral("yyyy-MM-dd");
    fs.LongTimeFormat = QStringLiteral("HH:mm:ss");
    // Pins the date and time format while the test runs; the pattern for the time stamp below
    // depends on it.
    TScopedFormatSettings pin(fs);
    {
        // The block ends the log's life before the file is read, because the footer is written
        // when the log closes.
        TqmLogFile log;
        log.SetFileName(path);
        log.SetHeader(QStringLiteral("HEAD"));
        log.SetFooter(QStringLiteral("FOOT"));
        log.WriteString(QStringLiteral("before enabling")); // not written
        // Enabling opens the file and writes the header, so name, header and footer are set before
        // it.
        log.SetEnabled(true);
        ASSERT_TRUE(log.Enabled());
        log.WriteString(QStringLiteral("first"));
        log.WriteString(QStringLiteral("Søren"), TLoggingLevel::llLong);
    }
    QStringList lines = fileLines(path);
    ASSERT_EQ(lines.size(), 4);
    EXPECT_EQ(lines[0], QStringLiteral("HEAD"));
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d: first$"))
                    .match(lines[1])
                    .hasMatch())
        << lines[1].toStdString();
    // The letter must be stored as the single byte F8; UTF-8 would write two bytes and fail here.
    EXPECT_TRUE(kvtest::readFile(path).contains("S\xf8ren")); // ANSI code page
    EXPECT_EQ(lines[3], QStringLiteral("FOOT"));

    // Reopened without clearing: old lines stay, no new header.
    {
        TqmLogFile log;
        log.SetFileName(path);
        log.SetHeader(QStringLiteral("HEAD"));
        log.SetClearWhenOpening(false);
        log.SetEnabled(true);
        log.WriteString(QStringLiteral("second"));
    }
    lines = fileLines(path);
    // Four lines from the first log plus one. This log has no footer set, so its own line is the
    // last.
    ASSERT_EQ(lines.size(), 5);
    EXPECT_EQ(lines[0], QStringLiteral("HEAD"));
    EXPECT_TRUE(lines[4].endsWith(QStringLiteral(": second")));
}

TEST(LogFile, LevelsEventsAndCounts)
{
    QTemporaryDir tmp;
    TqmLogFile log;
    log.SetFileName(tmp.filePath(QStringLiteral("l.log")));
    QStringList seen;
    int errors = 0;
    log.SetOnLogWriteString([&](TqmLogFile *, const QString &line) { seen << line; });
    log.SetOnLogError([&](TqmLogFile *) { ++errors; });
    // Counting and events also while disabled; no line then.
    log.WriteError(QStringLiteral("off"));
    EXPECT_EQ(log.ErrorCount(), 1);
    EXPECT_EQ(errors, 1);
    EXPECT_TRUE(seen.isEmpty());

    log.SetEnabled(true);
    // At this level the normal and long lines are dropped, while errors and warnings pass
    // regardless: "a", "bad" and "hm" make the three lines seen.
    log.SetLoggingLevel(TLoggingLevel::llAllways);
    log.WriteString(QStringLiteral("a"), TLoggingLevel::llAllways);
    log.WriteString(QStringLiteral("n"), TLoggingLevel::llNormal);
    log.WriteString(QStringLiteral("l"), TLoggingLevel::llLong);
    log.WriteError(QStringLiteral("bad"));
    log.WriteWarning(QStringLiteral("hm"));
    ASSERT_EQ(seen.size(), 3);
    EXPECT_TRUE(seen[0].endsWith(QStringLiteral(": a")));
    // Two blanks: one ends the time stamp, the other separates the empty prefix from the text.
    EXPECT_TRUE(seen[1].endsWith(QStringLiteral(":  bad"))); // empty prefix leaves the blank
    EXPECT_EQ(log.WarningCount(), 1);
    // Read while the log is still open, so written lines must reach the disk without waiting for
    // the close.
    EXPECT_EQ(fileLines(log.FileName()).size(), 5);
    // Clearing resets the counters and empties the file, but the log stays enabled and does not
    // write its header again.
    log.Clear();
    EXPECT_EQ(log.ErrorCount(), 0);
    EXPECT_TRUE(log.Enabled());
    EXPECT_EQ(fileLines(log.FileName()).size(), 0);

    TqmLogFile bad;
    bad.SetFileName(tmp.filePath(QStringLiteral("no/such/folder/x.log")));
    // A file that cannot be opened raises nothing; the log simply stays disabled, so callers have
    // to ask Enabled(). A missing name behaves alike.
    bad.SetEnabled(true);
    EXPECT_FALSE(bad.Enabled());
    TqmLogFile unnamed;
    unnamed.SetEnabled(true);
    EXPECT_FALSE(unnamed.Enabled());
}

// The parameter is the headless flag: false runs with a window, true without.
class ProgressModes : public ::testing::TestWithParam<bool>
{
};

// The loop pattern behaves the same with a window and headless.
TEST_P(ProgressModes, CounterBarAndStatusText)
{
    TfProgress p(nullptr, GetParam());
    // The arguments after the text are total, interval, whether to show the form and whether to
    // offer the stop button.
    p.Initialize(QStringLiteral("Task"), 10, 1, true, true);
    EXPECT_TRUE(p.IsShowing());
    EXPECT_EQ(p.StatusText(), QStringLiteral("0 of 10"));
    // The counter is already 1 while the text still says 0. UpdateStatus shows the counter first
    // and then advances it, so the first call gives "1 of 10" and a bar at 10 percent.
    EXPECT_EQ(p.Counter(), 1);
    EXPECT_EQ(p.Position(), 0);
    p.UpdateStatus();
    EXPECT_EQ(p.StatusText(), QStringLiteral("1 of 10"));
    EXPECT_EQ(p.Position(), 10);
    if (!GetParam()) {
        auto *window = qobject_cast<QWidget *>(p.Window());
        ASSERT_NE(window, nullptr);
        // The window is taller with the stop button, 135 against 110 without it further down.
        EXPECT_EQ(window->height(), 135);
        EXPECT_TRUE(qobject_cast<QWidget *>(p.StopButton())->isVisible());
    }
    p.Hide();
    EXPECT_FALSE(p.IsShowing());

    // Total 3, interval 2: the display changes at counter 0 and 2 only.
    p.Initialize(QStringLiteral("T"), 3, 2, true, false);
    QStringList shown{p.StatusText()};
    // The three calls meet counters 1, 2 and 3, and only 2 is a multiple of the interval. The text
    // therefore ends at "2 of 3" and never reaches the total.
    for (int i = 0; i < 3; ++i) {
        p.UpdateStatus();
        if (shown.last() != p.StatusText())
            shown << p.StatusText();
    }
    EXPECT_EQ(shown, (QStringList{QStringLiteral("0 of 3"), QStringLiteral("2 of 3")}));
    if (!GetParam()) {
        EXPECT_EQ(qobject_cast<QWidget *>(p.Window())->height(), 110);
    }

    // Unknown total: no bar, "please wait".
    p.Initialize(QStringLiteral("Reading"), 0, 0, true, false);
    EXPECT_EQ(p.StatusText(), QStringLiteral("Reading - please wait"));

    // Not shown: nothing changes, not even the counter.
    p.Initialize(QStringLiteral("Small"), 5, 1, false, true);
    EXPECT_FALSE(p.IsShowing());
    const int c = p.Counter();
    p.UpdateStatus();
    EXPECT_EQ(p.Counter(), c);
    EXPECT_FALSE(p.Stopped());
}

INSTANTIATE_TEST_SUITE_P(WindowAndHeadless, ProgressModes, ::testing::Values(false, true));

TEST(Progress, StopClickTakesEffectAtTheNextUpdatePoint)
{
    TfProgress p;
    // A headless form has no button to click, so the rest of the test would be pointless.
    ASSERT_FALSE(p.Headless()); // the tests run a widget application
    p.Initialize(QStringLiteral("Loop"), 1000, 10, true, true);
    int steps = 0;
    for (int i = 0; i < 1000; ++i) {
        p.UpdateStatus();
        if (p.Stopped())
            break;
        // Comes after the break, so steps counts completed rounds: 9 means that i = 0 to 8 ran
        // through and i = 9 found the flag set.
        ++steps;
        // The queued click waits in the event queue until the form handles events at an update
        // point; a direct call would set the flag at once and hide the delay under test.
        if (i == 3) // the user clicks while the loop runs
            QMetaObject::invokeMethod(p.StopButton(), "click", Qt::QueuedConnection);
    }
    EXPECT_TRUE(p.Stopped());
    EXPECT_EQ(steps, 9); // Initialize counts 1; the update point of counter 10 is the 9th call
    // Starting a new task clears the stop flag; otherwise the next loop on this form would end at
    // its first check.
    p.Initialize(QStringLiteral("Next"), 5, 1, true, true);
    EXPECT_FALSE(p.Stopped());
    p.Hide();
}

TEST(Progress, NestedUpdateFromAnEventDoesNotRecurse)
{
    TfProgress p;
    p.Initialize(QStringLiteral("Outer"), 100, 1, true, false);
    int nested = 0;
    // An event handler that runs inside the pump calls back into the form and
    // queues a new event each time; the pump must not recurse.
    std::function<void()> handler = [&] {
        ++nested;
        // This call comes from inside the outer UpdateStatus. It has to return without handling
        // events again, or each queued timer would add another level to the stack.
        p.UpdateStatus();
        // The limit ends the chain of timers. With p as context, a timer still pending is dropped
        // when p is destroyed.
        if (nested < 50)
            QTimer::singleShot(0, &p, handler);
    };
    QTimer::singleShot(0, &p, handler);
    for (int i = 0; i < 20; ++i)
        p.UpdateStatus();
    // How many timers fire during 20 updates depends on the event loop, so only the first one is
    // required.
    EXPECT_GE(nested, 1);
    p.Hide();
}

TEST(Progress, GlobalFormIsUsableWithoutSetUp)
{
    // Headless mode is set on the shared global form and must be switched back at the end, or
    // later users of it would get no window.
    fProgress->SetHeadless(true);
    fProgress->Initialize(QStringLiteral("Global"), 2, 1, true, true);
    fProgress->UpdateStatus();
    EXPECT_EQ(fProgress->StatusText(), QStringLiteral("1 of 2"));
    fProgress->Hide();
    fProgress->SetHeadless(false);
}
