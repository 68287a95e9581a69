/*
 * Draws 2D sections in the profile chart as one polygon series per model, with a rectangle for
 * each visible cell that can be placed on the profile, and leads a polygon under the mouse back to
 * its cell. UpdateSeries rebuilds everything and adds a rectangle and its cell index together, so
 * polygon number and position in CellIndexes must stay in step. The mouse methods look cells up
 * through that array. A click keeps model, cell and index for ShowInfo, and the next rebuild drops
 * them.
 */
#include "kvProfileSeriesSections.h"

#include "kvFormatSettings.h"
#include "kvFence.h"
#include "kvFenceProfile.h"
#include "kvLog.h"
#include "kvProfileChartCore.h"
#include "kvTDVModels.h"

#include <cmath>

// ---- the series of one section ----------------------------------------------------

void TekChartSeriesTDV::SaveCellIndex(int AIndex)
{
    // AddedCount is the number of entries in use and CurrentLength the number allocated: the entry
    // after the first 100 raises the length to 200. Spare entries are 0, which can be a real cell
    // index, so lookups by polygon are only right after TrimCellIndexes.
    if (AddedCount >= CurrentLength) {
        CurrentLength += 100;
        CellIndexes.resize(std::size_t(CurrentLength));
    }
    CellIndexes[std::size_t(AddedCount++)] = AIndex;
}

void TekChartSeriesTDV::TrimCellIndexes()
{
    CellIndexes.resize(std::size_t(AddedCount));
    CellIndexes.shrink_to_fit();
    CurrentLength = AddedCount;
}

void TekChartSeriesTDV::ClearCellIndexes()
{
    CellIndexes.clear();
    AddedCount = 0;
    CurrentLength = 0;
}

// Two checks: the polygon must have an entry, and the stored index must still lie within the
// model's present cell count, so a model that has lost cells gives -1 instead of a read past its
// end.
int TekChartSeriesTDV::GetTDVCellIndex(int AValueIndex) const
{
    if (!TDVModel || AValueIndex < 0 || AValueIndex >= int(CellIndexes.size()))
        return -1;
    const int cell = CellIndexes[std::size_t(AValueIndex)];
    return cell >= 0 && cell < TDVModel->CellCount() ? cell : -1;
}

TekKvTDVCell *TekChartSeriesTDV::GetTDVCell(int AValueIndex) const
{
    const int cell = GetTDVCellIndex(AValueIndex);
    // Points at the model's own cell, not at a copy, so it holds only as long as that cell stays
    // in place.
    return cell < 0 ? nullptr : &TDVModel->Cell(cell);
}

// ---- the builder ------------------------------------------------------------------

void TekKvProfileSeriesTDV::SetKvObject(TekKvObject *AObject)
{
    TekKvProfileSeries::SetKvObject(AObject);
    FKvTDVModels = dynamic_cast<TekKvTDVModels *>(AObject);
}

int TekKvProfileSeriesTDV::GetTransparency()
{
    // Opacity is a fraction and transparency a percentage: an opacity of 0.7 gives 30.
    return FKvTDVModels ? int(std::lround(100 - FKvTDVModels->ProOpacity * 100)) : 0;
}

void TekKvProfileSeriesTDV::UpdateSeries()
{
    ClickedTDVModel = nullptr;
    ClickedTDVCell = nullptr;
    ClickedTDVCellIndex = -1;
    if (!FKvTDVModels)
        return;
    FKvTDVModels->UpdateFit();
    // Cleared before the profile is tested, so that no old polygons remain when there is none.
    ChartSeriesList().Clear();
    if (!Profile)
        return;
    if (FKvTDVModels->Geometry == TekKvTDVGeometry::tgmMeshTriangles && !Orthogonal()) {
        // Smooth sections show in the main chart through the 3D backdrop.
        try {
            Profile->UpdateBitmapWinCamera();
        } catch (const std::exception &) {
            LogCaught(QStringLiteral("TekKvProfileSeriesTDV"), QStringLiteral("UpdateBitmapWinCamera"));
        }
        return;
    }
    const double buffer = GetBuffer();
    const std::vector<const TekKvFenceSegment *> segments = Segments();
    const double shift = XShift();
    const double fill = FKvTDVModels->ProPercentFill / 100;
    const int transparency = GetTransparency();
    constexpr double Pi = 3.14159265358979323846;
    for (int m = 0; m < FKvTDVModels->ModelCount(); ++m) {
        TekKvTDVModel *model = FKvTDVModels->Models(m);
        auto made = std::make_unique<TekChartSeriesTDV>(this);
        made->TDVModel = model;
        made->Title = FKvTDVModels->DisplayName();
        made->Transparency = transparency;
        TekChartSeriesTDV *s = ChartSeriesList().Add(std::move(made));
        for (int i = 0; i < model->CellCount(); ++i) {
            const TekKvTDVCell &c = model->Cell(i);
            if (!c.Visible)
                continue;
            const TekProfilePlacement p = PlaceOnProfile(segments, c.Easting, c.Northing, buffer, shift);
            if (!p.Placed || p.SegmentIndex < 0)
                continue;
            // Segment and cell turn angles in one convention (180 degrees
            // plus the direction counter-clockwise from east).
            const double segmentTurn = 180 + segments[std::size_t(p.SegmentIndex)]->CompasAngleRad() * 180 / Pi;
            // Full width where the cell runs along the segment, none where it stands at right
            // angles; fabs makes opposite directions count alike. At 60 degrees apart, a cell 10
            // wide with a fill of 0.8 gets a half width of 10 / 2 * 0.5 * 0.8 = 2.
            const double across = std::fabs(std::cos((segmentTurn - double(c.CellAngle)) * Pi / 180));
            const double halfWidth = double(c.CellWidth) / 2 * across * fill;
            const double halfHeight = fill * double(c.CellHeight) / 2;
            s->AddRect(p.X - halfWidth, c.Elevation - halfHeight, p.X + halfWidth, c.Elevation + halfHeight, c.Color);
            // Called once per rectangle and not for skipped cells: with cell 0 hidden and cell 1
            // placed, polygon 0 belongs to cell 1 and entry 0 holds 1.
            s->SaveCellIndex(i);
        }
        s->TrimCellIndexes();
    }
}

TekKvTDVCell *TekKvProfileSeriesTDV::GetTDVCell(int AValueIndex, TekChartSeries *AChartSeries) const
{
    if (ChartSeriesList().Count() == 0 || !AChartSeries)
        return nullptr;
    auto *s = dynamic_cast<TekChartSeriesTDV *>(AChartSeries);
    return s ? s->GetTDVCell(AValueIndex) : nullptr;
}

void TekKvProfileSeriesTDV::SeriesMouseDown(TekChartSeries *ASeries, int AValueIndex, Qt::MouseButton,
                                            Qt::KeyboardModifiers, int, int)
{
    ClickedTDVModel = nullptr;
    ClickedTDVCell = nullptr;
    ClickedTDVCellIndex = -1;
    try {
        auto *s = dynamic_cast<TekChartSeriesTDV *>(ASeries);
        if (!s)
            return;
        ClickedTDVModel = s->TDVModel;
        if (ClickedTDVModel) {
            ClickedTDVCell = GetTDVCell(AValueIndex, s);
            // The model stays set when no cell is found, which is why ShowInfo tests the index as
            // well.
            ClickedTDVCellIndex = ClickedTDVCell ? s->GetTDVCellIndex(AValueIndex) : -1;
        }
    } catch (const std::exception &) {
        LogCaught(QStringLiteral("TekKvProfileSeriesTDV"), QStringLiteral("SeriesMouseDown"));
        ClickedTDVModel = nullptr;
        ClickedTDVCell = nullptr;
        ClickedTDVCellIndex = -1;
    }
}

void TekKvProfileSeriesTDV::ShowMouseStatus()
{
    if (!IsBelowMouse || !ProfileChart || !FKvTDVModels)
        return;
    ProfileChart->MouseObject = nullptr;
    auto *s = dynamic_cast<TekChartSeriesTDV *>(ProfileChart->MouseChartSeries());
    if (!s || ProfileChart->MouseValueIndex() == -1)
        return;
    const TekKvTDVCell *cell = s->GetTDVCell(ProfileChart->MouseValueIndex());
    ProfileChart->MouseObject = cell;
    if (!cell)
        return;
    ShowStatusText(ProfileChart->GetMouseCoordString() + QStringLiteral("  ") + FKvTDVModels->DisplayName()
                   + QStringLiteral(": ") + FloatToStrFixed(double(cell->Rho), 1));
}

void TekKvProfileSeriesTDV::ShowInfo()
{
    if (ClickedTDVModel && ClickedTDVCellIndex >= 0)
        ClickedTDVModel->ShowCellInfo(ClickedTDVCellIndex);
}
