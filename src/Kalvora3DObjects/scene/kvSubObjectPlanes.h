#pragma once
// Sub-object planes and plane documents: a picture file (a scanned log, a
// photo, a drawing) shown as an upright plane at a part of a scene object,
// for example at each well. A tabular dataset says which picture goes where:
// each row names the part (its ID), a position, the picture file and the
// elevations of the picture's top and bottom. The planes stand between those
// elevations, keep the picture's aspect ratio and turn about the vertical
// axis to face the camera once it is more than 100 scene units away.
#include "kvSubObjects.h"

#include <QString>

#include <functional>
#include <memory>

class TDataSet;
class TGLPlane;

enum class TekSubPlaneOrientation { spoNone, spoVertical, spoHorizontal };
enum class TekSubPlanePositionH { spphNone, spphLeft, spphCenter, spphRight };
enum class TekSubPlanePositionV { sppvNone, sppvAbove, sppvCenter, sppvBelow };

// The rows of a tabular dataset as the planes read them: the data and the
// dataset's ID and position fields.
struct TekSubObjectTable
{
    std::unique_ptr<TDataSet> Data;
    QString FieldNameID, FieldNameX, FieldNameY, FieldNameZ;
};
// The dataset layer answers for the planes: the rows of the named dataset
// when it is a tabular dataset that is online (false otherwise). The program
// installs it.
struct TekSubObjectTableProvider
{
    std::function<bool(const QString &ADatasetName, TekSubObjectTable &ATable)> GetTable;
};
void SetSubObjectTableProvider(TekSubObjectTableProvider AProvider);
const TekSubObjectTableProvider &SubObjectTableProvider();

class TekSubObjectPlane : public TekSubObject
{
public:
    explicit TekSubObjectPlane(IekSubObjectsHost *ASubObjectsHost);
    QString ClassName() const override { return QStringLiteral("TekSubObjectPlane"); }

    QString FieldZMin = QStringLiteral("(none)");
    QString FieldZMax = QStringLiteral("(none)");
    QString FieldDX = QStringLiteral("(none)");
    QString FieldDY = QStringLiteral("(none)");
    TekSubPlaneOrientation Orientation = TekSubPlaneOrientation::spoVertical;
    double GeometryOffsetH = 0; // not stored
    TekSubPlanePositionH ProfilePositionH = TekSubPlanePositionH::spphRight;
    TekSubPlanePositionV ProfilePositionV = TekSubPlanePositionV::sppvNone;

    void SaveXML(QDomDocument &AXMLDocument, QDomElement ASubObjectNode) override;
    // Missing elements keep the current values.
    void LoadXML(const QDomDocument &AXMLDocument, const QDomElement &ASubObjectNode, QChar AXMLDecimalSep) override;
};

class TekSubObjectPlaneDoc : public TekSubObjectPlane
{
public:
    explicit TekSubObjectPlaneDoc(IekSubObjectsHost *ASubObjectsHost);
    QString ClassName() const override { return QStringLiteral("TekSubObjectPlaneDoc"); }

    QString FieldURL = QStringLiteral("(none)");

    void SaveXML(QDomDocument &AXMLDocument, QDomElement ASubObjectNode) override;
    void LoadXML(const QDomDocument &AXMLDocument, const QDomElement &ASubObjectNode, QChar AXMLDecimalSep) override;
    // One document item per row whose ID names a part of the host.
    void RefreshData() override;
    // The "Image Plane Doc Editor" (the user interface registers it in the
    // editor registry under the class name).
    QObject *CreateEditor(TNotifyEvent AOnApply) override;
};

class TekSubItemPlane : public TekSubItem
{
public:
    TekSubItemPlane(TComponent *AOwner, IekSubItemsHost *ASubItemsHost);
    QString ClassName() const override { return QStringLiteral("TekSubItemPlane"); }

    float ZMin = 0, ZMax = 0, DX = 0, DY = 0;
    TGLPlane *GLPlane() const { return FGLPlane; }

    void SaveStream(TekKvCacheFile *ACacheFile) override;
    void LoadStream(TekKvCacheFile *ACacheFile) override;
    void SetVisible_Detail_On() override;
    void SetVisible_Detail_Off() override;
    // Height (ZMax - ZMin) x vertical scale, placed so that it spans ZMin to
    // ZMax in scene height.
    void UpdateVerticalScale() override;
    // Turns the item to the camera about the vertical axis when the camera is
    // more than 100 units away horizontally; answers whether to draw.
    bool FaceCamera(const TRenderContextInfo &rci);

protected:
    TGLPlane *FGLPlane = nullptr;
};

class TekSubItemPlaneDoc : public TekSubItemPlane
{
public:
    TekSubItemPlaneDoc(TComponent *AOwner, IekSubItemsHost *ASubItemsHost);
    QString ClassName() const override { return QStringLiteral("TekSubItemPlaneDoc"); }

    QString URL;
    int DocWidth = 0, DocHeight = 0;

    void SaveStream(TekKvCacheFile *ACacheFile) override;
    void LoadStream(TekKvCacheFile *ACacheFile) override;
    // Loads the picture onto the plane (a missing file leaves a plain plane
    // of width 1).
    void SetVisible_Detail_On() override;
    // Width from the picture's aspect ratio; left edge GeometryOffsetH from
    // the part.
    void UpdateVerticalScale() override;
    // The "Image Plane Item Editor" window (registered like the doc editor).
    QObject *CreateEditor() override;
};

// Makes the GL plane of an item (a child of the item, not yet added). The GL
// object layer installs a plane whose mouse events go to the item's mouse
// handlers, which pass them on to the part; without it the plane is a plain
// one that the mouse does not reach.
using TekSubItemPlaneGLMaker = std::function<TGLPlane *(TekSubItemPlane *AItem)>;
void SetSubItemPlaneGLMaker(TekSubItemPlaneGLMaker AMaker);

// Registers the document classes with the sub-object and sub-item factories.
void RegisterSubObjectPlaneClasses();
