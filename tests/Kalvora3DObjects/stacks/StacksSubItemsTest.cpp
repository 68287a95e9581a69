// Documents placed at the stacks: every stack hosts sub-items under its ID,
// parts are made only where items are, the items follow their sub-object and
// come back from the stacks' cache.
#include "kvCylinderStacks.h"

#include "dataset/kvClientDataSet.h"
#include "kvCacheFile.h"
#include "kvKalvoraSettings.h"
#include "kvSubObjectPlanes.h"
#include "kvSubObjects.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Adds a stack with one layer from 0 to 10 and hands it to the collection. The returned pointer
// does not own the stack.
TekKvCylinderStack *AddStack(TekKvCylinderStacks &c, const QString &id, double e, double n)
{
    auto s = c.CreateStack();
    s->SetIDStr(id);
    s->SetTopLabelText(id);
    s->SetEasting(e);
    s->SetNorthing(n);
    TekKvCylinderLayerInfo *l = s->CylinderLayerInfos()->Add(s.get());
    l->Top = 0;
    l->Bottom = 10;
    return c.AddStack(std::move(s));
}

// Rows of the documents' dataset: ID, X, Y, Z, FILE.
std::unique_ptr<TClientDataSet> DocRows()
{
    // The fields have to be defined before CreateDataSet, and a row is stored by Post after its
    // values are set. Y is X + 1, so W1 gets 100, 101, the same place as the stack of that ID in
    // the tests.
    auto d = std::make_unique<TClientDataSet>();
    d->AddFieldDef(QStringLiteral("ID"), TFieldType::ftString, 20);
    for (const char *f : {"X", "Y", "Z"})
        d->AddFieldDef(QString::fromLatin1(f), TFieldType::ftFloat);
    d->AddFieldDef(QStringLiteral("FILE"), TFieldType::ftString, 200);
    d->CreateDataSet();
    struct Row
    {
        const char *id;
        double x;
        const char *file;
    };
    // "w2" differs in case from its stack; "W9" has no stack.
    for (const Row &r : {Row{"W1", 100, "a.png"}, Row{"w2", 200, "b.png"}, Row{"W9", 300, "c.png"}}) {
        d->Append();
        d->SetAsString(QStringLiteral("ID"), QString::fromLatin1(r.id));
        d->SetAsFloat(QStringLiteral("X"), r.x);
        d->SetAsFloat(QStringLiteral("Y"), r.x + 1);
        d->SetAsFloat(QStringLiteral("Z"), 5);
        d->SetAsString(QStringLiteral("FILE"), QString::fromLatin1(r.file));
        d->Post();
    }
    return d;
}

class StackSubItems : public ::testing::Test
{
protected:
    void SetUp() override
    {
        RegisterSubObjectPlaneClasses();
        TekSubObjectTableProvider p;
        // Called with a dataset name: false means unknown and leaves the table untouched. For
        // "Docs" a new dataset is built on each call and handed over to the table, together with
        // the names of the fields to read.
        p.GetTable = [](const QString &AName, TekSubObjectTable &ATable) {
            if (AName != QStringLiteral("Docs"))
                return false;
            ATable.Data = DocRows();
            ATable.FieldNameID = QStringLiteral("ID");
            ATable.FieldNameX = QStringLiteral("X");
            ATable.FieldNameY = QStringLiteral("Y");
            ATable.FieldNameZ = QStringLiteral("Z");
            return true;
        };
        SetSubObjectTableProvider(p);
    }
    void TearDown() override
    {
        // The provider is shared beyond this fixture, so an empty one replaces it before the next
        // test.
        SetSubObjectTableProvider({});
        ResetProjectSettings();
    }

    // A document sub-object of the stacks, refreshed from the rows above.
    TekSubObjectPlaneDoc *AddDocs(TekKvCylinderStacks &c, std::uint16_t AID)
    {
        auto doc = std::make_unique<TekSubObjectPlaneDoc>(&c);
        doc->SetSubObjectID(AID);
        doc->SetDatasetName(QStringLiteral("Docs"));
        doc->FieldURL = QStringLiteral("FILE");
        // The plain pointer is taken before the move, as doc is empty afterwards. It stays usable
        // while the collection of sub-objects holds the object.
        TekSubObjectPlaneDoc *d = doc.get();
        c.SubObjects()->Add(std::move(doc));
        // Refreshing comes last: the ID, the dataset name and the URL field must be set and the
        // object must belong to the collection before its rows are turned into items at the
        // stacks.
        d->RefreshData();
        return d;
    }
};

TEST_F(StackSubItems, EveryStackIsAHostUnderItsID)
{
    TekKvCylinderStacks c;
    AddStack(c, "W1", 100, 101);
    AddStack(c, "W2", 200, 201);
    TekSubItemsHosts hosts;
    // Asking for the hosts gives both stacks their part, though no item exists yet. The lookup
    // ignores case, and an ID without a stack answers null.
    c.SubO_GetItemHosts(&hosts);
    ASSERT_EQ(hosts.Count(), 2);
    EXPECT_EQ(hosts.GetItemHost("w1"), c.Stacks(0)->SubItemsHost());
    EXPECT_EQ(hosts.GetItemHost("W2"), c.Stacks(1)->SubItemsHost());
    EXPECT_EQ(hosts.GetItemHost("W3"), nullptr);
    // Parts handed out that got nothing are dropped at the next assignment.
    c.SubO_AssignSubObjects(c.SubObjects());
    EXPECT_EQ(c.Stacks(0)->SubItemsHost(), nullptr);
    EXPECT_EQ(c.Stacks(1)->SubItemsHost(), nullptr);
}

TEST_F(StackSubItems, DocumentsLandAtTheStacksOfTheirIDsAndGoWithTheirSubObject)
{
    TekKvCylinderStacks c;
    AddStack(c, "W1", 100, 101);
    AddStack(c, "W2", 200, 201);
    AddStack(c, "W3", 300, 301);
    // Three rows are read but two items are placed: the row W9 finds no stack, and the stack W3
    // finds no row.
    AddDocs(c, 7);
    EXPECT_EQ(c.Stacks(0)->SubItemCount(), 1);
    EXPECT_EQ(c.Stacks(1)->SubItemCount(), 1) << "IDs match without case";
    EXPECT_EQ(c.Stacks(2)->SubItemCount(), 0);
    // The row was written as "w2" and has to arrive at W2 with its own file and coordinates, so
    // the item is checked as well as the count.
    auto *item = dynamic_cast<TekSubItemPlaneDoc *>(c.Stacks(1)->SubItemsHost()->SubItems()->Item(0));
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->URL, "b.png");
    EXPECT_DOUBLE_EQ(item->Easting(), 200);
    EXPECT_DOUBLE_EQ(item->Northing(), 201);

    // Assigning again keeps the part of W1, which holds an item, and drops that of W3, which holds
    // none.
    c.SubO_AssignSubObjects(c.SubObjects());
    EXPECT_NE(c.Stacks(0)->SubItemsHost(), nullptr);
    EXPECT_EQ(c.Stacks(2)->SubItemsHost(), nullptr);

    // Items of another sub-object stay; those of the deleted one go.
    c.SubO_DeletingObject(8);
    EXPECT_EQ(c.Stacks(0)->SubItemCount(), 1);
    // Items are matched by the ID of their sub-object: 8 matched nothing above, 7 empties both
    // stacks.
    c.SubO_DeletingObject(7);
    EXPECT_EQ(c.Stacks(0)->SubItemCount(), 0);
    EXPECT_EQ(c.Stacks(1)->SubItemCount(), 0);

    AddDocs(c, 9);
    // Clearing removes the part itself and not just its items, so the host is null afterwards.
    c.SubO_ClearItems();
    EXPECT_EQ(c.Stacks(0)->SubItemsHost(), nullptr);
}

TEST_F(StackSubItems, ItemsComeBackFromTheCache)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("stacks.kvdat");
    {
        // The writing collection lives in its own block and is gone before the reading starts, so
        // what is found below can come from the file alone.
        TekKvCylinderStacks c;
        AddStack(c, "W1", 100, 101);
        AddStack(c, "W2", 200, 201);
        AddDocs(c, 7);
        TekKvCacheFile out(QStringLiteral("TekKvCylinderStacks"));
        out.SetFileNameFull(path);
        out.StreamCreate();
        // The header goes in before the stacks and has to be read first in the same way below, or
        // the stacks would be read from the wrong place.
        out.WriteHeader();
        c.SaveStacksStream(&out);
        out.StreamFree();
    }
    // No document sub-object is added here and nothing is refreshed. The items are restored from
    // the file with their URL, their place and the sub-object ID 7.
    TekKvCylinderStacks back;
    TekKvCacheFile in(QStringLiteral("TekKvCylinderStacks"));
    in.SetFileNameFull(path);
    in.StreamOpen();
    in.ReadHeader();
    back.LoadStacksStream(&in);
    ASSERT_EQ(back.StackCount(), 2);
    ASSERT_EQ(back.Stacks(0)->SubItemCount(), 1);
    EXPECT_EQ(back.Stacks(1)->SubItemCount(), 1);
    auto *item = dynamic_cast<TekSubItemPlaneDoc *>(back.Stacks(0)->SubItemsHost()->SubItems()->Item(0));
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->URL, "a.png");
    EXPECT_EQ(item->SubObjectID(), 7);
    EXPECT_DOUBLE_EQ(item->Easting(), 100);
}

} // namespace
