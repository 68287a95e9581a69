/*
 * Carries table-of-contents rows from a data set into records, and shrinks a requested extent
 * until the grid nodes in it stay within a limit. A record starts from its defaults, so an
 * optional column that the row lacks keeps its default. The spacings are filled by a second call
 * on the same data set and record. The extent fitting parses the grid-info text itself, searches
 * for the smallest reduction that fits, and tells the user only after the extent has been changed.
 */
#include "kvNbTOCRecord.h"

#include "dataset/kvDataSet.h"
#include "kvUserQuestion.h"
#include "qmTypes.h"

#include <QStringList>

#include <cmath>

// The constructor runs this too, so these values are what a new record holds before a row is read.
// OwnerSession uses -1 rather than 0 for a record without one.
void TekNbTOCRecord::Reset()
{
    GuidID.clear();
    ID = 0;
    DataType.clear();
    DataName.clear();
    DataVersion = 0;
    Description.clear();
    DateTime = QDateTime();
    SrcDriverName.clear();
    SrcHostName.clear();
    SrcDirectory.clear();
    SrcDatabase.clear();
    SrcSchema.clear();
    SrcPort = 0;
    SrcDecimalSep.clear();
    SrcUserName.clear();
    SrcPassword.clear();
    EPSG = 0;
    MinX = MaxX = MinY = MaxY = MinZ = MaxZ = 0;
    MaxLimit = 0;
    // Must stay equal to what QueryTypesFromText gives for an empty text; qtEditPermission is left
    // out and has to be named explicitly.
    QueryTypes = {TekNbQueryType::qtHardCoded, TekNbQueryType::qtUserWhere, TekNbQueryType::qtUserUnlimited};
    Info.clear();
    SpaceX = SpaceY = SpaceZ = 0;
    OwnerSession = -1;
    DataDirectory.clear();
    PortalID = 0;
}

void TekNbTOCRecord::Assign(const TekNbTOCRecord *ASource)
{
    if (ASource && ASource != this)
        *this = *ASource;
}

TekNbQueryTypes QueryTypesFromText(const QString &AText)
{
    if (AText.isEmpty())
        return {TekNbQueryType::qtHardCoded, TekNbQueryType::qtUserWhere, TekNbQueryType::qtUserUnlimited};
    TekNbQueryTypes r;
    // Items are ordinals of TekNbQueryType: "0;3" gives qtHardCoded and qtEditPermission. Items
    // that do not read are dropped, so a text such as "7;x" gives an empty set, not the defaults.
    for (const QString &item : AText.split(QLatin1Char(';'))) {
        bool ok = false;
        const int v = item.trimmed().toInt(&ok);
        // The upper bound is the last ordinal of the enum. It has to grow with the enum, and it
        // keeps a stray number from being used as a shift count in insert.
        if (ok && v >= 0 && v <= 3)
            r.insert(TekNbQueryType(v));
    }
    return r;
}

std::unique_ptr<TekNbTOCRecord> TOCRecordFromDataset(TDataSet *ADataset)
{
    if (!ADataset)
        return nullptr;
    auto r = std::make_unique<TekNbTOCRecord>();
    TDataSet &d = *ADataset;
    // Guards the optional columns; the columns read without it are required.
    auto has = [&](const char *AName) { return d.FindFieldIndex(QString::fromLatin1(AName)) >= 0; };
    auto s = [&](const char *AName) { return d.AsString(QString::fromLatin1(AName)); };
    auto i = [&](const char *AName) { return d.AsInteger(QString::fromLatin1(AName)); };
    auto f = [&](const char *AName) { return d.AsFloat(QString::fromLatin1(AName)); };
    if (has("GuidId"))
        r->GuidID = s("GuidId");
    if (has("ID"))
        r->ID = i("ID");
    r->DataType = s("DataType");
    r->DataName = s("DataName");
    r->DataVersion = i("DataVersion");
    r->Description = s("Description");
    if (has("DateTime"))
        r->DateTime = d.AsDateTime(QStringLiteral("DateTime"));
    // Read after DateTime on purpose of order: when a row has both columns, DateCreated wins.
    if (has("DateCreated"))
        r->DateTime = d.AsDateTime(QStringLiteral("DateCreated"));
    r->SrcDriverName = s("SrcDriverName");
    r->SrcHostName = s("SrcHostName");
    r->SrcDirectory = s("SrcDirectory");
    r->SrcDatabase = s("SrcDatabase");
    r->SrcSchema = s("SrcSchema");
    r->SrcPort = i("SrcPort");
    r->SrcDecimalSep = s("SrcDecimalSep");
    r->SrcUserName = s("SrcUserName");
    r->SrcPassword = s("SrcPassword");
    r->EPSG = i("EPSG");
    r->MinX = f("MinX");
    r->MaxX = f("MaxX");
    r->MinY = f("MinY");
    r->MaxY = f("MaxY");
    r->MinZ = f("MinZ");
    r->MaxZ = f("MaxZ");
    r->MaxLimit = i("MaxLimit");
    r->QueryTypes = QueryTypesFromText(s("QueryTypes"));
    r->Info = s("Info");
    if (has("OwnerSession"))
        r->OwnerSession = i("OwnerSession");
    if (has("DataDirectory"))
        r->DataDirectory = s("DataDirectory");
    if (has("PortalId"))
        r->PortalID = i("PortalId");
    return r;
}

void ReadTOCSpacings(TDataSet *ADataset, TekNbTOCRecord &ARecord)
{
    if (!ADataset)
        return;
    // No presence test here, so call this only for an answer that carries the three spacing
    // columns.
    ARecord.SpaceX = ADataset->AsFloat(QStringLiteral("SpaceX"));
    ARecord.SpaceY = ADataset->AsFloat(QStringLiteral("SpaceY"));
    ARecord.SpaceZ = ADataset->AsFloat(QStringLiteral("SpaceZ"));
}

void TekNbGridInfo::ReadInfo(const QString &AInfoString)
{
    *this = TekNbGridInfo();
    InfoString = AInfoString;
    for (const QString &piece : AInfoString.split(QLatin1Char(';'))) {
        const QStringList kv = piece.split(QLatin1Char('='));
        // Skips pieces without exactly one '=', such as the empty piece after a trailing ';'. Keys
        // are not trimmed, so a blank after ';' makes the key unknown.
        if (kv.size() != 2)
            continue;
        const QString &key = kv[0];
        bool ok = true;
        int *ip = key == QLatin1String("NodesX")   ? &NodesX
                  : key == QLatin1String("NodesY") ? &NodesY
                  : key == QLatin1String("NodesZ") ? &NodesZ
                                                   : nullptr;
        double *fp = key == QLatin1String("SpaceX")   ? &SpaceX
                     : key == QLatin1String("SpaceY") ? &SpaceY
                     : key == QLatin1String("SpaceZ") ? &SpaceZ
                     : key == QLatin1String("MinVal") ? &MinVal
                     : key == QLatin1String("MaxVal") ? &MaxVal
                                                      : nullptr;
        if (ip) {
            // Converted into a local first, so a value that does not read leaves its field as it
            // was, and the fields read earlier stay.
            const int v = kv[1].toInt(&ok);
            if (!ok)
                break;
            *ip = v;
        } else if (fp) {
            const double v = kv[1].toDouble(&ok); // "." always (C locale)
            if (!ok)
                break;
            *fp = v;
        }
    }
    // A grid without layers counts as one layer, which makes Depth() 0 instead of negative.
    if (NodesZ == 0)
        NodesZ = 1;
}

void FitExtentToGridNodeLimit(TqmExtent &AExtent, int ANodeLimit, const QString &AInfoString, bool A3D, bool &AReduced)
{
    AReduced = false;
    if (ANodeLimit <= 0)
        return;
    TekNbGridInfo info;
    info.ReadInfo(AInfoString);
    // Both spacings are divisors below, so zero must not get past this point.
    if (info.NodesX <= 0 || info.NodesY <= 0 || info.SpaceX <= 0 || info.SpaceY <= 0)
        return;
    if (A3D && (info.NodesZ <= 0 || info.SpaceZ <= 0))
        return;
    const double w = AExtent.Width(), h = AExtent.Height();
    // Written as a negated comparison so that NaN also ends here.
    if (!(w > 0) || !(h > 0))
        return; // no area: nothing to fit
    // One grid spacing as a fraction of the extent, applied to both axes so that the shape is
    // kept. With w = 1000, h = 500, spacing 25 and more nodes in X, f = 0.025: the first step
    // moves the X sides by 25 and the Y sides by 12.5.
    const double f = info.NodesX < info.NodesY ? info.SpaceY / h : info.SpaceX / w;
    const double x0 = AExtent.MinX(), x1 = AExtent.MaxX(), y0 = AExtent.MinY(), y1 = AExtent.MaxY();
    // The extent is within the limit when the nodes in it are, or when it has no area left.
    const auto fits = [&](const TqmExtent &AFit) {
        if (!(AFit.Width() > 0) || !(AFit.Height() > 0))
            return true;
        // Nodes are intervals plus one: 1000 / 25 + 1 = 41. The product is formed in double, where
        // large counts do not overflow an int.
        const double nx = std::nearbyint(AFit.Width() / info.SpaceX + 1);
        const double ny = std::nearbyint(AFit.Height() / info.SpaceY + 1);
        return nx * ny <= ANodeLimit;
    };
    if (fits(AExtent))
        return;
    AReduced = true;
    // Step k moves every side by W f k (and H f k), so after step k each side
    // has moved by W f T and H f T with T = k (k + 1) / 2. The count only
    // falls as k grows: the first k within the limit is found by halving an
    // interval of steps instead of taking them one by one, which an extent
    // huge against the spacing would need for ever.
    const auto atStep = [&](double k) {
        const double t = k * (k + 1) / 2;
        return TqmExtent(x0 + w * f * t, x1 - w * f * t, y0 + h * f * t, y1 - h * f * t);
    };
    const auto finite = [](const TqmExtent &AFit) {
        return std::isfinite(AFit.MinX()) && std::isfinite(AFit.MaxX()) && std::isfinite(AFit.MinY())
               && std::isfinite(AFit.MaxY());
    };
    TqmExtent fit = AExtent;
    bool found = false;
    // A step that underflows to zero would not move its side, so that case goes to the second
    // search.
    if (w * f > 0 && h * f > 0) {
        // The search keeps lo at a step that does not fit and hi at the candidate that does. With
        // the numbers above and a limit of 500, steps 1 and 2 leave 780 and 630 nodes and step 4
        // fits; halving then finds step 3, 700 by 350 with 29 * 15 = 435 nodes.
        double lo = 0, hi = 1;
        while (std::isfinite(hi) && !fits(atStep(hi))) {
            lo = hi;
            hi *= 2;
        }
        if (std::isfinite(hi)) {
            for (;;) {
                const double mid = std::floor(lo + (hi - lo) / 2);
                if (!(mid > lo) || !(mid < hi))
                    break;
                (fits(atStep(mid)) ? hi : lo) = mid;
            }
            fit = atStep(hi);
            // An overflowed step can give NaN sides, which fits() accepts as having no area, so
            // the result is checked separately.
            found = finite(fit);
        }
    }
    if (!found) {
        // Steps too fine for the numbers (the step fraction underflows): the
        // largest extent of the same shape around the same middle within the
        // limit, by halving the interval of its half width.
        const double mx = x0 / 2 + x1 / 2, my = y0 / 2 + y1 / 2, shape = h / w;
        const auto around = [&](double ADx) {
            return TqmExtent(mx - ADx, mx + ADx, my - ADx * shape, my + ADx * shape);
        };
        // The roles are swapped against the search above: lo fits, since a zero width has no area,
        // and hi is the full half width. The loop ends when no double lies between them.
        double lo = 0, hi = w / 2;
        for (;;) {
            const double mid = lo + (hi - lo) / 2;
            if (!(mid > lo) || !(mid < hi))
                break;
            (fits(around(mid)) ? lo : hi) = mid;
        }
        fit = around(lo);
        if (!finite(fit))
            fit = TqmExtent(mx, mx, my, my);
    }
    AExtent.SetMinX(fit.MinX());
    AExtent.SetMaxX(fit.MaxX());
    AExtent.SetMinY(fit.MinY());
    AExtent.SetMaxY(fit.MaxY());
    if (AReduced)
        AskUser(QStringLiteral("The max limit for loading the grid has been reached. Please reduce the scene extent "
                               "to get full coverage."),
                TMsgDlgType::mtInformation, {TMsgDlgBtn::mbOK});
}
