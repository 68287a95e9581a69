#pragma once
// The SQL texts of the portal's catalogue (a PostgreSQL database the cloud
// data service queries for the client): the lists of surveys with their model
// groups, grids, log files, point files and borehole files, the portal's EPSG
// code, the distinct log names of a log file, and the extent of one item.
// Class functions without state. Only extent bounds (whole numbers), grid
// types and quoted identifiers are placed in the texts; table aliases and
// column names come from the program.
#include <QString>

class TqmExtent;

class TKalvoraNbUtils
{
public:
    // The overlap condition of an item's box with the extent rounded outward.
    static QString ExtentSQL(const QString &ATable, const QString &AFieldMinX, const QString &AFieldMaxX,
                             const QString &AFieldMinY, const QString &AFieldMaxY, const TqmExtent &AExtent);
    // The list builders filter by AExtent only when AExentfilter is set and an
    // extent is given; without ACanAccessUnpublished only published items.
    static QString SurveyDatasetSQL(bool AExentfilter, const TqmExtent *AExtent, const QString &AFieldMinX,
                                    const QString &AFieldMaxX, const QString &AFieldMinY, const QString &AFieldMaxY,
                                    bool ACanAccessUnpublished);
    // AGridType 1 lists 2D grids, 2 3D grids, 0 or less every type.
    static QString GridDatasetSQL(bool AExentfilter, const TqmExtent *AExtent, const QString &AFieldMinX,
                                  const QString &AFieldMaxX, const QString &AFieldMinY, const QString &AFieldMaxY,
                                  int AGridType, bool ACanAccessUnpublished);
    static QString LogsDatasetSQL(bool AExentfilter, const TqmExtent *AExtent, const QString &AFieldMinX,
                                  const QString &AFieldMaxX, const QString &AFieldMinY, const QString &AFieldMaxY,
                                  bool ACanAccessUnpublished);
    static QString PointDatasetSQL(bool AExentfilter, const TqmExtent *AExtent, const QString &AFieldMinX,
                                   const QString &AFieldMaxX, const QString &AFieldMinY, const QString &AFieldMaxY,
                                   bool ACanAccessUnpublished);
    static QString WellDatasetSQL(bool AExentfilter, const TqmExtent *AExtent, const QString &AFieldMinX,
                                  const QString &AFieldMaxX, const QString &AFieldMinY, const QString &AFieldMaxY,
                                  bool AHasStratigraphy, bool ACanAccessUnpublished);
    static QString LogNamesSQL(const QString &AGuid);
    static QString PortalEpsgSQL();
    // The extent of one item of ATable (MINX, MAXX, MINY, MAXY).
    static QString SourceExtentSQL(const QString &AGuid, const QString &ATable, const QString &AFieldMinX,
                                   const QString &AFieldMaxX, const QString &AFieldMinY, const QString &AFieldMaxY);
    // Logs in to a portal through its web API (with the retry dialog and the
    // messages of the client); True when the user may read data. The role
    // identifier goes to AUserRoleGuid. Both logins are part of the portal
    // library (kv_portal), which holds that client.
    static bool PortalLoginAPI(const QString &APortalName, int APortalID, const QString &AUserName,
                               const QString &APassword, QString &AUserRoleGuid);
    // As PortalLoginAPI without the role; APort and AHostName are not used.
    static bool PortalLogin(const QString &APortalName, int APortalID, const QString &AUserName,
                            const QString &APassword, int APort, const QString &AHostName);
    // A text as an SQL string literal (single quotes doubled).
    static QString Quoted(const QString &AText);
};
