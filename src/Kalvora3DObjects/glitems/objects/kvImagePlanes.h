#pragma once
// Image planes: the picture of a graphic dataset (BMP or JPEG) on a flat
// rectangle of the scene: a free plane placed and turned by hand, a
// horizontal plane over an extent at one elevation, or a vertical plane
// standing on the line from a begin to an end point. The picture always fills
// the plane's own rectangle (resampled once to power-of-two sides); the
// texture is kept in the cache file "PLN_Bitmap.bmp" and written only after a
// picture was read, so an offline dataset or a move of the scene extent never
// loses it.
#include "kvDatasetClient.h"
#include "kvGLWrappers.h"
#include "kvObject.h"

#include <QImage>

#include <memory>

class TqmCoords;

class TekKvPlane : public TekKvObject
{
public:
    explicit TekKvPlane(TComponent *AOwner = nullptr);
    ~TekKvPlane() override;
    QString ClassName() const override { return QStringLiteral("TekKvPlane"); }

    static QString CacheFileName() { return QStringLiteral("PLN_Bitmap.bmp"); }

    TekGLPlane *GLPlane() const { return FGLPlane; }
    double Width() const;
    void SetWidth(double AValue);
    double Height() const;
    void SetHeight(double AValue);
    QString GraphicDatasetName() const { return FDSGraphic->DatasetName; }
    void SetGraphicDatasetName(const QString &AValue) { FDSGraphic->DatasetName = AValue; }

    // With a picture: the texture on; with a null image: off and released.
    void SetTexture(const QImage &AGraphic);

    void SaveXML(QDomDocument &XMLDocument, QDomElement ObjectNode) override;
    void LoadXML(const QDomDocument &XMLDocument, const QDomElement &ObjectNode) override;
    void SaveCache() override;
    void LoadCache() override;
    QObject *CreateEditor() override;
    // The picture of the dataset anew; false when there is no such dataset or
    // it gave no picture (the texture then stays as it was).
    bool RefreshData() override;
    void UpdateOnline() override;
    void SceneExtentChanged(const TqmExtent *OldExtent, const TqmExtent *NewExtent) override;
    void ReloadDatasets() override;

    virtual void MouseDblClick(TGLBaseSceneObject *Sender);
    virtual void MouseUp(TGLBaseSceneObject *Sender, Qt::MouseButton Button, TShiftState Shift, int X, int Y);
    virtual void MouseDown(TGLBaseSceneObject *Sender, Qt::MouseButton Button, TShiftState Shift, int X, int Y);
    virtual void MouseShowInfo(TGLBaseSceneObject *Sender);
    // The lines of the information box.
    virtual QString InfoText();

protected:
    TekGLPlane *FGLPlane = nullptr;
    std::unique_ptr<TekDatasetHandle> FDSGraphic;
};

class TekKvPlaneXY : public TekKvPlane
{
public:
    explicit TekKvPlaneXY(TComponent *AOwner = nullptr);
    QString ClassName() const override { return QStringLiteral("TekKvPlaneXY"); }

    double MinX() { return Easting() - Width() / 2; }
    double MaxX() { return Easting() + Width() / 2; }
    double MinY() { return Northing() - Height() / 2; }
    double MaxY() { return Northing() + Height() / 2; }
    void SetMinMaxX(double AMinX, double AMaxX);
    void SetMinMaxY(double AMinY, double AMaxY);

    void SaveXML(QDomDocument &XMLDocument, QDomElement ObjectNode) override;
    void LoadXML(const QDomDocument &XMLDocument, const QDomElement &ObjectNode) override;
    QObject *CreateEditor() override;
    void UpdateExtentObject() override;
    void UpdateExtentSource() override;
    QString InfoText() override;

private:
    bool FUpdatingExtent = false;
};

class TekKvPlaneVertical : public TekKvPlane
{
public:
    explicit TekKvPlaneVertical(TComponent *AOwner = nullptr);
    QString ClassName() const override { return QStringLiteral("TekKvPlaneVertical"); }

    double BeginX() const { return FBeginX; }
    double BeginY() const { return FBeginY; }
    double EndX() const { return FEndX; }
    double EndY() const { return FEndY; }
    double BottomElevation() const { return FBottomElevation; }
    double TopElevation() const { return FTopElevation; }
    void SetBegin(double AX, double AY);
    void SetEnd(double AX, double AY);
    // Bottom and top edge (elevation units); the origin sits in the middle.
    void SetElevation(double ABottom, double ATop);
    void UpdatePlacement();

    void SaveXML(QDomDocument &XMLDocument, QDomElement ObjectNode) override;
    void UpdateVerticalScale() override;
    void LoadXML(const QDomDocument &XMLDocument, const QDomElement &ObjectNode) override;
    QObject *CreateEditor() override;
    void UpdateExtentObject() override;
    void UpdateExtentSource() override;
    // Begin and end at elevation 0 (the caller frees the list).
    TqmCoords *GetPointData(bool ShowValueDialog, QString &GetPointDataInfo) override;
    QString InfoText() override;

private:
    double FBeginX = 0, FBeginY = 0, FEndX = 0, FEndY = 0;
    double FBottomElevation = 0, FTopElevation = 100;
    bool FUpdatingExtent = false;
};
