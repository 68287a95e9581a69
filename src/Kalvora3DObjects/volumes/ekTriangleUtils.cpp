/*
 * Turns a ring of coordinates into triangles by way of files in the work folder. The shared
 * Triangulate writes the ring as a .poly file, has TekTriangleItem run the program on it and reads
 * the .ele and .node files back; the two public functions differ only in which program they name.
 * Each stage must succeed before the next one starts.
 */
#include "ekTriangleUtils.h"

#include "ekTriangleFiles.h"
#include "ekTriangleItem.h"
#include "kvErrors.h"
#include "kvUserQuestion.h"
#include "qmTypes.h"

#include <QFile>

#include <memory>

namespace {

void ShowError(const QString &AText)
{
    AskUser(AText, TMsgDlgType::mtError, TMsgDlgButtons{TMsgDlgBtn::mbOK});
}

bool Triangulate(const QString &AWorkFolder, const TqmCoords *ARing, TTriangles &ATriangles,
                 const QString *ATriangleExeName)
{
    const QString input = AWorkFolder + QStringLiteral("/Triangle.poly");
    // An old input is removed first, and a file that is still there afterwards stops the run, so
    // the triangulator never works on a former ring.
    if (QFile::exists(input))
        QFile::remove(input);
    if (QFile::exists(input)) {
        ShowError(QStringLiteral("Could not delete triangle poly file: ") + input);
        return false;
    }
    try {
        TekTriFilePoly poly;
        const int n = ARing->Count();
        for (int i = 0; i < n; ++i) {
            const TqmCoord *c = (*ARing)[i];
            poly.AddCoord(c->Easting(), c->Northing());
            // Each point is joined to the next and the last to the first: four points give the
            // segments 0-1, 1-2, 2-3 and 3-0.
            poly.AddSegment(i, i + 1 < n ? i + 1 : 0);
        }
        poly.SaveAs(input);
    } catch (const kv::EKvError &e) {
        ShowError(e.Message());
        return false;
    }
    if (!QFile::exists(input))
        return false;

    std::unique_ptr<TekTriangleItem> item =
        ATriangleExeName ? std::make_unique<TekTriangleItem>(input, AWorkFolder, *ATriangleExeName)
                         : std::make_unique<TekTriangleItem>(input, AWorkFolder);
    if (!item->Execute())
        return false;
    try {
        TekTriFileEle ele;
        TekTriFileNode node;
        ele.Load(item->OutEleFileName());
        node.Load(item->OutNodeFileName());
        // The triangles are collected in a local list and moved out only when all corners are
        // resolved, so an error while reading leaves ATriangles as the caller passed it.
        TTriangles result(std::size_t(ele.Elements()->Count()));
        const TekTriCoords *coords = node.Coords();
        // Corner numbers index the vertex list from 0; a number outside it
        // raises a list error, reported below.
        const auto corner = [coords](int AIndex) {
            const TekTriCoord *c = (*coords)[AIndex];
            return TCoordXYZ{c->X, c->Y, 0.0};
        };
        for (int i = 0; i < ele.Elements()->Count(); ++i) {
            const TekTriElement *e = (*ele.Elements())[i];
            result[std::size_t(i)] = TTriangle{corner(e->Point1), corner(e->Point2), corner(e->Point3)};
        }
        ATriangles = std::move(result);
        return true;
    } catch (const kv::EKvError &e) {
        ShowError(e.Message());
        return false;
    }
}

} // namespace

bool TriangulatePolygon(const QString &AWorkFolder, const TqmCoords *ARing, TTriangles &ATriangles)
{
    return Triangulate(AWorkFolder, ARing, ATriangles, nullptr);
}

bool TriangulatePolygon(const QString &AWorkFolder, const TqmCoords *ARing, TTriangles &ATriangles,
                        const QString &ATriangleExeName)
{
    return Triangulate(AWorkFolder, ARing, ATriangles, &ATriangleExeName);
}
