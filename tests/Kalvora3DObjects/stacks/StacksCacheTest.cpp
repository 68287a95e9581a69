// Stacks and wells caches: a round trip compares equal; records written by
// older versions (byte layouts built here by hand) read with the fields their
// version has; counts that do not fit the file are refused.
#include "kvCacheFile.h"
#include "kvCacheManager.h"
#include "kvWells.h"

#include "kvKalvoraSettings.h"
#include "qmXMLUtils.h"

#include <QDataStream>
#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// A little-endian writer of the cache primitives.
struct Bytes
{
    // Must be declared before S, which is constructed on the address of this array; members are
    // initialised in order of declaration.
    QByteArray Data;
    QDataStream S{&Data, QIODevice::WriteOnly};
    Bytes()
    {
        S.setByteOrder(QDataStream::LittleEndian);
        // QDataStream applies this setting to float and double alike, so single precision is the
        // resting state and keeps Sin at 4 bytes.
        S.setFloatingPointPrecision(QDataStream::SinglePrecision);
    }
    // Writes a 16-bit byte count and then the raw bytes, without a terminator. "W 1" takes 2 + 3 =
    // 5 bytes.
    void Str(const QByteArray &s)
    {
        S << quint16(s.size());
        S.writeRawData(s.constData(), int(s.size()));
    }
    void Wor(quint16 v) { S << v; }
    void Int(qint32 v) { S << v; }
    void Boo(bool v) { S << quint8(v ? 1 : 0); }
    void Sin(float v) { S << v; }
    void Dbl(double v)
    {
        // Without the switch the double would be written as 4 bytes; without the switch back, each
        // later Sin would take 8.
        S.setFloatingPointPrecision(QDataStream::DoublePrecision);
        S << v;
        S.setFloatingPointPrecision(QDataStream::SinglePrecision);
    }
};

// One well of one layer and one screen and one water level, as a cache of
// that version writes it.
QByteArray LegacyWellsFile(int v, int count = 1)
{
    // The order of the writes is the file layout, and each test of v adds the fields that came
    // with a later version. Exactly one record is written whatever count says, so a caller can
    // make the count disagree with the data.
    Bytes b;
    // The five magic bytes have no length in front, unlike the class name, which goes through Str.
    b.S.writeRawData("KvDAT", 5);
    b.Wor(quint16(v));
    b.Str("TekKvWells");
    b.Int(count);
    b.Str("W 1");
    // The two branches carry different eastings, .5 and .25, so a reader that takes the wrong
    // width or branch is noticed. The double northing needs its width: floats near 6100000 are 0.5
    // apart and cannot hold .75.
    if (v <= 3) {
        b.Sin(512000.5f);
        b.Sin(6100000.0f);
    } else {
        b.Dbl(512000.25);
        b.Dbl(6100000.75);
    }
    b.Sin(12.5f);
    if (v > 8)
        b.Int(0);
    b.Str("W1");
    b.Sin(12.5f);
    b.Boo(true);
    b.Str("old remark");
    b.Boo(false);
    if (v > 2)
        b.Boo(true); // hide labels
    if (v > 5) {
        b.Sin(45);
        b.Sin(3);
    }
    // This first word is the layer count, which the test of oversized counts finds by its byte
    // offset and overwrites. A field added between the remark and this point shifts that offset.
    b.Wor(1);
    b.Wor(1);
    b.Sin(0);
    b.Sin(8);
    b.Boo(false);
    b.Int(0x00FF00);
    b.Str("ML");
    b.Wor(1); // screens
    b.Wor(2);
    b.Sin(4);
    b.Sin(6);
    if (v > 14)
        b.Str("Bottom: 2 below top");
    if (v > 15)
        b.Wor(3);
    b.Wor(1); // water levels
    b.Sin(9);
    b.Sin(3.5f);
    b.Dbl(45000.5);
    b.Wor(2);
    if (v > 14) {
        b.Str("V");
        b.Dbl(40000);
    }
    return b.Data;
}

class WellsCache : public ::testing::Test
{
protected:
    // Writes data to disk and returns a cache file opened on it with the header already read, so
    // the stream stands at the record count. The fixture owns the object: the next call overwrites
    // the same path and replaces the file, so a returned pointer must not be kept across calls.
    TekKvCacheFile *FileWith(const QByteArray &data)
    {
        const QString path = dir.filePath("wells.kvdat");
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(data);
        f.close();
        file = std::make_unique<TekKvCacheFile>(QStringLiteral("TekKvWells"));
        file->SetFileNameFull(path);
        file->StreamOpen();
        file->ReadHeader();
        return file.get();
    }
    // Declared before file, so it is destroyed after it: the cache file object is gone by the time
    // the directory is removed.
    QTemporaryDir dir;
    std::unique_ptr<TekKvCacheFile> file;
};

TEST_F(WellsCache, EveryVersionGateReads)
{
    // The versions lie on both sides of each gate in LegacyWellsFile: 2 and 3 for v > 2, 3 and 5
    // for v > 3, 5 and 9 for v > 5 and v > 8, 14 and 15 for v > 14, 15 and 18 for v > 15. A new
    // gate needs a version on each side here too.
    for (int v : {2, 3, 5, 9, 13, 14, 15, 18}) {
        // A new object for each version keeps a value read in one pass from satisfying the checks
        // of the next.
        TekKvWells wells;
        wells.LoadStacksStream(FileWith(LegacyWellsFile(v)));
        ASSERT_EQ(wells.StackCount(), 1) << v;
        const TekKvWell *w = wells.Well(0);
        EXPECT_EQ(w->IDStr(), "W 1") << v;
        EXPECT_DOUBLE_EQ(w->Easting(), v <= 3 ? 512000.5 : 512000.25) << v;
        EXPECT_EQ(w->HideLabels(), v > 2) << v;
        EXPECT_EQ(w->IncDirection(), v > 5 ? 45.0f : 0.0f) << v;
        EXPECT_TRUE(w->Disabled()) << v;
        ASSERT_EQ(w->CylinderLayerInfos()->Count(), 1) << v;
        EXPECT_EQ(static_cast<const TekKvCylinderLayerWellInfo *>(w->CylinderLayerInfos()->Items(0))->Code(), "ML");
        ASSERT_EQ(w->FilterInfos().size(), 1u) << v;
        EXPECT_EQ(w->FilterInfos()[0].DefaultsUsed, v > 14 ? "Bottom: 2 below top" : "") << v;
        // Files up to version 15 hold no intake number, and the reader has to supply 1, not 0.
        EXPECT_EQ(w->FilterInfos()[0].IntakeNumber, v > 15 ? 3 : 1) << v;
        ASSERT_EQ(w->WaterLevelInfos().size(), 1u) << v;
        EXPECT_EQ(w->WaterLevelInfos()[0].DateTime, 45000.5) << v;
        EXPECT_EQ(w->Purpose(), v > 14 ? "V" : "") << v;
        EXPECT_EQ(w->DrillDate(), v > 14 ? 40000 : 0) << v;
    }
}

TEST_F(WellsCache, CountsThatDoNotFitTheFileAreRefused)
{
    TekKvWells wells;
    // Two thousand million still fits a signed 32-bit integer, so the count arrives positive and
    // can only be refused by comparing it with the size of the file. The -1 below covers the
    // negative side.
    EXPECT_THROW(wells.LoadStacksStream(FileWith(LegacyWellsFile(18, 2000000000))), ECacheFileException);
    // The refusal must come before any stack is added.
    EXPECT_EQ(wells.StackCount(), 0);
    EXPECT_THROW(wells.LoadStacksStream(FileWith(LegacyWellsFile(18, -1))), ECacheFileException);
    // A layer count beyond the file's end.
    QByteArray data = LegacyWellsFile(18);
    // From the start of the remark: its 10 bytes, one flag, the hide-labels flag, and two singles
    // of 4 bytes each. This sum holds for version 18, where all these fields are present.
    const int layerCountAt = data.indexOf(QByteArray("old remark")) + 10 + 1 + 1 + 8;
    // Both bytes of the 16-bit count are set, which makes it 65535 layers in either byte order.
    data[layerCountAt] = char(0xFF);
    data[layerCountAt + 1] = char(0xFF);
    TekKvWells w2;
    EXPECT_THROW(w2.LoadStacksStream(FileWith(data)), ECacheFileException);
    // A truncated record raises the read error.
    TekKvWells w3;
    // The first 60 bytes hold the header, the count and the record up to its second 12.5, so the
    // cut falls just before the flag that follows. The header and the count of 1 are in order, and
    // the failure has to come from reading the record itself.
    EXPECT_THROW(w3.LoadStacksStream(FileWith(LegacyWellsFile(18).left(60))), ECacheFileException);
}

TEST_F(WellsCache, RoundTripComparesEqual)
{
    TekKvWells a;
    a.LoadStacksStream(FileWith(LegacyWellsFile(18)));
    const QString path = dir.filePath("again.kvdat");
    {
        // The writer lives in its own block and is freed there, so that its output is complete
        // before the file is opened for reading.
        TekKvCacheFile out(QStringLiteral("TekKvWells"));
        out.SetFileNameFull(path);
        out.StreamCreate();
        out.WriteHeader();
        a.SaveStacksStream(&out);
        out.StreamFree();
    }
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The comparison holds only while 18 is the version that WriteHeader writes. When the format
    // grows, LegacyWellsFile needs the new fields and this test the new number.
    EXPECT_EQ(f.readAll(), LegacyWellsFile(18)) << "byte for byte what the current version writes";
}

// A layer keeps its code as a place in its own wells object's table of codes:
// two objects side by side, texts that differ only in case, the empty code,
// the cache into a third object, and a cleared object that starts its table
// over all keep every layer's text.
TEST_F(WellsCache, LayerCodesStayWithTheirObjectThroughCacheAndClear)
{
    struct TWellCodes
    {
        // Points at one of the test's own objects and does not own it.
        TekKvWells *Wells;
        QStringList Codes;
    };
    TekKvWells a, b;
    // The entries alternate between the objects, so a table shared by mistake would mix their
    // codes. The first and third entries become wells 0 and 1 of a, the second becomes well 0 of
    // b.
    const std::vector<TWellCodes> wells = {
        {&a, {"ML", "DS", "", "ml", "ML"}}, {&b, {"GS", "ML", "GS"}}, {&a, {"DS", "KS", "ML"}}};
    auto add = [](TekKvWells &AWells, const QStringList &ACodes) {
        auto s = AWells.CreateStack();
        s->SetIDStr(QString::number(AWells.StackCount() + 1));
        for (int l = 0; l < ACodes.size(); ++l) {
            // Add returns the base layer type; the cast is unchecked and relies on a wells object
            // creating well layers.
            auto *info = static_cast<TekKvCylinderLayerWellInfo *>(s->CylinderLayerInfos()->Add(s.get()));
            info->Top = float(l);
            info->Bottom = float(l + 1);
            info->LayerNumber = std::uint16_t(l + 1);
            info->SetCode(ACodes[l]);
        }
        AWells.AddStack(std::move(s));
    };
    auto codesOf = [](const TekKvWell *AWell) {
        QStringList codes;
        for (int l = 0; l < AWell->CylinderLayerInfos()->Count(); ++l)
            codes << static_cast<const TekKvCylinderLayerWellInfo *>(AWell->CylinderLayerInfos()->Items(l))->Code();
        return codes;
    };
    for (const TWellCodes &w : wells)
        add(*w.Wells, w.Codes);
    // Read back only after all wells are in, so that codes added later, in either object, would
    // show if they disturbed earlier layers.
    EXPECT_EQ(codesOf(a.Well(0)), wells[0].Codes);
    EXPECT_EQ(codesOf(b.Well(0)), wells[1].Codes);
    EXPECT_EQ(codesOf(a.Well(1)), wells[2].Codes);
    EXPECT_EQ(a.LayerCodeCount(), 5) << "the empty code, ML, DS, ml and KS, each once";
    // The layers of b use just GS and ML, yet 3 is expected: the empty code has its place in the
    // table even when no layer carries it.
    EXPECT_EQ(b.LayerCodeCount(), 3);

    const QString path = dir.filePath("codes.kvdat");
    {
        TekKvCacheFile out(QStringLiteral("TekKvWells"));
        out.SetFileNameFull(path);
        out.StreamCreate();
        out.WriteHeader();
        a.SaveStacksStream(&out);
        out.StreamFree();
    }
    // A third object has to build its own table from the cached texts. Only a was saved, so its
    // two wells match entries 0 and 2 of the list.
    TekKvWells c;
    {
        TekKvCacheFile in(QStringLiteral("TekKvWells"));
        in.SetFileNameFull(path);
        in.StreamOpen();
        in.ReadHeader();
        c.LoadStacksStream(&in);
    }
    ASSERT_EQ(c.StackCount(), 2);
    EXPECT_EQ(codesOf(c.Well(0)), wells[0].Codes);
    EXPECT_EQ(codesOf(c.Well(1)), wells[2].Codes);

    // After the clear, PL takes a place that an old code may have held. Layers of b and c must
    // still read their own texts, which they would not if they looked codes up in a's table.
    a.Clear();
    add(a, {"PL", "ML"});
    EXPECT_EQ(codesOf(a.Well(0)), QStringList({"PL", "ML"}));
    EXPECT_EQ(a.LayerCodeCount(), 3) << "a cleared object's table holds only the codes of its new layers";
    EXPECT_EQ(codesOf(b.Well(0)), wells[1].Codes) << "the other object's layers are untouched";
    EXPECT_EQ(codesOf(c.Well(1)), wells[2].Codes);
}

// A stack's label above it: the ID without its spaces is kept once, in the
// ID, yet reads, writes and outlives a change of the ID as any other label.
TEST_F(WellsCache, TopLabelsReadAsSetThroughAnIDChangeAndTheCache)
{
    struct TCase
    {
        const char *ID, *Label;
    };
    // The pairs cover a label equal to the ID without its spaces (also with spaces at both ends),
    // an ID that has no spaces, an empty label, a label that keeps the ID's space, and an
    // unrelated text. Only labels of the first two kinds can be derived from the ID; the others
    // must be kept as given.
    const TCase cases[] = {
        {"100. 1234", "100.1234"}, {"W1", "W1"}, {"W 1", ""}, {"W 1", "W 1"}, {"W 1", "X1"}, {" A B ", "AB"}};
    TekKvWells a;
    for (const TCase &c : cases) {
        auto s = a.CreateStack();
        s->SetIDStr(QString::fromLatin1(c.ID));
        s->SetTopLabelText(QString::fromLatin1(c.Label));
        EXPECT_EQ(s->TopLabelText(), c.Label) << c.ID;
        EXPECT_EQ(s->GetTopLabelText(), c.Label) << c.ID;
        a.AddStack(std::move(s));
    }
    const QString path = dir.filePath("labels.kvdat");
    {
        TekKvCacheFile out(QStringLiteral("TekKvWells"));
        out.SetFileNameFull(path);
        out.StreamCreate();
        out.WriteHeader();
        a.SaveStacksStream(&out);
        out.StreamFree();
    }
    TekKvWells b;
    {
        TekKvCacheFile in(QStringLiteral("TekKvWells"));
        in.SetFileNameFull(path);
        in.StreamOpen();
        in.ReadHeader();
        b.LoadStacksStream(&in);
    }
    ASSERT_EQ(b.StackCount(), int(std::size(cases)));
    // Both objects are compared with the table of cases, not with each other, so the IDs of a can
    // be changed inside the loop.
    for (int i = 0; i < b.StackCount(); ++i) {
        EXPECT_EQ(b.Stacks(i)->IDStr(), cases[i].ID);
        EXPECT_EQ(b.Stacks(i)->TopLabelText(), cases[i].Label) << cases[i].ID;
        // The label made of the old ID stays when the ID changes.
        a.Stacks(i)->SetIDStr(QStringLiteral("9 9"));
        // A label derived anew from the changed ID would read "99". The empty label must stay
        // empty as well.
        EXPECT_EQ(a.Stacks(i)->TopLabelText(), cases[i].Label) << cases[i].ID;
    }
}

} // namespace

namespace {

// Appends an element to p and returns it for nesting. QDomElement is a handle to a shared node, so
// passing p by value still changes the tree. A null text, the default, adds no text node, whereas
// an empty but non-null one does.
QDomElement Child(QDomDocument &d, QDomElement p, const QString &name, const QString &text = QString())
{
    QDomElement e = d.createElement(name);
    if (!text.isNull())
        e.appendChild(d.createTextNode(text));
    p.appendChild(e);
    return e;
}

TEST(StacksXml, OldStacksNodeAppendsStacksAndFirstKeyWins)
{
    QDomDocument d;
    QDomElement obj = d.createElement("Object");
    d.appendChild(obj);
    // The same key appears twice with opposite values; the load has to keep the first, True.
    Child(d, obj, "ProLayersOutline", "True");
    Child(d, obj, "ProLayersOutline", "False");
    QDomElement stacks = Child(d, obj, "Stacks");
    for (int i = 0; i < 3; ++i) {
        QDomElement s = Child(d, stacks, "Stack");
        Child(d, s, "IDStr", QString("S%1").arg(i));
        // Present in each stack but not to be taken as the elevation: stack 0 has only this key
        // and must read 0.
        Child(d, s, "KvZ", "55.5");
        // Gives 10.5 to S1 and 20.5 to S2, while S0 goes without.
        if (i > 0)
            Child(d, s, "OrigElevation", QString("%1.5").arg(10 * i));
        QDomElement layers = Child(d, s, "Layers");
        // The layers run from 0 to 4 and from 4 to 8, and only the second has a colour, so the
        // first shows the fallback.
        for (int l = 0; l < 2; ++l) {
            QDomElement ln = Child(d, layers, "Layer");
            Child(d, ln, "Top", QString::number(l * 4));
            Child(d, ln, "Bottom", QString::number(l * 4 + 4));
            if (l == 1)
                Child(d, ln, "Color", "255");
        }
    }
    QTemporaryDir dir;
    TekKvWells w;
    w.CacheManager()->SetCacheFolder(dir.path());
    // Loading must append to this stack: 1 + 3 makes 4, and S0 to S2 land at indexes 1 to 3.
    w.AddStack(w.CreateStack()); // one present before
    w.LoadXML(d, obj);
    EXPECT_TRUE(w.ProLayersOutline);
    EXPECT_FALSE(w.ProModelsOutline);
    ASSERT_EQ(w.StackCount(), 4);
    EXPECT_EQ(w.Stacks(1)->IDStr(), "S0");
    EXPECT_EQ(w.Stacks(1)->Elevation(), 0) << "no OrigElevation: 0, not KvZ";
    EXPECT_FLOAT_EQ(float(w.Stacks(2)->Elevation()), 10.5f);
    for (int i = 1; i < 4; ++i) {
        ASSERT_EQ(w.Stacks(i)->CylinderLayerInfos()->Count(), 2);
        EXPECT_EQ(w.Stacks(i)->CylinderLayerInfos()->Items(0)->Color, 0xFFFFFF) << "white without a colour";
        EXPECT_EQ(w.Stacks(i)->CylinderLayerInfos()->Items(1)->Color, 255);
        EXPECT_FLOAT_EQ(w.Stacks(i)->CylinderLayerInfos()->Items(1)->Bottom, 8);
    }
}

TEST(StacksXml, SettingsRoundTrip)
{
    QTemporaryDir dir;
    TekKvWells a;
    a.CacheManager()->SetCacheFolder(dir.path());
    a.Slices = 9;
    a.Radius = 2.25;
    a.ShowAllClose = false;
    a.IndicatorColor = 0x123456;
    a.ProLayersOutline = false;
    a.ProModelsOutline = true;
    a.ProLabelIDHeight = -15;
    a.ProOpacity = 0.35;
    a.SetInifiniteThickness(3.5);
    a.FilterStartAngle = -45.5;
    a.WaterLevelVisible = false;
    a.ProFilterStyle = TekKvFilterProStyle::pfsCrossHatch;
    a.SnapSTD = 0.125;
    a.FilterDefalutLength = 3.75;
    // Starting from an empty list makes the single symbol added below the whole content, so b must
    // end with a count of exactly 1.
    a.Symbols()->Clear();
    a.Symbols()->AddNew(7, "ML", "Moraine clay", 0x00AA00);
    QDomDocument d;
    QDomElement obj = d.createElement("Object");
    d.appendChild(obj);
    a.SaveXML(d, obj);
    // The node name differs from the member name by an "s". The round trip alone would pass with
    // any spelling that saving and loading share, so the key is looked up in the document itself.
    EXPECT_FALSE(XMLFindChildNode(obj, "ProLabelsIDHeight").isNull()) << "the key spells ProLabels";
    TekKvWells b;
    b.CacheManager()->SetCacheFolder(dir.path());
    b.LoadXML(d, obj);
    EXPECT_EQ(b.Slices, 9);
    EXPECT_EQ(b.Radius, 2.25);
    EXPECT_FALSE(b.ShowAllClose);
    EXPECT_EQ(b.IndicatorColor, 0x123456);
    EXPECT_FALSE(b.ProLayersOutline);
    EXPECT_TRUE(b.ProModelsOutline);
    EXPECT_EQ(b.ProLabelIDHeight, -15);
    EXPECT_DOUBLE_EQ(b.ProOpacity, 0.35);
    EXPECT_DOUBLE_EQ(b.InifiniteThickness(), 3.5);
    EXPECT_DOUBLE_EQ(b.FilterStartAngle, -45.5);
    EXPECT_FALSE(b.WaterLevelVisible);
    EXPECT_EQ(b.ProFilterStyle, TekKvFilterProStyle::pfsCrossHatch);
    EXPECT_DOUBLE_EQ(b.SnapSTD, 0.125);
    EXPECT_DOUBLE_EQ(b.FilterDefalutLength, 3.75);
    ASSERT_EQ(b.Symbols()->Count(), 1);
    // Added as "ML" and found as "ml": symbol lookup ignores case, although the table of layer
    // codes keeps the two apart.
    EXPECT_EQ(b.Symbols()->GetText("ml"), "Moraine clay");
    // A project without a Symbols node opens with an empty list: codes draw white.
    QDomDocument d2;
    QDomElement o2 = d2.createElement("Object");
    d2.appendChild(o2);
    TekKvWells c;
    c.CacheManager()->SetCacheFolder(dir.path());
    c.LoadXML(d2, o2);
    EXPECT_EQ(c.Symbols()->Count(), 0);
}

TEST(StacksVerticalScale, InclinedAxisScale)
{
    // This setting is global to the process, which is why the test ends by resetting it. The
    // checks are all EXPECT: a failing ASSERT would return early and leave the scale of 3 to the
    // tests that follow.
    ProjectSettings()->SetVerticalScale(3);
    TekKvCylinderStacks c;
    c.IncActive = true;
    TekKvCylinderStack *s = c.AddStack(c.CreateStack());
    // Straight along y the whole length is stretched, so the scale equals the vertical scale. Each
    // change needs a new call of UpdateVerticalScale before the result is read.
    s->SetIncNormal(osg::Vec4f(0, 1, 0, 0));
    s->UpdateVerticalScale();
    EXPECT_FLOAT_EQ(s->IncScale(), 3);
    EXPECT_NEAR((s->AxisUp() - osg::Vec3d(0, 1, 0)).length(), 0, 1e-9);
    s->SetIncNormal(osg::Vec4f(1, 1, 0, 0));
    s->UpdateVerticalScale();
    // Only the y part is multiplied: (1, 1, 0) becomes (1, 3, 0), of length sqrt(1 + 9). The
    // normal is not brought to unit length first, which would give sqrt(5).
    EXPECT_NEAR(s->IncScale(), std::sqrt(10.0), 1e-6);
    c.IncActive = false;
    s->UpdateVerticalScale();
    // With inclination off the slanted normal no longer counts and the plain vertical scale
    // applies.
    EXPECT_FLOAT_EQ(s->IncScale(), 3);
    ResetProjectSettings();
}

TEST(StacksMetaCache, LegacyTextFileIsImportedOnceAndSingleCoordinatesRead)
{
    QTemporaryDir dir;
    TekKvWells w;
    w.SetLocalDir(dir.path());
    w.CacheManager()->SetCacheFolder(dir.path());
    const QString legacy = QDir(dir.path()).filePath("~MetaTable.txt");
    {
        QFile f(legacy);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // One record per line, fields split by semicolons: the ID, the disabled flag as 1 or 0,
        // two coordinates and the remark, with CR LF line ends that must not end up in the remark.
        f.write("W1;1;512000.5;6100000.25;salt\r\nW2;0;1;2;checked\r\n");
    }
    ASSERT_EQ(w.CacheManager()->VersionRead(), 0);
    w.LoadCache();
    // Removing the text file is what keeps the import from running again.
    EXPECT_FALSE(QFile::exists(legacy));
    ASSERT_EQ(w.MetaTable()->Count(), 2);
    // The ID was stored as "W1", so this lookup also checks that case is ignored.
    auto *item = static_cast<TekMetaTableItemCylinderStack *>(w.MetaTable()->GetMetaTableItem("w1"));
    ASSERT_TRUE(item);
    EXPECT_TRUE(item->Disabled);
    EXPECT_EQ(item->Remark, "salt");
    // With the text file gone, the imported rows last only if the import has left a cache file
    // behind.
    EXPECT_TRUE(w.CacheManager()->GetCacheFile(TekKvCylinderStacks::MetaTableCacheName(), false));

    // A version-3 meta cache keeps single-precision coordinates.
    Bytes b;
    // Same header as the wells cache, then the row count and one row: ID, disabled flag, two
    // singles and remark.
    b.S.writeRawData("KvDAT", 5);
    b.Wor(3);
    b.Str("TekKvWells");
    b.Int(1);
    b.Str("W9");
    b.Boo(true);
    // 100.5 and 200.25 are exact in single precision, so the exact comparisons below still hold
    // after widening to double.
    b.Sin(100.5f);
    b.Sin(200.25f);
    b.Str("r");
    const QString path = dir.filePath("meta3.kvdat");
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(b.Data);
    }
    TekKvCacheFile file(QStringLiteral("TekKvWells"));
    file.SetFileNameFull(path);
    file.StreamOpen();
    file.ReadHeader();
    w.MetaTable()->LoadStream(&file);
    // Loading replaces the table: the two imported rows are gone and 1 is left, not 3.
    ASSERT_EQ(w.MetaTable()->Count(), 1);
    auto *i9 = static_cast<TekMetaTableItemCylinderStack *>(w.MetaTable()->Items(0));
    EXPECT_EQ(i9->Easting, 100.5);
    EXPECT_EQ(i9->Northing, 200.25);
    EXPECT_EQ(i9->Remark, "r");
}

} // namespace
