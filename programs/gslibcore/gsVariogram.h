#pragma once
// Variogram models in the usual parameterisation: a nugget plus nested
// structures, each with a type code (1 spherical, 2 exponential, 3 Gaussian,
// 4 power, 5 cosine hole effect), a sill contribution, three angles (azimuth
// of the major range clockwise from north, dip, plunge) and three ranges.
// Exponential and Gaussian ranges are practical ranges (95 % of the sill).
#include <vector>

namespace gs {

class ParFile;

// Rotation and scaling that turns an anisotropic distance into an
// isotropic one measured along the major axis.
struct Rotation
{
    double M[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    static Rotation Make(double AAng1, double AAng2, double AAng3, double AAnis1, double AAnis2);
    void Apply(double dx, double dy, double dz, double &rx, double &ry, double &rz) const
    {
        rx = M[0][0] * dx + M[0][1] * dy + M[0][2] * dz;
        ry = M[1][0] * dx + M[1][1] * dy + M[1][2] * dz;
        rz = M[2][0] * dx + M[2][1] * dy + M[2][2] * dz;
    }
    double Distance2(double dx, double dy, double dz) const
    {
        double rx, ry, rz;
        Apply(dx, dy, dz, rx, ry, rz);
        return rx * rx + ry * ry + rz * rz;
    }
};

struct Structure
{
    int Type = 1;
    double Cc = 1;
    double Ang1 = 0, Ang2 = 0, Ang3 = 0;
    double AHmax = 1, AHmin = 1, AVert = 1;
    Rotation Rot;
};

class VariogramModel
{
public:
    // Constant that turns the unbounded power model into a covariance.
    static constexpr double PowerMax = 999.0;

    double Nugget = 0;
    std::vector<Structure> Structures;

    // Reads "nst nugget" at line ALine and two lines per structure; returns
    // the line after the model.
    int Read(const ParFile &APar, int ALine);
    // Builds the rotations; call after changing the structures.
    void Prepare();
    // Covariance at zero distance.
    double Cmax() const { return FCmax; }
    // Covariance of a separation vector; separations below a tiny
    // tolerance give Cmax (nugget included).
    double Cova(double dx, double dy, double dz) const;
    // Semivariogram of a separation vector (0 at zero distance).
    double Gamma(double dx, double dy, double dz) const;
    bool HasPower() const;

private:
    double FCmax = 0;
};

} // namespace gs
