/*
 * Leads the user through choosing a target database, describing a model and ticking scene objects,
 * then writes it all as one new model in a single transaction. The row builders pair each scene
 * object with its controls, and the export steps later read those controls directly. Entering the
 * point and layer pages rebuilds their grid lists from the ticked grids. At Finish the target is
 * opened again, the choices are checked, and the model row is written before the rows that carry
 * its ID. Grids come before points and layers, which refer to the grid IDs just assigned.
 */
#include "kvModelDBExport.h"
#include "qmHelp.h"

#include "kvBoreholeDialogHelpers.h"
#include "kvCapabilities.h"
#include "kvDatasetGrid.h"
#include "kvDatasetManager.h"
#include "kvCylinderStacks.h"
#include "kvDatasetTabular.h"
#include "kvMetaTable.h"
#include "kvODVModels.h"
#include "kvWells.h"
#include "kvErrors.h"
#include "kvExtentFrame.h"
#include "kvFenceProfile.h"
#include "kvFreeformLayer.h"
#include "kvKalvoraManager.h"
#include "kvKalvoraSettings.h"
#include "kvLog.h"
#include "kvModelDB.h"
#include "kvObject.h"
#include "kvSourceADO.h"
#include "kvSourceDBX.h"
#include "kvSqlConnection.h"
#include "kvSurface.h"
#include "kvUserQuestion.h"
#include "kvWaitCursor.h"
#include "kvWizardControl.h"
#include "kvXYZPoints.h"
#include "qmGrid.h"
#include "qmProgress.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QUuid>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <exception>
#include <functional>

namespace {

const QString kModelDBExportNone = QStringLiteral("(none)");
const QString kModelDBExportLog = QStringLiteral("TfKalvoraModelDBExport");

// The target kinds by extension.
enum class TModelDBTargetKind { Firebird, SQLite, Access, Other };

// Goes by the text after the last dot, in any case: "Model.FDB" is Firebird and "a.b.sqlite" is
// SQLite. Nothing is opened here, so the contents of the file play no part.
TModelDBTargetKind ModelDBTargetKindOf(const QString &AFileName)
{
    const QString ext = QFileInfo(AFileName).suffix().toLower();
    if (ext == QLatin1String("fdb") || ext == QLatin1String("gdb"))
        return TModelDBTargetKind::Firebird;
    if (ext == QLatin1String("sqlite") || ext == QLatin1String("db") || ext == QLatin1String("sqlite3"))
        return TModelDBTargetKind::SQLite;
    if (ext == QLatin1String("mdb") || ext == QLatin1String("accdb"))
        return TModelDBTargetKind::Access;
    return TModelDBTargetKind::Other;
}

void ModelDBExportEnable(QWidget *AWidget, bool AOn)
{
    if (!AWidget)
        return;
    // A disabled control is drawn in the button-face colour by the style.
    AWidget->setEnabled(AOn);
}

// Makes a description box that holds at most AMax characters, for the starting text as well as for
// typing and pasting. QPlainTextEdit has no length limit of its own, so the limit is applied after
// each change.
QPlainTextEdit *ModelDBExportMemo(QWidget *AParent, const QString &AText, int AMax)
{
    auto *m = new QPlainTextEdit(AText.left(AMax), AParent);
    m->setFixedHeight(48);
    QObject::connect(m, &QPlainTextEdit::textChanged, m, [m, AMax] {
        const QString t = m->toPlainText();
        // setPlainText raises textChanged again, but the text is then AMax long and the test
        // fails, so this ends after one extra round.
        if (t.size() > AMax)
            m->setPlainText(t.left(AMax));
    });
    return m;
}

// The grid rows' names in an entry list (each entry carries its row index).
void ModelDBExportFillGrids(QComboBox *ABox, const QString &AFirst, const TekExportGridInfos &AGrids)
{
    // The entry data is the row's index in AGrids, not the position in the box. With rows 0 and 2
    // ticked the box holds AFirst (-1), row 0 and row 2, so box position 2 stands for grid row 2.
    // ModelDBExportChosenGrid relies on this.
    ABox->clear();
    ABox->addItem(AFirst, -1);
    for (int i = 0; i < AGrids.Count(); ++i) {
        TekExportGridInfo *g = AGrids.Items(i);
        if (g->InfoCheckBox->isChecked())
            ABox->addItem(g->KvSurface->DisplayName(), i);
    }
}

TekExportGridInfo *ModelDBExportChosenGrid(const QComboBox *ABox, const TekExportGridInfos &AGrids)
{
    // Position 0 is the "nothing chosen" entry and -1 an empty box; both give nullptr. The range
    // test also covers an index that no longer fits the list of grids.
    const int row = ABox->currentIndex() > 0 ? ABox->currentData().toInt() : -1;
    return row >= 0 && row < AGrids.Count() ? AGrids.Items(row) : nullptr;
}

// The number before the first blank is the code that CodeOf cuts off and ExportModel writes as
// TownNo: "217 Helsingør" gives 217. The texts hold Danish letters and have to be read as UTF-8.
const char *const kTownNos[] = {"165 Albertslund",
                                "201 Allerød",
                                "420 Assens",
                                "151 Ballerup",
                                "530 Billund",
                                "400 Bornholm",
                                "153 Brøndby",
                                "810 Brønderslev-Dronninglund",
                                "411 Christiansø",
                                "155 Dragør",
                                "240 Egedal",
                                "561 Esbjerg",
                                "563 Fanø",
                                "710 Favrskov",
                                "320 Faxe",
                                "210 Fredensborg",
                                "607 Fredericia",
                                "147 Frederiksberg",
                                "813 Frederikshavn",
                                "250 Frederikssund",
                                "190 Furesø",
                                "430 Faaborg-Midtfyn",
                                "157 Gentofte",
                                "159 Gladsaxe",
                                "161 Glostrup",
                                "253 Greve",
                                "270 Gribskov",
                                "376 Guldborgsund",
                                "510 Haderslev",
                                "260 Halsnæs",
                                "766 Hedensted",
                                "217 Helsingør",
                                "163 Herlev",
                                "657 Herning",
                                "219 Hillerød",
                                "860 Hjørring",
                                "316 Holbæk",
                                "661 Holstebro",
                                "615 Horsens",
                                "167 Hvidovre",
                                "169 Høje-Taastrup",
                                "223 Hørsholm",
                                "756 Ikast-Brande",
                                "183 Ishøj",
                                "849 Jammerbugt",
                                "326 Kalundborg",
                                "440 Kerteminde",
                                "621 Kolding",
                                "101 København",
                                "259 Køge",
                                "482 Langeland",
                                "350 Lejre",
                                "665 Lemvig",
                                "360 Lolland",
                                "173 Lyngby-Taarbæk",
                                "825 Læsø",
                                "846 Mariagerfjord",
                                "410 Middelfart",
                                "773 Morsø",
                                "707 Norddjurs",
                                "480 Nordfyns",
                                "450 Nyborg",
                                "370 Næstved",
                                "727 Odder",
                                "461 Odense",
                                "306 Odsherred",
                                "730 Randers",
                                "840 Rebild",
                                "760 Ringkøbing-Skjern",
                                "329 Ringsted",
                                "265 Roskilde",
                                "230 Rudersdal",
                                "175 Rødovre",
                                "741 Samsø",
                                "740 Silkeborg",
                                "746 Skanderborg",
                                "779 Skive",
                                "330 Slagelse",
                                "269 Solrød",
                                "340 Sorø",
                                "336 Stevns",
                                "671 Struer",
                                "479 Svendborg",
                                "706 Syddjurs",
                                "540 Sønderborg",
                                "787 Thisted",
                                "550 Tønder",
                                "185 Tårnby",
                                "187 Vallensbæk",
                                "573 Varde",
                                "575 Vejen",
                                "630 Vejle",
                                "820 Vesthimmerland",
                                "791 Viborg",
                                "390 Vordingborg",
                                "492 Ærø",
                                "580 Aabenraa",
                                "851 Aalborg",
                                "751 Århus"};

struct TModelDBExportPage
{
    const char *Name;
    const char *Title;
    const char *Subtitle;
};

// BuildPages indexes this table with the wp page numbers, so its order and length must follow
// those constants up to wpFinish. A new page needs an entry here at the same position.
const TModelDBExportPage kExportPages[] = {
    {"wpWelcome", "Welcome",
     "This wizard will export data to a local model database as defined by the Geological Survey of Denmark and "
     "Greenland (GEUS)."},
    {"wpDatabase", "Database", "Select the target database. It is recommended to export to an empty database."},
    {"wpModel", "Model ID",
     "In this page the model as a whole is described and identified. See database documentation for detailed "
     "instructions. Underlined items are required."},
    {"wpCoorSys", "Coordinate System", "Select coordinate system."},
    {"wpModelArea", "Model Area",
     "Data are exported within a rectangular area. The exported area may be the current extent or any specified "
     "extent."},
    {"wpGrids", "Grids",
     "Select and enter a description for each of the surfaces to export. For each exported surface a new grid with "
     "a single band will be created in the database."},
    {"wpDigiPoints", "Digitized Points",
     "Select the XYZ Point objects to export as digi models. Each of the exported digi models must be associated "
     "with one of the grids exported in the previous page. The associated grid should be a surface generated from "
     "interpolation of the xyz points."},
    {"wpLayers", "Layers",
     "Layers are defined with a top and in most cases a bottom grid.  Each of the layers in the list represents a "
     "layer object. Layer type should be identical for all layers. Bottom layer does not  need to have a bottom "
     "grid."},
    {"wpProfiles", "Profiles",
     "Select the profile groups to export. All profiles within each group will be exported. Each of the profile "
     "groups in the list represents a group node that has profile sub nodes."},
    {"wpData", "Data",
     "Select the wells and geophysical data used in the interpretation. If selected the information about excluded "
     "data is saved in the database."},
    {"wpFinish", "Finish", "Click finish to do the export."},
};

// Without an open project the result is a default extent.
TqmExtent ModelDBExportSceneExtent()
{
    TekKalvoraSettings *s = ProjectSettings();
    return s ? s->SceneExtent() : TqmExtent();
}

// Collected parent before child, listed last to first.
template <typename T> std::vector<T *> ModelDBExportObjects(const std::function<bool(TekKvObject *)> &AKeep)
{
    // The filter already casts to T, so the casts in the loop below cannot give nullptr. With A,
    // B, C collected the result is C, B, A, and that is the order in which the wizard's rows
    // appear and are exported.
    std::vector<TekKvObject *> all;
    TekKalvoraManager::GetKvObjects(all, [&AKeep](TekKvObject *o) { return dynamic_cast<T *>(o) && AKeep(o); });
    std::vector<T *> out;
    for (auto it = all.rbegin(); it != all.rend(); ++it)
        out.push_back(dynamic_cast<T *>(*it));
    return out;
}

} // namespace

// ---------------------------------------------------------------------------
// Rows

void TekExportGridInfo::CheckBoxClick()
{
    // Row handlers like this one are run by the check box's clicked signal and once by the row
    // builder, so the memo matches the box from the start.
    ModelDBExportEnable(InfoMemo, InfoCheckBox->isChecked());
}

void TekExportXYZInfo::CheckBoxClick()
{
    const bool on = InfoCheckBox->isChecked();
    ModelDBExportEnable(InfoMemo, on);
    ModelDBExportEnable(InfoComboBox, on);
    InfoLabel->setEnabled(on);
}

// Takes the number in front of the first blank of the chosen entry, which UpdateLayerLists wrote
// as code and text: "3 Name" gives 3. The result 0 means that no type is chosen, and
// ValidateExport refuses it for a ticked layer.
int TekExportLayerInfo::LayerType() const
{
    if (!InfoTypeCombo || InfoTypeCombo->currentIndex() <= 0)
        return 0;
    return InfoTypeCombo->currentText().section(QLatin1Char(' '), 0, 0).toInt();
}

void TekExportLayerInfo::CheckBoxClick()
{
    const bool on = InfoCheckBox->isChecked();
    for (QWidget *w : std::initializer_list<QWidget *>{InfoMemo, InfoTypeCombo, InfoTopCombo, InfoBottomCombo})
        ModelDBExportEnable(w, on);
}

// Counts direct children by exact class name, so an object of a class derived from the fence
// profile is left out. ExportProfileGroups uses the same name test; a change to one has to be made
// in the other, or the number in the caption no longer fits what is exported.
int TekExportProfileGroupInfo::ProfileCount() const
{
    int n = 0;
    for (int i = 0; KvGroupObject && i < KvGroupObject->Count(); ++i)
        if (auto *o = dynamic_cast<TekKvObject *>(KvGroupObject->Children(i)))
            if (o->ClassName().compare(QLatin1String("TekKvFenceProfile"), Qt::CaseInsensitive) == 0)
                ++n;
    return n;
}

void TekExportProfileGroupInfo::CheckBoxClick()
{
    ModelDBExportEnable(InfoMemo, InfoCheckBox->isChecked());
}

// Looks at ticked rows only and ignores case. Of two ticked surfaces with the same name the first
// row is returned; without a match the result is nullptr.
TekExportGridInfo *TekExportGridInfos::GetExportGridInfo(const QString &ADisplayName) const
{
    for (int i = 0; i < Count(); ++i)
        if (Items(i)->InfoCheckBox->isChecked()
            && Items(i)->KvSurface->DisplayName().compare(ADisplayName, Qt::CaseInsensitive) == 0)
            return Items(i);
    return nullptr;
}

// ---------------------------------------------------------------------------
// The form

TfKalvoraModelDBExport::TfKalvoraModelDBExport(QWidget *AParent) : QDialog(AParent)
{
    SetHelpContext(this, 10284);
    setObjectName(QStringLiteral("fKalvoraModelDBExport"));
    setWindowTitle(QStringLiteral("Export to Model Database"));
    setMinimumSize(600, 440);
    auto *l = new QVBoxLayout(this);
    FWizard = new TekWizardControl(this);
    FWizard->SetJumpButtonsVisible(true);
    FWizard->SetHelpButtonVisible(true);
    l->addWidget(FWizard);
    // The pages come first because they create the row layouts and input controls which the
    // handlers and FormShow below use.
    BuildPages();
    bCheckAll = new QPushButton(QStringLiteral("Check All"), this);
    bCheckAll->setObjectName(QStringLiteral("bCheckAll"));
    bUnCheckAll = new QPushButton(QStringLiteral("Uncheck All"), this);
    bUnCheckAll->setObjectName(QStringLiteral("bUnCheckAll"));
    FWizard->ExtraButtonArea()->addWidget(bCheckAll);
    FWizard->ExtraButtonArea()->addWidget(bUnCheckAll);
    connect(bCheckAll, &QPushButton::clicked, this, [this] { SetCheck(FWizard->ActivePage(), true); });
    connect(bUnCheckAll, &QPushButton::clicked, this, [this] { SetCheck(FWizard->ActivePage(), false); });
    connect(FWizard, &TekWizardControl::ActivePageChanged, this, [this] { UpdateCheckButtons(); });
    connect(FWizard, &TekWizardControl::FinishClicked, this, [this] { FinishClick(); });
    connect(FWizard, &TekWizardControl::CancelClicked, this, [this] { reject(); });
    // The handlers are tied to page numbers. Those for points and layers run on entry because
    // their grid lists depend on what was ticked on the Grids page before, and the user may go
    // back and change that.
    FWizard->Events(wpDatabase).Next = [this] { return DatabaseNext(); };
    FWizard->Events(wpModel).Enter = [this] { eSWVersion->setText(QCoreApplication::applicationVersion().left(50)); };
    FWizard->Events(wpModelArea).Enter = [this] { frExtent->SetEnabled(rbOtherExtent->isChecked()); };
    FWizard->Events(wpDigiPoints).Enter = [this] { UpdateXYZGridLists(); };
    FWizard->Events(wpLayers).Enter = [this] { UpdateLayerLists(); };
    ResetExportIDs();
    // The extent fields start with the current scene extent, so "Other Extent" begins with usable
    // numbers.
    frExtent->InitControls(ModelDBExportSceneExtent());
    // The window keeps its placement between runs; nothing else is stored.
    kvbhdlg::RestorePlacement(this);
    FWizard->SetActivePage(wpWelcome);
    // The wizard is shown once, right after it is made: its rows are built now.
    FormShow();
}

TfKalvoraModelDBExport::~TfKalvoraModelDBExport()
{
    kvbhdlg::SavePlacement(this);
}

// Adds the pages in rising order of i, so a page's place in the wizard equals its wp constant.
// Events, SetActivePage and ActivePage work with the same numbers. The five row pages are built
// empty, and each stores its layout in the member passed in.
void TfKalvoraModelDBExport::BuildPages()
{
    for (int i = 0; i <= wpFinish; ++i) {
        QWidget *page = nullptr;
        switch (i) {
        case wpWelcome: page = BuildWelcomePage(); break;
        case wpDatabase: page = BuildDatabasePage(); break;
        case wpModel: page = BuildModelPage(); break;
        case wpCoorSys: page = BuildCoorSysPage(); break;
        case wpModelArea: page = BuildAreaPage(); break;
        case wpGrids: page = BuildRowsPage(FGridRows); break;
        case wpDigiPoints: page = BuildRowsPage(FXYZRows); break;
        case wpLayers: page = BuildRowsPage(FLayerRows); break;
        case wpProfiles: page = BuildRowsPage(FProfileRows); break;
        case wpData: page = BuildRowsPage(FDataRows); break;
        // The Finish page has no controls of its own, just its title and subtitle.
        default: {
            page = new QWidget;
            auto *l = new QVBoxLayout(page);
            l->addStretch(1);
        }
        }
        page->setObjectName(QString::fromLatin1(kExportPages[i].Name));
        FWizard->AddPage(page, QString::fromLatin1(kExportPages[i].Title), QString::fromUtf8(kExportPages[i].Subtitle));
    }
}

QWidget *TfKalvoraModelDBExport::BuildWelcomePage()
{
    auto *page = new QWidget;
    auto *l = new QVBoxLayout(page);
    l->addWidget(new QLabel(QStringLiteral("All data must be online and enabled!"), page));
    auto *text = new QPlainTextEdit(page);
    text->setReadOnly(true);
    text->setPlainText(
        QStringLiteral("This feature is mainly for Danish users who want to export and upload models\n"
                       "to the Geological Survey (GEUS) for storage in the national model database.\n"
                       "The wizard does not explain every aspect of the export, and it only writes a\n"
                       "local database. After uploading the model the author may have to add metadata\n"
                       "on the model database web site of the survey.\n"
                       "It is recommended to export into an empty database, and to make a backup copy\n"
                       "of the database before the export.\n"
                       "An empty database can be downloaded from the survey's web site.\n"
                       "Targets: Firebird databases (*.fdb; *.gdb) and SQLite databases (*.sqlite; *.db).\n"
                       "Access databases cannot be written by this program.\n"
                       "Each export appends one model; rows that exist are never changed.\n"
                       "A failed export leaves the database as it was."));
    l->addWidget(text);
    return page;
}

QWidget *TfKalvoraModelDBExport::BuildDatabasePage()
{
    auto *page = new QWidget;
    auto *l = new QVBoxLayout(page);
    l->addWidget(new QLabel(QStringLiteral("Target Model Database (Access or Firebird):"), page));
    auto *row = new QHBoxLayout;
    eFileName = new QLineEdit(page);
    eFileName->setObjectName(QStringLiteral("eFileName"));
    // The name cannot be typed, so it comes in through SetFileName, which switches the Firebird
    // box along with it.
    eFileName->setReadOnly(true);
    bFileName = new QPushButton(QStringLiteral("..."), page);
    bFileName->setObjectName(QStringLiteral("bFileName"));
    row->addWidget(eFileName, 1);
    row->addWidget(bFileName);
    l->addLayout(row);
    connect(bFileName, &QPushButton::clicked, this, [this] {
        TFileNameQuestion q;
        q.Title = QStringLiteral("Select Target Model Database");
        q.DefaultSuffix = QStringLiteral("mdb");
        q.NameFilters = {QStringLiteral("All Formats (*.mdb *.accdb *.fdb *.gdb *.sqlite *.db)"),
                         QStringLiteral("Microsoft Access Database (*.mdb *.accdb)"),
                         QStringLiteral("Firebird Database (*.fdb *.gdb)"),
                         QStringLiteral("SQLite Database (*.sqlite *.db)")};
        // The user picks a database that exists and gets rows appended, so there is no overwriting
        // to confirm.
        q.ConfirmOverwrite = false;
        q.Owner = this;
        if (AskFileName(q))
            SetFileName(q.FileName);
    });
    auto *fb = new QGroupBox(QStringLiteral("Firebird Server"), page);
    fb->setObjectName(QStringLiteral("gbFirebird"));
    auto *f = new QFormLayout(fb);
    eFbHost = new QLineEdit(QStringLiteral("localhost"), fb);
    eFbHost->setObjectName(QStringLiteral("eFbHost"));
    sbFbPort = new QSpinBox(fb);
    sbFbPort->setObjectName(QStringLiteral("sbFbPort"));
    sbFbPort->setRange(1, 65535);
    sbFbPort->setValue(3050);
    eFbUser = new QLineEdit(QStringLiteral("SYSDBA"), fb);
    eFbUser->setObjectName(QStringLiteral("eFbUser"));
    eFbPassword = new QLineEdit(fb);
    eFbPassword->setObjectName(QStringLiteral("eFbPassword"));
    eFbPassword->setEchoMode(QLineEdit::Password);
    f->addRow(QStringLiteral("Host:"), eFbHost);
    f->addRow(QStringLiteral("Port:"), sbFbPort);
    f->addRow(QStringLiteral("User Name:"), eFbUser);
    f->addRow(QStringLiteral("Password:"), eFbPassword);
    // The server settings are read for Firebird targets alone; SetFileName enables the box when
    // such a file is chosen.
    fb->setEnabled(false);
    l->addWidget(fb);
    l->addStretch(1);
    return page;
}

// The box is found by its object name, which must stay the same as in BuildDatabasePage; if it is
// not found, only the text is set.
void TfKalvoraModelDBExport::SetFileName(const QString &AFileName)
{
    eFileName->setText(AFileName);
    if (auto *fb = findChild<QGroupBox *>(QStringLiteral("gbFirebird")))
        fb->setEnabled(ModelDBTargetKindOf(AFileName) == TModelDBTargetKind::Firebird);
}

QWidget *TfKalvoraModelDBExport::BuildModelPage()
{
    auto *scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    auto *inner = new QWidget(scroll);
    auto *f = new QFormLayout(inner);
    // AMax is the length of the database column, the same number by which ExportModel cuts the
    // text. If a column's width changes, both places have to follow. ARequired underlines the
    // label, the sign that the page's subtitle explains.
    auto text = [&](const char *AName, const char *ALabel, int AMax, bool ARequired) {
        auto *e = new QLineEdit(inner);
        e->setObjectName(QString::fromLatin1(AName));
        e->setMaxLength(AMax);
        auto *label = new QLabel(QString::fromUtf8(ALabel), inner);
        if (ARequired) {
            QFont font = label->font();
            font.setUnderline(true);
            label->setFont(font);
        }
        f->addRow(label, e);
        return e;
    };
    // Starts with "(none)" as the sole entry, which CodeOf reads as 0. FillLists and
    // FillTownNoList add the real entries later.
    auto list = [&](const char *AName, const char *ALabel) {
        auto *c = new QComboBox(inner);
        c->setObjectName(QString::fromLatin1(AName));
        c->setMaxVisibleItems(16);
        c->addItem(kModelDBExportNone);
        f->addRow(QString::fromUtf8(ALabel), c);
        return c;
    };
    auto date = [&](const char *AName, const char *ALabel) {
        auto *d = new QDateEdit(QDate::currentDate(), inner);
        d->setObjectName(QString::fromLatin1(AName));
        d->setCalendarPopup(true);
        f->addRow(QString::fromUtf8(ALabel), d);
        return d;
    };
    auto postal = [&](const char *AName, const char *ALabel, bool ARequired) {
        auto *s = new QSpinBox(inner);
        s->setObjectName(QString::fromLatin1(AName));
        // The range admits codes of up to four digits, with 0 as the starting value.
        s->setRange(0, 9999);
        auto *label = new QLabel(QString::fromUtf8(ALabel), inner);
        if (ARequired) {
            QFont font = label->font();
            font.setUnderline(true);
            label->setFont(font);
        }
        f->addRow(label, s);
        return s;
    };
    eModelName = text("eModelName", "Model Name:", 50, true);
    eLocation = text("eLocation", "Location:", 50, true);
    eDescription = text("eDescription", "Description:", 50, false);
    cbPurpose = list("cbPurpose", "Purpose:");
    cbTownNo = list("cbTownNo", "Town No:");
    cbEnvCen = list("cbEnvCen", "Environmental Center:");
    cbRegion = list("cbRegion", "Region:");
    eModelGUID = new QLineEdit(inner);
    eModelGUID->setObjectName(QStringLiteral("eModelGUID"));
    // A GUID in braces is 36 characters plus 2 braces, so 38. ExportModel cuts the text at the
    // same length.
    eModelGUID->setMaxLength(38);
    bModelGUID = new QPushButton(QStringLiteral("..."), inner);
    bModelGUID->setObjectName(QStringLiteral("bModelGUID"));
    bModelGUID->setToolTip(QStringLiteral("Generate new GUID"));
    auto *guid = new QHBoxLayout;
    guid->addWidget(eModelGUID, 1);
    guid->addWidget(bModelGUID);
    f->addRow(QStringLiteral("Model GUID:"), guid);
    // Replaces whatever stands in the field with a new random GUID in braces and capitals.
    connect(bModelGUID, &QPushButton::clicked, this,
            [this] { eModelGUID->setText(QUuid::createUuid().toString(QUuid::WithBraces).toUpper()); });
    deModelVersion = date("deModelVersion", "Model Version:");
    deModelFinish = date("deModelFinish", "Model Finish Date:");
    eConsultant = text("eConsultant", "Consultant:", 50, true);
    eConsAddress = text("eConsAddress", "Consultant Address:", 50, false);
    sbConsPostC = postal("sbConsPostC", "Consultant Postal Code:", false);
    eConsEmail = text("eConsEmail", "Consultant Email:", 64, true);
    eOwner = text("eOwner", "Owner:", 50, true);
    eOwnAddress = text("eOwnAddress", "Owner Address:", 50, false);
    sbOwnPostC = postal("sbOwnPostC", "Owner Postal Code:", true);
    eOwnEmail = text("eOwnEmail", "Owner Email:", 64, false);
    eSoftware = text("eSoftware", "Software:", 15, false);
    eSoftware->setText(QStringLiteral("Kalvora3D"));
    eSWVersion = text("eSWVersion", "Software Version:", 50, false);
    scroll->setWidget(inner);
    return scroll;
}

// The two lists hold just "(none)" until DatabaseNext has opened a target and FillLists has read
// them from it. The zone needs no database: it runs from 31 to 33 and starts at 32.
QWidget *TfKalvoraModelDBExport::BuildCoorSysPage()
{
    auto *page = new QWidget;
    auto *f = new QFormLayout(page);
    cbCoorSys = new QComboBox(page);
    cbCoorSys->setObjectName(QStringLiteral("cbCoorSys"));
    cbCoorSys->addItem(kModelDBExportNone);
    sbUTMZone = new QSpinBox(page);
    sbUTMZone->setObjectName(QStringLiteral("sbUTMZone"));
    sbUTMZone->setRange(31, 33);
    sbUTMZone->setValue(32);
    cbVerticalRef = new QComboBox(page);
    cbVerticalRef->setObjectName(QStringLiteral("cbVerticalRef"));
    cbVerticalRef->addItem(kModelDBExportNone);
    f->addRow(QStringLiteral("Coordinate System:"), cbCoorSys);
    f->addRow(QStringLiteral("UTM Zone:"), sbUTMZone);
    f->addRow(QStringLiteral("Vertical Reference:"), cbVerticalRef);
    return page;
}

// Offers the scene's extent or a typed one. FinishClick turns the choice into FExtent, which then
// bounds the area outline, the points and the well items, and crops the grids with "Other Extent".
QWidget *TfKalvoraModelDBExport::BuildAreaPage()
{
    auto *page = new QWidget;
    auto *l = new QVBoxLayout(page);
    rbCurrentExtent = new QRadioButton(QStringLiteral("Current Scene Extent"), page);
    rbCurrentExtent->setObjectName(QStringLiteral("rbCurrentExtent"));
    rbCurrentExtent->setChecked(true);
    l->addWidget(rbCurrentExtent);
    auto note = [&](const char *AText) {
        auto *n = new QLabel(QString::fromLatin1(AText), page);
        n->setWordWrap(true);
        l->addWidget(n);
    };
    note("The exported grids and xyz points will be cropped to the current scene extent. Use this option if the "
         "complete model is visible within the current scene extent.");
    rbOtherExtent = new QRadioButton(QStringLiteral("Other Extent"), page);
    rbOtherExtent->setObjectName(QStringLiteral("rbOtherExtent"));
    l->addWidget(rbOtherExtent);
    note("The exported grids and xyz points will be cropped to the scene extent that is specified below. Use this "
         "option if the model you want to export is larger or smaller than the current scene extent.");
    frExtent = new TfrKalvoraExtent(page);
    frExtent->setObjectName(QStringLiteral("frExtent"));
    frExtent->gbMapping->setTitle(QStringLiteral("Export Extent"));
    // The first radio button was checked before the toggled connections below exist, so the extent
    // frame is disabled here by hand.
    frExtent->SetEnabled(false);
    l->addWidget(frExtent);
    l->addWidget(new QLabel(QStringLiteral("Area Description:"), page));
    mAreaDescription = ModelDBExportMemo(page, QString(), 255);
    mAreaDescription->setObjectName(QStringLiteral("mAreaDescription"));
    l->addWidget(mAreaDescription);
    // The two buttons exclude each other, so one click toggles both. The handler reads the
    // resulting state instead of the signal's argument and gives the same result from either.
    for (QRadioButton *r : {rbCurrentExtent, rbOtherExtent})
        connect(r, &QRadioButton::toggled, this, [this] { frExtent->SetEnabled(rbOtherExtent->isChecked()); });
    return page;
}

// ARows is a reference to a member such as FGridRows: the page hands its inner layout back through
// it, and the row builders fill that layout later. The stretch lies outside ARows, so clearing the
// rows leaves it in place and a few rows stay at the top.
QWidget *TfKalvoraModelDBExport::BuildRowsPage(QVBoxLayout *&ARows)
{
    auto *scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    auto *inner = new QWidget(scroll);
    auto *outer = new QVBoxLayout(inner);
    ARows = new QVBoxLayout;
    outer->addLayout(ARows);
    outer->addStretch(1);
    scroll->setWidget(inner);
    return scroll;
}

// ---------------------------------------------------------------------------
// Showing, closing

void TfKalvoraModelDBExport::FormShow()
{
    // The row builders below need the layouts made by BuildPages. UpdateCheckButtons comes last
    // and needs the two buttons, which the constructor makes before it calls this.
    deModelVersion->setDate(QDate::currentDate());
    deModelFinish->setDate(QDate::currentDate());
    BuildGridRows();
    BuildXYZRows();
    BuildLayerRows();
    BuildProfileGroupRows();
    BuildDataRows();
    FillTownNoList();
    UpdateCheckButtons();
}

// Asks before the wizard is closed, unless the export has been completed. Anything but Yes keeps
// it open. Both ways out, closeEvent and reject, come through here.
bool TfKalvoraModelDBExport::CloseQuery()
{
    if (FExportComplete)
        return true;
    return AskUser(QStringLiteral("Close the Model Database Export wizard?"), TMsgDlgType::mtConfirmation,
                   {TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo})
           == TModalResult::mrYes;
}

// Decides by itself instead of passing the event to QDialog, whose handler would call reject and
// so put the question a second time.
void TfKalvoraModelDBExport::closeEvent(QCloseEvent *AEvent)
{
    if (CloseQuery())
        AEvent->accept();
    else
        AEvent->ignore();
}

// Reached by the wizard's Cancel button and by the Esc key, neither of which starts with a close
// event.
void TfKalvoraModelDBExport::reject()
{
    if (CloseQuery())
        QDialog::reject();
}

void TfKalvoraModelDBExport::Inform(const QString &AText)
{
    // The text is kept before the box is shown, so it can still be read after the box has closed.
    FLastMessage = AText;
    AskUser(AText, TMsgDlgType::mtInformation, {TMsgDlgBtn::mbOK});
}

void TfKalvoraModelDBExport::ShowError(const QString &AText)
{
    FLastMessage = AText;
    AskUser(AText, TMsgDlgType::mtError, {TMsgDlgBtn::mbOK});
}

bool TfKalvoraModelDBExport::NextClick()
{
    return FWizard->GoNext();
}

// Both buttons act on the rows of the active page, so they are enabled on the five pages that have
// rows. The list must match the pages that SetCheck handles.
void TfKalvoraModelDBExport::UpdateCheckButtons()
{
    const int p = FWizard->ActivePage();
    const bool rows = p == wpGrids || p == wpDigiPoints || p == wpLayers || p == wpProfiles || p == wpData;
    if (bCheckAll) {
        bCheckAll->setEnabled(rows);
        bUnCheckAll->setEnabled(rows);
    }
}

// Brings each row of the page to the same state, whatever it was before. A page without rows
// matches none of the tests and nothing happens.
void TfKalvoraModelDBExport::SetCheck(int APage, bool AChecked)
{
    // click() is used because it emits clicked, which runs the row's CheckBoxClick; setChecked
    // would leave the memos and lists in their old enabled state. Boxes that already have the
    // wanted state are skipped, since a click would turn them the other way.
    auto set = [AChecked](QCheckBox *ABox) {
        if (ABox->isChecked() != AChecked)
            ABox->click();
    };
    if (APage == wpGrids)
        for (int i = 0; i < FGridInfos.Count(); ++i)
            set(FGridInfos.Items(i)->InfoCheckBox);
    if (APage == wpDigiPoints)
        for (int i = 0; i < FXYZInfos.Count(); ++i)
            set(FXYZInfos.Items(i)->InfoCheckBox);
    if (APage == wpLayers)
        for (int i = 0; i < FLayerInfos.Count(); ++i)
            set(FLayerInfos.Items(i)->InfoCheckBox);
    if (APage == wpProfiles)
        for (int i = 0; i < FProfileGroupInfos.Count(); ++i)
            set(FProfileGroupInfos.Items(i)->InfoCheckBox);
    if (APage == wpData)
        for (int i = 0; i < FDataInfos.Count(); ++i)
            set(FDataInfos.Items(i)->InfoCheckBox);
}

// ---------------------------------------------------------------------------
// Rows

namespace {

// Empties a row layout for rebuilding. takeAt hands over the layout item, which does not own its
// widget, so both are deleted. Deleting the row widget also deletes the check box, memo and lists
// inside it.
void ModelDBExportClearRows(QVBoxLayout *ARows)
{
    while (QLayoutItem *item = ARows->takeAt(0)) {
        if (QWidget *w = item->widget())
            delete w;
        delete item;
    }
}

QCheckBox *ModelDBExportRowBox(QWidget *ARow, QVBoxLayout *AL, const QString &ACaption)
{
    auto *c = new QCheckBox(ACaption, ARow);
    AL->addWidget(c);
    return c;
}

// Adds a labelled list to the row's form and returns both parts, as the layer rows keep the label
// too and the point rows disable it along with the list.
std::pair<QLabel *, QComboBox *> ModelDBExportRowList(QWidget *ARow, QFormLayout *AF, const char *ALabel)
{
    auto *label = new QLabel(QString::fromLatin1(ALabel), ARow);
    auto *combo = new QComboBox(ARow);
    combo->setMinimumWidth(268);
    AF->addRow(label, combo);
    return {label, combo};
}

} // namespace

// Builds one row for each surface that is online and enabled. The infos are cleared before the
// widgets, because they point to check boxes and memos inside them. The memo starts with the
// surface's remark, cut to 255 characters.
void TfKalvoraModelDBExport::BuildGridRows()
{
    FGridInfos.Clear();
    ModelDBExportClearRows(FGridRows);
    for (TekKvSurface *s :
         ModelDBExportObjects<TekKvSurface>([](TekKvObject *o) { return o->Online() && o->Enabled(); })) {
        auto row = std::make_unique<TekExportGridInfo>();
        auto *w = new QWidget;
        auto *l = new QVBoxLayout(w);
        row->KvSurface = s;
        row->InfoCheckBox = ModelDBExportRowBox(w, l, s->DisplayName());
        row->InfoMemo = ModelDBExportMemo(w, s->Remark(), 255);
        l->addWidget(row->InfoMemo);
        FGridRows->addWidget(w);
        // The handler keeps a plain pointer to the info. It stays valid after the unique_ptr is
        // moved into the list, because the move changes the owner and not the object's address.
        TekExportGridInfo *info = row.get();
        connect(info->InfoCheckBox, &QCheckBox::clicked, this, [info] { info->CheckBoxClick(); });
        info->CheckBoxClick();
        FGridInfos.Add(std::move(row));
    }
}

// Same pattern as the grid rows, with a list for the interpolated grid. That list stays empty
// until UpdateXYZGridLists fills it when the page is entered, as the ticked grids are not settled
// before.
void TfKalvoraModelDBExport::BuildXYZRows()
{
    FXYZInfos.Clear();
    ModelDBExportClearRows(FXYZRows);
    for (TekKvXYZPoints *p :
         ModelDBExportObjects<TekKvXYZPoints>([](TekKvObject *o) { return o->Online() && o->Enabled(); })) {
        auto row = std::make_unique<TekExportXYZInfo>();
        auto *w = new QWidget;
        auto *l = new QVBoxLayout(w);
        row->KvXYZPoints = p;
        row->InfoCheckBox = ModelDBExportRowBox(w, l, p->DisplayName());
        row->InfoMemo = ModelDBExportMemo(w, p->Remark(), 255);
        l->addWidget(row->InfoMemo);
        auto *f = new QFormLayout;
        l->addLayout(f);
        std::tie(row->InfoLabel, row->InfoComboBox) = ModelDBExportRowList(w, f, "Interpolated Grid:");
        FXYZRows->addWidget(w);
        TekExportXYZInfo *info = row.get();
        connect(info->InfoCheckBox, &QCheckBox::clicked, this, [info] { info->CheckBoxClick(); });
        info->CheckBoxClick();
        FXYZInfos.Add(std::move(row));
    }
}

// The three lists of a row are left empty here; UpdateLayerLists fills them on entering the page,
// when the target is known and the grids have been ticked.
void TfKalvoraModelDBExport::BuildLayerRows()
{
    FLayerInfos.Clear();
    ModelDBExportClearRows(FLayerRows);
    // Unlike the other rows, layers are taken whether they are online and enabled or not.
    for (TekKvFreeformLayer *layer : ModelDBExportObjects<TekKvFreeformLayer>([](TekKvObject *) { return true; })) {
        auto row = std::make_unique<TekExportLayerInfo>();
        auto *w = new QWidget;
        auto *l = new QVBoxLayout(w);
        row->KvFreeformLayer = layer;
        row->InfoCheckBox = ModelDBExportRowBox(w, l, layer->DisplayName());
        row->InfoMemo = ModelDBExportMemo(w, layer->Remark(), 255);
        l->addWidget(row->InfoMemo);
        auto *f = new QFormLayout;
        l->addLayout(f);
        std::tie(row->InfoTypeLabel, row->InfoTypeCombo) = ModelDBExportRowList(w, f, "Layer Type:");
        std::tie(row->InfoTopLabel, row->InfoTopCombo) = ModelDBExportRowList(w, f, "Top Grid:");
        std::tie(row->InfoBottomLabel, row->InfoBottomCombo) = ModelDBExportRowList(w, f, "Bottom Grid:");
        FLayerRows->addWidget(w);
        TekExportLayerInfo *info = row.get();
        connect(info->InfoCheckBox, &QCheckBox::clicked, this, [info] { info->CheckBoxClick(); });
        info->CheckBoxClick();
        FLayerInfos.Add(std::move(row));
    }
}

// Takes groups that are online and have the profile group object type; the enabled state is not
// asked.
void TfKalvoraModelDBExport::BuildProfileGroupRows()
{
    FProfileGroupInfos.Clear();
    ModelDBExportClearRows(FProfileRows);
    for (TekKvObject *g : ModelDBExportObjects<TekKvObject>(
             [](TekKvObject *o) { return o->Online() && o->ObjectType() == TekKvObjectType::otObjectProfileGroup; })) {
        auto row = std::make_unique<TekExportProfileGroupInfo>();
        auto *w = new QWidget;
        auto *l = new QVBoxLayout(w);
        // The object must be set before the caption is made, because ProfileCount reads it and
        // gives 0 without one.
        row->KvGroupObject = g;
        row->InfoCheckBox =
            ModelDBExportRowBox(w, l, g->DisplayName() + QStringLiteral("  (%1 profiles)").arg(row->ProfileCount()));
        row->InfoMemo = ModelDBExportMemo(w, g->Remark(), 255);
        l->addWidget(row->InfoMemo);
        FProfileRows->addWidget(w);
        TekExportProfileGroupInfo *info = row.get();
        connect(info->InfoCheckBox, &QCheckBox::clicked, this, [info] { info->CheckBoxClick(); });
        info->CheckBoxClick();
        FProfileGroupInfos.Add(std::move(row));
    }
}

// These rows have a check box and nothing else: no memo and no lists, so there is no click handler
// and nothing to enable.
void TfKalvoraModelDBExport::BuildDataRows()
{
    FDataInfos.Clear();
    ModelDBExportClearRows(FDataRows);
    for (TekKvCylinderStacks *o :
         ModelDBExportObjects<TekKvCylinderStacks>([](TekKvObject *x) { return x->Online() && x->Enabled(); })) {
        auto row = std::make_unique<TekExportDataInfo>();
        auto *w = new QWidget;
        auto *l = new QVBoxLayout(w);
        row->KvDataObject = o;
        row->InfoCheckBox = ModelDBExportRowBox(w, l, o->DisplayName());
        FDataRows->addWidget(w);
        FDataInfos.Add(std::move(row));
    }
}

// Refills the grid lists with the grids ticked now and restores each choice by its text, since
// positions shift when grids are ticked or unticked.
void TfKalvoraModelDBExport::UpdateXYZGridLists()
{
    for (int i = 0; i < FXYZInfos.Count(); ++i) {
        TekExportXYZInfo *row = FXYZInfos.Items(i);
        const QString before = row->InfoComboBox->currentText();
        ModelDBExportFillGrids(row->InfoComboBox, kModelDBExportNone, FGridInfos);
        // The entry chosen before ("(none)" too) when it is still there.
        int at = before.isEmpty() ? -1 : row->InfoComboBox->findText(before);
        // A proposal is looked up when the former entry is gone or the list was still empty.
        // "(none)" chosen on an earlier visit is found at position 0, so the proposal does not
        // override it. The service is optional, and a proposed name that is not among the ticked
        // grids ends at "(none)" as well.
        const auto &services = TekKvXYZPoints::EditServices();
        if (at < 0 && services.InterpReplaceName) {
            const QString replaced = services.InterpReplaceName(row->KvXYZPoints);
            if (!replaced.isEmpty())
                at = row->InfoComboBox->findText(replaced);
        }
        row->InfoComboBox->setCurrentIndex(std::max(at, 0));
    }
}

// Reads the layer types from the target and refills the three lists of each row. If the read fails
// the error is shown once and the rows offer the types read so far, so the page can still be
// opened.
void TfKalvoraModelDBExport::UpdateLayerLists()
{
    QStringList types;
    try {
        // Tested first because Target() throws without a connection, and a closed target should
        // just give an empty type list here.
        if (IsTargetOpen()) {
            auto q = Target().OpenQuery(QStringLiteral("SELECT * FROM LayerType_List"));
            for (q->First(); !q->Eof(); q->Next())
                types << q->FieldByName(QStringLiteral("LayerTypeCode")).AsString() + QLatin1Char(' ')
                             + q->FieldByName(QStringLiteral("ShortText")).AsString();
        }
    } catch (const std::exception &e) {
        LogCaught(kModelDBExportLog, QStringLiteral("layer types: ") + QString::fromUtf8(e.what()));
        ShowError(QString::fromUtf8(e.what()));
    }
    for (int i = 0; i < FLayerInfos.Count(); ++i) {
        TekExportLayerInfo *row = FLayerInfos.Items(i);
        const QString before = row->InfoTypeCombo->currentText();
        row->InfoTypeCombo->clear();
        row->InfoTypeCombo->addItem(QStringLiteral("(select layer type)"));
        row->InfoTypeCombo->addItems(types);
        // On the first visit the list was empty and nothing is found, so the "(select layer type)"
        // entry stands. Later the former type is found again by its full text.
        const int at = row->InfoTypeCombo->findText(before);
        row->InfoTypeCombo->setCurrentIndex(at > 0 ? at : 0);
        ModelDBExportFillGrids(row->InfoTopCombo, QStringLiteral("(select grid)"), FGridInfos);
        ModelDBExportFillGrids(row->InfoBottomCombo, kModelDBExportNone, FGridInfos);
        // The layer names its surfaces, and the grid of that name is preselected in any case of
        // letters. A surface that is not ticked is missing from the list, findText gives -1 and
        // the first entry is chosen.
        const int top = row->InfoTopCombo->findText(row->KvFreeformLayer->TopSurfaceName(), Qt::MatchFixedString);
        row->InfoTopCombo->setCurrentIndex(top > 0 ? top : 0);
        const int bot = row->InfoBottomCombo->findText(row->KvFreeformLayer->BotSurfaceName(), Qt::MatchFixedString);
        row->InfoBottomCombo->setCurrentIndex(bot > 0 ? bot : 0);
    }
}

// Copies the descriptions into the scene objects, for unticked rows too. FinishClick calls it
// after the commit, so a failed export leaves the remarks in the project unchanged.
void TfKalvoraModelDBExport::SaveRemarks()
{
    for (int i = 0; i < FGridInfos.Count(); ++i)
        FGridInfos.Items(i)->KvSurface->SetRemark(FGridInfos.Items(i)->InfoMemo->toPlainText());
    for (int i = 0; i < FXYZInfos.Count(); ++i)
        FXYZInfos.Items(i)->KvXYZPoints->SetRemark(FXYZInfos.Items(i)->InfoMemo->toPlainText());
    for (int i = 0; i < FLayerInfos.Count(); ++i)
        FLayerInfos.Items(i)->KvFreeformLayer->SetRemark(FLayerInfos.Items(i)->InfoMemo->toPlainText());
    for (int i = 0; i < FProfileGroupInfos.Count(); ++i)
        FProfileGroupInfos.Items(i)->KvGroupObject->SetRemark(FProfileGroupInfos.Items(i)->InfoMemo->toPlainText());
}

// ---------------------------------------------------------------------------
// The target and its lists

void TfKalvoraModelDBExport::OpenTarget()
{
    // The former source is dropped first, so whatever happens below, FSource is either the file
    // now named or empty. Callers learn the outcome from IsTargetOpen, since errors are shown here
    // and not passed on.
    FSource.reset();
    const QString file = eFileName->text();
    try {
        switch (ModelDBTargetKindOf(file)) {
        case TModelDBTargetKind::Firebird: {
            auto fb = std::make_unique<TekKvSourceFirebird>();
            fb->SetHostName(eFbHost->text().trimmed());
            fb->SetPort(sbFbPort->value());
            fb->SetDatabase(file);
            fb->SetUserName(eFbUser->text().trimmed());
            fb->SetPassword(eFbPassword->text());
            FSource = std::move(fb);
            break;
        }
        case TModelDBTargetKind::SQLite: {
            // SQLite files go through TekKvSourceAccess, which needs just the file name; the
            // server fields are not used.
            auto s = std::make_unique<TekKvSourceAccess>();
            s->SetSource(file);
            FSource = std::move(s);
            break;
        }
        // Access and unknown extensions leave with an empty FSource and no message; DatabaseNext
        // has its own texts for them.
        default: return;
        }
        FSource->SetOpen(true);
        // A source that stays closed without throwing is turned into an exception here, so both
        // kinds of failure end in the same handler.
        if (!FSource->GetOpen())
            throw kv::EKvError(QStringLiteral("The target database could not be opened: ") + file);
    } catch (const std::exception &e) {
        LogCaught(kModelDBExportLog, QStringLiteral("open target: ") + QString::fromUtf8(e.what()));
        FSource.reset();
        ShowError(QString::fromUtf8(e.what()));
    }
}

// Never throws for a missing source: casting an empty FSource gives nullptr, and the result is
// false. Use it before Target() wherever a closed target is acceptable.
bool TfKalvoraModelDBExport::IsTargetOpen() const
{
    auto *db = dynamic_cast<TekKvSourceDatabase *>(FSource.get());
    return db && db->MainConnection() && db->MainConnection()->Connected();
}

// Gives the open connection or throws, so the export steps need no test of their own. The
// reference belongs to FSource and ends with it: do not keep it across OpenTarget or
// FSource.reset().
TSqlConnection &TfKalvoraModelDBExport::Target() const
{
    auto *db = dynamic_cast<TekKvSourceDatabase *>(FSource.get());
    if (!db || !db->MainConnection() || !db->MainConnection()->Connected())
        throw kv::EKvError(QStringLiteral("Target database connection is not valid!"));
    return *db->MainConnection();
}

// Checks the file from the cheapest test to the dearest: that it exists, its kind, that it can be
// written, and then the open database itself. Each refusal gives its own message and keeps the
// user on the page.
bool TfKalvoraModelDBExport::DatabaseNext()
{
    const QString file = eFileName->text();
    const QFileInfo info(file);
    if (file.isEmpty() || !info.isFile()) {
        Inform(QStringLiteral("Select target database!"));
        return false;
    }
    if (ModelDBTargetKindOf(file) == TModelDBTargetKind::Access) {
        Inform(QStringLiteral("Access databases cannot be written by this program. Select a Firebird database "
                              "(*.fdb; *.gdb) or an SQLite database (*.sqlite; *.db) as the target."));
        return false;
    }
    if (ModelDBTargetKindOf(file) == TModelDBTargetKind::Other) {
        Inform(QStringLiteral("The target database must be a Firebird database (*.fdb; *.gdb) or an SQLite "
                              "database (*.sqlite; *.db)."));
        return false;
    }
    if (!info.isWritable()) {
        Inform(QStringLiteral("Target database must be writable!"));
        return false;
    }
    OpenTarget();
    // A database that opens but has no PURPOSE_LIST table is refused as outdated, because the
    // purpose list on the next page is read from it.
    if (IsTargetOpen() && Target().FindTableName(QStringLiteral("PURPOSE_LIST")).isEmpty()) {
        Inform(QStringLiteral("The target database format is outdated!"));
        return false;
    }
    // If the target could not be opened, OpenTarget has already shown why; the lists then offer
    // just "(none)", and ValidateExport tries to open the target again at Finish.
    FillLists();
    return true;
}

// The lists that depend on the target. The numbers are CodeType values that select rows of the
// Code table. The town list is not among them, as it comes from the fixed table above.
void TfKalvoraModelDBExport::FillLists()
{
    FillPurposeList();
    FillCodeList(cbEnvCen, 508);
    FillCodeList(cbRegion, 509);
    FillCodeList(cbVerticalRef, 506);
    FillCoorSysList();
}

namespace {

// Refills a list after "(none)", keeping the chosen entry when it is still
// there and choosing "(none)" otherwise: no code is written unless chosen.
void ModelDBExportRefill(QComboBox *ABox, const QStringList &AEntries)
{
    const QString before = ABox->currentText();
    ABox->clear();
    ABox->addItem(kModelDBExportNone);
    ABox->addItems(AEntries);
    // findText gives -1 for an entry that is gone, and max turns that into position 0.
    ABox->setCurrentIndex(std::max(0, ABox->findText(before)));
}

} // namespace

// Common reader behind the code, purpose and coordinate system lists. An entry is the code, a
// blank and the text, the form that CodeOf and TextCodeOf take apart again. The box is refilled in
// any case, after an error with what had been read until then.
void TfKalvoraModelDBExport::FillListFromQuery(QComboBox *ABox, const QString &AWhat, const QString &ASQL,
                                               const TSqlParams &AParams, const QString &ACodeField,
                                               const QString &ATextField)
{
    QStringList entries;
    try {
        if (IsTargetOpen()) {
            auto q = Target().OpenQuery(ASQL, AParams);
            for (q->First(); !q->Eof(); q->Next()) {
                const TField code = q->FieldByName(ACodeField);
                const TField text = q->FieldByName(ATextField);
                // Rows without a code or text are left out. The code is trimmed because a leading
                // blank would make the part before the first blank empty, and CodeOf would give 0.
                if (!code.IsNull() && !text.IsNull())
                    entries << code.AsString().trimmed() + QLatin1Char(' ') + text.AsString();
            }
        }
    } catch (const std::exception &e) {
        LogCaught(kModelDBExportLog, AWhat + QStringLiteral(": ") + QString::fromUtf8(e.what()));
        ShowError(QString::fromUtf8(e.what()));
    }
    ModelDBExportRefill(ABox, entries);
}

void TfKalvoraModelDBExport::FillCodeList(QComboBox *ABox, int ACodeType)
{
    FillListFromQuery(ABox, QStringLiteral("code list"),
                      QStringLiteral("SELECT * FROM Code WHERE CodeType = :CodeType ORDER BY ShortText, LongText"),
                      {{QStringLiteral("CodeType"), ACodeType}}, QStringLiteral("CODE"), QStringLiteral("LONGTEXT"));
}

void TfKalvoraModelDBExport::FillPurposeList()
{
    FillListFromQuery(cbPurpose, QStringLiteral("purpose list"),
                      QStringLiteral("SELECT * FROM Purpose_List ORDER BY ShortText, LongText"), {},
                      QStringLiteral("CODE"), QStringLiteral("LONGTEXT"));
}

// The key COORSYSID takes the place of the code, so CodeOf gives the value that later goes into
// the CoorSysID columns.
void TfKalvoraModelDBExport::FillCoorSysList()
{
    FillListFromQuery(cbCoorSys, QStringLiteral("coordinate systems"),
                      QStringLiteral("SELECT * FROM CoorSys ORDER BY Name"), {}, QStringLiteral("COORSYSID"),
                      QStringLiteral("NAME"));
}

// Fixed data, so it is filled once when the wizard is made and not again when the target changes.
void TfKalvoraModelDBExport::FillTownNoList()
{
    cbTownNo->clear();
    cbTownNo->addItem(kModelDBExportNone);
    for (const char *t : kTownNos)
        cbTownNo->addItem(QString::fromUtf8(t));
    cbTownNo->setCurrentIndex(0);
}

// "217 Helsingør" gives 217. No choice and "(none)" give 0, and so does a code that is not a
// number. ModelDBExportWhenSet leaves out columns whose value is 0, so 0 means "not chosen"
// throughout.
int TfKalvoraModelDBExport::CodeOf(const QComboBox *ABox)
{
    const QString t = ABox->currentText();
    if (ABox->currentIndex() < 0 || t.contains(kModelDBExportNone))
        return 0;
    return t.section(QLatin1Char(' '), 0, 0).toInt();
}

// For codes that are kept as text, where toInt could lose letters or leading zeros. The empty
// string means "not chosen", and ExportModel then leaves the column out.
QString TfKalvoraModelDBExport::TextCodeOf(const QComboBox *ABox)
{
    const QString t = ABox->currentText();
    if (ABox->currentIndex() < 0 || t.contains(kModelDBExportNone))
        return QString();
    return t.section(QLatin1Char(' '), 0, 0);
}

void TfKalvoraModelDBExport::ResetExportIDs()
{
    // 0 and the empty string mean "not set". This runs when the wizard is made, at the start of
    // each Finish and after a failed one, so no ID of an earlier attempt gets into the next.
    FModelID = 0;
    FPurposeID = 0;
    FTownNoID = 0;
    FEnvCenID = 0;
    FRegionID = 0;
    FCoorSysID = 0;
    FVerticalRefID.clear();
}

// ---------------------------------------------------------------------------
// Finish

bool TfKalvoraModelDBExport::ValidateExport()
{
    // The target is opened anew at Finish with the file and server fields as they stand now,
    // instead of relying on the connection made when the Database page was left.
    OpenTarget();
    if (!IsTargetOpen()) {
        FWizard->SetActivePage(wpDatabase);
        Inform(QStringLiteral("Target database connection is not valid!"));
        return false;
    }
    // Point objects are checked through their dataset, which must be tabular and have a field name
    // for each of X, Y and Z. Unticked rows are passed over.
    for (int i = 0; i < FXYZInfos.Count(); ++i) {
        TekExportXYZInfo *row = FXYZInfos.Items(i);
        if (!row->InfoCheckBox->isChecked())
            continue;
        const QString name = row->KvXYZPoints->DisplayName();
        TekKalvoraDatasetManager *dm = KalvoraDatasetManager();
        auto *ds = dm ? dynamic_cast<TekKvDatasetTabular *>(dm->GetDataset(row->KvXYZPoints->DatasetName())) : nullptr;
        if (!ds) {
            Inform(QStringLiteral("Could not find dataset for XYZ Points: ") + name);
            return false;
        }
        // Collects the missing fields for one message: with X and Z empty it becomes " X Z", and
        // the text reads "Field name for X Z in dataset ...".
        QString letters;
        if (ds->FieldNameX.isEmpty())
            letters += QStringLiteral(" X");
        if (ds->FieldNameY.isEmpty())
            letters += QStringLiteral(" Y");
        if (ds->FieldNameZ.isEmpty())
            letters += QStringLiteral(" Z");
        if (!letters.isEmpty()) {
            Inform(QStringLiteral("Field name for") + letters + QStringLiteral(" in dataset ") + ds->DatasetName()
                   + QStringLiteral(" is not configured properly (XYZ Points: ") + name + QLatin1Char(')'));
            return false;
        }
    }
    // The types of all ticked layers are checked before any top grid, so the user hears about
    // missing types first. The wizard goes back to the Layers page before the message appears.
    for (int i = 0; i < FLayerInfos.Count(); ++i) {
        TekExportLayerInfo *row = FLayerInfos.Items(i);
        if (row->InfoCheckBox->isChecked() && row->LayerType() == 0) {
            FWizard->SetActivePage(wpLayers);
            Inform(QStringLiteral("Layer type must be selected for all exported layers!"));
            return false;
        }
    }
    for (int i = 0; i < FLayerInfos.Count(); ++i) {
        TekExportLayerInfo *row = FLayerInfos.Items(i);
        // A bottom grid is not asked for, as the bottom layer may do without one.
        if (row->InfoCheckBox->isChecked() && !ModelDBExportChosenGrid(row->InfoTopCombo, FGridInfos)) {
            FWizard->SetActivePage(wpLayers);
            Inform(QStringLiteral("Top grid must be selected for all exported layers!"));
            return false;
        }
    }
    return true;
}

// Runs the export as one unit. Either all steps are committed and the wizard closes, or the
// transaction is rolled back, the IDs are cleared and the wizard stays open for another try.
bool TfKalvoraModelDBExport::FinishClick()
{
    FExportComplete = false;
    ResetExportIDs();
    FExtent = TqmExtent();
    if (!ValidateExport())
        return false;
    kv::TWaitCursor wait;
    // The extent is fixed once, before the first step, so all steps crop to the same rectangle.
    if (rbCurrentExtent->isChecked())
        FExtent = ModelDBExportSceneExtent();
    else
        frExtent->ReadControls(FExtent);
    // The codes are read from the boxes before anything is written; the steps use these members
    // and not the boxes.
    FPurposeID = CodeOf(cbPurpose);
    FTownNoID = CodeOf(cbTownNo);
    FEnvCenID = CodeOf(cbEnvCen);
    FRegionID = CodeOf(cbRegion);
    FCoorSysID = CodeOf(cbCoorSys);
    FVerticalRefID = TextCodeOf(cbVerticalRef);
    TSqlConnection &target = Target();
    try {
        target.StartTransaction();
        // The order of the steps matters. ExportModel sets FModelID, which the later steps write
        // into their link rows, and ExportGrids sets the GridID values that ExportDigiPoints and
        // ExportLayers read.
        if (ExportModel() == 0)
            throw kv::EKvError(QStringLiteral("The model could not be written"));
        ExportArea();
        ExportGrids();
        ExportDigiPoints();
        ExportLayers();
        ExportProfileGroups();
        ExportIncExcData();
        target.Commit();
        // Set after Commit has returned, so an exception from Commit itself still counts as a
        // failed export. It also lets CloseQuery pass without asking.
        FExportComplete = true;
    } catch (const std::exception &e) {
        LogCaught(kModelDBExportLog, QStringLiteral("export: ") + QString::fromUtf8(e.what()));
        // The rollback has its own handler: if it fails too, that is logged, and the clean-up and
        // the message about the first error still follow.
        try {
            target.Rollback();
        } catch (const std::exception &r) {
            LogCaught(kModelDBExportLog, QStringLiteral("rollback: ") + QString::fromUtf8(r.what()));
        }
        // A step that throws between Initialize and Hide leaves the progress display open, so it
        // is hidden here.
        fProgress->Hide();
        // The grid IDs were assigned inside the transaction and mean nothing after the rollback.
        // With 0 in place, a later attempt cannot link points to a grid that does not exist.
        for (int i = 0; i < FGridInfos.Count(); ++i) {
            FGridInfos.Items(i)->GridID = 0;
            FGridInfos.Items(i)->GridBandNo = 0;
            FGridInfos.Items(i)->GridBandDesc.clear();
        }
        ResetExportIDs();
        FExtent = TqmExtent();
        ShowError(QStringLiteral("The export failed and nothing was written to the database:\n")
                  + QString::fromUtf8(e.what()));
        return false;
    }
    SaveRemarks();
    // Releases the source and its connection; the reference named target must not be used from
    // here on.
    FSource.reset();
    Inform(QStringLiteral("Export completed"));
    accept();
    return true;
}

// ---------------------------------------------------------------------------
// The export steps

namespace {

// The next key of a table: its largest key plus 1, read on the connection
// (inside the export's transaction). The names are the catalogue's own.
int ModelDBExportNextID(TSqlConnection &AConnection, const QString &ATable, const QString &AField)
{
    // The names are looked up in the target first, because their spelling there may differ, and a
    // missing table or field gives a clear message instead of an SQL error.
    const QString table = AConnection.FindTableName(ATable);
    if (table.isEmpty())
        throw kv::EKvError(QStringLiteral("The target database has no table ") + ATable);
    const QString field = AConnection.FindFieldName(table, AField);
    if (field.isEmpty())
        throw kv::EKvError(QStringLiteral("The table %1 has no field %2").arg(ATable, AField));
    auto q = AConnection.NewQuery();
    // The row has to be inserted before the next call for the same table. With 7 as the largest
    // key this gives 8 each time until a row with 8 exists.
    return ModelDBGetNextID(*q, table, field);
}

using TModelDBRow = std::vector<std::pair<QString, QVariant>>;

// Leaves the column out of the insert for 0, so an unchosen code is not written as a number. Since
// the column list varies, such rows are put together as pairs.
void ModelDBExportWhenSet(TModelDBRow &ARow, const QString &AColumn, int AValue)
{
    if (AValue != 0)
        ARow.emplace_back(AColumn, AValue);
}

// Adds midnight to the date, so the column receives a date and time value.
QVariant ModelDBExportDay(const QDate &ADate)
{
    return QDateTime(ADate, QTime(0, 0));
}

} // namespace

// Writes the one Model row and returns its key, which also stays in FModelID. The texts are cut to
// the column widths here once more, with the same limits the input fields have. Optional codes
// appear as columns only when chosen.
int TfKalvoraModelDBExport::ExportModel()
{
    TSqlConnection &c = Target();
    FModelID = ModelDBExportNextID(c, QStringLiteral("Model"), QStringLiteral("ModelID"));
    TModelDBRow row{{QStringLiteral("ModelID"), FModelID},
                    {QStringLiteral("ModelGUID"), eModelGUID->text().left(38)},
                    {QStringLiteral("ModelVersion"), ModelDBExportDay(deModelVersion->date())},
                    {QStringLiteral("Location"), eLocation->text().left(50)},
                    {QStringLiteral("ModelName"), eModelName->text().left(50)}};
    ModelDBExportWhenSet(row, QStringLiteral("TownNo"), FTownNoID);
    row.insert(row.end(), {{QStringLiteral("Consultant"), eConsultant->text().left(50)},
                           {QStringLiteral("ConsAdd"), eConsAddress->text().left(50)},
                           {QStringLiteral("ConsPostC"), sbConsPostC->value()},
                           {QStringLiteral("ConsEMail"), eConsEmail->text().left(64)},
                           {QStringLiteral("DevEndDate"), ModelDBExportDay(deModelFinish->date())},
                           {QStringLiteral("Owner"), eOwner->text().left(50)},
                           {QStringLiteral("OwnAddress"), eOwnAddress->text().left(50)},
                           {QStringLiteral("OwnPostC"), sbOwnPostC->value()},
                           {QStringLiteral("OwnEMail"), eOwnEmail->text().left(64)},
                           {QStringLiteral("Description"), eDescription->text().left(50)}});
    ModelDBExportWhenSet(row, QStringLiteral("Purpose"), FPurposeID);
    // The name ACTIVE goes in quoted, in the form that fits the connection's driver; the other
    // column names are passed plain.
    row.insert(row.end(), {{kv::sql::quoteIdentifier(QStringLiteral("ACTIVE"), c.DriverName()), QStringLiteral("1")},
                           {QStringLiteral("Software"), eSoftware->text().left(15)},
                           {QStringLiteral("SWVersion"), eSWVersion->text().left(50)}});
    ModelDBExportWhenSet(row, QStringLiteral("CoorSysID"), FCoorSysID);
    // The vertical reference is a text code, so its "not chosen" value is the empty string and not
    // 0.
    if (!FVerticalRefID.isEmpty())
        row.emplace_back(QStringLiteral("VerticalRef"), FVerticalRefID);
    ModelDBExportWhenSet(row, QStringLiteral("EnvCen"), FEnvCenID);
    ModelDBExportWhenSet(row, QStringLiteral("Region"), FRegionID);
    row.emplace_back(QStringLiteral("UTMZone"), sbUTMZone->value());
    TModelDBInsert::Row(c, QStringLiteral("Model"), row);
    return FModelID;
}

// Writes the exported rectangle as an area of the model: the Area row, the link in ModelArea and
// the outline in AreaData. The ID is taken once and used in all three.
void TfKalvoraModelDBExport::ExportArea()
{
    TSqlConnection &c = Target();
    const int area = ModelDBExportNextID(c, QStringLiteral("Area"), QStringLiteral("AreaID"));
    TModelDBRow row{{QStringLiteral("AreaID"), area},
                    {QStringLiteral("Description"), mAreaDescription->toPlainText().left(255)}};
    ModelDBExportWhenSet(row, QStringLiteral("CoorSysID"), FCoorSysID);
    row.emplace_back(QStringLiteral("AreaTypeID"), 1);
    TModelDBInsert::Row(c, QStringLiteral("Area"), row);
    TModelDBInsert::Row(c, QStringLiteral("ModelArea"),
                        {{QStringLiteral("ModelID"), FModelID}, {QStringLiteral("AreaID"), area}});
    TModelDBInsert corners(
        c, QStringLiteral("AreaData"),
        {QStringLiteral("AreaID"), QStringLiteral("SortNo"), QStringLiteral("CoorX"), QStringLiteral("CoorY")});
    // The outline starts at the upper left, runs clockwise and repeats its first corner to close.
    // For x 0 to 100 and y 0 to 50 the rows 1 to 5 are (0, 50), (100, 50), (100, 0), (0, 0) and
    // (0, 50).
    const double xs[5] = {FExtent.MinX(), FExtent.MaxX(), FExtent.MaxX(), FExtent.MinX(), FExtent.MinX()};
    const double ys[5] = {FExtent.MaxY(), FExtent.MaxY(), FExtent.MinY(), FExtent.MinY(), FExtent.MaxY()};
    for (int i = 0; i < 5; ++i)
        corners.Exec({area, i + 1, xs[i], ys[i]});
}

// Writes each ticked surface as a grid with one band: Grid, its link to the model, the geometry in
// Grid2DReg, GridBand and the node values in CellValue. A surface without usable nodes still gets
// its Grid, link and band rows, so layers and points can refer to it.
void TfKalvoraModelDBExport::ExportGrids()
{
    TSqlConnection &c = Target();
    for (int i = 0; i < FGridInfos.Count(); ++i) {
        TekExportGridInfo *row = FGridInfos.Items(i);
        if (!row->InfoCheckBox->isChecked())
            continue;
        const int grid = ModelDBExportNextID(c, QStringLiteral("Grid"), QStringLiteral("GridID"));
        const QString description = row->InfoMemo->toPlainText().left(255);
        TModelDBRow g{{QStringLiteral("GridID"), grid}, {QStringLiteral("GridType"), 0}};
        ModelDBExportWhenSet(g, QStringLiteral("CoorSysID"), FCoorSysID);
        // The Grid row carries the surface's name as its description; the text from the memo goes
        // to the band below.
        g.emplace_back(QStringLiteral("Description"), row->KvSurface->DisplayName());
        TModelDBInsert::Row(c, QStringLiteral("Grid"), g);
        TModelDBInsert::Row(c, QStringLiteral("Model_Grid"),
                            {{QStringLiteral("ModelID"), FModelID}, {QStringLiteral("GridID"), grid}});
        // The nodes: with "Current Scene Extent" the surface's own grid; with
        // "Other Extent" its grid dataset read again for that extent (which
        // may reach beyond what the scene holds) and cropped to the nodes
        // inside it; no values without the dataset.
        const TGrid *values = nullptr;
        // Owns the grid that was read again, while values merely points to one. It is declared out
        // here so that the grid lasts until the cells are written; the dataset copy ends with its
        // block.
        std::unique_ptr<TGrid> read;
        if (rbOtherExtent->isChecked()) {
            TekKalvoraDatasetManager *datasets = KalvoraDatasetManager();
            auto *source =
                datasets ? dynamic_cast<TekKvDatasetGrid *>(datasets->GetDataset(row->KvSurface->GridDatasetName()))
                         : nullptr;
            if (source) {
                // The extent is fixed on a copy, so the dataset in the project keeps its own
                // settings.
                TekKvDatasetGrid copy;
                copy.Assign(source);
                copy.SetExtentIsFixed(true);
                copy.ExtentFixed() = FExtent;
                read = copy.GetData(TGridValueType::gvtDouble);
                values = read.get();
            }
        } else {
            values = row->KvSurface->Grid();
        }
        // x0 and y0 are the first node taken, nx and ny the number of nodes. With the surface's
        // own grid they cover it from 0; the crop below narrows them.
        int x0 = 0, y0 = 0, nx = 0, ny = 0;
        if (values && values->NumNodesX() > 0 && values->NumNodesY() > 0) {
            nx = values->NumNodesX();
            ny = values->NumNodesY();
            if (rbOtherExtent->isChecked()) {
                // A grid with one node in a direction has no spacing, and 1 avoids a division by
                // zero. The geometry row written later uses 0 as the size in that case.
                const double dx = nx > 1 ? (values->MaxX() - values->MinX()) / (nx - 1) : 1;
                const double dy = ny > 1 ? (values->MaxY() - values->MinY()) / (ny - 1) : 1;
                // Takes the nodes inside the extent. With nodes at 0, 10 up to 100 and an extent
                // of 25 to 68, x0 is ceil(2.5) = 3 and x1 is floor(6.8) = 6, so four nodes from 30
                // to 60 remain. The 1e-9 keeps a node lying on the border that rounding would push
                // just outside.
                const int x1 = std::min(nx - 1, int(std::floor((FExtent.MaxX() - values->MinX()) / dx + 1e-9)));
                const int y1 = std::min(ny - 1, int(std::floor((FExtent.MaxY() - values->MinY()) / dy + 1e-9)));
                x0 = std::max(0, int(std::ceil((FExtent.MinX() - values->MinX()) / dx - 1e-9)));
                y0 = std::max(0, int(std::ceil((FExtent.MinY() - values->MinY()) / dy - 1e-9)));
                // An extent beside the grid gives no nodes: for 200 to 300 in that example x0 is
                // 20 and x1 is 10, so nx is -9. The test for withValues below catches this.
                nx = x1 - x0 + 1;
                ny = y1 - y0 + 1;
            }
        }
        const bool withValues = values && nx > 0 && ny > 0;
        if (withValues) {
            // The spacing is that of the whole grid, not of the cropped part, so the lower left
            // corner is the grid's origin plus x0 and y0 steps: 0 + 3 * 10 = 30 in the example.
            const double dx =
                values->NumNodesX() > 1 ? (values->MaxX() - values->MinX()) / (values->NumNodesX() - 1) : 0;
            const double dy =
                values->NumNodesY() > 1 ? (values->MaxY() - values->MinY()) / (values->NumNodesY() - 1) : 0;
            TModelDBInsert::Row(c, QStringLiteral("Grid2DReg"),
                                {{QStringLiteral("GridID"), grid},
                                 {QStringLiteral("NRows"), ny},
                                 {QStringLiteral("NCols"), nx},
                                 {QStringLiteral("XLowLeft"), values->MinX() + x0 * dx},
                                 {QStringLiteral("YLowLeft"), values->MinY() + y0 * dy},
                                 {QStringLiteral("XSize"), dx},
                                 {QStringLiteral("YSize"), dy}});
        }
        TModelDBInsert::Row(c, QStringLiteral("GridBand"),
                            {{QStringLiteral("GridID"), grid},
                             {QStringLiteral("GridBandNo"), 1},
                             {QStringLiteral("ValueType"), 1},
                             {QStringLiteral("ValueUnit"), 0},
                             {QStringLiteral("Description"), description}});
        if (withValues) {
            TModelDBInsert cells(c, QStringLiteral("CellValue"),
                                 {QStringLiteral("GridID"), QStringLiteral("GridBandNo"), QStringLiteral("CellNo"),
                                  QStringLiteral("FloatVal")});
            // The total is the number of cells, as each cell advances the display, blank ones
            // included.
            fProgress->Initialize(QStringLiteral("Writing grid to Model Database (") + row->KvSurface->DisplayName()
                                      + QLatin1Char(')'),
                                  nx * ny, 200, true, true);
            int cell = 0;
            QVariantList v{grid, 1, 0, 0.0};
            for (int y = 0; y < ny && !fProgress->Stopped(); ++y)
                for (int x = 0; x < nx; ++x) {
                    fProgress->UpdateStatus();
                    if (fProgress->Stopped())
                        break;
                    // Counted before the blank test, so a cell keeps its number by position, y *
                    // nx + x + 1, and blank cells leave gaps. With 4 columns, x = 2 in row y = 1
                    // is cell 7. Numbering starts at the lower left and runs along x.
                    ++cell;
                    if (values->NodeIsBlank(x0 + x, y0 + y))
                        continue;
                    v[2] = cell;
                    v[3] = values->GetValue(x0 + x, y0 + y);
                    cells.Exec(v);
                }
            fProgress->Hide();
        }
        // Recorded for ExportDigiPoints and ExportLayers, which reach this row through their grid
        // lists and write these values as references.
        row->GridID = grid;
        row->GridBandNo = 1;
        row->GridBandDesc = QStringLiteral("Elevation");
    }
}

// Writes each ticked point object as a digi model with its link to the model, an optional link to
// a grid and its points inside the extent.
void TfKalvoraModelDBExport::ExportDigiPoints()
{
    TSqlConnection &c = Target();
    for (int i = 0; i < FXYZInfos.Count(); ++i) {
        TekExportXYZInfo *row = FXYZInfos.Items(i);
        if (!row->InfoCheckBox->isChecked())
            continue;
        TekKvXYZPoints *points = row->KvXYZPoints;
        const int digi = ModelDBExportNextID(c, QStringLiteral("DigiModel"), QStringLiteral("DigiModelID"));
        TModelDBInsert::Row(c, QStringLiteral("DigiModel"),
                            {{QStringLiteral("DigiModelID"), digi},
                             {QStringLiteral("Name"), points->DisplayName()},
                             {QStringLiteral("Description"), row->InfoMemo->toPlainText().left(255)}});
        TModelDBInsert::Row(c, QStringLiteral("Model_DigiModel"),
                            {{QStringLiteral("ModelID"), FModelID}, {QStringLiteral("DigiModelID"), digi}});
        // "(none)" gives nullptr and no link row. The ID is tested too, because a grid not written
        // in this run still has 0.
        if (TekExportGridInfo *grid = ModelDBExportChosenGrid(row->InfoComboBox, FGridInfos); grid && grid->GridID)
            TModelDBInsert::Row(c, QStringLiteral("DigiModel_Grid"),
                                {{QStringLiteral("DigiModelID"), digi}, {QStringLiteral("GridID"), grid->GridID}});
        // The points inside the export extent, numbered from 1 in their order.
        int next = ModelDBExportNextID(c, QStringLiteral("DigiModelPoints"), QStringLiteral("DigiPointID"));
        TModelDBInsert insert(c, QStringLiteral("DigiModelPoints"),
                              {QStringLiteral("DigiModelID"), QStringLiteral("DigiPointID"), QStringLiteral("X"),
                               QStringLiteral("Y"), QStringLiteral("Z")});
        fProgress->Initialize(QStringLiteral("Writing points to Model Database (") + points->DisplayName()
                                  + QLatin1Char(')'),
                              points->PointCount(), 200, true, false);
        QVariantList v{digi, 0, 0.0, 0.0, 0.0};
        for (int p = 0; p < points->PointCount(); ++p) {
            fProgress->UpdateStatus();
            const TekXYZPoint &pt = points->Point(p);
            // Points on the border belong to the extent. A skipped point uses up no number, since
            // next is raised at the write below.
            if (pt.Easting < FExtent.MinX() || pt.Easting > FExtent.MaxX() || pt.Northing < FExtent.MinY()
                || pt.Northing > FExtent.MaxY())
                continue;
            v[1] = next++;
            v[2] = pt.Easting;
            v[3] = pt.Northing;
            v[4] = pt.Elevation;
            insert.Exec(v);
        }
        fProgress->Hide();
    }
}

// Writes a Layer row for each ticked layer and a LayerParameter row for its top and, when chosen,
// its bottom grid. ValidateExport has made sure that type and top grid are set.
void TfKalvoraModelDBExport::ExportLayers()
{
    TSqlConnection &c = Target();
    for (int i = 0; i < FLayerInfos.Count(); ++i) {
        TekExportLayerInfo *row = FLayerInfos.Items(i);
        if (!row->InfoCheckBox->isChecked())
            continue;
        const int type = row->LayerType();
        const int layer = ModelDBExportNextID(c, QStringLiteral("Layer"), QStringLiteral("LayerID"));
        // SuccessionNo is the place in the list, counting unticked rows: with the first and third
        // row ticked the layers get 1 and 3. The order is kept, but the numbers may have gaps.
        TModelDBInsert::Row(c, QStringLiteral("Layer"),
                            {{QStringLiteral("LayerID"), layer},
                             {QStringLiteral("ModelID"), FModelID},
                             {QStringLiteral("LayerTypeCode"), type},
                             {QStringLiteral("SuccessionNo"), i + 1},
                             {QStringLiteral("Name"), row->KvFreeformLayer->DisplayName()},
                             {QStringLiteral("Description"), row->InfoMemo->toPlainText().left(255)}});
        // Parameter type codes of the top and bottom grids by layer type.
        int topCode = 1, bottomCode = 2;
        // The code pair depends on the layer type: type 2 uses 9 and 10, type 3 uses 12 and 13,
        // and the other types 1 and 2. The parameter row carries the type along with the code.
        if (type == 2) {
            topCode = 9;
            bottomCode = 10;
        } else if (type == 3) {
            topCode = 12;
            bottomCode = 13;
        }
        // Refers to the grid by the ID, band number and band text that ExportGrids stored in the
        // row, so it has to run after that step.
        auto parameter = [&](const TekExportGridInfo *AGrid, int ACode) {
            TModelDBInsert::Row(c, QStringLiteral("LayerParameter"),
                                {{QStringLiteral("LayerID"), layer},
                                 {QStringLiteral("LayerParameterTypeCode"), ACode},
                                 {QStringLiteral("LayerTypeCode"), type},
                                 {QStringLiteral("GridID"), AGrid->GridID},
                                 {QStringLiteral("GridBandNo"), AGrid->GridBandNo},
                                 {QStringLiteral("Description"), AGrid->GridBandDesc}});
        };
        if (TekExportGridInfo *top = ModelDBExportChosenGrid(row->InfoTopCombo, FGridInfos))
            parameter(top, topCode);
        if (TekExportGridInfo *bottom = ModelDBExportChosenGrid(row->InfoBottomCombo, FGridInfos))
            parameter(bottom, bottomCode);
    }
}

// Writes each ticked group with its link to the model and then its fence profiles with their
// nodes. Other kinds of children are passed over but still advance the progress, whose total is
// the number of children.
void TfKalvoraModelDBExport::ExportProfileGroups()
{
    TSqlConnection &c = Target();
    for (int i = 0; i < FProfileGroupInfos.Count(); ++i) {
        TekExportProfileGroupInfo *row = FProfileGroupInfos.Items(i);
        if (!row->InfoCheckBox->isChecked())
            continue;
        TekKvObject *g = row->KvGroupObject;
        fProgress->Initialize(QStringLiteral("Writing profile group Model Database (") + g->DisplayName()
                                  + QLatin1Char(')'),
                              g->Count(), 1, true, true);
        const int group = ModelDBExportNextID(c, QStringLiteral("ProfileGroup"), QStringLiteral("ProfileGroupID"));
        TModelDBRow gr{{QStringLiteral("ProfileGroupID"), group}, {QStringLiteral("Name"), g->DisplayName()}};
        ModelDBExportWhenSet(gr, QStringLiteral("CoorSysID"), FCoorSysID);
        gr.emplace_back(QStringLiteral("Remark"), row->InfoMemo->toPlainText().left(255));
        TModelDBInsert::Row(c, QStringLiteral("ProfileGroup"), gr);
        TModelDBInsert::Row(c, QStringLiteral("Model_ProfileGroup"),
                            {{QStringLiteral("ModelID"), FModelID}, {QStringLiteral("ProfileGroupID"), group}});
        // The children from the last to the first; Stop skips the rest of this group.
        for (int k = g->Count() - 1; k >= 0 && !fProgress->Stopped(); --k) {
            auto *p = dynamic_cast<TekKvFenceProfile *>(g->Children(k));
            // The exact class name is asked besides the cast, as in ProfileCount, so a derived
            // class is not exported.
            if (!p || p->ClassName().compare(QLatin1String("TekKvFenceProfile"), Qt::CaseInsensitive) != 0) {
                fProgress->UpdateStatus();
                continue;
            }
            // As the children are taken from the last to the first, the last one gets the lowest
            // ID. The Add Data wizard reads the IDs in rising order and puts each profile first,
            // so P1, P2, P3 written as 3, 2, 1 come back as P1, P2, P3.
            const int profile = ModelDBExportNextID(c, QStringLiteral("Profile"), QStringLiteral("ProfileID"));
            TModelDBInsert::Row(c, QStringLiteral("Profile"),
                                {{QStringLiteral("ProfileID"), profile},
                                 {QStringLiteral("ProfileGroupID"), group},
                                 {QStringLiteral("Name"), p->DisplayName()},
                                 {QStringLiteral("Remark"), p->Remark()}});
            TModelDBInsert nodes(c, QStringLiteral("ProfilePoint"),
                                 {QStringLiteral("ProfileID"), QStringLiteral("SortNo"), QStringLiteral("CoorX"),
                                  QStringLiteral("CoorY")});
            const TqmCoords &fence = *p->FenceNodes();
            // SortNo counts the nodes from 1 in fence order. The extent is not applied here: a
            // profile is written with all its nodes.
            for (int n = 0; n < fence.Count(); ++n)
                nodes.Exec({profile, n + 1, fence[n]->Easting(), fence[n]->Northing()});
            fProgress->UpdateStatus();
        }
        fProgress->Hide();
    }
}

// Writes one row per item of the ticked wells and 1D models that lies inside the extent, with its
// key, its remark and whether it was in use.
void TfKalvoraModelDBExport::ExportIncExcData()
{
    TSqlConnection &c = Target();
    for (int i = 0; i < FDataInfos.Count(); ++i) {
        TekExportDataInfo *row = FDataInfos.Items(i);
        if (!row->InfoCheckBox->isChecked())
            continue;
        TekKvCylinderStacks *o = row->KvDataObject;
        // An object without a meta table has no items to list and is passed over without a
        // message.
        TekMetaTable *table = o->MetaTable();
        if (!table)
            continue;
        // The type letter follows the object's class: "b" for wells, "g" for 1D models and an
        // empty text for other cylinder stacks.
        const QString type = dynamic_cast<TekKvWells *>(o)       ? QStringLiteral("b")
                             : dynamic_cast<TekKvODVModels *>(o) ? QStringLiteral("g")
                                                                 : QString();
        // Accepts nullptr, so the result of the cast can be passed in directly; an item of another
        // class counts as outside. The borders belong to the extent.
        auto inside = [this](const TekMetaTableItemCylinderStack *AItem) {
            return AItem && AItem->Easting >= FExtent.MinX() && AItem->Easting <= FExtent.MaxX()
                   && AItem->Northing >= FExtent.MinY() && AItem->Northing <= FExtent.MaxY();
        };
        int count = 0;
        for (int k = 0; k < table->Count(); ++k)
            if (inside(dynamic_cast<TekMetaTableItemCylinderStack *>(table->Items(k))))
                ++count;
        fProgress->Initialize(QStringLiteral("Exporting Included/Excluded data (") + o->DisplayName()
                                  + QLatin1Char(')'),
                              count, 200, true, true);
        TModelDBInsert insert(c, QStringLiteral("IncExcData"),
                              {QStringLiteral("ModelID"), QStringLiteral("DataID"), QStringLiteral("ExtDataType"),
                               QStringLiteral("Include"), QStringLiteral("Remark")});
        // Every item advances the progress, inside the extent or not; Stop ends this object's items.
        for (int k = 0; k < table->Count(); ++k) {
            auto *item = dynamic_cast<TekMetaTableItemCylinderStack *>(table->Items(k));
            // Include is the reverse of Disabled: a disabled item is written with "0", so items
            // left out of the interpretation are recorded too.
            if (inside(item))
                insert.Exec({FModelID, table->Keys(k), type, item->Disabled ? QStringLiteral("0") : QStringLiteral("1"),
                             item->Remark});
            fProgress->UpdateStatus();
            if (fProgress->Stopped())
                break;
        }
        fProgress->Hide();
    }
}

// Announces both directions of the transfer in the capability registry. It opens no database and
// makes no window.
void InstallModelDatabaseTransfer()
{
    KvCapabilities().Provide(kvcap::ModelDatabaseExport);
    KvCapabilities().Provide(kvcap::ModelDatabaseImport);
}
