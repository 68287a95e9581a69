#pragma once
// The windows of the document planes: the sub-object dialog ("Image Plane
// Doc Editor": name, dataset and fields, geometry and profile settings) and
// the sub-item window ("Image Plane Item Editor": the picture against an
// elevation axis; pointing at it moves the 3D cursor to that elevation).
#include "kvSubObjectPlanes.h"

#include <QDialog>
#include <QImage>
#include <QWidget>

#include <functional>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class TekKvObject;
class TfrKalvoraDataset;
class TqmCustomChart;

class TfSubObjectPlaneDocEditor : public QDialog
{
    Q_OBJECT
public:
    TfSubObjectPlaneDocEditor(TekSubObjectPlaneDoc *ASubObject, TNotifyEvent AOnApply, QWidget *parent = nullptr);
    ~TfSubObjectPlaneDocEditor() override;

    TekSubObjectPlaneDoc *SubObject() const { return FSubObject; }
    // Fills the dialog from the sub-object (done when it shows).
    void FillControls();
    // The field lists from the chosen dataset (numeric fields for the
    // elevations, text fields for the file), keeping the chosen fields.
    void RefreshFieldLists();

    QTabWidget *pcPages;
    QLineEdit *eName;
    QCheckBox *cbActive, *cbGeometryVisible, *cbProfileVisible;
    TfrKalvoraDataset *frDataset;
    QComboBox *cboURL, *cboZMax, *cboZMin;
    QDoubleSpinBox *seOffset;
    QRadioButton *rbLeft, *rbCenter, *rbRight;
    QPushButton *bOK, *bClose;

public slots:
    void bOKClick();

protected:
    void showEvent(QShowEvent *AEvent) override;

private:
    void FieldPicked();

    TekSubObjectPlaneDoc *FSubObject;
    TNotifyEvent FOnApply;
    bool FFilling = false;
};

class TfSubObjectPlaneDocItemEditor : public QWidget
{
    Q_OBJECT
public:
    explicit TfSubObjectPlaneDocItemEditor(TekSubItemPlaneDoc *AItem, QWidget *parent = nullptr);
    ~TfSubObjectPlaneDocItemEditor() override;

    TekSubItemPlaneDoc *Item() const { return FItem; }
    TqmCustomChart *Chart() const { return FChart; }
    const QImage &Picture() const { return FPicture; }
    // Loads the picture and sets the axes (done when it shows).
    void LoadPicture();
    // The elevation at a chart position; passed to the edit sessions.
    double ElevationAt(int AY) const;
    // The pointer at chart height AY: the edit sessions learn the position;
    // while a point set is edited with the insert tool and Ctrl is not held,
    // its insert position moves there.
    void ChartMouseMove(int AY, Qt::KeyboardModifiers AModifiers = Qt::NoModifier);

protected:
    void showEvent(QShowEvent *AEvent) override;

private:
    TekSubItemPlaneDoc *FItem;
    TqmCustomChart *FChart;
    QImage FPicture;
};

// Moves the insert position of the point set being edited (AEdited) to the
// pointer; installed by the point editing.
using TekPlaneDocInsertHandler =
    std::function<void(TekKvObject *AEdited, double AEasting, double ANorthing, double AElevation)>;
void SetPlaneDocInsertHandler(TekPlaneDocInsertHandler AHandler);

// Installs both windows as the planes' editors.
void InstallSubObjectPlaneForms();
