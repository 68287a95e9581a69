/*
 * Swaps in recording handlers on construction and puts the earlier ones back on destruction, so
 * nested instances have to end in the reverse order of their creation.
 */
#include "TestAnswers.h"

namespace kvtest {

TAnswers::TAnswers(TModalResult AAnswer) : TAnswers(TMessageDlgHandler{})
{
    FAnswer = AAnswer;
}

TAnswers::TAnswers(TMessageDlgHandler AAnswerer) : FAnswerer(std::move(AAnswerer))
{
    FPreviousHandler = SetMessageDlgHandler([this](const QString &AText, TMsgDlgType AType, TMsgDlgButtons AButtons) {
        Texts << AText;
        Types.push_back(AType);
        Buttons.push_back(AButtons);
        // A callable answerer wins over the fixed answer; SetAnswer has an effect only when none
        // was given.
        return FAnswerer ? FAnswerer(AText, AType, AButtons) : FAnswer;
    });
    FPreviousFileUi = SetFileNameUi([this](TFileNameQuestion &AQuestion) {
        FileQuestions << AQuestion;
        if (FFileName.isEmpty())
            return false;
        AQuestion.FileName = FFileName;
        return true;
    });
}

TAnswers::~TAnswers()
{
    SetMessageDlgHandler(FPreviousHandler);
    SetFileNameUi(FPreviousFileUi);
}

} // namespace kvtest
