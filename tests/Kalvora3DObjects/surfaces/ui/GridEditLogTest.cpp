// The grid entry of the edit log: what it writes, and how applied edits,
// undos and redos move the session's undo positions.
#include "kvGridEditLog.h"
#include "kvKalvoraGlobal.h"
#include "qmGrid.h"

#include <QDomDocument>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Lists the tags of the direct child elements in document order. Text nodes and deeper levels are
// skipped and repeated tags are kept, so the size of the list also counts the children.
QStringList ChildNames(const QDomElement &AParent)
{
    QStringList out;
    for (QDomElement e = AParent.firstChildElement(); !e.isNull(); e = e.nextSiblingElement())
        out << e.tagName();
    return out;
}

} // namespace

TEST(GridEditLogTest, EntryWritesCountSettingsAndOptionallyValues)
{
    QTemporaryDir temp;
    // Declared after the temporary directory, so it is destroyed before the directory is removed.
    TekKalvoraGlobal global(QStringLiteral("Kalvora3DTest"), temp.path());
    // The last case has no changes but saves values: the Values element must still be there, with
    // no children. NodeCount is expected in all three cases, whether or not values are saved.
    struct Case
    {
        bool SaveValues;
        int Changes;
        bool HasValues;
    } cases[] = {{false, 2, false}, {true, 2, true}, {true, 0, true}};
    for (const Case &c : cases) {
        TekKvEditLogEntryGrid e;
        e.SaveValues = c.SaveValues;
        e.Settings = std::make_unique<TekGridEditorSettings>();
        e.EditNodeChanges = std::make_unique<TekEditNodeChanges>();
        for (int i = 0; i < c.Changes; ++i)
            e.EditNodeChanges->Add(TekEditNodeChange());
        QDomDocument doc;
        QDomElement node = doc.createElement(QStringLiteral("LogEntry"));
        doc.appendChild(node);
        e.SaveXML(doc, node, TFormatSettings::Invariant());
        const QStringList names = ChildNames(node);
        EXPECT_EQ(node.firstChildElement(QStringLiteral("NodeCount")).text(), QString::number(c.Changes));
        for (const char *n :
             {"DateTime", "EntryType", "Settings", "EyeDropSettings", "VectorSettings", "Grid3DSettings"})
            EXPECT_TRUE(names.contains(QString::fromLatin1(n))) << n;
        EXPECT_EQ(names.contains(QStringLiteral("Values")), c.HasValues);
        if (c.HasValues)
            EXPECT_EQ(ChildNames(node.firstChildElement(QStringLiteral("Values"))).size(), c.Changes);
    }
}

TEST(GridEditLogTest, PlainEditsMoveTheUndoPositionUndoRecordsDoNot)
{
    QTemporaryDir temp;
    TekKalvoraGlobal global(QStringLiteral("Kalvora3DTest"), temp.path());
    TekKvEditLogSession session;
    TekGridEditSessionLog log(&session);
    TGrid g(TGridValueType::gvtDouble);
    g.InitGrid(0, 0, 100, 100, 2, 2);
    g.Fill(1);
    TekKvGridEditor engine;
    // Applies the same one-node change each time; only the two flags differ. A failing ASSERT_TRUE
    // leaves just this lambda, so the test itself would carry on.
    auto apply = [&](bool undo, bool redo) {
        auto l = std::make_unique<TekEditNodeChanges>();
        TekEditNodeChange c;
        c.NodeIndexX = 1;
        c.NodeIndexY = 1;
        // NodeValue stays 1 even for the undo, when the node holds 3. The edit gives 1 + 2 = 3 and
        // the undo must bring back 1.
        c.NodeValue = 1;
        c.Change = 2;
        l->Add(c);
        ASSERT_TRUE(engine.ApplyEditNodeChanges(g, std::make_unique<TekGridEditorSettings>(), std::move(l), undo, redo,
                                                true, &log));
    };
    apply(false, false);
    EXPECT_EQ(g.GetValue(1, 1), 3);
    EXPECT_EQ(session.UndoIndex(), 0);
    apply(true, false);
    EXPECT_EQ(g.GetValue(1, 1), 1);
    EXPECT_EQ(session.Count(), 2);
    EXPECT_EQ(session.UndoIndex(), 0); // the caller moves the positions after an undo
    auto *undoEntry = dynamic_cast<TekKvEditLogEntryGrid *>(session.GetItem(1));
    ASSERT_NE(undoEntry, nullptr);
    EXPECT_EQ(undoEntry->EntryType, QStringLiteral("Undo"));
    EXPECT_TRUE(undoEntry->Undo);
    // The session now holds the plain edit at 0, the undo at 1 and the redo at 2; the plain edit
    // keeps an empty EntryType.
    apply(false, true);
    EXPECT_EQ(dynamic_cast<TekKvEditLogEntryGrid *>(session.GetItem(2))->EntryType, QStringLiteral("Redo"));
    EXPECT_EQ(dynamic_cast<TekKvEditLogEntryGrid *>(session.GetItem(0))->EntryType, QString());
}

TEST(GridEditLogTest, UndoAndRedoReplayTheEntryAtTheUndoPosition)
{
    QTemporaryDir temp;
    TekKalvoraGlobal global(QStringLiteral("Kalvora3DTest"), temp.path());
    TekKvEditLogSession session;
    TekGridEditSessionLog log(&session);
    TGrid g(TGridValueType::gvtDouble);
    g.InitGrid(0, 0, 100, 100, 2, 2);
    g.Fill(6234567.123456789);
    TekKvGridEditor engine;
    for (double add : {1.5, 2.25}) {
        TekGridEditorSettings s;
        s.Geometry = TekGridEditGeometry::gegRectangle;
        // With nodes at 0 and 100 on both axes, the centre (100, 100) falls exactly on node (1,
        // 1), so a zero radius still reaches it.
        s.RectangleRadiusX = s.RectangleRadiusY = 0;
        s.CenterX = s.CenterY = 100;
        s.Algorithm = TekGridEditAlgorithm::geaAddValue;
        s.AddValue = add;
        auto l = std::make_unique<TekEditNodeChanges>();
        engine.FillEditNodeChanges(g, s, *l);
        // Applying takes ownership of the settings, so a heap copy is handed over and the local
        // object stays usable.
        auto copy = std::make_unique<TekGridEditorSettings>();
        copy->Assign(&s);
        ASSERT_TRUE(engine.ApplyEditNodeChanges(g, std::move(copy), std::move(l), false, false, true, &log));
    }
    // Exact comparison works here: doubles of this size are 2^-30 apart, and 1.5 and 2.25 are
    // whole multiples of that, so adding and subtracting them loses nothing.
    EXPECT_EQ(g.GetValue(1, 1), 6234567.123456789 + 1.5 + 2.25);
    double shown = 0;
    // Records the AddValue of the replayed entry. A refused step must not call it, so the previous
    // value stays.
    auto show = [&](const TekGridEditorSettings &s) { shown = s.AddValue; };
    // Undo walks back from the newest edit (2.25, then 1.5) and redo goes forward from the oldest
    // (1.5, then 2.25). The third step in each direction finds nothing to replay and must leave
    // the grid unchanged.
    struct Step
    {
        bool Undo;
        bool Done;
        double Value;
        double Shown;
    } steps[] = {
        {true, true, 6234567.123456789 + 1.5, 2.25},
        {true, true, 6234567.123456789, 1.5},
        {true, false, 6234567.123456789, 1.5}, // nothing left to undo
        {false, true, 6234567.123456789 + 1.5, 1.5},
        {false, true, 6234567.123456789 + 1.5 + 2.25, 2.25},
        {false, false, 6234567.123456789 + 1.5 + 2.25, 2.25},
    };
    for (const Step &st : steps) {
        EXPECT_EQ(st.Undo ? GridEditUndo(g, session, engine, show) : GridEditRedo(g, session, engine, show), st.Done);
        EXPECT_EQ(g.GetValue(1, 1), st.Value);
        EXPECT_EQ(shown, st.Shown);
    }
    // Two edits plus four successful steps; the two refused steps log nothing.
    EXPECT_EQ(session.Count(), 6);
}
