/*
 * Moves an outline of X and Y values between a table widget and CSV files. Column 0 only numbers
 * the rows and is never exported, and a written file replaces its target as a whole on commit.
 */
#include "kvNodeGrid.h"

#include "dataset/kvCsvDataSet.h"
#include "kvFormatSettings.h"

#include <QSaveFile>
#include <QTableWidget>
#include <QTextStream>

#include <utility>
#include <vector>

namespace {

double ProgramNumber(const QString &AText, bool &AOk)
{
    double v = 0;
    AOk = TryStrToFloat(AText.trimmed(), v, ProgramFormatSettings().DecimalSeparator);
    return AOk ? v : 0.0;
}

} // namespace

void NodeGridRenumber(QTableWidget *AGrid)
{
    for (int r = 0; r < AGrid->rowCount(); ++r) {
        auto *item = new QTableWidgetItem(QString::number(r + 1));
        item->setFlags(item->flags() & ~Qt::ItemIsEditable);
        AGrid->setItem(r, 0, item);
    }
}

bool NodeGridReadCsv(QTableWidget *AGrid, const QString &AFileName)
{
    TCsvDataSet data(AFileName);
    const int cx = data.FindFieldIndex(QStringLiteral("X"));
    const int cy = data.FindFieldIndex(QStringLiteral("Y"));
    if (cx < 0 || cy < 0)
        return false;
    // All records are collected before the grid is cleared, so an exception while reading leaves
    // the old rows in place. A null field counts as 0.
    std::vector<std::pair<double, double>> rows;
    for (data.First(); !data.Eof(); data.Next())
        rows.emplace_back(data.IsNull(cx) ? 0.0 : data.AsFloat(cx), data.IsNull(cy) ? 0.0 : data.AsFloat(cy));
    AGrid->setRowCount(0);
    for (const auto &row : rows) {
        const int r = AGrid->rowCount();
        AGrid->insertRow(r);
        AGrid->setItem(r, 1, new QTableWidgetItem(FloatToStrFixed(row.first, 2)));
        AGrid->setItem(r, 2, new QTableWidgetItem(FloatToStrFixed(row.second, 2)));
    }
    NodeGridRenumber(AGrid);
    return true;
}

bool NodeGridWriteCsv(const QTableWidget *AGrid, const QString &AFileName)
{
    QSaveFile f(AFileName);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Text))
        return false;
    QTextStream out(&f);
    out << "X;Y\n";
    for (int r = 0; r < AGrid->rowCount(); ++r) {
        const QTableWidgetItem *ix = AGrid->item(r, 1), *iy = AGrid->item(r, 2);
        bool okX = false, okY = false;
        const double x = ix ? ProgramNumber(ix->text(), okX) : 0;
        const double y = iy ? ProgramNumber(iy->text(), okY) : 0;
        // A row is written only when both cells hold a number, so "3" beside an empty or missing Y
        // is dropped. QString::number writes a point as decimal symbol, whatever format the
        // program uses for its cells.
        if (okX && okY)
            out << QString::number(x, 'g', 15) << ';' << QString::number(y, 'g', 15) << '\n';
    }
    out.flush();
    return f.commit();
}
