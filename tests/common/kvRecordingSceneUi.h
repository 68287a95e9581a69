#pragma once
// A stand-in for the scene's user-interface service that records what the
// model asked (selections in the object manager, flights, legends, colour
// questions, text files, dialogs) and answers as a headless program does; the
// edit session, progress and status requests go on to the service that was in
// place before (when there was one). Installed for its lifetime; the service
// before comes back afterwards.
// Header only: the test programs that use it link the scene library.
#include "kvSceneUi.h"

#include <QStringList>

#include <optional>

#include <tuple>
#include <vector>

class TekKvRecordingSceneUi final : public IekKvSceneUi
{
public:
    TekKvRecordingSceneUi() : FPrevious(SetSceneUi(this)) {}
    ~TekKvRecordingSceneUi() override { SetSceneUi(FPrevious); }
    TekKvRecordingSceneUi(const TekKvRecordingSceneUi &) = delete;
    TekKvRecordingSceneUi &operator=(const TekKvRecordingSceneUi &) = delete;

    std::vector<TekKvObject *> Selected;
    std::vector<std::tuple<double, double, double>> Flights;
    std::vector<std::pair<TekKvObject *, TqmColorScale *>> ScaleLegends;
    std::vector<std::pair<TekKvObject *, TqmSymbols *>> SymbolLegends;
    QStringList TextFiles;
    std::vector<TekKalvoraViewer *> ReleasedCameras, RepaintedViewers;
    std::vector<TqmCoords *> Statistics;
    // What RenderingMainView answers (empty: cannot tell).
    std::optional<bool> MainView;
    // The colour AskColor answers; no answer (cancel) while unset.
    bool ColorAnswered = false;
    TColor ColorAnswer = 0;
    int ColorQuestions = 0;

    TekKvObject *EditedObject() override { return FPrevious ? FPrevious->EditedObject() : nullptr; }
    void ObjectDeleting(TekKvObject *AObject) override
    {
        if (FPrevious)
            FPrevious->ObjectDeleting(AObject);
    }
    void InitProgress(QProgressBar *ABar, int AMin, int AMax) override
    {
        if (FPrevious)
            FPrevious->InitProgress(ABar, AMin, AMax);
    }
    void ResetProgress(QProgressBar *ABar) override
    {
        if (FPrevious)
            FPrevious->ResetProgress(ABar);
    }
    void IncProgress(QProgressBar *ABar) override
    {
        if (FPrevious)
            FPrevious->IncProgress(ABar);
    }
    bool ProgressFull(QProgressBar *ABar) override { return !FPrevious || FPrevious->ProgressFull(ABar); }
    void ShowStatusText(QStatusBar *AStatusBar, QLabel *APanel, const QString &AText) override
    {
        if (FPrevious)
            FPrevious->ShowStatusText(AStatusBar, APanel, AText);
    }
    void RunStartupExtentMove(const TqmExtent &AExtent) override
    {
        if (FPrevious)
            FPrevious->RunStartupExtentMove(AExtent);
    }
    void ShowRefreshErrorsBox(const QString &AText, const std::function<void()> &AShowErrors) override
    {
        if (FPrevious)
            FPrevious->ShowRefreshErrorsBox(AText, AShowErrors);
    }

    void SelectInObjectManager(TekKvObject *AObject) override { Selected.push_back(AObject); }
    void FlyTo(double AEasting, double ANorthing, double AElevation) override
    {
        Flights.emplace_back(AEasting, ANorthing, AElevation);
    }
    std::optional<bool> RenderingMainView() override { return MainView; }
    void ReleaseViewerCamera(TekKalvoraViewer *AViewer) override { ReleasedCameras.push_back(AViewer); }
    void RepaintViewer(TekKalvoraViewer *AViewer) override { RepaintedViewers.push_back(AViewer); }
    void ShowCoordsStatistics(TqmCoords *ACoords) override { Statistics.push_back(ACoords); }
    // How AskText answers (cancel while unset).
    std::function<bool(const QString &, const QString &, QString &)> TextAnswer;
    bool AskText(const QString &ACaption, const QString &APrompt, QString &AValue) override
    {
        return TextAnswer && TextAnswer(ACaption, APrompt, AValue);
    }
    void ShowColorScaleLegend(TekKvObject *AObject, TqmColorScale *AScale) override
    {
        ScaleLegends.emplace_back(AObject, AScale);
    }
    void ShowSymbolsLegend(TekKvObject *AObject, TqmSymbols *ASymbols) override
    {
        SymbolLegends.emplace_back(AObject, ASymbols);
    }
    bool AskColor(TColor &AColor) override
    {
        ++ColorQuestions;
        if (ColorAnswered)
            AColor = ColorAnswer;
        return ColorAnswered;
    }
    void ShowTextFile(const QString &AFileName) override { TextFiles << AFileName; }
    // The edit session's windows it lists (the previous service's while unset).
    std::optional<std::vector<QObject *>> EditorWindowList;
    std::vector<QObject *> EditorWindows() override
    {
        if (EditorWindowList)
            return *EditorWindowList;
        return FPrevious ? FPrevious->EditorWindows() : std::vector<QObject *>{};
    }
    // How RunDialog answers: through DialogAnswer when set (it may change the
    // dialog's fields), else confirmed as the dialog stands.
    std::function<bool(QObject *)> DialogAnswer;
    int DialogsRun = 0;
    bool RunDialog(QObject *ADialog) override
    {
        ++DialogsRun;
        return DialogAnswer ? DialogAnswer(ADialog) : true;
    }

private:
    IekKvSceneUi *FPrevious;
};
