// Top and depth labels: the settings' XML (alignment rule, font flags that
// are off when missing, separators), the height of a top label from
// elevation, vertical scale and offset, the depth label's place, and the
// visible-distance rule (strict, and nothing before a viewer exists).
#include "kvLabels.h"

#include "kvKalvoraGlobal.h"
#include "kvKalvoraSettings.h"

#include <QDomDocument>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

QDomElement Root(QDomDocument &doc)
{
    QDomElement r = doc.createElement("Object");
    doc.appendChild(r);
    return r;
}

void SetText(QDomElement node, const QString &name, const QString &text)
{
    QDomElement e = node.firstChildElement(name);
    if (text.isNull()) {
        node.removeChild(e);
        return;
    }
    while (e.hasChildNodes())
        e.removeChild(e.firstChild());
    e.appendChild(node.ownerDocument().createTextNode(text));
}

TEST(LabelSettings, TopXmlRoundTripAndRules)
{
    TekKvLabelTopSettings a;
    a.Visible = true;
    a.AdjustHoriz = TGLTextHorzAdjust::haRight;
    a.PositionY = 2.5;
    a.MaxDist = 1234.5;
    a.FontName = "DejaVu Sans";
    a.FontStyles = TFontStyles{TFontStyle::fsBold};
    QDomDocument doc;
    QDomElement root = Root(doc);
    a.SaveXML(doc, root, "LabelSettings");
    TekKvLabelTopSettings b;
    b.LoadXML(doc, root, "LabelSettings", '.');
    EXPECT_TRUE(b.Visible);
    EXPECT_EQ(b.AdjustHoriz, TGLTextHorzAdjust::haRight);
    EXPECT_DOUBLE_EQ(b.PositionY, 2.5);
    EXPECT_DOUBLE_EQ(b.MaxDist, 1234.5);
    EXPECT_EQ(b.FontName, "DejaVu Sans");
    EXPECT_TRUE(b.FontStyles.contains(TFontStyle::fsBold));

    QDomElement n = root.firstChildElement("LabelSettings");
    // The node as written where the decimal separator is a comma.
    for (QDomElement e = n.firstChildElement(); !e.isNull(); e = e.nextSiblingElement())
        if (QRegularExpression("^-?[0-9]+\\.[0-9]+$").match(e.text()).hasMatch())
            SetText(n, e.tagName(), e.text().replace('.', ','));
    SetText(n, "AdjustHoriz", "4");
    SetText(n, "FontBold", QString());
    SetText(n, "FontName", QString());
    SetText(n, "PositionY", "7,25");
    b.FontName = "Kept";
    b.LoadXML(doc, root, "LabelSettings", ',');
    EXPECT_EQ(b.AdjustHoriz, TGLTextHorzAdjust::haLeft);
    EXPECT_TRUE(b.FontStyles.isEmpty()) << "missing flags are off";
    EXPECT_EQ(b.FontName, "Kept");
    EXPECT_DOUBLE_EQ(b.PositionY, 7.25);

    TekKvLabelTopSettings c;
    c.LoadXML(doc, root, "Missing", '.');
    EXPECT_EQ(c.AdjustHoriz, TGLTextHorzAdjust::haCenter);
    EXPECT_DOUBLE_EQ(c.MaxDist, 3000);
}

TEST(LabelSettings, DepthXmlRoundTrip)
{
    TekKvLabelDepthSettings a;
    a.Offset = 3.5;
    a.Rotate = false;
    a.Color = clRed;
    QDomDocument doc;
    QDomElement root = Root(doc);
    a.SaveXML(doc, root, "LabelLayerSettings");
    TekKvLabelDepthSettings b;
    b.LoadXML(doc, root, "LabelLayerSettings", '.');
    EXPECT_DOUBLE_EQ(b.Offset, 3.5);
    EXPECT_FALSE(b.Rotate);
    EXPECT_EQ(b.Color, clRed);
    EXPECT_DOUBLE_EQ(b.MaxDist, 500);
}

TEST(Labels, PlacesFromSettingsAndScale)
{
    ProjectSettings()->SetVerticalScale(3);
    TekKvLabelTopSettings s;
    TekKvLabelTop top(nullptr, &s);
    EXPECT_DOUBLE_EQ(top.Position().y(), 5);
    top.HandleElevation = true;
    top.SetElevation(10);
    EXPECT_DOUBLE_EQ(top.Position().y(), 31);
    top.HandleElevation = false;
    top.UpdateverticalScale();
    EXPECT_DOUBLE_EQ(top.Position().y(), 1);
    top.OnGetLabelText = [](TekKvLabelTop *, QString &t) { t = "W 1"; };
    s.Direction = 45;
    top.UpdateSettings();
    EXPECT_EQ(top.Text(), "W 1");
    EXPECT_DOUBLE_EQ(top.TurnAngle(), 45);

    ProjectSettings()->SetFalseEasting(1000);
    ProjectSettings()->SetFalseNorthing(5000);
    top.SetEasting(1250);
    top.SetNorthing(4200);
    EXPECT_DOUBLE_EQ(top.Position().x(), 250);
    EXPECT_DOUBLE_EQ(top.Position().z(), 800);
    EXPECT_DOUBLE_EQ(top.Easting(), 1250);
    EXPECT_DOUBLE_EQ(top.Northing(), 4200);

    TekKvLabelDepthSettings ds;
    TekKvLabelDepth depth(nullptr, &ds);
    depth.UpdateverticalScale(2);
    depth.SetDepth(12.5f);
    depth.UpdateverticalScale(2);
    EXPECT_DOUBLE_EQ(depth.Position().y(), -25);
    depth.SetOffset(3);
    EXPECT_DOUBLE_EQ(depth.Position().x(), -3);
    EXPECT_EQ(depth.HorzAdjust(), TGLTextHorzAdjust::haRight);
    ResetProjectSettings();
}

TEST(Labels, VisibleDistanceIsStrictAndNeedsAViewer)
{
    const osg::Vec3d label(0, 0, 0);
    // No program object, no viewer: nothing is drawn.
    EXPECT_FALSE(LabelInSight(label, osg::Vec3d(10, 0, 0), 3000));
    QTemporaryDir root;
    TekKalvoraGlobal global(QStringLiteral("Kalvora3D"), root.path());
    EXPECT_FALSE(LabelInSight(label, osg::Vec3d(10, 0, 0), 3000)) << "no viewer yet";
    int stand_in = 0;
    global.SetKalvoraViewer(reinterpret_cast<TekKalvoraViewer *>(&stand_in));
    EXPECT_TRUE(LabelInSight(label, osg::Vec3d(2999, 0, 0), 3000));
    EXPECT_FALSE(LabelInSight(label, osg::Vec3d(3000, 0, 0), 3000)) << "equal is not nearer";
    EXPECT_FALSE(LabelInSight(label, osg::Vec3d(3000.5, 0, 0), 3000));
    global.SetKalvoraViewer(nullptr);
}

} // namespace
