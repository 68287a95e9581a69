/*
 * Supplies stateless numerical helpers for sampled functions, writing results into arrays the
 * caller has already sized. mksinc fills a symmetric Toeplitz system with dsinc values and lets
 * stoepd solve it for the filter. intlin settles the points at or beyond the ends itself and asks
 * xindex for the segment of the others, while yxtoxy tracks its segment with an index of its own.
 */
#include "ekSeisSUUtils.h"

#include "kvErrors.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

double TSUUtils::dsinc(double x)
{
    if (x == 0.0)
        return 1.0;
    const double pix = std::numbers::pi * x;
    return std::sin(pix) / pix;
}

void TSUUtils::mksinc(double d, int lsinc, double *sinc)
{
    if (lsinc <= 0)
        return;
    // The band the filter is fitted to widens with its length: 8 points give about 0.617, and from
    // 34 points on the cap of 1 applies.
    const double fmax = std::min(0.066 + 0.265 * std::log(double(lsinc)), 1.0);
    const size_t n = static_cast<size_t>(lsinc);
    std::vector<double> r(n), g(n), work(n);
    for (int i = 0; i < lsinc; ++i) {
        r[size_t(i)] = dsinc(fmax * i);
        // The peak lies at i = lsinc/2 - 1 + d, so for 8 points it moves from index 3 at d = 0 to
        // index 4 at d = 1.
        g[size_t(i)] = dsinc(fmax * (lsinc / 2 - i + d - 1));
    }
    stoepd(lsinc, r.data(), g.data(), sinc, work.data());
}

void TSUUtils::stoepd(int n, const double *r, const double *g, double *f, double *a)
{
    if (n <= 0 || r[0] == 0.0)
        return;
    // Before each pass j, a[0..j-1] is the prediction-error filter of order j-1, v its error
    // power, and f[0..j-1] solves the leading j equations. For r = {1, 0.5} and g = {1, 0}, the
    // pass j = 1 gives a = {1, -0.5}, v = 0.75 and f = {4/3, -2/3}.
    a[0] = 1.0;
    double v = r[0];
    f[0] = g[0] / r[0];
    for (int j = 1; j < n; ++j) {
        a[j] = 0.0;
        f[j] = 0.0;
        double e = 0.0;
        for (int i = 0; i < j; ++i)
            e += a[i] * r[j - i];
        double c = e / v;
        v -= c * e;
        // Updates a from both ends at once, so no second array is needed; bot saves the new upper
        // value before a[i] is overwritten. For even j the middle element pairs with itself and
        // both assignments agree.
        for (int i = 0; i <= j / 2; ++i) {
            const double bot = a[j - i] - c * a[i];
            a[i] -= c * a[j - i];
            a[j - i] = bot;
        }
        // w is what the current solution gives for equation j; adding a multiple of the reversed
        // filter corrects it to g[j] without disturbing the equations already solved.
        double w = 0.0;
        for (int i = 0; i < j; ++i)
            w += f[i] * r[j - i];
        c = (w - g[j]) / v;
        for (int i = 0; i <= j; ++i)
            f[i] -= c * a[j - i];
    }
}

int TSUUtils::xindex(int nx, const double *ax, double x, int &Aindex)
{
    if (nx <= 1) {
        Aindex = 0;
        return 0;
    }
    // The starting index may come from another array or call, so it is brought into range before
    // ax is read with it.
    int i = std::clamp(Aindex, 0, nx - 1);
    int lo, hi;
    if (ax[nx - 1] > ax[0]) {
        // Increasing: doubling steps outwards from i, then bisection.
        if (x < ax[i]) {
            hi = i;
            int step = 1;
            lo = i - step;
            while (lo > 0 && x < ax[lo]) {
                hi = lo;
                step *= 2;
                lo = i - step;
            }
            lo = std::max(lo, 0);
        } else {
            lo = i;
            int step = 1;
            hi = i + step;
            // With ax = 0, 10, ..., 90, a start at 0 and x = 55, the bracket grows to 4..8 and
            // bisection narrows it to 5.
            while (hi < nx - 1 && x >= ax[hi]) {
                lo = hi;
                step *= 2;
                hi = i + step;
            }
            hi = std::min(hi, nx - 1);
        }
        while (hi - lo > 1) {
            const int mid = (lo + hi) / 2;
            if (x >= ax[mid])
                lo = mid;
            else
                hi = mid;
        }
    } else {
        if (x > ax[i]) {
            hi = i;
            int step = 1;
            lo = i - step;
            while (lo > 0 && x > ax[lo]) {
                hi = lo;
                step *= 2;
                lo = i - step;
            }
            lo = std::max(lo, 0);
        } else {
            lo = i;
            int step = 1;
            hi = i + step;
            while (hi < nx - 1 && x <= ax[hi]) {
                lo = hi;
                step *= 2;
                hi = i + step;
            }
            hi = std::min(hi, nx - 1);
        }
        while (hi - lo > 1) {
            const int mid = (lo + hi) / 2;
            if (x <= ax[mid])
                lo = mid;
            else
                hi = mid;
        }
    }
    Aindex = lo;
    return lo;
}

void TSUUtils::intlin(int nin, const double *xin, const double *yin, double yinl, double yinr, int nout,
                      const double *xout, double *yout)
{
    if (nin <= 0) {
        for (int i = 0; i < nout; ++i)
            yout[i] = yinl;
        return;
    }
    if (nin == 1) {
        for (int i = 0; i < nout; ++i)
            yout[i] = xout[i] < xin[0] ? yinl : xout[i] > xin[0] ? yinr : yin[0];
        return;
    }
    const bool increasing = xin[nin - 1] > xin[0];
    // Carried from point to point, so for sorted xout each search starts next to its answer.
    int idx = 0;
    for (int i = 0; i < nout; ++i) {
        const double x = xout[i];
        const bool before = increasing ? x < xin[0] : x > xin[0];
        const bool after = increasing ? x > xin[nin - 1] : x < xin[nin - 1];
        if (before)
            yout[i] = yinl;
        else if (after)
            yout[i] = yinr;
        else if (x == xin[nin - 1])
            yout[i] = yin[nin - 1];
        else {
            // x lies strictly before the last sample here and idx started at 0, so k is at most
            // nin - 2 and k + 1 exists.
            const int k = xindex(nin, xin, x, idx);
            const double span = xin[k + 1] - xin[k];
            yout[i] = span == 0.0 ? yin[k] : yin[k] + (x - xin[k]) * (yin[k + 1] - yin[k]) / span;
        }
    }
}

void TSUUtils::intlin(const std::vector<double> &xin, const std::vector<double> &yin, double yinl, double yinr,
                      const std::vector<double> &xout, std::vector<double> &yout)
{
    // yout is not resized here; yin may be longer than xin, and its surplus values are ignored.
    if (yout.size() != xout.size() || yin.size() < xin.size())
        throw EInvalidArgument(QStringLiteral("intlin: the output array must hold one value per output point"));
    intlin(int(xin.size()), xin.data(), yin.data(), yinl, yinr, int(xout.size()), xout.data(), yout.data());
}

void TSUUtils::yxtoxy(int nx, double dx, double fx, const double *y, int ny, double dy, double fy, double xylo,
                      double xyhi, double *x)
{
    if (ny <= 0)
        return;
    if (nx <= 0) {
        for (int j = 0; j < ny; ++j)
            x[j] = xylo;
        return;
    }
    const int nxi = nx - 1;
    int jy = 0;
    int nxj = 0;
    while (jy < ny) {
        const double yj = fy + jy * dy;
        if (yj < y[0]) {
            x[jy++] = xylo;
            continue;
        }
        if (yj > y[nxi]) {
            x[jy++] = xyhi;
            continue;
        }
        if (nxi == 0) {
            // y[0] == yj: the single sample.
            x[jy++] = fx;
            continue;
        }
        // The segment y[nxj] <= yj <= y[nxj + 1], searched forwards (y increases).
        while (nxj < nxi - 1 && yj > y[nxj + 1])
            ++nxj;
        // Steps back when yj is lower than the one before, as with a negative dy.
        while (nxj > 0 && yj < y[nxj])
            --nxj;
        const double y0 = y[nxj];
        const double y1 = y[nxj + 1];
        const double x0 = fx + nxj * dx;
        // A flat segment has no unique inverse and gives its left end. With y = {0, 10, 20}, fx =
        // 100 and dx = 2, yj = 15 gives 102 + 5 * 2 / 10 = 103.
        x[jy++] = y1 == y0 ? x0 : x0 + (yj - y0) * dx / (y1 - y0);
    }
}
