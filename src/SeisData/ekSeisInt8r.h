#pragma once
// 8-point sinc interpolation of a uniformly sampled function.

class TekSeisInt8r
{
public:
    static constexpr int TableRows = 513;
    static constexpr int Points = 8;

    // Interpolates yin (nxin samples from fxin in steps of dxin; yinl before
    // them, yinr after) at the nxout points xout, with the table below.
    static void ints8r(int nxin, double dxin, double fxin, const double *yin, double yinl, double yinr, int nxout,
                       const double *xout, double *yout);
    // The same with a given table of ntable rows of 8 coefficients.
    static void intt8r(int ntable, const double (*table)[Points], int nxin, double dxin, double fxin, const double *yin,
                       double yinl, double yinr, int nxout, const double *xout, double *yout);
    // The 513 rows of 8 sinc coefficients for the shifts k / 512 (built once).
    static const double (*Table())[Points];
};
