#pragma once
// World files beside images (.jgw, .bpw, .tfw, .eww): pixel size, rotation
// terms and the centre of the top left pixel, and the image edges they give.
#include <QString>

// The world file name of an image (".jpg" -> ".jgw", ".bmp" -> ".bpw",
// ".tif" -> ".tfw", ".ecw" -> ".eww", compared ignoring case); the empty text
// for any other extension.
QString GetWorldFileName(const QString &AFileName);

class TqmWorldFile
{
public:
    TqmWorldFile();
    explicit TqmWorldFile(const QString &AFileName);

    void Clear();
    // Clears, then reads the six numbers (either decimal separator); lines that
    // cannot be read leave their number 0.
    void Open(const QString &AFileName);
    // Writes the six numbers with six decimals and "." as decimal separator
    // (CR LF line ends), replacing an existing file. False when the file could
    // not be written (an existing file is then left as it was).
    bool Save(const QString &AFileName) const;

    double GetMinXEdge() const;
    double GetMaxXEdge(int BitmapPixelWidth) const;
    double GetMaxYEdge() const;
    double GetMinYEdge(int BitmapPixelHeight) const;

    QString FileName() const { return FFileName; }
    void SetFileName(const QString &AValue) { FFileName = AValue; }
    double PixelSizeX() const { return FPixelSizeX; }
    void SetPixelSizeX(double AValue) { FPixelSizeX = AValue; }
    double RotationCol() const { return FRotationCol; }
    void SetRotationCol(double AValue) { FRotationCol = AValue; }
    double RotationRow() const { return FRotationRow; }
    void SetRotationRow(double AValue) { FRotationRow = AValue; }
    double PixelSizeY() const { return FPixelSizeY; }
    void SetPixelSizeY(double AValue) { FPixelSizeY = AValue; }
    double TopLeftCenterX() const { return FTopLeftCenterX; }
    void SetTopLeftCenterX(double AValue) { FTopLeftCenterX = AValue; }
    double TopLeftCenterY() const { return FTopLeftCenterY; }
    void SetTopLeftCenterY(double AValue) { FTopLeftCenterY = AValue; }

private:
    QString FFileName;
    double FPixelSizeX = 0.0;
    double FRotationCol = 0.0;
    double FRotationRow = 0.0;
    double FPixelSizeY = 0.0;
    double FTopLeftCenterX = 0.0;
    double FTopLeftCenterY = 0.0;
};
