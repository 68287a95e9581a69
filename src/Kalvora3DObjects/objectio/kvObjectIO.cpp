/*
 * Writes grids and triangle lists as STL, OBJ or DXF and reads those formats back into a triangle
 * mesh. Every grid export walks the same cell traversal, which skips blank nodes, and sends its
 * bytes through a block buffer that has to be flushed at the end. DXF is never handled directly:
 * an external converter translates between it and OBJ. Malformed input and failed writes are
 * reported as exceptions, while a converter that fails is reported by a false result.
 */
#include "kvObjectIO.h"

#include "qmGrid.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSaveFile>
#include <QTemporaryDir>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>

// Floats and counts are copied into and out of STL records byte for byte, and the format is
// little-endian.
static_assert(std::endian::native == std::endian::little, "STL is written in host byte order");

// Takes the cross product of AB and AC, so the direction follows the order of the corners:
// (0,0,0), (1,0,0), (0,1,0) gives (0,0,1). A triangle without area has length 0 and keeps the zero
// vector instead of being divided by zero.
void KvObjectIO::UnitNormal(const double *A, const double *B, const double *C, double *N)
{
    const double ux = B[0] - A[0], uy = B[1] - A[1], uz = B[2] - A[2];
    const double vx = C[0] - A[0], vy = C[1] - A[1], vz = C[2] - A[2];
    N[0] = uy * vz - uz * vy;
    N[1] = uz * vx - ux * vz;
    N[2] = ux * vy - uy * vx;
    const double len = std::sqrt(N[0] * N[0] + N[1] * N[1] + N[2] * N[2]);
    if (len > 0)
        for (int k = 0; k < 3; ++k)
            N[k] /= len;
}

// Appends nine floats to Vertices and nine to Normals, which keeps the two arrays parallel. The
// pointers must not point into Vertices itself, since inserting may move its storage.
void TKvTriangleMesh::AddTriangle(const float *A, const float *B, const float *C)
{
    Vertices.insert(Vertices.end(), A, A + 3);
    Vertices.insert(Vertices.end(), B, B + 3);
    Vertices.insert(Vertices.end(), C, C + 3);
    const double a[3] = {A[0], A[1], A[2]}, b[3] = {B[0], B[1], B[2]}, c[3] = {C[0], C[1], C[2]};
    double n[3];
    KvObjectIO::UnitNormal(a, b, c, n);
    // The face normal is repeated for each corner, which gives flat shading.
    for (int k = 0; k < 3; ++k) {
        Normals.push_back(float(n[0]));
        Normals.push_back(float(n[1]));
        Normals.push_back(float(n[2]));
    }
}

namespace {

// Visits the grid's triangles in export order, leaving out those with a blank
// node. AVisit(const double *a, const double *b, const double *c), each x, y, z.
template <class F> void ForEachGridTriangle(const TGrid &AGrid, F &&AVisit)
{
    const std::int32_t nx = AGrid.NumNodesX(), ny = AGrid.NumNodesY();
    // A cell needs two nodes in each direction, so a smaller grid has no triangles.
    if (nx < 2 || ny < 2)
        return;
    // Only two node rows are held at a time, and each node is read from the grid once per
    // traversal.
    std::vector<double> row0(nx), row1(nx);
    std::vector<char> blank0(nx), blank1(nx);
    auto fetch = [&](std::int32_t i, std::vector<double> &values, std::vector<char> &blank) {
        for (std::int32_t j = 0; j < nx; ++j) {
            const double v = AGrid.GetValue(j, i);
            values[j] = v;
            // NaN and infinite values count as blank too, so they never reach a file.
            blank[j] = AGrid.IsBlankValue(v) || !std::isfinite(v);
        }
    };
    fetch(0, row0, blank0);
    const double minX = AGrid.MinX(), minY = AGrid.MinY();
    const double dx = AGrid.NodeSpacingX(), dy = AGrid.NodeSpacingY();
    for (std::int32_t i = 0; i < ny - 1; ++i) {
        fetch(i + 1, row1, blank1);
        // Calculated from the index and not by adding the spacing repeatedly, so rounding errors
        // do not build up across the grid.
        const double y0 = minY + i * dy, y1 = minY + (i + 1) * dy;
        for (std::int32_t j = 0; j < nx - 1; ++j) {
            const double x0 = minX + j * dx, x1 = minX + (j + 1) * dx;
            const double p00[3] = {x0, y0, row0[j]};
            const double p01[3] = {x0, y1, row1[j]};
            const double p10[3] = {x1, y0, row0[j + 1]};
            const double p11[3] = {x1, y1, row1[j + 1]};
            // The cell is split along the diagonal from p01 to p10. A blank p00 or p11 costs one
            // triangle, a blank p01 or p10 both. With positive spacing this corner order makes the
            // normals of a flat grid point down, (0, 0, -1).
            if (!blank0[j] && !blank1[j] && !blank0[j + 1])
                AVisit(p00, p01, p10);
            if (!blank0[j + 1] && !blank1[j] && !blank1[j + 1])
                AVisit(p10, p01, p11);
        }
        // The upper row becomes the lower row of the next cells, and the old buffers are reused
        // for the next fetch.
        row0.swap(row1);
        blank0.swap(blank1);
    }
}

// Collects bytes and hands them to the device in large blocks.
class TBufferedWriter
{
public:
    // No destructor writes the rest, so whoever uses the writer has to call Flush after the last
    // Append.
    explicit TBufferedWriter(QIODevice &ADevice) : FDevice(ADevice) { FBuffer.reserve(Capacity); }
    void Append(const char *AData, std::size_t ASize)
    {
        // Flushing before the block would overflow keeps the buffer within its reserved 4 MiB as
        // long as single pieces are smaller than that.
        if (FBuffer.size() + ASize > Capacity)
            Flush();
        FBuffer.insert(FBuffer.end(), AData, AData + ASize);
    }
    void Flush()
    {
        if (FBuffer.empty())
            return;
        // A short write counts as a failure as well, for instance on a full disk.
        if (FDevice.write(FBuffer.data(), qint64(FBuffer.size())) != qint64(FBuffer.size()))
            throw EKvObjectIOError(QStringLiteral("Cannot write the mesh: %1").arg(FDevice.errorString()));
        FBuffer.clear();
    }

private:
    static constexpr std::size_t Capacity = 4 << 20;
    QIODevice &FDevice;
    std::vector<char> FBuffer;
};

void AppendNumber(TBufferedWriter &AWriter, double AValue)
{
    char buf[40];
    // to_chars ignores the locale, so the decimal separator is always a dot. It adds no
    // terminating zero, so the length comes from the returned pointer. With 15 significant digits
    // the longest text has 22 characters, which fits the buffer.
    auto res = std::to_chars(buf, buf + sizeof buf, AValue, std::chars_format::general, 15);
    AWriter.Append(buf, std::size_t(res.ptr - buf));
}

void AppendUInt(TBufferedWriter &AWriter, std::uint64_t AValue)
{
    char buf[24];
    auto res = std::to_chars(buf, buf + sizeof buf, AValue);
    AWriter.Append(buf, std::size_t(res.ptr - buf));
}

} // namespace

namespace KvObjectIO {

std::uint64_t CountGridTriangles(const TGrid &AGrid)
{
    std::uint64_t count = 0;
    ForEachGridTriangle(AGrid, [&](const double *, const double *, const double *) { ++count; });
    return count;
}

std::uint64_t ExportGridToSTL(const TGrid &AGrid, QIODevice &ADevice)
{
    // The count stands in the header ahead of the triangles, so the grid is traversed once to
    // count and once to write. It must not change in between, or the header would no longer match
    // the records.
    const std::uint64_t count = CountGridTriangles(AGrid);
    // The count field of an STL file has 32 bits.
    if (count > 0xFFFFFFFFull)
        throw EKvObjectIOError(QStringLiteral("Too many triangles for an STL file: %1").arg(count));
    TBufferedWriter out(ADevice);
    // 80 bytes of text followed by the 4-byte count. The zero padding is not taken for text by
    // ImportSTL, which looks for characters from 1 to 31.
    char header[84] = {};
    std::memcpy(header, StlHeaderText, sizeof StlHeaderText - 1);
    const std::uint32_t count32 = std::uint32_t(count);
    std::memcpy(header + 80, &count32, 4);
    out.Append(header, sizeof header);
    ForEachGridTriangle(AGrid, [&](const double *a, const double *b, const double *c) {
        // One record is the normal and three corners, 12 floats or 48 bytes, followed by a 2-byte
        // attribute field set to zero: 50 bytes. It is put together in a byte array because a
        // struct could be padded.
        float rec[12];
        double n[3];
        UnitNormal(a, b, c, n);
        rec[0] = float(n[0]);
        rec[1] = float(n[1]);
        rec[2] = float(n[2]);
        for (int k = 0; k < 3; ++k) {
            rec[3 + k] = float(a[k]);
            rec[6 + k] = float(b[k]);
            rec[9 + k] = float(c[k]);
        }
        char bytes[50];
        std::memcpy(bytes, rec, 48);
        bytes[48] = bytes[49] = 0;
        out.Append(bytes, 50);
    });
    out.Flush();
    return count;
}

std::uint64_t ExportTrianglesToSTL(const std::vector<float> &AVertices, QIODevice &ADevice)
{
    // Nine floats make a triangle and an incomplete rest is ignored: 20 floats give 2 triangles.
    const std::uint64_t count = AVertices.size() / 9;
    if (count > 0xFFFFFFFFull)
        throw EKvObjectIOError(QStringLiteral("Too many triangles for an STL file: %1").arg(count));
    TBufferedWriter out(ADevice);
    char header[84] = {};
    std::memcpy(header, StlHeaderText, sizeof StlHeaderText - 1);
    const std::uint32_t count32 = std::uint32_t(count);
    std::memcpy(header + 80, &count32, 4);
    out.Append(header, sizeof header);
    for (std::uint64_t t = 0; t < count; ++t) {
        const float *v = AVertices.data() + t * 9;
        const double a[3] = {v[0], v[1], v[2]}, b[3] = {v[3], v[4], v[5]}, c[3] = {v[6], v[7], v[8]};
        double n[3];
        UnitNormal(a, b, c, n);
        float rec[12] = {float(n[0]), float(n[1]), float(n[2])};
        // The corners already lie in record order, so their 36 bytes go in unchanged behind the
        // normal.
        std::memcpy(rec + 3, v, 36);
        char bytes[50];
        std::memcpy(bytes, rec, 48);
        bytes[48] = bytes[49] = 0;
        out.Append(bytes, 50);
    }
    out.Flush();
    return count;
}

std::uint64_t ExportGridToOBJ(const TGrid &AGrid, QIODevice &ADevice)
{
    TBufferedWriter out(ADevice);
    static constexpr char first[] = "#Kalvora3D Obj Export\r\n";
    out.Append(first, sizeof first - 1);
    std::uint64_t count = 0;
    // Each triangle writes its own three vertices, shared nodes included. That makes the face
    // lines predictable from the count alone, without an index table.
    ForEachGridTriangle(AGrid, [&](const double *a, const double *b, const double *c) {
        for (const double *p : {a, b, c}) {
            out.Append("v ", 2);
            for (int k = 0; k < 3; ++k) {
                out.Append(" ", 1);
                AppendNumber(out, p[k]);
            }
            out.Append("\r\n", 2);
        }
        ++count;
    });
    // OBJ counts vertices from 1, so triangle t = 2 refers to 7, 8 and 9.
    for (std::uint64_t t = 0; t < count; ++t) {
        out.Append("f ", 2);
        AppendUInt(out, 3 * t + 1);
        out.Append(" ", 1);
        AppendUInt(out, 3 * t + 2);
        out.Append(" ", 1);
        AppendUInt(out, 3 * t + 3);
        out.Append("\r\n", 2);
    }
    out.Flush();
    return count;
}

void WriteFileSafely(const QString &AFileName, const std::function<void(QIODevice &)> &AWriter)
{
    QSaveFile file(AFileName);
    if (!file.open(QIODevice::WriteOnly))
        throw EKvObjectIOError(QStringLiteral("Cannot create %1: %2").arg(AFileName, file.errorString()));
    // QSaveFile writes to a temporary file and replaces the target only on commit. If the writer
    // throws, commit is not reached and an existing file keeps its content.
    AWriter(file);
    if (!file.commit())
        throw EKvObjectIOError(QStringLiteral("Cannot write %1: %2").arg(AFileName, file.errorString()));
}

bool ExportGridToDXF(const TGrid &AGrid, const QString &AFileName, const QString &AMeshConv)
{
    const QFileInfo info(AFileName);
    // Only the last suffix is exchanged, so "site.v2.dxf" goes through "site.v2.obj" in the same
    // folder. That file stays there after the conversion.
    const QString objName = info.dir().filePath(info.completeBaseName() + QStringLiteral(".obj"));
    WriteFileSafely(objName, [&](QIODevice &dev) { ExportGridToOBJ(AGrid, dev); });
    // The converter writes next to its input, named after it.
    if (!RunMeshConv(AMeshConv, {objName, QStringLiteral("-tri"), QStringLiteral("-c"), QStringLiteral("dxf")}))
        return false;
    // A successful exit alone is not enough; the requested file has to be there too.
    return QFileInfo::exists(AFileName);
}

QString MeshConvProgram()
{
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("meshconv"));
}

bool RunMeshConv(const QString &AMeshConv, const QStringList &AArguments)
{
    QProcess process;
    // Normal output is discarded, while error output stays separate so that it can go into the
    // warning below.
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setProcessChannelMode(QProcess::SeparateChannels);
    process.start(AMeshConv, AArguments);
    if (!process.waitForStarted()) {
        qWarning().noquote()
            << (QStringLiteral("Mesh converter %1 did not start: %2").arg(AMeshConv, process.errorString()));
        return false;
    }
    // Waits without a time limit, so the calling thread is blocked until the converter ends.
    process.waitForFinished(-1);
    // The exit code means something only after a normal exit, so a crash is tested for first.
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        qWarning().noquote() << (QStringLiteral("Mesh converter %1 failed (%2): %3")
                                     .arg(AMeshConv)
                                     .arg(process.exitCode())
                                     .arg(QString::fromLocal8Bit(process.readAllStandardError()).trimmed()));
        return false;
    }
    return true;
}

namespace {

float WordToFloat(const QString &AWord)
{
    bool ok = false;
    const double v = AWord.toDouble(&ok);
    // A word that is not a number reads as 0 here, whereas ImportOBJ throws for one.
    return ok ? float(v) : 0.0f;
}

TKvTriangleMesh ImportSTLText(QIODevice &ADevice)
{
    TKvTriangleMesh mesh;
    QStringList lines;
    // Upper case makes the keyword tests below independent of how the file spells them.
    while (!ADevice.atEnd())
        lines.append(QString::fromLatin1(ADevice.readLine()).trimmed().toUpper());
    // Text that does not start with SOLID gives an empty mesh and no exception.
    if (lines.isEmpty() || !lines.first().startsWith(QLatin1String("SOLID")))
        return mesh;
    // A facet takes seven lines, and the SOLID and ENDSOLID lines come off first: 16 lines give
    // room for 2 facets. This only reserves memory, so a file laid out differently is still read.
    const qsizetype capacity = std::max<qsizetype>(0, (lines.size() - 2) / 7);
    mesh.Vertices.reserve(std::size_t(capacity) * 9);
    mesh.Normals.reserve(std::size_t(capacity) * 9);
    static const QRegularExpression separators(QStringLiteral("[ ,\\t]+"));
    qsizetype n = 1;
    // Every access goes through this check, so a file without ENDSOLID ends in an exception and
    // not in a read past the list.
    auto line = [&](qsizetype k) -> const QString & {
        if (k >= lines.size())
            throw EKvObjectIOError(QStringLiteral("Unexpected end of STL file"));
        return lines[k];
    };
    while (!line(n).startsWith(QLatin1String("ENDSOLID"))) {
        if (line(n).startsWith(QLatin1String("FACET NORMAL "))) {
            const QStringList words = line(n).split(separators, Qt::SkipEmptyParts);
            // FACET, NORMAL and three numbers.
            if (words.size() != 5)
                throw EKvObjectIOError(QStringLiteral("Invalid Normal"));
            const float normal[3] = {WordToFloat(words[2]), WordToFloat(words[3]), WordToFloat(words[4])};
            ++n;
            // A facet without a loop adds nothing, but its next line then has to be ENDFACET.
            if (line(n).startsWith(QLatin1String("OUTER LOOP"))) {
                float v[3][3];
                for (int k = 0; k < 3; ++k) {
                    ++n;
                    const QStringList vw = line(n).split(separators, Qt::SkipEmptyParts);
                    if (vw.size() != 4 || vw[0] != QLatin1String("VERTEX"))
                        throw EKvObjectIOError(QStringLiteral("Invalid Vertex"));
                    for (int c = 0; c < 3; ++c)
                        v[k][c] = WordToFloat(vw[c + 1]);
                }
                ++n;
                if (!line(n).startsWith(QLatin1String("ENDLOOP")))
                    throw EKvObjectIOError(QStringLiteral("End of Loop Not Found"));
                // Added only once the loop is complete. The normal is the one from the file and is
                // not recalculated, unlike in the binary import.
                for (int k = 0; k < 3; ++k) {
                    mesh.Vertices.insert(mesh.Vertices.end(), v[k], v[k] + 3);
                    mesh.Normals.insert(mesh.Normals.end(), normal, normal + 3);
                }
                ++n;
            }
            if (!line(n).startsWith(QLatin1String("ENDFACET")))
                throw EKvObjectIOError(QStringLiteral("End of Facet Not found"));
        }
        // Steps over ENDFACET, and also over any line between facets that is not recognised.
        ++n;
    }
    return mesh;
}

TKvTriangleMesh ImportSTLBinary(QIODevice &ADevice)
{
    TKvTriangleMesh mesh;
    char header[84];
    if (ADevice.read(header, 84) != 84)
        throw EKvObjectIOError(QStringLiteral("The STL file is shorter than its header"));
    std::uint32_t count = 0;
    std::memcpy(&count, header + 80, 4);
    const qint64 available = ADevice.bytesAvailable();
    // Compares the count with the real size before memory is reserved for it: 1000 triangles need
    // 50000 bytes. A sequential device cannot tell its full size, so there the reads below find a
    // shortage.
    if (available >= 0 && !ADevice.isSequential() && std::uint64_t(available) < std::uint64_t(count) * 50)
        throw EKvObjectIOError(QStringLiteral("The STL file names %1 triangles but holds only %2 bytes of triangles")
                                   .arg(count)
                                   .arg(available));
    mesh.Vertices.reserve(std::size_t(count) * 9);
    mesh.Normals.reserve(std::size_t(count) * 9);
    // Reads at most 65536 records, about 3.3 MB, at a time: 100000 triangles arrive as 65536 and
    // then 34464.
    constexpr std::uint32_t chunk = 65536;
    std::vector<char> buf(std::size_t(chunk) * 50);
    for (std::uint32_t done = 0; done < count;) {
        const std::uint32_t n = std::min(chunk, count - done);
        const qint64 want = qint64(n) * 50;
        if (ADevice.read(buf.data(), want) != want)
            throw EKvObjectIOError(QStringLiteral("The STL file ends inside triangle %1").arg(done));
        for (std::uint32_t t = 0; t < n; ++t) {
            float v[9];
            // Skips the 12 bytes of the stored normal, which AddTriangle calculates anew, and
            // ignores the 2 attribute bytes. The copy is needed because records of 50 bytes do not
            // keep floats aligned.
            std::memcpy(v, buf.data() + std::size_t(t) * 50 + 12, 36);
            mesh.AddTriangle(v, v + 3, v + 6);
        }
        done += n;
    }
    return mesh;
}

} // namespace

TKvTriangleMesh ImportSTL(QIODevice &ADevice)
{
    // peek leaves the bytes in the device, so the chosen importer starts at the beginning of the
    // file.
    const QByteArray head = ADevice.peek(84);
    bool text = false;
    for (qsizetype k = 0; k < std::min<qsizetype>(80, head.size()); ++k) {
        const unsigned char c = static_cast<unsigned char>(head[k]);
        // A control character such as a line break or tab within the first 80 bytes marks a text
        // file. Zero does not count, since binary headers are often padded with it.
        if (c >= 1 && c <= 31) {
            text = true;
            break;
        }
    }
    return text ? ImportSTLText(ADevice) : ImportSTLBinary(ADevice);
}

TKvTriangleMesh ImportOBJ(QIODevice &ADevice)
{
    TKvTriangleMesh mesh;
    // Corner positions as listed in the file. The mesh gets copies of them per triangle, so a
    // shared vertex appears there several times.
    std::vector<float> vertices;
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    int lineNo = 0;
    while (!ADevice.atEnd()) {
        const QString line = QString::fromUtf8(ADevice.readLine()).trimmed();
        ++lineNo;
        // The blank or tab after the letter keeps "vn" and "vt" lines out; they are ignored like
        // every other kind of line.
        if (line.startsWith(QLatin1String("v ")) || line.startsWith(QLatin1String("v\t"))) {
            const QStringList w = line.split(blanks, Qt::SkipEmptyParts);
            if (w.size() < 4)
                throw EKvObjectIOError(QStringLiteral("Invalid vertex in line %1").arg(lineNo));
            for (int c = 1; c <= 3; ++c) {
                bool ok = false;
                const double v = w[c].toDouble(&ok);
                if (!ok)
                    throw EKvObjectIOError(QStringLiteral("Invalid number in line %1").arg(lineNo));
                vertices.push_back(float(v));
            }
        } else if (line.startsWith(QLatin1String("f ")) || line.startsWith(QLatin1String("f\t"))) {
            const QStringList w = line.split(blanks, Qt::SkipEmptyParts);
            std::vector<std::size_t> idx;
            // Counts the vertices read so far, so a face can refer only to those listed above it.
            const long long nv = static_cast<long long>(vertices.size() / 3);
            for (qsizetype k = 1; k < w.size(); ++k) {
                bool ok = false;
                // Only the position index is used: "7/1/3" gives 7. A negative index counts back
                // from the latest vertex, so with 10 vertices -1 becomes 10, stored as 9.
                long long i = w[k].section(QLatin1Char('/'), 0, 0).toLongLong(&ok);
                if (ok && i < 0)
                    i = nv + i + 1;
                if (!ok || i < 1 || i > nv)
                    throw EKvObjectIOError(QStringLiteral("Invalid face in line %1").arg(lineNo));
                idx.push_back(std::size_t(i - 1));
            }
            // Splits a polygon into a fan around its first corner: a quad 0, 1, 2, 3 gives 0, 1, 2
            // and 0, 2, 3. That suits convex faces; fewer than three corners give no triangle.
            for (std::size_t k = 2; k < idx.size(); ++k)
                mesh.AddTriangle(&vertices[idx[0] * 3], &vertices[idx[k - 1] * 3], &vertices[idx[k] * 3]);
        }
    }
    return mesh;
}

TKvTriangleMesh ImportDXF(const QString &AFileName, const QString &AMeshConv, const QString &AWorkDir)
{
    if (!QFileInfo::exists(AFileName))
        throw EKvObjectIOError(QStringLiteral("File not found: %1").arg(AFileName));
    // The folder and its content are deleted when this object goes out of scope, so the mesh has
    // to be read completely before returning.
    QTemporaryDir dir(QDir(AWorkDir.isEmpty() ? QDir::tempPath() : AWorkDir).filePath(QStringLiteral("dxf-XXXXXX")));
    if (!dir.isValid())
        throw EKvObjectIOError(QStringLiteral("Cannot create a working folder in %1").arg(AWorkDir));
    // Passed to the converter without a suffix; the result is then looked for under this name with
    // ".obj" added.
    const QString base = dir.filePath(QFileInfo(AFileName).completeBaseName());
    if (!RunMeshConv(AMeshConv, {AFileName, QStringLiteral("-c"), QStringLiteral("obj"), QStringLiteral("-o"), base}))
        throw EKvObjectIOError(QStringLiteral("The mesh converter could not read %1").arg(AFileName));
    QFile obj(base + QStringLiteral(".obj"));
    if (!obj.open(QIODevice::ReadOnly))
        throw EKvObjectIOError(QStringLiteral("The mesh converter wrote no mesh for %1").arg(AFileName));
    return ImportOBJ(obj);
}

} // namespace KvObjectIO
