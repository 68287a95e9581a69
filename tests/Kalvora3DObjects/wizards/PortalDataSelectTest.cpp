// The picker of portal data on catalogue rows as the portal lists them:
// layouts, the type filter, the search and what OK gives back.
#include "TestAnswers.h"
#include "dataset/kvClientDataSet.h"
#include "kvPortalDataSelect.h"
#include "qmStringGrid.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

#include <gtest/gtest.h>

namespace {

using Values = std::vector<QVariant>;

// Builds an in-memory data set from field definitions and rows of values. Values are matched by
// position, not by name: entry i of a row goes into field i of ADefs, so inserting a definition
// means shifting the values of each row too. A row shorter than ADefs leaves its last fields
// unset.
std::unique_ptr<TClientDataSet> MakeRows(const TFieldDefs &ADefs, const std::vector<Values> &ARows)
{
    auto ds = std::make_unique<TClientDataSet>();
    ds->SetFieldDefs(ADefs);
    ds->CreateDataSet();
    for (const Values &r : ARows) {
        ds->Append();
        for (size_t i = 0; i < r.size(); ++i)
            ds->SetValue(int(i), r[i]);
        ds->Post();
    }
    return ds;
}

// The values are picked so that each case has its own answer: "AEM" stands in two rows and "TEM"
// in one, "Few layers" occurs only in the last row, and 120 only in the first. Changing a text
// here can change which rows a search finds.
std::unique_ptr<TClientDataSet> SurveyRows()
{
    const TFieldDefs defs{{"sname", TFieldType::ftString},        {"sdesc", TFieldType::ftString},
                          {"stype", TFieldType::ftString},        {"sEPSG", TFieldType::ftFloat},
                          {"id", TFieldType::ftString},           {"name", TFieldType::ftString},
                          {"description", TFieldType::ftString},  {"type", TFieldType::ftString},
                          {"ispublished", TFieldType::ftBoolean}, {"version", TFieldType::ftFloat},
                          {"nummodels", TFieldType::ftInteger},   {"numlayers", TFieldType::ftInteger}};
    return MakeRows(defs, {{"North", "Survey north", "AEM", 25832.0, "5b0c8a0e-1f3d-4c2a-9e7b-0a1b2c3d4e5f", "N-models",
                            "Smooth", "SCI", true, 2.0, 120, 30},
                           {"Coast", "Survey coast", "TEM", 25832.0, "8e1d2c3b-4a59-4b6c-8d7e-9f0a1b2c3d4e", "C-models",
                            "Blocky", "LCI", false, 1.0, 40, 5},
                           {"Delta", "Survey delta", "AEM", 32632.0, "0f9e8d7c-6b5a-4938-a7b6-c5d4e3f2a1b0", "D-models",
                            "Few layers", "SCI", true, 3.0, 75, 4}});
}

// Both X sizes are ties, which together pin down the rounding: 12.5 must become 12 and 13.5 must
// become 14. Rounding half up would give 13 for the first, and cutting off the fraction would give
// 13 for the second.
std::unique_ptr<TClientDataSet> GridRows()
{
    const TFieldDefs defs{{"id", TFieldType::ftString},
                          {"name", TFieldType::ftString},
                          {"description", TFieldType::ftString},
                          {"ispublished", TFieldType::ftBoolean},
                          {"epsg", TFieldType::ftInteger},
                          {"gtname", TFieldType::ftString},
                          {"griddatatype", TFieldType::ftInteger},
                          {"cellsizex", TFieldType::ftFloat},
                          {"cellsizey", TFieldType::ftFloat},
                          {"cellsizez", TFieldType::ftFloat}};
    return MakeRows(
        defs,
        {{"1c2d3e4f-5a6b-4c7d-8e9f-0a1b2c3d4e5f", "Terrain", "DEM", true, 25832, "Grid2D", 2, 12.5, 12.5, 0.0},
         {"2d3e4f5a-6b7c-4d8e-9f0a-1b2c3d4e5f6a", "Clay", "Clay volume", true, 25832, "Grid3D", 1, 13.5, 10.0, 2.0}});
}

// The two rows are opposite in each of the four flags (1, 0, 1, 1 against 0, 1, 0, 0), so a getter
// that returned a constant would fail on one of them.
std::unique_ptr<TClientDataSet> PointRows()
{
    const TFieldDefs defs{{"id", TFieldType::ftString},           {"type", TFieldType::ftString},
                          {"name", TFieldType::ftString},         {"description", TFieldType::ftString},
                          {"ispublished", TFieldType::ftBoolean}, {"epsg", TFieldType::ftInteger},
                          {"numpoints", TFieldType::ftInteger},   {"hasint", TFieldType::ftInteger},
                          {"hasdouble", TFieldType::ftInteger},   {"hasstring", TFieldType::ftInteger},
                          {"isdepth", TFieldType::ftInteger}};
    return MakeRows(
        defs, {{"3e4f5a6b-7c8d-4e9f-8a1b-2c3d4e5f6a7b", "Chem", "Nitrate", "Samples", true, 25832, 300, 1, 0, 1, 1},
               {"4f5a6b7c-8d9e-4f0a-9b2c-3d4e5f6a7b8c", "Geo", "Tops", "Picked tops", false, 25832, 50, 0, 1, 0, 0}});
}

// Empty cells are kept, so comparing the result with a list also checks the number of columns.
QStringList Row(const TqmStringGrid *AGrid, int ARow)
{
    QStringList out;
    for (int c = 0; c < AGrid->ColCount(); ++c)
        out << AGrid->Cells(c, ARow);
    return out;
}

QStringList Items(const QComboBox *ABox)
{
    QStringList out;
    for (int i = 0; i < ABox->count(); ++i)
        out << ABox->itemText(i);
    return out;
}

// The data rows the grid shows (below its header row), by their "No" cell.
QStringList Shown(const TqmStringGrid *AGrid)
{
    QStringList out;
    // Starts at 1 to pass over the header. A row with an empty "No" cell is not counted, so a grid
    // that keeps a blank line when nothing matches still gives an empty list.
    for (int r = 1; r < AGrid->RowCount(); ++r)
        if (!AGrid->Cells(0, r).isEmpty())
            out << AGrid->Cells(0, r);
    return out;
}

} // namespace

TEST(PortalDataSelect, SurveyLayoutListsEveryModelGroupWithTheSurveyTypesAsFilter)
{
    // The form gets a plain pointer while this variable keeps ownership. Declaring it before the
    // form means that it is destroyed after the form.
    auto rows = SurveyRows();
    TKvPortalDataSelectForm form(nullptr, TekObjectType::otODV, 25832);
    form.SetDataset(rows.get());
    form.show();
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Select Data"));
    EXPECT_EQ(Row(form.sgSurveys, 0), (QStringList{"No", "Survey", "Surv. Desc.", "Surv. Type", "EPSG", "Models",
                                                   "Vers.", "Mod. Desc.", "Mod. Type", "Models", "Layers", "Publ."}));
    // "No" counts data set rows from 0, so grid row 1 shows "0". The float fields appear without
    // decimals: 25832.0 as "25832" and 2.0 as "2".
    EXPECT_EQ(Row(form.sgSurveys, 1), (QStringList{"0", "North", "Survey north", "AEM", "25832", "N-models", "2",
                                                   "Smooth", "SCI", "120", "30", "True"}));
    EXPECT_EQ(form.sgSurveys->FixedRows(), 1);
    // Delta has EPSG 32632 and is still listed, so the EPSG given to the constructor does not
    // narrow the rows.
    EXPECT_EQ(Shown(form.sgSurveys), (QStringList{"0", "1", "2"}));
    EXPECT_EQ(form.lType->text(), QStringLiteral("Survey Type"));
    // "AEM" occurs in two rows but is offered once.
    EXPECT_EQ(Items(form.cbType), (QStringList{"(All)", "AEM", "TEM"}));
    EXPECT_EQ(form.lEpsg->text(), QStringLiteral("Data will be imported in the portal EPSG: 25832"));
    // The label already holds the description from the first data row, before a row is set.
    EXPECT_EQ(form.lCellText->text(), QStringLiteral("Survey north"));
}

TEST(PortalDataSelect, TypeFilterAndSearchNarrowTheGridAndOkStillPicksTheDataSetRow)
{
    struct Case
    {
        const char *Type;
        const char *Search;
        QStringList Expected;
    };
    // Type and text must both match: "AEM" with "coast" finds nothing because Coast is a "TEM"
    // survey. "few LAYERS" shows that case is ignored, and "120" that number columns are searched
    // as well.
    const std::vector<Case> cases{{"(All)", "", {"0", "1", "2"}}, {"AEM", "", {"0", "2"}}, {"TEM", "", {"1"}},
                                  {"(All)", "few LAYERS", {"2"}}, {"AEM", "coast", {}},    {"(All)", "120", {"0"}}};
    for (const Case &c : cases) {
        // A new data set and form for each case keep one filter from carrying over into the next.
        auto rows = SurveyRows();
        TKvPortalDataSelectForm form(nullptr, TekObjectType::otODV, 0);
        form.SetDataset(rows.get());
        form.show();
        form.cbType->setCurrentText(QString::fromLatin1(c.Type));
        form.eFilter->setText(QString::fromLatin1(c.Search));
        form.bSearchClick();
        EXPECT_EQ(Shown(form.sgSurveys), c.Expected) << c.Type << " / " << c.Search;
    }

    auto rows = SurveyRows();
    TKvPortalDataSelectForm form(nullptr, TekObjectType::otODV, 0);
    form.SetDataset(rows.get());
    form.show();
    form.eFilter->setText(QStringLiteral("delta"));
    form.bSearchClick();
    // Header plus one match. This has to hold before grid row 1 can be picked below.
    ASSERT_EQ(form.sgSurveys->RowCount(), 2);
    // Grid row 1 now shows data set row 2. Using the grid position as the data set position would
    // return North instead of Delta.
    form.sgSurveys->SetRow(1);
    form.bOKClick();
    EXPECT_EQ(form.result(), QDialog::Accepted);
    // The identifier comes back in upper case and in braces, although the data set holds it in
    // lower case without them.
    EXPECT_EQ(form.IDList(), QStringList{QStringLiteral("{0F9E8D7C-6B5A-4938-A7B6-C5D4E3F2A1B0}")});
    EXPECT_EQ(form.Name(), QStringLiteral("D-models"));
    EXPECT_EQ(form.Description(), QStringLiteral("Few layers"));
    // Taken from "type", not from "stype", which is "AEM" in this row.
    EXPECT_EQ(form.DataType(), QStringLiteral("SCI"));
    EXPECT_EQ(form.ObjTypeSelected(), TekObjectType::otODV);
}

TEST(PortalDataSelect, GridsListWithoutAllTheirCellSizesAndTheirKindFromTheRow)
{
    auto rows = GridRows();
    TKvPortalDataSelectForm form(nullptr, TekObjectType::otGrid3D, -1);
    form.SetDataset(rows.get());
    form.show();
    EXPECT_EQ(Row(form.sgSurveys, 0),
              (QStringList{"No", "Grid", "Desc.", "Type", "Data", "EPSG", "Size X", "Size Y", "Size Z", "Publ."}));
    // 12.5 goes to the even neighbour in "Size X" and stays as it is in "Size Y".
    EXPECT_EQ(Row(form.sgSurveys, 1),
              (QStringList{"0", "Terrain", "DEM", "Grid2D", "Float", "25832", "12", "12.5", "0", "True"}));
    EXPECT_EQ(Row(form.sgSurveys, 2),
              (QStringList{"1", "Clay", "Clay volume", "Grid3D", "Int", "25832", "14", "10", "2", "True"}));
    // Unlike the survey layout there is no "(All)" entry, and the box is disabled. Both kinds stay
    // listed whatever it shows.
    EXPECT_EQ(Items(form.cbType), (QStringList{"Grid2D", "Grid3D"}));
    EXPECT_FALSE(form.cbType->isEnabled());
    EXPECT_EQ(Shown(form.sgSurveys), (QStringList{"0", "1"}));
    // The form was built with EPSG -1, which selects this text instead of the one naming a portal
    // EPSG.
    EXPECT_EQ(form.lEpsg->text(), QStringLiteral("Data will be imported in the original EPSG. See the list below"));

    form.sgSurveys->SetRow(1);
    form.bOKClick();
    EXPECT_EQ(form.result(), QDialog::Accepted);
    // The form was opened for otGrid3D, but the picked row is a "Grid2D", so the row decides the
    // type reported.
    EXPECT_EQ(form.ObjTypeSelected(), TekObjectType::otGrid);
    EXPECT_EQ(form.Name(), QStringLiteral("Terrain"));
    EXPECT_TRUE(form.DataType().isEmpty());
}

TEST(PortalDataSelect, PointFilesGiveTheirValueKindsAndDepthFlag)
{
    struct Case
    {
        // Grid row, counted with the header: 1 is the first data set row.
        int Row;
        const char *ZIs;
        bool ZIsDepth, HasInt, HasDouble, HasString;
    };
    for (const Case &c : {Case{1, "depth", true, true, false, true}, Case{2, "elev.", false, false, true, false}}) {
        auto rows = PointRows();
        TKvPortalDataSelectForm form(nullptr, TekObjectType::otXYZ, 25832);
        form.SetDataset(rows.get());
        form.show();
        // The column shows the isdepth field as words: 1 as "depth", 0 as "elev.".
        EXPECT_EQ(form.sgSurveys->Cells(6, c.Row), QString::fromLatin1(c.ZIs));
        form.sgSurveys->SetRow(c.Row);
        form.bOKClick();
        ASSERT_EQ(form.result(), QDialog::Accepted);
        EXPECT_EQ(form.ZIsDepth(), c.ZIsDepth);
        EXPECT_EQ(form.HasInt(), c.HasInt);
        EXPECT_EQ(form.HasDouble(), c.HasDouble);
        EXPECT_EQ(form.HasString(), c.HasString);
        // For points the data type is the row's "type" text, whereas for grids it stays empty.
        EXPECT_EQ(form.DataType(), c.Row == 1 ? QStringLiteral("Chem") : QStringLiteral("Geo"));
    }
}

TEST(PortalDataSelect, OkWithoutARowOrWithABadIdentifierSaysSoAndStaysOpen)
{
    // Texts grows by one with each refused OK below, so the sizes 1 and 2 also show that no other
    // message was recorded in between.
    kvtest::TAnswers answers;
    auto rows = SurveyRows();
    TKvPortalDataSelectForm form(nullptr, TekObjectType::otODV, 0);
    form.SetDataset(rows.get());
    form.show();
    form.eFilter->setText(QStringLiteral("no such survey"));
    form.bSearchClick();
    form.bOKClick();
    // Accepting a QDialog hides it, so still being visible means that OK was refused.
    EXPECT_TRUE(form.isVisible());
    ASSERT_EQ(answers.Texts.size(), 1);
    EXPECT_EQ(answers.Texts[0], QStringLiteral("No data selected. Please remove some filtering and select data"));
    EXPECT_TRUE(form.IDList().isEmpty());

    // Spoils the identifier of the first row in the data set the form is already using. Edit and
    // Post must enclose the change.
    rows->First();
    rows->Edit();
    rows->SetAsString(QStringLiteral("id"), QStringLiteral("not-a-guid"));
    rows->Post();
    form.eFilter->clear();
    // Searching with an empty text brings the rows back after the search that matched none, so
    // grid row 1 is North with the bad identifier.
    form.bSearchClick();
    form.sgSurveys->SetRow(1);
    form.bOKClick();
    EXPECT_TRUE(form.isVisible());
    ASSERT_EQ(answers.Texts.size(), 2);
    EXPECT_TRUE(answers.Texts[1].contains(QStringLiteral("not-a-guid")));
    // The refused identifier must not be left in the list, where a caller could take it for a
    // valid choice.
    EXPECT_TRUE(form.IDList().isEmpty());
}
