#pragma once
// Answers the dialog the editor registry holds for a request of type T
// (a pick, the parameters of a run) without a window: while it lives, the
// registered dialog is a stand-in that the scene's user-interface service (a
// recording one installed for the helper's lifetime) runs by calling the
// answer on the request (true: confirmed). Afterwards no dialog is registered
// for the key and the service before comes back.
// Header only, no widgets: the test programs that use it link the scene library.
#include "kvObjectEditors.h"
#include "kvRecordingSceneUi.h"

#include <QObject>

#include <functional>

// The stand-in dialog of any answered request.
class TekKvAnsweringForm : public QObject
{
public:
    virtual bool Run() = 0;
};

template <typename T> class TekKvAnsweredRequest
{
public:
    using TAnswer = std::function<bool(T &ARequest)>;

    TekKvAnsweredRequest(const QString &AKey, TAnswer AAnswer) : Answer(std::move(AAnswer)), FKey(AKey)
    {
        KvObjectEditors().RegisterPartOf<T>(
            AKey, [this](T *ARequest, const TekKvApplyEvent &) -> QObject * { return new TForm(ARequest, this); });
        FUi.DialogAnswer = [](QObject *ADialog) {
            auto *form = dynamic_cast<TekKvAnsweringForm *>(ADialog);
            return form && form->Run();
        };
    }
    ~TekKvAnsweredRequest() { KvObjectEditors().RegisterPartOf<T>(FKey, {}); }
    TekKvAnsweredRequest(const TekKvAnsweredRequest &) = delete;
    TekKvAnsweredRequest &operator=(const TekKvAnsweredRequest &) = delete;

    // How the dialog answers (may be changed between runs); cancels while empty.
    TAnswer Answer;
    // How often the dialog was run.
    int Asked = 0;

private:
    class TForm : public TekKvAnsweringForm
    {
    public:
        TForm(T *ARequest, TekKvAnsweredRequest *AOwner) : FRequest(ARequest), FOwner(AOwner) {}
        bool Run() override
        {
            ++FOwner->Asked;
            return FOwner->Answer && FOwner->Answer(*FRequest);
        }

    private:
        T *FRequest;
        TekKvAnsweredRequest *FOwner;
    };

    QString FKey;
    TekKvRecordingSceneUi FUi;
};
