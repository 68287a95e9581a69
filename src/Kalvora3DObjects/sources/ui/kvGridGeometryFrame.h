#pragma once
// The geometry of a regular 2D or 3D grid (extent, node counts and
// spacings), the frame that the grid wizards and dialogs embed.
#include <QFrame>

#include <memory>

class QDoubleSpinBox;
class QLabel;
class QPushButton;
class QSpinBox;
class QWidget;
class TqmExtent;

enum class TGridGeometryType { ggt2D, ggt3D };

// Nodes of an axis from AMin to AMax at ASpacing: the whole spacings that fit
// plus one (truncated), at least 2; a width that is a whole number of
// spacings but for the last bits of the floating point (29499.999999999996
// for 29,500 m at 250 m) counts as that number. 2 for a spacing not above 0.
int GridNodesFromSpacing(double AMin, double AMax, double ASpacing);

// The three stay consistent while the user types: an extent or spacing
// change derives the node count, a node-count change the spacing; with the XY
// lock on, one XY spacing follows the other. "Adjust" fits the spacings to
// the extent and node counts when the last node misses the maximum.
class TfrKalvoraGridGeometry : public QFrame
{
    Q_OBJECT
public:
    explicit TfrKalvoraGridGeometry(QWidget *AParent = nullptr);
    ~TfrKalvoraGridGeometry() override;

    void SetGridGeometryType(TGridGeometryType AType);
    TGridGeometryType GridGeometryType() const { return FType; }
    bool LockSpacingXY() const { return FLockSpacingXY; }
    void SetLockSpacingXY(bool AValue) { FLockSpacingXY = AValue; }
    const TqmExtent &DataExtent() const;
    // The extent of the data the grid is for (enables "Data Extent").
    void InitDataExtent(const TqmExtent &AExtent);
    // Reads or writes MinX..MaxZ and NodesX..NodesZ as the form's settings
    // APrefix + name; the defaults are the scene extent and 101 nodes.
    void LoadSettings(QWidget *AForm, const QString &APrefix);
    void SaveSettings(QWidget *AForm, const QString &APrefix);
    // In order: each minimum below its maximum, no spacing 0 (Z only in 3D);
    // with AShowError the failing edit gets the focus and the message is shown.
    bool Validate(bool AShowError);
    // The spacings are fitted to the node counts, then MinX..MaxZ go into the extent.
    void ReadExtent(TqmExtent &AExtent);
    // The spacings and node counts stay as entered; each maximum becomes the
    // last node (minimum + spacing x (nodes - 1)), shown in its edit, and
    // MinX..MaxZ go into the extent.
    void ReadExtentAsEntered(TqmExtent &AExtent);
    int GetNodesX() const;
    int GetNodesY() const;
    int GetNodesZ() const;
    double GetSpacingX() const;
    double GetSpacingY() const;
    double GetSpacingZ() const;
    // MinX..MaxZ as they stand (nothing fitted).
    TqmExtent CurrentExtent() const;
    // Shows the extent and node counts (the spacings follow).
    void InitControls(const TqmExtent &AExtent, int ANodesX, int ANodesY, int ANodesZ);
    void SetGeometry(const TqmExtent &AExtent, int ANodesX, int ANodesY, int ANodesZ)
    {
        InitControls(AExtent, ANodesX, ANodesY, ANodesZ);
    }
    // Shows the extent and spacings (the node counts follow).
    void InitControlsSpacing(const TqmExtent &AExtent, double ASpacingX, double ASpacingY, double ASpacingZ);
    // The spacings made to fit the extent and node counts exactly ("Adjust").
    void AdjustNodes();
    // The last node of X or Y (or Z in 3D) misses the maximum.
    bool ExtentMismatch() const;
    void SceneExtentClick();
    void DataExtentClick();

    QDoubleSpinBox *eMinX, *eMaxX, *eSpacingX;
    QDoubleSpinBox *eMinY, *eMaxY, *eSpacingY;
    QDoubleSpinBox *eMinZ, *eMaxZ, *eSpacingZ;
    QSpinBox *eNodesX, *eNodesY, *eNodesZ;
    QPushButton *bSceneExtent, *bDataExtent, *bAdjust;
    QLabel *lWidth, *lHeight, *lDepth, *lNodes;
    QLabel *lZ, *lZMax, *lZSpacing, *lZNodes;

private:
    struct TAxis
    {
        QDoubleSpinBox *Min, *Max, *Spacing;
        QSpinBox *Nodes;
        double DefaultSpacing;
    };
    TAxis Axis(int AIndex) const;
    void NodesFromSpacing(const TAxis &AAxis);
    void SpacingFromNodes(const TAxis &AAxis);
    void SpacingChanged(int AIndex);
    void SyncLockedSpacing();
    void UpdateInfo();
    void EnableDisable();
    TGridGeometryType FType = TGridGeometryType::ggt3D;
    bool FLockSpacingXY = true;
    bool FInitializing = false;
    bool FWritingNodes = false;
    bool FCopyingSpacing = false;
    std::unique_ptr<TqmExtent> FDataExtent;
};
