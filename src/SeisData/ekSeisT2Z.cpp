/*
 * Resamples the traces of a section from equal time steps to equal depth steps. DepthSampling
 * turns the velocity model into a depth grid and the time that belongs to each depth; T2Z calls it
 * once, with the values of the first trace, and then interpolates every trace at those times. All
 * checks come before the first trace is changed, so a failure leaves the section as it was. The
 * conversion also rewrites the sample count, interval and delay in each header.
 */
#include "ekSeisT2Z.h"

#include "ekSeisInt8r.h"
#include "ekSeisSUUtils.h"
#include "ekSeisSection.h"

#include <algorithm>
#include <cmath>

bool TekSeisT2Z::DepthSampling(int nt, double dt, double ft, const std::vector<double> &AModelTime,
                               const std::vector<double> &AModelVelocity, TDepthSampling &s, QString &ErrorMessage)
{
    if (AModelTime.size() != AModelVelocity.size()) {
        ErrorMessage = QStringLiteral("number of t and v values must be equal");
        return false;
    }
    // The negated comparison also catches NaN, and isfinite catches infinity.
    if (!(dt > 0) || !std::isfinite(dt)) {
        ErrorMessage = QStringLiteral("the sample interval must be positive (it is %1 s)").arg(dt);
        return false;
    }
    if (nt <= 0) {
        ErrorMessage = QStringLiteral("the first trace has no samples");
        return false;
    }
    std::vector<double> tpar = AModelTime;
    std::vector<double> vpar = AModelVelocity;
    // An empty model means a constant velocity of 1500.
    if (tpar.empty()) {
        tpar = {0.0};
        vpar = {1500.0};
    }
    for (size_t i = 1; i < tpar.size(); ++i) {
        // Written so that a NaN time fails as well.
        if (!(tpar[i] > tpar[i - 1])) {
            ErrorMessage = QStringLiteral("Time must must increase monotonically in the velocity model");
            return false;
        }
    }
    for (const double v : vpar) {
        if (!(v > 0) || !std::isfinite(v)) {
            ErrorMessage = QStringLiteral("every velocity of the model must be positive (found %1)").arg(v);
            return false;
        }
    }

    // v(t) at the sample times, held at the end values outside the model.
    const size_t ntz = static_cast<size_t>(nt);
    std::vector<double> times(ntz), v(ntz);
    for (int it = 0; it < nt; ++it)
        times[size_t(it)] = it * dt;
    TSUUtils::intlin(tpar, vpar, vpar.front(), vpar.back(), times, v);
    const auto [vminIt, vmaxIt] = std::minmax_element(v.begin(), v.end());
    const double vmin = *vminIt;
    const double vmax = *vmaxIt;

    // The finest step that is needed: the distance covered in one time sample at the lowest
    // velocity, halved because the times are two-way.
    s.dz = vmin * dt / 2.0;
    // Enough steps to reach the depth that the highest velocity would give. With nt 1001, dt 0.004
    // and velocities from 1500 to 3000, dz is 3 and nz is 1 + 1000 * 2 = 2001.
    const double nzReal = 1.0 + (nt - 1) * dt * vmax / (2.0 * s.dz);
    // Checked as a double before the cast to int, so a huge or NaN count is refused and never
    // converted.
    if (!(nzReal < MaxDepthSamples + 1.0)) {
        ErrorMessage = QStringLiteral("the depth traces would need %1 samples, more than the %2 a trace can hold")
                           .arg(nzReal, 0, 'f', 0)
                           .arg(MaxDepthSamples);
        return false;
    }
    s.nz = int(nzReal);
    s.fz = v[0] * ft / 2.0;

    // Depth of every time sample.
    std::vector<double> z(ntz);
    z[0] = ft * v[0] / 2.0;
    // Each step uses the velocity at its upper sample: at 2000 and 0.004 s it adds 4 to the depth.
    for (int it = 1; it < nt; ++it)
        z[size_t(it)] = z[size_t(it) - 1] + dt * v[size_t(it) - 1] / 2.0;

    // Time of every depth sample: the inverse of z(t), then straight rays
    // above the first and below the last time sample.
    s.Times.assign(size_t(s.nz), 0.0);
    TSUUtils::yxtoxy(nt, dt, ft, z.data(), s.nz, s.dz, s.fz, 0.0, 0.0, s.Times.data());
    // The grid starts at z[0], so this sets the first entry, to ft, and stops at the next one.
    for (int iz = 0; iz < s.nz; ++iz) {
        const double depth = s.fz + iz * s.dz;
        if (depth > z[0])
            break;
        s.Times[size_t(iz)] = 2.0 * depth / v[0];
    }
    const double zBottom = z[size_t(nt) - 1];
    // Runs upwards from the deepest sample and stops at the first depth the time samples cover.
    // Depths below it go on at the last velocity and get times after the end of the trace.
    for (int iz = s.nz - 1; iz >= 0; --iz) {
        const double depth = s.fz + iz * s.dz;
        if (depth < zBottom)
            break;
        s.Times[size_t(iz)] = ft + (nt - 1) * dt + 2.0 * (depth - zBottom) / v[size_t(nt) - 1];
    }
    return true;
}

bool TekSeisT2Z::T2Z(TekSeisSection &ASegyInOut, const std::vector<double> &AModelTime,
                     const std::vector<double> &AModelVelocity, QString &ErrorMessage)
{
    if (AModelTime.size() != AModelVelocity.size()) {
        ErrorMessage = QStringLiteral("number of t and v values must be equal");
        return false;
    }
    const TekSeisSegyTrace *first = ASegyInOut.GetFirstTrace();
    if (!first) {
        ErrorMessage = QStringLiteral("Cannot get the first trace");
        return false;
    }
    // These three values hold for the whole section: later traces may differ in length, but their
    // own interval and delay are not used.
    const int nt = first->TraceHeader().NumberOfSamples();
    const double dt = first->TraceHeader().Dt() / 1000000.0;
    const double ft = first->TraceHeader().DelayRecordingTime() / 1000.0;
    TDepthSampling s;
    if (!DepthSampling(nt, dt, ft, AModelTime, AModelVelocity, s, ErrorMessage))
        return false;
    // The step is kept in thousandths and cut to a whole number: 3.0 becomes 3000, and 0.0004
    // becomes 0 and is refused.
    const double newDt = std::trunc(s.dz * 1000.0);
    if (newDt < 1.0) {
        ErrorMessage =
            QStringLiteral("the depth step %1 is too small to be stored as a sample interval (at least 0.001)")
                .arg(s.dz);
        return false;
    }
    if (newDt > 65535.0) {
        ErrorMessage =
            QStringLiteral("the depth step %1 is too large to be stored as a sample interval (at most 65.535)")
                .arg(s.dz);
        return false;
    }

    // Both buffers are reused from trace to trace; out keeps its nz values throughout.
    std::vector<double> in, out(size_t(s.nz));
    for (const auto &trace : ASegyInOut.Traces()) {
        // Each trace by its own length: samples past its end count as 0, and
        // so do NaN samples (as in the section's data), which would otherwise
        // spoil every depth sample whose interpolator reaches them.
        const std::span<const float> samples = trace->TraceData();
        // Copied before SetTraceData replaces the samples that the span refers to. The smaller of
        // the stored and the header count limits the copy.
        in.assign(samples.begin(),
                  samples.begin()
                      + std::min<qsizetype>(qsizetype(samples.size()), trace->TraceHeader().NumberOfSamples()));
        for (double &v : in)
            v = std::isnan(v) ? 0.0 : v;
        TekSeisInt8r::ints8r(int(in.size()), dt, ft, in.data(), 0.0, 0.0, s.nz, s.Times.data(), out.data());
        // Also sets the header's sample count to nz, so the old count has to be read before this
        // call.
        trace->SetTraceData(out);
        trace->TraceHeader().SetSampleInterval(int(newDt));
        trace->TraceHeader().SetDelayRecordingTime(int(std::trunc(s.fz * 1000.0)));
    }
    return true;
}
