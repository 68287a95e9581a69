/*
 * Leads the user through setting up a point, surface or 3D grid model and then builds it as files,
 * sources, datasets and scene objects. ApplyModelType switches pages on by the chosen type, and
 * the events registered in the constructor fill pages on entry and check them on Next. The entries
 * live in FXYZInfos, FSurfaceInfos and FGrid3DInfos; RefillGrid copies them to the tables and
 * NormalizeNames copies the names back. FinishClick runs one of the Create methods, which record
 * what they make in the FMade lists so that RemoveMade can undo it after a failure.
 */
#include "kvSetupModelDataWizard.h"

#include "kvDataset.h"
#include "kvDatasetGrid.h"
#include "kvDatasetGrid3D.h"
#include "kvDatasetManager.h"
#include "kvDatasetTabular.h"
#include "kvErrors.h"
#include "kvFreeformLayer.h"
#include "kvGrid3D.h"
#include "kvGridGeometryFrame.h"
#include "kvInterpolation.h"
#include "kvKalvora.h"
#include "kvKalvoraGlobal.h"
#include "kvKalvoraManager.h"
#include "kvKalvoraSettings.h"
#include "kvLog.h"
#include "kvObject.h"
#include "kvSource.h"
#include "kvSpatiaLiteDB.h"
#include "kvSurface.h"
#include "kvUserQuestion.h"
#include "kvWizardControl.h"
#include "kvXYZPoints.h"
#include "qmColorScale.h"
#include "qmGrid.h"
#include "qmRegistry.h"
#include "qmSymbols.h"
#include "qmTatukDialogs.h"
#include "qmTypes.h"
#include "ui/qmColorScaleEditor.h"
#include "ui/qmSymbolsEditor.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QColorDialog>
#include <QComboBox>
#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// A function-local static is made at its first use, so a query can be set before a wizard exists.
// While it is empty the normal file dialogs are shown; once set, it answers for SmdAskFile and
// SmdAskDirectory alike.
TfKalvoraSetupModelDataWizard::TFileQuery &SmdFileQuery()
{
    static TfKalvoraSetupModelDataWizard::TFileQuery q;
    return q;
}

// The same arrangement for the epsg choice: a query that is set is called in place of the
// coordinate system dialog, with the wizard and the present FEPSG.
TfKalvoraSetupModelDataWizard::TEpsgQuery &SmdEpsgQuery()
{
    static TfKalvoraSetupModelDataWizard::TEpsgQuery q;
    return q;
}

void SmdInfo(const QString &AText)
{
    AskUser(AText, TMsgDlgType::mtInformation, {TMsgDlgBtn::mbOK});
}

// Compares the class name exactly, because a dynamic_cast to the base class would also accept
// surfaces, point sets and other derived objects as groups. A null object gives false, so the
// result of a search that found nothing can be passed straight in.
bool SmdIsPlainGroup(const TekKvObject *AObject)
{
    return AObject && AObject->ClassName() == QLatin1String("TekKvObject");
}

QString SmdAskFile(QWidget *AParent, const QString &ATitle, bool ASave, const QString &AFilter,
                   const QString &AStartDir = QString())
{
    if (SmdFileQuery())
        return SmdFileQuery()(ATitle, ASave, AStartDir);
    return ASave ? QFileDialog::getSaveFileName(AParent, ATitle, AStartDir, AFilter)
                 : QFileDialog::getOpenFileName(AParent, ATitle, AStartDir, AFilter);
}

// The query has no separate form for folders. It gets ASave as false, just as for opening a file,
// so the title is what tells the two requests apart.
QString SmdAskDirectory(QWidget *AParent, const QString &ATitle, const QString &AStartDir)
{
    if (SmdFileQuery())
        return SmdFileQuery()(ATitle, false, AStartDir);
    return QFileDialog::getExistingDirectory(AParent, ATitle, AStartDir);
}

// The start folders the wizard's dialogs share with the rest of the program.
QString SmdLastDir(const QString &AValue)
{
    // Without a program registry the dialogs start in the current directory, which is also the
    // default handed to GetValue.
    TqmRegistry *reg = ProgramRegistry();
    return reg ? reg->GetValue(TekKalvoraGlobal::GeneralSettingsKey(), AValue, QDir::currentPath())
               : QDir::currentPath();
}

void SmdStoreDir(const QString &AValue, const QString &ADir)
{
    // An empty or vanished folder is not stored, so an editor that reports no last folder leaves
    // the earlier entry in place.
    if (TqmRegistry *reg = ProgramRegistry(); reg && !ADir.isEmpty() && QDir(ADir).exists())
        reg->SetValue(TekKalvoraGlobal::GeneralSettingsKey(), AValue, ADir);
}

// The button is made without a parent; Qt gives it one when the layout belongs to a page, or when
// a row layout is added to such a layout. The object name matters, because some of these buttons
// are later found with findChild and not through a member.
QPushButton *SmdButton(const QString &AName, const QString &ACaption, QLayout *ALayout)
{
    auto *b = new QPushButton(ACaption);
    b->setObjectName(AName);
    ALayout->addWidget(b);
    return b;
}

} // namespace

// Hands back the query that was set before, so that a caller can put it back afterwards. The old
// one is moved out first and the slot is then overwritten, so the moved-from object is not called.
TfKalvoraSetupModelDataWizard::TFileQuery TfKalvoraSetupModelDataWizard::SetFileQuery(TFileQuery AQuery)
{
    TFileQuery old = std::move(SmdFileQuery());
    SmdFileQuery() = std::move(AQuery);
    return old;
}

TfKalvoraSetupModelDataWizard::TEpsgQuery TfKalvoraSetupModelDataWizard::SetEpsgQuery(TEpsgQuery AQuery)
{
    TEpsgQuery old = std::move(SmdEpsgQuery());
    SmdEpsgQuery() = std::move(AQuery);
    return old;
}

// Builds the pages, registers their events, reads the stored settings and lastly applies the model
// type. ApplyModelType touches controls from several pages, such as cbInterpolate, rbFloatGrids
// and frGridGeometry, so it cannot run before the last of those pages is built.
TfKalvoraSetupModelDataWizard::TfKalvoraSetupModelDataWizard(QWidget *AParent)
    : QDialog(AParent), FColorScale(std::make_unique<TqmColorScale>()), FSymbols(std::make_unique<TqmSymbols>())
{
    setObjectName(QStringLiteral("fKalvoraSetupModelDataWizard"));
    setWindowTitle(QStringLiteral("Setup Model Data Wizard"));
    auto *layout = new QVBoxLayout(this);
    FWizard = new TekWizardControl(this);
    layout->addWidget(FWizard);

    auto *welcome = new QPlainTextEdit(QStringLiteral("This wizard sets up the data of a model:\n\n"
                                                      " - point sets with interpolated grids (surfaces)\n"
                                                      " - grids (surfaces), optionally stacked into solid layers\n"
                                                      " - 3D grids (voxels)\n\n"
                                                      "To show existing data only, use the Add Data wizard."));
    welcome->setReadOnly(true);
    // The order of the AddPage calls has to agree with the wp constants, since pages are addressed
    // by those numbers from here on. There are fourteen pages from Welcome to Finish, and Point
    // Database to Solid Layers is the range that ApplyModelType switches. A page added in the
    // middle needs its constant in the same place.
    FWizard->AddPage(welcome, QStringLiteral("Welcome"), QString());
    FWizard->AddPage(BuildModelTypePage(), QStringLiteral("Model Type"), QString());
    FWizard->AddPage(BuildDatabasePage(), QStringLiteral("Point Database"), QString());
    FWizard->AddPage(BuildListPage(lkPoints), QStringLiteral("XYZ Points"), QString());
    FWizard->AddPage(BuildInterpolationPage(), QStringLiteral("Interpolation"), QString());
    FWizard->AddPage(BuildListPage(lkSurfaces), QStringLiteral("Surfaces"), QString());
    FWizard->AddPage(BuildGrids3DPage(), QStringLiteral("3D Grids"), QString());
    {
        auto *page = new QWidget;
        auto *l = new QVBoxLayout(page);
        lColorScale = new QLabel;
        l->addWidget(lColorScale);
        bEditColorScale = SmdButton(QStringLiteral("bEditColorScale"), QStringLiteral("Select/Edit Colorscale..."), l);
        l->addStretch();
        connect(bEditColorScale, &QPushButton::clicked, this, [this] {
            TfColorScaleEditor editor(this);
            editor.SetColorScale(FColorScale.get());
            editor.SetMinValue(0);
            editor.SetMaxValue(0);
            editor.SetLastDir(SmdLastDir(QStringLiteral("LastDirColorScale")));
            editor.exec();
            SmdStoreDir(QStringLiteral("LastDirColorScale"), editor.LastDir());
        });
        FWizard->AddPage(page, QStringLiteral("Colorscale"), QString());
    }
    {
        auto *page = new QWidget;
        auto *l = new QVBoxLayout(page);
        lSymbols = new QLabel;
        l->addWidget(lSymbols);
        bEditSymbols = SmdButton(QStringLiteral("bEditSymbols"), QStringLiteral("Select/Edit Symbols..."), l);
        l->addStretch();
        connect(bEditSymbols, &QPushButton::clicked, this, [this] {
            TfSymbolsEditor editor(this);
            editor.SetSymbols(FSymbols.get());
            editor.SetLastDir(SmdLastDir(QStringLiteral("LastDirSymbols")));
            editor.exec();
            SmdStoreDir(QStringLiteral("LastDirSymbols"), editor.LastDir());
            // The count is read again after the editor closes, because the Symbols page refuses
            // Next while it is 0.
            lSymbols->setText(QStringLiteral("Symbols: %1").arg(FSymbols->Count()));
        });
        FWizard->AddPage(page, QStringLiteral("Symbols"), QString());
    }
    frGridGeometry = new TfrKalvoraGridGeometry;
    FWizard->AddPage(frGridGeometry, QStringLiteral("Grid Geometry"), QString());
    {
        auto *page = new QWidget;
        auto *l = new QVBoxLayout(page);
        l->addWidget(new QLabel(QStringLiteral("Grid File Output Directory:")));
        auto *row = new QHBoxLayout;
        eGridDirectory = new QLineEdit;
        eGridDirectory->setObjectName(QStringLiteral("eGridDirectory"));
        row->addWidget(eGridDirectory);
        QPushButton *browse = SmdButton(QStringLiteral("bGridDirectory"), QStringLiteral("..."), row);
        l->addLayout(row);
        l->addStretch();
        connect(browse, &QPushButton::clicked, this, [this] {
            const QString d = SmdAskDirectory(this, QStringLiteral("Grid File Output Directory"),
                                              SmdLastDir(QStringLiteral("LastDirGridOutput")));
            if (d.isEmpty())
                return;
            eGridDirectory->setText(d);
            if (QFileInfo(d).absoluteDir().exists())
                if (TqmRegistry *reg = ProgramRegistry())
                    reg->SetValue(TekKalvoraGlobal::GeneralSettingsKey(), QStringLiteral("LastDirGridOutput"), d);
        });
        FWizard->AddPage(page, QStringLiteral("Grid Directory"), QString());
    }
    FWizard->AddPage(BuildLayersPage(), QStringLiteral("Solid Layers"), QString());
    FWizard->AddPage(BuildGroupsPage(), QStringLiteral("Groups"), QString());
    mSummary = new QPlainTextEdit;
    mSummary->setReadOnly(true);
    FWizard->AddPage(mSummary, QStringLiteral("Finish"), QString());

    // The page events.
    FWizard->Events(wpXYZDatabase).Enter = [this] { ApplyDatabaseEnabling(); };
    // Next handlers return false to hold the user on the page. Enter handlers bring a page up to
    // date, since a choice on another page may have changed what it should show.
    FWizard->Events(wpXYZDatabase).Next = [this] { return DatabaseNext(); };
    FWizard->Events(wpXYZPoints).Enter = [this] { EnterPoints(); };
    FWizard->Events(wpXYZPoints).Next = [this] { return ListNext(lkPoints); };
    // Going back takes the typed names into the entries as well, but without the checks that Next
    // makes, so an unfinished list does not trap the user on the page.
    FWizard->Events(wpXYZPoints).Back = [this] { NormalizeNames(lkPoints); };
    FWizard->Events(wpXYZInterpolation).Next = [this] {
        // The box starts with one line of placeholder text and gets the settings summary once the
        // editor has been accepted. A single text block is therefore read as settings not yet
        // configured. With interpolation switched off the test is skipped.
        if (cbInterpolate->isChecked() && mInterpolation->document()->blockCount() <= 1) {
            bConfigureInterpolation->setFocus();
            SmdInfo(QStringLiteral("Interpolation settings are missing!"));
            return false;
        }
        return true;
    };
    FWizard->Events(wpSurfaces).Enter = [this] {
        // An empty list gets one starter entry, so the table is not blank on a first visit. On a
        // later visit the entries already there are shown again.
        if (FSurfaceInfos.Count() == 0)
            FSurfaceInfos.AddNew(QStringLiteral("New"), clBlue);
        RefillGrid(lkSurfaces);
    };
    FWizard->Events(wpSurfaces).Next = [this] { return ListNext(lkSurfaces); };
    FWizard->Events(wpSurfaces).Back = [this] { NormalizeNames(lkSurfaces); };
    FWizard->Events(wpGrids3D).Enter = [this] {
        if (FGrid3DInfos.Count() == 0)
            FGrid3DInfos.AddNew(QStringLiteral("New Grid"));
        RefillGrid(lkGrids3D);
    };
    FWizard->Events(wpGrids3D).Next = [this] { return ListNext(lkGrids3D); };
    FWizard->Events(wpGrids3D).Back = [this] { NormalizeNames(lkGrids3D); };
    FWizard->Events(wpSymbols).Next = [this] {
        // ApplyModelType enables this page for discrete 3D grids alone. Their values are shown
        // through symbols, so an empty symbol set cannot pass.
        if (FSymbols->Count() == 0) {
            SmdInfo(QStringLiteral("Must assign symbol lithology"));
            return false;
        }
        return true;
    };
    FWizard->Events(wpGridGeometry).Enter = [this] {
        // One geometry frame serves both surfaces and 3D grids, so its type is set again on entry:
        // ggt3D asks for the third dimension and ggt2D serves the flat grids.
        frGridGeometry->SetGridGeometryType(FModelType == TekModelType::mtGrids3D ? TGridGeometryType::ggt3D
                                                                                  : TGridGeometryType::ggt2D);
    };
    FWizard->Events(wpGridGeometry).Next = [this] {
        if (frGridGeometry->Validate(false))
            return true;
        frGridGeometry->Validate(true);
        return false;
    };
    FWizard->Events(wpGridDirectory).Next = [this] { return GridDirectoryNext(); };
    FWizard->Events(wpLayers).Enter = [this] { ApplyLayersEnabling(); };
    FWizard->Events(wpGroups).Enter = [this] { EnterGroups(); };
    FWizard->Events(wpGroups).Next = [this] { return GroupsNext(); };
    // Built anew whenever the page is entered, so changes made after going back show up in the
    // text.
    FWizard->Events(wpFinish).Enter = [this] { mSummary->setPlainText(Summary().join(QLatin1Char('\n'))); };
    connect(FWizard, &TekWizardControl::FinishClicked, this, &TfKalvoraSetupModelDataWizard::FinishClick);
    connect(FWizard, &TekWizardControl::CancelClicked, this, [this] {
        // Marks this close as coming from the Cancel button; reject asks for confirmation in that
        // case and closes at once otherwise.
        FCancelling = true;
        reject();
    });

    // Per-user settings.
    if (TqmRegistry *reg = ProgramRegistry())
        FEPSG = reg->GetValue(QStringLiteral("\\fKalvoraSetupModelDataWizard"), QStringLiteral("FEPSG"), 0);
    lEpsg->setText(QStringLiteral("Model epsg: %1").arg(FEPSG));
    frGridGeometry->LoadSettings(this, QStringLiteral("GridGeo"));
    if (TqmRegistry *reg = ProgramRegistry()) {
        reg->GetValue(this);
        reg->GetColWidths(this, QStringLiteral("sgXYZPoints"), sgXYZPoints);
        reg->GetColWidths(this, QStringLiteral("sgSurfaces"), sgSurfaces);
        reg->GetColWidths(this, QStringLiteral("sgGrids3D"), sgGrids3D);
    }
    // Showing the form.
    FColorScale->InitPredefined(QStringLiteral("Elevation Of Good Conductor"));
    lColorScale->setText(QStringLiteral("Colorscale: %1 nodes").arg(FColorScale->ColorNodes().Count()));
    lSymbols->setText(QStringLiteral("Symbols: %1").arg(FSymbols->Count()));
    // Runs after the stored settings have been read, so FModelType and the enabled pages follow
    // the buttons as they stand now, not as the Build methods first set them.
    ApplyModelType();
    FillGroupCombos();
    FWizard->SetActivePage(wpWelcome);
    resize(760, 560);
}

// The child widgets still exist here, since QWidget deletes them in its own destructor, after this
// body. The tables and the geometry frame can therefore still be read. The settings are stored
// however the wizard ended, by Finish, by Cancel or by closing the window.
TfKalvoraSetupModelDataWizard::~TfKalvoraSetupModelDataWizard()
{
    if (TqmRegistry *reg = ProgramRegistry()) {
        reg->SetValue(QStringLiteral("\\fKalvoraSetupModelDataWizard"), QStringLiteral("FEPSG"), FEPSG);
        reg->SetValue(static_cast<const QWidget *>(this));
        reg->SetColWidths(this, QStringLiteral("sgXYZPoints"), sgXYZPoints);
        reg->SetColWidths(this, QStringLiteral("sgSurfaces"), sgSurfaces);
        reg->SetColWidths(this, QStringLiteral("sgGrids3D"), sgGrids3D);
    }
    frGridGeometry->SaveSettings(this, QStringLiteral("GridGeo"));
}

// ---- pages ----------------------------------------------------------------------------

QWidget *TfKalvoraSetupModelDataWizard::BuildModelTypePage()
{
    auto *page = new QWidget;
    auto *l = new QVBoxLayout(page);
    auto radio = [l](const char *AName, const QString &ACaption, const QString &AText) {
        auto *rb = new QRadioButton(ACaption);
        rb->setObjectName(QString::fromLatin1(AName));
        l->addWidget(rb);
        auto *label = new QLabel(AText);
        label->setWordWrap(true);
        label->setIndent(20);
        l->addWidget(label);
        return rb;
    };
    rbPointModel = radio("rbPointModel", QStringLiteral("Point And Surface Model"),
                         QStringLiteral("Point sets in a point database, optionally interpolated to surfaces."));
    rbSurfaceModel = radio("rbSurfaceModel", QStringLiteral("Surface Model"),
                           QStringLiteral("Blank grids shown as surfaces, optionally stacked into solid layers."));
    rbGrid3DModel = radio("rbGrid3DModel", QStringLiteral("3D Grid Model / Voxel Model"),
                          QStringLiteral("Blank 3D grids with a colour scale or lithology symbols."));
    l->addStretch();
    // setChecked does not emit clicked, so this default does not call ApplyModelType while later
    // pages are still missing; the constructor makes that call near its end. Switching the
    // connection below to toggled would change this.
    rbPointModel->setChecked(true);
    for (QRadioButton *rb : {rbPointModel, rbSurfaceModel, rbGrid3DModel})
        connect(rb, &QRadioButton::clicked, this, [this] { ApplyModelType(); });
    return page;
}

QWidget *TfKalvoraSetupModelDataWizard::BuildDatabasePage()
{
    auto *page = new QWidget;
    auto *g = new QGridLayout(page);
    rbNewDatabase = new QRadioButton(QStringLiteral("Create New XYZ Point Database"));
    rbNewDatabase->setObjectName(QStringLiteral("rbNewDatabase"));
    eNewDatabase = new QLineEdit;
    eNewDatabase->setObjectName(QStringLiteral("eNewDatabase"));
    rbExistingDatabase = new QRadioButton(QStringLiteral("Use Existing XYZ Point Database"));
    rbExistingDatabase->setObjectName(QStringLiteral("rbExistingDatabase"));
    eExistingDatabase = new QLineEdit;
    eExistingDatabase->setObjectName(QStringLiteral("eExistingDatabase"));
    auto *bNew = new QPushButton(QStringLiteral("..."));
    // The two browse buttons have no member. ApplyDatabaseEnabling finds them by these names, so a
    // renamed button would no longer follow the radio buttons.
    bNew->setObjectName(QStringLiteral("bNewDatabase"));
    auto *bExisting = new QPushButton(QStringLiteral("..."));
    bExisting->setObjectName(QStringLiteral("bExistingDatabase"));
    g->addWidget(rbNewDatabase, 0, 0, 1, 2);
    g->addWidget(eNewDatabase, 1, 0);
    g->addWidget(bNew, 1, 1);
    g->addWidget(rbExistingDatabase, 2, 0, 1, 2);
    g->addWidget(eExistingDatabase, 3, 0);
    g->addWidget(bExisting, 3, 1);
    // Radio buttons exclude one another within one parent. The new/existing pair sits on the page
    // and the add/use pair in this box, so a choice in one pair leaves the other alone.
    auto *box = new QGroupBox(QStringLiteral("Existing Database Options"));
    box->setObjectName(QStringLiteral("gbExistingOptions"));
    auto *bl = new QVBoxLayout(box);
    rbAddNewTables = new QRadioButton(QStringLiteral("Add New Tables"));
    rbUseExistingTables = new QRadioButton(QStringLiteral("Use Existing Tables"));
    bl->addWidget(rbAddNewTables);
    bl->addWidget(rbUseExistingTables);
    bViewTables = SmdButton(QStringLiteral("bViewTables"), QStringLiteral("View Existing Tables..."), bl);
    g->addWidget(box, 4, 0, 1, 2);
    lEpsg = new QLabel;
    g->addWidget(lEpsg, 5, 0);
    bSelectEpsg = new QPushButton(QStringLiteral("Select epsg..."));
    bSelectEpsg->setObjectName(QStringLiteral("bSelectEpsg"));
    g->addWidget(bSelectEpsg, 5, 1);
    g->setRowStretch(6, 1);
    rbNewDatabase->setChecked(true);
    rbAddNewTables->setChecked(true);
    for (QRadioButton *rb : {rbNewDatabase, rbExistingDatabase, rbAddNewTables, rbUseExistingTables})
        connect(rb, &QRadioButton::clicked, this, [this, rb] {
            // A new database has no tables to reuse, so the table choice goes back to adding new
            // ones.
            if (rb == rbNewDatabase)
                rbAddNewTables->setChecked(true);
            // Tells EnterPoints that a list for an existing database may belong to the earlier
            // choice. Without it, entries read from existing tables would stay in the list after a
            // change to Add New Tables.
            FGetTablesNow = true;
            ApplyDatabaseEnabling();
        });
    const QString filter = QStringLiteral("Spatialite Database (*.sqlite)");
    connect(bNew, &QPushButton::clicked, this, [this, filter] {
        QString f = SmdAskFile(this, QStringLiteral("Save New Point Database"), true, filter,
                               SmdLastDir(QStringLiteral("LastDirSource")));
        if (f.isEmpty())
            return;
        SmdStoreDir(QStringLiteral("LastDirSource"), QFileInfo(f).absolutePath());
        // Adds the extension when the typed name has none: points becomes points.sqlite, while
        // points.db is kept as typed.
        if (QFileInfo(f).suffix().isEmpty())
            f += QStringLiteral(".sqlite");
        eNewDatabase->setText(f);
    });
    connect(bExisting, &QPushButton::clicked, this, [this, filter] {
        const QString f = SmdAskFile(this, QStringLiteral("Select Existing Point Database"), false, filter,
                                     SmdLastDir(QStringLiteral("LastDirSource")));
        if (f.isEmpty())
            return;
        SmdStoreDir(QStringLiteral("LastDirSource"), QFileInfo(f).absolutePath());
        eExistingDatabase->setText(f);
    });
    connect(bViewTables, &QPushButton::clicked, this, &TfKalvoraSetupModelDataWizard::ViewTables);
    connect(bSelectEpsg, &QPushButton::clicked, this, [this] {
        const int code = SmdEpsgQuery() ? SmdEpsgQuery()(this, FEPSG) : TTatukUtils::Tatuk_SelectCS_Epsg(this, FEPSG);
        // A code of 0 or less is stored as 0, the value that stands for no choice and that
        // DatabaseNext refuses.
        FEPSG = code > 0 ? code : 0;
        lEpsg->setText(QStringLiteral("Model epsg: %1").arg(FEPSG));
    });
    return page;
}

// One builder serves the three lists. Columns are fixed by position: 0 is the row number, 1 the
// name, 2 the colour and 3 the table state. A surface list stops after the colour and a 3D grid
// list after the name. The cell handlers and RefillGrid use these numbers, so a new column placed
// in front of the others would break them.
QWidget *TfKalvoraSetupModelDataWizard::BuildListPage(TListKind AKind)
{
    auto *page = new QWidget;
    auto *l = new QHBoxLayout(page);
    auto *grid = new QTableWidget;
    QStringList headers{QStringLiteral("#"), QStringLiteral("Name")};
    if (AKind != lkGrids3D)
        headers << QStringLiteral("Color");
    if (AKind == lkPoints)
        headers << QStringLiteral("Table");
    grid->setColumnCount(int(headers.size()));
    grid->setHorizontalHeaderLabels(headers);
    grid->verticalHeader()->hide();
    grid->setColumnWidth(0, 30);
    grid->setColumnWidth(1, AKind == lkPoints ? 150 : AKind == lkSurfaces ? 200 : 240);
    l->addWidget(grid);
    auto *buttons = new QVBoxLayout;
    const QString prefix = AKind == lkPoints     ? QStringLiteral("Points")
                           : AKind == lkSurfaces ? QStringLiteral("Surfaces")
                                                 : QStringLiteral("Grids3D");
    // Button names are made of a verb and the suffix of the list, as in bAddPoints, and
    // EnterPoints looks up the point buttons by these names. The handlers capture AKind by value
    // because the parameter is gone once the page is built.
    connect(SmdButton(QStringLiteral("bAdd") + prefix, QStringLiteral("Add"), buttons), &QPushButton::clicked, this,
            [this, AKind] { ListAdd(AKind); });
    connect(SmdButton(QStringLiteral("bInsert") + prefix, QStringLiteral("Insert"), buttons), &QPushButton::clicked,
            this, [this, AKind] { ListInsert(AKind); });
    connect(SmdButton(QStringLiteral("bDelete") + prefix, QStringLiteral("Delete"), buttons), &QPushButton::clicked,
            this, [this, AKind] { ListDelete(AKind); });
    connect(SmdButton(QStringLiteral("bUp") + prefix, QStringLiteral("Move Up"), buttons), &QPushButton::clicked, this,
            [this, AKind] { ListMove(AKind, -1); });
    connect(SmdButton(QStringLiteral("bDown") + prefix, QStringLiteral("Move Down"), buttons), &QPushButton::clicked,
            this, [this, AKind] { ListMove(AKind, 1); });
    connect(SmdButton(QStringLiteral("bImport") + prefix, QStringLiteral("Import..."), buttons), &QPushButton::clicked,
            this, [this, AKind] { ListImport(AKind); });
    connect(SmdButton(QStringLiteral("bExport") + prefix, QStringLiteral("Export..."), buttons), &QPushButton::clicked,
            this, [this, AKind] { ListExport(AKind); });
    buttons->addStretch();
    l->addLayout(buttons);
    // Name edits go into the entries as typed; "Exists" entries keep their name.
    connect(grid, &QTableWidget::cellChanged, this, [this, AKind, grid](int ARow, int AColumn) {
        // FFilling is set while RefillGrid writes the cells, because setItem emits cellChanged
        // just as typing does. The row is also checked against the entry list, since the entry is
        // fetched by the same index.
        if (FFilling || AColumn != 1 || ARow < 0 || ARow >= ListCount(AKind))
            return;
        const QString text = grid->item(ARow, 1) ? grid->item(ARow, 1)->text() : QString();
        switch (AKind) {
        case lkPoints:
            if (FXYZInfos.Items(ARow)->TableExists) {
                // The entry of an existing table must keep the name used in the database, so the
                // old text is put back. setText emits cellChanged again, and FFilling makes that
                // second call return at once.
                FFilling = true;
                grid->item(ARow, 1)->setText(FXYZInfos.Items(ARow)->Text);
                FFilling = false;
            } else {
                FXYZInfos.Items(ARow)->Text = text;
            }
            break;
        case lkSurfaces: FSurfaceInfos.Items(ARow)->Text = text; break;
        case lkGrids3D: FGrid3DInfos.Items(ARow)->Text = text; break;
        }
    });
    // A click on a colour cell chooses the entry's colour.
    if (AKind != lkGrids3D)
        connect(grid, &QTableWidget::cellClicked, this, [this, AKind](int ARow, int AColumn) {
            if (AColumn != 2 || ARow < 0 || ARow >= ListCount(AKind))
                return;
            // TColor keeps red in the lowest byte, then green, then blue, so the three shifts
            // below hand the bytes to QColor in its own order of red, green, blue.
            const TColor old = AKind == lkPoints ? FXYZInfos.Items(ARow)->Color() : FSurfaceInfos.Items(ARow)->Color();
            const QColor chosen =
                QColorDialog::getColor(QColor(old & 0xFF, (old >> 8) & 0xFF, (old >> 16) & 0xFF), this);
            if (!chosen.isValid())
                return;
            // Packs the chosen colour the same way: red 255, green 128 and blue 0 give 255 + 128 *
            // 256 = 33023. A cancelled dialog returns an invalid colour and has left above, with
            // the entry unchanged.
            const TColor c = TColor(chosen.red() + chosen.green() * 256 + chosen.blue() * 65536);
            if (AKind == lkPoints)
                FXYZInfos.Items(ARow)->SetColor(c);
            else
                FSurfaceInfos.Items(ARow)->SetColor(c);
            RefillGrid(AKind);
            NormalizeNames(AKind);
        });
    (AKind == lkPoints ? sgXYZPoints : AKind == lkSurfaces ? sgSurfaces : sgGrids3D) = grid;
    // The same names are used as keys when the constructor restores the column widths and the
    // destructor stores them.
    grid->setObjectName(AKind == lkPoints     ? QStringLiteral("sgXYZPoints")
                        : AKind == lkSurfaces ? QStringLiteral("sgSurfaces")
                                              : QStringLiteral("sgGrids3D"));
    return page;
}

QWidget *TfKalvoraSetupModelDataWizard::BuildInterpolationPage()
{
    auto *page = new QWidget;
    auto *l = new QVBoxLayout(page);
    cbInterpolate = new QCheckBox(QStringLiteral("Interpolate XYZ Points To Surfaces"));
    cbInterpolate->setObjectName(QStringLiteral("cbInterpolate"));
    cbInterpolate->setChecked(true);
    l->addWidget(cbInterpolate);
    bConfigureInterpolation =
        SmdButton(QStringLiteral("bConfigureInterpolation"), QStringLiteral("Configure Interpolation Settings..."), l);
    mInterpolation = new QPlainTextEdit(QStringLiteral("Press the button to configure interpolation settings"));
    mInterpolation->setReadOnly(true);
    l->addWidget(mInterpolation);
    // Interpolation decides whether a point model needs a colour scale, a grid folder and solid
    // layers, so a click works out the enabled pages again.
    connect(cbInterpolate, &QCheckBox::clicked, this, [this] { ApplyModelType(); });
    connect(bConfigureInterpolation, &QPushButton::clicked, this,
            &TfKalvoraSetupModelDataWizard::ConfigureInterpolation);
    return page;
}

QWidget *TfKalvoraSetupModelDataWizard::BuildGrids3DPage()
{
    auto *page = new QWidget;
    auto *l = new QVBoxLayout(page);
    l->addWidget(BuildListPage(lkGrids3D));
    rbFloatGrids = new QRadioButton(QStringLiteral("Floating Point Grids (single value using colorscale)"));
    rbFloatGrids->setObjectName(QStringLiteral("rbFloatGrids"));
    rbDiscreteGrids = new QRadioButton(QStringLiteral("Discrete Value Grids (multiple symbol values)"));
    rbDiscreteGrids->setObjectName(QStringLiteral("rbDiscreteGrids"));
    rbDiscreteGrids->setChecked(true);
    l->addWidget(rbFloatGrids);
    l->addWidget(rbDiscreteGrids);
    // The value type picks a later page: floating point grids need the Colorscale page, discrete
    // ones the Symbols page. ApplyModelType switches between the two after a click.
    for (QRadioButton *rb : {rbFloatGrids, rbDiscreteGrids})
        connect(rb, &QRadioButton::clicked, this, [this] { ApplyModelType(); });
    return page;
}

QWidget *TfKalvoraSetupModelDataWizard::BuildLayersPage()
{
    auto *page = new QWidget;
    auto *l = new QVBoxLayout(page);
    cbCreateSolidLayers = new QCheckBox(QStringLiteral("Create Solid Layers"));
    cbCreateSolidLayers->setObjectName(QStringLiteral("cbCreateSolidLayers"));
    cbTopLayer = new QCheckBox(QStringLiteral("Create Top Layer Using Terrain As Top"));
    cbBottomLayer = new QCheckBox(QStringLiteral("Create Infinite Bottom Layer"));
    for (QCheckBox *c : {cbCreateSolidLayers, cbTopLayer, cbBottomLayer}) {
        c->setChecked(true);
        l->addWidget(c);
    }
    auto *row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("Surface Name:")));
    eBottomName = new QLineEdit(QStringLiteral("Bottom"));
    row->addWidget(eBottomName);
    l->addLayout(row);
    auto *box = new QGroupBox(QStringLiteral("Top or Bottom"));
    auto *bl = new QVBoxLayout(box);
    // This pair settles which of a layer's two surfaces gives it its colour in AddSolidLayers; the
    // shape of the layer is the same either way.
    rbSurfaceIsBottom = new QRadioButton(QStringLiteral("Surface is Layer Bottom (color from bottom, recommended)"));
    rbSurfaceIsTop = new QRadioButton(QStringLiteral("Surface is Layer Top (color from top)"));
    rbSurfaceIsBottom->setChecked(true);
    bl->addWidget(rbSurfaceIsBottom);
    bl->addWidget(rbSurfaceIsTop);
    l->addWidget(box);
    l->addStretch();
    connect(cbCreateSolidLayers, &QCheckBox::clicked, this, [this] { ApplyLayersEnabling(); });
    connect(cbBottomLayer, &QCheckBox::clicked, this, [this] { ApplyLayersEnabling(); });
    return page;
}

QWidget *TfKalvoraSetupModelDataWizard::BuildGroupsPage()
{
    auto *page = new QWidget;
    auto *g = new QGridLayout(page);
    // The boxes are editable, so a group may be typed that does not exist yet; FindOrCreateGroup
    // makes it during the build. The row number places the label and its box side by side.
    auto combo = [g](int ARow, const QString &ALabel, const char *AName) {
        g->addWidget(new QLabel(ALabel), ARow, 0);
        auto *c = new QComboBox;
        c->setEditable(true);
        c->setObjectName(QString::fromLatin1(AName));
        g->addWidget(c, ARow, 1);
        return c;
    };
    cbPointsGroup = combo(0, QStringLiteral("XYZ Point Objects Group Name:"), "cbPointsGroup");
    cbSurfacesGroup = combo(1, QStringLiteral("Surface Object Group Name:"), "cbSurfacesGroup");
    cbGrids3DGroup = combo(2, QStringLiteral("3D Grids Group Name:"), "cbGrids3DGroup");
    cbLayersGroup = combo(3, QStringLiteral("Solid Layers Grids Group Name:"), "cbLayersGroup");
    g->setRowStretch(4, 1);
    return page;
}

// ---- flow -----------------------------------------------------------------------------

void TfKalvoraSetupModelDataWizard::ApplyModelType()
{
    // Reads the type from the radio buttons, then switches off the pages from Point Database to
    // Solid Layers, so that nothing stays enabled from the earlier type. The branches below switch
    // on what the new type needs. Welcome, Model Type, Groups and Finish lie outside this range
    // and are left as they are.
    FModelType = rbPointModel->isChecked()     ? TekModelType::mtPoints
                 : rbSurfaceModel->isChecked() ? TekModelType::mtSurfaces
                 : rbGrid3DModel->isChecked()  ? TekModelType::mtGrids3D
                                               : TekModelType::mtNone;
    for (int p = wpXYZDatabase; p <= wpLayers; ++p)
        FWizard->SetPageEnabled(p, false);
    const bool interp = cbInterpolate->isChecked();
    switch (FModelType) {
    case TekModelType::mtPoints:
        for (int p : {wpXYZDatabase, wpXYZPoints, wpXYZInterpolation})
            FWizard->SetPageEnabled(p, true);
        // These pages deal with the surfaces made from the points, so they follow the
        // interpolation box. Grid Geometry stays off for a point model, because its grids take
        // their extent and node counts from the interpolation settings.
        for (int p : {wpColorScale, wpGridDirectory, wpLayers})
            FWizard->SetPageEnabled(p, interp);
        break;
    case TekModelType::mtSurfaces:
        for (int p : {wpSurfaces, wpColorScale, wpGridGeometry, wpGridDirectory, wpLayers})
            FWizard->SetPageEnabled(p, true);
        frGridGeometry->SetGridGeometryType(TGridGeometryType::ggt2D);
        break;
    case TekModelType::mtGrids3D:
        // Solid Layers stays off here: layers lie between surfaces, and a 3D grid model makes
        // none.
        for (int p : {wpGrids3D, wpGridGeometry, wpGridDirectory})
            FWizard->SetPageEnabled(p, true);
        FWizard->SetPageEnabled(wpColorScale, rbFloatGrids->isChecked());
        FWizard->SetPageEnabled(wpSymbols, rbDiscreteGrids->isChecked());
        frGridGeometry->SetGridGeometryType(TGridGeometryType::ggt3D);
        break;
    case TekModelType::mtNone: break;
    }
    bConfigureInterpolation->setEnabled(interp);
    mInterpolation->setEnabled(interp);
    FWizard->UpdateState();
}

// Runs on entering the page and after a click on one of its radio buttons. One path edit is
// enabled at a time, the same one that GetXYZDatabasePath reads, and the table options apply to an
// existing database alone.
void TfKalvoraSetupModelDataWizard::ApplyDatabaseEnabling()
{
    const bool existing = rbExistingDatabase->isChecked();
    eNewDatabase->setEnabled(!existing);
    eExistingDatabase->setEnabled(existing);
    // The file buttons go with their edits.
    if (auto *b = findChild<QPushButton *>(QStringLiteral("bNewDatabase"))) {
        b->setEnabled(!existing);
        b->setToolTip(existing ? QStringLiteral("Choose \"Create New XYZ Point Database\" to name a new database")
                               : QStringLiteral("Name the new point database"));
    }
    if (auto *b = findChild<QPushButton *>(QStringLiteral("bExistingDatabase"))) {
        b->setEnabled(existing);
        b->setToolTip(existing ? QStringLiteral("Select the existing point database")
                               : QStringLiteral("Choose \"Use Existing XYZ Point Database\" to select a database"));
    }
    for (QWidget *w : std::initializer_list<QWidget *>{rbAddNewTables, rbUseExistingTables, bViewTables})
        w->setEnabled(existing);
    if (QWidget *box = findChild<QWidget *>(QStringLiteral("gbExistingOptions")))
        box->setEnabled(existing);
}

// Gives the surface named as terrain in the project settings, or null when there are no settings,
// no name is set or no surface has that name. The filter lets surfaces through alone, so an object
// of another class with the same name is not taken for the terrain.
TekKvSurface *TfKalvoraSetupModelDataWizard::TerrainSurface() const
{
    const TekKalvoraSettings *s = ProjectSettings();
    if (!s || s->TerrainModelName().isEmpty())
        return nullptr;
    return dynamic_cast<TekKvSurface *>(TekKalvoraManager::GetKvObject(
        s->TerrainModelName(), [](TekKvObject *o) { return dynamic_cast<TekKvSurface *>(o) != nullptr; }));
}

// The top layer lies between the terrain and the first surface, so its box is off when the project
// has no terrain surface. The bottom name is used for the bottom layer alone and follows that box.
void TfKalvoraSetupModelDataWizard::ApplyLayersEnabling()
{
    const bool layers = cbCreateSolidLayers->isChecked();
    cbTopLayer->setEnabled(layers && TerrainSurface());
    cbBottomLayer->setEnabled(layers);
    // The parent is the group box around both options, so they are enabled and disabled together.
    rbSurfaceIsBottom->parentWidget()->setEnabled(layers);
    eBottomName->setEnabled(layers && cbBottomLayer->isChecked());
}

// Offers the plain groups of the scene without the names reserved for other kinds of object, so
// that points, for instance, are not filed under Layers by a slip. The constructor calls it, so
// groups made while the wizard is open do not appear in the lists.
void TfKalvoraSetupModelDataWizard::FillGroupCombos()
{
    std::vector<TekKvObject *> groups;
    TekKalvoraManager::GetKvObjects(groups, [](TekKvObject *o) { return SmdIsPlainGroup(o); });
    struct TCombo
    {
        QComboBox *Box;
        QString Default;
        QStringList Reserved;
    };
    const TCombo combos[] = {
        {cbPointsGroup,
         QStringLiteral("Points"),
         {"Data", "Regions", "Profiles", "Lights", "Surfaces", "3D Grids", "2D Grids", "Layers"}},
        {cbSurfacesGroup,
         QStringLiteral("Surfaces"),
         {"Data", "Regions", "Profiles", "Lights", "Points", "3D Grids", "Layers"}},
        {cbGrids3DGroup,
         QStringLiteral("3D Grids"),
         {"Data", "Regions", "Profiles", "Lights", "Points", "Surfaces", "2D Grids", "Layers"}},
        {cbLayersGroup,
         QStringLiteral("Layers"),
         {"Data", "Regions", "Profiles", "Lights", "Points", "3D Grids", "2D Grids", "Surfaces"}},
    };
    for (const TCombo &c : combos) {
        c.Box->clear();
        for (auto it = groups.rbegin(); it != groups.rend(); ++it)
            if (!c.Reserved.contains((*it)->DisplayName()))
                c.Box->addItem((*it)->DisplayName());
        // MatchFixedString ignores case, so an existing group called points is selected for the
        // default Points. Without a match the default goes in as typed text, and the build makes
        // the group.
        const int i = c.Box->findText(c.Default, Qt::MatchFixedString);
        if (i >= 0)
            c.Box->setCurrentIndex(i);
        else
            c.Box->setEditText(c.Default);
    }
}

// The checks, the summary and the build all take the path from here, so they agree on which of the
// two edits counts and on the trimming of blanks.
QString TfKalvoraSetupModelDataWizard::GetXYZDatabasePath() const
{
    return (rbExistingDatabase->isChecked() ? eExistingDatabase : eNewDatabase)->text().trimmed();
}

void TfKalvoraSetupModelDataWizard::ViewTables()
{
    const QString path = eExistingDatabase->text().trimmed();
    // Tested before the database is opened, so a mistyped path ends in a message with the path in
    // it.
    if (!QFileInfo::exists(path)) {
        SmdInfo(QStringLiteral("Database does not exist: ") + path);
        return;
    }
    TdmSpatiaLite db;
    QStringList tables;
    db.GetInterpretationTableNames(path, tables, -1);
    if (tables.isEmpty()) {
        SmdInfo(QStringLiteral("Database does not contain any XYZ point tables"));
        return;
    }
    QString text = QStringLiteral("The database contain these XYZ Point tables with epsgs: \r\r");
    for (const QString &t : tables)
        text +=
            t + QStringLiteral(", epsg=") + QString::number(db.GetInterpretationTableEPSG(path, t)) + QLatin1Char('\r');
    SmdInfo(text);
}

// The database is checked even when the epsg is missing, so the user can get two messages in a
// row; ok collects the result. The tables are looked up once an epsg is known, because the search
// takes it: a database whose tables have another epsg is refused for Use Existing Tables.
bool TfKalvoraSetupModelDataWizard::DatabaseNext()
{
    bool ok = true;
    if (FEPSG <= 0) {
        bSelectEpsg->setFocus();
        SmdInfo(QStringLiteral("Please select epsg for database points"));
        ok = false;
    }
    if (rbExistingDatabase->isChecked()) {
        if (eExistingDatabase->text().trimmed().isEmpty()) {
            eExistingDatabase->setFocus();
            SmdInfo(QStringLiteral("Select existing point database!"));
            ok = false;
        } else if (ok && rbUseExistingTables->isChecked()) {
            TdmSpatiaLite db;
            QStringList tables;
            db.GetInterpretationTableNames(GetXYZDatabasePath(), tables, FEPSG);
            if (tables.isEmpty()) {
                SmdInfo(QStringLiteral("Database does not contain any XYZ point tables with the selected epsg"));
                ok = false;
            }
        }
    } else if (eNewDatabase->text().trimmed().isEmpty()) {
        eNewDatabase->setFocus();
        SmdInfo(QStringLiteral("Select destination and filename for new point database!"));
        ok = false;
    }
    return ok;
}

// Prepares the list for one of three cases. A new database keeps its list or starts it with one
// entry. Adding to an existing database does the same, after clearing a list left from another
// choice. Using existing tables reads one entry for each table found with the chosen epsg.
// FGetTablesNow is reset after a rebuild, so going back and forth does not bring back entries the
// user has removed.
void TfKalvoraSetupModelDataWizard::EnterPoints()
{
    if (!rbExistingDatabase->isChecked()) {
        if (FXYZInfos.Count() == 0)
            FXYZInfos.AddNew(QStringLiteral("New"), clBlue);
    } else if (rbAddNewTables->isChecked()) {
        if (FGetTablesNow) {
            FXYZInfos.Clear();
            FGetTablesNow = false;
        }
        if (FXYZInfos.Count() == 0)
            FXYZInfos.AddNew(QStringLiteral("New"), clBlue);
    } else if (FGetTablesNow) {
        FXYZInfos.Clear();
        TdmSpatiaLite db;
        QStringList tables;
        db.GetInterpretationTableNames(GetXYZDatabasePath(), tables, FEPSG);
        // The mark has three effects: the name cell cannot be changed by typing, the clash check
        // in ListNext skips the entry, and CreatePointModel makes no table for it.
        for (const QString &t : tables)
            FXYZInfos.AddNew(t, clBlue)->TableExists = true;
        FGetTablesNow = false;
    }
    RefillGrid(lkPoints);
    // With existing tables the list may shrink but not grow, since a new row would have no table
    // behind it. Deleting then drops the entry from this list and leaves the table in the
    // database, hence the other caption.
    const bool add = !rbExistingDatabase->isChecked() || rbAddNewTables->isChecked();
    for (const char *n : {"bAddPoints", "bInsertPoints", "bImportPoints", "bExportPoints"})
        if (auto *b = findChild<QPushButton *>(QString::fromLatin1(n)))
            b->setEnabled(add);
    if (auto *b = findChild<QPushButton *>(QStringLiteral("bDeletePoints")))
        b->setText(add ? QStringLiteral("Delete") : QStringLiteral("Do Not Use"));
}

QTableWidget *TfKalvoraSetupModelDataWizard::Grid(TListKind AKind) const
{
    return AKind == lkPoints ? sgXYZPoints : AKind == lkSurfaces ? sgSurfaces : sgGrids3D;
}

int TfKalvoraSetupModelDataWizard::ListCount(TListKind AKind) const
{
    return AKind == lkPoints ? FXYZInfos.Count() : AKind == lkSurfaces ? FSurfaceInfos.Count() : FGrid3DInfos.Count();
}

// Rewrites the whole table from the entries; QTableWidget owns its items and deletes the ones that
// are replaced. It has to run after a change in the number or order of the entries, because the
// row index is what ties a row to its entry.
void TfKalvoraSetupModelDataWizard::RefillGrid(TListKind AKind)
{
    QTableWidget *grid = Grid(AKind);
    FFilling = true;
    const int n = ListCount(AKind);
    grid->setRowCount(n);
    for (int r = 0; r < n; ++r) {
        auto *number = new QTableWidgetItem(QString::number(r + 1));
        // Enabled without the editable flag: the cell shows normally but cannot be typed into. The
        // colour and table cells get the same treatment, which leaves the name as the one cell
        // open to typing.
        number->setFlags(Qt::ItemIsEnabled);
        grid->setItem(r, 0, number);
        QString text;
        TColor color = clBlue;
        switch (AKind) {
        case lkPoints:
            text = FXYZInfos.Items(r)->Text;
            color = FXYZInfos.Items(r)->Color();
            break;
        case lkSurfaces:
            text = FSurfaceInfos.Items(r)->Text;
            color = FSurfaceInfos.Items(r)->Color();
            break;
        case lkGrids3D: text = FGrid3DInfos.Items(r)->Text; break;
        }
        grid->setItem(r, 1, new QTableWidgetItem(text));
        if (AKind != lkGrids3D) {
            auto *c = new QTableWidgetItem;
            c->setFlags(Qt::ItemIsEnabled);
            c->setBackground(QColor(color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF));
            grid->setItem(r, 2, c);
        }
        if (AKind == lkPoints) {
            auto *t = new QTableWidgetItem(FXYZInfos.Items(r)->TableExists ? QStringLiteral("Exists")
                                                                           : QStringLiteral("New"));
            t->setFlags(Qt::ItemIsEnabled);
            grid->setItem(r, 3, t);
        }
    }
    FFilling = false;
    // Gives Insert, Delete and the move buttons a row to work on after the first fill. A row that
    // is already current is kept.
    if (n > 0 && grid->currentRow() < 0)
        grid->setCurrentCell(0, 1);
}

// Copies the names from the table into the entries, trimmed and passed through ModelInfoName. The
// table goes on showing the text as typed until the next RefillGrid. Both counts bound the loop,
// because the table has no rows until it is first filled.
void TfKalvoraSetupModelDataWizard::NormalizeNames(TListKind AKind)
{
    QTableWidget *grid = Grid(AKind);
    for (int r = 0; r < ListCount(AKind) && r < grid->rowCount(); ++r) {
        const QString name = ModelInfoName(grid->item(r, 1) ? grid->item(r, 1)->text().trimmed() : QString());
        switch (AKind) {
        case lkPoints: FXYZInfos.Items(r)->Text = name; break;
        case lkSurfaces: FSurfaceInfos.Items(r)->Text = name; break;
        case lkGrids3D: FGrid3DInfos.Items(r)->Text = name; break;
        }
    }
}

namespace {
QString SmdMissingName(TfKalvoraSetupModelDataWizard::TListKind AKind)
{
    switch (AKind) {
    case TfKalvoraSetupModelDataWizard::lkPoints: return QStringLiteral("Point object name is missing in row ");
    case TfKalvoraSetupModelDataWizard::lkSurfaces: return QStringLiteral("Surface object name is missing in row ");
    default: return QStringLiteral("Grid object name is missing in row ");
    }
}
} // namespace

// Refuses while a row has no name, so blank rows cannot pile up. The new entry starts with an
// empty name itself and must be named before the next Add. Messages count rows from 1: an empty
// name at index 2 is reported as row 3.
void TfKalvoraSetupModelDataWizard::ListAdd(TListKind AKind)
{
    NormalizeNames(AKind);
    QTableWidget *grid = Grid(AKind);
    for (int r = 0; r < grid->rowCount(); ++r)
        if (!grid->item(r, 1) || grid->item(r, 1)->text().trimmed().isEmpty()) {
            SmdInfo(SmdMissingName(AKind) + QString::number(r + 1));
            return;
        }
    switch (AKind) {
    case lkPoints: FXYZInfos.AddNew(QString(), clBlue); break;
    case lkSurfaces: FSurfaceInfos.AddNew(QString(), clBlue); break;
    case lkGrids3D: FGrid3DInfos.AddNew(QString()); break;
    }
    RefillGrid(AKind);
    grid->setCurrentCell(ListCount(AKind) - 1, 1);
    grid->setFocus();
}

void TfKalvoraSetupModelDataWizard::ListInsert(TListKind AKind)
{
    NormalizeNames(AKind);
    QTableWidget *grid = Grid(AKind);
    // An empty 3D grid list takes no insert. The other two go on, and with no current row the
    // position becomes max(0, -1) = 0.
    if (AKind == lkGrids3D && ListCount(AKind) == 0)
        return;
    for (int r = 0; r < grid->rowCount(); ++r)
        if (!grid->item(r, 1) || grid->item(r, 1)->text().trimmed().isEmpty()) {
            SmdInfo(SmdMissingName(AKind) + QString::number(r + 1));
            return;
        }
    const int at = std::max(0, grid->currentRow());
    // The list takes over the new entry through the unique_ptr. It stands before the current
    // entry, which moves down by one, and its empty name holds back a further Add or Insert until
    // it is filled in.
    switch (AKind) {
    case lkPoints: FXYZInfos.Insert(at, std::make_unique<TekXYZInfo>()); break;
    case lkSurfaces: FSurfaceInfos.Insert(at, std::make_unique<TekSurfaceInfo>()); break;
    case lkGrids3D: FGrid3DInfos.Insert(at, std::make_unique<TekGrid3DInfo>()); break;
    }
    RefillGrid(AKind);
    grid->setCurrentCell(at, 1);
}

void TfKalvoraSetupModelDataWizard::ListDelete(TListKind AKind)
{
    const int r = Grid(AKind)->currentRow();
    // currentRow is -1 when no cell is current, so both ends are checked before the entry is
    // removed.
    if (r < 0 || r >= ListCount(AKind))
        return;
    switch (AKind) {
    case lkPoints: FXYZInfos.Delete(r); break;
    case lkSurfaces: FSurfaceInfos.Delete(r); break;
    case lkGrids3D: FGrid3DInfos.Delete(r); break;
    }
    RefillGrid(AKind);
}

void TfKalvoraSetupModelDataWizard::ListMove(TListKind AKind, int ADelta)
{
    const int r = Grid(AKind)->currentRow();
    const int to = r + ADelta;
    // A move past either end is ignored: with three entries, row 2 moved down gives 3, which is
    // not below the count. The test on r covers a table without a current row, where -1 + 1 would
    // give 0 and look like a valid target.
    if (r < 0 || to < 0 || to >= ListCount(AKind))
        return;
    switch (AKind) {
    case lkPoints: FXYZInfos.Exchange(r, to); break;
    case lkSurfaces: FSurfaceInfos.Exchange(r, to); break;
    case lkGrids3D: FGrid3DInfos.Exchange(r, to); break;
    }
    RefillGrid(AKind);
    // The selection goes along with the entry, so repeated clicks carry the same entry further.
    Grid(AKind)->setCurrentCell(to, 1);
}

bool TfKalvoraSetupModelDataWizard::ListImport(TListKind AKind)
{
    // Indexed by the list kind, so the titles must stay in the order of the lk constants.
    static const char *const titles[] = {"Import XYZ Point Layer Definitions", "Import Surface Layer Definitions",
                                         "Import 3D Grid Definitions"};
    const QString file =
        SmdAskFile(this, QString::fromLatin1(titles[AKind]), false, QStringLiteral("CSV File (*.csv)"));
    if (file.isEmpty())
        return false;
    switch (AKind) {
    case lkPoints: {
        // Read into a list of its own first, so a file that cannot be read leaves the present
        // entries untouched.
        TekXYZInfos read;
        if (!read.OpenCSV(file))
            return false;
        // An untouched starter entry, as EnterPoints makes it, is dropped so that a first import
        // leaves the rows of the file alone. In other cases the rows are appended: two entries and
        // a file with three rows make five.
        if (FXYZInfos.Count() == 1 && FXYZInfos.Items(0)->Text == QLatin1String("New")
            && FXYZInfos.Items(0)->Color() == clBlue)
            FXYZInfos.Clear();
        for (int i = 0; i < read.Count(); ++i)
            FXYZInfos.AddNew(read.Items(i)->Text, read.Items(i)->Color());
        break;
    }
    case lkSurfaces:
        // Unlike the points, surfaces and 3D grids are read straight into their own lists, and the
        // table is refilled when OpenCSV reports success.
        if (!FSurfaceInfos.OpenCSV(file))
            return false;
        break;
    case lkGrids3D:
        if (!FGrid3DInfos.OpenCSV(file))
            return false;
        break;
    }
    RefillGrid(AKind);
    return true;
}

bool TfKalvoraSetupModelDataWizard::ListExport(TListKind AKind)
{
    static const char *const titles[] = {"Save XYZ Point Layer Definitions", "Save Surface Layer Definitions",
                                         "Save 3D Grid Definitions"};
    QString file = SmdAskFile(this, QString::fromLatin1(titles[AKind]), true, QStringLiteral("CSV File (*.csv)"));
    if (file.isEmpty())
        return false;
    if (QFileInfo(file).suffix().isEmpty())
        file += QStringLiteral(".csv");
    // Saves the names in the form the model will use, not as they happen to be typed.
    NormalizeNames(AKind);
    try {
        switch (AKind) {
        case lkPoints: FXYZInfos.SaveCSV(file); break;
        case lkSurfaces: FSurfaceInfos.SaveCSV(file); break;
        case lkGrids3D: FGrid3DInfos.SaveCSV(file); break;
        }
    } catch (const std::exception &e) {
        // A failed write is logged and shown here, so the exception does not leave the button's
        // handler and the wizard goes on.
        WriteLogLine(QStringLiteral("Setup model data: ") + QString::fromUtf8(e.what()));
        AskUser(QString::fromUtf8(e.what()), TMsgDlgType::mtError, {TMsgDlgBtn::mbOK});
        return false;
    }
    return true;
}

// Runs the checks in a fixed order and stops at the first failure: missing names, duplicates
// within the list, scene objects with the same name, dataset names in use and, for points, tables
// in the target database. A clash with a scene object is put as a question that the user may
// overrule; the other findings hold the user on the page.
bool TfKalvoraSetupModelDataWizard::ListNext(TListKind AKind)
{
    QTableWidget *grid = Grid(AKind);
    // The typed names, before normalising, for the duplicate check.
    QStringList typed;
    for (int r = 0; r < ListCount(AKind); ++r)
        typed << (grid->item(r, 1) ? grid->item(r, 1)->text() : QString());
    NormalizeNames(AKind);
    const int n = ListCount(AKind);
    if (AKind == lkGrids3D && n == 0)
        return false;
    // Reads the normalised names from the entries, so the checks below see what the build will use
    // and not the text in the cells.
    auto name = [this, AKind](int r) {
        return AKind == lkPoints     ? FXYZInfos.Items(r)->Text
               : AKind == lkSurfaces ? FSurfaceInfos.Items(r)->Text
                                     : FGrid3DInfos.Items(r)->Text;
    };
    for (int r = 0; r < n; ++r)
        if (name(r).isEmpty()) {
            SmdInfo(SmdMissingName(AKind) + QString::number(r + 1));
            return false;
        }
    // Names that become one name ("a b" and "a-b" both become "a_b") would
    // share one object name, one table and one grid file: they are twins too.
    for (int r = 0; r < n; ++r)
        for (int s = r + 1; s < n; ++s)
            if (name(r).compare(name(s), Qt::CaseInsensitive) == 0) {
                grid->setCurrentCell(r, 1);
                // Shows the name as typed, because the normalised form may not look like what the
                // user entered.
                AskUser(QStringLiteral("Duplicate object name: ") + typed[r], TMsgDlgType::mtError, {TMsgDlgBtn::mbOK});
                return false;
            }
    // Existing objects of the page's classes.
    struct TClassCheck
    {
        const char *Class;
        const char *Article;
    };
    // Lists the classes in which the build will make objects. A point set and the surface
    // interpolated from it share one name, so with interpolation on the surfaces are searched too.
    std::vector<TClassCheck> classes;
    if (AKind == lkPoints) {
        classes.push_back({"TekKvXYZPoints", "An XYZ object named "});
        if (cbInterpolate->isChecked())
            classes.push_back({"TekKvSurface", "A surface object named "});
    } else if (AKind == lkSurfaces) {
        classes.push_back({"TekKvSurface", "A surface object named "});
    } else {
        classes.push_back({"TekKvGrid3D", "A 3D grid object named "});
    }
    for (const TClassCheck &c : classes) {
        std::vector<TekKvObject *> objects;
        const QString cls = QString::fromLatin1(c.Class);
        TekKalvoraManager::GetKvObjects(objects, [&cls](TekKvObject *o) { return o->ClassName() == cls; });
        // One question for each clash: a Yes goes on to the next one, and a single No stays on the
        // page.
        for (TekKvObject *o : objects)
            for (int r = 0; r < n; ++r)
                if (o->DisplayName().compare(name(r), Qt::CaseInsensitive) == 0
                    && AskUser(QString::fromLatin1(c.Article) + QLatin1Char('"') + name(r) + QLatin1Char('"')
                                   + QStringLiteral(" already exist. Multiple objects with the same name is not "
                                                    "recommended!\rContinue anyway?"),
                               TMsgDlgType::mtConfirmation, {TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo})
                           != TModalResult::mrYes)
                    return false;
    }
    // Dataset names already in use.
    TekKalvoraDatasetManager *dm = KalvoraDatasetManager();
    // Collects the clashing names first, so the user sees them together in one message. Without a
    // dataset manager nothing counts as used.
    auto used = [dm](const QStringList &ANames) {
        QStringList found;
        if (dm)
            for (const QString &d : ANames)
                if (dm->GetDataset(d))
                    found << d;
        if (found.isEmpty())
            return false;
        SmdInfo(QStringLiteral("These dataset names are already in use!\r\r") + found.join(QLatin1Char('\r')));
        return true;
    };
    QStringList first, second;
    for (int r = 0; r < n; ++r) {
        if (AKind == lkPoints) {
            first << FXYZInfos.Items(r)->DatasetNameTab();
            second << FXYZInfos.Items(r)->DatasetNameGrd();
        } else if (AKind == lkSurfaces) {
            first << FSurfaceInfos.Items(r)->DatasetNameGrd();
        } else {
            first << FGrid3DInfos.Items(r)->DatasetNameGrd();
        }
    }
    // These names must be free, because the Create methods link points, surfaces and 3D grids by
    // DatasetNameTab and DatasetNameGrd, not by the name that GetUniqueName returned. A name
    // already taken could tie a new object to somebody else's dataset. For points the grid names
    // are looked at once the tabular names have passed.
    if (used(first) || (AKind == lkPoints && used(second)))
        return false;
    // Tables already in the target database.
    if (AKind == lkPoints && QFileInfo::exists(GetXYZDatabasePath())) {
        TdmSpatiaLite db;
        QStringList tables;
        db.GetInterpretationTableNames(GetXYZDatabasePath(), tables, -1);
        QStringList clash;
        // Entries read from existing tables are expected to be in the database and are skipped. A
        // new entry may not take a name found there, whatever its case: wells clashes with Wells.
        for (int r = 0; r < n; ++r)
            if (!FXYZInfos.Items(r)->TableExists && tables.contains(name(r), Qt::CaseInsensitive))
                clash << name(r);
        if (!clash.isEmpty()) {
            SmdInfo(QStringLiteral("These tables already exist in the target database!\r\r")
                    + clash.join(QLatin1Char('\r')));
            return false;
        }
    }
    return true;
}

bool TfKalvoraSetupModelDataWizard::GridDirectoryNext()
{
    const QString dir = eGridDirectory->text().trimmed();
    // The folder must exist already, as it is not made here or during the build. The path is
    // trimmed in the same way when the build reads it.
    if (dir.isEmpty() || !QFileInfo(dir).isDir()) {
        eGridDirectory->setFocus();
        SmdInfo(QStringLiteral("Select a valid grid output directory!"));
        return false;
    }
    QStringList existing;
    // WriteBlankGrid saves over a file of the same name, so a file that is already there stops the
    // user here, before data could be replaced by a blank grid.
    if (FModelType == TekModelType::mtPoints)
        for (int i = 0; i < FXYZInfos.Count(); ++i)
            if (QFileInfo::exists(FXYZInfos.Items(i)->GetGridFileName(dir)))
                existing << FXYZInfos.Items(i)->GetGridFileName(dir);
    if (FModelType == TekModelType::mtSurfaces)
        for (int i = 0; i < FSurfaceInfos.Count(); ++i)
            if (QFileInfo::exists(FSurfaceInfos.Items(i)->GetGridFileName(dir)))
                existing << FSurfaceInfos.Items(i)->GetGridFileName(dir);
    if (!existing.isEmpty()) {
        SmdInfo(QStringLiteral("These grid files already exist!\r\r") + existing.join(QLatin1Char('\r')));
        return false;
    }
    return true;
}

// Enables the boxes whose groups the build will use. GroupsNext looks at enabled boxes and passes
// over the others, so this has to run first. A point model without interpolation has cbPointsGroup
// alone, and the layers box needs surfaces as well as the Create Solid Layers option.
void TfKalvoraSetupModelDataWizard::EnterGroups()
{
    for (QComboBox *c : {cbPointsGroup, cbSurfacesGroup, cbGrids3DGroup, cbLayersGroup})
        c->setEnabled(false);
    const bool layers = cbCreateSolidLayers->isChecked();
    switch (FModelType) {
    case TekModelType::mtPoints:
        cbPointsGroup->setEnabled(true);
        cbSurfacesGroup->setEnabled(cbInterpolate->isChecked());
        cbLayersGroup->setEnabled(layers && cbInterpolate->isChecked());
        break;
    case TekModelType::mtSurfaces:
        cbSurfacesGroup->setEnabled(true);
        cbLayersGroup->setEnabled(layers);
        break;
    case TekModelType::mtGrids3D: cbGrids3DGroup->setEnabled(true); break;
    case TekModelType::mtNone: break;
    }
}

bool TfKalvoraSetupModelDataWizard::GroupsNext()
{
    struct TCheck
    {
        QComboBox *Box;
        const char *What;
        const char *Default;
    };
    const TCheck checks[] = {{cbPointsGroup, "XYZ Point objects", "Points"},
                             {cbSurfacesGroup, "Surfaces", "Surfaces"},
                             {cbGrids3DGroup, "3D Grids", "3D Grids"}};
    // First pass: a name may belong to a plain group or to nothing yet. A name held by a surface,
    // for instance, is refused, because FindOrCreateGroup would pass over that object and make a
    // second one with the same name.
    for (const TCheck &c : checks) {
        if (!c.Box->isEnabled())
            continue;
        const QString text = c.Box->currentText().trimmed();
        if (text.isEmpty())
            continue;
        TekKvObject *o = TekKalvoraManager::GetKvObject(text);
        if (o && !SmdIsPlainGroup(o)) {
            c.Box->setFocus();
            SmdInfo(QStringLiteral("Invalid group name for ") + QString::fromLatin1(c.What));
            return false;
        }
    }
    // Second pass, reached when the names above are acceptable: an empty box from the list gets
    // its default. Filling them in the first pass would change boxes even when a later name is
    // refused.
    for (const TCheck &c : checks)
        if (c.Box->isEnabled() && c.Box->currentText().trimmed().isEmpty())
            c.Box->setEditText(QString::fromLatin1(c.Default));
    return true;
}

// Edits the interpolation settings shared by the program, not a copy, so what is set here is what
// Summary and CreatePointModel read later.
void TfKalvoraSetupModelDataWizard::ConfigureInterpolation()
{
    TekKalvoraGlobal *g = KalvoraGlobal();
    TekKalvoraInterpolation *settings = g ? g->KalvoraInterpolation() : nullptr;
    if (!settings)
        return;
    try {
        settings->ShowEditorSettings();
    } catch (const std::exception &e) {
        WriteLogLine(QStringLiteral("Setup model data: interpolation settings: ") + QString::fromUtf8(e.what()));
        AskUser(QString::fromUtf8(e.what()), TMsgDlgType::mtError, {TMsgDlgBtn::mbOK});
        return;
    }
    // The text changes after an accepted editor alone. As the Next handler of the page looks at
    // this text, cancelling on the first try leaves the placeholder in place and the page does not
    // let the user go on.
    if (settings->WizardModalResult == QDialog::Accepted) {
        QStringList lines;
        settings->GetSummary(lines);
        mInterpolation->setPlainText(lines.join(QLatin1Char('\n')));
    }
}

// ---- summary --------------------------------------------------------------------------

QStringList TfKalvoraSetupModelDataWizard::Summary() const
{
    // Describes what the build would make and changes nothing. The names come from the same
    // entries and the same name methods that the Create methods use, so a change to those methods
    // shows up here too. Without a model type the list stays empty.
    QStringList s;
    const QString dir = eGridDirectory->text().trimmed();
    // The surface names stand between the top and bottom lines, in the order in which
    // AddSolidLayers stacks them.
    auto layerLines = [this, &s](const QStringList &ANames) {
        s << (cbTopLayer->isChecked() ? QStringLiteral("Top Layer: Yes") : QStringLiteral("Top Layer: No"));
        s << ANames;
        s << (cbBottomLayer->isChecked() ? QStringLiteral("Bottom Layer: Yes") : QStringLiteral("Bottom Layer: No"));
    };
    switch (FModelType) {
    case TekModelType::mtPoints: {
        QStringList names, tabs, grids, files;
        for (int i = 0; i < FXYZInfos.Count(); ++i) {
            // One name serves the point set and, with interpolation, the surface made from it, so
            // the list is printed under both headings.
            names << FXYZInfos.Items(i)->Text;
            tabs << FXYZInfos.Items(i)->DatasetNameTab();
            grids << FXYZInfos.Items(i)->DatasetNameGrd();
            files << QDir::toNativeSeparators(FXYZInfos.Items(i)->GetGridFileName(dir));
        }
        s << QStringLiteral("Model Type: Point and Surface Model")
          << QStringLiteral("XYZ Point Database: ") + GetXYZDatabasePath() << QString()
          << QStringLiteral("XYZ Points Group: ") + cbPointsGroup->currentText() << QString()
          << QStringLiteral("XYZ Point Objects:") << names << QString() << QStringLiteral("Tabular Datasets:") << tabs;
        if (cbInterpolate->isChecked()) {
            s << QString() << QStringLiteral("Interpolation Settings:");
            if (TekKalvoraGlobal *g = KalvoraGlobal(); g && g->KalvoraInterpolation()) {
                QStringList lines;
                g->KalvoraInterpolation()->GetSummary(lines);
                s << lines;
            }
            s << QString() << QStringLiteral("Surface Group: ") + cbSurfacesGroup->currentText() << QString()
              << QStringLiteral("Surface Objects:") << names << QString() << QStringLiteral("Grid Datasets:") << grids
              << QString() << QStringLiteral("Grid Source Files:") << files << QString()
              << QStringLiteral("Solid Layers:");
            if (cbCreateSolidLayers->isChecked())
                layerLines(names);
        } else {
            s << QString() << QStringLiteral("No surfaces will be added");
        }
        break;
    }
    case TekModelType::mtSurfaces: {
        QStringList names, grids, files;
        for (int i = 0; i < FSurfaceInfos.Count(); ++i) {
            names << FSurfaceInfos.Items(i)->Text;
            grids << FSurfaceInfos.Items(i)->DatasetNameGrd();
            files << QDir::toNativeSeparators(FSurfaceInfos.Items(i)->GetGridFileName(dir));
        }
        s << QStringLiteral("Model Type: Surface Model") << QString() << QStringLiteral("Grid geometry:")
          << QStringLiteral("Nodes: %1 x %2").arg(frGridGeometry->GetNodesX()).arg(frGridGeometry->GetNodesY())
          << QString() << QStringLiteral("Surface Group: ") + cbSurfacesGroup->currentText() << QString()
          << QStringLiteral("Surface Objects:") << names << QString() << QStringLiteral("Grid Datasets:") << grids
          << QString() << QStringLiteral("Grid files:") << files;
        if (cbCreateSolidLayers->isChecked()) {
            s << QString() << QStringLiteral("Solid Layers:");
            layerLines(names);
        }
        break;
    }
    case TekModelType::mtGrids3D: {
        QStringList names, grids, files;
        for (int i = 0; i < FGrid3DInfos.Count(); ++i) {
            names << FGrid3DInfos.Items(i)->Text;
            grids << FGrid3DInfos.Items(i)->DatasetNameGrd();
            files << QDir::toNativeSeparators(FGrid3DInfos.Items(i)->GetGridFileName(dir));
        }
        s << (rbFloatGrids->isChecked() ? QStringLiteral("Model Type: Floating Point 3D Grid Model")
                                        : QStringLiteral("Model Type: Discrete Value 3D Grid Model"))
          << QString() << QStringLiteral("Grid geometry:")
          << QStringLiteral("Nodes: %1 x %2 x %3")
                 .arg(frGridGeometry->GetNodesX())
                 .arg(frGridGeometry->GetNodesY())
                 .arg(frGridGeometry->GetNodesZ())
          << QString() << QStringLiteral("3D Grids Group: ") + cbGrids3DGroup->currentText() << QString()
          << QStringLiteral("3D Grid Objects:") << names << QString() << QStringLiteral("3D Grid Datasets:") << grids
          << QString() << QStringLiteral("3D Grid files:") << files;
        break;
    }
    case TekModelType::mtNone: break;
    }
    return s;
}

// ---- the build ------------------------------------------------------------------------

TekKvObject *TfKalvoraSetupModelDataWizard::FindOrCreateGroup(const QString &AName, const QString &ADefaultName,
                                                              std::vector<TekKvObject *> *AMade)
{
    // Looks for a plain group of this name under the root and makes one when there is none, so a
    // later run files its objects in the same group. Throws when there is no scene or no root
    // object, as a new group would have nothing to hang on; FinishClick turns that into a message.
    TekKalvora *scene = TekKalvoraManager::Scene();
    TekKvObject *root = scene ? scene->KvRootObject() : nullptr;
    if (!root)
        throw kv::EKvError(QStringLiteral("No project is open"));
    if (TekKvObject *g = TekKalvoraManager::GetKvObject(
            AName, [](TekKvObject *o) { return SmdIsPlainGroup(o); }, root))
        return g;
    auto *group = new TekKvObject(root);
    // AMade is optional: a caller that passes null gets the group without a record of it.
    group->SetSilentDisplayName(AName);
    if (AMade)
        AMade->push_back(group);
    // A group with a name of its own is placed just before the default group, if that is a plain
    // group directly under the root: North Points lands ahead of Points. In other cases AddChild
    // places it.
    TekKvObject *def = TekKalvoraManager::GetKvObject(ADefaultName, {}, root);
    if (SmdIsPlainGroup(def) && def->Parent() == root)
        root->Insert(root->IndexOfChild(def), group);
    else
        root->AddChild(group);
    // The group was recorded before it gets children, so RemoveMade, which goes backwards, reaches
    // it after them. A group that was found, not made, is not recorded and stays when a build is
    // undone.
    return group;
}

// Writes a grid with one node in z and blank values throughout, so that a source and a dataset can
// be attached to a real file before there are data. The value type comes from the program's
// settings, or is gvtSingle without them, and the constructor and InitGrid get the same one.
void TfKalvoraSetupModelDataWizard::WriteBlankGrid(const QString &AFileName, const TqmExtent &AExtent, int ANodesX,
                                                   int ANodesY)
{
    TekKalvoraGlobal *g = KalvoraGlobal();
    TGrid grid(g ? g->GridValueTypeKv() : TGridValueType::gvtSingle);
    grid.InitGrid(AExtent.MinX(), AExtent.MinY(), 0, AExtent.MaxX(), AExtent.MaxY(), 0, ANodesX, ANodesY, 1, true,
                  g ? g->GridValueTypeKv() : TGridValueType::gvtSingle);
    grid.Fill(grid.BlankValue());
    // Has to be asked before saving, because afterwards the file exists in either case. A file
    // that was there before is not recorded, so RemoveMade does not delete it.
    if (!QFileInfo::exists(AFileName))
        FMadeFiles << AFileName;
    grid.SaveSurferBinary7(AFileName);
}

QString TfKalvoraSetupModelDataWizard::GridFileSource(const QString &AFileName, bool A3D)
{
    // Gives the name of the source for a grid file and takes an existing source that already
    // points at it, so one file does not get two. New sources go into FMadeSources, while a reused
    // one stays when a build is undone.
    TekKalvoraSourceManager *sm = KalvoraSourceManager();
    if (!sm)
        throw kv::EKvError(QStringLiteral("The program has no source manager"));
    if (TekKvSource *s = sm->GetSource_Source(AFileName))
        return s->SourceName();
    TekKvSource *s = sm->AddNewSource(TekKvSourceType::stFile);
    if (!s)
        throw kv::EKvError(QStringLiteral("No file source could be made for ") + AFileName);
    s->SetSourceSubType(A3D ? TekKvSourceSubType::sstFileGRD3 : TekKvSourceSubType::sstFileGRD);
    s->SetSource(AFileName);
    s->SetSourceName(sm->GetUniqueName(AFileName));
    // Read back from the source, so the recorded name is the one it carries and RemoveMade can
    // find it again.
    FMadeSources << s->SourceName();
    return s->SourceName();
}

// Makes a surface at the front of the group and ties it to its grid dataset by name. Inserting at
// position 0 means that the surface made last stands first: A, B and C end up as C, B, A. Loading
// the data is left to the caller, which refreshes the surfaces once they have been made.
TekKvSurface *TfKalvoraSetupModelDataWizard::NewSurface(TekKvObject *AGroup, const QString &AName, TColor AColor,
                                                        const QString &ADataset)
{
    auto *s = new TekKvSurface(AGroup);
    AGroup->Insert(0, s);
    FMadeObjects.push_back(s);
    s->SetSilentDisplayName(AName);
    s->SetGridDatasetName(ADataset);
    s->Color = AColor;
    s->SurfaceBitmapMode = TekKvSurfaceBitmapMode::sbmColorScale;
    s->ColorScale()->Assign(FColorScale.get());
    return s;
}

// Stacks layers between neighbouring surfaces, taking the list order as top to bottom. With
// terrain T, surfaces A and B and the name Bottom, a surface model gets the layers A (from T to
// A), B (from A to B) and Bottom (below B). A point model makes the same layers but calls them
// A_T, B_A and Bottom_B.
void TfKalvoraSetupModelDataWizard::AddSolidLayers(const std::vector<TekKvSurface *> &ASurfaces, bool APointModel)
{
    if (ASurfaces.empty())
        return; // no surface, no layer
    TekKvObject *group =
        FindOrCreateGroup(cbLayersGroup->currentText().trimmed(), QStringLiteral("Layers"), &FMadeObjects);
    auto add = [this, group](const QString &AName, TekKvSurface *ATop, TekKvSurface *ABottom) {
        auto *layer = new TekKvFreeformLayer(group);
        layer->SetSilentDisplayName(AName);
        // The colour comes from the bottom or the top surface, as chosen on the Solid Layers page.
        // The lowest layer has no surface below it, so with the bottom option it turns clGray.
        TekKvSurface *from = rbSurfaceIsBottom->isChecked() ? ABottom : ATop;
        layer->SetColor(from ? from->Color : TColor(clGray));
        // Layers refer to surfaces by display name. A side without a surface gets no name, which
        // is how the lowest layer stays open below.
        if (ATop)
            layer->SetTopSurfaceName(ATop->DisplayName());
        if (ABottom)
            layer->SetBotSurfaceName(ABottom->DisplayName());
        group->Insert(0, layer);
        FMadeObjects.push_back(layer);
    };
    TekKvSurface *terrain = TerrainSurface();
    // The box can still be checked while it is disabled for want of a terrain, so the surface
    // itself is tested here.
    if (cbTopLayer->isChecked() && terrain)
        add(APointModel ? ASurfaces.front()->DisplayName() + QLatin1Char('_') + terrain->DisplayName()
                        : ASurfaces.front()->DisplayName(),
            terrain, ASurfaces.front());
    // Starts at 1 because a layer needs the surface above it. A single surface makes no layer
    // here, though it may still get the top and bottom ones.
    for (std::size_t i = 1; i < ASurfaces.size(); ++i)
        add(APointModel ? ASurfaces[i]->DisplayName() + QLatin1Char('_') + ASurfaces[i - 1]->DisplayName()
                        : ASurfaces[i]->DisplayName(),
            ASurfaces[i - 1], ASurfaces[i]);
    if (cbBottomLayer->isChecked()) {
        const QString bottom = eBottomName->text();
        add(APointModel ? bottom + QLatin1Char('_') + ASurfaces.back()->DisplayName() : bottom, ASurfaces.back(),
            nullptr);
    }
    group->SetTreeNodeExpanded(true);
}

// Works in the order the links need: database and tables, source, tabular datasets and point
// objects, then, with interpolation, grid files with their sources and datasets, surfaces and
// layers. A false result or an exception makes FinishClick call RemoveMade, so what can be undone
// is recorded soon after it is made.
bool TfKalvoraSetupModelDataWizard::CreatePointModel()
{
    const QString db = GetXYZDatabasePath();
    TdmSpatiaLite spatialite;
    // A database that exists is extended and stays out of FMadeFiles, so undoing a build does not
    // delete the user's file.
    if (!QFileInfo::exists(db)) {
        if (!spatialite.CreateInterpretationDB(db, true))
            return false;
        FMadeFiles << db;
    }
    // Entries with TableExists already have their table. The others get one under their normalised
    // name and with the model's epsg.
    for (int i = 0; i < FXYZInfos.Count(); ++i)
        if (!FXYZInfos.Items(i)->TableExists
            && !spatialite.CreateInterpretationTable(db, FXYZInfos.Items(i)->Text, FEPSG, true))
            return false;
    spatialite.DisconnectFromDatabase();
    TekKalvoraSourceManager *sm = KalvoraSourceManager();
    TekKalvoraDatasetManager *dm = KalvoraDatasetManager();
    if (!sm || !dm)
        throw kv::EKvError(QStringLiteral("The program has no source or dataset manager"));
    // Takes a source that already uses this database, comparing the paths without regard to case,
    // so the file does not get a second source. The loop ends at the first match.
    TekKvSource *source = nullptr;
    for (int i = 0; i < sm->Count() && !source; ++i)
        if (sm->Items(i)->Source().compare(db, Qt::CaseInsensitive) == 0)
            source = sm->Items(i);
    if (!source) {
        source = sm->AddNewSource(TekKvSourceType::stSpatiaLite);
        if (!source)
            throw kv::EKvError(QStringLiteral("No database source could be made for ") + db);
        source->SetSourceSubType(TekKvSourceSubType::sstSpatiaLiteInterpretation);
        source->SetSource(db);
        source->SetSourceName(sm->GetUniqueName(QFileInfo(db).fileName()));
        FMadeSources << source->SourceName();
    }
    for (int i = 0; i < FXYZInfos.Count(); ++i) {
        auto *d = dynamic_cast<TekKvDatasetTabular *>(dm->AddNewDataset(TekKvDatasetType::dstTabular));
        if (!d)
            throw kv::EKvError(QStringLiteral("No point dataset could be made"));
        d->SetDatasetName(dm->GetUniqueName(FXYZInfos.Items(i)->DatasetNameTab()));
        FMadeDatasets << d->DatasetName();
        d->SetSourceName(source->SourceName());
        d->EPSG = FEPSG;
        d->FieldNameUID = QStringLiteral("uid");
        d->FieldNameX = QStringLiteral("X");
        d->FieldNameY = QStringLiteral("Y");
        d->FieldNameZ = QStringLiteral("z");
        // The table name is the text of the entry, the same one that was passed to
        // CreateInterpretationTable.
        d->From = FXYZInfos.Items(i)->Text;
        source->SetOpen(false);
    }
    TekKvObject *points =
        FindOrCreateGroup(cbPointsGroup->currentText().trimmed(), QStringLiteral("Points"), &FMadeObjects);
    TekKalvoraGlobal *g = KalvoraGlobal();
    TekKalvoraInterpolation *global = g ? g->KalvoraInterpolation() : nullptr;
    for (int i = 0; i < FXYZInfos.Count(); ++i) {
        TekXYZInfo *info = FXYZInfos.Items(i);
        auto *p = new TekKvXYZPoints(points);
        points->Insert(0, p);
        FMadeObjects.push_back(p);
        p->SetSilentDisplayName(info->Text);
        p->SetDatasetName(info->DatasetNameTab());
        p->PointColor = info->Color();
        p->ProStyle = 1;
        p->ProHSize = 8;
        // Kept for the interpolation step further down, which gives this point set its settings.
        // RemoveMade sets it back to null.
        info->XYZPoints = p;
        p->RefreshData();
        p->UpdateOnline();
    }
    points->SetTreeNodeExpanded(true);
    TekKalvoraManager *m = g ? g->KalvoraManager() : nullptr;
    if (m)
        m->RefreshTree();
    // For points alone the model is complete here; the grid folder has not been asked for either,
    // as its page is off without interpolation.
    if (!cbInterpolate->isChecked())
        return true;
    // One blank grid per point set, sized by the interpolation settings.
    const QString dir = eGridDirectory->text().trimmed();
    TqmExtent extent = global ? global->GridExtent : ProjectSettings()->SceneExtent();
    // Without the program's interpolation settings the grid has 101 by 101 nodes, which makes 100
    // intervals each way. The settings, when present, give the extent as well as the counts, so
    // the blank grid has the shape that the interpolation is set up for.
    const int nx = global ? global->GridNumNodesX : 101, ny = global ? global->GridNumNodesY : 101;
    for (int i = 0; i < FXYZInfos.Count(); ++i) {
        TekXYZInfo *info = FXYZInfos.Items(i);
        const QString file = info->GetGridFileName(dir);
        WriteBlankGrid(file, extent, nx, ny);
        const QString sourceName = GridFileSource(file, false);
        // Remembered so that the settings stored with the point set can take the file name from
        // the source itself.
        info->SourceGrd = sm->GetSource_Name(sourceName);
        TekKvDataset *d = dm->AddNewDataset(TekKvDatasetType::dstGrid);
        d->SetDatasetName(dm->GetUniqueName(info->DatasetNameGrd()));
        FMadeDatasets << d->DatasetName();
        d->SetSourceName(sourceName);
        d->UpdateMetaData();
    }
    TekKvObject *surfaces =
        FindOrCreateGroup(cbSurfacesGroup->currentText().trimmed(), QStringLiteral("Surfaces"), &FMadeObjects);
    std::vector<TekKvSurface *> made;
    for (int i = 0; i < FXYZInfos.Count(); ++i) {
        TekXYZInfo *info = FXYZInfos.Items(i);
        // The surface gets the name and colour of its point set, and made keeps the list order
        // that AddSolidLayers relies on.
        TekKvSurface *s = NewSurface(surfaces, info->Text, info->Color(), info->DatasetNameGrd());
        made.push_back(s);
        // The point set interpolates into its surface.
        if (global && info->XYZPoints) {
            // Works on a copy, because the destination differs from one point set to the next
            // while the shared settings must keep their own. The copy is directed at the file,
            // dataset and surface just made, in replace mode.
            TekKalvoraInterpolation copy(g->TempDir());
            copy.Assign(global);
            copy.DestinationMode = TekInterpolationDest::idReplace;
            copy.FileName = info->SourceGrd ? info->SourceGrd->Source() : info->GetGridFileName(dir);
            copy.DatasetName = s->GridDatasetName();
            copy.ObjectName = s->DisplayName();
            copy.ReplaceName = s->DisplayName();
            QDomDocument doc;
            // The document is a temporary one: SaveXML writes into the Object element, and the
            // point set is given the InterpolationSettings element found inside it.
            QDomElement parent = doc.createElement(QStringLiteral("Object"));
            doc.appendChild(parent);
            copy.SaveXML(doc, parent);
            info->XYZPoints->KeepInterpolationNode(parent.firstChildElement(QStringLiteral("InterpolationSettings")));
        }
    }
    surfaces->SetTreeNodeExpanded(true);
    if (m)
        m->RefreshTree();
    // The surfaces are refreshed after the loop that makes them and before the layers, which refer
    // to them by name.
    for (TekKvSurface *s : made) {
        s->RefreshData();
        s->UpdateOnline();
    }
    if (cbCreateSolidLayers->isChecked()) {
        AddSolidLayers(made, true);
        if (m)
            m->RefreshTree();
    }
    return true;
}

// Does for plain surfaces what CreatePointModel does for interpolated ones, without a database.
// The extent and node counts come from the Grid Geometry page and are the same for the whole list,
// so the surfaces share one set of nodes.
bool TfKalvoraSetupModelDataWizard::CreateSurfaceModel()
{
    TekKalvoraSourceManager *sm = KalvoraSourceManager();
    TekKalvoraDatasetManager *dm = KalvoraDatasetManager();
    if (!sm || !dm)
        throw kv::EKvError(QStringLiteral("The program has no source or dataset manager"));
    const QString dir = eGridDirectory->text().trimmed();
    TqmExtent extent;
    frGridGeometry->ReadExtent(extent);
    for (int i = 0; i < FSurfaceInfos.Count(); ++i) {
        const QString file = FSurfaceInfos.Items(i)->GetGridFileName(dir);
        WriteBlankGrid(file, extent, frGridGeometry->GetNodesX(), frGridGeometry->GetNodesY());
        // The file is written first, then the dataset gets its name and its source, and
        // UpdateMetaData comes last, when there is a file behind the source to describe.
        TekKvDataset *d = dm->AddNewDataset(TekKvDatasetType::dstGrid);
        d->SetDatasetName(dm->GetUniqueName(FSurfaceInfos.Items(i)->DatasetNameGrd()));
        FMadeDatasets << d->DatasetName();
        d->SetSourceName(GridFileSource(file, false));
        d->UpdateMetaData();
    }
    TekKvObject *surfaces =
        FindOrCreateGroup(cbSurfacesGroup->currentText().trimmed(), QStringLiteral("Surfaces"), &FMadeObjects);
    std::vector<TekKvSurface *> made;
    for (int i = 0; i < FSurfaceInfos.Count(); ++i)
        made.push_back(NewSurface(surfaces, FSurfaceInfos.Items(i)->Text, FSurfaceInfos.Items(i)->Color(),
                                  FSurfaceInfos.Items(i)->DatasetNameGrd()));
    surfaces->SetTreeNodeExpanded(true);
    TekKalvoraGlobal *g = KalvoraGlobal();
    TekKalvoraManager *m = g ? g->KalvoraManager() : nullptr;
    if (m)
        m->RefreshTree();
    for (TekKvSurface *s : made) {
        s->RefreshData();
        s->UpdateOnline();
    }
    // With false the layers are named after one surface and not after a pair, as the surfaces here
    // do not share their names with point sets.
    if (cbCreateSolidLayers->isChecked())
        AddSolidLayers(made, false);
    if (m)
        m->RefreshTree();
    return true;
}

bool TfKalvoraSetupModelDataWizard::CreateGrid3DModel()
{
    TekKalvoraSourceManager *sm = KalvoraSourceManager();
    TekKalvoraDatasetManager *dm = KalvoraDatasetManager();
    if (!sm || !dm)
        throw kv::EKvError(QStringLiteral("The program has no source or dataset manager"));
    const QString dir = eGridDirectory->text().trimmed();
    TqmExtent extent;
    frGridGeometry->ReadExtent(extent);
    // The type is written into the file and has to suit the way of display: gvtSingle for values
    // on a colour scale, gvtWord for discrete symbol values. The same type goes to the constructor
    // and to InitGrid.
    const TGridValueType type = rbFloatGrids->isChecked() ? TGridValueType::gvtSingle : TGridValueType::gvtWord;
    for (int i = 0; i < FGrid3DInfos.Count(); ++i) {
        const QString file = FGrid3DInfos.Items(i)->GetGridFileName(dir);
        TGrid grid(type);
        grid.InitGrid(extent.MinX(), extent.MinY(), extent.MinZ(), extent.MaxX(), extent.MaxY(), extent.MaxZ(),
                      frGridGeometry->GetNodesX(), frGridGeometry->GetNodesY(), frGridGeometry->GetNodesZ(), true,
                      type);
        grid.Fill(grid.BlankValue());
        // The same rule as in WriteBlankGrid: asked before saving, so a file that was there
        // already is not deleted when the build is undone.
        if (!QFileInfo::exists(file))
            FMadeFiles << file;
        grid.SaveGRD3Binary(file);
        TekKvDataset *d = dm->AddNewDataset(TekKvDatasetType::dstGrid3D);
        d->SetDatasetName(dm->GetUniqueName(FGrid3DInfos.Items(i)->DatasetNameGrd()));
        FMadeDatasets << d->DatasetName();
        d->SetSourceName(GridFileSource(file, true));
        d->UpdateMetaData();
    }
    TekKvObject *group =
        FindOrCreateGroup(cbGrids3DGroup->currentText().trimmed(), QStringLiteral("3D Grids"), &FMadeObjects);
    for (int i = 0; i < FGrid3DInfos.Count(); ++i) {
        auto *o = new TekKvGrid3D(group);
        group->Insert(0, o);
        FMadeObjects.push_back(o);
        o->SetSilentDisplayName(FGrid3DInfos.Items(i)->Text);
        o->SetGridDatasetName(FGrid3DInfos.Items(i)->DatasetNameGrd());
        // Both are handed over whatever the value type, so the object has its colour scale and its
        // symbols even though the wizard showed the page for one of them.
        o->ColorScale()->Assign(FColorScale.get());
        o->Symbols()->Assign(FSymbols.get());
        o->RefreshData();
        // The limits come from the loaded grid, so RefreshData has to run first; when no grid
        // could be loaded they keep their defaults.
        if (TGrid *grid = o->Grid()) {
            o->LimitsValueMin = grid->MinValue();
            o->LimitsValueMax = grid->MaxValue();
        }
        o->UpdateNodePoints();
        o->UpdateOnline();
    }
    group->SetTreeNodeExpanded(true);
    if (TekKalvoraGlobal *g = KalvoraGlobal(); g && g->KalvoraManager())
        g->KalvoraManager()->RefreshTree();
    return true;
}

// Undoes the recorded part of a build against the direction of its making: objects, then the
// datasets they show, then the sources behind those, and last the files. Files go last because a
// source may still have one open. The lists are emptied along the way, so a second call finds
// nothing to do.
void TfKalvoraSetupModelDataWizard::RemoveMade()
{
    // Objects last made first (a group after what it holds).
    TekKalvoraGlobal *g = KalvoraGlobal();
    TekKalvoraManager *m = g ? g->KalvoraManager() : nullptr;
    for (auto it = FMadeObjects.rbegin(); it != FMadeObjects.rend(); ++it) {
        if (m)
            m->DeleteObject(*it);
        else
            delete *it;
    }
    FMadeObjects.clear();
    // The point sets and sources behind these pointers may be gone by now, and the entries live on
    // for another try with Finish, so the pointers must not be left dangling.
    for (int i = 0; i < FXYZInfos.Count(); ++i) {
        FXYZInfos.Items(i)->XYZPoints = nullptr;
        FXYZInfos.Items(i)->SourceGrd = nullptr;
    }
    // Datasets and sources are recorded by name and looked up again, so one that has disappeared
    // in the meantime is skipped instead of being reached through a stale pointer.
    if (TekKalvoraDatasetManager *dm = KalvoraDatasetManager())
        for (const QString &n : std::as_const(FMadeDatasets))
            if (TekKvDataset *d = dm->GetDataset(n))
                dm->DeleteDataset(d);
    FMadeDatasets.clear();
    if (TekKalvoraSourceManager *sm = KalvoraSourceManager())
        for (const QString &n : std::as_const(FMadeSources))
            if (TekKvSource *s = sm->GetSource_Name(n))
                sm->DeleteSource(s);
    FMadeSources.clear();
    for (const QString &f : std::as_const(FMadeFiles))
        QFile::remove(f);
    FMadeFiles.clear();
    if (m)
        m->RefreshTree();
}

// Clears the records first, so that RemoveMade undoes this attempt alone and not a model from
// before. After a failure the wizard stays open with its entries, and the user can change
// something and press Finish again. An exception is logged and shown here; a plain false is undone
// in the same way but without a message from this method.
void TfKalvoraSetupModelDataWizard::FinishClick()
{
    FMadeObjects.clear();
    FMadeDatasets.clear();
    FMadeSources.clear();
    FMadeFiles.clear();
    bool ok = false;
    try {
        switch (FModelType) {
        case TekModelType::mtPoints: ok = CreatePointModel(); break;
        case TekModelType::mtSurfaces: ok = CreateSurfaceModel(); break;
        case TekModelType::mtGrids3D: ok = CreateGrid3DModel(); break;
        // Without a model type nothing is built and ok stays false, so the wizard does not close.
        case TekModelType::mtNone: break;
        }
    } catch (const std::exception &e) {
        WriteLogLine(QStringLiteral("Setup model data: ") + QString::fromUtf8(e.what()));
        AskUser(QStringLiteral("The model could not be built: ") + QString::fromUtf8(e.what()), TMsgDlgType::mtError,
                {TMsgDlgBtn::mbOK});
        ok = false;
    }
    if (!ok) {
        // Nothing half-made stays behind.
        RemoveMade();
        return;
    }
    // Set before accept, so that a reject coming after this point closes without the question.
    FFinished = true;
    accept();
}

// Qt calls reject for the Escape key and from QDialog::closeEvent, besides the call made for the
// Cancel button. FCancelling tells them apart: the Cancel button leads to the question, the other
// ways close at once.
void TfKalvoraSetupModelDataWizard::reject()
{
    if (!FCancelling || FFinished) {
        QDialog::reject();
        return;
    }
    if (AskUser(QStringLiteral("Cancel the add model data wizard?"), TMsgDlgType::mtConfirmation,
                {TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo})
        != TModalResult::mrYes) {
        // Cleared when the user decides to stay; otherwise a later Escape would be taken for the
        // Cancel button.
        FCancelling = false;
        return;
    }
    QDialog::reject();
}

void TfKalvoraSetupModelDataWizard::closeEvent(QCloseEvent *AEvent)
{
    // The handler of QDialog calls reject for a visible dialog, so closing the window follows the
    // rules given there.
    QDialog::closeEvent(AEvent);
}
