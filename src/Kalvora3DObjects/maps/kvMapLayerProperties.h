#pragma once
// The symbology of one GIS layer: caption, visibility, opacity, the scale
// range in which it draws and, for vector layers, the marker, line and area
// styles with their legend switches and the label field.
#include <QDialog>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QDoubleSpinBox;
class TkvGisLayer;

class TfKvGisLayerProperties : public QDialog
{
    Q_OBJECT
public:
    explicit TfKvGisLayerProperties(TkvGisLayer *ALayer, QWidget *AParent = nullptr);

    // The controls take the layer's settings / the layer takes the controls'.
    void InitControls();
    void ReadControls();

    QLineEdit *CaptionEdit() const { return FCaption; }
    QCheckBox *VisibleCheck() const { return FVisible; }
    QSpinBox *OpacitySpin() const { return FOpacity; }
    QDoubleSpinBox *MinScaleSpin() const { return FMinScale; }
    QDoubleSpinBox *MaxScaleSpin() const { return FMaxScale; }
    // Vector layers only (nil otherwise).
    QPushButton *ColorButton(const QString &AName) const;
    QSpinBox *MarkerSizeSpin() const { return FMarkerSize; }
    QSpinBox *LineWidthSpin() const { return FLineWidth; }
    QComboBox *LabelFieldCombo() const { return FLabelField; }
    QCheckBox *LegendCheck(const QString &AName) const;

private:
    QPushButton *MakeColorButton(const QString &AName, QWidget *AParent);
    static void ShowColor(QPushButton *AButton, const QColor &AColor);
    static QColor ButtonColor(const QPushButton *AButton);

    TkvGisLayer *FLayer;
    QLineEdit *FCaption = nullptr;
    QCheckBox *FVisible = nullptr;
    QSpinBox *FOpacity = nullptr;
    QDoubleSpinBox *FMinScale = nullptr;
    QDoubleSpinBox *FMaxScale = nullptr;
    QSpinBox *FMarkerSize = nullptr;
    QSpinBox *FLineWidth = nullptr;
    QComboBox *FLabelField = nullptr;
    QPushButton *FMarkerColor = nullptr;
    QPushButton *FLineColor = nullptr;
    QPushButton *FAreaColor = nullptr;
    QPushButton *FAreaOutlineColor = nullptr;
    QCheckBox *FMarkerLegend = nullptr;
    QCheckBox *FLineLegend = nullptr;
    QCheckBox *FAreaLegend = nullptr;
};
