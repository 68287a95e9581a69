/*
 * Builds and runs the dialog that writes fence profiles to one CSV file, to pictures or to one
 * presentation per profile. The export type, 1 to 3, selects the visible page and decides what
 * ImageType, SizeMode and ChosenColorObject return. The type is 0 until FillLists has filled the
 * combo boxes, so SetExportType, showEvent and bExportClick call it first. Both picture exports
 * open a profile's window if needed, render its chart and the chosen legend to image files, then
 * put the window back. Write failures travel up as kv::EKvError and become a message in the three
 * Export methods. Settings are read in the constructor and stored in the destructor.
 */
#include "kvFenceProfilesExportEditor.h"

#include "kvErrors.h"
#include "kvFenceProfile.h"
#include "kvFenceProfileWindow.h"
#include "kvFenceProfileChart.h"
#include "kvFileExportModel.h"
#include "kvGis.h"
#include "chart/kvImageWriters.h"
#include "kvKalvoraGlobal.h"
#include "kvKalvoraManager.h"
#include "kvKalvoraSettings.h"
#include "kvLog.h"
#include "kvMap.h"
#include "kvProfileNodesCSV.h"
#include "kvProfileReport.h"
#include "kvReportTemplateInstall.h"
#include "kvUserQuestion.h"
#include "qmColorBar.h"
#include "qmColorScaleLegend.h"
#include "qmRegistry.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QImageReader>
#include <QImageWriter>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QSaveFile>
#include <QSpinBox>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace {

// The numbers are the image type codes used throughout this unit, and ImageType returns the same
// ones. An unknown code, such as the 0 for nothing checked, gives a null string, so the file name
// ends without an extension.
QString ProfilesExportExtension(int AType)
{
    switch (AType) {
    case 1: return QStringLiteral(".bmp");
    case 2: return QStringLiteral(".jpg");
    case 3: return QStringLiteral(".gif");
    case 4: return QStringLiteral(".png");
    case 5: return QStringLiteral(".wmf");
    default: return {};
    }
}

// Hands the edit and the button back through the reference parameters, so the caller's members
// point at widgets that the returned row owns. The edit takes all the spare width.
QWidget *ProfilesExportFolderRow(QWidget *AParent, QLineEdit *&AEdit, QToolButton *&AButton)
{
    auto *w = new QWidget(AParent);
    auto *h = new QHBoxLayout(w);
    h->setContentsMargins(0, 0, 0, 0);
    AEdit = new QLineEdit(w);
    AButton = new QToolButton(w);
    AButton->setText(QStringLiteral("..."));
    h->addWidget(AEdit, 1);
    h->addWidget(AButton);
    return w;
}

// The range has to be set before the value: a new QSpinBox allows 0 to 99, so a start value of
// 1024 would be cut to 99 if the two calls were swapped.
QSpinBox *ProfilesExportSpin(QWidget *AParent, int AMin, int AMax, int AStep, int AValue)
{
    auto *s = new QSpinBox(AParent);
    s->setRange(AMin, AMax);
    s->setSingleStep(AStep);
    s->setValue(AValue);
    return s;
}

// Events that are posted while one pass is being handled get their turn in the next pass. Callers
// use this after showing a window or changing its scale, before they read the chart's size or
// render it.
void ProfilesExportProcessEvents()
{
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}

} // namespace

// Returns false instead of raising, and the callers turn that into an error naming the file where
// they need one. Type 5 is not handled here, because a metafile is drawn by the chart itself in
// SaveChartImage.
bool SaveProfileExportImage(const QImage &AImage, const QString &AFileName, int AType, int AQuality)
{
    // Qt can read GIF but has no writer for it, so this type goes to the program's own writer and
    // skips the QSaveFile steps below.
    if (AType == 3)
        return kv::writeGif(AImage, AFileName);
    const char *format = AType == 1 ? "BMP" : AType == 2 ? "JPEG" : AType == 4 ? "PNG" : nullptr;
    if (!format)
        return false;
    // QSaveFile writes to a temporary file and replaces the target only in commit, so a failed
    // write leaves an existing picture as it was.
    QSaveFile file(AFileName);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // A negative quality, which callers pass for everything but JPEG, keeps the writer's default.
    QImageWriter writer(&file, format);
    if (AQuality >= 0)
        writer.setQuality(AQuality);
    // JPEG cannot hold an alpha channel, so JPEG and BMP are written from plain RGB pixels. PNG
    // gets the image in its own format and keeps any transparency.
    const QImage image = AType == 2 || AType == 1 ? AImage.convertToFormat(QImage::Format_RGB32) : AImage;
    if (!writer.write(image)) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

// The pages are added in the order CSV, images, report, so a page's index is the export type minus
// 1; a new page must keep that match. The combo boxes for type, colour scale and map stay empty
// here, and FillLists fills them on first use.
TfKvFenceProfilesExportEditor::TfKvFenceProfilesExportEditor(QWidget *AOwner) : QDialog(AOwner)
{
    setObjectName(QStringLiteral("fKvFenceProfilesExportEditor"));
    setWindowTitle(QStringLiteral("Export Profiles"));
    auto *main = new QVBoxLayout(this);
    auto *typeRow = new QHBoxLayout;
    typeRow->addWidget(new QLabel(QStringLiteral("Export Type:"), this));
    cboExportType = new QComboBox(this);
    cboExportType->setObjectName(QStringLiteral("cboExportType"));
    typeRow->addWidget(cboExportType, 1);
    main->addLayout(typeRow);
    pages = new QStackedWidget(this);
    main->addWidget(pages, 1);

    // CSV page.
    auto *csv = new QWidget(pages);
    auto *csvForm = new QFormLayout(csv);
    csvForm->addRow(QStringLiteral("CSV File (*.csv):"), ProfilesExportFolderRow(csv, eCsvFile, bCsvBrowse));
    pages->addWidget(csv);
    connect(bCsvBrowse, &QToolButton::clicked, this, [this] {
        TFileNameQuestion q;
        q.Save = true;
        q.Title = QStringLiteral("Export Profiles To CSV");
        q.NameFilters = {QStringLiteral("CSV File (*.csv)")};
        q.DefaultSuffix = QStringLiteral("csv");
        q.ConfirmOverwrite = false; // the export asks
        q.Owner = this;
        q.FileName = eCsvFile->text();
        if (AskFileName(q))
            eCsvFile->setText(q.FileName);
    });

    // Images page.
    auto *images = new QWidget(pages);
    auto *iv = new QVBoxLayout(images);
    auto *dirForm = new QFormLayout;
    dirForm->addRow(QStringLiteral("Output Directory:"), ProfilesExportFolderRow(images, eBitmapDir, bBitmapBrowse));
    iv->addLayout(dirForm);
    auto *settings = new QGroupBox(QStringLiteral("Settings"), images);
    auto *sf = new QFormLayout(settings);
    seWidth = ProfilesExportSpin(settings, 10, 100000, 10, 1024);
    seHeight = ProfilesExportSpin(settings, 10, 100000, 10, 256);
    seQuality = ProfilesExportSpin(settings, 10, 100, 10, 100);
    seScale = new QDoubleSpinBox(settings);
    // As with the whole-number boxes, the range comes first so that the value set after it is not
    // cut to the default limits.
    seScale->setRange(1, 1e6);
    seScale->setValue(5.0);
    sePPU = new QDoubleSpinBox(settings);
    sePPU->setRange(0.01, 1e6);
    sePPU->setSingleStep(0.1);
    sePPU->setValue(1.0);
    rbFixedSize = new QRadioButton(QStringLiteral("Fixed Size"), settings);
    rbFixedScale = new QRadioButton(QStringLiteral("Fixed Scale"), settings);
    rbFixedSize->setChecked(true);
    auto *modeGroup = new QButtonGroup(settings);
    modeGroup->addButton(rbFixedSize);
    modeGroup->addButton(rbFixedScale);
    sf->addRow(QStringLiteral("Width [pixels]:"), seWidth);
    sf->addRow(QStringLiteral("Height [pixels]:"), seHeight);
    sf->addRow(QStringLiteral("Quality (JPEG):"), seQuality);
    sf->addRow(QStringLiteral("Vertical Scale:"), seScale);
    sf->addRow(QStringLiteral("Pixels Per Unit:"), sePPU);
    sf->addRow(rbFixedSize, rbFixedScale);
    iv->addWidget(settings);
    auto *format = new QGroupBox(QStringLiteral("Format"), images);
    auto *fv = new QVBoxLayout(format);
    rbBmp = new QRadioButton(QStringLiteral("Windows Bitmap (*.bmp)"), format);
    rbJpg = new QRadioButton(QStringLiteral("JPEG Image (*.jpg)"), format);
    rbGif = new QRadioButton(QStringLiteral("Graphics Interchange Format (*.gif)"), format);
    rbPng = new QRadioButton(QStringLiteral("Portable Network Graphics (*.png)"), format);
    rbWmf = new QRadioButton(QStringLiteral("Windows Metafile (*.wmf)"), format);
    rbWmf->setObjectName(QStringLiteral("rbWmf"));
    auto *formatGroup = new QButtonGroup(format);
    for (QRadioButton *b : {rbBmp, rbJpg, rbGif, rbPng, rbWmf}) {
        fv->addWidget(b);
        formatGroup->addButton(b);
    }
    rbBmp->setChecked(true);
    iv->addWidget(format);
    auto *names = new QGroupBox(QStringLiteral("FileName"), images);
    auto *nf = new QFormLayout(names);
    ePrefix = new QLineEdit(names);
    ePostfix = new QLineEdit(names);
    nf->addRow(QStringLiteral("Prefix:"), ePrefix);
    nf->addRow(QStringLiteral("Postfix:"), ePostfix);
    iv->addWidget(names);
    auto *legend = new QGroupBox(QStringLiteral("Color Scale Legend (not wmf)"), images);
    auto *lf = new QFormLayout(legend);
    chUseColorLegend = new QCheckBox(QStringLiteral("Include"), legend);
    chUseColorLegend->setChecked(true);
    cboColorScale = new QComboBox(legend);
    eLegendTitle = new QLineEdit(legend);
    seLegendWidth = ProfilesExportSpin(legend, 50, 100000, 10, 80);
    rbLegendOnProfile = new QRadioButton(QStringLiteral("On Profile"), legend);
    rbLegendSeparate = new QRadioButton(QStringLiteral("Separate File"), legend);
    rbLegendOnProfile->setChecked(true);
    auto *placeGroup = new QButtonGroup(legend);
    placeGroup->addButton(rbLegendOnProfile);
    placeGroup->addButton(rbLegendSeparate);
    lf->addRow(chUseColorLegend);
    lf->addRow(QStringLiteral("Scale from:"), cboColorScale);
    lf->addRow(QStringLiteral("Title:"), eLegendTitle);
    lf->addRow(QStringLiteral("Width [pixels]:"), seLegendWidth);
    lf->addRow(rbLegendOnProfile, rbLegendSeparate);
    iv->addWidget(legend);
    pages->addWidget(images);

    // Report page.
    auto *report = new QWidget(pages);
    auto *rv = new QVBoxLayout(report);
    auto *rf = new QFormLayout;
    rf->addRow(QStringLiteral("Output Directory:"), ProfilesExportFolderRow(report, eReportDir, bReportBrowse));
    rf->addRow(QStringLiteral("Export Template (Found in Kalvora 3D Template Folder):"),
               ProfilesExportFolderRow(report, eTemplate, bTemplateBrowse));
    rv->addLayout(rf);
    auto *rlegend = new QGroupBox(QStringLiteral("Color Scale Legend"), report);
    auto *rlf = new QFormLayout(rlegend);
    cboReportColorScale = new QComboBox(rlegend);
    eReportLegendTitle = new QLineEdit(rlegend);
    rlf->addRow(QStringLiteral("Scale from:"), cboReportColorScale);
    rlf->addRow(QStringLiteral("Title:"), eReportLegendTitle);
    rv->addWidget(rlegend);
    auto *rmap = new QGroupBox(QStringLiteral("Map"), report);
    auto *rmf = new QFormLayout(rmap);
    cboMap = new QComboBox(rmap);
    rbMapSceneExtent = new QRadioButton(QStringLiteral("Scene Extent"), rmap);
    rbMapWindowExtent = new QRadioButton(QStringLiteral("Map Window"), rmap);
    rbMapSceneExtent->setChecked(true);
    auto *extentRow = new QHBoxLayout;
    extentRow->addWidget(rbMapSceneExtent);
    extentRow->addWidget(rbMapWindowExtent);
    rmf->addRow(QStringLiteral("Map:"), cboMap);
    rmf->addRow(QStringLiteral("Extent: "), extentRow);
    rv->addWidget(rmap);
    auto *quality = new QGroupBox(QStringLiteral("Image quality"), report);
    auto *qf = new QFormLayout(quality);
    seMapPixels = ProfilesExportSpin(quality, 1024, 4096, 256, 2048);
    seProfilePixels = ProfilesExportSpin(quality, 1024, 4096, 256, 1024);
    qf->addRow(QStringLiteral("Map (pixels):"), seMapPixels);
    qf->addRow(QStringLiteral("Profile (pixels):"), seProfilePixels);
    rv->addWidget(quality);
    rv->addStretch(1);
    pages->addWidget(report);
    connect(bTemplateBrowse, &QToolButton::clicked, this, [this] {
        TFileNameQuestion q;
        q.Title = QStringLiteral("Export Template");
        q.NameFilters = {QStringLiteral("Power Point XML presentation (*.xml)")};
        q.Owner = this;
        q.FileName = eTemplate->text();
        if (AskFileName(q))
            eTemplate->setText(q.FileName);
    });
    // Both folder buttons work alike, so one loop connects each of them with its own edit.
    for (const auto &[button, edit] :
         {std::pair<QToolButton *, QLineEdit *>{bBitmapBrowse, eBitmapDir}, {bReportBrowse, eReportDir}}) {
        // Before C++20 a lambda may not capture a structured binding, so the pointer is copied to
        // a plain local first. The lambda holds that copy by value, which keeps it valid after the
        // loop has ended.
        QLineEdit *target = edit;
        connect(button, &QToolButton::clicked, this, [this, target] {
            const QString dir =
                QFileDialog::getExistingDirectory(this, QStringLiteral("Output Directory"), target->text());
            // A cancelled folder dialog returns an empty string; the edit then keeps its text.
            if (!dir.isEmpty())
                target->setText(QDir::toNativeSeparators(dir));
        });
    }

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    bExport = new QPushButton(QStringLiteral("Export"), this);
    bExportClose = new QPushButton(QStringLiteral("Export and Close"), this);
    bClose = new QPushButton(QStringLiteral("Close"), this);
    for (QPushButton *b : {bExport, bExportClose, bClose}) {
        // Push buttons in a QDialog are auto-default, so without this Enter pressed in one of the
        // edits could start an export.
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    main->addLayout(buttons);
    connect(bExport, &QPushButton::clicked, this, [this] { bExportClick(); });
    connect(bExportClose, &QPushButton::clicked, this, [this] { bExportCloseClick(); });
    connect(bClose, &QPushButton::clicked, this, [this] { accept(); });
    // The activated signal comes only from a choice made by the user, not from setCurrentIndex.
    // FillLists and SetExportType therefore switch the page and call UpdateControls themselves.
    connect(cboExportType, qOverload<int>(&QComboBox::activated), this, [this](int) {
        pages->setCurrentIndex(std::max(0, ExportType() - 1));
        UpdateControls();
    });
    for (QAbstractButton *b : std::initializer_list<QAbstractButton *>{chUseColorLegend, rbBmp, rbJpg, rbGif, rbPng,
                                                                       rbWmf, rbFixedSize, rbFixedScale})
        connect(b, &QAbstractButton::toggled, this, [this](bool) { UpdateControls(); });

    // The stored settings.
    if (TqmRegistry *r = ProgramRegistry()) {
        // With no registry object this whole block is skipped and the start values given to the
        // widgets above stay in force.
        r->GetValue(this);
        eCsvFile->setText(r->GetValue(this, QStringLiteral("CsvFileName"), QString()));
        eBitmapDir->setText(r->GetValue(this, QStringLiteral("BitmapDirectory"), QString()));
        eReportDir->setText(r->GetValue(this, QStringLiteral("ReportDir"), QString()));
        // The type goes into a field, not into the combo box, because that box has no entries yet.
        // FillLists applies it later.
        FStoredExportType = r->GetValue(this, QStringLiteral("ExportType"), FStoredExportType);
        // Only the types 1 to 4 are taken over. Any other stored number, for example 5 for a
        // metafile, leaves the format choice as it stands.
        const int type = r->GetValue(this, QStringLiteral("BitmapType"), 1);
        if (type >= 1 && type <= 4)
            (type == 1 ? rbBmp : type == 2 ? rbJpg : type == 3 ? rbGif : rbPng)->setChecked(true);
        // The mode numbers are those of SizeMode: 1 for a fixed size, 2 for a fixed scale. A
        // stored 0, written when the dialog closed on the CSV type, changes nothing.
        const int mode = r->GetValue(this, QStringLiteral("BitmapMode"), 1);
        if (mode == 1 || mode == 2)
            (mode == 1 ? rbFixedSize : rbFixedScale)->setChecked(true);
        seWidth->setValue(r->GetValue(this, QStringLiteral("BitmapWidth"), 1024));
        seHeight->setValue(r->GetValue(this, QStringLiteral("BitmapHeight"), 256));
        seQuality->setValue(r->GetValue(this, QStringLiteral("BitmapQuality"), 100));
        seScale->setValue(r->GetValue(this, QStringLiteral("BitmapScale"), 5.0));
        // A remembered template is used only while its file still exists. Otherwise the edit stays
        // empty and the installed default below takes its place.
        const QString stored = r->GetValue(this, QStringLiteral("RepTemplate"), QString());
        if (!stored.isEmpty() && QFileInfo::exists(stored))
            eTemplate->setText(stored);
    }
    // This stands outside the registry block, so the default template is also offered when there
    // are no stored settings. If it cannot be found the edit stays empty, and ValidateReport asks
    // for a template.
    if (eTemplate->text().isEmpty()) {
        const QString defaultTemplate = InstallDefaultReportTemplate();
        if (!defaultTemplate.isEmpty() && QFileInfo::exists(defaultTemplate))
            eTemplate->setText(QDir::toNativeSeparators(defaultTemplate));
    }
}

// The settings are stored when the dialog object is destroyed, not when a button is pressed, so
// every way of closing it keeps them. The child widgets can still be read here, since QWidget
// deletes them only after this body has run.
TfKvFenceProfilesExportEditor::~TfKvFenceProfilesExportEditor()
{
    if (TqmRegistry *r = ProgramRegistry()) {
        r->SetValue(this);
        r->SetValue(this, QStringLiteral("ExportType"), ExportType());
        r->SetValue(this, QStringLiteral("CsvFileName"), eCsvFile->text());
        r->SetValue(this, QStringLiteral("BitmapDirectory"), eBitmapDir->text());
        r->SetValue(this, QStringLiteral("ReportDir"), eReportDir->text());
        r->SetValue(this, QStringLiteral("BitmapType"), ImageType());
        r->SetValue(this, QStringLiteral("BitmapMode"), SizeMode());
        r->SetValue(this, QStringLiteral("BitmapWidth"), seWidth->value());
        r->SetValue(this, QStringLiteral("BitmapHeight"), seHeight->value());
        r->SetValue(this, QStringLiteral("BitmapQuality"), seQuality->value());
        r->SetValue(this, QStringLiteral("BitmapScale"), seScale->value());
        r->SetValue(this, QStringLiteral("RepTemplate"), eTemplate->text());
    }
}

// Turns the combo index into a type: index 0 gives 1 (CSV), 1 gives 2 (images), 2 gives 3
// (report). An empty or unselected box has the index -1 and gives 0, which the callers treat as no
// type.
int TfKvFenceProfilesExportEditor::ExportType() const
{
    const int i = cboExportType->currentIndex();
    return i >= 0 && i <= 2 ? i + 1 : 0;
}

// FillLists must come first. If it ran later, from showEvent, it would put the stored type over
// the one requested here. After the first fill it returns at once, so the choice then lasts.
void TfKvFenceProfilesExportEditor::SetExportType(int AType)
{
    FillLists();
    // A type outside 1 to 3 clears the selection. ExportType is then 0, and the max in the next
    // line turns 0 - 1 into page 0 instead of an invalid index.
    cboExportType->setCurrentIndex(AType >= 1 && AType <= 3 ? AType - 1 : -1);
    pages->setCurrentIndex(std::max(0, ExportType() - 1));
    UpdateControls();
}

// Codes are 1 BMP, 2 JPEG, 3 GIF, 4 PNG, 5 WMF, and 0 when no button is checked. The report always
// works with JPEG, whatever the images page says.
int TfKvFenceProfilesExportEditor::ImageType() const
{
    if (ExportType() == 3)
        return 2;
    if (rbBmp->isChecked())
        return 1;
    if (rbJpg->isChecked())
        return 2;
    if (rbGif->isChecked())
        return 3;
    if (rbPng->isChecked())
        return 4;
    if (rbWmf->isChecked())
        return 5;
    return 0;
}

// Gives 1 for a fixed pixel size and 2 for a fixed scale. A report is always of fixed size,
// because its pictures must fit the template's frames, and CSV has no size, hence 0.
int TfKvFenceProfilesExportEditor::SizeMode() const
{
    switch (ExportType()) {
    case 2: return rbFixedSize->isChecked() ? 1 : rbFixedScale->isChecked() ? 2 : 0;
    case 3: return 1;
    default: return 0;
    }
}

// The lists are filled before the base class handles the event, so the dialog appears with its
// entries and the right page. Showing it again keeps the user's choices, because FillLists works
// only once.
void TfKvFenceProfilesExportEditor::showEvent(QShowEvent *AEvent)
{
    FillLists();
    QDialog::showEvent(AEvent);
}

// Runs once in the dialog's life. FColorList and FMaps have to be set before the first call, since
// later changes to them would not reach the combo boxes.
void TfKvFenceProfilesExportEditor::FillLists()
{
    if (FFilled)
        return;
    FFilled = true;
    for (QComboBox *box : {cboColorScale, cboReportColorScale}) {
        box->clear();
        // Both boxes get their entries in the order of FColorList, because ChosenColorObject uses
        // the selected index to look up the object in that list.
        for (const TColorEntry &e : FColorList)
            box->addItem(e.first);
        box->setCurrentIndex(box->count() > 0 ? 0 : -1);
    }
    cboMap->clear();
    cboMap->addItems(FMaps);
    cboMap->setCurrentIndex(cboMap->count() > 0 ? 0 : -1);
    cboExportType->clear();
    cboExportType->addItems(
        {QStringLiteral("CSV File"), QStringLiteral("Bitmap/Metafile"), QStringLiteral("Power Point Report")});
    // The type chosen when the dialog was last closed; the report the first time.
    const int type = FStoredExportType >= 1 && FStoredExportType <= 3 ? FStoredExportType : 3;
    cboExportType->setCurrentIndex(type - 1);
    // The page is switched here by hand, since setting the combo index in code does not emit
    // activated.
    pages->setCurrentIndex(type - 1);
    UpdateControls();
}

// Brings the enabled states in line with the current choices. It is connected to the toggled
// signals, so it also runs when code checks a button, and it must stay cheap and repeatable.
void TfKvFenceProfilesExportEditor::UpdateControls()
{
    const int mode = rbFixedSize->isChecked() ? 1 : 2;
    const int type = ImageType();
    seWidth->setEnabled(mode == 1);
    seHeight->setEnabled(mode == 1);
    // ImageType also returns 2 for a report, so the quality box counts as in use there too:
    // SaveChartImage and SaveLegendImage read it for the report's pictures.
    seQuality->setEnabled(type == 2);
    seScale->setEnabled(mode == 2);
    sePPU->setEnabled(mode == 2);
    // This enabled state is more than looks. ExportReport reads it from the combo box to decide
    // whether the template's legend is replaced at all.
    const bool reportScales = !FColorList.empty();
    cboReportColorScale->setEnabled(reportScales);
    eReportLegendTitle->setEnabled(reportScales);
    const bool wmf = rbWmf->isChecked();
    const bool canInclude = cboColorScale->count() > 0 && !wmf;
    chUseColorLegend->setEnabled(canInclude);
    // Clearing the check box emits toggled and enters this method again. The nested call finds the
    // box already clear, so it emits nothing more and the recursion stops after one level.
    if (!canInclude)
        chUseColorLegend->setChecked(false);
    const bool legend = chUseColorLegend->isChecked() && !wmf;
    for (QWidget *w : std::initializer_list<QWidget *>{cboColorScale, eLegendTitle, seLegendWidth, rbLegendOnProfile,
                                                       rbLegendSeparate})
        w->setEnabled(legend);
}

// The report page and the images page have their own selection boxes, and the export type decides
// which one counts. Returns null when nothing is selected or the list is empty; SaveLegendImage
// then makes no legend.
TekKvObject *TfKvFenceProfilesExportEditor::ChosenColorObject() const
{
    const QComboBox *box = ExportType() == 3 ? cboReportColorScale : cboColorScale;
    const int i = box->currentIndex();
    return i >= 0 && i < int(FColorList.size()) ? FColorList[size_t(i)].second : nullptr;
}

// Accepts only an existing folder and never creates one. On failure the edit gets the focus before
// the message, so the user is back at the right field after closing it.
bool TfKvFenceProfilesExportEditor::ValidateFolder(QLineEdit *AEdit)
{
    const QString dir = AEdit->text().trimmed();
    if (dir.isEmpty()) {
        AEdit->setFocus();
        AskUser(QStringLiteral("Select output directory!"), TMsgDlgType::mtInformation, {TMsgDlgBtn::mbOK});
        return false;
    }
    if (!QDir(dir).exists()) {
        AEdit->setFocus();
        AskUser(QStringLiteral("Directory does not exist: ") + dir, TMsgDlgType::mtInformation, {TMsgDlgBtn::mbOK});
        return false;
    }
    return true;
}

// The dialog may be used without having been shown, so the lists are filled here as well;
// otherwise ExportType would be 0 and nothing would run. The results are dropped because each
// export tells the user itself how it ended.
void TfKvFenceProfilesExportEditor::bExportClick()
{
    FillLists();
    switch (ExportType()) {
    case 1: ExportCSV(); break;
    case 2: ExportImages(); break;
    case 3: ExportReport(); break;
    default: break;
    }
}

void TfKvFenceProfilesExportEditor::bExportCloseClick()
{
    bExportClick();
    accept();
}

// ---- CSV -------------------------------------------------------------------------------

bool TfKvFenceProfilesExportEditor::ExportCSV()
{
    const QString file = eCsvFile->text().trimmed();
    if (file.isEmpty()) {
        eCsvFile->setFocus();
        AskUser(QStringLiteral("Select output CSV file name!"), TMsgDlgType::mtInformation, {TMsgDlgBtn::mbOK});
        return false;
    }
    // This is the one place that asks about overwriting, since the browse dialog was told not to.
    // It therefore also covers a name typed straight into the edit.
    if (QFileInfo::exists(file)) {
        eCsvFile->setFocus();
        if (AskUser(QStringLiteral("Overwrite:") + file, TMsgDlgType::mtConfirmation,
                    {TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo})
            != TModalResult::mrYes)
            return false;
    }
    try {
        WriteProfileNodesCSV(FProfiles, file);
    } catch (const kv::EKvError &e) {
        LogCaught(QStringLiteral("TfKvFenceProfilesExportEditor"), QStringLiteral("ExportCSV"));
        AskUser(e.Message(), TMsgDlgType::mtError, {TMsgDlgBtn::mbOK});
        return false;
    }
    AskUser(QStringLiteral("Export complete"), TMsgDlgType::mtInformation, {TMsgDlgBtn::mbOK});
    return true;
}

// ---- images ----------------------------------------------------------------------------

QString TfKvFenceProfilesExportEditor::GetProfileFileName(TekKvFenceProfile *AProfile) const
{
    // The path is put together with forward slashes, and callers convert it for messages. If
    // ExportFileNamePart changes nothing, folder D:\out, prefix A_, profile P1, empty postfix and
    // type PNG give D:/out/A_P1.png.
    QString dir = QDir::fromNativeSeparators(eBitmapDir->text().trimmed());
    if (!dir.endsWith(QLatin1Char('/')))
        dir += QLatin1Char('/');
    // Prefix, name and postfix are joined before ExportFileNamePart sees them, so all three pass
    // through it. The extension is added afterwards.
    return dir + ExportFileNamePart(ePrefix->text() + AProfile->GetDisplayName() + ePostfix->text())
           + ProfilesExportExtension(ImageType());
}

// Returns true only when it had to open the window itself. The caller keeps that answer so that it
// later hides just the windows the user did not have open.
bool TfKvFenceProfilesExportEditor::EnsureProfileWindow(TekKvFenceProfile *AProfile) const
{
    if (AProfile->GetProfileWindowVisible())
        return false;
    AProfile->SetProfileWindowVisible(true);
    // A window just made visible still has events waiting, and they are handled before the caller
    // asks for its chart.
    ProfilesExportProcessEvents();
    return true;
}

// Returns null when the profile has no window or the window is of another class. Call
// EnsureProfileWindow first so that there is a window to ask.
TqmCustomChart *TfKvFenceProfilesExportEditor::ProfileChart(TekKvFenceProfile *AProfile) const
{
    auto *window = qobject_cast<TfKvFenceProfileWindow *>(AProfile->ProfileWindow());
    return window ? window->Chart1() : nullptr;
}

// A null chart or an unknown type writes nothing and raises nothing, while a failed image write
// raises kv::EKvError with the file name. The JPEG quality comes from the images page, also during
// a report export.
void TfKvFenceProfilesExportEditor::SaveChartImage(TqmCustomChart *AChart, const QString &AFileName, int AWidth,
                                                   int AHeight, int AType) const
{
    if (!AChart || AType < 1 || AType > 5)
        return;
    if (AType == 5) {
        // The chart's own drawing as a metafile of that size.
        AChart->SaveChartToFileWMF(AFileName, AWidth, AHeight);
        return;
    }
    const QImage image = AChart->RenderImage(AWidth, AHeight);
    if (!SaveProfileExportImage(image, AFileName, AType, AType == 2 ? seQuality->value() : -1))
        throw kv::EKvError(QStringLiteral("Cannot write the image ") + QDir::toNativeSeparators(AFileName));
}

// Shows the legend of the chosen colour object, gives it the fonts of the profile's axis, renders
// it to a file and hides it again. Returns false when there is no legend to draw or the file could
// not be written; it does not raise for that. AEntries may be null and is filled only after the
// legend has been rendered.
bool TfKvFenceProfilesExportEditor::SaveLegendImage(const QString &AFileName, const QString &ATitle, int AWidth,
                                                    int AHeight, TekKvFenceProfile *AProfile, int AType,
                                                    QStringList *AEntries)
{
    // The Include box belongs to the images page, so a report ignores it. Metafile exports have no
    // legend.
    if (AType == 5 || (!chUseColorLegend->isChecked() && ExportType() != 3))
        return false;
    TekKvObject *object = ChosenColorObject();
    if (!object)
        return false;
    // The legend is made visible before its form is requested and rendered. From here on the
    // checks are nested instead of returning early, so that the hiding at the end is reached.
    object->SetLegendVisible(true);
    bool written = false;
    if (auto *legend = qobject_cast<TfColorScaleLegend *>(object->LegendForm())) {
        if (TqmColorBar *bar = legend->ColorBar()) {
            // Text size and style follow the profile's axis, so that legend and profile look alike
            // when they stand side by side.
            const TekKvFenceProfile::TSettings &s = AProfile->Settings();
            QFont font(s.AxisFontName, s.AxisFontSize);
            font.setBold(s.AxisFontStyles.contains(QStringLiteral("fsBold")));
            font.setItalic(s.AxisFontStyles.contains(QStringLiteral("fsItalic")));
            font.setUnderline(s.AxisFontStyles.contains(QStringLiteral("fsUnderline")));
            bar->LeftAxis()->setTickLabelFont(font);
            // An empty title leaves the colour bar's own label and label font as they are.
            if (!ATitle.isEmpty()) {
                bar->LeftAxis()->setLabel(ATitle);
                bar->LeftAxis()->setLabelFont(font);
            }
            bar->setBackground(Qt::white);
            bar->SetShowName(false);
            const QMargins m = bar->axisRect()->margins();
            // Top and bottom margins are 15 percent of the height each. For a height of 256 that
            // is 38.4, rounded to 38, which leaves 180 pixels between them. The left and right
            // margins keep the values of the axis rectangle.
            const int margin = int(std::lround(0.15 * AHeight));
            bar->SetPixelMargins(m.left(), margin, m.right(), margin);
            const QImage image = bar->RenderImage(AWidth, AHeight);
            written = SaveProfileExportImage(image, AFileName, AType, AType == 2 ? seQuality->value() : -1);
            // The labels are read after RenderImage, so they belong to the axis as it was just
            // drawn. The title comes first if there is one, then each label that is not empty;
            // these become the lines of the report's legend text.
            if (AEntries) {
                AEntries->clear();
                if (!ATitle.isEmpty())
                    AEntries->append(ATitle);
                const QVector<QString> labels = bar->LeftAxis()->tickVectorLabels();
                for (const QString &l : labels)
                    if (!l.isEmpty())
                        AEntries->append(l);
            }
        }
    }
    object->SetLegendVisible(false);
    return written;
}

// Puts the legend to the right of the chart on a white ground. The result has the chart's height,
// so the legend should be rendered at the same height. Returns false without touching the files
// when either input is missing.
bool TfKvFenceProfilesExportEditor::JoinImages(const QString &ALegendFile, const QString &AChartFile,
                                               const QString &AResultFile, bool ADelete, int AType) const
{
    if (!QFileInfo::exists(ALegendFile) || !QFileInfo::exists(AChartFile))
        return false;
    const QImage chart(AChartFile), legend(ALegendFile);
    // With a chart 944 wide and a legend 80 wide the joined picture is 1024 wide, the full width
    // the user asked for in fixed-size mode.
    QImage joined(chart.width() + legend.width(), chart.height(), QImage::Format_RGB32);
    joined.fill(Qt::white);
    {
        // The inner block ends the painter before the image is saved; an image should not be read
        // or converted while a painter is still active on it.
        QPainter p(&joined);
        p.drawImage(0, 0, chart);
        p.drawImage(chart.width(), 0, legend);
    }
    const bool ok = SaveProfileExportImage(joined, AResultFile, AType, AType == 2 ? 90 : -1);
    // The two parts are removed before a failure is raised, so a failed write does not leave them
    // behind in the temporary folder.
    if (ADelete) {
        QFile::remove(ALegendFile);
        QFile::remove(AChartFile);
    }
    if (!ok)
        throw kv::EKvError(QStringLiteral("Cannot write the image ") + QDir::toNativeSeparators(AResultFile));
    return true;
}

bool TfKvFenceProfilesExportEditor::ExportImages()
{
    if (!ValidateFolder(eBitmapDir))
        return false;
    // All existing targets are gathered and asked about in one question before anything is
    // written, so answering No leaves every file and window unchanged.
    QStringList existing;
    for (TekKvFenceProfile *p : FProfiles)
        if (QFileInfo::exists(GetProfileFileName(p)))
            existing << QDir::toNativeSeparators(GetProfileFileName(p));
    if (!existing.isEmpty()) {
        QString text = QStringLiteral("Overwrite these existing files?\n\n");
        for (const QString &f : existing)
            text += f + QLatin1Char('\n');
        if (AskUser(text, TMsgDlgType::mtConfirmation, {TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo}) != TModalResult::mrYes)
            return false;
    }
    const QString title = eLegendTitle->text();
    const int legendWidth = seLegendWidth->value();
    const int type = ImageType();
    const int mode = SizeMode();
    // Only the parts of joined pictures go to this folder. Finished pictures are written to the
    // output directory.
    const QString temp = KalvoraGlobal() ? KalvoraGlobal()->TempDirTemp() : QDir::tempPath();
    try {
        for (TekKvFenceProfile *profile : FProfiles) {
            // The profile's scale settings and window visibility change only
            // for the time of its own picture, also when writing fails.
            struct TRestore
            {
                TekKvFenceProfile *Profile;
                bool WasHidden;
                double Value, PPU;
                bool Fixed;
                // Runs at the end of each loop pass and also when an error leaves the loop. Scale
                // and pixels per unit are written back as plain fields before SetWinScaleFixed is
                // called, so that the call already finds the restored values.
                ~TRestore()
                {
                    Profile->Settings().WinScaleValue = Value;
                    Profile->Settings().WinScalePPU = PPU;
                    Profile->SetWinScaleFixed(Fixed);
                    if (WasHidden)
                        Profile->SetProfileWindowVisible(false);
                }
            };
            const bool wasHidden = EnsureProfileWindow(profile);
            TekKvFenceProfile::TSettings &s = profile->Settings();
            // The old values must be copied before the assignments below change them. The
            // initialiser fills the members by position, so its order has to follow their
            // declaration: profile, hidden flag, scale, pixels per unit, fixed flag.
            const TRestore restore{profile, wasHidden, s.WinScaleValue, s.WinScalePPU, s.WinScaleFixed};
            TqmCustomChart *chart = ProfileChart(profile);
            // Same order as in the restore: first the two numbers, then the call that switches the
            // fixed scale on or off.
            s.WinScaleValue = seScale->value();
            s.WinScalePPU = sePPU->value();
            profile->SetWinScaleFixed(rbFixedScale->isChecked());
            // The chart may change its size with the new scale, so the pending events are handled
            // before width and height are read from it.
            ProfilesExportProcessEvents();
            int width = seWidth->value(), height = seHeight->value();
            // At a fixed scale the size boxes do not apply and the picture takes the chart's
            // current size on screen. Without a chart the boxes' values remain, but then
            // SaveChartImage writes nothing.
            if (mode != 1 && chart) {
                width = chart->width();
                height = chart->height();
            }
            const QString file = GetProfileFileName(profile);
            const QString bare = QFileInfo(file).fileName();
            const bool joined = chUseColorLegend->isChecked() && rbLegendOnProfile->isChecked() && type != 5;
            if (joined) {
                // At a fixed size the legend takes its width out of the total: 1024 - 80 leaves
                // 944 for the chart. The max keeps at least 1 pixel when the legend is as wide as
                // the picture or wider. At a fixed scale the legend is added instead, so a chart
                // of 800 gives a picture of 880.
                const int chartWidth = mode == 1 ? std::max(1, width - legendWidth) : width;
                // completeBaseName drops only the last extension, so a profile named P1.2 keeps
                // its full name and does not share a temporary file with P1. The prefixes keep
                // chart and legend apart.
                const QString chartFile = QDir(temp).filePath(QStringLiteral("CH_") + QFileInfo(bare).completeBaseName()
                                                              + QStringLiteral(".bmp"));
                const QString legendFile = QDir(temp).filePath(
                    QStringLiteral("CS_") + QFileInfo(bare).completeBaseName() + QStringLiteral(".bmp"));
                // Both parts are saved as BMP whatever the final type is. Nothing is lost on the
                // way, and a JPEG is compressed only once, when the joined picture is written.
                SaveChartImage(chart, chartFile, chartWidth, height, 1);
                SaveLegendImage(legendFile, title, legendWidth, height, profile, 1);
                JoinImages(legendFile, chartFile, file, true, type);
            } else {
                SaveChartImage(chart, file, width, height, type);
                // A separate legend goes next to its profile picture, with the same name behind
                // CS_ and in the same format.
                if (chUseColorLegend->isChecked() && type != 5)
                    SaveLegendImage(QFileInfo(file).dir().filePath(QStringLiteral("CS_") + bare), title, legendWidth,
                                    height, profile, type);
            }
        }
    } catch (const kv::EKvError &e) {
        LogCaught(QStringLiteral("TfKvFenceProfilesExportEditor"), QStringLiteral("ExportImages"));
        AskUser(e.Message(), TMsgDlgType::mtError, {TMsgDlgBtn::mbOK});
        return false;
    }
    ProfilesExportProcessEvents();
    AskUser(QStringLiteral("Export complete"), TMsgDlgType::mtInformation, {TMsgDlgBtn::mbOK});
    return true;
}

// ---- report ----------------------------------------------------------------------------

bool TfKvFenceProfilesExportEditor::ValidateReport()
{
    if (!ValidateFolder(eReportDir))
        return false;
    // Only an empty template name is caught here. A file that is missing or is not XML makes
    // ReadReportTemplate raise, and ExportReport shows that message.
    if (eTemplate->text().trimmed().isEmpty()) {
        eTemplate->setFocus();
        AskUser(QStringLiteral("Please select a xml template"), TMsgDlgType::mtInformation, {TMsgDlgBtn::mbOK});
        return false;
    }
    return true;
}

// Draws the chosen map with this profile's line on it and returns the real size of the written
// picture in AImageSize. Returns false when no map with that name and a GIS is found; errors of
// the export itself are passed on to ExportReport.
bool TfKvFenceProfilesExportEditor::ExportReportMap(TekKvFenceProfile *AProfile, const QSize &ASize,
                                                    const QString &AFileName, QSize &AImageSize)
{
    TekKvMap *map = nullptr;
    // The combo box holds names only, so the map is looked up by its display name. If several maps
    // share a name, the last one in the list is used.
    for (TekKvMap *m : TekKalvoraManager::GetKvObjectsOf<TekKvMap>())
        if (m->GetDisplayName() == cboMap->currentText())
            map = m;
    if (!map || !map->GIS())
        return false;
    // The profile's nodes are lent to the map for this one picture. They and the quality below are
    // state of the map itself, which is why both are put back on success as well as on error.
    map->SetTmpCoords(AProfile->FenceNodes());
    // The report's map pictures are written at the JPEG quality 20.
    const int keepQuality = map->ExpFileBitmapQuality();
    map->SetExpFileBitmapQuality(20);
    bool ok = false;
    try {
        TkvGisExtent extent;
        if (rbMapSceneExtent->isChecked()) {
            const TqmExtent &s = ProjectSettings()->SceneExtent();
            extent = {s.MinX(), s.MinY(), s.MaxX(), s.MaxY()};
        } else {
            extent = map->GIS()->VisibleExtent();
        }
        // The export takes one pixel count, so it gets the longer side: a frame size of 2048 by
        // 1536 passes 2048.
        map->ExportFile(AFileName, extent, std::max(ASize.width(), ASize.height()));
        // The extent decides the picture's shape, so the size is read back from the file instead
        // of being taken from ASize. QImageReader can usually get it from the header without
        // decoding the pixels.
        AImageSize = QImageReader(AFileName).size();
        ok = AImageSize.isValid();
    } catch (const kv::EKvError &) {
        LogCaught(QStringLiteral("TfKvFenceProfilesExportEditor"), QStringLiteral("ExportReportMap"));
        // The map is restored before the error goes on, because the handler in ExportReport no
        // longer has the old quality.
        map->SetExpFileBitmapQuality(keepQuality);
        map->ClearTmpCoords();
        throw;
    }
    map->SetExpFileBitmapQuality(keepQuality);
    map->ClearTmpCoords();
    return ok;
}

// Reads the template once to learn which pictures it holds, then makes and fills one copy for each
// profile. A picture that cannot be made ends the run, while a report that cannot be saved is
// noted and the next profile follows.
bool TfKvFenceProfilesExportEditor::ExportReport()
{
    if (!ValidateReport())
        return false;
    const QString templateFile = QDir::fromNativeSeparators(eTemplate->text().trimmed());
    TReportTemplateInfo info;
    try {
        if (!ReadReportTemplate(templateFile, info)) {
            AskUser(
                QStringLiteral("The template is corrupted, please redo a new template from the default demo folder"),
                TMsgDlgType::mtInformation, {TMsgDlgBtn::mbOK});
            return false;
        }
    } catch (const kv::EKvError &e) {
        LogCaught(QStringLiteral("TfKvFenceProfilesExportEditor"), QStringLiteral("ReadReportTemplate"));
        AskUser(e.Message(), TMsgDlgType::mtError, {TMsgDlgBtn::mbOK});
        return false;
    }
    // The sizes are worked out while the template info is still as it was read, before the legend
    // may be switched off below.
    const TReportImageSizes sizes = CalcReportImageSizes(info, seMapPixels->value(), seProfilePixels->value());
    // Without colour-scale objects the legend keeps the template's picture.
    if (!cboReportColorScale->isEnabled())
        info.Legend.Found = false;
    QString dir = QDir::fromNativeSeparators(eReportDir->text().trimmed());
    if (!dir.endsWith(QLatin1Char('/')))
        dir += QLatin1Char('/');
    const QString temp = KalvoraGlobal() ? KalvoraGlobal()->TempDirTemp() : QDir::tempPath();
    QString lastError;
    try {
        for (TekKvFenceProfile *profile : FProfiles) {
            // The report and its pictures stay in their folders whatever the profile's name.
            const QString name = ExportFileNamePart(profile->GetDisplayName());
            TReportFill fill;
            fill.Title = profile->GetDisplayName();
            if (info.Map.Found) {
                // For a profile whose file name is P1 the temporary folder gets P1_Map.jpg,
                // P1_CS.jpg and P1.jpg, and the output directory gets P1.xml.
                fill.MapFile = QDir(temp).filePath(name + QStringLiteral("_Map.jpg"));
                // An old picture left by an earlier run is deleted first, so it cannot be taken
                // for the new one.
                QFile::remove(fill.MapFile);
                ExportReportMap(profile, sizes.Map, fill.MapFile, fill.MapImageSize);
            }
            if (info.Legend.Found) {
                const QString file = QDir(temp).filePath(name + QStringLiteral("_CS.jpg"));
                // LegendFile is set only when a picture was really written. If it stays empty, the
                // copy keeps the template's legend picture.
                if (SaveLegendImage(file, eReportLegendTitle->text(), sizes.Legend.width(), sizes.Legend.height(),
                                    profile, 2, &fill.LegendLines))
                    fill.LegendFile = file;
            }
            if (info.Profile.Found) {
                const QString file = QDir(temp).filePath(name + QStringLiteral(".jpg"));
                struct THideAgain
                {
                    TekKvFenceProfile *Profile;
                    bool WasHidden;
                    // Hides the window again if the export had opened it, also when SaveChartImage
                    // raises.
                    ~THideAgain()
                    {
                        if (WasHidden)
                            Profile->SetProfileWindowVisible(false);
                    }
                };
                // EnsureProfileWindow runs while this object is being built, so the window is open
                // for the next line. It stays open until the end of the block, after the chart has
                // been saved.
                const THideAgain hideAgain{profile, EnsureProfileWindow(profile)};
                SaveChartImage(ProfileChart(profile), file, sizes.Profile.width(), sizes.Profile.height(), 2);
                fill.ProfileFile = file;
            }
            // The template is loaded anew for each profile. Copies of a QDomDocument share one
            // tree, so filling a plain copy would also change the document used for the next
            // profile.
            QDomDocument copy = LoadReportDocument(templateFile);
            FillReportCopy(copy, info, fill);
            // A failed save, for instance because the target is open in another program, is caught
            // here so that the other profiles still get their reports. Only the last such message
            // is kept for the user; each one is logged.
            try {
                SaveReportDocument(copy, dir + name + QStringLiteral(".xml"));
            } catch (const kv::EKvError &e) {
                LogCaught(QStringLiteral("TfKvFenceProfilesExportEditor"), QStringLiteral("save report ") + name);
                lastError = e.Message();
            }
        }
    } catch (const kv::EKvError &e) {
        LogCaught(QStringLiteral("TfKvFenceProfilesExportEditor"), QStringLiteral("ExportReport"));
        AskUser(e.Message(), TMsgDlgType::mtError, {TMsgDlgBtn::mbOK});
        return false;
    }
    ProfilesExportProcessEvents();
    // Reached after all profiles were tried. A single failed save makes the whole export count as
    // failed, though the reports that could be saved remain in the folder.
    if (!lastError.isEmpty()) {
        AskUser(QStringLiteral("Export failed: ") + lastError, TMsgDlgType::mtError, {TMsgDlgBtn::mbOK});
        return false;
    }
    AskUser(QStringLiteral("Export complete"), TMsgDlgType::mtInformation, {TMsgDlgBtn::mbOK});
    return true;
}
