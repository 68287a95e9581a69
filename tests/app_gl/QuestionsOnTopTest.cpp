// Questions and messages of the program in real windows, the program started
// as its main starts it: each is on top of the program's windows (the X
// server's window stack) with the keyboard focus (its input focus) while the
// program waits for it, owned by the window the user works in, and the
// windows that stay on top of the others (the Grid Editor, the progress
// window) give way to it until it closes: "Save possible edits in: ...
// source?" after "Stop Edit Session" with the Grid Editor open, the
// question about a map's unsaved edits when the scene extent moves, and the
// Add Data wizard's refusal of a SEG-Y file while its "Process Info" shows.
#include "AppFixture.h"
#include "MapTestSupport.h"
#include "MapWindowTestSupport.h"
#include "TestUtils.h"

#include "kvAddDataWizard.h"
#include "kvApplication.h"
#include "kvCacheManager.h"
#include "kvEditor.h"
#include "kvFenceProfileSegy.h"
#include "kvExtentFrame.h"
#include "kvExtentMove.h"
#include "kvKalvora.h"
#include "kvKalvoraManager.h"
#include "kvKalvoraManagerTree.h"
#include "kvKalvoraSettings.h"
#include "kvMainForm.h"
#include "kvMap.h"
#include "kvMapFeatureEditing.h"
#include "kvMapWindow.h"
#include "kvModalSteps.h"
#include "kvProgramStart.h"
#include "kvProjectSettingsDialog.h"
#include "kvSurface.h"
#include "qmGrid.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include <memory>

namespace {

constexpr double kEast = 572000, kNorth = 6215000;

// How a question showed, noted while it was open.
struct TQuestionSeen
{
    bool Shown = false;
    QString Text;
    bool Focus = false;
    QWidget *Owner = nullptr;
    // The shown windows that still stayed on top of the others meanwhile.
    QStringList StayingOnTop;
    // The shown windows above it in the X server's window stack.
    QStringList Above;
    bool ProgressShown = false;
};

xcb_connection_t *Xcb()
{
    auto *x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

// The window that has the X server's input focus.
xcb_window_t XInputFocus()
{
    xcb_connection_t *c = Xcb();
    if (!c)
        return 0;
    xcb_get_input_focus_reply_t *r = xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr);
    const xcb_window_t focus = r ? r->focus : 0;
    free(r);
    return focus;
}

// The child of the root window that holds AWindow (itself without a window
// manager, the manager's frame with one).
xcb_window_t XTopLevelOf(xcb_window_t AWindow)
{
    xcb_connection_t *c = Xcb();
    for (xcb_window_t w = AWindow; c && w;) {
        xcb_query_tree_reply_t *r = xcb_query_tree_reply(c, xcb_query_tree(c, w), nullptr);
        if (!r)
            return 0;
        const xcb_window_t parent = r->parent, root = r->root;
        free(r);
        if (parent == root)
            return w;
        w = parent;
    }
    return 0;
}

// The root window's children, bottom to top.
std::vector<xcb_window_t> XStack()
{
    std::vector<xcb_window_t> stack;
    xcb_connection_t *c = Xcb();
    if (!c)
        return stack;
    const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    xcb_query_tree_reply_t *r = xcb_query_tree_reply(c, xcb_query_tree(c, screen->root), nullptr);
    if (!r)
        return stack;
    const xcb_window_t *children = xcb_query_tree_children(r);
    stack.assign(children, children + xcb_query_tree_children_length(r));
    free(r);
    return stack;
}

bool HasXFocus(QWidget *AWindow)
{
    return AWindow->windowHandle() && XInputFocus() == xcb_window_t(AWindow->winId());
}

bool StaysOnTop(const QWidget *AWindow)
{
    return AWindow->windowHandle() && (AWindow->windowHandle()->flags() & Qt::WindowStaysOnTopHint);
}

// The progress window that shows (the program's own and a wizard's may both
// exist, the first hidden), else any.
QWidget *ProgressWindow()
{
    QWidget *any = nullptr;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String("fProgress")) {
            if (w->isVisible())
                return w;
            any = any ? any : w;
        }
    return any;
}

// A step that waits for a message box whose text starts with AText to be
// the active window, notes how it shows and answers with AButton.
kvtest::TModalSteps::TStep AnswerQuestion(TQuestionSeen &ASeen, const QString &AText,
                                          QMessageBox::StandardButton AButton)
{
    return [&ASeen, AText, AButton](QWidget *AWindow) {
        auto *box = qobject_cast<QMessageBox *>(AWindow);
        if (!box || !box->text().startsWith(AText))
            return false;
        // It takes the keyboard once shown (a box that never does makes
        // the steps fail after their time-out): the X server's input focus.
        if (!HasXFocus(box))
            return false;
        ASeen.Shown = true;
        ASeen.Text = box->text();
        ASeen.Focus = HasXFocus(box);
        ASeen.Owner = box->parentWidget();
        // The window stack of the X server: no shown window of the program
        // above the question, none that stays on top meanwhile.
        const std::vector<xcb_window_t> stack = XStack();
        const auto level = [&stack](const QWidget *AWidget) {
            const xcb_window_t top = XTopLevelOf(xcb_window_t(AWidget->winId()));
            return int(std::find(stack.begin(), stack.end(), top) - stack.begin());
        };
        const int boxLevel = level(box);
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (w == box || !w->isVisible() || !w->windowHandle())
                continue;
            if (StaysOnTop(w))
                ASeen.StayingOnTop << w->objectName() + QLatin1Char(' ') + w->windowTitle();
            if (level(w) > boxLevel && level(w) < int(stack.size()))
                ASeen.Above << w->objectName() + QLatin1Char(' ') + w->windowTitle();
        }
        if (QWidget *p = ProgressWindow())
            ASeen.ProgressShown = p->isVisible();
        kvtest::TModalSteps::Post(box->button(AButton));
        return true;
    };
}

class QuestionsOnTop : public AppFixture
{
protected:
    void SetUp() override
    {
        AppFixture::SetUp();
        StartKalvora3D();
        main = std::make_unique<TfMain>();
        main->resize(1000, 760);
        main->show();
        main->NewProject(false);
        pump();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(main.get()));
        // The questions of these tests go to the user, in the program's
        // real boxes.
        ownAnswers = SetMessageDlgHandler({});
        oldUi = SetUserQuestionUi({});
        TKvApplication::InstallUserQuestions();
    }
    void TearDown() override
    {
        SetUserQuestionUi(oldUi);
        SetMessageDlgHandler(ownAnswers);
        answer = TModalResult::mrNo;
        if (KalvoraEditor()->Editing())
            KalvoraEditor()->StopSession(KalvoraEditor()->EditedObject());
        main.reset();
        StopKalvora3D();
        AppFixture::TearDown();
    }
    QString WriteGrid(const QString &AName)
    {
        TGrid grid(TGridValueType::gvtDouble);
        grid.InitGrid(kEast - 500, kNorth - 500, kEast + 500, kNorth + 500, 21, 21);
        for (int j = 0; j < 21; ++j)
            for (int i = 0; i < 21; ++i)
                grid.SetValue(i, j, 10 + i);
        const QString file = tmp.filePath(AName + QStringLiteral(".grd"));
        grid.SaveSurferBinary7(file);
        return file;
    }
    std::unique_ptr<TfMain> main;
    TMessageDlgHandler ownAnswers;
    TMessageDlgHandler oldUi;
};

} // namespace

// "Stop Edit Session" asks whether to save the edits while the Grid Editor,
// a window that stays on top, is open: the question is above it.
TEST_F(QuestionsOnTop, TheSaveEditsQuestionIsOnTopOfTheGridEditor)
{
    QString error;
    TekKvSurface *surface =
        CreateSurfaceFromGridFile(WriteGrid(QStringLiteral("Terrain")), QStringLiteral("Terrain"), nullptr, &error);
    ASSERT_NE(surface, nullptr) << error.toStdString();
    TekKalvoraManagerTree *tree = main->KalvoraManager();
    tree->RefreshTree();
    tree->SelectNode(tree->NodeOfObject(surface));
    main->EnableDisable(true);
    QAction *start = main->Action(QStringLiteral("aManagerStartEditSession"));
    ASSERT_TRUE(start && start->isEnabled()) << (start ? start->toolTip().toStdString() : "");
    start->trigger();
    pump();
    ASSERT_EQ(KalvoraEditor()->EditedObject(), surface);
    auto *gridEditor = qobject_cast<QWidget *>(KalvoraEditor()->ActiveEditorForm());
    ASSERT_NE(gridEditor, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(gridEditor));
    ASSERT_TRUE(StaysOnTop(gridEditor)) << "the Grid Editor is a window that stays on top";

    main->EnableDisable(true);
    QAction *stop = main->Action(QStringLiteral("aEditorStop"));
    ASSERT_TRUE(stop && stop->isEnabled()) << (stop ? stop->toolTip().toStdString() : "");
    main->activateWindow();
    TQuestionSeen seen;
    kvtest::TModalSteps steps(
        {AnswerQuestion(seen, QStringLiteral("Save possible edits in: Terrain source?"), QMessageBox::No)});
    stop->trigger();
    pump();
    EXPECT_TRUE(steps.Done()) << steps.Seen.join('|').toStdString();
    ASSERT_TRUE(seen.Shown);
    EXPECT_TRUE(seen.Focus);
    EXPECT_NE(seen.Owner, nullptr) << "owned by a window of the program";
    EXPECT_TRUE(seen.StayingOnTop.isEmpty()) << seen.StayingOnTop.join('|').toStdString();
    EXPECT_TRUE(seen.Above.isEmpty()) << "above the question: " << seen.Above.join('|').toStdString();
    EXPECT_FALSE(KalvoraEditor()->Editing());
}

// A move of the scene extent through "Project Settings..." asks about the
// unsaved edits of a map's layer while the project settings, the extent
// move and the map window are open: the question is on top of them.
TEST_F(QuestionsOnTop, TheMapEditsQuestionOfAnExtentMoveIsOnTop)
{
    if (!maptest::haveGdalTools())
        GTEST_SKIP() << "GDAL command line tools are not installed";
    const QString shp = maptest::writeSquaresShapefile(tmp.path(), 2, kEast - 100, kNorth - 100);
    ASSERT_NE(maptest::openMapWithDeletedSquare(main->Kalvora()->KvRootMap(), tmp.path(), shp, kEast, kNorth), nullptr);
    {
        // Saved once (a move needs a saved project); its questions are not this test's.
        const TMessageDlgHandler real = SetMessageDlgHandler(ownAnswers);
        answer = TModalResult::mrNo;
        ASSERT_TRUE(main->SaveProjectToFile(false, tmp.filePath(QStringLiteral("moved.kvmod"))));
        SetMessageDlgHandler(real);
    }

    const TqmExtent old = ProjectSettings()->SceneExtent();
    const TqmExtent moved(old.MinX() + 1000, old.MaxX() + 1000, old.MinY(), old.MaxY());
    TQuestionSeen seen;
    QDialog *moveShown = nullptr;
    // The user's part: the new extent in the project settings and OK, then
    // the answer to the question. The move's window starts the move itself
    // once shown and closes when it is done.
    kvtest::TModalSteps steps({
        [&](QWidget *AWindow) {
            auto *p = qobject_cast<TfKalvoraProjectSettingsEditor *>(AWindow);
            if (!p || !HasXFocus(p))
                return false;
            QTimer::singleShot(0, p, [p, moved] {
                p->frSceneExtent->InitControls(moved);
                for (QPushButton *b : p->findChildren<QPushButton *>())
                    if (b->text() == QLatin1String("OK"))
                        b->click();
            });
            return true;
        },
        AnswerQuestion(seen, QStringLiteral("The map layer \""), QMessageBox::Yes),
    });
    onDialog = [&](QDialog &d) {
        if (qobject_cast<TfKalvoraExtentMoveEditor *>(&d))
            moveShown = &d;
        if (qobject_cast<TfKalvoraProjectSettingsEditor *>(&d) || qobject_cast<TfKalvoraExtentMoveEditor *>(&d))
            return d.exec();
        return int(QDialog::Rejected);
    };
    QAction *settings = main->Action(QStringLiteral("aFileProjectSettings"));
    ASSERT_NE(settings, nullptr);
    settings->trigger();
    onDialog = {};
    ASSERT_NE(moveShown, nullptr);
    ASSERT_TRUE(steps.Done()) << steps.Seen.join('|').toStdString();
    ASSERT_TRUE(seen.Shown);
    EXPECT_TRUE(seen.Text.contains(QStringLiteral("unsaved edits"))) << seen.Text.toStdString();
    EXPECT_TRUE(seen.Focus);
    EXPECT_EQ(seen.Owner, moveShown) << "the extent move the program waits on owns it";
    EXPECT_DOUBLE_EQ(ProjectSettings()->SceneExtent().MinX(), moved.MinX()) << "the move went on after the answer";
    EXPECT_TRUE(seen.StayingOnTop.isEmpty()) << seen.StayingOnTop.join('|').toStdString();
    EXPECT_TRUE(seen.Above.isEmpty()) << "above the question: " << seen.Above.join('|').toStdString();
}

// The Add Data wizard refuses a real SEG-Y file whose traces carry no
// coordinates (all at 0,0) while its progress window ("Process Info", a
// window that stays on top) shows the steps of Finish: the refusal is on top
// of the progress window and the wizard, with the keyboard focus.
TEST_F(QuestionsOnTop, TheRefusalOfASegyFileIsOnTopOfTheProgressWindow)
{
    const QString file = kvtest::sharedTestDataDir() + QStringLiteral("/real/segy/subsurface_test.segy");
    ASSERT_TRUE(QFileInfo::exists(file));
    TQuestionSeen seen, closing;
    QWidget *wizardShown = nullptr;
    bool finished = true;
    kvtest::TModalSteps steps({
        // The user's part in the wizard: the file, its pages and Finish.
        [&](QWidget *AWindow) {
            auto *w = qobject_cast<TfKalvoraAddDataWizard *>(AWindow);
            if (!w || !HasXFocus(w))
                return false;
            wizardShown = w;
            QTimer::singleShot(0, w, [&, w] {
                w->NextClick();
                w->NextClick();
                w->SourceFilesChosen({file});
                w->NextClick();
                w->NextClick();
                w->findChild<QLineEdit *>(QStringLiteral("leObjectName"))->setText(QStringLiteral("Section"));
                finished = w->FinishClick();
                // Then the wizard is closed, as with Escape.
                static_cast<QDialog *>(w)->reject();
            });
            return true;
        },
        AnswerQuestion(seen, QStringLiteral("The data could not be added: "), QMessageBox::Ok),
        AnswerQuestion(closing, QStringLiteral("Cancel the add data wizard?"), QMessageBox::Yes),
    });
    onDialog = [](QDialog &d) {
        if (qobject_cast<TfKalvoraAddDataWizard *>(&d))
            return d.exec();
        return int(QDialog::Rejected);
    };
    main->EnableDisable(true);
    QAction *add = main->Action(QStringLiteral("aKvObjectsAddDataWizard"));
    ASSERT_TRUE(add && add->isEnabled()) << (add ? add->toolTip().toStdString() : "");
    add->trigger();
    onDialog = {};
    ASSERT_NE(wizardShown, nullptr);
    ASSERT_TRUE(steps.Done()) << steps.Seen.join('|').toStdString();
    EXPECT_FALSE(finished);
    ASSERT_TRUE(seen.Shown);
    EXPECT_TRUE(seen.Text.contains(QStringLiteral("carry no coordinates"))) << seen.Text.toStdString();
    EXPECT_TRUE(seen.ProgressShown) << "the refusal comes while the progress window shows";
    EXPECT_TRUE(seen.Focus);
    EXPECT_EQ(seen.Owner, wizardShown) << "the wizard the program waits on owns it, not the progress window";
    EXPECT_TRUE(seen.StayingOnTop.isEmpty()) << seen.StayingOnTop.join('|').toStdString();
    EXPECT_TRUE(seen.Above.isEmpty()) << "above the question: " << seen.Above.join('|').toStdString();
    EXPECT_TRUE(TekKalvoraManager::GetKvObjectsOf<TekKvFenceProfileSegy>().empty());
}
