#pragma once
// Small numerical routines of the time-to-depth conversion: sinc values and
// least-squares sinc interpolators, a Toeplitz solver, index search and linear
// interpolation in sampled functions, and the inversion of a monotonic one.
#include <vector>

class TSUUtils
{
public:
    // sin(pi x) / (pi x), and 1 at x = 0.
    static double dsinc(double x);
    // The least-squares lsinc-point approximation of a sinc interpolator for
    // the fractional shift d (0 <= d <= 1), into sinc[0 .. lsinc-1].
    static void mksinc(double d, int lsinc, double *sinc);
    // Levinson recursion for the symmetric Toeplitz system with first row r
    // and right-hand side g: solution f, prediction-error filter a. Does
    // nothing when r[0] is 0.
    static void stoepd(int n, const double *r, const double *g, double *f, double *a);
    // For a monotonic ax, the index i with ax[i] <= x < ax[i+1] (reversed
    // comparisons for a decreasing ax), searched from the index in Aindex;
    // the result is also left in Aindex.
    static int xindex(int nx, const double *ax, double x, int &Aindex);
    // Piecewise-linear interpolation of yin(xin) at the nout points xout;
    // points before the first xin give yinl, beyond the last yinr.
    static void intlin(int nin, const double *xin, const double *yin, double yinl, double yinr, int nout,
                       const double *xout, double *yout);
    // The same on arrays; yout must hold exactly as many values as xout.
    static void intlin(const std::vector<double> &xin, const std::vector<double> &yin, double yinl, double yinr,
                       const std::vector<double> &xout, std::vector<double> &yout);
    // Inverts the increasing function y(x), sampled at nx points fx + i dx,
    // into x(y) at ny points fy + j dy; points below y[0] get xylo, above the
    // last y xyhi.
    static void yxtoxy(int nx, double dx, double fx, const double *y, int ny, double dy, double fy, double xylo,
                       double xyhi, double *x);
};
