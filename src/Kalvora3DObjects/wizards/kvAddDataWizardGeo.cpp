// The Add Data wizard's geophysics pages (the GERDA choice, the editions of
// 1D models, their visual settings, logs of a GERDA database and logs of any
// table), the settings of text files, GeoSoft databases and SEG-Y files, and
// the objects these give at Finish.
#include "kvCapabilities.h"
#include "kvFitSurfaceLinks.h"
#include "kvAddDataWizard.h"

#include "kvASCIISourceSettingsForm.h"
#include "kvAttributeGroup.h"
#include "kvAddDataNames.h"
#include "kvClassRegistry.h"
#include "kvConvertedFiles.h"
#include "kvDatasetLogs.h"
#include "kvDatasetLogsDialogs.h"
#include "kvDatasetManager.h"
#include "kvDatasetODV.h"
#include "kvDatasetODVDialogs.h"
#include "kvDatasetODVGenDialogs.h"
#include "kvDatasetTDV.h"
#include "kvDatasetTDVDialogs.h"
#include "kvBoreholeDialogHelpers.h"
#include "kvExtentFrame.h"
#include "kvFenceProfileData.h"
#include "kvErrors.h"
#include "kvKalvora.h"
#include "kvKalvoraGlobal.h"
#include "kvKalvoraManager.h"
#include "kvKalvoraSettings.h"
#include "kvLineProfiles.h"
#include "kvLog.h"
#include "kvLogs.h"
#include "kvODVModels.h"
#include "kvObject.h"
#include "kvSourceASCII.h"
#include "kvSourceEditors.h"
#include "kvSourceGeoSoft.h"
#include "kvSourceSegy.h"
#include "kvSurface.h"
#include "kvTDVModels.h"
#include "kvUserQuestion.h"
#include "kvWaitCursor.h"
#include "kvWizardControl.h"
#include "qmColorBar.h"
#include "qmColorScaleEditor.h"
#include "qmRegistry.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>
#include <exception>

namespace {

using St = TekKvSourceType;
using Sst = TekKvSourceSubType;
using Ot = TekObjectType;

const QString kLogTag = QStringLiteral("TfKalvoraAddDataWizard");

bool IsGerdaSub(Sst s)
{
    return s == Sst::sstFirebirdGerda || s == Sst::sstAccessGerda || s == Sst::sstOracleGerda
           || s == Sst::sstMSSQLGerda;
}

// GERDA databases served by the cloud data service (those of the portal go
// through its web interface), and every GERDA database whose 1D models, 2D
// models and logs this wizard reads.
bool IsServedGerdaSub(Sst s)
{
    return s == Sst::sstNbAccessGerda || s == Sst::sstNbMSSQLGerda || s == Sst::sstNbOracleGerda;
}
// The Firebird form of a served GERDA database: its editions, 2D models and
// logs are read through the service's statements, its 1D models through the
// portal's web API.
bool IsPortalGerdaSub(Sst s)
{
    return s == Sst::sstNbFirebirdGerda;
}
// GERDA databases whose 2D models and logs this wizard reads.
bool IsGerdaReadSub(Sst s)
{
    return IsGerdaSub(s) || IsServedGerdaSub(s) || IsPortalGerdaSub(s);
}
bool IsGerdaODVReadSub(Sst s)
{
    return IsGerdaReadSub(s) || IsPortalGerdaSub(s);
}

// Sources whose 1D models the generic page assigns by fields (a served
// database in its plain form through the service's table statement).
bool IsODVGenericSub(Sst s)
{
    return s == Sst::sstAccess || s == Sst::sstFirebird || s == Sst::sstCSVCSV || s == Sst::sstCSVTXT
           || s == Sst::sstNbAccess || s == Sst::sstNbFirebird || s == Sst::sstNbMSSQL || s == Sst::sstNbOracle;
}

// Source types that are read from a converted copy of the file. CloseConvertedSource deletes
// copies for these types only, so a type added here also has its converted folder removed.
bool IsConvertedFileType(St t)
{
    return t == St::stGeoSoft || t == St::stLasFile || t == St::stASCIIFile || t == St::stERTXYZ;
}

QString ErrorOf(const std::exception &AError)
{
    return QString::fromUtf8(AError.what());
}

// Enables the choice or disables it with the reason; a reason of the
// capability table binds the choice to what it needs.
void SetReasonOf(QWidget *AWidget, const QString &AReason)
{
    // An empty reason enables the widget and clears its tooltip, so calling this again when a page
    // is entered also undoes a refusal left from an earlier source.
    KvBindCommand(AWidget, KvCapabilities().NeedsOfReason(AReason));
    AWidget->setEnabled(AReason.isEmpty());
    AWidget->setToolTip(AReason);
}

// AId is what checkedId() returns later. Other methods compare it with plain numbers, so the ids
// of a group are part of its contract with them.
QRadioButton *AddChoice(QWidget *AParent, QLayout *ALayout, QButtonGroup *AGroup, const QString &AName,
                        const QString &ACaption, int AId)
{
    auto *r = new QRadioButton(ACaption, AParent);
    r->setObjectName(AName);
    ALayout->addWidget(r);
    AGroup->addButton(r, AId);
    return r;
}

// The surface that is the project's terrain model, when there is one.
TekKvSurface *TerrainSurface()
{
    // Gives null both when the project has no terrain model and when the object found is not a
    // TekKvSurface; callers test for null before they hang anything from it.
    return dynamic_cast<TekKvSurface *>(FindTerrainSurface());
}

TqmExtent SceneExtentNow()
{
    return ProjectSettings() ? ProjectSettings()->SceneExtent() : TqmExtent();
}

QString SelectedText(const QListWidget *AList)
{
    const QList<QListWidgetItem *> items = AList->selectedItems();
    return items.isEmpty() ? QString() : items.first()->text();
}

// Fills a list and selects APrevious again when it is still there.
void FillList(QListWidget *AList, const QStringList &AItems, const QString &APrevious)
{
    // Signals are blocked while the list is refilled, so itemSelectionChanged does not fire here.
    // A caller whose other lists depend on this selection must refresh them itself, as
    // FillLogTypes does by calling FillLogNames.
    const QSignalBlocker block(AList);
    AList->clear();
    AList->addItems(AItems);
    const QList<QListWidgetItem *> again = AList->findItems(APrevious, Qt::MatchExactly);
    if (!APrevious.isEmpty() && !again.isEmpty())
        again.first()->setSelected(true);
}

} // namespace

// One maker shared by the whole program, returned by reference so that other code can install it.
// It is empty until then, and CreateSegyProfile tests it before the call.
TfKalvoraAddDataWizard::TSegyProfileMaker &TfKalvoraAddDataWizard::SegyProfileMaker()
{
    static TSegyProfileMaker maker;
    return maker;
}

// An empty result means the kind can be added from this source; any other text is the reason shown
// to the user. The general reason for the kind comes first, then the source rules. The portal is
// settled before the rules for 1D and 2D models: its 1D models would otherwise be refused, since
// sstNbPostGreSQL is in neither the GERDA nor the generic list.
QString TfKalvoraAddDataWizard::ObjectKindUnavailableReason(TekObjectType AKind, TekKvSourceSubType ASubType)
{
    QString why = ObjectKindUnavailableReason(AKind);
    if (!why.isEmpty())
        return why;
    // Of the portal's items, the 1D models of model groups, the boreholes
    // of borehole files, the log files, the 2D and 3D grids and the point
    // files are read.
    if (ASubType == Sst::sstNbPostGreSQL)
        return AKind == Ot::otODV || AKind == Ot::otWells || AKind == Ot::otGrid || AKind == Ot::otGrid3D
                       || AKind == Ot::otXYZ || AKind == Ot::otLogs
                   ? QString()
                   : KvCapabilities().Reason({kvcap::CloudPortal});
    // 1D models of GERDA databases are read by edition, those of database
    // tables, CSV files and text files (a model a line or a layer a line)
    // through the field assignment of 1D Models Data. GeoSoft databases are
    // not read on this platform: their conversion fails on Source Settings.
    if (AKind == Ot::otODV && ASubType == Sst::sstTmpDB_GDB)
        return QStringLiteral("GeoSoft databases (.gdb) cannot be read on this platform: their format is not public");
    if (AKind == Ot::otODV && !IsGerdaODVReadSub(ASubType) && !IsODVGenericSub(ASubType)
        && ASubType != Sst::sstASCIIFile)
        return QStringLiteral("1D geophysical models cannot be added from this source with this wizard");
    // 2D models of GERDA databases, CSV tables, text files and ERT XYZ files.
    if (AKind == Ot::otTDV && !IsGerdaReadSub(ASubType) && ASubType != Sst::sstCSVCSV && ASubType != Sst::sstCSVTXT
        && ASubType != Sst::sstASCIIFile && ASubType != Sst::sstRes2DInv)
        return QStringLiteral("2D geophysical models can be added from GERDA databases, CSV tables, text files and "
                              "ERT XYZ files only in this version");
    // Kinds without a rule above, such as points or wells, are not limited by the source here.
    return QString();
}

// ---------------------------------------------------------------------------
// Pages

QWidget *TfKalvoraAddDataWizard::BuildGerdaPage()
{
    auto *page = new QWidget;
    auto *l = new QVBoxLayout(page);
    auto *box = new QGroupBox(QStringLiteral("GERDA Dataset Types"), page);
    auto *bl = new QVBoxLayout(box);
    FGerdaKind = new QButtonGroup(page);
    // The order fixes the button ids 0 to 4. GerdaEnter sets reasons by these numbers, and
    // AddDOIPoints reads the chosen editions for ids 0 and 3, so a new choice belongs at the end
    // or needs those places changed too.
    const char *items[5] = {"ODV Models (1D Geophysics)", "TDV Models (2D Geophysics)", "Logs (may be available)",
                            "TDV Models (From Workbench)", "None"};
    for (int i = 0; i < 5; ++i)
        AddChoice(box, bl, FGerdaKind, QStringLiteral("rbGerda%1").arg(i), QString::fromLatin1(items[i]), i);
    l->addWidget(box);
    // This wizard makes depth-of-investigation points.
    KvCapabilities().Provide(QString::fromLatin1(kvcap::DOIPoints));
    // The object names of the two check boxes below matter to the program: DOILowerChecked and
    // DOIUpperChecked find the boxes by them and read a renamed box as unchecked.
    gbGerdaDOI = new QGroupBox(QStringLiteral("GERDA Add DOI (Firebird Database only)"), page);
    gbGerdaDOI->setObjectName(QStringLiteral("gbGerdaDOI"));
    auto *dl = new QHBoxLayout(gbGerdaDOI);
    auto *upper = new QCheckBox(QStringLiteral("DOI Upper"), gbGerdaDOI);
    upper->setObjectName(QStringLiteral("cbDOIUpper"));
    auto *lower = new QCheckBox(QStringLiteral("DOI Lower"), gbGerdaDOI);
    lower->setObjectName(QStringLiteral("cbDOILower"));
    dl->addWidget(upper);
    dl->addWidget(lower);
    l->addWidget(gbGerdaDOI);
    l->addStretch(1);
    return page;
}

QWidget *TfKalvoraAddDataWizard::BuildODVPage()
{
    auto *page = new QWidget;
    auto *l = new QVBoxLayout(page);
    // The frame starts without editions; ODVEnter fills it once a dataset and its source are
    // known, and ConfigureODVDataset reads the selection back.
    FEditionFrame = new TODVEditionFrame(page);
    FEditionFrame->setObjectName(QStringLiteral("frODVEditions"));
    l->addWidget(FEditionFrame);
    return page;
}

QWidget *TfKalvoraAddDataWizard::BuildTDVPage()
{
    auto *page = new QWidget;
    auto *l = new QVBoxLayout(page);
    l->addWidget(new QLabel(QStringLiteral("Additional \"WHERE\" conditions (optional)"), page));
    mTDVWhere = new QPlainTextEdit(page);
    mTDVWhere->setObjectName(QStringLiteral("mTDVWhere"));
    l->addWidget(mTDVWhere);
    cbTDVExtentFixed = new QCheckBox(QStringLiteral("Fixed Extent"), page);
    cbTDVExtentFixed->setObjectName(QStringLiteral("cbTDVExtentFixed"));
    l->addWidget(cbTDVExtentFixed);
    frTDVExtent = new TfrKalvoraExtent(page);
    frTDVExtent->setObjectName(QStringLiteral("frTDVExtent"));
    frTDVExtent->gbMapping->setTitle(QStringLiteral("Extent"));
    // Matches the unticked check box at the start; the toggled connection below keeps the two
    // together afterwards.
    frTDVExtent->SetEnabled(false);
    l->addWidget(frTDVExtent);
    FTDVFrame = new TfrmTDVDatasetSourceFrame(page);
    FTDVFrame->setObjectName(QStringLiteral("frTDVSource"));
    l->addWidget(FTDVFrame);
    connect(cbTDVExtentFixed, &QCheckBox::toggled, this, [this](bool AOn) { frTDVExtent->SetEnabled(AOn); });
    return page;
}

// Builds the page of colours, line profiles and 3D display. The 1D and the 2D models share it, so
// VisualEnter sorts out which dataset it has and Finish reads the check boxes straight from here.
QWidget *TfKalvoraAddDataWizard::BuildVisualPage()
{
    auto *page = new QWidget;
    auto *l = new QVBoxLayout(page);
    auto *scale = new QGroupBox(QStringLiteral("Color Scale"), page);
    auto *sl = new QVBoxLayout(scale);
    auto *edit = new QPushButton(QStringLiteral("Select/Edit Colorscale..."), scale);
    edit->setObjectName(QStringLiteral("bColorScale"));
    FColorBar = new TqmColorBar(scale);
    FColorBar->setObjectName(QStringLiteral("cbColorBar"));
    FColorBar->setMinimumHeight(40);
    sl->addWidget(edit, 0, Qt::AlignLeft);
    sl->addWidget(FColorBar);
    l->addWidget(scale);
    auto *profiles = new QGroupBox(QStringLiteral("Line Profiles"), page);
    profiles->setObjectName(QStringLiteral("gbLineProfiles"));
    auto *pl = new QVBoxLayout(profiles);
    pl->addWidget(new QLabel(QStringLiteral("Profile Group Name (Write a name to create a new group!):"), profiles));
    cboProfileGroup = new QComboBox(profiles);
    cboProfileGroup->setObjectName(QStringLiteral("cboProfileGroup"));
    cboProfileGroup->setEditable(true);
    pl->addWidget(cboProfileGroup);
    cbLineProfiles =
        new QCheckBox(QStringLiteral("Create Line Profiles (Will only work if the models have line info)"), profiles);
    cbLineProfiles->setObjectName(QStringLiteral("cbLineProfiles"));
    pl->addWidget(cbLineProfiles);
    l->addWidget(profiles);
    auto *view = new QGroupBox(QStringLiteral("3D Visualization"), page);
    auto *vl = new QVBoxLayout(view);
    cbHide3D = new QCheckBox(QStringLiteral("Hide in 3D"), view);
    cbHide3D->setObjectName(QStringLiteral("cbHide3D"));
    cbFast3D = new QCheckBox(QStringLiteral("Fast Visualisation in 3D"), view);
    cbFast3D->setObjectName(QStringLiteral("cbFast3D"));
    vl->addWidget(cbHide3D);
    vl->addWidget(cbFast3D);
    l->addWidget(view);
    l->addStretch(1);
    connect(edit, &QPushButton::clicked, this, [this] { EditColorScale(); });
    // The group box follows the tick, but stays disabled when the check box itself is disabled
    // because the models give no line profiles.
    connect(cbLineProfiles, &QCheckBox::toggled, this,
            [this](bool AOn) { cboProfileGroup->setEnabled(AOn && cbLineProfiles->isEnabled()); });
    return page;
}

QWidget *TfKalvoraAddDataWizard::BuildLogsPage()
{
    auto *page = new QWidget;
    auto *l = new QGridLayout(page);
    lbLogType = new QListWidget(page);
    lbLogType->setObjectName(QStringLiteral("lbLogType"));
    lbLogName = new QListWidget(page);
    lbLogName->setObjectName(QStringLiteral("lbLogName"));
    l->addWidget(new QLabel(QStringLiteral("Log Type"), page), 0, 0);
    l->addWidget(new QLabel(QStringLiteral("Log Name"), page), 0, 1);
    l->addWidget(lbLogType, 1, 0);
    l->addWidget(lbLogName, 1, 1);
    auto *source = new QGroupBox(QStringLiteral("Jupiter Database Source"), page);
    auto *sl = new QHBoxLayout(source);
    eJupiterSource = new QLineEdit(source);
    eJupiterSource->setObjectName(QStringLiteral("eJupiterSource"));
    auto *pick = new QPushButton(QStringLiteral("..."), source);
    pick->setObjectName(QStringLiteral("bJupiterSource"));
    sl->addWidget(eJupiterSource, 1);
    sl->addWidget(pick);
    l->addWidget(source, 2, 0, 1, 2);
    auto *note = new QLabel(QStringLiteral("NOTE: Only a single log value can be added here in the wizard. Additional "
                                           "log values can be added in the dataset configuration dialog available in "
                                           "the Dataset Manager."),
                            page);
    note->setWordWrap(true);
    l->addWidget(note, 3, 0, 1, 2);
    // Without a dialog to pick from, the button is disabled with a hint. Typing the source name
    // still works, because a change of the text fills the lists.
    if (!TekKalvoraSourceManager::HasSourceManagerDialog())
        SetReasonOf(pick, QStringLiteral("Type the name of a Jupiter database source of the project"));
    connect(pick, &QPushButton::clicked, this, [this] { ChooseJupiterSource(); });
    // The three controls form a chain: a changed source name refills the log types, and a changed
    // type refills the log names. The text signal also fires for setText, which
    // ChooseJupiterSource and LogsEnter rely on.
    connect(eJupiterSource, &QLineEdit::textChanged, this, [this] { FillLogTypes(); });
    connect(lbLogType, &QListWidget::itemSelectionChanged, this, [this] { FillLogNames(); });
    return page;
}

QWidget *TfKalvoraAddDataWizard::BuildLogsTabularPage()
{
    auto *page = new QWidget;
    auto *l = new QVBoxLayout(page);
    FLogsFrame = new TfekKalvoraLogsDatasetFrame(page);
    FLogsFrame->setObjectName(QStringLiteral("frLogsTabular"));
    FLogsFrame->SetEnableValueSelect(true);
    // The frame enables the previews once the fields are assigned.
    FLogsFrame->PreviewDataEnabled = [this](bool AOn) { bPreviewData->setEnabled(AOn); };
    FLogsFrame->PreviewSQLEnabled = [this](bool AOn) { bPreviewSQL->setEnabled(AOn); };
    l->addWidget(FLogsFrame);
    return page;
}

// The frame edits a dataset it is handed later: ODVGenericEnter gives it one and remembers which
// in FODVFrameDataset.
QWidget *TfKalvoraAddDataWizard::BuildODVGenericPage()
{
    auto *page = new QWidget;
    auto *l = new QVBoxLayout(page);
    FODVFrame = new TfekKalvoraODVDatasetFrame(page);
    FODVFrame->setObjectName(QStringLiteral("frODVGeneric"));
    // The frame enables the previews once the layer table is assigned.
    FODVFrame->PreviewDataEnabled = [this](bool AOn) { bPreviewData->setEnabled(AOn && ODVGenericPreviews()); };
    // The frame only knows whether its fields are assigned. ODVGenericPreviews adds the source's
    // side, so text files and GeoSoft databases keep the buttons disabled whatever the frame
    // reports.
    FODVFrame->PreviewSQLEnabled = [this](bool AOn) { bPreviewSQL->setEnabled(AOn && ODVGenericPreviews()); };
    l->addWidget(FODVFrame);
    return page;
}

QWidget *TfKalvoraAddDataWizard::BuildASCIIObjectPage()
{
    auto *page = new QWidget;
    auto *l = new QVBoxLayout(page);
    auto *box = new QGroupBox(QStringLiteral("Object Type"), page);
    auto *bl = new QVBoxLayout(box);
    FASCIIKind = new QButtonGroup(page);
    // The order must match the kinds table of the page's Enter handler in WireGeophysicsEvents.
    // Ids 3 and 4 are both 1D models: 3 is a file with a model a line, 4 a file with a layer a
    // line, which ConfigureODVDataset turns into UseLayerFieldInfo.
    const char *items[6] = {"XYZ Points",
                            "Wells",
                            "Well Logs",
                            "1D Geophysical Models",
                            "1D Geophysical Models",
                            "2D Geophysical Models (ERT)"};
    for (int i = 0; i < 6; ++i)
        AddChoice(box, bl, FASCIIKind, QStringLiteral("rbASCIIKind%1").arg(i), QString::fromLatin1(items[i]), i);
    l->addWidget(box);
    l->addStretch(1);
    return page;
}

// Builds the controls only; SetUpFileSettingsTabs decides for the chosen file whether the button
// is enabled and what the label says.
QWidget *TfKalvoraAddDataWizard::BuildASCIITab()
{
    auto *tab = new QWidget;
    auto *l = new QVBoxLayout(tab);
    lblASCIISettings = new QLabel(tab);
    lblASCIISettings->setObjectName(QStringLiteral("lblASCIISettings"));
    lblASCIISettings->setWordWrap(true);
    bASCIISettings = new QPushButton(QStringLiteral("Source Settings"), tab);
    bASCIISettings->setObjectName(QStringLiteral("bSourceSettings"));
    l->addWidget(lblASCIISettings);
    l->addWidget(bASCIISettings, 0, Qt::AlignLeft);
    l->addStretch(1);
    connect(bASCIISettings, &QPushButton::clicked, this, [this] { EditASCIISettings(); });
    return tab;
}

QWidget *TfKalvoraAddDataWizard::BuildGdbTab()
{
    auto *tab = new QWidget;
    auto *l = new QFormLayout(tab);
    // A starting value for the user name. SetUpFileSettingsTabs replaces it, and the password,
    // with those of the source's settings when the source is a TekKvSourceASCII.
    eGdbUser = new QLineEdit(QStringLiteral("SUPER"), tab);
    eGdbUser->setObjectName(QStringLiteral("eGdbUser"));
    eGdbPassword = new QLineEdit(tab);
    eGdbPassword->setObjectName(QStringLiteral("eGdbPassword"));
    eGdbPassword->setEchoMode(QLineEdit::Password);
    l->addRow(QStringLiteral("User:"), eGdbUser);
    l->addRow(QStringLiteral("Password:"), eGdbPassword);
    return tab;
}

QWidget *TfKalvoraAddDataWizard::BuildSegyTab()
{
    auto *tab = new QWidget;
    auto *l = new QVBoxLayout(tab);
    lblSegy = new QLabel(tab);
    lblSegy->setObjectName(QStringLiteral("lblSegy"));
    lblSegy->setWordWrap(true);
    bSegySetup = new QPushButton(QStringLiteral("SEGY Source Setting..."), tab);
    bSegySetup->setObjectName(QStringLiteral("bSegySourceSetup"));
    l->addWidget(lblSegy);
    l->addWidget(bSegySetup, 0, Qt::AlignLeft);
    l->addStretch(1);
    connect(bSegySetup, &QPushButton::clicked, this, [this] { EditSegySettings(); });
    return tab;
}

// Connects the pages to their methods. An Enter handler fills its page from the temporary source
// and dataset, and a Next handler returns false after it has told the user what is missing.
void TfKalvoraAddDataWizard::WireGeophysicsEvents()
{
    FWizard->Events(wpSourceGerda).Enter = [this] { GerdaEnter(); };
    FWizard->Events(wpSourceGerda).Next = [this] { return GerdaNext(); };
    // buttonClicked fires for a user's click and not for setChecked. Code that ticks a choice
    // itself must call UpdateObjectPages afterwards, as AddGenericDOIPoints does.
    connect(FGerdaKind, &QButtonGroup::buttonClicked, this, [this] { UpdateObjectPages(); });
    FWizard->Events(wpObjectODV).Enter = [this] { ODVEnter(); };
    FWizard->Events(wpObjectODV).Next = [this] { return ODVNext(); };
    FWizard->Events(wpObjectODVGenericSetup).Enter = [this] { VisualEnter(); };
    FWizard->Events(wpObjectTDV).Enter = [this] { TDVEnter(); };
    FWizard->Events(wpObjectTDV).Next = [this] { return TDVNext(); };
    FWizard->Events(wpObjectLogs).Enter = [this] { LogsEnter(); };
    FWizard->Events(wpObjectLogs).Next = [this] { return LogsNext(); };
    FWizard->Events(wpObjectODVGeneric).Enter = [this] { ODVGenericEnter(); };
    FWizard->Events(wpObjectODVGeneric).Next = [this] { return ODVGenericNext(); };
    FWizard->Events(wpObjectLogsGeneric).Enter = [this] { LogsTabularEnter(); };
    FWizard->Events(wpObjectLogsGeneric).Next = [this] { return LogsTabularNext(); };
    // The reasons are worked out on each entry, because the user can go back and choose another
    // source whose rules differ.
    FWizard->Events(wpObjectASCII).Enter = [this] {
        const Sst sub = GetChosenSourceSubType();
        // Indexed by button id, so the order is that of the captions in BuildASCIIObjectPage; 1D
        // models appear twice for the two file layouts.
        static const Ot kinds[6] = {Ot::otXYZ, Ot::otWells, Ot::otLogs, Ot::otODV, Ot::otODV, Ot::otTDV};
        for (int i = 0; i < 6; ++i)
            SetReasonOf(FASCIIKind->button(i), ObjectKindUnavailableReason(kinds[i], sub));
    };
    FWizard->Events(wpObjectASCII).Next = [this] { return ASCIIObjectNext(); };
    connect(FASCIIKind, &QButtonGroup::buttonClicked, this, [this] { UpdateObjectPages(); });
}

// ---------------------------------------------------------------------------
// GERDA Database

void TfKalvoraAddDataWizard::GerdaEnter()
{
    const Sst sub = GetChosenSourceSubType();
    SetReasonOf(FGerdaKind->button(0), ObjectKindUnavailableReason(Ot::otODV, sub));
    SetReasonOf(FGerdaKind->button(1), ObjectKindUnavailableReason(Ot::otTDV, sub));
    SetReasonOf(FGerdaKind->button(2), ObjectKindUnavailableReason(Ot::otLogs, sub));
    // The workbench's layer values are 1D models of their own.
    SetReasonOf(FGerdaKind->button(3), ObjectKindUnavailableReason(Ot::otODV, sub));
    // Depth-of-investigation points: the database must hold their table.
    SetReasonOf(FGerdaKind->button(4), KvCapabilities().Reason({kvcap::DOIPoints}));
    // Two hurdles in turn: the program must be able to make the points, and the database must hold
    // the table ODVDOI. The table is looked for only in a directly opened GERDA database, so for a
    // served one hasDOI stays false and the box is disabled.
    QString doiReason = KvCapabilities().Reason({kvcap::DOIPoints});
    bool hasDOI = false;
    if (doiReason.isEmpty() && FTmpSource && IsGerdaSub(sub)) {
        try {
            hasDOI = FTmpSource->TableExists(QStringLiteral("ODVDOI"));
        } catch (const std::exception &e) {
            // A failed look-up is logged and counts as no table; the page stays usable for the
            // models themselves.
            LogCaught(kLogTag, QStringLiteral("ODVDOI table: ") + ErrorOf(e));
        }
    }
    if (doiReason.isEmpty() && !hasDOI)
        doiReason = QStringLiteral("The database has no table ODVDOI of depths of investigation");
    SetReasonOf(gbGerdaDOI, doiReason);
    // Ticks from a database visited earlier are removed, so they do not come back to life when the
    // box is enabled again for another one.
    if (!hasDOI)
        for (QCheckBox *c : gbGerdaDOI->findChildren<QCheckBox *>())
            c->setChecked(false);
}

bool TfKalvoraAddDataWizard::GerdaNext()
{
    // checkedId() is -1 when no kind is chosen. That is accepted when a DOI box is ticked, since
    // points alone are something to add; the choice "None" has id 4 and passes too.
    if (FGerdaKind->checkedId() < 0 && !DOILowerChecked() && !DOIUpperChecked()) {
        Refuse(QStringLiteral("Select data type"));
        return false;
    }
    return true;
}

// ---------------------------------------------------------------------------
// ODV Models: the editions of a GERDA database

void TfKalvoraAddDataWizard::ODVEnter()
{
    // The editions of the source visited before are dropped first, so an early return or an error
    // below does not leave them in the member.
    FDatasetExtentedEditions.reset();
    auto *ds = dynamic_cast<TekKvDatasetODV *>(TmpDataset());
    if (!ds)
        return;
    const TqmExtent scene = SceneExtentNow();
    try {
        kv::TWaitCursor wait;
        ds->SetSourceName(FTmpSourceName);
        // Asked after the source name is set, because the answer depends on the source.
        // SupportsEdition only hands back what this call found out.
        ds->UpdateSupportsEdition();
        if (ds->SupportsEdition()) {
            // The member keeps the edition data alive, since the frame is given just a raw pointer
            // to it. Replacing or resetting it means the frame must be initialised again.
            FDatasetExtentedEditions = ds->GetData_Extented_Editions(scene);
            FEditionFrame->Initialize(true, ds->DataType, ds->EditionIDs, FDatasetExtentedEditions.get(), scene);
            return;
        }
    } catch (const std::exception &e) {
        LogCaught(kLogTag, QStringLiteral("editions: ") + ErrorOf(e));
        Refuse(ErrorOf(e));
        return;
    }
    // Reached when the source has no editions: the frame is set to its state without them, so the
    // page does not offer those of another database.
    FEditionFrame->Initialize(false, QString(), {}, nullptr, scene);
    Refuse(QStringLiteral("GERDA database without MoEdition table is not supported"));
}

bool TfKalvoraAddDataWizard::ODVNext()
{
    // Checked again here although ODVEnter has refused already: that refusal shows a message but
    // does not itself stop the user from pressing Next.
    auto *ds = dynamic_cast<TekKvDatasetODV *>(TmpDataset());
    if (!ds || !ds->SupportsEdition()) {
        Refuse(QStringLiteral("GERDA database without MoEdition table is not supported"));
        return false;
    }
    if (!FEditionFrame->ValidateEditions()) {
        Refuse(QStringLiteral("Select one or more editions!"), FEditionFrame->cbbEditions);
        return false;
    }
    // Comes before the count below, because the checked editions reach ds->EditionIDs only through
    // the configuration. With editions 2 and 5 checked the size is 2, which the portal form
    // refuses; one edition passes.
    ConfigureDataset();
    // The portal's web API is asked for one edition (or all of them).
    if (IsPortalGerdaSub(GetChosenSourceSubType()) && ds->EditionIDs.size() > 1) {
        Refuse(QStringLiteral("The 1D models of a Firebird GERDA database on the cloud data service are read one "
                              "edition at a time: select one edition"),
               FEditionFrame->cbbEditions);
        return false;
    }
    return true;
}

// Copies the page controls into the dataset in one of two ways: the field assignment of 1D Models
// Data for tables and files, or the edition selection for GERDA databases. Without a dataset of 1D
// models it does nothing, so it may be called for other kinds.
void TfKalvoraAddDataWizard::ConfigureODVDataset()
{
    auto *ds = dynamic_cast<TekKvDatasetODV *>(TmpDataset());
    if (!ds)
        return;
    // A text file holds a model a line (its layers in columns) or, with the
    // second "1D Geophysical Models" choice, a model layer a line.
    if (GetChosenSourceType() == St::stASCIIFile)
        ds->UseLayerFieldInfo = FASCIIKind->checkedId() == 4;
    if (!IsGerdaODVReadSub(GetChosenSourceSubType())) {
        // The frame writes its controls into the dataset it was given on
        // 1D Models Data; before that page the dataset keeps its defaults.
        if (FODVFrameDataset == ds)
            FODVFrame->DatasetODV();
        return;
    }
    // The checked editions of one data type (and subtype); before the page
    // was filled the dataset keeps its defaults.
    TArrayOfInteger editions;
    QString type, subType;
    // The dataset is left untouched when the frame has no selection to give, so the four settings
    // below change together or not at all.
    if (!FEditionFrame->ReadEditions(editions, type, subType))
        return;
    ds->EditionIDs = editions;
    ds->DataType = type;
    ds->DataSubType = subType;
    ds->MultiEditionImport = true;
    // The portal's web API takes the one edition by itself.
    if (IsPortalGerdaSub(GetChosenSourceSubType()))
        ds->Edition = editions.size() == 1 ? editions.front() : 0;
}

// ---------------------------------------------------------------------------
// 1D Models Data: 1D models of tables of any layout

bool TfKalvoraAddDataWizard::ODVGenericPreviews() const
{
    // With no source yet the type is stNone, which counts as one with previews; the buttons are
    // then still held back by the test for assigned fields.
    const St type = FTmpSource ? FTmpSource->SourceType() : St::stNone;
    return type != St::stGeoSoft && type != St::stASCIIFile;
}

void TfKalvoraAddDataWizard::ODVGenericEnter()
{
    auto *ds = dynamic_cast<TekKvDatasetODV *>(TmpDataset());
    const bool previews = ODVGenericPreviews();
    bPreviewSQL->setVisible(previews);
    bPreviewData->setVisible(previews);
    // Enabled by the frame once the layers are assigned.
    const bool assigned = FODVFrameDataset && FODVFrameDataset == ds && FODVFrame->LayerFieldMap().HasValues();
    bPreviewSQL->setEnabled(previews && assigned);
    bPreviewData->setEnabled(previews && assigned);
    // Coming back to the page with the same dataset keeps the user's assignments, because the
    // frame is not loaded again. Only another dataset goes through SetDatasetODV.
    if (!ds || FODVFrameDataset == ds)
        return;
    ds->SetSourceName(FTmpSourceName);
    FODVFrameDataset = ds;
    FODVFrame->SetDatasetODV(ds);
}

bool TfKalvoraAddDataWizard::ODVGenericNext()
{
    auto *ds = dynamic_cast<TekKvDatasetODV *>(TmpDataset());
    // A dataset the frame was never given cannot have been assigned on this page. The reason for
    // the kind and source is preferred as the message, with a general text when there is none.
    if (!ds || FODVFrameDataset != ds) {
        const QString why = ObjectKindUnavailableReason(Ot::otODV, GetChosenSourceSubType());
        Refuse(why.isEmpty() ? QStringLiteral("The dataset of the 1D models could not be made") : why);
        return false;
    }
    // The frame reports its first failed check itself.
    if (!FODVFrame->DoValidate())
        return false;
    // Makes the frame write the checked controls into the dataset; this has to follow the
    // validation, so that refused values are not taken over.
    FODVFrame->DatasetODV();
    return true;
}

// ---------------------------------------------------------------------------
// TDV Models (2D): the dataset's WHERE text, fixed extent and sources

void TfKalvoraAddDataWizard::TDVEnter()
{
    auto *ds = dynamic_cast<TekKvDatasetTDV *>(TmpDataset());
    if (!ds)
        return;
    ds->SetSourceName(FTmpSourceName);
    // setChecked emits toggled only when the state changes, so the extent controls are also
    // enabled or disabled explicitly two lines below.
    cbTDVExtentFixed->setChecked(ds->ExtentIsFixed());
    // A fixed extent of the dataset is shown as it is; otherwise the extent of the scene is
    // offered as a starting point.
    frTDVExtent->InitControls(ds->ExtentIsFixed() ? ds->ExtentFixed() : SceneExtentNow());
    frTDVExtent->SetEnabled(cbTDVExtentFixed->isChecked());
    // The WHERE text is kept delimited in the dataset and shown line by line in the memo. TDVNext
    // turns it back with the matching MemoToDelimited.
    kvbhdlg::DelimitedToMemo(mTDVWhere, ds->SQLWhere);
    FTDVFrame->Initialize(ds, FTmpSource);
}

bool TfKalvoraAddDataWizard::TDVNext()
{
    auto *ds = dynamic_cast<TekKvDatasetTDV *>(TmpDataset());
    if (!ds) {
        const QString why = ObjectKindUnavailableReason(Ot::otTDV, GetChosenSourceSubType());
        Refuse(why.isEmpty() ? QStringLiteral("The dataset of the 2D models could not be made") : why);
        return false;
    }
    // The extent is checked only when it is in use and filled in. Stale or half-typed numbers
    // behind an unticked box do not hold the user up.
    if (cbTDVExtentFixed->isChecked() && frTDVExtent->Populated() && !frTDVExtent->ValidateMinMax())
        return false;
    // The extent and the WHERE text are stored before the frame is checked. When the frame then
    // refuses, the page stays open with these two already in the dataset.
    ds->SetExtentIsFixed(cbTDVExtentFixed->isChecked());
    frTDVExtent->ReadControls(ds->ExtentFixed());
    ds->SQLWhere = kvbhdlg::MemoToDelimited(mTDVWhere);
    return FTDVFrame->DoValidate();
}

QString TfKalvoraAddDataWizard::ERTColumnsProblem() const
{
    // A section needs a distance, a depth and a value column beside the row
    // number the conversion adds.
    auto *ert = dynamic_cast<TekKvSourceERTXYZ *>(FTmpSource);
    // Sources other than ERT XYZ have no such demand, and an empty text means no problem.
    if (!ert)
        return QString();
    QStringList names;
    try {
        ert->GetFieldNames(names, ert->TableName());
    } catch (const std::exception &e) {
        LogCaught(kLogTag, QStringLiteral("ERT columns: ") + ErrorOf(e));
        return ErrorOf(e);
    }
    // The row number is taken off the count. Four names leave three columns and pass; three names
    // leave two and are refused. An empty list would give -1, which is raised to 0 so that the
    // message shows a sensible number.
    const qsizetype columns = std::max<qsizetype>(0, names.size() - 1);
    if (columns < 3)
        return QStringLiteral("An ERT XYZ file needs at least three columns (distance, depth and value); this file "
                              "has %1.")
            .arg(columns);
    return QString();
}

// ---------------------------------------------------------------------------
// 1D Models Visual

void TfKalvoraAddDataWizard::VisualEnter()
{
    // The profile box: a reason on the check box where the models give no
    // line profiles; the group list like the Finish page's.
    const QString why = LineProfilesUnavailableReason();
    SetReasonOf(cbLineProfiles, why);
    // The tick is removed along with the disabling, so CreateLineProfiles finds the box unticked
    // as well as disabled.
    if (!why.isEmpty())
        cbLineProfiles->setChecked(false);
    // Refilling the group list can change the text of the box, so a name the user typed on an
    // earlier visit is saved and put back.
    const QString typed = cboProfileGroup->currentText();
    FillGroupList(cboProfileGroup, QStringLiteral("Profiles"));
    if (!typed.isEmpty())
        cboProfileGroup->setEditText(typed);
    cboProfileGroup->setEnabled(why.isEmpty() && cbLineProfiles->isChecked());
    // 2D models return from this branch, so the user's default scale below applies to 1D models
    // only. On either way the entry sets FColorScale anew and replaces what an earlier visit left
    // in it.
    if (dynamic_cast<TekKvDatasetTDV *>(TmpDataset())) {
        // 2D models colour by the direct-current resistivity scale.
        FColorScale.InitPredefined(QStringLiteral("DC Mean Resistivity"));
        FColorBar->SetColorScale(&FColorScale);
        FColorBar->AdjustMinMaxToScale();
        bPreviewSQL->hide();
        bPreviewData->hide();
        return;
    }
    // The user's default scale (saved from the colour scale editor), else the
    // resistivity scale of 1D models.
    bool loaded = false;
    const QString folder = KalvoraGlobal() ? KalvoraGlobal()->UserColorDir() : QString();
    TqmRegistry shared(QStringLiteral("Software\\Ekor\\Shared"));
    // The registry holds a file name, which is looked up in the user's colour folder. The folder
    // must be known and exist and the name must not be empty; otherwise the predefined scale is
    // used.
    const QString name =
        shared.GetValue(QStringLiteral("\\GeneralSettings"), QStringLiteral("UserColorDefault"), QString());
    if (!folder.isEmpty() && QDir(folder).exists() && !name.isEmpty()) {
        try {
            FColorScale.Open(QDir(folder).filePath(name));
            // Set only after Open has returned, so a damaged or missing file is logged and then
            // replaced by the predefined scale below.
            loaded = true;
        } catch (const std::exception &e) {
            LogCaught(kLogTag, QStringLiteral("default colour scale: ") + ErrorOf(e));
        }
    }
    if (!loaded)
        FColorScale.InitPredefined(QStringLiteral("TEM Mean Resistivity"));
    FColorBar->SetColorScale(&FColorScale);
    FColorBar->AdjustMinMaxToScale();
    // Hides the buttons that an earlier page such as 1D Models Data may have made visible; this
    // page has no table to preview.
    bPreviewSQL->hide();
    bPreviewData->hide();
}

void TfKalvoraAddDataWizard::EditColorScale()
{
    TqmRegistry *reg = ProgramRegistry();
    const QString key = QStringLiteral("\\GeneralSettings");
    TfColorScaleEditor editor(this);
    // The folder of the last visit comes from the program's registry. Without a registry or a
    // stored value the current directory is used.
    editor.SetLastDir(reg ? reg->GetValue(key, QStringLiteral("LastDirColorScale"), QDir::currentPath())
                          : QDir::currentPath());
    editor.SetColorScale(&FColorScale);
    editor.SetMinValue(0);
    editor.SetMaxValue(0);
    // Apply leaves the dialog open, so the wizard's colour bar is refreshed from this callback and
    // not just after exec returns.
    editor.SetOnApply([this](QObject *) {
        FColorBar->AdjustMinMaxToScale();
        FColorBar->update();
    });
    editor.exec();
    // The result of exec is not tested: the folder is remembered and the bar adjusted however the
    // dialog was closed.
    if (reg)
        reg->SetValue(key, QStringLiteral("LastDirColorScale"), editor.LastDir());
    FColorBar->AdjustMinMaxToScale();
}

// ---------------------------------------------------------------------------
// Logs of a GERDA database

void TfKalvoraAddDataWizard::LogsEnter()
{
    auto *ds = dynamic_cast<TekKvDatasetLogs *>(TmpDataset());
    // Exactly one of the two branches fills the lists. setText puts in a new text here, so its
    // textChanged signal runs FillLogTypes; calling it as well would ask the databases twice.
    if (ds && eJupiterSource->text().trimmed().isEmpty() && !ds->JupiterSourceName.isEmpty())
        eJupiterSource->setText(ds->JupiterSourceName); // fills the lists
    else
        FillLogTypes();
    // Restores the type stored in the dataset when the list has no selection of its own. Selecting
    // the item fires the list's signal, which fills the log names for it.
    if (ds && !ds->GerdaLogType.isEmpty() && SelectedText(lbLogType).isEmpty()) {
        const QList<QListWidgetItem *> again = lbLogType->findItems(ds->GerdaLogType, Qt::MatchExactly);
        if (!again.isEmpty())
            again.first()->setSelected(true);
    }
}

void TfKalvoraAddDataWizard::FillLogTypes()
{
    auto *ds = dynamic_cast<TekKvDatasetLogs *>(TmpDataset());
    // Read before the list is refilled, since FillList clears it; the same type is selected again
    // when the new source has it too.
    const QString previous = SelectedText(lbLogType);
    const QString jupiter = eJupiterSource->text().trimmed();
    QStringList types;
    // Without a dataset or a source name the list of types stays empty, and the lists are cleared
    // below instead of showing those of another database.
    if (ds && !jupiter.isEmpty()) {
        try {
            kv::TWaitCursor wait;
            ds->SetSourceName(FTmpSourceName);
            ds->GetLogTypeList(types, jupiter, SceneExtentNow());
        } catch (const std::exception &e) {
            LogCaught(kLogTag, QStringLiteral("log types: ") + ErrorOf(e));
            Refuse(ErrorOf(e));
        }
    }
    FillList(lbLogType, types, previous);
    // Called explicitly because FillList blocks the selection signal that would otherwise do it.
    // It also runs after an error, when both lists end up empty.
    FillLogNames();
}

void TfKalvoraAddDataWizard::FillLogNames()
{
    auto *ds = dynamic_cast<TekKvDatasetLogs *>(TmpDataset());
    const QString previous = SelectedText(lbLogName);
    const QString jupiter = eJupiterSource->text().trimmed();
    const QString type = SelectedText(lbLogType);
    QStringList names;
    // Names are asked for one type at a time. The dataset has its source name from FillLogTypes,
    // which runs before this method on entry and on a changed Jupiter source.
    if (ds && !jupiter.isEmpty() && !type.isEmpty()) {
        try {
            kv::TWaitCursor wait;
            ds->GetLogNameList(names, jupiter, SceneExtentNow(), type);
        } catch (const std::exception &e) {
            LogCaught(kLogTag, QStringLiteral("log names: ") + ErrorOf(e));
            Refuse(ErrorOf(e));
        }
    }
    FillList(lbLogName, names, previous);
}

void TfKalvoraAddDataWizard::ChooseJupiterSource()
{
    TekKalvoraSourceManager *sm = KalvoraSourceManager();
    if (!sm)
        return;
    // The type set and the subtype set work as a pair: the first names the kinds of database, the
    // second the Jupiter form of each. A further kind of database needs an entry in both.
    TekKvSourceTypeSet types;
    for (St t : {St::stAccess, St::stFirebird, St::stNbAccess, St::stNbFirebird, St::stNbMSSQL, St::stOracle,
                 St::stNbOracle, St::stMSSQL})
        types.insert(t);
    TekKvSourceSubTypeSet subTypes;
    for (Sst s : {Sst::sstAccessJupiter, Sst::sstFirebirdJupiter, Sst::sstNbAccessJupiter, Sst::sstNbFirebirdJupiter,
                  Sst::sstNbMSSQLJupiter, Sst::sstOracleJupiter, Sst::sstNbOracleJupiter, Sst::sstMSSQLJupiter})
        subTypes.insert(s);
    TekKvSource *chosen = nullptr;
    // Setting the text refills the log lists through textChanged. When the user cancels, the field
    // and the lists stay as they were.
    if (sm->SelectSource(types, subTypes, chosen) && chosen)
        eJupiterSource->setText(chosen->SourceName());
}

bool TfKalvoraAddDataWizard::LogsNext()
{
    if (eJupiterSource->text().trimmed().isEmpty()) {
        Refuse(QStringLiteral("Select Jupiter database"), eJupiterSource);
        return false;
    }
    if (SelectedText(lbLogType).isEmpty()) {
        Refuse(QStringLiteral("Select log type"), lbLogType);
        return false;
    }
    // A name is demanded only when the list offers some; a log type without names may be added by
    // its type alone.
    if (lbLogName->count() > 0 && SelectedText(lbLogName).isEmpty()) {
        Refuse(QStringLiteral("Select log name"), lbLogName);
        return false;
    }
    ConfigureDataset();
    return true;
}

// Fills the log dataset in one of three ways: from the chosen value fields of a portal log file,
// from the logs frame for any other table, or with fixed field names and the page's selection for
// a GERDA database. It returns without effect when the dataset is not one of logs.
void TfKalvoraAddDataWizard::ConfigureLogDataset()
{
    auto *ds = dynamic_cast<TekKvDatasetLogs *>(TmpDataset());
    if (!ds)
        return;
    if (GetChosenSourceSubType() == Sst::sstNbPostGreSQL) {
        // A log file of the portal: its logs carry their elevation and the
        // depths of their values; the chosen log names are its value fields.
        ds->Fields = ds->TmpLogValues().join(QLatin1Char(','));
        ds->ZIsDepth = false;
        return;
    }
    if (!IsGerdaReadSub(GetChosenSourceSubType())) {
        // A table of logs: the logs frame (once its page was shown) holds
        // the settings.
        FLogsFrame->DatasetLogs();
        return;
    }
    ds->FieldNameX = QStringLiteral("X");
    ds->FieldNameY = QStringLiteral("Y");
    ds->FieldNameZ = QStringLiteral("Z");
    ds->FieldNameID = QStringLiteral("BOREHOLENO");
    // No value columns are listed for a GERDA database, as the log is given by its type and name
    // below.
    ds->Fields.clear();
    ds->ZIsDepth = false;
    ds->JupiterSourceName = eJupiterSource->text().trimmed();
    ds->GerdaLogType = SelectedText(lbLogType);
    ds->GerdaLogName = SelectedText(lbLogName);
    // Cleared before the one entry is added, because the dataset can be configured more than once,
    // for instance after going back; otherwise the same log would be listed twice.
    ds->GerdaLogInfos().Clear();
    ds->GerdaLogInfos().AddNew(ds->GerdaLogType, ds->GerdaLogName);
}

// ---------------------------------------------------------------------------
// Logs Tabular: logs of any table (CSV, LAS, text files)

void TfKalvoraAddDataWizard::LogsTabularEnter()
{
    auto *ds = dynamic_cast<TekKvDatasetLogs *>(TmpDataset());
    if (!ds)
        return;
    ds->SetSourceName(FTmpSourceName);
    FLogsFrame->SetDatasetLogs(ds);
    // Shown, and enabled by the frame once the fields are assigned.
    const bool assigned = !ds->TmpLogValues().isEmpty();
    bPreviewSQL->setEnabled(assigned);
    bPreviewData->setEnabled(assigned);
}

// The checks run from cheap to costly: the frame's own, the assigned fields, the terrain model,
// and last the order of the values, which needs the data to be read.
bool TfKalvoraAddDataWizard::LogsTabularNext()
{
    if (!FLogsFrame->DoValidate())
        return false;
    TekKvDatasetLogs *ds = FLogsFrame->DatasetLogs();
    if (!ds)
        return false;
    if (ds->FieldNameX.isEmpty() || ds->FieldNameY.isEmpty() || ds->FieldNameZ.isEmpty()
        || ds->TmpLogValues().isEmpty()) {
        Refuse(QStringLiteral("Please press Assign Fields, to complete the dataset setup"),
               FLogsFrame->bSetFieldsLayers);
        return false;
    }
    // Depths are placed below the terrain model: without one the logs cannot
    // be drawn.
    if (ds->ZIsDepth && !TerrainSurface()) {
        Refuse(QStringLiteral("Z in log dataset is depth but terrain model can not be found!\nSet name of terrain "
                              "surface in \"Project Settings\""),
               FLogsFrame->bSetFieldsLayers);
        return false;
    }
    bool ordered = false;
    try {
        kv::TWaitCursor wait;
        // Two failures are kept apart: an exception means the values could not be checked, while
        // false means they were read and are out of order.
        ordered = ds->ValidateDataOrder();
    } catch (const std::exception &e) {
        LogCaught(kLogTag, QStringLiteral("log order: ") + ErrorOf(e));
        Refuse(ErrorOf(e));
        return false;
    }
    if (!ordered) {
        FLastMessage = QStringLiteral("The log values are not in depth or elevation order.");
        FMessage->setText(FLastMessage);
        return false;
    }
    return true;
}

// ---------------------------------------------------------------------------
// Object Type of text files and GeoSoft databases

bool TfKalvoraAddDataWizard::ASCIIObjectNext()
{
    if (FASCIIKind->checkedId() < 0) {
        Refuse(QStringLiteral("Please select an object type."));
        return false;
    }
    // The source is opened only now that the object type is chosen, and the page is left only when
    // the opening succeeds.
    return OpenTmpSource();
}

// ---------------------------------------------------------------------------
// Source settings of text files, GeoSoft databases and SEG-Y files

void TfKalvoraAddDataWizard::SetUpFileSettingsTabs()
{
    const Sst sub = GetChosenSourceSubType();
    if (sub == Sst::sstASCIIFile) {
        // The same file may be a GeoSoft source of the project already.
        TekKalvoraSourceManager *sm = KalvoraSourceManager();
        TekKvSource *other = sm ? sm->GetSource_Source(FTmpSourceText) : nullptr;
        if (other && other->SourceType() == St::stGeoSoft) {
            // Copied because FTmpSourceText is cleared below, while the message still has to name
            // the file.
            const QString path = FTmpSourceText;
            bASCIISettings->setEnabled(false);
            lblASCIISettings->clear();
            eSource->clear();
            FTmpSourceText.clear();
            // The temporary source is dropped together with the typed path, so the wizard is left
            // with no source and the user has to choose another file.
            DeleteTmpSource();
            Refuse(path + QStringLiteral(" is already in use as a GeoSoft source!")
                   + QStringLiteral(" Either import into a new project or delete the geosoft source from the source "
                                    "manager."));
            return;
        }
        FWizard->SetPageEnabled(wpObjectASCII, true);
        auto *ascii = dynamic_cast<TekKvSourceASCII *>(FTmpSource);
        // Settings that are already there belong to a source in use, so the button is disabled and
        // the label says where to change them. A source that is not a TekKvSourceASCII leaves the
        // button disabled as well.
        const bool existing = ascii && ascii->SourceASCIISettings().HasValues();
        bASCIISettings->setEnabled(ascii && !existing);
        lblASCIISettings->setText(existing ? QStringLiteral("Existing settings are used (change in 'Source Manager')")
                                           : QString());
    } else if (sub == Sst::sstTmpDB_GDB) {
        FWizard->SetPageEnabled(wpObjectASCII, true);
        if (auto *ascii = dynamic_cast<TekKvSourceASCII *>(FTmpSource)) {
            eGdbUser->setText(ascii->SourceASCIISettings().DBUser);
            eGdbPassword->setText(ascii->SourceASCIISettings().DBPwd);
        }
    } else if (sub == Sst::sstFileSegy_SEGY || sub == Sst::sstFileSegy_SGY || sub == Sst::sstFileSegy_SEG) {
        // Editing is allowed only for a source the wizard made itself; EditSegySettings repeats
        // the test before it opens the editor.
        bSegySetup->setEnabled(FTmpSource && !FUsingExistingSource);
        lblSegy->setText(FUsingExistingSource
                             ? QStringLiteral("Source exists in project. Change settings in ''Source Manager''")
                             : QString());
    } else {
        lblSegy->clear();
    }
}

void TfKalvoraAddDataWizard::EditASCIISettings()
{
    auto *ascii = dynamic_cast<TekKvSourceASCII *>(FTmpSource);
    if (!ascii)
        return;
    // The form gets a pointer to the source's own settings, so after an accepted dialog there is
    // nothing to copy back.
    TfrmASCIISourceSettingsForm form(this, eSource->text().trimmed(), &ascii->SourceASCIISettings());
    if (form.exec() != QDialog::Accepted)
        return;
    int columns = 0;
    // A file with more columns than the table can hold is refused after the dialog, once the
    // settings say how its header is to be read. When the header cannot be counted the test is
    // passed over.
    if (ascii->GetHeaderColumnCount(columns) && columns > ascii->TableMaxCol()) {
        Refuse(QStringLiteral("The file has: ") + QString::number(columns)
               + QStringLiteral(" Columns. The maximum is 250. Remove all columns not to be selected, and then redo "
                                "the import. The less columns, the better performance."));
        // Marks the settings as not given, so SetUpFileSettingsTabs does not take them for
        // existing ones and leaves the button enabled for another try.
        ascii->SourceASCIISettings().SetHasValues(false);
    }
    // The next opening converts the file with these settings.
    CloseConvertedSource();
}

void TfKalvoraAddDataWizard::EditSegySettings()
{
    auto *segy = dynamic_cast<TekKvSourceFileSegy *>(FTmpSource);
    if (!segy || FUsingExistingSource)
        return;
    // Import mode lasts just for the dialog and is switched off afterwards, because the same
    // source object lives on in the wizard.
    segy->SetEditorInImportMode(true);
    TfKalvoraSourceFileSGYEditor editor(this);
    editor.SetKvSourceFileSegy(segy);
    editor.exec();
    segy->SetEditorInImportMode(false);
}

void TfKalvoraAddDataWizard::CloseConvertedSource()
{
    if (!FTmpSource || !IsConvertedFileType(FTmpSource->SourceType()))
        return;
    try {
        // The source is closed before its converted copies are deleted, since files that are still
        // open cannot be removed on Windows. A failure to close is logged and the deletion is
        // tried all the same.
        FTmpSource->SetOpen(false);
    } catch (const std::exception &e) {
        LogCaught(kLogTag, QStringLiteral("closing: ") + ErrorOf(e));
    }
    // Only this file's converted copies go; other sources' stay usable.
    const QString file = FTmpSource->GetSource();
    // The folder to delete is worked out from the file name, so this is done only when the name is
    // that of a file that exists; an empty or stale path deletes nothing.
    if (!file.isEmpty() && QFileInfo(file).isFile()) {
        const QString folder = kv::sources::ConvertedFolder(file);
        if (!folder.isEmpty())
            QDir(folder).removeRecursively();
    }
}

// ---------------------------------------------------------------------------
// Finish: 1D models, logs and SEG-Y profiles

TekKvObject *TfKalvoraAddDataWizard::CreateODVModels(const QString &AName, const QString &AGroup)
{
    TekKvDataset *d = TmpDataset();
    kv::TWaitCursor wait;
    auto *m = new TekKvODVModels(FParentObject);
    // Noted at once and not at the end, so that a later exception still lets Finish find and
    // remove the object.
    FCreatedObject = m;
    m->SetSilentDisplayName(AName);
    m->SetDatasetName(d->DatasetName());
    // FitToSurfaceOnlyNull limits the fit to models without an elevation of their own. With no
    // terrain model the object keeps its own settings for the fit.
    if (TekKvSurface *terrain = TerrainSurface()) {
        m->FitToSurface = true;
        m->FitToSurfaceOnlyNull = true;
        m->FitToSurfaceName = terrain->DisplayName();
    }
    PlaceObject(m, AGroup);
    // Runs after the terrain settings above and writes the same three fit fields, so for an
    // attribute group its values are the ones that count.
    if (dynamic_cast<TekKvAttributeGroup *>(FParentObject))
        ApplyAttributeWellDisplay(m);
    m->ColorScale()->Assign(&FColorScale);
    m->UpdateSettings();
    // Comes after the fit fields are final, both from here and from ApplyAttributeWellDisplay, and
    // before the models are read.
    m->UpdateFit();
    if (!m->RefreshData())
        throw kv::EKvError(QStringLiteral("The 1D models could not be read from ") + FTmpSourceName);
    if (cbFast3D->isChecked())
        m->UsePerformance3DSettings();
    if (cbHide3D->isChecked())
        m->UseHide3DSettings();
    // Line profiles by the way the dataset knows its lines.
    if (auto *odv = dynamic_cast<TekKvDatasetODV *>(d)) {
        switch (odv->SourceMode()) {
        case TekKvSourceModeODV::smoGerda:
            // Of the supplementary models only the first of a Finish.
            if (!odv->IsGerdaSupModel || !FGerdaSupProfileAdded) {
                FGerdaSupProfileAdded = FGerdaSupProfileAdded || odv->IsGerdaSupModel;
                CreateLineProfiles(odv);
            }
            break;
        case TekKvSourceModeODV::smoGeneric:
            // Tables and column files give line profiles only when a line column is assigned;
            // without grouping there is nothing to split the models by.
            if (odv->FieldInfoLayers()->HasGrouping())
                CreateLineProfiles(odv);
            break;
        case TekKvSourceModeODV::smoGeoSoft:
            if (odv->LayerColumnInfo()->HasGrouping())
                CreateLineProfiles(odv);
            break;
        case TekKvSourceModeODV::smoNbPortal:
            // The lines of the chosen model groups.
            FModelGroupList = odv->NbSettings().IDList();
            CreateLineProfiles(odv);
            break;
        default: break;
        }
    }
    return m;
}

// The display used when the parent is an attribute group: outlined layers, labels and a fixed
// width, with models that lack an elevation hung from the project's terrain model. A null object
// is ignored.
void TfKalvoraAddDataWizard::ApplyAttributeWellDisplay(TekKvODVModels *AModels)
{
    if (!AModels)
        return;
    AModels->ProWidth = 8;
    AModels->ProLayersOutline = true;
    AModels->ProLabelLayer = true;
    AModels->ProLabelProj = true;
    AModels->ProLabelID = true;
    AModels->SetInifiniteThickness(2.0);
    AModels->FitToSurface = true;
    // The name comes from the project settings and not from a surface that was found, so it may be
    // empty when no project settings exist.
    AModels->FitToSurfaceName = ProjectSettings() ? ProjectSettings()->TerrainModelName() : QString();
    AModels->FitToSurfaceOnlyNull = true;
    AModels->LabelTopSettings()->Visible = true;
    AModels->LabelTopSettings()->Rotate = true;
    AModels->LabelLayerSettings()->Visible = true;
}

TekKvObject *TfKalvoraAddDataWizard::CreateLogs(const QString &AName, const QString &AGroup)
{
    auto *ds = dynamic_cast<TekKvDatasetLogs *>(TmpDataset());
    if (!ds)
        throw kv::EKvError(QStringLiteral("The dataset of the logs could not be made"));
    auto *l = new TekKvLogs(FParentObject);
    FCreatedObject = l;
    l->SetSilentDisplayName(AName);
    l->SetDatasetName(ds->DatasetName());
    // Only logs given by depth need the terrain as their zero level; logs given by elevation
    // already have absolute heights and stay where they are.
    if (TekKvSurface *terrain = TerrainSurface(); terrain && ds->ZIsDepth) {
        l->FitToSurface = true;
        l->FitToSurfaceName = terrain->DisplayName();
    }
    PlaceObject(l, AGroup);
    // One series a log value: the GERDA selection, or the columns chosen.
    QStringList series;
    if (IsGerdaReadSub(GetChosenSourceSubType())) {
        // The series name joins type and name with an underscore: type RES and name 16 give
        // "RES_16".
        series << ds->GerdaLogType + QLatin1Char('_') + ds->GerdaLogName;
    } else {
        // The chosen columns are taken over before the dataset's temporary list is cleared; in the
        // other order the series would be empty and the next test would throw.
        series = ds->TmpLogValues();
        ds->SetTmpLogValues({});
    }
    if (series.isEmpty())
        throw kv::EKvError(QStringLiteral("No log values are chosen"));
    l->SeriesNames = series;
    if (!l->RefreshData())
        throw kv::EKvError(QStringLiteral("The logs could not be read from ") + FTmpSourceName);
    return l;
}

TekKvObject *TfKalvoraAddDataWizard::CreateTDVModels(const QString &AName, const QString &AGroup)
{
    auto *d = dynamic_cast<TekKvDatasetTDV *>(TmpDataset());
    if (!d)
        throw kv::EKvError(QStringLiteral("The dataset of the 2D models is not a 2D model dataset"));
    // Made and hung from the terrain as the sections object makes itself;
    // named, coloured by the wizard's scale and placed before its one read.
    bool read = false;
    // The helper makes the object and reads it once. The callback runs before that read, so the
    // object is already known to the clean-up, named, coloured and placed when the data arrive;
    // read reports how it went.
    TekKvTDVModels *o = CreateTDVModelsObject(
        FParentObject, d->DatasetName(), AName,
        [&](TekKvTDVModels *AObject) {
            FCreatedObject = AObject;
            AObject->SetSilentDisplayName(AName);
            AObject->ColorScale()->Assign(&FColorScale);
            PlaceObject(AObject, AGroup);
        },
        &read);
    FCreatedObject = o;
    // read is tested first, so ModelCount is asked only after a successful read. A read that gives
    // no models counts as a failure too.
    if (!read || o->ModelCount() == 0)
        throw kv::EKvError(QStringLiteral("No 2D models could be read from ") + FTmpSourceText);
    // One line profile a model (the models' own positions, not a profile table's).
    const TekKvDatasetTDVFieldInfo *fields = d->DatasetTDVFieldInfo();
    // The same conditions under which LineProfilesUnavailableReason lets 2D models have profiles;
    // the two have to be changed together.
    if (fields && fields->HasID() && !fields->UseProfileCoords)
        CreateLineProfiles(d);
    return o;
}

// Answers for the dataset as it is configured now, so VisualEnter asks again on each entry. An
// empty text means profiles can be made.
QString TfKalvoraAddDataWizard::LineProfilesUnavailableReason() const
{
    TekKvDataset *d = TmpDataset();
    if (auto *odv = dynamic_cast<TekKvDatasetODV *>(d)) {
        const TekKvSourceModeODV mode = odv->SourceMode();
        // GERDA and portal models bring their lines with them. For the other modes one of the two
        // layouts must have a line column, and it is enough that either has it.
        if (mode != TekKvSourceModeODV::smoGerda && mode != TekKvSourceModeODV::smoNbPortal
            && !odv->FieldInfoLayers()->HasGrouping() && !odv->LayerColumnInfo()->HasGrouping())
            return QStringLiteral("The models have no line information: choose a line column for them");
    } else if (auto *tdv = dynamic_cast<TekKvDatasetTDV *>(d)) {
        const TekKvDatasetTDVFieldInfo *fields = tdv->DatasetTDVFieldInfo();
        if (!fields || !fields->HasID())
            return QStringLiteral("The models have no ID field: choose one to make a profile a model");
        if (fields->UseProfileCoords)
            return QStringLiteral("The models take their positions from a profile table, which gives no line "
                                  "profiles here");
    } else {
        return QStringLiteral("Only 1D and 2D models give line profiles");
    }
    // The data allow profiles; what remains is whether the program has the profile class.
    return KvCapabilities().Reason({TekKvCapabilities::ClassKey(QStringLiteral("TekKvFenceProfileDataODV"))});
}

void TfKalvoraAddDataWizard::CreateLineProfiles(TekKvDataset *ADataset)
{
    // Both states count: the user's tick, and the enabling VisualEnter sets from the reason.
    // Callers may therefore call this without asking first.
    if (!cbLineProfiles->isChecked() || !cbLineProfiles->isEnabled())
        return;
    QString group = cboProfileGroup->currentText().trimmed();
    if (group.isEmpty())
        group = QStringLiteral("Profiles");
    TekKalvoraManager *manager = KalvoraGlobal() ? KalvoraGlobal()->KalvoraManager() : nullptr;
    // The profiles go into the named group. When the manager gives none, the scene's root object
    // takes its place and its name is used as the group, so that PlaceObject is given a name that
    // fits the owner.
    TekKvObject *owner = manager ? manager->GetKvObjectGroup(group, true) : nullptr;
    if (!owner) {
        TekKalvora *scene = TekKalvoraManager::Scene();
        owner = scene ? static_cast<TekKvObject *>(scene->KvRootObject()) : nullptr;
        if (!owner)
            throw kv::EKvError(QStringLiteral("No project is open"));
        group = owner->DisplayName();
    }
    // Changes the wizard's parent object and does not restore it, so what is made later in the
    // same Finish hangs from the profile group unless the parent is set again.
    FParentObject = owner;
    TekKvModelLines lines;
    // Models whose lines cannot be read simply get no profiles; the models themselves stay and no
    // error is raised.
    if (!ReadModelLines(ADataset, lines))
        return;
    for (const QString &key : lines.Keys) {
        TekKvFenceProfileDataODV *profile = NewLineProfile(FParentObject, FTmpDatasetName, key, lines);
        if (!profile)
            continue;
        // Listed before it is placed and read, so that an exception in either step still leaves it
        // where the clean-up of Finish looks.
        FCreatedProfiles.push_back(profile);
        PlaceObject(profile, group);
        profile->RefreshData();
    }
}

// Works through the installed maker, which keeps the wizard free of the profile's class. Without a
// maker the user gets the reason why SEG-Y profiles are unavailable.
TekKvObject *TfKalvoraAddDataWizard::CreateSegyProfile(const QString &AName, const QString &AGroup)
{
    TekKvDataset *d = TmpDataset();
    if (!SegyProfileMaker())
        throw kv::EKvError(ObjectKindUnavailableReason(Ot::otSegy));
    // Named and placed before the profile reads its file (once).
    TekKvObject *p = SegyProfileMaker()(FParentObject, d->DatasetName(), [&](TekKvObject *AObject) {
        // The callback notes the object before its file is read. This also tells the two failures
        // below apart: a null result with FCreatedObject set means the file could not be read, and
        // without it that no profile was made.
        FCreatedObject = AObject;
        AObject->SetSilentDisplayName(AName);
        PlaceObject(AObject, AGroup);
    });
    if (!p)
        throw kv::EKvError(FCreatedObject ? QStringLiteral("The SEG-Y file could not be read: ") + FTmpSourceText
                                          : QStringLiteral("The profile could not be made"));
    FCreatedObject = p;
    return p;
}
