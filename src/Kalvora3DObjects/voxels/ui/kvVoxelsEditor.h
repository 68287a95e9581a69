#pragma once
// The "Voxels" form of a voxel model: its name, its voxel dataset and the
// switches of its displays. Apply writes them into the model, "Refresh Data..."
// also reads the voxels of the dataset.
#include <QDialog>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class TekKvVoxels;

class TfKvVoxelsEditor : public QDialog
{
public:
    explicit TfKvVoxelsEditor(QWidget *AParent = nullptr);
    ~TfKvVoxelsEditor() override;
    void SetKvVoxels(TekKvVoxels *AValue);
    // Checks the controls and writes them into the model; false (with the
    // reason shown) when a name or dataset is missing.
    bool Apply();
    void RefreshData();

    QLineEdit *leName = nullptr;
    QComboBox *cbDataset = nullptr;
    QCheckBox *cbPoints = nullptr;
    QCheckBox *cbCubes = nullptr;
    QCheckBox *cbNodeCubes = nullptr;
    QPushButton *bRefresh = nullptr;
    QPushButton *bApply = nullptr;
    QPushButton *bOK = nullptr;
    QPushButton *bClose = nullptr;

private:
    TekKvVoxels *FKvVoxels = nullptr; // closes this form when it goes
};

// Makes this form the one voxel models open.
void RegisterVoxelsEditor();
