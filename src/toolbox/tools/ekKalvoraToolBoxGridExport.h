#pragma once
// The toolbox's "Export Grids" dialog: several grid files written in one other
// format into one folder, each under its own name; nothing is overwritten.
#include "ekToolboxItems.h"

#include <QDialog>

#include <memory>

class QComboBox;
class QLineEdit;
class QPushButton;
class QTableWidget;
class TGrid;

class TfKalvoraToolBoxGridExport : public QDialog
{
    Q_OBJECT
public:
    explicit TfKalvoraToolBoxGridExport(QWidget *AParent = nullptr);
    ~TfKalvoraToolBoxGridExport() override;

    TekToolboxItems *ItemsGrid() const { return FItemsGrid.get(); }
    // The export entries of 2D or 3D grids, "(Select export format)" first.
    static QStringList FormatEntries(bool A2D);
    // The output file of a grid in the folder for the entry.
    static QString OutputName(const QString &AFolder, const QString &AGridFile, bool A2D, int AEntry);

    void bExecuteClick();

protected:
    void showEvent(QShowEvent *AEvent) override;

private:
    static void Write(TGrid &AGrid, const QString &AFileName, bool A2D, int AEntry);

    std::unique_ptr<TekToolboxItems> FItemsGrid;
    bool FIs2D = true;
    QTableWidget *sgGrids = nullptr;
    QLineEdit *eDestination = nullptr;
    QPushButton *bDestination = nullptr;
    QComboBox *cboFormat = nullptr;
    QPushButton *bExecute = nullptr;
    QPushButton *bClose = nullptr;
};
