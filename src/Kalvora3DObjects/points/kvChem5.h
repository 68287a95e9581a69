#pragma once
// Water chemistry points: a point set whose points are the analyses of one
// chemical parameter, read from a water-chemistry dataset. A point sits in the
// middle of the well screen the sample was taken from; its size and colour
// come from numeric columns of the analysis rows. Everything the point set
// draws applies; the set is never edited interactively and draws no lines.
//
// The chemistry fields of the points are kept in an array beside the set's
// point array (same index), and stored behind each point's cache record.
#include "kvXYZPoints.h"

#include <QDateTime>

#include <vector>

class TDataSet;

// Which samples of one well and screen become points (ordinals are stored).
enum class TekMultiSamplesMode { msmAll, msmNewest, msmOldest };

// What a water-chemistry point adds to a plain point.
struct TekChem5Point
{
    float WellElevation = 0; // column Z of the analysis row
    float ScreenTop = 0;     // depth below the well top
    float ScreenBottom = 0;  // depth below the well top
    QString ScreenID;
    QString SampleID;
    std::int32_t AnalysesID = 0;
    double DateTime = 0; // days since 1899-12-30
};

class TekKvChem5 : public TekKvXYZPoints
{
public:
    explicit TekKvChem5(TComponent *AOwner = nullptr);
    ~TekKvChem5() override;
    QString ClassName() const override { return QStringLiteral("TekKvChem5"); }

    // Copied from the dataset by each refresh.
    const QString &Parameter() const { return FParameter; }
    const QString &Description() const { return FDescription; }
    TekMultiSamplesMode MultiSamplesMode = TekMultiSamplesMode::msmNewest;

    // The chemistry fields of point AIndex (start values past the end).
    TekChem5Point Chem5Point(int AIndex) const;
    const std::vector<TekChem5Point> &Chem5Points() const { return FChem5; }

    void SaveXML(QDomDocument &XMLDocument, QDomElement ObjectNode) override;
    using TekKvXYZPoints::LoadXML;
    void LoadXML(const QDomDocument &XMLDocument, const QDomElement &ObjectNode) override;
    bool GetEditable() override { return false; }
    void SetEnabled(bool Value) override;
    QObject *CreateEditor() override;
    // True only when the chemistry query was opened and read to its end or to a Stop.
    bool RefreshData() override;
    void UpdateOnline() override;
    QString PointInfoText(int AIndex) override;

    // Reads the points of an open chemistry query (one row per analysis,
    // ordered by well, screen and sample date): rows that cannot be read are
    // skipped; in the newest and oldest modes only the first readable row of
    // each well and screen. False when stopped (the points so far are kept).
    bool ReadChem5Rows(TDataSet &ARows, std::vector<TekXYZPoint> &APoints, std::vector<TekChem5Point> &AChem5);

protected:
    void SaveCacheRecordTail(TekKvCacheFile *ACacheFile, int AIndex) const override;
    void LoadCacheRecordsBegin(int ACount) override;
    void LoadCacheRecordTail(TekKvCacheFile *ACacheFile, int AIndex) override;
    void LoadXMLPointsBegin(int ACount) override;
    void LoadXMLPointTail(const QDomElement &APointNode, int AIndex, QChar ADecimalSep) override;

private:
    void AfterChem5Refresh();
    QString FParameter, FDescription;
    std::vector<TekChem5Point> FChem5;
};

// Registers the water-chemistry point class.
void RegisterChem5KvObjectClass();
