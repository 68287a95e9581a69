/*
 * Turns a client's JSON into checked parameters and bind values, cuts and converts node grids, and
 * seals the passwords the service stores. Bad client input mostly ends in NbRefuse, which throws a
 * TNbRefusal with an HTTP status, so nothing after a failed check runs; the grid reader, the
 * spacing check, the unsealing and the key reader return a failure instead. NbReadServiceKey
 * yields the 32 bytes that NbProtectSecret and NbUnprotectSecret ask for. Both grid writers choose
 * their nodes by the same box rule, and NbReadGrid3D reads the layout that NbGrid3DBytes writes.
 */
#include "kvNbRequests.h"

#include "kvNbStatements.h"

#include <QCryptographicHash>
#include <QFile>
#include <QRandomGenerator>

#include <openssl/evp.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>

namespace {

const QLatin1String NbSecretPrefix("nbpw1:");
constexpr int NbNonceBytes = 12, NbTagBytes = 16;

// With 17 significant digits a refused number is shown as it came: 2147483648 stays whole instead
// of becoming 2.14748e+09.
QString NbNumberText(double AValue)
{
    return QString::number(AValue, 'g', 17);
}

// A node index from a position in nodes, clamped to [-1, ANodes] before it
// becomes an integer (a box far outside the grid, or not finite, is no
// overflow).
int NbClampedIndex(double APosition, int ANodes)
{
    // Written as a negated comparison so that NaN, which fails every comparison, ends here as -1
    // and never reaches the cast below.
    if (!(APosition >= -1))
        return -1;
    if (!(APosition <= double(ANodes)))
        return ANodes;
    return int(APosition);
}

// Gives a JSON value the type it is bound with: null and undefined become an invalid QVariant
// (NULL), and a whole number becomes an integer, so 3.0 is bound as 3 and 3.5 as a double. A list
// or an object would come out as a null string; NbBindValues turns those of the client away before
// it calls this.
QVariant NbVariantOf(const QJsonValue &AValue)
{
    if (AValue.isNull() || AValue.isUndefined())
        return QVariant();
    if (AValue.isBool())
        return AValue.toBool();
    if (AValue.isDouble()) {
        const double d = AValue.toDouble();
        // Below 9e15 a double still holds every whole number exactly (the limit is 2^53, about
        // 9.007e15), and the cast to qint64 cannot overflow.
        if (std::floor(d) == d && std::fabs(d) < 9e15)
            return qint64(d);
        return d;
    }
    return AValue.toString();
}

// Frees the OpenSSL context on every way out, also when NbRefuse throws.
struct TNbCipherFree
{
    void operator()(EVP_CIPHER_CTX *ACtx) const { EVP_CIPHER_CTX_free(ACtx); }
};
using TNbCipher = std::unique_ptr<EVP_CIPHER_CTX, TNbCipherFree>;

} // namespace

// Writes the list as the text of a PostgreSQL array: [1,2,3] becomes {1,2,3} and an empty list {}.
// One element that is no whole number, or is 9e15 or more in size, fails the whole list and leaves
// AOut untouched. As only digits, signs and commas get into the text, nothing needs quoting.
bool NbArrayOf(const QJsonArray &AValues, QVariant &AOut)
{
    constexpr qsizetype MaxElements = 10000;
    if (AValues.size() > MaxElements)
        return false;
    QString text = QStringLiteral("{");
    for (qsizetype i = 0; i < AValues.size(); ++i) {
        const QJsonValue v = AValues.at(i);
        if (!v.isDouble())
            return false;
        const double d = v.toDouble();
        if (std::floor(d) != d || std::fabs(d) >= 9e15)
            return false;
        if (i > 0)
            text += QLatin1Char(',');
        text += QString::number(qint64(d));
    }
    AOut = text + QLatin1Char('}');
    return true;
}

void NbRefuse(int AStatus, const QString &AMessage)
{
    throw TNbRefusal{AStatus, AMessage};
}

// A missing parameter or one that is no string gives an empty text and no refusal, unlike the
// number readers below.
QString NbParamText(const QJsonArray &AParams, int AIndex)
{
    return AParams.at(AIndex).toString();
}

// A missing parameter reads as undefined, which is no number, and is refused like a wrong type.
// The messages count parameters from 1, AIndex from 0.
int NbParamInt(const QJsonArray &AParams, int AIndex, const QString &AWhat)
{
    const QJsonValue v = AParams.at(AIndex);
    if (!v.isDouble())
        NbRefuse(400, QStringLiteral("The %1 (parameter %2) must be a whole number").arg(AWhat).arg(AIndex + 1));
    const double d = v.toDouble();
    // The range is checked on the double, since casting one outside int's range is undefined
    // behaviour.
    if (!std::isfinite(d) || std::floor(d) != d || d < double(INT_MIN) || d > double(INT_MAX))
        NbRefuse(400, QStringLiteral("The %1 (parameter %2) must be a whole number from %3 to %4, not %5")
                          .arg(AWhat)
                          .arg(AIndex + 1)
                          .arg(INT_MIN)
                          .arg(INT_MAX)
                          .arg(NbNumberText(d)));
    return int(d);
}

double NbParamNumber(const QJsonArray &AParams, int AIndex, const QString &AWhat)
{
    const QJsonValue v = AParams.at(AIndex);
    if (!v.isDouble() || !std::isfinite(v.toDouble()))
        NbRefuse(400, QStringLiteral("The %1 (parameter %2) must be a finite number").arg(AWhat).arg(AIndex + 1));
    return v.toDouble();
}

// Yields the row limit to use, 0 meaning none. With AMaxLimit 500, asking for 20 gives 20, while
// 1000, 0, -5 or nothing asked all give 500. With AMaxLimit 0 there is no cap: 20 stays 20, and -5
// or nothing gives 0.
int NbCappedLimit(const QJsonValue &AAsked, int AMaxLimit)
{
    int asked = 0;
    if (!AAsked.isNull() && !AAsked.isUndefined()) {
        const double d = AAsked.toDouble(std::nan(""));
        if (!AAsked.isDouble() || !std::isfinite(d) || std::floor(d) != d || d < double(INT_MIN) || d > double(INT_MAX))
            NbRefuse(400, QStringLiteral("The value \"limit\" must be a whole number"));
        asked = int(d);
    }
    const int lim = AMaxLimit > 0 ? (asked > 0 ? std::min(asked, AMaxLimit) : AMaxLimit) : asked;
    return std::max(lim, 0);
}

// Returns one ":name" and value for each of the statement's Params, in their order. A value comes
// from AOwn first, then, for "limit", from the capped limit, and otherwise from the client, who
// must have given it. A JSON null counts as given and is bound as NULL, except where a list is
// needed.
std::vector<std::pair<QString, QVariant>> NbBindValues(const TNbStatement &AStatement, const QJsonObject &ABind,
                                                       int AMaxLimit, const QJsonObject &AOwn)
{
    const QString &name = AStatement.Name;
    // Names the statement does not know are refused, and so are those the service fills in itself:
    // a client cannot replace a value of AOwn, nor believe that it did.
    for (auto it = ABind.begin(); it != ABind.end(); ++it)
        if (!AStatement.Params.contains(it.key()) || AOwn.contains(it.key()))
            NbRefuse(400, QStringLiteral("The statement %1 takes no value \"%2\"").arg(name, it.key().left(40)));
    std::vector<std::pair<QString, QVariant>> values;
    values.reserve(size_t(AStatement.Params.size()));
    for (const QString &p : AStatement.Params) {
        QVariant v;
        if (AOwn.contains(p)) {
            if (AOwn.value(p).isArray())
                NbArrayOf(AOwn.value(p).toArray(), v);
            else
                v = NbVariantOf(AOwn.value(p));
        } else if (p == QLatin1String("limit")) {
            const int lim = NbCappedLimit(ABind.value(p), AMaxLimit);
            // No limit is bound as a NULL that still has the type int, not as the number 0.
            v = lim > 0 ? QVariant(lim) : QVariant(QMetaType::fromType<int>());
        } else {
            if (!ABind.contains(p))
                NbRefuse(400, QStringLiteral("The statement %1 needs the value \"%2\"").arg(name, p));
            const QJsonValue given = ABind.value(p);
            // A list goes only where the statement casts the value to an array.
            const bool list = AStatement.Sql.contains(QStringLiteral("CAST(:%1 AS integer[])").arg(p))
                              || AStatement.Sql.contains(QStringLiteral("CAST(:%1 AS bigint[])").arg(p));
            // The casts are found by their exact text, so CAST(:ids AS bigint[]) makes "ids" a
            // list, while another spelling such as :ids::bigint[] leaves it a single value and a
            // list for it is refused.
            if (list != given.isArray())
                NbRefuse(
                    400,
                    list ? QStringLiteral("The value \"%1\" of the statement %2 must be a list of numbers").arg(p, name)
                         : QStringLiteral("The statement %1 takes no list for \"%2\"").arg(name, p));
            if (list) {
                if (!NbArrayOf(given.toArray(), v))
                    NbRefuse(400, QStringLiteral("The value \"%1\" of the statement %2 must be a list of at most "
                                                 "10000 whole numbers")
                                      .arg(p, name));
            } else if (given.isObject()) {
                NbRefuse(400, QStringLiteral("The statement %1 takes no object for \"%2\"").arg(name, p));
            } else {
                v = NbVariantOf(given);
            }
        }
        values.emplace_back(QLatin1Char(':') + p, v);
    }
    return values;
}

// Writes the nodes inside the box as a DSAA text grid: the counts, the x, y and value ranges, then
// the rows from the lowest y up. A box without width or height selects the whole grid. The result
// is empty when the grid has no usable spacing or when fewer than two nodes are left in either
// direction.
QByteArray NbGridText(const double *AValues, int ANx, int ANy, double AX0, double AY0, double ASx, double ASy,
                      double AMinX, double AMaxX, double AMinY, double AMaxY)
{
    if (!std::isfinite(AMinX) || !std::isfinite(AMaxX) || !std::isfinite(AMinY) || !std::isfinite(AMaxY))
        NbRefuse(400, QStringLiteral("The box of a grid must be finite numbers"));
    if (ANx < 2 || ANy < 2 || !(ASx > 0) || !(ASy > 0))
        return {};
    int i0 = 0, i1 = ANx - 1, j0 = 0, j1 = ANy - 1;
    if (AMaxX > AMinX && AMaxY > AMinY) {
        constexpr double Eps = 1e-9;
        // The first node at or after the box's lower edge and the last at or before its upper
        // edge. With AX0 100, ASx 10 and a box from 115 to 145, the positions 1.5 and 4.5 give
        // nodes 2 to 4, x 120 to 140. Eps keeps a node that lies on the edge when the division
        // comes out slightly off, as 2.0000000001 for 2.
        i0 = std::max(0, NbClampedIndex(std::ceil((AMinX - AX0) / ASx - Eps), ANx));
        i1 = std::min(ANx - 1, NbClampedIndex(std::floor((AMaxX - AX0) / ASx + Eps), ANx));
        j0 = std::max(0, NbClampedIndex(std::ceil((AMinY - AY0) / ASy - Eps), ANy));
        j1 = std::min(ANy - 1, NbClampedIndex(std::floor((AMaxY - AY0) / ASy + Eps), ANy));
    }
    // Also catches a box beside the grid: left of it i1 is -1, and right of it i0 is ANx, one past
    // the last node.
    if (i1 - i0 < 1 || j1 - j0 < 1)
        return {};
    double zmin = 0, zmax = 0;
    bool any = false;
    for (int j = j0; j <= j1; ++j)
        for (int i = i0; i <= i1; ++i) {
            const double z = AValues[qint64(j) * ANx + i];
            if (z >= 1.70141e38)
                continue;
            zmin = any ? std::min(zmin, z) : z;
            zmax = any ? std::max(zmax, z) : z;
            any = true;
        }
    QByteArray out;
    // An estimate that saves most reallocations; the array still grows when the numbers need more.
    out.reserve(qsizetype(i1 - i0 + 1) * (j1 - j0 + 1) * 20 + 256);
    char buf[64];
    auto num = [&](double d) {
        const int n = std::snprintf(buf, sizeof buf, "%.17g", d);
        out.append(buf, n);
    };
    out.append("DSAA\n");
    out.append(QByteArray::number(i1 - i0 + 1) + ' ' + QByteArray::number(j1 - j0 + 1) + '\n');
    // The ranges are those of the nodes kept, not the edges of the box asked for, so that the
    // nodes stay at their coordinates.
    num(AX0 + i0 * ASx);
    out.append(' ');
    num(AX0 + i1 * ASx);
    out.append('\n');
    num(AY0 + j0 * ASy);
    out.append(' ');
    num(AY0 + j1 * ASy);
    out.append('\n');
    num(zmin);
    out.append(' ');
    num(zmax);
    out.append('\n');
    for (int j = j0; j <= j1; ++j) {
        for (int i = i0; i <= i1; ++i) {
            num(AValues[qint64(j) * ANx + i]);
            out.append(i == i1 ? '\n' : ' ');
        }
    }
    return out;
}

namespace {

// GRD3 binary layout: "GRD3", version, header size, value type, blank value,
// the three node counts, then origin, spacings and value range as doubles.
constexpr qsizetype NbGrd3HeaderSize = 100;
constexpr double NbBlank = static_cast<double>(1.70141e38f);

// A range rather than one value, because the blank value differs slightly when it has gone through
// a float.
bool NbIsBlank(double AValue)
{
    return AValue >= 1.7e38 && AValue <= 1.71e38;
}

// Copies the bytes because the values may lie unaligned: the header's doubles start at offset 36,
// which is no multiple of 8.
template <typename T> T NbRead(const char *AAt)
{
    T v;
    std::memcpy(&v, AAt, sizeof(T));
    return v;
}

template <typename T> void NbAppend(QByteArray &AOut, T AValue)
{
    AOut.append(reinterpret_cast<const char *>(&AValue), qsizetype(sizeof(T)));
}

} // namespace

// Measures the spacing against the end of the axis farther from zero, on either side, as well as
// against a fixed minimum. From -500 with 11 nodes of 10, the last node is at -400 and the
// relative bound is taken from 500. AReason is written only on failure.
bool NbSensibleSpacing(double ASpacing, double AFrom, int ANodes, QString &AReason)
{
    const double last = AFrom + double(std::max(ANodes - 1, 0)) * ASpacing;
    const double largest = std::max(std::fabs(AFrom), std::fabs(last));
    if (std::isfinite(ASpacing) && std::isfinite(AFrom) && std::isfinite(last) && ASpacing >= NbMinSpacing
        && ASpacing >= largest * NbMinRelativeSpacing)
        return true;
    AReason = QStringLiteral("the node spacing %1 is not a sensible positive number (at least %2, and at least %3 "
                             "of the coordinates, which run from %4 to %5)")
                  .arg(QString::number(ASpacing), QString::number(NbMinSpacing), QString::number(NbMinRelativeSpacing),
                       QString::number(AFrom), QString::number(last));
    return false;
}

// Checks the header and the file's length before it reserves memory for the nodes, so counts that
// the file cannot back are turned down first. The value range is taken from the header, not
// computed. On failure AGrid may already hold some header fields, so it counts only when true is
// returned.
bool NbReadGrid3D(const QByteArray &AFile, TNbGrid3D &AGrid, QString &AError)
{
    if (AFile.size() < NbGrd3HeaderSize || !AFile.startsWith("GRD3")) {
        AError = QStringLiteral("Not a binary GRD3 grid");
        return false;
    }
    const char *h = AFile.constData();
    const std::int32_t headerSize = NbRead<std::int32_t>(h + 8);
    const int type = NbRead<std::int32_t>(h + 12) & 0xFF;
    const double blank = NbRead<double>(h + 16);
    const std::int32_t nx = NbRead<std::int32_t>(h + 24), ny = NbRead<std::int32_t>(h + 28),
                       nz = NbRead<std::int32_t>(h + 32);
    // Bytes per node, indexed by the value type: float, double, 8-bit and 16-bit unsigned.
    static constexpr int widths[] = {4, 8, 1, 2};
    if (type > 3 || headerSize < NbGrd3HeaderSize || nx < 2 || ny < 2 || nz < 1) {
        AError = QStringLiteral("The GRD3 header is damaged");
        return false;
    }
    // Compared in floating point first: the product of three counts may not
    // fit an integer.
    const qint64 available = (qint64(AFile.size()) - headerSize) / widths[type];
    // A header size beyond the end of the file fails here too: available is then zero or negative,
    // while the counts give at least 4 nodes. Once this has passed, the integer product below
    // fits.
    if (double(nx) * double(ny) * double(nz) > double(available)) {
        AError = QStringLiteral("The GRD3 grid ends early");
        return false;
    }
    const qint64 nodes = qint64(nx) * ny * nz;
    AGrid.Nx = nx;
    AGrid.Ny = ny;
    AGrid.Nz = nz;
    AGrid.X0 = NbRead<double>(h + 36);
    AGrid.Y0 = NbRead<double>(h + 44);
    AGrid.Z0 = NbRead<double>(h + 52);
    AGrid.Sx = NbRead<double>(h + 60);
    AGrid.Sy = NbRead<double>(h + 68);
    AGrid.Sz = NbRead<double>(h + 76);
    AGrid.MinValue = NbRead<double>(h + 84);
    AGrid.MaxValue = NbRead<double>(h + 92);
    // A grid of one layer needs no spacing in z.
    if (!(AGrid.Sx > 0) || !(AGrid.Sy > 0) || (nz > 1 && !(AGrid.Sz > 0))) {
        AError = QStringLiteral("The GRD3 header has no node spacing");
        return false;
    }
    AGrid.Values.resize(size_t(nodes));
    const char *v = h + headerSize;
    for (qint64 i = 0; i < nodes; ++i) {
        double d = 0;
        switch (type) {
        case 0: d = NbRead<float>(v + i * 4); break;
        case 1: d = NbRead<double>(v + i * 8); break;
        case 2: d = double(quint8(v[i])); break;
        default: d = NbRead<quint16>(v + i * 2); break;
        }
        // Integer grids mark blank nodes with their own blank value.
        if ((type >= 2 && d == blank) || (type < 2 && NbIsBlank(d)))
            d = NbBlank;
        // Whatever the file's type, a blank node is NbBlank from here on, so NbIsBlank recognises
        // it.
        AGrid.Values[size_t(i)] = d;
    }
    return true;
}

// Writes the grid as GRD3 with double values. The box cuts x and y as in NbGridText, while every
// layer in z is kept. The result is empty when fewer than two nodes are left in x or y.
QByteArray NbGrid3DBytes(const double *AValues, int ANx, int ANy, int ANz, double AX0, double AY0, double AZ0,
                         double ASx, double ASy, double ASz, double AMinX, double AMaxX, double AMinY, double AMaxY)
{
    if (!std::isfinite(AMinX) || !std::isfinite(AMaxX) || !std::isfinite(AMinY) || !std::isfinite(AMaxY))
        NbRefuse(400, QStringLiteral("The box of a grid must be finite numbers"));
    if (ANx < 2 || ANy < 2 || ANz < 1 || !(ASx > 0) || !(ASy > 0))
        return {};
    int i0 = 0, i1 = ANx - 1, j0 = 0, j1 = ANy - 1;
    if (AMaxX > AMinX && AMaxY > AMinY) {
        constexpr double Eps = 1e-9;
        i0 = std::max(0, NbClampedIndex(std::ceil((AMinX - AX0) / ASx - Eps), ANx));
        i1 = std::min(ANx - 1, NbClampedIndex(std::floor((AMaxX - AX0) / ASx + Eps), ANx));
        j0 = std::max(0, NbClampedIndex(std::ceil((AMinY - AY0) / ASy - Eps), ANy));
        j1 = std::min(ANy - 1, NbClampedIndex(std::floor((AMaxY - AY0) / ASy + Eps), ANy));
    }
    if (i1 - i0 < 1 || j1 - j0 < 1)
        return {};
    const int nx = i1 - i0 + 1, ny = j1 - j0 + 1;
    // Blank nodes stay out of the range; a cut of nothing but blanks has the range 0 to 0.
    double vmin = 0, vmax = 0;
    bool any = false;
    for (int k = 0; k < ANz; ++k)
        for (int j = j0; j <= j1; ++j)
            for (int i = i0; i <= i1; ++i) {
                const double v = AValues[(qint64(k) * ANy + j) * ANx + i];
                if (NbIsBlank(v))
                    continue;
                vmin = any ? std::min(vmin, v) : v;
                vmax = any ? std::max(vmax, v) : v;
                any = true;
            }
    QByteArray out;
    out.reserve(NbGrd3HeaderSize + qsizetype(nx) * ny * ANz * qsizetype(sizeof(double)));
    // The fields must keep this order and these widths, since NbReadGrid3D reads them at fixed
    // offsets: 24 bytes up to the counts, 12 for the counts and 64 for the eight doubles make the
    // 100 of NbGrd3HeaderSize.
    out.append("GRD3", 4);
    NbAppend<std::int32_t>(out, 1);
    NbAppend<std::int32_t>(out, std::int32_t(NbGrd3HeaderSize));
    NbAppend<std::int32_t>(out, 1); // double values
    NbAppend<double>(out, NbBlank);
    NbAppend<std::int32_t>(out, nx);
    NbAppend<std::int32_t>(out, ny);
    NbAppend<std::int32_t>(out, ANz);
    for (const double d : {AX0 + i0 * ASx, AY0 + j0 * ASy, AZ0, ASx, ASy, ASz, vmin, vmax})
        NbAppend<double>(out, d);
    // Nodes along x lie next to each other, so each row of the cut is copied in one piece,
    // starting at column i0.
    for (int k = 0; k < ANz; ++k)
        for (int j = j0; j <= j1; ++j)
            out.append(reinterpret_cast<const char *>(AValues + (qint64(k) * ANy + j) * ANx + i0),
                       qsizetype(nx) * qsizetype(sizeof(double)));
    return out;
}

bool NbIsProtectedSecret(const QString &AStored)
{
    return AStored.startsWith(NbSecretPrefix);
}

// Seals AClear with AES-256-GCM and returns the prefix followed by the Base64 of nonce, sealed
// bytes and tag. The sealed part is as long as the UTF-8 text: three bytes make 12 + 3 + 16 = 31,
// which is 44 characters after the prefix.
QString NbProtectSecret(const QByteArray &AKey, const QString &AClear)
{
    if (AClear.isEmpty())
        return QStringLiteral(""); // empty, not NULL
    if (AKey.size() != 32)
        NbRefuse(500, QStringLiteral("The service has no key to protect passwords with"));
    const QByteArray clear = AClear.toUtf8();
    QByteArray nonce(NbNonceBytes, Qt::Uninitialized);
    // A fresh nonce for each call: GCM loses its protection when one key meets the same nonce
    // twice. It also makes equal passwords look different once stored.
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(nonce.data()), NbNonceBytes / 4);
    QByteArray sealed(clear.size(), Qt::Uninitialized);
    QByteArray tag(NbTagBytes, Qt::Uninitialized);
    TNbCipher ctx(EVP_CIPHER_CTX_new());
    int n = 0, last = 0;
    // The steps depend on their order: the cipher is chosen first, the nonce length is set before
    // the nonce is given, and the tag exists only after the final step.
    const bool ok =
        ctx && EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1
        && EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, NbNonceBytes, nullptr) == 1
        && EVP_EncryptInit_ex(ctx.get(), nullptr, nullptr, reinterpret_cast<const unsigned char *>(AKey.constData()),
                              reinterpret_cast<const unsigned char *>(nonce.constData()))
               == 1
        && EVP_EncryptUpdate(ctx.get(), reinterpret_cast<unsigned char *>(sealed.data()), &n,
                             reinterpret_cast<const unsigned char *>(clear.constData()), int(clear.size()))
               == 1
        && EVP_EncryptFinal_ex(ctx.get(), reinterpret_cast<unsigned char *>(sealed.data()) + n, &last) == 1
        && EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, NbTagBytes, tag.data()) == 1;
    if (!ok)
        NbRefuse(500, QStringLiteral("The password cannot be protected"));
    return NbSecretPrefix + QString::fromLatin1((nonce + sealed + tag).toBase64());
}

// A value without the prefix is handed back as it is, and AClearForm, when given, tells the caller
// that it was stored in the clear. False means a key of the wrong size, a value too short, or a
// tag that does not match, as with another key or changed bytes; AClear is then empty.
bool NbUnprotectSecret(const QByteArray &AKey, const QString &AStored, QString &AClear, bool *AClearForm)
{
    AClear.clear();
    if (AClearForm)
        *AClearForm = false;
    if (!NbIsProtectedSecret(AStored)) {
        AClear = AStored;
        if (AClearForm)
            *AClearForm = !AStored.isEmpty();
        return true;
    }
    if (AKey.size() != 32)
        return false;
    const QByteArray raw = QByteArray::fromBase64(AStored.mid(NbSecretPrefix.size()).toLatin1());
    // Nonce and tag alone take 28 bytes; with fewer, the length of the sealed part would be
    // negative.
    if (raw.size() < NbNonceBytes + NbTagBytes)
        return false;
    const QByteArray nonce = raw.left(NbNonceBytes);
    const QByteArray sealed = raw.mid(NbNonceBytes, raw.size() - NbNonceBytes - NbTagBytes);
    QByteArray tag = raw.right(NbTagBytes);
    QByteArray clear(sealed.size(), Qt::Uninitialized);
    TNbCipher ctx(EVP_CIPHER_CTX_new());
    int n = 0, last = 0;
    // The tag must be set before the final step, which compares it. The text decrypted until then
    // is unproven, so AClear is filled only after that step succeeds.
    const bool ok =
        ctx && EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1
        && EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, NbNonceBytes, nullptr) == 1
        && EVP_DecryptInit_ex(ctx.get(), nullptr, nullptr, reinterpret_cast<const unsigned char *>(AKey.constData()),
                              reinterpret_cast<const unsigned char *>(nonce.constData()))
               == 1
        && EVP_DecryptUpdate(ctx.get(), reinterpret_cast<unsigned char *>(clear.data()), &n,
                             reinterpret_cast<const unsigned char *>(sealed.constData()), int(sealed.size()))
               == 1
        && EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, NbTagBytes, tag.data()) == 1
        && EVP_DecryptFinal_ex(ctx.get(), reinterpret_cast<unsigned char *>(clear.data()) + n, &last) == 1;
    if (!ok)
        return false;
    AClear = QString::fromUtf8(clear.constData(), n + last);
    return true;
}

// Hashes the file's content with SHA-256, so a file of any length from 32 bytes up gives a key of
// exactly 32. Every byte read counts: a line break added at the end gives another key, and
// passwords sealed before no longer open.
QByteArray NbReadServiceKey(const QString &AFile, QString &AError)
{
    if (AFile.isEmpty()) {
        AError = QStringLiteral("the service's key file is not given: name it with --secret-file or "
                                "KV_NB_SECRET_FILE (a file of at least 32 random bytes, readable by the service only)");
        return {};
    }
    QFile f(AFile);
    if (!f.open(QIODevice::ReadOnly)) {
        AError = QStringLiteral("the service's key file %1 cannot be read: %2").arg(AFile, f.errorString());
        return {};
    }
    // Only the first 65536 bytes go into the key, which also bounds the read when the name leads
    // to something endless.
    const QByteArray content = f.read(1 << 16);
    if (content.size() < 32) {
        AError = QStringLiteral("the service's key file %1 holds fewer than 32 bytes").arg(AFile);
        return {};
    }
    return QCryptographicHash::hash(content, QCryptographicHash::Sha256);
}
