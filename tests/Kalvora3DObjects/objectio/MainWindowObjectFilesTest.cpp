// The main window's "Export Object To File..." and "Import Object From File..."
// commands run the object manager's export and import.
#include "kvAppDialogs.h"
#include "kvKalvora.h"
#include "kvKalvoraGlobal.h"
#include "kvKalvoraManagerMenus.h"
#include "kvKalvoraManagerTree.h"
#include "kvMainForm.h"
#include "kvObject.h"
#include "kvProgramClasses.h"
#include "kvProgramWindow.h"
#include "kvUserQuestion.h"

#include <QAction>
#include <QDialog>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Children that are not TekKvObject are skipped, so the list can be shorter than Count() and a
// position in it need not be a child index.
QStringList childNames(TGLBaseSceneObject *AParent)
{
    QStringList r;
    for (int i = 0; i < AParent->Count(); ++i)
        if (auto *o = dynamic_cast<TekKvObject *>(AParent->Children(i)))
            r << o->DisplayName();
    return r;
}

TEST(MainWindowObjectFiles, ExportAndImportCommandsWriteAndReadArchives)
{
    // The folders are declared before the global object, so they are destroyed after it and its
    // root folder exists for as long as it does.
    QTemporaryDir root, out;
    TekKalvoraGlobal global{QStringLiteral("Kalvora3DTest"), root.path()};
    const kvtest::TProgramAnswers answers(TModalResult::mrNo);
    QString answer;
    QStringList titles;
    // This handler takes the place of the file dialog. It captures by reference, so it reads the
    // path that answer holds when a command runs, and an empty answer makes it return false.
    const TFileNameHandler oldFiles = SetFileNameUi([&](TFileNameQuestion &q) {
        titles << q.Title;
        q.FileName = answer;
        q.FilterIndex = 1;
        return !answer.isEmpty();
    });
    {
        TfMain main;
        main.LoadTimerTimer(); // its start, at once: not at a random moment of a slow run
        main.NewProject(false);
        TekKalvoraManagerTree *tree = main.KalvoraManager();
        TekKvRootObject *objects = TekKalvoraManager::Scene()->KvRootObject();
        ASSERT_NE(objects, nullptr);
        auto *group = dynamic_cast<TekKvObject *>(objects->Children(objects->Count() - 1));
        ASSERT_NE(group, nullptr);
        const QString name = group->DisplayName();

        QAction *exportCmd = main.Action(QStringLiteral("aManagerObjectExport"));
        QAction *importCmd = main.Action(QStringLiteral("aManagerObjectImport"));
        ASSERT_TRUE(exportCmd && importCmd);
        EXPECT_TRUE(main.UnavailableReason(exportCmd->objectName()).isEmpty());
        EXPECT_TRUE(main.UnavailableReason(importCmd->objectName()).isEmpty());

        // The last group out (without its children) ...
        tree->SelectNode(tree->NodeOfObject(group));
        // The enabled state tested below is brought up to date for the new selection here, so this
        // call has to follow SelectNode.
        tree->Menus()->UpdateManagerActions();
        ASSERT_EQ(tree->SelectedKvObject(), group);
        ASSERT_TRUE(exportCmd->isEnabled());
        answer = out.filePath(QStringLiteral("copy.kvobj"));
        exportCmd->trigger();
        EXPECT_TRUE(QFileInfo::exists(answer));

        // ... and back in under "Objects".
        tree->SelectNode(tree->NodeOfObject(objects));
        tree->Menus()->UpdateManagerActions();
        ASSERT_TRUE(importCmd->isEnabled());
        const int before = objects->Count();
        // answer still holds the export path, so the import reads the archive that was just
        // written.
        importCmd->trigger();
        EXPECT_EQ(titles, (QStringList{"Export Kalvora3D Object", "Import Kalvora3D Object"}));
        ASSERT_EQ(objects->Count(), before + 1);
        // The imported object comes last and is named after the file, copy.kvobj giving "copy",
        // while the exported group keeps its own name beside it.
        EXPECT_EQ(childNames(objects).last(), QStringLiteral("copy"));
        EXPECT_TRUE(childNames(objects).contains(name));
    }
    // The handler refers to local variables, so the previous one is put back before they go out of
    // scope, and after the window is gone.
    SetFileNameUi(oldFiles);
}

} // namespace
