// The Add Data wizard's cloud server pages: the server and served dataset of
// a cloud source (through the cloud source dialog) and the object kind of a
// served database.
#include "kvAddDataWizard.h"
#include "kvCapabilities.h"
#include "kvDatasetManager.h"
#include "kvSourceRemote.h"
#include "kvWizardControl.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

using NbSst = TekKvSourceSubType;
using NbSt = TekKvSourceType;

// Tests the JUPITER forms only. A subtype already in its plain form, such as sstNbAccess, gives
// false, so callers that need the form the server reported must pass FNbSourceSubTypeOrig and not
// FNbSourceSubType.
bool NbIsJupiterSub(NbSst s)
{
    return s == NbSst::sstNbAccessJupiter || s == NbSst::sstNbFirebirdJupiter || s == NbSst::sstNbMSSQLJupiter
           || s == NbSst::sstNbOracleJupiter;
}

// Covers all four GERDA forms including Firebird, which the narrower test below leaves out. This
// one decides whether the GERDA box is enabled at all.
bool NbIsGerdaSub(NbSst s)
{
    return s == NbSst::sstNbAccessGerda || s == NbSst::sstNbFirebirdGerda || s == NbSst::sstNbMSSQLGerda
           || s == NbSst::sstNbOracleGerda;
}

// GERDA databases whose 1D models and logs the service's statements read
// (those of the portal go through its web interface).
bool NbIsServedGerdaSub(NbSst s)
{
    return s == NbSst::sstNbAccessGerda || s == NbSst::sstNbMSSQLGerda || s == NbSst::sstNbOracleGerda;
}

// Enables the choice or disables it with the reason (bound to what it
// needs when the capability table gave the reason).
void NbSetReason(QWidget *AWidget, const QString &AReason)
{
    // An empty reason is the normal case: it enables the widget and clears a tool tip left by an
    // earlier entry, so the same call serves to block a choice and to release it.
    KvBindCommand(AWidget, KvCapabilities().NeedsOfReason(AReason));
    AWidget->setEnabled(AReason.isEmpty());
    AWidget->setToolTip(AReason);
}

// AParent owns the radio; the group only tracks it. AId is what checkedId() later returns, so it
// carries the meaning of the choice.
QRadioButton *NbAddRadio(QWidget *AParent, QLayout *ALayout, QButtonGroup *AGroup, const QString &AName,
                         const QString &ACaption, int AId)
{
    auto *r = new QRadioButton(ACaption, AParent);
    r->setObjectName(AName);
    ALayout->addWidget(r);
    AGroup->addButton(r, AId);
    return r;
}

void NbUncheck(QButtonGroup *AGroup)
{
    const bool exclusive = AGroup->exclusive();
    // An exclusive QButtonGroup does not let its checked button be unchecked, so exclusivity is
    // lifted for the loop and then put back as it was. setChecked emits no idClicked, so clearing
    // a group does not run the click handler again.
    AGroup->setExclusive(false);
    for (QAbstractButton *b : AGroup->buttons())
        b->setChecked(false);
    AGroup->setExclusive(exclusive);
}

} // namespace

QWidget *TfKalvoraAddDataWizard::BuildNimboraPage()
{
    auto *page = new QWidget;
    auto *f = new QFormLayout(page);
    auto *row = new QHBoxLayout;
    eNimboraHostName = new QLineEdit(page);
    eNimboraHostName->setObjectName(QStringLiteral("eNimboraHostName"));
    // Read-only because server, name, type and version must describe one entry together; they are
    // filled in by bNimboraLocateClick after the dialog is accepted.
    eNimboraHostName->setReadOnly(true);
    bNimboraLocate = new QPushButton(QStringLiteral("..."), page);
    bNimboraLocate->setObjectName(QStringLiteral("bNimboraLocate"));
    bNimboraLocate->setDefault(true);
    row->addWidget(eNimboraHostName);
    row->addWidget(bNimboraLocate);
    f->addRow(QStringLiteral("Server:"), row);
    auto box = [&](const char *AName) {
        auto *e = new QLineEdit(page);
        e->setObjectName(QString::fromLatin1(AName));
        e->setReadOnly(true);
        return e;
    };
    eNbDataName = box("eNbDataName");
    eNbDataType = box("eNbDataType");
    eNbDataVersion = box("eNbDataVersion");
    f->addRow(QStringLiteral("Name:"), eNbDataName);
    f->addRow(QStringLiteral("Type:"), eNbDataType);
    f->addRow(QStringLiteral("Version:"), eNbDataVersion);
    // textChanged also fires on setText from code. The domain test keeps this box from overwriting
    // the source text while another start option is chosen.
    connect(eNimboraHostName, &QLineEdit::textChanged, this, [this](const QString &AText) {
        if (GetStartDomain() == TekSourceDomainType::sdtNimbora)
            FTmpSourceText = AText;
    });
    connect(bNimboraLocate, &QPushButton::clicked, this, [this] { bNimboraLocateClick(); });
    return page;
}

QWidget *TfKalvoraAddDataWizard::BuildNimboraObjectPage()
{
    auto *page = new QWidget;
    auto *l = new QVBoxLayout(page);
    // Builds one titled box of radios whose ids are the positions in AItems. UpdateNbObjectChoices
    // and GetNbDatabaseObjectType use these numbers, so reordering a list or inserting an item
    // means changing both. Object names follow the same count: the third GERDA radio is
    // rgNbGerda2.
    auto group = [&](const QString &ATitle, const char *AName, QButtonGroup *&AGroup, const QStringList &AItems) {
        auto *b = new QGroupBox(ATitle, page);
        b->setObjectName(QString::fromLatin1(AName));
        auto *bl = new QVBoxLayout(b);
        AGroup = new QButtonGroup(b);
        for (int i = 0; i < AItems.size(); ++i)
            NbAddRadio(b, bl, AGroup, QString::fromLatin1(AName) + QString::number(i), AItems[i], i);
        l->addWidget(b);
        return b;
    };
    gbNbGerda = group(QStringLiteral("GERDA Dataset Types"), "rgNbGerda", rgNbGerda,
                      {QStringLiteral("1D Geophysical Models (ODV)"), QStringLiteral("2D Geophysical Models (TDV)"),
                       QStringLiteral("Logs"), QStringLiteral("None")});
    gbNbJupiter = group(QStringLiteral("JUPITER Dataset Types"), "rgNbJupiter", rgNbJupiter, {QStringLiteral("Wells")});
    gbNbGeneric =
        group(QStringLiteral("Generic Dataset Types"), "rgNbGeneric", rgNbGeneric,
              {QStringLiteral("XYZ Points"), QStringLiteral("Wells"), QStringLiteral("1D Geophysical Models")});
    auto *doi = new QGroupBox(QStringLiteral("GERDA Add DOI"), page);
    auto *dl = new QHBoxLayout(doi);
    cbNbDOILower = new QCheckBox(QStringLiteral("DOI Lower"), doi);
    cbNbDOILower->setObjectName(QStringLiteral("cbNbDOILower"));
    cbNbDOIUpper = new QCheckBox(QStringLiteral("DOI Upper"), doi);
    cbNbDOIUpper->setObjectName(QStringLiteral("cbNbDOIUpper"));
    dl->addWidget(cbNbDOILower);
    dl->addWidget(cbNbDOIUpper);
    l->addWidget(doi);
    l->addStretch(1);
    // Makes the three separate button groups act as one choice: a click in one clears the other
    // two. The subtype is derived next, because the comparison with the temporary source below
    // needs the new value, and the pages come last.
    auto chosen = [this](QButtonGroup *AClicked) {
        if (FInitializing)
            return;
        for (QButtonGroup *g : {rgNbGerda, rgNbJupiter, rgNbGeneric})
            if (g != AClicked)
                NbUncheck(g);
        ApplyNbGenericSubType();
        // A generic choice reads the database in its plain form: the
        // source follows the form chosen.
        if (FTmpSource && FTmpSource->SourceSubType() != FNbSourceSubType)
            CreateOrReuseSource();
        UpdateObjectPages();
    };
    for (QButtonGroup *g : {rgNbGerda, rgNbJupiter, rgNbGeneric})
        connect(g, &QButtonGroup::idClicked, this, [chosen, g](int) { chosen(g); });
    // Unlike idClicked, toggled also fires when code changes the box, hence the FInitializing
    // test.
    for (QCheckBox *c : {cbNbDOILower, cbNbDOIUpper})
        connect(c, &QCheckBox::toggled, this, [this] {
            if (!FInitializing)
                UpdateObjectPages();
        });
    return page;
}

void TfKalvoraAddDataWizard::bNimboraLocateClick()
{
    // The edit source is made once and kept between clicks. Only its subtype and data fields are
    // reset before the dialog opens; its other settings stay as they were.
    if (!FNbEditSource)
        FNbEditSource = std::make_unique<TekKvSourceNimbora>();
    TekKvSourceNimbora &s = *FNbEditSource;
    s.SetSourceSubType(NbSst::sstNb);
    s.SetDataType(QString());
    s.SetDataName(QString());
    s.SetDataVersion(0);
    if (!s.ShowEditor())
        return;
    // The Orig pair keeps what the server reported, while the other pair is what the wizard will
    // use. Both start equal here, and ApplyNbGenericSubType may then move the second one to the
    // plain form.
    FNbSourceType = FNbSourceTypeOrig = s.SourceType();
    FNbSourceSubType = FNbSourceSubTypeOrig = s.SourceSubType();
    eNimboraHostName->setText(s.Source());
    // Set directly as well, because setText emits no textChanged when the host is the same as
    // before.
    FTmpSourceText = s.Source();
    eNbDataName->setText(s.DataName());
    eNbDataType->setText(s.DataType());
    eNbDataVersion->setText(QString::number(s.DataVersion()));
    UpdateSourcePages();
    UpdateNbObjectChoices();
    // A generic radio may still be checked from an earlier entry, and the pair in use has just
    // been reset, so the plain form is derived again before the object pages are worked out.
    ApplyNbGenericSubType();
    UpdateObjectPages();
}

void TfKalvoraAddDataWizard::UpdateNbObjectChoices()
{
    // The former value is restored at the end rather than false, so a caller that is itself
    // initializing stays guarded.
    const bool was = FInitializing;
    FInitializing = true;
    // Enabling follows the reported subtype, not the one in use; otherwise choosing a generic type
    // would turn the subtype plain and disable the GERDA or JUPITER box. For sstNbMSSQLJupiter the
    // GERDA box is off, and the JUPITER and generic boxes are on.
    gbNbGerda->setEnabled(NbIsGerdaSub(FNbSourceSubTypeOrig));
    if (NbIsServedGerdaSub(FNbSourceSubTypeOrig) || FNbSourceSubTypeOrig == NbSst::sstNbFirebirdGerda) {
        const TekObjectType kinds[3] = {TekObjectType::otODV, TekObjectType::otTDV, TekObjectType::otLogs};
        for (int i = 0; i < 3; ++i)
            NbSetReason(rgNbGerda->button(i), ObjectKindUnavailableReason(kinds[i], FNbSourceSubTypeOrig));
    } else {
        // The whole box is disabled here, so reasons from an earlier GERDA entry are just cleared
        // from its radios.
        for (int i = 0; i < 3; ++i)
            NbSetReason(rgNbGerda->button(i), QString());
    }
    cbNbDOILower->setEnabled(false);
    cbNbDOIUpper->setEnabled(false);
    gbNbJupiter->setEnabled(NbIsJupiterSub(FNbSourceSubTypeOrig));
    gbNbGeneric->setEnabled(true);
    // XYZ points, wells and 1D models of a table of one's own choice come
    // through the service's table statement (the models where the program
    // has their classes).
    NbSetReason(rgNbGeneric->button(0), QString());
    NbSetReason(rgNbGeneric->button(1), QString());
    // Asked without the subtype, since a generic choice does not use the GERDA reading of the
    // database.
    NbSetReason(rgNbGeneric->button(2), ObjectKindUnavailableReason(TekObjectType::otODV));
    FInitializing = was;
}

void TfKalvoraAddDataWizard::ApplyNbGenericSubType()
{
    // Starts from the reported pair each time, so leaving a generic choice brings the special form
    // back. With sstNbAccessJupiter, choosing XYZ Points gives sstNbAccess, and going back to
    // Wells under JUPITER gives sstNbAccessJupiter again.
    FNbSourceType = FNbSourceTypeOrig;
    FNbSourceSubType = FNbSourceSubTypeOrig;
    if (rgNbGeneric->checkedId() < 0)
        return;
    switch (FNbSourceSubTypeOrig) {
    case NbSst::sstNbAccessJupiter:
    case NbSst::sstNbAccessGerda:
        FNbSourceType = NbSt::stNbAccess;
        FNbSourceSubType = NbSst::sstNbAccess;
        break;
    case NbSst::sstNbFirebirdJupiter:
    case NbSst::sstNbFirebirdGerda:
        FNbSourceType = NbSt::stNbFirebird;
        FNbSourceSubType = NbSst::sstNbFirebird;
        break;
    case NbSst::sstNbMSSQLJupiter:
    case NbSst::sstNbMSSQLGerda:
        FNbSourceType = NbSt::stNbMSSQL;
        FNbSourceSubType = NbSst::sstNbMSSQL;
        break;
    case NbSst::sstNbOracleJupiter:
    case NbSst::sstNbOracleGerda:
        FNbSourceType = NbSt::stNbOracle;
        FNbSourceSubType = NbSst::sstNbOracle;
        break;
    // Subtypes with no GERDA or JUPITER form keep the reported pair.
    default: break;
    }
}

// Later blocks override earlier ones: generic over JUPITER over GERDA. A DOI box alone, or with
// the GERDA choice "None", gives otXYZ; with the first GERDA radio the result is otODV. "None"
// without DOI stays otNone, which NimboraObjectNext refuses.
TekObjectType TfKalvoraAddDataWizard::GetNbDatabaseObjectType() const
{
    using Ot = TekObjectType;
    Ot kind = Ot::otNone;
    const bool doi = cbNbDOILower->isChecked() || cbNbDOIUpper->isChecked();
    if (rgNbGerda->checkedId() >= 0 || doi) {
        kind = doi ? Ot::otXYZ : Ot::otNone;
        switch (rgNbGerda->checkedId()) {
        case 0: kind = Ot::otODV; break;
        case 1: kind = Ot::otTDV; break;
        case 2: kind = Ot::otLogs; break;
        default: break;
        }
    }
    if (rgNbJupiter->checkedId() == 0)
        kind = Ot::otWells;
    switch (rgNbGeneric->checkedId()) {
    case 0: kind = Ot::otXYZ; break;
    case 1: kind = Ot::otWells; break;
    case 2: kind = Ot::otODV; break;
    default: break;
    }
    return kind;
}

TekObjectType TfKalvoraAddDataWizard::GetNbObjectType() const
{
    // A served grid file fixes the kind by itself, so the radios are not consulted for it.
    if (FNbSourceSubTypeOrig == NbSst::sstNbFileGRD)
        return TekObjectType::otGrid;
    if (FNbSourceSubTypeOrig == NbSst::sstNbFileGRD3)
        return TekObjectType::otGrid3D;
    return GetNbDatabaseObjectType();
}

bool TfKalvoraAddDataWizard::NimboraSourceNext()
{
    if (eNimboraHostName->text().trimmed().isEmpty()) {
        Refuse(QStringLiteral("Select Nimbora Server"), bNimboraLocate);
        return false;
    }
    // A name in the box is not enough: the temporary source must exist too, as the following pages
    // work on it.
    if (eNbDataName->text().isEmpty() || !FTmpSource) {
        Refuse(QStringLiteral("Select source in Nimbora server!"), bNimboraLocate);
        return false;
    }
    return true;
}

bool TfKalvoraAddDataWizard::NimboraObjectNext()
{
    if (GetNbDatabaseObjectType() == TekObjectType::otNone) {
        Refuse(QStringLiteral("Please select a nimbora object"));
        return false;
    }
    return true;
}

// The cloud source of the chosen entry: an existing source of the project
// for the same server and entry, or a new one made from the dialog's.
TekKvSource *TfKalvoraAddDataWizard::CreateOrReuseCloudSource(TekKalvoraSourceManager &ASources)
{
    if (!FNbEditSource || eNbDataName->text().isEmpty())
        return nullptr;
    const TekKvSourceNimbora &chosen = *FNbEditSource;
    for (int i = 0; i < ASources.Count(); ++i) {
        auto *s = dynamic_cast<TekKvSourceNimbora *>(ASources.Items(i));
        // The subtype is compared with the one in use, so the same entry read as JUPITER and read
        // in plain form counts as two sources. Any other difference, even in version or portal,
        // also prevents reuse.
        if (s && s->Source() == chosen.Source() && s->Port() == chosen.Port() && s->DataType() == chosen.DataType()
            && s->DataName() == chosen.DataName() && s->DataVersion() == chosen.DataVersion()
            && s->PortalID() == chosen.PortalID() && s->SourceSubType() == FNbSourceSubType) {
            FUsingExistingSource = true;
            return s;
        }
    }
    TekKvSource *s = ASources.AddNewSource(FNbSourceType);
    auto *cloud = dynamic_cast<TekKvSourceNimbora *>(s);
    if (!cloud)
        return s;
    // Assign comes first so that the type and subtype in use, set after it, replace whatever it
    // copied from the dialog's source.
    cloud->Assign(&chosen);
    cloud->SetSourceType(FNbSourceType);
    cloud->SetSourceSubType(FNbSourceSubType);
    cloud->SetSourceName(
        ASources.GetUniqueName(chosen.DataName().isEmpty() ? QStringLiteral("Nimbora") : chosen.DataName()));
    return cloud;
}
