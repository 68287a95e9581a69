/*
 * Asks for a file name and a longest side in pixels, then has the map viewer write its visible
 * extent to that file. The name comes from the browse step and is checked only when OK is pressed,
 * where a failed check or a failed write leaves the dialog open for another try. The window state,
 * the last folder and the bitmap size pass through the program registry, read on construction and
 * written on destruction, so they last from one use to the next.
 */
#include "ekTatukExportMap.h"

#include "kvGis.h"
#include "kvKalvoraGlobal.h"
#include "kvLog.h"
#include "kvUserQuestion.h"
#include "qmRegistry.h"
#include "qmUtils.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

TfTatukExportMapEditor::TfTatukExportMapEditor(TkvGisViewer *AGIS, QWidget *AParent) : QDialog(AParent), FGIS(AGIS)
{
    setObjectName(QStringLiteral("fTatukExportMapEditor"));
    setWindowTitle(QStringLiteral("Export Map To File"));
    auto *l = new QVBoxLayout(this);
    auto *row = new QHBoxLayout();
    row->addWidget(new QLabel(QStringLiteral("Destination File:"), this));
    eFileName = new QLineEdit(this);
    eFileName->setObjectName(QStringLiteral("eFileName"));
    eFileName->setReadOnly(true);
    auto *browse = new QToolButton(this);
    browse->setObjectName(QStringLiteral("bFileName"));
    browse->setText(QStringLiteral("..."));
    row->addWidget(eFileName, 1);
    row->addWidget(browse);
    l->addLayout(row);
    auto *group = new QGroupBox(QStringLiteral("Bitmap Size"), this);
    auto *f = new QFormLayout(group);
    seBitmapSize = new QSpinBox(group);
    seBitmapSize->setObjectName(QStringLiteral("seBitmapSize"));
    seBitmapSize->setRange(100, 20000);
    seBitmapSize->setSingleStep(100);
    seBitmapSize->setValue(1024);
    seBitmapSize->setToolTip(QStringLiteral("Longest side of the exported bitmap."));
    f->addRow(QStringLiteral("Resolution [pixels]:"), seBitmapSize);
    l->addWidget(group);
    auto *buttons = new QHBoxLayout();
    auto *ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("bOK"));
    auto *cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("bCancel"));
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    l->addLayout(buttons);
    connect(browse, &QToolButton::clicked, this, &TfTatukExportMapEditor::BrowseClick);
    connect(ok, &QPushButton::clicked, this, &TfTatukExportMapEditor::OKClick);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // Runs last because it fills widgets built above. The spin box's present value serves as the
    // default, and setValue clamps a stored number to 100..20000.
    if (TqmRegistry *reg = ProgramRegistry()) {
        reg->GetValue(TqmRegistry::GetFormKeyName(this), this);
        seBitmapSize->setValue(reg->GetValue(this, QStringLiteral("BitmapSize"), seBitmapSize->value()));
    }
}

// The settings are stored however the dialog was closed, Cancel included. The child widgets can
// still be read here, since QWidget deletes them only after this body has run.
TfTatukExportMapEditor::~TfTatukExportMapEditor()
{
    if (TqmRegistry *reg = ProgramRegistry()) {
        reg->SetValue(TqmRegistry::GetFormKeyName(this), this);
        // With no file chosen the stored folder is left as it was; an empty name would otherwise
        // resolve to the working directory.
        if (!eFileName->text().isEmpty())
            reg->SetValue(this, QStringLiteral("LastDir"), QFileInfo(eFileName->text()).absolutePath());
        reg->SetValue(this, QStringLiteral("BitmapSize"), seBitmapSize->value());
    }
}

// Scales the shorter side by the ratio of the two. For 2000 x 1000 and 1024 the width stays 1024
// and the height is 1024 * 0.5 = 512. Equal sides, including an extent of 0 x 0, match neither
// branch and give a square, so there is no division by zero.
QSize TfTatukExportMapEditor::BitmapSize(double AWidth, double AHeight, int ASize)
{
    int w = ASize, h = ASize;
    if (AWidth > AHeight && AWidth > 0)
        h = int(std::lround(ASize * (AHeight / AWidth)));
    else if (AHeight > AWidth && AHeight > 0)
        w = int(std::lround(ASize * (AWidth / AHeight)));
    // A very narrow extent can round to 0: 5000 x 1 at 1024 gives 0.2, so the height is raised to
    // one pixel.
    return {std::max(w, 1), std::max(h, 1)};
}

void TfTatukExportMapEditor::BrowseClick()
{
    TqmRegistry *reg = ProgramRegistry();
    // The file already chosen wins over the stored folder, and the working directory is the last
    // resort.
    const QString start = !eFileName->text().isEmpty() ? eFileName->text()
                          : reg ? reg->GetValue(this, QStringLiteral("LastDir"), QDir::currentPath())
                                : QDir::currentPath();
    QString name = QFileDialog::getSaveFileName(this, QStringLiteral("Export as Bitmap"), start,
                                                QStringLiteral("Windows Bitmap (*.bmp)"));
    if (name.isEmpty())
        return;
    // The extension is added only when the name has none; another one typed by the user is kept.
    if (QFileInfo(name).suffix().isEmpty())
        name += QStringLiteral(".bmp");
    eFileName->setText(name);
}

void TfTatukExportMapEditor::OKClick()
{
    // A missing viewer is handled like a map with no items, which also guards the uses of FGIS
    // below.
    if (!FGIS || FGIS->ItemCount() == 0) {
        AskUser(QStringLiteral("Can not export empty map!"), TMsgDlgType::mtInformation, {TMsgDlgBtn::mbOK});
        return;
    }
    const QString name = eFileName->text();
    if (name.isEmpty()) {
        eFileName->setFocus();
        AskUser(QStringLiteral("Filename for exported bitmap is missing!"), TMsgDlgType::mtInformation,
                {TMsgDlgBtn::mbOK});
        return;
    }
    // The test is made on the final name, as an extension added after the file dialog closed may
    // point to a file that dialog never asked about.
    if (QFileInfo::exists(name)) {
        eFileName->setFocus();
        if (AskUser(QStringLiteral("Overwrite file: ") + name, TMsgDlgType::mtConfirmation,
                    {TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo})
            != TModalResult::mrYes)
            return;
    }
    // The same extent gives the proportions and the exported area, so the picture is not stretched
    // beyond the rounding to whole pixels.
    const TkvGisExtent e = FGIS->VisibleExtent();
    const QSize size = BitmapSize(e.Width(), e.Height(), seBitmapSize->value());
    try {
        FGIS->ExportToImage(name, e, size.width(), size.height(), 90);
    } catch (const kv::EKvError &err) {
        LogCaught(QStringLiteral("Export Map To File"), QStringLiteral("writing ") + name);
        AskUser(err.Message(), TMsgDlgType::mtError, {TMsgDlgBtn::mbOK});
        return;
    }
    accept();
}
