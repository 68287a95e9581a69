// The project filer's status window in the program started as its main
// starts it: "Save Project As...", the restore copy that "Project
// Settings..." writes before it moves the scene extent and reads back after
// the move was stopped, and "Open Project..." each show the window with
// their caption, title and file name, and every status text of the work as
// a line of its memo; the window closes when the work is done.
#include "AppFixture.h"
#include "kvFileDialogSteps.h"

#include "kvExtentFrame.h"
#include "kvExtentMove.h"
#include "kvFilerEditor.h"
#include "kvFilerStatus.h"
#include "kvKalvoraSettings.h"
#include "kvMainForm.h"
#include "kvProgramStart.h"
#include "kvProjectSettingsDialog.h"

#include <QAction>
#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextBlock>
#include <QTimer>

#include <functional>
#include <vector>

namespace {

// One line of the status window's memo with the window as it stood then.
struct TFsLine
{
    QString Caption, Title, File, Line;
    bool Visible = false;
};

// Notes every line the status window receives; AOnLine runs after each.
class TFsRecorder
{
public:
    explicit TFsRecorder(TfKalvoraFilerStatus *AWindow) : FWindow(AWindow)
    {
        FConnection = QObject::connect(AWindow->mStatusText, &QPlainTextEdit::textChanged, [this] {
            const QString last = FWindow->mStatusText->document()->lastBlock().text();
            if (FWindow->mStatusText->toPlainText().isEmpty())
                return; // emptied for the next showing
            Lines.push_back({FWindow->windowTitle(), FWindow->lLabel1->text(), FWindow->lLabel2->text(), last,
                             FWindow->isVisible()});
            if (OnLine)
                OnLine(Lines.back());
        });
    }
    ~TFsRecorder() { QObject::disconnect(FConnection); }
    TFsRecorder(const TFsRecorder &) = delete;
    TFsRecorder &operator=(const TFsRecorder &) = delete;

    // The lines shown under the title, each checked against the caption and
    // file name and for a visible window.
    QStringList LinesUnder(const QString &ATitle, const QString &ACaption, const QString &AFile) const
    {
        QStringList r;
        for (const TFsLine &l : Lines)
            if (l.Title == ATitle) {
                EXPECT_EQ(l.Caption, ACaption) << l.Line.toStdString();
                EXPECT_EQ(l.File, AFile) << l.Line.toStdString();
                EXPECT_TRUE(l.Visible) << l.Line.toStdString();
                r << l.Line;
            }
        return r;
    }

    std::vector<TFsLine> Lines;
    std::function<void(const TFsLine &)> OnLine;

private:
    TfKalvoraFilerStatus *FWindow;
    QMetaObject::Connection FConnection;
};

QAction *FsFileMenuCommand(QMainWindow &AWindow, const QString &ACaption)
{
    for (QAction *m : AWindow.menuBar()->actions())
        if (m->text() == QLatin1String("File") && m->menu())
            for (QAction *a : m->menu()->actions())
                if (a->text() == ACaption)
                    return a;
    return nullptr;
}

class FilerStatusProgram : public AppFixture
{
protected:
    void SetUp() override
    {
        AppFixture::SetUp();
        StartKalvora3D();
        main = std::make_unique<TfMain>();
        // The start (the welcome, answered by closing it) runs now, not from
        // its timer in the middle of the test: a scene extent move under way
        // would look like one a crash left behind.
        main->LoadTimerTimer();
        main->NewProject(false);
        pump();
    }
    void TearDown() override
    {
        main.reset();
        StopKalvora3D();
        AppFixture::TearDown();
    }
    std::unique_ptr<TfMain> main;
};

} // namespace

TEST_F(FilerStatusProgram, SaveRestorePointRestoreAndOpenShowTheirStatusLines)
{
    TfKalvoraFilerStatus *window = KalvoraFilerStatus();
    ASSERT_NE(window, nullptr);
    TFsRecorder recorder(window);
    const QString file = tmp.filePath(QStringLiteral("status.kvmod"));

    // "Save Project As...".
    QAction *saveAs = FsFileMenuCommand(*main, QStringLiteral("Save Project As..."));
    ASSERT_NE(saveAs, nullptr);
    answer = TModalResult::mrOk;
    kvtest::ChooseInNextFileDialog(file);
    saveAs->trigger();
    pump();
    ASSERT_TRUE(QFileInfo::exists(file)) << asked.join('\n').toStdString();
    const QStringList saved =
        recorder.LinesUnder(QStringLiteral("Saving Project - Please Wait!"), QStringLiteral("Save Status"), file);
    EXPECT_TRUE(saved.contains(QStringLiteral("Refreshing cache files"))) << saved.join('|').toStdString();
    EXPECT_TRUE(saved.contains(QStringLiteral("Saving project settings"))) << saved.join('|').toStdString();
    EXPECT_FALSE(window->isVisible()) << "closed when the save is done";

    // "Project Settings..." moves the scene extent: the restore copy is
    // written first; the move is stopped while the copy is written, and the
    // copy brings the earlier extent back.
    recorder.Lines.clear();
    const TqmExtent old = ProjectSettings()->SceneExtent();
    const TqmExtent moved(old.MinX() + 1000, old.MaxX() + 1000, old.MinY(), old.MaxY());
    TfKalvoraExtentMoveEditor *move = nullptr;
    QStringList moveWindowLines;
    recorder.OnLine = [&](const TFsLine &ALine) {
        // The user presses "Stop" (and confirms) while the copy is written.
        if (move && move->bStop->isEnabled() && ALine.Title == QLatin1String("Saving Project Restore - Please Wait!"))
            move->bStop->click();
    };
    answer = TModalResult::mrYes;
    onDialog = [&](QDialog &d) {
        if (auto *m = qobject_cast<TfKalvoraExtentMoveEditor *>(&d)) {
            move = m;
            m->MoveSceneExtent(moved.MinX(), moved.MaxX(), moved.MinY(), moved.MaxY());
            moveWindowLines = m->mStatusText->toPlainText().split(u'\n');
            move = nullptr;
            return int(QDialog::Accepted);
        }
        if (auto *p = qobject_cast<TfKalvoraProjectSettingsEditor *>(&d)) {
            p->frSceneExtent->InitControls(moved);
            for (QPushButton *b : p->findChildren<QPushButton *>())
                if (b->text() == QLatin1String("OK"))
                    b->click();
            return p->result();
        }
        return int(QDialog::Rejected);
    };
    QAction *settings = main->Action(QStringLiteral("aFileProjectSettings"));
    ASSERT_NE(settings, nullptr);
    settings->trigger();
    pump();
    onDialog = {};
    EXPECT_TRUE(asked.contains(QStringLiteral("Cancel scene extent move?"))) << asked.join('|').toStdString();
    EXPECT_TRUE(asked.contains(QStringLiteral("Restore previous scene extent"))) << asked.join('|').toStdString();
    const QString copy = QFileInfo(file).absolutePath() + QStringLiteral("/~") + QFileInfo(file).fileName();
    const QStringList restorePoint = recorder.LinesUnder(QStringLiteral("Saving Project Restore - Please Wait!"),
                                                         QStringLiteral("Save Status"), QString());
    EXPECT_TRUE(restorePoint.contains(QStringLiteral("Saving project settings")))
        << restorePoint.join('|').toStdString();
    // The move's own window still hears the status texts.
    EXPECT_TRUE(moveWindowLines.contains(QStringLiteral("Saving project settings")))
        << moveWindowLines.join('|').toStdString();
    const QStringList restored =
        recorder.LinesUnder(QStringLiteral("Restoring Project - Please Wait!"), QStringLiteral("Load Status"), copy);
    for (const char *line : {"Extracting files", "Removing previous project objects", "Loading project settings",
                             "Loading objects", "Load complete"})
        EXPECT_TRUE(restored.contains(QString::fromLatin1(line))) << line << ": " << restored.join('|').toStdString();
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(ProjectSettings()->SceneExtent().MinX(), old.MinX()) << "the restore copy's extent";
    EXPECT_EQ(KalvoraFilerEditor()->FileName(), file);

    // "Open Project...".
    recorder.Lines.clear();
    recorder.OnLine = nullptr;
    QAction *open = FsFileMenuCommand(*main, QStringLiteral("Open Project..."));
    ASSERT_NE(open, nullptr);
    answer = TModalResult::mrNo;
    kvtest::ChooseInNextFileDialog(file);
    open->trigger();
    pump();
    const QStringList loaded =
        recorder.LinesUnder(QStringLiteral("Loading Project - Please Wait!"), QStringLiteral("Load Status"), file);
    for (const char *line : {"Extracting files", "Removing previous project objects", "Loading project settings",
                             "Loading sources", "Loading datasets", "Loading objects", "Load complete"})
        EXPECT_TRUE(loaded.contains(QString::fromLatin1(line))) << line << ": " << loaded.join('|').toStdString();
    EXPECT_FALSE(window->isVisible());
}
