/*
 * Turns the settings of a material into OpenGL state held in one OSG state set. Setters for
 * colour, blending, options and polygon mode store the value and run Apply, which writes
 * everything but the texture; texture setters store theirs and run ApplyTexture, which fills
 * texture unit 0. Faces and texture reach these two through a pointer to their material. Both end
 * with the FOnChange callback, so a listener finds the state they wrote already in place. Picture
 * pixels are converted again when FImageChanged asks for it, not on every change.
 */
#include "scene/kvGLMaterial.h"

#include <osg/AlphaFunc>
#include <osg/Array>
#include <osg/BlendFunc>
#include <osg/Material>
#include <osg/PolygonMode>
#include <osg/StateSet>
#include <osg/TexEnv>
#include <osg/Texture2D>

#include <algorithm>
#include <cmath>

namespace {

// Each channel byte is divided by 255 and alpha is fixed at 1: red 0, green 128, blue 255 becomes
// (0, 0.502, 1, 1).
osg::Vec4 ColorToVec4(TColor AColor)
{
    const TColor c = kv::colorToRGB(AColor);
    return osg::Vec4(float(kv::redOf(c)) / 255.0f, float(kv::greenOf(c)) / 255.0f, float(kv::blueOf(c)) / 255.0f, 1.0f);
}

} // namespace

// ---- face -------------------------------------------------------------------

void TGLFaceProperties::SetAmbient(const osg::Vec4 &AValue)
{
    FAmbient = AValue;
    FMaterial->Apply();
}

void TGLFaceProperties::SetDiffuse(const osg::Vec4 &AValue)
{
    FDiffuse = AValue;
    FMaterial->Apply();
}

void TGLFaceProperties::SetEmission(const osg::Vec4 &AValue)
{
    FEmission = AValue;
    FMaterial->Apply();
}

void TGLFaceProperties::SetAmbient(TColor AValue)
{
    SetAmbient(ColorToVec4(AValue));
}

// Resets the alpha to 1 as well, so SetDiffuseAlpha has to come after this call to keep its value.
void TGLFaceProperties::SetDiffuse(TColor AValue)
{
    SetDiffuse(ColorToVec4(AValue));
}

void TGLFaceProperties::SetEmission(TColor AValue)
{
    SetEmission(ColorToVec4(AValue));
}

// The value is stored unclamped. It counts in the modes that blend by source alpha or test alpha;
// for bmOpaque Apply sets up neither.
void TGLFaceProperties::SetDiffuseAlpha(float AValue)
{
    FDiffuse.a() = AValue;
    FMaterial->Apply();
}

// ---- texture ----------------------------------------------------------------

void TGLTexture::SetDisabled(bool AValue)
{
    if (AValue == FDisabled)
        return;
    FDisabled = AValue;
    FMaterial->ApplyTexture();
}

void TGLTexture::SetTextureMode(TGLTextureMode AValue)
{
    if (AValue == FTextureMode)
        return;
    FTextureMode = AValue;
    FMaterial->ApplyTexture();
}

void TGLTexture::SetImageAlpha(TGLTextureImageAlpha AValue)
{
    if (AValue == FImageAlpha)
        return;
    FImageAlpha = AValue;
    // The alpha rule is baked into the pixels, so the picture must be converted again. Texture
    // mode and filter are plain GL state and need no such pass.
    FImageChanged = true;
    FMaterial->ApplyTexture();
}

void TGLTexture::SetMagFilter(TGLMagFilter AValue)
{
    if (AValue == FMagFilter)
        return;
    FMagFilter = AValue;
    FMaterial->ApplyTexture();
}

// There is no equality test, so giving the same picture again converts it again. While the texture
// is disabled FImageChanged stays set and the conversion waits until it is enabled.
void TGLTexture::SetImage(const QImage &AImage)
{
    FImage = AImage;
    FImageChanged = true;
    FMaterial->ApplyTexture();
}

QImage TGLTexture::ProcessedImage() const
{
    if (FImage.isNull())
        return QImage();
    // This format fixes the byte order in memory to R, G, B, A on any machine, which the p[0] to
    // p[3] indexing below and the GL_RGBA upload in ApplyTexture rely on.
    QImage img = FImage.convertToFormat(QImage::Format_RGBA8888);
    const int w = img.width(), h = img.height();
    const QRgb topLeft = img.pixel(0, 0) & 0x00FFFFFFu;
    const QRgb bottomRight = img.pixel(w - 1, h - 1) & 0x00FFFFFFu;
    for (int y = 0; y < h; ++y) {
        uchar *p = img.scanLine(y);
        for (int x = 0; x < w; ++x, p += 4) {
            // The channels are copied out first because the luminance rules overwrite p[0] to
            // p[2].
            const int r = p[0], g = p[1], b = p[2];
            const int l = (r + g + b) / 3;
            // Square root on the 0 to 1 scale, which lifts dark values: 64 gives sqrt(0.251) * 255
            // = 127.75, rounded to 128.
            auto sqrtOf = [](int v) { return int(std::lround(std::sqrt(v / 255.0) * 255.0)); };
            auto sameRgb = [&](QRgb c) { return qRed(c) == r && qGreen(c) == g && qBlue(c) == b; };
            switch (FImageAlpha) {
            // Keeps the alpha of the picture itself; a picture without an alpha channel comes out
            // of the conversion opaque.
            case TGLTextureImageAlpha::tiaDefault: break;
            case TGLTextureImageAlpha::tiaAlphaFromIntensity: p[3] = uchar(l); break;
            case TGLTextureImageAlpha::tiaSuperBlackTransparent: p[3] = (r == 0 && g == 0 && b == 0) ? 0 : 255; break;
            case TGLTextureImageAlpha::tiaLuminance: p[0] = p[1] = p[2] = p[3] = uchar(l); break;
            case TGLTextureImageAlpha::tiaLuminanceSqrt: p[0] = p[1] = p[2] = p[3] = uchar(sqrtOf(l)); break;
            case TGLTextureImageAlpha::tiaOpaque: p[3] = 255; break;
            // The match is exact and ignores alpha: a pixel one step off the corner colour in a
            // single channel stays opaque.
            case TGLTextureImageAlpha::tiaTopLeftPointColorTransparent: p[3] = sameRgb(topLeft) ? 0 : 255; break;
            case TGLTextureImageAlpha::tiaInverseLuminance: p[0] = p[1] = p[2] = p[3] = uchar(255 - l); break;
            case TGLTextureImageAlpha::tiaInverseLuminanceSqrt:
                p[0] = p[1] = p[2] = p[3] = uchar(255 - sqrtOf(l));
                break;
            case TGLTextureImageAlpha::tiaBottomRightPointColorTransparent:
                p[3] = sameRgb(bottomRight) ? 0 : 255;
                break;
            }
        }
    }
    return img;
}

// ---- material ---------------------------------------------------------------

TGLMaterial::TGLMaterial()
{
    // The state set and the one-element colour array must exist before Apply, which writes to
    // both. ApplyTexture is not needed here, since a texture starts out disabled.
    FStateSet = new osg::StateSet;
    FColorArray = new osg::Vec4Array(1);
    Apply();
}

TGLMaterial::~TGLMaterial() = default;

void TGLMaterial::SetBlendingMode(TBlendingMode AValue)
{
    FBlendingMode = AValue;
    Apply();
}

void TGLMaterial::SetMaterialOptions(TMaterialOptions AValue)
{
    FOptions = AValue;
    Apply();
}

void TGLMaterial::SetIgnoreFog(bool AValue)
{
    TMaterialOptions o = FOptions;
    if (AValue)
        o += TMaterialOption::moIgnoreFog;
    else
        o -= TMaterialOption::moIgnoreFog;
    SetMaterialOptions(o);
}

void TGLMaterial::SetNoLighting(bool AValue)
{
    TMaterialOptions o = FOptions;
    if (AValue)
        o += TMaterialOption::moNoLighting;
    else
        o -= TMaterialOption::moNoLighting;
    SetMaterialOptions(o);
}

void TGLMaterial::SetPolygonMode(TPolygonMode AValue)
{
    FPolygonMode = AValue;
    Apply();
}

// Fields are copied directly instead of through the setters, so the state is rebuilt once at the
// end and not for each value. The state set, texture object, colour array and callback of this
// material stay its own.
void TGLMaterial::Assign(const TGLMaterial &ASource)
{
    if (&ASource == this)
        return;
    FBlendingMode = ASource.FBlendingMode;
    FOptions = ASource.FOptions;
    FPolygonMode = ASource.FPolygonMode;
    FFront.FAmbient = ASource.FFront.FAmbient;
    FFront.FDiffuse = ASource.FFront.FDiffuse;
    FFront.FEmission = ASource.FFront.FEmission;
    FBack.FAmbient = ASource.FBack.FAmbient;
    FBack.FDiffuse = ASource.FBack.FDiffuse;
    FBack.FEmission = ASource.FBack.FEmission;
    FTexture.FDisabled = ASource.FTexture.FDisabled;
    FTexture.FTextureMode = ASource.FTexture.FTextureMode;
    FTexture.FImageAlpha = ASource.FTexture.FImageAlpha;
    FTexture.FMagFilter = ASource.FTexture.FMagFilter;
    FTexture.FImage = ASource.FTexture.FImage;
    FTexture.FImageChanged = true;
    // Each of the two calls fires FOnChange; at the first one the state set still carries the
    // previous colours and blending.
    ApplyTexture();
    Apply();
}

void TGLMaterial::ApplyTexture()
{
    osg::StateSet *ss = FStateSet.get();
    // The texture object is kept while switched off, so enabling it again with an unchanged
    // picture needs no new conversion.
    if (FTexture.FDisabled || FTexture.FImage.isNull()) {
        ss->removeTextureAttribute(0, osg::StateAttribute::TEXTURE);
        ss->removeTextureAttribute(0, osg::StateAttribute::TEXENV);
        ss->removeTextureMode(0, GL_TEXTURE_2D);
        if (FOnChange)
            FOnChange();
        return;
    }
    if (!FTexture2D) {
        FTexture2D = new osg::Texture2D;
        FTexture2D->setWrap(osg::Texture::WRAP_S, osg::Texture::REPEAT);
        FTexture2D->setWrap(osg::Texture::WRAP_T, osg::Texture::REPEAT);
        FTexture2D->setFilter(osg::Texture::MIN_FILTER, osg::Texture::LINEAR_MIPMAP_LINEAR);
        // Keeps OSG from rescaling pictures whose sides are not powers of two.
        FTexture2D->setResizeNonPowerOfTwoHint(false);
    }
    if (FTexture.FImageChanged || !FTexture2D->getImage()) {
        FTexture.FImageChanged = false;
        // GL rows run bottom-up.
        const QImage img = FTexture.ProcessedImage().mirrored(false, true);
        osg::ref_ptr<osg::Image> image = new osg::Image;
        image->allocateImage(img.width(), img.height(), 1, GL_RGBA, GL_UNSIGNED_BYTE);
        image->setInternalTextureFormat(GL_RGBA);
        // Rows are copied one by one through each image's own row address, so the two need not
        // agree on row padding.
        for (int y = 0; y < img.height(); ++y)
            std::copy_n(img.constScanLine(y), size_t(img.width()) * 4, image->data(0, unsigned(y)));
        FTexture2D->setImage(image.get());
    }
    // Set outside the picture branch, so a filter change takes effect without touching the pixels.
    FTexture2D->setFilter(osg::Texture::MAG_FILTER, FTexture.FMagFilter == TGLMagFilter::maNearest
                                                        ? osg::Texture::NEAREST
                                                        : osg::Texture::LINEAR);
    osg::TexEnv::Mode mode = osg::TexEnv::DECAL;
    switch (FTexture.FTextureMode) {
    // In decal mode the texture's alpha mixes it over the material colour, so the image-alpha rule
    // decides where that colour shows through.
    case TGLTextureMode::tmDecal: mode = osg::TexEnv::DECAL; break;
    case TGLTextureMode::tmModulate: mode = osg::TexEnv::MODULATE; break;
    case TGLTextureMode::tmBlend: mode = osg::TexEnv::BLEND; break;
    case TGLTextureMode::tmReplace: mode = osg::TexEnv::REPLACE; break;
    case TGLTextureMode::tmAdd: mode = osg::TexEnv::ADD; break;
    }
    ss->setTextureAttributeAndModes(0, FTexture2D.get(), osg::StateAttribute::ON);
    ss->setTextureAttribute(0, new osg::TexEnv(mode));
    if (FOnChange)
        FOnChange();
}

osg::StateSet *TGLMaterial::StateSet() const
{
    return FStateSet.get();
}

osg::Vec4Array *TGLMaterial::ColorArray() const
{
    return FColorArray.get();
}

// Rewrites the whole non-texture state from the fields, so it may follow any single change in any
// order.
void TGLMaterial::Apply()
{
    osg::StateSet *ss = FStateSet.get();

    // The attributes of the last apply are set again in place (a label's
    // material is applied several times while it is made, and labels come
    // by thousands).
    osg::ref_ptr<osg::Material> m = dynamic_cast<osg::Material *>(ss->getAttribute(osg::StateAttribute::MATERIAL));
    if (!m)
        m = new osg::Material;
    // With colour mode off, lit drawables take their colours from this material and not from the
    // colour array.
    m->setColorMode(osg::Material::OFF);
    m->setAmbient(osg::Material::FRONT, FFront.FAmbient);
    m->setDiffuse(osg::Material::FRONT, FFront.FDiffuse);
    m->setEmission(osg::Material::FRONT, FFront.FEmission);
    m->setAmbient(osg::Material::BACK, FBack.FAmbient);
    m->setDiffuse(osg::Material::BACK, FBack.FDiffuse);
    m->setEmission(osg::Material::BACK, FBack.FEmission);
    m->setSpecular(osg::Material::FRONT_AND_BACK, osg::Vec4(0, 0, 0, 1));
    ss->setAttributeAndModes(m.get(), osg::StateAttribute::ON);

    (*FColorArray)[0] = FFront.FDiffuse;
    // Without this the geometries that share the array would keep drawing the colour already
    // uploaded.
    FColorArray->dirty();

    // Both sides are drawn.
    ss->setMode(GL_CULL_FACE, osg::StateAttribute::OFF);
    // Lighting is set explicitly both ways, while fog is switched off or else left to the parents.
    // PROTECTED keeps an overriding parent from turning the fog back on.
    ss->setMode(GL_LIGHTING, NoLighting() ? osg::StateAttribute::OFF : osg::StateAttribute::ON);
    if (IgnoreFog())
        ss->setMode(GL_FOG, osg::StateAttribute::OFF | osg::StateAttribute::PROTECTED);
    else
        ss->removeMode(GL_FOG);

    // The switch below sets just what its mode needs, so the leftovers of the previous mode must
    // go first; otherwise a change from bmAdditive to bmAlphaTest50 would keep blending.
    ss->removeAttribute(osg::StateAttribute::BLENDFUNC);
    ss->removeAttribute(osg::StateAttribute::ALPHAFUNC);
    ss->removeMode(GL_BLEND);
    ss->removeMode(GL_ALPHA_TEST);
    bool transparent = false;
    switch (FBlendingMode) {
    case TBlendingMode::bmOpaque: break;
    case TBlendingMode::bmTransparency:
    case TBlendingMode::bmCustom:
        ss->setAttributeAndModes(new osg::BlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA), osg::StateAttribute::ON);
        transparent = true;
        break;
    case TBlendingMode::bmAdditive:
        ss->setAttributeAndModes(new osg::BlendFunc(GL_SRC_ALPHA, GL_ONE), osg::StateAttribute::ON);
        transparent = true;
        break;
    case TBlendingMode::bmAlphaTest50:
        // Fragments are dropped or kept whole, so no sorting is needed: an alpha byte of 127
        // (0.498) is dropped, 128 (0.502) is drawn.
        ss->setAttributeAndModes(new osg::AlphaFunc(osg::AlphaFunc::GEQUAL, 0.5f), osg::StateAttribute::ON);
        break;
    case TBlendingMode::bmAlphaTest100:
        ss->setAttributeAndModes(new osg::AlphaFunc(osg::AlphaFunc::GEQUAL, 1.0f), osg::StateAttribute::ON);
        break;
    case TBlendingMode::bmModulate:
        // Multiplies what is already drawn by the new colour: white leaves it unchanged, black
        // turns it black.
        ss->setAttributeAndModes(new osg::BlendFunc(GL_DST_COLOR, GL_ZERO), osg::StateAttribute::ON);
        transparent = true;
        break;
    }
    // Blended surfaces depend on what lies behind them, so they go to the bin OSG draws after the
    // opaque one, sorted back to front.
    if (transparent)
        ss->setRenderingHint(osg::StateSet::TRANSPARENT_BIN);
    else {
        ss->setRenderingHint(osg::StateSet::DEFAULT_BIN);
        ss->setRenderBinToInherit();
    }

    osg::PolygonMode::Mode pm = osg::PolygonMode::FILL;
    if (FPolygonMode == TPolygonMode::pmLines)
        pm = osg::PolygonMode::LINE;
    else if (FPolygonMode == TPolygonMode::pmPoints)
        pm = osg::PolygonMode::POINT;
    osg::ref_ptr<osg::PolygonMode> mode =
        dynamic_cast<osg::PolygonMode *>(ss->getAttribute(osg::StateAttribute::POLYGONMODE));
    if (!mode)
        mode = new osg::PolygonMode;
    mode->setMode(osg::PolygonMode::FRONT_AND_BACK, pm);
    ss->setAttributeAndModes(mode.get(), osg::StateAttribute::ON);

    // A handler that calls a setter without an equality test, such as a colour setter, runs Apply
    // and thereby itself again.
    if (FOnChange)
        FOnChange();
}
