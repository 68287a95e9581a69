// Editing interpretation points on a SpatiaLite table made and read by the
// sqlite3 program: sessions (nothing reaches the file before a save, a
// restore drops the edits), insert/move/delete with undo and redo giving the
// table back byte for byte, attribute changes and their undo, new IDs,
// selection by the select settings, exports read back by ogrinfo and the
// import of a delimited file.
#include "XYZPointsEditFixture.h"
#include "kvXYZInsertPoint.h"
#include "kvKalvoraTools.h"
#include "kvObjectUtils.h"
#include "kvRecordingSceneUi.h"

#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace xyzedittest;

// The first half checks that an insert and a deletion stay in the cache and that a restore drops
// both. The second half saves the same insert, which proves that the unchanged file before was due
// to the missing save and not to an insert that has no effect.
TEST(XYZPointsEditSession, EditsReachTheFileOnlyWhenSavedAndRestoreDropsThem)
{
    NEED_SQLITE();
    TEditFixture f;
    ASSERT_TRUE(f.Make()) << f.Answers.Texts.join('|').toStdString();
    EXPECT_TRUE(f.Set->GetEditBackupOK());
    // Read with the session already open, so later differences come from the edits alone.
    const QString before = Dump(f.Db);
    f.Set->EditInsertPointAt(500100, 6100100, 12);
    f.Select({"{00000000-0000-0000-0000-00000000000d}"});
    f.Set->EditDeleteSelected();
    EXPECT_TRUE(f.Set->Edited());
    // Cached only: the file is as it was.
    EXPECT_EQ(Dump(f.Db), before);
    f.Set->RestoreEditBackup();
    EXPECT_FALSE(f.Set->Edited());
    EXPECT_EQ(f.Set->PointCount(), 5);
    // A save after the restore has to find nothing to write; a cached insert that outlived the
    // restore would show in the next dump.
    f.Set->SaveEdits();
    EXPECT_EQ(Dump(f.Db), before);
    // After a save the change is in the file.
    f.Set->EditInsertPointAt(500100, 6100100, 12);
    f.Set->SaveEdits();
    EXPECT_FALSE(f.Set->Edited());
    // Five rows and the one insert; the deletion went with the restore and was not repeated.
    EXPECT_EQ(RowCount(f.Db), 6);
    f.Set->StopEditing();
    EXPECT_FALSE(f.Set->GetEditBackupOK());
}

// The numbers are chosen so that the row count alone proves little: 5 rows + 50 inserted - 50
// deleted gives 5 again. The proof lies in comparing whole dumps, s0 before the edits and s1 after
// them, with the table after undoing and redoing everything.
TEST(XYZPointsEditSession, FiftyInsertsMovesAndDeletesUndoneAndRedoneGiveTheTableBackByteForByte)
{
    NEED_SQLITE();
    TEditFixture f;
    ASSERT_TRUE(f.Make());
    const QString s0 = Dump(f.Db);
    QStringList added;
    for (int i = 0; i < 50; ++i) {
        // The steps 3.25, 1.5 and 0.125 have exact binary forms, so the sums carry no rounding and
        // can be compared as text further down.
        const int k = f.Set->EditInsertPointAt(500200 + i * 3.25, 6100300 - i * 1.5, 20 + i * 0.125);
        ASSERT_GE(k, 0);
        // UIDs are kept instead of k, because an index may shift when points are deleted.
        added << f.Set->Point(k).Uid.toString(QUuid::WithBraces);
    }
    // Move the 50 new points east and up (one logged move).
    f.Set->EditSelectPoints(added, false);
    // Prepare and finish bracket the two translations; this is what joins east and up into a
    // single log entry.
    f.Set->EditMovePrepare();
    f.Set->EditTranslateSelected(TekXYZPointTranslateDir::ptdEast, 12.5);
    f.Set->EditTranslateSelected(TekXYZPointTranslateDir::ptdUp, 0.75);
    f.Set->EditMoveFinish(false, false);
    // Delete 47 new points and 3 of the table's.
    QStringList gone = added.mid(0, 47);
    // The second of these UIDs is in capitals here and in small letters in the table, so the
    // selection has to compare UIDs without regard to case to reach 50 points.
    gone << "{00000000-0000-0000-0000-00000000000A}"
         << "{00000000-0000-0000-0000-00000000000B}"
         << "{00000000-0000-0000-0000-00000000000c}";
    f.Set->EditSelectPoints(gone, false);
    // Cleared after selecting and right before deleting, so the list holds the notices of this
    // deletion alone.
    f.Window.Deleted.clear();
    f.Set->EditDeleteSelected();
    // Every deleted point was announced, not only the last.
    EXPECT_EQ(f.Window.Deleted.size(), 50);
    f.Set->SaveEdits();
    const QString s1 = Dump(f.Db);
    EXPECT_NE(s1, s0);
    // The three new points left are those at positions 47 to 49 of added.
    ASSERT_EQ(RowCount(f.Db), 5 - 3 + 3);
    // A moved survivor is where the edits put it.
    const QString survivor = Sqlite(f.Db, QStringLiteral("SELECT ST_X(xypoint), ST_Y(xypoint), z FROM points WHERE "
                                                         "uid = '%1';")
                                              .arg(added[49]));
    // For the last point, i = 49: easting 500200 + 159.25 + 12.5 = 500371.75, northing 6100300 -
    // 73.5 = 6100226.5, elevation 20 + 6.125 + 0.75 = 26.875.
    EXPECT_EQ(survivor.trimmed(), QStringLiteral("%1|%2|%3")
                                      .arg(500200 + 49 * 3.25 + 12.5, 0, 'g', 15)
                                      .arg(6100300 - 49 * 1.5, 0, 'g', 15)
                                      .arg(20 + 49 * 0.125 + 0.75, 0, 'g', 15));

    // Undo everything: the table of the start, byte for byte.
    int undos = 0;
    while (f.Session.UndoEnabled()) {
        f.Set->EditUndo();
        ++undos;
    }
    // 50 inserts, one move and one deletion of 50 points. A move logged per direction or a
    // deletion logged per point would raise this number.
    EXPECT_EQ(undos, 52);
    EXPECT_EQ(f.Set->PointCount(), 5);
    // The edits were already saved once, so the undo has to write real changes back to the file;
    // dropping cached edits would not be enough to reach s0.
    f.Set->SaveEdits();
    EXPECT_EQ(Dump(f.Db), s0);
    // Redo everything: the table after the edits, byte for byte.
    while (f.Session.RedoEnabled())
        f.Set->EditRedo();
    // The redone inserts have to carry the UIDs of the first run, since fresh ones would make this
    // dump differ from s1.
    f.Set->SaveEdits();
    EXPECT_EQ(Dump(f.Db), s1);
    EXPECT_EQ(f.Set->PointCount(), 5);
}

// Uses the second row because its values are far from those of a plain new point: it is snapped,
// has a snap ID and is not accepted. A record rebuilt from defaults, or from the position alone,
// would fail here.
TEST(XYZPointsEditSession, UndoOfADeletionRestoresTheWholeRecordAndItsUid)
{
    NEED_SQLITE();
    TEditFixture f;
    ASSERT_TRUE(f.Make());
    const QString before = Dump(f.Db);
    f.Select({"{00000000-0000-0000-0000-00000000000b}"});
    f.Set->EditDeleteSelected();
    f.Set->EditUndo();
    const int i = f.Index(QStringLiteral("{00000000-0000-0000-0000-00000000000b}"));
    ASSERT_GE(i, 0);
    const TekXYZPoint &p = f.Set->Point(i);
    EXPECT_EQ(p.Remark, QStringLiteral("second"));
    EXPECT_EQ(p.SnapID, QStringLiteral("W1"));
    EXPECT_EQ(p.SnapType, 3);
    EXPECT_EQ(p.PointType, 2);
    EXPECT_EQ(p.Author, QStringLiteral("bob"));
    EXPECT_FALSE(p.Accepted);
    EXPECT_EQ(p.Easting, 500010);
    // The fields checked above are a part of the record; the dump also covers the rest, such as
    // the NULL in value and the edit date.
    f.Set->SaveEdits();
    EXPECT_EQ(Dump(f.Db), before);
}

TEST(XYZPointsEditSession, AttributeChangesAreLoggedAndUndoneInRecordAndPoint)
{
    NEED_SQLITE();
    TEditFixture f;
    ASSERT_TRUE(f.Make());
    const QString before = Dump(f.Db);
    f.Select({"{00000000-0000-0000-0000-00000000000A}", "{00000000-0000-0000-0000-00000000000b}",
              "{00000000-0000-0000-0000-00000000000c}"});
    // One call changes all three selected points and makes one log entry, which holds an old value
    // for each of them.
    f.Set->EditSetAttribute(QStringLiteral("pointtype"), QStringLiteral("5"));
    // The entry that the next undo would take, which is the change just made.
    auto *entry = dynamic_cast<TekKvEditLogEntryXYZ *>(f.Session.UndoItem());
    ASSERT_TRUE(entry);
    QStringList old;
    for (int k = 0; k < entry->Data->LogEntryPoints.Count(); ++k)
        old << entry->Data->LogEntryPoints.Items(k).FieldValueOld;
    // Old values are kept as text, whatever the type of the column.
    EXPECT_EQ(old, QStringList({"1", "2", "3"}));
    f.Set->SaveEdits();
    // The inner query fixes the order in which group_concat sees the rows. The last two rows were
    // not selected and keep 1 and 7.
    EXPECT_EQ(
        Sqlite(f.Db, "SELECT group_concat(pointtype) FROM (SELECT pointtype FROM points ORDER BY uid);").trimmed(),
        QStringLiteral("5,5,5,1,7"));
    // The undo reaches the point at once, so a later write of the point keeps it.
    f.Set->EditUndo();
    EXPECT_EQ(f.Set->Point(f.Index("{00000000-0000-0000-0000-00000000000c}")).PointType, 3);
    f.Set->EditUpdateRecordFromXYZPoint(f.Index("{00000000-0000-0000-0000-00000000000c}"));
    // The earlier save put 5 into the file, so this one has to write the old types back and not
    // just forget the change.
    f.Set->SaveEdits();
    EXPECT_EQ(
        Sqlite(f.Db, "SELECT group_concat(pointtype) FROM (SELECT pointtype FROM points ORDER BY uid);").trimmed(),
        QStringLiteral("1,2,3,1,7"));
}

// The dataset of the fixture uses pointtype as its ID column. The highest value is 7, so the first
// insert gets 8; a count of the rows would give 6. The second insert gets 9 although the first is
// still unsaved, so the search has to include cached records.
TEST(XYZPointsEditSession, NewIdsContinueFromTheHighestIdInTheData)
{
    NEED_SQLITE();
    TEditFixture f;
    ASSERT_TRUE(f.Make());
    // The ID column holds 1, 2, 3, 1, 7.
    const int a = f.Set->EditInsertPointAt(500100, 6100100, 1);
    const int b = f.Set->EditInsertPointAt(500200, 6100100, 1);
    EXPECT_EQ(f.Set->Point(a).IDStr, QStringLiteral("8"));
    EXPECT_EQ(f.Set->Point(b).IDStr, QStringLiteral("9"));
}

// Needs neither a table nor a session, since the log data writes itself to XML. The operation
// decides which keys are written, although both entries have the same fields in memory.
TEST(XYZPointsEditSession, MoveEntriesAndAttributeEntriesWriteTheirOwnKeys)
{
    TekXYZPointEditLogData move;
    move.EditOperation = TekXYZPointEditOperation::peoMove;
    TekKvEditLogEntryPoint &m = move.LogEntryPoints.AddNew();
    m.Easting = 512345.67; // kept in double precision
    m.EastingDiff = 1.5;
    TekXYZPointEditLogData attr;
    attr.EditOperation = TekXYZPointEditOperation::peoAttrChange;
    attr.LogEntryPoints.AddNew().FieldName = QStringLiteral("remark");
    QDomDocument doc;
    QDomElement root = doc.createElement(QStringLiteral("LogEntry"));
    doc.appendChild(root);
    move.SaveXML(doc, root);
    const QDomElement mp = root.firstChildElement("Points").firstChildElement("Point");
    // In single precision, whose steps are 1/32 at this size, the value would become 512345.65625
    // and the text would differ.
    EXPECT_EQ(mp.firstChildElement("X").text(), QStringLiteral("512345.67"));
    EXPECT_FALSE(mp.firstChildElement("DX").isNull());
    EXPECT_TRUE(mp.firstChildElement("SnapID").isNull());
    EXPECT_EQ(root.firstChildElement("OperationTxt").text(), QStringLiteral("Mov"));
    // This element is not attached to the document; that is enough, as the checks read it
    // directly.
    QDomElement root2 = doc.createElement(QStringLiteral("LogEntry"));
    attr.SaveXML(doc, root2);
    const QDomElement ap = root2.firstChildElement("Points").firstChildElement("Point");
    // No old value was set, yet the key is there: isNull tells a missing element, not an empty
    // one.
    EXPECT_FALSE(ap.firstChildElement("FieldValueOld").isNull());
    EXPECT_TRUE(ap.firstChildElement("DX").isNull());
    EXPECT_TRUE(ap.firstChildElement("SnapID").isNull());
}

// Each case starts from default settings and names the remarks of the points it should select. The
// remarks differ in all five rows, so they identify the points. Active conditions are joined by
// "and".
TEST(XYZPointsSelection, SelectSettingsAndRegionsAsATableOfCases)
{
    NEED_SQLITE();
    TEditFixture f;
    ASSERT_TRUE(f.Make());
    TqmCoords square;
    square.AddNew(500005, 6100010, 0);
    square.AddNew(500025, 6100010, 0);
    square.AddNew(500025, 6100050, 0);
    square.AddNew(500005, 6100050, 0);
    f.Fx.AddRegion(QStringLiteral("Square"), square);
    struct TCase
    {
        const char *Name;
        // Changes a default-built settings object, so a case states only what matters to it.
        std::function<void(TekXYZSelectSettings &)> Set;
        bool Accepted; // the selection ran
        QStringList Remarks;
    };
    const std::vector<TCase> cases = {
        {"nothing active selects all",
         [](TekXYZSelectSettings &) {},
         true,
         {"first", "second", "a;b \"c\"", "fourth", "fifth"}},
        {"easting box",
         [](TekXYZSelectSettings &s) {
             // Both limits count: the second point lies at 500010 and the fourth at 500030,
             // exactly on them.
             s.EastingUse = true;
             s.EastingMin = 500010;
             s.EastingMax = 500030;
         },
         true,
         {"second", "a;b \"c\"", "fourth"}},
        {"easting and northing box",
         [](TekXYZSelectSettings &s) {
             // The easting range alone holds all five points; the northing range leaves those at
             // 6100040 and 6100060.
             s.EastingUse = s.NorthingUse = true;
             s.EastingMin = 500000;
             s.EastingMax = 500040;
             s.NorthingMin = 6100030;
             s.NorthingMax = 6100070;
         },
         true,
         {"a;b \"c\"", "fourth"}},
        {"elevation range",
         [](TekXYZSelectSettings &s) {
             // The fourth point lies on the lower limit, 4, and is taken; 11.5 and -3 fall
             // outside.
             s.ElevationUse = true;
             s.ElevationMin = 4;
             s.ElevationMax = 11;
         },
         true,
         {"first", "fourth", "fifth"}},
        {"region polygon",
         [](TekXYZSelectSettings &s) { s.Region = QStringLiteral("Square"); },
         true,
         {"second", "a;b \"c\""}},
        {"region and type",
         [](TekXYZSelectSettings &s) {
             // The square holds points of the types 2 and 3, and the type then leaves one of them.
             s.Region = QStringLiteral("Square");
             s.PointTypeUse = true;
             s.PointType = 3;
         },
         true,
         {"a;b \"c\""}},
        {"empty remark text finds nothing", [](TekXYZSelectSettings &s) { s.RemarkUse = true; }, true, {}},
        {"remark part, case-sensitive",
         [](TekXYZSelectSettings &s) {
             s.RemarkUse = true;
             s.Remark = QStringLiteral("f");
         },
         true,
         {"first", "fourth", "fifth"}},
        {"snapped only", [](TekXYZSelectSettings &s) { s.SnappedUse = s.Snapped = true; }, true, {"second"}},
        {"unknown region refused", [](TekXYZSelectSettings &s) { s.Region = QStringLiteral("Renamed"); }, false, {}},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Name);
        // The case with the unknown region expects an empty list, so what the case before selected
        // has to be gone first.
        f.Set->UnselectAll(false);
        // Without fresh settings the conditions of earlier cases would add up.
        f.Set->SelectSettings() = TekXYZSelectSettings();
        c.Set(f.Set->SelectSettings());
        EXPECT_EQ(f.Set->SelectPoints(), c.Accepted);
        QStringList got;
        for (int i = 0; i < f.Set->PointCount(); ++i)
            if (f.Set->Point(i).Selected)
                got << f.Set->Point(i).Remark;
        EXPECT_EQ(got, c.Remarks);
    }
}

// An unknown region has to stop a bulk command. Were it treated as "no region", the change or the
// deletion would reach all five points.
TEST(XYZPointsSelection, BulkChangesRefuseUnknownConstraintNames)
{
    NEED_SQLITE();
    TEditFixture f;
    ASSERT_TRUE(f.Make());
    TqmCoords square;
    square.AddNew(500005, 6100010, 0);
    square.AddNew(500025, 6100010, 0);
    square.AddNew(500025, 6100050, 0);
    square.AddNew(500005, 6100050, 0);
    f.Fx.AddRegion(QStringLiteral("Square"), square);
    EXPECT_FALSE(f.Set->EditMultiProps(2, 0, QStringLiteral("X"), 0, QString(), QStringLiteral("Renamed")));
    EXPECT_FALSE(f.Set->EditDeleteLSIPoints(TThemeOrigin::porManually, QString(), QStringLiteral("Renamed"), true));
    EXPECT_EQ(f.Set->PointCount(), 5);
    for (int i = 0; i < f.Set->PointCount(); ++i)
        EXPECT_NE(f.Set->Point(i).Remark, QStringLiteral("X"));
    // The same call with a known name, which shows that the refusal above was due to the name and
    // not to the other arguments.
    ASSERT_TRUE(f.Set->EditMultiProps(2, 0, QStringLiteral("in"), 0, QString(), QStringLiteral("Square")));
    QStringList remarks;
    for (int i = 0; i < f.Set->PointCount(); ++i)
        remarks << f.Set->Point(i).Remark;
    EXPECT_EQ(remarks, QStringList({"first", "in", "in", "fourth", "fifth"}));
    // Both points in the square go although their origin types differ, 2 and 0, which leaves 5 - 2
    // = 3.
    ASSERT_TRUE(f.Set->EditDeleteLSIPoints(TThemeOrigin::porManually, QString(), QStringLiteral("Square"), true));
    EXPECT_EQ(f.Set->PointCount(), 3);
}

// Reads the exports with ogrinfo, a CSV reader independent of the code that wrote them, so quoting
// and separators are checked against another program's understanding of the format.
TEST(XYZPointsExport, PointListAndSnapshotReadBackByOgr)
{
    NEED_SQLITE();
    if (!kvtest::haveProgram("ogrinfo"))
        GTEST_SKIP() << "ogrinfo is not installed";
    TEditFixture f;
    ASSERT_TRUE(f.Make());
    const QString list = f.Dir.filePath(QStringLiteral("list.csv"));
    f.Set->SaveToFileStandard(list);
    QString out;
    ASSERT_EQ(kvtest::runProgram("ogrinfo", {"-ro", "-al", "-oo", "SEPARATOR=SEMICOLON", list}, &out), 0)
        << out.toStdString();
    EXPECT_TRUE(out.contains("Feature Count: 5")) << out.toStdString();
    // The remark with ";" and quotes comes back whole.
    EXPECT_TRUE(out.contains("Remark (String) = a;b \"c\"")) << out.toStdString();
    // ogrinfo may report the column as text or as a number, depending on how it types CSV fields,
    // so either form passes.
    EXPECT_TRUE(out.contains("X (String) = 500000.125") || out.contains("X (Real) = 500000.125")) << out.toStdString();
    // The snapshot of the edit table holds the table's rows and the unsaved one.
    f.Set->EditInsertPointAt(500100, 6100100, 12);
    const QString snap = f.Dir.filePath(QStringLiteral("snap.csv"));
    ASSERT_TRUE(f.Set->SaveEditDatasetFile(snap));
    // The summary is enough for the feature count, so the features themselves are not listed.
    ASSERT_EQ(kvtest::runProgram("ogrinfo", {"-ro", "-al", "-so", "-oo", "SEPARATOR=SEMICOLON", snap}, &out), 0);
    EXPECT_TRUE(out.contains("Feature Count: 6")) << out.toStdString();
}

TEST(XYZPointsExport, UploadFileAndExportsWithoutAFile)
{
    NEED_SQLITE();
    TEditFixture f;
    ASSERT_TRUE(f.Make());
    const QString up = f.Dir.filePath(QStringLiteral("up.csv"));
    f.Set->SaveNimboraFile(up, QStringLiteral("Z"));
    QFile file(up);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Splitting at the line feed leaves the carriage return at the end of each line, which is why
    // the expected texts include it.
    const QList<QByteArray> lines = file.readAll().split('\n');
    // Seven header lines, 0 to 6, stand before the first point, so at least eight entries are
    // needed for the accesses below.
    ASSERT_GE(lines.size(), 8);
    EXPECT_EQ(lines[4], QByteArray("/Data separator: Semicolon(;) \r"));
    EXPECT_EQ(lines[6], QByteArray("/X;Y;Z;Z_\r"));
    EXPECT_TRUE(lines[7].startsWith("500000.125;6100000.5;10.25;"));
    // The snapshot while no session is open writes nothing and names no file.
    f.Set->StopEditing();
    // Answers the file dialog of both exports below. The name ends in ".txt" so that the change of
    // the extension can be seen.
    f.Answers.SetFileName(f.Dir.filePath(QStringLiteral("snap.txt")));
    // The empty result is how the caller learns that nothing was written, even though the dialog
    // supplied a name.
    EXPECT_TRUE(
        f.Set
            ->ExportDialog(QStringLiteral("Save XYZ Points Snapshot"), TekXYZPointExportType::petEditDataset, QString())
            .isEmpty());
    EXPECT_FALSE(QFile::exists(f.Dir.filePath(QStringLiteral("snap.csv"))));
    // The point list goes to the name with ".csv".
    EXPECT_EQ(f.Set->ExportDialog(QString(), TekXYZPointExportType::petStandard, QString()),
              f.Dir.filePath(QStringLiteral("snap.csv")));
    EXPECT_TRUE(QFile::exists(f.Dir.filePath(QStringLiteral("snap.csv"))));
}

// Covers separator, decimal sign, an incomplete row and a missing value in one small file, and
// follows the records through a save into the table.
TEST(XYZPointsImport, DelimitedFileWithCommaDecimalsBecomesRecords)
{
    NEED_SQLITE();
    TEditFixture f;
    ASSERT_TRUE(f.Make());
    const QString csv = f.Dir.filePath(QStringLiteral("pts.csv"));
    {
        QFile file(csv);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // The first row has no ZSTD and is still imported; the second has no X and is left out, so
        // two of the three rows count.
        file.write("X;Y;Z;ZSTD\r\n100,5;200,5;3;\r\n;7;8;0,5\r\n101;201;4;0,25\r\n");
    }
    EXPECT_EQ(f.Set->ImportCSVFile(csv, ';', ',', "X", "Y", "Z", "ZSTD"), 2);
    // The import leaves this file beside the CSV; its entries have to carry the separator and the
    // decimal sign given in the call.
    QFile ini(f.Dir.filePath(QStringLiteral("schema.ini")));
    ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
    const QString iniText = QString::fromLatin1(ini.readAll());
    EXPECT_TRUE(iniText.contains("[pts.csv]"));
    EXPECT_TRUE(iniText.contains("Format=Delimited(;)"));
    EXPECT_TRUE(iniText.contains("DecimalSymbol=,"));
    f.Set->SaveEdits();
    // The limit of 1000 picks out the imported rows, as the table's own lie near 500000. The
    // missing ZSTD has become 0.01, and "0,25" was read as 0.25.
    EXPECT_EQ(Sqlite(f.Db, "SELECT ST_X(xypoint), ST_Y(xypoint), z, zstd, origintype, accepted FROM points WHERE "
                           "ST_X(xypoint) < 1000 ORDER BY z;")
                  .trimmed(),
              QStringLiteral("100.5|200.5|3.0|0.01|0|1\n101.0|201.0|4.0|0.25|0|1"));
    // Names with a dash are refused before anything is read.
    const QString bad = f.Dir.filePath(QStringLiteral("bad-name.csv"));
    QFile::copy(csv, bad);
    // The copy holds the same rows that gave two records above, so the contents are no reason for
    // the 0.
    EXPECT_EQ(f.Set->ImportCSVFile(bad, ';', ',', "X", "Y", "Z", "(none)"), 0);
}

// The settings are written under one parent and read into fresh objects, so a value that returns
// has to come from the XML.
TEST(XYZPointsEditSettings, SettingsWriteTheirKeysInOrderAndReadBack)
{
    TekXYZSelectSettings s;
    s.ElevationMax = 9;
    s.ElevationMin = 1;
    s.Accepted = true;
    TekXYZEditSettings e;
    e.IncrementXY = 2.5;
    e.InheritSnapID = true;
    e.SurfaceName = QStringLiteral("Top");
    QDomDocument doc;
    QDomElement root = doc.createElement(QStringLiteral("Object"));
    doc.appendChild(root);
    s.SaveXML(doc, root, QStringLiteral("SelectSettings"));
    e.SaveXML(doc, root, QStringLiteral("EditSettings"));
    const QDomElement sel = root.firstChildElement("SelectSettings");
    QStringList order;
    for (QDomElement c = sel.firstChildElement(); !c.isNull(); c = c.nextSiblingElement())
        order << c.tagName();
    EXPECT_LT(order.indexOf("ElevationMax"), order.indexOf("ElevationMin"));
    // Flags are written as digits, not as words.
    EXPECT_EQ(sel.firstChildElement("Accepted").text(), QStringLiteral("1"));
    TekXYZSelectSettings s2;
    // The loader gets the parent element and finds its own node by name, which lets both settings
    // share one root. The last argument is the decimal sign for numbers such as 2.5.
    s2.LoadXML(root, QStringLiteral("SelectSettings"), '.');
    EXPECT_EQ(s2.ElevationMax, 9);
    EXPECT_TRUE(s2.Accepted);
    TekXYZEditSettings e2;
    e2.LoadXML(root, QStringLiteral("EditSettings"), '.');
    EXPECT_EQ(e2.IncrementXY, 2.5);
    EXPECT_TRUE(e2.InheritSnapID);
    EXPECT_EQ(e2.SurfaceName, QStringLiteral("Top"));
    // Without the node nothing changes.
    TekXYZEditSettings e3;
    // Set by hand, so a load that reset the object when its node is missing would lose it.
    e3.IncrementZ = 7;
    e3.LoadXML(root, QStringLiteral("Missing"), '.');
    EXPECT_EQ(e3.IncrementZ, 7);
}

// Replaces the interpolation with a recorder and checks which edits call it, in what order, and
// when the set counts as interpolated.
TEST(XYZPointsEditSession, LocalReinterpolationRunsForInsertsDeletesAndMovesOnlyWithAutoInterpolation)
{
    NEED_SQLITE();
    TEditFixture f;
    ASSERT_TRUE(f.Make());
    std::vector<TekXYZPointEditOperation> runs;
    // Starts from the installed services and adds one callback; a fresh structure would drop the
    // edit log of the fixture, which the undo below needs.
    TekXYZPointEditServices s = TekKvXYZPoints::EditServices();
    // Notes the kind of edit and reports success, so the set can count as interpolated without a
    // surface being computed.
    s.InterpLocal = [&](TekKvXYZPoints *, const TekXYZPointEditLogData &AEntry) {
        runs.push_back(AEntry.EditOperation);
        return true;
    };
    TekKvXYZPoints::SetEditServices(std::move(s));
    using Op = TekXYZPointEditOperation;
    // Off: nothing runs.
    f.Set->EditInsertPointAt(500100, 6100100, 1);
    EXPECT_TRUE(runs.empty());
    EXPECT_FALSE(f.Set->EditInterpolated());
    f.Set->EditSettings().InterpAuto = true;
    // No Select follows: the move, the attribute change and the deletion rely on the insert
    // leaving its point selected.
    const int i = f.Set->EditInsertPointAt(500300, 6100100, 1);
    f.Set->EditMovePrepare();
    f.Set->EditTranslateSelected(TekXYZPointTranslateDir::ptdNorth, 5);
    f.Set->EditMoveFinish(false, false);
    f.Set->EditSetAttribute(QStringLiteral("remark"), QStringLiteral("r")); // no run
    f.Set->EditDeleteSelected();
    f.Set->EditUndo(); // the deletion comes back: an insertion
    EXPECT_GE(i, 0);
    // Five edits were made with the setting on, but only four runs are expected. The attribute
    // change is absent, and the undo is reported by its effect, an insertion, and not as a kind of
    // its own.
    EXPECT_EQ(runs, (std::vector<Op>{Op::peoInsert, Op::peoMove, Op::peoDelete, Op::peoInsert}));
    EXPECT_TRUE(f.Set->EditInterpolated());
    // A save ends what the interpolation followed.
    f.Set->SaveEdits();
    EXPECT_FALSE(f.Set->EditInterpolated());
}

// Inserts at a free position while naming a point of another set as the target, and checks whether
// position, snap ID and STD come from the target or from the call.
TEST(XYZPointsEditSession, InsertedPointsSnapToPointsOfOtherSetsByTheSettings)
{
    NEED_SQLITE();
    TEditFixture f;
    ASSERT_TRUE(f.Make());
    // Needs neither a scene nor a dataset; one point with a position, a snap ID and a UID is
    // enough as a target.
    TekKvXYZPoints other;
    {
        std::vector<TekXYZPoint> pts(1, other.CreatePoint());
        pts[0].Easting = 500500;
        pts[0].Northing = 6100500;
        pts[0].Elevation = pts[0].OrigElevation = 33.5;
        pts[0].SnapID = QStringLiteral("W7");
        other.SetPoints(std::move(pts));
    }
    other.SnapSTD = 0.5;
    other.SnapPrefix = QStringLiteral("T");
    // The UID differs from run to run, so the expected snap ID, prefix, underscore and UID, has to
    // be put together here.
    const QString target = other.Point(0).Uid.toString(QUuid::WithBraces);
    struct TCase
    {
        const char *Name;
        std::function<void(TekXYZEditSettings &)> Set;
        // True passes the edited set itself as the target, where no snap may follow even with
        // default settings.
        bool OwnSet;
        bool Snapped;
        QString SnapID;
        double STD;
    };
    const std::vector<TCase> cases = {
        {"snaps with prefix and UID", [](TekXYZEditSettings &) {}, false, true, "T_" + target, 0.01},
        {"inherits the snap ID", [](TekXYZEditSettings &s) { s.InheritSnapID = true; }, false, true, "W7", 0.01},
        {"takes the set's snap STD", [](TekXYZEditSettings &s) { s.SnapXYZSTD = true; }, false, true, "T_" + target,
         0.5},
        {"snapping off", [](TekXYZEditSettings &s) { s.SnapActive = false; }, false, false, "", 0.01},
        {"points off", [](TekXYZEditSettings &s) { s.SnapXYZ = false; }, false, false, "", 0.01},
        {"never to its own set", [](TekXYZEditSettings &) {}, true, false, "", 0.01},
    };
    double x = 500100;
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Name);
        f.Set->EditSettings() = TekXYZEditSettings();
        c.Set(f.Set->EditSettings());
        f.Set->UnselectAll(false);
        // A new easting for each case, so an unsnapped point can be told from those inserted
        // before it.
        x += 10;
        const int i = c.OwnSet ? f.Set->EditInsertPointAt(x, 6100100, 1, f.Set, 0)
                               : f.Set->EditInsertPointAt(x, 6100100, 1, &other, 0);
        ASSERT_GE(i, 0);
        const TekXYZPoint &p = f.Set->Point(i);
        EXPECT_EQ(p.SnapType != 0, c.Snapped);
        EXPECT_EQ(p.SnapID, c.SnapID);
        // A new point has an STD of 0.01 here, also when it snaps; the 0.5 of the other set is
        // taken over only when the settings ask for it.
        EXPECT_DOUBLE_EQ(p.ElevationSTD, c.STD);
        EXPECT_EQ(p.Easting, c.Snapped ? 500500 : x);
        EXPECT_EQ(p.Elevation, c.Snapped ? 33.5 : 1);
    }
    // The snapped position and snap attributes reach the table.
    f.Set->SaveEdits();
    // Type 7 has the bits for easting, northing and elevation set. Three of the six cases snap,
    // which gives the count.
    EXPECT_EQ(Sqlite(f.Db, "SELECT count(*) FROM points WHERE snaptype = 7 AND ST_X(xypoint) = 500500 AND z = 33.5;")
                  .trimmed(),
              QStringLiteral("3"));
}

// Runs one table of cases through three ways to the same result: the bare calculation, an insert
// at a stack, and the marker under the mouse followed by an insert there. A rule changed in one of
// them alone makes the others fail.
TEST(XYZPointsEditSession, PointsSnapToLayersOfWellsAndOneDModelsByTheSettings)
{
    NEED_SQLITE();
    TEditFixture f;
    ASSERT_TRUE(f.Make());
    TqmSymbol sand;
    sand.SetValue(4);
    sand.SetCode(QStringLiteral("SA"));
    sand.SetText(QStringLiteral("Sand"));
    // A stack topped at 50 whose layer spans depths 10 to 20 (elevations 40 to 30).
    TekXYZStackSnapTarget well;
    well.SnapSTD = 0.3;
    well.SnapPrefix = QStringLiteral("W");
    well.HasLayer = true;
    well.Easting = 500300;
    well.Northing = 6100300;
    well.Elevation = 50;
    well.LayerTop = 10;
    well.LayerBottom = 20;
    well.LayerNumber = 2;
    well.Label = QStringLiteral("B1");
    well.LayerText = QStringLiteral("SA");
    well.Symbol = &sand;
    // A copy of the well, so the differences in the results come from the fields changed below.
    TekXYZStackSnapTarget model = well;
    model.ODV = true;
    // Without a prefix the snap ID is the bare label, "M9"; the well gives "W_B1".
    model.SnapPrefix.clear();
    model.Label = QStringLiteral("M9");
    model.LayerText = QStringLiteral("12.5");
    // Without a symbol the info is the layer text as it stands, "12.5", and not a legend line.
    model.Symbol = nullptr;
    TekXYZStackSnapTarget noLayer = well;
    // Without a layer not even the position snaps, although the settings allow it; the STD is
    // still taken over when asked for.
    noLayer.HasLayer = false;
    const QString legend =
        QStringLiteral("Layer 2, ")
        + sand.GetLegendText({TqmSymbolFieldType::sftValue, TqmSymbolFieldType::sftCode, TqmSymbolFieldType::sftText});
    struct TCase
    {
        const char *Name;
        const TekXYZStackSnapTarget *Target;
        std::function<void(TekXYZEditSettings &)> Set;
        double Z; // the pointer; easting 500100, northing 6100100
        // Bits of what was snapped: 3 for easting and northing, 4 for the elevation, 7 for all of
        // them and 0 for none.
        std::uint8_t Type;
        double E, Elev;
        QString SnapID, Info;
        double STD;
    };
    // Turns off the position for wells and 1D models alike, so only a layer boundary can attract
    // the point.
    auto xyOff = [](TekXYZEditSettings &s) { s.SnapWellXY = s.SnapODVXY = false; };
    const std::vector<TCase> cases = {
        {"well position and nearer boundary", &well, [](TekXYZEditSettings &) {}, 37, 7, 500300, 40, "W_B1", legend,
         0.01},
        {"layer only: the top, 3 away", &well, xyOff, 37, 4, 500100, 40, "", legend, 0.01},
        {"layer only: the bottom, 2 away", &well, xyOff, 32, 4, 500100, 30, "", legend, 0.01},
        {"layer only: beyond the limit", &well,
         [&](TekXYZEditSettings &s) {
             xyOff(s);
             // From 37 the nearer boundary is the top at 40. It is 3 away and so beyond this limit
             // of 2, and the point keeps its own elevation.
             s.SnapWellLayerDistance = 2;
         },
         37, 0, 500100, 37, "", "", 0.01},
        // Far above the layer: 60 from its top, never within 5.
        {"far above the layer", &well,
         [&](TekXYZEditSettings &s) {
             xyOff(s);
             s.SnapWellLayerDistance = 5;
         },
         100, 0, 500100, 100, "", "", 0.01},
        {"snapping off", &well, [](TekXYZEditSettings &s) { s.SnapActive = false; }, 37, 0, 500100, 37, "", "", 0.01},
        {"the wells' snap STD", &well, [](TekXYZEditSettings &s) { s.SnapWellSTD = true; }, 37, 7, 500300, 40, "W_B1",
         legend, 0.3},
        {"no layer: STD only", &noLayer, [](TekXYZEditSettings &s) { s.SnapWellSTD = true; }, 37, 0, 500100, 37, "", "",
         0.3},
        {"1D model", &model, [](TekXYZEditSettings &) {}, 37, 7, 500300, 40, "M9", "12.5", 0.01},
        {"1D model settings are its own", &model, [](TekXYZEditSettings &s) { s.SnapODVLayer = false; }, 37, 3, 500300,
         37, "M9", "12.5", 0.01},
    };
    double y = 6100100;
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Name);
        f.Set->EditSettings() = TekXYZEditSettings();
        c.Set(f.Set->EditSettings());
        // Calculates without changing the set; the insert further down has to arrive at the same
        // values.
        const TekXYZStackSnapResult r = f.Set->EditStackSnap(*c.Target, 500100, y, c.Z);
        EXPECT_EQ(r.SnapType, c.Type);
        EXPECT_EQ(r.Snapped, c.Type != 0);
        EXPECT_EQ(r.Easting, c.E);
        EXPECT_EQ(r.Elevation, c.Type & pstZ ? c.Elev : c.Z);
        EXPECT_EQ(r.SnapID, c.SnapID);
        EXPECT_EQ(r.Info, c.Info);
        EXPECT_DOUBLE_EQ(r.STD, c.STD);
        // An inserted point takes the same place and records the snap.
        f.Set->UnselectAll(false);
        // The northing runs on through both loops, so each inserted point has one of its own.
        y += 10;
        const int i = f.Set->EditInsertPointAtStack(500100, y, c.Z, *c.Target);
        ASSERT_GE(i, 0);
        const TekXYZPoint &p = f.Set->Point(i);
        EXPECT_EQ(p.SnapType, c.Type);
        EXPECT_EQ(p.SnapID, c.SnapID);
        EXPECT_EQ(p.Easting, c.Type & pstX ? c.E : 500100);
        EXPECT_EQ(p.Elevation, c.Type & pstZ ? c.Elev : c.Z);
        EXPECT_DOUBLE_EQ(p.ElevationSTD, c.STD);
    }
    // The insert marker follows the same rules under the mouse, and a point
    // inserted at the marker records the snap.
    const TekXYZStackSnapTarget *current = nullptr;
    // Stands for the object under the mouse; the callback looks at its address and nothing else.
    TGLDummyCube picked;
    {
        TekXYZPointEditServices s = TekKvXYZPoints::EditServices();
        // Captures current by reference, so each case can change the target without installing the
        // services again. False means that the picked object offers no stack to snap to.
        s.StackSnapTarget = [&](TGLBaseSceneObject *APicked, TekXYZStackSnapTarget &ATarget) {
            if (APicked != &picked || !current)
                return false;
            ATarget = *current;
            return true;
        };
        TekKvXYZPoints::SetEditServices(std::move(s));
    }
    TekXYZInsertPoint *marker = f.Set->EditInsertPoint();
    ASSERT_NE(marker, nullptr);
    for (const TCase &c : cases) {
        SCOPED_TRACE(std::string("marker: ") + c.Name);
        f.Set->EditSettings() = TekXYZEditSettings();
        c.Set(f.Set->EditSettings());
        current = c.Target;
        f.Set->UnselectAll(false);
        y += 10;
        // Has to come before EditInsertPointAtMarker, which takes no position and works from what
        // the marker holds.
        f.Set->EditSetMouseSnapPosition(nullptr, &picked, 500100, y, c.Z);
        EXPECT_EQ(f.Set->EditSnapObject(), &picked);
        EXPECT_EQ(marker->SnapType, c.Type);
        EXPECT_EQ(marker->Snapped(), c.Type != 0);
        // The colour follows the snap alone: the case without a layer stays white even though its
        // STD was taken over.
        EXPECT_EQ(marker->LineColor(), c.Type != 0 ? clBlue : clWhite);
        EXPECT_DOUBLE_EQ(marker->GetEasting(), c.Type & pstX ? c.E : 500100);
        EXPECT_DOUBLE_EQ(marker->GetElevation(), c.Type & pstZ ? c.Elev : c.Z);
        EXPECT_EQ(marker->SnapID, c.SnapID);
        EXPECT_EQ(marker->SnapInfo, c.Info);
        EXPECT_DOUBLE_EQ(marker->SnapSTD, c.STD);
        const int i = f.Set->EditInsertPointAtMarker();
        ASSERT_GE(i, 0);
        const TekXYZPoint &p = f.Set->Point(i);
        EXPECT_EQ(p.SnapType, c.Type);
        EXPECT_EQ(p.SnapID, c.SnapID);
        EXPECT_EQ(p.Easting, c.Type & pstX ? c.E : 500100);
        EXPECT_EQ(p.Elevation, c.Type & pstZ ? c.Elev : c.Z);
    }
    // The set's own points are never a snap target.
    f.Set->EditSetMouseSnapPosition(nullptr, f.Set->GLPoints(), 500100, 6100000, 1);
    EXPECT_EQ(f.Set->EditSnapObject(), nullptr);
    // The last case of the loop left the marker snapped, so this also shows that an earlier snap
    // is taken back.
    EXPECT_FALSE(marker->Snapped());
    // With the layer symbol setting a point on a well layer takes its type and text.
    f.Set->EditSettings() = TekXYZEditSettings();
    f.Set->EditSettings().NewPointLayerSymbol = true;
    f.Set->UnselectAll(false);
    const int i = f.Set->EditInsertPointAtStack(500100, 6100900, 37, well);
    ASSERT_GE(i, 0);
    // The type is the value of the symbol, 4, in place of a type from the settings.
    EXPECT_EQ(f.Set->Point(i).PointType, 4);
    EXPECT_EQ(f.Set->Point(i).Remark, sand.GetLegendText({TqmSymbolFieldType::sftText}));
    // Snapped positions reach the table.
    f.Set->SaveEdits();
    // The condition on the snap ID leaves out the points of the 1D model at the same place, which
    // are stored as "M9".
    EXPECT_EQ(Sqlite(f.Db, "SELECT count(*) FROM points WHERE snaptype = 7 AND ST_X(xypoint) = 500300 AND z = 40 "
                           "AND snapid = 'W_B1';")
                  .trimmed(),
              QStringLiteral("5")); // two of the table at the pointer and two at the marker, and the symbol point
}

// Drives the mouse handlers directly with made-up pixels. It follows a drag from the press to the
// release, checks that the whole selection moves and that one undo takes it back, and ends with a
// selection that may not be dragged.
TEST(XYZPointsEditSession, DraggingWithTheMoveToolMovesTheSelectionAndLogsOneMove)
{
    NEED_SQLITE();
    TEditFixture f;
    ASSERT_TRUE(f.Make());
    // Pixels are metres from (500000, 6100000) on the horizontal plane; on
    // the vertical plane the pixel row is the elevation.
    SetScreenPlaneIntersector([](int AX, int AY, bool AHorizontal, double APlane, osg::Vec3d &APoint) {
        // APlane fills the axis on which the plane is fixed: scene Y for the horizontal plane,
        // scene Z for the vertical one.
        APoint = AHorizontal ? osg::Vec3d(EastingToSceneX(500000 + AX), APlane, NorthingToSceneZ(6100000 + AY))
                             : osg::Vec3d(EastingToSceneX(500000 + AX), ElevationToSceneY(AY), APlane);
        return true;
    });
    struct TRestore
    {
        // Done in a destructor so that an ASSERT that leaves the test early does not pass the
        // replaced intersector or the move tool on to later tests.
        ~TRestore()
        {
            SetScreenPlaneIntersector(nullptr);
            SetActiveTool(TekKvToolType::ttDefault);
        }
    } restore;
    const QString a = QStringLiteral("{00000000-0000-0000-0000-00000000000A}");
    const QString d = QStringLiteral("{00000000-0000-0000-0000-00000000000d}");
    const QString b = QStringLiteral("{00000000-0000-0000-0000-00000000000b}");
    // The indexes hold for the whole test, as no point is inserted or deleted in it.
    const int ia = f.Index(a), id = f.Index(d), ib = f.Index(b);
    TShiftState none, ctrl, alt;
    ctrl += TShiftStateItem::ssCtrl;
    alt += TShiftStateItem::ssAlt;
    // Ctrl+click toggles; a plain click on an unselected point with the
    // default tool clears the selection.
    SetActiveTool(TekKvToolType::ttDefault);
    f.Set->PointMouseDown(ia, Qt::LeftButton, ctrl, 0, 0);
    f.Set->PointMouseDown(id, Qt::LeftButton, ctrl, 0, 0);
    f.Set->PointMouseDown(ib, Qt::LeftButton, ctrl, 0, 0);
    f.Set->PointMouseDown(ib, Qt::LeftButton, ctrl, 0, 0);
    EXPECT_EQ(f.Set->SelectedIndexes(), (std::vector<int>{ia, id}));
    // Moving over a selected point without a drag moves nothing.
    SetActiveTool(TekKvToolType::ttXYZMove);
    f.Set->PointMouseMove(ia, none, 50, 50);
    EXPECT_EQ(f.Set->Point(ia).Easting, 500000.125);
    EXPECT_FALSE(f.Set->Edited());
    // Drag A: the whole selection follows, horizontally, then with Alt vertically.
    const double aE = f.Set->Point(ia).Easting, aN = f.Set->Point(ia).Northing, aZ = f.Set->Point(ia).Elevation;
    const double dE = f.Set->Point(id).Easting, dZ = f.Set->Point(id).Elevation;
    // The press at (1, 1) is the reference for the drag, so the move to (11, 21) means 10 east and
    // 20 north. Pressing on a point that is already selected keeps the others selected.
    f.Set->PointMouseDown(ia, Qt::LeftButton, none, 1, 1);
    EXPECT_TRUE(f.Set->EditDragging());
    f.Set->PointMouseMove(ia, none, 11, 21);
    EXPECT_DOUBLE_EQ(f.Set->Point(ia).Easting, aE + 10);
    EXPECT_DOUBLE_EQ(f.Set->Point(ia).Northing, aN + 20);
    EXPECT_DOUBLE_EQ(f.Set->Point(id).Easting, dE + 10);
    // The first move with Alt only sets a new reference, row 3, on the vertical plane. The second
    // goes from row 3 to row 8 and gives the 5 metres; counting from the horizontal drag would
    // make the points jump.
    f.Set->PointMouseMove(ia, alt, 11, 3);
    f.Set->PointMouseMove(ia, alt, 11, 8);
    EXPECT_DOUBLE_EQ(f.Set->Point(ia).Elevation, aZ + 5);
    EXPECT_DOUBLE_EQ(f.Set->Point(id).Elevation, dZ + 5);
    EXPECT_DOUBLE_EQ(f.Set->Point(ia).Easting, aE + 10);
    // Read just before the release, so the single new entry has to come from the release, however
    // many mouse moves there were.
    const int logged = f.Session.Count();
    f.Set->PointMouseUp(ia, Qt::LeftButton, none, 11, 8);
    EXPECT_FALSE(f.Set->EditDragging());
    EXPECT_EQ(f.Session.Count(), logged + 1);
    // The drag is one move: undo puts both points back.
    f.Set->EditUndo();
    EXPECT_DOUBLE_EQ(f.Set->Point(ia).Easting, aE);
    EXPECT_DOUBLE_EQ(f.Set->Point(ia).Elevation, aZ);
    EXPECT_DOUBLE_EQ(f.Set->Point(id).Easting, dE);
    // A selection with a snapped point ("second" has a snap type) is not dragged.
    f.Set->PointMouseDown(ib, Qt::LeftButton, ctrl, 0, 0);
    const double bE = f.Set->Point(ib).Easting;
    f.Set->PointMouseDown(ib, Qt::LeftButton, none, 0, 0);
    f.Set->PointMouseMove(ib, none, 30, 30);
    f.Set->PointMouseUp(ib, Qt::LeftButton, none, 30, 30);
    EXPECT_EQ(f.Set->Point(ib).Easting, bE);
    // The snapped point holds back the whole selection and not just itself.
    EXPECT_DOUBLE_EQ(f.Set->Point(ia).Easting, aE);
}

// The attribute commands ask their values through the program's text
// question: a point type that is not a whole number from 0 to 65535 is
// refused with a message and asked again, a cancel changes nothing, and the
// remark is taken as typed.
TEST(XYZPointsEditSession, AttributeCommandsAskTheirValuesAndRefuseABadPointType)
{
    NEED_SQLITE();
    TEditFixture f;
    ASSERT_TRUE(f.Make());
    const QString uid = QStringLiteral("{00000000-0000-0000-0000-00000000000c}");
    f.Select({"{00000000-0000-0000-0000-00000000000c}"});
    // The messages about a refused type are answered with OK, where the fixture starts with Yes.
    f.Answers.SetAnswer(TModalResult::mrOk);
    TekKvRecordingSceneUi ui;
    const struct
    {
        const char *Case;
        QStringList Replies;
        // The cases build on one another, so the cancelled one expects the 4 left by the case
        // before it.
        int PointType;
        // One message for each refused reply: "abc" and "70000" make two, while " 4 " is accepted
        // with its spaces.
        int Messages;
    } cases[] = {
        {"a whole number", {"9"}, 9, 0},
        {"not a number and too big, then one", {"abc", "70000", " 4 "}, 4, 2},
        {"cancelled", {}, 4, 0},
    };
    for (const auto &x : cases) {
        SCOPED_TRACE(x.Case);
        // A copy, because each question takes one reply off the list while the cases are constant.
        QStringList replies = x.Replies;
        ui.TextAnswer = [&replies](const QString &, const QString &APrompt, QString &AValue) {
            EXPECT_EQ(APrompt, QStringLiteral("Enter a whole number"));
            // An empty list answers like a cancel.
            if (replies.isEmpty())
                return false;
            AValue = replies.takeFirst();
            return true;
        };
        // The texts pile up over the whole test, so a case is judged by the difference.
        const qsizetype before = f.Answers.Texts.size();
        f.Set->EditSetPointTypeDlg();
        // All replies used up means that the question came again after each refusal.
        EXPECT_TRUE(replies.isEmpty());
        EXPECT_EQ(f.Set->Point(f.Index(uid)).PointType, x.PointType);
        EXPECT_EQ(f.Answers.Texts.size() - before, x.Messages);
    }
    ui.TextAnswer = [](const QString &ACaption, const QString &, QString &AValue) {
        EXPECT_EQ(ACaption, QStringLiteral("Set Point Remark For Selected Points"));
        AValue = QStringLiteral("checked");
        return true;
    };
    f.Set->EditSetPointRemarkDlg();
    EXPECT_EQ(f.Set->Point(f.Index(uid)).Remark, QStringLiteral("checked"));
}
