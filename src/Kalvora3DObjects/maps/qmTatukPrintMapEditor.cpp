/*
 * Lays out a map page on any painter and runs the dialog that sets its texts and prints it.
 * Choices flow one way: the controls and font fields are written into the viewer by
 * ApplyPrintSettings, and PaintMapPage reads them back from the viewer. Preview and printing both
 * call PaintMapPage with the same arguments, so they share one layout. The viewer, graticules,
 * extent and default title must be set before the dialog is first shown, because showEvent loads
 * the stored choices and applies them at once. The destructor stores the choices again.
 */
#include "qmTatukPrintMapEditor.h"
#include "qmFontDialog.h"
#include "qmHelp.h"

#include "kvGis.h"
#include "kvLog.h"
#include "kvMapGraticules.h"
#include "qmRegistry.h"
#include "qmTextEditor.h"
#include "qmWidgetUtils.h"

#include <QCheckBox>
#include <QFontMetricsF>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QImage>
#include <QPrintDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {
// Starting font of the title, subtitle and footer, held until showEvent reads the stored fonts
// into the same fields.
QFont PrintEditorDefaultFont()
{
    QFont f(QStringLiteral("Tahoma"));
    f.setPointSizeF(8.25); // 11 pixels at 96 per inch
    return f;
}

// One text line of the page, centred, at the top of ARect; returns its height.
double PaintPageTextLine(QPainter &APainter, const QRectF &ARect, const QString &AText, const QFont &AFont,
                         const QColor &AColor)
{
    // A zero height tells PaintMapPage that no line was drawn, so it leaves no gap for it either.
    if (AText.isEmpty())
        return 0;
    APainter.setFont(AFont);
    // Measured for the painter's device, since a point size covers more pixels on a finer one:
    // 8.25 points are 11 pixels at 96 per inch but about 137 at 1200.
    const double h = QFontMetricsF(AFont, APainter.device()).height();
    APainter.setPen(AColor);
    APainter.drawText(QRectF(ARect.left(), ARect.top(), ARect.width(), h), Qt::AlignHCenter | Qt::AlignTop, AText);
    return h;
}
} // namespace

// APage is in the painter's own coordinates, so callers first move the printer's page rectangle to
// the origin. The texts take their height first, and the map gets what is left.
void PaintMapPage(QPainter &APainter, const QRectF &APage, const TkvGisViewer &AGIS, TekKvMapGraticules *AGraticules,
                  const TqmExtent &AGraticulesExtent)
{
    // Undoes the font, pen, shift and scale set below, so the caller gets its painter back as it
    // was.
    APainter.save();
    QRectF area = APage;
    const double gap = APage.height() / 100;
    double h = PaintPageTextLine(APainter, area, AGIS.PrintTitle, AGIS.PrintTitleFont, AGIS.PrintTitleColor);
    // On a page 10000 high the gap is 100, so a title 200 high moves the top of the remaining area
    // down by 300. A hidden title moves it by nothing.
    area.setTop(area.top() + (h > 0 ? h + gap : 0));
    h = PaintPageTextLine(APainter, area, AGIS.PrintSubtitle, AGIS.PrintSubtitleFont, AGIS.PrintSubtitleColor);
    area.setTop(area.top() + (h > 0 ? h + gap : 0));
    if (!AGIS.PrintFooter.isEmpty()) {
        // The footer's height is needed before it is painted, because the line helper draws from
        // the top of its rectangle and this one has to end at the bottom of the area.
        const double fh = QFontMetricsF(AGIS.PrintFooterFont, APainter.device()).height();
        PaintPageTextLine(APainter, QRectF(area.left(), area.bottom() - fh, area.width(), fh), AGIS.PrintFooter,
                          AGIS.PrintFooterFont, AGIS.PrintFooterColor);
        area.setBottom(area.bottom() - fh - gap);
    }
    // Graticule labels stand outside the extent: room for them beside the map.
    if (AGraticules && AGraticules->GratuculeSettings()->Visible)
        area.adjust(area.width() / 10, area.height() / 20, -area.width() / 10, -area.height() / 20);
    // At least 1 each, as both are divisors in the scale below and a view without a size would
    // divide by zero.
    const int w = std::max(1, AGIS.Width()), hv = std::max(1, AGIS.Height());
    // Large texts on a small page can use up the whole area. The map is then left out and the
    // texts stay.
    if (area.width() > 0 && area.height() > 0) {
        // The smaller ratio keeps the aspect and fits both ways. A view of 800 by 600 in an area
        // of 4000 by 6000 gives min(5, 10) = 5, so the map is 4000 by 3000 and starts 1500 below
        // the top of the area.
        const double s = std::min(area.width() / w, area.height() / hv);
        APainter.translate(area.left() + (area.width() - w * s) / 2, area.top() + (area.height() - hv * s) / 2);
        // From here one painter unit is one viewer pixel, which is why the clip, the picture and
        // the graticules all use the view's own size.
        APainter.scale(s, s);
        // This inner save holds the clip to the map's frame. It is restored before the graticules
        // are drawn, otherwise their labels outside the frame would be cut off.
        APainter.save();
        APainter.setClipRect(QRectF(0, 0, w, hv));
        // The layers are drawn as on the screen, into a picture of the view's
        // size (finer by the page's scale, up to four times), which then fills
        // the map's place on the page: labels, symbols and line widths keep
        // their size against the map, and every layer the screen shows is on
        // the page, whatever the device's resolution.
        const double fine = std::clamp(s, 1.0, 4.0);
        // With s = 5 the factor is held at 4, so a view of 800 by 600 becomes a picture of 3200 by
        // 2400, about 31 million bytes at four per pixel. With s = 0.5 it is raised to 1 and the
        // picture keeps the view's size. Rounding up keeps a fractional last row or column.
        QImage picture(QSize(int(std::ceil(w * fine)), int(std::ceil(hv * fine))), QImage::Format_ARGB32_Premultiplied);
        // Lets a painter on the picture go on counting in viewer pixels while it fills the finer
        // grid. Without it the layers would cover only the top left part of the picture.
        picture.setDevicePixelRatio(fine);
        picture.fill(AGIS.Color);
        {
            // The block ends this painter before the picture is drawn on the page, so all its
            // drawing is finished by then.
            QPainter layers(&picture);
            layers.setRenderHint(QPainter::Antialiasing);
            layers.setRenderHint(QPainter::TextAntialiasing);
            AGIS.Paint(layers);
        }
        APainter.setRenderHint(QPainter::SmoothPixmapTransform);
        APainter.drawImage(QRectF(0, 0, w, hv), picture);
        APainter.restore();
        if (AGraticules)
            AGraticules->DrawOnGIS(APainter, AGIS, AGraticulesExtent);
    }
    APainter.restore();
}

// The printer is created in the initialiser list because the preview widget built in the body
// needs it. The dialog works on this one printer for preview, set-up and printing.
TfTatukMapPrintEditor::TfTatukMapPrintEditor(QWidget *AOwner)
    : QDialog(AOwner),
      FRegistry(std::make_unique<TqmRegistry>(QStringLiteral("Software\\Ekor\\Shared"))),
      FPrinter(std::make_unique<QPrinter>(QPrinter::HighResolution)),
      FTitleFont(PrintEditorDefaultFont()),
      FSubTitleFont(PrintEditorDefaultFont()),
      FFooterFont(PrintEditorDefaultFont())
{
    SetHelpContext(this, 5007);
    setObjectName(QStringLiteral("fTatukMapPrintEditor"));
    setWindowTitle(QStringLiteral("Print Map"));
    setMinimumSize(550, 320);
    auto *main = new QHBoxLayout(this);
    ControlPrintPreview = new QPrintPreviewWidget(FPrinter.get(), this);
    ControlPrintPreview->setObjectName(QStringLiteral("ControlPrintPreview"));
    ControlPrintPreview->setStyleSheet(QStringLiteral("background-color: grey"));
    main->addWidget(ControlPrintPreview, 1);

    auto *side = new QVBoxLayout;
    // Builds one text's group and stores its controls in the members passed by reference, so the
    // three groups behave alike and differ only in names and captions.
    auto group = [&](const char *AName, const char *ACaption, QLineEdit *&AEdit, QCheckBox *&AVisible,
                     QPushButton *&AFont, const char *AEditName, const char *AVisibleName, const char *AFontName) {
        auto *g = new QGroupBox(QString::fromLatin1(ACaption), this);
        g->setObjectName(QString::fromLatin1(AName));
        auto *l = new QVBoxLayout(g);
        AEdit = new QLineEdit(g);
        AEdit->setObjectName(QString::fromLatin1(AEditName));
        auto *row = new QHBoxLayout;
        AVisible = new QCheckBox(QStringLiteral("Visible"), g);
        AVisible->setObjectName(QString::fromLatin1(AVisibleName));
        AFont = new QPushButton(QStringLiteral("Font..."), g);
        AFont->setObjectName(QString::fromLatin1(AFontName));
        row->addWidget(AVisible);
        row->addWidget(AFont);
        l->addWidget(AEdit);
        l->addLayout(row);
        side->addWidget(g);
        // textChanged also fires when the program sets the text, while clicked below fires only
        // for the user. That is why showEvent blocks the edits but not the check boxes.
        connect(AEdit, &QLineEdit::textChanged, this, [this] { ApplyPrintSettings(); });
        connect(AVisible, &QCheckBox::clicked, this, [this] { ApplyPrintSettings(); });
    };
    group("gbTitle", "Title", eTitleText, cbTitleVisible, bTitleFont, "eTitleText", "cbTitleVisible", "bTitleFont");
    group("gbSubTitle", "Sub Title", eSubTitleText, cbSubTitleVisible, bSubTitleFont, "eSubTitleText",
          "cbSubTitleVisible", "bSubTitleFont");
    group("gbFooter", "Footer", eFooterText, cbFooterVisible, bFooterFont, "eFooterText", "cbFooterVisible",
          "bFooterFont");
    side->addStretch();
    bPrintSetup = new QPushButton(QStringLiteral("Print Setup..."), this);
    bPrintSetup->setObjectName(QStringLiteral("bPrintSetup"));
    bPrint = new QPushButton(QStringLiteral("Print"), this);
    bPrint->setObjectName(QStringLiteral("bPrint"));
    bPrint->setDefault(true);
    bClose = new QPushButton(QStringLiteral("Close"), this);
    bClose->setObjectName(QStringLiteral("bClose"));
    side->addWidget(bPrintSetup);
    side->addWidget(bPrint);
    side->addWidget(bClose);
    main->addLayout(side);

    // Each button passes its own font, its colour and the matching viewer field, so one handler
    // serves all three.
    connect(bTitleFont, &QPushButton::clicked, this,
            [this] { FontClick(FTitleFont, FTitleColor, &TkvGisViewer::PrintTitleFont); });
    connect(bSubTitleFont, &QPushButton::clicked, this,
            [this] { FontClick(FSubTitleFont, FSubTitleColor, &TkvGisViewer::PrintSubtitleFont); });
    connect(bFooterFont, &QPushButton::clicked, this,
            [this] { FontClick(FFooterFont, FFooterColor, &TkvGisViewer::PrintFooterFont); });
    connect(bPrintSetup, &QPushButton::clicked, this, &TfTatukMapPrintEditor::PrintSetup);
    connect(bPrint, &QPushButton::clicked, this, [this] { PrintPage(); });
    connect(bClose, &QPushButton::clicked, this, &QDialog::accept);
    // By the signal's name: Print Support loads at its first use, and the
    // address its stand-in would give for the signal is not the library's own.
    connect(ControlPrintPreview, SIGNAL(paintRequested(QPrinter *)), this, SLOT(PaintPreview(QPrinter *)));

    resize(820, 560);
    // Used when the owner sets no title of its own. RunMapPrintEditor replaces it before the
    // dialog is shown.
    DefaultTitle = QStringLiteral("Title");
    FRegistry->GetValue(SharedDialogKeyName(objectName()), this);
}

TfTatukMapPrintEditor::~TfTatukMapPrintEditor()
{
    SaveSettings();
}

void TfTatukMapPrintEditor::PaintPreview(QPrinter *APrinter)
{
    if (!GIS)
        return;
    QPainter p(APrinter);
    // The page rectangle starts at the margins, but the painter's origin is already the corner of
    // the printable area. Moving the rectangle to 0,0 keeps the margins from being counted twice.
    PaintMapPage(
        p, APrinter->pageRect(QPrinter::DevicePixel).translated(-APrinter->pageRect(QPrinter::DevicePixel).topLeft()),
        *GIS, Graticules, GraticulesExtent);
}

// Loads the choices at the first show only, so a later show keeps what the user has typed. The
// constructor would be too early, as the owner sets the viewer and the title after it.
void TfTatukMapPrintEditor::showEvent(QShowEvent *AEvent)
{
    QDialog::showEvent(AEvent);
    if (FShown)
        return;
    FShown = true;
    const QString key = SharedDialogKeyName(objectName());
    // Without the blockers each setText would write half-loaded choices to the viewer and redraw
    // the preview. The single call at the end does it once with everything loaded.
    const QSignalBlocker b1(eTitleText), b2(eSubTitleText), b3(eFooterText);
    eTitleText->setText(DefaultTitle);
    cbTitleVisible->setChecked(FRegistry->GetValue(key, QStringLiteral("TitleVisible"), true));
    cbSubTitleVisible->setChecked(FRegistry->GetValue(key, QStringLiteral("SubTitleVisible"), false));
    cbFooterVisible->setChecked(FRegistry->GetValue(key, QStringLiteral("FooterVisible"), false));
    eSubTitleText->setText(FRegistry->GetValue(key, QStringLiteral("SubTitleText"), QStringLiteral("Sub Title")));
    eFooterText->setText(FRegistry->GetValue(key, QStringLiteral("FooterText"), QStringLiteral("Footer")));
    FRegistry->GetValue(key, QStringLiteral("TitleFont"), FTitleFont, &FTitleColor);
    FRegistry->GetValue(key, QStringLiteral("SubTitleFont"), FSubTitleFont, &FSubTitleColor);
    FRegistry->GetValue(key, QStringLiteral("FooterFont"), FFooterFont, &FFooterColor);
    ApplyPrintSettings();
}

// Needs the viewer and does nothing without one. All fields are written before the preview is
// refreshed, because the repaint reads them from the viewer.
void TfTatukMapPrintEditor::ApplyPrintSettings()
{
    if (!GIS)
        return;
    // A hidden text reaches the viewer as an empty string, which the page layout skips. The
    // wording stays in its edit and returns when the box is checked again.
    GIS->PrintTitle = cbTitleVisible->isChecked() ? eTitleText->text() : QString();
    GIS->PrintSubtitle = cbSubTitleVisible->isChecked() ? eSubTitleText->text() : QString();
    GIS->PrintFooter = cbFooterVisible->isChecked() ? eFooterText->text() : QString();
    GIS->PrintTitleFont = FTitleFont;
    GIS->PrintSubtitleFont = FSubTitleFont;
    GIS->PrintFooterFont = FFooterFont;
    GIS->PrintTitleColor = kv::toQColor(FTitleColor);
    GIS->PrintSubtitleColor = kv::toQColor(FSubTitleColor);
    GIS->PrintFooterColor = kv::toQColor(FFooterColor);
    ControlPrintPreview->updatePreview();
}

// AFont and AColor refer to the dialog's own fields. The font dialog works on copies, so
// cancelling it leaves fields, viewer and preview unchanged.
void TfTatukMapPrintEditor::FontClick(QFont &AFont, TColor &AColor, QFont TkvGisViewer::*AViewerFont)
{
    QFont chosen = GIS ? GIS->*AViewerFont : AFont;
    TColor color = AColor;
    if (!TqmFontDialog::Execute(this, chosen, TqmFontDialog::fdAll, &color))
        return;
    AFont = chosen;
    AColor = color;
    ApplyPrintSettings();
}

// Accepting only changes the printer's settings. The preview is refreshed because paper size or
// orientation may have changed, and nothing is printed until PrintPage.
void TfTatukMapPrintEditor::PrintSetup()
{
    QPrintDialog dialog(FPrinter.get(), this);
    dialog.setObjectName(QStringLiteral("PrintDialog"));
    if (dialog.exec() == QDialog::Accepted)
        ControlPrintPreview->updatePreview();
}

bool TfTatukMapPrintEditor::PrintPage()
{
    // A printer without a device (a PDF file) needs its file first.
    if (FPrinter->outputFormat() == QPrinter::PdfFormat && FPrinter->outputFileName().isEmpty()) {
        // The set-up dialog can supply the file name. If there is still none afterwards, as when
        // the user cancels, printing ends without a message.
        PrintSetup();
        if (FPrinter->outputFormat() == QPrinter::PdfFormat && FPrinter->outputFileName().isEmpty())
            return false;
    }
    if (!GIS)
        return false;
    // Started with begin rather than in the constructor, so that a failure can be logged and
    // shown.
    QPainter p;
    if (!p.begin(FPrinter.get())) {
        WriteLog(QStringLiteral("Map print: the printer %1 could not be started")
                     .arg(FPrinter->outputFileName().isEmpty() ? FPrinter->printerName() : FPrinter->outputFileName()));
        MessageDlgOwnerCentered(this, QStringLiteral("The printer could not be started"), TMsgDlgType::mtError,
                                {TMsgDlgBtn::mbOK});
        return false;
    }
    const QRectF page = FPrinter->pageRect(QPrinter::DevicePixel);
    PaintMapPage(p, page.translated(-page.topLeft()), *GIS, Graticules, GraticulesExtent);
    // Ending the painter here rather than in its destructor lets the caller learn whether the job
    // was finished.
    return p.end();
}

// The key names must stay the same as those read in showEvent, or a choice is no longer
// remembered. The title's text is left out because it comes from DefaultTitle each time.
void TfTatukMapPrintEditor::SaveSettings()
{
    const QString key = SharedDialogKeyName(objectName());
    FRegistry->SetValue(key, this);
    FRegistry->SetValue(key, QStringLiteral("TitleVisible"), cbTitleVisible->isChecked());
    FRegistry->SetValue(key, QStringLiteral("SubTitleVisible"), cbSubTitleVisible->isChecked());
    FRegistry->SetValue(key, QStringLiteral("FooterVisible"), cbFooterVisible->isChecked());
    FRegistry->SetValue(key, QStringLiteral("SubTitleText"), eSubTitleText->text());
    FRegistry->SetValue(key, QStringLiteral("FooterText"), eFooterText->text());
    FRegistry->SetValue(key, QStringLiteral("TitleFont"), FTitleFont, FTitleColor);
    FRegistry->SetValue(key, QStringLiteral("SubTitleFont"), FSubTitleFont, FSubTitleColor);
    FRegistry->SetValue(key, QStringLiteral("FooterFont"), FFooterFont, FFooterColor);
}

// The members are filled between construction and exec because the first show reads them. The
// dialog's result is not used, since changes are already on the viewer however it is closed.
void RunMapPrintEditor(QWidget *AOwner, TkvGisViewer *AGIS, TekKvMapGraticules *AGraticules,
                       const TqmExtent &AGraticulesExtent, const QString &ADefaultTitle)
{
    TfTatukMapPrintEditor dialog(AOwner);
    dialog.GIS = AGIS;
    dialog.Graticules = AGraticules;
    dialog.GraticulesExtent = AGraticulesExtent;
    dialog.DefaultTitle = ADefaultTitle;
    dialog.exec();
    // The map is drawn again with what the dialog left on its viewer.
    if (AGIS)
        AGIS->Update();
}
