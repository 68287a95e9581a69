#pragma once
// The charts of one 1D model: the layer chart (the model's layers coloured
// and labelled by resistivity) and the data chart (the measured and forward
// responses behind the model, read from its dataset), with the data chart's
// display settings kept per user.
#include "kvCylinderStackChart.h"
#include "qmCustomChart.h"

#include <QString>

#include <memory>
#include <vector>

class TDataSet;
class TekKvODVModel;
class TqmRegistry;
class QCPAxis;

class TekKvODVLayerChart : public TekKvCylinderStackChart
{
public:
    explicit TekKvODVLayerChart(QWidget *AOwner = nullptr);
    ~TekKvODVLayerChart() override;

    TekKvODVModel *KvODVModel() const { return FKvODVModel; }
    // Stores the model (not owned), also as the chart's stack, and plots it.
    void SetKvODVModel(TekKvODVModel *AValue);
    void RefreshChart() override;
    // The layer's resistivity as a whole number.
    QString GetLayerLabel(int ALayerIndex) override;

private:
    TekKvODVModel *FKvODVModel = nullptr;
};

// What the data chart shows, kept under "\fKvODVDataChartSettings\".
class TekKvODVDataChartSettings
{
public:
    // The defaults and six axis settings, then what the user keeps.
    TekKvODVDataChartSettings();
    ~TekKvODVDataChartSettings();

    bool Proportional = true;
    bool ShowMeasured = true;
    bool ShowForward = false;
    bool ShowErrors = true;
    TqmAxisSettingsList *AxisSettingsList() const { return FAxisSettingsList.get(); }

    void SaveSettings();
    void LoadSettings();
    static const QString &RegistryKey();

private:
    std::unique_ptr<TqmAxisSettingsList> FAxisSettingsList;
};

class TekKvODVDataChart : public TqmCustomChart
{
public:
    explicit TekKvODVDataChart(QWidget *AOwner = nullptr);
    ~TekKvODVDataChart() override;

    TekKvODVDataChartSettings *Settings() const { return FSettings.get(); }
    TekKvODVModel *KvODVModel() const { return FKvODVModel; }
    // Stores the model (not owned) and plots its data.
    void SetKvODVModel(TekKvODVModel *AValue);
    TDataSet *DatasetData() const { return FDatasetData.get(); }
    TDataSet *DatasetUnits() const { return FDatasetUnits.get(); }
    QString XUnit() const { return FXUnit; }
    QString YUnit() const { return FYUnit; }
    bool UpdatingData() const { return FUpdatingData; }

    // Reads the model's data again and plots the responses the settings ask for.
    virtual void RefreshChart();
    // Called by the inspector after resizing; the axes stay as they are.
    void DoAfterResize() {}
    // The settings form, modal; the settings are kept afterwards.
    void ShowEditor();

    // Sets the axis from the axis settings of that quantity (letter case
    // ignored); an unknown name leaves the axis as it is.
    void ApplyAxisSettings(QCPAxis *AAxis, const QString &AName);
    void LoadData();
    // The colour of data segment n (1 to 8 fixed, others from the palette).
    static TColor SegmentColor(int n);
    // One curve per data segment (per merged model of a mean model).
    void AddDataSeries(const QString &AValueField, const QString &ATitle, bool AWithErrors, Qt::PenStyle APenStyle);

    // The curves drawn (line series) and their error bars, in drawing order.
    const std::vector<QCPGraph *> &DataSeries() const { return FSeries; }
    const std::vector<QCPErrorBars *> &ErrorSeries() const { return FErrors; }

private:
    std::unique_ptr<TekKvODVDataChartSettings> FSettings;
    TekKvODVModel *FKvODVModel = nullptr;
    std::unique_ptr<TDataSet> FDatasetData;
    std::unique_ptr<TDataSet> FDatasetUnits;
    QString FXUnit, FYUnit;
    bool FUpdatingData = false;
    std::vector<int> FSegmentColors;
    std::vector<QCPGraph *> FSeries;
    std::vector<QCPErrorBars *> FErrors;
};
