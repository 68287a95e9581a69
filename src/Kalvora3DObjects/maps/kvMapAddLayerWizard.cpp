/*
 * Runs a modal wizard that lets the user pick a source for new map layers and makes those layers
 * on the given map. The constructor builds the pages and connects their controls; from then on a
 * change of layer type or dataset goes through UpdatePages, which switches pages on and off, and
 * ends in UpdateFinish, which validates silently and rewrites the summary. Finish validates once
 * more with messages and hands the choice to the map's layer-creating methods, staying open when
 * no layer came of it. The map has to be set before the dialog is run, since the object list is
 * filled from SetKvMap and Finish refuses to work without a map.
 */
#include "kvMapAddLayerWizard.h"

#include "kvClassRegistry.h"
#include "kvDataset.h"
#include "kvDatasetFiles.h"
#include "kvDatasetFrames.h"
#include "kvDatasetManager.h"
#include "kvDateTime.h"
#include "kvFormatSettings.h"
#include "kvGis.h"
#include "kvKalvoraGlobal.h"
#include "kvKalvoraManager.h"
#include "kvLog.h"
#include "kvMap.h"
#include "kvMapDataSources.h"
#include "kvMapLayer.h"
#include "kvObject.h"
#include "kvUserQuestion.h"
#include "kvWizardControl.h"
#include "qmColorBar.h"
#include "qmColorScale.h"
#include "qmColorScaleEditor.h"
#include "qmSymbols.h"
#include "qmSymbolsEditor.h"
#include "qmTatukDialogs.h"
#include "qmGrid.h"
#include "qmHelp.h"
#include "qmRegistry.h"
#include "qmTatukUtils.h"
#include "qmUtils.h"
#include "qmWorldFile.h"
#include "qmWorldFileEditor.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDir>
#include <QPalette>
#include <QEvent>
#include <QGridLayout>
#include <QFileDialog>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QKeyEvent>
#include <QSpinBox>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <tuple>

namespace {

// A chosen file as the summaries show it: its name below "..", with this
// platform's separator.
QString ShownFileName(const QString &AFileName)
{
    // The folder is dropped and only the last part of the path stays: "/data/gis/roads.shp" is
    // shown as "../roads.shp" where the separator is a slash.
    return QStringLiteral("..") + QDir::separator() + QFileInfo(AFileName).fileName();
}

// The object types whose geometry a map layer can draw.
bool AddLayerWizardOffersType(TekKvObjectType AType)
{
    using T = TekKvObjectType;
    // Types not listed fall to the default and never reach the object page, because FillObjectList
    // asks here before it adds a row. A new object type that a map layer can draw has to be added
    // to this list to be offered.
    switch (AType) {
    case T::otObjectProfileGroup:
    case T::otCylinderZ:
    case T::otCylStacksODV:
    case T::otCylStacksWells:
    case T::otCylStacksWellsJupiter:
    case T::otFence:
    case T::otFenceProfile:
    case T::otFenceRegion:
    case T::otFreeFormLayer:
    case T::otGrid3D:
    case T::otLogs:
    case T::otMovement:
    case T::otPlaneVertical:
    case T::otSigns:
    case T::otSurface:
    case T::otTDV:
    case T::otXYZPoints:
    case T::otVoxels:
    case T::otFenceProfileSegy:
    case T::otPseudoWell:
    case T::otLayerGroup: return true;
    default: return false;
    }
}

// Serves both as the first entry of the type filter and as the text AddObject compares with to let
// each type through, so both places must use this one constant.
const QString kAllTypes = QStringLiteral("(All)");
// A row of the object list carries, under this role, its index in FObjects and not the object
// itself. The numbers hold only as long as the list and FObjects are cleared and filled together.
constexpr int kObjectIndexRole = Qt::UserRole + 1;

} // namespace

// AddPage is given no page number, so the wp constants used with Events and SetPageEnabled have to
// agree with the order in which the pages are added here. The handlers connected along the way
// reach widgets of other pages; UpdatePages, for instance, touches the dataset frame, the grid
// controls and the summary. No layer type is therefore checked until all pages exist.
TfKvMapAddLayerWizard::TfKvMapAddLayerWizard(QWidget *AParent)
    : QDialog(AParent), FColorScale(std::make_unique<TqmColorScale>()), FSymbols(std::make_unique<TqmSymbols>())
{
    // Start values for the editors and the colour bar. At Finish the colour scale is passed on
    // only once FColorScaleChosen is set, while the symbols are passed whenever their page is
    // enabled, so this predefined symbol list is what an unedited discrete grid gets.
    FColorScale->InitPredefined(QStringLiteral("Gray Scale"));
    FSymbols->InitPredefined(QStringLiteral("Jupiter Extended"));
    setObjectName(QStringLiteral("fKvMapAddLayerWizard"));
    setWindowTitle(QStringLiteral("Add Map Layer Wizard"));
    setModal(true);
    auto *main = new QVBoxLayout(this);
    Wizard = new TekWizardControl(this);
    Wizard->setObjectName(QStringLiteral("Wizard"));
    main->addWidget(Wizard);

    // Layer type: each choice with its picture and its note; a click on
    // either chooses it.
    const QString externalNote = QStringLiteral(
        "Background theme from external file. Data in external file layers are not visible as 3D objects. Features "
        "in ESRI shape files may be edited in the map.");
    const QString webNote = QStringLiteral(
        "Background theme from web source. Web Map Service (WMS) or Web Feature Service (WFS). Data in web layers are "
        "not visible as 3D objects.");
    auto *type = new QWidget(Wizard);
    auto *tl = new QGridLayout(type);
    tl->setColumnStretch(2, 1);
    auto *typeGroup = new QButtonGroup(this);
    int row = 0;
    // Makes one layer type entry and stores its button in the member passed by reference. An entry
    // takes three grid rows: the button, its note and an 8 pixel gap, with the picture spanning
    // the first two. The labels' object names come from the button's name without its first two
    // letters: "rbTypeWeb" gives "iTypeWeb" and "lTypeWeb".
    const auto radio = [&](QRadioButton *&AButton, const char *AName, const char *ACaption, const QString &ANote,
                           QStyle::StandardPixmap AImage) {
        const QString name = QString::fromLatin1(AName);
        auto *image = new QLabel(type);
        image->setObjectName(u'i' + name.mid(2));
        image->setPixmap(style()->standardIcon(AImage).pixmap(32, 32));
        image->setAlignment(Qt::AlignTop | Qt::AlignHCenter);
        AButton = new QRadioButton(QString::fromLatin1(ACaption), type);
        AButton->setObjectName(name);
        typeGroup->addButton(AButton);
        auto *note = new QLabel(ANote, type);
        note->setObjectName(u'l' + name.mid(2));
        note->setWordWrap(true);
        tl->addWidget(image, row, 0, 2, 1);
        tl->addWidget(AButton, row, 1, 1, 2);
        tl->addWidget(note, row + 1, 2);
        tl->setRowMinimumHeight(row + 2, 8);
        row += 3;
        // Labels have no click signal, so the dialog watches their events itself; eventFilter
        // looks the label up in FTypeClickTargets to find the button that belongs to it.
        for (QLabel *l : {image, note}) {
            l->setCursor(Qt::PointingHandCursor);
            l->installEventFilter(this);
            FTypeClickTargets.emplace_back(l, AButton);
        }
        // A change of type toggles two buttons, the old one off and the new one on. Reacting only
        // to the one going on updates the pages once, and at a moment when the new type is already
        // checked.
        connect(AButton, &QRadioButton::toggled, this, [this](bool AOn) {
            if (AOn)
                UpdatePages();
        });
    };
    radio(rbTypeExternal, "rbTypeExternal", "External File", externalNote, QStyle::SP_FileIcon);
    radio(rbTypeDatasetBased, "rbTypeDatasetBased", "Kalvora3D Dataset Based",
          QStringLiteral("The map content is generated from a Kalvora3D dataset selected in the Dataset Manager. The "
                         "dataset used in the layer may or may not be visible in 3D. Recommended for surfaces."),
          QStyle::SP_DriveHDIcon);
    radio(rbTypeObjectBased, "rbTypeObjectBased", "Kalvora3D Object Based",
          QStringLiteral("The map content is generated directly from the geometry of 3D objects. It loads faster than "
                         "dataset based, but requires the object to be enabled in 3D."),
          QStyle::SP_ComputerIcon);
    radio(rbTypeWeb, "rbTypeWeb", "Web Service (WMS/WFS)", webNote, QStyle::SP_DriveNetIcon);
    // After four entries of three rows each, row stands at 12; that empty row takes all spare
    // height and keeps the entries together at the top.
    tl->setRowStretch(row, 1);
    Wizard->AddPage(type, QStringLiteral("Layer Type"), QStringLiteral("Select layer type"));
    // Web layers need the map's coordinate system before the web page.
    Wizard->Events(wpType).Next = [this] { return !rbTypeWeb->isChecked() || AskWebCoordinateSystem(); };

    // Dataset based.
    auto *dataset = new QWidget(Wizard);
    auto *dl = new QVBoxLayout(dataset);
    frDataset = new TfrKalvoraDataset(dataset);
    frDataset->setObjectName(QStringLiteral("frDataset"));
    // Every kind of dataset a map shows; pictures only with their place.
    using DT = TekKvDatasetType;
    frDataset->SetDatasetTypeSet({DT::dstGraphic, DT::dstGrid, DT::dstWells, DT::dstTabular, DT::dstODV, DT::dstGridTS,
                                  DT::dstChem5, DT::dstGrid3D, DT::dstTDV, DT::dstSegy});
    frDataset->SetUseDatasetTypeSet(true);
    frDataset->SetRequireGeoreference(true);
    dl->addWidget(frDataset);
    dl->addStretch();
    connect(frDataset, &TfrKalvoraDataset::OnChange, this, &TfKvMapAddLayerWizard::UpdatePages);
    Wizard->AddPage(dataset, QStringLiteral("Dataset Based"),
                    QStringLiteral("The map content is generated from a Kalvora3D dataset selected in the Dataset "
                                   "Manager. The dataset used in the layer may or may not be visible in 3D."));

    // Object based.
    auto *object = new QWidget(Wizard);
    auto *ol = new QVBoxLayout(object);
    auto *filterRow = new QHBoxLayout();
    filterRow->addWidget(new QLabel(QStringLiteral("Available Objects:"), object));
    filterRow->addStretch();
    cbTypeFilter = new QComboBox(object);
    cbTypeFilter->setObjectName(QStringLiteral("cbTypeFilter"));
    cbTypeFilter->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    filterRow->addWidget(cbTypeFilter);
    ol->addLayout(filterRow);
    clbObjects = new QListWidget(object);
    clbObjects->setObjectName(QStringLiteral("clbObjects"));
    ol->addWidget(clbObjects, 1);
    auto *selRow = new QHBoxLayout();
    auto *all = new QPushButton(QStringLiteral("Select All"), object);
    all->setObjectName(QStringLiteral("bSelectAll"));
    auto *none = new QPushButton(QStringLiteral("Deselect All"), object);
    none->setObjectName(QStringLiteral("bDeselectAll"));
    selRow->addWidget(all);
    selRow->addWidget(none);
    selRow->addStretch();
    ol->addLayout(selRow);
    // Works on the rows now in the list, so objects hidden by the type filter are not ticked. Each
    // row whose state really changes emits itemChanged, which brings the summary up to date.
    const auto tickAll = [this](bool AOn) {
        for (int i = 0; i < clbObjects->count(); ++i)
            clbObjects->item(i)->setCheckState(AOn ? Qt::Checked : Qt::Unchecked);
    };
    connect(all, &QPushButton::clicked, this, [tickAll] { tickAll(true); });
    connect(none, &QPushButton::clicked, this, [tickAll] { tickAll(false); });
    // SetKvMap keeps FFilled false while it empties and refills the filter. Without this test,
    // clearing the combo box would itself start a fill in the middle of that work.
    connect(cbTypeFilter, &QComboBox::currentIndexChanged, this, [this] {
        if (FFilled)
            FillObjectList();
    });
    connect(clbObjects, &QListWidget::itemChanged, this, [this] { UpdateFinish(); });
    // A clicked entry shows its whole text as the list's hint.
    connect(clbObjects, &QListWidget::itemClicked, this,
            [this](QListWidgetItem *AItem) { clbObjects->setToolTip(AItem ? AItem->text() : QString()); });
    Wizard->AddPage(object, QStringLiteral("Object Based"),
                    QStringLiteral("The map content is generated directly from the geometry of 3D objects. This layer "
                                   "type is available for object types that are editable or not based on a Kalvora3D "
                                   "dataset."));

    // External file.
    auto *external = new QWidget(Wizard);
    auto *ev = new QVBoxLayout(external);
    auto *el = new QHBoxLayout();
    // This button and the one for a new file exclude each other because they share the page as
    // parent. The shape type buttons sit in a group box of their own and so do not take part in
    // that choice.
    rbExternalExisting = new QRadioButton(QStringLiteral("Existing External File:"), external);
    rbExternalExisting->setObjectName(QStringLiteral("rbExternalExisting"));
    rbExternalExisting->setChecked(true);
    el->addWidget(rbExternalExisting);
    eExternalExisting = new QLineEdit(external);
    eExternalExisting->setObjectName(QStringLiteral("eExternalExisting"));
    // A path typed here is taken as the file, as one chosen with "...".
    connect(eExternalExisting, &QLineEdit::textEdited, this, [this](const QString &AText) {
        // Only typing by the user arrives here, since QLineEdit does not emit textEdited for
        // setText. That matters after a choice of several files: the field then shows the first
        // name alone, while ExternalFiles must keep the whole selection. An emptied field gives an
        // empty list, which Validate reports as an invalid file name.
        const QString typed = AText.trimmed();
        ExternalFiles = typed.isEmpty() ? QStringList() : QStringList{QDir::cleanPath(typed)};
        UpdateFinish();
    });
    auto *browse = new QToolButton(external);
    browse->setObjectName(QStringLiteral("bExternalExisting"));
    browse->setText(QStringLiteral("..."));
    connect(browse, &QToolButton::clicked, this, &TfKvMapAddLayerWizard::ChooseExternalFiles);
    el->addWidget(eExternalExisting, 1);
    el->addWidget(browse);
    ev->addLayout(el);
    auto *nl = new QHBoxLayout();
    rbExternalNew = new QRadioButton(QStringLiteral("Create New Empty Shape File:"), external);
    rbExternalNew->setObjectName(QStringLiteral("rbExternalNew"));
    nl->addWidget(rbExternalNew);
    eExternalNew = new QLineEdit(external);
    eExternalNew->setObjectName(QStringLiteral("eExternalNew"));
    // The name comes from the save dialog of "..." (which asks before an
    // existing file is replaced): the field shows it and looks it.
    eExternalNew->setReadOnly(true);
    eExternalNew->setFocusPolicy(Qt::NoFocus);
    {
        QPalette p = eExternalNew->palette();
        p.setColor(QPalette::Base, p.color(QPalette::Window));
        eExternalNew->setPalette(p);
    }
    auto *browseNew = new QToolButton(external);
    browseNew->setObjectName(QStringLiteral("bExternalNew"));
    browseNew->setText(QStringLiteral("..."));
    connect(browseNew, &QToolButton::clicked, this, &TfKvMapAddLayerWizard::ChooseExternalNewFile);
    nl->addWidget(eExternalNew, 1);
    nl->addWidget(browseNew);
    ev->addLayout(nl);
    auto *shapeType = new QGroupBox(QStringLiteral("Shape Type"), external);
    shapeType->setObjectName(QStringLiteral("rgExternalShapeType"));
    auto *sl = new QHBoxLayout(shapeType);
    auto *shapeGroup = new QButtonGroup(shapeType);
    // The tuples hold the addresses of the member pointers, so the assignment through button fills
    // the dialog's own fields, which CreateEmptyShapeFile reads later.
    for (auto [button, name, caption] : {std::tuple{&rbShapePoints, "rbShapePoints", "Points"},
                                         std::tuple{&rbShapePolylines, "rbShapePolylines", "Polylines"},
                                         std::tuple{&rbShapePolygons, "rbShapePolygons", "Polygons"}}) {
        *button = new QRadioButton(QString::fromLatin1(caption), shapeType);
        (*button)->setObjectName(QString::fromLatin1(name));
        shapeGroup->addButton(*button);
        sl->addWidget(*button);
    }
    rbShapePoints->setChecked(true);
    ev->addWidget(shapeType);
    ev->addStretch();
    // Connected only after the first button was checked and both rows were built, so the handler
    // does not run on a half-built page. One switch calls it twice, for the button going off and
    // for the one going on; both updates work from the current state, so the last call settles the
    // result.
    for (QRadioButton *b : {rbExternalExisting, rbExternalNew})
        connect(b, &QRadioButton::toggled, this, [this] {
            UpdateExternalControls();
            UpdateFinish();
        });
    Wizard->AddPage(external, QStringLiteral("External File"), externalNote);
    Wizard->Events(wpTypeExternal).Enter = [this] { UpdateExternalControls(); };

    // Web service.
    auto *web = new QWidget(Wizard);
    auto *wl = new QVBoxLayout(web);
    wl->addWidget(new QLabel(QStringLiteral("Web Service URL:"), web));
    cboWebURL = new QComboBox(web);
    cboWebURL->setObjectName(QStringLiteral("cboWebURL"));
    cboWebURL->setEditable(true);
    wl->addWidget(cboWebURL);
    auto *wtype = new QGroupBox(QStringLiteral("Web Service Type"), web);
    auto *wtl = new QVBoxLayout(wtype);
    rbWebServiceTypeWMS = new QRadioButton(QStringLiteral("Web Map Service (WMS)"), wtype);
    rbWebServiceTypeWMS->setObjectName(QStringLiteral("rbWebServiceTypeWMS"));
    rbWebServiceTypeWFS = new QRadioButton(QStringLiteral("Web Feature Service (WFS)"), wtype);
    rbWebServiceTypeWFS->setObjectName(QStringLiteral("rbWebServiceTypeWFS"));
    rbWebServiceTypeWMS->setChecked(true);
    wtl->addWidget(rbWebServiceTypeWMS);
    wtl->addWidget(rbWebServiceTypeWFS);
    wl->addWidget(wtype);
    wl->addStretch();
    connect(cboWebURL, &QComboBox::editTextChanged, this, [this] { UpdateFinish(); });
    // The clicked signal is used because setChecked does not emit it: checking WMS while the page
    // is built fills nothing. A click by the user does refill the address, which replaces what was
    // typed before.
    for (QRadioButton *b : {rbWebServiceTypeWMS, rbWebServiceTypeWFS})
        connect(b, &QRadioButton::clicked, this, [this] { FillWebURL(); });
    Wizard->AddPage(web, QStringLiteral("Web Service"), webNote);
    Wizard->Events(wpTypeWeb).Enter = [this] { FillWebURL(); };

    // The colour scale of a grid, drawn as a bar.
    auto *colors = new QWidget(Wizard);
    auto *cl = new QVBoxLayout(colors);
    bColorScale = new QPushButton(QStringLiteral("Select/Edit Colorscale..."), colors);
    bColorScale->setObjectName(QStringLiteral("bColorScale"));
    connect(bColorScale, &QPushButton::clicked, this, &TfKvMapAddLayerWizard::EditColorScale);
    cl->addWidget(bColorScale, 0, Qt::AlignLeft);
    ColorBar = new TqmColorBar(colors);
    ColorBar->setObjectName(QStringLiteral("ColorBar"));
    ColorBar->setMinimumHeight(60);
    ColorBar->SetColorScale(FColorScale.get());
    cl->addWidget(ColorBar);
    cl->addStretch();
    Wizard->AddPage(colors, QStringLiteral("Colorscale"),
                    QStringLiteral("The layer uses a colorscale. If a colorscale is not selected  then the layer is "
                                   "rendered in the default gray scale."));

    // The symbols of a discrete 3D grid.
    auto *symbols = new QWidget(Wizard);
    auto *syl = new QVBoxLayout(symbols);
    bSymbols = new QPushButton(QStringLiteral("Symbols..."), symbols);
    bSymbols->setObjectName(QStringLiteral("bSymbols"));
    connect(bSymbols, &QPushButton::clicked, this, &TfKvMapAddLayerWizard::EditSymbols);
    syl->addWidget(bSymbols, 0, Qt::AlignLeft);
    syl->addStretch();
    Wizard->AddPage(symbols, QStringLiteral("Symbols"),
                    QStringLiteral("The layer uses a symbol list. If a symbol list is not selected  then the layer is "
                                   "rendered in the default gray scale."));

    // The horizontal slice of a 3D grid.
    auto *slice = new QWidget(Wizard);
    auto *scl = new QGridLayout(slice);
    scl->addWidget(new QLabel(QStringLiteral("3D Grid Horizontal Slice:"), slice), 0, 0);
    se3DGridSlice = new QSpinBox(slice);
    se3DGridSlice->setObjectName(QStringLiteral("se3DGridSlice"));
    scl->addWidget(se3DGridSlice, 0, 1);
    scl->setColumnStretch(2, 1);
    scl->setRowStretch(1, 1);
    Wizard->AddPage(slice, QStringLiteral("3D Grid Slice"),
                    QStringLiteral("Only one horizontal grid slice from the 3D Grid can be shown in the map. Select "
                                   "the grid slice here.  Grid slices are numbered from bottom to top."));

    // The time step of a grid series, with its date and time.
    auto *step = new QWidget(Wizard);
    auto *stl = new QGridLayout(step);
    stl->addWidget(new QLabel(QStringLiteral("Time Step Index:"), step), 0, 0);
    seTimeStep = new QSpinBox(step);
    seTimeStep->setObjectName(QStringLiteral("seTimeStep"));
    stl->addWidget(seTimeStep, 0, 1);
    lTimeStepDateTime = new QLabel(step);
    lTimeStepDateTime->setObjectName(QStringLiteral("lTimeStepDateTime"));
    stl->addWidget(lTimeStepDateTime, 0, 2);
    stl->setColumnStretch(3, 1);
    stl->setRowStretch(1, 1);
    connect(seTimeStep, &QSpinBox::valueChanged, this, &TfKvMapAddLayerWizard::UpdateTimeStepDateTime);
    Wizard->AddPage(step, QStringLiteral("Time Step"),
                    QStringLiteral("Only one grid from the grid time series can be shown in the map. Select the grid "
                                   "time step here."));

    // The summary of what Finish makes.
    auto *finish = new QWidget(Wizard);
    auto *fl = new QVBoxLayout(finish);
    mFinish = new QPlainTextEdit(finish);
    mFinish->setObjectName(QStringLiteral("mFinish"));
    mFinish->setReadOnly(true);
    fl->addWidget(mFinish, 1);
    bWorldFiles = new QPushButton(QStringLiteral("Create Worldfiles Now..."), finish);
    bWorldFiles->setObjectName(QStringLiteral("bWorldFiles"));
    // Stays hidden until UpdateFinish finds pictures without a world or tab file in FNoWorldFiles.
    bWorldFiles->setVisible(false);
    connect(bWorldFiles, &QPushButton::clicked, this, &TfKvMapAddLayerWizard::CreateWorldFiles);
    fl->addWidget(bWorldFiles, 0, Qt::AlignLeft);
    Wizard->AddPage(finish, QStringLiteral("Finish"), QStringLiteral("Click finish to create the layer"));
    // The summary is worked out anew on entry because part of what it depends on changes without a
    // signal to this dialog, such as files on disk and the layers already in the viewer.
    Wizard->Events(wpFinish).Enter = [this] {
        mFinish->clear();
        UpdateFinish();
    };
    Wizard->Events(wpFinish).Back = [this] {
        FNoWorldFiles.clear();
        FValidateStrs.clear();
    };

    // The accept works only because FinishClick has returned by then: its guard has cleared
    // FFinishing, and done would otherwise drop the request. A false result leaves the dialog open
    // for another try.
    connect(Wizard, &TekWizardControl::FinishClicked, this, [this] {
        if (FinishClick())
            accept();
    });
    connect(Wizard, &TekWizardControl::CancelClicked, this, &QDialog::reject);
    // The frame's "To &Start Page", "To &Last Page" and "&Help" (the page of
    // this context, as F1); the route map is not clickable.
    Wizard->SetJumpButtonsVisible(true);
    Wizard->SetHelpButtonVisible(true);
    Wizard->SetRouteMapClickable(false);
    bHelp = Wizard->HelpButton();
    SetHelpContext(this, HelpContext);

    // The stored state of the form is read before the type choice and the resize below, so these
    // have the last word over anything it brings back.
    if (TqmRegistry *reg = ProgramRegistry())
        reg->GetValue(TqmRegistry::GetFormKeyName(this), this);
    // Checking this button emits toggled and so runs UpdatePages for the first time, which needs
    // the widgets of all pages, including the summary and its button.
    rbTypeObjectBased->setChecked(true);
    UpdateExternalControls();
    UpdatePages();
    Wizard->SetActivePage(wpType);
    // Tall enough for every wrapped note of the layer types at this width.
    const int width = 720;
    // The notes wrap, so the height they need depends on the width. A layout asking for 610 pixels
    // at a width of 720 gives a height of 610; one asking for 430, or one whose height does not
    // depend on its width, gives the minimum of 520.
    resize(width, std::max(520, main->hasHeightForWidth() ? main->totalHeightForWidth(width) : 0));
}

// Lets a click on a picture or note act as a click on its radio button, so the same toggled signal
// follows as from the button itself. Nothing happens for a disabled button. Returning true ends
// the handling of the release; all other events take the normal way through QDialog.
bool TfKvMapAddLayerWizard::eventFilter(QObject *AWatched, QEvent *AEvent)
{
    if (AEvent->type() == QEvent::MouseButtonRelease)
        for (const auto &[target, button] : FTypeClickTargets)
            if (target == AWatched && button->isEnabled()) {
                button->click();
                return true;
            }
    return QDialog::eventFilter(AWatched, AEvent);
}

// Runs after Cancel as well as after Finish, so the folders of the last chosen files are
// remembered in both cases, for ChooseExternalFiles and ChooseExternalNewFile to start from. The
// child widgets still exist at this point, as QWidget deletes them only after this body has run.
TfKvMapAddLayerWizard::~TfKvMapAddLayerWizard()
{
    if (TqmRegistry *reg = ProgramRegistry()) {
        reg->SetValue(TqmRegistry::GetFormKeyName(this), this);
        // value(0) gives an empty string for an empty list, where first() must not be called. The
        // folder derived from it means nothing in that case, which is why the condition below also
        // asks whether a file was chosen at all. A folder that no longer exists is not stored
        // either.
        const QString dir = QFileInfo(ExternalFiles.value(0)).absolutePath();
        if (!ExternalFiles.isEmpty() && QFileInfo(dir).isDir())
            reg->SetValue(this, QStringLiteral("LastDirExternal"), dir);
        const QString newDir = QFileInfo(ExternalNewFile).absolutePath();
        if (!ExternalNewFile.isEmpty() && QFileInfo(newDir).isDir())
            reg->SetValue(this, QStringLiteral("LastDirNew"), newDir);
    }
}

// In QDialog the calls accept and reject both end here, as does closing the window or pressing
// Escape, so one test holds back all of them. It matters because creating a layer can show
// messages, and their event loops could deliver a cancel in the middle of FinishClick.
void TfKvMapAddLayerWizard::done(int AResult)
{
    // The wizard stays while Finish makes the layers.
    if (FFinishing)
        return;
    QDialog::done(AResult);
}

// The map is stored first because AddObject compares each object with the map's layers. The
// emptied type filter tells FillObjectList that this is a first fill, in which the filter entries
// are collected too. UpdatePages comes last so that the summary is made from the new lists.
void TfKvMapAddLayerWizard::SetKvMap(TekKvMap *AValue)
{
    FKvMap = AValue;
    frDataset->InitControls(QString(), TekKvDatasetType::dstNone);
    UpdateDatasetControls();
    FFilled = false;
    cbTypeFilter->clear();
    FillObjectList();
    FFilled = true;
    UpdatePages();
}

QString TfKvMapAddLayerWizard::DatasetName() const
{
    return frDataset->GetDatasetName();
}

void TfKvMapAddLayerWizard::UpdateDatasetControls()
{
    // Everything starts switched off with a tooltip telling why, and the code below switches on
    // only what the dataset supports. Each early return therefore leaves a consistent state, from
    // which UpdatePages then disables the matching pages.
    bColorScale->setEnabled(false);
    bSymbols->setEnabled(false);
    bSymbols->setToolTip(QStringLiteral("Only for discrete 3D grid datasets"));
    se3DGridSlice->setEnabled(false);
    seTimeStep->setEnabled(false);
    const QString why = QStringLiteral("Only for grid datasets");
    bColorScale->setToolTip(why);
    se3DGridSlice->setToolTip(QStringLiteral("Only for 3D grid datasets"));
    seTimeStep->setToolTip(QStringLiteral("Only for grid time series"));
    FStepList.clear();
    // The date and time follow the steps of the chosen series.
    struct TShowStep
    {
        TfKvMapAddLayerWizard *Wizard;
        // Done in a destructor so that the label is refreshed on each way out, early returns and
        // caught exceptions included. On an early return FStepList is empty and the label is
        // cleared, so no date of an earlier series stays behind.
        ~TShowStep() { Wizard->UpdateTimeStepDateTime(); }
    } showStep{this};
    IekKvMapDatasets *access = KvMapDatasets();
    const QString name = DatasetName();
    if (!access || name.isEmpty() || !rbTypeDatasetBased->isChecked())
        return;
    const auto kind = static_cast<TekKvMapDatasetKind>(access->MapDataType(name));
    if (kind != TekKvMapDatasetKind::Grid && kind != TekKvMapDatasetKind::Grid3D && kind != TekKvMapDatasetKind::GridTS)
        return;
    // The range offered to the colour scale editor when the data cannot be read, for instance for
    // an offline source or a series whose first step gives no grid.
    FGridMinValue = 0;
    FGridMaxValue = 100;
    if (!access->DatasetOnline(name))
        return;
    // The data is read to offer its range; a failed read leaves the choices off.
    try {
        std::unique_ptr<TGrid> grid;
        if (kind == TekKvMapDatasetKind::Grid) {
            grid = access->GetGrid(name);
        } else if (kind == TekKvMapDatasetKind::Grid3D) {
            grid = access->GetGrid3D(name);
            if (grid) {
                // Slices count from 0, so a grid with 12 nodes in height offers 0 to 11. The inner
                // max keeps the range at 0 to 0 for a grid that reports no nodes.
                se3DGridSlice->setRange(0, std::max(0, grid->NumNodesZ() - 1));
                se3DGridSlice->setEnabled(true);
                se3DGridSlice->setToolTip(QString());
            }
        } else {
            // A series is coloured by a scale whether or not its steps can be read.
            bColorScale->setEnabled(true);
            bColorScale->setToolTip(QString());
            int first = 0, last = 0;
            // GetGridSteps fills the step list and the first and last index. The max keeps the
            // upper limit from falling below the lower one if last comes back smaller than first.
            if (access->GetGridSteps(name, FStepList, first, last) && !FStepList.empty()) {
                seTimeStep->setRange(first, std::max(first, last));
                seTimeStep->setEnabled(true);
                seTimeStep->setToolTip(QString());
                // Only the first step is read, so the minimum and maximum offered for the colour
                // scale are those of that step; later steps may lie outside them.
                grid = access->GetGridStep(name, first);
            }
        }
        if (grid) {
            FGridMinValue = grid->MinValue();
            FGridMaxValue = grid->MaxValue();
            // A discrete 3D grid takes symbols, all others a colour scale.
            const bool symbols = kind == TekKvMapDatasetKind::Grid3D && grid->Discrete();
            // Once a grid was read, exactly one of the two controls is on, and with it exactly one
            // of the pages for symbols and colour scale. The tooltip set at the start is kept
            // where symbols do not apply.
            bSymbols->setEnabled(symbols);
            bSymbols->setToolTip(symbols ? QString() : bSymbols->toolTip());
            bColorScale->setEnabled(!symbols);
            bColorScale->setToolTip(symbols ? QStringLiteral("A discrete 3D grid is shown by its symbols") : QString());
        }
    } catch (const std::exception &e) {
        KvMapLog(QStringLiteral("Add layer: reading %1 failed: %2").arg(name, QString::fromUtf8(e.what())));
    }
}

// The editor is given FColorScale and the range found by UpdateDatasetControls. FColorScaleChosen
// records that the user applied or accepted a scale, which decides at Finish whether the layer
// gets this one or none. Cancel does not take the flag back, so an Apply followed by Cancel still
// counts as a choice.
void TfKvMapAddLayerWizard::EditColorScale()
{
    TfColorScaleEditor editor(this);
    editor.SetColorScale(FColorScale.get());
    editor.SetMinValue(FGridMinValue);
    editor.SetMaxValue(FGridMaxValue);
    // Apply shows the edited scale in the bar at once.
    editor.SetOnApply([this](QObject *) {
        FColorScaleChosen = true;
        ColorBar->SetColorScale(FColorScale.get());
    });
    TqmRegistry *reg = ProgramRegistry();
    // The last folder is kept under the program-wide settings key and not under this form, unlike
    // the folders of the external files. Without a registry the editor starts in the current
    // directory and nothing is stored.
    const QString key = TekKalvoraGlobal::GeneralSettingsKey(), value = QStringLiteral("LastDirColorScale");
    editor.SetLastDir(reg ? reg->GetValue(key, value, QDir::currentPath()) : QDir::currentPath());
    if (editor.exec() == QDialog::Accepted)
        FColorScaleChosen = true;
    ColorBar->SetColorScale(FColorScale.get());
    if (reg && !editor.LastDir().isEmpty())
        reg->SetValue(key, value, editor.LastDir());
}

void TfKvMapAddLayerWizard::UpdatePages()
{
    // The page of the chosen type; the grid pages follow the chosen dataset.
    Wizard->SetPageEnabled(wpTypeDatasetBased, rbTypeDatasetBased->isChecked());
    Wizard->SetPageEnabled(wpTypeObjectBased, rbTypeObjectBased->isChecked());
    Wizard->SetPageEnabled(wpTypeExternal, rbTypeExternal->isChecked());
    Wizard->SetPageEnabled(wpTypeWeb, rbTypeWeb->isChecked());
    // Must run before the four calls below, which copy the enabled state of the controls it sets
    // to their pages. With an object based layer, for example, it returns early with all four
    // controls off, and the wizard then skips the grid pages. For a grid dataset it reads the
    // data, so each call of this method can take time.
    UpdateDatasetControls();
    Wizard->SetPageEnabled(wpColorScale, bColorScale->isEnabled());
    Wizard->SetPageEnabled(wpSymbols, bSymbols->isEnabled());
    Wizard->SetPageEnabled(wp3DGridSlice, se3DGridSlice->isEnabled());
    Wizard->SetPageEnabled(wpGridTSStep, seTimeStep->isEnabled());
    UpdateFinish();
}

// The spin box value is used directly as an index into FStepList. With three steps, 2 shows the
// date of the last one and 3 clears the label. The test for a negative value comes first because
// the conversion to size_t would turn it into a huge number.
void TfKvMapAddLayerWizard::UpdateTimeStepDateTime()
{
    const int index = seTimeStep->value();
    lTimeStepDateTime->setText(index >= 0 && size_t(index) < FStepList.size()
                                   ? DateTimeToStr(kv::daysToDateTime(FStepList[size_t(index)].DateTime))
                                   : QString());
}

// The text is shown behind the object's name and is also the key of the type filter, so types with
// the same text share one filter entry. Both kinds of fence profile give "(Single Profile)" and
// are therefore listed together.
QString TfKvMapAddLayerWizard::ObjectTypeText(TekKvObject *AObject) const
{
    switch (AObject->ObjectType()) {
    case TekKvObjectType::otFenceProfile:
    case TekKvObjectType::otFenceProfileSegy: return QStringLiteral("(Single Profile)");
    case TekKvObjectType::otObjectProfileGroup: return QStringLiteral("(Profile Group)");
    case TekKvObjectType::otLayerGroup: return QStringLiteral("(Layer Group)");
    default: return u'(' + GetKvObjectTypeName(AObject->ClassName()) + u')';
    }
}

// Adds a row unless the map already has an object layer with the same display name and class, both
// compared without regard to case. Such an object returns before the filter is touched, so a type
// whose objects are all on the map gets no filter entry.
void TfKvMapAddLayerWizard::AddObject(TekKvObject *AObject, bool AFirstFill)
{
    if (FKvMap)
        for (int i = 0; i < FKvMap->Layers()->Count(); ++i) {
            const TekKvMapLayer *l = FKvMap->Layers()->Items(i);
            if (l->MapLayerBase() == TekKvMapLayerBase::mlbObject
                && l->ObjectDisplayName().compare(AObject->DisplayName(), Qt::CaseInsensitive) == 0
                && l->ObjectClassName().compare(AObject->ClassName(), Qt::CaseInsensitive) == 0)
                return;
        }
    const TekKvObjectType t = AObject->ObjectType();
    if (t == TekKvObjectType::otFenceProfile || t == TekKvObjectType::otFenceProfileSegy) {
        // Single profiles stand at the root; those inside a group come with their group.
        auto *parent = dynamic_cast<TekKvObject *>(AObject->Parent());
        // A profile without an object as parent is left out as well, since the cast then gives
        // null.
        if (!parent || parent->OwnObjectType() != TekKvObjectType::otObjectRootObject)
            return;
    }
    const QString typeText = ObjectTypeText(AObject);
    // Filter entries are collected only in the first fill, when "(All)" is current and so no type
    // is held back. Later fills keep the entries, as otherwise choosing a type would change the
    // list being chosen from. The search avoids a second entry for the same text.
    if (AFirstFill && cbTypeFilter->findText(typeText) < 0)
        cbTypeFilter->addItem(typeText);
    const QString filter = cbTypeFilter->currentText();
    if (filter != kAllTypes && filter != typeText)
        return;
    auto *row = new QListWidgetItem(AObject->DisplayName() + u' ' + typeText);
    row->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
    row->setCheckState(Qt::Unchecked);
    // Has to stand before the push_back: the size at this moment is the index the object is about
    // to get, 0 for the first row.
    row->setData(kObjectIndexRole, int(FObjects.size()));
    FObjects.push_back(AObject);
    clbObjects->addItem(row);
}

// Rebuilds the rows from the scene's objects, either for a new map or after a change of the type
// filter. All rows come back unticked, so ticks do not survive a change of the filter.
void TfKvMapAddLayerWizard::FillObjectList()
{
    const bool first = cbTypeFilter->count() == 0;
    // The first entry added to an empty combo box becomes current, which would signal a change.
    // The second blocker does the same for the object list, so that the summary is not remade
    // while rows and FObjects are out of step.
    const QSignalBlocker block(cbTypeFilter);
    const QSignalBlocker blockList(clbObjects);
    clbObjects->clear();
    FObjects.clear();
    if (first) {
        cbTypeFilter->addItem(kAllTypes);
        cbTypeFilter->setCurrentIndex(0);
    }
    std::vector<TekKvObject *> objects;
    if (KalvoraGlobal() && KalvoraGlobal()->KalvoraManager())
        TekKalvoraManager::GetKvObjects(objects);
    // The list is walked backwards here, and FinishClick walks the rows from bottom to top, so the
    // layers are made in the order GetKvObjects delivered the objects. Changing one of the two
    // directions alone would reverse the new layers.
    for (auto it = objects.rbegin(); it != objects.rend(); ++it)
        if ((*it)->OwnObjectType() != TekKvObjectType::otObjectRootObject
            && (*it)->OwnObjectType() != TekKvObjectType::otObjectRootMap
            && AddLayerWizardOffersType((*it)->ObjectType()))
            AddObject(*it, first);
}

void TfKvMapAddLayerWizard::ChooseExternalFiles()
{
    QString start;
    if (TqmRegistry *reg = ProgramRegistry())
        start = reg->GetValue(this, QStringLiteral("LastDirExternal"), QString());
    const QStringList files = QFileDialog::getOpenFileNames(this, QStringLiteral("Select External GIS File"), start,
                                                            Tatuk_LayerFileFilterQt());
    // Cancel gives an empty list and leaves the earlier choice and the shown text as they were.
    if (files.isEmpty())
        return;
    ExternalFiles = files;
    // The field has room for one name only; the full selection lives in ExternalFiles, which
    // Validate, the summary and Finish use.
    eExternalExisting->setText(files.first());
    UpdateFinish();
}

void TfKvMapAddLayerWizard::ChooseExternalNewFile()
{
    TFileNameQuestion q;
    q.Save = true;
    q.Title = QStringLiteral("New External Shape File");
    q.NameFilters = {QStringLiteral("ESRI Shape File (*.shp)")};
    q.DefaultSuffix = QStringLiteral("shp");
    // The question whether an existing file may be replaced is asked here and nowhere later:
    // CreateEmptyShapeFile deletes files of that name without asking.
    q.ConfirmOverwrite = true;
    q.Owner = this;
    if (TqmRegistry *reg = ProgramRegistry()) {
        // A remembered folder is used only while it still exists; otherwise the dialog picks its
        // own start.
        const QString dir = reg->GetValue(this, QStringLiteral("LastDirNew"), QString());
        if (QFileInfo(dir).isDir())
            q.Directory = dir;
    }
    if (!AskFileName(q) || q.FileName.isEmpty())
        return;
    ExternalNewFile = q.FileName;
    // Covers a dialog that returns the name as typed: "wells" becomes "wells.shp". A name that
    // already has a suffix is left alone.
    if (QFileInfo(ExternalNewFile).suffix().isEmpty())
        ExternalNewFile += QStringLiteral(".shp");
    eExternalNew->setText(ExternalNewFile);
    UpdateFinish();
}

// Enables the row of the chosen kind of file and disables the other; the shape type belongs to the
// new file. The browse buttons and the group box are not members and are found by object name, so
// renaming one in the constructor would make the lookup give null and silently leave that control
// unchanged.
void TfKvMapAddLayerWizard::UpdateExternalControls()
{
    const bool existing = rbExternalExisting->isChecked();
    eExternalExisting->setEnabled(existing);
    if (auto *b = findChild<QToolButton *>(QStringLiteral("bExternalExisting")))
        b->setEnabled(existing);
    eExternalNew->setEnabled(!existing);
    if (auto *b = findChild<QToolButton *>(QStringLiteral("bExternalNew")))
        b->setEnabled(!existing);
    if (auto *g = findChild<QGroupBox *>(QStringLiteral("rgExternalShapeType")))
        g->setEnabled(!existing);
}

// Writes a shape file without shapes but with two text fields, of the type chosen on the external
// file page. Errors thrown while saving are caught by FinishClick, which tells the user and counts
// the layer as not made.
void TfKvMapAddLayerWizard::CreateEmptyShapeFile(const QString &AFileName)
{
    const QFileInfo fi(AFileName);
    const QString base = fi.absolutePath() + u'/' + fi.completeBaseName();
    // A shape file is a set of files sharing one base name. Parts left from an older file, such as
    // its projection, code page or spatial index, would otherwise be read together with the new
    // one. For "wells.shp" this removes "wells.shx", "wells.prj", "wells.shp.rtree" and the
    // others; a part that does not exist is passed over.
    for (const char *ext : {".shp", ".shx", ".dbf", ".prj", ".cpg", ".shp.rtree"})
        QFile::remove(base + QLatin1String(ext));
    TkvGisLayerVector layer;
    layer.AddField(QStringLiteral("Type"), TkvGisFieldType::ftString, 32);
    layer.AddField(QStringLiteral("Comment"), TkvGisFieldType::ftString, 255);
    // The type is fixed now because a shape file holds shapes of a single type. Points are the
    // fallback when neither of the other two buttons is checked.
    layer.DefaultShapeType = rbShapePolygons->isChecked()    ? TkvGisShapeType::stPolygon
                             : rbShapePolylines->isChecked() ? TkvGisShapeType::stArc
                                                             : TkvGisShapeType::stPoint;
    // The new file takes the coordinate system of the map's viewer, or 0 when there is no map or
    // viewer.
    layer.SaveShapeFile(AFileName, nullptr, FKvMap && FKvMap->GIS() ? FKvMap->GIS()->Epsg() : 0);
}

void TfKvMapAddLayerWizard::EditSymbols()
{
    TfSymbolsEditor editor(this);
    editor.setWindowTitle(QStringLiteral("Symbol List Editor"));
    editor.SetSymbols(FSymbols.get());
    TqmRegistry *reg = ProgramRegistry();
    const QString key = TekKalvoraGlobal::GeneralSettingsKey(), value = QStringLiteral("LastDirSymbols");
    editor.SetLastDir(reg ? reg->GetValue(key, value, QDir::currentPath()) : QDir::currentPath());
    editor.SetOnApply([this](QObject *) { FSymbolsChosen = true; });
    if (editor.exec() == QDialog::Accepted)
        FSymbolsChosen = true;
    if (reg && !editor.LastDir().isEmpty())
        reg->SetValue(key, value, editor.LastDir());
}

// Decides whether Next may leave the type page for a web layer. There is nothing to ask when the
// viewer already has a coordinate system or does not exist. The flag is there because the message
// and the selection dialog run event loops of their own: a second Next arriving meanwhile goes
// through without a second question.
bool TfKvMapAddLayerWizard::AskWebCoordinateSystem()
{
    if (!FKvMap || !FKvMap->GIS() || FKvMap->GIS()->Epsg() > 0 || FAskingWebSystem)
        return true;
    FAskingWebSystem = true;
    struct TReset
    {
        bool &Flag;
        // Clears the flag on leaving, also by an exception; if it stayed set, the question would
        // not come again in this wizard.
        ~TReset() { Flag = false; }
    } reset{FAskingWebSystem};
    AskUser(QStringList{QStringLiteral("To use WMS/WFS the Coordinate System for the Map needs to be set."),
                        QStringLiteral("Please check if your datasets are located correctly after setting the "
                                       "projection."),
                        QStringLiteral("Some datasets may have a coordinate system and reprojection can occur."),
                        QString(),
                        QStringLiteral("Note that the 3D environment does not support reprojection of "
                                       "datasets!"),
                        QString(), QStringLiteral("Examples from Scandinavia:"),
                        QStringLiteral("Denmark and part of Norway:"),
                        QStringLiteral("   Projected Coordinate System. Denmark, ETRS89 UTM32. (epsg: 25832)"),
                        QStringLiteral("Sweden:"),
                        QStringLiteral("   Projected Coordinate System. Sweden, SWEREF99 TM. (epsg: 3006)")}
                .join(u'\n'),
            TMsgDlgType::mtInformation, {TMsgDlgBtn::mbOK});
    // The choice is made on the viewer, and SetEPSG then passes the viewer's new number to the
    // map. Nothing is passed on when the result is 0 or less, which stands for Cancel.
    const int kind = Tatuk_SelectCS_Viewer(FKvMap->GIS(), this);
    if (kind > 0)
        FKvMap->SetEPSG(FKvMap->GIS()->Epsg());
    // Cancel goes on; a system that is neither geographic nor projected does not.
    return kind <= 0 || kind == 1 || kind == 2;
}

// Compares the name with both the name and the caption of each layer in the viewer, without regard
// to case, so "Roads.shp" clashes with "roads.shp". The messages are added to FValidateStrs, which
// the caller must have cleared. Without a viewer there is nothing to clash with and the result is
// true.
bool TfKvMapAddLayerWizard::CheckLayerName(const QString &AName)
{
    bool ok = true;
    if (TkvGisViewer *gis = FKvMap ? FKvMap->GIS() : nullptr)
        for (int i = 0; i < gis->ItemCount(); ++i) {
            const TkvGisLayer *l = gis->Item(i);
            if (l->Name.compare(AName, Qt::CaseInsensitive) == 0
                || l->Caption.compare(AName, Qt::CaseInsensitive) == 0) {
                FValidateStrs << QStringLiteral("Layer already exists: ") + AName;
                ok = false;
            }
        }
    return ok;
}

// Holds the checks for both uses: UpdateFinish calls it silently on changes, and FinishClick calls
// it with messages and a jump to the page to correct. It leaves the reasons in FValidateStrs and
// the pictures without georeference in FNoWorldFiles. Both are cleared at the start, so they
// describe the latest call only. The web service is the last branch, reached when none of the
// other types is checked.
bool TfKvMapAddLayerWizard::Validate(bool AShowMessages)
{
    FValidateStrs.clear();
    FNoWorldFiles.clear();
    bool ok = true;
    // The page where what is missing is chosen; -1: the wizard stays.
    int page = -1;
    if (rbTypeDatasetBased->isChecked()) {
        if (DatasetName().isEmpty()) {
            FValidateStrs << QStringLiteral("No dataset selected!");
            ok = false;
            page = wpTypeDatasetBased;
        } else {
            const QString name = DatasetName();
            ok = CheckLayerName(name);
            // A picture must be placed on the map to be shown there.
            IekKvMapDatasets *access = KvMapDatasets();
            TekKalvoraDatasetManager *m = KalvoraDatasetManager();
            TekKvDataset *ds = m ? m->GetDataset(name) : nullptr;
            if (access && ds && access->MapDataType(name) == int(TekKvMapDatasetKind::Graphic)
                && !ds->GetExtent().Populated2D()) {
                FValidateStrs << QStringLiteral("The selected bitmap dataset is not georeferenced!");
                ok = false;
                page = wpTypeDatasetBased;
                // Its world or tab file may have come since: read again for the next try.
                if (auto *picture = dynamic_cast<TekKvDatasetGraphic *>(ds); picture && AShowMessages)
                    picture->UpdateExtent(false);
            }
        }
    } else if (rbTypeObjectBased->isChecked()) {
        bool any = false;
        for (int i = 0; i < clbObjects->count(); ++i)
            if (clbObjects->item(i)->checkState() == Qt::Checked) {
                any = true;
                // The name check stands before "&& ok" so that it runs for each ticked object. In
                // the other order the first clash would end the checking and later ones would not
                // be listed.
                ok =
                    CheckLayerName(FObjects[size_t(clbObjects->item(i)->data(kObjectIndexRole).toInt())]->DisplayName())
                    && ok;
            }
        if (!any) {
            FValidateStrs << QStringLiteral("No object selected!");
            ok = false;
            page = wpTypeObjectBased;
        }
    } else if (rbTypeExternal->isChecked() && rbExternalNew->isChecked()) {
        if (ExternalNewFile.isEmpty()) {
            FValidateStrs << QStringLiteral("File name is missing!");
            ok = false;
            page = wpTypeExternal;
        } else {
            ok = CheckLayerName(QFileInfo(ExternalNewFile).fileName());
        }
    } else if (rbTypeExternal->isChecked()) {
        // A typed path arrives as a list of one entry, so this also catches a path that does not
        // exist or that names a folder.
        if (ExternalFiles.isEmpty() || !QFileInfo(ExternalFiles.first()).isFile()) {
            FValidateStrs << QStringLiteral("Invalid file name!");
            ok = false;
            page = wpTypeExternal;
        } else {
            for (const QString &f : ExternalFiles)
                ok = CheckLayerName(QFileInfo(f).fileName()) && ok;
            // Pictures must be georeferenced by a world file or a tab file.
            for (const QString &f : ExternalFiles) {
                // An empty result means the file is of a kind that needs no world file here. For a
                // picture such as "photo.jpg" whose world file is missing, "photo.tab" in the same
                // folder is accepted instead; only when both are missing is the picture reported.
                const QString world = GetWorldFileName(f);
                if (world.isEmpty() || QFileInfo::exists(world))
                    continue;
                const QFileInfo fi(f);
                if (!QFileInfo::exists(fi.path() + u'/' + fi.completeBaseName() + QStringLiteral(".tab")))
                    FNoWorldFiles << f;
            }
            // No page is set in this case, so the wizard stays where it is and the user can reach
            // the button for making world files on the finish page.
            if (!FNoWorldFiles.isEmpty()) {
                FValidateStrs << QStringLiteral(
                    "Each bitmap must be georeferenced with a ArcInfo world file or Mapinfo tab file!")
                              << QStringLiteral("These files do not have a world file or tab file:");
                for (const QString &f : FNoWorldFiles)
                    FValidateStrs << ShownFileName(f);
                ok = false;
            }
        }
    } else if (cboWebURL->currentText().trimmed().isEmpty()) {
        FValidateStrs << QStringLiteral("Web service URL is missing!");
        ok = false;
    } else if (WebURL().isEmpty()) {
        // Reached only when the text is the name of the preset map and the address behind that
        // name is empty, since any other text is returned by WebURL as it stands.
        FValidateStrs << QStringLiteral("No address of this service is set up in this installation!");
        ok = false;
    } else if (!KvMapIsWebAddress(WebURL())) {
        FValidateStrs << QStringLiteral("The web service URL must begin with http:// or https://!");
        ok = false;
    }
    if (!ok && AShowMessages) {
        if (page >= 0)
            Wizard->SetActivePage(page);
        AskUser(FValidateStrs.join(u'\n') + u'\n', TMsgDlgType::mtInformation, {TMsgDlgBtn::mbOK});
    }
    return ok;
}

// Shows either what Finish would make or, in red, why it cannot. It is called after changes on
// other pages too, and during construction by UpdatePages, so the summary is kept current even
// while its page is not shown.
void TfKvMapAddLayerWizard::UpdateFinish()
{
    QStringList lines;
    // Silent validation is a must here: the method runs at each typed character and each tick,
    // where a message box or a change of page would interrupt the user.
    const bool ok = Validate(false);
    if (ok) {
        if (rbTypeDatasetBased->isChecked()) {
            lines << QStringLiteral("A layer based on this dataset will be added to the map:")
                  << u'"' + DatasetName() + u'"';
        } else if (rbTypeObjectBased->isChecked()) {
            lines << QStringLiteral("Layers based on these objects will be added to the map:");
            for (int i = 0; i < clbObjects->count(); ++i)
                if (clbObjects->item(i)->checkState() == Qt::Checked)
                    lines << u'"' + clbObjects->item(i)->text() + u'"';
        } else if (rbTypeExternal->isChecked() && rbExternalNew->isChecked()) {
            lines << QStringLiteral("A shape file will be created and added to the map:")
                  << ShownFileName(ExternalNewFile) << QString();
        } else if (rbTypeExternal->isChecked()) {
            lines << QStringLiteral("A layer for each of these files will be added to the map:");
            for (const QString &f : ExternalFiles)
                lines << ShownFileName(f);
            lines << QString();
        } else {
            lines << (rbWebServiceTypeWMS->isChecked() ? QStringLiteral("A WMS layer will be added from this URL:")
                                                       : QStringLiteral("A WFS layer will be added from this URL:"))
                  << cboWebURL->currentText();
        }
    } else {
        lines = FValidateStrs;
    }
    QPalette p = mFinish->palette();
    p.setColor(QPalette::Text, ok ? QColor(Qt::black) : QColor(Qt::red));
    mFinish->setPalette(p);
    mFinish->setPlainText(lines.join(u'\n'));
    // Follows the list that the validation above has just refilled, so the button disappears once
    // each picture has its world or tab file.
    bWorldFiles->setVisible(!FNoWorldFiles.isEmpty());
}

void TfKvMapAddLayerWizard::CreateWorldFiles()
{
    // A copy, because each Validate clears and refills FNoWorldFiles and the loop must not depend
    // on a list that can change under it.
    const QStringList files = FNoWorldFiles;
    for (const QString &f : files) {
        TfWorldFileEditor editor(this);
        editor.SetGraphicFileName(f);
        // Cancel in one editor ends the whole series. World files saved up to then stay, and
        // UpdateFinish looks at the disk again, so only the remaining pictures are listed.
        if (editor.exec() != QDialog::Accepted)
            break;
    }
    UpdateFinish();
}

bool TfKvMapAddLayerWizard::FinishClick()
{
    if (!FKvMap)
        return false;
    // Set before the validation because that can already open a message box; from here to the
    // return the dialog refuses to close. The guard below clears the flag on each return and on an
    // exception.
    FFinishing = true;
    struct TResetFinishing
    {
        bool &Flag;
        ~TResetFinishing() { Flag = false; }
    } reset{FFinishing};
    if (!Validate(true))
        return false;
    // What was made, and why the rest was not; a creation that told the
    // user something itself is not told again.
    const int told = UserQuestionCount();
    int made = 0;
    QStringList refused;
    // A null layer counts as refused and its reason is kept for the closing message. The reason is
    // an argument, so it is worked out for successful layers too and then dropped.
    const auto note = [&](const TekKvMapLayer *ALayer, const QString &AWhyNot) {
        if (ALayer)
            ++made;
        else
            refused << AWhyNot;
    };
    if (rbTypeDatasetBased->isChecked()) {
        // The one number means a slice for a 3D grid, a time step for a series and 0 for other
        // datasets. The two pages are not enabled together, since UpdateDatasetControls switches
        // on at most one of their controls for a dataset.
        const int index = Wizard->PageEnabled(wp3DGridSlice)  ? se3DGridSlice->value()
                          : Wizard->PageEnabled(wpGridTSStep) ? seTimeStep->value()
                                                              : 0;
        const QString name = DatasetName();
        note(FKvMap->CreateLayerDataset(name, FColorScaleChosen ? FColorScale.get() : nullptr, index,
                                        Wizard->PageEnabled(wpSymbols) ? FSymbols.get() : nullptr),
             DatasetRefusal(name));
    } else if (rbTypeObjectBased->isChecked()) {
        // Going from the last row to the first undoes the reversal made in FillObjectList.
        for (int i = clbObjects->count() - 1; i >= 0; --i)
            if (clbObjects->item(i)->checkState() == Qt::Checked) {
                TekKvObject *o = FObjects[size_t(clbObjects->item(i)->data(kObjectIndexRole).toInt())];
                const QString name = o->DisplayName();
                note(FKvMap->CreateLayerObject(o),
                     o->Enabled() ? QStringLiteral("The object %1 has nothing a map can draw.").arg(name)
                                  : QStringLiteral("The object %1 is disabled: object based layers need the object "
                                                   "enabled in 3D.")
                                        .arg(name));
            }
    } else if (rbTypeExternal->isChecked() && rbExternalNew->isChecked()) {
        const QString whyNot =
            QStringLiteral("No layer could be opened from the file %1.").arg(ShownFileName(ExternalNewFile));
        // Writing the file and opening it as a layer share one try block, so a failed write never
        // leads to an attempt to open the file.
        try {
            CreateEmptyShapeFile(ExternalNewFile);
            note(FKvMap->CreateLayerExternal(ExternalNewFile), whyNot);
        } catch (const std::exception &e) {
            KvMapLog(QStringLiteral("Creating the shape file %1 failed: %2")
                         .arg(ExternalNewFile, QString::fromUtf8(e.what())));
            AskUser(QString::fromUtf8(e.what()), TMsgDlgType::mtError, {TMsgDlgBtn::mbOK});
            note(nullptr, whyNot);
        }
    } else if (rbTypeExternal->isChecked()) {
        // Each file has its own try block, so one that fails is noted and the files after it are
        // still added. With three files of which the second throws, made ends at 2 and refused
        // holds one reason.
        for (const QString &f : ExternalFiles) {
            const QString whyNot = QStringLiteral("No layer could be opened from the file %1.").arg(ShownFileName(f));
            try {
                note(FKvMap->CreateLayerExternal(f), whyNot);
            } catch (const std::exception &e) {
                KvMapLog(QStringLiteral("Adding the map layer of %1 failed: %2").arg(f, QString::fromUtf8(e.what())));
                AskUser(QString::fromUtf8(e.what()), TMsgDlgType::mtError, {TMsgDlgBtn::mbOK});
                note(nullptr, whyNot);
            }
        }
    } else {
        // The resolved address is used, not the text of the box, which may hold only the name of
        // the preset map. Messages show just the host, and the log gets the address without query
        // and user information, as these can carry access data.
        const QString url = WebURL();
        const QString whyNot =
            QStringLiteral("No layer could be made of the web service at %1.").arg(KvMapURLHost(url));
        try {
            note(FKvMap->CreateLayerWeb(url, rbWebServiceTypeWMS->isChecked() ? TekKvMapWebType::mwtWMS
                                                                              : TekKvMapWebType::mwtWFS),
                 whyNot);
        } catch (const std::exception &e) {
            KvMapLog(QStringLiteral("Adding the web layer of %1 failed: %2")
                         .arg(KvMapURLForLog(url), QString::fromUtf8(e.what())));
            AskUser(QString::fromUtf8(e.what()), TMsgDlgType::mtError, {TMsgDlgBtn::mbOK});
            note(nullptr, whyNot);
        }
    }
    if (refused.isEmpty())
        return true;
    if (made == 0) {
        // Nothing made: the wizard stays for another choice.
        if (UserQuestionCount() == told)
            AskUser(QStringLiteral("No map layer was made.\n\n") + refused.join(u'\n'), TMsgDlgType::mtInformation,
                    {TMsgDlgBtn::mbOK});
        // False keeps the dialog open. The message above it is skipped if the number of questions
        // has risen since the start, because the user has then already been told the reason by the
        // creation itself or by a catch block.
        return false;
    }
    // With at least one layer made the wizard closes in any case, and the message lists only what
    // is missing from the map.
    AskUser(QStringLiteral("Some of the layers were not made.\n\n") + refused.join(u'\n'), TMsgDlgType::mtInformation,
            {TMsgDlgBtn::mbOK});
    return true;
}

// Finds the reason for a refused dataset by going from the general to the particular: no dataset
// access, dataset gone, source offline, nothing to draw, picture without a place. Each test relies
// on those before it, so their order matters. What passes all of them is reported as unreadable
// data.
QString TfKvMapAddLayerWizard::DatasetRefusal(const QString &AName) const
{
    IekKvMapDatasets *access = KvMapDatasets();
    if (!access)
        return KvMapDatasetsMissingReason();
    if (!access->DatasetExists(AName))
        return QStringLiteral("The dataset %1 no longer exists.").arg(AName);
    if (!access->DatasetOnline(AName))
        return QStringLiteral("The source of the dataset %1 is offline.").arg(AName);
    const auto kind = static_cast<TekKvMapDatasetKind>(access->MapDataType(AName));
    if (kind == TekKvMapDatasetKind::None)
        return QStringLiteral("The dataset %1 holds nothing a map can show.").arg(AName);
    TekKalvoraDatasetManager *m = KalvoraDatasetManager();
    const TekKvDataset *ds = m ? m->GetDataset(AName) : nullptr;
    if (kind == TekKvMapDatasetKind::Graphic && ds && !ds->GetExtent().Populated2D())
        return QStringLiteral("The selected bitmap dataset is not georeferenced!");
    return QStringLiteral("The data of the dataset %1 could not be read.").arg(AName);
}

// Returns true only when the wizard was accepted, which means at least one layer was made. The
// view is moved to the scene extent only if the map then holds exactly one layer; otherwise the
// current view is left as it is.
bool ShowAddLayerWizard(QWidget *AParent, TekKvMap *AMap)
{
    if (!AMap)
        return false;
    TfKvMapAddLayerWizard wizard(AParent);
    wizard.SetKvMap(AMap);
    if (wizard.exec() != QDialog::Accepted)
        return false;
    if (AMap->Layers()->Count() == 1)
        AMap->ZoomToSceneExtent();
    return true;
}

// Gives an empty text when there is no global object. FillWebURL and WebURL both test for that, so
// the preset is then neither offered nor recognised.
QString TfKvMapAddLayerWizard::PresetWebName() const
{
    const TekKalvoraGlobal *g = KalvoraGlobal();
    return g ? g->NAME_OpenStreetMap_World() : QString();
}

// Turns the text of the box into the address to use. The preset is shown by its name and replaced
// by its address only for WMS and only on an exact match; any other text is returned trimmed. A
// preset that is not empty proves that the global object exists, so it is used here without
// another test.
QString TfKvMapAddLayerWizard::WebURL() const
{
    const QString text = cboWebURL->currentText().trimmed();
    const QString preset = PresetWebName();
    if (rbWebServiceTypeWMS->isChecked() && !preset.isEmpty() && text == preset)
        return KalvoraGlobal()->URL_OpenStreetMap_World();
    return text;
}

// Starts the address afresh each time it is called, dropping what was typed. The signals are
// blocked because clearing and adding would each report a changed text and validate a half-filled
// box; the single UpdateFinish at the end replaces them.
void TfKvMapAddLayerWizard::FillWebURL()
{
    // A WMS starts from the world street map; a WFS address is typed.
    const QSignalBlocker block(cboWebURL);
    cboWebURL->clear();
    const QString preset = PresetWebName();
    if (rbWebServiceTypeWMS->isChecked() && !preset.isEmpty()) {
        cboWebURL->addItem(preset);
        cboWebURL->setCurrentIndex(0);
    }
    UpdateFinish();
}
