/*
 * Reads a nested variogram model and evaluates it as a covariance or a semivariogram. Read fills
 * the structures and ends with Prepare, which derives each rotation and the covariance at zero
 * distance. Cova and Gamma rely on both, so Prepare has to run again after the nugget or a
 * structure is changed by hand.
 */
#include "gsVariogram.h"

#include "gsParFile.h"

#include <cmath>

namespace gs {

namespace {
constexpr double Epsilon = 1.0e-10;
constexpr double DegToRad = M_PI / 180.0;
} // namespace

Rotation Rotation::Make(double AAng1, double AAng2, double AAng3, double AAnis1, double AAnis2)
{
    // Azimuth clockwise from north becomes a mathematical angle from east.
    double alpha = (AAng1 >= 0.0 && AAng1 < 270.0) ? (90.0 - AAng1) * DegToRad : (450.0 - AAng1) * DegToRad;
    double beta = -AAng2 * DegToRad;
    double theta = AAng3 * DegToRad;
    double sina = std::sin(alpha), cosa = std::cos(alpha);
    double sinb = std::sin(beta), cosb = std::cos(beta);
    double sint = std::sin(theta), cost = std::cos(theta);
    // Dividing by the ratio stretches the shorter axes: with 0.5 an offset of 50 counts as 100.
    // The major axis in row 0 is not scaled.
    double afac1 = AAnis1 > 0 ? 1.0 / AAnis1 : 1.0;
    double afac2 = AAnis2 > 0 ? 1.0 / AAnis2 : 1.0;
    Rotation r;
    r.M[0][0] = cosb * cosa;
    r.M[0][1] = cosb * sina;
    r.M[0][2] = -sinb;
    r.M[1][0] = afac1 * (-cost * sina + sint * sinb * cosa);
    r.M[1][1] = afac1 * (cost * cosa + sint * sinb * sina);
    r.M[1][2] = afac1 * (sint * cosb);
    r.M[2][0] = afac2 * (sint * sina + cost * sinb * cosa);
    r.M[2][1] = afac2 * (-sint * cosa + cost * sinb * sina);
    r.M[2][2] = afac2 * (cost * cosb);
    return r;
}

int VariogramModel::Read(const ParFile &APar, int ALine)
{
    std::vector<double> head = APar.Numbers(ALine, 2);
    int nst = int(std::lround(head[0]));
    if (nst < 0 || nst > 100)
        throw Error("invalid number of variogram structures");
    Nugget = head[1];
    Structures.clear();
    int line = ALine + 1;
    for (int i = 0; i < nst; ++i) {
        std::vector<double> a = APar.Numbers(line, 5);
        std::vector<double> b = APar.Numbers(line + 1, 3);
        Structure s;
        s.Type = int(std::lround(a[0]));
        if (s.Type < 1 || s.Type > 5)
            throw Error("unknown variogram structure type " + std::to_string(s.Type));
        s.Cc = a[1];
        s.Ang1 = a[2];
        s.Ang2 = a[3];
        s.Ang3 = a[4];
        s.AHmax = b[0];
        s.AHmin = b[1];
        s.AVert = b[2];
        // For a power structure the first range holds the exponent, hence its own limits.
        if (s.Type == 4) {
            if (s.AHmax <= 0 || s.AHmax >= 2)
                throw Error("the power of a power structure must lie between 0 and 2");
        } else if (s.AHmax <= 0)
            throw Error("variogram ranges must be positive");
        Structures.push_back(s);
        line += 2;
    }
    Prepare();
    return line;
}

void VariogramModel::Prepare()
{
    // A nugget of 0.2 and a spherical sill of 0.8 give 1.0; a power structure adds PowerMax
    // instead of its Cc.
    FCmax = Nugget;
    for (Structure &s : Structures) {
        double hmin = s.AHmin > 0 ? s.AHmin : s.AHmax;
        double vert = s.AVert > 0 ? s.AVert : s.AHmax;
        if (s.Type == 4) {
            // The power's "range" is its exponent: isotropic distances.
            s.Rot = Rotation::Make(s.Ang1, s.Ang2, s.Ang3, 1.0, 1.0);
            FCmax += PowerMax;
        } else {
            s.Rot = Rotation::Make(s.Ang1, s.Ang2, s.Ang3, hmin / s.AHmax, vert / s.AHmax);
            FCmax += s.Cc;
        }
    }
}

bool VariogramModel::HasPower() const
{
    for (const Structure &s : Structures)
        if (s.Type == 4)
            return true;
    return false;
}

// The nugget enters only through FCmax, so the covariance drops by it as soon as the separation
// exceeds the tolerance.
double VariogramModel::Cova(double dx, double dy, double dz) const
{
    if (dx * dx + dy * dy + dz * dz < Epsilon * Epsilon)
        return FCmax;
    double c = 0.0;
    for (const Structure &s : Structures) {
        double h = std::sqrt(s.Rot.Distance2(dx, dy, dz));
        switch (s.Type) {
        case 1: {
            double hr = h / s.AHmax;
            // Beyond the range the structure adds nothing. At half the range the factor is 1 - 0.5
            // * (1.5 - 0.125) = 0.3125.
            if (hr < 1.0)
                c += s.Cc * (1.0 - hr * (1.5 - 0.5 * hr * hr));
            break;
        }
        case 2: c += s.Cc * std::exp(-3.0 * h / s.AHmax); break;
        case 3: c += s.Cc * std::exp(-3.0 * (h * h) / (s.AHmax * s.AHmax)); break;
        case 4: c += PowerMax - s.Cc * std::pow(h, s.AHmax); break;
        // This term is not damped: at h = AHmax it reaches -Cc.
        case 5: c += s.Cc * std::cos(h / s.AHmax * M_PI); break;
        }
    }
    return c;
}

double VariogramModel::Gamma(double dx, double dy, double dz) const
{
    if (dx * dx + dy * dy + dz * dz < Epsilon * Epsilon)
        return 0.0;
    // PowerMax cancels here: nugget 0.1, Cc 2, exponent 1 and h = 3 give 999.1 - 993 = 6.1.
    return FCmax - Cova(dx, dy, dz);
}

} // namespace gs
