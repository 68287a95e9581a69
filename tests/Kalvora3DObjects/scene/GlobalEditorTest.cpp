// The general settings dialog: filling, writing back, folder checks, the log
// file and the toolbox variant.
#include "kvObjectEditors.h"
#include "kvGlobalEditor.h"
#include "kvKalvoraGlobal.h"
#include "qmGrid.h"
#include "qmLogFile.h"
#include "qmUtils.h"

#include "TestUtils.h"

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QApplication>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// Collects message texts and answers OK for as long as it lives. The handler refers to this
// object, so the destructor must put the old one back before the object is gone.
struct GlobalEditorMessageCatcher
{
    QStringList texts;
    TMessageDlgHandler old;
    GlobalEditorMessageCatcher()
    {
        old = SetMessageDlgHandler([this](const QString &text, TMsgDlgType, TMsgDlgButtons) {
            texts << text;
            return TModalResult::mrOk;
        });
    }
    ~GlobalEditorMessageCatcher() { SetMessageDlgHandler(old); }
};

// Runs each test against its own global object whose temporary folders lie under tmp. Members are
// destroyed in reverse order, so global, declared after tmp, ends while its root folder still
// exists.
class GlobalEditor : public ::testing::Test
{
protected:
    QTemporaryDir tmp;
    std::unique_ptr<TekKalvoraGlobal> global;
    void SetUp() override
    {
        global = std::make_unique<TekKalvoraGlobal>(QStringLiteral("Kalvora3D"), tmp.path());
        global->StartLogging();
        // Logging stays off unless a test turns it on, whatever state the settings store holds.
        global->LogFile()->SetEnabled(false);
        // Settings stored by earlier tests may name folders that are gone.
        global->SetUserColorDir(QString());
        // OK refuses a folder that does not exist and keeps the dialog open, so a stale folder
        // name would make unrelated tests fail.
        global->SetUSerSymbolDir(QString());
    }
    // Takes a bare file name and reads it from the test's own folder.
    QString readLog(const QString &name) { return QString::fromLatin1(kvtest::readFile(tmp.filePath(name))); }
};

} // namespace

TEST_F(GlobalEditor, ShowsTheSettingsAndOkWritesThemBack)
{
    TekKalvoraGlobal &g = *global;
    g.SetAutoFreezeViewers(false);
    g.SetMultiThreading(false);
    g.SetSaveProjectRestore(false);
    g.SetEditActionsMap(true);
    g.SetAutoOpenAttribOnEdit(true);
    g.SetMouse3DSize(150);
    g.SetMouse3DWidth(3);
    g.SetMouseMapSize(50);
    g.SetMouseProSize(40);
    g.SetBackupKeep(7);
    g.SetGridValueTypeKv(TGridValueType::gvtDouble);
    g.SetOnlineTimeout(2500);
    g.SetPortalOnlineTimeout(120000);
    g.SetUserColorDir(tmp.path());

    TfKalvoraGlobalEditor dlg(&g);
    dlg.show();
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("General Settings"));
    EXPECT_EQ(dlg.pcPages->currentIndex(), 0);
    EXPECT_FALSE(dlg.cbAutoFreezeViewers->isChecked());
    EXPECT_FALSE(dlg.cbAutoUpdateFrozen->isEnabled()); // follows "freeze"
    EXPECT_FALSE(dlg.cbMultiThreading->isChecked());
    EXPECT_FALSE(dlg.cbEnableRestore->isChecked());
    EXPECT_TRUE(dlg.cbEditActionsMap->isChecked());
    EXPECT_TRUE(dlg.chOpenAttributes->isChecked());
    EXPECT_DOUBLE_EQ(dlg.seMouse3DSize->value(), 300); // sizes are shown doubled
    EXPECT_DOUBLE_EQ(dlg.seMouse3DWidth->value(), 3);
    EXPECT_EQ(dlg.seMouseMapSize->value(), 100);
    EXPECT_EQ(dlg.seMouseProSize->value(), 80);
    EXPECT_EQ(dlg.seBackupKeep->value(), 7);
    EXPECT_TRUE(dlg.rbGridsDouble->isChecked());
    EXPECT_FALSE(dlg.rbGridsSingle->isChecked());
    EXPECT_EQ(dlg.seOnlineTimeout->value(), 2500);
    EXPECT_EQ(dlg.sePortalTimeOut->value(), 120000);
    EXPECT_EQ(dlg.edColorDir->text(), tmp.path());

    dlg.cbAutoFreezeViewers->click();
    EXPECT_TRUE(dlg.cbAutoUpdateFrozen->isEnabled());
    dlg.cbMultiThreading->setChecked(true);
    // Odd values on purpose: 101 / 2 = 50.5 is kept as it is for the 3D size, while the map and
    // profile sizes are whole numbers and have to round 12.5 and 13.5.
    dlg.seMouse3DSize->setValue(101);
    dlg.seMouseMapSize->setValue(25);
    dlg.seMouseProSize->setValue(27);
    dlg.rbGridsSingle->setChecked(true);
    dlg.seOnlineTimeoutNb->setValue(20000);
    dlg.bOK->click();

    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_TRUE(g.AutoFreezeViewers());
    EXPECT_TRUE(g.MultiThreading());
    // Not touched in the dialog, so it must come back with the value it was shown with. The portal
    // timeout below is checked for the same reason.
    EXPECT_TRUE(g.EditActionsMap());
    EXPECT_DOUBLE_EQ(g.Mouse3DSize(), 50.5); // not rounded
    EXPECT_EQ(g.MouseMapSize(), 12);         // 12.5 -> 12
    EXPECT_EQ(g.MouseProSize(), 14);         // 13.5 -> 14
    EXPECT_EQ(g.GridValueTypeKv(), TGridValueType::gvtSingle);
    EXPECT_EQ(g.OnlineTimeoutNb(), 20000);
    EXPECT_EQ(g.PortalOnlineTimeout(), 120000);
}

// Pins the rounding of halves to the even neighbour. 21 gives 10.5 and is stored as 10, 23 gives
// 11.5 and is stored as 12. Plain rounding up would pass for 23, 27 and 31 but fail for 21, 25, 29
// and 1001, so both kinds are in the table.
TEST_F(GlobalEditor, HalvedSizesRoundHalvesToEven)
{
    const struct
    {
        int shown, stored;
    } cases[] = {{20, 10}, {21, 10}, {23, 12}, {25, 12}, {27, 14}, {29, 14}, {31, 16}, {1001, 500}};
    for (const auto &c : cases) {
        // A new dialog for each case, because OK closes it and the next one has to be filled from
        // the stored values again.
        TfKalvoraGlobalEditor dlg(global.get());
        dlg.show();
        dlg.seMouseMapSize->setValue(c.shown);
        dlg.seMouseProSize->setValue(c.shown);
        dlg.bOK->click();
        EXPECT_EQ(global->MouseMapSize(), c.stored) << c.shown;
        EXPECT_EQ(global->MouseProSize(), c.stored) << c.shown;
    }
}

TEST_F(GlobalEditor, SpinEditsCropToTheirLimits)
{
    TfKalvoraGlobalEditor dlg(global.get());
    dlg.show();
    // Each row enters a value and names what the edit keeps. 999 becomes the lower limit 1000 and
    // 10001 the upper limit 10000. The last row is inside the range and checks that 5000 backups
    // are not cut.
    const struct
    {
        QSpinBox *se;
        int entered, kept;
    } cases[] = {{dlg.seOnlineTimeout, 999, 1000},
                 {dlg.seOnlineTimeout, 10001, 10000},
                 {dlg.seOnlineTimeoutNb, 5000, 10000},
                 {dlg.sePortalTimeOut, 400000, 300000},
                 {dlg.seMouseMapSize, 4, 10},
                 {dlg.seMouseProWidth, 0, 1},
                 {dlg.seBackupKeep, 0, 1},
                 {dlg.seBackupKeep, 5000, 5000}};
    for (const auto &c : cases) {
        // setValue on a Qt spin box moves a value outside the range to the nearest limit without a
        // message, so the result has to be read back.
        c.se->setValue(c.entered);
        EXPECT_EQ(c.se->value(), c.kept) << c.entered;
    }
    EXPECT_EQ(dlg.seOnlineTimeout->singleStep(), 100);
    dlg.seMouse3DSize->setValue(0.5);
    EXPECT_DOUBLE_EQ(dlg.seMouse3DSize->value(), 1);
}

TEST_F(GlobalEditor, MissingFoldersKeepTheDialogOpenAndWriteNothing)
{
    GlobalEditorMessageCatcher messages;
    const QString missing = tmp.filePath(QStringLiteral("no-such-folder"));
    // With both folders missing only the colour folder is reported, so the check ends at the first
    // problem. Empty names count as "no folder" and are accepted.
    const struct
    {
        QString colorDir, symbolDir;
        const char *message; // nullptr: accepted
    } cases[] = {
        {missing, QString(), "The user color scale folder does not exist"},
        {QString(), missing, "The user symbol folder does not exist"},
        {missing, missing, "The user color scale folder does not exist"},
        {QString(), QString(), nullptr},
        {tmp.path(), tmp.path(), nullptr},
    };
    for (const auto &c : cases) {
        messages.texts.clear();
        // Set to 5 before the dialog is filled and changed to 9 inside it, so the stored number
        // afterwards tells whether OK wrote anything. One refused folder must hold back the
        // unrelated settings as well.
        global->SetBackupKeep(5);
        TfKalvoraGlobalEditor dlg(global.get());
        dlg.show();
        dlg.edColorDir->setText(c.colorDir);
        dlg.edSymbolDir->setText(c.symbolDir);
        dlg.seBackupKeep->setValue(9);
        dlg.bOK->click();
        if (c.message) {
            EXPECT_EQ(messages.texts, QStringList{QString::fromUtf8(c.message)});
            // The refused click must leave the dialog on screen, so the user can correct the
            // folder.
            EXPECT_TRUE(dlg.isVisible());
            EXPECT_EQ(global->BackupKeep(), 5);
        } else {
            EXPECT_TRUE(messages.texts.isEmpty());
            EXPECT_EQ(dlg.result(), QDialog::Accepted);
            EXPECT_EQ(global->BackupKeep(), 9);
            EXPECT_EQ(global->UserColorDir(), c.colorDir);
            EXPECT_EQ(global->USerSymbolDir(), c.symbolDir);
        }
    }
}

TEST_F(GlobalEditor, CloseWritesNothingBack)
{
    global->SetMouseMapSize(50);
    TfKalvoraGlobalEditor dlg(global.get());
    dlg.show();
    // OK would store 30 / 2 = 15 here, so a stored 50 proves that nothing was written.
    dlg.seMouseMapSize->setValue(30);
    // Flips whatever is stored, so the dialog differs from the setting regardless of the value at
    // the start.
    dlg.cbMultiThreading->setChecked(!global->MultiThreading());
    const bool multi = global->MultiThreading();
    dlg.bClose->click();
    EXPECT_EQ(dlg.result(), QDialog::Rejected);
    EXPECT_EQ(global->MouseMapSize(), 50);
    EXPECT_EQ(global->MultiThreading(), multi);
}

TEST_F(GlobalEditor, LogFileIsClosedReopenedAndMovedByTheDialog)
{
    TqmLogFile *log = global->LogFile();
    const QString first = tmp.filePath(QStringLiteral("first.log"));
    const QString second = tmp.filePath(QStringLiteral("second.log"));
    // The name is set before the log is enabled, so that the first line already goes to this file.
    log->SetFileName(first);
    log->SetEnabled(true);
    WriteLogLine(QStringLiteral("before"));

    // Unchecking closes the log with its footer; later lines are dropped.
    {
        TfKalvoraGlobalEditor dlg(global.get());
        dlg.show();
        EXPECT_TRUE(dlg.cbLogFileActive->isChecked());
        EXPECT_EQ(dlg.eLogFile->text(), first);
        dlg.cbLogFileActive->click();
        EXPECT_FALSE(dlg.eLogFile->isEnabled());
        // The check box alone changes only the dialog. The log is closed when OK writes the
        // settings back.
        dlg.bOK->click();
    }
    EXPECT_FALSE(log->Enabled());
    WriteLogLine(QStringLiteral("dropped"));
    QString text = readLog(QStringLiteral("first.log"));
    EXPECT_TRUE(text.contains(QStringLiteral("before")));
    EXPECT_TRUE(text.contains(log->Footer()));
    EXPECT_FALSE(text.contains(QStringLiteral("dropped")));

    // Checking it again with the same name rewrites the file from its header.
    {
        TfKalvoraGlobalEditor dlg(global.get());
        dlg.show();
        EXPECT_FALSE(dlg.cbLogFileActive->isChecked());
        dlg.cbLogFileActive->click();
        EXPECT_TRUE(dlg.eLogFile->isEnabled());
        dlg.bOK->click();
    }
    EXPECT_TRUE(log->Enabled());
    WriteLogLine(QStringLiteral("after"));
    text = readLog(QStringLiteral("first.log"));
    EXPECT_TRUE(text.startsWith(QStringLiteral("Kalvora3D log file")));
    EXPECT_FALSE(text.contains(QStringLiteral("before")));
    EXPECT_TRUE(text.contains(QStringLiteral("after")));

    // A new name while logging: the old file is finished, the new one started.
    {
        TfKalvoraGlobalEditor dlg(global.get());
        dlg.show();
        dlg.eLogFile->setText(second);
        dlg.bOK->click();
    }
    EXPECT_TRUE(log->Enabled());
    EXPECT_EQ(log->FileName(), second);
    WriteLogLine(QStringLiteral("moved"));
    // Turning the log on again rewrote this file, so the earlier footer is gone and the one found
    // here was written when the name changed.
    EXPECT_TRUE(readLog(QStringLiteral("first.log")).contains(log->Footer()));
    EXPECT_FALSE(readLog(QStringLiteral("first.log")).contains(QStringLiteral("moved")));
    EXPECT_TRUE(readLog(QStringLiteral("second.log")).contains(QStringLiteral("moved")));
    log->SetEnabled(false);
}

TEST_F(GlobalEditor, ToolboxShowsOnlyGridsAndWritesOnlyItsGridType)
{
    TekKalvoraGlobal &g = *global;
    // Set before the dialog is built, because its help context, checked ahead of show, already
    // depends on the program type.
    g.SetAppType(TAppType::atToolbox);
    // Both grid types start as double, so writing to the wrong one, or to both, would show below.
    g.SetGridValueTypeTB(TGridValueType::gvtDouble);
    g.SetGridValueTypeKv(TGridValueType::gvtDouble);
    g.SetMouseMapSize(50);
    g.SetUserColorDir(QStringLiteral("/no/such/folder")); // its edit is not filled here

    TfKalvoraGlobalEditor dlg(&g);
    EXPECT_EQ(dlg.property("HelpContext").toInt(), 10356);
    dlg.show();
    for (int page = 0; page < dlg.pcPages->count(); ++page)
        EXPECT_EQ(dlg.pcPages->isTabVisible(page), page == TfKalvoraGlobalEditor::pgGrids) << page;
    EXPECT_EQ(dlg.pcPages->currentIndex(), TfKalvoraGlobalEditor::pgGrids);
    EXPECT_TRUE(dlg.rbGridsDouble->isChecked());
    dlg.rbGridsSingle->setChecked(true);
    dlg.bOK->click();
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    // The folder does not exist, yet OK succeeds and the name is kept. The toolbox variant
    // therefore neither checks nor writes the settings of the hidden pages.
    EXPECT_EQ(g.UserColorDir(), QStringLiteral("/no/such/folder"));
    EXPECT_EQ(g.GridValueTypeTB(), TGridValueType::gvtSingle);
    EXPECT_EQ(g.GridValueTypeKv(), TGridValueType::gvtDouble);
    EXPECT_EQ(g.MouseMapSize(), 50);
}

TEST_F(GlobalEditor, RegisteredEditorIsShownModallyByTheGlobalObject)
{
    RegisterGeneralSettingsEditor();
    bool seen = false;
    // Queued before ShowEditor, which blocks while the dialog is open. The timer fires inside the
    // dialog's own event loop, finds the dialog as the active modal widget and closes it with OK.
    QTimer::singleShot(0, [&seen] {
        auto *dlg = qobject_cast<TfKalvoraGlobalEditor *>(QApplication::activeModalWidget());
        ASSERT_NE(dlg, nullptr);
        seen = true;
        dlg->seBackupKeep->setValue(3);
        dlg->bOK->click();
    });
    global->ShowEditor();
    // Stays false if the dialog never appeared or another widget was modal, so the check of the
    // stored number is not trusted alone.
    EXPECT_TRUE(seen);
    EXPECT_EQ(global->BackupKeep(), 3);
    // The registration is shared by the whole process, so an empty one replaces it and later tests
    // do not open this dialog.
    KvObjectEditors().RegisterPartOf<TekKalvoraGlobal>(TekKalvoraGlobal::GeneralSettingsEditorKey(), {});
}
