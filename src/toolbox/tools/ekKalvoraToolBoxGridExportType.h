#pragma once
// The toolbox's "Convert Grid Value Type" dialog: a copy of a 3D grid with
// another node value type; continuous values go to symbol codes by rounding
// or through a table of value intervals.
#include "ekToolboxItems.h"

#include <QDialog>

#include <memory>

class QButtonGroup;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QTableWidget;
class TqmIntervals;
class TqmSymbols;

class TfKalvoraToolBoxGridExportType : public QDialog
{
    Q_OBJECT
public:
    explicit TfKalvoraToolBoxGridExportType(QWidget *AParent = nullptr);
    ~TfKalvoraToolBoxGridExportType() override;

    TekToolboxItemGrid *ItemGrid = nullptr;
    QString FileName; // the file written, read after the dialog closed with OK

    void bExportClick();
    // The symbol list the "Symbol Value" cells are shown and chosen from.
    TqmSymbols *Symbols() const { return FSymbols.get(); }

protected:
    void showEvent(QShowEvent *AEvent) override;

private:
    bool ReadTable();
    void FillTable();
    void RefreshControls();
    bool IntervalsInForce() const;
    void SymbolsClick();
    void SymbolCellPressed(int ARow, int AColumn);

    std::unique_ptr<TqmIntervals> FIntervals;
    std::unique_ptr<TqmSymbols> FSymbols;
    QGroupBox *gbNewFormat = nullptr;
    QButtonGroup *FTypes = nullptr;
    QLabel *lFileSize3D = nullptr;
    QGroupBox *gbFloatToDiscrete = nullptr;
    QRadioButton *rbRound = nullptr;
    QRadioButton *rbIntervals = nullptr;
    QTableWidget *Grid = nullptr;
    QPushButton *bAdd = nullptr;
    QPushButton *bInsert = nullptr;
    QPushButton *bDelete = nullptr;
    QPushButton *bSymbols = nullptr;
    QPushButton *bExport = nullptr;
    QPushButton *bClose = nullptr;
};
