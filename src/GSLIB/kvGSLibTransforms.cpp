/*
 * Turns point values into base-10 logarithms or normal scores for kriging, and kriged estimates
 * and variances back into data units. The logarithm side holds no state and rewrites the file line
 * by line. The normal-score side runs external programs in one working folder and keeps the
 * transform table from its last forward run. The back transform reads that table, so the same
 * object must do the forward run first.
 */
#include "kvGSLibTransforms.h"

#include "kvErrors.h"
#include "kvGSLibDataFile.h"
#include "kvGSLibFormat.h"
#include "qmTypes.h"
#include "qmUtils.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <charconv>
#include <cmath>

bool TekGSLibLog10DataTransform::CheckCanBeTransformed(const TqmCoords *ACoordsIn, QString &AMessage)
{
    AMessage.clear();
    int i = 0;
    for (const TqmCoord *c : *ACoordsIn) {
        ++i;
        // The reported index counts from 1: values 5, 2, 0 give index 3.
        if (c->Value() <= 0) {
            AMessage = QString("Value <= 0 encountered at index [%1].").arg(i);
            return false;
        }
    }
    return true;
}

void TekGSLibLog10DataTransform::ForwardTrans(TqmCoords *ACoords)
{
    // A value of 100 becomes 2. Zero and negative values become 0, the same result as for 1, so
    // CheckCanBeTransformed has to run first if they must be told apart.
    for (TqmCoord *c : *ACoords)
        c->SetValue(c->Value() > 0 ? std::log10(c->Value()) : 0.0);
}

bool TekGSLibLog10DataTransform::BackTrans(const QString &GSLibDataFileIn, const QString &GSLibDataFileOut)
{
    QFile in(GSLibDataFileIn);
    if (!in.open(QIODevice::ReadOnly))
        throw kv::EKvError(QString("Cannot open \"%1\"").arg(GSLibDataFileIn));
    QSaveFile out(GSLibDataFileOut);
    if (!out.open(QIODevice::WriteOnly))
        throw kv::EKvError(QString("Cannot create \"%1\"").arg(GSLibDataFileOut));
    QByteArray buf;
    // A GSLIB file with two variables has four header lines (title, variable count, two names),
    // which pass through unchanged.
    for (int i = 0; i < 4 && !in.atEnd(); ++i)
        buf += in.readLine();
    while (!in.atEnd()) {
        QByteArray line = in.readLine();
        QList<QByteArray> items = line.simplified().split(' ');
        if (items.size() < 2 || items[0].isEmpty())
            continue;
        bool ok1 = false, ok2 = false;
        double e = items[0].toDouble(&ok1), v = items[1].toDouble(&ok2);
        if (!ok1 || !ok2)
            continue;
        double be, bv;
        if (e == -999.0) {
            // Unestimated nodes stay unestimated.
            be = bv = -999.0;
        } else {
            be = std::pow(10.0, e);
            // The variance is converted through its square root: v = 0.25 gives s = 10^0.5 = 3.162
            // and bv = 10. The abs keeps sqrt defined for a negative v.
            double s = std::pow(10.0, std::sqrt(std::abs(v)));
            bv = s * s;
        }
        buf += (kvgslib::E23(be) + " " + kvgslib::E23(bv)).toLatin1() + "\r\n";
        // Written out in pieces of about 1 MiB to bound memory. QSaveFile remembers a failed
        // write, so commit() below still reports it.
        if (buf.size() > (1 << 20)) {
            out.write(buf);
            buf.clear();
        }
    }
    if (out.write(buf) < 0 || !out.commit())
        throw kv::EKvError(QString("Cannot write \"%1\"").arg(GSLibDataFileOut));
    return true;
}

TekGSLibNormalScoreDataTransform::TekGSLibNormalScoreDataTransform(const QString &AWorkingDir)
    : FWorkingDir(AWorkingDir)
{
    // File names are appended directly to the folder, so it must end in a slash; an empty folder
    // stays empty and gives relative names.
    if (!FWorkingDir.isEmpty() && !FWorkingDir.endsWith('/'))
        FWorkingDir += '/';
}

bool TekGSLibNormalScoreDataTransform::CheckCanBeTransformed(const TqmCoords *ACoordsIn, QString &AMessage)
{
    AMessage.clear();
    if (!ACoordsIn || ACoordsIn->IsEmpty()) {
        AMessage = "No data";
        return false;
    }
    return true;
}

bool TekGSLibNormalScoreDataTransform::ForwardTrans(TqmCoords *ACoords)
{
    const QString data = FWorkingDir + "GSLIBData.dat";
    TekGSLibDataFile::SaveGslibDataFile(data, ACoords);
    TekGSLibProgramNSCORE nscore(FWorkingDir);
    nscore.SetDataFileName(data);
    if (!nscore.Execute())
        return false;
    TqmCoords *t = nscore.TransformedCoords();
    // Tested before anything is copied, so a different count leaves both the points and the stored
    // table as they were.
    if (t->Count() != ACoords->Count())
        return false;
    FNSTransTable.Assign(nscore.NSTransTable());
    for (int i = 0; i < ACoords->Count(); ++i)
        ACoords->GetItem(i)->Assign(t->GetItem(i));
    return true;
}

bool TekGSLibNormalScoreDataTransform::ForwardTrans(const QString &GSLibDataFileIn, const QString &GSLibDataFileOut)
{
    TekGSLibProgramNSCORE nscore(FWorkingDir);
    nscore.SetDataFileName(GSLibDataFileIn);
    if (!nscore.Execute())
        return false;
    // The table is taken over before the copy, so it is already replaced if the copy fails.
    FNSTransTable.Assign(nscore.NSTransTable());
    return CopyFileOverwrite(FWorkingDir + "nscore.out", GSLibDataFileOut);
}

bool TekGSLibNormalScoreDataTransform::BackTrans(const QString &GSLibDataFileIn, const QString &GSLibDataFileOut)
{
    TekGSLibProgramBACKTR backtr(FWorkingDir);
    backtr.SetVariableColumn(1);
    backtr.SetVarianceColumn(2);
    backtr.SetDataFileName(GSLibDataFileIn);
    backtr.SetNSTransTable(&FNSTransTable);
    if (FNSTransTable.Count() > 0) {
        const double lo = FNSTransTable.OrgDataMin(), hi = FNSTransTable.OrgDataMax();
        // Widens the limits by a tenth of their size; abs makes negative limits move outwards too:
        // -20 to 50 becomes -22 to 55.
        backtr.SetDataMin(lo - std::abs(lo) / 10.0);
        backtr.SetDataMax(hi + std::abs(hi) / 10.0);
    }
    if (!backtr.Execute())
        return false;
    const QString out = FWorkingDir + "backtr.out";
    if (!QFile::exists(out))
        return false;
    // The caller asked for the very file backtr wrote, so there is nothing to copy.
    if (QFileInfo(out).absoluteFilePath() == QFileInfo(GSLibDataFileOut).absoluteFilePath())
        return true;
    return CopyFileOverwrite(out, GSLibDataFileOut);
}
