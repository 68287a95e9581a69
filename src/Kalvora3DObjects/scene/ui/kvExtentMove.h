#pragma once
// Moving the scene extent: the scene origin goes to the new extent's
// lower-left corner, every object re-places itself and reads its data again.
// The move runs in its own window with a status list and a "Stop" button;
// beforehand a restore copy of the project is saved (general setting
// SaveProjectRestore) and its path is kept in the settings value
// "\GeneralSettings\SceneExtentMove\" "TempFileName" until the move ends, so
// the next start can recover a project whose move was cut short by a crash.
#include <QDialog>
#include <QString>

#include <functional>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTimer;
class TekKvObject;
class TqmExtent;

// Work of other parts of the program that the move calls; each part that
// exists registers its own (an empty one is skipped).
struct TekExtentMoveServices
{
    // An edit session runs.
    std::function<bool()> Editing;
    // Makes the default mouse tool active and clears the digitizer coordinates.
    std::function<void()> SetDefaultTool;
    // A map object asks whether its unsaved edits are to be saved.
    std::function<void(TekKvObject *AMap)> AskSaveMapEdits;
    // Closes the profile windows and the attribute editors of the maps.
    std::function<void()> CloseWindows;
    // The dataset manager resets the metadata of all datasets.
    std::function<void()> ResetDatasetMetadata;
    // Every solid (freeform) layer rebuilds its meshes.
    std::function<void()> RefreshSolidLayers;
};
// Replaces the services; returns the previous ones.
TekExtentMoveServices SetExtentMoveServices(TekExtentMoveServices AServices);
const TekExtentMoveServices &ExtentMoveServices();

// Settings key and value name of the restore copy's path.
QString SceneExtentMoveKey();
QString SceneExtentMoveValueName();

// False with a message while editing or when the project was never saved.
bool CanMoveSceneExtent();
// Asks about offline data and refuses an extent without width or height.
bool ConfirmSceneExtentMove(const TqmExtent &NewExtent);
// After a move that was stopped or failed: offers to load the restore copy
// and deletes it.
void RestoreAfterStoppedExtentMove();

class TfKalvoraExtentMoveEditor : public QDialog
{
    Q_OBJECT
public:
    explicit TfKalvoraExtentMoveEditor(QWidget *parent = nullptr);
    ~TfKalvoraExtentMoveEditor() override;

    double MinX() const { return FMinX; }
    double MaxX() const { return FMaxX; }
    double MinY() const { return FMinY; }
    double MaxY() const { return FMaxY; }
    void SetMinX(double v) { FMinX = v; }
    void SetMaxX(double v) { FMaxX = v; }
    void SetMinY(double v) { FMinY = v; }
    void SetMaxY(double v) { FMaxY = v; }
    bool MoveStarted() const { return FMoveStarted; }

    QLabel *lTitle, *lText;
    QPlainTextEdit *mStatusText;
    QPushButton *bStop;
    QTimer *tStart;

    // Runs the move to the new extent and closes the window. An error ends
    // the move; its text is kept (MoveError) and shown, and the restore copy
    // stays for RestoreAfterStoppedExtentMove.
    void MoveSceneExtent(double AMinX, double AMaxX, double AMinY, double AMaxY);
    QString MoveError() const { return FMoveError; }
    void StopClick();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void appendStatus();
    void routeStatus();
    void timerTick();

    double FMinX = 0, FMaxX = 0, FMinY = 0, FMaxY = 0;
    bool FMoveStarted = false;
    QString FMoveError;
};

// Creates the move window for the extent, shows it modally (the move runs
// and the window closes itself), frees it and offers the restore copy when
// the move was stopped or failed. The object manager's startup step calls it
// with the extent of a project's startup document.
void RunStartupExtentMove(const TqmExtent &AExtent);
