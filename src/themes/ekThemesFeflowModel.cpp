/*
 * Turns a text list of mesh nodes and a list of surfaces into one elevation file.
 * ExecuteFeflowCalc clears the message, then runs ReadInputMesh, which fills FSampleCoords, and on
 * success WriteOutputFile, which samples the surfaces at those points. Both steps append their
 * notes to FMessage instead of showing them, so the user gets one message at the end.
 */
#include "ekThemesFeflowModel.h"

#include "ekThemeFacade.h"
#include "kvLog.h"
#include "kvUserQuestion.h"
#include "qmGrid.h"

#include <QFile>
#include <QRegularExpression>
#include <QSaveFile>

namespace {

QString FeflowReadError(const QString &AFileName)
{
    return QStringLiteral("Something went wrong reading the file: ") + AFileName
           + QStringLiteral(". Make sure X, Y and Slice are in columns 2, 3 and 6.");
}

} // namespace

QString TFeflowModel::FormatCoordinate(double AValue)
{
    return QString::number(AValue, 'f', 10);
}

bool TFeflowModel::ReadInputMesh(const QString &AFileName)
{
    FSampleCoords.clear();
    QFile file(AFileName);
    if (!file.open(QIODevice::ReadOnly)) {
        FMessage += FeflowReadError(AFileName);
        return false;
    }
    static const QRegularExpression separators(QStringLiteral("[\\t ]+"));
    bool header = true;
    bool haveSlice = false;
    QString firstSlice;
    while (!file.atEnd()) {
        QString line = QString::fromLatin1(file.readLine());
        if (header) {
            header = false;
            continue;
        }
        const int comma = line.indexOf(QLatin1Char(','));
        // Anything from the first comma on is dropped, so "1 10.5 20.5 0 7 1,rest" gives six
        // tokens with slice "1".
        if (comma >= 0)
            line.truncate(comma);
        const QStringList tokens = line.trimmed().split(separators, Qt::SkipEmptyParts);
        if (tokens.isEmpty())
            continue;
        bool okX = false;
        bool okY = false;
        // value() returns an empty string past the end of the list, so a short line fails the
        // number conversion instead of reading out of range; the size test below does the same for
        // tokens[5].
        const double x = tokens.value(1).toDouble(&okX);
        const double y = tokens.value(2).toDouble(&okY);
        if (!okX || !okY || tokens.size() < 6) {
            FSampleCoords.clear();
            FMessage += FeflowReadError(AFileName);
            return false;
        }
        const QString &slice = tokens[5];
        if (!haveSlice) {
            firstSlice = slice;
            haveSlice = true;
        } else if (slice != firstSlice) {
            // Slices are compared as text, and reading stops at the first different one. The
            // points read so far are kept and the method still succeeds, so a message does not
            // always mean failure.
            FMessage += QStringLiteral("More than one slice found in inputfile. Only the first slice with number: ")
                        + firstSlice + QStringLiteral(" was read.");
            break;
        }
        FSampleCoords.push_back({x, y});
    }
    return true;
}

bool TFeflowModel::WriteOutputFile(const QString &AFileName, const QStringList &ASurfaces)
{
    // QSaveFile collects the output in a temporary file and replaces the target at commit(), so a
    // failed run leaves an earlier file as it was.
    QSaveFile file(AFileName);
    if (!file.open(QIODevice::WriteOnly)) {
        FMessage +=
            QStringLiteral("The file ") + AFileName + QStringLiteral(" cannot be written: ") + file.errorString();
        return false;
    }
    file.write("Id X Y Z Node Slice EINIT EINIT_U\r\n");
    const qint64 n = qint64(FSampleCoords.size());
    const QByteArray einit = QByteArrayLiteral(" 0.000000 m\r\n");
    QByteArray line;
    for (qsizetype s = 0; s < ASurfaces.size(); ++s) {
        TGrid grid;
        if (!TObjHandlingUtils::GetGrid(ASurfaces[s], grid)) {
            WriteLog(QStringLiteral("FEFLOW export: no enabled surface \"%1\"; slice %2 gets no lines")
                         .arg(ASurfaces[s])
                         .arg(s + 1));
            continue;
        }
        const QByteArray slice = QByteArray::number(s + 1);
        for (qint64 p = 0; p < n; ++p) {
            const TFeflowSamplePoint &pt = FSampleCoords[std::size_t(p)];
            const double z = grid.GetValueAt(pt.X, pt.Y);
            if (grid.IsBlankValue(z))
                continue;
            // Numbers are reserved per slice whether or not a line is written: with 100 points,
            // the first point of the third surface gets 2 * 100 + 0 + 1 = 201 even when blanks or
            // a skipped surface left gaps before it. The same number fills the Id and Node
            // columns.
            const QByteArray id = QByteArray::number(s * n + p + 1);
            line.clear();
            line += id;
            line += ' ';
            line += FormatCoordinate(pt.X).toLatin1();
            line += ' ';
            line += FormatCoordinate(pt.Y).toLatin1();
            line += ' ';
            line += FormatCoordinate(z).toLatin1();
            line += ' ';
            line += id;
            line += ' ';
            line += slice;
            line += einit;
            file.write(line);
        }
    }
    // QSaveFile remembers a failed write and then makes commit() return false, so the loop need
    // not test each write.
    if (!file.commit()) {
        FMessage +=
            QStringLiteral("The file ") + AFileName + QStringLiteral(" cannot be written: ") + file.errorString();
        return false;
    }
    return true;
}

bool TFeflowModel::ExecuteFeflowCalc(const TFeflowParams &AParams)
{
    FCalcParams = AParams;
    FMessage.clear();
    bool ok = ReadInputMesh(FCalcParams.InputMeshFilePath);
    if (ok)
        ok = WriteOutputFile(FCalcParams.OutputMeshFilePath, FCalcParams.SurfaceList);
    if (!FMessage.isEmpty())
        AskUser(FMessage, TMsgDlgType::mtInformation, {TMsgDlgBtn::mbOK});
    return ok;
}
