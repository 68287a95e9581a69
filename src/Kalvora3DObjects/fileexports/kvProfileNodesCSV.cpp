/*
 * Builds the whole CSV text in memory, converts it to the ANSI code page in one go and hands the
 * bytes to a QSaveFile. The target is replaced only by the commit at the end, so an earlier file
 * of that name survives a failure.
 */
#include "kvProfileNodesCSV.h"

#include "kvAnsiCodec.h"
#include "kvErrors.h"
#include "kvFenceProfile.h"
#include "qmTypes.h"

#include <QDir>
#include <QSaveFile>

void WriteProfileNodesCSV(const std::vector<TekKvFenceProfile *> &AProfiles, const QString &AFileName)
{
    QSaveFile f(AFileName);
    if (!f.open(QIODevice::WriteOnly))
        throw kv::EKvError(QStringLiteral("Cannot create file ") + QDir::toNativeSeparators(AFileName)
                           + QStringLiteral(": ") + f.errorString());
    QString text = QStringLiteral("ID;X;Y\r\n");
    for (TekKvFenceProfile *profile : AProfiles) {
        const QString name = profile->GetDisplayName();
        // A profile without nodes adds no line; its name then does not occur in the file.
        const TqmCoords *nodes = profile->FenceNodes();
        for (int i = 0; i < nodes->Count(); ++i) {
            const TqmCoord *c = (*nodes)[i];
            // QString::number ignores the system locale, hence the decimal point. With 15 digits
            // 3456789.123 is written as it stands, and 500000 without trailing zeros.
            text += name + QLatin1Char(';') + QString::number(c->Easting(), 'g', 15) + QLatin1Char(';')
                    + QString::number(c->Northing(), 'g', 15) + QStringLiteral("\r\n");
        }
    }
    const QByteArray data = kv::toAnsi(text);
    // Commit runs only after every byte was accepted. On a short write the exception destroys f
    // uncommitted, which discards the temporary file.
    if (f.write(data) != data.size() || !f.commit())
        throw kv::EKvError(QStringLiteral("Cannot write file ") + QDir::toNativeSeparators(AFileName)
                           + QStringLiteral(": ") + f.errorString());
}
