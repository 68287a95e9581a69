/*
 * Builds a table of 8-point sinc filters once and applies it to uniformly sampled data. ints8r
 * hands the shared table to intt8r, which splits each output position into a whole sample and a
 * fraction, takes the row nearest the fraction and sums eight weighted samples.
 */
#include "ekSeisInt8r.h"

#include "ekSeisSUUtils.h"

namespace {

struct TInt8rTable
{
    double Rows[TekSeisInt8r::TableRows][TekSeisInt8r::Points] = {};
    TInt8rTable()
    {
        const int last = TekSeisInt8r::TableRows - 1;
        for (int k = 1; k < last; ++k)
            TSUUtils::mksinc(double(k) / last, TekSeisInt8r::Points, Rows[k]);
        // No shift: the sample itself; a whole sample's shift: the next one.
        Rows[0][3] = 1.0;
        Rows[last][4] = 1.0;
    }
};

} // namespace

const double (*TekSeisInt8r::Table())[Points]
{
    // The table depends only on constants: built on first use, then shared.
    static const TInt8rTable table;
    return table.Rows;
}

void TekSeisInt8r::ints8r(int nxin, double dxin, double fxin, const double *yin, double yinl, double yinr, int nxout,
                          const double *xout, double *yout)
{
    intt8r(TableRows, Table(), nxin, dxin, fxin, yin, yinl, yinr, nxout, xout, yout);
}

void TekSeisInt8r::intt8r(int ntable, const double (*table)[Points], int nxin, double dxin, double fxin,
                          const double *yin, double yinl, double yinr, int nxout, const double *xout, double *yout)
{
    const double scale = ntable - 1;
    for (int i = 0; i < nxout; ++i) {
        // The offset 8 keeps u positive until 8 samples before fxin, so truncation acts as floor
        // there; further left every m is negative and only yinl is used. At 2.25 samples past
        // fxin, u = 10.25, k = 10, the row is 128 and m runs from -1 to 6, with c[3] on sample 2.
        const double u = 8.0 - fxin / dxin + xout[i] / dxin;
        const long long k = (long long)u;
        const double f = u - double(k);
        long long row = f < 0.0 ? (long long)((f + 1.0) * scale - 0.5) : (long long)(f * scale + 0.5);
        row = row < 0 ? 0 : row >= ntable ? ntable - 1 : row;
        const double *c = table[row];
        double sum = 0.0;
        for (int t = 0; t < Points; ++t) {
            const long long m = k - 11 + t;
            const double y = m < 0 ? yinl : m >= nxin ? yinr : yin[m];
            sum += c[t] * y;
        }
        yout[i] = sum;
    }
}
