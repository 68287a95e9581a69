// Record filter expressions over an in-memory table: which records a
// condition takes, and which texts are refused.
#include "dataset/kvClientDataSet.h"
#include "dataset/kvDataSetFilter.h"

#include <gtest/gtest.h>

namespace {

// ID, VAL (float), NAME (text), with a null VAL in record 4 and a null NAME
// in record 5.
void MakeTable(TClientDataSet &ADs)
{
    ADs.AddFieldDef(QStringLiteral("ID"), TFieldType::ftInteger);
    ADs.AddFieldDef(QStringLiteral("VAL"), TFieldType::ftFloat);
    ADs.AddFieldDef(QStringLiteral("NAME"), TFieldType::ftString, 20);
    ADs.AddFieldDef(QStringLiteral("Soil type"), TFieldType::ftString, 20);
    ADs.CreateDataSet();
    const struct
    {
        int Id;
        double Val;
        const char *Name;
    } rows[] = {{1, 0.5, "Sand"}, {2, 2, "Clay"}, {3, 3.5, "O'Hara"}, {4, 0, "Clay"}, {5, 10, nullptr}};
    for (const auto &r : rows) {
        ADs.Append();
        ADs.SetAsInteger(0, r.Id);
        if (r.Id == 4)
            ADs.SetNull(1);
        else
            ADs.SetAsFloat(1, r.Val);
        if (r.Name) {
            ADs.SetAsString(2, QString::fromLatin1(r.Name));
            ADs.SetAsString(3, QString::fromLatin1(r.Name).toLower());
        }
        ADs.Post();
    }
}

QString Taken(TClientDataSet &ADs, const TDataSetFilter &AFilter)
{
    QStringList ids;
    for (ADs.First(); !ADs.Eof(); ADs.Next())
        if (AFilter.Matches(ADs))
            ids << ADs.AsString(0);
    return ids.join(QLatin1Char(','));
}

} // namespace

TEST(DataSetFilter, TakesTheRecordsOfTheCondition)
{
    TClientDataSet ds;
    MakeTable(ds);
    const struct
    {
        const char *Text;
        const char *Ids;
    } cases[] = {
        {"", "1,2,3,4,5"},
        {"   ", "1,2,3,4,5"},
        {"VAL > 1", "2,3,5"},
        {"val >= 2 and val < 10", "2,3"},
        {"VAL <> 2", "1,3,5"}, // null never compares
        {"VAL != 2", "1,3,5"},
        {"VAL is null", "4"},
        {"VAL IS NOT NULL and NAME is null", "5"},
        {"NAME = 'Clay'", "2,4"},
        {"NAME = 'clay'", ""}, // text compares with case
        {"NAME = 'O''Hara'", "3"},
        {"not (NAME = 'Clay') or ID = 4", "1,3,4,5"}, // a null NAME is not Clay
        {"ID = 1 or ID = 2 and VAL > 5", "1"},        // AND binds first
        {"(ID = 1 or ID = 2) and VAL > 1", "2"},
        {"VAL * 2 + 1 = 8", "3"},
        {"-VAL < -3", "3,5"},
        {"VAL = '2'", "2"}, // a text literal against a number field
        {"[Soil type] = 'sand'", "1"},
        {"ID = 1.5e0 * 2", "3"},
        {"NAME > 'D'", "1,3"},
    };
    for (const auto &c : cases) {
        TDataSetFilter f;
        f.Compile(QString::fromLatin1(c.Text), ds);
        EXPECT_EQ(Taken(ds, f).toStdString(), c.Ids) << c.Text;
    }
}

TEST(DataSetFilter, RefusesTextsThatAreNoCondition)
{
    TClientDataSet ds;
    MakeTable(ds);
    for (const char *text : {"VAL >", "VAL", "VAL + 1", "NAME = 'Clay", "(VAL > 1", "DEPTH > 1", "VAL > 1 and",
                             "VAL = 'abc'", "VAL is 1", "VAL > 1 2", "[NAME = 1", "VAL > 1 or 3", "# = 1"}) {
        TDataSetFilter f;
        f.Compile(QStringLiteral("VAL > 2"), ds);
        EXPECT_THROW(f.Compile(QString::fromLatin1(text), ds), EDatabaseError) << text;
        // A refused text leaves the filter as it was.
        EXPECT_EQ(f.Text(), QStringLiteral("VAL > 2")) << text;
        EXPECT_EQ(Taken(ds, f), QStringLiteral("3,5")) << text;
    }
}

// Parsing and testing recurse along nesting and chains of operations: texts of
// thousands (a pasted or stored filter) are refused with the filter's message,
// those of a sensible depth are taken.
TEST(DataSetFilter, RefusesTextsNestedTooDeeply)
{
    TClientDataSet ds;
    MakeTable(ds);
    const auto repeat = [](const char *APart, int ACount) { return QString::fromLatin1(APart).repeated(ACount); };
    const struct
    {
        const char *Name;
        QString Text;
        const char *Why; // nullptr: taken, giving records 2,3,5
    } cases[] = {
        {"10000 parentheses", repeat("(", 10000) + "VAL > 1" + repeat(")", 10000), "nested more than 100 levels"},
        {"10000 NOTs", repeat("not ", 10000) + "VAL > 1", "nested more than 100 levels"},
        {"10000 signs", "VAL > " + repeat("-", 10000) + "1", "nested more than 100 levels"},
        {"5000 additions", "VAL > 0" + repeat(" + 0", 5000), "more than 1000 operations in a row"},
        {"3000 alternatives", "VAL > 1" + repeat(" or VAL > 1", 3000), "more than 1000 operations in a row"},
        {"50 parentheses", repeat("(", 50) + "VAL > 1" + repeat(")", 50), nullptr},
        {"two NOTs", "not not VAL > 1", nullptr},
        {"500 alternatives", "VAL > 1" + repeat(" or VAL > 1", 500), nullptr},
    };
    for (const auto &c : cases) {
        TDataSetFilter f;
        if (!c.Why) {
            f.Compile(c.Text, ds);
            EXPECT_EQ(Taken(ds, f), QStringLiteral("2,3,5")) << c.Name;
            continue;
        }
        try {
            f.Compile(c.Text, ds);
            ADD_FAILURE() << c.Name << " taken";
        } catch (const EDatabaseError &e) {
            EXPECT_TRUE(e.Message().startsWith(QStringLiteral("Invalid filter expression \""))) << c.Name;
            EXPECT_TRUE(e.Message().contains(QString::fromLatin1(c.Why))) << c.Name;
        }
        EXPECT_TRUE(f.IsEmpty()) << c.Name;
    }
}
