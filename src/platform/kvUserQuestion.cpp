/*
 * Routes questions, help requests and file-name requests through replaceable std::function slots,
 * so the asking code needs no widgets. Each AskUser overload ends in askWithLook, which publishes
 * the look, counts the question and tries the message slots in a fixed order. The slots belong to
 * the whole process, the look to one thread. A setter hands back the previous value, which lets a
 * caller install its own answerer for a while and then restore the old one.
 */
#include "kvUserQuestion.h"
#include "kvUserHelp.h"

#include <QtGlobal>

#include <atomic>
#include <utility>

namespace {
TMessageDlgHandler &messageHandler()
{
    // Built on first use, so a handler can be installed even from another file's static
    // initialization.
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
    // The move leaves the slot in an unspecified state, so the assignment below must follow before
    // anyone reads it.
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
    // The order of the tests decides, not the order of the buttons: Yes, No and Cancel give mrYes,
    // while No and Abort give mrNone.
    if (AButtons.contains(TMsgDlgBtn::mbOK))
        return TModalResult::mrOk;
    if (AButtons.contains(TMsgDlgBtn::mbYes))
        return TModalResult::mrYes;
    if (AButtons.contains(TMsgDlgBtn::mbCancel))
        return TModalResult::mrCancel;
    return TModalResult::mrNone;
}

namespace {
// Only grows, so callers compare two readings: 3 before and 3 after means that nothing was asked.
std::atomic<int> gUserQuestions{0};
} // namespace

int UserQuestionCount()
{
    return gUserQuestions.load();
}

namespace {
const TUserQuestionLook *&currentLook()
{
    thread_local const TUserQuestionLook *look = nullptr;
    return look;
}

// The look is the current one while the question is answered (a question
// asked meanwhile has its own, or none).
TModalResult askWithLook(const QString &AText, TMsgDlgType AType, TMsgDlgButtons AButtons,
                         const TUserQuestionLook *ALook)
{
    // Puts the outer look back on every way out, also when a handler throws.
    struct Scope
    {
        const TUserQuestionLook *Outer;
        explicit Scope(const TUserQuestionLook *ALook) : Outer(std::exchange(currentLook(), ALook)) {}
        ~Scope() { currentLook() = Outer; }
        Scope(const Scope &) = delete;
        Scope &operator=(const Scope &) = delete;
    } scope(ALook);
    // Counted before anyone answers, so a question that gets the default answer counts too.
    ++gUserQuestions;
    if (messageHandler())
        return messageHandler()(AText, AType, AButtons);
    if (userInterface())
        return userInterface()(AText, AType, AButtons);
    // The text goes in as an argument, so a percent sign in it is not taken for a format.
    qInfo("%s", qPrintable(AText));
    return DefaultAnswer(AButtons);
}
} // namespace

TModalResult AskUser(const QString &AText, TMsgDlgType AType, TMsgDlgButtons AButtons)
{
    return askWithLook(AText, AType, AButtons, nullptr);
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

namespace {
TModalResult askWithHelp(const QString &AText, TMsgDlgType AType, TMsgDlgButtons AButtons, int AHelpContext,
                         const TUserQuestionLook *ALook)
{
    const TModalResult r = askWithLook(AText, AType, AButtons, ALook);
    // Help is shown after the question has been answered, and the caller still gets mrHelp: asking
    // again is up to the caller.
    if (r == TModalResult::mrHelp && AHelpContext > 0) {
        if (userHelp())
            userHelp()(AHelpContext);
        else
            qInfo("No help for help context %d", AHelpContext);
    }
    return r;
}
} // namespace

TModalResult AskUser(const QString &AText, TMsgDlgType AType, TMsgDlgButtons AButtons, int AHelpContext)
{
    return askWithHelp(AText, AType, AButtons, AHelpContext, nullptr);
}

TModalResult AskUser(const QString &AText, TMsgDlgType AType, TMsgDlgButtons AButtons, int AHelpContext,
                     const TUserQuestionLook &ALook)
{
    return askWithHelp(AText, AType, AButtons, AHelpContext, &ALook);
}

QString TUserQuestionLook::CaptionOf(TMsgDlgBtn AButton) const
{
    for (const auto &[button, caption] : Captions)
        if (button == AButton)
            return caption;
    return {};
}

const TUserQuestionLook *CurrentUserQuestionLook()
{
    return currentLook();
}

// Only the address is kept, so ALook must outlive the scope.
TUserQuestionLookScope::TUserQuestionLookScope(const TUserQuestionLook &ALook)
    : FOuter(std::exchange(currentLook(), &ALook))
{
}

TUserQuestionLookScope::~TUserQuestionLookScope()
{
    currentLook() = FOuter;
}

bool CanAskUser()
{
    // Looks at the two message slots only; a file-name dialog alone gives false.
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
    // Without a dialog the question is left as it was.
    if (!fileNameUi())
        return false;
    return fileNameUi()(AQuestion);
}
