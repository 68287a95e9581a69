#pragma once
// Time-to-depth conversion of a section with an interval velocity model.
#include <QString>

#include <vector>

class TekSeisSection;

class TekSeisT2Z
{
public:
    // The depth sampling for a time sampling (nt samples from ft in steps of
    // dt, seconds) and a velocity model, and the time of every depth sample.
    struct TDepthSampling
    {
        int nz = 0;
        double dz = 0;
        double fz = 0;
        std::vector<double> Times; // nz values, seconds
    };

    // Converts every trace of the section in place; True on success,
    // otherwise False with the reason in ErrorMessage and the traces unchanged.
    static bool T2Z(TekSeisSection &ASegyInOut, const std::vector<double> &AModelTime,
                    const std::vector<double> &AModelVelocity, QString &ErrorMessage);
    // The depth sampling alone; False with the reason in ErrorMessage.
    static bool DepthSampling(int nt, double dt, double ft, const std::vector<double> &AModelTime,
                              const std::vector<double> &AModelVelocity, TDepthSampling &ASampling,
                              QString &ErrorMessage);
    // A depth trace holds at most this many samples (an unsigned 16-bit count).
    static constexpr int MaxDepthSamples = 65535;
};
