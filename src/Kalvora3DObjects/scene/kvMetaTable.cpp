/*
 * Holds metadata rows in two parallel lists, keys and items, where the same index means the same
 * row. Rows come from a text file or from the object's cache, and both loads empty the table
 * first. The table does not know the row class: it asks its object for a blank row, which then
 * fills itself from a text line or a stream.
 */
#include "kvMetaTable.h"

#include "kvCacheFile.h"
#include "kvObject.h"

#include "kvAnsiCodec.h"
#include "kvFormatSettings.h"

#include <QFile>

TekMetaTable::TekMetaTable(TekKvObject *AKvObject) : FKvObject(AKvObject) {}

TekMetaTable::~TekMetaTable()
{
    Clear();
}

// Linear search; with equal keys the first one added is found, and Add itself does not check for
// duplicates.
int TekMetaTable::IndexOf(const QString &AKey) const
{
    for (int i = 0; i < FKeys.size(); ++i)
        if (FKeys.at(i).compare(AKey, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

void TekMetaTable::Add(const QString &AKey, std::unique_ptr<TekMetaTableItem> AItem)
{
    FKeys.append(AKey);
    FItems.push_back(std::move(AItem));
}

void TekMetaTable::Clear()
{
    FKeys.clear();
    FItems.clear();
}

TekMetaTableItem *TekMetaTable::GetMetaTableItem(const QString &AKeyString) const
{
    int i = IndexOf(AKeyString);
    return i < 0 ? nullptr : FItems[size_t(i)].get();
}

std::unique_ptr<TekMetaTableItem> TekMetaTable::NewItem()
{
    // The cast gives null both for a missing object and for one that does not implement the
    // interface.
    auto *maker = dynamic_cast<IekKvMetaTable *>(FKvObject);
    if (!maker)
        return nullptr;
    return std::unique_ptr<TekMetaTableItem>(maker->CreateMetaTableItem());
}

void TekMetaTable::LoadFromFile(const QString &AFileName)
{
    Clear();
    QFile f(AFileName);
    if (!f.exists() || !f.open(QIODevice::ReadOnly))
        return;
    const QString text = kv::fromAnsi(f.readAll());
    QStringList lines = text.split(QLatin1Char('\n'));
    // "a\nb\n" splits into "a", "b" and an empty text, which would otherwise be parsed as a third
    // row.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast(); // the line break after the last line
    // The separators are fixed so that a file reads alike under any regional settings.
    TFormatSettings fs = ProgramFormatSettings();
    fs.DecimalSeparator = QLatin1Char('.');
    fs.ThousandSeparator = QLatin1Char(',');
    QStringList scratch;
    for (QString line : lines) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        std::unique_ptr<TekMetaTableItem> item = NewItem();
        if (!item)
            continue;
        scratch.clear();
        QString key = item->InitFromStr(line, scratch, fs);
        // A line for which the row returns no key is dropped together with its row.
        if (!key.isEmpty())
            Add(key, std::move(item));
    }
}

// The stream holds the count, then key and data row by row: for two rows 2, key 0, data 0, key 1,
// data 1. LoadStream depends on this order.
void TekMetaTable::SaveStream(TekKvCacheFile *ACacheFile)
{
    ACacheFile->WriteInt(Count());
    for (int i = 0; i < Count(); ++i) {
        ACacheFile->WriteStr(FKeys.at(i));
        FItems[size_t(i)]->SaveStream(ACacheFile);
    }
}

void TekMetaTable::LoadStream(TekKvCacheFile *ACacheFile)
{
    Clear();
    const int count = ACacheFile->ReadInt();
    for (int i = 0; i < count; ++i) {
        QString key = ACacheFile->ReadStr();
        if (key.isEmpty())
            continue;
        std::unique_ptr<TekMetaTableItem> item = NewItem();
        if (!item)
            // The row's data cannot be skipped without its class.
            throw ECacheFileException(QStringLiteral("No meta table row class for the object ")
                                      + (FKvObject ? FKvObject->ClassName() : QString()));
        item->LoadStream(ACacheFile);
        Add(key, std::move(item));
    }
}

void TekMetaTable::Delete(int AIndex)
{
    // An index out of range is ignored; otherwise both lists lose the same position and stay
    // parallel.
    if (AIndex < 0 || AIndex >= Count())
        return;
    FKeys.removeAt(AIndex);
    FItems.erase(FItems.begin() + AIndex);
}
