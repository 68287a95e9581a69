#pragma once
// 2D resistivity sections in the profile charts: each cell near the profile is
// a rectangle at its distance along the profile and its elevation, narrowed
// by its angle to the segment it lies on. One polygon series per section;
// each polygon knows its cell.
#include "kvProfileSeries.h"

#include <vector>

class TekKvTDVModels;
class TekKvTDVModel;
struct TekKvTDVCell;

class TekChartSeriesTDV : public TekChartSeriesPolygons
{
public:
    using TekChartSeriesPolygons::TekChartSeriesPolygons;

    TekKvTDVModel *TDVModel = nullptr;
    // For polygon i the index of its cell among the model's cells.
    std::vector<int> CellIndexes;
    int AddedCount = 0;
    int CurrentLength = 0;

    // Appends a cell index (the array grows by 100 entries when full).
    void SaveCellIndex(int AIndex);
    // Cuts the array to the entries used.
    void TrimCellIndexes();
    void ClearCellIndexes();
    // The cell of polygon AValueIndex; nil beyond the polygons.
    TekKvTDVCell *GetTDVCell(int AValueIndex) const;
    // Its index among the model's cells; -1 beyond the polygons.
    int GetTDVCellIndex(int AValueIndex) const;
};

class TekKvProfileSeriesTDV : public TekKvProfileSeries
{
public:
    TekKvTDVModels *KvTDVModels() const { return FKvTDVModels; }
    TekKvTDVModel *ClickedTDVModel = nullptr;
    TekKvTDVCell *ClickedTDVCell = nullptr;
    int ClickedTDVCellIndex = -1;

    void SetKvObject(TekKvObject *AObject) override;
    void SeriesMouseDown(TekChartSeries *ASeries, int AValueIndex, Qt::MouseButton AButton,
                         Qt::KeyboardModifiers AShift, int X, int Y) override;
    void ShowMouseStatus() override;
    int GetTransparency() override;
    void UpdateSeries() override;
    void ShowInfo() override;
    // Drawn with the 1D models, behind the wells in use.
    int SeriesOrderGroup(const TekChartSeries *, const TekKvObject *) const override { return 6; }
    // The cell of a polygon of one of this builder's series; nil without
    // series or for another kind of series.
    TekKvTDVCell *GetTDVCell(int AValueIndex, TekChartSeries *AChartSeries) const;

private:
    TekKvTDVModels *FKvTDVModels = nullptr;
};
