/*
 * Moves one map's settings between the map object and the controls of a modeless form.
 * InitControls loads the controls on each show event and again after Apply; ReadControls writes
 * them back on OK and Apply, so until then a change lives only in the widgets. Showing the form
 * also turns on the map's online captions, and FCaptionsShown records that they still have to be
 * reset, by closeEvent or else by the destructor. Closing deletes the form, and the destructor
 * stores its state in the registry and reports to the map last.
 */
#include "kvMapEditorProperties.h"
#include "qmHelp.h"

#include "kvKalvoraGlobal.h"
#include "kvKalvoraManager.h"
#include "kvMap.h"
#include "qmRegistry.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QColorDialog>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {
// A scale field: any number may be typed; leaving the field cuts it to the limits.
class TMapPropsScaleSpin : public QDoubleSpinBox
{
public:
    // The limits 0.5 and 3.0 set here are the ones fixup cuts to, and the two decimals decide how
    // its result is written.
    explicit TMapPropsScaleSpin(QWidget *AParent) : QDoubleSpinBox(AParent)
    {
        setRange(0.5, 3.0);
        setSingleStep(0.1);
        setDecimals(2);
        setCorrectionMode(QAbstractSpinBox::CorrectToNearestValue);
    }
    // The base class calls a number above the maximum Invalid, which would block the keystroke.
    // Any text that reads as a number in the box's locale is reported as Intermediate instead:
    // "12" may be typed although the limit is 3, while "abc" stays refused.
    QValidator::State validate(QString &AText, int &APos) const override
    {
        const QValidator::State state = QDoubleSpinBox::validate(AText, APos);
        if (state != QValidator::Invalid)
            return state;
        bool ok = false;
        locale().toDouble(AText.trimmed(), &ok);
        return ok ? QValidator::Intermediate : QValidator::Invalid;
    }
    // Called by the spin box when it has to accept text that is not Acceptable. "12" becomes 3 and
    // "0.2" becomes 0.5, written with two decimals; text that is not a number is left as it is.
    void fixup(QString &AText) const override
    {
        bool ok = false;
        const double v = locale().toDouble(AText.trimmed(), &ok);
        if (ok)
            AText = textFromValue(std::clamp(v, minimum(), maximum()));
    }
};
} // namespace

// AKvMap may be null; InitControls and ReadControls then do nothing. The map is held as a plain
// pointer that the destructor still uses, so a map given here has to outlive the form.
TfKvMapEditorProperties::TfKvMapEditorProperties(TekKvMap *AKvMap, QWidget *AOwner)
    : QDialog(AOwner, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      FKvMap(AKvMap)
{
    SetHelpContext(this, 10276);
    setObjectName(QStringLiteral("fKvMapEditorProperties"));
    setWindowTitle(QStringLiteral("Map Editor"));
    // close() destroys the form, so it must be created with new, as CreateMapEditorProperties
    // does.
    setAttribute(Qt::WA_DeleteOnClose);
    auto *main = new QVBoxLayout(this);

    auto *nameRow = new QFormLayout;
    leName = new QLineEdit(this);
    leName->setObjectName(QStringLiteral("leName"));
    nameRow->addRow(QStringLiteral("Name:"), leName);
    main->addLayout(nameRow);

    auto *gbCameras = new QGroupBox(QStringLiteral("Cameras"), this);
    gbCameras->setObjectName(QStringLiteral("gbCameras"));
    auto *cam = new QVBoxLayout(gbCameras);
    auto *camScale = new QFormLayout;
    seCamerasScale = new TMapPropsScaleSpin(gbCameras);
    seCamerasScale->setObjectName(QStringLiteral("seCamerasScale"));
    camScale->addRow(QStringLiteral("Scale:"), seCamerasScale);
    cam->addLayout(camScale);
    cbCamerasMoveOnClick = new QCheckBox(QStringLiteral("Move Current Camera to Clicked Position"), gbCameras);
    cbCamerasMoveOnClick->setObjectName(QStringLiteral("cbCamerasMoveOnClick"));
    cbCamerasAnimate = new QCheckBox(QStringLiteral("Animate \"Go To\" When Clicking Map"), gbCameras);
    cbCamerasAnimate->setObjectName(QStringLiteral("cbCamerasAnimate"));
    cbCamerasVisible = new QCheckBox(QStringLiteral("Visible"), gbCameras);
    cbCamerasVisible->setObjectName(QStringLiteral("cbCamerasVisible"));
    cam->addWidget(cbCamerasMoveOnClick);
    cam->addWidget(cbCamerasAnimate);
    cam->addWidget(cbCamerasVisible);
    main->addWidget(gbCameras);

    auto *gbLightSources = new QGroupBox(QStringLiteral("Light Sources"), this);
    gbLightSources->setObjectName(QStringLiteral("gbLightSources"));
    auto *light = new QVBoxLayout(gbLightSources);
    auto *lightScale = new QFormLayout;
    seLightSourcesScale = new TMapPropsScaleSpin(gbLightSources);
    seLightSourcesScale->setObjectName(QStringLiteral("seLightSourcesScale"));
    lightScale->addRow(QStringLiteral("Scale:"), seLightSourcesScale);
    light->addLayout(lightScale);
    cbLightSourcesVisible = new QCheckBox(QStringLiteral("Visible"), gbLightSources);
    cbLightSourcesVisible->setObjectName(QStringLiteral("cbLightSourcesVisible"));
    light->addWidget(cbLightSourcesVisible);
    main->addWidget(gbLightSources);

    auto *gbMap = new QGroupBox(QStringLiteral("Map"), this);
    gbMap->setObjectName(QStringLiteral("gbMap"));
    auto *mapBox = new QHBoxLayout(gbMap);
    cbShowScale = new QCheckBox(QStringLiteral("Map Scale Bar"), gbMap);
    cbShowScale->setObjectName(QStringLiteral("cbShowScale"));
    bBackColor = new QPushButton(QStringLiteral("Back Color"), gbMap);
    bBackColor->setObjectName(QStringLiteral("bBackColor"));
    pBackColor = new QFrame(gbMap);
    pBackColor->setObjectName(QStringLiteral("pBackColor"));
    pBackColor->setFrameShape(QFrame::Box);
    // Without this the frame would not paint its Window palette colour, which is how the chosen
    // background is shown.
    pBackColor->setAutoFillBackground(true);
    pBackColor->setMinimumSize(40, 20);
    // A QFrame has no clicked signal, so eventFilter watches for the mouse release on it.
    pBackColor->installEventFilter(this);
    mapBox->addWidget(cbShowScale);
    mapBox->addWidget(bBackColor);
    mapBox->addWidget(pBackColor);
    main->addWidget(gbMap);

    auto *pButtons = new QHBoxLayout;
    pButtons->addStretch();
    bOK = new QPushButton(QStringLiteral("OK"), this);
    bOK->setObjectName(QStringLiteral("bOK"));
    bOK->setDefault(true);
    bApply = new QPushButton(QStringLiteral("Apply"), this);
    bApply->setObjectName(QStringLiteral("bApply"));
    bClose = new QPushButton(QStringLiteral("Close"), this);
    bClose->setObjectName(QStringLiteral("bClose"));
    pButtons->addWidget(bOK);
    pButtons->addWidget(bApply);
    pButtons->addWidget(bClose);
    main->addLayout(pButtons);

    // clicked comes from the user only, not from setChecked, which is why InitControls calls
    // EnableControls itself.
    connect(cbCamerasMoveOnClick, &QCheckBox::clicked, this, [this] { EnableControls(); });
    connect(bBackColor, &QPushButton::clicked, this, &TfKvMapEditorProperties::bBackColorClick);
    connect(bOK, &QPushButton::clicked, this, [this] {
        ReadControls();
        close();
    });
    // Reading back after storing makes the fields show what the map now reports, for instance a
    // scale that was cut to its limit.
    connect(bApply, &QPushButton::clicked, this, [this] {
        ReadControls();
        InitControls();
    });
    connect(bClose, &QPushButton::clicked, this, &QWidget::close);

    // The default size comes first so that a state stored in the registry can replace it.
    resize(386, 291);
    if (TqmRegistry *reg = ProgramRegistry())
        reg->GetValue(TqmRegistry::GetFormKeyName(this), this);
}

TfKvMapEditorProperties::~TfKvMapEditorProperties()
{
    if (TqmRegistry *reg = ProgramRegistry())
        reg->SetValue(TqmRegistry::GetFormKeyName(this), this);
    // Still set only when the form is destroyed without a close event, for example together with
    // its parent window.
    if (FCaptionsShown && FKvMap)
        FKvMap->ResetOnlineCaptions();
    // Comes last, while this object is still a complete form that the map can compare with the
    // pointer it holds.
    if (FKvMap)
        FKvMap->OnBeforeEditorClose(this);
}

void TfKvMapEditorProperties::showEvent(QShowEvent *AEvent)
{
    QDialog::showEvent(AEvent);
    // A form can be shown more than once before it closes; the flag keeps the captions from being
    // switched on again.
    if (FKvMap && !FCaptionsShown) {
        FKvMap->UpdateOnlineCaptions();
        FCaptionsShown = true;
    }
    InitControls();
}

void TfKvMapEditorProperties::closeEvent(QCloseEvent *AEvent)
{
    if (FCaptionsShown && FKvMap) {
        FKvMap->ResetOnlineCaptions();
        // Cleared so that the destructor, which runs after the close, does not reset the captions
        // a second time.
        FCaptionsShown = false;
    }
    QDialog::closeEvent(AEvent);
}

// A release of any mouse button on the colour frame acts like the Back Color button and is
// consumed; all other events go to the base class.
bool TfKvMapEditorProperties::eventFilter(QObject *AWatched, QEvent *AEvent)
{
    if (AWatched == pBackColor && AEvent->type() == QEvent::MouseButtonRelease) {
        bBackColorClick();
        return true;
    }
    return QDialog::eventFilter(AWatched, AEvent);
}

// The frame's palette is the only place where the colour waits between choosing it and storing it.
QColor TfKvMapEditorProperties::BackColor() const
{
    return pBackColor->palette().color(QPalette::Window);
}

void TfKvMapEditorProperties::SetBackColor(const QColor &AColor)
{
    QPalette pal = pBackColor->palette();
    pal.setColor(QPalette::Window, AColor);
    pBackColor->setPalette(pal);
}

// The spin boxes limit what they are given: a map scale of 5 shows as 3.00, and a later OK stores
// 3. Without a GIS viewer the colour frame keeps its present colour.
void TfKvMapEditorProperties::InitControls()
{
    if (!FKvMap)
        return;
    FInitializing = true;
    leName->setText(FKvMap->DisplayName());
    seCamerasScale->setValue(FKvMap->CamerasScale());
    cbCamerasMoveOnClick->setChecked(FKvMap->CamerasMoveOnClick());
    cbCamerasAnimate->setChecked(FKvMap->CamerasAnimate());
    cbCamerasVisible->setChecked(FKvMap->CamerasVisible());
    seLightSourcesScale->setValue(FKvMap->LightSourcesScale());
    cbLightSourcesVisible->setChecked(FKvMap->LightSourcesVisible());
    cbShowScale->setChecked(FKvMap->ShowScale());
    if (FKvMap->GIS())
        SetBackColor(FKvMap->GIS()->Color);
    EnableControls();
    FInitializing = false;
}

// Animation can be changed only while move-on-click is ticked. A greyed box keeps its tick, and
// ReadControls still stores it.
void TfKvMapEditorProperties::EnableControls()
{
    cbCamerasAnimate->setEnabled(cbCamerasMoveOnClick->isChecked());
}

void TfKvMapEditorProperties::ReadControls()
{
    if (!FKvMap)
        return;
    // Values typed but not yet taken by a field count.
    seCamerasScale->interpretText();
    seLightSourcesScale->interpretText();
    FKvMap->SetDisplayName(leName->text());
    FKvMap->SetCamerasScale(seCamerasScale->value());
    FKvMap->SetCamerasMoveOnClick(cbCamerasMoveOnClick->isChecked());
    FKvMap->SetCamerasAnimate(cbCamerasAnimate->isChecked());
    FKvMap->SetCamerasVisible(cbCamerasVisible->isChecked());
    FKvMap->SetLightSourcesScale(seLightSourcesScale->value());
    FKvMap->SetLightSourcesVisible(cbLightSourcesVisible->isChecked());
    FKvMap->SetShowScale(cbShowScale->isChecked());
    if (FKvMap->GIS()) {
        // Color is assigned as a plain field, so the map controls and the viewer are told to
        // update afterwards.
        FKvMap->GIS()->Color = BackColor();
        FKvMap->UpdateMapControls();
        FKvMap->GIS()->Update();
    }
    // The tree is refreshed after the new name and visibility are in the map; without a global
    // object or manager this step is skipped.
    if (TekKalvoraGlobal *g = KalvoraGlobal())
        if (TekKalvoraManager *m = g->KalvoraManager())
            m->RefreshTree();
}

// Cancel returns an invalid colour and leaves the frame alone. A chosen colour changes only the
// frame until OK or Apply stores it.
void TfKvMapEditorProperties::bBackColorClick()
{
    const QColor c = QColorDialog::getColor(BackColor(), this, QStringLiteral("Back Color"));
    if (c.isValid())
        SetBackColor(c);
}

// A null map, or a map window that is not a widget, gives a form without owner. The caller has to
// show the form but not delete it.
TfKvMapEditorProperties *CreateMapEditorProperties(TekKvMap *AKvMap)
{
    auto *owner = AKvMap ? dynamic_cast<QWidget *>(AKvMap->MapWindow()) : nullptr;
    return new TfKvMapEditorProperties(AKvMap, owner);
}
