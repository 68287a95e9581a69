// The viewer: layers in drawing order, the view, painting and export.
#include "kvGis.h"

#include <gdal_priv.h>

#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QSaveFile>
#include <QTextStream>

#include <algorithm>
#include <cmath>

namespace {
// TIFF pictures go through GDAL (Qt may lack a TIFF writer): RGBA, written
// under a temporary name and renamed into place.
void WriteTiff(const QString &fileName, const QImage &image)
{
    // The drivers have to be registered before the lookups by name can find them.
    GDALAllRegister();
    // Export paints into a premultiplied image, while the file is tagged with unassociated alpha.
    // Without this conversion half-transparent red would go out as 128,0,0,128 instead of
    // 255,0,0,128.
    const QImage img = image.convertToFormat(QImage::Format_ARGB32);
    const int w = img.width(), h = img.height();
    GDALDriver *mem = GetGDALDriverManager()->GetDriverByName("MEM");
    GDALDriver *tiff = GetGDALDriverManager()->GetDriverByName("GTiff");
    if (!mem || !tiff)
        throw EKvGisError(QStringLiteral("Cannot write the image %1: no TIFF driver").arg(fileName));
    GDALDatasetUniquePtr ds(mem->Create("", w, h, 4, GDT_Byte, nullptr));
    // One buffer holds a single colour plane and is refilled for each of the four bands. GDAL
    // numbers bands from 1, hence b + 1 in the write. The cast comes before the product so that
    // the size is not computed in int.
    std::vector<GByte> band(static_cast<std::size_t>(w) * h);
    for (int b = 0; b < 4; ++b) {
        for (int y = 0; y < h; ++y) {
            const auto *line = reinterpret_cast<const QRgb *>(img.constScanLine(y));
            for (int x = 0; x < w; ++x) {
                const QRgb c = line[x];
                band[static_cast<std::size_t>(y) * w + x] = static_cast<GByte>(b == 0   ? qRed(c)
                                                                               : b == 1 ? qGreen(c)
                                                                               : b == 2 ? qBlue(c)
                                                                                        : qAlpha(c));
            }
        }
        if (ds->GetRasterBand(b + 1)->RasterIO(GF_Write, 0, 0, w, h, band.data(), w, h, GDT_Byte, 0, 0) != CE_None)
            throw EKvGisError(QStringLiteral("Cannot write the image %1").arg(fileName));
    }
    ds->GetRasterBand(4)->SetColorInterpretation(GCI_AlphaBand);
    const QString tmp = fileName + QStringLiteral(".~tmp");
    const QByteArray tmpPath = tmp.toUtf8();
    const char *opts[] = {"PHOTOMETRIC=RGB", "ALPHA=UNASSOCIATED", nullptr};
    GDALDatasetUniquePtr out(
        tiff->CreateCopy(tmpPath.constData(), ds.get(), FALSE, const_cast<char **>(opts), nullptr, nullptr));
    if (!out)
        throw EKvGisError(QStringLiteral("Cannot write the image %1").arg(fileName));
    // Closing the dataset flushes what GDAL still holds, so it has to happen before the rename.
    // The old file goes first because QFile::rename refuses a target that exists.
    out.reset();
    QFile::remove(fileName);
    if (!QFile::rename(tmp, fileName))
        throw EKvGisError(QStringLiteral("Cannot write the image %1").arg(fileName));
}
} // namespace

TkvGisViewer::TkvGisViewer() = default;
// Layers are not deleted here, only detached. One that has since been given to another viewer
// keeps its pointer to that viewer.
TkvGisViewer::~TkvGisViewer()
{
    for (TkvGisLayer *l : FItems)
        if (l->Viewer == this)
            l->Viewer = nullptr;
}

// Gives -1 for a layer that is not in the list, null included; Add and Remove rely on this.
int TkvGisViewer::IndexOf(const TkvGisLayer *layer) const
{
    auto it = std::find(FItems.begin(), FItems.end(), layer);
    return it == FItems.end() ? -1 : static_cast<int>(it - FItems.begin());
}

// Ignores case. When two layers share a name, the one drawn first is returned.
TkvGisLayer *TkvGisViewer::Get(const QString &name) const
{
    for (TkvGisLayer *l : FItems)
        if (l->Name.compare(name, Qt::CaseInsensitive) == 0)
            return l;
    return nullptr;
}

// A null layer or one already in the list is ignored, so a layer is never painted twice in one
// pass. A new layer goes to the end of the list and is drawn on top.
void TkvGisViewer::Add(TkvGisLayer *layer)
{
    if (!layer || IndexOf(layer) >= 0)
        return;
    layer->Viewer = this;
    FItems.push_back(layer);
    Changed();
}

void TkvGisViewer::Remove(TkvGisLayer *layer)
{
    const int i = IndexOf(layer);
    if (i < 0)
        return;
    FItems.erase(FItems.begin() + i);
    // Groups refer to layers by name, not by pointer, so the name has to be taken out of them
    // separately.
    for (auto &g : Groups)
        g.Layers.removeAll(layer->Name);
    Changed();
}

// The target is the index the layer has afterwards: with A, B, C, moving 0 to 2 first leaves B, C
// and then gives B, C, A.
void TkvGisViewer::Move(int from, int to)
{
    if (from < 0 || from >= ItemCount() || to < 0 || to >= ItemCount() || from == to)
        return;
    TkvGisLayer *l = FItems[from];
    FItems.erase(FItems.begin() + from);
    FItems.insert(FItems.begin() + to, l);
    Changed();
}

void TkvGisViewer::SetSize(int w, int h)
{
    // At least one pixel each way, so that the zoom SetVisibleExtent divides out of the size stays
    // above zero.
    FWidth = std::max(1, w);
    FHeight = std::max(1, h);
    Changed();
}

void TkvGisViewer::SetZoom(double z)
{
    // Zoom is in pixels per map unit and is used as a divisor throughout. Zero, negative, NaN and
    // infinite values leave the old zoom in place.
    if (z > 0 && std::isfinite(z)) {
        FZoom = z;
        Changed();
    }
}

TkvGisExtent TkvGisViewer::Extent() const
{
    TkvGisExtent e = TkvGisExtent::Empty();
    for (TkvGisLayer *l : FItems)
        e.Include(l->Extent());
    return e;
}

// The view is stored as centre, zoom and pixel size, and its extent is derived here: 800 pixels at
// zoom 2 cover 400 map units, 200 on each side of the centre. Until a zoom is set, the extent of
// all layers stands in.
TkvGisExtent TkvGisViewer::VisibleExtent() const
{
    if (FZoom <= 0)
        return Extent();
    const double hw = FWidth / FZoom / 2, hh = FHeight / FZoom / 2;
    return {FCenter.X - hw, FCenter.Y - hh, FCenter.X + hw, FCenter.Y + hh};
}

void TkvGisViewer::SetVisibleExtent(const TkvGisExtent &e)
{
    if (e.IsEmpty())
        return;
    // A single point (or a line along an axis) is shown with a margin of one unit.
    const double w = e.Width() > 0 ? e.Width() : (e.Height() > 0 ? e.Height() : 2.0);
    const double h = e.Height() > 0 ? e.Height() : w;
    // The smaller ratio wins, so the whole extent fits and the other axis shows more than was
    // asked for. An extent of 100 x 100 in a view of 800 x 400 gives min(8, 4) = 4, which shows
    // 200 x 100 units.
    FZoom = std::min(FWidth / w, FHeight / h);
    FCenter = {e.XMin + e.Width() / 2, e.YMin + e.Height() / 2};
    Changed();
}

void TkvGisViewer::FullExtent(double AMarginPixels)
{
    TkvGisExtent e = Extent();
    if (e.IsEmpty())
        return;
    const double margin = AMarginPixels;
    const double w = e.Width() > 0 ? e.Width() : (e.Height() > 0 ? e.Height() : 2.0);
    const double h = e.Height() > 0 ? e.Height() : w;
    // The margin is turned into map units at the zoom that leaves it free. With a width of 200, a
    // margin of 10 and an extent 90 units wide, the zoom is 180 / 90 = 2 and the pad 5; the padded
    // 100 units then give 200 / 100 = 2 again. In a view not wider and higher than four margins it
    // is dropped.
    if (margin > 0 && FWidth > 4 * margin && FHeight > 4 * margin) {
        const double zoom = std::min((FWidth - 2 * margin) / w, (FHeight - 2 * margin) / h);
        const double pad = margin / zoom;
        const double cx = e.XMin + e.Width() / 2, cy = e.YMin + e.Height() / 2;
        e = {cx - w / 2 - pad, cy - h / 2 - pad, cx + w / 2 + pad, cy + h / 2 + pad};
    }
    SetVisibleExtent(e);
}

void TkvGisViewer::ZoomBy(double factor, const QPointF &screenAnchor)
{
    if (FZoom <= 0 || factor <= 0)
        return;
    // The map point under the anchor is taken before and after the zoom change, and the centre
    // moves by the difference. Reading it after FZoom changes would make the difference zero.
    const TkvGisPoint a = ScreenToMap(screenAnchor);
    FZoom *= factor;
    // Keep the anchor under the same pixel.
    const TkvGisPoint b = ScreenToMap(screenAnchor);
    FCenter.X += a.X - b.X;
    FCenter.Y += a.Y - b.Y;
    Changed();
}

void TkvGisViewer::PanBy(double dx, double dy)
{
    if (FZoom <= 0)
        return;
    // The content follows the pointer, so the centre moves the other way: 10 pixels to the right
    // at zoom 2 shift it 5 units to the left. Y has the opposite sign because screen y grows
    // downwards and map y upwards.
    FCenter.X -= dx / FZoom;
    FCenter.Y += dy / FZoom;
    Changed();
}

QPointF TkvGisViewer::MapToScreen(const TkvGisPoint &p) const
{
    const TkvGisExtent v = VisibleExtent();
    return {(p.X - v.XMin) * FZoom, (v.YMax - p.Y) * FZoom};
}

TkvGisPoint TkvGisViewer::ScreenToMap(const QPointF &p) const
{
    const TkvGisExtent v = VisibleExtent();
    if (FZoom <= 0)
        return {};
    return {v.XMin + p.x() / FZoom, v.YMax - p.y() / FZoom};
}

void TkvGisViewer::Paint(QPainter &painter) const
{
    if (FZoom <= 0)
        return;
    const TkvGisExtent v = VisibleExtent();
    // Later layers cover earlier ones. A scale limit of zero or below means no limit, and limits
    // are compared with the zoom in pixels per map unit.
    for (TkvGisLayer *l : FItems) {
        if (!l->Active)
            continue;
        if ((l->Params.MinScale > 0 && FZoom < l->Params.MinScale)
            || (l->Params.MaxScale > 0 && FZoom > l->Params.MaxScale))
            continue;
        l->Paint(painter, v, FZoom, v.XMin, v.YMax);
    }
}

QImage TkvGisViewer::PaintExtent(const TkvGisExtent &extent, int w, int h, QColor background) const
{
    QImage img(std::max(1, w), std::max(1, h), QImage::Format_ARGB32_Premultiplied);
    img.fill(background);
    if (img.isNull() || extent.Width() <= 0 || extent.Height() <= 0)
        return img;
    QPainter p(&img);
    // Layers take a single zoom, so they are drawn at the horizontal one and the painter corrects
    // the vertical. For 100 x 100 units on 200 x 100 pixels, zx is 2 and zy is 1: the lower edge
    // is drawn at 200 and scaled by 0.5 to 100. The scale limits of Paint are not checked here.
    const double zx = w / extent.Width(), zy = h / extent.Height();
    p.scale(1.0, zy / zx);
    for (TkvGisLayer *l : FItems)
        if (l->Active)
            l->Paint(p, extent, zx, extent.XMin, extent.YMax);
    p.end();
    return img;
}

void TkvGisViewer::ExportToImage(const QString &fileName, const TkvGisExtent &extent, int w, int h, int quality) const
{
    if (extent.Width() <= 0 || extent.Height() <= 0 || w <= 0 || h <= 0)
        throw EKvGisError(QStringLiteral("Nothing to export: the extent is empty"));
    // At most 2^28 pixels (1 GiB of colour), the same limit an image is read with.
    if (static_cast<double>(w) * h > 268435456.0)
        throw EKvGisError(QStringLiteral("The image of %1 x %2 pixels is too large to export").arg(w).arg(h));
    const QString suffix = QFileInfo(fileName).suffix().toLower();
    // These formats are written without transparency, so the picture gets a white ground instead
    // of a transparent one.
    const bool opaque =
        suffix == QLatin1String("bmp") || suffix == QLatin1String("jpg") || suffix == QLatin1String("jpeg");
    QImage img = PaintExtent(extent, w, h, opaque ? QColor(Qt::white) : QColor(Qt::transparent));
    if (img.isNull())
        throw EKvGisError(QStringLiteral("Not enough memory for an image of %1 x %2 pixels").arg(w).arg(h));
    if (opaque)
        img = img.convertToFormat(QImage::Format_RGB32);
    QByteArray format = suffix.toLatin1().toUpper();
    if (format == "JPG")
        format = "JPEG";
    if (format == "TIF")
        format = "TIFF";
    if (format == "TIFF") {
        WriteTiff(fileName, img);
    } else {
        // The data goes to a temporary file that replaces the target only on commit, so a failed
        // save leaves an existing picture as it was.
        QSaveFile out(fileName);
        if (!out.open(QIODevice::WriteOnly) || !img.save(&out, format.constData(), quality) || !out.commit())
            throw EKvGisError(QStringLiteral("Cannot write the image %1").arg(fileName));
    }
    // The world file holds the pixel width, two zero rotation terms, the negative pixel height and
    // the centre of the upper left pixel. For an extent starting at X 0 with pixels 2 units wide,
    // that centre lies at 1, hence the half pixel.
    const double px = extent.Width() / w, py = extent.Height() / h;
    QSaveFile wf(KvGisWorldFileName(fileName));
    if (!wf.open(QIODevice::WriteOnly | QIODevice::Text))
        throw EKvGisError(QStringLiteral("Cannot write the world file of %1").arg(fileName));
    {
        // The inner block ends the stream before the commit, because its text reaches the file
        // only when the stream is flushed.
        QTextStream ts(&wf);
        ts << QString::number(px, 'g', 17) << "\n0\n0\n"
           << QString::number(-py, 'g', 17) << "\n"
           << QString::number(extent.XMin + px / 2, 'g', 17) << "\n"
           << QString::number(extent.YMax - py / 2, 'g', 17) << "\n";
    }
    if (!wf.commit())
        throw EKvGisError(QStringLiteral("Cannot write the world file of %1").arg(fileName));
    if (FEpsg > 0) {
        const QString wkt = TkvGisCS::Wkt(FEpsg);
        QSaveFile prj(QFileInfo(fileName).path() + QLatin1Char('/') + QFileInfo(fileName).completeBaseName()
                      + QStringLiteral(".prj"));
        // The projection file is optional: without a known text for the code, or when it cannot be
        // opened, the export still succeeds.
        if (!wkt.isEmpty() && prj.open(QIODevice::WriteOnly)) {
            prj.write(wkt.toUtf8());
            prj.commit();
        }
    }
}

// The pointer leads into Groups itself, so it must not be kept across HierarchyFromText, which
// clears them.
TkvGisHierarchyGroup *TkvGisViewer::FindGroup(const QString &name)
{
    for (auto &g : Groups)
        if (g.Name.compare(name, Qt::CaseInsensitive) == 0)
            return &g;
    return nullptr;
}

// Legend groups as text: one line per group "Group=<name>;<collapsed 0/1>",
// followed by one line "Layer=<name>" per layer of the group.
QString TkvGisViewer::HierarchyToText() const
{
    QStringList l;
    for (const auto &g : Groups) {
        l << QStringLiteral("Group=%1;%2").arg(g.Name).arg(g.Collapsed ? 1 : 0);
        for (const QString &n : g.Layers)
            l << QStringLiteral("Layer=%1").arg(n);
    }
    return l.join(QLatin1Char('\n'));
}

// Replaces the present groups. Layer lines belong to the last group line before them; those ahead
// of the first group, and lines of another kind, are skipped.
void TkvGisViewer::HierarchyFromText(const QString &text)
{
    Groups.clear();
    const QStringList lines = text.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (const QString &raw : lines) {
        const QString line = raw.trimmed();
        if (line.startsWith(QLatin1String("Group="))) {
            const QString rest = line.mid(6);
            // The last semicolon separates the flag, so a name may contain semicolons:
            // "Roads;old;1" gives the collapsed group "Roads;old". Without one the whole rest is
            // the name and the group is open.
            const int semi = rest.lastIndexOf(QLatin1Char(';'));
            TkvGisHierarchyGroup g;
            g.Name = semi >= 0 ? rest.left(semi) : rest;
            g.Collapsed = semi >= 0 && rest.mid(semi + 1) == QLatin1String("1");
            Groups.push_back(g);
        } else if (line.startsWith(QLatin1String("Layer=")) && !Groups.empty()) {
            Groups.back().Layers << line.mid(6);
        }
    }
}
