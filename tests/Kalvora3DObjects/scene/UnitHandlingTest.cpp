// Project units: factors, distances, catalogues, XML.
#include "kvUnitHandling.h"

#include "kvFormatSettings.h"
#include "qmTypes.h"
#include "qmUtils.h"

#include <QDomDocument>

#include <gtest/gtest.h>

// Checks the unit object, which holds a factor, a label and a name for each kind of measure and
// uses the factors to convert coordinates. Distances are scaled to metres by the coordinate
// factors and then divided by the length factor. The catalogues map a unit name to its factor and
// label for each unit type and can be extended by the user. Saving writes the chosen units below a
// settings node, and loading takes them from there. Each test builds its own unit object, so the
// tests do not depend on their order.
TEST(UnitHandling, FreshObjectWorksInCoordinateUnits)
{
    TekKvUnitHandling u;
    for (double f :
         {u.XFactor(), u.YFactor(), u.ZFactor(), u.LengthFactor(), u.AreaFactor(), u.VolumeFactor(), u.RadiusFactor()})
        EXPECT_EQ(f, 1);
    EXPECT_TRUE(u.VectorThemesOK());
    // The root of 3² + 4² + 12² is 13; with all factors at 1 nothing is scaled.
    EXPECT_DOUBLE_EQ(u.DistanceXYZTwoPoints(0, 0, 0, 3, 4, 12), 13);
    EXPECT_DOUBLE_EQ(u.DistanceXYTwoPoints(1, 1, 4, 5), 5);
}

TEST(UnitHandling, FeetCoordinatesReportedInKilometres)
{
    TekKvUnitHandling u;
    u.SetXFactor(0.30480061);
    u.SetYFactor(0.30480061);
    u.SetZFactor(1);
    u.SetLengthFactor(1000);
    u.SetAreaFactor(1000000);
    u.SetVolumeFactor(1);
    u.SetRadiusFactor(0.30480061);
    // 3280.83 feet x 0.30480061 is about 1000 metres, and divided by the length factor of 1000
    // that is 1 kilometre.
    EXPECT_NEAR(u.DistanceXYTwoPoints(0, 0, 3280.83, 0), 1.0, 1e-5);
    // The result in metres uses the Z factor of 1 but not the length factor, so 10 stays 10
    // instead of becoming 0.01.
    EXPECT_NEAR(u.DistanceXYZTwoPointsInMeters(0, 0, 0, 0, 0, 10), 10, 1e-12);
    EXPECT_DOUBLE_EQ(u.ConvertXToMeter(100), 30.480061);
    EXPECT_DOUBLE_EQ(u.ConvertXToActualUnit(30.480061), 100);
    // X factor times Y factor turns square feet into square metres; the area factor then turns
    // these into square kilometres.
    EXPECT_DOUBLE_EQ(u.GetXYAreaConversionFactor(), 0.30480061 * 0.30480061 / 1000000);
    // A voxel's volume takes all three coordinate factors. Z and volume are both 1 here, so only
    // the square of the feet factor is left.
    EXPECT_DOUBLE_EQ(u.GetVoxelVolumeFactor(), 0.30480061 * 0.30480061);
    // Goes from the length unit to the radius unit: one kilometre is about 3280.83 feet.
    EXPECT_DOUBLE_EQ(u.GetRadiusConversionFactor(), 1000 / 0.30480061);
    // False with these factors, where Z is measured in another unit than X and Y.
    EXPECT_FALSE(u.VectorThemesOK());
}

TEST(UnitHandling, PolylineLengths)
{
    TekKvUnitHandling u;
    TqmCoords coords;
    coords.AddNew(0, 0, 0);
    // A single point has no segment, so both lengths are 0.
    EXPECT_EQ(u.GetXYLength(coords), 0);
    EXPECT_EQ(u.GetXYZLength(coords), 0);
    coords.AddNew(3, 4, 0);
    coords.AddNew(3, 4, 12);
    // The second segment is vertical: it adds nothing to the XY length of 5 but 12 to the XYZ
    // length, which makes 17.
    EXPECT_DOUBLE_EQ(u.GetXYLength(coords), 5);
    EXPECT_DOUBLE_EQ(u.GetXYZLength(coords), 17);
}

TEST(UnitHandling, CataloguesWithUserUnits)
{
    TekKvUnitHandling u;
    QStringList names;
    u.GetUnitNames(TekKvUnitType::utLength, names);
    EXPECT_EQ(names.size(), 5);
    EXPECT_EQ(names.first(), QStringLiteral("meter"));
    // The list is replaced and not extended: 6 names are left here, not 5 + 6.
    u.GetUnitNames(TekKvUnitType::utVolume, names);
    EXPECT_EQ(names.size(), 6);
    EXPECT_EQ(names.first(), QStringLiteral("cubic meter"));

    // A user unit joins the built-in ones, 5 become 6, and the base unit stays first.
    u.ExecuteAddUnit(TekKvUnitType::utLength, QStringLiteral("chain"), QStringLiteral("ch"), 20.1168);
    u.GetUnitNames(TekKvUnitType::utLength, names);
    EXPECT_EQ(names.size(), 6);
    EXPECT_EQ(names.first(), QStringLiteral("meter"));
    EXPECT_TRUE(names.contains(QStringLiteral("chain")));

    double factor = 0;
    QString label;
    u.GetUnitFromNameAndType(TekKvUnitType::utLength, QStringLiteral("chain"), factor, label);
    EXPECT_EQ(factor, 20.1168);
    EXPECT_EQ(label, QStringLiteral("ch"));
    u.GetUnitFromNameAndType(TekKvUnitType::utArea, QStringLiteral("acre"), factor, label);
    EXPECT_EQ(factor, 4046.8564224);
    EXPECT_EQ(label, QStringLiteral("ac"));
    EXPECT_THROW(u.GetUnitFromNameAndType(TekKvUnitType::utLength, QStringLiteral("Meter"), factor, label),
                 EListError); // names are compared with case

    QString shown;
    // A duplicate name is reported in a message before the exception is thrown, so the test has to
    // answer that message itself.
    const TMessageDlgHandler old = SetMessageDlgHandler([&](const QString &text, TMsgDlgType, TMsgDlgButtons) {
        shown = text;
        return TModalResult::mrOk;
    });
    EXPECT_THROW(u.ExecuteAddUnit(TekKvUnitType::utLength, QStringLiteral("meter"), QStringLiteral("x"), 2),
                 EDuplicateUnitName);
    EXPECT_EQ(shown, QStringLiteral("Duplicate names in unit lists are not allowed"));
    // The refused call carried a factor of 2; the entry must still have its old factor of 1.
    u.GetUnitFromNameAndType(TekKvUnitType::utLength, QStringLiteral("meter"), factor, label);
    EXPECT_EQ(factor, 1); // unchanged
    // The same name is free in another unit type.
    EXPECT_NO_THROW(u.ExecuteAddUnit(TekKvUnitType::utArea, QStringLiteral("meter"), QStringLiteral("x"), 2));
    SetMessageDlgHandler(old);
}

TEST(UnitHandling, XmlRoundTripAndMissingElement)
{
    // Keeps the decimal separator at a dot until the test ends, so the stored text can be compared
    // with "0.30480061". LoadXML is given the same separator.
    TScopedDecimalSeparator dot(QLatin1Char('.'));
    TekKvUnitHandling u;
    u.SetXFactor(0.30480061);
    u.SetYFactor(0.30480061);
    u.SetZFactor(0.914403);
    u.SetVolumeFactor(1233.481);
    u.SetAreaFactor(4046.8564224);
    u.SetLengthFactor(1609.34722);
    u.SetRadiusFactor(0.30480061);
    u.SetXYLabel(QStringLiteral("ft"));
    u.SetZLabel(QStringLiteral("yd"));
    u.SetVolumeLabel(QStringLiteral("a-ft"));
    u.SetAreaLabel(QStringLiteral("ac"));
    u.SetLengthLabel(QStringLiteral("mi"));
    u.SetRadiusLabel(QStringLiteral("ft"));
    u.SetXYName(QStringLiteral("feet"));
    u.SetZName(QStringLiteral("yards"));
    u.SetVolumeName(QStringLiteral("acre-foot"));
    u.SetAreaName(QStringLiteral("acre"));
    u.SetLengthName(QStringLiteral("miles"));
    u.SetRadiusName(QStringLiteral("feet"));

    QDomDocument doc;
    QDomElement settings = doc.createElement(QStringLiteral("Settings"));
    doc.appendChild(settings);
    u.SaveXML(doc, settings);
    const QDomElement node = settings.firstChildElement(QStringLiteral("UnitHandling"));
    QStringList order;
    // The order of the elements is part of the stored form, so it is compared as well as the
    // names.
    for (QDomElement e = node.firstChildElement(); !e.isNull(); e = e.nextSiblingElement())
        order << e.tagName();
    EXPECT_EQ(order.join(QLatin1Char(',')),
              QStringLiteral("XFactor,YFactor,ZFactor,VolumeFactor,AreaFactor,LengthFactor,RadiusFactor,XYLabel,ZLabel,"
                             "VolumeLabel,AreaLabel,LengthLabel,RadiusLabel,XYName,ZName,VolumeName,AreaName,"
                             "LengthName,RadiusName"));
    EXPECT_EQ(node.firstChildElement(QStringLiteral("XFactor")).text(), QStringLiteral("0.30480061"));

    TekKvUnitHandling r;
    r.LoadXML(doc, settings, QLatin1Char('.'));
    // The factors are compared exactly, so the text must carry enough digits to bring back the
    // same number.
    EXPECT_EQ(r.XFactor(), u.XFactor());
    EXPECT_EQ(r.ZFactor(), u.ZFactor());
    EXPECT_EQ(r.AreaFactor(), u.AreaFactor());
    EXPECT_EQ(r.LengthFactor(), u.LengthFactor());
    EXPECT_EQ(r.VolumeFactor(), u.VolumeFactor());
    EXPECT_EQ(r.RadiusFactor(), u.RadiusFactor());
    EXPECT_EQ(r.ZLabel(), QStringLiteral("yd"));
    EXPECT_EQ(r.LengthName(), QStringLiteral("miles"));

    QDomDocument empty;
    QDomElement none = empty.createElement(QStringLiteral("Settings"));
    empty.appendChild(none);
    // There is no UnitHandling element here. The object already holds loaded values, so keeping
    // them can be told apart from going back to the default factor of 1.
    r.LoadXML(empty, none, QLatin1Char('.'));
    EXPECT_EQ(r.XFactor(), u.XFactor());
    EXPECT_EQ(r.XYName(), QStringLiteral("feet"));
}
