#include "ekToolboxMain.h"

#include "ekKalvoraToolBox.h"
#include "ekToolboxHandOver.h"
#include "kvKalvora.h"
#include "kvUserQuestion.h"

#include <QCoreApplication>
#include <QDebug>

TfToolboxMain::TfToolboxMain(const QString &AArgument, QObject *AParent) : QObject(AParent), FArgument(AArgument)
{
    RegisterToolboxKvObjectClasses();
    FTimer.setInterval(100);
    FTimer.setSingleShot(true);
    connect(&FTimer, &QTimer::timeout, this, &TfToolboxMain::TimerTimer);
    FTimer.start();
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
