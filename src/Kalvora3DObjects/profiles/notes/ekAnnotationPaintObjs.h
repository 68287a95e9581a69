#pragma once
// Drawing objects of the profile notes and the ".apo" file that stores them.
// The drawing surface widget paints and edits these; this is the model part.
#include "kvErrors.h"

#include <QByteArray>
#include <QImage>
#include <QRect>
#include <QString>

#include <array>
#include <memory>
#include <vector>

class QIODevice;

// A notes file that cannot be read: wrong magic, a count or size that does
// not fit in the file, a file that ends early.
class EApoError : public kv::EKvError
{
public:
    using kv::EKvError::EKvError;
};

enum tPaintTyp { ptLine = 0, ptRect = 1, ptCirc = 2, ptText = 3, ptRoudRect = 4, ptImg = 5, ptBorder = 6 };

#define KV_APO_PROPERTY(Type, Name, Default)                                                                           \
public:                                                                                                                \
    Type Name() const                                                                                                  \
    {                                                                                                                  \
        return F##Name;                                                                                                \
    }                                                                                                                  \
    void Set##Name(const Type &AValue)                                                                                 \
    {                                                                                                                  \
        F##Name = AValue;                                                                                              \
    }                                                                                                                  \
                                                                                                                       \
private:                                                                                                               \
    Type F##Name = Default;

class tPaintObject
{
    KV_APO_PROPERTY(tPaintTyp, Typ, ptRect)
    KV_APO_PROPERTY(int, X, 0)
    KV_APO_PROPERTY(int, Y, 0)
    KV_APO_PROPERTY(int, X2, 0)
    KV_APO_PROPERTY(int, Y2, 0)
    KV_APO_PROPERTY(bool, Transparent, true)
    KV_APO_PROPERTY(int, PenWidth, 1)
    KV_APO_PROPERTY(QString, Text, QStringLiteral("Text"))
    KV_APO_PROPERTY(QString, FontName, QStringLiteral("Arial"))
    KV_APO_PROPERTY(int, FontSize, 10)
    KV_APO_PROPERTY(int, FontCharset, 1)
    KV_APO_PROPERTY(int, FontColor, 0)
    KV_APO_PROPERTY(int, FontHeight, -13)
    KV_APO_PROPERTY(int, FontPitch, 0)
    KV_APO_PROPERTY(bool, FontBold, false)
    KV_APO_PROPERTY(bool, FontItalic, false)
    KV_APO_PROPERTY(bool, FontUnderline, false)
    KV_APO_PROPERTY(bool, FontStrikeOut, false)
    KV_APO_PROPERTY(int, RndRect, 30)
    KV_APO_PROPERTY(bool, FrameImg, false)
    KV_APO_PROPERTY(int, PenColor, 0x000000)
    KV_APO_PROPERTY(int, BackColor, 0xFFFFFF)
    KV_APO_PROPERTY(bool, StretchImg, true)

public:
    // The farthest a corner read from a file lies from the origin (the largest
    // widget size): corners beyond it are clamped to it when read.
    static constexpr int MaxCorner = 16777215;

    // Grab squares (5 x 5 pixels around each point): a line has 0 at (X, Y) and
    // 4 at (X2, Y2), a text none, every other kind eight (corners and edge
    // midpoints, clockwise from (X, Y)). Missing handles are empty rectangles.
    std::array<QRect, 8> Handles() const;
    // Every kind but a line stays non-empty: X >= X2 gives X2 = X + 10 and
    // Y >= Y2 gives Y2 = Y + 10.
    void KeepNonEmpty();

    // The picture as a complete BMP file (empty: no picture).
    const QByteArray &PictureBmp() const { return FPictureBmp; }
    QImage Picture() const;
    // Takes a picture (stored as BMP); a null image clears it.
    void LoadImg(const QImage &ABitmap);
    // Loads a picture file (BMP, JPEG or any format Qt reads, decoded in
    // memory); the old picture is dropped first, a missing file leaves none.
    void LoadImgFile(const QString &AFile);
    void ClearImg() { FPictureBmp.clear(); }

    void WriteToStream(QIODevice *AStream) const;
    void ReadFromStream(QIODevice *AStream);

private:
    QByteArray FPictureBmp;
};

// The object list and stored settings of a notes drawing surface.
class TActivePaintObjects
{
public:
    static constexpr quint32 Magic = 0x1FEF226C;
    static constexpr int Version = 4;

    std::vector<std::unique_ptr<tPaintObject>> &Objects() { return FObjects; }
    const std::vector<std::unique_ptr<tPaintObject>> &Objects() const { return FObjects; }

    KV_APO_PROPERTY(int, Width, 0)
    KV_APO_PROPERTY(int, Height, 0)
    KV_APO_PROPERTY(int, BackColor, 0xFFFFFF)
    KV_APO_PROPERTY(bool, ShowGrid, true)
    KV_APO_PROPERTY(int, GridValue, 10)
    KV_APO_PROPERTY(bool, ShowLines, true)

public:
    void SaveToStream(QIODevice *AStm) const;
    // Raises EApoError("Wrong file type!") for another file and EApoError for a
    // damaged one; the list is then empty. An empty stream gives an empty list.
    void LoadFromStream(QIODevice *AStm);
    // The extension becomes ".apo"; returns the name written (through a
    // temporary file renamed into place).
    QString SaveToFile(const QString &AFile) const;
    void LoadFromFile(const QString &AFile);

private:
    std::vector<std::unique_ptr<tPaintObject>> FObjects;
};

#undef KV_APO_PROPERTY
