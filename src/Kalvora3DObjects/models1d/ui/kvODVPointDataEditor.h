#pragma once
// "Select Resistivity XYZ Point Data": the vertical sample interval with
// which the 1D models become XYZ points. The interval shown is the one last
// entered, whether that dialog was confirmed or not.
#include <QDialog>

class QDoubleSpinBox;
class QPushButton;

class TfKvODVModelsGetPointDataEditor : public QDialog
{
    Q_OBJECT
    // The interval, for the model that runs the dialog from the editor registry.
    Q_PROPERTY(double sampleInterval READ SampleInterval WRITE SetSampleInterval)

public:
    explicit TfKvODVModelsGetPointDataEditor(QWidget *AOwner = nullptr);
    ~TfKvODVModelsGetPointDataEditor() override;

    double SampleInterval() const;
    void SetSampleInterval(double AValue);

    QDoubleSpinBox *seSampleInterval = nullptr;
    QPushButton *bOK = nullptr;
    QPushButton *bCancel = nullptr;
};
