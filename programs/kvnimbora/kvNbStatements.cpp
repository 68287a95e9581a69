/*
 * Builds the fixed list of named SQL statements once and looks them up by scope and name. SQL text
 * is put together from shared fragments (public columns, visibility test, row cap, coordinate
 * box), while values stay named placeholders that are bound later. NbStatements builds the list on
 * its first call, and NbFindStatement searches it. The fragments are namespace-scope objects of
 * this unit, so neither function may be called from another unit's static initialisation, where
 * the fragments might not be constructed yet.
 */
#include "kvNbStatements.h"

namespace {

// The TOC columns a client may see; the credentials and the server-side
// address of a dataset stay empty. The one exception is the database path
// of a Firebird GERDA database: its 1D models are read through the portal's
// web API, which is asked for them by that path.
const QString NbPublicTocColumns = QStringLiteral(
    "guidid AS \"GuidId\", id AS \"ID\", datatype AS \"DataType\", dataname AS \"DataName\", "
    "dataversion AS \"DataVersion\", description AS \"Description\", datetime AS \"DateTime\", "
    "srcdrivername AS \"SrcDriverName\", '' AS \"SrcHostName\", "
    "CASE WHEN lower(srcdrivername) = 'firebird' AND datatype = 'Gerda' THEN srcdirectory ELSE '' END "
    "AS \"SrcDirectory\", "
    "CASE WHEN lower(srcdrivername) = 'firebird' AND datatype = 'Gerda' THEN srcdatabase ELSE '' END "
    "AS \"SrcDatabase\", "
    "srcschema AS \"SrcSchema\", 0 AS \"SrcPort\", srcdecimalsep AS \"SrcDecimalSep\", '' AS \"SrcUserName\", "
    "'' AS \"SrcPassword\", epsg AS \"EPSG\", minx AS \"MinX\", maxx AS \"MaxX\", miny AS \"MinY\", maxy AS \"MaxY\", "
    "minz AS \"MinZ\", maxz AS \"MaxZ\", maxlimit AS \"MaxLimit\", querytypes AS \"QueryTypes\", info AS \"Info\", "
    "spacex AS \"SpaceX\", spacey AS \"SpaceY\", spacez AS \"SpaceZ\", ownersession AS \"OwnerSession\", "
    "'' AS \"DataDirectory\", portalid AS \"PortalId\"");

// The entries the session's user may see: the public ones and those of the
// portals they may read (nbuser and nbportals are bound by the service,
// never sent).
const QString NbVisibleToc = QStringLiteral("(portalid = 0 OR ") + NbVisibleTocCondition() + QLatin1Char(')');

// Every answer on the table of contents holds at most the catalogue's cap.
const QString NbCatalogueLimit = QStringLiteral(" LIMIT %1").arg(NbCatalogueRowCap);

} // namespace

// True for an entry whose portal is public, has the user as a member, or is in the session's own
// list. Entries of portal 0 are not let through here; NbVisibleToc adds that test. The outer
// portalid has no alias, so the enclosing query must offer exactly one column of that name. A
// statement that uses this text must list nbuser and nbportals among its parameters.
QString NbVisibleTocCondition()
{
    // nbportals arrives as the text of a PostgreSQL array: with {3,7} the entries of portals 3 and
    // 7 pass, with {} this branch matches nothing. The outer brackets keep the three ORs together
    // when a caller joins the text to other conditions with AND.
    return QStringLiteral("(portalid IN (SELECT P.portalid FROM nb_portals P WHERE P.ispublic) OR portalid IN "
                          "(SELECT U.portalid FROM nb_portal_users U WHERE U.serviceuser = :nbuser) OR portalid = "
                          "ANY(CAST(:nbportals AS integer[])))");
}

namespace {

// Each entry holds a name, its scope, the SQL and the names of its placeholders. A placeholder
// that occurs twice in the SQL, such as :datatype, is listed once. When a shared fragment gains a
// placeholder, each list of a statement using it must gain the name too.
std::vector<TNbStatement> NbMakeStatements()
{
    std::vector<TNbStatement> s;
    // An empty datatype lists all types; otherwise it is a LIKE pattern, so Ger% finds Gerda. A
    // null one matches nothing, as both tests then yield null. The brackets around the OR matter:
    // without them an empty datatype would bypass the visibility test that follows.
    s.push_back({QStringLiteral("TOC.SelectGUI"),
                 QStringLiteral("TOC"),
                 QStringLiteral("SELECT datatype AS \"Type\", dataname AS \"Name\", dataversion AS \"Version\", "
                                "description AS \"Description\", datetime AS \"Date\", epsg AS \"EPSG\" FROM nb_toc "
                                "WHERE (CAST(:datatype AS text) = '' OR datatype LIKE :datatype) AND ")
                     + NbVisibleToc + QStringLiteral(" ORDER BY datatype, dataname, dataversion") + NbCatalogueLimit,
                 {QStringLiteral("datatype"), QStringLiteral("nbuser"), QStringLiteral("nbportals")}});
    // Takes the same filter as TOC.SelectGUI but returns the full public column set. Sorting
    // before the cap makes a list that is too long end at a defined place instead of at arbitrary
    // rows.
    s.push_back({QStringLiteral("TOC.SelectAll"),
                 QStringLiteral("TOC"),
                 QStringLiteral("SELECT ") + NbPublicTocColumns
                     + QStringLiteral(" FROM nb_toc WHERE (CAST(:datatype AS text) = '' OR datatype LIKE :datatype) "
                                      "AND ")
                     + NbVisibleToc + QStringLiteral(" ORDER BY datatype, dataname, dataversion") + NbCatalogueLimit,
                 {QStringLiteral("datatype"), QStringLiteral("nbuser"), QStringLiteral("nbportals")}});
    // Type and name are LIKE patterns here as well, but an empty one is no wildcard: it matches
    // only an empty column. The version must be equal.
    s.push_back({QStringLiteral("TOC.Record"),
                 QStringLiteral("TOC"),
                 QStringLiteral("SELECT ") + NbPublicTocColumns
                     + QStringLiteral(" FROM nb_toc WHERE datatype LIKE :datatype AND dataname LIKE :dataname "
                                      "AND dataversion = :dataversion AND ")
                     + NbVisibleToc + NbCatalogueLimit,
                 {QStringLiteral("datatype"), QStringLiteral("dataname"), QStringLiteral("dataversion"),
                  QStringLiteral("nbuser"), QStringLiteral("nbportals")}});
    // Entries whose extent meets a box (PostGIS).
    s.push_back({QStringLiteral("TOC.InExtent"),
                 QStringLiteral("TOC"),
                 QStringLiteral("SELECT datatype AS \"Type\", dataname AS \"Name\", dataversion AS \"Version\", "
                                "description AS \"Description\" FROM nb_toc WHERE extent && "
                                "ST_MakeEnvelope(:minx, :miny, :maxx, :maxy) AND ")
                     + NbVisibleToc + QStringLiteral(" ORDER BY datatype, dataname, dataversion") + NbCatalogueLimit,
                 {QStringLiteral("minx"), QStringLiteral("miny"), QStringLiteral("maxx"), QStringLiteral("maxy"),
                  QStringLiteral("nbuser"), QStringLiteral("nbportals")}});
    // An administrator reads all rows, any other user only those logged under their own name.
    // Descending id puts the latest entries first, so the limit drops the oldest.
    s.push_back({QStringLiteral("LOG.Recent"),
                 QStringLiteral("LOG"),
                 QStringLiteral("SELECT at AS \"DateTime\", clientid AS \"ClientID\", username AS \"UserName\", "
                                "text AS \"Text\" FROM nb_log WHERE CAST(:nbadmin AS boolean) OR username = :nbuser "
                                "ORDER BY id DESC LIMIT :limit"),
                 {QStringLiteral("limit"), QStringLiteral("nbuser"), QStringLiteral("nbadmin")}});

    // Boreholes in the national schema. The box is inclusive; a limit of
    // NULL gives every row.
    const QString band = QStringLiteral("B.XUTM >= :minx AND B.XUTM <= :maxx AND B.YUTM >= :miny AND B.YUTM <= :maxy");
    // The left join keeps a borehole without layers as one row with sample 1, top and bottom 0 and
    // symbol XXX. The limit counts joined rows, not boreholes: three boreholes of ten layers each
    // with a limit of 25 give only five layers of the last one. NULLS FIRST is spelled out because
    // PostgreSQL otherwise sorts nulls last.
    s.push_back({QStringLiteral("Jupiter.WellLayers"),
                 QStringLiteral("Jupiter"),
                 QStringLiteral("SELECT B.BOREHOLENO AS \"BOREHOLENO\", B.ELEVATION AS \"ELEVATION\", "
                                "B.XUTM AS \"XUTM\", B.YUTM AS \"YUTM\", B.PURPOSE AS \"PURPOSE\", "
                                "B.DRILENDATE AS \"DRILENDATE\", COALESCE(L.SAMPLENO, 1) AS \"SAMPLENO\", "
                                "COALESCE(L.TOP, 0) AS \"TOP\", COALESCE(L.BOTTOM, 0) AS \"BOTTOM\", "
                                "COALESCE(L.ROCKSYMBOL, 'XXX') AS \"ROCKSYMBOL\" FROM BOREHOLE B "
                                "LEFT JOIN LITHSAMP L ON B.BOREHOLENO = L.BOREHOLENO WHERE ")
                     + band
                     + QStringLiteral(" ORDER BY B.BOREHOLENO NULLS FIRST, L.SAMPLENO NULLS FIRST, L.TOP NULLS FIRST "
                                      "LIMIT :limit"),
                 {QStringLiteral("minx"), QStringLiteral("maxx"), QStringLiteral("miny"), QStringLiteral("maxy"),
                  QStringLiteral("limit")}});
    // Wells are picked by a subquery, so a screen comes out once and a borehole without screens
    // gives no row, unlike in Jupiter.WellLayers. The limit counts screens.
    s.push_back({QStringLiteral("Jupiter.WellFilters"),
                 QStringLiteral("Jupiter"),
                 QStringLiteral("SELECT S.BOREHOLENO AS \"BOREHOLENO\", S.SCREENNO AS \"SCREENNO\", "
                                "S.INTAKENO AS \"INTAKENO\", S.TOP AS \"TOP\", S.BOTTOM AS \"BOTTOM\" FROM SCREEN S "
                                "WHERE S.BOREHOLENO IN (SELECT B.BOREHOLENO FROM BOREHOLE B WHERE ")
                     + band
                     + QStringLiteral(") ORDER BY S.BOREHOLENO NULLS FIRST, S.SCREENNO NULLS FIRST LIMIT :limit"),
                 {QStringLiteral("minx"), QStringLiteral("maxx"), QStringLiteral("miny"), QStringLiteral("maxy"),
                  QStringLiteral("limit")}});
    // The measured water levels of the wells in the box, in well and time
    // order.
    s.push_back({QStringLiteral("Jupiter.WellWaterLevels"),
                 QStringLiteral("Jupiter"),
                 QStringLiteral("SELECT W.BOREHOLENO AS \"BOREHOLENO\", W.INTAKENO AS \"INTAKENO\", "
                                "W.TIMEOFMEAS AS \"TIMEOFMEAS\", W.WATLEVMSL AS \"WATLEVMSL\" FROM WATLEVEL W "
                                "WHERE W.BOREHOLENO IN (SELECT B.BOREHOLENO FROM BOREHOLE B WHERE ")
                     + band
                     + QStringLiteral(") AND W.WATLEVMSL IS NOT NULL ORDER BY W.BOREHOLENO NULLS FIRST, W.TIMEOFMEAS "
                                      "NULLS FIRST LIMIT :limit"),
                 {QStringLiteral("minx"), QStringLiteral("maxx"), QStringLiteral("miny"), QStringLiteral("maxy"),
                  QStringLiteral("limit")}});
    // Always one row; with no boreholes its four values are null. Null coordinates are ignored by
    // MIN and MAX.
    s.push_back({QStringLiteral("Jupiter.WellExtent"),
                 QStringLiteral("Jupiter"),
                 QStringLiteral("SELECT MIN(XUTM) AS \"MINX\", MAX(XUTM) AS \"MAXX\", MIN(YUTM) AS \"MINY\", "
                                "MAX(YUTM) AS \"MAXY\" FROM BOREHOLE"),
                 {}});
    // DISTINCT keeps null as a value, so layers without a symbol add one null row. The XXX of
    // Jupiter.WellLayers is made up in that query and does not come from here.
    s.push_back({QStringLiteral("Jupiter.RockSymbols"),
                 QStringLiteral("Jupiter"),
                 QStringLiteral("SELECT DISTINCT ROCKSYMBOL AS \"ROCKSYMBOL\" FROM LITHSAMP"),
                 {}});
    // Counts boreholes, not layers: three boreholes of ten layers each count as 3, where
    // Jupiter.WellLayers gives 30 rows. A borehole with a null coordinate fails the box test and
    // is not counted.
    s.push_back({QStringLiteral("Jupiter.WellCount"),
                 QStringLiteral("Jupiter"),
                 QStringLiteral("SELECT COUNT(*) AS \"N\" FROM BOREHOLE B WHERE ") + band,
                 {QStringLiteral("minx"), QStringLiteral("maxx"), QStringLiteral("miny"), QStringLiteral("maxy")}});

    // The catalogue of a portal: the model groups of its surveys, optionally
    // those whose box meets an extent (in the items' own or in the portal's
    // coordinates) and optionally only the published ones.
    auto portalBox = [](const QString &AAlias) {
        // Chooses the coordinate system per run, inside the SQL. For alias M, col("minx",
        // "minportalx") reads M.minportalx when portalcoords is true, else M.minx.
        auto col = [&AAlias](const char *AOwn, const char *APortal) {
            return QStringLiteral("(CASE WHEN CAST(:portalcoords AS boolean) THEN %1.%2 ELSE %1.%3 END)")
                .arg(AAlias, QString::fromLatin1(APortal), QString::fromLatin1(AOwn));
        };
        // Boxes meet when each starts no later than the other ends, on both axes; touching counts.
        // An item from 10 to 20 meets a box from 20 to 30, since 10 <= 30 and 20 >= 20. With
        // filter false the first test already holds, so the box values may be null. The arguments
        // fill %1 to %4 in the order minx, maxx, maxy, miny.
        return QStringLiteral("(NOT CAST(:filter AS boolean) OR (%1 <= CAST(:maxx AS double precision) AND "
                              "%2 >= CAST(:minx AS double precision) AND %3 >= CAST(:miny AS double precision) AND "
                              "%4 <= CAST(:maxy AS double precision)))")
            .arg(col("minx", "minportalx"), col("maxx", "maxportalx"), col("maxy", "maxportaly"),
                 col("miny", "minportaly"));
    };
    // With unpublished false, a null ispublished counts as not published, because the comparison
    // is then not true.
    auto published = [](const QString &AAlias) {
        return QStringLiteral("(CAST(:unpublished AS boolean) OR %1.ispublished = true)").arg(AAlias);
    };
    // Covers the placeholders of portalBox and published together. The box names belong in it even
    // for runs without a filter, since the SQL text still contains them.
    const QStringList listParams{QStringLiteral("filter"),     QStringLiteral("portalcoords"), QStringLiteral("minx"),
                                 QStringLiteral("maxx"),       QStringLiteral("miny"),         QStringLiteral("maxy"),
                                 QStringLiteral("unpublished")};
    s.push_back({QStringLiteral("Portal.Epsg"),
                 QStringLiteral("Portal"),
                 QStringLiteral("SELECT p.epsg AS epsg FROM meta.portalinfo p LIMIT 1"),
                 {}});
    // One row per model group, with its survey's columns repeated; a survey without groups does
    // not appear. The quotes keep the mixed case of sEPSG, which PostgreSQL would otherwise fold
    // to lower case.
    s.push_back({QStringLiteral("Portal.Surveys"), QStringLiteral("Portal"),
                 QStringLiteral("SELECT S.name AS sname, S.description AS sdesc, S.type AS stype, M.epsg AS \"sEPSG\", "
                                "M.id AS id, M.name AS name, M.description AS description, M.type AS type, "
                                "M.ispublished AS ispublished, M.version AS version, M.nummodels AS nummodels, "
                                "M.numlayers AS numlayers FROM surveys S, modelgroups M WHERE S.id = M.surveyid AND ")
                     + portalBox(QStringLiteral("M")) + QStringLiteral(" AND ") + published(QStringLiteral("M"))
                     + QStringLiteral(" ORDER BY M.name"),
                 listParams});
    NbAddGerdaStatements(s);
    NbAddPortalStatements(s);
    NbAddGenericStatements(s);
    return s;
}

} // namespace

// The list is made on the first call, which C++ guards against concurrent callers, and is constant
// afterwards. References and pointers into it therefore stay valid while the program runs.
const std::vector<TNbStatement> &NbStatements()
{
    static const std::vector<TNbStatement> s = NbMakeStatements();
    return s;
}

// Both parts must match exactly, including case, and the name carries its prefix: scope TOC with
// name TOC.Record is found, scope LOG with that name is not. The first match wins, so a later
// entry with the same scope and name would never be reached.
const TNbStatement *NbFindStatement(const QString &AScope, const QString &AName)
{
    for (const TNbStatement &s : NbStatements())
        if (s.Scope == AScope && s.Name == AName)
            return &s;
    // Null means the statement is unknown; callers must test for it before use.
    return nullptr;
}
