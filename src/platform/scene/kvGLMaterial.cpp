#include "scene/kvGLMaterial.h"

#include <osg/AlphaFunc>
#include <osg/Array>
#include <osg/BlendFunc>
#include <osg/Material>
#include <osg/PolygonMode>
#include <osg/StateSet>

namespace {

osg::Vec4 ColorToVec4(TColor AColor)
{
    const TColor c = kv::colorToRGB(AColor);
    return osg::Vec4(float(kv::redOf(c)) / 255.0f, float(kv::greenOf(c)) / 255.0f, float(kv::blueOf(c)) / 255.0f,
                     1.0f);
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

void TGLFaceProperties::SetDiffuse(TColor AValue)
{
    SetDiffuse(ColorToVec4(AValue));
}

void TGLFaceProperties::SetEmission(TColor AValue)
{
    SetEmission(ColorToVec4(AValue));
}

void TGLFaceProperties::SetDiffuseAlpha(float AValue)
{
    FDiffuse.a() = AValue;
    FMaterial->Apply();
}

// ---- material ---------------------------------------------------------------

TGLMaterial::TGLMaterial()
{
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
    Apply();
}

osg::StateSet *TGLMaterial::StateSet() const
{
    return FStateSet.get();
}

osg::Vec4Array *TGLMaterial::ColorArray() const
{
    return FColorArray.get();
}

void TGLMaterial::Apply()
{
    osg::StateSet *ss = FStateSet.get();

    osg::ref_ptr<osg::Material> m = new osg::Material;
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
    FColorArray->dirty();

    // Both sides are drawn.
    ss->setMode(GL_CULL_FACE, osg::StateAttribute::OFF);
    ss->setMode(GL_LIGHTING, NoLighting() ? osg::StateAttribute::OFF : osg::StateAttribute::ON);
    if (IgnoreFog())
        ss->setMode(GL_FOG, osg::StateAttribute::OFF | osg::StateAttribute::PROTECTED);
    else
        ss->removeMode(GL_FOG);

    ss->removeAttribute(osg::StateAttribute::BLENDFUNC);
    ss->removeAttribute(osg::StateAttribute::ALPHAFUNC);
    ss->removeMode(GL_BLEND);
    ss->removeMode(GL_ALPHA_TEST);
    bool transparent = false;
    switch (FBlendingMode) {
    case TBlendingMode::bmOpaque:
        break;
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
        ss->setAttributeAndModes(new osg::AlphaFunc(osg::AlphaFunc::GEQUAL, 0.5f), osg::StateAttribute::ON);
        break;
    case TBlendingMode::bmAlphaTest100:
        ss->setAttributeAndModes(new osg::AlphaFunc(osg::AlphaFunc::GEQUAL, 1.0f), osg::StateAttribute::ON);
        break;
    case TBlendingMode::bmModulate:
        ss->setAttributeAndModes(new osg::BlendFunc(GL_DST_COLOR, GL_ZERO), osg::StateAttribute::ON);
        transparent = true;
        break;
    }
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
    ss->setAttributeAndModes(new osg::PolygonMode(osg::PolygonMode::FRONT_AND_BACK, pm), osg::StateAttribute::ON);

    if (FOnChange)
        FOnChange();
}
