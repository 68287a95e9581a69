// The statements on a portal's own tables: the catalogue lists of the items
// the picker shows besides the model groups, and the rows of one item that
// the client's datasets read. Every item is chosen by its id, bound as a
// value; a box is given in the item's own or in the portal's coordinates.
#include "kvNbStatements.h"

namespace {

// A column of the own or of the portal's coordinates, as the client asks.
QString PortalColumn(const QString &AAlias, const char *AOwn, const char *APortal)
{
    // The arguments change places on the way into the text: %2 is the portal's column and %3 the
    // item's own. PortalColumn("F", "minx", "minportalx") gives a CASE that reads F.minportalx
    // when portalcoords is true and F.minx otherwise, a null portalcoords included. Alias and
    // column names become part of the SQL itself, so they must come from literals of the code, as
    // they do here; only the placeholders carry what a client sends.
    return QStringLiteral("(CASE WHEN CAST(:portalcoords AS boolean) THEN %1.%2 ELSE %1.%3 END)")
        .arg(AAlias, QString::fromLatin1(APortal), QString::fromLatin1(AOwn));
}

// An item's box that meets the extent, when the client filters.
QString ItemBox(const QString &AAlias)
{
    // Two boxes meet when each begins before the other ends, so the item's minimum is held against
    // the extent's maximum and the other way round. Touching counts: an item from x 10 to 20 meets
    // an extent from 20 to 30, as 10 <= 30 and 20 >= 20. With filter false the first half is true
    // and items without a box stay in the list; with filter true their null comparisons drop them.
    // The outer brackets keep the OR from swallowing the conditions that callers join with AND.
    return QStringLiteral("(NOT CAST(:filter AS boolean) OR (%1 <= CAST(:maxx AS double precision) AND "
                          "%2 >= CAST(:minx AS double precision) AND %3 >= CAST(:miny AS double precision) AND "
                          "%4 <= CAST(:maxy AS double precision)))")
        .arg(PortalColumn(AAlias, "minx", "minportalx"), PortalColumn(AAlias, "maxx", "maxportalx"),
             PortalColumn(AAlias, "maxy", "maxportaly"), PortalColumn(AAlias, "miny", "minportaly"));
}

// Lets a row through when the caller may see unpublished items or the item is published. With
// unpublished false, a row whose ispublished is null is left out like one that is false. The
// brackets are needed for the same reason as in ItemBox.
QString Published(const QString &AAlias)
{
    return QStringLiteral("(CAST(:unpublished AS boolean) OR %1.ispublished = true)").arg(AAlias);
}

// A position inside the extent (inclusive), in the coordinates asked for.
QString PositionInBox(const QString &AAlias)
{
    // Unlike ItemBox there is no filter switch here: the four bounds always apply, and a null
    // bound or a null position matches no row. %1 and %2 each stand twice in the text and are
    // filled at both places. The result is a bare chain of ANDs without brackets, so it may be
    // joined with AND only; next to an OR it would need its own.
    return QStringLiteral("%1 >= CAST(:minx AS double precision) AND %1 <= CAST(:maxx AS double precision) AND "
                          "%2 >= CAST(:miny AS double precision) AND %2 <= CAST(:maxy AS double precision)")
        .arg(PortalColumn(AAlias, "x", "portalx"), PortalColumn(AAlias, "y", "portaly"));
}

// The placeholders that ItemBox and Published bring into a catalogue list, followed by the
// statement's own in AMore. Whoever adds a placeholder to one of those two helpers must name it
// here as well, or the list no longer agrees with the SQL of the statements that use it.
QStringList ListParams(const QStringList &AMore = {})
{
    return QStringList{QStringLiteral("filter"),     QStringLiteral("portalcoords"), QStringLiteral("minx"),
                       QStringLiteral("maxx"),       QStringLiteral("miny"),         QStringLiteral("maxy"),
                       QStringLiteral("unpublished")}
           + AMore;
}

// The placeholders of a statement that reads the rows of one item: its id, those of PositionInBox,
// and the row limit. It fits only SQL that ends in LIMIT :limit; ValueParams is the set without
// it.
QStringList RowParams()
{
    return QStringList{QStringLiteral("id"),   QStringLiteral("portalcoords"), QStringLiteral("minx"),
                       QStringLiteral("maxx"), QStringLiteral("miny"),         QStringLiteral("maxy"),
                       QStringLiteral("limit")};
}

// The layers of the boreholes of one file: lithology or stratigraphy. Both
// coordinate pairs are given; the client reads the one it asked for.
QString WellLayersSql(const QString &ATable)
{
    // ATable is put in before the position test is appended, since arg works on the literal alone.
    // The table must have boreholeid, layertop, layerbottom, symbol and comment. The limit counts
    // layers, not boreholes: with 30 layers each, a limit of 100 gives three whole boreholes and
    // ten layers of a fourth. Sorting by borehole first keeps the layers of one together, from the
    // smallest layertop on. A borehole without layers gives no row, because the join is an inner
    // one.
    return QStringLiteral("SELECT B.boreholename AS boreholename, B.id AS id, B.x AS x, B.y AS y, "
                          "B.portalx AS portalx, B.portaly AS portaly, B.elevation AS elevation, "
                          "B.inclinationangle AS inclinationangle, B.inclinationdirection AS inclinationdirection, "
                          "L.layertop AS layertop, L.layerbottom AS layerbottom, L.symbol AS symbol, "
                          "L.comment AS comment FROM boreholes B JOIN %1 L ON L.boreholeid = B.id "
                          "WHERE B.boreholefileid = CAST(:id AS uuid) AND ")
               .arg(ATable)
           + PositionInBox(QStringLiteral("B")) + QStringLiteral(" ORDER BY B.id, L.layertop LIMIT :limit");
}

// The values of one kind of the points of one file inside the box, as long
// rows (point id, value name, value); the client makes a column a name.
QString PointValuesSql(const QString &ATable)
{
    // Sorted by name first, so all values of one name arrive in one run. A point that lacks a
    // value of some name simply has no row for it, so the runs can differ in length and must be
    // matched by id, not by place. The id is cast to text just as in Portal.Points, which makes
    // the two answers comparable. No limit applies here.
    return QStringLiteral("SELECT CAST(P.id AS text) AS id, V.name AS name, V.value AS value FROM points P "
                          "JOIN %1 V ON V.pointid = P.id WHERE P.pointfileid = CAST(:id AS uuid) AND ")
               .arg(ATable)
           + PositionInBox(QStringLiteral("P")) + QStringLiteral(" ORDER BY V.name, P.id");
}

// RowParams without the limit, for statements that return all rows inside the box.
// Portal.LogValues starts from it too and adds its names and limit.
QStringList ValueParams()
{
    return QStringList{QStringLiteral("id"),   QStringLiteral("portalcoords"), QStringLiteral("minx"),
                       QStringLiteral("maxx"), QStringLiteral("miny"),         QStringLiteral("maxy")};
}

} // namespace

// Appends to the caller's list and leaves what is already in it. Each entry holds a name, the
// scope, the SQL and the names of its placeholders; the last two must agree, so a change to one
// needs the same change to the other. No client value is worked into any text here.
void NbAddPortalStatements(std::vector<TNbStatement> &AStatements)
{
    const QString scope = QStringLiteral("Portal");
    auto &s = AStatements;
    // The stratigraphy test reads as "if asked for, then required": with the flag false every file
    // passes, with it true only those whose hasstratigraphy is true.
    s.push_back({QStringLiteral("Portal.BoreholeFiles"), scope,
                 QStringLiteral("SELECT F.id AS id, F.type AS type, F.name AS name, F.description AS description, "
                                "F.ispublished AS ispublished, F.epsg AS epsg, F.hasstratigraphy AS hasstratigraphy, "
                                "F.numwells AS numwells FROM boreholefiles F WHERE ")
                     + ItemBox(QStringLiteral("F")) + QStringLiteral(" AND ") + Published(QStringLiteral("F"))
                     + QStringLiteral(" AND (NOT CAST(:stratigraphy AS boolean) OR F.hasstratigraphy = true) "
                                      "ORDER BY F.name"),
                 ListParams({QStringLiteral("stratigraphy")})});
    // The grids of one grid type (0: every type).
    s.push_back({QStringLiteral("Portal.Grids"), scope,
                 QStringLiteral("SELECT G.id AS id, G.filename AS filename, G.name AS name, "
                                "G.description AS description, G.ispublished AS ispublished, G.epsg AS epsg, "
                                "T.name AS gtname, G.griddatatype AS griddatatype, G.minx AS minx, G.maxx AS maxx, "
                                "G.miny AS miny, G.maxy AS maxy, G.cellsizex AS cellsizex, G.cellsizey AS cellsizey, "
                                "G.cellsizez AS cellsizez FROM gridmetadata G JOIN gridtypes T ON G.gridtype = T.id "
                                "WHERE (CAST(:gridtype AS integer) <= 0 OR G.gridtype = CAST(:gridtype AS integer)) "
                                "AND ")
                     + ItemBox(QStringLiteral("G")) + QStringLiteral(" AND ") + Published(QStringLiteral("G"))
                     + QStringLiteral(" ORDER BY G.name"),
                 ListParams({QStringLiteral("gridtype")})});
    s.push_back({QStringLiteral("Portal.LogFiles"), scope,
                 QStringLiteral("SELECT F.id AS id, F.type AS type, F.name AS name, F.description AS description, "
                                "F.ispublished AS ispublished, F.epsg AS epsg, F.numlogs AS numlogs "
                                "FROM logfiles F WHERE ")
                     + ItemBox(QStringLiteral("F")) + QStringLiteral(" AND ") + Published(QStringLiteral("F"))
                     + QStringLiteral(" ORDER BY F.name"),
                 ListParams()});
    // Takes no box, so it gives the names found anywhere in the file, and a name may have no
    // values inside the extent a client asks for later. The sort uses the output column, as
    // DISTINCT demands that a sort key be among the selected ones.
    s.push_back({QStringLiteral("Portal.LogNames"),
                 scope,
                 QStringLiteral("SELECT DISTINCT V.name AS name FROM logs L JOIN logvalues V ON V.logid = L.id "
                                "WHERE L.logfileid = CAST(:id AS uuid) ORDER BY name"),
                 {QStringLiteral("id")}});
    // Reads the logs without joining their values, so a log that has none still shows its
    // position.
    s.push_back({QStringLiteral("Portal.LogPositions"), scope,
                 QStringLiteral("SELECT L.name AS name, L.x AS x, L.y AS y, L.portalx AS portalx, "
                                "L.portaly AS portaly FROM logs L WHERE L.logfileid = CAST(:id AS uuid) AND ")
                     + PositionInBox(QStringLiteral("L")) + QStringLiteral(" ORDER BY L.name"),
                 ValueParams()});
    // The values of the chosen log names (a JSON array of texts).
    s.push_back({QStringLiteral("Portal.LogValues"), scope,
                 QStringLiteral("SELECT L.name AS \"lgName\", L.elevation AS elevation, L.x AS x, L.y AS y, "
                                "L.portalx AS portalx, L.portaly AS portaly, V.name AS name, V.depth AS depth, "
                                "V.value AS value FROM logs L JOIN logvalues V ON V.logid = L.id "
                                "WHERE L.logfileid = CAST(:id AS uuid) AND V.name IN (SELECT "
                                "json_array_elements_text(CAST(:names AS json))) AND ")
                     + PositionInBox(QStringLiteral("L"))
                     + QStringLiteral(" ORDER BY L.name, V.name, V.depth LIMIT :limit"),
                 ValueParams() + QStringList{QStringLiteral("names"), QStringLiteral("limit")}});
    // The number of points and the has... flags are read from the file's own row; the points
    // themselves are not touched, which keeps the list independent of their number.
    s.push_back({QStringLiteral("Portal.PointFiles"), scope,
                 QStringLiteral("SELECT F.id AS id, F.type AS type, F.name AS name, F.description AS description, "
                                "F.ispublished AS ispublished, F.epsg AS epsg, F.numpoints AS numpoints, "
                                "F.hasint AS hasint, F.hasdouble AS hasdouble, F.hasstring AS hasstring, "
                                "F.isdepth AS isdepth FROM pointfiles F WHERE ")
                     + ItemBox(QStringLiteral("F")) + QStringLiteral(" AND ") + Published(QStringLiteral("F"))
                     + QStringLiteral(" ORDER BY F.name"),
                 ListParams()});
    // The sort names P.id and not id, which would mean the text column of the output. The limit
    // cuts this answer but not those of the PointValues statements, so they can hold values of
    // points that are absent here.
    s.push_back({QStringLiteral("Portal.Points"), scope,
                 QStringLiteral("SELECT CAST(P.id AS text) AS id, P.x AS x, P.y AS y, P.portalx AS portalx, "
                                "P.portaly AS portaly, P.z AS z FROM points P "
                                "WHERE P.pointfileid = CAST(:id AS uuid) AND ")
                     + PositionInBox(QStringLiteral("P")) + QStringLiteral(" ORDER BY P.id LIMIT :limit"),
                 RowParams()});
    // One statement for each value table, so the value column of an answer keeps the type of its
    // table.
    s.push_back({QStringLiteral("Portal.PointValuesInt"), scope, PointValuesSql(QStringLiteral("pointvaluesint")),
                 ValueParams()});
    s.push_back({QStringLiteral("Portal.PointValuesDouble"), scope, PointValuesSql(QStringLiteral("pointvaluesdouble")),
                 ValueParams()});
    s.push_back({QStringLiteral("Portal.PointValuesString"), scope, PointValuesSql(QStringLiteral("pointvaluesstring")),
                 ValueParams()});
    // The depth of investigation of the models of one model group.
    s.push_back({QStringLiteral("Portal.DOIPoints"), scope,
                 QStringLiteral("SELECT M.x AS x, M.y AS y, M.portalx AS portalx, M.portaly AS portaly, "
                                "M.doiupper AS doiupper, M.doilower AS doilower FROM models M "
                                "WHERE M.modelgroupid = CAST(:id AS uuid) AND ")
                     + PositionInBox(QStringLiteral("M")) + QStringLiteral(" ORDER BY M.id LIMIT :limit"),
                 RowParams()});
    // This statement and the next give the same columns from different tables, so a reader of one
    // can read the other.
    s.push_back(
        {QStringLiteral("Portal.WellLayers"), scope, WellLayersSql(QStringLiteral("boreholelayers")), RowParams()});
    s.push_back({QStringLiteral("Portal.WellStratigraphy"), scope,
                 WellLayersSql(QStringLiteral("boreholestratographies")), RowParams()});
    // The box tests the borehole's position, which is not among the columns returned; B.id ties a
    // screen to the rows of Portal.WellLayers. A borehole without screens is missing from the
    // answer.
    s.push_back({QStringLiteral("Portal.WellScreens"), scope,
                 QStringLiteral("SELECT B.id AS id, S.number AS number, S.top AS top, S.bottom AS bottom "
                                "FROM boreholes B JOIN boreholescreens S ON S.boreholeid = B.id "
                                "WHERE B.boreholefileid = CAST(:id AS uuid) AND ")
                     + PositionInBox(QStringLiteral("B")) + QStringLiteral(" ORDER BY B.id, S.number LIMIT :limit"),
                 RowParams()});
    // The box of one borehole file, for the dataset's source extent.
    s.push_back({QStringLiteral("Portal.BoreholeFileExtent"),
                 scope,
                 QStringLiteral("SELECT ") + PortalColumn(QStringLiteral("F"), "minx", "minportalx")
                     + QStringLiteral(" AS \"MINX\", ") + PortalColumn(QStringLiteral("F"), "maxx", "maxportalx")
                     + QStringLiteral(" AS \"MAXX\", ") + PortalColumn(QStringLiteral("F"), "miny", "minportaly")
                     + QStringLiteral(" AS \"MINY\", ") + PortalColumn(QStringLiteral("F"), "maxy", "maxportaly")
                     + QStringLiteral(" AS \"MAXY\" FROM boreholefiles F WHERE F.id = CAST(:id AS uuid)"),
                 {QStringLiteral("id"), QStringLiteral("portalcoords")}});
}
