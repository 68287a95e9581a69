/*
 * Supplies the database and the scene that the export and import tests share. Tests run the schema
 * array statement by statement, in order since inserts follow their tables, and some skip a table
 * by matching its name in the text; the old keys 3 and 7 make the next exported model 8. The scene
 * builder links its parts by name: source, then dataset, then object, so each must be registered
 * before the object refreshes. Surfaces and points read files under the caller's temporary
 * directory, which must outlive later reads. Expected values in the tests repeat the names and
 * numbers set here.
 */
#pragma once
// A small model for the model database tests: the part of the schema the
// export writes and the import reads (one text for SQLite and Firebird), and
// a scene of two surfaces on Surfer grid files (one with a blank node), a
// point set on a table, a solid layer between the surfaces and a group of two
// profiles beside another object, and a wells object with three recorded items.
#include "kvDatasetManager.h"
#include "kvDatasetTabular.h"
#include "kvFenceProfile.h"
#include "kvFreeformLayer.h"
#include "kvKalvoraManager.h"
#include "kvObject.h"
#include "kvSource.h"
#include "kvSqlConnection.h"
#include "kvSurface.h"
#include "kvWells.h"
#include "kvXYZPoints.h"
#include "kvMetaTable.h"
#include "qmGrid.h"

#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <tuple>

// The part of the schema the export writes and the import reads, with the
// lookup lists of an empty model database. The same text runs on both engines.
inline const char *const kModelDBSchema[] = {
    "CREATE TABLE PURPOSE_LIST (CODE INTEGER, SHORTTEXT VARCHAR(50), LONGTEXT VARCHAR(255))",
    "INSERT INTO PURPOSE_LIST VALUES (2, 'Water', 'Water supply')",
    "CREATE TABLE CODE (CODETYPE INTEGER, CODE VARCHAR(20), SHORTTEXT VARCHAR(50), LONGTEXT VARCHAR(255))",
    "INSERT INTO CODE VALUES (508, '11', 'Centre', 'Centre North')",
    "INSERT INTO CODE VALUES (509, '21', 'Region', 'Region Mid')",
    "INSERT INTO CODE VALUES (506, 'DVR90', 'DVR90', 'Danish vertical reference')",
    "CREATE TABLE COORSYS (COORSYSID INTEGER, NAME VARCHAR(100))",
    "INSERT INTO COORSYS VALUES (32, 'UTM32 ETRS89')",
    "CREATE TABLE MODEL (MODELID INTEGER NOT NULL PRIMARY KEY, MODELGUID VARCHAR(38), MODELVERSION TIMESTAMP, "
    "LOCATION VARCHAR(50), MODELNAME VARCHAR(50), TOWNNO INTEGER, CONSULTANT VARCHAR(50), CONSADD VARCHAR(50), "
    "CONSPOSTC INTEGER, CONSEMAIL VARCHAR(64), DEVENDDATE TIMESTAMP, OWNER VARCHAR(50), OWNADDRESS VARCHAR(50), "
    "OWNPOSTC INTEGER, OWNEMAIL VARCHAR(64), DESCRIPTION VARCHAR(50), PURPOSE INTEGER, \"ACTIVE\" VARCHAR(1), "
    "SOFTWARE VARCHAR(15), SWVERSION VARCHAR(50), COORSYSID INTEGER, VERTICALREF VARCHAR(20), ENVCEN INTEGER, "
    "REGION INTEGER, UTMZONE INTEGER)",
    "CREATE TABLE AREA (AREAID INTEGER NOT NULL PRIMARY KEY, DESCRIPTION VARCHAR(255), COORSYSID INTEGER, "
    "AREATYPEID INTEGER)",
    "CREATE TABLE MODELAREA (MODELID INTEGER, AREAID INTEGER)",
    "CREATE TABLE AREADATA (AREAID INTEGER, SORTNO INTEGER, COORX DOUBLE PRECISION, COORY DOUBLE PRECISION)",
    "CREATE TABLE GRID (GRIDID INTEGER NOT NULL PRIMARY KEY, GRIDTYPE INTEGER, COORSYSID INTEGER, DESCRIPTION "
    "VARCHAR(255))",
    "CREATE TABLE MODEL_GRID (MODELID INTEGER, GRIDID INTEGER)",
    "CREATE TABLE GRID2DREG (GRIDID INTEGER, NROWS INTEGER, NCOLS INTEGER, XLOWLEFT DOUBLE PRECISION, YLOWLEFT "
    "DOUBLE PRECISION, XSIZE DOUBLE PRECISION, YSIZE DOUBLE PRECISION)",
    "CREATE TABLE GRIDBAND (GRIDID INTEGER, GRIDBANDNO INTEGER, VALUETYPE INTEGER, VALUEUNIT INTEGER, DESCRIPTION "
    "VARCHAR(255))",
    "CREATE TABLE CELLVALUE (GRIDID INTEGER, GRIDBANDNO INTEGER, CELLNO INTEGER, FLOATVAL DOUBLE PRECISION)",
    "CREATE TABLE LAYERTYPE_LIST (LAYERTYPECODE INTEGER, SHORTTEXT VARCHAR(50))",
    "INSERT INTO LAYERTYPE_LIST VALUES (1, 'Sand')",
    "INSERT INTO LAYERTYPE_LIST VALUES (2, 'Clay')",
    "CREATE TABLE LAYERPARAMETERTYPE_LIST (LAYERPARAMETERTYPECODE INTEGER, SHORTTEXT VARCHAR(50))",
    "CREATE TABLE LAYER (LAYERID INTEGER NOT NULL PRIMARY KEY, MODELID INTEGER, LAYERTYPECODE INTEGER, "
    "SUCCESSIONNO INTEGER, NAME VARCHAR(50), DESCRIPTION VARCHAR(255))",
    "CREATE TABLE LAYERPARAMETER (LAYERID INTEGER, LAYERPARAMETERTYPECODE INTEGER, LAYERTYPECODE INTEGER, GRIDID "
    "INTEGER, GRIDBANDNO INTEGER, DESCRIPTION VARCHAR(255))",
    "CREATE TABLE PROFILEGROUP (PROFILEGROUPID INTEGER NOT NULL PRIMARY KEY, NAME VARCHAR(50), COORSYSID INTEGER, "
    "REMARK VARCHAR(255))",
    "CREATE TABLE MODEL_PROFILEGROUP (MODELID INTEGER, PROFILEGROUPID INTEGER)",
    "CREATE TABLE PROFILE (PROFILEID INTEGER NOT NULL PRIMARY KEY, PROFILEGROUPID INTEGER, NAME VARCHAR(50), REMARK "
    "VARCHAR(255))",
    "CREATE TABLE PROFILEPOINT (PROFILEID INTEGER, SORTNO INTEGER, COORX DOUBLE PRECISION, COORY DOUBLE PRECISION)",
    "CREATE TABLE DIGIMODEL (DIGIMODELID INTEGER NOT NULL PRIMARY KEY, NAME VARCHAR(50), DESCRIPTION VARCHAR(255))",
    "CREATE TABLE MODEL_DIGIMODEL (MODELID INTEGER, DIGIMODELID INTEGER)",
    "CREATE TABLE DIGIMODEL_GRID (DIGIMODELID INTEGER, GRIDID INTEGER)",
    "CREATE TABLE INCEXCDATA (MODELID INTEGER, DATAID VARCHAR(40), EXTDATATYPE VARCHAR(1), \"INCLUDE\" VARCHAR(1), "
    "REMARK VARCHAR(255))",
    "CREATE TABLE DIGIMODELPOINTS (DIGIMODELID INTEGER, DIGIPOINTID INTEGER, X DOUBLE PRECISION, Y DOUBLE "
    "PRECISION, Z DOUBLE PRECISION)",
    // Two models that exist: the export appends after them.
    "INSERT INTO MODEL (MODELID, MODELNAME) VALUES (3, 'Old three')",
    "INSERT INTO MODEL (MODELID, MODELNAME) VALUES (7, 'Old seven')",
};

// The scene: two surfaces (one with a blank node), a point set, a solid
// layer between the surfaces and a group of two profiles beside another object.
inline void ModelDBBuildScene(TekKvObject *root, const QTemporaryDir &work, TekKalvoraSourceManager &sources,
                              TekKalvoraDatasetManager &datasets, TekKalvoraManager &objects)
{
    // Builds one surface along the whole chain of file, source, dataset and object. The grid made
    // here is only scratch and dies with the call; the surface gets its own by reading the file
    // back, which also lets a test read the dataset again for another extent.
    auto surface = [&](const QString &AName, double ABase, bool ABlank) {
        auto grid = std::make_unique<TGrid>(TGridValueType::gvtDouble);
        // Three columns by two rows over 200 by 100 units puts the nodes 100 apart in both
        // directions.
        grid->InitGrid(505000, 6105000, 505200, 6105100, 3, 2);
        // Every node gets its own value, so a swapped row or column shows. With base 10 the
        // southern row is 10.25, 11.25, 12.25 and the northern 20.25, 21.25, 22.25. The quarter is
        // exact in binary, so the values print without rounding noise.
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 3; ++x)
                grid->SetValue(x, y, ABase + x + 10 * y + 0.25);
        // Blanks the middle node of the southern row, the second of six counted row by row from
        // the south. The tests therefore expect cell 2 to be absent while cells 3 to 6 keep their
        // numbers.
        if (ABlank)
            grid->SetValue(1, 0, grid->BlankValue());
        // Comes after the last change to a node, the blank included, and before the grid is saved.
        grid->UpdateValueProperties();
        // On a Surfer grid file of its own, as a surface added from a file.
        const QString file = work.filePath(AName + QStringLiteral(".grd"));
        grid->SaveSurferBinary7(file);
        auto src = std::make_unique<TekKvSourceFile>();
        src->SetSourceName(AName + QStringLiteral("_file"));
        src->SetSourceType(TekKvSourceType::stFile);
        src->SetSourceSubType(TekKvSourceSubType::sstFileGRD);
        src->SetSource(file);
        // Ownership passes to the source manager here and src is empty afterwards, so all its
        // properties are set first.
        sources.Add(std::move(src));
        TekKvDataset *ds = datasets.AddNewDataset(TekKvDatasetType::dstGrid);
        ds->SetDatasetName(AName + QStringLiteral("_grid"));
        // The dataset finds its file only through this name, which must equal the source name
        // given above.
        ds->SetSourceName(AName + QStringLiteral("_file"));
        auto *s = new TekKvSurface;
        // Inserting at position 0 pushes earlier objects down, so the later "Base Sand" stands
        // above "Top_Sand". The export lists the last in the tree first, and the tests rely on
        // "Top_Sand" being its first row.
        root->Insert(0, s);
        s->SetDisplayName(AName);
        s->SetRemark(AName + QStringLiteral(" remark"));
        s->SetGridDatasetName(ds->DatasetName());
        s->UpdateOnline();
        // EXPECT rather than ASSERT, because a fatal assertion returns without a value and this
        // lambda returns the surface. A failed read is reported, but the building goes on.
        EXPECT_TRUE(s->RefreshData());
        return s;
    };
    // One name has an underscore and the other a space. The layer below and the tests look the
    // surfaces up by exactly these texts.
    surface(QStringLiteral("Top_Sand"), 10, true);
    surface(QStringLiteral("Base Sand"), -20, false);
    // The points come from a table of their own, as a point set's do.
    const QString table = work.filePath(QStringLiteral("picks.sqlite"));
    {
        TSqlConnection c;
        c.SetDatabaseName(table);
        c.Open();
        c.ExecSQL(QStringLiteral("CREATE TABLE PICKS (ID INTEGER, X REAL, Y REAL, Z REAL)"));
        // All three points lie within the surfaces' rectangle, 505000 to 505200 by 6105000 to
        // 6105100.
        c.ExecSQL(QStringLiteral("INSERT INTO PICKS VALUES (1, 505010, 6105010, 11.5), (2, 505150, 6105060, "
                                 "12.5), (3, 505190, 6105090, 13)"));
        c.Close();
    }
    // The SQLite file is opened through the Access source type, the same choice the import test
    // makes in the wizard for a SQLite database.
    TekKvSource *src = sources.AddNewSource(TekKvSourceType::stAccess);
    src->SetSourceName(QStringLiteral("picks"));
    src->SetSource(table);
    // AddNewDataset is typed for datasets in general; the cast gives access to the field names and
    // the table. One test clears the Y and Z names later to make the export refuse the point set.
    auto *ds = dynamic_cast<TekKvDatasetTabular *>(datasets.AddNewDataset(TekKvDatasetType::dstTabular));
    ds->SetDatasetName(QStringLiteral("PicksTable"));
    ds->SetSourceName(QStringLiteral("picks"));
    ds->FieldNameX = QStringLiteral("X");
    ds->FieldNameY = QStringLiteral("Y");
    ds->FieldNameZ = QStringLiteral("Z");
    ds->FieldNameID = QStringLiteral("ID");
    ds->From = QStringLiteral("PICKS");
    auto *points = new TekKvXYZPoints;
    root->Insert(0, points);
    points->SetDisplayName(QStringLiteral("Picks"));
    points->SetDatasetName(QStringLiteral("PicksTable"));
    points->UpdateOnline();
    // A fatal failure only leaves this function, so callers wrap it in ASSERT_NO_FATAL_FAILURE to
    // stop the test as well.
    ASSERT_TRUE(points->RefreshData());
    ASSERT_EQ(points->PointCount(), 3);
    auto *layer = new TekKvFreeformLayer;
    root->Insert(0, layer);
    layer->SetDisplayName(QStringLiteral("Sand"));
    // These names must match the surfaces' display names: the export test expects its top and
    // bottom lists to show them already selected.
    layer->SetTopSurfaceName(QStringLiteral("Top_Sand"));
    layer->SetBotSurfaceName(QStringLiteral("Base Sand"));
    auto *group = new TekKvObject;
    root->Insert(0, group);
    group->SetDisplayName(QStringLiteral("Section_A"));
    auto profile = [&](const QString &AName, std::initializer_list<std::pair<double, double>> ANodes) {
        auto *p = new TekKvFenceProfile(group);
        // Appends, unlike the insertions at the root, so the group holds P1 before P2, the order
        // the round trip checks.
        group->Insert(group->Count(), p);
        p->SetDisplayName(AName);
        for (const auto &n : ANodes)
            p->FenceNodes()->AddNew(n.first, n.second, 0, 0);
        // Runs once all nodes are in, as the segments depend on them: two nodes give one segment,
        // three give two.
        p->UpdateSegments();
    };
    profile(QStringLiteral("P1"), {{505000, 6105000}, {505200, 6105100}});
    // The middle node lies on the straight line between the ends, so losing it would leave the
    // shape alike but fail the comparison of node lists.
    profile(QStringLiteral("P2"), {{505000, 6105100}, {505100, 6105050}, {505200, 6105000}});
    // This child is no profile: the export must still show the group with 2 profiles.
    auto *other = new TekKvObject(group);
    group->Insert(group->Count(), other);
    other->SetDisplayName(QStringLiteral("Notes"));
    // Wells whose data use is recorded: one kept, one excluded, one outside the area.
    auto *wells = new TekKvWells;
    root->Insert(0, wells);
    wells->SetDisplayName(QStringLiteral("Bores"));
    // The first element spells out std::tuple so that the type of the two brace lists after it is
    // known. W1 is expected back with include "1" and W2, disabled, with "0"; W3, at easting
    // 400000, lies far west of the scene and gives no row.
    for (const auto &[key, x, disabled, remark] :
         {std::tuple{"W1", 505050.0, false, "good"}, {"W2", 505150.0, true, "bad"}, {"W3", 400000.0, false, "far"}}) {
        auto item = std::make_unique<TekMetaTableItemCylinderStack>();
        item->Easting = x;
        item->Northing = 6105050;
        item->Disabled = disabled;
        item->Remark = QString::fromLatin1(remark);
        // The key becomes the DATAID of the exported row, and the table takes over the item.
        wells->MetaTable()->Add(QString::fromLatin1(key), std::move(item));
    }
    // Called after the last insertion, since the layer, the group with its children and the wells
    // have had no such call of their own.
    root->UpdateOnline();
    objects.RefreshTree();
}
