#pragma once
// Answers the program's own file dialogs in a test as a user does.
#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QString>
#include <QTimer>
#include <QWidget>

namespace kvtest {

// Chooses AFileName in the next file dialog that is shown (looked for every
// 10 ms, ATries times): the folder, then the name typed into the name field
// as a user types it (selectFile leaves the field alone once it has the
// focus, and the dialog then accepts nothing).
inline void ChooseInNextFileDialog(const QString &AFileName, int ATries = 30000)
{
    QTimer::singleShot(10, qApp, [AFileName, ATries] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *d = qobject_cast<QFileDialog *>(w); d && d->isVisible()) {
                const QFileInfo info(AFileName);
                d->setDirectory(info.absolutePath());
                d->selectFile(info.fileName());
                if (auto *name = d->findChild<QLineEdit *>(QStringLiteral("fileNameEdit")))
                    name->setText(info.fileName());
                static_cast<QDialog *>(d)->accept();
                if (!d->isVisible())
                    return;
                break;
            }
        if (ATries > 0)
            ChooseInNextFileDialog(AFileName, ATries - 1);
    });
}

} // namespace kvtest
