// The model libraries alone, as the grid toolbox and the well editor link
// them: a QCoreApplication, no Qt Widgets library in the process, no window.
// Questions get their default answers, progress runs headless, scene objects
// and grids work, and a failure behind a catch that carries on reaches the log.
#include "SceneObjectFixtures.h"

#include "kvFormHost.h"
#include "kvLog.h"
#include "kvSceneUi.h"
#include "kvUserQuestion.h"
#include "qmGrid.h"
#include "qmProgress.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <stdexcept>

using namespace scenetest;

TEST(HeadlessModel, NoWidgetLibraryIsLoaded)
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    ASSERT_TRUE(maps.open(QIODevice::ReadOnly));
    const QByteArray text = maps.readAll();
    EXPECT_TRUE(text.contains("libQt6Core")); // the check itself reads the right list
    EXPECT_FALSE(text.contains("libQt6Widgets"));
    EXPECT_FALSE(text.contains("libQt6OpenGLWidgets"));
    EXPECT_FALSE(QCoreApplication::instance()->inherits("QApplication"));
}

TEST(HeadlessModel, NobodyToAskGivesTheDefaultAnswers)
{
    EXPECT_FALSE(CanAskUser());
    EXPECT_EQ(AskUser(QStringLiteral("Save?"), TMsgDlgType::mtConfirmation,
                      TMsgDlgButtons{TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo, TMsgDlgBtn::mbCancel}),
              TModalResult::mrYes);
    TFileNameQuestion q;
    q.Title = QStringLiteral("Open");
    EXPECT_FALSE(AskFileName(q));
    EXPECT_EQ(SceneUi(), nullptr);

    TfProgress progress;
    EXPECT_TRUE(progress.Headless());
    progress.Initialize(QStringLiteral("Task"), 4, 1, true, true);
    for (int i = 0; i < 3; ++i)
        progress.UpdateStatus();
    EXPECT_EQ(progress.StatusText(), QStringLiteral("3 of 4"));
    EXPECT_EQ(progress.Window(), nullptr);
}

TEST(HeadlessModel, GridsAreMadeSavedAndReadAgain)
{
    QTemporaryDir dir;
    TGrid grid(TGridValueType::gvtDouble);
    grid.InitGrid(0, 0, 20, 30, 3, 4);
    grid.Fill(7);
    const QString path = dir.filePath(QStringLiteral("g.grd"));
    grid.SaveSurferASCII(path);
    TGrid back(path);
    EXPECT_EQ(back.NumNodesX(), 3);
    EXPECT_EQ(back.NumNodesY(), 4);
    EXPECT_DOUBLE_EQ(back.MaxValue(), 7);
}

TEST(HeadlessModel, SceneObjectsLiveWithoutWindows)
{
    SceneFixture fx;
    auto *group = new TestObject(fx.Scene.get(), QStringLiteral("Group"));
    fx.RootObject->AddChild(group);
    auto *child = new TestObject(fx.Scene.get(), QStringLiteral("Wells"));
    group->AddChild(child);
    EXPECT_EQ(ChildNames(fx.RootObject), QStringList{QStringLiteral("Group")});
    child->SetDisplayName(QStringLiteral("Bores"));
    EXPECT_EQ(fx.Manager.Renames, QStringList{QStringLiteral("Wells->Bores")});
    child->ShowEditor(); // no editor form without a user interface
    EXPECT_EQ(child->Editor(), nullptr);
    EXPECT_FALSE(child->Editing());
}

namespace {
// A window system whose windows fail to close.
class FailingFormHost : public IKvFormHost
{
public:
    QString Caption(QObject *) override { return QStringLiteral("Editor"); }
    void SetCaption(QObject *, const QString &) override {}
    void Show(QObject *) override {}
    void BringToFront(QObject *) override {}
    void Close(QObject *) override { throw std::runtime_error("window system gone"); }
    bool SelectPage(QObject *, const QString &) override { return false; }
    int Height(QObject *) override { return 0; }
    bool IsVisible(QObject *) override { return true; }
};
} // namespace

TEST(HeadlessModel, FailureWhileClosingAnEditorIsLoggedAndTheObjectGoesOn)
{
    QStringList log;
    TLogWriter previousWriter = SetLogWriter([&](const QString &ALine) { log << ALine; });
    FailingFormHost host;
    IKvFormHost *previousHost = SetFormHost(&host);
    {
        SceneFixture fx;
        auto *o = new TestObject(fx.Scene.get(), QStringLiteral("Wells"));
        fx.RootObject->AddChild(o);
        auto *editor = new QObject;
        o->SetEditor(editor);
        o->CloseEditor(); // the close fails; the object frees the editor all the same
        EXPECT_EQ(o->Editor(), nullptr);
    }
    SetFormHost(previousHost);
    SetLogWriter(previousWriter);
    EXPECT_EQ(log, QStringList{QStringLiteral("TekKvObject: CloseEditor failed: window system gone")});
}

int main(int argc, char **argv)
{
    QTemporaryDir configHome;
    qputenv("XDG_CONFIG_HOME", configHome.path().toLocal8Bit());
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
