/*
 * Collects the settings for writing a map to an image file and starts the export. The first show
 * fills the controls from the registry, with the map's own settings as defaults, and each change
 * of the file name runs UpdateControls, which decides by the extension what can be used.
 * bExportClick checks the name, copies the controls into KvMap and only then calls OnApply,
 * because the export callback takes no arguments and relies on the map holding the settings.
 * RunMapExportFileEditor wires these parts together and keeps the dialog on the stack for its
 * whole run.
 */
#include "kvMapExportFileEditor.h"
#include "qmHelp.h"

#include "kvKalvoraGlobal.h"
#include "kvLog.h"
#include "kvMap.h"
#include "kvUserQuestion.h"
#include "qmRegistry.h"
#include "qmWidgetUtils.h"

#include <QButtonGroup>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <limits>

// KvMap and OnApply are assigned after construction, so nothing here may depend on them; values
// that come from the map are filled in by showEvent.
TfKvMapExportFileEditor::TfKvMapExportFileEditor(QWidget *AOwner) : QDialog(AOwner)
{
    SetHelpContext(this, 10303);
    setObjectName(QStringLiteral("fKvMapExportFileEditor"));
    setWindowTitle(QStringLiteral("Export Map To File"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    auto *main = new QVBoxLayout(this);

    main->addWidget(new QLabel(QStringLiteral("Destination File:"), this));
    auto *fileRow = new QHBoxLayout;
    eFileName = new QLineEdit(this);
    eFileName->setObjectName(QStringLiteral("eFileName"));
    DisableOEMConvert(eFileName);
    bFileName = new QPushButton(QStringLiteral("..."), this);
    bFileName->setObjectName(QStringLiteral("bFileName"));
    fileRow->addWidget(eFileName, 1);
    fileRow->addWidget(bFileName);
    main->addLayout(fileRow);

    auto *gbExtent = new QGroupBox(QStringLiteral("Extent"), this);
    gbExtent->setObjectName(QStringLiteral("rbExtent"));
    auto *ext = new QVBoxLayout(gbExtent);
    rbSceneExtent = new QRadioButton(QStringLiteral("Scene Extent"), gbExtent);
    rbSceneExtent->setObjectName(QStringLiteral("rbSceneExtent"));
    rbMapWindow = new QRadioButton(QStringLiteral("Map Window"), gbExtent);
    rbMapWindow->setObjectName(QStringLiteral("rbMapWindow"));
    rbExtent = new QButtonGroup(this);
    // The ids 0 and 1 are the extent type values kept in the map and the registry, so changing
    // them would change the meaning of stored settings.
    rbExtent->addButton(rbSceneExtent, 0);
    rbExtent->addButton(rbMapWindow, 1);
    ext->addWidget(rbSceneExtent);
    ext->addWidget(rbMapWindow);
    main->addWidget(gbExtent);

    auto *gbSettings = new QGroupBox(QStringLiteral("Settings"), this);
    gbSettings->setObjectName(QStringLiteral("gbSettings"));
    auto *set = new QFormLayout(gbSettings);
    seBitmapSize = new QSpinBox(gbSettings);
    seBitmapSize->setObjectName(QStringLiteral("seBitmapSize"));
    seBitmapSize->setRange(100, std::numeric_limits<int>::max());
    seBitmapSize->setSingleStep(100);
    // A typed 50 is raised to the minimum of 100 when the field is read or left.
    seBitmapSize->setCorrectionMode(QAbstractSpinBox::CorrectToNearestValue);
    set->addRow(QStringLiteral("Resolution [pixels]:"), seBitmapSize);
    set->addRow(QString(), new QLabel(QStringLiteral("Longest side of the exported bitmap."), gbSettings));
    lBitmapQuality = new QLabel(QStringLiteral("Quality [jpeg]:"), gbSettings);
    seBitmapQuality = new QSpinBox(gbSettings);
    seBitmapQuality->setObjectName(QStringLiteral("seBitmapQuality"));
    seBitmapQuality->setRange(10, 100);
    seBitmapQuality->setSingleStep(10);
    seBitmapQuality->setCorrectionMode(QAbstractSpinBox::CorrectToNearestValue);
    set->addRow(lBitmapQuality, seBitmapQuality);
    main->addWidget(gbSettings);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    bExport = new QPushButton(QStringLiteral("Export"), this);
    bExport->setObjectName(QStringLiteral("bExport"));
    bExport->setDefault(true);
    bClose = new QPushButton(QStringLiteral("Close"), this);
    bClose->setObjectName(QStringLiteral("bClose"));
    buttons->addWidget(bExport);
    buttons->addWidget(bClose);
    main->addLayout(buttons);
    // Ties the dialog to the size its layout asks for, so the user cannot resize it.
    layout()->setSizeConstraint(QLayout::SetFixedSize);

    connect(bFileName, &QPushButton::clicked, this, &TfKvMapExportFileEditor::ChooseFileName);
    // textChanged also fires on setText, so names from the save dialog and names completed by
    // ValidateFileName are checked as well.
    connect(eFileName, &QLineEdit::textChanged, this, &TfKvMapExportFileEditor::UpdateControls);
    connect(bExport, &QPushButton::clicked, this, &TfKvMapExportFileEditor::bExportClick);
    connect(bClose, &QPushButton::clicked, this, &QDialog::accept);

    if (TqmRegistry *reg = ProgramRegistry())
        reg->GetValue(TqmRegistry::GetFormKeyName(this), this);
}

TfKvMapExportFileEditor::~TfKvMapExportFileEditor()
{
    TqmRegistry *reg = ProgramRegistry();
    if (!reg)
        return;
    reg->SetValue(TqmRegistry::GetFormKeyName(this), this);
    // An empty field leaves the folder remembered from an earlier run in place. The child widgets
    // still exist here, as they are destroyed after this body.
    if (!eFileName->text().isEmpty())
        reg->SetValue(this, QStringLiteral("LastDir"), QFileInfo(eFileName->text()).absolutePath());
    // The settings of the last export made (or the map's own ones), not the controls.
    if (KvMap) {
        // If 4000 is typed but never exported while the map holds 1024, 1024 is stored.
        reg->SetValue(this, QStringLiteral("ExtentType"), KvMap->ExpFileExtentType());
        reg->SetValue(this, QStringLiteral("BitmapSize"), KvMap->ExpFileBitmapSize());
        reg->SetValue(this, QStringLiteral("BitmapQuality"), KvMap->ExpFileBitmapQuality());
    }
}

// Only the first show loads values; a later one keeps what the user has entered.
void TfKvMapExportFileEditor::showEvent(QShowEvent *AEvent)
{
    QDialog::showEvent(AEvent);
    if (FShown)
        return;
    FShown = true;
    const int extentType = KvMap ? KvMap->ExpFileExtentType() : 0;
    const int size = KvMap ? KvMap->ExpFileBitmapSize() : 1024;
    const int quality = KvMap ? KvMap->ExpFileBitmapQuality() : 90;
    if (TqmRegistry *reg = ProgramRegistry()) {
        FLastDir = reg->GetValue(this, QStringLiteral("LastDir"), QDir::currentPath());
        // A stored value wins over the map's: with 2048 in the registry and 1024 in the map the
        // size field shows 2048, and the map changes only on export. Any extent type other than 1
        // selects the scene extent.
        const int type = reg->GetValue(this, QStringLiteral("ExtentType"), extentType);
        (type == 1 ? rbMapWindow : rbSceneExtent)->setChecked(true);
        seBitmapSize->setValue(reg->GetValue(this, QStringLiteral("BitmapSize"), size));
        seBitmapQuality->setValue(reg->GetValue(this, QStringLiteral("BitmapQuality"), quality));
    } else {
        FLastDir = QDir::currentPath();
        (extentType == 1 ? rbMapWindow : rbSceneExtent)->setChecked(true);
        seBitmapSize->setValue(size);
        seBitmapQuality->setValue(quality);
    }
    // The file name has not changed, so no signal has set the button states yet.
    UpdateControls();
}

void TfKvMapExportFileEditor::ChooseFileName()
{
    TFileNameQuestion q;
    q.Save = true;
    q.Title = QStringLiteral("Export as Bitmap");
    q.NameFilters = {QStringLiteral("Windows Bitmap (*.bmp)"), QStringLiteral("JPEG Image (*.jpg)"),
                     QStringLiteral("Tagged Image File (*.tif)"), QStringLiteral("Portable Network Graphics (*.png)")};
    q.DefaultSuffix = QStringLiteral("bmp");
    // Starts in the folder of the name already entered, otherwise in the last one used.
    q.Directory = eFileName->text().isEmpty() ? FLastDir : QFileInfo(eFileName->text()).absolutePath();
    q.ConfirmOverwrite = true;
    q.Owner = this;
    // Cancel keeps the present name.
    if (AskFileName(q) && !q.FileName.isEmpty())
        eFileName->setText(q.FileName);
    UpdateControls();
}

void TfKvMapExportFileEditor::UpdateControls()
{
    // suffix() takes what follows the last dot and case is ignored: "Plan.v2.JPG" gives "jpg" and
    // enables both fields, while "plan.jpeg" leaves Export disabled.
    const QString ext = QFileInfo(eFileName->text()).suffix().toLower();
    const bool jpg = ext == QLatin1String("jpg");
    lBitmapQuality->setEnabled(jpg);
    seBitmapQuality->setEnabled(jpg);
    bExport->setEnabled(jpg || ext == QLatin1String("bmp") || ext == QLatin1String("tif")
                        || ext == QLatin1String("png"));
    bExport->setToolTip(bExport->isEnabled()
                            ? QString()
                            : QStringLiteral("Type or choose a file name that ends in .bmp, .jpg, .tif or .png"));
}

bool TfKvMapExportFileEditor::ValidateFileName()
{
    // A typed name without a folder goes to the folder of the last export.
    QString name = eFileName->text().trimmed();
    // With "C:/maps" as last folder, "out.png" becomes "C:/maps/out.png". An empty name skips this
    // and stays empty through cleanPath, so the check below catches it.
    if (!name.isEmpty() && QFileInfo(name).isRelative())
        name = QDir(FLastDir).absoluteFilePath(name);
    name = QDir::cleanPath(name);
    // The completed name goes back into the field because bExportClick reads it from there.
    if (name != eFileName->text())
        eFileName->setText(name);
    if (name.isEmpty()) {
        bFileName->setFocus();
        MessageDlgOwnerCentered(this, QStringLiteral("Filename for exported bitmap is missing!"),
                                TMsgDlgType::mtInformation, {TMsgDlgBtn::mbOK});
        return false;
    }
    const QFileInfo info(name);
    if (!info.absoluteDir().exists()) {
        bFileName->setFocus();
        MessageDlgOwnerCentered(this, QStringLiteral("The folder does not exist: ") + info.absolutePath(),
                                TMsgDlgType::mtInformation, {TMsgDlgBtn::mbOK});
        return false;
    }
    // Answering No returns false, which ends this export attempt but leaves the dialog open for
    // another name.
    if (info.exists()) {
        bFileName->setFocus();
        return MessageDlgOwnerCentered(this, QStringLiteral("Overwrite file: ") + name, TMsgDlgType::mtConfirmation,
                                       {TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo})
               == TModalResult::mrYes;
    }
    return true;
}

// The enabled test matters because this method is public and can be called without a click.
// Validation stops at the first failure, before anything is written to the map.
void TfKvMapExportFileEditor::bExportClick()
{
    if (!bExport->isEnabled() || !ValidateFileName() || !KvMap)
        return;
    // Takes over digits still being typed, for example when Enter triggers the default button from
    // inside the field.
    seBitmapSize->interpretText();
    seBitmapQuality->interpretText();
    KvMap->SetExpFileFileName(eFileName->text());
    KvMap->SetExpFileExtentType(rbExtent->checkedId() == 1 ? 1 : 0);
    KvMap->SetExpFileBitmapSize(seBitmapSize->value());
    KvMap->SetExpFileBitmapQuality(seBitmapQuality->value());
    // Without a callback the settings are stored in the map and nothing is exported.
    if (!OnApply)
        return;
    // Qt does not support exceptions leaving a slot, so a failed export is logged and shown here,
    // and the dialog stays open.
    try {
        OnApply();
    } catch (const std::exception &e) {
        WriteLog(QStringLiteral("Map export to %1 failed: %2").arg(eFileName->text(), QString::fromUtf8(e.what())));
        MessageDlgOwnerCentered(this, QString::fromUtf8(e.what()), TMsgDlgType::mtError, {TMsgDlgBtn::mbOK});
    }
}

// exec() blocks until the dialog closes and its destructor then reads the map once more, so AKvMap
// must live until this function returns.
void RunMapExportFileEditor(QWidget *AOwner, TekKvMap *AKvMap)
{
    TfKvMapExportFileEditor dialog(AOwner);
    dialog.KvMap = AKvMap;
    dialog.OnApply = [AKvMap] {
        if (AKvMap)
            AKvMap->ExportFile();
    };
    dialog.exec();
}
