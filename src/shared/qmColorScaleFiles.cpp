// Colour files of the mapping program: colour spectrum files (.clr, read and
// written) and level files (.lvl, read).
#include "qmColorScale.h"

#include "kvAnsiCodec.h"
#include "qmUtils.h"

#include <QDir>
#include <QFile>
#include "kvUserQuestion.h"
#include <QFileInfo>
#include <QSaveFile>

namespace {

// The file's lines (ANSI code page), without line ends.
QStringList readLines(const QString &fileName)
{
    // Opened without the Text flag, so Windows line ends arrive as CR LF; the split cuts at LF and
    // the loop drops the CR left on a line.
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw EColorScaleFileError(QStringLiteral("Cannot open file \"%1\". %2")
                                       .arg(QDir::toNativeSeparators(fileName), file.errorString())
                                       .toStdString());
    const QString text = kv::fromAnsi(file.readAll());
    QStringList lines = text.split(QLatin1Char('\n'));
    for (QString &line : lines)
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
    // A final line end leaves one empty entry after the split. An empty file also splits into one
    // empty entry, so it gives an empty list.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

// Leaves value untouched when the trimmed text is not a whole decimal number; empty text fails
// too.
bool toInteger(const QString &text, int &value)
{
    bool ok = false;
    const int v = text.trimmed().toInt(&ok);
    if (ok)
        value = v;
    return ok;
}

} // namespace

QString GetQuotedField(const QString &line, int index)
{
    // Positions (1-based) of the double quotes before the line's last character.
    const qsizetype first = 2 * static_cast<qsizetype>(index) + 1; // 5 for index 2
    qsizetype pOpen = 0;
    qsizetype pNext = 0;  // the quote after the opening one
    qsizetype pAfter = 0; // the quote that opens the following field
    qsizetype count = 0;
    for (qsizetype i = 0; i + 1 < line.size(); ++i) {
        if (line[i] != QLatin1Char('"'))
            continue;
        ++count;
        if (count == first)
            pOpen = i + 1;
        else if (count == first + 1)
            pNext = i + 1;
        else if (count == first + 2)
            pAfter = i + 1;
    }
    if (pOpen == 0)
        return QString();
    const qsizetype pEnd = pAfter != 0 ? pAfter : pNext;
    // With a following field, the 3 stands for the opening quote, the closing quote and one
    // separator. In "a" "b" "R255 G0 B0" "x" quotes 5 and 7 are at 9 and 22, so the length is 10.
    // The 1-based pOpen doubles as the 0-based start of the text, and mid(9, 10) gives R255 G0 B0.
    const qsizetype length = pEnd - pOpen - 3;
    if (pEnd == 0 || length <= 0)
        return QString();
    return line.mid(pOpen, length);
}

// The letters are dropped wherever they stand and not matched to a channel, so the order of the
// caller's tokens decides which component a number becomes. "R255" gives 255, "r255" fails, and
// "R300" gives 300 because the range is not checked here.
bool ParseColorComponent(const QString &token, int &value)
{
    QString rest = token;
    rest.remove(QLatin1Char('"'));
    rest.remove(QLatin1Char('R'));
    rest.remove(QLatin1Char('G'));
    rest.remove(QLatin1Char('B'));
    return toInteger(rest, value);
}

void TqmColorScale::OpenCLR(const QString &fileName)
{
    // Read before clearing: a file that cannot be opened raises here and leaves the present nodes
    // and name as they were.
    const QStringList lines = readLines(fileName);
    FColorNodes.Clear();
    FName = QFileInfo(fileName).fileName();
    for (qsizetype n = 1; n < lines.size(); ++n) {
        QStringList fields;
        SplitToList(lines[n], QLatin1Char(' '), fields);
        if (fields.size() != 4)
            continue; // blank lines, comments
        double value = 0.0;
        int r = 0, g = 0, b = 0;
        // A line whose numbers do not convert is skipped as well.
        if (!ReadFloatAnySep(fields[0], value) || !toInteger(fields[1], r) || !toInteger(fields[2], g)
            || !toInteger(fields[3], b))
            continue;
        FColorNodes.AddNew(value, kv::rgbColor(r, g, b));
    }
    // The file may list its nodes in any order. The sort is stable, so nodes with equal values
    // keep their file order.
    Sort();
}

void TqmColorScale::OpenLVL(const QString &fileName)
{
    const QStringList lines = readLines(fileName);
    FColorNodes.Clear();
    FName = QFileInfo(fileName).fileName();
    // The first two lines are skipped unchecked; level lines start at index 2.
    for (qsizetype n = 2; n < lines.size(); ++n) {
        const QString &line = lines[n];
        double value = 0.0;
        // An empty or malformed level line is skipped.
        if (line.trimmed().isEmpty() || !ReadFloatAnySep(GetSplitItem(line, QLatin1Char(' '), 0), value))
            continue;
        const QString colorText = GetQuotedField(line, 2);
        TColor color = 0;
        bool ok = false;
        QStringList tokens;
        SplitToList(colorText, QLatin1Char(' '), tokens);
        // Three component tokens are tried first, and further tokens are ignored. Text such as
        // "Black" has a single token, so it goes to the name lookup below.
        if (tokens.size() >= 3) {
            int r = 0, g = 0, b = 0;
            ok = ParseColorComponent(tokens[0], r) && ParseColorComponent(tokens[1], g)
                 && ParseColorComponent(tokens[2], b);
            if (ok)
                color = kv::rgbColor(r, g, b);
        }
        if (!ok)
            ok = GetSurferNamedColor(colorText, color);
        if (!ok)
            continue;
        FColorNodes.AddNew(value, color);
    }
    Sort();
}

void TqmColorScale::Open(const QString &fileName)
{
    const QFileInfo info(fileName);
    // A missing file or a folder is passed over silently, and the scale stays unchanged.
    if (!info.exists() || !info.isFile())
        return;
    const QString ext = info.suffix().toLower();
    if (ext == QLatin1String("clr"))
        OpenCLR(fileName);
    else if (ext == QLatin1String("lvl"))
        OpenLVL(fileName);
    else
        AskUser(QStringLiteral("Unknown file format: ") + fileName, TMsgDlgType::mtInformation,
                TMsgDlgButtons{TMsgDlgBtn::mbOK});
}

void TqmColorScale::Open(QObject *parent)
{
    TFileNameQuestion q;
    q.Title = QStringLiteral("Open color file");
    q.NameFilters = {QStringLiteral("Surfer Color Files (*.clr, *.lvl) (*.clr *.lvl)")};
    if (!FLastDir.isEmpty() && QDir(FLastDir).exists())
        q.Directory = FLastDir;
    q.Owner = parent;
    if (!AskFileName(q))
        return;
    const QString fileName = q.FileName;
    // The folder is remembered only after loading returns, so a file that raises an error does not
    // change FLastDir; an unknown extension still does.
    Open(fileName);
    FLastDir = QFileInfo(fileName).absolutePath();
}

void TqmColorScale::SaveAsDialog(QObject *parent)
{
    TFileNameQuestion q;
    q.Save = true;
    q.Title = QStringLiteral("Save Color Scale");
    q.NameFilters = {QStringLiteral("Surfer Color File (*.clr)")};
    q.DefaultSuffix = QStringLiteral("clr");
    q.Owner = parent;
    if (!AskFileName(q))
        return;
    SaveAs(q.FileName);
}

void TqmColorScale::SaveAs(const QString &fileName)
{
    // A node of 12.5 with colour 255, 0, 10 becomes "    12.50000 255   0  10". Components up to
    // 255 need at most three of their four places, so a space always parts them. Values are
    // rounded to five decimals, so closer nodes can come back equal.
    QString text = QStringLiteral("ColorMap 1 1\r\n");
    for (const auto &node : FColorNodes.FItems)
        text += QString::asprintf("%12.5f%4d%4d%4d\r\n", node->Value(), node->Red(), node->Green(), node->Blue());
    const QByteArray bytes = kv::toAnsi(text);
    // QSaveFile writes to a temporary file and replaces the target only in commit, so a failed
    // save keeps an existing file intact.
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw EColorScaleFileError(QStringLiteral("Cannot create file \"%1\". %2")
                                       .arg(QDir::toNativeSeparators(fileName), file.errorString())
                                       .toStdString());
    // The scale takes the file's name only once the save has succeeded.
    FName = QFileInfo(fileName).fileName();
}
