/*
 * Carries the look of a material to and from project XML and the per-user settings, and from one
 * material to another. Both readers wrap their source in a TStore, so that ReadFace and
 * ReadTexture serve either one, with the material's current values as defaults. Colours are
 * reduced to integers without alpha, so opacity is a value of its own that has to be set after the
 * diffuse colour. The value names in the writers and readers must match, or a setting silently
 * falls back to its default. The material list at the end is separate and holds plain pointers.
 */
#include "kvMaterialSettings.h"

#include "qmRegistry.h"
#include "qmXMLUtils.h"
#include "scene/kvGLMaterial.h"

#include <algorithm>
#include <cmath>

namespace {
// Alpha is dropped. Example: (1, 0.5, 0) gives bytes 255, 128 and 0, so 255 + 128 * 256 = 33023.
TColor ToColor(const osg::Vec4 &AValue)
{
    // Clamped before scaling, because a component above 1 would spill into the neighbouring
    // colour's byte.
    auto byte = [](float f) { return int(std::lround(std::clamp(f, 0.0f, 1.0f) * 255.0f)); };
    return TColor(byte(AValue.r()) | (byte(AValue.g()) << 8) | (byte(AValue.b()) << 16));
}
// The ordinal as the enumeration, or the current value when out of range.
template <typename E> E Ordinal(int AValue, E ACurrent, E ALast)
{
    // Relies on an enumeration that counts from 0 without gaps and on ALast being its highest
    // accepted value. A new enumerator after ALast is refused until the calls pass the new end.
    return AValue >= 0 && AValue <= int(ALast) ? E(AValue) : ACurrent;
}

// Reads and writes the same settings through either store.
struct TStore
{
    virtual ~TStore() = default;
    // ADefault is what an absent value yields; passing the current setting therefore means "leave
    // it as it is".
    virtual int Int(const char *AName, int ADefault) = 0;
    virtual bool Bool(const char *AName, bool ADefault) = 0;
    virtual double Float(const char *AName, double ADefault) = 0;
};

// Node and Sep must be filled in before the first read; Sep matters only to Float.
struct TXmlStore : TStore
{
    QDomElement Node;
    QChar Sep;
    int Int(const char *N, int D) override { return XMLReadInteger(Node, QString::fromLatin1(N), D); }
    bool Bool(const char *N, bool D) override { return XMLReadBool(Node, QString::fromLatin1(N), D); }
    double Float(const char *N, double D) override { return XMLReadFloat(Node, QString::fromLatin1(N), D, Sep); }
};

// Key must be set before the first read. Numbers are fetched as typed values, so no decimal
// separator is involved.
struct TRegistryStore : TStore
{
    TqmRegistry Reg;
    QString Key;
    int Int(const char *N, int D) override { return Reg.GetValue(Key, QString::fromLatin1(N), D); }
    bool Bool(const char *N, bool D) override { return Reg.GetValue(Key, QString::fromLatin1(N), D); }
    double Float(const char *N, double D) override { return Reg.GetValue(Key, QString::fromLatin1(N), D); }
};

// Even an absent colour is set again, after a trip through ToColor, so it comes back rounded to 8
// bits per channel. Setting the diffuse colour also resets its alpha, which is why callers read
// the opacity after this call.
void ReadFace(TStore &S, TGLFaceProperties &F, const char *AAmbient, const char *ADiffuse, const char *AEmission)
{
    F.SetAmbient(TColor(S.Int(AAmbient, ToColor(F.Ambient()))));
    F.SetDiffuse(TColor(S.Int(ADiffuse, ToColor(F.Diffuse()))));
    F.SetEmission(TColor(S.Int(AEmission, ToColor(F.Emission()))));
}

// Covers only how the texture is applied; the image itself is not stored.
void ReadTexture(TStore &S, TGLMaterial &M)
{
    TGLTexture &t = M.Texture();
    t.SetTextureMode(Ordinal(S.Int("TextureMode", int(t.TextureMode())), t.TextureMode(), TGLTextureMode::tmAdd));
    t.SetImageAlpha(Ordinal(S.Int("ImageAlpha", int(t.ImageAlpha())), t.ImageAlpha(),
                            TGLTextureImageAlpha::tiaBottomRightPointColorTransparent));
    t.SetMagFilter(Ordinal(S.Int("MagFilter", int(t.MagFilter())), t.MagFilter(), TGLMagFilter::maLinear));
    t.SetDisabled(S.Bool("TextureDisabled", t.Disabled()));
}
} // namespace

void XMLWriteMaterial(QDomDocument &ADoc, QDomElement &AParentNode, const TGLMaterial &M, const QString &ANodeName)
{
    if (AParentNode.isNull())
        return;
    QDomElement n = ADoc.createElement(ANodeName);
    AParentNode.appendChild(n);
    const TGLFaceProperties &f = M.FrontProperties();
    const TGLFaceProperties &b = M.BackProperties();
    XMLWriteInteger(n, QStringLiteral("BlendingMode"), int(M.BlendingMode()));
    XMLWriteBool(n, QStringLiteral("NoLighting"), M.NoLighting());
    XMLWriteBool(n, QStringLiteral("IgnoreFog"), M.IgnoreFog());
    XMLWriteInteger(n, QStringLiteral("FrontColorAmbient"), ToColor(f.Ambient()));
    XMLWriteInteger(n, QStringLiteral("FrontColorDiffuse"), ToColor(f.Diffuse()));
    XMLWriteInteger(n, QStringLiteral("FrontColorEmission"), ToColor(f.Emission()));
    // The polygon mode belongs to the whole material, although its stored name starts with Front;
    // there is no back counterpart.
    XMLWriteInteger(n, QStringLiteral("FrontPolygonMode"), int(M.PolygonMode()));
    // Needed beside the colour, which has lost its alpha. Two decimals are kept, so 0.333 comes
    // back as 0.33.
    XMLWriteFloatDecimals(n, QStringLiteral("FrontDiffuseAlpha"), f.DiffuseAlpha(), 2);
    XMLWriteInteger(n, QStringLiteral("BackColorAmbient"), ToColor(b.Ambient()));
    XMLWriteInteger(n, QStringLiteral("BackColorDiffuse"), ToColor(b.Diffuse()));
    XMLWriteInteger(n, QStringLiteral("BackColorEmission"), ToColor(b.Emission()));
    XMLWriteFloatDecimals(n, QStringLiteral("BackDiffuseAlpha"), b.DiffuseAlpha(), 2);
    XMLWriteInteger(n, QStringLiteral("TextureMode"), int(M.Texture().TextureMode()));
    XMLWriteInteger(n, QStringLiteral("ImageAlpha"), int(M.Texture().ImageAlpha()));
    XMLWriteInteger(n, QStringLiteral("MagFilter"), int(M.Texture().MagFilter()));
    XMLWriteBool(n, QStringLiteral("TextureDisabled"), M.Texture().Disabled());
}

void XMLReadMaterial(const QDomDocument &, const QDomElement &AParentNode, TGLMaterial &M, const QString &ANodeName,
                     QChar ADecimalSep)
{
    TXmlStore s;
    s.Node = XMLFindChildNode(AParentNode, ANodeName);
    // Leaving here keeps the material untouched; going on with a null node would still clear the
    // options and round the colours.
    if (s.Node.isNull())
        return;
    s.Sep = ADecimalSep;
    M.SetBlendingMode(Ordinal(s.Int("BlendingMode", int(M.BlendingMode())), M.BlendingMode(), TBlendingMode::bmCustom));
    // A missing option keeps the option as it was.
    const bool noLighting = M.NoLighting(), ignoreFog = M.IgnoreFog();
    // Clears the whole option set, which is why the two flags were saved just before. Options
    // other than these two stay off afterwards.
    M.SetMaterialOptions({});
    M.SetNoLighting(s.Bool("NoLighting", noLighting));
    M.SetIgnoreFog(s.Bool("IgnoreFog", ignoreFog));
    ReadFace(s, M.FrontProperties(), "FrontColorAmbient", "FrontColorDiffuse", "FrontColorEmission");
    M.SetPolygonMode(Ordinal(s.Int("FrontPolygonMode", int(M.PolygonMode())), M.PolygonMode(), TPolygonMode::pmPoints));
    // The diffuse colour set the alpha to 1: a missing opacity is opaque.
    M.FrontProperties().SetDiffuseAlpha(float(s.Float("FrontDiffuseAlpha", M.FrontProperties().DiffuseAlpha())));
    ReadFace(s, M.BackProperties(), "BackColorAmbient", "BackColorDiffuse", "BackColorEmission");
    // As for the front, this must follow ReadFace, or the back diffuse colour would overwrite the
    // opacity.
    M.BackProperties().SetDiffuseAlpha(float(s.Float("BackDiffuseAlpha", M.BackProperties().DiffuseAlpha())));
    ReadTexture(s, M);
}

// Uses the same value names as the XML node, but hands over the opacities unrounded.
void RegistryWriteMaterial(const TGLMaterial &M, const QString &AKey)
{
    TqmRegistry r;
    const TGLFaceProperties &f = M.FrontProperties();
    const TGLFaceProperties &b = M.BackProperties();
    r.SetValue(AKey, QStringLiteral("NoLighting"), M.NoLighting());
    r.SetValue(AKey, QStringLiteral("IgnoreFog"), M.IgnoreFog());
    r.SetValue(AKey, QStringLiteral("BlendingMode"), int(M.BlendingMode()));
    r.SetValue(AKey, QStringLiteral("FrontColorAmbient"), int(ToColor(f.Ambient())));
    r.SetValue(AKey, QStringLiteral("FrontColorDiffuse"), int(ToColor(f.Diffuse())));
    r.SetValue(AKey, QStringLiteral("FrontColorEmission"), int(ToColor(f.Emission())));
    r.SetValue(AKey, QStringLiteral("FrontPolygonMode"), int(M.PolygonMode()));
    r.SetValue(AKey, QStringLiteral("FrontDiffuseAlpha"), double(f.DiffuseAlpha()));
    r.SetValue(AKey, QStringLiteral("BackColorAmbient"), int(ToColor(b.Ambient())));
    r.SetValue(AKey, QStringLiteral("BackColorDiffuse"), int(ToColor(b.Diffuse())));
    r.SetValue(AKey, QStringLiteral("BackColorEmission"), int(ToColor(b.Emission())));
    r.SetValue(AKey, QStringLiteral("BackDiffuseAlpha"), double(b.DiffuseAlpha()));
    r.SetValue(AKey, QStringLiteral("TextureMode"), int(M.Texture().TextureMode()));
    r.SetValue(AKey, QStringLiteral("ImageAlpha"), int(M.Texture().ImageAlpha()));
    r.SetValue(AKey, QStringLiteral("MagFilter"), int(M.Texture().MagFilter()));
    r.SetValue(AKey, QStringLiteral("TextureDisabled"), M.Texture().Disabled());
}

// There is no test for the key being present: with nothing stored, both options end up off and
// both opacities at 1, while modes keep their values.
void RegistryReadMaterial(TGLMaterial &M, const QString &AKey)
{
    TRegistryStore s;
    s.Key = AKey;
    // Here a missing option value means the option is off.
    M.SetMaterialOptions({});
    M.SetNoLighting(s.Bool("NoLighting", false));
    M.SetIgnoreFog(s.Bool("IgnoreFog", false));
    M.SetBlendingMode(Ordinal(s.Int("BlendingMode", int(M.BlendingMode())), M.BlendingMode(), TBlendingMode::bmCustom));
    ReadFace(s, M.FrontProperties(), "FrontColorAmbient", "FrontColorDiffuse", "FrontColorEmission");
    M.SetPolygonMode(Ordinal(s.Int("FrontPolygonMode", int(M.PolygonMode())), M.PolygonMode(), TPolygonMode::pmPoints));
    M.FrontProperties().SetDiffuseAlpha(float(s.Float("FrontDiffuseAlpha", M.FrontProperties().DiffuseAlpha())));
    ReadFace(s, M.BackProperties(), "BackColorAmbient", "BackColorDiffuse", "BackColorEmission");
    M.BackProperties().SetDiffuseAlpha(float(s.Float("BackDiffuseAlpha", M.BackProperties().DiffuseAlpha())));
    ReadTexture(s, M);
}

void AssignMaterialSettings(TGLMaterial &D, const TGLMaterial &S)
{
    // Nothing to copy when both names refer to the same material.
    if (&D == &S)
        return;
    D.SetBlendingMode(S.BlendingMode());
    // Copies the complete option set, not only the lighting and fog flags that are stored.
    D.SetMaterialOptions(S.MaterialOptions());
    D.FrontProperties().SetDiffuse(S.FrontProperties().Diffuse());
    D.FrontProperties().SetAmbient(S.FrontProperties().Ambient());
    D.SetPolygonMode(S.PolygonMode());
    // Set after the diffuse colour, as in the readers, so the source's opacity is what remains.
    D.FrontProperties().SetDiffuseAlpha(S.FrontProperties().DiffuseAlpha());
    D.BackProperties().SetDiffuse(S.BackProperties().Diffuse());
    D.BackProperties().SetAmbient(S.BackProperties().Ambient());
    D.BackProperties().SetDiffuseAlpha(S.BackProperties().DiffuseAlpha());
    // Only the four texture settings are taken over; the target keeps its own image.
    D.Texture().SetTextureMode(S.Texture().TextureMode());
    D.Texture().SetImageAlpha(S.Texture().ImageAlpha());
    D.Texture().SetMagFilter(S.Texture().MagFilter());
    D.Texture().SetDisabled(S.Texture().Disabled());
}

// ---------------------------------------------------------------- material list

int TekKvMaterials::Add(TGLMaterial *AMaterial)
{
    // Duplicates and null are accepted; the lookups below then find the first match.
    FItems.push_back(AMaterial);
    return Count() - 1;
}

// Takes the first match out of the list and hands the same pointer back, or null when it was not
// listed. The material itself is not deleted.
TGLMaterial *TekKvMaterials::Extract(TGLMaterial *AMaterial)
{
    const int i = IndexOf(AMaterial);
    if (i < 0)
        return nullptr;
    FItems.erase(FItems.begin() + i);
    return AMaterial;
}

// An index out of range gives null, so callers have to test the result. A listed null looks the
// same.
TGLMaterial *TekKvMaterials::GetItem(int AIndex) const
{
    return AIndex >= 0 && AIndex < Count() ? FItems[size_t(AIndex)] : nullptr;
}

// Compares addresses, so two materials with equal settings count as different.
int TekKvMaterials::IndexOf(const TGLMaterial *AMaterial) const
{
    const auto it = std::find(FItems.begin(), FItems.end(), AMaterial);
    return it == FItems.end() ? -1 : int(it - FItems.begin());
}

void TekKvMaterials::Insert(int AIndex, TGLMaterial *AMaterial)
{
    // The index is forced into 0..Count(): with three items, -1 inserts at the front and 10
    // appends.
    FItems.insert(FItems.begin() + std::clamp(AIndex, 0, Count()), AMaterial);
}

// Later items move down by one: removing the second of three returns 1, and the third then has
// index 1. Only the first of several equal entries goes.
int TekKvMaterials::Remove(TGLMaterial *AMaterial)
{
    const int i = IndexOf(AMaterial);
    if (i >= 0)
        FItems.erase(FItems.begin() + i);
    return i;
}
