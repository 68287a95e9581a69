// The statements of a served GERDA database (the national geophysics schema
// in PostgreSQL): 1D models by edition or data type, their editions, types
// and supplementary layer parameters, 2D model cells, and borehole logs. The
// result columns carry the names the client's readers know from the local
// GERDA statements, so that the same code turns the rows into objects.
//
// Lists of numbers (editions, log datasets) arrive as JSON arrays; the
// service binds them as one array value ("{1,2}") that the statement casts.
// An empty text for a data type, subtype or log name means any.
#include "kvNbStatements.h"

namespace {

QStringList GerdaParams(std::initializer_list<const char *> ANames)
{
    QStringList l;
    for (const char *n : ANames)
        l << QString::fromLatin1(n);
    return l;
}

// The models of the chosen editions (an empty list: any) and data type and
// subtype, whose positions lie in the inclusive box, with more / fewer
// layers than a count when it is given (NULL: no bound).
QString GerdaModelSelection()
{
    return QStringLiteral(
        "(cardinality(CAST(:editions AS integer[])) = 0 OR M.EDITION = ANY(CAST(:editions AS integer[]))) "
        "AND (CAST(:datatype AS text) = '' OR UPPER(S.DATATYPE) LIKE UPPER(CAST(:datatype AS text))) "
        "AND (CAST(:datsubtype AS text) = '' OR UPPER(S.DATSUBTYPE) LIKE UPPER(CAST(:datsubtype AS text)))");
}

QString GerdaModelBand()
{
    return QStringLiteral("P.XUTM >= :minx AND P.XUTM <= :maxx AND P.YUTM >= :miny AND P.YUTM <= :maxy "
                          "AND (CAST(:morethan AS integer) IS NULL OR P.NUMLAYERS > CAST(:morethan AS integer)) "
                          "AND (CAST(:lessthan AS integer) IS NULL OR P.NUMLAYERS < CAST(:lessthan AS integer))");
}

const QString GerdaModelHead = QStringLiteral(
    "SELECT P.LINENO AS \"LINENO\", M.NAME AS \"NAME\", M.IDENT AS \"IDENT\", M.EDITION AS \"EDITION\", "
    "S.DATATYPE AS \"DATATYPE\", S.DATSUBTYPE AS \"DATSUBTYPE\", P.MODEL AS \"MODEL\", P.\"position\" AS "
    "\"POSITION\", P.XUTM AS \"XUTM\", P.YUTM AS \"YUTM\", P.ELEVATION AS \"ELEVATION\", ");

const QString GerdaModelJoin =
    QStringLiteral("FROM MODEL M JOIN ODVPOS P ON M.MODEL = P.MODEL JOIN ODVMODSE S ON S.MODEL = P.MODEL ");

// Log datasets: a list of numbers.
const QString GerdaLogDatasets = QStringLiteral("CAST(:datasets AS bigint[])");

} // namespace

void NbAddGerdaStatements(std::vector<TNbStatement> &s)
{
    const QStringList modelParams = GerdaParams(
        {"editions", "datatype", "datsubtype", "minx", "maxx", "miny", "maxy", "morethan", "lessthan", "limit"});
    // The layers of the models, one row a layer, in model, position and
    // layer order.
    s.push_back({QStringLiteral("Gerda.Models"), QStringLiteral("Gerda"),
                 GerdaModelHead
                     + QStringLiteral("L.LAYER AS \"LAYER\", L.THICKNESS AS \"THICKNESS\", L.DEPTOP AS \"DEPTOP\", "
                                      "L.DEPBOTTOM AS \"DEPBOTTOM\", L.RHO AS \"RHO\" ")
                     + GerdaModelJoin
                     + QStringLiteral("JOIN ODVLAYER L ON L.MODEL = P.MODEL AND L.\"position\" = P.\"position\" WHERE ")
                     + GerdaModelSelection() + QStringLiteral(" AND ") + GerdaModelBand()
                     + QStringLiteral(" ORDER BY P.MODEL, P.\"position\", L.LAYER, L.THICKNESS, L.DEPTOP, "
                                      "L.DEPBOTTOM LIMIT :limit"),
                 modelParams});
    // The same models with the values of one supplementary layer parameter.
    s.push_back({QStringLiteral("Gerda.SupModels"), QStringLiteral("Gerda"),
                 GerdaModelHead
                     + QStringLiteral("A.SUPPLLAYER AS \"SUPPLLAYER\", L.LAYER AS \"LAYER\", L.THICKNESS AS "
                                      "\"THICKNESS\", L.DEPTOP AS \"DEPTOP\", L.DEPBOTTOM AS \"DEPBOTTOM\", "
                                      "A.NUMVALUE AS \"NUMVALUE\" ")
                     + GerdaModelJoin
                     + QStringLiteral("JOIN ODVSUPPLLAYERPARAM A ON A.MODEL = P.MODEL AND A.\"position\" = "
                                      "P.\"position\" AND A.LAYERPARAM = CAST(:layerparam AS integer) "
                                      "JOIN ODVLAYER L ON L.MODEL = P.MODEL AND L.\"position\" = P.\"position\" "
                                      "AND L.LAYER = A.SUPPLLAYER WHERE ")
                     + GerdaModelSelection() + QStringLiteral(" AND ") + GerdaModelBand()
                     + QStringLiteral(" ORDER BY P.MODEL, P.\"position\", A.SUPPLLAYER, L.LAYER, L.THICKNESS, "
                                      "L.DEPTOP, L.DEPBOTTOM LIMIT :limit"),
                 modelParams + QStringList{QStringLiteral("layerparam")}});
    // The extent of the models of a selection.
    s.push_back({QStringLiteral("Gerda.ModelExtent"), QStringLiteral("Gerda"),
                 QStringLiteral("SELECT MIN(P.XUTM) AS \"MINX\", MAX(P.XUTM) AS \"MAXX\", MIN(P.YUTM) AS \"MINY\", "
                                "MAX(P.YUTM) AS \"MAXY\" ")
                     + GerdaModelJoin + QStringLiteral("WHERE ") + GerdaModelSelection(),
                 GerdaParams({"editions", "datatype", "datsubtype"})});
    // Every edition with its ident, data type and subtype and the extent of
    // its positions.
    s.push_back(
        {QStringLiteral("Gerda.EditionExtents"),
         QStringLiteral("Gerda"),
         QStringLiteral("SELECT e.EDITION AS \"EDITION\", MIN(e.IDENT) AS \"IDENT\", MIN(ds.DATATYPE) AS \"DATATYPE\", "
                        "MIN(ds.DATSUBTYPE) AS \"DATSUBTYPE\", MIN(p.XUTM) AS \"MinX\", MAX(p.XUTM) AS \"MaxX\", "
                        "MIN(p.YUTM) AS \"MinY\", MAX(p.YUTM) AS \"MaxY\" FROM MODEL m "
                        "JOIN MOEDITION e ON m.EDITION = e.EDITION JOIN ODVPOS p ON m.MODEL = p.MODEL "
                        "JOIN (SELECT m2.EDITION, MIN(s.DATATYPE) AS DATATYPE, MIN(s.DATSUBTYPE) AS DATSUBTYPE "
                        "FROM MODEL m2 JOIN ODVMODSE s ON s.MODEL = m2.MODEL GROUP BY m2.EDITION) ds "
                        "ON ds.EDITION = e.EDITION GROUP BY e.EDITION ORDER BY e.EDITION"),
         {}});
    // The editions of a data type and subtype with positions in the box.
    s.push_back({QStringLiteral("Gerda.Editions"), QStringLiteral("Gerda"),
                 QStringLiteral("SELECT DISTINCT E.EDITION AS \"EDITION\", E.MODSUBTYPE AS \"MODSUBTYPE\", "
                                "E.IDENT AS \"IDENT\" FROM MODEL M JOIN ODVPOS P ON M.MODEL = P.MODEL "
                                "JOIN ODVMODSE S ON S.MODEL = M.MODEL JOIN MOEDITION E ON M.EDITION = E.EDITION "
                                "WHERE (CAST(:datatype AS text) = '' OR UPPER(S.DATATYPE) LIKE "
                                "UPPER(CAST(:datatype AS text))) AND (CAST(:datsubtype AS text) = '' OR "
                                "UPPER(S.DATSUBTYPE) LIKE UPPER(CAST(:datsubtype AS text))) AND P.XUTM >= :minx "
                                "AND P.XUTM <= :maxx AND P.YUTM >= :miny AND P.YUTM <= :maxy ORDER BY 1"),
                 GerdaParams({"datatype", "datsubtype", "minx", "maxx", "miny", "maxy"})});
    s.push_back({QStringLiteral("Gerda.DataTypes"),
                 QStringLiteral("Gerda"),
                 QStringLiteral("SELECT DISTINCT DATATYPE AS \"DATATYPE\", DATSUBTYPE AS \"DATSUBTYPE\" FROM ODVMODSE "
                                "ORDER BY 1, 2"),
                 {}});
    s.push_back({QStringLiteral("Gerda.SubLayers"),
                 QStringLiteral("Gerda"),
                 QStringLiteral("SELECT DISTINCT a.LAYERPARAM AS \"LAYERPARAM\", b.LONGTEXT AS \"LONGTEXT\" FROM "
                                "ODVSUPPLLAYERPARAM a JOIN ODVSUPPLLAYERPARAMTYLST b ON a.LAYERPARAM = b.LAYERPARAM "
                                "ORDER BY 1"),
                 {}});

    // One model's layers, forward responses and their units, of one
    // position (0: every position), for the model inspector and its chart.
    const QString onePosition = QStringLiteral("(CAST(:position AS integer) <= 0 OR %1 = CAST(:position AS integer))");
    s.push_back({QStringLiteral("Gerda.ModelLayers"), QStringLiteral("Gerda"),
                 QStringLiteral("SELECT LAYER AS \"LAYER\", RHO AS \"RHO\", RHOSTDDEV AS \"RHOSTDDEV\", THICKNESS AS "
                                "\"THICKNESS\", THKSTDDEV AS \"THKSTDDEV\", DEPBOTTOM AS \"DEPBOTTOM\", DBOTSTDDEV AS "
                                "\"DBOTSTDDEV\" FROM ODVLAYER WHERE MODEL = CAST(:model AS integer) AND ")
                     + onePosition.arg(QStringLiteral("\"position\""))
                     + QStringLiteral(" ORDER BY MODEL, \"position\", LAYER"),
                 GerdaParams({"model", "position"})});
    s.push_back(
        {QStringLiteral("Gerda.ModelData"), QStringLiteral("Gerda"),
         QStringLiteral("SELECT MODEL AS \"MODEL\", DATASET AS \"DATASET\", MOPOSITION AS \"MOPOSITION\", "
                        "DAPOSITION AS \"DAPOSITION\", \"sequence\" AS \"SEQUENCE\", ABSCIVAL AS \"ABSCIVAL\", "
                        "\"segment\" AS \"SEGMENT\", ORDIRESVAL AS \"ORDIRESVAL\", ORDIMEAVAL AS \"ORDIMEAVAL\", "
                        "ORDISTDVAL AS \"ORDISTDVAL\", ORDIRESVAL2 AS \"ORDIRESVAL2\", ORDIMEAVAL2 AS "
                        "\"ORDIMEAVAL2\", ORDISTDVAL2 AS \"ORDISTDVAL2\" FROM ODVFWRES WHERE MODEL = "
                        "CAST(:model AS integer) AND ")
             + onePosition.arg(QStringLiteral("MOPOSITION"))
             + QStringLiteral(" ORDER BY MOPOSITION, \"sequence\", \"segment\""),
         GerdaParams({"model", "position"})});
    s.push_back({QStringLiteral("Gerda.ModelUnits"), QStringLiteral("Gerda"),
                 QStringLiteral("SELECT MODEL AS \"MODEL\", DATASET AS \"DATASET\", MOPOSITION AS \"MOPOSITION\", "
                                "DAPOSITION AS \"DAPOSITION\", ABSCIPARAM AS \"ABSCIPARAM\", ORDIPARAM AS "
                                "\"ORDIPARAM\", ORDIPARAM2 AS \"ORDIPARAM2\" FROM ODVPDSEP WHERE MODEL = "
                                "CAST(:model AS integer) AND ")
                     + onePosition.arg(QStringLiteral("MOPOSITION")) + QStringLiteral(" ORDER BY MOPOSITION"),
                 GerdaParams({"model", "position"})});

    // 2D models: every cell of the models with a cell in the inclusive box,
    // in model and distance order, and the extent of all cells.
    s.push_back(
        {QStringLiteral("Gerda.TDVCells"), QStringLiteral("Gerda"),
         QStringLiteral("SELECT MODEL AS \"MODEL\", CELL AS \"CELL\", DISTANCE AS \"DISTANCE\", DEPTH AS "
                        "\"DEPTH\", ELEVATION AS \"ELEVATION\", RHO AS \"RHO\", CELLWIDTH AS \"CELLWIDTH\", "
                        "CELLHEIGHT AS \"CELLHEIGHT\", XUTM AS \"XUTM\", YUTM AS \"YUTM\" FROM TDVCELL "
                        "WHERE MODEL IN (SELECT DISTINCT MODEL FROM TDVCELL WHERE XUTM >= :minx AND XUTM <= "
                        ":maxx AND YUTM >= :miny AND YUTM <= :maxy) ORDER BY MODEL, DISTANCE, CELL LIMIT :limit"),
         GerdaParams({"minx", "maxx", "miny", "maxy", "limit"})});
    s.push_back({QStringLiteral("Gerda.TDVExtent"),
                 QStringLiteral("Gerda"),
                 QStringLiteral("SELECT MIN(XUTM) AS \"MINX\", MAX(XUTM) AS \"MAXX\", MIN(YUTM) AS \"MINY\", "
                                "MAX(YUTM) AS \"MAXY\" FROM TDVCELL"),
                 {}});

    // The boreholes of a served Jupiter dataset in a box, for the positions
    // of the logs of a GERDA database.
    s.push_back({QStringLiteral("Jupiter.Boreholes"), QStringLiteral("Jupiter"),
                 QStringLiteral("SELECT BOREHOLENO AS \"BOREHOLENO\", ELEVATION AS \"ELEVATION\", XUTM AS \"XUTM\", "
                                "YUTM AS \"YUTM\" FROM BOREHOLE WHERE XUTM >= :minx AND XUTM <= :maxx AND YUTM >= "
                                ":miny AND YUTM <= :maxy ORDER BY 1"),
                 GerdaParams({"minx", "maxx", "miny", "maxy"})});

    // Borehole logs: the log heads (dataset and borehole), the log types
    // and names of some datasets, and their samples.
    s.push_back({QStringLiteral("Gerda.LogHeads"),
                 QStringLiteral("Gerda"),
                 QStringLiteral("SELECT DATASET AS \"DATASET\", BOREHOLENO AS \"BOREHOLENO\" FROM LOGHEA ORDER BY 1"),
                 {}});
    s.push_back({QStringLiteral("Gerda.LogTypes"), QStringLiteral("Gerda"),
                 QStringLiteral("SELECT DISTINCT LOGTYPE AS \"LOGTYPE\" FROM LOGCURVE WHERE DATASET = ANY(")
                     + GerdaLogDatasets + QStringLiteral(") ORDER BY 1"),
                 GerdaParams({"datasets"})});
    s.push_back({QStringLiteral("Gerda.LogNames"), QStringLiteral("Gerda"),
                 QStringLiteral("SELECT DISTINCT LOGNAME AS \"LOGNAME\" FROM LOGCURVE WHERE DATASET = ANY(")
                     + GerdaLogDatasets
                     + QStringLiteral(") AND UPPER(LOGTYPE) LIKE UPPER(CAST(:logtype AS text)) ORDER BY 1"),
                 GerdaParams({"datasets", "logtype"})});
    s.push_back({QStringLiteral("Gerda.LogBoreholes"), QStringLiteral("Gerda"),
                 QStringLiteral("SELECT DISTINCT H.BOREHOLENO AS \"BOREHOLENO\" FROM LOGHEA H JOIN LOGCURVE C ON "
                                "H.DATASET = C.DATASET WHERE UPPER(C.LOGTYPE) LIKE UPPER(CAST(:logtype AS text)) AND "
                                "UPPER(C.LOGNAME) LIKE UPPER(CAST(:logname AS text)) AND H.DATASET = ANY(")
                     + GerdaLogDatasets + QStringLiteral(") ORDER BY 1"),
                 GerdaParams({"datasets", "logtype", "logname"})});
    s.push_back({QStringLiteral("Gerda.LogValues"), QStringLiteral("Gerda"),
                 QStringLiteral("SELECT H.BOREHOLENO AS \"BOREHOLENO\", H.DATASET AS \"DATASET\", C.CURVENO AS "
                                "\"CURVENO\", C.LOGNAME AS \"LOGNAME\", D.DEPTH AS \"DEPTH\", D.\"value\" AS \"VALUE\" "
                                "FROM LOGHEA H JOIN LOGDATA D ON H.DATASET = D.DATASET JOIN LOGCURVE C ON "
                                "H.DATASET = C.DATASET AND D.CURVENO = C.CURVENO WHERE UPPER(C.LOGTYPE) LIKE "
                                "UPPER(CAST(:logtype AS text)) AND (CAST(:logname AS text) = '' OR UPPER(C.LOGNAME) "
                                "LIKE UPPER(CAST(:logname AS text))) AND H.DATASET = ANY(")
                     + GerdaLogDatasets
                     + QStringLiteral(") ORDER BY H.BOREHOLENO, H.DATASET, C.CURVENO, D.DEPTH LIMIT :limit"),
                 GerdaParams({"datasets", "logtype", "logname", "limit"})});
}
