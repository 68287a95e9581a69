// Voxel editor settings files (checked with xmllint), material colour
// lookups by voxel ID and the map-bitmap parameters.
#include "VoxelsTestSupport.h"
#include "kvVoxelEditParams.h"

#include "TestUtils.h"

#include <QDomDocument>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The number of nodes an XPath expression selects in a file, by xmllint; -1
// when xmllint is missing or fails.
int XPathCount(const QString &AFile, const QString &AExpression)
{
    // The expression is wrapped in count(), so xmllint prints a single number; the line break
    // after it is trimmed before the conversion.
    QString out;
    // No expected count is negative, so the -1 of a failed run cannot pass for "no such nodes".
    if (kvtest::runProgram("xmllint", {QStringLiteral("--xpath"), QStringLiteral("count(") + AExpression + ")", AFile},
                           &out)
        != 0)
        return -1;
    return out.trimmed().toInt();
}

// Returns a newly allocated symbol whose code is its value as text. The callers pass the pointer
// straight to a Symbols() list and do not delete it.
TqmSymbol *Symbol(int AValue, TColor AColor)
{
    auto *s = new TqmSymbol;
    s->SetValue(AValue);
    s->SetCode(QString::number(AValue));
    s->SetColor(AColor);
    return s;
}

} // namespace

TEST(VoxelEditParams, SettingsFileHasTheDocumentedShapeAndRoundTrips)
{
    if (!kvtest::haveProgram(QStringLiteral("xmllint")))
        GTEST_SKIP() << "xmllint is not installed";
    QTemporaryDir tmp;
    const QString file = tmp.filePath(QStringLiteral("settings.xml"));
    {
        // The saving object is gone before the file is checked and loaded, so later values can
        // only come from the file or from defaults.
        TekKvVoxelEditParams params;
        params.SelectorAlpha = 0.35;
        params.SelectedColor = 0x0000FF;
        params.VoxParams().SetLodMaxHori(12.5);
        // A new parameters object already holds one entry in its voxels list, so item 0 can be
        // used without adding one.
        params.SelectorParamsVoxels().Item<TekVoxelSelectorParamVoxels>(0)->EyeDropSettings().FieldName =
            QStringLiteral("LITHO");
        params.SaveToFile(file);
    }
    // The file as another reader sees it.
    const struct
    {
        // An empty list still writes its SelectorParams node, as the two Regions rows show with 1
        // for the node and 0 for entries. This matters because loading replaces a list only if the
        // file has a node for it.
        const char *Path;
        int Count;
    } shape[] = {
        {"/Root/DecimalSep", 1},
        {"/Root/VoxelEditorSettings", 1},
        {"/Root/VoxelEditorSettings/SelectorParamsFreeformFile/SelectorParams/SelectorParam", 1},
        {"/Root/VoxelEditorSettings/SelectorParamsFreeformHori/SelectorParams/SelectorParam", 1},
        {"/Root/VoxelEditorSettings/SelectorParamsFreeformVert/SelectorParams/SelectorParam", 1},
        {"/Root/VoxelEditorSettings/SelectorParamsCoords/SelectorParams/SelectorParam", 0},
        {"/Root/VoxelEditorSettings/SelectorParamsRegions/SelectorParams", 1},
        {"/Root/VoxelEditorSettings/SelectorParamsRegions/SelectorParams/SelectorParam", 0},
        {"/Root/VoxelEditorSettings/SelectorParamsGrid3Ds/SelectorParams/SelectorParam", 1},
        {"/Root/VoxelEditorSettings/SelectorParamsVoxels/SelectorParams/SelectorParam/EyeDropSettings", 1},
        {"/Root/VoxelEditorSettings/SelectorParamsSurfaces/SelectorParams/SelectorParam", 0},
        {"/Root/VoxelEditorSettings/VoxParams", 1},
    };
    for (const auto &s : shape)
        EXPECT_EQ(XPathCount(file, QString::fromLatin1(s.Path)), s.Count) << s.Path;

    TekKvVoxelEditParams loaded;
    loaded.LoadFromFile(file);
    // Compared exactly: the text in the file must give back the same double.
    EXPECT_EQ(loaded.SelectorAlpha, 0.35);
    EXPECT_EQ(loaded.SelectedColor, 0x0000FF);
    // Not set before saving, so this is the default after a trip through the file.
    EXPECT_EQ(loaded.SelectorColor, 0xFFFF00);
    EXPECT_EQ(loaded.VoxParams().LodMaxHori(), 12.5);
    // These are the counts of a new object as well. Loading must therefore replace the entries; if
    // it added to them, lists with one entry would end up with two.
    const std::pair<TekVoxelSelectorParams *, int> counts[] = {
        {&loaded.SelectorParamsFreeformFile(), 1}, {&loaded.SelectorParamsFreeformHori(), 1},
        {&loaded.SelectorParamsFreeformVert(), 1}, {&loaded.SelectorParamsCoords(), 0},
        {&loaded.SelectorParamsRegions(), 0},      {&loaded.SelectorParamsGrid3Ds(), 1},
        {&loaded.SelectorParamsVoxels(), 1},       {&loaded.SelectorParamsSurfaces(), 0},
    };
    for (const auto &[list, n] : counts)
        EXPECT_EQ(list->Count(), n);
    EXPECT_EQ(loaded.SelectorParamsVoxels().Item<TekVoxelSelectorParamVoxels>(0)->EyeDropSettings().FieldName,
              QStringLiteral("LITHO"));
}

TEST(VoxelEditParams, LoadingReplacesOnlyTheListsTheFileHolds)
{
    QTemporaryDir tmp;
    const QString file = tmp.filePath(QStringLiteral("coords.xml"));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The file names the comma as its decimal separator, and "0,5" and "12,5" can only be read
    // with it. The second coordinate entry leaves out most tags to bring out the defaults.
    f.write("<Root><DecimalSep>,</DecimalSep><VoxelEditorSettings><SelectorAlpha>0,5</SelectorAlpha>"
            "<SelectorParamsCoords><SelectorParams>"
            "<SelectorParam><Active>True</Active><SelectorTypeA>1</SelectorTypeA><Value>12,5</Value></SelectorParam>"
            "<SelectorParam><SelectorTypeR>2</SelectorTypeR></SelectorParam>"
            "</SelectorParams></SelectorParamsCoords></VoxelEditorSettings></Root>");
    f.close();
    TekKvVoxelEditParams params;
    // An entry is added to a list that the file does not mention, so the test can see whether
    // loading leaves it alone.
    params.SelectorParamsRegions().AddNew()->Active = true;
    params.LoadFromFile(file);
    EXPECT_EQ(params.SelectorAlpha, 0.5); // the file's decimal separator
    ASSERT_EQ(params.SelectorParamsCoords().Count(), 2);
    const auto *c0 = params.SelectorParamsCoords().Item<TekVoxelSelectorParamCoord>(0);
    const auto *c1 = params.SelectorParamsCoords().Item<TekVoxelSelectorParamCoord>(1);
    EXPECT_TRUE(c0->Active);
    EXPECT_EQ(c0->SelectorTypeA, TekVoxelSelectorCoordTypeA::sctAX);
    EXPECT_EQ(c0->Value, 12.5);
    EXPECT_FALSE(c1->Active);
    EXPECT_EQ(c1->SelectorTypeA, TekVoxelSelectorCoordTypeA::sctAZ); // defaults where tags are missing
    EXPECT_EQ(c1->SelectorTypeR, TekVoxelSelectorCoordTypeR::sctRMax);
    EXPECT_EQ(params.SelectorParamsRegions().Count(), 1); // no node in the file: unchanged

    QFile bad(tmp.filePath(QStringLiteral("bad.xml")));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    // The elements are never closed, so this is not well-formed XML.
    bad.write("<Root><VoxelEditorSettings>");
    bad.close();
    EXPECT_THROW(params.LoadFromFile(bad.fileName()), kv::EKvError);
    // A missing file raises the same exception type as a broken one, so a caller can handle both
    // in one place.
    EXPECT_THROW(params.LoadFromFile(tmp.filePath(QStringLiteral("missing.xml"))), kv::EKvError);
}

TEST(VoxelMaterial, ColoursAndSymbolsByVoxelID)
{
    TqmVoxels voxels;
    // Each row starts with the voxel ID, which the lookups below use, and ends with the value they
    // find in the field VAL.
    voxeltest::Fill(voxels, {{7, 5, 5, 5, 10, 10, 10, 2.5},
                             {8, 15, 5, 5, 10, 10, 10, 3.5},
                             {9, 25, 5, 5, 10, 10, 10, 40},
                             {10, 35, 5, 5, 10, 10, 10, -1}});
    TekKvVoxelMaterial m(&voxels);
    m.Color = 0x123456;
    m.ColorScale().InitGrayScale(0, 100, 2);
    // Each symbol gets a colour made from its own value, 2 giving 0x020202, so the colour returned
    // tells which symbol was found.
    for (int value : {2, 3, 4})
        m.Symbols().Add(Symbol(value, TColor(0x010101 * value)));
    m.FieldNameColorScale = QStringLiteral("VAL");
    m.FieldNameSymbols = QStringLiteral("VAL");

    using M = TekVoxelMaterialMode;
    // Ties round to the even neighbour: 2.5 gives 2, where rounding half up would give 3. White
    // and clNone mean different things here: white is for a voxel whose value has no symbol,
    // clNone for a voxel or field that does not exist.
    const struct
    {
        M Mode;
        const char *Field; // for both field names
        std::uint32_t ID;
        TColor Expected;
    } cases[] = {
        {M::mmColor, "VAL", 7, 0x123456},      {M::mmColor, "VAL", 12345, 0x123456}, // a fixed colour needs no record
        {M::mmNone, "VAL", 7, clNone},         {M::mmSymbols, "VAL", 7, 0x020202},   // 2.5 rounds to 2
        {M::mmSymbols, "VAL", 8, 0x040404},                                          // 3.5 rounds to 4
        {M::mmSymbols, "VAL", 9, clWhite},                                           // a value without a symbol
        {M::mmSymbols, "VAL", 999, clNone},                                          // no such voxel
        {M::mmSymbols, "NOPE", 7, clNone},                                           // no such field
        {M::mmColorScale, "NOPE", 7, clNone},                                        // no such field
        {M::mmColorScale, "VAL", 999, clNone},
    };
    for (const auto &c : cases) {
        m.MaterialMode = c.Mode;
        // Both names are set, so a missing field is met in whichever mode reads it.
        m.FieldNameColorScale = m.FieldNameSymbols = QString::fromLatin1(c.Field);
        // Mode and field names are set before InitProvider, and lookups come between it and
        // StopProvider; each round closes the provider before the settings change again.
        m.InitProvider();
        EXPECT_TRUE(m.Initialized());
        EXPECT_EQ(m.ProvideColor(c.ID), c.Expected) << int(c.Mode) << " " << c.Field << " " << c.ID;
        m.StopProvider();
        EXPECT_FALSE(m.Initialized());
    }
    // The colour scale gives what the scale gives for the record's value.
    m.MaterialMode = M::mmColorScale;
    m.FieldNameColorScale = QStringLiteral("VAL");
    m.InitProvider();
    EXPECT_EQ(m.ProvideColor(9), m.ColorScale().GetColor(40));
    // The scale was set up with 0 and 100, so -1 lies outside it. The provider must pass the value
    // on as it is and leave the outcome to the scale.
    EXPECT_EQ(m.ProvideColor(10), m.ColorScale().GetColor(-1));
    EXPECT_EQ(m.ProvideSymbol(7), nullptr); // only in symbols mode
    m.StopProvider();
    m.MaterialMode = M::mmSymbols;
    m.InitProvider();
    // An assertion and not an expectation, because the next line uses the pointer.
    ASSERT_NE(m.ProvideSymbol(8), nullptr);
    // Voxel 8 holds 3.5, so the symbol goes through the same rounding as the colour.
    EXPECT_EQ(m.ProvideSymbol(8)->Value(), 4);
    m.StopProvider();
    // Stopping twice leaves the table's controls enabled.
    m.StopProvider();
    // StopProvider can thus be called without a matching InitProvider, for instance in clean-up
    // code that does not know the state.
    EXPECT_FALSE(voxels.ClientDataset()->ControlsDisabled());
}

TEST(VoxelMaterial, MaterialAndMapParamsKeepTheirValuesInXML)
{
    TqmVoxels voxels;
    // The table has no records here: settings and symbols are saved and loaded without any voxel
    // data.
    TekKvVoxelMaterial m(&voxels);
    m.MaterialMode = TekVoxelMaterialMode::mmSymbols;
    m.Alpha = 0.25;
    m.Color = 0x00FF00;
    m.FieldNameSymbols = QStringLiteral("LITHO");
    m.Symbols().Add(Symbol(3, 0x00FFFF));
    TekKvVoxelMapBmpParams bmp;
    bmp.Resolution = 512;
    bmp.NodePenWidth = 2;
    QDomDocument doc;
    QDomElement root = doc.createElement(QStringLiteral("Object"));
    doc.appendChild(root);
    // Material and map parameters go under the same root, each in a node with the name given here,
    // so loading must ask for the same name.
    m.SaveXML(doc, root, QStringLiteral("VoxelCubeMaterial"));
    bmp.SaveXML(doc, root, QStringLiteral("MapBmpParams"));

    TekKvVoxelMaterial back(&voxels);
    // The decimal separator is passed in by the caller, as it is needed to read fractions such as
    // the 0.25 of Alpha.
    back.LoadXML(doc, root, QStringLiteral("VoxelCubeMaterial"), QLatin1Char('.'));
    EXPECT_EQ(back.MaterialMode, TekVoxelMaterialMode::mmSymbols);
    EXPECT_EQ(back.Alpha, 0.25);
    EXPECT_EQ(back.Color, 0x00FF00);
    EXPECT_EQ(back.FieldNameSymbols, QStringLiteral("LITHO"));
    // The symbol list travels with the material, and the symbol is found again by its value, 3.
    ASSERT_NE(back.Symbols().GetSymbol(3), nullptr);
    EXPECT_EQ(back.Symbols().GetColor(3), 0x00FFFF);
    TekKvVoxelMapBmpParams bmpBack;
    bmpBack.LoadXML(doc, root, QStringLiteral("MapBmpParams"));
    EXPECT_EQ(bmpBack.Resolution, 512);
    EXPECT_EQ(bmpBack.NodePenWidth, 2);
    // Not set on the saved object, so this is the default coming back.
    EXPECT_EQ(bmpBack.NodePenColor, 0xFFFFFF);
    // Missing nodes keep what is there.
    TekKvVoxelMapBmpParams untouched;
    untouched.LoadXML(doc, root, QStringLiteral("Other"));
    // The default resolution, which shows that 512 above did come from the file.
    EXPECT_EQ(untouched.Resolution, 2048);
    back.LoadXML(doc, root, QStringLiteral("Other"), QLatin1Char('.'));
    EXPECT_EQ(back.Alpha, 0.25);
}
