#pragma once
// Data profiles: profiles whose nodes follow a list of data positions of a
// dataset (for example the 1D models measured along one survey line) instead
// of digitized nodes. The positions live in the object's cache; the nodes are
// derived from them, simplified on request, at every refresh.
#include "kvFenceProfile.h"

class TekKvFenceProfileData : public TekKvFenceProfile
{
public:
    explicit TekKvFenceProfileData(TComponent *AOwner = nullptr);
    ~TekKvFenceProfileData() override;
    QString ClassName() const override { return QStringLiteral("TekKvFenceProfileData"); }

    QString NodesDataSetName() const { return FNodesDataSetName; }
    void SetNodesDataSetName(const QString &Value) { FNodesDataSetName = Value; }
    // Tolerance of the node simplification; 0 or less keeps every position.
    double SimplifyPrecision() const { return FSimplifyPrecision; }
    void SetSimplifyPrecision(double Value) { FSimplifyPrecision = Value; }
    const TqmCoords *DataNodes() const { return &FDataNodes; }
    // The positions (easting, northing) the nodes follow.
    void SetDataNodes(const TqmCoords &ANodes);

    // The fence nodes from the data positions (simplified with a positive
    // precision, else a copy).
    void UpdateNodes();

    bool RefreshData() override;
    void SaveXML(QDomDocument &XMLDocument, QDomElement ObjectNode) override;
    void LoadXML(const QDomDocument &XMLDocument, const QDomElement &ObjectNode) override;
    void SaveCache() override;
    void LoadCache() override;

protected:
    // Fills the data positions from the dataset during a refresh.
    virtual void LoadDataNodes() = 0;
    void SaveCacheDataNodes();

    QString FNodesDataSetName;
    double FSimplifyPrecision = 10;
    TqmCoords FDataNodes;
};

// The profile of one line of 1D model positions. Its positions are given when
// it is made and then kept in the cache.
class TekKvFenceProfileDataODV : public TekKvFenceProfileData
{
public:
    explicit TekKvFenceProfileDataODV(TComponent *AOwner = nullptr);
    QString ClassName() const override { return QStringLiteral("TekKvFenceProfileDataODV"); }

    QString ODVGroupName() const { return FODVGroupName; }
    void SetODVGroupName(const QString &Value) { FODVGroupName = Value; }

    void SaveXML(QDomDocument &XMLDocument, QDomElement ObjectNode) override;
    void LoadXML(const QDomDocument &XMLDocument, const QDomElement &ObjectNode) override;

protected:
    void LoadDataNodes() override {}

private:
    QString FODVGroupName;
};

void RegisterFenceProfileDataKvObjectClasses();
