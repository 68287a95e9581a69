#pragma once
// The dataset of a SEG-Y file: one seismic line read into a section (file
// header and traces), headers only or with every sample, and the trace
// positions as points.
#include "kvDataset.h"

#include "ekSeisSegyHeader.h"
#include "ekSeisSegyTrace.h"

#include <QString>

#include <memory>
#include <vector>

class TqmCoords;
class TekSeisSection;

// The traces of one SEG-Y line and the extent of their positions.
class TekSegySection
{
public:
    TSegyHeader Header;
    std::vector<TekSeisSegyTrace> Traces;
    double MinX = 0;
    double MaxX = 0;
    double MinY = 0;
    double MaxY = 0;

    int TraceCount() const { return int(Traces.size()); }
    void Clear();
    void UpdateExtent();
};

class TekKvDatasetSegy : public TekKvDataset
{
public:
    TekKvDatasetSegy();
    QString ClassName() const override { return QStringLiteral("TekKvDatasetSegy"); }

    int NTraces() const { return FNTraces; }

    bool GetConfigEditorEnabled() const override { return true; }
    QString GetInfoString() const override;
    TekKvMapDataType GetMapDataType() const override { return TekKvMapDataType::mdtPoints; }
    void SaveXML(QDomDocument &Doc, QDomElement &DatasetNode) override;
    void LoadXML(const QDomDocument &Doc, const QDomElement &DatasetNode, QChar DecimalSep) override;
    void UpdateMetaData() override;
    std::unique_ptr<TqmCoords> GetData_Points() override;
    // The "Segy Dataset" dialog; True on OK.
    bool ShowConfigEditor() override;

    // The reads take the byte order and the trace-position columns from the
    // SEG-Y source (its settings dialog edits them).
    //
    // Fills the section (headers only, or every trace with every sample). A
    // line with no trace position inside the dataset's extent gives an
    // empty section.
    void GetData(TekSegySection &ASection, bool AHeadersOnly);
    // The same into a seismic section: every trace header (AHeadersOnly), or
    // every ATraceStep-th trace with its samples. The source extent becomes
    // the section's; a line with no trace position inside the dataset's
    // extent gives an empty section. Read errors are reported to the user.
    void GetData(TekSeisSection &ASection, bool AHeadersOnly, int ATraceStep = 1);
    void UpdateMetaDataFromSection(const TekSegySection *ASection);

private:
    int FNTraces = 0;
};

// Registers the vector-theme and SEG-Y dataset classes.
void RegisterGeoDatasetClasses();
