/*
 * Exercises an in-memory table with typed fields, indexes, a change log and a file format, and
 * then an integer hash map. Table tests define fields, create the data set, and change rows
 * through Append or Edit followed by Post or Cancel. Small helpers build the same voxel table for
 * most of them. Two tests run random operations against a std::map as reference, and the loading
 * tests damage saved bytes and expect the table in memory to be left as it was.
 */
#include "dataset/kvClientDataSet.h"

#include <QDate>
#include <QFile>
#include <QtEndian>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>
#include <random>

namespace {

// The field order matters, because AppendVoxel and other tests use positions: 0 is ID, 1 to 6 are
// the floats and 7 is Lith.
void MakeVoxelTable(TClientDataSet &ds, bool withIndex = true)
{
    ds.AddFieldDef("ID", TFieldType::ftInteger);
    for (const char *n : {"X", "Y", "Z", "DX", "DY", "DZ"})
        ds.AddFieldDef(n, TFieldType::ftFloat);
    ds.AddFieldDef("Lith", TFieldType::ftString, 20);
    ds.CreateDataSet();
    if (withIndex) {
        // AddIndex only defines the index. SetIndexName makes it current, which gives the row
        // order and is needed for FindKey.
        ds.AddIndex("ID", "ID", {true, true});
        ds.SetIndexName("ID");
    }
}

// Posts one row and leaves the cursor on it. A null lith leaves the field null, which differs from
// storing an empty string.
void AppendVoxel(TClientDataSet &ds, int id, double x, const QString &lith = QString())
{
    ds.Append();
    ds.SetAsInteger(0, id);
    ds.SetAsFloat(1, x);
    ds.SetAsFloat(2, 2 * x);
    ds.SetAsFloat(3, -x);
    for (int f = 4; f <= 6; ++f)
        ds.SetAsFloat(f, 1.0);
    if (!lith.isNull())
        ds.SetAsString(7, lith);
    ds.Post();
}

// Lists the IDs in the current order, by index or as appended. It moves the cursor to the end, so
// callers must position it again.
std::vector<int> Ids(TClientDataSet &ds)
{
    std::vector<int> ids;
    for (ds.First(); !ds.Eof(); ds.Next())
        ids.push_back(ds.AsInteger(0));
    return ids;
}

} // namespace

TEST(ClientDataSet, TypedColumnsNullsAndConversions)
{
    TClientDataSet ds;
    ds.AddFieldDef("I", TFieldType::ftInteger);
    ds.AddFieldDef("L", TFieldType::ftLargeint);
    ds.AddFieldDef("F", TFieldType::ftFloat);
    ds.AddFieldDef("S", TFieldType::ftString);
    ds.AddFieldDef("B", TFieldType::ftBoolean);
    ds.AddFieldDef("D", TFieldType::ftDateTime);
    ds.CreateDataSet();
    EXPECT_EQ(ds.RecordCount(), 0);
    EXPECT_TRUE(ds.Eof());

    const QDateTime when(QDate(2024, 5, 6), QTime(7, 8, 9));
    ds.Append();
    ds.SetAsInteger("I", 42);
    // Too large for 32 bits, so a column that narrowed the value would fail on reading back.
    ds.SetAsLargeInt("L", 5000000000LL);
    ds.SetAsFloat("F", 2.5);
    ds.SetAsString("S", QStringLiteral("Sø"));
    ds.SetAsBoolean("B", true);
    ds.SetAsDateTime("D", when);
    ds.Post();
    ds.Append();
    ds.SetValue("F", QStringLiteral("1.25")); // text converted to the field type
    ds.Post();

    ds.First();
    EXPECT_EQ(ds.AsInteger("I"), 42);
    EXPECT_EQ(ds.AsLargeInt("L"), 5000000000LL);
    EXPECT_DOUBLE_EQ(ds.AsFloat("F"), 2.5);
    EXPECT_EQ(ds.AsString("S"), QStringLiteral("Sø"));
    EXPECT_TRUE(ds.AsBoolean("B"));
    EXPECT_EQ(ds.AsDateTime("D"), when);
    EXPECT_EQ(ds.Value("I").typeId(), QMetaType::Int);
    EXPECT_EQ(ds.AsString("F"), QStringLiteral("2.5"));
    ds.Next();
    EXPECT_DOUBLE_EQ(ds.AsFloat("F"), 1.25);
    for (const char *n : {"I", "L", "S", "B", "D"})
        EXPECT_TRUE(ds.IsNull(n)) << n;
    // A null reads as 0 through the typed getter; only IsNull or an invalid Value tells the two
    // apart.
    EXPECT_EQ(ds.AsInteger("I"), 0);
    EXPECT_FALSE(ds.Value("S").isValid());

    ds.Edit();
    EXPECT_THROW(ds.SetValue("F", QStringLiteral("abc")), EDatabaseError);
    // A number outside the int range is refused rather than cut down.
    EXPECT_THROW(ds.SetValue("I", 1e12), EDatabaseError);
    ds.Cancel();
    EXPECT_THROW(ds.SetAsInteger("I", 1), EDatabaseError); // not in edit mode
    EXPECT_THROW(ds.FieldByName("Nope"), EDatabaseError);
}

TEST(ClientDataSet, StructureOnlyWhileClosed)
{
    TClientDataSet ds;
    EXPECT_THROW(ds.First(), EDatabaseError);
    EXPECT_THROW(ds.CreateDataSet(), EDatabaseError); // no fields
    ds.AddFieldDef("A", TFieldType::ftInteger);
    // Field names are compared without regard to case.
    EXPECT_THROW(ds.AddFieldDef("a", TFieldType::ftFloat), EDatabaseError);
    ds.CreateDataSet();
    EXPECT_THROW(ds.AddFieldDef("B", TFieldType::ftFloat), EDatabaseError);
    ds.Append();
    ds.SetAsInteger(0, 1);
    ds.Post();
    // Close drops the rows but keeps the field definitions, so adding B below gives two fields.
    ds.Close();
    EXPECT_FALSE(ds.Active());
    EXPECT_EQ(ds.RecordCount(), 0);
    ds.AddFieldDef("B", TFieldType::ftFloat);
    ds.CreateDataSet();
    EXPECT_EQ(ds.FieldCount(), 2);
    EXPECT_EQ(ds.RecordCount(), 0);
}

TEST(ClientDataSet, UniqueIndexOrdersFindsAndRefusesDuplicates)
{
    TClientDataSet ds;
    MakeVoxelTable(ds);
    for (int id : {30, 10, 20, 40})
        AppendVoxel(ds, id, id / 10.0);
    EXPECT_EQ(Ids(ds), (std::vector<int>{10, 20, 30, 40}));
    ASSERT_TRUE(ds.FindKey(20));
    EXPECT_DOUBLE_EQ(ds.AsFloat("X"), 2.0);
    // RecNo counts from 0 in index order: 20 is the second of 10, 20, 30, 40.
    EXPECT_EQ(ds.RecNo(), 1);
    ds.Next();
    EXPECT_EQ(ds.AsInteger("ID"), 30);
    EXPECT_FALSE(ds.FindKey(25));
    EXPECT_EQ(ds.AsInteger("ID"), 30); // cursor stays

    ds.Append();
    ds.SetAsInteger("ID", 10);
    // A refused Post leaves the insert open, so Cancel is needed before moving on.
    EXPECT_THROW(ds.Post(), EDatabaseError);
    ds.Cancel();
    ASSERT_TRUE(ds.FindKey(40));
    ds.Edit();
    ds.SetAsInteger("ID", 20);
    EXPECT_THROW(ds.Post(), EDatabaseError);
    // The edit is still open after the refused Post, so the key can be corrected and posted
    // without another Edit.
    ds.SetAsInteger("ID", 5); // key change re-orders
    ds.Post();
    EXPECT_EQ(Ids(ds), (std::vector<int>{5, 10, 20, 30}));
    EXPECT_TRUE(ds.FindKey(5));
    EXPECT_FALSE(ds.FindKey(40));

    // Natural order again without the index.
    ds.SetIndexName(QString());
    // Rows keep their appended places: the record that began as 40 is still last, now as 5, and
    // the refused insert left nothing behind.
    EXPECT_EQ(Ids(ds), (std::vector<int>{30, 10, 20, 5}));
    EXPECT_THROW(ds.FindKey(5), EDatabaseError);
    // An index cannot be made over duplicate keys, nor on a float field.
    ds.Append();
    // With no current index nothing checks for duplicates, so a second 30 is accepted. Making the
    // index current must then fail and leave the natural order in use.
    ds.SetAsInteger("ID", 30);
    ds.Post();
    EXPECT_THROW(ds.SetIndexName("ID"), EDatabaseError);
    EXPECT_TRUE(ds.IndexName().isEmpty());
    EXPECT_THROW(ds.AddIndex("X", "X"), EDatabaseError);
}

TEST(ClientDataSet, DeleteMovesToNextAndSkipsDeletedRows)
{
    TClientDataSet ds;
    MakeVoxelTable(ds, false);
    for (int id = 1; id <= 5; ++id)
        AppendVoxel(ds, id, id);
    // Position 1 is ID 2. After the delete, ID 3 takes over both the cursor and the position.
    ds.SetRecNo(1);
    ds.Delete();
    EXPECT_EQ(ds.AsInteger("ID"), 3);
    EXPECT_EQ(ds.RecNo(), 1);
    ds.Last();
    // There is no next row after the last one, so the cursor falls back to ID 4.
    ds.Delete();
    EXPECT_EQ(ds.AsInteger("ID"), 4);
    EXPECT_EQ(ds.RecordCount(), 3);
    EXPECT_EQ(Ids(ds), (std::vector<int>{1, 3, 4}));
    ds.Last();
    ds.Prior();
    EXPECT_EQ(ds.AsInteger("ID"), 3);
    // Unlike FindKey, Locate works without a current index.
    EXPECT_TRUE(ds.Locate("ID", 4));
    EXPECT_EQ(ds.RecNo(), 2);
    ds.EmptyDataSet();
    EXPECT_EQ(ds.RecordCount(), 0);
    EXPECT_TRUE(ds.Eof());
    EXPECT_THROW(ds.Delete(), EDatabaseError);
}

TEST(ClientDataSet, ChangeLogCancelRestoresAndMergeKeeps)
{
    TClientDataSet ds;
    MakeVoxelTable(ds);
    for (int id = 1; id <= 4; ++id)
        AppendVoxel(ds, id, id, QStringLiteral("S%1").arg(id));
    // Makes the four rows the state to go back to; without it they would count as inserts
    // themselves.
    ds.MergeChangeLog();
    EXPECT_EQ(ds.ChangeCount(), 0);

    ASSERT_TRUE(ds.FindKey(2));
    ds.Edit();
    ds.SetAsFloat("X", 99.0);
    ds.SetAsString("Lith", QStringLiteral("changed"));
    ds.Post();
    EXPECT_EQ(ds.UpdateStatus(), TUpdateStatus::usModified);
    EXPECT_DOUBLE_EQ(ds.OldValue(ds.FieldIndex("X")).toDouble(), 2.0);
    ds.Edit(); // second edit of the same record keeps the first old values
    ds.SetAsFloat("X", 100.0);
    ds.Post();
    EXPECT_DOUBLE_EQ(ds.OldValue(ds.FieldIndex("X")).toDouble(), 2.0);
    ASSERT_TRUE(ds.FindKey(3));
    ds.Delete();
    AppendVoxel(ds, 7, 7);
    EXPECT_EQ(ds.UpdateStatus(), TUpdateStatus::usInserted);
    AppendVoxel(ds, 8, 8);
    ASSERT_TRUE(ds.FindKey(8));
    ds.Delete(); // inserted then deleted: no change left
    // Left are the edit of 2, the delete of 3 and the insert of 7. Two edits of one record count
    // as one change.
    EXPECT_EQ(ds.ChangeCount(), 3);
    int kinds[4] = {};
    for (const auto &c : ds.Changes())
        ++kinds[int(c.Kind)];
    EXPECT_EQ(kinds[int(TUpdateStatus::usModified)], 1);
    EXPECT_EQ(kinds[int(TUpdateStatus::usInserted)], 1);
    EXPECT_EQ(kinds[int(TUpdateStatus::usDeleted)], 1);
    EXPECT_EQ(Ids(ds), (std::vector<int>{1, 2, 4, 7}));

    ds.CancelUpdates();
    EXPECT_EQ(ds.ChangeCount(), 0);
    EXPECT_EQ(Ids(ds), (std::vector<int>{1, 2, 3, 4}));
    ASSERT_TRUE(ds.FindKey(2));
    EXPECT_DOUBLE_EQ(ds.AsFloat("X"), 2.0);
    EXPECT_EQ(ds.AsString("Lith"), QStringLiteral("S2"));
    EXPECT_TRUE(ds.FindKey(3));
    EXPECT_FALSE(ds.FindKey(7));
    // Counts the rows held in storage, so cancelling must also clear out the inserted rows and the
    // kept old versions, not just hide them.
    EXPECT_EQ(ds.StoredRowCount(), 4u);

    // Merge: the edited state becomes the one to go back to.
    ASSERT_TRUE(ds.FindKey(1));
    ds.Delete();
    ds.MergeChangeLog();
    ASSERT_TRUE(ds.FindKey(4));
    ds.Delete();
    ds.CancelUpdates();
    // Row 1 was deleted before the merge and stays gone, while row 4 was deleted after it and
    // comes back.
    EXPECT_EQ(Ids(ds), (std::vector<int>{2, 3, 4}));

    // With the log off, changes are not undone.
    ds.SetLogChanges(false);
    ASSERT_TRUE(ds.FindKey(2));
    ds.Delete();
    AppendVoxel(ds, 9, 9);
    ds.CancelUpdates();
    EXPECT_EQ(Ids(ds), (std::vector<int>{3, 4}));
}

TEST(ClientDataSet, RandomEditsMatchAReferenceModel)
{
    // Random inserts, edits and deletes checked against a map; cancel and merge on the way.
    std::mt19937 rng(12345);
    TClientDataSet ds;
    MakeVoxelTable(ds);
    // model mirrors the rows as they are now, base the rows at the last merge, which is what a
    // cancel returns to.
    std::map<int, double> model, base;
    int nextId = 1;
    for (int step = 0; step < 20000; ++step) {
        // Out of 100: 45 inserts, 25 edits, 27 deletes, 2 cancels and 1 merge. An empty table
        // always inserts, since edit and delete need a row to pick.
        const int op = rng() % 100;
        if (op < 45 || model.empty()) {
            // About a third of the inserts pick an ID from 1 to nextId + 1, which may be in use,
            // deleted or not yet reached. The counter can therefore meet a taken ID too, so the
            // model decides below whether Post must fail.
            const int id = (rng() % 3 == 0) ? int(rng() % (nextId + 1)) + 1 : nextId++;
            const double x = double(rng() % 1000);
            ds.Append();
            ds.SetAsInteger("ID", id);
            ds.SetAsFloat("X", x);
            if (model.count(id)) {
                EXPECT_THROW(ds.Post(), EDatabaseError);
                ds.Cancel();
            } else {
                ds.Post();
                model[id] = x;
            }
        } else if (op < 70) {
            auto it = model.begin();
            std::advance(it, rng() % model.size());
            ASSERT_TRUE(ds.FindKey(it->first));
            ds.Edit();
            it->second = double(rng() % 1000);
            ds.SetAsFloat("X", it->second);
            ds.Post();
        } else if (op < 97) {
            auto it = model.begin();
            std::advance(it, rng() % model.size());
            ASSERT_TRUE(ds.FindKey(it->first));
            ds.Delete();
            model.erase(it);
        } else if (op < 99) {
            ds.CancelUpdates();
            model = base;
        } else {
            ds.MergeChangeLog();
            base = model;
        }
        if (step % 997 == 0) {
            // Needed besides the map comparison: rows with the same ID would fall together in seen
            // and go unnoticed there.
            ASSERT_EQ(ds.RecordCount(), qint64(model.size()));
            std::map<int, double> seen;
            for (ds.First(); !ds.Eof(); ds.Next())
                seen[ds.AsInteger("ID")] = ds.AsFloat("X");
            ASSERT_EQ(seen, model) << "step " << step;
        }
    }
}

TEST(ClientDataSet, SaveAndLoadKeepsRowsIndexAndChangeLog)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("~Voxels.bin");
    TClientDataSet ds;
    MakeVoxelTable(ds);
    for (int id = 1; id <= 1000; ++id)
        AppendVoxel(ds, id, id * 0.5, id % 3 ? QStringLiteral("Ler") : QString());
    // Empties the log, so the file holds exactly two changes: the edit of 10 and the delete of 11.
    ds.MergeChangeLog();
    ASSERT_TRUE(ds.FindKey(10));
    ds.Edit();
    ds.SetAsFloat("X", -1.0);
    ds.Post();
    ASSERT_TRUE(ds.FindKey(11));
    ds.Delete();
    ds.SaveToFile(path);

    TClientDataSet other;
    other.LoadFromFile(path);
    EXPECT_EQ(other.FieldDefs(), ds.FieldDefs());
    EXPECT_EQ(other.RecordCount(), 999);
    EXPECT_EQ(other.IndexName(), QStringLiteral("ID"));
    EXPECT_EQ(other.ChangeCount(), 2);
    ASSERT_TRUE(other.FindKey(10));
    EXPECT_DOUBLE_EQ(other.AsFloat("X"), -1.0);
    ASSERT_TRUE(other.FindKey(3));
    EXPECT_TRUE(other.IsNull("Lith"));
    ASSERT_TRUE(other.FindKey(4));
    EXPECT_EQ(other.AsString("Lith"), QStringLiteral("Ler"));
    // Works only if the old versions of changed rows were saved too. Row 11 returns, and row 10
    // gets back 10 * 0.5 = 5.0.
    other.CancelUpdates();
    EXPECT_EQ(other.RecordCount(), 1000);
    ASSERT_TRUE(other.FindKey(10));
    EXPECT_DOUBLE_EQ(other.AsFloat("X"), 5.0);
}

TEST(ClientDataSet, LoadRefusesDamagedFilesAndKeepsTheTable)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("t.bin");
    TClientDataSet ds;
    MakeVoxelTable(ds);
    for (int id = 1; id <= 50; ++id)
        AppendVoxel(ds, id, id);
    ds.SaveToFile(path);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray good = f.readAll();
    f.close();

    TClientDataSet target;
    MakeVoxelTable(target);
    // The one row that has to survive each failed load.
    AppendVoxel(target, 77, 1.0);

    struct Case
    {
        const char *what;
        QByteArray bytes;
    };
    QByteArray wrongVersion = good;
    // The version follows the 8 magic bytes, and the field count follows the version at byte 12.
    wrongVersion[8] = 9;
    QByteArray hugeCount = good;
    // Sets the two low bytes of the little-endian count, which turns 8 fields into 65535.
    hugeCount[12] = char(0xFF);
    hugeCount[13] = char(0xFF);
    const Case cases[] = {
        {"empty", QByteArray()},
        {"wrong magic", QByteArray("not a table file at all")},
        {"wrong version", wrongVersion},
        {"huge field count", hugeCount},
        {"truncated", good.left(good.size() / 2)},
        {"missing end", good.left(good.size() - 3)},
    };
    for (const auto &c : cases) {
        const QString p = dir.filePath("bad.bin");
        QFile out(p);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(c.bytes);
        out.close();
        EXPECT_THROW(target.LoadFromFile(p), EDatabaseError) << c.what;
        EXPECT_EQ(target.RecordCount(), 1) << c.what;
        // Finding the key shows that the index survived as well as the row.
        EXPECT_TRUE(target.FindKey(77)) << c.what;
    }
    EXPECT_THROW(target.LoadFromFile(dir.filePath("missing.bin")), EDatabaseError);
    // After all the refusals the same object must still load a good file.
    target.LoadFromFile(path);
    EXPECT_EQ(target.RecordCount(), 50);
}

TEST(ClientDataSet, LoadReadsOnlyTheStoredTypesOfEachFieldAndBoundedChangeLogs)
{
    // One row, one date column: the layout is magic 8, version 4, count 4,
    // field "D" (name 6, type 1, size 4, required 1), rows 8, base 8, log 1,
    // flags 1, nulls 1, then the value as a variant (type id at 47), then the
    // change log count, the index count, the index name and the end mark.
    QTemporaryDir dir;
    const QString path = dir.filePath("d.bin");
    TClientDataSet ds;
    ds.AddFieldDef("D", TFieldType::ftDate);
    ds.CreateDataSet();
    ds.Append();
    ds.SetValue("D", QDate(2024, 2, 29));
    ds.Post();
    ds.MergeChangeLog();
    ds.SaveToFile(path);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray good = f.readAll();
    f.close();
    // Pins the offset the cases below write to. If the layout changes, this fails first, and the
    // offsets 36, 45 and 47 need to be worked out again.
    ASSERT_EQ(good.mid(47, 4), QByteArray("\x0e\0\0\0", 4)); // QMetaType::QDate
    TClientDataSet back;
    back.LoadFromFile(path);
    back.First();
    EXPECT_EQ(back.Value("D").toDate(), QDate(2024, 2, 29));

    // Returns a copy of the good file in which only the stored type id differs; the value bytes
    // after it stay those of a date.
    auto withType = [&](quint32 type) {
        QByteArray b = good;
        qToLittleEndian<quint32>(type, b.data() + 47);
        return b;
    };
    // Row 0 is marked live and shadow, base 1, and the change log claims 2^61
    // pairs: the byte count overflows a 64-bit product.
    QByteArray hugeLog = good;
    // The flags byte: 1 for live plus 2 for shadow.
    hugeLog[45] = 3;
    // The base count sits at 36, after 16 header bytes, 12 for the field and 8 for the row count.
    qToLittleEndian<quint64>(1, hugeLog.data() + 36);
    // Counted back from the end: the end mark takes 8 bytes, the empty index name and the index
    // count 4 each, and the log count itself 8.
    const qsizetype logAt = hugeLog.size() - 8 - 4 - 4 - 8;
    // With pairs of 8 bytes, 2^61 * 8 is 2^64, which wraps to 0 in 64 bits. A size check on the
    // product alone would let it pass.
    qToLittleEndian<quint64>(quint64(1) << 61, hugeLog.data() + logAt);
    struct Case
    {
        const char *what;
        QByteArray bytes;
    };
    const Case cases[] = {
        {"byte array in a date column", withType(QMetaType::QByteArray)},
        {"string list", withType(QMetaType::QStringList)},
        {"image", withType(QMetaType::QImage)},
        {"user type", withType(QMetaType::User + 5)},
        {"change log count overflow", hugeLog},
    };
    for (const auto &c : cases) {
        const QString p = dir.filePath("bad.bin");
        QFile out(p);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(c.bytes);
        out.close();
        EXPECT_THROW(back.LoadFromFile(p), EDatabaseError) << c.what;
        // The row loaded from the good file must still be there after each refusal.
        EXPECT_EQ(back.RecordCount(), 1) << c.what;
    }
}

TEST(ClientDataSet, CopyFieldDefsAndRecordsByNameAndPosition)
{
    TClientDataSet src;
    MakeVoxelTable(src);
    AppendVoxel(src, 5, 1.5, QStringLiteral("Sand"));

    TClientDataSet byName;
    // Lower case on purpose: matching by name has to find the source's Lith.
    byName.AddFieldDef("lith", TFieldType::ftString);
    byName.AddFieldDef("X", TFieldType::ftFloat);
    byName.AddFieldDef("Other", TFieldType::ftInteger);
    byName.CreateDataSet();
    byName.Append();
    // Copies from the source's current record, which AppendVoxel left on the new row. Other has no
    // match there and stays null.
    byName.AssignFieldsByName(src);
    byName.Post();
    EXPECT_EQ(byName.AsString("lith"), QStringLiteral("Sand"));
    EXPECT_DOUBLE_EQ(byName.AsFloat("X"), 1.5);
    EXPECT_TRUE(byName.IsNull("Other"));

    TClientDataSet copy;
    copy.CopyFieldDefs(src);
    copy.CreateDataSet();
    copy.Append();
    copy.AssignFieldsByPosition(src);
    copy.Post();
    EXPECT_EQ(copy.FieldNames(), src.FieldNames());
    for (int f = 0; f < src.FieldCount(); ++f)
        EXPECT_EQ(copy.Value(f), src.Value(f)) << f;
    copy.Edit();
    // The filter picks fields by position, and 7 is Lith in both tables since the definitions were
    // copied.
    copy.AssignFieldsByName(src, [](int f) { return f == 7; });
    copy.Post();
}

TEST(IntHashMap, InsertFindEraseAgainstReference)
{
    std::mt19937 rng(3);
    kv::TIntHashMap map;
    std::map<std::int64_t, std::uint32_t> ref;
    for (int i = 0; i < 200000; ++i) {
        // Keys run from -2500 to 2499, so negative keys and 0 are covered. With 200000 rounds over
        // 5000 keys, most are inserted, overwritten and erased many times.
        const std::int64_t k = std::int64_t(rng() % 5000) - 2500;
        if (rng() % 3) {
            map.insert(k, std::uint32_t(i));
            ref[k] = std::uint32_t(i);
        } else {
            // erase must report true only when the key was there. Both maps erase in this one line
            // and so stay in step.
            EXPECT_EQ(map.erase(k), ref.erase(k) == 1);
        }
    }
    EXPECT_EQ(map.size(), ref.size());
    // Goes past the used range on both sides, so keys that were never inserted must give npos as
    // well.
    for (std::int64_t k = -2600; k < 2600; ++k) {
        const auto it = ref.find(k);
        EXPECT_EQ(map.find(k), it == ref.end() ? kv::TIntHashMap::npos : it->second);
    }
}
