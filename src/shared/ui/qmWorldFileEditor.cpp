/*
 * Lets the user georeference an image by typing its size and top left corner in map units, and
 * writes the result as a world file. The first show runs LoadGraphic, which reads the picture and,
 * where one exists, its world file, and fills the edits. From then on each edit's change handler
 * turns its value into a world file value, held in FWorldFile, and shows it in a label. Save
 * checks the edits and writes FWorldFile to disk. The image's file name must be set before the
 * dialog is first shown.
 */
#include "qmWorldFileEditor.h"
#include "qmHelp.h"

#include "qmRegistry.h"
#include "qmWidgetUtils.h"
#include "qmWorldFile.h"

#include <kvFormatSettings.h>

#include <QDoubleSpinBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Makes an edit for a length or coordinate in map units. Values are rounded to six decimals, so an
// input of 0.0000004 becomes 0 and is then refused by ValidateValues.
QDoubleSpinBox *mapUnitEdit(QWidget *AParent, const char *AName)
{
    auto *edit = new QDoubleSpinBox(AParent);
    edit->setObjectName(QLatin1String(AName));
    edit->setDecimals(6);
    edit->setRange(0.0, 1e12); // smaller input is raised to 0
    edit->setSingleStep(10.0);
    // While the user types, valueChanged waits for Enter or for the focus to leave, so the
    // handlers don't run on half-typed numbers.
    edit->setKeyboardTracking(false);
    return edit;
}

// Six decimals, the same precision as the edits, so labels and edits can be compared digit by
// digit.
QString number(double AValue)
{
    return FloatToStrFixed(AValue, 6);
}

} // namespace

TfWorldFileEditor::TfWorldFileEditor(QWidget *AOwner)
    : QDialog(AOwner),
      FRegistry(std::make_unique<TqmRegistry>(QStringLiteral("Software\\Ekor\\Shared"))),
      FWorldFile(std::make_unique<TqmWorldFile>())
{
    SetHelpContext(this, 5004);
    setObjectName(QStringLiteral("fWorldFileEditor"));
    setWindowTitle(QStringLiteral("World File Editor"));

    lFileName = new QLabel(this);
    lFileName->setObjectName(QStringLiteral("lFileName"));
    Image = new QLabel(this);
    Image->setObjectName(QStringLiteral("Image"));
    Image->setAlignment(Qt::AlignCenter);
    Image->setFixedSize(320, 240);
    Image->setFrameShape(QFrame::Box);

    gbImageSize = new QGroupBox(QStringLiteral("Image Size (edge to edge)"), this);
    gbImageSize->setObjectName(QStringLiteral("gbImageSize"));
    seWidth = mapUnitEdit(gbImageSize, "seWidth");
    seHeight = mapUnitEdit(gbImageSize, "seHeight");
    auto *sizeLayout = new QFormLayout(gbImageSize);
    sizeLayout->addRow(QStringLiteral("Width [map units]:"), seWidth);
    sizeLayout->addRow(QStringLiteral("Height [map units]:"), seHeight);

    gbTopLeftCoordinate = new QGroupBox(QStringLiteral("Image Coordinates (top left image edge)"), this);
    gbTopLeftCoordinate->setObjectName(QStringLiteral("gbTopLeftCoordinate"));
    seEasting = mapUnitEdit(gbTopLeftCoordinate, "seEasting");
    seNorthing = mapUnitEdit(gbTopLeftCoordinate, "seNorthing");
    auto *cornerLayout = new QFormLayout(gbTopLeftCoordinate);
    cornerLayout->addRow(QStringLiteral("Easting [map units]:"), seEasting);
    cornerLayout->addRow(QStringLiteral("Northing [map units]:"), seNorthing);

    gbFileValues = new QGroupBox(QStringLiteral("World File Values"), this);
    gbFileValues->setObjectName(QStringLiteral("gbFileValues"));
    // Makes a label inside gbFileValues. The first argument is the object name, the second the
    // text shown until LoadGraphic or a change handler replaces it.
    auto label = [this](const char *name, const char *text) {
        auto *l = new QLabel(QLatin1String(text), gbFileValues);
        l->setObjectName(QLatin1String(name));
        return l;
    };
    lFilePixelSizeX = label("lFilePixelSizeX", "Pixel Size X");
    // The rotation values have no edit: they show 0 unless LoadGraphic reads others from an
    // existing world file.
    lFileRotationCol = label("lFileRotationCol", "Rotation Col: 0");
    lFileRotationRow = label("lFileRotationRow", "Rotation Row: 0");
    lFilePixelSizeY = label("lFilePixelSizeY", "Pixel Size Y");
    lFileTopLeftX = label("lFileTopLeftX", "Top Left X");
    lFileTopLeftY = label("lFileTopLeftY", "Top Left Y");
    auto *valuesLayout = new QVBoxLayout(gbFileValues);
    for (QLabel *l :
         {lFilePixelSizeX, lFileRotationCol, lFileRotationRow, lFilePixelSizeY, lFileTopLeftX, lFileTopLeftY})
        valuesLayout->addWidget(l);

    bSave = new QPushButton(QStringLiteral("Save"), this);
    bSave->setObjectName(QStringLiteral("bSave"));
    bCancel = new QPushButton(QStringLiteral("Cancel"), this);
    bCancel->setObjectName(QStringLiteral("bCancel"));

    auto *right = new QVBoxLayout;
    right->addWidget(gbImageSize);
    right->addWidget(gbTopLeftCoordinate);
    right->addWidget(gbFileValues);
    right->addStretch();
    auto *body = new QHBoxLayout;
    body->addWidget(Image);
    body->addLayout(right);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(bSave);
    buttons->addWidget(bCancel);
    auto *main = new QVBoxLayout(this);
    main->addWidget(lFileName);
    main->addLayout(body);
    main->addLayout(buttons);

    // The handlers read the edits themselves, so the signal's value is dropped. LoadGraphic can
    // therefore call the same handlers directly.
    connect(seWidth, &QDoubleSpinBox::valueChanged, this, [this] { seWidthChange(); });
    connect(seHeight, &QDoubleSpinBox::valueChanged, this, [this] { seHeightChange(); });
    connect(seEasting, &QDoubleSpinBox::valueChanged, this, [this] { seEastingChange(); });
    connect(seNorthing, &QDoubleSpinBox::valueChanged, this, [this] { seNorthingChange(); });
    connect(bSave, &QPushButton::clicked, this, [this] { bSaveClick(); });
    connect(bCancel, &QPushButton::clicked, this, [this] { bCancelClick(); });

    // A fixed-size dialog: only its position is restored.
    setFixedSize(sizeHint());
    // Comes last, when the controls exist and the size is fixed. The destructor is the counterpart
    // that stores the values again.
    FRegistry->GetValue(this);
}

// Runs after Save and Cancel alike. The members and child controls still exist in the destructor's
// body, so the registry object can still read the dialog here.
TfWorldFileEditor::~TfWorldFileEditor()
{
    FRegistry->SetValue(this);
}

// Loads the picture at the first show only. Hiding and showing the dialog again keeps what the
// user typed, and a file name set after the first show isn't loaded by this method.
void TfWorldFileEditor::showEvent(QShowEvent *AEvent)
{
    QDialog::showEvent(AEvent);
    if (!FShown) {
        FShown = true;
        LoadGraphic();
    }
}

// Fills the dialog from FGraphicFileName. When that is no existing file, nothing changes and the
// picture size stays as it was, 0 at the start.
void TfWorldFileEditor::LoadGraphic()
{
    if (!QFileInfo(FGraphicFileName).isFile())
        return;
    lFileName->setText(FGraphicFileName);
    QImageReader reader(FGraphicFileName);
    const QImage picture = reader.read();
    // A picture that can't be read is a null image with width and height 0. The change handlers
    // test for this before they divide.
    FPictureWidth = picture.width();
    FPictureHeight = picture.height();
    if (picture.isNull())
        Image->setText(QStringLiteral("The image cannot be shown:\n") + reader.errorString());
    else
        Image->setPixmap(
            QPixmap::fromImage(picture).scaled(Image->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));

    const QString worldFileName = GetWorldFileName(FGraphicFileName);
    if (!worldFileName.isEmpty() && QFileInfo(worldFileName).isFile()) {
        FWorldFile->Open(worldFileName);
        // The signals are held back while the edits are filled. Otherwise the first setValue would
        // run its handler and write to FWorldFile while the remaining values are still to be read
        // from it.
        const QSignalBlocker b1(seWidth), b2(seHeight), b3(seEasting), b4(seNorthing);
        // The size runs from edge to edge, not between the centres of the outer pixels: 1000
        // pixels of 0.5 map units give 500, not 499.5.
        seWidth->setValue(FWorldFile->GetMaxXEdge(FPictureWidth) - FWorldFile->GetMinXEdge());
        seHeight->setValue(FWorldFile->GetMaxYEdge() - FWorldFile->GetMinYEdge(FPictureHeight));
        seEasting->setValue(FWorldFile->GetMinXEdge());
        seNorthing->setValue(FWorldFile->GetMaxYEdge());
        lFileRotationCol->setText(QStringLiteral("Rotation Col: ") + number(FWorldFile->RotationCol()));
        lFileRotationRow->setText(QStringLiteral("Rotation Row: ") + number(FWorldFile->RotationRow()));
    }
    // Called directly because the signals were blocked, or because there was no world file to
    // read. The sizes come before the corner: the easting and northing handlers add half a pixel
    // and need the new pixel sizes.
    seWidthChange();
    seHeightChange();
    seEastingChange();
    seNorthingChange();
}

// Pixel width is the image's width in map units divided by its pixel count: 500 map units over
// 1000 pixels give 0.5.
void TfWorldFileEditor::seWidthChange()
{
    const QString text = QStringLiteral("Pixel Width: ");
    // Without a picture there is nothing to divide by: the pixel size becomes 0 and the label
    // shows no number.
    if (FPictureWidth <= 0) {
        FWorldFile->SetPixelSizeX(0);
        lFilePixelSizeX->setText(text);
        return;
    }
    FWorldFile->SetPixelSizeX(seWidth->value() / FPictureWidth);
    lFilePixelSizeX->setText(text + number(FWorldFile->PixelSizeX()));
}

void TfWorldFileEditor::seHeightChange()
{
    const QString text = QStringLiteral("Pixel Height: ");
    if (FPictureHeight <= 0) {
        FWorldFile->SetPixelSizeY(0);
        lFilePixelSizeY->setText(text);
        return;
    }
    // Negative because rows count downwards while northings grow upwards: 200 map units over 400
    // rows give -0.5.
    FWorldFile->SetPixelSizeY(-(seHeight->value() / FPictureHeight));
    lFilePixelSizeY->setText(text + number(FWorldFile->PixelSizeY()));
}

void TfWorldFileEditor::seEastingChange()
{
    // A world file holds the centre of the top left pixel, while the user types its outer edge.
    // With an easting of 100 and a pixel width of 0.5 the centre is 100.25.
    FWorldFile->SetTopLeftCenterX(seEasting->value() + FWorldFile->PixelSizeX() / 2);
    lFileTopLeftX->setText(QStringLiteral("Top Left Easting: ") + number(FWorldFile->TopLeftCenterX()));
}

void TfWorldFileEditor::seNorthingChange()
{
    // PixelSizeY is negative, so adding half of it moves down from the top edge: a northing of
    // 2000 with -0.5 gives 1999.75.
    FWorldFile->SetTopLeftCenterY(seNorthing->value() + FWorldFile->PixelSizeY() / 2);
    lFileTopLeftY->setText(QStringLiteral("Top Left Northing: ") + number(FWorldFile->TopLeftCenterY()));
}

bool TfWorldFileEditor::ValidateValues()
{
    const struct
    {
        QDoubleSpinBox *edit;
        const char *message;
    } checks[] = {
        {seWidth, "Invalid image width!"},
        {seHeight, "Invalid image height!"},
        {seEasting, "Invalid image easting!"},
        {seNorthing, "Invalid image northing!"},
    };
    // Checked in the order of the edits on the dialog. The first 0 ends the check, so the user
    // sees one message at a time, with the focus already on the edit concerned.
    for (const auto &c : checks) {
        if (c.edit->value() == 0.0) {
            c.edit->setFocus();
            MessageDlgOwnerCentered(this, QLatin1String(c.message), TMsgDlgType::mtInformation,
                                    TMsgDlgButtons{TMsgDlgBtn::mbOK});
            return false;
        }
    }
    return true;
}

// Each failure shows a message and leaves the dialog open with the values typed, so that the user
// can correct them or cancel.
void TfWorldFileEditor::bSaveClick()
{
    if (!ValidateValues())
        return;
    const QString worldFileName = GetWorldFileName(FGraphicFileName);
    if (worldFileName.isEmpty()) {
        // No world file belongs to this kind of image.
        MessageDlgOwnerCentered(this,
                                QStringLiteral("No world file can be written for this image type: ")
                                    + QFileInfo(FGraphicFileName).suffix(),
                                TMsgDlgType::mtInformation, TMsgDlgButtons{TMsgDlgBtn::mbOK});
        return;
    }
    if (!FWorldFile->Save(worldFileName)) {
        MessageDlgOwnerCentered(this, QStringLiteral("Cannot write the world file: ") + worldFileName,
                                TMsgDlgType::mtError, TMsgDlgButtons{TMsgDlgBtn::mbOK});
        return;
    }
    // Reached only when Save reported success, so an accepted dialog means that the world file was
    // written.
    accept();
}

void TfWorldFileEditor::bCancelClick()
{
    reject();
}
