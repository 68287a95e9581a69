#pragma once
// The node grid of the point set and vector theme forms: a table of number,
// X and Y columns, read from and written to CSV files of X and Y.
#include <QString>

class QTableWidget;

// Numbers the rows (column 0, read-only).
void NodeGridRenumber(QTableWidget *AGrid);
// Replaces the rows by the X and Y fields of a CSV file (delimiter and decimal
// symbol from the schema beside it; no SQL is built from its name). False, and
// the rows as they were, when the file has no X or Y field; a file that cannot
// be read raises.
bool NodeGridReadCsv(QTableWidget *AGrid, const QString &AFileName);
// Writes the rows whose X and Y are numbers in the program's format as "X;Y".
bool NodeGridWriteCsv(const QTableWidget *AGrid, const QString &AFileName);
