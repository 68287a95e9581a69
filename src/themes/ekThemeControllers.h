#pragma once
// The life cycle every analysis theme's controller follows.
//
// A stateless factory, kept by the program-wide object, returns a new
// controller for every request; the controller owns its model and parameters.
// A modal view is created, its listeners registered with the model, shown,
// and whatever happens unregistered and freed again. A modeless wizard exists
// at most once per controller: a second request brings it to the front, and
// closing it unregisters its listeners and has it freed after its closing.
#include "ekKalvoraTheme.h"
#include "ekThemeListeners.h"

#include <QUuid>

#include <functional>
#include <memory>

// What a theme view that follows a calculation offers its controller.
class IThemeListeningView
{
public:
    virtual ~IThemeListeningView() = default;
    virtual QUuid ViewID() const = 0;
    virtual void CalculationComplete(bool Value) = 0;
    virtual void CalculationProgress(const QString &Value) { Q_UNUSED(Value); }
};

// Listener registries of a model that views follow.
class TThemeModelListeners
{
public:
    TThemeListeners<TBooleanCallBack> FThemeCalcCompleteListeners;
    TThemeListeners<TStringCallBack> FThemeCalcProgressListeners;

    void AddCalculationCompleteListener(const QUuid &AKey, TBooleanCallBack ACallBack)
    {
        FThemeCalcCompleteListeners.Add(AKey, std::move(ACallBack));
    }
    void RemoveCalculationCompleteListener(const QUuid &AKey) { FThemeCalcCompleteListeners.Remove(AKey); }
    void AddCalculationProgressListener(const QUuid &AKey, TStringCallBack ACallBack)
    {
        FThemeCalcProgressListeners.Add(AKey, std::move(ACallBack));
    }
    void RemoveCalculationProgressListener(const QUuid &AKey) { FThemeCalcProgressListeners.Remove(AKey); }
    void NotifyComplete(bool AValue) const { FThemeCalcCompleteListeners.Notify(AValue); }
    void NotifyProgress(const QString &AValue) const { FThemeCalcProgressListeners.Notify(AValue); }
};

// Shows a modal view made by AMakeView: registers it with the model's
// listeners when it follows the calculation, runs AShow, and unregisters and
// frees it in every case. Returns AShow's answer.
template <class TView>
bool ShowThemeModalView(TThemeModelListeners *AModel, const std::function<std::unique_ptr<TView>()> &AMakeView,
                        const std::function<bool(TView &)> &AShow)
{
    std::unique_ptr<TView> view = AMakeView();
    if (!view)
        return false;
    auto *listening = dynamic_cast<IThemeListeningView *>(view.get());
    QUuid id;
    if (AModel && listening) {
        id = listening->ViewID();
        AModel->AddCalculationCompleteListener(id, [listening](bool v) { listening->CalculationComplete(v); });
    }
    struct Cleanup
    {
        TThemeModelListeners *Model;
        QUuid Id;
        ~Cleanup()
        {
            if (Model && !Id.isNull()) {
                Model->RemoveCalculationCompleteListener(Id);
                Model->RemoveCalculationProgressListener(Id);
            }
        }
    } cleanup{AModel, id};
    return AShow(*view);
}

// The modeless wizard of a controller: at most one, registered once.
template <class TWizard> class TThemeModelessView
{
public:
    using TMaker = std::function<TWizard *(TOnCloseView AOnClose)>;
    // Deferred destruction of a wizard that is closing (deleteLater for widgets).
    using TDisposer = std::function<void(TWizard *)>;

    TThemeModelessView(TThemeModelListeners *AModel, TDisposer ADisposer)
        : FModel(AModel), FDisposer(std::move(ADisposer))
    {
    }
    ~TThemeModelessView()
    {
        if (FWizardView) {
            Unregister();
            delete FWizardView;
        }
    }

    // Brings an open wizard to the front (ABringToFront), else makes, registers and shows a new one.
    template <class TShow, class TFront> void ShowWizardView(const TMaker &AMake, TShow AShow, TFront ABringToFront)
    {
        if (FWizardView) {
            ABringToFront(*FWizardView);
            return;
        }
        FWizardView = AMake([this] { OnCloseView(); });
        if (!FWizardView)
            return;
        if (auto *l = dynamic_cast<IThemeListeningView *>(FWizardView)) {
            FId = l->ViewID();
            FModel->AddCalculationCompleteListener(FId, [l](bool v) { l->CalculationComplete(v); });
            FModel->AddCalculationProgressListener(FId, [l](const QString &v) { l->CalculationProgress(v); });
        }
        AShow(*FWizardView);
    }

    // Called by the wizard when it closes.
    void OnCloseView()
    {
        if (!FWizardView)
            return;
        Unregister();
        TWizard *w = FWizardView;
        FWizardView = nullptr;
        if (FDisposer)
            FDisposer(w);
    }

    TWizard *WizardView() const { return FWizardView; }

private:
    void Unregister()
    {
        if (!FId.isNull()) {
            FModel->RemoveCalculationCompleteListener(FId);
            FModel->RemoveCalculationProgressListener(FId);
            FId = QUuid();
        }
    }

    TThemeModelListeners *FModel;
    TDisposer FDisposer;
    TWizard *FWizardView = nullptr;
    QUuid FId;
};

// Starts a theme from a factory kept by the program-wide object: nothing
// happens when there is no factory or it gives no controller.
template <class TFactory, class TGet, class TUse>
bool StartTheme(const std::shared_ptr<TFactory> &AFactory, TGet AGetController, TUse AUse)
{
    if (!AFactory)
        return false;
    auto controller = AGetController(*AFactory);
    if (!controller)
        return false;
    AUse(*controller);
    return true;
}
