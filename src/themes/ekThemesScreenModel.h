#pragma once
// The screen theme: for every screen of a wells object (optionally inside a
// region) the share of its length in layers marked as aquifers and in layers
// marked as aquitards, the lithologies it crosses and the layers it touches;
// one row per screen in a result database, a point set coloured by the
// aquifer share and optionally a map layer of pie charts.
#include <QString>
#include <QStringList>

#include <functional>

class TqmColorScale;

struct TScreenParams
{
    QString AWellName;
    QString RegionName; // empty for none
    QStringList AAqiferList;
    QStringList ANonAqiferList;
    QString APointObjName; // not used: the result takes the saved file's name
    QString APointObjGroup;
    const TqmColorScale *APointColorScale = nullptr;
    QString ATextRemark;
    bool AAddtoMap = false;
    QString AMapName; // empty: no map layer
    bool AOffset = true;
    bool AOffsetEasting = false;
    double AOffsetValue = 25;
};

using TOnExecuteScreen = std::function<void(const TScreenParams &AParams)>;

// The percentage of a screen (elevations sT above sB) in a layer between AT
// and ABt: 0 for a screen of no length or when the layer misses it.
double ScreenLayerPercentage(double AScreenTop, double AScreenBottom, double AT, double ABt);

class TScreenModel
{
public:
    TScreenModel();

    const QString FDBName = QStringLiteral("TmpScreen");
    const QString FTableName = QStringLiteral("SCREEN");
    // The column names and their types, in table order.
    QStringList FFieldList;
    QStringList FTypeList;

    // Writes the semicolon-separated file of the screens; false when the
    // wells object is not found. ACut tells whether a text was cut to 255
    // characters.
    bool WriteScreenCSV(const QString &AFileName, const TScreenParams &AParams, bool &ACut) const;
    // The whole run: the file, the database the user keeps, the point set
    // and the map layer.
    void ExecuteScreenCalc(const TScreenParams &AParams);
};
