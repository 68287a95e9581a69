#include "kvApplication.h"

#include "kvKalvoraGlobal.h"
#include "qmUtils.h"

#include <exception>

bool TKvApplication::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception &e) {
        HandleException(QString::fromUtf8(e.what()));
    } catch (...) {
        HandleException(QStringLiteral("Unknown error"));
    }
    return false;
}

void TKvApplication::HandleException(const QString &AMessage)
{
    WriteLogLine(QStringLiteral("Error: ") + AMessage);
    MessageDlgOwnerCentered(nullptr, AMessage, TMsgDlgType::mtError, {TMsgDlgBtn::mbOK});
}
