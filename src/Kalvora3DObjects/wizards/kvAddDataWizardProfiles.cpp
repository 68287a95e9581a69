// The Add Data wizard's Profile page: a profile, or all profiles of a profile
// group, of a model database become fence profiles along their points.
#include "kvAddDataWizard.h"

#include "kvAddDataNames.h"
#include "kvErrors.h"
#include "kvFenceProfile.h"
#include "kvKalvora.h"
#include "kvKalvoraGlobal.h"
#include "kvKalvoraManager.h"
#include "kvLog.h"
#include "kvModelDB.h"
#include "kvModelDBWidgets.h"
#include "kvObject.h"
#include "kvWaitCursor.h"
#include "kvWizardControl.h"
#include "qmRegistry.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>

#include <exception>

namespace {

// The default tree group and also the first part of the subgroup names. With "North" in the group
// box the group is "North" and its subgroup "Profiles_North"; with an empty box the object goes
// straight into "Profiles".
const QString kProfiles = QStringLiteral("Profiles");

bool IsModelDBSub(TekKvSourceSubType s)
{
    return s == TekKvSourceSubType::sstAccessModel || s == TekKvSourceSubType::sstFirebirdModel
           || s == TekKvSourceSubType::sstMSSQLModel;
}

// The plain group of that display name (any case), or nullptr.
TekKvObject *PlainGroupNamed(const QString &AName)
{
    // The class name is compared exactly, so a fence profile or another derived object that
    // happens to carry the same display name is not taken for a group.
    return TekKalvoraManager::GetKvObject(
        AName, [](TekKvObject *o) { return o->ClassName() == QLatin1String("TekKvObject"); });
}

} // namespace

QWidget *TfKalvoraAddDataWizard::BuildProfilePage()
{
    auto *page = new QWidget;
    auto *l = new QFormLayout(page);
    auto box = [page](const char *AName) {
        auto *c = new QComboBox(page);
        c->setObjectName(QString::fromLatin1(AName));
        return c;
    };
    cbProfModel = box("cbProfModel");
    cbProfGroup = box("cbProfGroup");
    cbProfile = box("cbProfile");
    cbAllProfiles = new QCheckBox(QStringLiteral("All Profiles"), page);
    cbAllProfiles->setObjectName(QStringLiteral("cbAllProfiles"));
    auto spin = [page](const char *AName) {
        auto *s = new QDoubleSpinBox(page);
        s->setObjectName(QString::fromLatin1(AName));
        s->setRange(-1e6, 1e6);
        s->setDecimals(2);
        return s;
    };
    sbTopElevation = spin("sbTopElevation");
    sbBottomElevation = spin("sbBottomElevation");
    TqmRegistry *reg = ProgramRegistry();
    // Without a registry 100 and -100 apply. The values are set before the valueChanged
    // connections below are made, so loading them does not write them back.
    sbTopElevation->setValue(reg ? reg->GetValue(this, QStringLiteral("TopProfileElevation"), 100.0) : 100.0);
    sbBottomElevation->setValue(reg ? reg->GetValue(this, QStringLiteral("BottomProfileElevation"), -100.0) : -100.0);
    l->addRow(QStringLiteral("Model ID:"), cbProfModel);
    l->addRow(QStringLiteral("Profile Group ID:"), cbProfGroup);
    l->addRow(QString(), cbAllProfiles);
    l->addRow(QStringLiteral("Profile ID:"), cbProfile);
    l->addRow(QStringLiteral("Top Elevation:"), sbTopElevation);
    l->addRow(QStringLiteral("Bottom Elevation:"), sbBottomElevation);
    // activated fires on a choice by the user, not when code refills a box, so the cascade runs
    // once per choice: a new model refills the groups, and FillProfileGroups itself goes on to the
    // profiles.
    connect(cbProfModel, &QComboBox::activated, this, [this] { FillProfileGroups(); });
    connect(cbProfGroup, &QComboBox::activated, this, [this] { FillProfiles(); });
    // With all profiles of the group the profile box is not used.
    connect(cbAllProfiles, &QCheckBox::toggled, this, [this](bool AOn) {
        cbProfile->setEnabled(!AOn);
        if (!AOn)
            FillProfiles();
    });
    connect(sbTopElevation, &QDoubleSpinBox::valueChanged, this, [this](double AValue) {
        if (TqmRegistry *r = ProgramRegistry())
            r->SetValue(this, QStringLiteral("TopProfileElevation"), AValue);
    });
    connect(sbBottomElevation, &QDoubleSpinBox::valueChanged, this, [this](double AValue) {
        if (TqmRegistry *r = ProgramRegistry())
            r->SetValue(this, QStringLiteral("BottomProfileElevation"), AValue);
    });
    return page;
}

// Fills the page from the top down, because each list is read for the choice in the box above it.
// For a source that is not one of the three model database kinds the page is left as it is.
void TfKalvoraAddDataWizard::ProfileEnter()
{
    if (!IsModelDBSub(GetChosenSourceSubType()))
        return;
    FillModels(cbProfModel);
    FillProfileGroups();
    // The toggled handler reacts to changes, so the enabled state is set here as well for a check
    // mark that was there before the page was entered.
    cbProfile->setEnabled(!cbAllProfiles->isChecked());
}

// The old IDs are cleared before the query, so a failed or skipped read leaves an empty list
// instead of groups of the former model. FillProfiles runs in each of these cases, which keeps the
// profile box in step.
void TfKalvoraAddDataWizard::FillProfileGroups()
{
    FProfileGroupIDs.Clear();
    const int model = ChosenID(cbProfModel, FModelIDs);
    try {
        if (cbProfModel->currentIndex() >= 0)
            if (TModelDBQuery q = GetModelDBQuery())
                ModelDBGetProfileGroups(std::move(q), FProfileGroupIDs, model);
    } catch (const std::exception &e) {
        LogCaught(QStringLiteral("TfKalvoraAddDataWizard"), QStringLiteral("profile groups"));
        Refuse(QString::fromUtf8(e.what()));
    }
    ModelDBIDsToComboBox(cbProfGroup, FProfileGroupIDs, -1);
    FillProfiles();
}

void TfKalvoraAddDataWizard::FillProfiles()
{
    FProfileIDs.Clear();
    const int group = ChosenID(cbProfGroup, FProfileGroupIDs);
    try {
        // With no group chosen nothing is queried and the profile box is refilled from the empty
        // list.
        if (cbProfGroup->currentIndex() >= 0)
            if (TModelDBQuery q = GetModelDBQuery())
                ModelDBGetProfiles(std::move(q), FProfileIDs, group);
    } catch (const std::exception &e) {
        LogCaught(QStringLiteral("TfKalvoraAddDataWizard"), QStringLiteral("profiles"));
        Refuse(QString::fromUtf8(e.what()));
    }
    // Refilled while it may be disabled: its state stays.
    ModelDBIDsToComboBox(cbProfile, FProfileIDs, -1);
}

// Tests the boxes from top to bottom and refuses at the first empty one. The profile box counts
// even with All Profiles checked: FillProfiles fills it while it is disabled, so a group that has
// no profiles is held back here.
bool TfKalvoraAddDataWizard::ProfileNext()
{
    const std::pair<QComboBox *, const char *> boxes[] = {
        {cbProfModel, "Select Model ID"}, {cbProfGroup, "Select Profile Group ID"}, {cbProfile, "Select Profile ID"}};
    for (const auto &[box, message] : boxes)
        if (box->currentText().isEmpty()) {
            Refuse(QString::fromLatin1(message), box);
            return false;
        }
    return true;
}

// Reads the PROFILE row for name and remark, makes the object, then turns its PROFILEPOINT rows
// into fence nodes. It does not place the object in the tree: CreateProfiles or
// CreateModelDBProfileGroup does that with the returned pointer. Failures are thrown, not returned
// as nullptr.
TekKvObject *TfKalvoraAddDataWizard::CreateModelDBProfile(TekKvObject *AOwner, int AProfileID)
{
    const QString sql = QStringLiteral("SELECT\n  *\nFROM\n  PROFILE\nWHERE\n  (PROFILEID = :PROFILEID);");
    const std::vector<std::pair<QString, int>> id{{QStringLiteral("PROFILEID"), AProfileID}};
    QString name = kv::adddata::CleanObjectName(ModelDBText(sql, id, QStringLiteral("Name")));
    if (name.isEmpty())
        name = QStringLiteral("Profile %1").arg(AProfileID);
    const QString remark = ModelDBText(sql, id, QStringLiteral("Remark"));
    auto *p = new TekKvFenceProfile(AOwner);
    // When a whole group is made, FCreatedObject already holds the group and has to keep it; a
    // single profile enters itself. This happens before the point query, which can throw, so the
    // unfinished object is already on record.
    if (!FCreatedObject)
        FCreatedObject = p;
    p->SetSilentDisplayName(name);
    if (!remark.isEmpty())
        p->SetRemark(remark);
    p->SetTop(sbTopElevation->value());
    p->SetBottom(sbBottomElevation->value());
    // The profile's points in their order are its nodes.
    TModelDBQuery q = GetModelDBQuery();
    if (!q)
        throw kv::EKvError(QStringLiteral("The model database cannot be read"));
    q->SQL() = QStringLiteral("SELECT\n  *\nFROM\n  PROFILEPOINT\nWHERE\n  (PROFILEPOINT.PROFILEID = :PROFILEID);")
                   .split(QLatin1Char('\n'));
    q->ParamByName(QStringLiteral("PROFILEID"), AProfileID);
    q->Open();
    for (; !q->Eof(); q->Next())
        p->FenceNodes()->AddNew(q->FieldByName(QStringLiteral("COORX")).AsFloat(),
                                q->FieldByName(QStringLiteral("COORY")).AsFloat(), 0, 0);
    // A fence needs two nodes to span one segment. The test comes before UpdateSegments, which
    // works on the finished node list.
    if (p->FenceNodes()->Count() < 2)
        throw kv::EKvError(QStringLiteral("The profile %1 has fewer than two points").arg(name));
    p->UpdateSegments();
    p->RefreshData();
    p->UpdateSettings();
    return p;
}

TekKvObject *TfKalvoraAddDataWizard::CreateModelDBProfileGroup(int AGroupID)
{
    const QString sql =
        QStringLiteral("SELECT\n  *\nFROM\n  ProfileGroup\nWHERE\n  (ProfileGroupID = :ProfileGroupID);");
    const std::vector<std::pair<QString, int>> id{{QStringLiteral("ProfileGroupID"), AGroupID}};
    QString name = kv::adddata::CleanObjectName(ModelDBText(sql, id, QStringLiteral("Name")));
    if (name.isEmpty())
        name = QStringLiteral("Profile group %1").arg(AGroupID);
    const QString remark = ModelDBText(sql, id, QStringLiteral("Remark"));
    auto *group = new TekKvObject(FParentObject);
    // The group is recorded before its profiles are made. CreateModelDBProfile then finds
    // FCreatedObject set and leaves it alone, so the group stands for the whole result.
    FCreatedObject = group;
    group->SetSilentDisplayName(name);
    if (!remark.isEmpty())
        group->SetRemark(remark);
    const QString box = kv::adddata::CleanObjectName(cboGroup->currentText());
    PlaceInSubGroup(group, box.isEmpty() ? kProfiles : box,
                    box.isEmpty() ? QString() : kProfiles + QLatin1Char('_') + box);
    // Each profile goes first, so the group lists them by descending ID.
    TModelDBQuery q = GetModelDBQuery();
    if (!q)
        throw kv::EKvError(QStringLiteral("The model database cannot be read"));
    q->SQL() = QStringLiteral("SELECT\n  *\nFROM\n  PROFILE\nWHERE\n  (PROFILE.PROFILEGROUPID = :PROFILEGROUPID)\n"
                              "ORDER BY PROFILE.PROFILEID ASC;")
                   .split(QLatin1Char('\n'));
    q->ParamByName(QStringLiteral("PROFILEGROUPID"), AGroupID);
    q->Open();
    // The IDs are collected first, so reading this result is finished before CreateModelDBProfile
    // opens queries of its own.
    std::vector<int> ids;
    for (; !q->Eof(); q->Next())
        ids.push_back(q->FieldByName(QStringLiteral("PROFILEID")).AsInteger());
    // With the IDs 4, 7 and 9 the group ends up as 9, 7, 4. An exception from one profile ends the
    // loop and leaves this method.
    for (int profile : ids) {
        TekKvObject *p = CreateModelDBProfile(group, profile);
        group->Insert(0, p);
    }
    if (TekKalvoraManager *m = KalvoraGlobal() ? KalvoraGlobal()->KalvoraManager() : nullptr)
        m->RefreshTree();
    return group;
}

// Takes one of two routes. All Profiles builds the group, which is placed before its profiles are
// read; otherwise one profile is built completely and placed afterwards. The wait cursor lasts
// until the method returns, by exception too.
TekKvObject *TfKalvoraAddDataWizard::CreateProfiles()
{
    kv::TWaitCursor wait;
    if (cbAllProfiles->isChecked())
        return CreateModelDBProfileGroup(ChosenID(cbProfGroup, FProfileGroupIDs));
    TekKvObject *p = CreateModelDBProfile(FParentObject, ChosenID(cbProfile, FProfileIDs));
    const QString box = kv::adddata::CleanObjectName(cboGroup->currentText());
    PlaceInSubGroup(p, box.isEmpty() ? kProfiles : box, box.isEmpty() ? QString() : kProfiles + QLatin1Char('_') + box);
    return p;
}

// Places an object under AGroupName, or one level deeper when ASubGroup is given. Without a
// manager or group the wizard's parent object becomes the owner, and without that PlaceObject does
// the placing as if no subgroup had been asked for.
void TfKalvoraAddDataWizard::PlaceInSubGroup(TekKvObject *AObject, const QString &AGroupName, const QString &ASubGroup)
{
    if (ASubGroup.isEmpty()) {
        PlaceObject(AObject, AGroupName);
        return;
    }
    TekKalvoraManager *m = KalvoraGlobal() ? KalvoraGlobal()->KalvoraManager() : nullptr;
    TekKvObject *owner = m ? m->GetKvObjectGroup(AGroupName, true) : nullptr;
    if (!owner)
        owner = FParentObject;
    if (!owner) {
        PlaceObject(AObject, AGroupName);
        return;
    }
    // The subgroup is looked up by name before one is made, so a second import with the same group
    // box text joins the existing subgroup. A new subgroup goes last under its owner, while the
    // object goes first within it.
    TekKvObject *sub = PlainGroupNamed(ASubGroup);
    if (!sub) {
        sub = new TekKvObject(owner);
        sub->SetSilentDisplayName(ASubGroup);
        owner->Insert(owner->Count(), sub);
    }
    sub->Insert(0, AObject);
    sub->SetTreeNodeExpanded(true);
    if (m)
        m->RefreshTree();
}
