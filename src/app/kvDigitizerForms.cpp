/*
 * Turns digitized points into scene objects: profiles, regions and movement paths through a
 * dialog, pseudo wells and cylinders directly at the first point. InstallDigitizerDialogs hooks
 * both ways into the digitizer; for the dialog it sets CoordsList and HandlesVisible before
 * ExecModal, and OKClick then makes one object per point list. Names and the last vertical range
 * are kept in the program registry, which may be absent, so reads fall back to built-in defaults.
 * The tree and other windows are told of an object only after it has been named and filled.
 */
#include "kvDigitizerForms.h"

#include "kvCapabilities.h"
#include "qmWidgetUtils.h"

#include "kvAppDialogs.h"
#include "kvClassRegistry.h"
#include "kvDialogButtons.h"
#include "kvFenceProfile.h"
#include "kvFenceRegion.h"
#include "kvKalvora.h"
#include "kvKalvoraGlobal.h"
#include "kvKalvoraManager.h"
#include "kvKalvoraTools.h"
#include "kvMessages.h"
#include "kvMovement.h"
#include "kvPanelClick.h"
#include "kvPointObjects.h"
#include "kvProfileChartCore.h"
#include "kvPseudoWell.h"
#include "qmRegistry.h"
#include "qmTypes.h"
#include "qmUtils.h"

#include <QApplication>
#include <QButtonGroup>
#include <QColorDialog>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QVBoxLayout>

#include <limits>

namespace {

const QString kGeneral = QStringLiteral("\\GeneralSettings");
// Room above and below what an automatic vertical range holds.
constexpr double kAutomaticRangeMargin = 100;

// Object kinds the dialog offers: class, stored default-name value, default name.
struct TKind
{
    const char *ClassName;
    const char *ValueName;
    const char *DefaultName;
};
// The index is also the button id in FTypeGroup and the value of ObjectTypeIndex(): 0 profile, 1
// region, 2 movement. The order must match the buttons array in the constructor and the tests on
// the index in ObjectTypeChanged and OKClick.
const TKind kKinds[] = {
    {"TekKvFenceProfile", "DigiNameProfile", "Profile"},
    {"TekKvFenceRegion", "DigiNameRegion", "Region"},
    {"TekKvMovement", "DigiNameMovement", "Movement Path"},
};

bool ClassAvailable(const char *AClassName)
{
    return KvObjectClasses().CanCreate(QString::fromLatin1(AClassName));
}

// The range is widened before a caller sets a value, because a new QDoubleSpinBox would clamp it
// to 0 .. 99.99. Two decimals mean that values are rounded to hundredths.
QDoubleSpinBox *Spin(QWidget *AParent, double AStep)
{
    auto *s = new QDoubleSpinBox(AParent);
    s->setRange(-1e9, 1e9);
    s->setDecimals(2);
    s->setSingleStep(AStep);
    return s;
}

double RegDouble(const QString &AValue, double ADefault)
{
    TqmRegistry *reg = ProgramRegistry();
    return reg ? reg->GetValue(kGeneral, AValue, ADefault) : ADefault;
}

} // namespace

QString GetUniqueNameNumeric(const QString &ACurrentName)
{
    if (ACurrentName.isEmpty())
        return ACurrentName;
    static const QRegularExpression digits(QStringLiteral("(\\d+)$"));
    const QRegularExpressionMatch m = digits.match(ACurrentName);
    if (!m.hasMatch())
        return ACurrentName + QLatin1Char('1');
    const QString number = m.captured(1);
    const QString stem = ACurrentName.left(ACurrentName.size() - number.size());
    return stem + QString::number(number.toLongLong() + 1);
}

// Starts from the current name or, when that is empty, from the name stored under
// ADefaultValueName, and counts up until no object of the class bears it. Case is ignored: with
// "Profile" and "profile1" in the scene, "Profile" is taken, "Profile1" is taken too, and the
// result is "Profile2".
QString GetUniqueNameOfClass(const QString &AClassName, const QString &ADefaultValueName, const QString &ADefaultName,
                             const QString &ACurrentName)
{
    QString name = ACurrentName;
    if (name.isEmpty()) {
        TqmRegistry *reg = ProgramRegistry();
        name = reg ? reg->GetValue(kGeneral, ADefaultValueName, ADefaultName) : ADefaultName;
    }
    // Collected once, as only the candidate name changes in the loop. Class names are compared
    // exactly, so objects of other classes may bear the same name.
    std::vector<TekKvObject *> same;
    TekKalvoraManager::GetKvObjects(same, [&AClassName](TekKvObject *o) { return o->ClassName() == AClassName; });
    auto used = [&same](const QString &AName) {
        for (TekKvObject *o : same)
            if (o->DisplayName().compare(AName, Qt::CaseInsensitive) == 0)
                return true;
        return false;
    };
    // An empty stored default skips the loop and is returned empty; OKClick refuses such a name.
    while (!name.isEmpty() && used(name))
        name = GetUniqueNameNumeric(name);
    return name;
}

QString GetUniqueNameProfile(const QString &ACurrentName)
{
    return GetUniqueNameOfClass(QStringLiteral("TekKvFenceProfile"), QStringLiteral("DigiNameProfile"),
                                QStringLiteral("Profile"), ACurrentName);
}

QString GetUniqueNameRegion(const QString &ACurrentName)
{
    return GetUniqueNameOfClass(QStringLiteral("TekKvFenceRegion"), QStringLiteral("DigiNameRegion"),
                                QStringLiteral("Region"), ACurrentName);
}

QString GetUniqueNameMovement(const QString &ACurrentName)
{
    return GetUniqueNameOfClass(QStringLiteral("TekKvMovement"), QStringLiteral("DigiNameMovement"),
                                QStringLiteral("Movement Path"), ACurrentName);
}

// Fixed takes the given limits as they are; automatic spans the points' elevations with the margin
// added at both ends. Points at 20 and 80 give a top of 180, a bottom of -80 and a middle of 50.
// Without points the range is 100 to -100 around 0.
void GetMidtElevation(bool AFixed, double AFixedTop, double AFixedBottom, const TqmCoords &ACoords, double &ATop,
                      double &ABottom, double &AMidt)
{
    if (AFixed) {
        ATop = AFixedTop;
        ABottom = AFixedBottom;
    } else {
        // Starting from the first point instead of 0 keeps 0 out of the range when the points all
        // lie above or all below it.
        double high = ACoords.IsEmpty() ? 0 : ACoords.First()->Elevation();
        double low = high;
        for (int i = 0; i < ACoords.Count(); ++i) {
            high = std::max(high, ACoords[i]->Elevation());
            low = std::min(low, ACoords[i]->Elevation());
        }
        ATop = high + kAutomaticRangeMargin;
        ABottom = low - kAutomaticRangeMargin;
    }
    AMidt = (ATop + ABottom) / 2;
}

// Makes a movement with one waypoint per digitized point, in digitizing order. The result is null
// when there is no scene or no root to hold it.
TekKvMovement *CreateMovementPath(const QString &ADisplayName, const TqmCoords &ACoords)
{
    TekKalvora *scene = TekKalvoraManager::Scene();
    TekKvRootObject *root = scene ? scene->KvRootObject() : nullptr;
    if (!root)
        return nullptr;
    // The predicate counts movements only, so an object of another kind does not force a new name.
    const QString name = TekKalvoraManager::GetUniqueObjectName(
        ADisplayName, [](TekKvObject *o) { return dynamic_cast<TekKvMovement *>(o) != nullptr; });
    auto *movement = new TekKvMovement(root);
    movement->SetSilentDisplayName(name);
    movement->SetHandleVisible(true);
    root->AddChild(movement);
    for (int i = 0; i < ACoords.Count(); ++i) {
        const TqmCoord *c = ACoords[i];
        TekWaypoint *wp = movement->AddWaypoint();
        wp->SetEasting(c->Easting());
        wp->SetNorthing(c->Northing());
        wp->SetElevation(c->Elevation());
        // The digitized elevation is also kept as the original one, so the two start out equal.
        wp->SetOrigElevation(c->Elevation());
        wp->SetSpeed(500);
        wp->SetText(QString());
    }
    // Settings and line are updated after the last waypoint and before the tree and the forms are
    // told, so that they meet a complete path.
    movement->UpdateSettings();
    movement->UpdatePathLine();
    if (TekKalvoraGlobal *g = KalvoraGlobal())
        if (TekKalvoraManager *m = g->KalvoraManager()) {
            m->RefreshTree();
            m->ObjectChanged(movement);
        }
    // The object's address travels as an integer, so a receiver has to cast it back to a pointer.
    PostMessageToAllForms(KvMsgObjectFromDigitized, quintptr(movement), 0);
    return movement;
}

// ---- pseudo wells and cylinders ----------------------------------------------------------

namespace {

const QString kPseudoWellClass = QStringLiteral("TekKvPseudoWell");
const QString kCylinderClass = QStringLiteral("TekKvCylinderZ");

// A new object of the class on the root "Objects", named uniquely among its
// kind and placed at the point's easting and northing.
TekKvObject *CreatePointObject(const QString &AClassName, TekKvObjectType AType, const QString &ADisplayName,
                               const TqmCoord &APoint)
{
    TekKalvora *scene = TekKalvoraManager::Scene();
    TekKvRootObject *root = scene ? scene->KvRootObject() : nullptr;
    if (!root)
        return nullptr;
    // An unregistered class throws before anything is made, while a missing scene or root, or a
    // factory that yields nothing, returns null. Callers have to allow for both outcomes.
    if (!KvObjectClasses().CanCreate(AClassName))
        throw EClassNotRegistered(AClassName);
    const QString name = TekKalvoraManager::GetUniqueObjectName(
        ADisplayName, [AType](TekKvObject *o) { return o->OwnObjectType() == AType; });
    TekKvObject *o = CreateKvObjectByClassName(AClassName, root);
    if (!o)
        return nullptr;
    o->SetSilentDisplayName(name);
    root->AddChild(o);
    // The point's elevation is not used here; the vertical extent is left to the caller.
    o->SetEasting(APoint.Easting());
    o->SetNorthing(APoint.Northing());
    return o;
}

// Last step shared by pseudo wells and cylinders: makes the default tool active, then brings the
// tree, the listeners and the profile windows up to date. Position, range and colour have to be
// set before this call, because the windows are refreshed from the object here.
void AfterPointObject(TekKvObject *AObject)
{
    SetActiveTool(TekKvToolType::ttDefault);
    if (TekKalvoraGlobal *g = KalvoraGlobal())
        if (TekKalvoraManager *m = g->KalvoraManager()) {
            m->RefreshTree();
            m->ObjectChanged(AObject);
        }
    // Open profile windows take the new object in.
    for (TekKvFenceProfile *profile : TekKalvoraManager::GetKvObjectsOf<TekKvFenceProfile>())
        profile->RefreshProfileWindow();
}

} // namespace

QString DigitizedObjectUnavailableReason(const QString &AClassName)
{
    return KvCapabilities().Reason({TekKvCapabilities::ClassKey(AClassName)});
}

// Only the first point counts, and without one the result is null. If there is no default well, no
// manager or no clone, control falls through to a well built from scratch.
TekKvObject *CreatePseudoWell(const QString &ADisplayName, const TqmCoords &ACoords)
{
    const TqmCoord *first = ACoords.First();
    if (!first)
        return nullptr;
    // With a default pseudo well ("Save As Default" of the pseudo-well form)
    // the new well is its copy.
    TekKalvoraGlobal *global = KalvoraGlobal();
    if (TekKvPseudoWell *model = global ? global->DefaultPseudoWell() : nullptr)
        if (TekKalvoraManager *m = global->KalvoraManager()) {
            const QString name = TekKalvoraManager::GetUniqueObjectName(
                ADisplayName, [](TekKvObject *o) { return o->OwnObjectType() == TekKvObjectType::otPseudoWell; });
            if (TekKvObject *o = m->CloneObject(model, name)) {
                // Range and colour come with the copy, so only the position is set.
                o->SetEasting(first->Easting());
                o->SetNorthing(first->Northing());
                AfterPointObject(o);
                if (auto *well = dynamic_cast<TekKvPseudoWell *>(o))
                    well->ShowOrUpdateChart();
                return o;
            }
        }
    TekKvObject *o = CreatePointObject(kPseudoWellClass, TekKvObjectType::otPseudoWell, ADisplayName, *first);
    if (!o)
        return nullptr;
    // The object was made by class name, so its range, colour and chart are reached through this
    // interface. An object without it still gets the closing refresh.
    if (auto *p = dynamic_cast<IekKvPointPlacedObject *>(o)) {
        const QString key = QStringLiteral("\\PseudoWell");
        TqmRegistry *reg = ProgramRegistry();
        // Without stored values the range runs from 100 below the point to 20 above it: an
        // elevation of 50 gives -50 to 70. The limits are absolute elevations and are written back
        // below, so later wells start from the same range whatever the elevation of their point.
        const double minZ = reg ? reg->GetValue(key, QStringLiteral("PseudoWellMinZ"), first->Elevation() - 100)
                                : first->Elevation() - 100;
        const double maxZ = reg ? reg->GetValue(key, QStringLiteral("PseudoWellMaxZ"), first->Elevation() + 20)
                                : first->Elevation() + 20;
        p->SetMinMaxZ(minZ, maxZ);
        p->SetBodyColor(clGreen);
        if (reg) {
            reg->SetValue(key, QStringLiteral("PseudoWellMinZ"), minZ);
            reg->SetValue(key, QStringLiteral("PseudoWellMaxZ"), maxZ);
        }
        // The flag is up only during the refresh and the first display of the chart, so whatever
        // depends on it happens once per well.
        p->SetFirstTimeCreated(true);
        AfterPointObject(o);
        p->ShowOrUpdateChart();
        p->SetFirstTimeCreated(false);
    } else {
        AfterPointObject(o);
    }
    return o;
}

// The cylinder stands on the first point and rises 100 above it: an elevation of 30 gives 30 to
// 130. Unlike a pseudo well it uses neither a default object nor stored values.
TekKvObject *CreateCylinderZ(const QString &ADisplayName, const TqmCoords &ACoords)
{
    const TqmCoord *first = ACoords.First();
    if (!first)
        return nullptr;
    TekKvObject *o = CreatePointObject(kCylinderClass, TekKvObjectType::otCylinderZ, ADisplayName, *first);
    if (!o)
        return nullptr;
    if (auto *p = dynamic_cast<IekKvPointPlacedObject *>(o)) {
        p->SetMinMaxZ(first->Elevation(), first->Elevation() + 100);
        p->SetBodyColor(clRed);
    }
    AfterPointObject(o);
    return o;
}

// ---- "Create Object From Digitized Points" ------------------------------------------

TfKalvoraToolsDigitizerCreate::TfKalvoraToolsDigitizerCreate(QWidget *AParent) : QDialog(AParent)
{
    // The order below matters: the widgets are built first, then unavailable kinds are disabled
    // and an available one is checked, and only then do LoadSettings and ObjectTypeChanged run, as
    // both work on the finished widgets.
    setObjectName(QStringLiteral("fKalvoraToolsDigitizerCreate"));
    setWindowTitle(QStringLiteral("Create Object From Digitized Points"));
    auto *layout = new QVBoxLayout(this);
    auto *nameRow = new QFormLayout;
    leName = new QLineEdit(this);
    nameRow->addRow(QStringLiteral("Object Name:"), leName);
    layout->addLayout(nameRow);

    auto *types = new QGroupBox(QStringLiteral("Object Type"), this);
    auto *tl = new QVBoxLayout(types);
    rbProfile = new QRadioButton(QStringLiteral("Profile"), types);
    rbRegion = new QRadioButton(QStringLiteral("Region (Added to Open Maps)"), types);
    rbMovement = new QRadioButton(QStringLiteral("Movement Path"), types);
    FTypeGroup = new QButtonGroup(this);
    // The ids are the indexes into kKinds. With no button checked, checkedId() gives -1, which
    // ObjectTypeChanged allows for.
    FTypeGroup->addButton(rbProfile, 0);
    FTypeGroup->addButton(rbRegion, 1);
    FTypeGroup->addButton(rbMovement, 2);
    for (QRadioButton *rb : {rbProfile, rbRegion, rbMovement})
        tl->addWidget(rb);
    layout->addWidget(types);
    // Kinds whose objects this program cannot make yet are shown, not offered.
    QRadioButton *buttons[] = {rbProfile, rbRegion, rbMovement};
    for (int i = 0; i < 3; ++i)
        if (!ClassAvailable(kKinds[i].ClassName)) {
            buttons[i]->setEnabled(false);
            buttons[i]->setToolTip(QStringLiteral("Objects of this kind cannot be made in this version of the "
                                                  "program; the digitized points are kept"));
        }

    auto *range = new QGroupBox(QStringLiteral("Vertical Extent"), this);
    auto *rl = new QGridLayout(range);
    seDefaultBuffer = Spin(range, 10);
    seDefaultBuffer->setMinimum(0);
    rbAuto = new QRadioButton(QStringLiteral("Automatic"), range);
    rbFixed = new QRadioButton(QStringLiteral("Fixed"), range);
    // Automatic and Fixed exclude each other through their common parent, so they need no button
    // group.
    rbAuto->setChecked(true);
    seTopElevation = Spin(range, 50);
    seBottomElevation = Spin(range, 50);
    rl->addWidget(new QLabel(QStringLiteral("Buffer:"), range), 0, 0);
    rl->addWidget(seDefaultBuffer, 0, 1);
    rl->addWidget(rbAuto, 1, 0);
    rl->addWidget(rbFixed, 1, 1);
    lTopElevation = new QLabel(QStringLiteral("Top Elevation:"), range);
    lTopElevation->setBuddy(seTopElevation);
    lBottomElevation = new QLabel(QStringLiteral("Bottom Elevation:"), range);
    lBottomElevation->setBuddy(seBottomElevation);
    rl->addWidget(lTopElevation, 2, 0);
    rl->addWidget(seTopElevation, 2, 1);
    rl->addWidget(lBottomElevation, 3, 0);
    rl->addWidget(seBottomElevation, 3, 1);
    layout->addWidget(range);

    gbTopPlot = new QGroupBox(QStringLiteral("Top Plot"), this);
    auto *pl = new QGridLayout(gbTopPlot);
    seTopPlotLeftTop = Spin(gbTopPlot, 10);
    seTopPlotLeftBottom = Spin(gbTopPlot, 10);
    seTopPlotRightTop = Spin(gbTopPlot, 10);
    seTopPlotRightBottom = Spin(gbTopPlot, 10);
    pl->addWidget(new QLabel(QStringLiteral("Left"), gbTopPlot), 0, 1);
    pl->addWidget(new QLabel(QStringLiteral("Right"), gbTopPlot), 0, 2);
    pl->addWidget(new QLabel(QStringLiteral("Top:"), gbTopPlot), 1, 0);
    pl->addWidget(seTopPlotLeftTop, 1, 1);
    pl->addWidget(seTopPlotRightTop, 1, 2);
    pl->addWidget(new QLabel(QStringLiteral("Bottom:"), gbTopPlot), 2, 0);
    pl->addWidget(seTopPlotLeftBottom, 2, 1);
    pl->addWidget(seTopPlotRightBottom, 2, 2);
    layout->addWidget(gbTopPlot);

    auto *row = new QHBoxLayout;
    auto *ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setDefault(true);
    auto *cancel = new QPushButton(QStringLiteral("Cancel"), this);
    row->addStretch();
    row->addWidget(ok);
    row->addWidget(cancel);
    layout->addLayout(row);
    connect(ok, &QPushButton::clicked, this, [this] { OKClick(); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // idClicked follows a click but not setChecked(), which is why SetObjectTypeIndex repeats
    // these two steps. The name is cleared because ObjectTypeChanged proposes one only for an
    // empty field.
    connect(FTypeGroup, &QButtonGroup::idClicked, this, [this] {
        leName->setText(QString());
        ObjectTypeChanged();
    });
    // Choosing either button toggles rbFixed, so this one connection covers both directions.
    connect(rbFixed, &QRadioButton::toggled, this, [this] { ObjectTypeChanged(); });
    // The first kind this program can make.
    for (int i = 0; i < 3; ++i)
        if (buttons[i]->isEnabled()) {
            // If no kind can be made, nothing is checked and ObjectTypeIndex() stays at -1.
            buttons[i]->setChecked(true);
            break;
        }
    LoadSettings();
    ObjectTypeChanged();
    if (TqmRegistry *reg = ProgramRegistry())
        reg->GetValue(this);
}

TfKalvoraToolsDigitizerCreate::~TfKalvoraToolsDigitizerCreate()
{
    if (TqmRegistry *reg = ProgramRegistry())
        reg->SetValue(this);
}

int TfKalvoraToolsDigitizerCreate::ObjectTypeIndex() const
{
    return FTypeGroup->checkedId();
}

// An unknown index or a disabled kind leaves the present choice and name untouched, so a preset
// cannot select something the program is unable to make.
void TfKalvoraToolsDigitizerCreate::SetObjectTypeIndex(int AIndex)
{
    if (QAbstractButton *b = FTypeGroup->button(AIndex); b && b->isEnabled()) {
        b->setChecked(true);
        leName->setText(QString());
        ObjectTypeChanged();
    }
}

// A type without a button here changes nothing, and the kind checked by the constructor stays.
void TfKalvoraToolsDigitizerCreate::InitDefault(TekKvObjectType AObjectType)
{
    if (AObjectType == TekKvObjectType::otFenceProfile)
        SetObjectTypeIndex(0);
    else if (AObjectType == TekKvObjectType::otFenceRegion)
        SetObjectTypeIndex(1);
    else if (AObjectType == TekKvObjectType::otMovement)
        SetObjectTypeIndex(2);
}

// Reads the values that OKClick stores when it makes a profile; the names must match in both
// places. Each show runs this again, so range edits that were not stored are replaced.
void TfKalvoraToolsDigitizerCreate::LoadSettings()
{
    seDefaultBuffer->setValue(RegDouble(QStringLiteral("DefaultBuffer"), 200));
    seTopElevation->setValue(RegDouble(QStringLiteral("TopElevation"), 100));
    seBottomElevation->setValue(RegDouble(QStringLiteral("BottomElevation"), -100));
    TqmRegistry *reg = ProgramRegistry();
    const bool fixed = reg ? reg->GetValue(kGeneral, QStringLiteral("Fixed"), false) : false;
    // The checked button of an exclusive pair ignores setChecked(false). Going from Fixed back to
    // Automatic therefore depends on the second call, as checking rbAuto is what clears rbFixed.
    rbFixed->setChecked(fixed);
    rbAuto->setChecked(!fixed);
    seTopPlotLeftTop->setValue(RegDouble(QStringLiteral("TopPlotLeftTopElevation"), 100));
    seTopPlotLeftBottom->setValue(RegDouble(QStringLiteral("TopPlotLeftBottomElevation"), -100));
    seTopPlotRightTop->setValue(RegDouble(QStringLiteral("TopPlotRightTopElevation"), 100));
    seTopPlotRightBottom->setValue(RegDouble(QStringLiteral("TopPlotRightBottomElevation"), -100));
}

// The fields are filled before the base class handles the event. Range values set between
// construction and display are overwritten here, whereas a name already in the field is kept.
void TfKalvoraToolsDigitizerCreate::showEvent(QShowEvent *AEvent)
{
    LoadSettings();
    ObjectTypeChanged();
    QDialog::showEvent(AEvent);
}

// Brings the name, the enabled fields and the top plot in line with the chosen kind and with
// Fixed. Text in the name field survives a switch between Automatic and Fixed, because only an
// empty field is filled.
void TfKalvoraToolsDigitizerCreate::ObjectTypeChanged()
{
    const int i = ObjectTypeIndex();
    // The test for -1 also guards the access to kKinds.
    if (i >= 0 && leName->text().isEmpty())
        leName->setText(GetUniqueNameOfClass(QString::fromLatin1(kKinds[i].ClassName),
                                             QString::fromLatin1(kKinds[i].ValueName),
                                             QString::fromLatin1(kKinds[i].DefaultName), QString()));
    // A movement takes its elevations straight from the points, so the vertical range does not
    // apply to it. Buffer and top plot belong to profiles alone.
    const bool movement = i == 2;
    seDefaultBuffer->setEnabled(i == 0);
    rbAuto->setEnabled(!movement);
    rbFixed->setEnabled(!movement);
    // The fixed range and its labels are used only with "Fixed".
    const bool fixed = !movement && rbFixed->isChecked();
    for (QWidget *w :
         std::initializer_list<QWidget *>{seTopElevation, lTopElevation, seBottomElevation, lBottomElevation})
        w->setEnabled(fixed);
    gbTopPlot->setVisible(i == 0);
}

// Checks the input, makes one object for each list in CoordsList and closes the dialog as
// accepted. A failed check returns false and leaves the dialog open. FCreatedObject ends up as the
// result for the last list, and is null if that object could not be made.
bool TfKalvoraToolsDigitizerCreate::OKClick()
{
    // Moves the focus to the field in question before the message opens, and returns false so that
    // a check can return the call directly.
    auto info = [this](QWidget *AFocus, const QString &AText) {
        AFocus->setFocus();
        MessageDlgOwnerCentered(this, AText, TMsgDlgType::mtInformation, {TMsgDlgBtn::mbOK});
        return false;
    };
    if (leName->text().trimmed().isEmpty())
        return info(leName, QStringLiteral("Object name is missing"));
    if (seTopPlotLeftTop->value() < seTopPlotLeftBottom->value())
        return info(seTopPlotLeftTop, QStringLiteral("TopPlot Left Top value should be greater than the Bottom value"));
    if (seTopPlotRightTop->value() < seTopPlotRightBottom->value())
        return info(seTopPlotRightTop,
                    QStringLiteral("TopPlot Right Top value should be greater than the Bottom value"));
    const int kind = ObjectTypeIndex();
    if (kind == 0 || kind == 1) {
        TqmRegistry *reg = ProgramRegistry();
        for (const TqmCoords *coords : CoordsList) {
            // Worked out per list, so with Automatic each object gets the extent of its own
            // points. For example, lists at elevations 0 and 500 give -100 to 100 and 400 to 600.
            double top = 0, bottom = 0, midt = 0;
            GetMidtElevation(rbFixed->isChecked(), seTopElevation->value(), seBottomElevation->value(), *coords, top,
                             bottom, midt);
            TekKvFence *made = nullptr;
            if (kind == 0) {
                if (reg) {
                    // Stored before the profile is made, so the choices are kept even if
                    // CreateProfile returns null.
                    reg->SetValue(kGeneral, QStringLiteral("DefaultBuffer"), seDefaultBuffer->value());
                    reg->SetValue(kGeneral, QStringLiteral("TopElevation"), seTopElevation->value());
                    reg->SetValue(kGeneral, QStringLiteral("BottomElevation"), seBottomElevation->value());
                    reg->SetValue(kGeneral, QStringLiteral("Fixed"), rbFixed->isChecked());
                    reg->SetValue(kGeneral, QStringLiteral("TopPlotLeftTopElevation"), seTopPlotLeftTop->value());
                    reg->SetValue(kGeneral, QStringLiteral("TopPlotLeftBottomElevation"), seTopPlotLeftBottom->value());
                    reg->SetValue(kGeneral, QStringLiteral("TopPlotRightTopElevation"), seTopPlotRightTop->value());
                    reg->SetValue(kGeneral, QStringLiteral("TopPlotRightBottomElevation"),
                                  seTopPlotRightBottom->value());
                }
                // Done anew for each list, so that objects made earlier in the loop count as well.
                // The field carries the last name on: two lists starting from an unused "Profile"
                // give "Profile" and then "Profile1".
                leName->setText(GetUniqueNameProfile(leName->text()));
                TekKvFenceProfile *profile = CreateProfile(leName->text(), *coords, HandlesVisible, top, bottom,
                                                           seTopPlotLeftTop->value(), seTopPlotLeftBottom->value(),
                                                           seTopPlotRightTop->value(), seTopPlotRightBottom->value());
                // The automatic range also holds what the profile's window
                // draws: wells within its buffer may reach far below the
                // digitized points.
                if (profile && !rbFixed->isChecked())
                    FitProfileRangeToContent(profile, kAutomaticRangeMargin);
                made = profile;
            } else {
                leName->setText(GetUniqueNameRegion(leName->text()));
                made = CreateRegion(leName->text(), *coords, HandlesVisible, top, bottom);
            }
            FCreatedObject = made;
            if (made) {
                PostMessageToAllForms(KvMsgObjectFromDigitized, quintptr(made), 0);
                // The object's final name becomes the next starting point: after "Profile2" the
                // next proposal is "Profile3" as long as "Profile2" exists, or "Profile2" again
                // once it is gone.
                if (reg)
                    reg->SetValue(kGeneral,
                                  kind == 0 ? QStringLiteral("DigiNameProfile") : QStringLiteral("DigiNameRegion"),
                                  made->DisplayName());
            }
        }
        accept();
        return true;
    }
    // Movements use only the name and the points. CreateMovementPath posts the message to the
    // forms itself, so none is sent here.
    for (const TqmCoords *coords : CoordsList) {
        leName->setText(GetUniqueNameMovement(leName->text()));
        FCreatedObject = CreateMovementPath(leName->text(), *coords);
        if (FCreatedObject)
            if (TqmRegistry *reg = ProgramRegistry())
                reg->SetValue(kGeneral, QStringLiteral("DigiNameMovement"), FCreatedObject->DisplayName());
    }
    accept();
    return true;
}

// ---- tool settings ----------------------------------------------------------------------

TfToolsDigitizerEditor::TfToolsDigitizerEditor(TekKvToolDigitizer *ATool, QWidget *AParent)
    : QDialog(AParent), FTool(ATool)
{
    // The fields start from the tool's present values, and the tool is not changed before Apply.
    // It is used through a pointer, so it has to exist as long as the form can still apply.
    setObjectName(QStringLiteral("fToolsDigitizerEditor"));
    setWindowTitle(ATool->DlgCaption());
    auto *layout = new QVBoxLayout(this);
    auto *points = new QGroupBox(QStringLiteral("Points"), this);
    auto *pl = new QFormLayout(points);
    seRadius = new QDoubleSpinBox(points);
    // Set before the value, so that a radius above the spin box's default maximum is not cut down.
    // The lower limit keeps the radius above zero.
    seRadius->setRange(0.1, std::numeric_limits<double>::max());
    seRadius->setSingleStep(5);
    seRadius->setValue(ATool->PointRadius());
    pl->addRow(QStringLiteral("Radius:"), seRadius);
    auto *colorRow = new QHBoxLayout;
    auto *colorButton = new QPushButton(QStringLiteral("Color..."), points);
    pColor = new QFrame(points);
    pColor->setFrameShape(QFrame::Box);
    pColor->setMinimumSize(40, 20);
    // Without this a plain child frame would not paint the Window colour that SetSwatchColor puts
    // into its palette.
    pColor->setAutoFillBackground(true);
    colorRow->addWidget(colorButton);
    colorRow->addWidget(pColor);
    pl->addRow(colorRow);
    layout->addWidget(points);
    SetSwatchColor(kv::toQColor(ATool->Color()));
    // A cancelled colour dialog returns an invalid colour, which leaves the present one in place.
    // The choice reaches the tool only through Apply.
    auto pick = [this] {
        const QColor c = QColorDialog::getColor(FColor, this, QString(), QColorDialog::DontUseNativeDialog);
        if (c.isValid())
            SetSwatchColor(c);
    };
    connect(colorButton, &QPushButton::clicked, this, pick);
    PanelActsAsButton(pColor, colorButton);
    const TOkApplyCloseButtons buttons = CreateOkApplyCloseButtons(this);
    layout->addLayout(buttons.Layout);
    // OK applies and then closes. Close only rejects: what an earlier Apply passed to the tool
    // stays, as nothing is rolled back.
    connect(buttons.OK, &QPushButton::clicked, this, [this] {
        Apply();
        accept();
    });
    connect(buttons.Apply, &QPushButton::clicked, this, &TfToolsDigitizerEditor::Apply);
    QPushButton *close = buttons.Close;
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    if (TqmRegistry *reg = ProgramRegistry())
        reg->GetValue(this);
}

TfToolsDigitizerEditor::~TfToolsDigitizerEditor()
{
    if (TqmRegistry *reg = ProgramRegistry())
        reg->SetValue(this);
}

// Apply reads FColor, while the palette merely shows it, so the two have to change together.
void TfToolsDigitizerEditor::SetSwatchColor(const QColor &AColor)
{
    FColor = AColor;
    QPalette pal = pColor->palette();
    pal.setColor(QPalette::Window, AColor);
    pColor->setPalette(pal);
}

// UpdateAll comes last, so that it works with both the new radius and the new colour.
void TfToolsDigitizerEditor::Apply()
{
    FTool->SetPointRadius(seRadius->value());
    FTool->SetColor(kv::fromQColor(FColor));
    FTool->UpdateAll();
}

// Fills the hooks of the shared TekKvDigitizerDialogs instance, so that its users need not know
// the form classes. It has to run before a hook is used; running it again just sets the same
// functions anew.
void InstallDigitizerDialogs()
{
    TekKvDigitizerDialogs &d = TekKvDigitizerDialogs::Instance();
    d.CreateObject = [](TekKvToolDigitizer *ATool, std::optional<TekKvObjectType> APreset) {
        TfKalvoraToolsDigitizerCreate form(QApplication::activeWindow());
        if (APreset)
            form.InitDefault(*APreset);
        // The list points at the tool's own coordinates and does not copy them, so they must stay
        // in place while the dialog runs.
        form.CoordsList = {&ATool->DigiCoords()->Coords()};
        form.HandlesVisible = true;
        TekKvCreateObjectResult result;
        // The created object is read while the form still exists. Accepted with a null Created
        // means that the dialog was confirmed but no object came out of it.
        result.Accepted = ExecModal(form) == QDialog::Accepted;
        result.Created = result.Accepted ? form.CreatedObject() : nullptr;
        return result;
    };
    d.CreateObjectsFromLists = [](TekKvObjectType APreset, const std::vector<const TqmCoords *> &ALists,
                                  bool AHandlesVisible) {
        // Nothing is handed back to the caller here; new objects make themselves known through
        // KvMsgObjectFromDigitized.
        TfKalvoraToolsDigitizerCreate form(QApplication::activeWindow());
        form.InitDefault(APreset);
        form.CoordsList = ALists;
        form.HandlesVisible = AHandlesVisible;
        ExecModal(form);
    };
    // Tool types other than these two give null. The two creators return null as well when there
    // is no first point or no scene, and throw when the class is not registered.
    d.CreateAtFirstPoint = [](TekKvToolType AType, const QString &AName, const TqmCoords &ACoords) -> TekKvObject * {
        if (AType == TekKvToolType::ttDigitizerCylinderZ)
            return CreateCylinderZ(AName, ACoords);
        if (AType == TekKvToolType::ttPseudoWell)
            return CreatePseudoWell(AName, ACoords);
        return nullptr;
    };
    d.ShowEditor = [](TekKvToolDigitizer *ATool) {
        TfToolsDigitizerEditor form(ATool, QApplication::activeWindow());
        ExecModal(form);
    };
}
