#pragma once
// Texture images of surfaces. A texture is one square R x R image laid over
// the surface's virtual grid (north up). Pure black pixels are transparent on
// the terrain: every rule that hides an area writes pure black, and a black
// colour that must stay visible is written as RGB(1, 0, 0).
//
// Positions map to pixels as px(x) = Round((x - V.MinX) / V.Width x R) and
// py(y) = R - Round((y - V.MinY) / V.Height x R), halves to even, V the
// virtual extent.
#include "kvColor.h"
#include "qmTypes.h"

#include <QImage>

#include <cstdint>
#include <vector>

class TGrid;
class TqmGridColorFactory;

// Texture modes, in the order their ordinals are stored.
enum class TekKvSurfaceBitmapMode { sbmDataset, sbmColorScale, sbmColor, sbmMap, sbmAttribute, sbmSymbols };

// Colour of a Windows colour integer (red in the low byte), opaque.
QRgb SurfaceRgb(TColor AColor);

// Places a source image stretched into the pixels of the graphic extent AG
// (linear resampling), clipped to the grid's node extent, which is first
// filled with AColor. Unless transparency is applied with pure black as the
// transparent colour, black source pixels become RGB(1, 0, 0); with
// transparency applied, source pixels of the transparent colour become black.
void DrawSourceBitmap(QImage &ATarget, const QImage &ASource, const TqmExtent &AG, const TqmExtent &AV,
                      const TGrid &AGrid, TColor AColor, TColor ATransparentColor, bool AApplyTransparent);

// One pixel per node (sub-sampling 1), or (Round(NX x s) - 1) x (Round(NY x s)
// - 1) pixels over the node extent, coloured by the provider from the values
// of AValueGrid (the grid itself when null); blank nodes take the nearest
// value within 2 nodes along the axes, else AColor.
QImage CreateColorFactoryBitmap(const TGrid &AGrid, const TqmGridColorFactory &AProvider, int ASubSampling,
                                TColor AColor, const TGrid *AValueGrid);

// NX x NY pixels, all AColor.
QImage CreateColorBitmap(const TGrid &AGrid, TColor AColor);

// The nodes hidden by the blank mask: blank nodes and, with a margin, the
// nodes within that many rings (two at most) of a blank node. Row by row.
std::vector<std::uint8_t> BlankMaskNodes(const TGrid &AGrid, int AMargin);
// Makes every pixel whose containing node is hidden pure black. Nothing
// happens when the grid has no blank nodes.
void DrawBlankMask(const TGrid &AGrid, QImage &ATarget, const TqmExtent &AV, int AMargin);

// One texture: a new R x R image, opaque black, with the picture of the mode
// and the blank mask. An unknown mode gives a null image.
QImage GetSurfaceBitmap(const TGrid &AGrid, const QImage *ASource, int AR, int AMode, const TqmExtent &AGraphicExtent,
                        const TqmExtent &AVirtualExtent, const TqmGridColorFactory *AProvider, TColor AColor,
                        TColor ATransparentColor, bool AApplyTransparent, int ABlankAreaMargin, int ASubSampling,
                        const TGrid *AValueGrid);
