#pragma once
// "Interpolate Objects": runs the saved interpolations of several scene
// objects in one go. The dialog is handed a list of objects (not owned); each
// checked object that can be interpolated runs its interpolation wizard in
// fast mode, which validates, runs the saved settings and closes by itself.
#include <QDialog>

#include <vector>

class QCheckBox;
class QListWidget;
class QPushButton;
class TekKvObject;

class TfKalvoraInterpolateObjectsEditor : public QDialog
{
    Q_OBJECT
public:
    explicit TfKalvoraInterpolateObjectsEditor(QWidget *AParent = nullptr);
    ~TfKalvoraInterpolateObjectsEditor() override;

    // One checked line per object, with its display name.
    void SetObjects(const std::vector<TekKvObject *> &AObjects);
    QListWidget *ObjectList() const { return FList; }
    QCheckBox *UseSceneExtent() const { return FSceneExtent; }
    QPushButton *ExecuteButton() const { return FExecute; }

    // Processes the checked lines from top to bottom.
    void Execute();

private:
    std::vector<TekKvObject *> FObjects;
    QListWidget *FList = nullptr;
    QCheckBox *FSceneExtent = nullptr;
    QPushButton *FExecute = nullptr;
    QPushButton *FClose = nullptr;
};

// Shows the dialog modally for AObjects when the list is not empty.
void ShowInterpolateObjectsEditor(const std::vector<TekKvObject *> &AObjects, QWidget *AParent = nullptr);
