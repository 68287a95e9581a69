#pragma once
// The scene's user-interface service (kvSceneUi.h) as the scene's windows
// answer it: the edit session, the main window's status line, the object
// manager, the legend windows, the colour dialog and the text viewer. The
// scene's user-interface library installs one at start-up; a program with
// more windows derives from it and installs its own (the modelling program
// adds the 3D viewer's camera).
#include "kvSceneUi.h"

class TekKvSceneWidgets : public IekKvSceneUi
{
public:
    TekKvObject *EditedObject() override;
    void ObjectDeleting(TekKvObject *AKvObject) override;
    std::vector<QObject *> EditorWindows() override;
    void ElevationMoved(double AElevation) override;

    void InitProgress(QProgressBar *ABar, int AMin, int AMax) override;
    void ResetProgress(QProgressBar *ABar) override;
    void IncProgress(QProgressBar *ABar) override;
    bool ProgressFull(QProgressBar *ABar) override;
    void ShowStatusText(QStatusBar *AStatusBar, QLabel *APanel, const QString &AText) override;

    void BeginFilerStatus(const QString &ACaption, const QString &ATitle, const QString &AFileName) override;
    void EndFilerStatus() override;

    void RunStartupExtentMove(const TqmExtent &AExtent) override;
    void ShowRefreshErrorsBox(const QString &AText, const std::function<void()> &AShowErrors) override;

    void SelectInObjectManager(TekKvObject *AObject) override;
    void ShowColorScaleLegend(TekKvObject *AObject, TqmColorScale *AScale) override;
    void ShowSymbolsLegend(TekKvObject *AObject, TqmSymbols *ASymbols) override;
    bool AskColor(TColor &AColor) override;
    bool AskText(const QString &ACaption, const QString &APrompt, QString &AValue) override;
    void ShowCoordsStatistics(TqmCoords *ACoords) override;
    void ShowTextFile(const QString &AFileName) override;
    bool RunDialog(QObject *ADialog) override;
};
