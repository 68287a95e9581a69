// Number formats, point data files, variograms and session settings.
#include "kvFormatSettings.h"
#include "kvGSLibDataFile.h"
#include "kvGSLibFormat.h"
#include "kvGSLibSession.h"
#include "kvGSLibVariograms.h"
#include "qmTypes.h"
#include "TestUtils.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Splits at CR LF only and drops the empty piece after a final line end, so "a\r\nb\r\n" gives two
// entries. A file with bare LF would come back as one entry, which means the comparisons below
// check the line ends too.
QStringList Lines(const QString &AFile)
{
    QString s = QString::fromLatin1(kvtest::readFile(AFile));
    QStringList l = s.split("\r\n");
    if (!l.isEmpty() && l.last().isEmpty())
        l.removeLast();
    return l;
}

TEST(GSLibFormat, NumberTextIsLocaleFreeAndExact)
{
    // With a comma as the program's separator, a formatter that followed it would return "0,5" for
    // 0.5 and fail its case.
    TScopedDecimalSeparator comma(QLatin1Char(','));
    // The helpers differ in small ways that the cases pin down. F pads to the requested decimals
    // but turns to exponent form at 1e21, H drops the zero before the point, E15 writes three
    // exponent digits, and E23 writes four, with a blank in front of 100.
    struct Case
    {
        QString Got, Expected;
    } cases[] = {
        {kvgslib::G(1e21), "1E21"},
        {kvgslib::G(-1e21), "-1E21"},
        {kvgslib::G(1e-20), "1E-20"},
        {kvgslib::G(0.5), "0.5"},
        {kvgslib::G(150), "150"},
        {kvgslib::F(12.345, 4), "12.3450"},
        {kvgslib::F(500, 4), "500.0000"},
        {kvgslib::F(100000, 2), "100000.00"},
        {kvgslib::F(1e21, 2), "1E21"},
        {kvgslib::H(0.5), ".5"},
        {kvgslib::H(500), "500"},
        {kvgslib::H(10000), "10000"},
        {kvgslib::H(1.25), "1.25"},
        {kvgslib::TablePicture(0.5), "0.5"},
        {kvgslib::TablePicture(12), "12"},
        {kvgslib::TablePicture(-1.25), "-1.25"},
        {kvgslib::E15(1.5), "1.50000000000000E+000"},
        {kvgslib::E15(-2), "-2.00000000000000E+000"},
        {kvgslib::E15(123456.7), "1.23456700000000E+005"},
        {kvgslib::E15(0), "0.00000000000000E+000"},
        {kvgslib::E23(100), " 1.00000000000000E+0002"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(c.Got, c.Expected);
}

TEST(GSLibDataFile, LayoutVarianceDefaultsAndRoundTrip)
{
    QTemporaryDir dir;
    const QString f = dir.path() + "/GSLIBData.dat";
    TqmCoords empty;
    TekGSLibDataFile::SaveGslibDataFile(f, &empty);
    // An empty list still gives the full header: title, number of variables and five names. These
    // are indexes 0 to 6, so the first data row is l[7].
    EXPECT_EQ(Lines(f), QStringList({"GSLIB Datafile generate by Kalvora3D", "5", "X", "Y", "Z", "Value", "Variance"}));

    TqmCoords pts;
    // The variances 0, 0.3 and -1 cover a missing, a real and an invalid one. Zero and negative
    // ones are replaced on writing by the square of the default deviation: 0.5 gives 0.25 in rows
    // l[7] and l[9].
    pts.AddNew(1.5, -2, 123456.7, 0)->SetVariance(0);
    pts.AddNew(600000.123456789012, 6200000.98765432101, -12.25, 3.14159265358979)->SetVariance(0.3);
    pts.AddNew(1, 2, 3, 4)->SetVariance(-1);
    TekGSLibDataFile df;
    df.SetCoords(&pts);
    df.SetDefaultStdDev(0.5);
    df.SaveAs(f);
    QStringList l = Lines(f);
    ASSERT_EQ(l.size(), 10);
    EXPECT_EQ(l[7], "1.50000000000000E+000 -2.00000000000000E+000 1.23456700000000E+005 "
                    "0.00000000000000E+000 2.50000000000000E-001");
    EXPECT_TRUE(l[9].endsWith("2.50000000000000E-001"));
    // The default object writes 0.0001 for a missing variance.
    TekGSLibDataFile::SaveGslibDataFile(f, &pts);
    EXPECT_TRUE(Lines(f)[7].endsWith("1.00000000000000E-004"));

    TqmCoords back;
    // A point already in the list must be gone after reading: the count expected is 3, not 4.
    back.AddNew(9, 9, 9, 9);
    ASSERT_TRUE(TekGSLibDataFile::ReadFile(&back, f));
    ASSERT_EQ(back.Count(), 3);
    for (int i = 0; i < 3; ++i) {
        // The file keeps 15 significant digits, so the tolerance is relative to each number. For
        // the first point's value of 0 it becomes 0 and the match must be exact.
        EXPECT_NEAR(back[i]->Easting(), pts[i]->Easting(), 1e-14 * std::abs(pts[i]->Easting()));
        EXPECT_NEAR(back[i]->Northing(), pts[i]->Northing(), 1e-14 * std::abs(pts[i]->Northing()));
        EXPECT_NEAR(back[i]->Value(), pts[i]->Value(), 1e-14 * std::abs(pts[i]->Value()));
    }
    // Only the second point had a variance of its own. The other two were written with the
    // replacement, so they cannot return as 0 and -1.
    EXPECT_DOUBLE_EQ(back[1]->Variance(), 0.3);

    // Four variables: the first point is read and no variance is set; a bad
    // variance becomes -9999.
    kvtest::writeFile(f, "t\r\n4\r\nX\r\nY\r\nZ\r\nV\r\n1 2 3 4\r\n5 6 7 8\r\n");
    ASSERT_TRUE(TekGSLibDataFile::ReadFile(&back, f));
    ASSERT_EQ(back.Count(), 2);
    EXPECT_EQ(back[0]->Value(), 4);
    EXPECT_EQ(back[0]->Variance(), 0);
    kvtest::writeFile(f, "t\r\n5\r\nX\r\nY\r\nZ\r\nV\r\nVar\r\n1 2 3 4 abc\r\n");
    ASSERT_TRUE(TekGSLibDataFile::ReadFile(&back, f));
    ASSERT_EQ(back.Count(), 1);
    EXPECT_EQ(back[0]->Variance(), -9999);
    // The square root of 9999 is about 99.995, so STD() works on the magnitude of the negative
    // marker.
    EXPECT_NEAR(back[0]->STD(), 99.995, 1e-3);
    // A missing file leaves the list alone.
    EXPECT_FALSE(TekGSLibDataFile::ReadFile(&back, dir.path() + "/none.dat"));
    EXPECT_EQ(back.Count(), 1);
}

// Files written with LF line ends (as on Linux) read like CR LF ones: the
// last value of a line is no longer lost.
TEST(GSLibDataFile, LineFeedLineEndsKeepTheLastValue)
{
    QTemporaryDir dir;
    const QString f = dir.path() + "/lf.dat";
    struct Case
    {
        const char *text;
        int count;
        double lastValue, lastVariance;
    };
    // The rows cover LF alone, tabs between values with no line end after the last row, and a CR
    // LF header followed by a row ending in LF. Files with four variables expect variance 0, as
    // they have no column for it.
    const Case cases[] = {
        {"t\n4\nX\nY\nZ\nV\n1 2 3 4\n5 6 7 8\n", 2, 8, 0},
        {"t\n5\nX\nY\nZ\nV\nVar\n1 2 3 4 0.5\n5\t6\t7\t8\t0.25", 2, 8, 0.25},
        {"t\r\n4\r\nX\r\nY\r\nZ\r\nV\r\n1 2 3 4\n5 6 7 9\r\n", 2, 9, 0},
    };
    for (const Case &c : cases) {
        kvtest::writeFile(f, c.text);
        TqmCoords back;
        ASSERT_TRUE(TekGSLibDataFile::ReadFile(&back, f)) << c.text;
        ASSERT_EQ(back.Count(), c.count) << c.text;
        EXPECT_EQ(back[c.count - 1]->Value(), c.lastValue) << c.text;
        EXPECT_EQ(back[c.count - 1]->Variance(), c.lastVariance) << c.text;
    }
    // The classic sample file: 140 rows of five values each, the fifth the
    // variance.
    const QString real = QStringLiteral("/work/shared/testdata/real/gslib/cluster.dat");
    // The cases above have been checked by now, so a machine without the sample skips only the
    // checks below.
    if (!QFile::exists(real))
        GTEST_SKIP() << "no " << real.toStdString();
    TqmCoords cluster;
    ASSERT_TRUE(TekGSLibDataFile::ReadFile(&cluster, real));
    ASSERT_EQ(cluster.Count(), 140);
    EXPECT_DOUBLE_EQ(cluster[0]->Easting(), 39.5);
    EXPECT_DOUBLE_EQ(cluster[0]->Variance(), 1.619);
}

TEST(GSLibVariograms, LagOffsetsNamesAndComparison)
{
    TekVarioExpSpecs es;
    es.SetLags(20);
    // When a lag count is set, the maximum offset determines the separation: 1000 / 20 = 50.
    es.SetMaxLagOffset(1000);
    EXPECT_EQ(es.LagSeparation(), 50);
    es.SetLags(0);
    es.SetLagSeparation(30);
    // With a count of 0 the separation is kept and the count is derived instead: 1000 / 30 = 33.3,
    // which gives 33 lags.
    es.SetMaxLagOffset(1000);
    EXPECT_EQ(es.Lags(), 33);
    TekVarioModSpecs ms;
    ms.SetLags(0);
    ms.SetLagSeparation(0);
    // With neither count nor separation there is nothing to derive from. Both stay 0, and no
    // division by zero may happen.
    ms.SetMaxLagOffset(1000);
    EXPECT_EQ(ms.Lags(), 0);
    EXPECT_EQ(ms.LagSeparation(), 0);
    ms.SetLags(0);
    ms.SetLagSeparation(40);
    ms.SetMaxLagOffset(100); // 2.5 rounds to the even 2
    EXPECT_EQ(ms.Lags(), 2);

    EXPECT_EQ(TekVarioModStructure::GetStructureTypeFromString("gaussian"), TekVarioStructureType::vstGaussian);
    // An unknown name is treated in two ways: the static lookup falls back to spherical, while the
    // setter below keeps the type the structure already had, here power.
    EXPECT_EQ(TekVarioModStructure::GetStructureTypeFromString("Linear"), TekVarioStructureType::vstSpherical);
    TekVarioModStructure s;
    s.SetStructureType(TekVarioStructureType::vstPower);
    s.SetStructureTypeFromString("Linear");
    EXPECT_EQ(s.StructureType(), TekVarioStructureType::vstPower);

    TekVarioMod a, b;
    a.Structures()->Add(new TekVarioModStructure());
    b.Structures()->Add(new TekVarioModStructure());
    // Only b gets 7 lags, yet the two models still count as identical. A second structure in b is
    // what makes them differ.
    b.VarioModSpecs()->SetLags(7);
    EXPECT_TRUE(a.IdenticalTo(&b));
    b.Structures()->Add(new TekVarioModStructure());
    EXPECT_FALSE(a.IdenticalTo(&b));

    TekVarioLagList lags, copy;
    lags.AddNew(3, 10, 2);
    copy.Assign(&lags);
    // Assign() copies the lag distance but not the number, so the 3 given above comes back as 0.
    EXPECT_EQ(copy.GetItem(0)->Number(), 0);
    EXPECT_EQ(copy.GetItem(0)->Lag(), 10);
}

TEST(GSLibVariograms, ModelFileAndProjectXml)
{
    TScopedDecimalSeparator comma(QLatin1Char(','));
    QTemporaryDir dir;
    TekVarioMod m;
    m.VarioModSpecs()->SetNugget(0.125);
    m.VarioModSpecs()->SetAzimuth(33.3);
    auto *s = new TekVarioModStructure();
    s->SetStructureType(TekVarioStructureType::vstExponential);
    s->SetHMax(1234.5678);
    m.Structures()->Add(s);
    m.VarioLags()->AddNew(1, 12.345, 3.5);
    const QString file = dir.path() + "/model.xml";
    m.SaveToFile(file);
    // Saving to a model file leaves this flag on, although the file itself must hold no Lag
    // element, as checked below.
    EXPECT_TRUE(m.SaveLags());
    if (kvtest::haveProgram("xmllint"))
        EXPECT_EQ(kvtest::runProgram("xmllint", {"--noout", file}), 0);
    TekVarioMod back;
    back.LoadFromFile(file);
    // The model read back has no lags while m has one, so lags do not count in this comparison.
    EXPECT_TRUE(back.IdenticalTo(&m));
    EXPECT_EQ(back.Structures()->GetItem(0)->HMax(), 1234.5678);
    EXPECT_EQ(back.VarioLags()->Count(), 0);
    EXPECT_FALSE(QString::fromUtf8(kvtest::readFile(file)).contains("<Lag>"));

    // Project XML: lags with two decimals in the program's separator.
    TekGSLibSession session(nullptr, dir.path());
    session.VarioMod()->Assign(&m);
    session.VarioExp()->VarioLags()->AddNew(1, 12.345, 0.5);
    session.VarioExp()->VarioExpSpecs()->SetLagSeparation(12.345);
    session.SetMode(TekGSLibMode::gsli3D);
    QDomDocument doc;
    QDomElement root = doc.createElement("Algorithm");
    doc.appendChild(root);
    session.SaveXML(doc, root);
    const QString text = doc.toString();
    EXPECT_TRUE(text.contains("<Lag>12,35</Lag>")) << text.toStdString();
    EXPECT_TRUE(text.contains("<LagSeparation>12,345</LagSeparation>"));
    TekGSLibSession loaded(nullptr, dir.path());
    loaded.LoadXML(doc, root, QLatin1Char(','));
    // Holds although the lag 12.345 was rounded to 12.35 and the 3D mode was not restored, so
    // neither difference counts here.
    EXPECT_TRUE(loaded.IdenticalTo(&session));
    EXPECT_EQ(loaded.VarioExp()->VarioLags()->Count(), 1);
    EXPECT_EQ(loaded.VarioExp()->VarioExpSpecs()->LagSeparation(), 12.345);
    EXPECT_EQ(loaded.VarioMod()->VarioLags()->GetItem(0)->Lag(), 12.35);
    EXPECT_EQ(loaded.Mode(), TekGSLibMode::gsli2D); // settings are not persisted
    EXPECT_EQ(loaded.KrigingSpecs()->GridNodesX, 0);

    EXPECT_THROW(back.LoadFromFile(dir.path() + "/missing.xml"), kv::EKvError);
}

TEST(GSLibSession, DefaultsAssignAndSeeds)
{
    TekGSLibKrigingSpecs ks;
    // New kriging settings start with zero limits and need SetDefault() to become usable, whereas
    // the simulation settings below have theirs from construction.
    EXPECT_EQ(ks.SearchTrimLower, 0);
    ks.SetDefault();
    // Trimming limits that keep the data.
    EXPECT_EQ(ks.SearchTrimLower, -1e21);
    EXPECT_EQ(ks.SearchTrimUpper, 1e21);
    EXPECT_EQ(ks.SearchMaxData, 100);
    EXPECT_EQ(ks.GridNodesX, 100);
    TekGSLibSimSpecs ss;
    EXPECT_EQ(ss.SearchTrimLower, -1e21);
    EXPECT_EQ(ss.SearchMaxData, 8);
    EXPECT_EQ(ss.ResultFileName, "sgsimout.grd");
    // Without UseRandomSeed each call gives the same seed, so a simulation can be repeated. With
    // it the seed must lie in 0 to 699999, tested over 20 draws since a single one could fit by
    // chance.
    ss.UpdateRandomSeed();
    EXPECT_EQ(ss.RandomNumberSeed, 690690);
    ss.UpdateRandomSeed();
    EXPECT_EQ(ss.RandomNumberSeed, 690690);
    ss.UseRandomSeed = true;
    for (int i = 0; i < 20; ++i) {
        ss.UpdateRandomSeed();
        EXPECT_GE(ss.RandomNumberSeed, 0);
        EXPECT_LT(ss.RandomNumberSeed, 700000);
    }
    ks.KrigingType = TekGSLibKrigingType::ktOK;
    ks.ResultFileNames = {"a.grd"};
    ss.InitFromKrigingSpecs(&ks);
    EXPECT_EQ(ss.SimulationType, TekGSLibSimulationType::stOK);
    EXPECT_EQ(ss.ResultFileName, "a.grd");

    // One folder is given without and one with a closing slash. After Assign() b has the folder of
    // a, where WorkingDir() has no slash at the end and WorkingPath() adds one.
    TekGSLibSession a(nullptr, "/tmp/a"), b(nullptr, "/tmp/b/");
    a.SetMode(TekGSLibMode::gsli3D);
    b.Assign(&a);
    EXPECT_EQ(b.Mode(), TekGSLibMode::gsli3D);
    EXPECT_EQ(b.WorkingDir(), "/tmp/a");
    EXPECT_EQ(b.WorkingPath(), "/tmp/a/");
    EXPECT_EQ(TekGSLibSession::GetKrigingTypeAsString(TekGSLibKrigingType::ktOK), "Ordinary Kriging");
    EXPECT_EQ(TekGSLibSession::CreateDefaultMod()->Structures()->Count(), 1);
    b.CoordAddNew(0, 0, 0, 2);
    b.CoordAddNew(0, 0, 0, 4);
    EXPECT_EQ(b.DataMean(), 3);
    // The sample variance divides by n - 1: (1 + 1) / 1 = 2 for the values 2 and 4. Dividing by n
    // would give 1.
    EXPECT_EQ(b.DataSampVar(), 2);
}

} // namespace
