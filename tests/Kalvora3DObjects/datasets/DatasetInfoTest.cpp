// The value classes a dataset keeps in its XML node.
#include "kvDatasetInfo.h"

#include "kvUserQuestion.h"

#include <QDomDocument>

#include <gtest/gtest.h>

namespace {

// The new element is appended before it is returned, so the document already owns it and the nodes
// a SaveXML adds can be found through the returned handle.
QDomElement NewRoot(QDomDocument &doc)
{
    QDomElement root = doc.createElement(QStringLiteral("Dataset"));
    doc.appendChild(root);
    return root;
}

// Writer s and reader r are separate objects, so a value can reach r only through the saved node.
TEST(PortalSettings, RoundTripKeepsEveryKeyAndDropsEmptyLines)
{
    TekKvDatasetNbPortalSettings s;
    // Three entries go in and two are expected back: the empty one between "11" and "12" must not
    // turn into an id of its own.
    s.SetIDList({QStringLiteral("11"), QString(), QStringLiteral("12")});
    s.SetLogNames({QStringLiteral("Gamma")});
    s.PortalID = 7;
    s.PortalEPSG = 25832;
    s.CoordMode = TNbCoordMode::cmPortal;
    s.ZIsDepth = false;
    s.PointsHasDouble = true;
    s.DataType = QStringLiteral("points");
    s.Description = QStringLiteral("desc");
    s.Name = QStringLiteral("Item");
    QDomDocument doc;
    QDomElement root = NewRoot(doc);
    s.SaveXML(doc, root, QStringLiteral("Nb_Settings"));
    // Looks at the tree directly and not through LoadXML. A round trip would still pass if writer
    // and reader changed the element name together; this check would not.
    EXPECT_FALSE(root.firstChildElement(QStringLiteral("Nb_Settings"))
                     .firstChildElement(QStringLiteral("NbPortal_Decsription"))
                     .isNull());

    TekKvDatasetNbPortalSettings r;
    r.LoadXML(doc, root, QStringLiteral("Nb_Settings"));
    EXPECT_EQ(r.IDList(), (QStringList{QStringLiteral("11"), QStringLiteral("12")}));
    EXPECT_EQ(r.LogNames(), QStringList{QStringLiteral("Gamma")});
    EXPECT_EQ(r.PortalID, 7);
    EXPECT_EQ(r.PortalEPSG, 25832);
    EXPECT_EQ(r.CoordMode, TNbCoordMode::cmPortal);
    EXPECT_FALSE(r.ZIsDepth);
    EXPECT_TRUE(r.PointsHasDouble);
    // PointsHasInt was not set on s, so this shows that the flags are stored apart from each other
    // and that PointsHasDouble does not spill over.
    EXPECT_FALSE(r.PointsHasInt);
    EXPECT_EQ(r.DataType, QStringLiteral("points"));
    EXPECT_EQ(r.Description, QStringLiteral("desc"));
    EXPECT_EQ(r.Name, QStringLiteral("Item"));
}

TEST(PortalSettings, MissingKeysFallBack)
{
    // Only the id is stored: the mode falls back to original, EPSG keeps its value.
    QDomDocument doc;
    doc.setContent(QStringLiteral("<Dataset><Nb_Settings><NbPortal_ID>3</NbPortal_ID></Nb_Settings></Dataset>"));
    TekKvDatasetNbPortalSettings s;
    // Set to another mode first, so that cmOriginal below can only come from LoadXML and not from
    // the state before the load.
    s.CoordMode = TNbCoordMode::cmPortal;
    s.LoadXML(doc, doc.documentElement(), QStringLiteral("Nb_Settings"));
    EXPECT_EQ(s.CoordMode, TNbCoordMode::cmOriginal);
    EXPECT_EQ(s.PortalEPSG, -1);
    EXPECT_EQ(s.PortalID, 3);
    // No node at all leaves everything as it is.
    s.PortalID = 9;
    // A missing node is not treated like a missing key: the 9 must survive, neither reread as 3
    // nor reset.
    s.LoadXML(doc, doc.documentElement(), QStringLiteral("Missing"));
    EXPECT_EQ(s.PortalID, 9);
}

TEST(PortalSettings, ColumnNamesByCoordMode)
{
    struct Case
    {
        TNbCoordMode mode;
        QString x, maxY;
        // The total over the X_Field and MaxY_Field calls of one case, not per call.
        int messages;
    };
    const Case cases[] = {
        {TNbCoordMode::cmOriginal, QStringLiteral("x"), QStringLiteral("maxy"), 0},
        {TNbCoordMode::cmPortal, QStringLiteral("portalx"), QStringLiteral("maxportaly"), 0},
        {TNbCoordMode::cmTransform, QString(), QString(), 2},
    };
    for (const Case &c : cases) {
        int messages = 0;
        QString last;
        // The handler takes the place of the message dialog and writes to two locals of the loop
        // body by reference.
        auto old = SetMessageDlgHandler([&](const QString &t, TMsgDlgType, TMsgDlgButtons) {
            ++messages;
            last = t;
            return TModalResult::mrOk;
        });
        TekKvDatasetNbPortalSettings s;
        s.CoordMode = c.mode;
        EXPECT_EQ(s.X_Field(), c.x);
        EXPECT_EQ(s.MaxY_Field(), c.maxY);
        EXPECT_EQ(messages, c.messages);
        // MaxY_Field is called last, so the last text must be the one that names GetMaxYField.
        if (c.messages)
            EXPECT_EQ(last, QStringLiteral("coord mode not supported in GetMaxYField"));
        // Has to happen in each round: the handler refers to messages and last, which end with the
        // loop body.
        SetMessageDlgHandler(old);
    }
}

// A node without the size columns means that there are none, so FieldNameDX and FieldNameDZ become
// empty, while the id, Z and field list keep their defaults when their keys are missing.
TEST(DSSetTabular, NodeWithOnlyFromKeepsDefaultsButLosesSizeColumns)
{
    QDomDocument doc;
    doc.setContent(QStringLiteral("<Dataset><Set><From>Voxels</From></Set></Dataset>"));
    TekDSSetTabular t;
    t.LoadXML(doc, doc.documentElement(), QStringLiteral("Set"));
    EXPECT_EQ(t.From, QStringLiteral("Voxels"));
    EXPECT_EQ(t.FieldNameID, QStringLiteral("ID"));
    EXPECT_EQ(t.FieldNameZ, QStringLiteral("Z"));
    EXPECT_EQ(t.Fields, QStringLiteral("*"));
    EXPECT_TRUE(t.SQLWhere.isEmpty());
    EXPECT_TRUE(t.FieldNameDX.isEmpty());
    EXPECT_TRUE(t.FieldNameDZ.isEmpty());

    t.SQLWhere = QStringLiteral("Z > 1");
    QDomDocument out;
    QDomElement root = NewRoot(out);
    t.SaveXML(out, root, QStringLiteral("Set"));
    TekDSSetTabular r;
    r.LoadXML(out, root, QStringLiteral("Set"));
    EXPECT_EQ(r.From, QStringLiteral("Voxels"));
    EXPECT_EQ(r.SQLWhere, QStringLiteral("Z > 1"));
}

TEST(GerdaLogInfos, RoundTripAndMissingNodeEmpties)
{
    TekGerdaLogInfos logs;
    logs.AddNew(QStringLiteral("Gamma"), QStringLiteral("GR"));
    logs.AddNew(QStringLiteral("Res"), QStringLiteral("R1"));
    QDomDocument doc;
    QDomElement root = NewRoot(doc);
    logs.SaveXML(doc, root);
    TekGerdaLogInfos r;
    r.LoadXML(doc, root, QLatin1Char('.'));
    // Stops the test here on a short list, before Items(1) is used.
    ASSERT_EQ(r.Count(), 2);
    EXPECT_EQ(r.Items(1)->LogType, QStringLiteral("Res"));
    EXPECT_EQ(r.Items(1)->LogName, QStringLiteral("R1"));

    QDomDocument empty;
    empty.setContent(QStringLiteral("<Dataset/>"));
    // r still holds the two entries from above. A missing log node must empty the list (2 becomes
    // 0), unlike the portal settings, which stay as they are when their node is missing.
    r.LoadXML(empty, empty.documentElement(), QLatin1Char('.'));
    EXPECT_EQ(r.Count(), 0);
}

TEST(SubSourceInfo, RoundTripAndNilAssign)
{
    TekKvSubSourceInfo s;
    s.SourceName = QStringLiteral("Db");
    s.TableName = QStringLiteral("Extra");
    QDomDocument doc;
    QDomElement root = NewRoot(doc);
    s.SaveXML(doc, root, QStringLiteral("SubSource"));
    TekKvSubSourceInfo r;
    r.LoadXML(doc, root, QStringLiteral("SubSource"));
    EXPECT_EQ(r.SourceName, QStringLiteral("Db"));
    EXPECT_EQ(r.TableName, QStringLiteral("Extra"));
    // Assigning null leaves the loaded values in place and must not crash.
    r.Assign(nullptr);
    EXPECT_EQ(r.TableName, QStringLiteral("Extra"));
}

} // namespace
