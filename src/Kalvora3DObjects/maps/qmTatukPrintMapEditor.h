#pragma once
// The print dialog of a map: a preview of the page, a title, a subtitle and a
// footer each with its own visibility and font, the printer set-up and
// printing (to a printer or a PDF file). Every change goes at once to the
// viewer's print texts and fonts and to the preview; there is no Cancel. The
// choices except the title text are remembered per user.
#include "kvColor.h"
#include "qmTypes.h"

#include <QDialog>
#include <QFont>

#include <memory>

class QCheckBox;
class QLineEdit;
class QPainter;
class QPrinter;
class QPrintPreviewWidget;
class QPushButton;
class QRectF;
class TekKvMapGraticules;
class TkvGisViewer;
class TqmRegistry;

class TfTatukMapPrintEditor : public QDialog
{
    Q_OBJECT
public:
    explicit TfTatukMapPrintEditor(QWidget *AOwner = nullptr);
    ~TfTatukMapPrintEditor() override;

    // The viewer printed (not owned) and the graticules drawn over it (may be nil).
    TkvGisViewer *GIS = nullptr;
    TekKvMapGraticules *Graticules = nullptr;
    // The extent the graticules are drawn for (the project's scene extent).
    TqmExtent GraticulesExtent;
    QString DefaultTitle;

    QPrinter *Printer() const { return FPrinter.get(); }
    QPrintPreviewWidget *ControlPrintPreview = nullptr;
    QLineEdit *eTitleText = nullptr;
    QCheckBox *cbTitleVisible = nullptr;
    QPushButton *bTitleFont = nullptr;
    QLineEdit *eSubTitleText = nullptr;
    QCheckBox *cbSubTitleVisible = nullptr;
    QPushButton *bSubTitleFont = nullptr;
    QLineEdit *eFooterText = nullptr;
    QCheckBox *cbFooterVisible = nullptr;
    QPushButton *bFooterFont = nullptr;
    QPushButton *bPrintSetup = nullptr;
    QPushButton *bPrint = nullptr;
    QPushButton *bClose = nullptr;

    void ApplyPrintSettings();
    // Prints the page on the chosen printer; false (after telling the user)
    // when the printer could not be started.
    bool PrintPage();

protected:
    void showEvent(QShowEvent *AEvent) override;

private Q_SLOTS:
    // Paints the page for the preview (its paintRequested signal).
    void PaintPreview(QPrinter *APrinter);

private:
    void FontClick(QFont &AFont, TColor &AColor, QFont TkvGisViewer::*AViewerFont);
    void PrintSetup();
    void SaveSettings();

    std::unique_ptr<TqmRegistry> FRegistry;
    std::unique_ptr<QPrinter> FPrinter;
    QFont FTitleFont, FSubTitleFont, FFooterFont;
    TColor FTitleColor = clWindowText, FSubTitleColor = clWindowText, FFooterColor = clWindowText;
    bool FShown = false;
};

// Paints a page of the map into the painter's rectangle: the viewer's print
// title and subtitle at the top, its footer at the bottom, the visible part of
// the map between them at the viewer's aspect, the graticules over it.
void PaintMapPage(QPainter &APainter, const QRectF &APage, const TkvGisViewer &AGIS, TekKvMapGraticules *AGraticules,
                  const TqmExtent &AGraticulesExtent);

// Opens the print dialog modally on the map's viewer with the title given.
void RunMapPrintEditor(QWidget *AOwner, TkvGisViewer *AGIS, TekKvMapGraticules *AGraticules,
                       const TqmExtent &AGraticulesExtent, const QString &ADefaultTitle);
