#pragma once
// Delimited text files (CSV, TXT) as tables, and any data set written as
// delimited text. Files are read by the CSV reader of the platform
// (dataset/kvCsvDataSet.h: schema.ini beside the file, written-down type
// rules); no database connection is involved, so the open routines hand over
// the query (data set) alone.
//
// Messages go to the user through MessageDlgOwnerCentered (qmUtils.h).
#include "dataset/kvDataSet.h"
#include "qmTypes.h"

#include <QChar>
#include <QString>
#include <QStringList>

#include <memory>

// DisableControls / EnableControls of a data set; nothing for nullptr.
void DataSetDisableControls(TDataSet *ADataSet);
void DataSetEnableControls(TDataSet *ADataSet);
// The number of records (0 for nullptr). Every data set but the in-memory
// table is left on its first record.
qint64 GetDataSetRecordCount(TDataSet *ADataSet);

// "Text", "Integer (whole number)", "Boolean (yes/no)", "Float (floating point
// value)", "Date", "Time", "Date and Time"; "" for other types.
QString FieldTypeText(TFieldType AFieldType);

// ".csv" and ".txt" files (any case) must exist and have no "-", " " or "+"
// in their name; other names pass unchecked. Shows the error and returns
// False when refused.
bool CheckCSVFileName(const QString &AFileName);

// Writes the file's section of schema.ini beside it: "Format" =
// "Delimited(<c>)" and "DecimalSymbol" = <c>. A null character keeps what the
// section has, or writes the program-wide default when it has none (the
// decimal separator of the program-wide settings; as list separator ";" when
// that decimal separator is "," and "," otherwise). Other sections and keys
// are kept. Raises EDatabaseError when schema.ini cannot be written.
bool WriteCSVSchemaIni(const QString &AFileName, QChar ADelimiter, QChar ADecimalSeparator);

// True when every required column exists (name equal without regard to ASCII
// case, type in its FieldTypeSet), or when the query or the list is missing or
// empty. Otherwise shows "Required fields not found in csv file: " + path and
// one line per missing column, and returns False.
bool CheckCSVRequiredFields(const QString &AFileName, TDataSet *AQuery, const TqmFieldDefs *ARequiredFields);

// Checks the name, writes schema.ini, opens the file and checks the required
// columns. On success AQuery holds the open table on its first record (owned
// by the caller) and True is returned; on failure AQuery is empty, the reason
// has been shown and False is returned.
bool OpenCSVFileQuery(const QString &AFileName, QChar ADelimiter, QChar ADecimalSeparator,
                      std::unique_ptr<TDataSet> &AQuery, const TqmFieldDefs *ARequiredFields = nullptr);

// Appends the names of the file's columns whose type is in the set, in column
// order. False when the file cannot be opened.
bool GetCSVFieldNames(const QString &AFileName, QChar ADelimiter, QChar ADecimalSeparator, QStringList &AList,
                      TFieldTypeSet ATypes);
// The same for two lists in one pass (a column may go to both).
bool GetCSVFieldNames(const QString &AFileName, QChar ADelimiter, QChar ADecimalSeparator, QStringList &AList1,
                      TFieldTypeSet ATypes1, QStringList &AList2, TFieldTypeSet ATypes2);

// Reads the rows into the list: X and Y required per row (rows with an empty
// X or Y cell are skipped; no X or Y column reads nothing), Z and value 0 when
// absent or empty, standard deviation 0.01 for an empty cell (points keep
// their own default when there is no such column), label "" when absent.
// Names may be empty (no column). False when the file cannot be opened. A cell
// that is no number raises EDatabaseError.
bool ReadCSVCoords(const QString &AFileName, QChar ADelimiter, QChar ADecimalSeparator, const QString &AXFieldName,
                   const QString &AYFieldName, const QString &AZFieldName, const QString &AValueFieldName,
                   const QString &AStdDevFieldName, const QString &ALabelFieldName, TqmCoords *ACoords);
// X, Y, Z and Z standard deviation only.
bool ReadCSVCoords(const QString &AFileName, QChar ADelimiter, QChar ADecimalSeparator, const QString &AXFieldName,
                   const QString &AYFieldName, const QString &AZFieldName, const QString &AZStdDevFieldName,
                   TqmCoords *ACoords);

// One field of a delimited record: quoted (RFC 4180: in double quotes, inner
// quotes doubled) when it holds the separator, a double quote, CR or LF.
QString QuoteCSVField(const QString &AText, QChar ASeparator);
// Field names joined by the separator (quoted where needed).
QString GetDataSetHeaderLine(TDataSet *ADataSet, QChar ASeparator);
// The current record: null fields empty, float fields in the general float
// form with the decimal separator, other fields as text (dates in the
// program-wide settings), quoted where needed, joined by the separator.
// False (ALine empty) when a value cannot be converted.
bool TryGetDataSetRecordLine(TDataSet *ADataSet, QChar ASeparator, QChar ADecimalSeparator, QString &ALine);
// The same; "" when a value cannot be converted.
QString GetDataSetRecordLine(TDataSet *ADataSet, QChar ASeparator, QChar ADecimalSeparator);
// Writes the header and one line per record (Windows-1252, CR LF) to a
// temporary file renamed into place. Records that cannot be converted are
// left out, counted, reported with "<n> records could not be saved!" and their
// count returned. A file that cannot be written raises kv::EKvError (the old
// file stays as it was).
int SaveDataSetToTextFile(TDataSet *ADataSet, const QString &AFileName, QChar ASeparator, QChar ADecimalSeparator);
