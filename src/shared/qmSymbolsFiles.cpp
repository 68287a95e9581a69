// Persistent forms of symbol lists: the XML form of project files, the CSV
// form of symbol files, and the dataset symbol entries.
#include "kvUserQuestion.h"
#include "kvLog.h"
#include "kvErrors.h"
#include "qmSymbols.h"

#include "dataset/kvCsvDataSet.h"
#include "kvAnsiCodec.h"
#include "qmUtils.h"
#include "qmUtilsCSV.h"
#include "qmXMLUtils.h"

#include <QDir>
#include <QDomDocument>
#include <QDomElement>
#include <QFileInfo>
#include <QSaveFile>

namespace {

// Wraps the text in double quotes and doubles the quotes inside it, so a semicolon or quote in a
// code or text stays within one CSV field. For example, 5" pipe becomes "5"" pipe".
QString quoted(const QString &text)
{
    QString t = text;
    t.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + t + QLatin1Char('"');
}

void showError(const QString &text)
{
    AskUser(text, TMsgDlgType::mtError, TMsgDlgButtons{TMsgDlgBtn::mbOK});
}

// Element children of a node in document order.
QList<QDomElement> childElements(const QDomElement &node)
{
    // Text and comment nodes between the tags are skipped, so a position in this list counts
    // elements only, whatever the file's indentation.
    QList<QDomElement> result;
    for (QDomNode n = node.firstChild(); !n.isNull(); n = n.nextSibling())
        if (n.isElement())
            result.append(n.toElement());
    return result;
}

} // namespace

// ---------------------------------------------------------------- XML

void TqmSymbols::SaveXML(QDomDocument &doc, QDomElement &parent, const QString &nodeName) const
{
    if (parent.isNull())
        return;
    QDomElement node = doc.createElement(nodeName);
    parent.appendChild(node);
    for (const auto &s : FItems) {
        QDomElement symbol = doc.createElement(QStringLiteral("Symbol"));
        node.appendChild(symbol);
        XMLWriteInteger(symbol, QStringLiteral("Value"), s->Value());
        XMLWriteString(symbol, QStringLiteral("Code"), s->Code());
        XMLWriteString(symbol, QStringLiteral("Text"), s->Text());
        XMLWriteInteger(symbol, QStringLiteral("Color"), s->Color());
    }
}

void TqmSymbols::LoadXML(const QDomDocument &, const QDomElement &parent, const QString &nodeName, QChar)
{
    // The list is emptied before the node is looked up, so a missing node gives an empty list and
    // not the previous symbols.
    Clear();
    const QDomElement node = XMLFindChildNode(parent, nodeName);
    if (node.isNull())
        return;
    const QList<QDomElement> children = childElements(node);
    for (int i = 0; i < children.size(); ++i) {
        const QDomElement &child = children[i];
        // A symbol without a "Value" takes its position; a stored -1 stays -1.
        const std::int32_t value = XMLReadInteger(child, QStringLiteral("Value"), i);
        AddNew(value, XMLReadString(child, QStringLiteral("Code"), QString()),
               XMLReadString(child, QStringLiteral("Text"), QString()),
               XMLReadInteger(child, QStringLiteral("Color"), 0));
    }
}

// ---------------------------------------------------------------- CSV

void TqmSymbols::SaveCSV(const QString &fileName) const
{
    // The colour is split into three columns here, and OpenCSV joins them again with kv::rgbColor.
    // Each record ends with CRLF, and numbers go unquoted.
    QString text = QStringLiteral("VALUE;CODE;RED;GREEN;BLUE;TEXT\r\n");
    for (const auto &s : FItems) {
        text += QString::number(s->Value()) + QLatin1Char(';') + quoted(s->Code()) + QLatin1Char(';')
                + QString::number(s->Red()) + QLatin1Char(';') + QString::number(s->Green()) + QLatin1Char(';')
                + QString::number(s->Blue()) + QLatin1Char(';') + quoted(s->Text()) + QStringLiteral("\r\n");
    }
    const QByteArray bytes = kv::toAnsi(text);
    // QSaveFile writes to a temporary file and replaces the target only in commit(), so a failed
    // write leaves an existing file as it was.
    QSaveFile file(fileName);
    // The tests run left to right: open, a complete write, then commit. A short write skips the
    // commit, and the temporary file is then discarded by the throw.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw ESymbolsFileError(QStringLiteral("Cannot create file \"%1\". %2")
                                    .arg(QDir::toNativeSeparators(fileName), file.errorString())
                                    .toStdString());
}

// Returns true only once every record has been read. An exception from opening or reading the data
// set is logged, shown to the user and turned into false.
bool TqmSymbols::OpenCSV(const QString &fileName)
{
    TCsvFormat format;
    format.Delimiter = QLatin1Char(';');
    format.DecimalSymbol = QLatin1Char(',');
    std::unique_ptr<TCsvDataSet> csv;
    try {
        csv = std::make_unique<TCsvDataSet>(fileName, format, false);
    } catch (const std::exception &e) {
        LogCaught(QStringLiteral("TqmSymbols"), QStringLiteral("OpenCSV"));
        showError(QString::fromUtf8(e.what()));
        return false;
    }

    // Required columns: Code and Text as text, Red, Green and Blue as
    // integers; what is missing is told as every CSV import tells it.
    using F = TFieldType;
    const TFieldTypeSet textTypes{F::ftString, F::ftWideString, F::ftMemo, F::ftWideMemo};
    const TFieldTypeSet integerTypes{F::ftSmallint, F::ftInteger,  F::ftWord,     F::ftAutoInc,
                                     F::ftLargeint, F::ftLongWord, F::ftShortint, F::ftByte};
    TqmFieldDefs requiredDefs;
    requiredDefs.AddNew(QStringLiteral("Code"), F::ftString, textTypes);
    requiredDefs.AddNew(QStringLiteral("Text"), F::ftString, textTypes);
    for (const char *component : {"Red", "Green", "Blue"})
        requiredDefs.AddNew(QLatin1String(component), F::ftInteger, integerTypes);
    if (!CheckCSVRequiredFields(QDir::toNativeSeparators(fileName), csv.get(), &requiredDefs))
        return false;

    struct Required
    {
        const char *name;
        int index;
    };
    // The order matters: the record loop takes entries 0 and 1 as code and text, and reaches red,
    // green and blue as 2 + k.
    Required required[] = {{"Code", -1}, {"Text", -1}, {"Red", -1}, {"Green", -1}, {"Blue", -1}};
    for (Required &r : required)
        r.index = csv->FindFieldIndex(QLatin1String(r.name));
    const int valueField = csv->FindFieldIndex(QStringLiteral("Value"));

    // Read everything first: a record without a colour component is reported
    // and the list is left as it was.
    TqmSymbols read;
    try {
        qint64 position = 0;
        for (csv->First(); !csv->Eof(); csv->Next(), ++position) {
            // Without a Value column the first record gets 0, the second 1, and so on. With the
            // column present, an empty cell gives 0 and not the position.
            std::int32_t value = static_cast<std::int32_t>(position);
            if (valueField >= 0)
                value = csv->IsNull(valueField) ? 0 : csv->AsInteger(valueField);
            int rgb[3] = {0, 0, 0};
            for (int k = 0; k < 3; ++k) {
                const int field = required[2 + k].index;
                if (csv->IsNull(field)) {
                    // The position counts from 0 but the message counts from 1, so a gap in the
                    // first data record is reported as record 1.
                    showError(QStringLiteral("Missing %1 value in record %2 of csv file: %3")
                                  .arg(QLatin1String(required[2 + k].name))
                                  .arg(position + 1)
                                  .arg(QDir::toNativeSeparators(fileName)));
                    return false;
                }
                rgb[k] = static_cast<int>(csv->AsLargeInt(field));
            }
            const QString code = csv->IsNull(required[0].index) ? QString() : csv->AsString(required[0].index);
            const QString text = csv->IsNull(required[1].index) ? QString() : csv->AsString(required[1].index);
            read.AddNew(value, code, text, kv::rgbColor(rgb[0], rgb[1], rgb[2]));
        }
    } catch (const std::exception &e) {
        LogCaught(QStringLiteral("TqmSymbols"), QStringLiteral("OpenCSV"));
        showError(QString::fromUtf8(e.what()));
        return false;
    }
    // Reached only with all records read. The swap hands over the new symbols, and the old ones go
    // away with the local list on return.
    FItems.swap(read.FItems);
    return true;
}

// ---------------------------------------------------------------- dataset symbols

void TekKvDatasetSymbol::SetField(const std::optional<TField> &field)
{
    FField = field;
    // Binding a field also takes over its name, while clearing it keeps the last name, so the
    // entry can still be found by name and saved.
    if (field.has_value())
        FFieldName = field->FieldName();
}

// Only the field's name is stored, not the field itself, so a loaded entry has to be bound again
// through SetField.
void TekKvDatasetSymbol::SaveXML(QDomDocument &doc, QDomElement &parent, const QString &nodeName) const
{
    if (parent.isNull())
        return;
    QDomElement node = doc.createElement(nodeName);
    parent.appendChild(node);
    FSymbols.SaveXML(doc, node, QStringLiteral("Symbols"));
    XMLWriteInteger(node, QStringLiteral("SymbolValue"), FSymbolValue);
    XMLWriteString(node, QStringLiteral("FieldName"), FFieldName);
}

void TekKvDatasetSymbol::LoadXML(const QDomDocument &doc, const QDomElement &parent, const QString &nodeName,
                                 QChar decimalSep)
{
    // Unlike a plain symbol list, an entry keeps its contents when its node is missing. The
    // defaults below likewise keep the current value and name when those are absent.
    const QDomElement node = XMLFindChildNode(parent, nodeName);
    if (node.isNull())
        return;
    FSymbols.LoadXML(doc, node, QStringLiteral("Symbols"), decimalSep);
    FSymbolValue = XMLReadInteger(node, QStringLiteral("SymbolValue"), FSymbolValue);
    FFieldName = XMLReadString(node, QStringLiteral("FieldName"), FFieldName);
}

TekKvDatasetSymbol *TekKvDatasetSymbols::Items(int index) const
{
    if (index < 0 || index >= Count())
        throw EListError::IndexOutOfBounds(qsizetype(index));
    return FItems[static_cast<size_t>(index)].get();
}

// Takes ownership of the entry, so the caller must not delete it. Returns the index of the new
// entry.
int TekKvDatasetSymbols::Add(TekKvDatasetSymbol *entry)
{
    FItems.emplace_back(entry);
    return Count() - 1;
}

void TekKvDatasetSymbols::Delete(int index)
{
    // Called only for its range check, which throws before erase could get an invalid iterator.
    Items(index);
    FItems.erase(FItems.begin() + index);
}

int TekKvDatasetSymbols::Remove(TekKvDatasetSymbol *entry)
{
    for (size_t i = 0; i < FItems.size(); ++i)
        if (FItems[i].get() == entry) {
            // Erasing also destroys the entry, so the caller's pointer must not be used
            // afterwards.
            FItems.erase(FItems.begin() + static_cast<std::ptrdiff_t>(i));
            return static_cast<int>(i);
        }
    return -1;
}

// Names survive the reset. ClearNoField removes the entries that are not given a field again
// afterwards, so calling it directly after this empties the list.
void TekKvDatasetSymbols::ResetFields()
{
    for (const auto &e : FItems)
        e->SetField(std::nullopt);
}

void TekKvDatasetSymbols::ClearNoField()
{
    // Runs from the end because erase shifts later entries down; a forward loop would skip the
    // neighbour of each removed one.
    for (int i = Count() - 1; i >= 0; --i)
        if (!FItems[static_cast<size_t>(i)]->Field().has_value())
            FItems.erase(FItems.begin() + i);
}

TekKvDatasetSymbol *TekKvDatasetSymbols::GetDatasetSymbol(const QString &fieldName) const
{
    for (const auto &e : FItems)
        if (SameSymbolCode(e->FieldName(), fieldName))
            return e.get();
    return nullptr;
}

void TekKvDatasetSymbols::SaveXML(QDomDocument &doc, QDomElement &parent, const QString &nodeName) const
{
    if (parent.isNull())
        return;
    QDomElement node = doc.createElement(nodeName);
    parent.appendChild(node);
    // Children are named by position: a node called Entries holds Entries0, Entries1 and so on.
    for (int i = 0; i < Count(); ++i)
        FItems[static_cast<size_t>(i)]->SaveXML(doc, node, nodeName + QString::number(i));
}

void TekKvDatasetSymbols::LoadXML(const QDomDocument &doc, const QDomElement &parent, const QString &nodeName,
                                  QChar decimalSep)
{
    Clear();
    const QDomElement node = XMLFindChildNode(parent, nodeName);
    if (node.isNull())
        return;
    // The element count stands in for a stored count, so the numbered names must run from 0
    // without gaps: three children are looked up with the suffixes 0, 1 and 2.
    const int count = static_cast<int>(childElements(node).size());
    for (int i = 0; i < count; ++i) {
        auto entry = std::make_unique<TekKvDatasetSymbol>();
        entry->LoadXML(doc, node, nodeName + QString::number(i), decimalSep);
        Add(entry.release());
    }
}
