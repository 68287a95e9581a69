#pragma once
// Frames the dialogs of other parts embed: the dataset picker and the
// geometry of a regular 2D or 3D grid (extent, node counts and spacings).
#include "kvDataset.h"

#include <QFrame>

class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QPushButton;
class QSpinBox;
class QWidget;
class TqmExtent;

class TfrKalvoraDataset : public QFrame
{
    Q_OBJECT
public:
    explicit TfrKalvoraDataset(QWidget *AParent = nullptr);

    TekKvDatasetType DatasetType() const { return FDatasetType; }
    void SetDatasetType(TekKvDatasetType AType);
    // The selected dataset, or nullptr.
    TekKvDataset *Dataset() const;
    // Lists the datasets of the type and selects the one of that name.
    void InitControls(const QString &ADatasetName, TekKvDatasetType ADatasetType);
    // The selected dataset's name; empty when none.
    QString GetDatasetName() const;
    // Opens the "Dataset Manager" to choose among the datasets of the type.
    void SelectClick();

    QComboBox *cbDataset;
    QPushButton *bSelect;

signals:
    void OnChange();

private:
    void FillList(const QString &ASelect);
    TekKvDatasetType FDatasetType = TekKvDatasetType::dstNone;
};

enum class TGridGeometryType { ggt2D, ggt3D };

class TfrKalvoraGridGeometry : public QFrame
{
    Q_OBJECT
public:
    explicit TfrKalvoraGridGeometry(QWidget *AParent = nullptr);

    void SetGridGeometryType(TGridGeometryType AType);
    TGridGeometryType GridGeometryType() const { return FType; }
    // Reads or writes MinX..MaxZ and NodesX..NodesZ as the form's settings
    // APrefix + name; the defaults are the scene extent and 101 nodes.
    void LoadSettings(QWidget *AForm, const QString &APrefix);
    void SaveSettings(QWidget *AForm, const QString &APrefix);
    // True when each minimum is below its maximum and no spacing is 0; with
    // AShowError the failing edit gets the focus and the message is shown.
    bool Validate(bool AShowError);
    // The node counts follow the spacings, then MinX..MaxZ go into the extent.
    void ReadExtent(TqmExtent &AExtent);
    int GetNodesX() const;
    int GetNodesY() const;
    int GetNodesZ() const;
    // Sets the extent and node counts (the spacings follow).
    void SetGeometry(const TqmExtent &AExtent, int ANodesX, int ANodesY, int ANodesZ);

    QDoubleSpinBox *eMinX, *eMaxX, *eSpacingX;
    QDoubleSpinBox *eMinY, *eMaxY, *eSpacingY;
    QDoubleSpinBox *eMinZ, *eMaxZ, *eSpacingZ;
    QSpinBox *eNodesX, *eNodesY, *eNodesZ;
    QLabel *lZ;

private:
    // Spacing from the node count of one axis, and the node count from the spacing.
    void NodesChanged(QDoubleSpinBox *AMin, QDoubleSpinBox *AMax, QSpinBox *ANodes, QDoubleSpinBox *ASpacing);
    void AdjustNodes(QDoubleSpinBox *AMin, QDoubleSpinBox *AMax, QSpinBox *ANodes, QDoubleSpinBox *ASpacing);
    TGridGeometryType FType = TGridGeometryType::ggt2D;
    bool FUpdating = false;
};
