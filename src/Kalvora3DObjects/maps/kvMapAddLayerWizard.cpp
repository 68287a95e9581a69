#include "kvMapAddLayerWizard.h"

#include "kvClassRegistry.h"
#include "kvDataset.h"
#include "kvDatasetFiles.h"
#include "kvDatasetFrames.h"
#include "kvDatasetManager.h"
#include "kvGis.h"
#include "kvKalvoraGlobal.h"
#include "kvKalvoraManager.h"
#include "kvLog.h"
#include "kvMap.h"
#include "kvMapDataSources.h"
#include "kvMapLayer.h"
#include "kvObject.h"
#include "kvUserQuestion.h"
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
#include <QDialogButtonBox>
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
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <tuple>

namespace {

// The object types whose geometry a map layer can draw.
bool AddLayerWizardOffersType(TekKvObjectType AType)
{
    using T = TekKvObjectType;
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

const QString kAllTypes = QStringLiteral("(All)");
constexpr int kObjectIndexRole = Qt::UserRole + 1;

enum TAddLayerPage { pgExternal, pgDataset, pgObject, pgWeb };

QLabel *AddLayerWizardNote(const char *AText, QWidget *AParent)
{
    auto *l = new QLabel(QString::fromLatin1(AText), AParent);
    l->setWordWrap(true);
    return l;
}

} // namespace

TfKvMapAddLayerWizard::TfKvMapAddLayerWizard(QWidget *AParent)
    : QDialog(AParent), FColorScale(std::make_unique<TqmColorScale>()), FSymbols(std::make_unique<TqmSymbols>())
{
    FColorScale->InitPredefined(QStringLiteral("Gray Scale"));
    FSymbols->InitPredefined(QStringLiteral("Jupiter Extended"));
    setObjectName(QStringLiteral("fKvMapAddLayerWizard"));
    setWindowTitle(QStringLiteral("Add Map Layer Wizard"));
    setModal(true);
    auto *main = new QVBoxLayout(this);

    auto *type = new QGroupBox(QStringLiteral("Layer Type"), this);
    auto *tl = new QVBoxLayout(type);
    auto *typeGroup = new QButtonGroup(this);
    const auto radio = [&](QRadioButton *&AButton, const char *AName, const char *ACaption, const char *ANote) {
        AButton = new QRadioButton(QString::fromLatin1(ACaption), type);
        AButton->setObjectName(QString::fromLatin1(AName));
        typeGroup->addButton(AButton);
        tl->addWidget(AButton);
        tl->addWidget(AddLayerWizardNote(ANote, type));
        connect(AButton, &QRadioButton::toggled, this, [this](bool AOn) {
            if (AOn)
                UpdatePages();
        });
    };
    radio(rbTypeExternal, "rbTypeExternal", "External File",
          "Background theme from external file. Data in external file layers are not visible as 3D objects. Features "
          "in ESRI shape files may be edited in the map.");
    radio(rbTypeDatasetBased, "rbTypeDatasetBased", "Kalvora3D Dataset Based",
          "The map content is generated from a Kalvora3D dataset selected in the Dataset Manager. The dataset used in "
          "the layer may or may not be visible in 3D. Recommended for surfaces.");
    radio(rbTypeObjectBased, "rbTypeObjectBased", "Kalvora3D Object Based",
          "The map content is generated directly from the geometry of 3D objects. It loads faster than dataset based, "
          "but requires the object to be enabled in 3D.");
    radio(
        rbTypeWeb, "rbTypeWeb", "Web Service (WMS/WFS)",
        "Background theme from web source. Web Map Service (WMS) or Web Feature Service (WFS). Data in web layers are "
        "not visible as 3D objects.");
    main->addWidget(type);

    Pages = new QStackedWidget(this);
    Pages->setObjectName(QStringLiteral("Wizard"));
    // External file.
    auto *external = new QWidget(Pages);
    auto *ev = new QVBoxLayout(external);
    auto *el = new QHBoxLayout();
    rbExternalExisting = new QRadioButton(QStringLiteral("Existing External File:"), external);
    rbExternalExisting->setObjectName(QStringLiteral("rbExternalExisting"));
    rbExternalExisting->setChecked(true);
    el->addWidget(rbExternalExisting);
    eExternalExisting = new QLineEdit(external);
    eExternalExisting->setObjectName(QStringLiteral("eExternalExisting"));
    // A path typed here is taken as the file, as one chosen with "...".
    connect(eExternalExisting, &QLineEdit::textEdited, this, [this](const QString &AText) {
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
    eExternalNew->setReadOnly(true);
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
    for (QRadioButton *b : {rbExternalExisting, rbExternalNew})
        connect(b, &QRadioButton::toggled, this, [this] {
            UpdateExternalControls();
            UpdateFinish();
        });
    Pages->insertWidget(pgExternal, external);
    // Dataset based.
    auto *dataset = new QWidget(Pages);
    auto *dl = new QVBoxLayout(dataset);
    dl->addWidget(AddLayerWizardNote("The map content is generated from a Kalvora3D dataset selected in the Dataset "
                                     "Manager. The dataset used in the layer may or may not be visible in 3D.",
                                     dataset));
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
    auto *gridRow = new QHBoxLayout();
    bColorScale = new QPushButton(QStringLiteral("Select/Edit Colorscale..."), dataset);
    bColorScale->setObjectName(QStringLiteral("bColorScale"));
    gridRow->addWidget(bColorScale);
    bSymbols = new QPushButton(QStringLiteral("Symbols..."), dataset);
    bSymbols->setObjectName(QStringLiteral("bSymbols"));
    gridRow->addWidget(bSymbols);
    connect(bSymbols, &QPushButton::clicked, this, &TfKvMapAddLayerWizard::EditSymbols);
    gridRow->addWidget(new QLabel(QStringLiteral("3D Grid Horizontal Slice:"), dataset));
    se3DGridSlice = new QSpinBox(dataset);
    se3DGridSlice->setObjectName(QStringLiteral("se3DGridSlice"));
    gridRow->addWidget(se3DGridSlice);
    gridRow->addWidget(new QLabel(QStringLiteral("Time Step Index:"), dataset));
    seTimeStep = new QSpinBox(dataset);
    seTimeStep->setObjectName(QStringLiteral("seTimeStep"));
    gridRow->addWidget(seTimeStep);
    gridRow->addStretch();
    dl->addLayout(gridRow);
    connect(bColorScale, &QPushButton::clicked, this, &TfKvMapAddLayerWizard::EditColorScale);
    connect(frDataset, &TfrKalvoraDataset::OnChange, this, [this] {
        UpdateDatasetControls();
        UpdateFinish();
    });
    Pages->insertWidget(pgDataset, dataset);
    // Object based.
    auto *object = new QWidget(Pages);
    auto *ol = new QVBoxLayout(object);
    ol->addWidget(AddLayerWizardNote("The map content is generated directly from the geometry of 3D objects. This "
                                     "layer type is available for object types that are editable or not based on a "
                                     "Kalvora3D dataset.",
                                     object));
    auto *filterRow = new QHBoxLayout();
    filterRow->addWidget(new QLabel(QStringLiteral("Available Objects:"), object));
    cbTypeFilter = new QComboBox(object);
    cbTypeFilter->setObjectName(QStringLiteral("cbTypeFilter"));
    filterRow->addWidget(cbTypeFilter, 1);
    ol->addLayout(filterRow);
    clbObjects = new QListWidget(object);
    clbObjects->setObjectName(QStringLiteral("clbObjects"));
    ol->addWidget(clbObjects);
    auto *selRow = new QHBoxLayout();
    auto *all = new QPushButton(QStringLiteral("Select All"), object);
    auto *none = new QPushButton(QStringLiteral("Deselect All"), object);
    selRow->addWidget(all);
    selRow->addWidget(none);
    selRow->addStretch();
    ol->addLayout(selRow);
    const auto tickAll = [this](bool AOn) {
        for (int i = 0; i < clbObjects->count(); ++i)
            clbObjects->item(i)->setCheckState(AOn ? Qt::Checked : Qt::Unchecked);
    };
    connect(all, &QPushButton::clicked, this, [tickAll] { tickAll(true); });
    connect(none, &QPushButton::clicked, this, [tickAll] { tickAll(false); });
    connect(cbTypeFilter, &QComboBox::currentIndexChanged, this, [this] {
        if (FFilled)
            FillObjectList();
    });
    connect(clbObjects, &QListWidget::itemChanged, this, [this] { UpdateFinish(); });
    Pages->insertWidget(pgObject, object);
    // Web service.
    auto *web = new QWidget(Pages);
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
    for (QRadioButton *b : {rbWebServiceTypeWMS, rbWebServiceTypeWFS})
        connect(b, &QRadioButton::clicked, this, [this] { FillWebURL(); });
    Pages->insertWidget(pgWeb, web);
    main->addWidget(Pages, 1);

    mFinish = new QPlainTextEdit(this);
    mFinish->setObjectName(QStringLiteral("mFinish"));
    mFinish->setReadOnly(true);
    mFinish->setMaximumHeight(110);
    main->addWidget(mFinish);
    bWorldFiles = new QPushButton(QStringLiteral("Create Worldfiles Now..."), this);
    bWorldFiles->setObjectName(QStringLiteral("bWorldFiles"));
    bWorldFiles->setVisible(false);
    connect(bWorldFiles, &QPushButton::clicked, this, &TfKvMapAddLayerWizard::CreateWorldFiles);
    main->addWidget(bWorldFiles, 0, Qt::AlignLeft);

    auto *buttons = new QDialogButtonBox(this);
    QPushButton *finish = buttons->addButton(QStringLiteral("&Finish"), QDialogButtonBox::AcceptRole);
    finish->setObjectName(QStringLiteral("bFinish"));
    QPushButton *cancel = buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
    connect(finish, &QPushButton::clicked, this, [this] {
        if (FinishClick())
            accept();
    });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    bHelp = buttons->addButton(QStringLiteral("&Help"), QDialogButtonBox::HelpRole);
    bHelp->setObjectName(QStringLiteral("bHelp"));
    connect(bHelp, &QPushButton::clicked, this, &TfKvMapAddLayerWizard::ShowHelp);
    // F1 finds the page of this context through the program's help key.
    SetHelpContext(this, HelpContext);
    main->addWidget(buttons);

    if (TqmRegistry *reg = ProgramRegistry())
        reg->GetValue(TqmRegistry::GetFormKeyName(this), this);
    rbTypeObjectBased->setChecked(true);
    UpdateExternalControls();
    // Tall enough for every wrapped note of the layer types at this width.
    const int width = 560;
    resize(width, std::max(620, main->hasHeightForWidth() ? main->totalHeightForWidth(width) : 0));
}

TfKvMapAddLayerWizard::~TfKvMapAddLayerWizard()
{
    if (TqmRegistry *reg = ProgramRegistry()) {
        reg->SetValue(TqmRegistry::GetFormKeyName(this), this);
        const QString dir = QFileInfo(ExternalFiles.value(0)).absolutePath();
        if (!ExternalFiles.isEmpty() && QFileInfo(dir).isDir())
            reg->SetValue(this, QStringLiteral("LastDirExternal"), dir);
        const QString newDir = QFileInfo(ExternalNewFile).absolutePath();
        if (!ExternalNewFile.isEmpty() && QFileInfo(newDir).isDir())
            reg->SetValue(this, QStringLiteral("LastDirNew"), newDir);
    }
}

void TfKvMapAddLayerWizard::done(int AResult)
{
    // The wizard stays while Finish makes the layers.
    if (FFinishing)
        return;
    QDialog::done(AResult);
}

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

void TfKvMapAddLayerWizard::ShowHelp()
{
    if (!::ShowHelp(HelpContext))
        AskUser(QStringLiteral("No help page is known for this window (help context %1).").arg(HelpContext),
                TMsgDlgType::mtInformation, {TMsgDlgBtn::mbOK});
}

void TfKvMapAddLayerWizard::UpdateDatasetControls()
{
    bColorScale->setEnabled(false);
    bSymbols->setEnabled(false);
    bSymbols->setToolTip(QStringLiteral("Only for discrete 3D grid datasets"));
    se3DGridSlice->setEnabled(false);
    seTimeStep->setEnabled(false);
    const QString why = QStringLiteral("Only for grid datasets");
    bColorScale->setToolTip(why);
    se3DGridSlice->setToolTip(QStringLiteral("Only for 3D grid datasets"));
    seTimeStep->setToolTip(QStringLiteral("Only for grid time series"));
    IekKvMapDatasets *access = KvMapDatasets();
    const QString name = DatasetName();
    if (!access || name.isEmpty())
        return;
    const auto kind = static_cast<TekKvMapDatasetKind>(access->MapDataType(name));
    if (kind != TekKvMapDatasetKind::Grid && kind != TekKvMapDatasetKind::Grid3D && kind != TekKvMapDatasetKind::GridTS)
        return;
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
                se3DGridSlice->setRange(0, std::max(0, grid->NumNodesZ() - 1));
                se3DGridSlice->setEnabled(true);
                se3DGridSlice->setToolTip(QString());
            }
        } else {
            std::vector<TekKvMapGridStep> steps;
            int first = 0, last = 0;
            if (access->GetGridSteps(name, steps, first, last) && !steps.empty()) {
                seTimeStep->setRange(first, std::max(first, last));
                seTimeStep->setEnabled(true);
                seTimeStep->setToolTip(QString());
                grid = access->GetGridStep(name, first);
            }
        }
        if (grid) {
            FGridMinValue = grid->MinValue();
            FGridMaxValue = grid->MaxValue();
            // A discrete 3D grid takes symbols, all others a colour scale.
            const bool symbols = kind == TekKvMapDatasetKind::Grid3D && grid->Discrete();
            bSymbols->setEnabled(symbols);
            bSymbols->setToolTip(symbols ? QString() : bSymbols->toolTip());
            bColorScale->setEnabled(!symbols);
            bColorScale->setToolTip(symbols ? QStringLiteral("A discrete 3D grid is shown by its symbols") : QString());
        }
    } catch (const std::exception &e) {
        KvMapLog(QStringLiteral("Add layer: reading %1 failed: %2").arg(name, QString::fromUtf8(e.what())));
    }
}

void TfKvMapAddLayerWizard::EditColorScale()
{
    TfColorScaleEditor editor(this);
    editor.SetColorScale(FColorScale.get());
    editor.SetMinValue(FGridMinValue);
    editor.SetMaxValue(FGridMaxValue);
    editor.SetOnApply([this](QObject *) { FColorScaleChosen = true; });
    TqmRegistry *reg = ProgramRegistry();
    const QString key = TekKalvoraGlobal::GeneralSettingsKey(), value = QStringLiteral("LastDirColorScale");
    editor.SetLastDir(reg ? reg->GetValue(key, value, QDir::currentPath()) : QDir::currentPath());
    if (editor.exec() == QDialog::Accepted)
        FColorScaleChosen = true;
    if (reg && !editor.LastDir().isEmpty())
        reg->SetValue(key, value, editor.LastDir());
}

void TfKvMapAddLayerWizard::UpdatePages()
{
    if (rbTypeExternal->isChecked())
        Pages->setCurrentIndex(pgExternal);
    else if (rbTypeDatasetBased->isChecked())
        Pages->setCurrentIndex(pgDataset);
    else if (rbTypeObjectBased->isChecked())
        Pages->setCurrentIndex(pgObject);
    else if (Pages->currentIndex() != pgWeb) {
        if (!AskWebCoordinateSystem()) {
            // The wizard stays with the previous layer type.
            const QSignalBlocker block(rbTypeWeb);
            (Pages->currentIndex() == pgExternal  ? rbTypeExternal
             : Pages->currentIndex() == pgDataset ? rbTypeDatasetBased
                                                  : rbTypeObjectBased)
                ->setChecked(true);
            UpdateFinish();
            return;
        }
        Pages->setCurrentIndex(pgWeb);
        FillWebURL();
    }
    UpdateFinish();
}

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
        if (!parent || parent->OwnObjectType() != TekKvObjectType::otObjectRootObject)
            return;
    }
    const QString typeText = ObjectTypeText(AObject);
    if (AFirstFill && cbTypeFilter->findText(typeText) < 0)
        cbTypeFilter->addItem(typeText);
    const QString filter = cbTypeFilter->currentText();
    if (filter != kAllTypes && filter != typeText)
        return;
    auto *row = new QListWidgetItem(AObject->DisplayName() + u' ' + typeText);
    row->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
    row->setCheckState(Qt::Unchecked);
    row->setData(kObjectIndexRole, int(FObjects.size()));
    FObjects.push_back(AObject);
    clbObjects->addItem(row);
}

void TfKvMapAddLayerWizard::FillObjectList()
{
    const bool first = cbTypeFilter->count() == 0;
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
    if (files.isEmpty())
        return;
    ExternalFiles = files;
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
    q.ConfirmOverwrite = true;
    q.Owner = this;
    if (TqmRegistry *reg = ProgramRegistry()) {
        const QString dir = reg->GetValue(this, QStringLiteral("LastDirNew"), QString());
        if (QFileInfo(dir).isDir())
            q.Directory = dir;
    }
    if (!AskFileName(q) || q.FileName.isEmpty())
        return;
    ExternalNewFile = q.FileName;
    if (QFileInfo(ExternalNewFile).suffix().isEmpty())
        ExternalNewFile += QStringLiteral(".shp");
    eExternalNew->setText(ExternalNewFile);
    UpdateFinish();
}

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

void TfKvMapAddLayerWizard::CreateEmptyShapeFile(const QString &AFileName)
{
    const QFileInfo fi(AFileName);
    const QString base = fi.absolutePath() + u'/' + fi.completeBaseName();
    for (const char *ext : {".shp", ".shx", ".dbf", ".prj", ".cpg", ".shp.rtree"})
        QFile::remove(base + QLatin1String(ext));
    TkvGisLayerVector layer;
    layer.AddField(QStringLiteral("Type"), TkvGisFieldType::ftString, 32);
    layer.AddField(QStringLiteral("Comment"), TkvGisFieldType::ftString, 255);
    layer.DefaultShapeType = rbShapePolygons->isChecked()    ? TkvGisShapeType::stPolygon
                             : rbShapePolylines->isChecked() ? TkvGisShapeType::stArc
                                                             : TkvGisShapeType::stPoint;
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

bool TfKvMapAddLayerWizard::AskWebCoordinateSystem()
{
    if (!FKvMap || !FKvMap->GIS() || FKvMap->GIS()->Epsg() > 0 || FAskingWebSystem)
        return true;
    FAskingWebSystem = true;
    struct TReset
    {
        bool &Flag;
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
    const int kind = Tatuk_SelectCS_Viewer(FKvMap->GIS(), this);
    if (kind > 0)
        FKvMap->SetEPSG(FKvMap->GIS()->Epsg());
    // Cancel goes on; a system that is neither geographic nor projected does not.
    return kind <= 0 || kind == 1 || kind == 2;
}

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

bool TfKvMapAddLayerWizard::Validate(bool AShowMessages)
{
    FValidateStrs.clear();
    FNoWorldFiles.clear();
    bool ok = true;
    if (rbTypeDatasetBased->isChecked()) {
        if (DatasetName().isEmpty()) {
            FValidateStrs << QStringLiteral("No dataset selected!");
            ok = false;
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
                ok =
                    CheckLayerName(FObjects[size_t(clbObjects->item(i)->data(kObjectIndexRole).toInt())]->DisplayName())
                    && ok;
            }
        if (!any) {
            FValidateStrs << QStringLiteral("No object selected!");
            ok = false;
        }
    } else if (rbTypeExternal->isChecked() && rbExternalNew->isChecked()) {
        if (ExternalNewFile.isEmpty()) {
            FValidateStrs << QStringLiteral("File name is missing!");
            ok = false;
        } else {
            ok = CheckLayerName(QFileInfo(ExternalNewFile).fileName());
        }
    } else if (rbTypeExternal->isChecked()) {
        if (ExternalFiles.isEmpty() || !QFileInfo(ExternalFiles.first()).isFile()) {
            FValidateStrs << QStringLiteral("Invalid file name!");
            ok = false;
        } else {
            for (const QString &f : ExternalFiles)
                ok = CheckLayerName(QFileInfo(f).fileName()) && ok;
            // Pictures must be georeferenced by a world file or a tab file.
            for (const QString &f : ExternalFiles) {
                const QString world = GetWorldFileName(f);
                if (world.isEmpty() || QFileInfo::exists(world))
                    continue;
                const QFileInfo fi(f);
                if (!QFileInfo::exists(fi.path() + u'/' + fi.completeBaseName() + QStringLiteral(".tab")))
                    FNoWorldFiles << f;
            }
            if (!FNoWorldFiles.isEmpty()) {
                FValidateStrs << QStringLiteral(
                    "Each bitmap must be georeferenced with a ArcInfo world file or Mapinfo tab file!")
                              << QStringLiteral("These files do not have a world file or tab file:");
                for (const QString &f : FNoWorldFiles)
                    FValidateStrs << QStringLiteral("..\\") + QFileInfo(f).fileName();
                ok = false;
            }
        }
    } else if (cboWebURL->currentText().trimmed().isEmpty()) {
        FValidateStrs << QStringLiteral("Web service URL is missing!");
        ok = false;
    } else if (WebURL().isEmpty()) {
        FValidateStrs << QStringLiteral("No address of this service is set up in this installation!");
        ok = false;
    } else if (!KvMapIsWebAddress(WebURL())) {
        FValidateStrs << QStringLiteral("The web service URL must begin with http:// or https://!");
        ok = false;
    }
    if (!ok && AShowMessages)
        AskUser(FValidateStrs.join(u'\n') + u'\n', TMsgDlgType::mtInformation, {TMsgDlgBtn::mbOK});
    return ok;
}

void TfKvMapAddLayerWizard::UpdateFinish()
{
    QStringList lines;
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
                  << QStringLiteral("..\\") + QFileInfo(ExternalNewFile).fileName() << QString();
        } else if (rbTypeExternal->isChecked()) {
            lines << QStringLiteral("A layer for each of these files will be added to the map:");
            for (const QString &f : ExternalFiles)
                lines << QStringLiteral("..\\") + QFileInfo(f).fileName();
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
    bWorldFiles->setVisible(!FNoWorldFiles.isEmpty());
}

void TfKvMapAddLayerWizard::CreateWorldFiles()
{
    const QStringList files = FNoWorldFiles;
    for (const QString &f : files) {
        TfWorldFileEditor editor(this);
        editor.SetGraphicFileName(f);
        if (editor.exec() != QDialog::Accepted)
            break;
    }
    UpdateFinish();
}

bool TfKvMapAddLayerWizard::FinishClick()
{
    if (!FKvMap)
        return false;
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
    const auto note = [&](const TekKvMapLayer *ALayer, const QString &AWhyNot) {
        if (ALayer)
            ++made;
        else
            refused << AWhyNot;
    };
    if (rbTypeDatasetBased->isChecked()) {
        const int index = se3DGridSlice->isEnabled() ? se3DGridSlice->value()
                          : seTimeStep->isEnabled()  ? seTimeStep->value()
                                                     : 0;
        const QString name = DatasetName();
        note(FKvMap->CreateLayerDataset(name, FColorScaleChosen ? FColorScale.get() : nullptr, index,
                                        bSymbols->isEnabled() ? FSymbols.get() : nullptr),
             DatasetRefusal(name));
    } else if (rbTypeObjectBased->isChecked()) {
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
            QStringLiteral("No layer could be opened from the file ..\\%1.").arg(QFileInfo(ExternalNewFile).fileName());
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
        for (const QString &f : ExternalFiles) {
            const QString whyNot =
                QStringLiteral("No layer could be opened from the file ..\\%1.").arg(QFileInfo(f).fileName());
            try {
                note(FKvMap->CreateLayerExternal(f), whyNot);
            } catch (const std::exception &e) {
                KvMapLog(QStringLiteral("Adding the map layer of %1 failed: %2").arg(f, QString::fromUtf8(e.what())));
                AskUser(QString::fromUtf8(e.what()), TMsgDlgType::mtError, {TMsgDlgBtn::mbOK});
                note(nullptr, whyNot);
            }
        }
    } else {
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
        return false;
    }
    AskUser(QStringLiteral("Some of the layers were not made.\n\n") + refused.join(u'\n'), TMsgDlgType::mtInformation,
            {TMsgDlgBtn::mbOK});
    return true;
}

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

QString TfKvMapAddLayerWizard::PresetWebName() const
{
    const TekKalvoraGlobal *g = KalvoraGlobal();
    return g ? g->NAME_OpenStreetMap_World() : QString();
}

QString TfKvMapAddLayerWizard::WebURL() const
{
    const QString text = cboWebURL->currentText().trimmed();
    const QString preset = PresetWebName();
    if (rbWebServiceTypeWMS->isChecked() && !preset.isEmpty() && text == preset)
        return KalvoraGlobal()->URL_OpenStreetMap_World();
    return text;
}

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
