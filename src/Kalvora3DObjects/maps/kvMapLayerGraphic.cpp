#include "kvMapLayerGraphic.h"

#include "kvMap.h"
#include "qmTatukUtils.h"

#include <gdal_priv.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

bool TekKvMapLayerGraphicECW::DecoderAvailable()
{
    GDALAllRegister();
    return GetGDALDriverManager()->GetDriverByName("ECW") != nullptr;
}

bool TekKvMapLayerGraphicECW::GetOnline() const
{
    return DecoderAvailable() && TekKvMapLayerGraphic::GetOnline();
}

void TekKvMapLayerGraphicECW::RefreshDataExternal()
{
    if (DecoderAvailable())
        TekKvMapLayerGraphic::RefreshDataExternal();
    // Without a decoder the cached picture stays.
}

void TekKvMapLayerGraphicASC::RefreshDataExternal()
{
    TekKvMapLayerGraphic::RefreshDataExternal();
    TkvGisLayerPixel *p = GISLayerPixel();
    if (p && p->IsGrid() && p->Params.AltitudeMapZones.isEmpty())
        Tatuk_ApplyGreyScale(p, p->GridMin(), p->GridMax());
}

TekKvMapLayerGraphicWMS::TekKvMapLayerGraphicWMS(TekKvMap *AKvMap) : TekKvMapLayerGraphic(AKvMap)
{
    FMapLayerBase = TekKvMapLayerBase::mlbWeb;
    FMapWebType = TekKvMapWebType::mwtWMS;
}

QString KvMapRasterTabImage(const QString &ATabFileName)
{
    QFile f(ATabFileName);
    if (f.size() >= 3000 || !f.open(QIODevice::ReadOnly))
        return {};
    const QString text = QString::fromLatin1(f.readAll());
    if (!text.contains(
            QRegularExpression(QStringLiteral("Type\\s+\"RASTER\""), QRegularExpression::CaseInsensitiveOption)))
        return {};
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("File\\s+\"([^\"]*)\""), QRegularExpression::CaseInsensitiveOption)
            .match(text);
    if (!m.hasMatch())
        return {};
    QString name = m.captured(1);
    name.replace(QLatin1Char('\\'), QLatin1Char('/'));
    const QDir folder = QFileInfo(ATabFileName).absoluteDir();
    // The image must lie in the .tab file's own folder: anything with a path
    // (absolute, "..", sub-folders) is refused.
    if (name.isEmpty() || name.contains(QLatin1Char('/')) || name == QLatin1String("..") || name == QLatin1String(".")
        || QDir::isAbsolutePath(name) || name.contains(QLatin1Char(':')))
        return {};
    const QString path = QDir::cleanPath(folder.absoluteFilePath(name));
    if (QFileInfo(path).absolutePath() != QDir::cleanPath(folder.absolutePath()))
        return {};
    return path;
}
