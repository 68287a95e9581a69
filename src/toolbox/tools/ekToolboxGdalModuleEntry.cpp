// The one entry of libkv_toolbox_gdal.so: the table of its functions.
#include "ekToolboxGdalModule.h"

extern "C" __attribute__((visibility("default"))) const TekToolboxGdalCalls *kvToolboxGdalCalls()
{
    static const TekToolboxGdalCalls calls{
        &toolboxgdal::ContourOutputDriver,   &toolboxgdal::ToolboxContourFile,     &toolboxgdal::ToolboxEpsgName,
        &toolboxgdal::ToolboxRasterFileInfo, &toolboxgdal::ToolboxRasterInfoLines, &toolboxgdal::ToolboxRasterToGrid,
    };
    return &calls;
}
