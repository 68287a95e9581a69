// vmodel: values of a variogram model at regular lags.
//
// Usage: vmodel <parameter file>
// Per direction (azimuth, dip, lag distance) a title line and nlag + 2 lines:
// lag number (1-based), distance ((number - 1) x lag distance), semivariogram,
// covariance, correlation.
#include "gsGeoEas.h"
#include "gsParFile.h"
#include "gsVariogram.h"

#include <cmath>
#include <iostream>

namespace {

int Run(const std::string &AParFile)
{
    gs::ParFile par(AParFile);
    std::string outFile = par.FileName(0);
    std::vector<int> nn = par.Integers(1, 2);
    const int ndir = nn[0], nlag = nn[1];
    if (ndir < 1 || nlag < 0)
        throw gs::Error("invalid number of directions or lags");
    std::vector<std::vector<double>> dirs;
    for (int i = 0; i < ndir; ++i)
        dirs.push_back(par.Numbers(2 + i, 3));
    gs::VariogramModel model;
    model.Read(par, 2 + ndir);
    const double deg = M_PI / 180.0;
    gs::GeoEasWriter out(outFile);
    for (int id = 0; id < ndir; ++id) {
        double azm = dirs[size_t(id)][0] * deg, dip = dirs[size_t(id)][1] * deg, xlag = dirs[size_t(id)][2];
        double ux = std::sin(azm) * std::cos(dip), uy = std::cos(azm) * std::cos(dip), uz = -std::sin(dip);
        out.Line("Model variogram direction " + std::to_string(id + 1));
        for (int k = 0; k < nlag + 2; ++k) {
            double h = k * xlag;
            double g = model.Gamma(ux * h, uy * h, uz * h);
            double c = model.Cmax() - g;
            double rho = model.Cmax() != 0 ? c / model.Cmax() : 0.0;
            out.Line(std::to_string(k + 1) + " " + gs::NumberText(h) + " " + gs::NumberText(g) + " " + gs::NumberText(c)
                     + " " + gs::NumberText(rho));
        }
    }
    out.Close();
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    return gs::ProgramMain(argc, argv, "vmodel", Run);
}
