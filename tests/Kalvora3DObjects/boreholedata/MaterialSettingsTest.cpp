// Material look settings: the XML round trip of all sixteen (nothing else
// touched), a missing opacity making the face opaque, a missing lighting
// option kept through XML but cleared through the settings, opacities written
// with a comma read back with the recorded separator, out-of-range ordinals
// ignored, the copy that leaves emission alone, and the non-owning list.
#include "kvMaterialSettings.h"

#include "qmXMLUtils.h"
#include "scene/kvGLMaterial.h"

#include <QDomDocument>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Packs a colour of 0 to 1 floats into 24 bits with red in the low byte and drops the alpha.
// Adding 0.5 before the cut to int rounds to nearest: a byte of 48 held as 48/255 comes back as
// about 48.5 and is cut to 48, not 47.
TColor Col(const osg::Vec4 &v)
{
    auto b = [](float f) { return int(f * 255.0f + 0.5f); };
    return TColor(b(v.r()) | (b(v.g()) << 8) | (b(v.b()) << 16));
}

// Sets each of the sixteen stored settings once. Front and back get different colours and
// opacities, so code that swaps the two sides fails in ExpectSame.
void Fill(TGLMaterial &m)
{
    m.SetBlendingMode(TBlendingMode::bmTransparency);
    m.SetNoLighting(true);
    m.SetIgnoreFog(true);
    m.FrontProperties().SetAmbient(TColor(0x102030));
    m.FrontProperties().SetDiffuse(TColor(0x405060));
    m.FrontProperties().SetEmission(TColor(0x0000FF));
    m.FrontProperties().SetDiffuseAlpha(0.25f);
    m.SetPolygonMode(TPolygonMode::pmLines);
    m.BackProperties().SetAmbient(TColor(0x112233));
    m.BackProperties().SetDiffuse(TColor(0x445566));
    m.BackProperties().SetEmission(TColor(0x778899));
    m.BackProperties().SetDiffuseAlpha(0.75f);
    m.Texture().SetTextureMode(TGLTextureMode::tmReplace);
    m.Texture().SetImageAlpha(TGLTextureImageAlpha::tiaLuminance);
    m.Texture().SetMagFilter(TGLMagFilter::maNearest);
    m.Texture().SetDisabled(false);
}

// Compares colours as bytes and opacities within 0.005, which leaves room for rounding in the
// stored text. It uses EXPECT checks, so one run reports each setting that differs.
void ExpectSame(const TGLMaterial &a, const TGLMaterial &b)
{
    EXPECT_EQ(a.BlendingMode(), b.BlendingMode());
    EXPECT_EQ(a.NoLighting(), b.NoLighting());
    EXPECT_EQ(a.IgnoreFog(), b.IgnoreFog());
    EXPECT_EQ(a.PolygonMode(), b.PolygonMode());
    for (int side = 0; side < 2; ++side) {
        const TGLFaceProperties &fa = side ? a.BackProperties() : a.FrontProperties();
        const TGLFaceProperties &fb = side ? b.BackProperties() : b.FrontProperties();
        EXPECT_EQ(Col(fa.Ambient()), Col(fb.Ambient()));
        EXPECT_EQ(Col(fa.Diffuse()), Col(fb.Diffuse()));
        EXPECT_EQ(Col(fa.Emission()), Col(fb.Emission()));
        EXPECT_NEAR(fa.DiffuseAlpha(), fb.DiffuseAlpha(), 0.005);
    }
    EXPECT_EQ(a.Texture().TextureMode(), b.Texture().TextureMode());
    EXPECT_EQ(a.Texture().ImageAlpha(), b.Texture().ImageAlpha());
    EXPECT_EQ(a.Texture().MagFilter(), b.Texture().MagFilter());
    EXPECT_EQ(a.Texture().Disabled(), b.Texture().Disabled());
}

QDomElement MaterialRoot(QDomDocument &doc)
{
    QDomElement r = doc.createElement("Object");
    doc.appendChild(r);
    return r;
}

// Rewrites one element's text (or removes it for an empty text).
void SetElement(QDomElement node, const QString &name, const QString &text)
{
    QDomElement e = node.firstChildElement(name);
    // The element handle shares its node with the caller, so the edits below change the caller's
    // document. This assertion ends only the helper; the calling test goes on.
    ASSERT_FALSE(e.isNull()) << name.toStdString();
    if (text.isEmpty()) {
        node.removeChild(e);
        return;
    }
    // The old text has to go first, because text() joins all text children: 0.25 followed by a new
    // 0.5 would read as 0.250.5.
    while (e.hasChildNodes())
        e.removeChild(e.firstChild());
    e.appendChild(node.ownerDocument().createTextNode(text));
}

TEST(MaterialSettings, XmlRoundTripAndDefaults)
{
    TGLMaterial a;
    Fill(a);
    QDomDocument doc;
    QDomElement root = MaterialRoot(doc);
    XMLWriteMaterial(doc, root, a, "Material");
    const QDomElement node = root.firstChildElement("Material");
    ASSERT_EQ(node.childNodes().count(), 16);
    EXPECT_EQ(node.firstChildElement("FrontColorEmission").text(), "255") << "red in the low byte";

    TGLMaterial b;
    XMLReadMaterial(doc, root, b, "Material", '.');
    ExpectSame(a, b);

    // Missing opacity: opaque; missing NoLighting: kept.
    SetElement(node, "FrontDiffuseAlpha", "");
    SetElement(node, "NoLighting", "");
    // Both start values are the opposite of a default: 0.5 has to rise to 1.0, while true has to
    // survive the read.
    TGLMaterial c;
    c.FrontProperties().SetDiffuseAlpha(0.5f);
    c.SetNoLighting(true);
    XMLReadMaterial(doc, root, c, "Material", '.');
    EXPECT_FLOAT_EQ(c.FrontProperties().DiffuseAlpha(), 1.0f);
    EXPECT_TRUE(c.NoLighting());

    // A comma written elsewhere reads with the recorded separator.
    SetElement(node, "BackDiffuseAlpha", "0,50");
    XMLReadMaterial(doc, root, c, "Material", ',');
    EXPECT_FLOAT_EQ(c.BackProperties().DiffuseAlpha(), 0.5f);

    // Out-of-range ordinals leave the setting as it was.
    SetElement(node, "BlendingMode", "42");
    SetElement(node, "ImageAlpha", "-1");
    // Puts the point back, because the next read uses '.' again and the comma text was meant for
    // the read above.
    SetElement(node, "BackDiffuseAlpha", "0.5");
    TGLMaterial d;
    d.SetBlendingMode(TBlendingMode::bmAdditive);
    XMLReadMaterial(doc, root, d, "Material", '.');
    EXPECT_EQ(d.BlendingMode(), TBlendingMode::bmAdditive);
    EXPECT_EQ(d.Texture().ImageAlpha(), TGLTextureImageAlpha::tiaDefault);

    // No node: nothing changes.
    TGLMaterial e;
    Fill(e);
    // A missing node is not the same as a node without elements: if it were read that way, the
    // front opacity of 0.25 would turn into 1.0.
    XMLReadMaterial(doc, root, e, "Missing", '.');
    ExpectSame(e, a);
}

TEST(MaterialSettings, SettingsRoundTripClearsMissingOptions)
{
    TGLMaterial a;
    Fill(a);
    RegistryWriteMaterial(a, "\\Tests\\Material");
    TGLMaterial b;
    RegistryReadMaterial(b, "\\Tests\\Material");
    ExpectSame(a, b);

    // Nothing in this test writes the key read here, so each value counts as missing. The lighting
    // option ends as false, where the XML reader would have kept true.
    TGLMaterial c;
    c.SetNoLighting(true);
    c.FrontProperties().SetDiffuseAlpha(0.4f);
    RegistryReadMaterial(c, "\\Tests\\Nothing");
    EXPECT_FALSE(c.NoLighting()) << "a missing option value means off";
    EXPECT_FLOAT_EQ(c.FrontProperties().DiffuseAlpha(), 1.0f);
}

TEST(MaterialSettings, CopyKeepsEmissionAndTakesOpacity)
{
    TGLMaterial src;
    Fill(src);
    src.FrontProperties().SetDiffuseAlpha(0.3f);
    TGLMaterial dst;
    // Green differs from both emissions that Fill gives the source, so a copy that took emission
    // along would show on either side.
    dst.FrontProperties().SetEmission(TColor(0x00FF00));
    dst.BackProperties().SetEmission(TColor(0x00FF00));
    AssignMaterialSettings(dst, src);
    EXPECT_EQ(Col(dst.FrontProperties().Emission()), TColor(0x00FF00));
    EXPECT_EQ(Col(dst.BackProperties().Emission()), TColor(0x00FF00));
    // The small tolerance only covers 0.3f not being exactly the double 0.3; the two differ by
    // about 1e-8.
    EXPECT_NEAR(dst.FrontProperties().DiffuseAlpha(), 0.3, 1e-6);
    EXPECT_EQ(Col(dst.FrontProperties().Diffuse()), Col(src.FrontProperties().Diffuse()));
    EXPECT_TRUE(dst.NoLighting());
    EXPECT_FALSE(dst.Texture().Disabled());
}

TEST(MaterialSettings, ListNeverOwns)
{
    auto m1 = std::make_unique<TGLMaterial>();
    auto m2 = std::make_unique<TGLMaterial>();
    {
        TekKvMaterials list;
        EXPECT_EQ(list.First(), nullptr);
        EXPECT_EQ(list.Add(m1.get()), 0);
        // Inserting at 0 moves m1 from index 0 to 1. Remove then returns the index the entry had,
        // or -1 once it is gone, while Extract returns the pointer itself.
        list.Insert(0, m2.get());
        EXPECT_EQ(list.First(), m2.get());
        EXPECT_EQ(list.Last(), m1.get());
        EXPECT_EQ(list.IndexOf(m1.get()), 1);
        EXPECT_EQ(list.Remove(m2.get()), 0);
        EXPECT_EQ(list.Remove(m2.get()), -1);
        EXPECT_EQ(list.Extract(m1.get()), m1.get());
        EXPECT_EQ(list.Count(), 0);
        // The list has to hold an entry when it goes out of scope; with an empty list the check
        // after the block would prove nothing about ownership.
        list.Add(m1.get());
    }
    m1->SetPolygonMode(TPolygonMode::pmPoints); // still alive
    EXPECT_EQ(m1->PolygonMode(), TPolygonMode::pmPoints);
}

} // namespace
