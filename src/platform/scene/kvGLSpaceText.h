#pragma once
// Three-dimensional text: the glyph outlines of a font as flat faces, pushed
// back by Extrusion, one unit of character height, drawn with the node's
// material. The text lies in the XY plane and reads along +X, facing +Z.
#include "kvFontStyles.h"
#include "scene/kvGLPrimitives.h"

#include <QString>
#include <osg/ref_ptr>

class TGLPlacedGlyphs;
namespace osg {
class Geode;
class Geometry;
class MatrixTransform;
} // namespace osg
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
    // Slant of the letters in degrees (positive: tops lean toward +X).
    double Oblique() const { return FOblique; }
    void SetOblique(double AValue);
    // Bold and italic pick the font's bold and italic faces (an italic
    // without its own face is slanted); underline and strike-out draw a line
    // under and through the text.
    TFontStyles FontStyles() const { return FFontStyles; }
    void SetFontStyles(TFontStyles AValue);
    // The slant in degrees applied to the letters (Oblique plus a synthetic
    // italic slant when the font has no italic face).
    double AppliedSlant() const { return FAppliedSlant; }
    // The file of the face in use (empty when no outline font was found).
    QString FontFile() const { return FFontFile; }

    // The drawable of the whole text; nil while the text is empty or shows
    // its glyphs one by one (GlyphsShared).
    osgText::Text3D *TextDrawable() const;

    // Texts that each say something else (a label per well) show their
    // letters as the drawables of single glyphs, shared by every text of the
    // same look, each placed where the whole text would lay it. A text with
    // underline, strike-out or more than one line keeps a drawable of its own.
    bool ShareGlyphs() const { return FShareGlyphs; }
    void SetShareGlyphs(bool AValue);
    // The text is drawn from shared glyphs now.
    bool GlyphsShared() const { return FGlyphs != nullptr; }

private:
    void UpdateText();
    void UpdateColor();
    void UpdateLines();

    QString FText;
    double FExtrusion = 0;
    QString FFontName;
    double FTextHeight = 1;
    TGLTextHorzAdjust FHorzAdjust = TGLTextHorzAdjust::haLeft;
    TGLTextVertAdjust FVertAdjust = TGLTextVertAdjust::vaBaseLine;
    double FOblique = 0;
    TFontStyles FFontStyles;
    double FAppliedSlant = 0;
    QString FFontFile;
    bool FShareGlyphs = false;
    // The drawable of the text, shared with every text of the same look
    // (never changed in place); FGeode holds it and the lines.
    osg::ref_ptr<osgText::Text3D> FTextDrawable;
    osg::Geode *FGeode = nullptr;
    osg::ref_ptr<osg::MatrixTransform> FSlant;
    osg::ref_ptr<osg::Geometry> FLines;
    // The placed glyphs (a drawable of FGeode) while the text shows shared glyphs.
    osg::ref_ptr<TGLPlacedGlyphs> FGlyphs;
};
