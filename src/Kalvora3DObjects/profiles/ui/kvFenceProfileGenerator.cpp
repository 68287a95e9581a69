/*
 * Creates a group of parallel two-node profiles that fill a rectangular area, and can put that
 * group on maps as a layer. GenerateClick drives the work: it needs a parent object set
 * beforehand, runs ValidateInput, derives the number of lines from area and spacing, and has
 * AddProfile build one profile per line. The first profile works out its own buffer list and the
 * later ones copy it. Spacing, elevations and orientation are read from the registry in the
 * constructor and written back in the destructor.
 */
#include "kvFenceProfileGenerator.h"
#include "qmHelp.h"

#include "kvExtentFrame.h"
#include "kvFenceProfile.h"
#include "kvKalvora.h"
#include "kvKalvoraGlobal.h"
#include "kvKalvoraManager.h"
#include "kvKalvoraSettings.h"
#include "kvMap.h"
#include "kvUserQuestion.h"
#include "qmRegistry.h"

#include <QButtonGroup>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

// The range has to be set before the value: a fresh spin box accepts 0 to 99.99, so 500 would be
// cut to 99.99 and -100 to 0.
QDoubleSpinBox *GeneratorSpin(double AMin, double AValue, double AStep)
{
    auto *e = new QDoubleSpinBox;
    e->setRange(AMin, 1e12);
    e->setDecimals(2);
    e->setSingleStep(AStep);
    e->setValue(AValue);
    return e;
}

// Without a scene or a root map the result is empty, so callers simply loop over nothing.
std::vector<TekKvMap *> SceneMaps()
{
    TekKalvora *scene = TekKalvoraManager::Scene();
    if (!scene || !scene->KvRootMap())
        return {};
    return TekKalvoraManager::GetKvObjectsOf<TekKvMap>(scene->KvRootMap());
}

void GeneratorInform(const QString &AText)
{
    AskUser(AText, TMsgDlgType::mtInformation, {TMsgDlgBtn::mbOK});
}

} // namespace

TfKvFenceProfileGenerator::TfKvFenceProfileGenerator(QWidget *AParent) : QDialog(AParent)
{
    SetHelpContext(this, 10285);
    setObjectName(QStringLiteral("fKvFenceProfileGenerator"));
    setWindowTitle(QStringLiteral("Profile Generator"));
    auto *main = new QVBoxLayout(this);
    frExtent = new TfrKalvoraExtent;
    frExtent->gbMapping->setTitle(QStringLiteral("Generate Profiles Within This Area"));
    main->addWidget(frExtent);
    auto *row = new QHBoxLayout;
    auto *gbGeometry = new QGroupBox(QStringLiteral("Geometry"));
    auto *gf = new QFormLayout(gbGeometry);
    // The minimum of 1 also keeps the division by the spacing in GenerateClick away from zero.
    seSpacing = GeneratorSpin(1, 500, 50);
    seTop = GeneratorSpin(-1e12, 100, 10);
    seBottom = GeneratorSpin(-1e12, -100, 10);
    gf->addRow(QStringLiteral("Profile Spacing:"), seSpacing);
    gf->addRow(QStringLiteral("Top Elevation:"), seTop);
    gf->addRow(QStringLiteral("Bottom Elevation:"), seBottom);
    row->addWidget(gbGeometry);
    auto *gbMaps = new QGroupBox(QStringLiteral("Add To Maps"));
    auto *ml = new QVBoxLayout(gbMaps);
    clbMaps = new QListWidget;
    ml->addWidget(clbMaps);
    row->addWidget(gbMaps);
    auto *rgOrientation = new QGroupBox(QStringLiteral("Orientation"));
    auto *ol = new QVBoxLayout(rgOrientation);
    auto *group = new QButtonGroup(this);
    const char *items[] = {"West-East", "East-West", "South-North", "North-South"};
    // The array index, the button id and the case numbers in GenerateClick are the same 0 to 3, so
    // the captions can't be reordered on their own.
    for (int i = 0; i < 4; ++i) {
        rbOrientation[i] = new QRadioButton(QString::fromLatin1(items[i]));
        group->addButton(rbOrientation[i], i);
        ol->addWidget(rbOrientation[i]);
    }
    row->addWidget(rgOrientation);
    main->addLayout(row);
    auto *nameRow = new QFormLayout;
    leGroupName = new QLineEdit;
    nameRow->addRow(QStringLiteral("Profile Group Name (also profile prefix):"), leGroupName);
    main->addLayout(nameRow);
    auto *buttons = new QHBoxLayout;
    bGenerate = new QPushButton(QStringLiteral("Generate"));
    bClose = new QPushButton(QStringLiteral("Close"));
    buttons->addStretch();
    buttons->addWidget(bGenerate);
    buttons->addWidget(bClose);
    main->addLayout(buttons);
    connect(bGenerate, &QPushButton::clicked, this, [this] { GenerateClick(); });
    connect(bClose, &QPushButton::clicked, this, [this] { reject(); });

    int orientation = 0;
    // Each spin box hands over its present value as the default, so the starting values set above
    // have to be in place before this block.
    if (TqmRegistry *r = ProgramRegistry()) {
        r->GetValue(this);
        seSpacing->setValue(r->GetValue(this, QStringLiteral("Spacing"), seSpacing->value()));
        seTop->setValue(r->GetValue(this, QStringLiteral("Top"), seTop->value()));
        seBottom->setValue(r->GetValue(this, QStringLiteral("Bottom"), seBottom->value()));
        orientation = r->GetValue(this, QStringLiteral("Orientation"), 0);
    }
    SetOrientation(orientation);
    InitControls();
}

// Storing happens at destruction, not on Close or Generate. The controls can still be read here,
// because the QWidget base deletes its children only after this body has run.
TfKvFenceProfileGenerator::~TfKvFenceProfileGenerator()
{
    if (TqmRegistry *r = ProgramRegistry()) {
        r->SetValue(this);
        r->SetValue(this, QStringLiteral("Spacing"), seSpacing->value());
        r->SetValue(this, QStringLiteral("Top"), seTop->value());
        r->SetValue(this, QStringLiteral("Bottom"), seBottom->value());
        r->SetValue(this, QStringLiteral("Orientation"), Orientation());
    }
}

int TfKvFenceProfileGenerator::Orientation() const
{
    for (int i = 0; i < 4; ++i)
        if (rbOrientation[i]->isChecked())
            return i;
    return 0;
}

// The index may come from the registry, so it is clamped before it is used on the array: -1
// selects 0 and 7 selects 3.
void TfKvFenceProfileGenerator::SetOrientation(int AIndex)
{
    rbOrientation[std::clamp(AIndex, 0, 3)]->setChecked(true);
}

// Can be called again to refresh the list. Clearing first avoids duplicate rows, but it also drops
// the user's choices, as each map comes back checked.
void TfKvFenceProfileGenerator::InitControls()
{
    clbMaps->clear();
    const std::vector<TekKvMap *> maps = SceneMaps();
    for (auto it = maps.rbegin(); it != maps.rend(); ++it) {
        auto *item = new QListWidgetItem((*it)->DisplayName(), clbMaps);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Checked);
        // The row keeps a bare pointer that doesn't follow the map's lifetime. GenerateClick
        // therefore looks it up among the current maps before using it.
        item->setData(Qt::UserRole, QVariant::fromValue(static_cast<void *>(*it)));
    }
    if (const TekKalvoraSettings *s = ProjectSettings())
        frExtent->InitControls(s->SceneExtent());
}

// The checks stop at the first failure, and those made here on elevation and name also move the
// focus to the field concerned. The overlap check is skipped when there are no project settings to
// compare with.
bool TfKvFenceProfileGenerator::ValidateInput()
{
    if (!frExtent->ValidateMinMax())
        return false;
    if (const TekKalvoraSettings *s = ProjectSettings();
        s
        && !frExtent->ValidateOverlap(s->SceneExtent(), QStringLiteral("Area does not overlap current scene extent!")))
        return false;
    if (seTop->value() < seBottom->value()) {
        seTop->setFocus();
        GeneratorInform(QStringLiteral("Top elevation must be larger than bottom elevation!"));
        return false;
    }
    const QString name = leGroupName->text();
    if (name.isEmpty()) {
        leGroupName->setFocus();
        GeneratorInform(QStringLiteral("Profile group name is missing!"));
        return false;
    }
    // Only objects whose class name is exactly this one count as groups, so a profile or map of
    // the same name doesn't block generation. Case is ignored: "Lines" clashes with "LINES".
    for (TekKvObject *o : TekKalvoraManager::GetKvObjectsOf<TekKvObject>())
        if (o->ClassName() == QLatin1String("TekKvObject")
            && o->DisplayName().compare(name, Qt::CaseInsensitive) == 0) {
            leGroupName->setFocus();
            GeneratorInform(QStringLiteral("A group object with this name already exists!"));
            return false;
        }
    return true;
}

// The group must already have its name, since the profile's name is built from it: index 0 in
// group "Lines" gives "Lines_1".
TekKvFenceProfile *TfKvFenceProfileGenerator::AddProfile(TekKvObject *AGroup, int AIndex, double AX1, double AY1,
                                                         double AX2, double AY2, TekKvFenceProfile *AFirst)
{
    auto *p = new TekKvFenceProfile(AGroup);
    AGroup->AddChild(p);
    p->SetSilentDisplayName(AGroup->DisplayName() + QLatin1Char('_') + QString::number(AIndex + 1));
    p->SetTop(seTop->value());
    p->SetBottom(seBottom->value());
    p->FenceNodes()->AddNew(AX1, AY1, 0);
    p->FenceNodes()->AddNew(AX2, AY2, 0);
    p->UpdateSegments();
    p->RefreshData();
    p->UpdateSettings();
    // AFirst is null only for the first profile of a run. Later ones take over its buffer list
    // instead of working out their own.
    if (AFirst)
        p->BufferInfos()->Assign(AFirst->BufferInfosRead());
    else
        p->UpdateBufferInfos();
    p->UpdateOrtho();
    return p;
}

TekKvObject *TfKvFenceProfileGenerator::GenerateClick()
{
    if (!FParentObject || !ValidateInput())
        return nullptr;
    const double s = seSpacing->value();
    const double minX = frExtent->MinX(), maxX = frExtent->MaxX(), minY = frExtent->MinY(), maxY = frExtent->MaxY();
    const int k = Orientation();
    // The count is rounded to the nearest whole number: a height of 1200 with spacing 500 gives
    // 2.4, so 2 lines.
    int n = 0;
    if (k <= 1)
        n = std::max(1, int(std::lround((maxY - minY) / s)));
    else
        n = int(std::lround((maxX - minX) / s));
    if (n < 1) {
        GeneratorInform(
            QStringLiteral("The profile spacing is too large compared to the area. No profiles are generated"));
        return nullptr;
    }
    // Half the spacing makes the bands of neighbouring lines meet: 500 gives 250 on either side.
    // The setting is shared with the profiles editor, which writes the same key, and it stays
    // changed after this run.
    if (TqmRegistry *r = ProgramRegistry())
        r->SetValue(TekKalvoraGlobal::GeneralSettingsKey(), QStringLiteral("DefaultBuffer"), s / 2);
    auto *group = new TekKvObject(FParentObject);
    FParentObject->AddChild(group);
    group->SetSilentDisplayName(leGroupName->text());
    TekKvFenceProfile *first = nullptr;
    for (int i = 0; i < n; ++i) {
        double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
        // Lines sit in the middle of their strip, hence the half spacing. Rows are counted down
        // from maxY and columns up from minX: with minX 0 and spacing 500, the columns lie at 250,
        // 750 and so on.
        switch (k) {
        case 0: x1 = maxX, y1 = maxY - s / 2 - i * s, x2 = minX, y2 = y1; break;
        case 1: x1 = minX, y1 = maxY - s / 2 - i * s, x2 = maxX, y2 = y1; break;
        case 2: x1 = minX + s / 2 + i * s, y1 = minY, x2 = x1, y2 = maxY; break;
        default: x1 = minX + s / 2 + i * s, y1 = maxY, x2 = x1, y2 = minY; break;
        }
        TekKvFenceProfile *p = AddProfile(group, i, x1, y1, x2, y2, first);
        if (!first)
            first = p;
    }
    // The new group opens in the object manager with its profiles shown.
    group->SetTreeNodeExpanded(true);
    if (TekKalvoraGlobal *g = KalvoraGlobal())
        if (TekKalvoraManager *m = g->KalvoraManager()) {
            m->RefreshTree();
            m->ObjectChanged(group);
        }
    for (int i = 0; i < clbMaps->count(); ++i) {
        QListWidgetItem *item = clbMaps->item(i);
        if (item->checkState() != Qt::Checked)
            continue;
        auto *map = static_cast<TekKvMap *>(item->data(Qt::UserRole).value<void *>());
        // The dialog can stay open while maps are deleted, so the stored pointer is only compared
        // until it is found in a fresh list.
        const std::vector<TekKvMap *> maps = SceneMaps();
        if (std::find(maps.begin(), maps.end(), map) != maps.end())
            map->CreateLayerObject(group);
    }
    return group;
}
