#include "gsKriging.h"

#include <cmath>

namespace gs {

Kriger::Kriger(const VariogramModel &AModel, KrigingType AType, double ASimpleMean)
    : FModel(AModel), FType(AType), FMean(ASimpleMean), FBlockCov(AModel.Cmax())
{
}

void Kriger::SetBlock(int ANx, int ANy, int ANz, double ASizeX, double ASizeY, double ASizeZ)
{
    ANx = std::max(1, ANx);
    ANy = std::max(1, ANy);
    ANz = std::max(1, ANz);
    FOffX.clear();
    FOffY.clear();
    FOffZ.clear();
    for (int k = 0; k < ANz; ++k)
        for (int j = 0; j < ANy; ++j)
            for (int i = 0; i < ANx; ++i) {
                FOffX.push_back(ANx > 1 ? -0.5 * ASizeX + (i + 0.5) * ASizeX / ANx : 0.0);
                FOffY.push_back(ANy > 1 ? -0.5 * ASizeY + (j + 0.5) * ASizeY / ANy : 0.0);
                FOffZ.push_back(ANz > 1 ? -0.5 * ASizeZ + (k + 0.5) * ASizeZ / ANz : 0.0);
            }
    if (FOffX.size() == 1) {
        FBlockCov = FModel.Cmax();
        return;
    }
    // Average covariance within the block; the nugget belongs to points only.
    double sum = 0;
    const size_t n = FOffX.size();
    for (size_t a = 0; a < n; ++a)
        for (size_t b = 0; b < n; ++b)
            sum += a == b ? FModel.Cmax() - FModel.Nugget
                          : FModel.Cova(FOffX[a] - FOffX[b], FOffY[a] - FOffY[b], FOffZ[a] - FOffZ[b]);
    FBlockCov = sum / double(n * n);
}

double Kriger::PointToBlock(const KrigingPoint &p, double x, double y, double z) const
{
    if (FOffX.size() == 1)
        return FModel.Cova(x - p.X, y - p.Y, z - p.Z);
    double sum = 0;
    for (size_t a = 0; a < FOffX.size(); ++a)
        sum += FModel.Cova(x + FOffX[a] - p.X, y + FOffY[a] - p.Y, z + FOffZ[a] - p.Z);
    return sum / double(FOffX.size());
}

bool Kriger::Estimate(double AX, double AY, double AZ, const std::vector<const KrigingPoint *> &APoints,
                      double &AEstimate, double &AVariance)
{
    const int n = int(APoints.size());
    if (n == 0)
        return false;
    const bool ok = FType == KrigingType::Ordinary;
    const int m = ok ? n + 1 : n;
    FA.resize(m, m);
    FB.resize(m);
    for (int i = 0; i < n; ++i) {
        const KrigingPoint &pi = *APoints[size_t(i)];
        for (int j = i; j < n; ++j) {
            const KrigingPoint &pj = *APoints[size_t(j)];
            double c = FModel.Cova(pi.X - pj.X, pi.Y - pj.Y, pi.Z - pj.Z);
            if (i == j)
                c += pi.ErrorVariance;
            FA(i, j) = c;
            FA(j, i) = c;
        }
        FB(i) = PointToBlock(pi, AX, AY, AZ);
    }
    if (ok) {
        for (int i = 0; i < n; ++i) {
            FA(i, n) = 1.0;
            FA(n, i) = 1.0;
        }
        FA(n, n) = 0.0;
        FB(n) = 1.0;
        Eigen::PartialPivLU<Eigen::MatrixXd> lu(FA);
        FW = lu.solve(FB);
    } else {
        Eigen::LDLT<Eigen::MatrixXd> ldlt(FA);
        if (ldlt.info() != Eigen::Success)
            return false;
        FW = ldlt.solve(FB);
    }
    if (!FW.allFinite())
        return false;
    double est = 0, var = FBlockCov;
    double wsum = 0;
    for (int i = 0; i < n; ++i) {
        est += FW(i) * APoints[size_t(i)]->Value;
        var -= FW(i) * FB(i);
        wsum += FW(i);
    }
    if (ok)
        var -= FW(n);
    else
        est += (1.0 - wsum) * FMean;
    AEstimate = est;
    AVariance = var;
    return true;
}

} // namespace gs
