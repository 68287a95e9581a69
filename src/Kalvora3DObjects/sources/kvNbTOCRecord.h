#pragma once
// One row of the cloud data service's table of contents (TOC) on the client
// side, the query kinds a caller declares, and the grid-info string of grid
// entries with the shrinking of a requested extent to the node limit.
#include <QDateTime>
#include <QString>

#include <initializer_list>
#include <memory>

class TDataSet;
class TqmExtent;

enum class TekNbQueryType { qtHardCoded, qtUserWhere, qtUserUnlimited, qtEditPermission };

// Set of query kinds (bit per ordinal).
class TekNbQueryTypes
{
public:
    TekNbQueryTypes() = default;
    TekNbQueryTypes(std::initializer_list<TekNbQueryType> AKinds)
    {
        for (TekNbQueryType k : AKinds)
            insert(k);
    }
    bool contains(TekNbQueryType k) const { return (FBits >> int(k)) & 1U; }
    void insert(TekNbQueryType k) { FBits |= 1U << int(k); }
    void clear() { FBits = 0; }
    bool operator==(const TekNbQueryTypes &) const = default;

private:
    unsigned FBits = 0;
};

class TekNbTOCRecord
{
public:
    TekNbTOCRecord() { Reset(); }
    void Reset();
    // Copies every field; nullptr changes nothing.
    void Assign(const TekNbTOCRecord *ASource);

    QString GuidID;
    int ID = 0;
    QString DataType;
    QString DataName;
    int DataVersion = 0;
    QString Description;
    QDateTime DateTime;
    QString SrcDriverName;
    QString SrcHostName;
    QString SrcDirectory;
    QString SrcDatabase;
    QString SrcSchema;
    int SrcPort = 0;
    QString SrcDecimalSep;
    QString SrcUserName;
    QString SrcPassword;
    int EPSG = 0;
    double MinX = 0, MaxX = 0, MinY = 0, MaxY = 0, MinZ = 0, MaxZ = 0;
    int MaxLimit = 0;
    TekNbQueryTypes QueryTypes;
    QString Info;
    double SpaceX = 0, SpaceY = 0, SpaceZ = 0;
    int OwnerSession = -1;
    QString DataDirectory;
    int PortalID = 0;
};

// A record from the current row of a TOC answer; nullptr for nullptr. A
// required column that is missing raises the data set's field-not-found error.
std::unique_ptr<TekNbTOCRecord> TOCRecordFromDataset(TDataSet *ADataset);
void ReadTOCSpacings(TDataSet *ADataset, TekNbTOCRecord &ARecord);

// The query kinds of a "QueryTypes" text ("0;3"); an empty text gives the
// default three kinds.
TekNbQueryTypes QueryTypesFromText(const QString &AText);

class TekNbGridInfo
{
public:
    // Reads "NodesX=201;NodesY=151;SpaceX=25;..." (keys with their case);
    // never raises: the first value that does not read ends the reading.
    void ReadInfo(const QString &AInfoString);

    QString InfoString;
    int NodesX = 0, NodesY = 0, NodesZ = 0;
    double SpaceX = 0, SpaceY = 0, SpaceZ = 0, MinVal = 0, MaxVal = 0;
    double Width() const { return (NodesX - 1) * SpaceX; }
    double Height() const { return (NodesY - 1) * SpaceY; }
    double Depth() const { return (NodesZ - 1) * SpaceZ; }
};

// Shrinks the extent step by step from all sides until the grid nodes in it
// are within the node limit; AReduced tells whether it had to (and then the
// user is told once). An extent without area, a limit of 0 or a grid without
// spacings leave the extent unchanged.
void FitExtentToGridNodeLimit(TqmExtent &AExtent, int ANodeLimit, const QString &AInfoString, bool A3D, bool &AReduced);
