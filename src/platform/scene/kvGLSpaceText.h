#pragma once
// Three-dimensional text: the glyph outlines of a font as flat faces, pushed
// back by Extrusion, one unit of character height, drawn with the node's
// material. The text lies in the XY plane and reads along +X, facing +Z.
#include "scene/kvGLPrimitives.h"

#include <QString>

namespace osgText {
class Text3D;
}

// Ordinals are stored in project files.
enum class TGLTextHorzAdjust { haLeft, haCenter, haRight, haAligned, haCentrically, haFitIn };
enum class TGLTextVertAdjust { vaTop, vaCenter, vaBottom, vaBaseLine };

class TGLSpaceText : public TGLCustomSceneObject
{
public:
    explicit TGLSpaceText(TComponent *AOwner = nullptr);
    ~TGLSpaceText() override;
    QString ClassName() const override { return QStringLiteral("TGLSpaceText"); }

    QString Text() const { return FText; }
    void SetText(const QString &AValue);
    // Depth of the letters (0: flat).
    double Extrusion() const { return FExtrusion; }
    void SetExtrusion(double AValue);
    // Font family; an unknown family falls back to the default sans-serif font.
    QString FontName() const { return FFontName; }
    void SetFontName(const QString &AValue);
    // Height of a line of text in local units.
    double TextHeight() const { return FTextHeight; }
    void SetTextHeight(double AValue);
    TGLTextHorzAdjust HorzAdjust() const { return FHorzAdjust; }
    void SetHorzAdjust(TGLTextHorzAdjust AValue);
    TGLTextVertAdjust VertAdjust() const { return FVertAdjust; }
    void SetVertAdjust(TGLTextVertAdjust AValue);

    osgText::Text3D *TextDrawable() const;

private:
    void UpdateText();
    void UpdateColor();

    QString FText;
    double FExtrusion = 0;
    QString FFontName;
    double FTextHeight = 1;
    TGLTextHorzAdjust FHorzAdjust = TGLTextHorzAdjust::haLeft;
    TGLTextVertAdjust FVertAdjust = TGLTextVertAdjust::vaBaseLine;
    osg::ref_ptr<osgText::Text3D> FTextDrawable;
};
