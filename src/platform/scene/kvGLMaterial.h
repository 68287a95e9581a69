#pragma once
// Material of a scene object's own drawables: blending, lighting and fog
// options, front and back colours (ambient, diffuse, emission as RGBA floats)
// and the polygon mode. The material keeps one OSG state set that the object
// puts on its drawables' group; every change is applied to it at once.
//
// Colours given as TColor (0x00BBGGRR) set red, green and blue and an alpha of 1.
#include "kvColor.h"
#include "kvEnumSet.h"

#include <QImage>

#include <osg/Array>
#include <osg/Vec4>
#include <osg/ref_ptr>

#include <functional>

namespace osg {
class StateSet;
class Texture2D;
} // namespace osg

// Ordinals are stored in project files.
enum class TBlendingMode { bmOpaque, bmTransparency, bmAdditive, bmAlphaTest50, bmAlphaTest100, bmModulate, bmCustom };
enum class TPolygonMode { pmFill, pmLines, pmPoints };
enum class TMaterialOption { moIgnoreFog, moNoLighting };
using TMaterialOptions = kv::EnumSet<TMaterialOption>;
enum class TGLTextureMode { tmDecal, tmModulate, tmBlend, tmReplace, tmAdd };
enum class TGLTextureImageAlpha {
    tiaDefault,
    tiaAlphaFromIntensity,
    tiaSuperBlackTransparent,
    tiaLuminance,
    tiaLuminanceSqrt,
    tiaOpaque,
    tiaTopLeftPointColorTransparent,
    tiaInverseLuminance,
    tiaInverseLuminanceSqrt,
    tiaBottomRightPointColorTransparent
};
enum class TGLMagFilter { maNearest, maLinear };

class TGLMaterial;

// Texture of a material: one picture with how its alpha is made and how it
// combines with the material colour. Disabled (no texture drawn) by default.
class TGLTexture
{
public:
    bool Disabled() const { return FDisabled; }
    void SetDisabled(bool AValue);
    TGLTextureMode TextureMode() const { return FTextureMode; }
    void SetTextureMode(TGLTextureMode AValue);
    TGLTextureImageAlpha ImageAlpha() const { return FImageAlpha; }
    void SetImageAlpha(TGLTextureImageAlpha AValue);
    TGLMagFilter MagFilter() const { return FMagFilter; }
    void SetMagFilter(TGLMagFilter AValue);
    // The picture as given (any format); a null image draws no texture.
    const QImage &Image() const { return FImage; }
    void SetImage(const QImage &AImage);
    // The picture with the image-alpha rule applied, as RGBA (what is drawn).
    QImage ProcessedImage() const;

private:
    friend class TGLMaterial;
    explicit TGLTexture(TGLMaterial *AMaterial) : FMaterial(AMaterial) {}
    TGLMaterial *FMaterial;
    bool FDisabled = true;
    TGLTextureMode FTextureMode = TGLTextureMode::tmDecal;
    TGLTextureImageAlpha FImageAlpha = TGLTextureImageAlpha::tiaDefault;
    TGLMagFilter FMagFilter = TGLMagFilter::maLinear;
    QImage FImage;
    bool FImageChanged = true;
};

// Colours of one face side.
class TGLFaceProperties
{
public:
    osg::Vec4 Ambient() const { return FAmbient; }
    osg::Vec4 Diffuse() const { return FDiffuse; }
    osg::Vec4 Emission() const { return FEmission; }
    void SetAmbient(const osg::Vec4 &AValue);
    void SetDiffuse(const osg::Vec4 &AValue);
    void SetEmission(const osg::Vec4 &AValue);
    void SetAmbient(TColor AValue);
    void SetDiffuse(TColor AValue);
    void SetEmission(TColor AValue);
    // Alpha of the diffuse colour (the face's opacity).
    float DiffuseAlpha() const { return FDiffuse.a(); }
    void SetDiffuseAlpha(float AValue);

private:
    friend class TGLMaterial;
    explicit TGLFaceProperties(TGLMaterial *AMaterial) : FMaterial(AMaterial) {}
    TGLMaterial *FMaterial;
    osg::Vec4 FAmbient{0.2f, 0.2f, 0.2f, 1.0f};
    osg::Vec4 FDiffuse{0.8f, 0.8f, 0.8f, 1.0f};
    osg::Vec4 FEmission{0.0f, 0.0f, 0.0f, 1.0f};
};

class TGLMaterial
{
public:
    TGLMaterial();
    ~TGLMaterial();
    TGLMaterial(const TGLMaterial &) = delete;
    TGLMaterial &operator=(const TGLMaterial &) = delete;

    TGLFaceProperties &FrontProperties() { return FFront; }
    const TGLFaceProperties &FrontProperties() const { return FFront; }
    TGLFaceProperties &BackProperties() { return FBack; }
    const TGLFaceProperties &BackProperties() const { return FBack; }

    TBlendingMode BlendingMode() const { return FBlendingMode; }
    void SetBlendingMode(TBlendingMode AValue);
    TMaterialOptions MaterialOptions() const { return FOptions; }
    void SetMaterialOptions(TMaterialOptions AValue);
    bool IgnoreFog() const { return FOptions.contains(TMaterialOption::moIgnoreFog); }
    void SetIgnoreFog(bool AValue);
    bool NoLighting() const { return FOptions.contains(TMaterialOption::moNoLighting); }
    void SetNoLighting(bool AValue);
    TPolygonMode PolygonMode() const { return FPolygonMode; }
    void SetPolygonMode(TPolygonMode AValue);
    TGLTexture &Texture() { return FTexture; }
    const TGLTexture &Texture() const { return FTexture; }

    // Copies blending, options, polygon mode, both faces' colours and the
    // texture settings with its picture.
    void Assign(const TGLMaterial &ASource);

    // The state set the owner puts on its drawables.
    osg::StateSet *StateSet() const;
    // One colour (the front diffuse colour) that unlit drawables bind overall.
    osg::Vec4Array *ColorArray() const;

    // Called after every change (the owner refreshes what the state set does not carry).
    void SetOnChange(std::function<void()> AEvent) { FOnChange = std::move(AEvent); }

private:
    friend class TGLFaceProperties;
    friend class TGLTexture;
    void Apply();
    void ApplyTexture();

    TGLFaceProperties FFront{this};
    TGLFaceProperties FBack{this};
    TBlendingMode FBlendingMode = TBlendingMode::bmOpaque;
    TMaterialOptions FOptions;
    TPolygonMode FPolygonMode = TPolygonMode::pmFill;
    TGLTexture FTexture{this};
    osg::ref_ptr<osg::StateSet> FStateSet;
    osg::ref_ptr<osg::Texture2D> FTexture2D;
    osg::ref_ptr<osg::Vec4Array> FColorArray;
    std::function<void()> FOnChange;
};
