#include "kvNbTOCRecord.h"

#include "dataset/kvDataSet.h"
#include "kvUserQuestion.h"
#include "qmTypes.h"

#include <QStringList>

#include <cmath>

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
    for (const QString &item : AText.split(QLatin1Char(';'))) {
        bool ok = false;
        const int v = item.trimmed().toInt(&ok);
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
    if (info.NodesX <= 0 || info.NodesY <= 0 || info.SpaceX <= 0 || info.SpaceY <= 0)
        return;
    if (A3D && (info.NodesZ <= 0 || info.SpaceZ <= 0))
        return;
    const double w = AExtent.Width(), h = AExtent.Height();
    if (!(w > 0) || !(h > 0))
        return; // no area: nothing to fit
    const double f = info.NodesX < info.NodesY ? info.SpaceY / h : info.SpaceX / w;
    for (int k = 0;; ++k) {
        AExtent.SetMinX(AExtent.MinX() + w * f * k);
        AExtent.SetMaxX(AExtent.MaxX() - w * f * k);
        AExtent.SetMinY(AExtent.MinY() + h * f * k);
        AExtent.SetMaxY(AExtent.MaxY() - h * f * k);
        if (!(AExtent.Width() > 0) || !(AExtent.Height() > 0))
            break;
        const double nx = std::nearbyint(AExtent.Width() / info.SpaceX + 1);
        const double ny = std::nearbyint(AExtent.Height() / info.SpaceY + 1);
        if (nx * ny <= ANodeLimit)
            break;
        AReduced = true;
    }
    if (AReduced)
        AskUser(QStringLiteral("The max limit for loading the grid has been reached. Please reduce the scene extent "
                               "to get full coverage."),
                TMsgDlgType::mtInformation, {TMsgDlgBtn::mbOK});
}
