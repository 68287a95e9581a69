#include "kvGridGeometryFrame.h"

#include "kvKalvoraSettings.h"
#include "kvUserQuestion.h"
#include "qmRegistry.h"
#include "qmTypes.h"

#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QSpinBox>

#include <cmath>

// ---- Grid geometry ------------------------------------------------------------------------

namespace {
QDoubleSpinBox *GgFloatEdit(QWidget *AParent, const QString &AName)
{
    auto *e = new QDoubleSpinBox(AParent);
    e->setObjectName(AName);
    e->setRange(-1e12, 1e12);
    e->setDecimals(3);
    return e;
}

QSpinBox *GgNodesEdit(QWidget *AParent, const QString &AName)
{
    auto *e = new QSpinBox(AParent);
    e->setObjectName(AName);
    e->setRange(1, 100000000);
    return e;
}
} // namespace

TfrKalvoraGridGeometry::TfrKalvoraGridGeometry(QWidget *AParent) : QFrame(AParent)
{
    setObjectName(QStringLiteral("frKalvoraGridGeometry"));
    eMinX = GgFloatEdit(this, QStringLiteral("eMinX"));
    eMaxX = GgFloatEdit(this, QStringLiteral("eMaxX"));
    eSpacingX = GgFloatEdit(this, QStringLiteral("eSpacingX"));
    eMinY = GgFloatEdit(this, QStringLiteral("eMinY"));
    eMaxY = GgFloatEdit(this, QStringLiteral("eMaxY"));
    eSpacingY = GgFloatEdit(this, QStringLiteral("eSpacingY"));
    eMinZ = GgFloatEdit(this, QStringLiteral("eMinZ"));
    eMaxZ = GgFloatEdit(this, QStringLiteral("eMaxZ"));
    eSpacingZ = GgFloatEdit(this, QStringLiteral("eSpacingZ"));
    eNodesX = GgNodesEdit(this, QStringLiteral("eNodesX"));
    eNodesY = GgNodesEdit(this, QStringLiteral("eNodesY"));
    eNodesZ = GgNodesEdit(this, QStringLiteral("eNodesZ"));
    for (QDoubleSpinBox *s : {eSpacingX, eSpacingY, eSpacingZ})
        s->setMinimum(0);
    auto *g = new QGridLayout(this);
    const QStringList heads{QString(), QStringLiteral("Min"), QStringLiteral("Max"), QStringLiteral("Spacing"),
                            QStringLiteral("Nodes")};
    for (int c = 1; c < heads.size(); ++c)
        g->addWidget(new QLabel(heads[c], this), 0, c);
    g->addWidget(new QLabel(QStringLiteral("X"), this), 1, 0);
    g->addWidget(new QLabel(QStringLiteral("Y"), this), 2, 0);
    lZ = new QLabel(QStringLiteral("Z"), this);
    g->addWidget(lZ, 3, 0);
    const QList<QList<QWidget *>> rows{
        {eMinX, eMaxX, eSpacingX, eNodesX}, {eMinY, eMaxY, eSpacingY, eNodesY}, {eMinZ, eMaxZ, eSpacingZ, eNodesZ}};
    for (int r = 0; r < rows.size(); ++r)
        for (int c = 0; c < rows[r].size(); ++c)
            g->addWidget(rows[r][c], r + 1, c + 1);
    auto link = [this](QDoubleSpinBox *mn, QDoubleSpinBox *mx, QSpinBox *n, QDoubleSpinBox *sp) {
        auto byNodes = [=, this] { NodesChanged(mn, mx, n, sp); };
        connect(mn, &QDoubleSpinBox::valueChanged, this, byNodes);
        connect(mx, &QDoubleSpinBox::valueChanged, this, byNodes);
        connect(n, &QSpinBox::valueChanged, this, byNodes);
        connect(sp, &QDoubleSpinBox::editingFinished, this, [=, this] { AdjustNodes(mn, mx, n, sp); });
    };
    link(eMinX, eMaxX, eNodesX, eSpacingX);
    link(eMinY, eMaxY, eNodesY, eSpacingY);
    link(eMinZ, eMaxZ, eNodesZ, eSpacingZ);
    SetGridGeometryType(TGridGeometryType::ggt2D);
}

void TfrKalvoraGridGeometry::SetGridGeometryType(TGridGeometryType AType)
{
    FType = AType;
    const bool z = AType == TGridGeometryType::ggt3D;
    for (QWidget *w : std::initializer_list<QWidget *>{lZ, eMinZ, eMaxZ, eSpacingZ, eNodesZ})
        w->setVisible(z);
}

void TfrKalvoraGridGeometry::NodesChanged(QDoubleSpinBox *AMin, QDoubleSpinBox *AMax, QSpinBox *ANodes,
                                          QDoubleSpinBox *ASpacing)
{
    if (FUpdating)
        return;
    FUpdating = true;
    const int n = ANodes->value();
    ASpacing->setValue(n > 1 ? (AMax->value() - AMin->value()) / (n - 1) : 0);
    FUpdating = false;
}

void TfrKalvoraGridGeometry::AdjustNodes(QDoubleSpinBox *AMin, QDoubleSpinBox *AMax, QSpinBox *ANodes,
                                         QDoubleSpinBox *ASpacing)
{
    if (FUpdating || ASpacing->value() <= 0)
        return;
    FUpdating = true;
    const double n = std::round((AMax->value() - AMin->value()) / ASpacing->value()) + 1;
    ANodes->setValue(int(std::clamp(n, 1.0, double(ANodes->maximum()))));
    FUpdating = false;
}

void TfrKalvoraGridGeometry::SetGeometry(const TqmExtent &AExtent, int ANodesX, int ANodesY, int ANodesZ)
{
    eMinX->setValue(AExtent.MinX());
    eMaxX->setValue(AExtent.MaxX());
    eMinY->setValue(AExtent.MinY());
    eMaxY->setValue(AExtent.MaxY());
    eMinZ->setValue(AExtent.MinZ());
    eMaxZ->setValue(AExtent.MaxZ());
    eNodesX->setValue(ANodesX);
    eNodesY->setValue(ANodesY);
    eNodesZ->setValue(ANodesZ);
    NodesChanged(eMinX, eMaxX, eNodesX, eSpacingX);
    NodesChanged(eMinY, eMaxY, eNodesY, eSpacingY);
    NodesChanged(eMinZ, eMaxZ, eNodesZ, eSpacingZ);
}

void TfrKalvoraGridGeometry::LoadSettings(QWidget *AForm, const QString &APrefix)
{
    TqmRegistry reg;
    const TqmExtent &scene = ProjectSettings()->SceneExtent();
    TqmExtent e;
    e.SetMinX(reg.GetValue(AForm, APrefix + QStringLiteral("MinX"), scene.MinX()));
    e.SetMaxX(reg.GetValue(AForm, APrefix + QStringLiteral("MaxX"), scene.MaxX()));
    e.SetMinY(reg.GetValue(AForm, APrefix + QStringLiteral("MinY"), scene.MinY()));
    e.SetMaxY(reg.GetValue(AForm, APrefix + QStringLiteral("MaxY"), scene.MaxY()));
    e.SetMinZ(reg.GetValue(AForm, APrefix + QStringLiteral("MinZ"), scene.MinZ()));
    e.SetMaxZ(reg.GetValue(AForm, APrefix + QStringLiteral("MaxZ"), scene.MaxZ()));
    SetGeometry(e, reg.GetValue(AForm, APrefix + QStringLiteral("NodesX"), 101),
                reg.GetValue(AForm, APrefix + QStringLiteral("NodesY"), 101),
                reg.GetValue(AForm, APrefix + QStringLiteral("NodesZ"), 11));
}

void TfrKalvoraGridGeometry::SaveSettings(QWidget *AForm, const QString &APrefix)
{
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
    const TCheck checks[] = {
        {eMinX->value() >= eMaxX->value(), eMinX, "Min X must be less that Max X!"},
        {eMinY->value() >= eMaxY->value(), eMinY, "Min Y must be less that Max Y!"},
        {z && eMinZ->value() >= eMaxZ->value(), eMinZ, "Min Z must be less that Max Z!"},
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
    AdjustNodes(eMinX, eMaxX, eNodesX, eSpacingX);
    AdjustNodes(eMinY, eMaxY, eNodesY, eSpacingY);
    if (FType == TGridGeometryType::ggt3D)
        AdjustNodes(eMinZ, eMaxZ, eNodesZ, eSpacingZ);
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
    return FType == TGridGeometryType::ggt3D ? eNodesZ->value() : 1;
}
