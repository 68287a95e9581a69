// The main window's "Source Manager..." command opens the Source Manager.
#include "kvAppDialogs.h"
#include "kvKalvoraGlobal.h"
#include "kvMainForm.h"
#include "kvProgramClasses.h"
#include "kvSource.h"
#include "kvSourceManagerEditor.h"
#include "kvUserQuestion.h"

#include <QAction>
#include <QApplication>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

TEST(MainWindowSources, SourceManagerCommandBrowsesWithTheCloseButton)
{
    QTemporaryDir root;
    TekKalvoraGlobal global{QStringLiteral("Kalvora3DTest"), root.path()};
    RegisterProgramClasses();
    const TModalHandler oldModal = SetModalHandler([](QDialog &) { return int(QDialog::Rejected); });
    const TMessageDlgHandler oldAsk = SetMessageDlgHandler([](auto, auto, auto) { return TModalResult::mrNo; });
    TekKalvoraSourceManager manager;
    SetKalvoraSourceManager(&manager);
    manager.AddNewSource(TekKvSourceType::stCSV)->SetSourceName(QStringLiteral("wells"));

    {
        // Without the dialogs the command says why it is disabled.
        TfMain bare;
        bare.LoadTimerTimer(); // its start, at once: not at a random moment of a slow run
        if (!TekKalvoraSourceManager::HasSourceManagerDialog()) {
            QAction *a = bare.Action(QStringLiteral("aFileSourceManager"));
            ASSERT_NE(a, nullptr);
            EXPECT_FALSE(a->isEnabled());
            EXPECT_FALSE(a->toolTip().isEmpty());
        }
    }

    InstallSourceDialogs();
    {
        TfMain main;
        main.LoadTimerTimer(); // its start, at once: not at a random moment of a slow run
        QAction *a = main.Action(QStringLiteral("aFileSourceManager"));
        ASSERT_NE(a, nullptr);
        EXPECT_TRUE(a->isEnabled());
        EXPECT_TRUE(main.UnavailableReason(a->objectName()).isEmpty());
        bool seen = false;
        QTimer::singleShot(0, [&seen] {
            auto *dlg = qobject_cast<TfKalvoraSourceManagerEditor *>(QApplication::activeModalWidget());
            if (!dlg)
                return;
            seen = true;
            EXPECT_TRUE(dlg->ShowCloseButton());
            EXPECT_FALSE(dlg->bOK->isVisibleTo(dlg));
            EXPECT_EQ(dlg->bCancel->text(), QStringLiteral("Close"));
            EXPECT_EQ(dlg->sgSources->rowCount(), 1);
            dlg->bCancel->click();
        });
        a->trigger();
        EXPECT_TRUE(seen);
    }
    SetKalvoraSourceManager(nullptr);
    SetMessageDlgHandler(oldAsk);
    SetModalHandler(oldModal);
}

} // namespace
