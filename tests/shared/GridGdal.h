/*
 * Carries the first band of a raster between a file and a plain vector of doubles. Read and Write
 * both run Init first, so a test needs no GDAL setup of its own, and both report failure as
 * std::runtime_error. TRaster is what they share: the result of one Read can go straight into
 * Write under another driver.
 */
#pragma once
// Reading and writing rasters through GDAL, the independent implementation
// the grid file tests compare against.
#include <gdal.h>
#include <cpl_conv.h>

#include <QByteArray>
#include <QString>

#include <stdexcept>
#include <string>
#include <vector>

namespace gridgdal {

struct TRaster
{
    int NX = 0;
    int NY = 0;
    double GT[6] = {0, 1, 0, 0, 0, -1}; // origin top left, pixel sizes
    bool HasNoData = false;
    double NoData = 0;
    std::vector<double> Values; // rows from the top (north) down
    // No bounds check. With NX = 5, column 2 of row 1 is index 7; the cast comes before the
    // product so that it cannot overflow int.
    double At(int ACol, int ARowFromTop) const { return Values[static_cast<size_t>(ARowFromTop) * NX + ACol]; }
};

inline void Init()
{
    static bool done = false;
    if (!done) {
        GDALAllRegister();
        CPLSetConfigOption("GDAL_PAM_ENABLED", "NO"); // no .aux.xml beside the test files
        done = true;
    }
}

inline TRaster Read(const QString &APath)
{
    Init();
    const QByteArray p = APath.toLocal8Bit();
    GDALDatasetH ds = GDALOpen(p.constData(), GA_ReadOnly);
    if (!ds)
        throw std::runtime_error("GDAL cannot open " + p.toStdString());
    TRaster r;
    r.NX = GDALGetRasterXSize(ds);
    r.NY = GDALGetRasterYSize(ds);
    GDALGetGeoTransform(ds, r.GT);
    GDALRasterBandH band = GDALGetRasterBand(ds, 1);
    int has = 0;
    r.NoData = GDALGetRasterNoDataValue(band, &has);
    r.HasNoData = has != 0;
    // Must be sized before the read, since GDAL writes NX * NY packed doubles into it, whatever
    // type the band has.
    r.Values.resize(static_cast<size_t>(r.NX) * r.NY);
    const CPLErr err = GDALRasterIO(band, GF_Read, 0, 0, r.NX, r.NY, r.Values.data(), r.NX, r.NY, GDT_Float64, 0, 0);
    // Closed before the error check, so a failed read does not leave the dataset open.
    GDALClose(ds);
    if (err != CE_None)
        throw std::runtime_error("GDAL cannot read " + p.toStdString());
    return r;
}

// Writes ARaster (rows from the top) with a GDAL driver through CreateCopy.
inline void Write(const char *ADriver, const QString &APath, const TRaster &ARaster, GDALDataType AType = GDT_Float64,
                  char **AOptions = nullptr)
{
    Init();
    GDALDriverH mem = GDALGetDriverByName("MEM");
    GDALDatasetH src = GDALCreate(mem, "", ARaster.NX, ARaster.NY, 1, AType, nullptr);
    GDALSetGeoTransform(src, const_cast<double *>(ARaster.GT));
    GDALRasterBandH band = GDALGetRasterBand(src, 1);
    if (ARaster.HasNoData)
        GDALSetRasterNoDataValue(band, ARaster.NoData);
    // GDALRasterIO takes a non-const buffer even when writing, hence the copy.
    std::vector<double> values = ARaster.Values;
    if (GDALRasterIO(band, GF_Write, 0, 0, ARaster.NX, ARaster.NY, values.data(), ARaster.NX, ARaster.NY, GDT_Float64,
                     0, 0)
        != CE_None)
        throw std::runtime_error("GDAL cannot fill the source raster");
    GDALDriverH drv = GDALGetDriverByName(ADriver);
    const QByteArray p = APath.toLocal8Bit();
    GDALDatasetH out = GDALCreateCopy(drv, p.constData(), src, FALSE, AOptions, nullptr, nullptr);
    GDALClose(src);
    if (!out)
        throw std::runtime_error(std::string("GDAL cannot write ") + ADriver);
    // Closing flushes the output, so the file is complete only after this call.
    GDALClose(out);
}

} // namespace gridgdal
