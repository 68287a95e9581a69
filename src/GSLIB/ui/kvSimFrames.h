#pragma once
// Frames the simulation wizards share: the geometry of a new regular 3D grid
// (with a copy from an existing grid), the destination of the result grids
// (folder, name prefix, group node) and a chart with its axis ranges and
// "Save Chart...".
#include <QWidget>

#include <vector>

class QCheckBox;
class QComboBox;
class QPlainTextEdit;
class QString;
class QDoubleSpinBox;
class QLineEdit;
class QPushButton;
class QSpinBox;
class TekKvGrid3D;
class TekKvObject;
class TqmCustomChart;

class TFrameGridSettings : public QWidget
{
    Q_OBJECT
public:
    explicit TFrameGridSettings(QWidget *AParent = nullptr);
    // Offers the grids (display names) for "Copy"; the first is selected.
    void Initialize(const std::vector<TekKvGrid3D *> &AGrids);
    // Copies the node counts, minimum and spacings of the selected grid.
    void CopySelected();
    QSpinBox *seGSWidth, *seGSHeight, *seGSDepth;
    QDoubleSpinBox *seCSX, *seCSY, *seCSZ;
    QDoubleSpinBox *seWCX, *seWCY, *seWCZ;
    QComboBox *cbGrid;
};

class TFrameGridDestination : public QWidget
{
    Q_OBJECT
public:
    explicit TFrameGridDestination(QWidget *AParent = nullptr);
    void Initialize(const std::vector<TekKvObject *> &AGroups, const QString &AFolder);
    void SetGroupNodeByName(const QString &AName);
    // True when the folder field names an existing directory.
    bool Validate() const;
    void FocusFailed();
    QString Folder() const;
    QString Prefix() const;
    QString GroupName() const;
    QLineEdit *deOutputDir, *leGridNamePrefix;
    QComboBox *cbGroupNode;
};

class TFrameGridChart : public QWidget
{
    Q_OBJECT
public:
    explicit TFrameGridChart(QWidget *AParent = nullptr);
    void Initialize();
    // Removes every series and sets the axis titles "Percent" and "Values".
    void ClearAll();
    // Applies the X range, then the Y range, and redraws.
    void Update();
    // Writes the chart at its panel's size; the image kind follows the
    // filter ("JPEG File", "GIF File", "Bitmap", "PCW File", "PNG File").
    void SaveChart(const QString &AFileName, const QString &AFilter);
    TqmCustomChart *cGrid;
    QDoubleSpinBox *seXMin, *seXMax, *seYMin, *seYMax;
    QCheckBox *cbXLog;
    QPushButton *bSave;

private:
    void ApplyXRange();
    void ApplyYRange();
    void SaveClick();
};

// The plain group objects of the scene (not "Layers", "Regions" or "Lights"),
// from the last scene object to the first.
std::vector<TekKvObject *> SimGroupNodes();
// The 3D grid objects of the scene from the last to the first.
std::vector<TekKvGrid3D *> SimGridsLastToFirst();

// A line of a running simulation's output appended to the wizard's memo,
// scrolled into view and drawn at once.
void AppendSimOutput(QPlainTextEdit *AMemo, const QString &AText);
