#pragma once
// Windows metafiles. TqmMetafileWriter is a paint device whose drawing is
// written as a Windows metafile (WMF): lines, polygons, rectangles,
// ellipses, texts and pictures as the painter gives them, in the pen, brush
// and font of the moment, so that a chart drawn into it keeps its vectors.
// TqmMetafilePicture reads a Windows metafile (WMF, with or without its
// placeable header) or an enhanced metafile (EMF) and plays it back on a
// painter, as drawing commands.
#include <QByteArray>
#include <QImage>
#include <QPaintDevice>
#include <QPicture>
#include <QRectF>
#include <QSize>
#include <QString>

#include <memory>

class QPaintEngine;
class QPainter;
class TqmWmfPaintEngine;

class TqmMetafileWriter : public QPaintDevice
{
public:
    // A metafile of ASize pixels (96 to the inch), written to AFileName when
    // the painter on it ends.
    TqmMetafileWriter(const QString &AFileName, const QSize &ASize);
    ~TqmMetafileWriter() override;
    TqmMetafileWriter(const TqmMetafileWriter &) = delete;
    TqmMetafileWriter &operator=(const TqmMetafileWriter &) = delete;

    QPaintEngine *paintEngine() const override;
    QString FileName() const { return FFileName; }
    QSize Size() const { return FSize; }
    // Empty while the file was written; else why it was not.
    QString Error() const;

protected:
    int metric(PaintDeviceMetric AMetric) const override;

private:
    QString FFileName;
    QSize FSize;
    std::unique_ptr<TqmWmfPaintEngine> FEngine;
};

enum class TqmMetafileKind { mkNone, mkWmf, mkEmf };

// The kind of metafile the bytes hold (by their first records).
TqmMetafileKind MetafileKindOf(const QByteArray &AData);

class TqmMetafilePicture
{
public:
    // Reads the bytes of a WMF or EMF file; false with the reason in AError
    // when they are not one or cannot be read.
    bool Load(const QByteArray &AData, QString *AError = nullptr);
    bool LoadFile(const QString &AFileName, QString *AError = nullptr);
    bool IsNull() const { return FData.isEmpty(); }
    TqmMetafileKind Kind() const { return FKind; }
    // The file's bytes as read.
    const QByteArray &Data() const { return FData; }
    // The picture's size in pixels at 96 to the inch.
    QSize Size() const { return FSize; }
    // Plays the records on the painter, the picture fitted into ATarget.
    void Draw(QPainter &APainter, const QRectF &ATarget) const;
    // The drawing commands, recorded at the picture's size.
    QPicture Picture() const;
    // The picture drawn on white at ASize (its own size when empty).
    QImage ToImage(QSize ASize = QSize()) const;

private:
    QByteArray FData;
    TqmMetafileKind FKind = TqmMetafileKind::mkNone;
    QSize FSize;
    // The frame of the drawing in its logical units (the window).
    QRectF FFrame;
};
