/*
 * Catches exceptions in notify(), where Qt delivers events to their receivers, so that one failing
 * handler is logged and shown while the event loop goes on.
 */
#include "kvApplication.h"

#include "kvApplicationStyle.h"
#include "kvKalvoraGlobal.h"
#include "qmWidgetUtils.h"

#include <exception>

TKvApplication::TKvApplication(int &argc, char **argv) : QApplication(argc, argv)
{
    InstallUserQuestions();
    TKvApplicationStyle::Install();
}

void TKvApplication::InstallUserQuestions()
{
    SetUserQuestionUi([](const QString &AText, TMsgDlgType AType, TMsgDlgButtons AButtons) {
        return MessageDlgOwnerCentered(QApplication::activeWindow(), AText, AType, AButtons);
    });
}

bool TKvApplication::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception &e) {
        HandleException(QString::fromUtf8(e.what()));
    } catch (...) {
        HandleException(QStringLiteral("Unknown error"));
    }
    // An event broken off by an exception counts as not handled.
    return false;
}

void TKvApplication::HandleException(const QString &AMessage)
{
    // The log line comes first, so the message is recorded before the box is shown.
    WriteLogLine(QStringLiteral("Error: ") + AMessage);
    MessageDlgOwnerCentered(nullptr, AMessage, TMsgDlgType::mtError, {TMsgDlgBtn::mbOK});
}
