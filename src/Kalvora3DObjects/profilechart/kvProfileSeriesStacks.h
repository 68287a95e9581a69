#pragma once
// Cylinder stacks (wells) in the profile: every stack within the buffer of
// the profile becomes a column of bars at its distance along the profile,
// one bar per layer from the stack top down to the layer's bottom, with its
// labels, outline and, for wells, screens, water levels and the open-end mark.
#include "kvProfileSeries.h"

class TekKvCylinderLayerInfo;
class TekKvCylinderStack;
class TekKvCylinderStacks;
class TekKvODVModel;
class TekKvODVModels;
class TekKvWell;
class TekKvWells;

class TekChartSeriesCylinderStack : public TekChartSeriesBars
{
public:
    using TekChartSeriesBars::TekChartSeriesBars;
    TekKvCylinderStack *CylinderStack = nullptr;
    double FencePos = 0;
    double ProjDist = 0;
    virtual QString GetTopLabelText() const;
    virtual QString GetLayerLabelText(int ALayerIndex) const;
    void AfterDrawValues(QPainter &APainter, const IekChartAxisMap &AMap) const override;
};

class TekChartSeriesWell : public TekChartSeriesCylinderStack
{
public:
    using TekChartSeriesCylinderStack::TekChartSeriesCylinderStack;
    TekKvWell *KvWell = nullptr;
    QString GetLayerLabelText(int ALayerIndex) const override;
    void AfterDrawValues(QPainter &APainter, const IekChartAxisMap &AMap) const override;
};

// A 1D model's column: its name on top, each layer's resistivity beside it.
class TekChartSeriesODV : public TekChartSeriesCylinderStack
{
public:
    using TekChartSeriesCylinderStack::TekChartSeriesCylinderStack;
    TekKvODVModel *KvODVModel = nullptr;
    QString GetTopLabelText() const override;
    QString GetLayerLabelText(int ALayerIndex) const override;
};

class TekKvProfileSeriesCylinderStacks : public TekKvProfileSeries
{
public:
    TekKvCylinderStacks *KvCylinderStacks() const { return FKvCylinderStacks; }
    TekKvCylinderStack *ClickedCylinderStack = nullptr;
    int ClickedLayerIndex = -1;
    TekKvCylinderLayerInfo *ClickedLayerInfo = nullptr;

    void SetKvObject(TekKvObject *AObject) override;
    void UpdateSeries() override;
    void SeriesMouseDown(TekChartSeries *ASeries, int AValueIndex, Qt::MouseButton AButton,
                         Qt::KeyboardModifiers AShift, int X, int Y) override;
    void ShowMouseStatus() override;
    void BeforePrint() override;
    void AfterPrint() override;
    void Clear() override;
    int SeriesOrderGroup(const TekChartSeries *ASeries, const TekKvObject *AEdited) const override;
    // The series of a stack.
    virtual std::unique_ptr<TekChartSeriesCylinderStack> CreateStackSeries(TekKvCylinderStack *AStack);
    virtual void AddStackSeries(TekKvCylinderStack *AStack, double AX, double ADistance);

private:
    TekKvCylinderStacks *FKvCylinderStacks = nullptr;
};

class TekKvProfileSeriesWells : public TekKvProfileSeriesCylinderStacks
{
public:
    TekKvWells *KvWells() const { return FKvWells; }
    TekKvWell *ClickedWell = nullptr;
    void SetKvObject(TekKvObject *AObject) override;
    void SeriesMouseDown(TekChartSeries *ASeries, int AValueIndex, Qt::MouseButton AButton,
                         Qt::KeyboardModifiers AShift, int X, int Y) override;
    void ShowMouseStatus() override;
    void ShowInfo() override;
    std::unique_ptr<TekChartSeriesCylinderStack> CreateStackSeries(TekKvCylinderStack *AStack) override;
    void JupiterGEUS_HTML();
    void JupiterGEUS_PDF();

private:
    TekKvWells *FKvWells = nullptr;
};

// 1D models: a clicked model can be inspected and shows its information.
class TekKvProfileSeriesODV : public TekKvProfileSeriesCylinderStacks
{
public:
    TekKvODVModels *KvODVModels() const { return FKvODVModels; }
    TekKvODVModel *ClickedODVModel = nullptr;
    void SetKvObject(TekKvObject *AObject) override;
    void SeriesMouseDown(TekChartSeries *ASeries, int AValueIndex, Qt::MouseButton AButton,
                         Qt::KeyboardModifiers AShift, int X, int Y) override;
    void ShowMouseStatus() override;
    void ShowInfo() override;
    // Drawn with the sections, between the excluded wells and the others.
    int SeriesOrderGroup(const TekChartSeries *, const TekKvObject *) const override { return 6; }
    std::unique_ptr<TekChartSeriesCylinderStack> CreateStackSeries(TekKvCylinderStack *AStack) override;
    // Whether the clicked model has an inspector; False without a clicked model.
    bool InspectEnabled() const;
    void ShowInspector();

private:
    TekKvODVModels *FKvODVModels = nullptr;
};
