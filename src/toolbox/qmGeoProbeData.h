#pragma once
// Direct-push probe logs: ".inf" descriptions with their ".dat" and ".gas"
// data files, and ".nfo" descriptions with their ".mip" data file, read into
// typed columns with log times and end depth, and their CSV export lines.
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class TqmGPColumn
{
public:
    QString Header, LogType, LogName, LogUnit, LogDesc;
};

class TqmGPColumns
{
public:
    int Count() const { return int(FItems.size()); }
    TqmGPColumn *Items(int AIndex) const { return FItems.at(size_t(AIndex)).get(); }
    int Add(TqmGPColumn *AColumn);
    TqmGPColumn *AddNew(const QString &AHeader, const QString &ALogType, const QString &ALogName,
                        const QString &ALogUnit, const QString &ALogDesc);
    void Clear() { FItems.clear(); }

private:
    std::vector<std::unique_ptr<TqmGPColumn>> FItems;
};

using TqmGeoProbeValues = std::vector<std::vector<double>>;

class TqmGeoProbeDataFile
{
public:
    QString FileName;
    TqmGeoProbeValues Values;
    int Count = 0;
    TqmGPColumns Columns;
    QString HeaderString;

    void Open(const QString &AFileName, bool AFirstLineIsHeader);
    // Index of the first column with that header (any case); -1 when none.
    int GetColIndex(const QString &AHeader) const;
};

// Date and time of a "LOG START TIME:"/"LOG END TIME:" line; 0 when unreadable.
QDateTime GeoProbeTime(const QString &ALine);
// Column names from a header text split at ASeparator ("(" for ".dat", blank for ".gas", tab for ".mip").
void NameGeoProbeColumns(TqmGeoProbeDataFile &AFile, const QString &AHeader, QChar ASeparator, bool ARemoveDots,
                         bool ABlankRuns);

class TqmGeoProbeINF
{
public:
    TqmGeoProbeINF() = default;
    explicit TqmGeoProbeINF(const QString &AFileName) { Open(AFileName); }
    void Open(const QString &AFileName);
    void AddExportHeaderCSV(QStringList &AStringList) const;
    void AddExportLinesCSV(QStringList &AStringList, double AX, double AY, const QString &AWellID) const;

    QString FileName;
    TqmGeoProbeDataFile DataFileDAT;
    TqmGeoProbeDataFile DataFileGAS;
    QDateTime TimeStart, TimeEnd;
    double DepthMeters = 0;
};

class TqmGeoProbeNFO
{
public:
    TqmGeoProbeNFO() = default;
    explicit TqmGeoProbeNFO(const QString &AFileName) { Open(AFileName); }
    void Open(const QString &AFileName);
    void AddExportHeaderCSV(QStringList &AStringList) const;
    void AddExportLinesCSV(QStringList &AStringList, double AX, double AY, const QString &AWellID) const;

    QString FileName;
    TqmGeoProbeDataFile DataFileMIP;
    QDateTime TimeStart, TimeEnd;
    double DepthMeters = 0;
};
