// The grid tools' work on GDAL (raster reprojection and contour lines) lives
// in a library of its own, libkv_toolbox_gdal.so beside libkv_toolbox_tools.so,
// which links GDAL: the tool engines load it on the first call of one of
// these tools (ekToolboxGdalCalls.cpp), so that GDAL and its more than a
// hundred libraries are not loaded with the toolbox. Its functions are those
// of ekToolboxGridEngines.h by the same names, in namespace toolboxgdal, and
// reach the engines through the table kvToolboxGdalCalls returns.
#pragma once

#include "ekToolboxGridEngines.h"

#include <QString>
#include <QStringList>

class TGrid;
class TfProgress;

namespace toolboxgdal {

QString ContourOutputDriver(const QString &AOutput);
bool ToolboxContourFile(const QString &AGridFile, const QString &AOutput, const TekContourSettings &ASettings,
                        TfProgress *AProgress);
QString ToolboxEpsgName(int AEpsg);
TekRasterFileInfo ToolboxRasterFileInfo(const QString &AFileName);
QStringList ToolboxRasterInfoLines(const QString &AFileName, const TekRasterFileInfo &AInfo);
bool ToolboxRasterToGrid(const QString &AFileName, double ANodeSpacing, int AOutputEpsg, TGrid &AGrid, QString &AError,
                         TToolboxGridRowSink *ARows);

} // namespace toolboxgdal

// The functions of the library, in the order above.
struct TekToolboxGdalCalls
{
    QString (*ContourOutputDriver)(const QString &AOutput);
    bool (*ToolboxContourFile)(const QString &AGridFile, const QString &AOutput, const TekContourSettings &ASettings,
                               TfProgress *AProgress);
    QString (*ToolboxEpsgName)(int AEpsg);
    TekRasterFileInfo (*ToolboxRasterFileInfo)(const QString &AFileName);
    QStringList (*ToolboxRasterInfoLines)(const QString &AFileName, const TekRasterFileInfo &AInfo);
    bool (*ToolboxRasterToGrid)(const QString &AFileName, double ANodeSpacing, int AOutputEpsg, TGrid &AGrid,
                                QString &AError, TToolboxGridRowSink *ARows);
};

// The file of the library and the name of its one entry, which returns the table.
inline constexpr const char *ToolboxGdalLibraryFile = "libkv_toolbox_gdal.so";
inline constexpr const char *ToolboxGdalCallsEntry = "kvToolboxGdalCalls";
extern "C" const TekToolboxGdalCalls *kvToolboxGdalCalls();
