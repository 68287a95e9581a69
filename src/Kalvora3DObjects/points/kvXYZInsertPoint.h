// The insert marker of a point edit session: a cross that follows the mouse
// in the 3D view, snaps to wells, 1D-model layers and points of other sets,
// and stays where it is (locked, with a red sphere) while Ctrl is held.
#pragma once

#include "kvColor.h"
#include "kvObject.h"

#include <QString>

#include <cstdint>

class TGLLines;
class TGLSphere;
class TqmSymbol;

class TekXYZInsertPoint : public TekKvObjectBase
{
public:
    explicit TekXYZInsertPoint(TComponent *AOwner = nullptr);
    ~TekXYZInsertPoint() override;
    QString ClassName() const override { return QStringLiteral("TekXYZInsertPoint"); }

    bool Locked() const { return FLocked; }
    // Rebuilds the pieces when the value changes; sets colour and width always.
    void SetLocked(bool AValue);
    bool Snapped() const { return FSnapped; }
    void SetSnapped(bool AValue) { FSnapped = AValue; }

    QString SnapID;
    std::uint8_t SnapType = 0; // pstX | pstY | pstZ bits
    TekKvObject *SnapKvObject = nullptr;
    QString SnapInfo;
    const TqmSymbol *SnapSymbol = nullptr;
    double SnapSTD = 0.01;

    TColor LineColor() const { return FLineColor; }
    // The two pieces of each axis (0 easting, 1 elevation, 2 northing).
    TGLLines *Piece(int AAxis, int AIndex) const { return FPieces[AAxis][AIndex]; }
    TGLSphere *Sphere() const { return FSphere; }

protected:
    void Notification(TComponent *AComponent, TOperation Operation) override;

private:
    void BuildPieces();

    TGLLines *FPieces[3][2] = {{nullptr, nullptr}, {nullptr, nullptr}, {nullptr, nullptr}};
    TGLSphere *FSphere = nullptr;
    bool FLocked = false;
    bool FSnapped = false;
    TColor FLineColor = clWhite;
};
