#pragma once
// The geometry of a regular 2D or 3D grid (extent, node counts and
// spacings), the frame that the grid wizards and dialogs embed.
#include <QFrame>

class QDoubleSpinBox;
class QLabel;
class QSpinBox;
class QWidget;
class TqmExtent;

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
