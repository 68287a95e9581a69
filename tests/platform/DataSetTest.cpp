// The shared data-set interface: field lookup, conversions of the typed
// getters, Locate, and the refusal of edits by read-only data sets.
#include "dataset/kvDataSet.h"

#include <gtest/gtest.h>

namespace {

// Minimal read-only data set over rows of QVariants.
class RowsDataSet : public TDataSet
{
public:
    // Each row needs a value for every field, as readValue does not check the length of a row.
    RowsDataSet(TFieldDefs defs, std::vector<std::vector<QVariant>> rows)
        : m_defs(std::move(defs)), m_rows(std::move(rows))
    {
    }
    const TFieldDefs &FieldDefs() const override { return m_defs; }
    qint64 RecordCount() const override { return qint64(m_rows.size()); }
    void First() override { m_pos = 0; }
    void Next() override
    {
        // Stops at the number of rows, the position after the last record, so further calls leave
        // Eof true.
        if (m_pos < qint64(m_rows.size()))
            ++m_pos;
    }
    bool Eof() const override { return m_pos >= qint64(m_rows.size()); }
    qint64 RecNo() const override { return Eof() ? -1 : m_pos; }
    // Takes the position unchecked: it must not be negative, and the number of rows or more means
    // Eof.
    void SetRecNo(qint64 r) override { m_pos = r; }

protected:
    bool readIsNull(int f) const override { return readValue(f).isNull(); }
    QVariant readValue(int f) const override
    {
        checkField(f);
        // After the last record each field reads as null, and the rows are not indexed.
        return Eof() ? QVariant() : m_rows[size_t(m_pos)][size_t(f)];
    }

private:
    TFieldDefs m_defs;
    std::vector<std::vector<QVariant>> m_rows;
    qint64 m_pos = 0;
};

RowsDataSet sample()
{
    return RowsDataSet({{"ID", TFieldType::ftInteger}, {"Name", TFieldType::ftString}, {"X", TFieldType::ftFloat}},
                       {{1, QString("Sand"), 2.5}, {2, QString("clay"), QVariant()}, {3, QString(" 12.5 "), -0.125}});
}

} // namespace

TEST(DataSetTest, FieldLookupIgnoresCaseAndReportsUnknownNames)
{
    RowsDataSet ds = sample();
    EXPECT_EQ(ds.FieldIndex("x"), 2);
    EXPECT_EQ(ds.FindFieldIndex("Y"), -1);
    // Caught by hand because the message is compared as well; FAIL covers the case that nothing is
    // thrown.
    try {
        ds.FieldByName("Y");
        FAIL();
    } catch (const EDatabaseError &e) {
        EXPECT_EQ(e.Message(), "Field 'Y' not found");
    }
    EXPECT_EQ(kv::fieldNamesOfTypes(ds, kv::fieldtypes::Numbers), QStringList({"ID", "X"}));
}

TEST(DataSetTest, TypedGettersFollowTheConversionRules)
{
    RowsDataSet ds = sample();
    ds.First();
    EXPECT_EQ(ds.FieldByName("X").AsString(), "2.5");
    EXPECT_EQ(ds.AsInteger("X"), 2); // 2.5 rounds half to even
    EXPECT_EQ(ds.AsString("ID"), "1");
    EXPECT_THROW(ds.AsFloat("Name"), EDatabaseError);
    ds.Next();
    EXPECT_TRUE(ds.IsNull("X"));
    // Null reads as 0 or as empty text, so only IsNull tells it from a real 0.
    EXPECT_EQ(ds.AsFloat("X"), 0.0);
    EXPECT_EQ(ds.AsString("X"), "");
    ds.Next();
    // The blanks around the number in " 12.5 " are ignored.
    EXPECT_DOUBLE_EQ(ds.AsFloat("Name"), 12.5);
    EXPECT_EQ(ds.AsLargeInt("X"), 0);
    ds.Next();
    EXPECT_TRUE(ds.Eof());
}

TEST(DataSetTest, LocateFindsOrKeepsPosition)
{
    RowsDataSet ds = sample();
    ds.First();
    // Moves to record 1 first, so that finding record 0 shows that the search does not start at
    // the current position.
    ds.Next();
    EXPECT_TRUE(ds.Locate("name", QString("SAND"), {.CaseInsensitive = true}));
    EXPECT_EQ(ds.RecNo(), 0);
    EXPECT_TRUE(ds.Locate("ID", 3));
    EXPECT_EQ(ds.RecNo(), 2);
    EXPECT_FALSE(ds.Locate("ID", 7));
    EXPECT_EQ(ds.RecNo(), 2);
    EXPECT_TRUE(ds.Locate("X", -0.125));
    // "cl" is the start of "clay" in the same case; it lies before the current record 2 and is
    // still found.
    EXPECT_TRUE(ds.Locate("Name", QString("cl"), {.PartialKey = true}));
    EXPECT_EQ(ds.AsInteger("ID"), 2);
}

TEST(DataSetTest, ReadOnlyDataSetRefusesEdits)
{
    RowsDataSet ds = sample();
    EXPECT_FALSE(ds.CanModify());
    EXPECT_THROW(ds.Edit(), EDatabaseError);
    // The setter refuses by itself, without a call of Edit before it.
    EXPECT_THROW(ds.SetAsFloat("X", 1.0), EDatabaseError);
}

TEST(DataSetTest, ConvertValueChecksRanges)
{
    EXPECT_EQ(TDataSet::convertValue(QString("200"), TFieldType::ftByte, "B").toInt(), 200);
    // A byte field takes 0 to 255, so 300 is an error and is not cut to 44.
    EXPECT_THROW(TDataSet::convertValue(300, TFieldType::ftByte, "B"), EDatabaseError);
    EXPECT_EQ(TDataSet::convertValue(QString("4294967297"), TFieldType::ftLargeint, "L").toLongLong(), 4294967297LL);
    // Null stays null and does not become 0.
    EXPECT_TRUE(TDataSet::convertValue(QVariant(), TFieldType::ftFloat, "F").isNull());
}
