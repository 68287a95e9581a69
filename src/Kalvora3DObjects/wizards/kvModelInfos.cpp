/*
 * Fills, copies, loads and saves the three kinds of lists. OpenCSV builds a temporary list from
 * the records of ModelInfoRead and copies it over with Assign only on success, so a refused file
 * leaves the old entries alone. SaveCSV turns the entries into lines and hands them to
 * ModelInfoWrite. ModelInfoColor packs a colour and SetColor splits it again, so both must agree
 * on the byte order.
 */
#include "kvModelInfos.h"

#include "dataset/kvDataSet.h"
#include "kvAnsiCodec.h"
#include "kvErrors.h"
#include "qmTypes.h"
#include "qmUtilsCSV.h"

#include <QSaveFile>

namespace {

// Red sits in the low byte, green in the next, blue in the third: 255, 128, 0 gives 255 + 32768 +
// 0 = 33023. The masks keep a component out of its neighbour's byte, so 300 counts as 44.
TColor ModelInfoColor(int ARed, int AGreen, int ABlue)
{
    return TColor((ARed & 0xFF) + (AGreen & 0xFF) * 256 + (ABlue & 0xFF) * 65536);
}

// Reads the records of a list file: the name and, with AColors, the colour.
template <class TAdd> bool ModelInfoRead(const QString &AFileName, bool AColors, TAdd AAdd)
{
    TqmFieldDefs required;
    required.AddNew(QStringLiteral("Text"), TFieldType::ftString, kv::fieldtypes::Texts);
    if (AColors)
        for (const char *c : {"Red", "Green", "Blue"})
            required.AddNew(QString::fromLatin1(c), TFieldType::ftInteger, kv::fieldtypes::Integers);
    std::unique_ptr<TDataSet> query;
    // The lists are written with ";"; the decimal symbol stays as the file's
    // schema names it.
    if (!OpenCSVFileQuery(AFileName, QLatin1Char(';'), QChar(), query, &required))
        return false;
    struct TRecord
    {
        QString Text;
        TColor Color;
    };
    std::vector<TRecord> read;
    for (query->First(); !query->Eof(); query->Next()) {
        // Names pass the wizard's rule on reading too: "Top-1" in the file is listed as "Top_1".
        // Without AColors the clBlue is a filler.
        TRecord r{ModelInfoName(query->FieldByName(QStringLiteral("Text")).AsString()), clBlue};
        if (AColors)
            r.Color = ModelInfoColor(query->FieldByName(QStringLiteral("Red")).AsInteger(),
                                     query->FieldByName(QStringLiteral("Green")).AsInteger(),
                                     query->FieldByName(QStringLiteral("Blue")).AsInteger());
        read.push_back(r);
    }
    // AAdd runs only after the last record is read, so an exception on the way leaves nothing
    // added.
    for (const TRecord &r : read)
        AAdd(r.Text, r.Color);
    return true;
}

void ModelInfoWrite(const QString &AFileName, const QString &AHeader, const QStringList &ALines)
{
    QSaveFile f(AFileName);
    if (!f.open(QIODevice::WriteOnly))
        throw kv::EKvError(QStringLiteral("Cannot write ") + AFileName + QStringLiteral(": ") + f.errorString());
    QByteArray out = kv::toAnsi(AHeader) + "\r\n";
    for (const QString &l : ALines)
        out += kv::toAnsi(l) + "\r\n";
    // QSaveFile collects the data in a temporary file that replaces AFileName only in commit. A
    // short write skips the commit, so a file already there stays as it was.
    if (f.write(out) != out.size() || !f.commit())
        throw kv::EKvError(QStringLiteral("Cannot write ") + AFileName + QStringLiteral(": ") + f.errorString());
}

// Serves both coloured kinds. The order must match the header line that SaveCSV passes.
template <class TInfo> QString ModelInfoColorLine(const TInfo &AInfo)
{
    return QStringLiteral("%1;%2;%3;%4").arg(AInfo.Text).arg(AInfo.Red()).arg(AInfo.Green()).arg(AInfo.Blue());
}

} // namespace

QString ModelInfoName(const QString &AText)
{
    QString r = AText;
    r.replace(QLatin1Char(' '), QLatin1Char('_'));
    r.replace(QLatin1Char('-'), QLatin1Char('_'));
    return r;
}

// The components must change together with the packed value: 33023 gives red 255, green 128, blue
// 0. Bits above the third byte stay in FColor but reach no component.
void TekXYZInfo::SetColor(TColor AValue)
{
    FColor = AValue;
    FRed = AValue & 0xFF;
    FGreen = (AValue >> 8) & 0xFF;
    FBlue = (AValue >> 16) & 0xFF;
}

// XYZPoints and SourceGrd are not copied; the target keeps its own.
void TekXYZInfo::Assign(const TekXYZInfo &ASource)
{
    Text = ASource.Text;
    SetColor(ASource.Color());
    TableExists = ASource.TableExists;
}

void TekSurfaceInfo::SetColor(TColor AValue)
{
    FColor = AValue;
    FRed = AValue & 0xFF;
    FGreen = (AValue >> 8) & 0xFF;
    FBlue = (AValue >> 16) & 0xFF;
}

void TekSurfaceInfo::Assign(const TekSurfaceInfo &ASource)
{
    Text = ASource.Text;
    SetColor(ASource.Color());
}

// The list owns the entry. The returned pointer survives later additions, as only the unique_ptr
// moves when the vector grows, but not Delete of the entry, Clear, Assign or a successful OpenCSV.
// AText is stored as given, without ModelInfoName.
TekXYZInfo *TekXYZInfos::AddNew(const QString &AText, TColor AColor)
{
    auto i = std::make_unique<TekXYZInfo>();
    i->Text = AText;
    i->SetColor(AColor);
    return Items(Add(std::move(i)));
}

// Entries are made anew from name and colour, so TableExists starts as false and both build
// pointers as nullptr. ASource must be another list, because Clear runs before the copy.
void TekXYZInfos::Assign(const TekXYZInfos &ASource)
{
    Clear();
    for (int i = 0; i < ASource.Count(); ++i)
        AddNew(ASource.Items(i)->Text, ASource.Items(i)->Color());
}

bool TekXYZInfos::OpenCSV(const QString &AFileName)
{
    TekXYZInfos read;
    if (!ModelInfoRead(AFileName, true, [&read](const QString &AText, TColor AColor) { read.AddNew(AText, AColor); }))
        return false;
    Assign(read);
    return true;
}

void TekXYZInfos::SaveCSV(const QString &AFileName) const
{
    QStringList lines;
    for (int i = 0; i < Count(); ++i)
        lines << ModelInfoColorLine(*Items(i));
    ModelInfoWrite(AFileName, QStringLiteral("TEXT;RED;GREEN;BLUE"), lines);
}

TekSurfaceInfo *TekSurfaceInfos::AddNew(const QString &AText, TColor AColor)
{
    auto i = std::make_unique<TekSurfaceInfo>();
    i->Text = AText;
    i->SetColor(AColor);
    return Items(Add(std::move(i)));
}

void TekSurfaceInfos::Assign(const TekSurfaceInfos &ASource)
{
    Clear();
    for (int i = 0; i < ASource.Count(); ++i)
        AddNew(ASource.Items(i)->Text, ASource.Items(i)->Color());
}

bool TekSurfaceInfos::OpenCSV(const QString &AFileName)
{
    TekSurfaceInfos read;
    if (!ModelInfoRead(AFileName, true, [&read](const QString &AText, TColor AColor) { read.AddNew(AText, AColor); }))
        return false;
    Assign(read);
    return true;
}

void TekSurfaceInfos::SaveCSV(const QString &AFileName) const
{
    QStringList lines;
    for (int i = 0; i < Count(); ++i)
        lines << ModelInfoColorLine(*Items(i));
    ModelInfoWrite(AFileName, QStringLiteral("TEXT;RED;GREEN;BLUE"), lines);
}

TekGrid3DInfo *TekGrid3DInfos::AddNew(const QString &AText)
{
    auto i = std::make_unique<TekGrid3DInfo>();
    i->Text = AText;
    return Items(Add(std::move(i)));
}

void TekGrid3DInfos::Assign(const TekGrid3DInfos &ASource)
{
    Clear();
    for (int i = 0; i < ASource.Count(); ++i)
        AddNew(ASource.Items(i)->Text);
}

bool TekGrid3DInfos::OpenCSV(const QString &AFileName)
{
    TekGrid3DInfos read;
    // Only the Text column is asked for, and the filler colour is dropped here.
    if (!ModelInfoRead(AFileName, false, [&read](const QString &AText, TColor) { read.AddNew(AText); }))
        return false;
    Assign(read);
    return true;
}

void TekGrid3DInfos::SaveCSV(const QString &AFileName) const
{
    QStringList lines;
    for (int i = 0; i < Count(); ++i)
        lines << Items(i)->Text;
    ModelInfoWrite(AFileName, QStringLiteral("TEXT"), lines);
}
