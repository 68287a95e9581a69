/*
 * Keeps a camera's fog, background, speed, wheel and anti-aliasing values and pushes them into the
 * viewer it is bound to. The constructor derives four of the step values from the project's scene
 * extent, and LoadXML can then replace them with stored ones. Data goes one way, from the public
 * fields to the viewer, and only when SetKalvoraViewer or ApplyViewerSettings runs. Code that
 * changes a field while a viewer is bound must therefore call ApplyViewerSettings afterwards.
 */
#include "kvCameraViewerLink.h"
#include "kvLog.h"

#include "kvCamera.h"
#include "kvKalvoraSettings.h"

#include "qmXMLUtils.h"

#include <cmath>

TekCameraViewerLink::TekCameraViewerLink(TekKvCamera *AKvCamera) : FKvCamera(AKvCamera)
{
    // The steps are 1, 3, 3 and 9 percent of the width, cut to whole numbers: a width of 25000
    // gives 250, 750, 750 and 2250. A width below 100 gives a SpeedSlow of 0.
    const double w = ProjectSettings()->SceneExtent().Width();
    SpeedSlow = int(std::trunc(w / 10000 * 100));
    SpeedFast = int(std::trunc(w / 10000 * 300));
    ScrollWeelSlow = int(std::trunc(w / 10000 * 300));
    ScrollWeelFast = int(std::trunc(w / 10000 * 900));
}

TekCameraViewerLink::~TekCameraViewerLink()
{
    try {
        // The viewer may have moved on to another camera, and that binding must survive. Nothing
        // may be thrown out of a destructor, hence the catch.
        if (FKalvoraViewer && FKalvoraViewer->KvCamera() == FKvCamera)
            FKalvoraViewer->SetKvCamera(nullptr);
    } catch (...) {
        LogCaught(QStringLiteral("kvCameraViewerLink"), QStringLiteral("TekCameraViewerLink"));
    }
    FKalvoraViewer = nullptr;
}

void TekCameraViewerLink::SetKalvoraViewer(TekKalvoraViewer *Value)
{
    // Stored first, because ApplyViewerSettings reads the member and returns at once when it is
    // null.
    FKalvoraViewer = Value;
    ApplyViewerSettings();
}

void TekCameraViewerLink::ApplyViewerSettings()
{
    if (!FKalvoraViewer)
        return;
    TekKalvoraViewerBuffer &buffer = FKalvoraViewer->Buffer();
    buffer.FogEnable = FogEnable;
    buffer.FogEnvironment.FogStart = FogStart;
    buffer.FogEnvironment.FogEnd = FogEnd;
    buffer.BackgroundColor = BackgroundColor;
    FKalvoraViewer->SpeedSlow = SpeedSlow;
    FKalvoraViewer->SpeedFast = SpeedFast;
    FKalvoraViewer->RotateSpeedSlow = RotateSpeedSlow;
    FKalvoraViewer->RotateSpeedFast = RotateSpeedFast;
    FKalvoraViewer->ScrollWeelSlow = ScrollWeelSlow;
    FKalvoraViewer->ScrollWeelFast = ScrollWeelFast;
    buffer.AntiAliasing = AntiAliasing;
}

void TekCameraViewerLink::SaveXML(QDomElement Node) const
{
    XMLWriteBool(Node, QStringLiteral("FogEnabled"), FogEnable);
    XMLWriteFloatDecimals(Node, QStringLiteral("FogStart"), FogStart, 2);
    XMLWriteFloatDecimals(Node, QStringLiteral("FogEnd"), FogEnd, 2);
    XMLWriteInteger(Node, QStringLiteral("BackColor"), BackgroundColor);
    XMLWriteInteger(Node, QStringLiteral("SpeedSlow"), SpeedSlow);
    XMLWriteInteger(Node, QStringLiteral("SpeedFast"), SpeedFast);
    XMLWriteInteger(Node, QStringLiteral("RotateSpeedSlow"), RotateSpeedSlow);
    XMLWriteInteger(Node, QStringLiteral("RotateSpeedFast"), RotateSpeedFast);
    XMLWriteInteger(Node, QStringLiteral("ScrollWeelSlow"), ScrollWeelSlow);
    XMLWriteInteger(Node, QStringLiteral("ScrollWeelFast"), ScrollWeelFast);
    XMLWriteInteger(Node, QStringLiteral("AntiAliasing"), int(AntiAliasing));
}

// Each current value is passed as the default for its own entry. The viewer is not touched here.
void TekCameraViewerLink::LoadXML(const QDomElement &Node, QChar ADecimalSep)
{
    FogEnable = XMLReadBool(Node, QStringLiteral("FogEnabled"), FogEnable);
    FogStart = XMLReadFloat(Node, QStringLiteral("FogStart"), FogStart, ADecimalSep);
    FogEnd = XMLReadFloat(Node, QStringLiteral("FogEnd"), FogEnd, ADecimalSep);
    BackgroundColor = XMLReadInteger(Node, QStringLiteral("BackColor"), BackgroundColor);
    SpeedSlow = XMLReadInteger(Node, QStringLiteral("SpeedSlow"), SpeedSlow);
    SpeedFast = XMLReadInteger(Node, QStringLiteral("SpeedFast"), SpeedFast);
    RotateSpeedSlow = XMLReadInteger(Node, QStringLiteral("RotateSpeedSlow"), RotateSpeedSlow);
    RotateSpeedFast = XMLReadInteger(Node, QStringLiteral("RotateSpeedFast"), RotateSpeedFast);
    ScrollWeelSlow = XMLReadInteger(Node, QStringLiteral("ScrollWeelSlow"), ScrollWeelSlow);
    ScrollWeelFast = XMLReadInteger(Node, QStringLiteral("ScrollWeelFast"), ScrollWeelFast);
    // The enumerator's number is what SaveXML stores, so reordering TGLAntiAliasing would change
    // the meaning of saved projects.
    AntiAliasing = TGLAntiAliasing(XMLReadInteger(Node, QStringLiteral("AntiAliasing"), int(AntiAliasing)));
}
