#pragma once
// "Signs": a sign on a pole at every row of a tabular dataset: a coloured
// plate with a line of 3D text from one field of the row, on a square pole,
// optionally with a small house at its foot. The plate turns to face the
// camera and the sign is drawn only within the visible distance. The signs
// may stand on a surface of the project. They are kept in the cache file
// "SGN_Signs.kvdat", which is written only after the rows were read.
#include "kvDatasetClient.h"
#include "kvFontStyles.h"
#include "kvGLWrappers.h"
#include "kvObject.h"

#include <memory>

class TekKvSigns;
class TekKvDatasetTabular;

class TekKvSign : public TekKvObjectBase
{
public:
    // AOwner must be the signs object (raises otherwise).
    explicit TekKvSign(TComponent *AOwner);
    ~TekKvSign() override;
    QString ClassName() const override { return QStringLiteral("TekKvSign"); }

    QString Text() const;
    void SetText(const QString &AValue);
    float OrigElevation = 0;

    TekGLPlane *Plate() const { return FGLPlane; }
    TGLCylinder *Pole() const { return FGLCylinder; }
    TekGLSpaceText *SpaceText() const { return FGLSpaceText; }
    TGLBaseSceneObject *Symbol() const { return FSymbol; }

    void SaveStream(TekKvCacheFile *ACacheFile) override;
    void LoadStream(TekKvCacheFile *ACacheFile) override;
    void UpdateVerticalScale() override;
    void LoadXML(const QDomDocument &XMLDocument, const QDomElement &SignNode, TekKvSigns *ASigns);
    void UpdateCommonSettings();
    void UpdateSymbol();
    // What a frame draws of the sign: nothing at or beyond the visible
    // distance; otherwise the plate turns about the vertical to the camera.
    bool DetermineFrame(const osg::Vec3d &ACameraPosition);

private:
    TekGLPlane *FGLPlane = nullptr;
    TGLCylinder *FGLCylinder = nullptr;
    TekKvSigns *FSigns = nullptr;
    TGLBaseSceneObject *FSymbol = nullptr;
    TekGLSpaceText *FGLSpaceText = nullptr;
};

class TekKvSigns : public TekKvObject
{
public:
    explicit TekKvSigns(TComponent *AOwner = nullptr);
    ~TekKvSigns() override;
    QString ClassName() const override { return QStringLiteral("TekKvSigns"); }

    static QString CacheFileName() { return QStringLiteral("SGN_Signs.kvdat"); }

    // The sign font (name, style, colour).
    QString FontName = QStringLiteral("Arial Narrow");
    TFontStyles FontStyles{TFontStyle::fsUnderline};
    TColor FontColor = clBlack;
    double SignMaxDist = 5000;
    double SignPoleHeight = 50;
    TColor SignBackColor = clWhite;
    int SignSymbolType = 0; // 0 none, 1 house
    bool SignBackVisible = true;
    double SignTextHeight = 5;
    double SignBackOffset = 10;
    double SignScale = 1;
    bool SignPoleVisible = true;
    double SignPoleRadius = 1;
    QString FieldNameText = QStringLiteral("Text");
    bool FitToSurface = false;
    QString FitToSurfaceName;

    QString DatasetName() const { return FDS->DatasetName; }
    void SetDatasetName(const QString &AValue) { FDS->DatasetName = AValue; }
    TekKvDatasetTabular *Dataset() const;

    int SignCount() const;
    TekKvSign *Sign(int AIndex) const;
    // Rows skipped by the last read (no position or no text).
    int SkippedRows() const { return FSkippedRows; }

    void Clear();
    void UpdateCommonSettings();
    void UpdateFit();
    void UpdateSymbol() {}

    void SaveXML(QDomDocument &XMLDocument, QDomElement ObjectNode) override;
    void LoadXML(const QDomDocument &XMLDocument, const QDomElement &ObjectNode) override;
    void SaveCache() override;
    void LoadCache() override;
    void AfterLoadObject() override;
    void AfterLoadProject() override;
    QObject *CreateEditor() override;
    bool RefreshData() override;
    void UpdateOnline() override;
    void UpdateVerticalScale() override;
    void UpdateExtentObject() override;
    void UpdateExtentSource() override;
    void ReloadDatasets() override;
    void ObjectNameChanged(TekKvObject *AKvObject, const QString &AOldName, const QString &ANewName) override;
    void ObjectChanged(TekKvObject *AKvObject) override;
    TqmCoords *GetPointData(bool ShowValueDialog, QString &GetPointDataInfo) override;
    void ClearWhenDisabled() override { Clear(); }
    void AfterEnabledFromCache() override;

    // The sign's information box: the object's name, then X and Y.
    QString InfoText(TekKvSign *ASign);

private:
    std::unique_ptr<TekDatasetHandle> FDS;
    int FSkippedRows = 0;
    bool FUpdatingExtent = false;
};
