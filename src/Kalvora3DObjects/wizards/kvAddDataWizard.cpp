/*
 * Leads the user from a data source to a finished 3D object, working on a temporary source and
 * dataset in the project's managers. Domain, source type, subtype and object kind are derived from
 * the controls whenever asked for; UpdateSourcePages and UpdateObjectPages use them to enable
 * fitting pages and to remake the source and the dataset. The source comes first, because the
 * dataset refers to it by name. Finish copies the page choices into the dataset, creates the
 * object, places it in the tree and reads its data. If that throws, the objects, datasets, source
 * and empty groups made for it are removed again, as are the temporaries when the wizard closes
 * without finishing.
 */
#include "kvAddDataWizard.h"
#include "kvCapabilities.h"
#include "kvDatasetTDVDialogs.h"
#include "kvDatasetLogsDialogs.h"
#include "kvWellDatasetDialog.h"

#include "kvAddDataNames.h"
#include "kvAttributeGroup.h"
#include "kvClassRegistry.h"
#include "dataset/kvCsvDataSet.h"
#include "dataset/kvDataSet.h"
#include "kvDataset.h"
#include "kvDatasetGrid.h"
#include "kvDatasetGrid3D.h"
#include "kvDatasetLogs.h"
#include "kvDatasetManager.h"
#include "kvDatasetODV.h"
#include "kvDatasetODVGenDialogs.h"
#include "kvDatasetTabular.h"
#include "kvDatasetWells.h"
#include "kvDatasetWellsFieldInfo.h"
#include "kvDatasetInfo.h"
#include "kvDatasetODVFieldInfo.h"
#include "kvODVModels.h"
#include "kvErrors.h"
#include "kvGrid3D.h"
#include "kvKalvora.h"
#include "kvKalvoraGlobal.h"
#include "kvKalvoraManager.h"
#include "kvKalvoraSettings.h"
#include "kvLog.h"
#include "kvModelDB.h"
#include "kvModelDBWidgets.h"
#include "kvObject.h"
#include "kvSourceADO.h"
#include "kvSourceASCII.h"
#include "kvSourceDBX.h"
#include "kvSourceLAS.h"
#include "kvNbClient.h"
#include "kvSourceRemote.h"
#include "kvSQLDialects.h"
#include "kvSurface.h"
#include "qmHelp.h"
#include "kvFileNamesQuestion.h"
#include "kvUserQuestion.h"
#include "kvWaitCursor.h"
#include "kvWells.h"
#include "kvWizardControl.h"
#include "kvXYZPoints.h"
#include "qmGrid.h"
#include "qmProgress.h"
#include "qmRegistry.h"

#include <QButtonGroup>
#include <QCloseEvent>
#include <QEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QCheckBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTextStream>
#include <QVBoxLayout>

#include <algorithm>
#include <exception>

namespace {

using St = TekKvSourceType;
using Sst = TekKvSourceSubType;
using Ot = TekObjectType;

// Stands for "no column" in the Z and ID boxes. It is recognised by its text, and ConfigureDataset
// turns it into an empty field name.
const QString kNone = QStringLiteral("(none)");
const QString kNotCompatible = QStringLiteral("Source file and type not compatible!");

// Page titles and subtitles, in page order.
struct TPageText
{
    const char *Name;
    const char *Title;
    const char *Subtitle;
};
// The index is the page number: BuildPages takes the object name, title and subtitle of page i
// from entry i, so this order has to match the page enumeration.
const TPageText kPages[TfKalvoraAddDataWizard::PageCount] = {
    {"wpWelcome", "Welcome",
     "This wizard adds data to an existing project and creates 3D objects with default settings."},
    {"wpSourceStart", "Start",
     "Select the main source type. Select a local file or database or remote Nimbora server available through the "
     "internet"},
    {"wpSourceLocal", "Local Source",
     "Select the source that contains the data you want to add to the project.  The open dialog will show a list of "
     "all available file formats. After the source has been selected you may have to specify the format type."},
    {"wpSourceSettings", "Source Settings", "Select settings for source file"},
    {"wpSourceNimbora", "Nimbora",
     "Press \"Select\" to specify the online Nimbora server and to select from the available data sources on that "
     "server."},
    {"wpNbPortalLogin", "Nimbora Portal", "Log in to a portal with email and password."},
    {"wpNbObject", "Nimbora Object", "Select the type of object to load from the portal, then select the EPSG."},
    {"wpNbSurveys", "Nimbora Surveys", "Optional settings for selected survey models."},
    {"wpObjectNimbora", "Nimbora Object", "Select the object type to load from the nimbora source. "},
    {"wpSourceManager", "Source Manager", "Select an existing source from the Source Manager"},
    {"wpSourceGerda", "GERDA Database",
     "Select a GERDA data type from the list. Note that there may not be any data in the database of the selected "
     "type within the scene extent."},
    {"wpModelType", "Model Type", "Select a Model type from the list. More types can be selected by using Ctrl+click"},
    {"wpSourceModelDB", "Model Database",
     "Select a Model Database data type from the list. Note that there may not be any data in the database of the "
     "selected type."},
    {"wpObjectASCII", "Object Type", "Select the Object Type to Import"},
    {"wpObjectSurface", "Surface", ""},
    {"wpSourceCSV", "CSV File", "Select the object type that you want to add using data from the CSV file"},
    {"wpObjectODV", "ODV Models", "Select datatype and sub datatype for ODV Models (1D Geophysics)"},
    {"wpObjectTDV", "TDV Models", "Select TDV Models (2D Geophysics)"},
    {"wpObjectWB2DSetup", "TDV Select Models", "Select value field(s) for 2D model."},
    {"wpObjectODVGeneric", "1D Models Data", "1D Geophysical models (ODV Models) from a generic datasource."},
    {"wpObjectODVGenericSetup", "1D Models Visual",
     "Specify information for the visual representation of, like colorscale, creation of profiles.\nHide data in 3D "
     "or use 3D performance settings. This can be changed any time.\n"},
    {"wpObjectLogs", "Logs",
     "Select Log type. If the Log Type and Log Name lists are empty after selecting a Jupiter database source there "
     "is no logs available within the scene extent"},
    {"wpObjectsLogsTabular", "Log Value Columns", "Select one or more columns with the log values."},
    {"wpObjectLogsGeneric", "Logs Tabular", "Setting for the logs dataset"},
    {"wpObjectXYZ", "XYZ Points", "Select XYZ Points"},
    {"wpObjectGraphsValues", "Graph Values", "Select graph values"},
    {"wpObjectWell", "Wells", "Setup well data"},
    {"wpObjectProfile", "Profile", "Select profile from Model Database"},
    {"wpObjectModel", "Model", "Extracts complete model from Model Database (grids, digimodels, profiles)"},
    {"wpFinish", "Finish",
     "Enter a name for the created object and press \"Finish\" to add the data. If the scene contains a dedicated "
     "terrain model the object will be added below that terrain."},
};

struct TKindText
{
    const char *Name;
    const char *Caption;
};
// Indexed by TFileKind. BuildLocalPage cuts the list into its four boxes at fixed first kinds, so
// a new entry has to stand among the kinds of its box.
const TKindText kKinds[TfKalvoraAddDataWizard::FileKindCount] = {
    {"rbSufferGrid", "Surfer Grid (*.grd)"},
    {"rb3DGrid", "3D Grid (*.grd3)"},
    {"rbArcInfoASCIIGrid", "ArcInfo ASCII Grid (*.asc)"},
    {"rbVerticalMapperGrid", "Vertical Mapper Grid (*.grd)"},
    {"rbAccessDatabase", "Access or SQLite Database (*.mdb, *.accdb, *.sqlite, *.db)"},
    {"rbFirebirdDatabase", "Firebird Database (*.gdb, *.fdb)"},
    {"rbCSVFile", "CSV File (*.csv, *.txt)"},
    {"rbGeoSoftXYZFile", "ASCII file (*.txt, *.csv, *.XYZ, ...)"},
    {"rbERTXYZFile", "ERT XYZ file (*.XYZ)"},
    {"rbLASASCIIFile", "LAS ASCII file (*.las)"},
    {"rbDXF", "CAD DXF File (*.dxf)"},
    {"rbSegyFile", "Segy File (*.segy, *.sgy, *.seg)"},
    {"rbGeoSoftGDBFile", "GeoSoft GDB file (*.gdb)"},
};

// Settings tabs (pages of the settings stack).
enum TSettingsTab { tsBlank, tsFile, tsAccess, tsFirebird, tsCSV, tsOther, tsASCII, tsGDB, tsSegy };

// These subtypes take the fixed route through a model database: IDs chosen from its tables instead
// of columns, and object names taken from its records.
bool IsModelDB(Sst s)
{
    return s == Sst::sstAccessModel || s == Sst::sstFirebirdModel || s == Sst::sstMSSQLModel;
}
bool IsGerda(Sst s)
{
    return s == Sst::sstFirebirdGerda || s == Sst::sstAccessGerda || s == Sst::sstOracleGerda
           || s == Sst::sstMSSQLGerda;
}
// GERDA databases served by the cloud data service whose 1D models and logs
// this wizard reads (those of the portal go through its web interface).
bool IsServedGerda(Sst s)
{
    return s == Sst::sstNbAccessGerda || s == Sst::sstNbMSSQLGerda || s == Sst::sstNbOracleGerda;
}
bool IsCSV(Sst s)
{
    return s == Sst::sstCSVCSV || s == Sst::sstCSVTXT;
}
// The subtypes whose tables have no fixed layout. For them the user assigns columns on the generic
// pages, so a subtype added here gains those pages in UpdateObjectPages.
bool IsGenericTable(Sst s)
{
    switch (s) {
    case Sst::sstAccess:
    case Sst::sstCSVCSV:
    case Sst::sstCSVTXT:
    case Sst::sstFirebird:
    case Sst::sstNbAccess:
    case Sst::sstNbFirebird:
    case Sst::sstNbMSSQL:
    case Sst::sstOracle:
    case Sst::sstNbOracle:
    case Sst::sstMSSQL:
    case Sst::sstGeoSoft_WellLayers:
    case Sst::sstGeoSoft_ODVLayers:
    case Sst::sstLasFile_ASCII:
    case Sst::sstGeoSoft_Logs:
    case Sst::sstNbAccessInterpretation:
    case Sst::sstASCIIFile:
    case Sst::sstTmpDB_GDB:
    case Sst::sstRes2DInv: return true;
    default: return false;
    }
}

// The lines of a memo as one delimited text: empty lines left out, entries
// separated by commas, an entry quoted when it holds a blank, a comma or a
// double quote.
QString LinesToDelimited(const QString &AText)
{
    // For example the lines "A > 1", an empty line and "B" give "A > 1" in double quotes, a comma,
    // and B without quotes.
    QStringList out;
    for (const QString &line : AText.split(QLatin1Char('\n'))) {
        const QString l = line.trimmed();
        if (l.isEmpty())
            continue;
        if (l.contains(QLatin1Char(' ')) || l.contains(QLatin1Char(',')) || l.contains(QLatin1Char('"'))) {
            QString q = l;
            // A quote inside an entry is doubled, so that it cannot be taken for the closing one.
            q.replace(QLatin1String("\""), QLatin1String("\"\""));
            out << QLatin1Char('"') + q + QLatin1Char('"');
        } else {
            out << l;
        }
    }
    return out.join(QLatin1Char(','));
}

// Finish ended by STOP in its progress window.
class EAddDataStopped : public kv::EKvError
{
public:
    // FinishClick recognises a stop by this type, not by its text, and then shows a note on the
    // page instead of an error box.
    EAddDataStopped() : kv::EKvError(QStringLiteral("stopped")) {}
};

QString ErrorText(const std::exception &AError)
{
    return QString::fromUtf8(AError.what());
}

// Null without the program's global object, so callers test the result before they use it.
TekKalvoraManager *ObjectManager()
{
    TekKalvoraGlobal *g = KalvoraGlobal();
    return g ? g->KalvoraManager() : nullptr;
}

// The object of that display name (any case), groups left out.
TekKvObject *ObjectNamed(const QString &AName)
{
    // Groups are objects of exactly the class TekKvObject, while the objects shown derive from it.
    // Comparing the class name separates the two where a cast would accept both.
    return TekKalvoraManager::GetKvObject(
        AName, [](TekKvObject *o) { return o->ClassName() != QLatin1String("TekKvObject"); });
}

TekKvSurface *TerrainSurfaceWithin(TekKvObject *AOwner)
{
    // An empty name means that the project has no designated terrain. The display name has to
    // match exactly, including case.
    const QString terrain = ProjectSettings() ? ProjectSettings()->TerrainModelName() : QString();
    if (terrain.isEmpty())
        return nullptr;
    for (TekKvSurface *s : TekKalvoraManager::GetKvObjectsOf<TekKvSurface>(AOwner))
        if (s->DisplayName() == terrain)
            return s;
    return nullptr;
}

// Picks the earlier choice if it is still listed, else the default without regard to case, else
// the first entry. With no earlier choice, default "X" and the items "id" and "x" the result is
// index 1; an empty box gets -1.
void SelectOrFirst(QComboBox *ABox, const QString &APrevious, const QString &ADefault)
{
    int i = APrevious.isEmpty() ? -1 : ABox->findText(APrevious);
    if (i < 0)
        i = ABox->findText(ADefault, Qt::MatchFixedString); // any case
    ABox->setCurrentIndex(i < 0 ? (ABox->count() > 0 ? 0 : -1) : i);
}

// AId is what checkedId of the group returns later. The derived values switch on these numbers, so
// captions may change freely but not the order of the ids.
QRadioButton *AddRadio(QWidget *AParent, QLayout *ALayout, QButtonGroup *AGroup, const QString &AName,
                       const QString &ACaption, int AId)
{
    auto *r = new QRadioButton(ACaption, AParent);
    r->setObjectName(AName);
    ALayout->addWidget(r);
    if (AGroup)
        AGroup->addButton(r, AId);
    return r;
}

void UncheckGroup(QButtonGroup *AGroup)
{
    if (!AGroup || !AGroup->checkedButton())
        return;
    // An exclusive group refuses to have its checked button unchecked, so exclusiveness is lifted
    // for a moment. Afterwards checkedId is -1, which the derived values read as "nothing chosen".
    AGroup->setExclusive(false);
    AGroup->checkedButton()->setChecked(false);
    AGroup->setExclusive(true);
}

// Clicking the text of a start option selects the option, as its radio does.
class TClickSelects : public QObject
{
public:
    TClickSelects(QRadioButton *ARadio, QObject *AParent) : QObject(AParent), FRadio(ARadio) {}
    // The event is passed on after the click, so the label still handles its mouse events. A
    // disabled option is not selected through its text.
    bool eventFilter(QObject *AObject, QEvent *AEvent) override
    {
        if (AEvent->type() == QEvent::MouseButtonRelease && FRadio->isEnabled())
            FRadio->click();
        return QObject::eventFilter(AObject, AEvent);
    }

private:
    QRadioButton *FRadio;
};

// The one table of a source that reads a single file (a CSV file or a
// converted text file); empty for other sources.
QString SingleTableOf(TekKvSource *ASource)
{
    // For these sources the user cannot choose a table; the XYZ page shows this name in the FROM
    // box and locks it.
    if (auto *csv = dynamic_cast<TekKvSourceCSV *>(ASource))
        return csv->FileTableName();
    if (auto *ascii = dynamic_cast<TekKvSourceASCII *>(ASource))
        return ascii->TableName();
    return QString();
}
// Tests the class of the source and not the table name, so the answer stays the same while the
// name is still empty.
bool IsSingleTable(TekKvSource *ASource)
{
    return dynamic_cast<TekKvSourceCSV *>(ASource) || dynamic_cast<TekKvSourceASCII *>(ASource);
}

// Enables the choice or disables it with the reason; a reason of the
// capability table binds the choice to what it needs.
void SetReason(QWidget *AWidget, const QString &AReason)
{
    // An empty reason means available: the widget is enabled and its tooltip cleared. Calling this
    // again with a new reason therefore undoes the earlier state.
    KvBindCommand(AWidget, KvCapabilities().NeedsOfReason(AReason));
    AWidget->setEnabled(AReason.isEmpty());
    AWidget->setToolTip(AReason);
}

// The capability of datasets of a type (their class registered by the dataset library).
QString DatasetCapability(TekKvDatasetType AType, const char *AText)
{
    // The key is made from the number of the dataset type, so object kinds that share a dataset
    // type, such as points and graphs, share one capability.
    const QString key = QStringLiteral("dataset:%1").arg(int(AType));
    TekKvCapabilities &table = KvCapabilities();
    // Declared at first use. The probe asks the dataset manager whether the class is registered,
    // and the text of the first call is the one that stays.
    if (!table.IsDeclared(key)) {
        table.Declare(key, QString::fromLatin1(AText));
        table.SetProbe(key, [AType] { return TekKalvoraDatasetManager::DatasetClassRegistered(AType); });
    }
    return key;
}

} // namespace

// ---------------------------------------------------------------------------
// Construction and pages

TfKalvoraAddDataWizard::TfKalvoraAddDataWizard(QWidget *AParent, bool APortalMode)
    : QDialog(AParent), FPortalMode(APortalMode)
{
    setObjectName(QStringLiteral("fKalvoraAddDataWizard"));
    setWindowTitle(QStringLiteral("Add Data Wizard"));
    // F1: the wizard's own page, the portal form's its own.
    SetHelpContext(this, FPortalMode ? 20011 : 10250);
    // The destructor clears this mark again, so it covers the whole life of the dialog and not
    // just the time it is visible.
    if (TekKalvoraGlobal *g = KalvoraGlobal())
        g->SetAddDataWizardActive(true);
    // Starts as the scene extent; ConfigureDataset replaces it with the extent of a chosen grid
    // file, which WarnOutsideScene then compares with the scene.
    if (ProjectSettings())
        FTmpExtent.Assign(&ProjectSettings()->SceneExtent());
    // The colour scale given to the 1D models that attribute wells create, unless another page
    // changes it before.
    FColorScale.InitPredefined(QStringLiteral("TEM Mean Resistivity"));
    auto *layout = new QVBoxLayout(this);
    FWizard = new TekWizardControl(this);
    layout->addWidget(FWizard, 1);
    FMessage = new QLabel(this);
    FMessage->setObjectName(QStringLiteral("lblMessage"));
    FMessage->setWordWrap(true);
    FMessage->setStyleSheet(QStringLiteral("color: #b00000"));
    FMessage->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Room for three lines whether a message is shown or not, so that the
    // buttons above do not move when one comes or goes.
    FMessage->setFixedHeight(3 * FMessage->fontMetrics().lineSpacing() + 4);
    layout->addWidget(FMessage);
    // The pages come before WireEvents, which connects to the radio buttons, button groups and
    // lists that the builders create.
    BuildPages();
    WireEvents();
    resize(760, 520);
    // The wizard's placement of last time.
    if (TqmRegistry *reg = ProgramRegistry())
        reg->GetValue(this);
    // Comes last, when pages and handlers exist, so that the first page is activated in a complete
    // wizard.
    FWizard->SetActivePage(wpWelcome);
}

TfKalvoraAddDataWizard::~TfKalvoraAddDataWizard()
{
    // After a successful Finish the source and dataset belong to the project and must stay.
    // Otherwise they go here, unless a cancel has removed them already.
    if (!FFinished)
        CleanUp();
    if (TqmRegistry *reg = ProgramRegistry())
        reg->SetValue(this);
    if (TekKalvoraGlobal *g = KalvoraGlobal())
        g->SetAddDataWizardActive(false);
}

void TfKalvoraAddDataWizard::BuildPages()
{
    // Pages are added in the order of their numbers, since the rest of the code addresses a page
    // by its number. A page without a builder still has to be added, or the later ones would
    // shift.
    for (int i = 0; i < PageCount; ++i) {
        QWidget *page = nullptr;
        switch (i) {
        case wpWelcome: {
            page = new QWidget;
            auto *l = new QVBoxLayout(page);
            auto *text = new QLabel(page);
            text->setObjectName(QStringLiteral("lblWelcome"));
            text->setWordWrap(true);
            text->setText(QStringLiteral(
                "This wizard makes it easier to add data and objects directly from files and other sources.\n\n"
                "The wizard supports the most important data types:\n"
                "     - Wells from Jupiter database format\n"
                "     - ODV, TDV, and logs (geophysics) from GERDA database format\n"
                "     - Surfaces, layers, points, and profiles from Model Database format\n"
                "     - Surfaces from grid files\n"
                "     - 3D grids from 3D Grid Files\n"
                "     - XYZ Points from CSV files\n"
                "     - XYZ Points from databases\n"
                "     - Profiles from Segy Files\n\n"
                "TIP: To add and prepare multiple datasets for modelling use the \"Setup Model Data Wizard...\" "
                "instead."));
            // In portal mode the wizard offers the data of a cloud portal only.
            if (FPortalMode)
                text->setText(QStringList{
                    QStringLiteral("Add Nimbora Data Wizard is used to add data from a Nimbora "
                                   "portal."),
                    QStringLiteral(" "), QStringLiteral(" "), QStringLiteral("Supported data:"), QStringLiteral(" "),
                    QStringLiteral("* 1D geophysical models"), QStringLiteral("* wells"), QStringLiteral("* 2D grids"),
                    QStringLiteral("* 3D grids"), QStringLiteral("* geophysical logs"), QStringLiteral("* XYZ points")}
                                  .join(QLatin1Char('\n')));
            l->addWidget(text);
            l->addStretch(1);
            break;
        }
        case wpSourceStart: page = BuildStartPage(); break;
        case wpSourceLocal: page = BuildLocalPage(); break;
        case wpSourceSettings: page = BuildSettingsPage(); break;
        case wpSourceCSV: page = BuildCSVPage(); break;
        case wpObjectXYZ: page = BuildXYZPage(); break;
        case wpObjectWell: page = BuildWellPage(); break;
        case wpFinish: page = BuildFinishPage(); break;
        case wpModelType: page = BuildModelTypePage(); break;
        case wpSourceModelDB: page = BuildModelDBPage(); break;
        case wpObjectSurface: page = BuildSurfacePage(); break;
        case wpSourceGerda: page = BuildGerdaPage(); break;
        case wpObjectODV: page = BuildODVPage(); break;
        case wpObjectTDV: page = BuildTDVPage(); break;
        case wpObjectODVGenericSetup: page = BuildVisualPage(); break;
        case wpObjectLogs: page = BuildLogsPage(); break;
        case wpObjectLogsGeneric: page = BuildLogsTabularPage(); break;
        case wpObjectODVGeneric: page = BuildODVGenericPage(); break;
        case wpObjectASCII: page = BuildASCIIObjectPage(); break;
        case wpObjectProfile: page = BuildProfilePage(); break;
        case wpObjectGraphsValues: page = BuildGraphsValuesPage(); break;
        case wpObjectModel: page = BuildModelPage(); break;
        case wpObjectWB2DSetup: page = BuildWorkbenchPage(); break;
        case wpSourceNimbora: page = BuildNimboraPage(); break;
        case wpObjectNimbora: page = BuildNimboraObjectPage(); break;
        case wpNbPortalLogin: page = BuildPortalLoginPage(); break;
        case wpNbObject: page = BuildPortalObjectPage(); break;
        case wpNbSurveys: page = BuildPortalSurveysPage(); break;
        case wpObjectsLogsTabular: page = BuildPortalLogColumnsPage(); break;
        // Keeps the slot filled for page numbers without a builder of their own.
        default:
            page = BuildPlaceholderPage(QStringLiteral("This kind of data cannot be added in this version."));
            break;
        }
        page->setObjectName(QString::fromLatin1(kPages[i].Name));
        FWizard->AddPage(page, QString::fromLatin1(kPages[i].Title), QString::fromUtf8(kPages[i].Subtitle));
    }
    // The settings page stays out of the path until LocalSourceNext finds a file kind that has
    // settings.
    FWizard->SetPageEnabled(wpSourceSettings, false);
}

QWidget *TfKalvoraAddDataWizard::BuildPlaceholderPage(const QString &AReason)
{
    auto *page = new QWidget;
    auto *l = new QVBoxLayout(page);
    auto *text = new QLabel(AReason, page);
    text->setWordWrap(true);
    l->addWidget(text);
    l->addStretch(1);
    return page;
}

QWidget *TfKalvoraAddDataWizard::BuildStartPage()
{
    auto *page = new QWidget;
    auto *l = new QVBoxLayout(page);
    // Makes one start option: a radio button and an explaining label that acts as part of it. The
    // label is named after the button with "Text" added.
    auto option = [&](const QString &AName, const QString &ACaption, const QString &AText) {
        auto *r = new QRadioButton(ACaption, page);
        r->setObjectName(AName);
        l->addWidget(r);
        auto *t = new QLabel(AText, page);
        t->setObjectName(AName + QStringLiteral("Text"));
        t->setWordWrap(true);
        t->setIndent(24);
        // The filter is a child of the label it watches, so it is destroyed together with it.
        t->installEventFilter(new TClickSelects(r, t));
        l->addWidget(t);
        return r;
    };
    rbLocal = option(QStringLiteral("rbLocal"), QStringLiteral("Local File or Database"),
                     QStringLiteral("Add data directly from a local file or database. A new source will be created"));
    rbNimbora =
        option(QStringLiteral("rbNimbora"), QStringLiteral("Online Nimbora Data Server"),
               QStringLiteral("Add from a remote online Nimbora server. You must be online to use this option"));
    rbSourceManager = option(QStringLiteral("rbSourceManager"), QStringLiteral("Source Manager"),
                             QStringLiteral("Add from new or existing source using the Source Manager"));
    rbLocal->setChecked(true);
    // Without the cloud client the option is disabled and its tooltip gives the reason.
    SetReason(rbNimbora, KvCapabilities().Reason({kvcap::CloudClient}));
    rbSourceManager->setEnabled(false);
    l->addStretch(1);
    return page;
}

QWidget *TfKalvoraAddDataWizard::BuildLocalPage()
{
    auto *page = new QWidget;
    auto *l = new QVBoxLayout(page);
    auto *row = new QHBoxLayout;
    eSource = new QLineEdit(page);
    eSource->setObjectName(QStringLiteral("eSource"));
    auto *browse = new QPushButton(QStringLiteral("..."), page);
    browse->setObjectName(QStringLiteral("bSourceBrowse"));
    row->addWidget(eSource, 1);
    row->addWidget(browse);
    l->addLayout(row);
    rbSingleSelect = new QRadioButton(QStringLiteral("Select Single Source (All types)"), page);
    rbSingleSelect->setObjectName(QStringLiteral("rbSingleSelect"));
    rbSingleSelect->setChecked(true);
    rbMultiSelect = new QRadioButton(QStringLiteral("Select Multiple (.grd and .grd3 only)"), page);
    rbMultiSelect->setObjectName(QStringLiteral("rbMultiSelect"));
    // Several grid files at once are added by this wizard.
    KvCapabilities().Provide(QString::fromLatin1(kvcap::GridMultiAdd));
    SetReason(rbMultiSelect, KvCapabilities().Reason({kvcap::GridMultiAdd}));
    l->addWidget(rbSingleSelect);
    l->addWidget(rbMultiSelect);
    auto *boxes = new QGridLayout;
    const char *boxNames[4] = {"Grids", "Databases", "ASCII Files", "Miscellaneous"};
    // Box b holds the kinds from firstOfBox[b] up to, but not including, firstOfBox[b + 1]. The
    // first box thus gets the four grid kinds that stand before fkAccess, and FileKindCount closes
    // the last box.
    const int firstOfBox[5] = {fkSurferGrid, fkAccess, fkCSV, fkDXF, FileKindCount};
    for (int b = 0; b < 4; ++b) {
        auto *box = new QGroupBox(QString::fromLatin1(boxNames[b]), page);
        auto *bl = new QVBoxLayout(box);
        for (int k = firstOfBox[b]; k < firstOfBox[b + 1]; ++k) {
            auto *r = new QRadioButton(QString::fromLatin1(kKinds[k].Caption), box);
            r->setObjectName(QString::fromLatin1(kKinds[k].Name));
            // Automatic exclusion works among buttons of one parent, but these are spread over
            // four boxes. ChooseFileKind keeps a single one checked instead.
            r->setAutoExclusive(false);
            bl->addWidget(r);
            FKindRadios[size_t(k)] = r;
            // clicked follows user action, not setChecked, so ChooseFileKind can set the buttons
            // without calling itself again.
            connect(r, &QRadioButton::clicked, this, [this, k] { ChooseFileKind(TFileKind(k)); });
        }
        bl->addStretch(1);
        // No kind can be chosen before a file is known; SourceFilesChosen enables the boxes.
        box->setEnabled(false);
        FKindBoxes[size_t(b)] = box;
        // Two boxes to a row: box 2 lands in row 1, column 0.
        boxes->addWidget(box, b / 2, b % 2);
    }
    l->addLayout(boxes);
    l->addStretch(1);
    // A path typed into the box is taken as one picked with "...".
    connect(eSource, &QLineEdit::editingFinished, this, [this] { TakeTypedSource(); });
    connect(browse, &QPushButton::clicked, this, [this] {
        // The multiple choice collects absolute paths and hands them over as one list; the first
        // file then drives the pages, and the others are added during Finish.
        if (rbMultiSelect->isChecked()) {
            TFileNamesQuestion many;
            many.Title = QStringLiteral("Select Source Data Files");
            many.NameFilters = {QStringLiteral("Surfer Grid (*.grd)"), QStringLiteral("Vertical Mapper Grid (*.grd)"),
                                QStringLiteral("3D Grid (*.grd3)"),
                                QStringLiteral("All Supported Files (*.grd *.grd3)")};
            many.FilterIndex = 4;
            many.Owner = this;
            // The folder of the last source file, as for a single file.
            if (TqmRegistry *reg = ProgramRegistry())
                many.Directory = reg->GetValue(QStringLiteral("\\GeneralSettings"), QStringLiteral("LastDirSource"),
                                               QDir::currentPath());
            if (!AskFileNames(many) || many.FileNames.isEmpty())
                return;
            QStringList files;
            for (const QString &f : std::as_const(many.FileNames))
                files << QFileInfo(f.trimmed()).absoluteFilePath();
            // The folder is remembered for the next dialog just when it exists, so that the dialog
            // is not sent to a missing place.
            if (TqmRegistry *reg = ProgramRegistry(); reg && QFileInfo(files.first()).absoluteDir().exists())
                reg->SetValue(QStringLiteral("\\GeneralSettings"), QStringLiteral("LastDirSource"),
                              QFileInfo(files.first()).absolutePath());
            SourceFilesChosen(files);
            return;
        }
        TFileNameQuestion q;
        q.Title = QStringLiteral("Select Source Data File");
        q.NameFilters = {QStringLiteral("All Supported Files (*.grd *.grd3 *.asc *.mdb *.accdb *.sqlite *.db *.gdb "
                                        "*.fdb *.csv *.txt *.segy *.sgy *.seg *.las *.XYZ *.dxf)"),
                         QStringLiteral("Access Database (*.mdb *.accdb)"),
                         QStringLiteral("SQLite Database (*.sqlite *.db)"), QStringLiteral("All Files (*)")};
        q.FilterIndex = 1;
        q.Owner = this;
        TqmRegistry *reg = ProgramRegistry();
        q.Directory = reg ? reg->GetValue(QStringLiteral("\\GeneralSettings"), QStringLiteral("LastDirSource"),
                                          QDir::currentPath())
                          : QDir::currentPath();
        if (!AskFileName(q) || q.FileName.trimmed().isEmpty())
            return;
        // Made absolute before use, because the source keeps this path and is looked up by it in
        // the source manager.
        const QFileInfo fi(q.FileName.trimmed());
        if (reg && fi.absoluteDir().exists())
            reg->SetValue(QStringLiteral("\\GeneralSettings"), QStringLiteral("LastDirSource"), fi.absolutePath());
        SourceFilesChosen({fi.absoluteFilePath()});
    });
    return page;
}

QWidget *TfKalvoraAddDataWizard::BuildSettingsPage()
{
    auto *page = new QWidget;
    auto *l = new QVBoxLayout(page);
    FSettingsTabs = new QStackedWidget(page);
    FSettingsTabs->setObjectName(QStringLiteral("pcSourceSettings"));
    l->addWidget(FSettingsTabs);
    // The tabs are added in the order of TSettingsTab; ChooseFileKind selects them by that index,
    // so kinds without settings need their empty pages too.
    FSettingsTabs->addWidget(new QWidget); // blank
    FSettingsTabs->addWidget(new QWidget); // grid files
    // Access and Firebird: the standard formats and the generic tables.
    auto databaseTab = [this](bool AFirebird, QButtonGroup *&AStandard, QButtonGroup *&AGeneric) {
        // Serves both database kinds. The two groups are returned through the reference parameters
        // into members, because the derived values and SettingsEnter read them later.
        auto *tab = new QWidget;
        auto *tl = new QVBoxLayout(tab);
        const QString prefix = AFirebird ? QStringLiteral("rbFb") : QStringLiteral("rbAccess");
        auto *std = new QGroupBox(QStringLiteral("Standard Format Database Types"), tab);
        auto *sl = new QVBoxLayout(std);
        AStandard = new QButtonGroup(tab);
        const char *standard[3] = {"Geophysical Models (GERDA database format)", "Wells (JUPITER database format)",
                                   "Geological Models (Danish Model database format)"};
        const char *standardNames[3] = {"Gerda", "Jupiter", "Model"};
        // Ids 0, 1 and 2 stand for the GERDA, JUPITER and model formats; GetChosenSourceSubType
        // switches on them.
        for (int i = 0; i < 3; ++i)
            AddRadio(std, sl, AStandard, prefix + QString::fromLatin1(standardNames[i]),
                     QString::fromLatin1(standard[i]), i);
        auto *gen = new QGroupBox(QStringLiteral("Generic Database Types"), tab);
        auto *gl = new QVBoxLayout(gen);
        AGeneric = new QButtonGroup(tab);
        const char *generic[5] = {"1D Geophysical Models", "Wells", "XYZ Points", "2D Geophysical Models (CVES)",
                                  "Graphs"};
        const char *genericNames[5] = {"GenODV", "GenWells", "GenXYZ", "GenCVES", "GenGraphs"};
        // Firebird offers the first four generic kinds and Access also graphs, so id 4 exists just
        // in the Access group and code for both groups must stay below it.
        for (int i = 0; i < (AFirebird ? 4 : 5); ++i)
            AddRadio(gen, gl, AGeneric, prefix + QString::fromLatin1(genericNames[i]), QString::fromLatin1(generic[i]),
                     i);
        tl->addWidget(std);
        tl->addWidget(gen);
        if (AFirebird) {
            // The server that holds the database file and the login to it.
            auto *server = new QGroupBox(QStringLiteral("Server"), tab);
            auto *fl = new QFormLayout(server);
            eFbHost = new QLineEdit(QStringLiteral("127.0.0.1"), server);
            eFbHost->setObjectName(QStringLiteral("eFbHost"));
            sbFbPort = new QSpinBox(server);
            sbFbPort->setObjectName(QStringLiteral("sbFbPort"));
            sbFbPort->setRange(1, 65535);
            sbFbPort->setValue(3050);
            eFbUser = new QLineEdit(QStringLiteral("SYSDBA"), server);
            eFbUser->setObjectName(QStringLiteral("eFbUser"));
            eFbPassword = new QLineEdit(TekKvSourceFirebird::DefaultPassword(), server);
            eFbPassword->setObjectName(QStringLiteral("eFbPassword"));
            eFbPassword->setEchoMode(QLineEdit::Password);
            fl->addRow(QStringLiteral("Host:"), eFbHost);
            fl->addRow(QStringLiteral("Port:"), sbFbPort);
            fl->addRow(QStringLiteral("User:"), eFbUser);
            fl->addRow(QStringLiteral("Password:"), eFbPassword);
            tl->addWidget(server);
            // The temporary source carries host, port and login, so an edit of any of these
            // remakes it; otherwise the next open would use the old values.
            for (QLineEdit *e : {eFbHost, eFbUser, eFbPassword})
                connect(e, &QLineEdit::textChanged, this, [this] { UpdateSourcePages(); });
            connect(sbFbPort, &QSpinBox::valueChanged, this, [this] { UpdateSourcePages(); });
        }
        tl->addStretch(1);
        return tab;
    };
    FSettingsTabs->addWidget(databaseTab(false, FAccessStandard, FAccessGeneric));
    FSettingsTabs->addWidget(databaseTab(true, FFirebirdStandard, FFirebirdGeneric));
    // Delimited text.
    auto *csv = new QWidget;
    auto *cl = new QFormLayout(csv);
    eCSVDelimiter = new QLineEdit(QStringLiteral(";"), csv);
    eCSVDelimiter->setObjectName(QStringLiteral("eCSVDelimiter"));
    // One character, because the source takes the delimiter as a single QChar; an emptied box
    // counts as ";" when the source is made.
    eCSVDelimiter->setMaxLength(1);
    eCSVDecimal = new QLineEdit(QStringLiteral("."), csv);
    eCSVDecimal->setObjectName(QStringLiteral("eCSVDecimal"));
    eCSVDecimal->setMaxLength(1);
    mCSVPreview = new QPlainTextEdit(csv);
    mCSVPreview->setObjectName(QStringLiteral("mCSVPreview"));
    mCSVPreview->setReadOnly(true);
    mCSVPreview->setLineWrapMode(QPlainTextEdit::NoWrap);
    auto *more = new QPushButton(QStringLiteral("Read More Lines"), csv);
    more->setObjectName(QStringLiteral("bCSVReadPreview"));
    cl->addRow(QStringLiteral("Delimiter:"), eCSVDelimiter);
    cl->addRow(QStringLiteral("Decimal Separator:"), eCSVDecimal);
    cl->addRow(QStringLiteral("File Preview:"), mCSVPreview);
    cl->addRow(QString(), more);
    FSettingsTabs->addWidget(csv);
    FSettingsTabs->addWidget(new QWidget); // the kinds without settings here
    FSettingsTabs->addWidget(BuildASCIITab());
    FSettingsTabs->addWidget(BuildGdbTab());
    FSettingsTabs->addWidget(BuildSegyTab());
    // textEdited reports typing but not setText, so the values SourceTypeChosen fills in from the
    // file do not remake the source halfway through.
    for (QLineEdit *e : {eCSVDelimiter, eCSVDecimal})
        connect(e, &QLineEdit::textEdited, this, [this] { UpdateSourcePages(); });
    connect(more, &QPushButton::clicked, this, [this] {
        // Raises the count to what is shown now, and the preview then reads 100 lines beyond it:
        // 101 lines become at most 201.
        FCSVPreviewLines = mCSVPreview->blockCount();
        ReadCSVPreview();
    });
    return page;
}

QWidget *TfKalvoraAddDataWizard::BuildCSVPage()
{
    auto *page = new QWidget;
    auto *l = new QVBoxLayout(page);
    auto *box = new QGroupBox(QStringLiteral("CSV File Object Type"), page);
    auto *bl = new QVBoxLayout(box);
    // The ids 0 to 6 are mapped to object kinds in GetChosenObjectType and again in the table of
    // CSVEnter, so the three lists have to keep one order.
    FCSVKind = new QButtonGroup(page);
    const char *items[7] = {"XYZ Points",     "Well Data", "1D Geophysical Models",
                            "Well Logs",      "Graphs",    "2D Geophysical Models (ERT)",
                            "Attribute Wells"};
    for (int i = 0; i < 7; ++i)
        AddRadio(box, bl, FCSVKind, QStringLiteral("rbCSVKind%1").arg(i), QString::fromLatin1(items[i]), i);
    l->addWidget(box);
    l->addStretch(1);
    return page;
}

QWidget *TfKalvoraAddDataWizard::BuildXYZPage()
{
    // Two tabs: tables of any layout, and the digitised models of a model database.
    auto *outer = new QWidget;
    auto *ol = new QVBoxLayout(outer);
    // Tab 0 is the free table layout and tab 1 the model database; UpdateObjectPages switches
    // between them by index.
    FXYZTabs = new QStackedWidget(outer);
    FXYZTabs->setObjectName(QStringLiteral("pcXYZ"));
    ol->addWidget(FXYZTabs);
    auto *page = new QWidget;
    FXYZTabs->addWidget(page);
    auto *modelTab = new QWidget;
    auto *ml = new QFormLayout(modelTab);
    cbXYZModel = new QComboBox(modelTab);
    cbXYZModel->setObjectName(QStringLiteral("cbXYZModel"));
    cbDigiModel = new QComboBox(modelTab);
    cbDigiModel->setObjectName(QStringLiteral("cbDigiModel"));
    ml->addRow(QStringLiteral("Model ID:"), cbXYZModel);
    ml->addRow(QStringLiteral("Digi Model ID:"), cbDigiModel);
    FXYZTabs->addWidget(modelTab);
    // activated follows a choice by the user and not a refill by code, so InitXYZPage calls
    // FillDigiModels itself after it has filled the models.
    connect(cbXYZModel, &QComboBox::activated, this, [this] { FillDigiModels(); });
    auto *l = new QVBoxLayout(page);
    auto *select = new QGroupBox(QStringLiteral("SELECT (names of fields to be included in dataset)"), page);
    auto *sl = new QGridLayout(select);
    // Places a label and its box as a pair: ACol 1 puts the label in grid column 2 and the box in
    // column 3.
    auto box = [&](const char *AName, const QString &ALabel, int ARow, int ACol) {
        auto *c = new QComboBox(select);
        c->setObjectName(QString::fromLatin1(AName));
        sl->addWidget(new QLabel(ALabel, select), ARow, ACol * 2);
        sl->addWidget(c, ARow, ACol * 2 + 1);
        return c;
    };
    cbX = box("cbX", QStringLiteral("X:"), 0, 0);
    cbY = box("cbY", QStringLiteral("Y:"), 0, 1);
    cbZ = box("cbZ", QStringLiteral("Z:"), 1, 0);
    cbID = box("cbID", QStringLiteral("ID:"), 1, 1);
    sl->addWidget(new QLabel(QStringLiteral("Additional fields (optional, separate with commas)"), select), 2, 0, 1, 2);
    eFields = new QLineEdit(QStringLiteral("*"), select);
    eFields->setObjectName(QStringLiteral("eFields"));
    sl->addWidget(eFields, 2, 2, 1, 2);
    rbZElevation = new QRadioButton(QStringLiteral("Z = Elevation"), select);
    rbZElevation->setObjectName(QStringLiteral("rbZElevation"));
    rbZDepth = new QRadioButton(QStringLiteral("Z = Depth"), select);
    rbZDepth->setObjectName(QStringLiteral("rbZDepth"));
    rbZElevation->setChecked(true);
    sl->addWidget(rbZElevation, 3, 0, 1, 2);
    sl->addWidget(rbZDepth, 3, 2, 1, 2);
    // Stays empty without project settings, and the radius label is then shown without a unit.
    QString unit;
    if (ProjectSettings())
        unit = ProjectSettings()->UnitHandling().RadiusLabel();
    sl->addWidget(
        new QLabel(QStringLiteral("Simplify Radius:") + (unit.isEmpty() ? QString() : QLatin1Char(' ') + unit), select),
        4, 0);
    sbSimplify = new QDoubleSpinBox(select);
    sbSimplify->setObjectName(QStringLiteral("sbSimplify"));
    sbSimplify->setRange(0, 1e9);
    sl->addWidget(sbSimplify, 4, 1);
    l->addWidget(select);
    auto *from = new QGroupBox(QStringLiteral("FROM (tables containing fields)"), page);
    auto *fl = new QGridLayout(from);
    fl->addWidget(new QLabel(QStringLiteral("From Table Names "), from), 0, 0);
    eFrom = new QLineEdit(from);
    eFrom->setObjectName(QStringLiteral("eFrom"));
    fl->addWidget(eFrom, 0, 1, 1, 3);
    fl->addWidget(new QLabel(QStringLiteral("Available Tables"), from), 1, 0);
    cbTables = new QComboBox(from);
    cbTables->setObjectName(QStringLiteral("cbTables"));
    fl->addWidget(cbTables, 1, 1);
    auto *add = new QPushButton(QStringLiteral("Add"), from);
    add->setObjectName(QStringLiteral("bAddTable"));
    auto *reset = new QPushButton(QStringLiteral("Reset"), from);
    reset->setObjectName(QStringLiteral("bResetTables"));
    fl->addWidget(add, 1, 2);
    fl->addWidget(reset, 1, 3);
    bAddTable = add;
    bResetTables = reset;
    l->addWidget(from);
    auto *where = new QGroupBox(QStringLiteral("WHERE (additional conditions, optional)"), page);
    auto *wl = new QVBoxLayout(where);
    mWhere = new QPlainTextEdit(where);
    mWhere->setObjectName(QStringLiteral("mWhere"));
    wl->addWidget(mWhere);
    l->addWidget(where);
    // The statement and the rows of these settings, under the pages.
    bPreviewSQL = new QPushButton(QStringLiteral("Preview SQL..."), this);
    bPreviewSQL->setObjectName(QStringLiteral("bPreviewSQL"));
    bPreviewData = new QPushButton(QStringLiteral("Preview Data..."), this);
    bPreviewData->setObjectName(QStringLiteral("bPreviewData"));
    for (QPushButton *b : {bPreviewSQL, bPreviewData}) {
        // Push buttons in a dialog can become the default one; switched off here, so that Enter
        // does not start a preview.
        b->setAutoDefault(false);
        b->hide();
        FWizard->ExtraButtonArea()->addWidget(b);
    }
    // On the logs page they run the logs frame's previews.
    connect(bPreviewSQL, &QPushButton::clicked, this, [this] {
        if (FWizard->ActivePage() == wpObjectLogsGeneric)
            FLogsFrame->PreviewSQLEvent();
        else if (FWizard->ActivePage() == wpObjectWell)
            FWellFrame->PreviewSQLEvent();
        else if (FWizard->ActivePage() == wpObjectODVGeneric)
            FODVFrame->PreviewSQLEvent();
        else
            PreviewXYZ(false);
    });
    connect(bPreviewData, &QPushButton::clicked, this, [this] {
        if (FWizard->ActivePage() == wpObjectLogsGeneric)
            FLogsFrame->PreviewDataEvent();
        else if (FWizard->ActivePage() == wpObjectWell)
            FWellFrame->PreviewDataEvent();
        else if (FWizard->ActivePage() == wpObjectODVGeneric)
            FODVFrame->PreviewDataEvent();
        else
            PreviewXYZ(true);
    });
    connect(add, &QPushButton::clicked, this, [this] { AddFromTable(); });
    connect(reset, &QPushButton::clicked, this, [this] { ResetFromTables(); });
    return outer;
}

QWidget *TfKalvoraAddDataWizard::BuildModelTypePage()
{
    auto *page = new QWidget;
    auto *l = new QVBoxLayout(page);
    cbUseModelType = new QCheckBox(QStringLiteral("Use Model Type"), page);
    cbUseModelType->setObjectName(QStringLiteral("cbUseModelType"));
    auto *label = new QLabel(QStringLiteral("Model Type"), page);
    label->setObjectName(QStringLiteral("lblModelType"));
    lbModelTypes = new QListWidget(page);
    lbModelTypes->setObjectName(QStringLiteral("lbModelTypes"));
    lbModelTypes->setSelectionMode(QAbstractItemView::ExtendedSelection);
    l->addWidget(cbUseModelType);
    l->addWidget(label);
    l->addWidget(lbModelTypes, 1);
    // The limit to model types takes effect just when the database listed some. FUseModelType then
    // makes the fill methods call their variants with layer types.
    connect(cbUseModelType, &QCheckBox::toggled, this, [this](bool AOn) {
        FUseModelType = AOn && FModelTypeIDs.Count() > 0;
        lbModelTypes->setEnabled(FUseModelType);
    });
    connect(lbModelTypes, &QListWidget::itemSelectionChanged, this, [this] {
        // The selection is rebuilt from the start on each change. List row i stands for entry i of
        // FModelTypeIDs, so both must be filled together, as ModelTypeEnter does.
        FSelectedModelTypeIDs.Clear();
        for (int i = 0; i < lbModelTypes->count() && i < FModelTypeIDs.Count(); ++i)
            if (lbModelTypes->item(i)->isSelected())
                FSelectedModelTypeIDs.AddNew(FModelTypeIDs.Items(i)->ID, FModelTypeIDs.Items(i)->Description);
    });
    return page;
}

QWidget *TfKalvoraAddDataWizard::BuildModelDBPage()
{
    auto *page = new QWidget;
    auto *l = new QVBoxLayout(page);
    auto *box = new QGroupBox(QStringLiteral("Object Types"), page);
    auto *bl = new QVBoxLayout(box);
    FModelDBKind = new QButtonGroup(page);
    const char *items[6] = {"Grid", "XYZ Points", "Profiles", "All", "All Grids", "All XYZ Points"};
    // Ids 0 to 2 make single kinds; 3 to 5 import several objects and share one object type.
    for (int i = 0; i < 6; ++i) {
        QRadioButton *r =
            AddRadio(box, bl, FModelDBKind, QStringLiteral("rbModelDB%1").arg(i), QString::fromLatin1(items[i]), i);
        // A kind that cannot be made is shown disabled with its reason; the three combined choices
        // depend on what a complete model needs.
        if (i == 1)
            SetReason(r, ObjectKindUnavailableReason(Ot::otXYZ));
        else if (i == 2)
            SetReason(r, ObjectKindUnavailableReason(Ot::otProfile));
        else if (i > 2)
            SetReason(r, ObjectKindUnavailableReason(Ot::otModel));
    }
    l->addWidget(box);
    l->addStretch(1);
    return page;
}

QWidget *TfKalvoraAddDataWizard::BuildSurfacePage()
{
    auto *page = new QWidget;
    auto *l = new QFormLayout(page);
    cbSurfModel = new QComboBox(page);
    cbSurfModel->setObjectName(QStringLiteral("cbSurfModel"));
    cbSurfGrid = new QComboBox(page);
    cbSurfGrid->setObjectName(QStringLiteral("cbSurfGrid"));
    cbSurfBand = new QComboBox(page);
    cbSurfBand->setObjectName(QStringLiteral("cbSurfBand"));
    l->addRow(QStringLiteral("Model ID:"), cbSurfModel);
    l->addRow(QStringLiteral("Grid ID:"), cbSurfGrid);
    l->addRow(QStringLiteral("Band Number:"), cbSurfBand);
    // Model, grid and band form a chain: a new model refills the grids, which in turn refills the
    // bands.
    connect(cbSurfModel, &QComboBox::activated, this, [this] { FillSurfaceGrids(); });
    connect(cbSurfGrid, &QComboBox::activated, this, [this] { FillSurfaceBands(); });
    return page;
}

QWidget *TfKalvoraAddDataWizard::BuildFinishPage()
{
    auto *page = new QWidget;
    auto *l = new QFormLayout(page);
    leObjectName = new QLineEdit(page);
    leObjectName->setObjectName(QStringLiteral("leObjectName"));
    cboGroup = new QComboBox(page);
    cboGroup->setObjectName(QStringLiteral("cboGroup"));
    // Editable, so the user can type a group that does not exist yet as well as pick a listed one.
    cboGroup->setEditable(true);
    l->addRow(QStringLiteral("Name Of New Object:"), leObjectName);
    l->addRow(QStringLiteral("Object Group Node (optional):"), cboGroup);
    return page;
}

void TfKalvoraAddDataWizard::WireEvents()
{
    connect(FWizard, &TekWizardControl::FinishClicked, this, [this] { FinishClick(); });
    connect(FWizard, &TekWizardControl::CancelClicked, this, [this] { CancelClick(); });
    // The preview buttons are shared by four pages, so their visibility is decided anew whenever
    // the page changes, and a message of the page left is cleared.
    connect(FWizard, &TekWizardControl::ActivePageChanged, this, [this](int APage) {
        ClearMessage();
        const bool odv = APage == wpObjectODVGeneric && ODVGenericPreviews();
        const bool well = APage == wpObjectWell;
        bPreviewSQL->setVisible(APage == wpObjectXYZ || APage == wpObjectLogsGeneric || odv || well);
        bPreviewData->setVisible(APage == wpObjectXYZ || APage == wpObjectLogsGeneric || odv || well);
        // On the well page the frame decides whether a preview is possible, and it is asked again
        // here because its reports are ignored while another page shows.
        if (well)
            FWellFrame->UpdatePreviewEnabled();
        // The well frame may have disabled the shared buttons, so they are switched on again for
        // the XYZ page.
        if (APage == wpObjectXYZ) {
            bPreviewSQL->setEnabled(true);
            bPreviewData->setEnabled(true);
        }
    });
    // Entering the welcome page brings both sets of pages, the source and the dataset into line
    // with the controls.
    FWizard->Events(wpWelcome).Enter = [this] {
        UpdateSourcePages();
        UpdateObjectPages();
    };
    for (QRadioButton *r : {rbLocal, rbNimbora, rbSourceManager})
        connect(r, &QRadioButton::clicked, this, [this] { StartOptionClicked(); });
    // A Next handler that returns false holds the wizard on its page; these handlers have by then
    // told the user why.
    FWizard->Events(wpSourceLocal).Next = [this] { return LocalSourceNext(); };
    FWizard->Events(wpSourceNimbora).Next = [this] { return NimboraSourceNext(); };
    FWizard->Events(wpObjectNimbora).Next = [this] { return NimboraObjectNext(); };
    WirePortalEvents();
    FWizard->Events(wpSourceSettings).Enter = [this] { SettingsEnter(); };
    FWizard->Events(wpSourceSettings).Next = [this] { return SourceSettingsNext(); };
    // Going back takes the settings page out of the path again; the next Next on the local page
    // decides afresh whether the file kind needs it.
    FWizard->Events(wpSourceSettings).Back = [this] { FWizard->SetPageEnabled(wpSourceSettings, false); };
    // The standard and the generic group of a database act as one choice, so a click in one clears
    // the other.
    connect(FAccessStandard, &QButtonGroup::buttonClicked, this,
            [this] { DatabaseChoiceClicked(FAccessStandard, FAccessGeneric); });
    connect(FAccessGeneric, &QButtonGroup::buttonClicked, this,
            [this] { DatabaseChoiceClicked(FAccessGeneric, FAccessStandard); });
    connect(FFirebirdStandard, &QButtonGroup::buttonClicked, this,
            [this] { DatabaseChoiceClicked(FFirebirdStandard, FFirebirdGeneric); });
    connect(FFirebirdGeneric, &QButtonGroup::buttonClicked, this,
            [this] { DatabaseChoiceClicked(FFirebirdGeneric, FFirebirdStandard); });
    FWizard->Events(wpSourceCSV).Enter = [this] { CSVEnter(); };
    FWizard->Events(wpSourceCSV).Next = [this] { return CSVNext(); };
    // The chosen kind decides the pages that follow and the type of the temporary dataset, so both
    // are redone at once.
    connect(FCSVKind, &QButtonGroup::buttonClicked, this, [this] { UpdateObjectPages(); });
    FWizard->Events(wpObjectXYZ).Enter = [this] { InitXYZPage(); };
    FWizard->Events(wpObjectXYZ).Next = [this] { return XYZNext(); };
    FWizard->Events(wpObjectGraphsValues).Enter = [this] { GraphsValuesEnter(); };
    FWizard->Events(wpObjectWell).Enter = [this] { WellEnter(); };
    FWizard->Events(wpObjectWell).Next = [this] { return WellNext(); };
    FWizard->Events(wpFinish).Enter = [this] { FinishEnter(); };
    FWizard->Events(wpModelType).Enter = [this] { ModelTypeEnter(); };
    // Switching the limit on without selecting a type would leave nothing to look for, so this is
    // refused here.
    FWizard->Events(wpModelType).Next = [this] {
        if (cbUseModelType->isChecked() && FSelectedModelTypeIDs.Count() == 0) {
            Refuse(QStringLiteral("Select at least one modeltype"), lbModelTypes);
            return false;
        }
        return true;
    };
    connect(FModelDBKind, &QButtonGroup::buttonClicked, this, [this] { UpdateObjectPages(); });
    FWizard->Events(wpSourceModelDB).Next = [this] {
        if (FModelDBKind->checkedId() < 0) {
            Refuse(QStringLiteral("Select data type"));
            return false;
        }
        return true;
    };
    FWizard->Events(wpObjectSurface).Enter = [this] { SurfaceEnter(); };
    FWizard->Events(wpObjectSurface).Next = [this] { return SurfaceNext(); };
    WireGeophysicsEvents();
    FWizard->Events(wpObjectProfile).Enter = [this] { ProfileEnter(); };
    FWizard->Events(wpObjectProfile).Next = [this] { return ProfileNext(); };
    FWizard->Events(wpObjectWB2DSetup).Enter = [this] { WorkbenchEnter(); };
    FWizard->Events(wpObjectWB2DSetup).Next = [this] { return WorkbenchNext(); };
    FWizard->Events(wpObjectModel).Enter = [this] { ModelEnter(); };
    FWizard->Events(wpObjectModel).Next = [this] {
        if (cbModelModel->currentText().isEmpty()) {
            Refuse(QStringLiteral("Please select a Model ID."), cbModelModel);
            return false;
        }
        return true;
    };
}

// ---------------------------------------------------------------------------
// The four derived values

TekSourceDomainType TfKalvoraAddDataWizard::GetStartDomain() const
{
    // The portal form has no start options to ask, so it counts as cloud data from the start.
    if (FPortalMode)
        return TekSourceDomainType::sdtNimbora;
    if (rbLocal->isChecked() || rbSourceManager->isChecked())
        return TekSourceDomainType::sdtLocal;
    if (rbNimbora->isChecked())
        return TekSourceDomainType::sdtNimbora;
    return TekSourceDomainType::sdtNone;
}

TekKvSourceType TfKalvoraAddDataWizard::GetChosenSourceType() const
{
    // Stays at "none" until the portal is ready and has a source. The page rules can therefore run
    // at any time, since "none" makes no source and opens no object page.
    if (FPortalMode)
        return FPortalReady && FNbEditSource ? FNbSourceType : St::stNone;
    // A server source needs three things: the source being edited, a source text and a data name.
    // Missing one, there is no type yet.
    if (GetStartDomain() == TekSourceDomainType::sdtNimbora && !FPortalMode)
        return FNbEditSource && !FTmpSourceText.isEmpty() && !eNbDataName->text().isEmpty() ? FNbSourceType
                                                                                            : St::stNone;
    if (GetStartDomain() != TekSourceDomainType::sdtLocal)
        return St::stNone;
    // A path that is empty or not a file gives no type, so CreateOrReuseSource makes no source for
    // it.
    if (FTmpSourceText.isEmpty() || !QFileInfo(FTmpSourceText).isFile())
        return St::stNone;
    // The kind chosen by the user decides the type and not the file suffix; the suffix matters
    // later for the subtype.
    switch (FChosenKind) {
    case fkSurferGrid:
    case fk3DGrid:
    case fkArcInfoASCIIGrid:
    case fkVerticalMapperGrid: return St::stFile;
    case fkAccess: return St::stAccess;
    case fkFirebird: return St::stFirebird;
    case fkCSV: return St::stCSV;
    case fkASCII:
    // Shares the type of converted text files; the subtype tells the two apart.
    case fkGeoSoftGDB: return St::stASCIIFile;
    case fkERTXYZ: return St::stERTXYZ;
    case fkLAS: return St::stLasFile;
    case fkDXF: return St::stDXF;
    case fkSegy: return St::stFileSegy;
    default: return St::stNone;
    }
}

// Narrows the source type to a format: by file suffix for plain files, by the checked button for
// databases, and by the chosen kind for converted files.
TekKvSourceSubType TfKalvoraAddDataWizard::GetChosenSourceSubType() const
{
    const St type = GetChosenSourceType();
    // Cloud sources bring their subtype with them, so neither suffix nor database buttons are
    // looked at.
    if (SourceDomainOf(type) == TekSourceDomainType::sdtNimbora)
        return FNbSourceSubType;
    const QString ext = QFileInfo(FTmpSourceText).suffix().toLower();
    // A generic choice wins over a standard one; with neither checked the result is "none", which
    // SourceSettingsNext refuses.
    auto database = [](QButtonGroup *AStandard, QButtonGroup *AGeneric, Sst AGeneric_, Sst AGerda, Sst AJupiter,
                       Sst AModel) {
        if (AGeneric->checkedId() >= 0)
            return AGeneric_;
        switch (AStandard->checkedId()) {
        case 0: return AGerda;
        case 1: return AJupiter;
        case 2: return AModel;
        default: return Sst::sstNone;
        }
    };
    // The suffix was made lower case above, so "WELLS.TXT" gives sstCSVTXT. These four types share
    // one list, which means that a .txt file read as LAS gets the CSV subtype as well.
    switch (type) {
    case St::stFile:
    case St::stCSV:
    case St::stFileSegy:
    case St::stLasFile:
        if (ext == QLatin1String("asc"))
            return Sst::sstFileASC;
        if (ext == QLatin1String("grd3"))
            return Sst::sstFileGRD3;
        if (ext == QLatin1String("csv"))
            return Sst::sstCSVCSV;
        if (ext == QLatin1String("txt"))
            return Sst::sstCSVTXT;
        if (ext == QLatin1String("segy"))
            return Sst::sstFileSegy_SEGY;
        if (ext == QLatin1String("sgy"))
            return Sst::sstFileSegy_SGY;
        if (ext == QLatin1String("seg"))
            return Sst::sstFileSegy_SEG;
        if (ext == QLatin1String("las"))
            return Sst::sstLasFile_ASCII;
        // A suffix outside the list is read as a grid.
        return Sst::sstFileGRD;
    case St::stAccess:
        return database(FAccessStandard, FAccessGeneric, Sst::sstAccess, Sst::sstAccessGerda, Sst::sstAccessJupiter,
                        Sst::sstAccessModel);
    case St::stFirebird:
        return database(FFirebirdStandard, FFirebirdGeneric, Sst::sstFirebird, Sst::sstFirebirdGerda,
                        Sst::sstFirebirdJupiter, Sst::sstFirebirdModel);
    // The same type covers a converted text file and a converted GeoSoft database, so the chosen
    // kind has to separate them.
    case St::stASCIIFile: return FChosenKind == fkGeoSoftGDB ? Sst::sstTmpDB_GDB : Sst::sstASCIIFile;
    case St::stERTXYZ: return Sst::sstRes2DInv;
    default: return Sst::sstNone;
    }
}

// Says what Finish will make. The subtype selects which button group is asked, and an unchecked
// group gives otNone, so the object pages stay shut until a choice is made.
TekObjectType TfKalvoraAddDataWizard::GetChosenObjectType() const
{
    if (FPortalMode)
        return GetPortalObjectType();
    const St type = GetChosenSourceType();
    if (SourceDomainOf(type) == TekSourceDomainType::sdtNimbora)
        return GetNbObjectType();
    const Sst sub = GetChosenSourceSubType();
    // Maps the ids of the generic buttons, shared by Access and Firebird; Firebird has no button
    // with id 4.
    auto generic = [](int AItem) {
        switch (AItem) {
        case 0: return Ot::otODV;
        case 1: return Ot::otWells;
        case 2: return Ot::otXYZ;
        case 3: return Ot::otTDV;
        case 4: return Ot::otGraphs;
        default: return Ot::otNone;
        }
    };
    auto modelDB = [this] {
        switch (FModelDBKind->checkedId()) {
        case 0: return Ot::otGrid;
        case 1: return Ot::otXYZ;
        case 2: return Ot::otProfile;
        // The three combined choices give one type; the import itself has to look at the button
        // again to tell them apart.
        case 3:
        case 4:
        case 5: return Ot::otModel;
        default: return Ot::otNone;
        }
    };
    // The GERDA choice: 1D models (also those of the workbench), 2D models,
    // logs; "None" gives depth-of-investigation points only.
    auto gerda = [this] {
        // While depth-of-investigation points are being added they count as a point object,
        // whatever model kind is checked.
        if (FAddingDOI)
            return Ot::otXYZ;
        switch (FGerdaKind->checkedId()) {
        case 0:
        case 3: return Ot::otODV;
        case 1: return Ot::otTDV;
        case 2: return Ot::otLogs;
        default: return DOILowerChecked() || DOIUpperChecked() ? Ot::otXYZ : Ot::otNone;
        }
    };
    switch (type) {
    // The type covers plain files, so the subtype decides between a 2D and a 3D grid. Another
    // subtype, such as that of a .csv file read as a grid, gives nothing.
    case St::stFile:
        if (sub == Sst::sstFileGRD || sub == Sst::sstFileASC)
            return Ot::otGrid;
        if (sub == Sst::sstFileGRD3)
            return Ot::otGrid3D;
        return Ot::otNone;
    case St::stAccess:
        if (sub == Sst::sstAccessJupiter)
            return Ot::otWells;
        if (sub == Sst::sstAccess)
            return generic(FAccessGeneric->checkedId());
        if (sub == Sst::sstAccessModel)
            return modelDB();
        if (sub == Sst::sstAccessGerda)
            return gerda();
        return Ot::otNone;
    case St::stFirebird:
        if (sub == Sst::sstFirebirdJupiter)
            return Ot::otWells;
        if (sub == Sst::sstFirebird)
            return generic(FFirebirdGeneric->checkedId());
        if (sub == Sst::sstFirebirdModel)
            return modelDB();
        if (sub == Sst::sstFirebirdGerda)
            return gerda();
        return Ot::otNone;
    case St::stCSV:
        // A file with the CSV type but another suffix has a subtype that is not CSV, and then no
        // kind can be chosen for it.
        if (!IsCSV(sub))
            return Ot::otNone;
        switch (FCSVKind->checkedId()) {
        case 0: return Ot::otXYZ;
        case 1: return Ot::otWells;
        case 2: return Ot::otODV;
        case 3: return Ot::otLogs;
        case 4: return Ot::otGraphs;
        case 5: return Ot::otTDV;
        case 6: return Ot::otAttribWells;
        default: return Ot::otNone;
        }
    case St::stLasFile: return Ot::otLogs;
    case St::stFileSegy: return Ot::otSegy;
    case St::stASCIIFile:
        switch (FASCIIKind->checkedId()) {
        case 0: return Ot::otXYZ;
        case 1: return Ot::otWells;
        case 2: return Ot::otLogs;
        // Ids 3 and 4 are two layouts of 1D models and give the same object type.
        case 3:
        case 4: return Ot::otODV;
        case 5: return Ot::otTDV;
        default: return Ot::otNone;
        }
    case St::stERTXYZ: return Ot::otTDV;
    case St::stDXF: return Ot::otFreeformFile;
    default: return Ot::otNone;
    }
}

// An empty result means that the kind can be made; otherwise the text says what it needs. Callers
// both enable controls with it and refuse actions by it.
QString TfKalvoraAddDataWizard::ObjectKindUnavailableReason(TekObjectType AKind)
{
    // An object class and the class of its datasets.
    auto needs = [](const char *AClass, TekKvDatasetType ADataset, const char *ADatasets) {
        return KvCapabilities().Reason(
            {TekKvCapabilities::ClassKey(QString::fromLatin1(AClass)), DatasetCapability(ADataset, ADatasets)});
    };
    // A kind needs its object class and its dataset class, both checked through the capability
    // table. Points and graphs use the same tabular dataset class.
    switch (AKind) {
    case Ot::otGrid: return needs("TekKvSurface", TekKvDatasetType::dstGrid, "grid datasets");
    case Ot::otXYZ: return needs("TekKvXYZPoints", TekKvDatasetType::dstTabular, "tabular datasets");
    case Ot::otWells: return needs("TekKvWells", TekKvDatasetType::dstWells, "well datasets");
    case Ot::otODV: return needs("TekKvODVModels", TekKvDatasetType::dstODV, "1D model datasets");
    case Ot::otTDV: return needs("TekKvTDVModels", TekKvDatasetType::dstTDV, "2D model datasets");
    case Ot::otLogs: return needs("TekKvLogs", TekKvDatasetType::dstLogs, "log datasets");
    case Ot::otGraphs: return needs("TekKvGraphs", TekKvDatasetType::dstTabular, "tabular datasets");
    case Ot::otGrid3D: return needs("TekKvGrid3D", TekKvDatasetType::dstGrid3D, "3D grid datasets");
    case Ot::otSegy:
        // The probe asks at check time whether a maker for SEG-Y profiles is installed, so the
        // answer follows a later installation.
        KvCapabilities().SetProbe(kvcap::SegyProfiles, [] { return bool(SegyProfileMaker()); });
        return KvCapabilities().Reason(
            {kvcap::SegyProfiles, DatasetCapability(TekKvDatasetType::dstSegy, "SEG-Y datasets")});
    case Ot::otFreeformFile:
        // Meshes of DXF files: a freeform-file object that takes its dataset
        // by name, on a freeform-file dataset.
        return needs("TekKvFreeformFile", TekKvDatasetType::dstFreeformFile, "freeform-file datasets");
    case Ot::otProfile:
        return KvCapabilities().Reason({TekKvCapabilities::ClassKey(QStringLiteral("TekKvFenceProfile"))});
    case Ot::otModel:
        // Surfaces, point sets, profiles and solid layers of one model.
        return KvCapabilities().Reason({kvcap::ModelDatabaseImport,
                                        TekKvCapabilities::ClassKey(QStringLiteral("TekKvSurface")),
                                        DatasetCapability(TekKvDatasetType::dstGrid, "grid datasets"),
                                        TekKvCapabilities::ClassKey(QStringLiteral("TekKvXYZPoints")),
                                        DatasetCapability(TekKvDatasetType::dstTabular, "tabular datasets"),
                                        TekKvCapabilities::ClassKey(QStringLiteral("TekKvFenceProfile"))});
    case Ot::otAttribWells:
        // A group of wells and 1D models, each on its own dataset.
        return KvCapabilities().Reason({TekKvCapabilities::ClassKey(QStringLiteral("TekKvAttributeGroup")),
                                        TekKvCapabilities::ClassKey(QStringLiteral("TekKvWells")),
                                        TekKvCapabilities::ClassKey(QStringLiteral("TekKvODVModels")),
                                        DatasetCapability(TekKvDatasetType::dstWells, "well datasets"),
                                        DatasetCapability(TekKvDatasetType::dstODV, "1D model datasets")});
    case Ot::otNone: break;
    }
    // otNone ends here with a text as well, so "nothing chosen" fails the same test as a kind that
    // is unavailable.
    return QStringLiteral("Nothing can be added from this choice");
}

// ---------------------------------------------------------------------------
// Page rules

void TfKalvoraAddDataWizard::UpdateSourcePages()
{
    // 1. The start options decide; the choice pages start disabled and empty.
    FWizard->SetPageEnabled(wpSourceLocal, !FPortalMode && rbLocal->isChecked());
    FWizard->SetPageEnabled(wpSourceNimbora, !FPortalMode && rbNimbora->isChecked());
    FWizard->SetPageEnabled(wpSourceManager, !FPortalMode && rbSourceManager->isChecked());
    // The pages that depend on the source are closed first and opened again below where they fit,
    // so none stays open from an earlier source.
    for (int p : {wpSourceGerda, wpSourceModelDB, wpSourceCSV, wpObjectSurface, wpObjectODV, wpObjectTDV, wpObjectLogs,
                  wpObjectXYZ, wpObjectProfile, wpObjectsLogsTabular, wpObjectLogsGeneric, wpObjectGraphsValues,
                  wpObjectASCII, wpNbObject, wpObjectNimbora, wpNbSurveys})
        FWizard->SetPageEnabled(p, false);
    // The CSV, model database and GERDA choices refer to the former source. They are cleared
    // before the object kind is derived, and the user has to choose again.
    UncheckGroup(FCSVKind);
    UncheckGroup(FModelDBKind);
    UncheckGroup(FGerdaKind);
    // 2. The portal form starts with its login page instead of the start options.
    FWizard->SetPageEnabled(wpSourceStart, !FPortalMode);
    FWizard->SetPageEnabled(wpNbPortalLogin, FPortalMode);
    // 3. The temporary source for the current choices.
    CreateOrReuseSource();
    // The object page of a served database.
    if (!FPortalMode && GetStartDomain() == TekSourceDomainType::sdtNimbora && FTmpSource
        && FNbSourceSubTypeOrig != Sst::sstNbFileGRD && FNbSourceSubTypeOrig != Sst::sstNbFileGRD3)
        FWizard->SetPageEnabled(wpObjectNimbora, true);
    // 4. The choice pages of the subtype.
    const Sst sub = GetChosenSourceSubType();
    // Read after the source has been made. Each database format opens the page where its kind of
    // data is chosen.
    if (IsModelDB(sub))
        FWizard->SetPageEnabled(wpSourceModelDB, true);
    // The subtype alone is not enough: a .txt file read as LAS has the CSV subtype too, but must
    // not get the CSV page.
    if (IsCSV(sub) && GetChosenSourceType() == St::stCSV)
        FWizard->SetPageEnabled(wpSourceCSV, true);
    if (IsGerda(sub))
        FWizard->SetPageEnabled(wpSourceGerda, true);
    // Prepares the tabs for the kinds whose settings come from the file itself, now that the
    // source for them exists.
    SetUpFileSettingsTabs();
}

void TfKalvoraAddDataWizard::UpdateObjectPages()
{
    // Closes the object pages before the rules below open those of the current kind, as
    // UpdateSourcePages does for the source pages.
    for (int p :
         {wpObjectSurface, wpObjectODV, wpObjectTDV, wpObjectWB2DSetup, wpObjectLogs, wpObjectXYZ, wpObjectProfile,
          wpModelType, wpObjectModel, wpObjectWell, wpObjectODVGeneric, wpObjectODVGenericSetup, wpObjectsLogsTabular,
          wpObjectLogsGeneric, wpObjectGraphsValues, wpNbSurveys})
        FWizard->SetPageEnabled(p, false);
    FWizard->SetPageEnabled(wpNbObject, false);
    // Both values are taken once; nothing below changes the controls they are derived from.
    const Sst sub = GetChosenSourceSubType();
    const Ot kind = GetChosenObjectType();
    // The portal's object page once the portal source is made; its surveys
    // page for 1D models.
    if (FPortalMode && FTmpSource) {
        // The object page itself decides the kind, so it opens with the source, and the other
        // three follow the kind chosen there.
        FWizard->SetPageEnabled(wpNbObject, true);
        FWizard->SetPageEnabled(wpNbSurveys, kind == Ot::otODV);
        FWizard->SetPageEnabled(wpObjectODVGenericSetup, kind == Ot::otODV);
        FWizard->SetPageEnabled(wpObjectsLogsTabular, kind == Ot::otLogs);
    }
    // The visual page serves 1D models unless 2D models are chosen below.
    FWizard->SetTitle(wpObjectODVGenericSetup, QStringLiteral("1D Models Visual"));
    // Opens for a model database before a kind is chosen, since the model types narrow the lists
    // for grids, points and profiles alike.
    if (IsModelDB(sub))
        FWizard->SetPageEnabled(wpModelType, true);
    // A kind that is unavailable, or not chosen yet, opens no object page. The subtype is passed
    // too, because a kind can be possible for one source and not for another.
    if (ObjectKindUnavailableReason(kind, sub).isEmpty()) {
        if (IsGenericTable(sub) && kind == Ot::otODV) {
            FWizard->SetPageEnabled(wpObjectODVGeneric, true);
            FWizard->SetPageEnabled(wpObjectODVGenericSetup, true);
        }
        if (IsGenericTable(sub) && kind == Ot::otLogs)
            FWizard->SetPageEnabled(wpObjectLogsGeneric, true);
        // The Firebird form of a served GERDA database: its editions through
        // the service, its 1D models through the portal's web API.
        if ((IsGerda(sub) || IsServedGerda(sub) || sub == Sst::sstNbFirebirdGerda) && kind == Ot::otODV) {
            FWizard->SetPageEnabled(wpObjectODV, true);
            FWizard->SetPageEnabled(wpObjectODVGenericSetup, true);
            // "TDV Models (From Workbench)": the layer values to make objects of.
            if (IsGerda(sub) && FGerdaKind->checkedId() == 3)
                FWizard->SetPageEnabled(wpObjectWB2DSetup, true);
        }
        if ((IsGerda(sub) || IsServedGerda(sub) || sub == Sst::sstNbFirebirdGerda) && kind == Ot::otLogs)
            FWizard->SetPageEnabled(wpObjectLogs, true);
        // 2D models of a table: their page and the visual page, titled for 2D
        // models from then on; those of a GERDA database need neither.
        if (IsGenericTable(sub) && kind == Ot::otTDV) {
            // The visual page is shared with 1D models, so its title, reset above, is changed for
            // 2D models.
            FWizard->SetPageEnabled(wpObjectTDV, true);
            FWizard->SetPageEnabled(wpObjectODVGenericSetup, true);
            FWizard->SetTitle(wpObjectODVGenericSetup, QStringLiteral("2D Models Visual"));
        }
        if (IsModelDB(sub) && kind == Ot::otProfile)
            FWizard->SetPageEnabled(wpObjectProfile, true);
        if (IsModelDB(sub) && kind == Ot::otModel)
            FWizard->SetPageEnabled(wpObjectModel, true);
        if (kind == Ot::otGrid && (sub == Sst::sstFileGRD || sub == Sst::sstFileASC))
            FWizard->SetSubtitle(wpObjectSurface, QStringLiteral("Add surface from file"));
        if (IsModelDB(sub) && kind == Ot::otGrid) {
            FWizard->SetPageEnabled(wpObjectSurface, true);
            FWizard->SetSubtitle(wpObjectSurface, QStringLiteral("Add a surface from a Model database. First select "
                                                                 "Model ID, then Grid ID and finally Band ID."));
        }
        if (IsGenericTable(sub) && (kind == Ot::otWells || kind == Ot::otAttribWells))
            FWizard->SetPageEnabled(wpObjectWell, true);
        if ((IsGenericTable(sub) || IsModelDB(sub)) && kind == Ot::otXYZ) {
            // The page has one tab for a model database and one for free tables; the choice has to
            // be made before the page is shown.
            FXYZTabs->setCurrentIndex(IsModelDB(sub) ? 1 : 0);
            FWizard->SetPageEnabled(wpObjectXYZ, true);
            FWizard->SetTitle(wpObjectXYZ, QStringLiteral("XYZ Points"));
            FWizard->SetSubtitle(wpObjectXYZ, QStringLiteral("Configure dataset"));
        }
        // Graphs: the table, positions and IDs as for points, then the values.
        if (IsGenericTable(sub) && kind == Ot::otGraphs) {
            // The tab is set here as well, because an earlier model database choice may have left
            // the other one in front.
            FXYZTabs->setCurrentIndex(0);
            FWizard->SetPageEnabled(wpObjectXYZ, true);
            FWizard->SetTitle(wpObjectXYZ, QStringLiteral("Graphs"));
            FWizard->SetSubtitle(wpObjectXYZ, QStringLiteral("Configure dataset"));
            FWizard->SetPageEnabled(wpObjectGraphsValues, true);
        }
    }
    // Comes last and replaces the temporary dataset, so what pages had written into the former
    // dataset is gone. The pages write their choices again on Next or at Finish.
    CreateTempDataset();
}

void TfKalvoraAddDataWizard::DeleteTmpSource()
{
    // The logs frame keeps the source of its dataset; its page wrote what it
    // holds into the dataset when it was left.
    if (FLogsFrame)
        FLogsFrame->SetDatasetLogs(nullptr);
    // A source the user had before the wizard is just let go. One of the wizard's own is deleted
    // while the manager still lists it, so a source removed elsewhere is not deleted twice.
    TekKalvoraSourceManager *sm = KalvoraSourceManager();
    if (FTmpSource && !FUsingExistingSource && sm && sm->IndexOf(FTmpSource) >= 0)
        sm->DeleteSource(FTmpSource);
    // The three fields describe one source and are reset together; otherwise the next source could
    // be taken for a reused one and left behind.
    FTmpSource = nullptr;
    FTmpSourceName.clear();
    FUsingExistingSource = false;
}

void TfKalvoraAddDataWizard::CreateOrReuseSource()
{
    // The former source goes first, or a lookup by path would find the wizard's own old source and
    // treat it as one of the project's.
    DeleteTmpSource();
    const St type = GetChosenSourceType();
    if (type == St::stNone)
        return;
    TekKalvoraSourceManager *sm = KalvoraSourceManager();
    if (!sm)
        return;
    const Sst sub = GetChosenSourceSubType();
    // Cloud sources are found or made by a method of their own; here just the name is recorded,
    // left empty when there is no source.
    if (SourceDomainOf(type) == TekSourceDomainType::sdtNimbora) {
        FTmpSource = CreateOrReuseCloudSource(*sm);
        FTmpSourceName = FTmpSource ? FTmpSource->SourceName() : QString();
        return;
    }
    const QString path = FTmpSourceText;
    TekKvSource *found = nullptr;
    if (type == St::stFirebird) {
        // A server source reads the file through a server: the same file on
        // this machine may be known under any of the local host names.
        for (const QString &host :
             {eFbHost->text().trimmed(), QStringLiteral("localhost"), QStringLiteral("127.0.0.1")}) {
            // The host box may be empty; the two local names are tried regardless.
            if (host.isEmpty())
                continue;
            const QString text = TekKvSourceDBX::BuildSourceString(host, path);
            // With a known subtype the lookup asks for that subtype too, so the same file read in
            // another database format is not reused.
            found = sub != Sst::sstNone ? sm->GetSource_SourceSubType(text, sub) : sm->GetSource_Source(text);
            if (found)
                break;
        }
    } else {
        // A file is reused by its path, but only as the same source type.
        found = sm->GetSource_Source(path);
        if (found && found->SourceType() != type)
            found = nullptr; // the same file read as another kind: a source of its own
    }
    // A found source is marked as existing, which keeps DeleteTmpSource from removing it when the
    // wizard is cancelled or the choice changes.
    if (found) {
        FTmpSource = found;
        FUsingExistingSource = true;
        FTmpSourceName = found->SourceName();
        return;
    }
    TekKvSource *s = sm->AddNewSource(type);
    if (!s)
        return;
    // For "C:\data\wells.csv" the name becomes "wells.csv". If the cleaning leaves nothing, the
    // name of the source type is used.
    QString base = kv::adddata::SourceNameFromPath(path);
    if (base.isEmpty())
        base = SourceTypeToString(type);
    // Datasets refer to their source by name, so it must differ from those already in the manager.
    s->SetSourceName(sm->GetUniqueName(base));
    s->SetSourceSubType(sub);
    // A server source is described by host, port, database and login; a file source takes the path
    // alone.
    if (auto *dbx = dynamic_cast<TekKvSourceDBX *>(s)) {
        dbx->SetHostName(eFbHost->text().trimmed().isEmpty() ? QStringLiteral("127.0.0.1") : eFbHost->text().trimmed());
        dbx->SetPort(sbFbPort->value());
        dbx->SetDatabase(path);
        dbx->SetUserName(eFbUser->text().trimmed());
        // The source keeps it for the connection; project files get the protected form only.
        dbx->SetPassword(eFbPassword->text());
    } else {
        s->SetSource(path);
    }
    FTmpSource = s;
    FTmpSourceName = s->SourceName();
    if (auto *csv = dynamic_cast<TekKvSourceCSV *>(s)) {
        // The file's section of schema.ini takes the format and decimal symbol
        // of the page; its other keys (column names and types) stay.
        const QChar delimiter = eCSVDelimiter->text().isEmpty() ? QLatin1Char(';') : eCSVDelimiter->text().at(0);
        const QChar decimal = eCSVDecimal->text().isEmpty() ? QLatin1Char('.') : eCSVDecimal->text().at(0);
        // A schema.ini that cannot be written, for instance in a read-only folder, is logged and
        // the source is kept.
        try {
            csv->SetDelimiter(delimiter);
            csv->SetDecimalSymbol(decimal);
        } catch (const std::exception &e) {
            LogCaught(QStringLiteral("TfKalvoraAddDataWizard"), QStringLiteral("schema.ini: ") + ErrorText(e));
        }
    }
}

TekKvDataset *TfKalvoraAddDataWizard::TmpDataset() const
{
    // Looked up by name on each call and not kept as a pointer, so a dataset deleted elsewhere
    // gives null. A rename therefore has to update FTmpDatasetName as well.
    TekKalvoraDatasetManager *dm = KalvoraDatasetManager();
    return dm && !FTmpDatasetName.isEmpty() ? dm->GetDataset(FTmpDatasetName) : nullptr;
}

void TfKalvoraAddDataWizard::DeleteTmpDataset()
{
    // The logs frame must not write into a dataset that goes.
    if (FLogsFrame)
        FLogsFrame->SetDatasetLogs(nullptr);
    // Fetched before the name is cleared below; it may be null, in which case the remaining steps
    // still reset the state of the frames.
    TekKvDataset *d = TmpDataset();
    // The frames drop the extra sources they added for the dataset (raw
    // model data; screens, water levels, inclinations) and forget it.
    if (FODVFrame && FODVFrameDataset && FODVFrameDataset == d) {
        FODVFrame->RollbackAddedDataSources();
        FODVFrame->SetDatasetODV(nullptr);
    }
    FODVFrameDataset = nullptr;
    // As for the 1D frame, the added sources are rolled back before the frame lets go of the
    // dataset, and both happen before the dataset is deleted.
    if (FWellFrame && dynamic_cast<TekKvDatasetWells *>(d)) {
        FWellFrame->RollbackAddedDataSources();
        FWellFrame->SetDatasetWells(nullptr);
    }
    if (d)
        KalvoraDatasetManager()->DeleteDataset(d);
    // With an empty name TmpDataset returns null, so later calls see that there is none.
    FTmpDatasetName.clear();
}

void TfKalvoraAddDataWizard::CreateTempDataset()
{
    // There is at most one temporary dataset; the former one goes even when no new one follows.
    DeleteTmpDataset();
    const Ot kind = GetChosenObjectType();
    // The same test decides about the object pages, so a dataset appears just for a kind whose
    // pages could be opened.
    if (!ObjectKindUnavailableReason(kind, GetChosenSourceSubType()).isEmpty())
        return; // nothing of a kind this program cannot show
    TekKvDatasetType type = TekKvDatasetType::dstNone;
    switch (kind) {
    case Ot::otGrid: type = TekKvDatasetType::dstGrid; break;
    case Ot::otODV: type = TekKvDatasetType::dstODV; break;
    case Ot::otTDV: type = TekKvDatasetType::dstTDV; break;
    case Ot::otLogs: type = TekKvDatasetType::dstLogs; break;
    case Ot::otSegy: type = TekKvDatasetType::dstSegy; break;
    case Ot::otXYZ:
    case Ot::otGraphs: type = TekKvDatasetType::dstTabular; break;
    // Attribute wells start as an ordinary wells dataset; WellEnter marks it as one with
    // attributes.
    case Ot::otWells:
    case Ot::otAttribWells: type = TekKvDatasetType::dstWells; break;
    case Ot::otGrid3D: type = TekKvDatasetType::dstGrid3D; break;
    case Ot::otFreeformFile: type = TekKvDatasetType::dstFreeformFile; break;
    default: return;
    }
    TekKalvoraDatasetManager *dm = KalvoraDatasetManager();
    if (!dm)
        return;
    TekKvDataset *d = dm->AddNewDataset(type);
    if (!d)
        return;
    // Starts with a unique name made from the type and is renamed after the object at Finish. The
    // name is read back from the dataset, so that TmpDataset finds it.
    d->SetDatasetName(dm->GetUniqueName(DatasetTypeToString(type)));
    d->SetSourceName(FTmpSourceName);
    FTmpDatasetName = d->DatasetName();
    ConfigureDataset();
}

// Carries the choices of the pages over into the temporary dataset, by dataset class. It runs when
// the dataset is made, again when a page is left, before a preview and at Finish, so it must be
// repeatable.
void TfKalvoraAddDataWizard::ConfigureDataset()
{
    TekKvDataset *d = TmpDataset();
    if (!d)
        return;
    const Sst sub = GetChosenSourceSubType();
    if (dynamic_cast<TekKvDatasetODV *>(d)) {
        ConfigureODVDataset();
        return;
    }
    if (dynamic_cast<TekKvDatasetLogs *>(d)) {
        ConfigureLogDataset();
        return;
    }
    if (auto *grid3D = dynamic_cast<TekKvDatasetGrid3D *>(d)) {
        // The whole 3D grid, as when a 3D grid file is added from a menu.
        ConfigureGrid3DDataset(grid3D);
        return;
    }
    if (auto *grid = dynamic_cast<TekKvDatasetGrid *>(d)) {
        // The grid is identified by three IDs. A box without a choice gives -1, which CreateObject
        // takes as "no record" when it looks for a name.
        if (IsModelDB(sub)) {
            grid->ModDBModelID = ChosenID(cbSurfModel, FModelIDs);
            grid->ModDBGridID = ChosenID(cbSurfGrid, FGridIDs);
            grid->ModDBBandID = ChosenID(cbSurfBand, FBandIDs);
            return;
        }
        if (sub != Sst::sstFileGRD && sub != Sst::sstFileASC)
            return;
        // The whole grid: its extent from the file's header.
        try {
            TGrid header(FTmpSourceText, true);
            // An empty header leaves the extents untouched, so the dataset keeps what it had.
            if (header.Empty())
                return;
            TqmExtent cells;
            header.GetExtentCells(&cells);
            FTmpExtent.Assign(&cells);
            // Fixing the extent makes the dataset cover the file's own area; the copy in
            // FTmpExtent serves the comparison with the scene.
            grid->ExtentFixed().Assign(&cells);
            grid->SetExtentIsFixed(true);
        } catch (const std::exception &e) {
            LogCaught(QStringLiteral("TfKalvoraAddDataWizard"), QStringLiteral("grid header: ") + ErrorText(e));
        }
        return;
    }
    if (auto *tab = dynamic_cast<TekKvDatasetTabular *>(d)) {
        // A point file of the portal: the columns the service's point rows
        // have, in the coordinates chosen.
        if (sub == Sst::sstNbPostGreSQL && !FAddingDOI) {
            const TekKvDatasetNbPortalSettings &nb = tab->NbSettings();
            tab->FieldNameX = nb.X_Field();
            tab->FieldNameY = nb.Y_Field();
            tab->FieldNameZ = QStringLiteral("z");
            tab->FieldNameID = QStringLiteral("id");
            tab->Fields.clear();
            tab->From = QStringLiteral("points");
            tab->SQLWhere.clear();
            tab->ZIsDepth = nb.ZIsDepth;
            return;
        }
        if (IsModelDB(sub)) {
            // Digitised points have fixed column names, so the user chooses no columns, and
            // fields, tables and conditions are cleared.
            tab->FieldNameX = QStringLiteral("X");
            tab->FieldNameY = QStringLiteral("Y");
            tab->FieldNameZ = QStringLiteral("Z");
            tab->FieldNameID = QStringLiteral("DigiPointID");
            tab->Fields.clear();
            tab->From.clear();
            tab->SQLWhere.clear();
            // The IDs are set once a digitised model is chosen; before that the dataset keeps its
            // own.
            if (!cbDigiModel->currentText().isEmpty()) {
                tab->ModDBModelID = ChosenID(cbXYZModel, FModelIDs);
                tab->ModDBDigiModelID = ChosenID(cbDigiModel, FDigiModelIDs);
            }
            return;
        }
        // Turns a box into a column name: trimmed, with "(none)" as an empty name, which means
        // that there is no such column.
        auto field = [](QComboBox *ABox) {
            const QString t = ABox->currentText().trimmed();
            return t == kNone ? QString() : t;
        };
        tab->FieldNameX = field(cbX);
        tab->FieldNameY = field(cbY);
        tab->FieldNameZ = field(cbZ);
        tab->FieldNameID = field(cbID);
        tab->Fields = eFields->text().trimmed();
        tab->ZIsDepth = rbZDepth->isChecked();
        // Each line of the box is one condition, so the lines are packed into the delimited form,
        // in which a condition with blanks stays one entry.
        tab->SQLWhere = LinesToDelimited(mWhere->toPlainText());
        // A source with a single table names it itself; the text of the FROM box counts for other
        // sources.
        if (IsSingleTable(FTmpSource))
            tab->From = SingleTableOf(FTmpSource);
        else
            tab->From = eFrom->text().trimmed();
        return;
    }
    // Wells are read as the dataset stands (the national schema, or the
    // tables and columns the well page assigned) from the wizard's source.
    if (auto *wells = dynamic_cast<TekKvDatasetWells *>(d);
        wells && wells->SourceMode() == TekKvSourceModeWells::smwGeneric)
        wells->SourceInfoLayers()->SourceName = FTmpSourceName;
}

// ---------------------------------------------------------------------------
// Start, Local Source and Source Settings

void TfKalvoraAddDataWizard::StartOptionClicked()
{
    // Forgetting the file and its kind makes the derived source type "none", so UpdateSourcePages
    // drops the temporary source of the former option.
    FTmpSourceText.clear();
    eNimboraHostName->clear();
    FTmpSourceNames.clear();
    eSource->clear();
    FChosenKind = FileKindCount;
    for (QRadioButton *r : FKindRadios)
        r->setChecked(false);
    UpdateSourcePages();
}

void TfKalvoraAddDataWizard::SourceFilesChosen(const QStringList &AFiles)
{
    if (AFiles.isEmpty())
        return;
    // The first file drives the pages and settings; with the multiple choice the rest wait in this
    // list for AddFurtherGridFiles.
    FTmpSourceNames = AFiles;
    eSource->setText(AFiles.first());
    for (QGroupBox *b : FKindBoxes)
        b->setEnabled(true);
    // Clears the kind buttons and gives each a reason or none. CSV, databases and text files get
    // none here, because what can be made from them depends on a later choice.
    for (int k = 0; k < FileKindCount; ++k) {
        FKindRadios[size_t(k)]->setChecked(false);
        QString reason;
        switch (k) {
        case fk3DGrid: reason = ObjectKindUnavailableReason(Ot::otGrid3D); break;
        case fkERTXYZ: reason = ObjectKindUnavailableReason(Ot::otTDV, Sst::sstRes2DInv); break;
        case fkLAS: reason = ObjectKindUnavailableReason(Ot::otLogs, Sst::sstLasFile_ASCII); break;
        case fkDXF: reason = ObjectKindUnavailableReason(Ot::otFreeformFile); break;
        case fkSegy: reason = ObjectKindUnavailableReason(Ot::otSegy); break;
        case fkSurferGrid:
        case fkArcInfoASCIIGrid:
        case fkVerticalMapperGrid: reason = ObjectKindUnavailableReason(Ot::otGrid); break;
        default: break;
        }
        SetReason(FKindRadios[size_t(k)], reason);
    }
    const QString ext = QFileInfo(AFiles.first()).suffix().toLower();
    TFileKind kind = FileKindCount;
    // The suffix proposes a kind, which the user can change: .grd is taken as a Surfer grid first
    // though two grid kinds use it, and .gdb as Firebird though a GeoSoft file has it too.
    if (ext == QLatin1String("grd"))
        kind = fkSurferGrid;
    else if (ext == QLatin1String("grd3"))
        kind = fk3DGrid;
    else if (ext == QLatin1String("asc"))
        kind = fkArcInfoASCIIGrid;
    else if (ext == QLatin1String("las"))
        kind = fkLAS;
    else if (ext == QLatin1String("mdb") || ext == QLatin1String("accdb") || ext == QLatin1String("sqlite")
             || ext == QLatin1String("db"))
        kind = fkAccess; // an SQLite database is read where an Access database is
    else if (ext == QLatin1String("fdb") || ext == QLatin1String("gdb"))
        kind = fkFirebird;
    else if (ext == QLatin1String("csv") || ext == QLatin1String("txt"))
        kind = fkCSV;
    else if (ext == QLatin1String("xyz"))
        kind = fkASCII;
    else if (ext == QLatin1String("segy") || ext == QLatin1String("sgy") || ext == QLatin1String("seg"))
        kind = fkSegy;
    else if (ext == QLatin1String("dxf"))
        kind = fkDXF;
    // A proposed kind is chosen as if clicked, but not when its button has just been disabled.
    if (kind != FileKindCount && FKindRadios[size_t(kind)]->isEnabled())
        ChooseFileKind(kind);
    else {
        // Without a kind the derived type is "none", so the updates close the later pages and make
        // no source. LocalSourceNext then asks for a type.
        FChosenKind = FileKindCount;
        FTmpSourceText = eSource->text().trimmed();
        UpdateSourcePages();
        UpdateObjectPages();
    }
}

// Used both by a click and by SourceFilesChosen. It checks one button across all four boxes, shows
// the settings tab of the kind and restarts the source choices.
void TfKalvoraAddDataWizard::ChooseFileKind(TFileKind AKind)
{
    if (AKind < 0 || AKind >= FileKindCount || !FKindRadios[size_t(AKind)]->isEnabled())
        return;
    for (int k = 0; k < FileKindCount; ++k)
        FKindRadios[size_t(k)]->setChecked(k == AKind);
    FChosenKind = AKind;
    switch (AKind) {
    case fkSurferGrid:
    case fk3DGrid:
    case fkArcInfoASCIIGrid:
    case fkVerticalMapperGrid: FSettingsTabs->setCurrentIndex(tsFile); break;
    case fkAccess: FSettingsTabs->setCurrentIndex(tsAccess); break;
    case fkFirebird: FSettingsTabs->setCurrentIndex(tsFirebird); break;
    case fkCSV: FSettingsTabs->setCurrentIndex(tsCSV); break;
    case fkASCII: FSettingsTabs->setCurrentIndex(tsASCII); break;
    case fkGeoSoftGDB: FSettingsTabs->setCurrentIndex(tsGDB); break;
    case fkSegy: FSettingsTabs->setCurrentIndex(tsSegy); break;
    default: FSettingsTabs->setCurrentIndex(tsOther); break;
    }
    // Called after the kind is stored, because the source type is derived from FChosenKind.
    SourceTypeChosen();
}

// Starts over for a new file or kind: earlier database choices and table names would not fit it.
// The source is made first, and the object pages follow from it.
void TfKalvoraAddDataWizard::SourceTypeChosen()
{
    FTmpSourceText = eSource->text().trimmed();
    // Each group returns to "nothing chosen", so the subtype of the former file cannot carry over.
    for (QButtonGroup *g : {FAccessStandard, FAccessGeneric, FFirebirdStandard, FFirebirdGeneric, FASCIIKind})
        UncheckGroup(g);
    FXYZTableNames.clear();
    eFrom->clear();
    if (FChosenKind == fkCSV) {
        // The boxes start from the file's own section of schema.ini when it
        // has one, so that the file is read as it was written.
        kv::TCsvDetectedFormat detected;
        try {
            detected = kv::detectCsvFormat(FTmpSourceText);
        } catch (const std::exception &e) {
            LogCaught(QStringLiteral("TfKalvoraAddDataWizard"), QStringLiteral("schema.ini: ") + ErrorText(e));
        }
        // A null character means that the format was not detected; the box then keeps its present
        // text.
        if (!detected.Delimiter.isNull())
            eCSVDelimiter->setText(QString(detected.Delimiter));
        if (!detected.DecimalSymbol.isNull())
            eCSVDecimal->setText(QString(detected.DecimalSymbol));
    }
    // Remakes the source and clears the dependent choices. UpdateObjectPages has to follow, since
    // its dataset takes the name of the new source.
    UpdateSourcePages();
    UpdateObjectPages();
}

void TfKalvoraAddDataWizard::DatabaseChoiceClicked(QButtonGroup *AClicked, QButtonGroup *AOther)
{
    // Just one of the two groups may hold a choice, because GetChosenSourceSubType would prefer
    // the generic one if both did.
    UncheckGroup(AOther);
    if (AClicked->checkedId() == 3 && (AClicked == FAccessGeneric || AClicked == FFirebirdGeneric)) {
        Refuse(QStringLiteral("2D Geophysical model support not implemented yet"));
        UncheckGroup(AClicked);
    }
    UpdateSourcePages();
    UpdateObjectPages();
}

bool TfKalvoraAddDataWizard::OpenTmpSource()
{
    if (!FTmpSource) {
        Refuse(kNotCompatible, eSource);
        return false;
    }
    QString error;
    if (auto *dbx = dynamic_cast<TekKvSourceDBX *>(FTmpSource)) {
        QString why;
        // A server is tried before the source is opened, so the user learns about host or login
        // here and not from a general "not compatible" message.
        if (!dbx->GetOnline(why)) {
            Refuse(QStringLiteral("The database server %1 cannot be reached or refuses the login.\n%2")
                       .arg(dbx->HostName() + QLatin1Char(':') + QString::number(dbx->Port()), why.trimmed()),
                   eFbHost);
            return false;
        }
    }
    try {
        // Lives in the try block, so the normal cursor is back before a message is shown, also
        // after an exception.
        kv::TWaitCursor wait;
        FTmpSource->SetOpen(true);
    } catch (const ELasWellSectionError &e) {
        // The file is of the right type but lacks what a well needs: the
        // message says what and how to add it.
        LogCaught(QStringLiteral("TfKalvoraAddDataWizard"), e.Message());
        Refuse(e.Message(), eSource);
        return false;
    } catch (const std::exception &e) {
        // Kept for the check below, which treats an exception and a source that quietly stays
        // closed alike.
        error = ErrorText(e);
    }
    // The open state decides, not the absence of an exception; the text of an error is added when
    // there was one.
    if (!FTmpSource->GetOpen()) {
        Refuse(error.isEmpty() ? kNotCompatible : kNotCompatible + QStringLiteral("\n") + error, eSource);
        return false;
    }
    return true;
}

bool TfKalvoraAddDataWizard::TakeTypedSource()
{
    // Returns false just when a path was typed that is not a file; an empty box and an unchanged
    // path count as fine.
    const QString typed = eSource->text().trimmed();
    // editingFinished also fires when the box loses focus. Without this comparison a mere change
    // of focus would choose the file again and reset the kind the user had picked.
    if (typed.isEmpty() || typed == FTmpSourceNames.value(0))
        return true;
    const QFileInfo fi(typed);
    if (!fi.isFile())
        return false;
    SourceFilesChosen({fi.absoluteFilePath()});
    return true;
}

// Leaves the page in one of two ways. Kinds with settings go on to the settings page, which opens
// the source later; the others are opened and checked here.
bool TfKalvoraAddDataWizard::LocalSourceNext()
{
    if (eSource->text().trimmed().isEmpty()) {
        Refuse(QStringLiteral("Please select a source."), eSource);
        return false;
    }
    // Next can be pressed while a new path is still in the box, so it is taken over before the
    // kind is checked.
    if (!TakeTypedSource()) {
        Refuse(QStringLiteral("The file does not exist: ") + eSource->text().trimmed(), eSource);
        return false;
    }
    if (FChosenKind == FileKindCount) {
        Refuse(QStringLiteral("Please select a source type!"));
        return false;
    }
    // These kinds need more information before their source can be opened. DXF, LAS, ERT and grid
    // files do not.
    const bool settings = FChosenKind == fkAccess || FChosenKind == fkFirebird || FChosenKind == fkCSV
                          || FChosenKind == fkASCII || FChosenKind == fkGeoSoftGDB || FChosenKind == fkSegy;
    FWizard->SetPageEnabled(wpSourceSettings, settings);
    // Opening is left to SourceSettingsNext, when delimiter, login or format are known.
    if (settings)
        return true;
    // A converted source still open from before is closed first, so that the file is opened anew.
    CloseConvertedSource();
    if (!OpenTmpSource())
        return false;
    if (GetChosenObjectType() == Ot::otGrid) {
        // A grid file must show a grid header of its kind.
        QString why;
        try {
            // Reads the header alone, as the second argument asks; that is enough to reject a file
            // that is empty or not a 2D grid.
            TGrid header(FTmpSourceText, true);
            if (header.Empty() || !header.Is2D())
                why = QStringLiteral("The file holds no 2D grid.");
        } catch (const std::exception &e) {
            why = ErrorText(e);
        }
        if (!why.isEmpty()) {
            Refuse(kNotCompatible + QStringLiteral("\n") + why, eSource);
            return false;
        }
        // Stores the extent of the grid in FTmpExtent, so it has to come before the comparison
        // with the scene.
        ConfigureDataset();
        WarnOutsideScene();
    }
    // The file may open as a table and still lack columns that 2D models need; that is found here
    // instead of at Finish.
    if (FChosenKind == fkERTXYZ) {
        if (const QString why = ERTColumnsProblem(); !why.isEmpty()) {
            Refuse(kNotCompatible + QStringLiteral("\n") + why, eSource);
            return false;
        }
    }
    // The same pattern as for 2D grids: check the file, store the extent, then warn.
    if (GetChosenObjectType() == Ot::otGrid3D) {
        const QString why = Grid3DFileProblem(FTmpSourceText);
        if (!why.isEmpty()) {
            Refuse(kNotCompatible + QStringLiteral("\n") + why, eSource);
            return false;
        }
        ConfigureDataset();
        WarnOutsideScene();
    }
    return true;
}

// Two extents miss each other when one begins beyond the end of the other in X or Y. A scene from
// 0 to 100 and a grid from 100 to 200 touch and give no warning; a grid from 101 does. It is a
// warning and does not stop Next. Without project settings the extent is compared with itself, so
// nothing is shown.
void TfKalvoraAddDataWizard::WarnOutsideScene()
{
    const TqmExtent &scene = ProjectSettings() ? ProjectSettings()->SceneExtent() : FTmpExtent;
    if (FTmpExtent.MinX() > scene.MaxX() || scene.MinX() > FTmpExtent.MaxX() || FTmpExtent.MinY() > scene.MaxY()
        || scene.MinY() > FTmpExtent.MaxY())
        AskUser(QStringLiteral("Grid extent does not overlap scene extent!") + QStringLiteral("\r\r")
                    + SceneExtentMoveAdvice(),
                TMsgDlgType::mtWarning, {TMsgDlgBtn::mbOK});
}

// Brings the page up to date on entry: the text preview restarts, and the database choices are
// enabled according to what can be made now.
void TfKalvoraAddDataWizard::SettingsEnter()
{
    // Resets the count that "Read More Lines" had raised for an earlier file.
    if (FSettingsTabs->currentIndex() == tsCSV) {
        FCSVPreviewLines = 1;
        ReadCSVPreview();
    }
    // Kinds this program cannot make are offered disabled, with the reason.
    // A GERDA database gives 1D models, 2D models and logs.
    for (const auto &[group, gerda] :
         {std::pair{FAccessStandard, Sst::sstAccessGerda}, std::pair{FFirebirdStandard, Sst::sstFirebirdGerda}}) {
        // The GERDA choice stays open as long as one of its three kinds is available. The reason
        // for 1D models is shown only when logs and 2D models are unavailable too.
        QString why = ObjectKindUnavailableReason(Ot::otODV, gerda);
        if (!why.isEmpty()
            && (ObjectKindUnavailableReason(Ot::otLogs, gerda).isEmpty()
                || ObjectKindUnavailableReason(Ot::otTDV, gerda).isEmpty()))
            why.clear();
        SetReason(group->button(0), why);
    }
    // The other two standard formats are judged by their main kind: wells for JUPITER, grids for a
    // model database.
    SetReason(FAccessStandard->button(1), ObjectKindUnavailableReason(Ot::otWells));
    SetReason(FFirebirdStandard->button(1), ObjectKindUnavailableReason(Ot::otWells));
    SetReason(FAccessStandard->button(2), ObjectKindUnavailableReason(Ot::otGrid));
    SetReason(FFirebirdStandard->button(2), ObjectKindUnavailableReason(Ot::otGrid));
    const QString wellsGeneric = ObjectKindUnavailableReason(Ot::otWells);
    for (QButtonGroup *g : {FAccessGeneric, FFirebirdGeneric}) {
        SetReason(g->button(0), ObjectKindUnavailableReason(Ot::otODV, Sst::sstAccess));
        SetReason(g->button(1), wellsGeneric);
        SetReason(g->button(2), ObjectKindUnavailableReason(Ot::otXYZ));
    }
    // Asked for the Access group alone, because the Firebird group has no button 4.
    SetReason(FAccessGeneric->button(4), ObjectKindUnavailableReason(Ot::otGraphs));
}

// Shows the start of the file as plain text, so the user can see which delimiter and decimal
// separator it uses. A file that cannot be opened gives an empty preview.
void TfKalvoraAddDataWizard::ReadCSVPreview()
{
    QFile f(eSource->text().trimmed());
    QStringList lines;
    if (f.open(QIODevice::ReadOnly)) {
        QTextStream in(&f);
        // On entry the count is 1, so up to 101 lines are read; each is cut at 1024 characters,
        // which keeps a file without line breaks from filling the box.
        const int want = FCSVPreviewLines + 100;
        while (!in.atEnd() && lines.size() < want)
            lines << in.readLine().left(1024);
    }
    mCSVPreview->setPlainText(lines.join(QLatin1Char('\n')));
}

// Checks in the order in which things depend on each other: a format, the settings of a converted
// file, opening the source, its content, and last the kind of data.
bool TfKalvoraAddDataWizard::SourceSettingsNext()
{
    const Sst sub = GetChosenSourceSubType();
    if (sub == Sst::sstNone) {
        Refuse(QStringLiteral("Select source and source type"));
        return false;
    }
    if (auto *ascii = dynamic_cast<TekKvSourceASCII *>(FTmpSource)) {
        // A text file cannot be converted before its layout is known, so the user is sent to the
        // settings button.
        if (sub == Sst::sstASCIIFile && !ascii->SourceASCIISettings().HasValues()) {
            Refuse(QStringLiteral("Please press the source settings button and set up the source"), bASCIISettings);
            return false;
        }
        if (sub == Sst::sstTmpDB_GDB) {
            // The converter reads the database with this login.
            ascii->SourceASCIISettings().DBUser = eGdbUser->text().trimmed();
            ascii->SourceASCIISettings().DBPwd = eGdbPassword->text();
            ascii->SourceASCIISettings().InitializeForXYZ();
        }
    }
    // Has to follow the login and layout above, which the conversion uses on opening.
    if (!OpenTmpSource())
        return false;
    if (sub == Sst::sstAccessJupiter || sub == Sst::sstFirebirdJupiter) {
        // The wells of the national schema are read from BOREHOLE and its tables.
        bool ok = false;
        try {
            // An exception here leaves ok false, so a table that cannot be checked is treated as
            // absent.
            ok = FTmpSource->TableExists(QStringLiteral("BOREHOLE"));
        } catch (const std::exception &e) {
            LogCaught(QStringLiteral("TfKalvoraAddDataWizard"), QStringLiteral("table check: ") + ErrorText(e));
        }
        if (!ok) {
            Refuse(QStringLiteral("The database has no table BOREHOLE: it does not hold wells in the JUPITER format."));
            return false;
        }
    }
    // For the subtypes listed, the kind is chosen on a later page, so having none yet is no reason
    // to stop here. For the rest this page was the place to choose.
    if (GetChosenObjectType() == Ot::otNone && !IsCSV(sub) && !IsModelDB(sub) && !IsGerda(sub)
        && sub != Sst::sstASCIIFile && sub != Sst::sstTmpDB_GDB) {
        Refuse(QStringLiteral("Select data type"));
        return false;
    }
    return true;
}

// Works just while nothing is chosen, so coming back to the page keeps the user's choice. Each
// kind is offered or disabled for this particular subtype.
void TfKalvoraAddDataWizard::CSVEnter()
{
    if (FCSVKind->checkedId() < 0) {
        for (int i = 0; i < 7; ++i) {
            static const Ot kinds[7] = {Ot::otXYZ,    Ot::otWells, Ot::otODV,        Ot::otLogs,
                                        Ot::otGraphs, Ot::otTDV,   Ot::otAttribWells};
            SetReason(FCSVKind->button(i), ObjectKindUnavailableReason(kinds[i], GetChosenSourceSubType()));
        }
        // Points are preselected. setChecked does not raise buttonClicked, so the object pages
        // have to be updated by hand afterwards.
        if (FCSVKind->button(0)->isEnabled())
            FCSVKind->button(0)->setChecked(true);
        UpdateObjectPages();
    }
}

bool TfKalvoraAddDataWizard::CSVNext()
{
    if (FCSVKind->checkedId() < 0) {
        Refuse(QStringLiteral("Select data type"));
        return false;
    }
    return true;
}

// ---------------------------------------------------------------------------
// XYZ Points

// ---------------------------------------------------------------------------
// Wells of any layout

QWidget *TfKalvoraAddDataWizard::BuildWellPage()
{
    auto *page = new QWidget;
    auto *l = new QVBoxLayout(page);
    FWellFrame = new TfekKalvoraWellDatasetFrame(page);
    l->addWidget(FWellFrame);
    // The wizard's previews follow the frame's state while the page shows.
    FWellFrame->PreviewSQLEnabled = [this](bool AValue) {
        // The buttons are shared with other pages, so a report that arrives while another page
        // shows is ignored; entering the well page asks the frame again.
        if (FWizard->ActivePage() == wpObjectWell)
            bPreviewSQL->setEnabled(AValue);
    };
    FWellFrame->PreviewDataEnabled = [this](bool AValue) {
        if (FWizard->ActivePage() == wpObjectWell)
            bPreviewData->setEnabled(AValue);
    };
    return page;
}

void TfKalvoraAddDataWizard::WellEnter()
{
    // The source may have been remade under another name since the dataset was created, so the
    // name is written again.
    if (auto *wells = dynamic_cast<TekKvDatasetWells *>(TmpDataset())) {
        wells->SetSourceName(FTmpSourceName);
        // Attribute wells: the layers carry attribute columns.
        if (GetChosenObjectType() == Ot::otAttribWells) {
            wells->FieldInfoLayers()->IsAttributeWell = true;
            wells->SetDatasetSubType(TekKvDatasetSubType::dsstAttributeWell);
        }
        // Handed over after the attribute flags are set, so that the frame sees the dataset in its
        // final form.
        FWellFrame->SetDatasetWells(wells);
    }
}

bool TfKalvoraAddDataWizard::WellNext()
{
    // The frame checks the tables and the field assignment, says what is
    // missing, and writes its choices into the dataset.
    return FWellFrame->DoValidate() && FWellFrame->DatasetWells() != nullptr;
}

// Loads the models into a box and into FModelIDs in the same order, which ChosenID relies on. The
// surface and XYZ pages share FModelIDs, so each loads it again on entry.
void TfKalvoraAddDataWizard::FillModels(QComboBox *ACombo)
{
    FModelIDs.Clear();
    try {
        // A source that is no database gives a null query, and the list stays empty. The query is
        // moved into the call and cannot be used afterwards.
        if (TModelDBQuery q = GetModelDBQuery()) {
            if (FUseModelType)
                ModelDBGetModelsWithLayerTypes(std::move(q), FModelIDs, FSelectedModelTypeIDs);
            else
                ModelDBGetModels(std::move(q), FModelIDs);
        }
    } catch (const std::exception &e) {
        LogCaught(QStringLiteral("TfKalvoraAddDataWizard"), QStringLiteral("models: ") + ErrorText(e));
        Refuse(ErrorText(e));
    }
    // Runs after an error as well, so the box does not go on showing entries that FModelIDs no
    // longer holds.
    ModelDBIDsToComboBox(ACombo, FModelIDs, -1);
}

// One call for two questions: an empty ATable asks for the tables, a table name for its columns.
// The source is opened first if need be, and a failure is thrown for the caller to show.
void TfKalvoraAddDataWizard::CloudTableOrFieldNames(TekKvSourceNimbora *ASource, const QString &ATable,
                                                    QStringList &ANames)
{
    ANames.clear();
    if (!ASource->GetOpen())
        ASource->SetOpen(true);
    if (!ASource->GetOpen())
        throw ESourceError(QStringLiteral("Nimbora source %1 does not open").arg(ASource->SourceName()));
    // Without a client the list stays empty, and no error is raised.
    if (TekNbClient *c = ASource->NimboraClient())
        c->GetTableOrFieldNames(ANames, ASource->DataType(), ASource->DataName(), ASource->DataVersion(),
                                ASource->TOCRecord().SrcDriverName, ATable);
}

// Runs each time the page is entered and starts the table choice anew. The column boxes keep their
// earlier names where the new tables still have them.
void TfKalvoraAddDataWizard::InitXYZPage()
{
    if (IsModelDB(GetChosenSourceSubType())) {
        FillModels(cbXYZModel);
        FillDigiModels();
        return;
    }
    // Held during the refill and released after the column boxes are done.
    FInitializing = true;
    FXYZTableNames.clear();
    rbZElevation->setChecked(true);
    const bool csv = IsSingleTable(FTmpSource);
    // There is one table and it cannot be changed, so its name is shown in a locked box.
    if (csv) {
        eFrom->setText(SingleTableOf(FTmpSource));
        eFrom->setEnabled(false);
    } else {
        eFrom->setText(QString());
        eFrom->setEnabled(true);
    }
    cbTables->clear();
    auto *db = dynamic_cast<TekKvSourceDatabase *>(FTmpSource);
    auto *cloud = dynamic_cast<TekKvSourceNimbora *>(FTmpSource);
    // For databases and cloud sources the tables are listed, and the user adds them one by one;
    // until then no column names are offered.
    if ((db || cloud) && !csv) {
        QStringList tables;
        try {
            if (db)
                db->GetTableNames(tables);
            else
                CloudTableOrFieldNames(cloud, QString(), tables);
        } catch (const std::exception &e) {
            Refuse(ErrorText(e));
        }
        cbTables->setEditable(false);
        cbTables->addItems(tables);
        // No table is preselected, so that "Add" without a choice does nothing.
        cbTables->setCurrentIndex(-1);
        cbTables->setEnabled(true);
        bAddTable->setEnabled(true);
        bResetTables->setEnabled(true);
    } else {
        // A source without a choice of tables keeps the controls visible but disabled.
        cbTables->setEditable(true);
        cbTables->setEnabled(false);
        bAddTable->setEnabled(false);
        bResetTables->setEnabled(false);
    }
    FillFieldBoxes();
    FInitializing = false;
}

// Offers the columns of the chosen tables in the four boxes, or lets the user type them while no
// table is known.
void TfKalvoraAddDataWizard::FillFieldBoxes()
{
    // Read before the boxes are cleared, so that the choices survive when a further table is
    // added.
    const QString prevX = cbX->currentText(), prevY = cbY->currentText(), prevZ = cbZ->currentText(),
                  prevID = cbID->currentText();
    QStringList coords, ids;
    bool lists = false;
    auto *db = dynamic_cast<TekKvSourceDatabase *>(FTmpSource);
    const bool csv = IsSingleTable(FTmpSource);
    try {
        // A text file has its one table, so its columns are listed at once. Coordinates take
        // number types; IDs also accept text but no floating-point columns.
        if (db && csv) {
            const QString table = SingleTableOf(FTmpSource);
            db->GetFieldNames(coords,
                              {TFieldType::ftSmallint, TFieldType::ftInteger, TFieldType::ftWord, TFieldType::ftFloat},
                              table);
            db->GetFieldNames(ids,
                              {TFieldType::ftString, TFieldType::ftSmallint, TFieldType::ftInteger, TFieldType::ftWord,
                               TFieldType::ftWideString},
                              table);
            // Tells the boxes below that real column names are at hand; otherwise they become
            // editable.
            lists = true;
        } else if (db && !FXYZTableNames.isEmpty()) {
            // Databases know more number types than text files do, so the sets are wider here.
            const TFieldTypeSet coordTypes{TFieldType::ftSmallint, TFieldType::ftInteger,  TFieldType::ftWord,
                                           TFieldType::ftFloat,    TFieldType::ftBCD,      TFieldType::ftLargeint,
                                           TFieldType::ftLongWord, TFieldType::ftShortint, TFieldType::ftByte,
                                           TFieldType::ftExtended, TFieldType::ftSingle};
            const TFieldTypeSet idTypes{TFieldType::ftString,   TFieldType::ftSmallint,   TFieldType::ftInteger,
                                        TFieldType::ftWord,     TFieldType::ftWideString, TFieldType::ftLargeint,
                                        TFieldType::ftLongWord, TFieldType::ftShortint,   TFieldType::ftByte};
            // The boxes show the union of the columns of the chosen tables; a name found in two
            // tables appears once.
            for (const QString &t : FXYZTableNames) {
                QStringList c, i;
                db->GetFieldNames(c, coordTypes, t);
                db->GetFieldNames(i, idTypes, t);
                for (const QString &n : c)
                    if (!coords.contains(n))
                        coords << n;
                for (const QString &n : i)
                    if (!ids.contains(n))
                        ids << n;
            }
            lists = true;
        } else if (auto *cloud = dynamic_cast<TekKvSourceNimbora *>(FTmpSource); cloud && !FXYZTableNames.isEmpty()) {
            // The service names the columns without their types.
            for (const QString &t : FXYZTableNames) {
                QStringList c;
                CloudTableOrFieldNames(cloud, t, c);
                for (const QString &n : c)
                    if (!coords.contains(n))
                        coords << n;
            }
            ids = coords;
            lists = true;
        }
    } catch (const std::exception &e) {
        Refuse(ErrorText(e));
    }
    // Refills one box. ANone adds "(none)" as the first entry, for columns the user may leave out.
    auto fill = [&](QComboBox *ABox, const QStringList &AItems, bool ANone, const QString &APrev,
                    const QString &ADefault) {
        ABox->clear();
        // With known columns the user picks from the list; without them the box can be typed into
        // and keeps the earlier name as its sole proposal.
        ABox->setEditable(!lists);
        QStringList items;
        if (ANone)
            items << kNone;
        if (lists)
            items << AItems;
        else if (!APrev.isEmpty() && APrev != kNone)
            items << APrev;
        ABox->addItems(items);
        SelectOrFirst(ABox, APrev, ADefault);
        if (ANone && lists && ABox->currentIndex() == 0 && APrev.isEmpty()) {
            const int i = ABox->findText(ADefault);
            if (i > 0)
                ABox->setCurrentIndex(i);
        }
    };
    fill(cbX, coords, false, prevX, QStringLiteral("X"));
    fill(cbY, coords, false, prevY, QStringLiteral("Y"));
    // X and Y must name a column, while Z and ID may be left out; graphs are stricter, which
    // XYZNext checks.
    fill(cbZ, coords, true, prevZ, QStringLiteral("Z"));
    fill(cbID, ids, true, prevID, QStringLiteral("ID"));
}

// Each table can be added once, compared without regard to case. The FROM text is written anew
// from the list, so two tables "A" and "B" give "A,B".
void TfKalvoraAddDataWizard::AddFromTable()
{
    const QString t = cbTables->currentText().trimmed();
    if (t.isEmpty() || FXYZTableNames.contains(t, Qt::CaseInsensitive))
        return;
    FXYZTableNames << t;
    // Taken out of the list so that it is not offered again; "Reset" brings it back.
    cbTables->removeItem(cbTables->currentIndex());
    cbTables->setCurrentIndex(-1);
    eFrom->setText(FXYZTableNames.join(QLatin1Char(',')));
    FillFieldBoxes();
}

// The boxes are emptied before the page is set up again; otherwise FillFieldBoxes would take their
// text as the earlier choice.
void TfKalvoraAddDataWizard::ResetFromTables()
{
    FXYZTableNames.clear();
    eFrom->clear();
    for (QComboBox *b : {cbX, cbY, cbZ, cbID})
        b->clear();
    eFields->setText(QStringLiteral("*"));
    // Fetches the tables again, which restores the names that "Add" took out of the list.
    InitXYZPage();
}

// Lists the digitised models of the chosen model, narrowed by the model types if that limit is on.
// Without a chosen model the box is emptied.
void TfKalvoraAddDataWizard::FillDigiModels()
{
    FDigiModelIDs.Clear();
    const int model = ChosenID(cbXYZModel, FModelIDs);
    try {
        if (cbXYZModel->currentIndex() >= 0)
            if (TModelDBQuery q = GetModelDBQuery()) {
                if (FUseModelType)
                    ModelDBGetDigiModelsWithLayerTypes(std::move(q), FDigiModelIDs, model, FSelectedModelTypeIDs);
                else
                    ModelDBGetDigiModels(std::move(q), FDigiModelIDs, model);
            }
    } catch (const std::exception &e) {
        Refuse(ErrorText(e));
    }
    // The box and FDigiModelIDs are filled together, because ConfigureDataset turns the row back
    // into an ID.
    ModelDBIDsToComboBox(cbDigiModel, FDigiModelIDs, -1);
}

// Lets the page go when the choices name real columns, and then writes them into the dataset. For
// a model database it is enough that both IDs are chosen.
bool TfKalvoraAddDataWizard::XYZNext()
{
    if (IsModelDB(GetChosenSourceSubType())) {
        if (cbXYZModel->currentText().isEmpty()) {
            Refuse(QStringLiteral("Select Model ID"), cbXYZModel);
            return false;
        }
        if (cbDigiModel->currentText().isEmpty()) {
            Refuse(QStringLiteral("Select Digi Model ID"), cbDigiModel);
            return false;
        }
        ConfigureDataset();
        return true;
    }
    // Trimmed, because the boxes can be typed into while no tables are known.
    const QString x = cbX->currentText().trimmed(), y = cbY->currentText().trimmed();
    const bool csv = IsSingleTable(FTmpSource);
    const QString table = csv ? SingleTableOf(FTmpSource) : eFrom->text().trimmed();
    if (x.isEmpty() || y.isEmpty()) {
        // An empty list in a box that cannot be typed into means that the table has no number
        // columns. Asking the user to select one would not help, so another message is given.
        if (cbX->count() == 0 && !cbX->isEditable())
            Refuse(QStringLiteral("The table %1 has no numeric columns for X and Y.").arg(table), cbX);
        else
            Refuse(x.isEmpty() ? QStringLiteral("Select X field") : QStringLiteral("Select Y field"),
                   x.isEmpty() ? cbX : cbY);
        return false;
    }
    // Graphs are grouped by ID and placed at X, Y and Z.
    if (GetChosenObjectType() == Ot::otGraphs) {
        if (cbID->currentText() == kNone) {
            Refuse(QStringLiteral("Select ID field"), cbID);
            return false;
        }
        if (cbZ->currentText() == kNone) {
            Refuse(QStringLiteral("Select Z field"), cbZ);
            return false;
        }
    }
    // Comes after the column tests; a source with a single table names it itself and cannot fail
    // here.
    if (!csv && table.isEmpty()) {
        Refuse(QStringLiteral("Select FROM table name"), eFrom);
        return false;
    }
    // The named columns must be columns of the tables.
    if (auto *db = dynamic_cast<TekKvSourceDatabase *>(FTmpSource)) {
        QStringList all;
        try {
            for (const QString &t : table.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
                // A table may carry an alias ("BOREHOLE B").
                QString name = t.trimmed(), bare, alias;
                // An entry such as "BOREHOLE B" is no table name as it stands. It is split, and
                // the bare name "BOREHOLE" is used if it is a table; otherwise the entry stays
                // whole and reading it reports the problem.
                if (db->CheckedTableName(name).isEmpty() && SQLSplitTableAlias(name, bare, alias)
                    && !db->CheckedTableName(bare).isEmpty())
                    name = bare;
                QStringList names;
                db->GetFieldNames(names, name);
                all << names;
            }
        } catch (const std::exception &e) {
            Refuse(QStringLiteral("The table %1 cannot be read.\n%2").arg(table, ErrorText(e)), eFrom);
            return false;
        }
        // Gathers what is missing from the four boxes, so that one message names it all.
        QStringList missing;
        for (QComboBox *b : {cbX, cbY, cbZ, cbID}) {
            // With "B.XUTM" the part after the last dot is compared; without a dot lastIndexOf
            // gives -1, and mid(0) keeps the whole name.
            const QString n = b->currentText().trimmed();
            // A column named with its table ("B.XUTM") is looked for by its own name.
            const QString column = n.mid(n.lastIndexOf(QLatin1Char('.')) + 1).trimmed();
            if (!n.isEmpty() && n != kNone && !all.contains(column, Qt::CaseInsensitive))
                missing << n;
        }
        if (!missing.isEmpty()) {
            Refuse(QStringLiteral("Required fields not found in %1: %2").arg(table, missing.join(QStringLiteral(", "))),
                   cbX);
            return false;
        }
    }
    ConfigureDataset();
    return true;
}

// Shows either the statement or the rows for the present settings. They are written into the
// dataset first, so the preview matches the controls and not the last Next.
void TfKalvoraAddDataWizard::PreviewXYZ(bool AData)
{
    ConfigureDataset();
    auto *tab = dynamic_cast<TekKvDatasetTabular *>(TmpDataset());
    if (!tab)
        return;
    // Limits the preview to the scene extent, as the object will be; without project settings the
    // wizard's own extent stands in.
    const TqmExtent scene = ProjectSettings() ? ProjectSettings()->SceneExtent() : FTmpExtent;
    try {
        if (AData)
            tab->PreviewData(&scene, nullptr, tab->FieldNameX, tab->FieldNameY, tab->FieldNameZ, tab->FieldNameID,
                             tab->Fields, tab->From, tab->SQLWhere);
        else
            tab->PreviewSQL(&scene, nullptr, tab->FieldNameX, tab->FieldNameY, tab->FieldNameZ, tab->FieldNameID,
                            tab->Fields, tab->From, tab->SQLWhere);
    } catch (const std::exception &e) {
        FLastMessage = ErrorText(e);
        AskUser(FLastMessage, TMsgDlgType::mtError, {TMsgDlgBtn::mbOK});
    }
}

// ---------------------------------------------------------------------------
// Finish

QString TfKalvoraAddDataWizard::DefaultGroup(TekObjectType AKind) const
{
    // Kinds that are not listed get an empty name and are placed without a group, or their create
    // method picks one.
    switch (AKind) {
    case Ot::otGrid: return QStringLiteral("Surfaces");
    case Ot::otXYZ: return QStringLiteral("Points");
    case Ot::otWells:
    case Ot::otODV:
    case Ot::otTDV:
    case Ot::otLogs: return QStringLiteral("Data");
    case Ot::otProfile: return QStringLiteral("Profiles");
    case Ot::otGrid3D: return QStringLiteral("3D Grids");
    case Ot::otFreeformFile:
    case Ot::otGraphs: return QStringLiteral("Data");
    default: return {};
    }
}

void TfKalvoraAddDataWizard::FinishEnter()
{
    PrepareObjectName();
    FillGroupList();
}

void TfKalvoraAddDataWizard::PrepareObjectName()
{
    // Objects of the model database are named after their records, grids
    // chosen several at once after their files, a model by its import.
    const Ot kind = GetChosenObjectType();
    const bool modelDB = IsModelDB(GetChosenSourceSubType());
    const bool automatic = ((kind == Ot::otGrid || kind == Ot::otGrid3D) && (modelDB || NamedAfterFiles(kind)))
                           || ((kind == Ot::otXYZ || kind == Ot::otProfile) && modelDB) || kind == Ot::otModel;
    // The placeholder also gets past the test for an empty name in FinishClick. The real name
    // comes later, from the database record, the file or the import.
    if (automatic) {
        leObjectName->setText(QStringLiteral("(automatic)"));
    } else if (leObjectName->text() == QLatin1String("(automatic)")) {
        // After a change to a kind the user has to name, the placeholder is removed, so that it
        // does not become the name of an object.
        leObjectName->clear();
    }
    leObjectName->setEnabled(!automatic);
}

// Reads one text field of the first row found. An empty result covers no query, no row, a null
// field and a failure, and the callers then keep the name they have.
QString TfKalvoraAddDataWizard::ModelDBText(const QString &ASQL, const std::vector<std::pair<QString, int>> &AParams,
                                            const QString &AField)
{
    // A statement that finds nothing, or fails, leaves the name as it was.
    try {
        TModelDBQuery q = GetModelDBQuery();
        // A source that is no database gives no query.
        if (!q)
            return QString();
        q->SQL() = ASQL.split(QLatin1Char('\n'));
        // The values are bound as parameters and not pasted into the statement.
        for (const auto &[name, value] : AParams)
            q->ParamByName(name, value);
        q->Open();
        // Eof is tested before the field is read, since without a row there is no field value.
        return q->Eof() || q->FieldByName(AField).IsNull() ? QString() : q->FieldByName(AField).AsString();
    } catch (const std::exception &e) {
        LogCaught(QStringLiteral("TfKalvoraAddDataWizard"), QStringLiteral("model database: ") + ErrorText(e));
        return QString();
    }
}

TModelDBQuery TfKalvoraAddDataWizard::GetModelDBQuery()
{
    auto *db = dynamic_cast<TekKvSourceDatabase *>(FTmpSource);
    return db ? db->GetQuery() : nullptr;
}

// Row i of the box stands for entry i of the list, so AIDs must be the list that the box was
// filled from. No choice, or a row beyond the list, gives -1.
int TfKalvoraAddDataWizard::ChosenID(const QComboBox *ABox, const TekModelDBIDs &AIDs)
{
    const int i = ABox->currentIndex();
    return ABox->currentText().isEmpty() || i < 0 || i >= AIDs.Count() ? -1 : AIDs.Items(i)->ID;
}

// Entering the page drops an earlier limit, because the types may belong to another database.
// Later lists show all models until the limit is switched on again.
void TfKalvoraAddDataWizard::ModelTypeEnter()
{
    FModelTypeIDs.Clear();
    FSelectedModelTypeIDs.Clear();
    lbModelTypes->clear();
    cbUseModelType->setChecked(false);
    FUseModelType = false;
    try {
        if (TModelDBQuery q = GetModelDBQuery())
            ModelDBGetLayerTypes(std::move(q), FModelTypeIDs);
    } catch (const std::exception &e) {
        Refuse(ErrorText(e));
    }
    // Fills the list in the order of FModelTypeIDs, which the selection handler relies on.
    ModelDBIDsToListBox(lbModelTypes, FModelTypeIDs);
    const bool any = FModelTypeIDs.Count() > 0;
    cbUseModelType->setEnabled(any);
    if (auto *label = findChild<QLabel *>(QStringLiteral("lblModelType")))
        label->setEnabled(any);
    // The list is enabled by the check box, which starts unchecked.
    lbModelTypes->setEnabled(false);
}

void TfKalvoraAddDataWizard::SurfaceEnter()
{
    if (!IsModelDB(GetChosenSourceSubType()))
        return;
    // Choosing by code does not raise activated, so the chain from model to grid to band is
    // started by hand here.
    FillModels(cbSurfModel);
    FillSurfaceGrids();
}

// Reads the grids of the chosen model and then the bands of the grid now selected, so the three
// boxes stay in step.
void TfKalvoraAddDataWizard::FillSurfaceGrids()
{
    FGridIDs.Clear();
    const int model = ChosenID(cbSurfModel, FModelIDs);
    try {
        // A selected row is enough, even if its ID should be negative; with nothing selected the
        // database is not asked.
        if (model >= 0 || cbSurfModel->currentIndex() >= 0)
            if (TModelDBQuery q = GetModelDBQuery()) {
                if (FUseModelType)
                    ModelDBGetGridsWithLayerTypes(std::move(q), FGridIDs, model, FSelectedModelTypeIDs);
                else
                    ModelDBGetGrids(std::move(q), FGridIDs, model);
            }
    } catch (const std::exception &e) {
        Refuse(ErrorText(e));
    }
    ModelDBIDsToComboBox(cbSurfGrid, FGridIDs, -1);
    // Called even when no grid was found, so that the bands of the former grid disappear.
    FillSurfaceBands();
}

void TfKalvoraAddDataWizard::FillSurfaceBands()
{
    FBandIDs.Clear();
    const int grid = ChosenID(cbSurfGrid, FGridIDs);
    try {
        if (grid >= 0 || cbSurfGrid->currentIndex() >= 0)
            if (TModelDBQuery q = GetModelDBQuery())
                ModelDBGetGridBands(std::move(q), FBandIDs, grid);
    } catch (const std::exception &e) {
        Refuse(ErrorText(e));
    }
    ModelDBIDsToComboBox(cbSurfBand, FBandIDs, -1);
}

// The boxes are tested in the order in which they depend on each other, so the message names the
// first choice that is missing.
bool TfKalvoraAddDataWizard::SurfaceNext()
{
    const std::pair<QComboBox *, const char *> boxes[] = {
        {cbSurfModel, "Select Model ID"}, {cbSurfGrid, "Select Grid ID"}, {cbSurfBand, "Select Grid Band ID"}};
    for (const auto &[box, message] : boxes)
        if (box->currentText().isEmpty()) {
            Refuse(QString::fromLatin1(message), box);
            return false;
        }
    ConfigureDataset();
    return true;
}

void TfKalvoraAddDataWizard::FillGroupList()
{
    // A mesh or graphs go to "Data" when no group is given, but none is proposed.
    const Ot kind = GetChosenObjectType();
    FillGroupList(cboGroup, kind == Ot::otFreeformFile || kind == Ot::otGraphs ? QString() : DefaultGroup(kind));
}

// Lists the plain groups of the project and selects the default if it exists. A default without a
// group leaves the box empty; CreateObject still falls back on it.
void TfKalvoraAddDataWizard::FillGroupList(QComboBox *ABox, const QString &ADefault)
{
    ABox->clear();
    std::vector<TekKvObject *> groups;
    TekKalvoraManager::GetKvObjects(groups,
                                    [](TekKvObject *o) { return o->ClassName() == QLatin1String("TekKvObject"); });
    QStringList names;
    // Goes through the groups from the last to the first, and a name that occurs twice is listed
    // once.
    for (auto it = groups.rbegin(); it != groups.rend(); ++it) {
        const QString n = (*it)->DisplayName();
        // These three groups are not offered as a place for added data.
        if (n == QLatin1String("Layers") || n == QLatin1String("Regions") || n == QLatin1String("Lights"))
            continue;
        if (!names.contains(n))
            names << n;
    }
    ABox->addItems(names);
    // An empty default must not be searched for, so it goes straight to "no selection".
    const int i = ADefault.isEmpty() ? -1 : ABox->findText(ADefault, Qt::MatchExactly);
    ABox->setCurrentIndex(i);
    if (i < 0)
        ABox->setEditText(QString());
}

// Gives the dataset a name made from the object's, so the two can be recognised together. Without
// a usable name, or when it already has that name, nothing happens.
void TfKalvoraAddDataWizard::RenameDatasetAfterObject(const QString &AObjectName)
{
    TekKvDataset *d = TmpDataset();
    TekKalvoraDatasetManager *dm = KalvoraDatasetManager();
    if (!d || !dm)
        return;
    const QString base = kv::adddata::DatasetNameFromObjectName(AObjectName);
    // The test comes before GetUniqueName, which would otherwise find the dataset's own name taken
    // and add to it.
    if (base.isEmpty() || base.compare(d->DatasetName(), Qt::CaseInsensitive) == 0)
        return;
    const QString name = dm->GetUniqueName(base);
    // The clients are told while the dataset still has its old name, because they are found and
    // renamed by that name.
    std::vector<IekKvDatasetClient *> clients;
    dm->GetDatasetClients(d->DatasetName(), clients);
    for (IekKvDatasetClient *c : clients)
        c->RenameDataset(d->DatasetName(), name);
    d->SetDatasetName(name);
    // TmpDataset searches by this name and would lose the dataset otherwise.
    FTmpDatasetName = name;
}

// Finds the place in three steps: the named group, else the parent given to the wizard, else the
// root of the scene. Throws when none exists, and FinishClick then cleans up.
void TfKalvoraAddDataWizard::PlaceObject(TekKvObject *AObject, const QString &AGroupName)
{
    TekKalvoraManager *m = ObjectManager();
    TekKvObject *owner = FParentObject;
    if (!AGroupName.isEmpty() && m)
        if (TekKvObject *g = m->GetKvObjectGroup(AGroupName, true))
            owner = g;
    // Reached when no group was named or could be had and the wizard has no parent object.
    if (!owner) {
        TekKalvora *scene = TekKalvoraManager::Scene();
        owner = scene ? static_cast<TekKvObject *>(scene->KvRootObject()) : nullptr;
    }
    if (!owner)
        throw kv::EKvError(QStringLiteral("No project is open"));
    // If the terrain surface lies below that owner, the object goes beside it, into the terrain's
    // own parent.
    TekKvObject *into = owner;
    if (TekKvSurface *terrain = TerrainSurfaceWithin(owner))
        if (auto *p = dynamic_cast<TekKvObject *>(terrain->Parent()))
            into = p;
    // Inserted as the first child, and the node is opened so that the new object can be seen.
    into->Insert(0, AObject);
    into->SetTreeNodeExpanded(true);
    if (m)
        m->RefreshTree();
}

bool TfKalvoraAddDataWizard::NamedAfterFiles(TekObjectType AKind) const
{
    return rbMultiSelect->isChecked() && (AKind == Ot::otGrid || AKind == Ot::otGrid3D);
}

// The name is the file name without its last suffix: "dem.v2.grd" gives "dem.v2".
QString TfKalvoraAddDataWizard::NameAfterFile(const QString &AFile) const
{
    QString name = kv::adddata::CleanObjectName(QFileInfo(AFile).completeBaseName());
    const QString base = name;
    // If an object of that name exists the next try is "dem.v2_2", then "dem.v2_3", until one is
    // free.
    for (int n = 2; ObjectNamed(name); ++n)
        name = base + QLatin1Char('_') + QString::number(n);
    return name;
}

// Makes the object of one kind from the temporary dataset. The steps share an order: create, note
// in FCreatedObject, name, connect the dataset, place, read. A failure is thrown, and the caller
// removes the noted object.
TekKvObject *TfKalvoraAddDataWizard::CreateObject(TekObjectType AKind)
{
    // Grids chosen several at once are each named after their file.
    const QString name =
        NamedAfterFiles(AKind) ? NameAfterFile(FTmpSourceText) : kv::adddata::CleanObjectName(leObjectName->text());
    // The typed group counts after cleaning, so a text of blanks or slashes alone falls back on
    // the default group of the kind.
    const QString group = kv::adddata::CleanObjectName(cboGroup->currentText()).isEmpty()
                              ? DefaultGroup(AKind)
                              : kv::adddata::CleanObjectName(cboGroup->currentText());
    // Profiles of a model database have no dataset: they are read once.
    if (AKind == Ot::otProfile)
        return CreateProfiles();
    if (AKind == Ot::otModel)
        return ImportModel();
    // A model database keeps the dataset's own name.
    if (!IsModelDB(GetChosenSourceSubType()))
        RenameDatasetAfterObject(name);
    // Fetched after the renaming, under the new name.
    TekKvDataset *d = TmpDataset();
    if (!d)
        throw kv::EKvError(QStringLiteral("The dataset of the object could not be made"));
    switch (AKind) {
    case Ot::otGrid: {
        const bool modelDB = IsModelDB(GetChosenSourceSubType());
        auto *s = new TekKvSurface(FParentObject);
        // Noted before anything can throw, so that a failure further down finds the object to
        // remove.
        FCreatedObject = s;
        s->SetSilentDisplayName(name);
        s->SetGridDatasetName(d->DatasetName());
        PlaceObject(s, group);
        s->SurfaceBitmapMode = TekKvSurfaceBitmapMode::sbmColorScale;
        const bool cloud = SourceDomainOf(GetChosenSourceType()) == TekSourceDomainType::sdtNimbora;
        // The whole file is read here to fit the colour scale to its values before the surface
        // draws. A failure is just logged, because the check after RefreshData decides whether the
        // grid is usable.
        if (!modelDB && !cloud)
            try {
                TGrid values(FTmpSourceText, false, TGridValueType::gvtDouble);
                if (values.HasValues())
                    s->ColorScale()->FitToMinMax(values.MinValue(), values.MaxValue());
            } catch (const std::exception &e) {
                LogCaught(QStringLiteral("TfKalvoraAddDataWizard"), QStringLiteral("colour scale: ") + ErrorText(e));
            }
        s->UpdateOnline();
        // Covers a failed read, a missing grid and an empty one, so no surface without data stays
        // in the project.
        if (!s->RefreshData() || !s->Grid() || s->Grid()->Empty())
            throw kv::EKvError(QStringLiteral("The grid could not be read from ") + FTmpSourceText);
        if (cloud && s->Grid()->HasValues()) // the downloaded nodes give the colour scale
            s->ColorScale()->FitToMinMax(s->Grid()->MinValue(), s->Grid()->MaxValue());
        if (modelDB) {
            // The grid's description names the surface, the band's is its remark.
            auto *grid = dynamic_cast<TekKvDatasetGrid *>(d);
            auto text = [this](const QString &ASQL, const std::vector<std::pair<QString, int>> &AParams) {
                return ModelDBText(ASQL, AParams, QStringLiteral("Description"));
            };
            // -1 stands for a box without a choice; without both IDs the surface keeps its present
            // name.
            if (grid && grid->ModDBGridID != -1 && grid->ModDBBandID != -1) {
                const QString name = kv::adddata::CleanObjectName(
                    text(QStringLiteral("SELECT\n  *\nFROM\n  Grid\nWHERE\n  (GridID = :GridID);"),
                         {{QStringLiteral("GridID"), grid->ModDBGridID}}));
                if (!name.isEmpty())
                    s->SetSilentDisplayName(name);
                const QString remark = text(
                    QStringLiteral("SELECT\n  *\nFROM\n  GridBand\nWHERE\n  (GridID = "
                                   ":GridID)\nAND\n  (GridBandNo = :GridBandNo);"),
                    {{QStringLiteral("GridID"), grid->ModDBGridID}, {QStringLiteral("GridBandNo"), grid->ModDBBandID}});
                if (!remark.isEmpty())
                    s->SetRemark(remark);
            }
        }
        // Asked while the project has no terrain surface. It comes after the naming from the
        // database, because the terrain is remembered by its display name.
        if (ProjectSettings() && !TerrainSurfaceWithin(nullptr)) {
            if (AskUser(QStringLiteral("This project does not have a designated terrain surface object\rWill the "
                                       "added surface object serve as the main terrain model in this project?"),
                        TMsgDlgType::mtConfirmation, {TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo})
                == TModalResult::mrYes) {
                ProjectSettings()->SetTerrainModelName(s->DisplayName());
                s->MaterialSurface().FrontProperties().SetDiffuseAlpha(0.7f);
            }
        }
        return s;
    }
    case Ot::otXYZ: {
        auto *p = new TekKvXYZPoints(FParentObject);
        FCreatedObject = p;
        p->SetSilentDisplayName(name);
        p->SetDatasetName(d->DatasetName());
        p->SimplifyRadius = sbSimplify->value();
        PlaceObject(p, group);
        // Throws so that FinishClick removes the object, which is already in the tree.
        if (!p->RefreshData())
            throw kv::EKvError(QStringLiteral("The points could not be read from ") + FTmpSourceText);
        if (auto *tab = dynamic_cast<TekKvDatasetTabular *>(d); tab && IsModelDB(GetChosenSourceSubType())) {
            // The digitised model's name and description.
            const QString sql =
                QStringLiteral("SELECT\n  *\nFROM\n  DigiModel\nWHERE\n  (DigiModelID = :DigiModelID);");
            const std::vector<std::pair<QString, int>> id{{QStringLiteral("DigiModelID"), tab->ModDBDigiModelID}};
            const QString digiName = kv::adddata::CleanObjectName(ModelDBText(sql, id, QStringLiteral("Name")));
            if (!digiName.isEmpty())
                p->SetSilentDisplayName(digiName);
            const QString remark = ModelDBText(sql, id, QStringLiteral("Description"));
            if (!remark.isEmpty())
                p->SetRemark(remark);
        }
        return p;
    }
    case Ot::otWells: {
        auto *w = new TekKvWells(FParentObject);
        FCreatedObject = w;
        w->SetSilentDisplayName(name);
        w->SetDatasetName(d->DatasetName());
        PlaceObject(w, group);
        // One failed read can have three causes, which are told apart below.
        if (!w->RefreshData()) {
            // The stop is tested first, since a stopped read looks like a failed one. Then comes a
            // real failure, and what remains is an answer without a well in the scene.
            if (w->ReadStopped())
                throw EAddDataStopped();
            if (w->LastReadFailed() || w->StackCount() > 0)
                throw kv::EKvError(QStringLiteral("The wells could not be read from ") + FTmpSourceName);
            // The source answered, but with no well inside the scene extent.
            const TqmExtent &e = ProjectSettings()->SceneExtent();
            throw kv::EKvError(QStringLiteral("No well of %1 lies inside the scene extent (X %2 - %3, Y %4 - %5).\r")
                                   .arg(FTmpSourceName)
                                   .arg(e.MinX(), 0, 'f', 0)
                                   .arg(e.MaxX(), 0, 'f', 0)
                                   .arg(e.MinY(), 0, 'f', 0)
                                   .arg(e.MaxY(), 0, 'f', 0)
                               + SceneExtentMoveAdvice());
        }
        return w;
    }
    case Ot::otODV: return CreateODVModels(name, group);
    // Passes the group as typed, not the default one: it becomes the name of the attribute group,
    // and the method takes the object name when it is empty.
    case Ot::otAttribWells: return CreateAttributeWells(name, kv::adddata::CleanObjectName(cboGroup->currentText()));
    case Ot::otGrid3D: return CreateGrid3D(name, group);
    case Ot::otFreeformFile: return CreateFreeformFile(name, group);
    case Ot::otTDV: return CreateTDVModels(name, group);
    case Ot::otLogs: return CreateLogs(name, group);
    case Ot::otGraphs: return CreateGraphs(name, group);
    // DefaultGroup has no entry for SEG-Y data, so "Profiles" is filled in here when no group was
    // typed.
    case Ot::otSegy:
        return CreateSegyProfile(
            name, kv::adddata::CleanObjectName(cboGroup->currentText()).isEmpty() ? QStringLiteral("Profiles") : group);
    default: throw kv::EKvError(ObjectKindUnavailableReason(AKind));
    }
}

// Makes one attribute group with a wells object for each category column and a 1D model object for
// each number column. Two categories and three numbers give wells at offsets 0 and 1 and models at
// 2, 3 and 4.
TekKvObject *TfKalvoraAddDataWizard::CreateAttributeWells(const QString &AName, const QString &AGroup)
{
    auto *wells = dynamic_cast<TekKvDatasetWells *>(TmpDataset());
    TekKalvoraManager *m = ObjectManager();
    TekKalvoraDatasetManager *dm = KalvoraDatasetManager();
    if (!wells || !m || !dm)
        throw kv::EKvError(QStringLiteral("Attribute wells need a wells dataset"));
    const QStringList categories = wells->FieldInfoLayers()->CategoriAttributes();
    const QStringList numbers = wells->FieldInfoLayers()->NumberAttributes();
    if (categories.isEmpty())
        throw kv::EKvError(QStringLiteral("Please select at least one category layer value"));
    // A group of its own: one of that name exists already only when the
    // object's name is taken for it.
    const QString groupName = AGroup.isEmpty() ? AName : AGroup;
    // Looks for an attribute group of that name, because asking the manager for it below would
    // return the existing one and mix the new objects into it.
    if (TekKalvoraManager::GetKvObject(
            groupName, [](TekKvObject *o) { return o->ClassName() == QLatin1String("TekKvAttributeGroup"); }))
        throw kv::EKvError(QStringLiteral("Group name is already in use, please choose another name!"));
    auto *group = dynamic_cast<TekKvAttributeGroup *>(m->GetKvAttributeGroup(groupName, true));
    if (!group)
        throw kv::EKvError(QStringLiteral("The attribute group could not be made"));
    // A failure takes the group with everything in it.
    FCreatedObject = group;
    // With the group as parent, PlaceObject puts the objects into it when no group name is passed.
    // FinishClick restores the former parent after a failure.
    FParentObject = group;
    TekKvDatasetWellsLayerFieldInfo *map = wells->FieldInfoLayers();
    map->SetAttributeWellGroupGUID(group->Uid());
    // Copies of the field map and the source tables are taken before the loop, because the loop
    // sets the symbol column in the wizard's own dataset.
    TekKvDatasetWellsLayerFieldInfo layers;
    layers.Assign(map);
    TekKvSubSourceInfo layerSource;
    layerSource.Assign(wells->SourceInfoLayers());
    // Holds just the datasets added here; the wizard's own one is removed by DeleteTmpDataset.
    std::vector<TekKvDataset *> made;
    TekKvWells *lastWells = nullptr;
    try {
        for (int i = 0; i < categories.size(); ++i) {
            TekKvDatasetWells *d = wells;
            // The first category uses the wizard's dataset. Each further one needs its own, since
            // a dataset has one symbol column.
            if (i > 0) {
                d = dynamic_cast<TekKvDatasetWells *>(dm->AddNewDataset(TekKvDatasetType::dstWells));
                if (!d)
                    throw kv::EKvError(QStringLiteral("No wells dataset could be made"));
                made.push_back(d);
                d->SetDatasetName(dm->GetUniqueName(QStringLiteral("Wells")));
                d->SetDatasetSubType(TekKvDatasetSubType::dsstAttributeWell);
                d->SetSourceName(FTmpSourceName);
                d->FieldInfoLayers()->Assign(&layers);
                d->SourceInfoLayers()->Assign(&layerSource);
            }
            d->FieldInfoLayers()->FieldNameRockSymbol = categories[i];
            auto *w = new TekKvWells(group);
            w->SetDatasetName(d->DatasetName());
            w->SetSilentDisplayName(AName + QLatin1Char('_') + categories[i]);
            // The offset numbers the objects of the group, the categories first.
            w->ProAttribOffset = i;
            PlaceObject(w, QString());
            if (!w->RefreshData())
                throw kv::EKvError(QStringLiteral("The wells could not be read from ") + FTmpSourceName);
            w->UpdateSettings();
            w->UpdateFit();
            lastWells = w;
        }
        // Number columns become layer values of 1D models, which take their layer geometry from
        // the wells' field map.
        for (int j = 0; j < numbers.size(); ++j) {
            auto *d = dynamic_cast<TekKvDatasetODV *>(dm->AddNewDataset(TekKvDatasetType::dstODV));
            if (!d)
                throw kv::EKvError(QStringLiteral("No 1D model dataset could be made"));
            made.push_back(d);
            d->SetDatasetName(dm->GetUniqueName(QStringLiteral("ODV")));
            d->SetDatasetSubType(TekKvDatasetSubType::dsstAttributeWell);
            d->SetSourceName(FTmpSourceName);
            d->FieldInfoLayers()->AssignFromWellLayerFieldInfo(&layers);
            d->FieldInfoLayers()->FieldNameLayerValue = numbers[j];
            d->SourceInfoLayers()->Assign(&layerSource);
            auto *o = new TekKvODVModels(group);
            o->SetDatasetName(d->DatasetName());
            o->SetSilentDisplayName(AName + QLatin1Char('_') + numbers[j]);
            // Continues the numbering after the categories: with two of them, the first model gets
            // 2.
            o->ProAttribOffset = int(categories.size()) + j;
            o->ColorScale()->Assign(&FColorScale);
            PlaceObject(o, QString());
            // Copies display settings from the last wells object made; there is one, because an
            // empty category list was refused above.
            if (lastWells)
                o->UpdateSettingsAttributeWell(lastWells);
            ApplyAttributeWellDisplay(o);
            o->UpdateSettings();
            o->UpdateFit();
            if (!o->RefreshData())
                throw kv::EKvError(QStringLiteral("The 1D models could not be read from ") + FTmpSourceName);
            // The 3D display choices of the page apply as to any 1D models.
            if (cbFast3D->isChecked())
                o->UsePerformance3DSettings();
            if (cbHide3D->isChecked())
                o->UseHide3DSettings();
        }
    } catch (const std::exception &e) {
        LogCaught(QStringLiteral("TfKalvoraAddDataWizard"), QStringLiteral("attribute wells: ") + ErrorText(e));
        // These datasets are not known to FinishClick, so they are removed here, before the
        // exception goes on and the group is deleted there.
        for (TekKvDataset *d : made)
            dm->DeleteDataset(d);
        throw;
    }
    group->UpdateProAttribOffset();
    group->SetTreeNodeExpanded(true);
    m->RefreshTree();
    return group;
}

// Turns a click on STOP into an exception, so that a stop takes the same way out as a failure.
void TfKalvoraAddDataWizard::CheckFinishStopped() const
{
    if (fProgress->Stopped())
        throw EAddDataStopped();
}

// Begins a named step in the progress window. The stop is tested before it, and again after the
// events are handled, because the click may arrive just then.
void TfKalvoraAddDataWizard::FinishStep(const QString &AStep)
{
    CheckFinishStopped();
    fProgress->Initialize(FFinishName + QStringLiteral(": ") + AStep, 0, 1, true, true);
    // A click on STOP gets in here.
    QCoreApplication::processEvents();
    CheckFinishStopped();
}

// Does the work of Finish and reports failure by throwing; FinishClick does the cleaning up. The
// source has to be ready before the dataset, and the dataset before the object.
void TfKalvoraAddDataWizard::FinishWizard()
{
    FAddingDOI = false;
    FinishStep(QStringLiteral("opening the source"));
    // The source (a CSV source is made anew, which writes the final format
    // into schema.ini), then the dataset and the object.
    if (!FTmpSource || GetChosenSourceType() == St::stCSV)
        CreateOrReuseSource();
    // CreateOrReuseSource ends without a source when the file has gone or no type fits, so this is
    // checked after it.
    if (!FTmpSource)
        throw kv::EKvError(QStringLiteral("The source could not be made for ") + FTmpSourceText);
    // A GERDA source without a kind of models chosen only yields
    // depth-of-investigation points.
    const bool doiOnly =
        IsGerda(GetChosenSourceSubType()) && (FGerdaKind->checkedId() < 0 || FGerdaKind->checkedId() == 4);
    // For points alone no model dataset is needed; the one that may be left over is deleted in the
    // other branch.
    if (!doiOnly) {
        // A dataset made earlier is kept, because pages have written settings into it; a new one
        // is made just when there is none.
        if (!TmpDataset())
            CreateTempDataset();
        // The source may have been remade above under another name.
        if (TekKvDataset *d = TmpDataset())
            d->SetSourceName(FTmpSourceName);
        ConfigureDataset();
        FinishStep(QStringLiteral("reading the data"));
        // "TDV Models (From Workbench)": one object per chosen layer value.
        if (IsGerda(GetChosenSourceSubType()) && FGerdaKind->checkedId() == 3)
            AddWorkbenchModels();
        else
            CreateObject(GetChosenObjectType());
        // A stop during the reading that did not throw by itself is caught here.
        CheckFinishStopped();
    } else {
        DeleteTmpDataset();
    }
    // Both run after the main object and do nothing when they are not asked for.
    AddFurtherGridFiles();
    AddDOIPoints();
}

// Repeats source, dataset and object for the second and later files of a multiple choice. A file
// that fails is left out, while the objects made so far stay.
void TfKalvoraAddDataWizard::AddFurtherGridFiles()
{
    if (!rbMultiSelect->isChecked() || FTmpSourceNames.size() < 2)
        return;
    // With two or three files the further 3D grids are shown at once; from four files on they are
    // added switched off.
    const bool enabled = FTmpSourceNames.size() < 4;
    // The first object stays the wizard's own (a failure removes it).
    std::vector<TekKvObject *> made;
    // Collected here because FCreatedObject is reused for each file.
    if (FCreatedObject)
        made.push_back(FCreatedObject);
    for (qsizetype i = 1; i < FTmpSourceNames.size(); ++i) {
        const QString file = FTmpSourceNames[i];
        const QString ext = QFileInfo(file).suffix().toLower();
        if (ext != QLatin1String("grd") && ext != QLatin1String("grd3"))
            continue;
        // CreateOrReuseSource, the derived types and NameAfterFile read the current file from this
        // field.
        FTmpSourceText = file;
        // Forgotten, not deleted: CreateOrReuseSource starts by deleting the temporary source, and
        // the previous object still needs it.
        FTmpSource = nullptr;
        FTmpDatasetName.clear(); // the previous dataset stays with its object
        // Cleared so that the handler below removes the object of this file and not the one
        // before.
        FCreatedObject = nullptr;
        try {
            CreateOrReuseSource();
            if (!FTmpSource)
                continue; // no source for this file: skipped
            CreateTempDataset();
            if (TekKvDataset *d = TmpDataset())
                d->SetSourceName(FTmpSourceName);
            ConfigureDataset();
            TekKvObject *o = CreateObject(GetChosenObjectType());
            if (o && dynamic_cast<TekKvGrid3D *>(o))
                o->SetEnabled(enabled);
            if (o)
                made.push_back(o);
        } catch (const std::exception &e) {
            // This file is left out; the others stay.
            LogCaught(QStringLiteral("TfKalvoraAddDataWizard"),
                      QStringLiteral("further grid file ") + file + QStringLiteral(": ") + ErrorText(e));
            // The object goes before its dataset, which is deleted next.
            if (FCreatedObject && ObjectManager())
                ObjectManager()->DeleteObject(FCreatedObject);
            FCreatedObject = nullptr;
            DeleteTmpDataset();
        }
    }
    // A failure later in Finish removes all of them.
    FCreatedObject = made.empty() ? nullptr : made.front();
    // The failure path of FinishClick removes what is in this list, so the further grids are
    // entered here although they are no profiles.
    for (std::size_t k = 1; k < made.size(); ++k)
        FCreatedProfiles.push_back(made[k]);
}

// Checks the names and the kind, then runs FinishWizard inside one try block. On failure the
// project is put back to its earlier state and the page stays open for another attempt.
bool TfKalvoraAddDataWizard::FinishClick()
{
    // Guards against a call from another page and against a second Finish after a successful one.
    if (FWizard->ActivePage() != wpFinish || FFinished)
        return false;
    ClearMessage();
    const QString name = kv::adddata::CleanObjectName(leObjectName->text());
    if (name.isEmpty()) {
        Refuse(QStringLiteral("Object name is missing!"), leObjectName);
        return false;
    }
    const QString group = kv::adddata::CleanObjectName(cboGroup->currentText());
    const Ot kind = GetChosenObjectType();
    if (kind == Ot::otAttribWells && group.isEmpty()) {
        Refuse(QStringLiteral("Group name is missing!"), cboGroup);
        return false;
    }
    // Objects cannot be added to an attribute group this way, whatever their kind, so its name is
    // refused as a target.
    if (!group.isEmpty() && TekKalvoraManager::GetKvObject(group, [](TekKvObject *o) {
            return o->ClassName() == QLatin1String("TekKvAttributeGroup");
        })) {
        Refuse(QStringLiteral("Group name is already in use, please choose another name!"), cboGroup);
        return false;
    }
    if (const QString why = ObjectKindUnavailableReason(kind, GetChosenSourceSubType()); !why.isEmpty()) {
        Refuse(why);
        return false;
    }
    // Object names have to be free, because objects are found by name; the comparison ignores case
    // and leaves groups out.
    if (ObjectNamed(name)) {
        Refuse(QStringLiteral("An object named \"%1\" exists already, please choose another name!").arg(name),
               leObjectName);
        return false;
    }
    TekKalvoraManager *m = ObjectManager();
    // The groups that exist now are noted, so that a failure can tell those made on the way from
    // the user's own.
    std::vector<TekKvObject *> groupsBefore;
    TekKalvoraManager::GetKvObjects(groupsBefore,
                                    [](TekKvObject *o) { return o->ClassName() == QLatin1String("TekKvObject"); });
    FFinishing = true;
    FFinishName = name;
    FCreatedObject = nullptr;
    FCreatedProfiles.clear();
    FGerdaSupProfileAdded = false;
    // CreateAttributeWells changes the parent, so it is noted for the way back.
    TekKvObject *parentBefore = FParentObject;
    // The steps show in a progress window of the wizard's own (a window of
    // the modal wizard takes the click on STOP).
    TfProgress progress(this);
    // Its destructor puts the former progress window back on each way out of the method. The own
    // window is a local object and must not stay registered.
    struct TProgressOfFinish
    {
        TfProgress *Previous;
        TfProgress &Own;
        ~TProgressOfFinish()
        {
            Own.Hide();
            fProgress.Set(Previous);
        }
    } restore{fProgress.Get(), progress};
    fProgress.Set(&progress);
    try {
        // Ends with the try block, so the message after a failure appears with the normal cursor.
        kv::TWaitCursor wait;
        FinishWizard();
    } catch (const std::exception &e) {
        // A stop is told from an error by the type of the exception.
        const bool stopped = dynamic_cast<const EAddDataStopped *>(&e) != nullptr;
        LogCaught(QStringLiteral("TfKalvoraAddDataWizard"),
                  stopped ? QStringLiteral("Finish stopped by the user") : QStringLiteral("Finish: ") + ErrorText(e));
        // Nothing half-made stays: the object, its dataset, the source the
        // wizard made and a group made for it go again.
        const QString error = ErrorText(e);
        // The manager removes an object when there is one; without it the object is deleted
        // directly.
        auto remove = [m](TekKvObject *AObject) {
            if (m)
                m->DeleteObject(AObject);
            else
                delete AObject;
        };
        // The main object can be in the list of further objects too. It is dropped from one place,
        // so that it is not deleted twice.
        if (std::find(FCreatedProfiles.begin(), FCreatedProfiles.end(), FCreatedObject) != FCreatedProfiles.end())
            FCreatedObject = nullptr;
        for (TekKvObject *p : FCreatedProfiles)
            remove(p);
        FCreatedProfiles.clear();
        // Datasets made for additional objects are kept by name and looked up again, so one that
        // has gone already is skipped.
        if (TekKalvoraDatasetManager *dm = KalvoraDatasetManager())
            for (const QString &d : FCreatedDatasets)
                if (TekKvDataset *made = dm->GetDataset(d))
                    dm->DeleteDataset(made);
        FCreatedDatasets.clear();
        FParentObject = parentBefore;
        if (FCreatedObject) {
            remove(FCreatedObject);
            FCreatedObject = nullptr;
        }
        // Asked for again after the objects are gone, because a group is judged by what it still
        // contains.
        std::vector<TekKvObject *> groupsAfter;
        TekKalvoraManager::GetKvObjects(groupsAfter,
                                        [](TekKvObject *o) { return o->ClassName() == QLatin1String("TekKvObject"); });
        // A group goes when it is new and empty; one that existed before stays, even if it is
        // empty.
        for (TekKvObject *g : groupsAfter)
            if (std::find(groupsBefore.begin(), groupsBefore.end(), g) == groupsBefore.end() && g->Count() == 0)
                remove(g);
        // So does a sections source the 2D page's frame made.
        if (FTDVFrame)
            FTDVFrame->DropOwnSource();
        // The dataset goes before the source it reads from.
        DeleteTmpDataset();
        DeleteTmpSource();
        if (m)
            m->RefreshTree();
        FFinishing = false;
        // Decides how the user is told: a stop was the user's own wish and gets a quiet note, an
        // error gets a message box.
        if (stopped) {
            // Stopped by the user: said on the page, no message box.
            FLastMessage = QStringLiteral("Adding the data was stopped; the project is as it was before Finish.");
            FMessage->setText(FLastMessage);
            FMessage->setToolTip(FLastMessage);
        } else
            Refuse(QStringLiteral("The data could not be added: ") + error);
        return false;
    }
    // Set before the dialog closes: from here on CleanUp and the destructor leave the source and
    // dataset alone, since the new object uses them.
    FFinished = true;
    if (m && FCreatedObject)
        m->ObjectChanged(FCreatedObject);
    accept();
    return true;
}

// ---------------------------------------------------------------------------
// Buttons, messages, closing

bool TfKalvoraAddDataWizard::NextClick()
{
    // An old message is cleared before the page handlers run, so that what is shown afterwards
    // comes from this step.
    ClearMessage();
    return FWizard->GoNext();
}

bool TfKalvoraAddDataWizard::BackClick()
{
    ClearMessage();
    return FWizard->GoBack();
}

// The common way to say no: the text is kept, shown under the pages and in a message box, and the
// focus goes to the control to correct. The focus is set last, after the box has closed.
void TfKalvoraAddDataWizard::Refuse(const QString &AText, QWidget *AFocus)
{
    FLastMessage = AText;
    FMessage->setText(AText);
    FMessage->setToolTip(AText);
    AskUser(AText, TMsgDlgType::mtInformation, {TMsgDlgBtn::mbOK});
    if (AFocus && AFocus->isEnabled())
        AFocus->setFocus();
}

// Clears what is shown; FLastMessage keeps the text of the last refusal.
void TfKalvoraAddDataWizard::ClearMessage()
{
    FMessage->clear();
    FMessage->setToolTip(QString());
}

// Asks before the work is thrown away; true means that closing may go on.
bool TfKalvoraAddDataWizard::ConfirmCancel()
{
    if (FFinishing || FFinished)
        return true;
    return AskUser(QStringLiteral("Cancel the add data wizard?"), TMsgDlgType::mtConfirmation,
                   {TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo})
           == TModalResult::mrYes;
}

// Removes what the wizard made and did not finish. It can be reached from a cancel, from closing
// and from the destructor, so it works once.
void TfKalvoraAddDataWizard::CleanUp()
{
    if (FCleanedUp || FFinished)
        return;
    // Set before the work, so that a call coming in during the deletions returns at once.
    FCleanedUp = true;
    // A sections source the 2D page's frame made for the dataset goes too.
    if (FTDVFrame)
        FTDVFrame->DropOwnSource();
    DeleteTmpDataset();
    DeleteTmpSource();
}

// A converted source is closed while FTmpSource still points to it; CleanUp deletes it and clears
// the pointer.
void TfKalvoraAddDataWizard::CancelClick()
{
    if (!ConfirmCancel())
        return;
    if (!FFinished)
        CloseConvertedSource();
    CleanUp();
    // The base class is called by name, because the wizard's own reject leads back to this method.
    QDialog::reject();
}

// Escape ends a dialog through reject, so it gets the same question and the same cleaning as the
// Cancel button.
void TfKalvoraAddDataWizard::reject()
{
    CancelClick();
}

void TfKalvoraAddDataWizard::closeEvent(QCloseEvent *AEvent)
{
    if (result() == QDialog::Accepted || FFinished || FCleanedUp) {
        QDialog::closeEvent(AEvent);
        return;
    }
    // Ignoring the event keeps the window open when the user answers no.
    if (!ConfirmCancel()) {
        AEvent->ignore();
        return;
    }
    // The same order as for Cancel: the converted source is closed first, then the temporaries are
    // removed.
    CloseConvertedSource();
    CleanUp();
    QDialog::closeEvent(AEvent);
}
