#pragma once
// Simple and ordinary kriging of one location (point or block) from a set
// of neighbours, with an optional measurement-error variance per datum
// added to the diagonal of the data covariance matrix.
#include "gsVariogram.h"

#include <Eigen/Dense>

#include <vector>

namespace gs {

enum class KrigingType { Simple = 0, Ordinary = 1 };

struct KrigingPoint
{
    double X, Y, Z;
    double Value;
    double ErrorVariance; // 0 for exact data
};

class Kriger
{
public:
    Kriger(const VariogramModel &AModel, KrigingType AType, double ASimpleMean);
    // Block discretisation: offsets of the discretisation points from the
    // block centre (one zero offset for point kriging).
    void SetBlock(int ANx, int ANy, int ANz, double ASizeX, double ASizeY, double ASizeZ);
    // Estimate and kriging variance at (AX, AY, AZ); false when the system is
    // singular or there is no datum.
    bool Estimate(double AX, double AY, double AZ, const std::vector<const KrigingPoint *> &APoints, double &AEstimate,
                  double &AVariance);

private:
    double PointToBlock(const KrigingPoint &p, double x, double y, double z) const;

    const VariogramModel &FModel;
    KrigingType FType;
    double FMean;
    std::vector<double> FOffX{0.0}, FOffY{0.0}, FOffZ{0.0};
    double FBlockCov;
    Eigen::MatrixXd FA;
    Eigen::VectorXd FB, FW;
};

} // namespace gs
