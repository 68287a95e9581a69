#include "kvUserQuestion.h"
#include "kvUserHelp.h"

#include <QtGlobal>

#include <atomic>

namespace {
TMessageDlgHandler &messageHandler()
{
    static TMessageDlgHandler handler;
    return handler;
}

TMessageDlgHandler &userInterface()
{
    static TMessageDlgHandler ui;
    return ui;
}
} // namespace

TMessageDlgHandler SetMessageDlgHandler(TMessageDlgHandler AHandler)
{
    TMessageDlgHandler old = std::move(messageHandler());
    messageHandler() = std::move(AHandler);
    return old;
}

const TMessageDlgHandler &MessageDlgHandler()
{
    return messageHandler();
}

TMessageDlgHandler SetUserQuestionUi(TMessageDlgHandler AUi)
{
    TMessageDlgHandler old = std::move(userInterface());
    userInterface() = std::move(AUi);
    return old;
}

TModalResult DefaultAnswer(TMsgDlgButtons AButtons)
{
    if (AButtons.contains(TMsgDlgBtn::mbOK))
        return TModalResult::mrOk;
    if (AButtons.contains(TMsgDlgBtn::mbYes))
        return TModalResult::mrYes;
    if (AButtons.contains(TMsgDlgBtn::mbCancel))
        return TModalResult::mrCancel;
    return TModalResult::mrNone;
}

namespace {
std::atomic<int> gUserQuestions{0};
} // namespace

int UserQuestionCount()
{
    return gUserQuestions.load();
}

TModalResult AskUser(const QString &AText, TMsgDlgType AType, TMsgDlgButtons AButtons)
{
    ++gUserQuestions;
    if (messageHandler())
        return messageHandler()(AText, AType, AButtons);
    if (userInterface())
        return userInterface()(AText, AType, AButtons);
    qInfo("%s", qPrintable(AText));
    return DefaultAnswer(AButtons);
}

namespace {
TUserHelpHandler &userHelp()
{
    static TUserHelpHandler ui;
    return ui;
}
} // namespace

TUserHelpHandler SetUserHelpUi(TUserHelpHandler AUi)
{
    TUserHelpHandler old = std::move(userHelp());
    userHelp() = std::move(AUi);
    return old;
}

TModalResult AskUser(const QString &AText, TMsgDlgType AType, TMsgDlgButtons AButtons, int AHelpContext)
{
    const TModalResult r = AskUser(AText, AType, AButtons);
    if (r == TModalResult::mrHelp && AHelpContext > 0) {
        if (userHelp())
            userHelp()(AHelpContext);
        else
            qInfo("No help for help context %d", AHelpContext);
    }
    return r;
}

bool CanAskUser()
{
    return bool(messageHandler()) || bool(userInterface());
}

namespace {
TFileNameHandler &fileNameUi()
{
    static TFileNameHandler ui;
    return ui;
}
} // namespace

TFileNameHandler SetFileNameUi(TFileNameHandler AUi)
{
    TFileNameHandler old = std::move(fileNameUi());
    fileNameUi() = std::move(AUi);
    return old;
}

bool AskFileName(TFileNameQuestion &AQuestion)
{
    if (!fileNameUi())
        return false;
    return fileNameUi()(AQuestion);
}
