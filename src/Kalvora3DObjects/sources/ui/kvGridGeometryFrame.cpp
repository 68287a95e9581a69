/*
 * Edits the geometry of a 2D or 3D grid: per axis a minimum, a maximum, a node spacing and a node
 * count, which depend on each other. A change of extent or spacing derives the node count, and a
 * change of the count derives the spacing. FInitializing silences the change handlers while
 * several controls are filled, and FWritingNodes and FCopyingSpacing stop handlers from answering
 * each other. Code that fills controls silently must therefore derive the dependent values itself
 * and then call UpdateInfo and EnableDisable. ReadExtent and ReadExtentAsEntered settle any
 * remaining mismatch in opposite ways: the first changes the spacings, the second the maxima.
 */
#include "kvGridGeometryFrame.h"

#include "kvFormatSettings.h"
#include "kvKalvoraGlobal.h"
#include "kvKalvoraSettings.h"
#include "kvUserQuestion.h"
#include "qmRegistry.h"
#include "qmTypes.h"

#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QPushButton>
#include <QVBoxLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QSpinBox>

#include <algorithm>
#include <cmath>
#include <limits>

// ---- Grid geometry ------------------------------------------------------------------------

namespace {
// The box rounds whatever is set to four decimals, so a derived spacing read back may differ
// slightly from the one computed. With keyboard tracking off, valueChanged comes when an entry is
// finished and not for every digit, so half-typed numbers do not recompute the other controls.
QDoubleSpinBox *GgFloatEdit(QWidget *AParent, const QString &AName, double AStep, double AMin = -1e12)
{
    auto *e = new QDoubleSpinBox(AParent);
    e->setObjectName(AName);
    e->setRange(AMin, 1e12);
    e->setDecimals(4);
    e->setSingleStep(AStep);
    e->setKeyboardTracking(false);
    return e;
}

QSpinBox *GgNodesEdit(QWidget *AParent, const QString &AName)
{
    auto *e = new QSpinBox(AParent);
    e->setObjectName(AName);
    // Two nodes, one at each end, are the least an axis can have. Smaller values passed to
    // setValue are raised to 2, so dividing by count - 1 is possible for any value of this box.
    e->setRange(2, std::numeric_limits<int>::max());
    e->setKeyboardTracking(false);
    return e;
}

// Sizes in the program-wide number format.
QString GgNumber(double AValue)
{
    return FloatToStrFixed(AValue, 2);
}
} // namespace

// Counts the nodes that fit between the two ends at the given spacing, starting on the minimum. A
// width of 250 at spacing 100 holds 2 whole spacings and so 3 nodes, the last one at 200.
int GridNodesFromSpacing(double AMin, double AMax, double ASpacing)
{
    // Written as a negated comparison so that NaN is caught along with zero and negative spacings.
    if (!(ASpacing > 0))
        return 2;
    const double spacings = (AMax - AMin) / ASpacing;
    if (!std::isfinite(spacings))
        return 2;
    // Within a few units of the last place of a whole number (relative to
    // its size) the width is that many spacings; otherwise truncated.
    const double whole = std::round(spacings);
    // In floating point 0.3 / 0.1 is 2.9999999999999996. Truncating alone would give 2 spacings
    // and 3 nodes; the tolerance recognises 3 spacings and gives 4 nodes.
    const double n =
        std::fabs(spacings - whole) <= 1e-9 * std::max(1.0, std::fabs(whole)) ? whole : std::trunc(spacings);
    // Clamped while still a double, because converting a value beyond the int range is undefined.
    // A maximum below the minimum gives a negative count and ends up as 2.
    return int(std::clamp(n + 1, 2.0, double(std::numeric_limits<int>::max())));
}

TfrKalvoraGridGeometry::TfrKalvoraGridGeometry(QWidget *AParent)
    : QFrame(AParent), FDataExtent(std::make_unique<TqmExtent>())
{
    setObjectName(QStringLiteral("frKalvoraGridGeometry"));
    auto *extentBox = new QGroupBox(QStringLiteral("Grid Extent (corner node coordinates)"), this);
    eMinX = GgFloatEdit(extentBox, QStringLiteral("eMinX"), 100);
    eMaxX = GgFloatEdit(extentBox, QStringLiteral("eMaxX"), 100);
    eMinY = GgFloatEdit(extentBox, QStringLiteral("eMinY"), 100);
    eMaxY = GgFloatEdit(extentBox, QStringLiteral("eMaxY"), 100);
    eMinZ = GgFloatEdit(extentBox, QStringLiteral("eMinZ"), 10);
    eMaxZ = GgFloatEdit(extentBox, QStringLiteral("eMaxZ"), 10);
    bSceneExtent = new QPushButton(QStringLiteral("Scene Extent"), extentBox);
    bDataExtent = new QPushButton(QStringLiteral("Data Extent"), extentBox);
    bAdjust = new QPushButton(QStringLiteral("Adjust"), extentBox);
    bAdjust->setObjectName(QStringLiteral("bAdjust"));
    for (QPushButton *b : {bSceneExtent, bDataExtent, bAdjust})
        b->setAutoDefault(false);
    auto *eg = new QGridLayout(extentBox);
    eg->addWidget(new QLabel(QStringLiteral("X Min:"), extentBox), 0, 0);
    eg->addWidget(eMinX, 0, 1);
    eg->addWidget(new QLabel(QStringLiteral("X Max:"), extentBox), 0, 2);
    eg->addWidget(eMaxX, 0, 3);
    eg->addWidget(new QLabel(QStringLiteral("Y Min:"), extentBox), 1, 0);
    eg->addWidget(eMinY, 1, 1);
    eg->addWidget(new QLabel(QStringLiteral("Y Max:"), extentBox), 1, 2);
    eg->addWidget(eMaxY, 1, 3);
    lZ = new QLabel(QStringLiteral("Z Min:"), extentBox);
    lZMax = new QLabel(QStringLiteral("Z Max:"), extentBox);
    eg->addWidget(lZ, 2, 0);
    eg->addWidget(eMinZ, 2, 1);
    eg->addWidget(lZMax, 2, 2);
    eg->addWidget(eMaxZ, 2, 3);
    auto *eb = new QHBoxLayout;
    eb->addWidget(bSceneExtent);
    eb->addWidget(bDataExtent);
    eb->addWidget(bAdjust);
    eg->addLayout(eb, 3, 0, 1, 4);

    auto *spacingBox = new QGroupBox(QStringLiteral("Node Spacing"), this);
    eSpacingX = GgFloatEdit(spacingBox, QStringLiteral("eSpacingX"), 5, 0);
    eSpacingY = GgFloatEdit(spacingBox, QStringLiteral("eSpacingY"), 5, 0);
    eSpacingZ = GgFloatEdit(spacingBox, QStringLiteral("eSpacingZ"), 1, 0);
    auto *sf = new QFormLayout(spacingBox);
    sf->addRow(QStringLiteral("X:"), eSpacingX);
    sf->addRow(QStringLiteral("Y:"), eSpacingY);
    lZSpacing = new QLabel(QStringLiteral("Z:"), spacingBox);
    sf->addRow(lZSpacing, eSpacingZ);
    auto *nodesBox = new QGroupBox(QStringLiteral("Node Count"), this);
    eNodesX = GgNodesEdit(nodesBox, QStringLiteral("eNodesX"));
    eNodesY = GgNodesEdit(nodesBox, QStringLiteral("eNodesY"));
    eNodesZ = GgNodesEdit(nodesBox, QStringLiteral("eNodesZ"));
    auto *nf = new QFormLayout(nodesBox);
    nf->addRow(QStringLiteral("X:"), eNodesX);
    nf->addRow(QStringLiteral("Y:"), eNodesY);
    lZNodes = new QLabel(QStringLiteral("Z:"), nodesBox);
    nf->addRow(lZNodes, eNodesZ);
    auto *infoBox = new QGroupBox(QStringLiteral("Grid Info"), this);
    lWidth = new QLabel(infoBox);
    lHeight = new QLabel(infoBox);
    lDepth = new QLabel(infoBox);
    lNodes = new QLabel(infoBox);
    lNodes->setObjectName(QStringLiteral("lNodes"));
    auto *il = new QVBoxLayout(infoBox);
    for (QLabel *l : {lWidth, lHeight, lDepth, lNodes})
        il->addWidget(l);
    auto *g = new QGridLayout(this);
    g->setContentsMargins(0, 0, 0, 0);
    g->addWidget(extentBox, 0, 0, 1, 3);
    g->addWidget(spacingBox, 1, 0);
    g->addWidget(nodesBox, 1, 1);
    g->addWidget(infoBox, 1, 2);

    for (int a = 0; a < 3; ++a) {
        const TAxis axis = Axis(a);
        // Moving an end of the axis keeps the spacing and lets the node count follow.
        auto extentChanged = [this, a] {
            if (FInitializing)
                return;
            NodesFromSpacing(Axis(a));
            UpdateInfo();
            EnableDisable();
        };
        connect(axis.Min, &QDoubleSpinBox::valueChanged, this, extentChanged);
        connect(axis.Max, &QDoubleSpinBox::valueChanged, this, extentChanged);
        connect(axis.Spacing, &QDoubleSpinBox::valueChanged, this, [this, a] { SpacingChanged(a); });
        connect(axis.Nodes, &QSpinBox::valueChanged, this, [this, a] {
            // FWritingNodes marks a count that the code itself sets. Without this test a derived
            // count would in turn change the spacing the user has just typed.
            if (FInitializing || FWritingNodes)
                return;
            const TAxis changed = Axis(a);
            const int typed = changed.Nodes->value();
            SpacingFromNodes(changed); // runs the spacing handler
            // The spacing as shown (4 decimals) may derive one node less or
            // more: the count typed stays.
            if (changed.Nodes->value() != typed) {
                // From 0 to 1000 with 7 nodes typed, the spacing 166.666... is stored as 166.6667.
                // That fits only 5 whole times, so the spacing handler derives 6 nodes, and the 7
                // is put back here.
                FWritingNodes = true;
                changed.Nodes->setValue(typed);
                FWritingNodes = false;
            }
            UpdateInfo();
            EnableDisable();
        });
    }
    connect(bSceneExtent, &QPushButton::clicked, this, [this] { SceneExtentClick(); });
    connect(bDataExtent, &QPushButton::clicked, this, [this] { DataExtentClick(); });
    connect(bAdjust, &QPushButton::clicked, this, [this] { AdjustNodes(); });
    // This comes last because filling the controls also updates the labels and buttons, which must
    // all exist by now.
    const TqmExtent &scene = ProjectSettings()->SceneExtent();
    InitControlsSpacing(scene, 100, 100, 2);
    SetGridGeometryType(TGridGeometryType::ggt3D);
}

TfrKalvoraGridGeometry::~TfrKalvoraGridGeometry() = default;

TfrKalvoraGridGeometry::TAxis TfrKalvoraGridGeometry::Axis(int AIndex) const
{
    // Any index other than 0 and 1 means Z. The last value is the spacing that NodesFromSpacing
    // puts in when the box holds 0.
    switch (AIndex) {
    case 0: return {eMinX, eMaxX, eSpacingX, eNodesX, 100};
    case 1: return {eMinY, eMaxY, eSpacingY, eNodesY, 100};
    default: return {eMinZ, eMaxZ, eSpacingZ, eNodesZ, 5};
    }
}

const TqmExtent &TfrKalvoraGridGeometry::DataExtent() const
{
    return *FDataExtent;
}

void TfrKalvoraGridGeometry::InitDataExtent(const TqmExtent &AExtent)
{
    FDataExtent->Assign(&AExtent);
    // The "Data Extent" button depends on whether this extent is populated, so the button states
    // are refreshed.
    EnableDisable();
}

void TfrKalvoraGridGeometry::SetGridGeometryType(TGridGeometryType AType)
{
    FType = AType;
    UpdateInfo();
    EnableDisable();
}

void TfrKalvoraGridGeometry::NodesFromSpacing(const TAxis &AAxis)
{
    // The previous state is put back at the end rather than false, so a call made while the flag
    // is already set does not clear it for the outer code.
    const bool wasWriting = FWritingNodes;
    FWritingNodes = true;
    if (AAxis.Spacing->value() == 0) {
        // The default replaces a zero spacing with signals blocked, as its handler would otherwise
        // call back into this method.
        const QSignalBlocker block(AAxis.Spacing);
        AAxis.Spacing->setValue(AAxis.DefaultSpacing);
    }
    AAxis.Nodes->setValue(GridNodesFromSpacing(AAxis.Min->value(), AAxis.Max->value(), AAxis.Spacing->value()));
    FWritingNodes = wasWriting;
}

void TfrKalvoraGridGeometry::SpacingFromNodes(const TAxis &AAxis)
{
    const int nodes = AAxis.Nodes->value();
    // From 0 to 1000 with 101 nodes the spacing becomes 1000 / 100 = 10. A present spacing of 0 is
    // not derived from the width but replaced by 100. A maximum below the minimum gives a negative
    // value, which the box limits to 0.
    const double spacing =
        AAxis.Spacing->value() > 0 && nodes > 1 ? (AAxis.Max->value() - AAxis.Min->value()) / (nodes - 1) : 100;
    AAxis.Spacing->setValue(spacing);
}

void TfrKalvoraGridGeometry::SpacingChanged(int AIndex)
{
    if (FInitializing)
        return;
    // Runs before the copy below, because it may replace a zero spacing by the default, and the
    // other axis should receive the final value.
    NodesFromSpacing(Axis(AIndex));
    UpdateInfo();
    if (AIndex < 2 && FLockSpacingXY && !FCopyingSpacing) {
        // Setting the other spacing runs this method for that axis, which derives its node count.
        // The flag keeps that inner call from copying the value back.
        FCopyingSpacing = true;
        const TAxis other = Axis(1 - AIndex);
        other.Spacing->setValue(Axis(AIndex).Spacing->value()); // runs the other's handler
        FCopyingSpacing = false;
    }
    EnableDisable();
}

bool TfrKalvoraGridGeometry::ExtentMismatch() const
{
    const int axes = FType == TGridGeometryType::ggt3D ? 3 : 2;
    for (int a = 0; a < axes; ++a) {
        const TAxis axis = Axis(a);
        // Tells whether the last node misses the maximum on an axis in use. From 0 to 250 at
        // spacing 100 with 3 nodes it lies at 200, so the result is true. Z does not count for a
        // 2D grid.
        if (axis.Min->value() + axis.Spacing->value() * (axis.Nodes->value() - 1) != axis.Max->value())
            return true;
    }
    return false;
}

void TfrKalvoraGridGeometry::SyncLockedSpacing()
{
    // The Y box's handler runs here and derives a new Y count. With an X spacing of 10 and Y from
    // 0 to 450, Y gets 46 nodes.
    if (FLockSpacingXY && eSpacingX->value() != eSpacingY->value())
        eSpacingY->setValue(eSpacingX->value());
    // Done whether or not the spacings are locked, so each caller ends with spacings fitted to its
    // extent and node counts.
    AdjustNodes();
}

// Changes the spacings, not the node counts: an axis from 0 to 250 with 3 nodes goes from spacing
// 100 to 125. The handlers are off meanwhile, as they would derive the counts anew and copy a
// locked spacing to the other axis.
void TfrKalvoraGridGeometry::AdjustNodes()
{
    const bool was = FInitializing;
    FInitializing = true;
    for (int a = 0; a < 3; ++a)
        SpacingFromNodes(Axis(a));
    FInitializing = was;
    UpdateInfo();
    EnableDisable();
}

void TfrKalvoraGridGeometry::UpdateInfo()
{
    const bool threeD = FType == TGridGeometryType::ggt3D;
    double total = 0;
    // The product is formed in double because three counts soon exceed an int: 2000 nodes on each
    // axis make 8,000,000,000. A missing spacing leaves the total at 0, which is shown in red
    // below.
    if (eSpacingX->value() > 0 && eSpacingY->value() > 0 && (!threeD || eSpacingZ->value() > 0))
        total = std::round(double(eNodesX->value()) * eNodesY->value() * (threeD ? eNodesZ->value() : 1));
    lWidth->setText(QStringLiteral("Width (X): ") + GgNumber(eMaxX->value() - eMinX->value()));
    lHeight->setText(QStringLiteral("Height (Y): ") + GgNumber(eMaxY->value() - eMinY->value()));
    lDepth->setText(QStringLiteral("Depth (Z): ") + GgNumber(eMaxZ->value() - eMinZ->value()));
    lNodes->setText(QStringLiteral("Nodes: ") + QString::number(total, 'f', 0));
    lNodes->setStyleSheet(total < 1 ? QStringLiteral("color: red") : QString());
}

void TfrKalvoraGridGeometry::EnableDisable()
{
    const bool threeD = FType == TGridGeometryType::ggt3D;
    for (QWidget *w : std::initializer_list<QWidget *>{lZ, lZMax, lZSpacing, lZNodes, eMinZ, eMaxZ, eSpacingZ, eNodesZ})
        w->setEnabled(threeD);
    // The grid toolbox has no scene.
    const bool scene = !KalvoraGlobal() || KalvoraGlobal()->AppType() == TAppType::atKalvora;
    bSceneExtent->setEnabled(scene);
    bSceneExtent->setToolTip(scene ? QString() : QStringLiteral("The grid toolbox has no scene extent"));
    bAdjust->setEnabled(ExtentMismatch());
    bAdjust->setToolTip(bAdjust->isEnabled() ? QStringLiteral("Fit the spacings to the extent and node counts")
                                             : QStringLiteral("The last nodes already lie on the maxima"));
    bDataExtent->setEnabled(FDataExtent->Populated2D());
    bDataExtent->setToolTip(bDataExtent->isEnabled() ? QString() : QStringLiteral("No data extent is known"));
}

void TfrKalvoraGridGeometry::InitControls(const TqmExtent &AExtent, int ANodesX, int ANodesY, int ANodesZ)
{
    // Extent and counts are the input here and the spacings follow from them. With the handlers
    // running, each extent value set would derive a count from a spacing that is about to be
    // replaced.
    FInitializing = true;
    eMinX->setValue(AExtent.MinX());
    eMaxX->setValue(AExtent.MaxX());
    eMinY->setValue(AExtent.MinY());
    eMaxY->setValue(AExtent.MaxY());
    eMinZ->setValue(AExtent.MinZ());
    eMaxZ->setValue(AExtent.MaxZ());
    eNodesX->setValue(ANodesX);
    eNodesY->setValue(ANodesY);
    eNodesZ->setValue(ANodesZ);
    for (int a = 0; a < 3; ++a)
        SpacingFromNodes(Axis(a));
    FInitializing = false;
    UpdateInfo();
    EnableDisable();
    // Called after FInitializing is cleared, since it relies on the Y spacing's handler to derive
    // the Y count.
    SyncLockedSpacing();
}

void TfrKalvoraGridGeometry::InitControlsSpacing(const TqmExtent &AExtent, double ASpacingX, double ASpacingY,
                                                 double ASpacingZ)
{
    FInitializing = true;
    eMinX->setValue(AExtent.MinX());
    eMaxX->setValue(AExtent.MaxX());
    eMinY->setValue(AExtent.MinY());
    eMaxY->setValue(AExtent.MaxY());
    eMinZ->setValue(AExtent.MinZ());
    eMaxZ->setValue(AExtent.MaxZ());
    eSpacingX->setValue(ASpacingX);
    // The handler that copies a locked spacing is silent here, so the X value is put into Y
    // directly.
    eSpacingY->setValue(FLockSpacingXY ? ASpacingX : ASpacingY);
    eSpacingZ->setValue(ASpacingZ);
    for (int a = 0; a < 3; ++a)
        NodesFromSpacing(Axis(a));
    FInitializing = false;
    // The spacings stay as given (a 2D grid keeps square cells); "Adjust"
    // fits them to the extent when the user wants the last nodes on the maxima.
    UpdateInfo();
    EnableDisable();
}

void TfrKalvoraGridGeometry::SceneExtentClick()
{
    const TqmExtent &scene = ProjectSettings()->SceneExtent();
    FInitializing = true;
    eMinX->setValue(scene.MinX());
    eMaxX->setValue(scene.MaxX());
    eMinY->setValue(scene.MinY());
    eMaxY->setValue(scene.MaxY());
    // The Z range is kept as it is. The present spacings first decide the node counts, and
    // SyncLockedSpacing then stretches or shrinks the spacings so that the last nodes fall on the
    // new maxima.
    for (int a = 0; a < 3; ++a)
        NodesFromSpacing(Axis(a));
    FInitializing = false;
    UpdateInfo();
    EnableDisable();
    SyncLockedSpacing();
}

void TfrKalvoraGridGeometry::DataExtentClick()
{
    if (!FDataExtent->Populated2D())
        return;
    FInitializing = true;
    eMinX->setValue(FDataExtent->MinX());
    eMaxX->setValue(FDataExtent->MaxX());
    eMinY->setValue(FDataExtent->MinY());
    eMaxY->setValue(FDataExtent->MaxY());
    // Z is taken over only for a 3D grid and only when the data has a Z range; otherwise the
    // values entered for Z stay.
    if (FType == TGridGeometryType::ggt3D && FDataExtent->Populated3D()) {
        eMinZ->setValue(FDataExtent->MinZ());
        eMaxZ->setValue(FDataExtent->MaxZ());
    }
    for (int a = 0; a < 3; ++a)
        NodesFromSpacing(Axis(a));
    FInitializing = false;
    UpdateInfo();
    EnableDisable();
    SyncLockedSpacing();
}

void TfrKalvoraGridGeometry::LoadSettings(QWidget *AForm, const QString &APrefix)
{
    TqmRegistry reg;
    // The scene extent stands in for each bound without a stored value.
    const TqmExtent &scene = ProjectSettings()->SceneExtent();
    TqmExtent e;
    e.SetMinX(reg.GetValue(AForm, APrefix + QStringLiteral("MinX"), scene.MinX()));
    e.SetMaxX(reg.GetValue(AForm, APrefix + QStringLiteral("MaxX"), scene.MaxX()));
    e.SetMinY(reg.GetValue(AForm, APrefix + QStringLiteral("MinY"), scene.MinY()));
    e.SetMaxY(reg.GetValue(AForm, APrefix + QStringLiteral("MaxY"), scene.MaxY()));
    e.SetMinZ(reg.GetValue(AForm, APrefix + QStringLiteral("MinZ"), scene.MinZ()));
    e.SetMaxZ(reg.GetValue(AForm, APrefix + QStringLiteral("MaxZ"), scene.MaxZ()));
    // Spacings are not stored but follow from extent and counts. The defaults of 101, 101 and 11
    // nodes divide the axes into 100, 100 and 10 equal steps.
    InitControls(e, reg.GetValue(AForm, APrefix + QStringLiteral("NodesX"), 101),
                 reg.GetValue(AForm, APrefix + QStringLiteral("NodesY"), 101),
                 reg.GetValue(AForm, APrefix + QStringLiteral("NodesZ"), 11));
}

void TfrKalvoraGridGeometry::SaveSettings(QWidget *AForm, const QString &APrefix)
{
    // The key names must match those in LoadSettings. Since only extent and counts are saved, an
    // axis from 0 to 250 with spacing 100 and 3 nodes comes back with spacing 125.
    TqmRegistry reg;
    reg.SetValue(AForm, APrefix + QStringLiteral("MinX"), eMinX->value());
    reg.SetValue(AForm, APrefix + QStringLiteral("MaxX"), eMaxX->value());
    reg.SetValue(AForm, APrefix + QStringLiteral("MinY"), eMinY->value());
    reg.SetValue(AForm, APrefix + QStringLiteral("MaxY"), eMaxY->value());
    reg.SetValue(AForm, APrefix + QStringLiteral("MinZ"), eMinZ->value());
    reg.SetValue(AForm, APrefix + QStringLiteral("MaxZ"), eMaxZ->value());
    reg.SetValue(AForm, APrefix + QStringLiteral("NodesX"), eNodesX->value());
    reg.SetValue(AForm, APrefix + QStringLiteral("NodesY"), eNodesY->value());
    reg.SetValue(AForm, APrefix + QStringLiteral("NodesZ"), eNodesZ->value());
}

bool TfrKalvoraGridGeometry::Validate(bool AShowError)
{
    const bool z = FType == TGridGeometryType::ggt3D;
    struct TCheck
    {
        bool Failed;
        QWidget *Edit;
        const char *Message;
    };
    // The order of the entries is the order of reporting: only the first failure is shown and gets
    // the focus. The Z entries cannot fail for a 2D grid. A spacing can be 0 through rounding, as
    // when a width of 0.001 is divided into 100 steps.
    const TCheck checks[] = {
        {eMinX->value() >= eMaxX->value(), eMinX, "Min X must be less than Max X!"},
        {eMinY->value() >= eMaxY->value(), eMinY, "Min Y must be less than Max Y!"},
        {z && eMinZ->value() >= eMaxZ->value(), eMinZ, "Min Z must be less than Max Z!"},
        {eSpacingX->value() == 0, eSpacingX, "Set X node spacing!"},
        {eSpacingY->value() == 0, eSpacingY, "Set Y node spacing!"},
        {z && eSpacingZ->value() == 0, eSpacingZ, "Set Z node spacing!"},
    };
    for (const TCheck &c : checks)
        if (c.Failed) {
            if (AShowError) {
                c.Edit->setFocus();
                AskUser(QString::fromLatin1(c.Message), TMsgDlgType::mtError, {TMsgDlgBtn::mbOK});
            }
            return false;
        }
    return true;
}

void TfrKalvoraGridGeometry::ReadExtent(TqmExtent &AExtent)
{
    // Reading also changes the frame: the spacings are fitted first, so a caller that needs them
    // should read them after this call, not before.
    AdjustNodes();
    AExtent.SetMinX(eMinX->value());
    AExtent.SetMaxX(eMaxX->value());
    AExtent.SetMinY(eMinY->value());
    AExtent.SetMaxY(eMaxY->value());
    AExtent.SetMinZ(eMinZ->value());
    AExtent.SetMaxZ(eMaxZ->value());
}

// Keeps the spacings and counts and moves the maxima onto the last nodes: 0 to 250 at spacing 100
// with 3 nodes becomes 0 to 200. An axis with spacing 0 keeps its maximum, as does Z in a 2D grid.
void TfrKalvoraGridGeometry::ReadExtentAsEntered(TqmExtent &AExtent)
{
    const bool was = FInitializing;
    // With the handlers running, each new maximum would derive the node count again, which could
    // change the very count used to compute it.
    FInitializing = true;
    const int axes = FType == TGridGeometryType::ggt3D ? 3 : 2;
    for (int a = 0; a < axes; ++a) {
        const TAxis axis = Axis(a);
        if (axis.Spacing->value() > 0)
            axis.Max->setValue(axis.Min->value() + axis.Spacing->value() * (axis.Nodes->value() - 1));
    }
    FInitializing = was;
    UpdateInfo();
    EnableDisable();
    AExtent.SetMinX(eMinX->value());
    AExtent.SetMaxX(eMaxX->value());
    AExtent.SetMinY(eMinY->value());
    AExtent.SetMaxY(eMaxY->value());
    AExtent.SetMinZ(eMinZ->value());
    AExtent.SetMaxZ(eMaxZ->value());
}

int TfrKalvoraGridGeometry::GetNodesX() const
{
    return eNodesX->value();
}

int TfrKalvoraGridGeometry::GetNodesY() const
{
    return eNodesY->value();
}

int TfrKalvoraGridGeometry::GetNodesZ() const
{
    return eNodesZ->value();
}

double TfrKalvoraGridGeometry::GetSpacingX() const
{
    return eSpacingX->value();
}

double TfrKalvoraGridGeometry::GetSpacingY() const
{
    return eSpacingY->value();
}

double TfrKalvoraGridGeometry::GetSpacingZ() const
{
    return eSpacingZ->value();
}

TqmExtent TfrKalvoraGridGeometry::CurrentExtent() const
{
    // Takes the bounds as they stand in the controls and, unlike the two read methods, changes
    // neither spacings nor maxima, so the last nodes may miss the maxima returned.
    TqmExtent e;
    e.SetMinX(eMinX->value());
    e.SetMaxX(eMaxX->value());
    e.SetMinY(eMinY->value());
    e.SetMaxY(eMaxY->value());
    e.SetMinZ(eMinZ->value());
    e.SetMaxZ(eMaxZ->value());
    return e;
}
