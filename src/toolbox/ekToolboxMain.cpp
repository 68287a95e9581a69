#include "ekToolboxMain.h"

#include "ekKalvoraToolBox.h"
#include "ekToolboxHandOver.h"
#include "kvKalvora.h"
#include "kvUserQuestion.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDebug>
#include <QFontMetrics>

TfToolboxMain::TfToolboxMain(const QString &AArgument, QObject *AParent) : QObject(AParent), FArgument(AArgument)
{
    RegisterToolboxKvObjectClasses();
    FTimer.setInterval(100);
    FTimer.setSingleShot(true);
    connect(&FTimer, &QTimer::timeout, this, &TfToolboxMain::TimerTimer);
    FTimer.start();
    // While the timer runs, the font and the style the tool window draws
    // with are made ready (the font configuration is read once), so that the
    // window is built sooner when the timer fires.
    QTimer::singleShot(0, this, [] {
        static_cast<void>(QFontMetrics(QApplication::font()).height());
        static_cast<void>(QApplication::style());
    });
}

TfToolboxMain::~TfToolboxMain()
{
    delete FToolBox;
}

TfKalvoraToolBox *TfToolboxMain::CreateToolBox()
{
    TToolboxHandOver h = ReadToolboxHandOver(FArgument);
    if (!h.Error.isEmpty())
        AskUser(QStringLiteral("The hand-over file could not be read: ") + h.Error, TMsgDlgType::mtError,
                {TMsgDlgBtn::mbOK});
    delete FToolBox;
    FToolBox = new TfKalvoraToolBox();
    FToolBox->setAttribute(Qt::WA_DeleteOnClose, false);
    FToolBox->Sources() = h.Sources;
    FToolBox->SetSourceManager(h.SourceManager);
    for (TekKvObject *o : h.Objects)
        FToolBox->KvObjects()->Add(o);
    return FToolBox;
}

void TfToolboxMain::TimerTimer()
{
    FTimer.stop();
    CreateToolBox();
    try {
        FToolBox->ShowModal();
    } catch (const std::exception &e) {
        qWarning() << "Toolbox window ended with" << e.what();
        AskUser(QStringLiteral("Exception error raised, with message : ") + QString::fromUtf8(e.what()),
                TMsgDlgType::mtError, {TMsgDlgBtn::mbOK});
    }
    emit Finished();
    QCoreApplication::quit();
}
