#pragma once
// Typed XML value nodes: the text form of every persisted value.
//
// Writers append one child element (name = property name, content = the
// value's text) to a parent; writing a name twice gives two children. Readers
// find the first child of that name and return their default when the parent
// is null, the child is missing or it has no text. Text that does not convert
// raises EConvertError.
//
// Decimal separator convention: a node whose floats are written here gets a
// "DecimalSep" child (XMLWriteDecimalSep) holding the program-wide separator at
// writing time; its reader reads that character (XMLReadDecimalSep) and passes
// it to every XMLReadFloat of the node and the nodes below it, so a file
// written with "," reads correctly where "." is the locale's separator, and
// the other way round.
#include "qmMath.h"

#include "kvFontStyles.h"
#include "kvFormatSettings.h"
#include "kvXmlNode.h"

#include <QByteArray>
#include <QDomElement>
#include <QIODevice>
#include <QString>
#include <QStringList>
#include <QUuid>

// The name of the decimal-separator node.
inline const QString &XMLDecimalSepNodeName()
{
    static const QString name = QStringLiteral("DecimalSep");
    return name;
}

QDomElement XMLFindChildNode(const QDomElement &AParentNode, const QString &AName);

// ---- Writers (nothing happens for a null parent) ----

void XMLWriteString(QDomElement AParentNode, const QString &AName, const QString &AValue);
void XMLWriteInteger(QDomElement AParentNode, const QString &AName, int AValue);
void XMLWriteBool(QDomElement AParentNode, const QString &AName, bool AValue);
void XMLWriteChar(QDomElement AParentNode, const QString &AName, QChar AValue);
// General float form in the program-wide number format.
void XMLWriteFloat(QDomElement AParentNode, const QString &AName, double AValue);
// N > 0: exactly N decimals; N = 0: a rounded whole number (both with the
// program-wide separator); N < 0: general form with "." whatever the locale.
void XMLWriteFloatDecimals(QDomElement AParentNode, const QString &AName, double AValue, int ADecimals);
// Registry text form "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}", upper case.
void XMLWriteGUID(QDomElement AParentNode, const QString &AName, const QUuid &AValue);
// Base64 of the stream's whole content (position restored).
void XMLWriteStream(QDomElement AParentNode, const QString &AName, QIODevice &AStream);
void XMLWriteStream(QDomElement AParentNode, const QString &AName, const QByteArray &AData);
// "Str0", "Str1", ... one child per line (empty lines included).
void XMLWriteStrings(QDomElement AParentNode, const QString &AName, const QStringList &AStrings);
// "Length" and "Int0", "Int1", ...; nothing at all for an empty array.
void XMLWriteIntArray(QDomElement AParentNode, const QString &AName, const TArrayOfInteger &AArray);
// The names "fsBold", "fsItalic", "fsUnderline", "fsStrikeOut" of the styles present.
void XMLWriteFontStyle(QDomElement AParentNode, const QString &AName, TFontStyles AStyles);
// "DecimalSep" with the program-wide decimal separator.
void XMLWriteDecimalSep(QDomElement AParentNode);

// ---- Readers ----

QString XMLReadString(const QDomElement &AParentNode, const QString &AName, const QString &ADefault);
int XMLReadInteger(const QDomElement &AParentNode, const QString &AName, int ADefault);
// The integer reduced to its low 8 bits (enumeration ordinals).
std::uint8_t XMLReadByte(const QDomElement &AParentNode, const QString &AName, std::uint8_t ADefault);
// "true"/"false" in any case, or a number (0 false, any other true).
bool XMLReadBool(const QDomElement &AParentNode, const QString &AName, bool ADefault);
QChar XMLReadChar(const QDomElement &AParentNode, const QString &AName, QChar ADefault);
// The text converted with ADecimalSep as decimal separator (QChar() = the
// user's locale separator). Raises EConvertError
// "'<text>' is not a valid floating point value".
double XMLReadFloat(const QDomElement &AParentNode, const QString &AName, double ADefault, QChar ADecimalSep);
// The empty GUID when missing or empty.
QUuid XMLReadGUID(const QDomElement &AParentNode, const QString &AName);
// True after decoding into the stream (written from position 0, position
// restored); False with the stream untouched when missing or empty.
bool XMLReadStream(const QDomElement &AParentNode, const QString &AName, QIODevice &AStream);
bool XMLReadStream(const QDomElement &AParentNode, const QString &AName, QByteArray &AData);
// Clears the list, then reads "Str0" ... (empty lines kept in place).
void XMLReadStrings(const QDomElement &AParentNode, const QString &AName, QStringList &AStrings);
// Clears the array, then sets its length from "Length" and element j from
// "Int"+j (0 where missing).
void XMLReadIntArray(const QDomElement &AParentNode, const QString &AName, TArrayOfInteger &AArray);
// Adds the styles named in the node to the set (the set is not cleared).
void XMLReadFontStyle(const QDomElement &AParentNode, const QString &AName, TFontStyles &AStyles);
// "DecimalSep" of the node; ADefault (as a rule the program-wide separator)
// when missing.
QChar XMLReadDecimalSep(const QDomElement &AParentNode, QChar ADefault);
QChar XMLReadDecimalSep(const QDomElement &AParentNode);
