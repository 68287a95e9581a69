// Sub-objects in the object XML, binding and deleting sub-items, item hosts,
// factories.
#include "SceneObjectFixtures.h"

#include "kvClassRegistry.h"
#include "kvSubObjectPlanes.h"
#include "qmXMLUtils.h"

#include <QDomDocument>

#include <array>

#include <gtest/gtest.h>

using namespace scenetest;

namespace {

TEST(SubObjects, XmlRoundTripSkipsUnknownClassesAndEmptyFieldNames)
{
    // Loading creates each sub-object by its stored class name, so the test class has to be
    // registered first.
    RegisterTestClasses();
    TestObject o(nullptr);
    for (const char *name : {"Docs", "Photos"}) {
        auto s = std::make_unique<TestSubObject>(&o);
        // The host hands out the identifiers, here 1 and then 2.
        s->SetSubObjectID(o.SubO_GetNewObjectID());
        s->SetDisplayName(QString::fromLatin1(name));
        s->SetDatasetName(QStringLiteral("DS_") + QString::fromLatin1(name));
        s->FieldNamesNum() << QStringLiteral("Depth") << QStringLiteral("Top");
        s->FieldNamesStr() << QStringLiteral("Text");
        // The list takes over the sub-object; s is empty afterwards and must not be used.
        o.SubObjects()->Add(std::move(s));
    }
    // Only the second sub-object is changed, so the checks after loading show that the flags are
    // kept for each one separately.
    o.SubObjects()->Items(1)->SetActive(false);
    o.SubObjects()->Items(1)->SetProfileVisible(false);

    QDomDocument doc;
    QDomElement node = doc.createElement(QStringLiteral("TekKvObject"));
    doc.appendChild(node);
    o.SubObjects()->SaveXML(doc, node, QStringLiteral("SubObjects"));
    QDomElement list = node.firstChildElement(QStringLiteral("SubObjects"));
    QDomElement first = list.firstChildElement(QStringLiteral("SubObject"));
    EXPECT_EQ(XMLReadString(first, QStringLiteral("ClassName"), QString()), QStringLiteral("TestSubObject"));
    // The elements are numbered from 0, so FieldName1 holds the second name, "Top".
    EXPECT_EQ(XMLReadString(first.firstChildElement(QStringLiteral("FieldNamesNum")), QStringLiteral("FieldName1"),
                            QString()),
              QStringLiteral("Top"));
    // An empty field name and an unknown class in the stored form.
    first.firstChildElement(QStringLiteral("FieldNamesNum"))
        .firstChildElement(QStringLiteral("FieldName1"))
        .firstChild()
        .setNodeValue(QString());
    QDomElement unknown = doc.createElement(QStringLiteral("SubObject"));
    // The unknown entry goes in front, so loading has to skip it and carry on, not stop at it.
    list.insertBefore(unknown, first);
    XMLWriteString(unknown, QStringLiteral("ClassName"), QStringLiteral("TekSubObjectNobodyKnows"));

    TestObject r(nullptr);
    r.SubObjects()->LoadXML(doc, node, QStringLiteral("SubObjects"), QLatin1Char('.'));
    // Three entries are stored and two are loaded.
    ASSERT_EQ(r.SubObjects()->Count(), 2);
    TekSubObject *a = r.SubObjects()->Items(0);
    TekSubObject *b = r.SubObjects()->Items(1);
    EXPECT_EQ(a->SubObjectID(), 1);
    EXPECT_EQ(b->SubObjectID(), 2);
    EXPECT_EQ(a->DisplayName(), QStringLiteral("Docs"));
    EXPECT_EQ(a->DatasetName(), QStringLiteral("DS_Docs"));
    // "Top" was emptied in the XML, and an empty name is left out instead of being added as an
    // empty string.
    EXPECT_EQ(a->FieldNamesNum(), QStringList{QStringLiteral("Depth")});
    EXPECT_EQ(a->FieldNamesStr(), QStringList{QStringLiteral("Text")});
    EXPECT_TRUE(a->Active());
    EXPECT_FALSE(b->Active());
    EXPECT_FALSE(b->ProfileVisible());
    // Profile and geometry visibility are stored apart: hiding one leaves the other on.
    EXPECT_TRUE(b->GeometryVisible());
    // The host is the object that loads the list, not the one that saved it.
    EXPECT_EQ(a->SubObjectsHost(), &r);

    // A missing list node leaves the list as it is.
    QDomElement empty = doc.createElement(QStringLiteral("Other"));
    r.SubObjects()->LoadXML(doc, empty, QStringLiteral("SubObjects"), QLatin1Char('.'));
    EXPECT_EQ(r.SubObjects()->Count(), 2);
}

TEST(SubObjects, BindingByIdentifierAndDeleting)
{
    TestObject o(nullptr);
    // Sub-object list in the order 2, 1.
    for (int id : {2, 1}) {
        auto s = std::make_unique<TestSubObject>(&o);
        s->SetSubObjectID(std::uint16_t(id));
        o.SubObjects()->Add(std::move(s));
    }
    o.SubI_InitItems();
    // Identifier 2 occurs twice, to show that several items can share one sub-object, and 3 has no
    // sub-object at all.
    for (int id : {2, 1, 2, 3}) {
        auto *item = new TestSubItem(o.SubItems(), &o);
        item->SetSubObjectID(std::uint16_t(id));
        o.SubItems()->AddChild(item);
    }
    o.AfterLoadProject(); // binds through SubO_AssignSubObjects
    TekSubItems *items = o.SubItems();
    ASSERT_EQ(items->ItemCount(), 4);
    EXPECT_EQ(items->Item(0)->SubObject()->SubObjectID(), 2);
    EXPECT_EQ(items->Item(1)->SubObject()->SubObjectID(), 1);
    EXPECT_EQ(items->Item(2)->SubObject()->SubObjectID(), 2);
    EXPECT_EQ(items->Item(3)->SubObject(), nullptr); // no sub-object 3

    // Removes the items with identifier 2, at positions 0 and 2; the other two move up. The item
    // with identifier 3 stays although it is bound to nothing.
    o.SubO_DeletingObject(2);
    ASSERT_EQ(items->ItemCount(), 2);
    EXPECT_EQ(items->Item(0)->SubObjectID(), 1);
    EXPECT_EQ(items->Item(1)->SubObjectID(), 3);
}

TEST(SubObjects, IdentifiersAreNotReused)
{
    QTemporaryDir tmp;
    TekKalvoraGlobal global(QStringLiteral("Kalvora3DTest"), tmp.path());
    TestObject o(nullptr);
    EXPECT_EQ(o.SubO_GetNewObjectID(), 1);
    EXPECT_EQ(o.SubO_GetNewObjectID(), 2);
    // Saved and read back, the counter goes on.
    QDomDocument doc;
    QDomElement node = doc.createElement(QStringLiteral("TekKvObject"));
    doc.appendChild(node);
    // The last identifier given out is stored with the object. It was 2, so the loaded object
    // continues with 3 instead of starting again at 1.
    o.SaveXML(doc, node);
    TestObject r(nullptr);
    r.LoadXML(doc, node);
    EXPECT_EQ(r.SubO_GetNewObjectID(), 3);
}

TEST(SubObjects, SubItemsKeepTheirSizeAndForwardMouse)
{
    class Host : public TestPart
    {
    public:
        using TestPart::TestPart;
        // Both overrides only record what arrives, so the test can compare the forwarded sender,
        // button and position.
        void SubI_MouseDblClick(TComponent *Sender) override { DblSender = Sender; }
        void SubI_MouseDown(TMouseButton B, TShiftState, int X, int Y) override { Down = {int(B), X, Y}; }
        TComponent *DblSender = nullptr;
        std::array<int, 3> Down{};
    };
    Host part(nullptr, QStringLiteral("W"));
    part.SetScale(2, 4, 0.5);
    part.SubI_InitItems();
    auto *item = new TestSubItem(part.SubItems(), &part);
    part.SubItems()->AddChild(item);
    // Gives each item the inverse of the host's scale: 2, 4 and 0.5 become 0.5, 0.25 and 2. The
    // two cancel out, so an item keeps its size when its host is stretched.
    part.SubItems()->UpdateCommonSettings();
    EXPECT_FLOAT_EQ(item->GLScaleX(), 0.5f);
    EXPECT_FLOAT_EQ(item->GLScaleY(), 0.25f);
    EXPECT_FLOAT_EQ(item->GLScaleZ(), 2.0f);
    osg::Matrixd m = item->AbsoluteMatrix();
    // The length of the first matrix row is the total scale along x: 2 x 0.5 = 1.
    EXPECT_NEAR(osg::Vec3d(m(0, 0), m(0, 1), m(0, 2)).length(), 1.0, 1e-6);
    // The sender passed in is null, yet the host receives the item itself as the sender, so it can
    // tell which item was clicked.
    item->MouseDblClick(nullptr);
    EXPECT_EQ(part.DblSender, item);
    item->MouseDown(nullptr, Qt::LeftButton, {}, 5, 6);
    EXPECT_EQ(part.Down, (std::array<int, 3>{int(Qt::LeftButton), 5, 6}));
    // Switching the container on reaches the items in it.
    part.SubItems()->SetVisible_Detail_On();
    EXPECT_TRUE(item->DetailOn());
}

TEST(SubObjects, ItemHostsByIdentifier)
{
    TestPart a(nullptr, QStringLiteral("W1")), b(nullptr, QStringLiteral("w2")), c(nullptr);
    TekSubItemsHosts hosts;
    // Add returns the position of the new entry, starting at 0.
    EXPECT_EQ(hosts.Add(&a, a.IDStr()), 0);
    EXPECT_EQ(hosts.Add(&b, b.IDStr()), 1);
    // A repeated identifier is accepted and gets its own position, but the lookup below still
    // finds the entry added first.
    EXPECT_EQ(hosts.Add(&c, QStringLiteral("W1")), 2);
    EXPECT_EQ(hosts.GetItemHost(QStringLiteral("w1")), &a); // first match, any case
    EXPECT_EQ(hosts.GetItemHost(QStringLiteral("W2")), &b);
    EXPECT_EQ(hosts.GetItemHost(QStringLiteral("W3")), nullptr);
}

TEST(SubObjects, FactoriesKnowTheDocumentClasses)
{
    TestObject o(nullptr);
    // An unknown name gives null and no exception, so callers have to check the result.
    EXPECT_EQ(TekSubObjectFactory::CreateSubObject(QStringLiteral("Nobody"), &o), nullptr);
    // The document classes, by their names in any case.
    RegisterSubObjectPlaneClasses();
    // The caller owns what the factories return, hence the unique_ptr.
    std::unique_ptr<TekSubObject> so(TekSubObjectFactory::CreateSubObject(QStringLiteral("tekSubObjectPlaneDoc"), &o));
    EXPECT_NE(dynamic_cast<TekSubObjectPlaneDoc *>(so.get()), nullptr);
    std::unique_ptr<TekSubItem> si(TekSubItemFactory::CreateSubItem(QStringLiteral("TekSubItemPlaneDoc"), nullptr, &o));
    EXPECT_NE(dynamic_cast<TekSubItemPlaneDoc *>(si.get()), nullptr);
}

} // namespace
