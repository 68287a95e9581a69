// Help in the well editor: F1 on its window, on a control in it and on the
// server address dialog opens the page "HelpIds.txt" of the program folder
// gives to a form without a help context of its own (entry 1).
#include "MardocFixture.h"
#include "ekMardocMain.h"
#include "kvUserQuestion.h"
#include "qmHelp.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QInputDialog>
#include <QKeyEvent>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>

#include <gtest/gtest.h>

using namespace mardoc;

TEST(MardocHelp, F1OnTheWindowAndItsDialogsOpensThePageOfEntryOne)
{
    // Entry 1 of the help file the build puts into the program folder, read here on its own.
    QString page;
    const QString text =
        QString::fromUtf8(kvtest::readFile(QCoreApplication::applicationDirPath() + QStringLiteral("/HelpIds.txt")));
    for (const QString &line : text.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        if (line.section(QLatin1Char('='), 0, 0).trimmed() == QLatin1String("1"))
            page = line.section(QLatin1Char('='), 1).trimmed();
    ASSERT_FALSE(page.isEmpty()) << "HelpIds.txt has no entry 1";
    QStringList opened, asked;
    // The browser: a recorder in place of the desktop's that the program installs.
    const TWebOpener oldOpener = SetWebOpener([&](const QUrl &AUrl) {
        opened << AUrl.toString();
        return true;
    });
    const TMessageDlgHandler oldDlg = SetMessageDlgHandler([&](const QString &AText, TMsgDlgType, TMsgDlgButtons) {
        asked << AText;
        return TModalResult::mrOk;
    });
    {
        QTemporaryDir tmp;
        const QString db = mardoctest::MakeJupiterDb(QDir(tmp.path()));
        TfMain w;
        w.OpenDatabase(db);
        const auto pressF1 = [&](QWidget *AWidget) {
            opened.clear();
            QKeyEvent press(QEvent::KeyPress, Qt::Key_F1, Qt::NoModifier);
            QApplication::sendEvent(AWidget, &press);
            return opened;
        };
        EXPECT_EQ(pressF1(&w), QStringList{page});
        EXPECT_EQ(pressF1(w.WellsGrid()), QStringList{page}) << "the borehole grid";

        // "Server..." asks for the address in a dialog of its own.
        QPushButton *server = nullptr;
        for (QPushButton *b : w.findChildren<QPushButton *>())
            if (b->text() == QLatin1String("Server..."))
                server = b;
        ASSERT_NE(server, nullptr);
        QStringList fromDialog;
        bool answered = false;
        QTimer timer;
        timer.setInterval(20);
        QObject::connect(&timer, &QTimer::timeout, [&] {
            auto *d = qobject_cast<QDialog *>(QApplication::activeModalWidget());
            if (!d || answered)
                return;
            answered = true;
            EXPECT_NE(qobject_cast<QInputDialog *>(d), nullptr);
            fromDialog = pressF1(d->focusWidget() ? d->focusWidget() : d);
            d->reject();
        });
        timer.start();
        server->click();
        timer.stop();
        ASSERT_TRUE(answered);
        EXPECT_EQ(fromDialog, QStringList{page});
        EXPECT_TRUE(asked.isEmpty()) << asked.join(u'|').toStdString();
    }
    SetMessageDlgHandler(oldDlg);
    SetWebOpener(oldOpener);
}
