#pragma once
// Small datasets on file sources: a georeferenced picture (BMP or JPEG, its
// extent from a world file or a MapInfo ".tab" file) and a 3D mesh file read
// into a freeform mesh.
#include "kvDataset.h"

#include <QImage>
#include <QString>

#include <cstdint>
#include <memory>

class TGLFreeForm;

enum class TekKvGraphicType : std::uint8_t { gtUnknown, gtBMP, gtJPG };

class TekKvDatasetGraphic : public TekKvDataset
{
public:
    TekKvDatasetGraphic();
    QString ClassName() const override { return QStringLiteral("TekKvDatasetGraphic"); }

    int PixelsX = 0;
    int PixelsY = 0;
    TekKvGraphicType GraphicType = TekKvGraphicType::gtUnknown;
    QString GraphicTypeAsString() const;

    void Assign(const TekKvDataset *Other) override;
    bool GetConfigEditorEnabled() const override { return GetOnLine(); }
    QString GetInfoString() const override;
    TekKvMapDataType GetMapDataType() const override { return TekKvMapDataType::mdtGraphic; }
    // Always the stored extent: a picture has no extent until it is georeferenced.
    const TqmExtent &GetExtent() const override { return ExtentFixed(); }
    void SaveXML(QDomDocument &Doc, QDomElement &DatasetNode) override;
    void LoadXML(const QDomDocument &Doc, const QDomElement &DatasetNode, QChar DecimalSep) override;
    void UpdateMetaData() override;
    // The "Graphic Dataset" dialog; True on OK.
    bool ShowConfigEditor() override;

    // The picture (".bmp" or ".jpg", extension compared ignoring case), or
    // nullptr for a missing source or file or another extension.
    std::unique_ptr<QImage> GetData();
    // The stored extent from the picture's world file, else from its ".tab"
    // file; with AShowDialog a picture without either is offered the dialog.
    void UpdateExtent(bool AShowDialog);
    void UpdateMetaDataFromGraphic(const QImage *AGraphic, TekKvGraphicType AType);
    static TekKvGraphicType GraphicTypeOfFile(const QString &AFileName);
};

class TekKvDatasetFreeformFile : public TekKvDataset
{
public:
    TekKvDatasetFreeformFile();
    QString ClassName() const override { return QStringLiteral("TekKvDatasetFreeformFile"); }

    QString GetInfoString() const override;
    TekKvMapDataType GetMapDataType() const override { return TekKvMapDataType::mdtNone; }

    // Loads the mesh file into the freeform (its reader chosen by the file's
    // extension); read errors are reported and leave the freeform as it was.
    void GetData(TGLFreeForm &AFreeForm);
};

// Reads the mesh that the DXF converter wrote (OBJ text: "v x y z" and
// "f a b c" lines with 1-based vertex numbers; every other line is skipped)
// into one new triangle mesh of the freeform, each face as the triangle
// (a, c, b). A face whose numbers are not plain integers (such as 1/1/1) or
// name no vertex read so far ends the reading with an error; the freeform
// keeps what was added before it.
void ReadDXFConversionMesh(const QString &AFileName, TGLFreeForm &AFreeForm);
