/*
 * Builds new, empty source files through a wizard, and holds two small dialogs, one for picking a
 * file type and one for the settings of a SpatiaLite conversion. In the wizard the type and sub
 * type buttons drive the rest: PageEnabled and nextId derive the page path from them,
 * initializePage prepares a page from the choices made before it, and Source takes the file
 * extension from them. Finish runs FinishClick, which checks the input, has CreateSourceFile write
 * the file and only then closes the wizard. FFinishing tells done() whether a close comes from
 * that path or is a cancel that must be confirmed.
 */
#include "kvSourceCreateWizard.h"

#include "kvErrors.h"
#include "kvGridGeometryFrame.h"
#include "kvKalvoraGlobal.h"
#include "kvEpsgRequest.h"
#include "kvObjectEditors.h"
#include "kvSourceEditors.h"
#include "kvSourceMappings.h"
#include "kvUserQuestion.h"
#include "qmGrid.h"
#include "qmRegistry.h"
#include "qmTypes.h"

#include <QDir>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QTableWidget>
#include <QVBoxLayout>

#include <cmath>
#include <limits>

namespace {
using SST = TekKvSourceSubType;

const QString kScwGeneralSettings = QStringLiteral("\\GeneralSettings");
const QString kScwLastDirSource = QStringLiteral("LastDirSource");
// Rows below this number are read-only, cannot be deleted and never have a row inserted between
// them. The names list in the constructor must therefore start with exactly these four.
constexpr int kScwFixedColumnRows = 4; // ID, X, Y and Z

void ScwInform(const QString &AText)
{
    AskUser(AText, TMsgDlgType::mtInformation, {TMsgDlgBtn::mbOK});
}

// The extension without its dot. A sub type the wizard cannot write gives an empty text, which
// Source() in turn answers with an empty file name.
QString ScwExtension(SST ASubType)
{
    switch (ASubType) {
    case SST::sstFileGRD: return QStringLiteral("grd");
    case SST::sstCSVCSV: return QStringLiteral("csv");
    case SST::sstCSVTXT: return QStringLiteral("txt");
    case SST::sstFileGRD3: return QStringLiteral("grd3");
    default: return QString();
    }
}

// The page is created without a parent; setPage() in the wizard's constructor hands it over to the
// wizard, which then owns it.
QWizardPage *ScwPage(const QString &ATitle, const QString &ASubTitle)
{
    auto *p = new QWizardPage;
    p->setTitle(ATitle);
    p->setSubTitle(ASubTitle);
    return p;
}
} // namespace

// The sub types alone decide and the source type is not looked at; one of the three is enough.
bool CanCreateSource(TekKvSourceType, const TekKvSourceSubTypeSet &ASubTypes)
{
    return ASubTypes.contains(SST::sstFileGRD) || ASubTypes.contains(SST::sstFileGRD3)
           || ASubTypes.contains(SST::sstCSVCSV);
}

// ---- wizard ---------------------------------------------------------------------------------

TfKalvoraSourceCreateWizard::TfKalvoraSourceCreateWizard(QWidget *AParent) : QWizard(AParent)
{
    setObjectName(QStringLiteral("fKalvoraSourceCreateWizard"));
    setWindowTitle(QStringLiteral("Create Source Wizard"));
    // setOptions replaces the whole option set, and the two calls after it turn both flags off
    // again, so the wizard ends up with neither of them.
    setOptions(QWizard::NoBackButtonOnStartPage | QWizard::HaveFinishButtonOnEarlyPages);
    setOption(QWizard::NoBackButtonOnStartPage, false);
    setOption(QWizard::HaveFinishButtonOnEarlyPages, false);
    // Until the caller narrows them with SetSourceTypes and SetSourceSubTypes, these sets apply.
    FSourceTypes = AllSourceTypeSet();
    FSourceSubTypes = DefaultSourceSubTypeSet();

    // Type
    QWizardPage *type = ScwPage(QStringLiteral("Type"), QStringLiteral("Select the type of source to create"));
    // Radio buttons with the same parent exclude each other, so the parent passed here is what
    // forms the group. The Blank/Value pairs and the value types get a group box of their own for
    // the same reason.
    rbGridFile = new QRadioButton(QStringLiteral("Grid File"), type);
    rbCSVFile = new QRadioButton(QStringLiteral("CSV File"), type);
    rbGridFile->setChecked(true);
    {
        auto *l = new QVBoxLayout(type);
        l->addWidget(rbGridFile);
        l->addWidget(rbCSVFile);
        l->addStretch();
    }
    // Sub type
    QWizardPage *sub = ScwPage(QStringLiteral("Sub Type"), QStringLiteral("Select sub type"));
    rbGRD = new QRadioButton(QStringLiteral("2D Grid File (*.grd)"), sub);
    rbCSV = new QRadioButton(QStringLiteral("CSV File (*.csv)"), sub);
    rbTXT = new QRadioButton(QStringLiteral("CSV File (*.txt)"), sub);
    rbGRD3 = new QRadioButton(QStringLiteral("3D Grid File (*.grd3)"), sub);
    rbGRD->setChecked(true);
    {
        auto *l = new QVBoxLayout(sub);
        for (QRadioButton *b : {rbGRD, rbCSV, rbTXT, rbGRD3})
            l->addWidget(b);
        l->addStretch();
    }
    // Grid geometry
    QWizardPage *geometry = ScwPage(QStringLiteral("Grid Geometry"),
                                    QStringLiteral("Specify the size and geometry of the resulting output grid. 2D "
                                                   "grids  must have identical node spacing in XY."));
    frGridGeometry = new TfrKalvoraGridGeometry(geometry);
    frGridGeometry->eSpacingZ->setSingleStep(5);
    (new QVBoxLayout(geometry))->addWidget(frGridGeometry);
    // Grid values, 2D
    QWizardPage *values2D =
        ScwPage(QStringLiteral("Grid Values"), QStringLiteral("Select initial value of grid nodes"));
    {
        auto *box = new QGroupBox(QStringLiteral("Initial Grid Node Values"), values2D);
        rbBlank2D = new QRadioButton(QStringLiteral("Blank"), box);
        rbValue2D = new QRadioButton(QStringLiteral("Value:"), box);
        seValue2D = new QDoubleSpinBox(box);
        // A QDoubleSpinBox starts with the range 0 to 99.99 and would clamp a negative or larger
        // node value, so the range is opened to all finite doubles.
        seValue2D->setRange(-std::numeric_limits<double>::max(), std::numeric_limits<double>::max());
        seValue2D->setDecimals(4);
        rbBlank2D->setChecked(true);
        auto *l = new QVBoxLayout(box);
        l->addWidget(rbBlank2D);
        auto *row = new QHBoxLayout;
        row->addWidget(rbValue2D);
        row->addWidget(seValue2D, 1);
        l->addLayout(row);
        (new QVBoxLayout(values2D))->addWidget(box);
        auto enable = [this] { seValue2D->setEnabled(rbValue2D->isChecked()); };
        connect(rbValue2D, &QRadioButton::toggled, this, enable);
        // The toggled signal reports changes only, so the first state has to be set by hand: Blank
        // is checked at this point and the value box starts disabled.
        enable();
    }
    // Grid values, 3D
    QWizardPage *values3D =
        ScwPage(QStringLiteral("Grid Values"),
                QStringLiteral("Select the node value type for the 3D grid (floating point or discrete). \"Single\" is "
                               "recommended for floating point grids. \"Byte\" is recommended for symbol grids, e.g., "
                               "lithology. Memory use = nodes in grid * bytes per node."));
    {
        auto *box = new QGroupBox(QStringLiteral("Initial Grid Node Values"), values3D);
        rbBlank3D = new QRadioButton(QStringLiteral("Blank"), box);
        rbValue3D = new QRadioButton(QStringLiteral("Value:"), box);
        seValue3D = new QDoubleSpinBox(box);
        rbValue3D->setChecked(true);
        auto *l = new QVBoxLayout(box);
        l->addWidget(rbBlank3D);
        auto *row = new QHBoxLayout;
        row->addWidget(rbValue3D);
        row->addWidget(seValue3D, 1);
        l->addLayout(row);
        auto *typeBox = new QGroupBox(QStringLiteral("Value Type"), values3D);
        rbSingle = new QRadioButton(QStringLiteral("Single Floating Point (4 bytes, 7-8 significant digits)"), typeBox);
        rbDouble =
            new QRadioButton(QStringLiteral("Double Floating Point (8 bytes, 15-16 significant digits)"), typeBox);
        rbByte = new QRadioButton(QStringLiteral("Byte Discrete Value (1 byte, range: 0 to 254)"), typeBox);
        rbWord = new QRadioButton(QStringLiteral("Word Discrete Value (2 bytes, range: 0 to 65534)"), typeBox);
        // Checked before the toggled handlers below are connected. Otherwise ValueTypeChanged
        // would run here, before lMemorySize has been created.
        rbSingle->setChecked(true);
        lMemorySize = new QLabel(QStringLiteral("Memory Size:"), typeBox);
        auto *tl = new QVBoxLayout(typeBox);
        for (QRadioButton *b : {rbSingle, rbDouble, rbByte, rbWord}) {
            tl->addWidget(b);
            // A new choice toggles two buttons, the old one off and the new one on. Reacting to
            // the one that goes on runs ValueTypeChanged once per change.
            connect(b, &QRadioButton::toggled, this, [this](bool AOn) {
                if (AOn)
                    ValueTypeChanged();
            });
        }
        tl->addWidget(lMemorySize);
        auto *pl = new QVBoxLayout(values3D);
        pl->addWidget(box);
        pl->addWidget(typeBox);
        auto enable = [this] { seValue3D->setEnabled(rbValue3D->isChecked()); };
        connect(rbValue3D, &QRadioButton::toggled, this, enable);
        enable();
    }
    // CSV columns
    QWizardPage *csv =
        ScwPage(QStringLiteral("CSV File"), QStringLiteral("Enter the name for each column in the file"));
    sgColumns = new QTableWidget(0, 1, csv);
    sgColumns->setObjectName(QStringLiteral("sgColumns"));
    sgColumns->setHorizontalHeaderLabels({QStringLiteral("Column Name")});
    sgColumns->horizontalHeader()->setStretchLastSection(true);
    for (const char *name : {"ID", "X", "Y", "Z", "YourValue1", "YourValue2", ""}) {
        const int row = sgColumns->rowCount();
        sgColumns->insertRow(row);
        auto *item = new QTableWidgetItem(QString::fromLatin1(name));
        // Rows 0 to 3 lose the editable flag, so ID, X, Y and Z keep their names and order;
        // YourValue1 in row 4 is the first that can be renamed.
        if (row < kScwFixedColumnRows)
            item->setFlags(item->flags() & ~Qt::ItemIsEditable);
        sgColumns->setItem(row, 0, item);
    }
    bAddColumn = new QPushButton(QStringLiteral("Add"), csv);
    bInsertColumn = new QPushButton(QStringLiteral("Insert"), csv);
    bDeleteColumn = new QPushButton(QStringLiteral("Delete"), csv);
    {
        auto *l = new QHBoxLayout(csv);
        l->addWidget(sgColumns, 1);
        auto *b = new QVBoxLayout;
        b->addWidget(bAddColumn);
        b->addWidget(bInsertColumn);
        b->addWidget(bDeleteColumn);
        b->addStretch();
        l->addLayout(b);
    }
    connect(bAddColumn, &QPushButton::clicked, this, [this] {
        sgColumns->insertRow(sgColumns->rowCount());
        sgColumns->setItem(sgColumns->rowCount() - 1, 0, new QTableWidgetItem);
    });
    connect(bInsertColumn, &QPushButton::clicked, this, [this] {
        // The new row goes above the current one, but never above row 4. With no current row (-1)
        // or with Y (row 2) current it lands in row 4; with row 5 current it takes row 5 and
        // pushes the old one down. Since DeleteColumn keeps the four fixed rows, row 4 is at most
        // one past the end, which insertRow still accepts.
        const int row = std::max(sgColumns->currentRow(), kScwFixedColumnRows);
        sgColumns->insertRow(row);
        sgColumns->setItem(row, 0, new QTableWidgetItem);
    });
    connect(bDeleteColumn, &QPushButton::clicked, this, [this] { DeleteColumn(); });
    // Location
    QWizardPage *location =
        ScwPage(QStringLiteral("Location"), QStringLiteral("The new source will be created at the location below"));
    eLocation = new QLineEdit(location);
    eLocation->setObjectName(QStringLiteral("eLocation"));
    bLocation = new QPushButton(QStringLiteral("..."), location);
    {
        auto *l = new QVBoxLayout(location);
        l->addWidget(new QLabel(QStringLiteral("Source Filename:"), location));
        auto *row = new QHBoxLayout;
        row->addWidget(eLocation, 1);
        row->addWidget(bLocation);
        l->addLayout(row);
        l->addStretch();
    }
    connect(bLocation, &QPushButton::clicked, this, [this] { BrowseLocation(); });
    // Finish
    QWizardPage *finish = ScwPage(QStringLiteral("Finish"), QStringLiteral("Click Finish to create the new source"));

    // nextId walks these ids upwards one by one, so their numeric order is the order of the pages,
    // and pgFinish has to be the highest.
    setPage(pgType, type);
    setPage(pgSubType, sub);
    setPage(pgGridGeometry, geometry);
    setPage(pgGridValues2D, values2D);
    setPage(pgGridValues3D, values3D);
    setPage(pgCSV, csv);
    setPage(pgLocation, location);
    setPage(pgFinish, finish);
    setStartId(pgType);

    // Loading comes after all pages are built because it writes into their controls. Without a
    // registry the two value boxes keep their starting values, while the geometry frame is asked
    // to load in both cases.
    if (TqmRegistry *reg = ProgramRegistry()) {
        reg->GetValue(this);
        frGridGeometry->LoadSettings(this, QStringLiteral("GridGeo"));
        seValue2D->setValue(reg->GetValue(this, QStringLiteral("GridValues2D"), 0.0));
        // The 2D value is passed as the default for the 3D one, so it has to be loaded first.
        seValue3D->setValue(reg->GetValue(this, QStringLiteral("GridValues3D"), seValue2D->value()));
    } else {
        frGridGeometry->LoadSettings(this, QStringLiteral("GridGeo"));
    }
    // The two type buttons exclude each other, so watching one of them catches a change in either
    // direction.
    connect(rbGridFile, &QRadioButton::toggled, this, [this] { TypeChanged(); });
    // QWizard connects its Finish button to accept(), which ends in done(), and done() calls
    // FinishClick as well. With that connection left in place, one click would run FinishClick
    // twice.
    disconnect(button(QWizard::FinishButton), nullptr, this, nullptr);
    connect(button(QWizard::FinishButton), &QAbstractButton::clicked, this, [this] { FinishClick(); });
}

TfKalvoraSourceCreateWizard::~TfKalvoraSourceCreateWizard()
{
    // The settings are stored however the wizard was closed, also after a cancel. The controls can
    // still be read here because the child widgets are deleted later, by the base class
    // destructor.
    if (TqmRegistry *reg = ProgramRegistry()) {
        reg->SetValue(this);
        frGridGeometry->SaveSettings(this, QStringLiteral("GridGeo"));
        reg->SetValue(this, QStringLiteral("GridValues2D"), seValue2D->value());
        reg->SetValue(this, QStringLiteral("GridValues3D"), seValue3D->value());
    }
}

// Disables the types the caller does not want. With only stCSV allowed, the CSV button is checked,
// which toggles the grid button, and TypeChanged then moves the sub type from GRD to CSV. If
// neither type is allowed, the checked button stays as it is.
void TfKalvoraSourceCreateWizard::SetSourceTypes(const TekKvSourceTypeSet &ATypes)
{
    FSourceTypes = ATypes;
    rbGridFile->setEnabled(ATypes.contains(TekKvSourceType::stFile));
    rbCSVFile->setEnabled(ATypes.contains(TekKvSourceType::stCSV));
    if (!rbGridFile->isEnabled() && rbCSVFile->isEnabled())
        rbCSVFile->setChecked(true);
}

// Only stored here; the sub type buttons follow when SubTypeEntered runs on entering their page.
void TfKalvoraSourceCreateWizard::SetSourceSubTypes(const TekKvSourceSubTypeSet &ASubTypes)
{
    FSourceSubTypes = ASubTypes;
}

TekKvSourceType TfKalvoraSourceCreateWizard::SourceType() const
{
    if (rbGridFile->isChecked())
        return TekKvSourceType::stFile;
    if (rbCSVFile->isChecked())
        return TekKvSourceType::stCSV;
    return TekKvSourceType::stNone;
}

TekKvSourceSubType TfKalvoraSourceCreateWizard::SourceSubType() const
{
    if (rbGRD->isChecked())
        return SST::sstFileGRD;
    if (rbCSV->isChecked())
        return SST::sstCSVCSV;
    if (rbTXT->isChecked())
        return SST::sstCSVTXT;
    if (rbGRD3->isChecked())
        return SST::sstFileGRD3;
    return SST::sstNone;
}

// The file name to be written, always with the extension of the chosen sub type. What follows the
// last dot of the name counts as the old extension and is replaced: for a 2D grid "C:/data/a.txt"
// loses its last 3 + 1 characters and becomes "C:/data/a.grd", and "C:/data/a" becomes the same.
// Empty when no location is entered or the sub type has no extension.
QString TfKalvoraSourceCreateWizard::Source() const
{
    const QString ext = ScwExtension(SourceSubType());
    const QString text = eLocation->text().trimmed();
    if (ext.isEmpty() || text.isEmpty())
        return QString();
    const QFileInfo fi(text);
    const QString base = fi.suffix().isEmpty() ? text : text.left(text.size() - fi.suffix().size() - 1);
    return base + QLatin1Char('.') + ext;
}

// The pages not named here belong to both paths. A 2D grid passes geometry and 2D values, a 3D
// grid geometry and 3D values, and a CSV file just the column page.
bool TfKalvoraSourceCreateWizard::PageEnabled(int APage) const
{
    const bool grid = rbGridFile->isChecked();
    switch (APage) {
    case pgGridGeometry: return grid;
    case pgGridValues2D: return grid && rbGRD->isChecked();
    case pgGridValues3D: return grid && rbGRD3->isChecked();
    case pgCSV: return !grid;
    default: return true;
    }
}

// Takes the next higher id whose page applies to the current choices. With CSV File checked, the
// three grid pages are passed over and the sub type page leads straight to the columns. The -1
// after the last page tells QWizard that the path ends there, so it offers Finish.
int TfKalvoraSourceCreateWizard::nextId() const
{
    for (int id = currentId() + 1; id <= pgFinish; ++id)
        if (PageEnabled(id))
            return id;
    return -1;
}

void TfKalvoraSourceCreateWizard::TypeChanged()
{
    // The subtype of the other type no longer applies.
    if (rbGridFile->isChecked() && !rbGRD->isChecked() && !rbGRD3->isChecked())
        rbGRD->setChecked(true);
    // A sub type that already fits the type is left alone, so calling this repeatedly does not
    // undo the user's choice.
    if (rbCSVFile->isChecked() && !rbCSV->isChecked() && !rbTXT->isChecked())
        rbCSV->setChecked(true);
}

// Offers only the sub types that fit the type and are allowed by the caller. The buttons are
// enabled first, because the last step relies on that state to find a replacement. Example: for a
// grid with only GRD3 allowed, TypeChanged keeps GRD since it is a grid sub type, but its button
// is now disabled, so the choice moves on to GRD3.
void TfKalvoraSourceCreateWizard::SubTypeEntered()
{
    const bool grid = rbGridFile->isChecked();
    rbGRD->setEnabled(grid && FSourceSubTypes.contains(SST::sstFileGRD));
    rbGRD3->setEnabled(grid && FSourceSubTypes.contains(SST::sstFileGRD3));
    rbCSV->setEnabled(!grid && FSourceSubTypes.contains(SST::sstCSVCSV));
    rbTXT->setEnabled(!grid && FSourceSubTypes.contains(SST::sstCSVTXT));
    TypeChanged();
    // A checked choice that the caller does not allow gives way to an allowed one.
    QRadioButton *checked = nullptr;
    for (QRadioButton *b : {rbGRD, rbCSV, rbTXT, rbGRD3})
        if (b->isChecked())
            checked = b;
    // The first enabled button in this order wins. If none is enabled, the disabled choice stays
    // checked.
    if (checked && !checked->isEnabled())
        for (QRadioButton *b : {rbGRD, rbGRD3, rbCSV, rbTXT})
            if (b->isEnabled()) {
                b->setChecked(true);
                break;
            }
}

TGridValueType TfKalvoraSourceCreateWizard::ValueType() const
{
    if (rbDouble->isChecked())
        return TGridValueType::gvtDouble;
    if (rbByte->isChecked())
        return TGridValueType::gvtByte;
    if (rbWord->isChecked())
        return TGridValueType::gvtWord;
    return TGridValueType::gvtSingle;
}

// Fits the 3D value box and the size label to the value type. It runs when the type changes and
// again on entering the page, because the node counts may have changed on the geometry page in
// between.
void TfKalvoraSourceCreateWizard::ValueTypeChanged()
{
    int bytes = 4;
    switch (ValueType()) {
    case TGridValueType::gvtSingle:
        seValue3D->setDecimals(4);
        seValue3D->setRange(-3.4e38, 3.4e38);
        break;
    case TGridValueType::gvtDouble:
        bytes = 8;
        seValue3D->setDecimals(4);
        seValue3D->setRange(-1.7e308, 1.7e308);
        break;
    case TGridValueType::gvtByte:
        bytes = 1;
        // Discrete types hold whole numbers, so the box shows no decimals and its range is the one
        // named on the radio button.
        seValue3D->setDecimals(0);
        seValue3D->setRange(0, 254);
        break;
    case TGridValueType::gvtWord:
        bytes = 2;
        seValue3D->setDecimals(0);
        seValue3D->setRange(0, 65534);
        break;
    }
    // Zero lies in all four ranges. A value typed earlier is dropped, so the value is to be
    // entered after the type.
    seValue3D->setValue(0);
    // The cast comes first so that the whole product is computed in double: 2000 x 2000 x 1000
    // nodes are 4,000,000,000, more than a 32-bit int holds. For the label, 100 x 100 x 50 nodes
    // of 4 bytes give 2,000,000 / 1024 = 1953.125, shown as 1953 KB.
    const double nodes =
        double(frGridGeometry->GetNodesX()) * frGridGeometry->GetNodesY() * frGridGeometry->GetNodesZ();
    lMemorySize->setText(QStringLiteral("File size: ") + QString::number(std::llround(nodes * bytes / 1024.0))
                         + QStringLiteral(" KB"));
}

// QWizard calls this when a page is reached with Next. Work that depends on earlier pages belongs
// here and not in the constructor, where those choices have not been made yet.
void TfKalvoraSourceCreateWizard::initializePage(int AId)
{
    QWizard::initializePage(AId);
    switch (AId) {
    case pgSubType: SubTypeEntered(); break;
    case pgGridGeometry:
        // The frame has to know whether it edits a 2D or a 3D grid before it is shown, and that is
        // settled only by the sub type page.
        if (SourceSubType() == SST::sstFileGRD)
            frGridGeometry->SetGridGeometryType(TGridGeometryType::ggt2D);
        else if (SourceSubType() == SST::sstFileGRD3)
            frGridGeometry->SetGridGeometryType(TGridGeometryType::ggt3D);
        break;
    case pgGridValues3D: ValueTypeChanged(); break;
    default: break;
    }
}

void TfKalvoraSourceCreateWizard::BrowseLocation()
{
    const SST sub = SourceSubType();
    TFileNameQuestion q;
    q.Save = true;
    q.Title = QStringLiteral("Source File Name");
    q.NameFilters = kv::sources::NameFiltersOf(SourceTypeFileFilter(SourceType(), TekKvSourceSubTypeSet{sub}, true));
    q.DefaultSuffix = ScwExtension(sub);
    // The question about replacing a file is put here, in the file dialog; CreateSourceFile later
    // opens a CSV file with Truncate and does not ask.
    q.ConfirmOverwrite = true;
    q.Owner = this;
    if (TqmRegistry *reg = ProgramRegistry())
        q.Directory = reg->GetValue(kScwGeneralSettings, kScwLastDirSource, QDir::currentPath());
    // A cancelled dialog leaves both the location and the remembered folder untouched.
    if (!AskFileName(q))
        return;
    eLocation->setText(q.FileName);
    if (TqmRegistry *reg = ProgramRegistry())
        reg->SetValue(kScwGeneralSettings, kScwLastDirSource, QFileInfo(q.FileName).absolutePath());
}

void TfKalvoraSourceCreateWizard::DeleteColumn()
{
    // currentRow is -1 when no cell is current, and there is nothing to delete then.
    const int row = sgColumns->currentRow();
    if (row < 0)
        return;
    // The header row and the four fixed names stay.
    if (row < kScwFixedColumnRows) {
        ScwInform(QStringLiteral("Can not delete default columns"));
        return;
    }
    sgColumns->removeRow(row);
}

// Writes the file named by Source() and returns True when that worked. Errors caught here are
// logged and shown here too, so FinishClick only has to stay open on False. The inputs are taken
// as they are: FinishClick must have checked the geometry and the location before.
bool TfKalvoraSourceCreateWizard::CreateSourceFile()
{
    const SST sub = SourceSubType();
    const QString file = Source();
    if (sub == SST::sstFileGRD || sub == SST::sstFileGRD3) {
        TqmExtent e;
        frGridGeometry->ReadExtent(e);
        const bool threeD = sub == SST::sstFileGRD3;
        // The value type page exists for 3D grids only, so a 2D grid always uses double whatever
        // is checked there.
        TGrid grid(threeD ? ValueType() : TGridValueType::gvtDouble);
        if (threeD)
            grid.InitGrid(e.MinX(), e.MinY(), e.MinZ(), e.MaxX(), e.MaxY(), e.MaxZ(), frGridGeometry->GetNodesX(),
                          frGridGeometry->GetNodesY(), frGridGeometry->GetNodesZ(), ValueType());
        else
            grid.InitGrid(e.MinX(), e.MinY(), e.MaxX(), e.MaxY(), frGridGeometry->GetNodesX(),
                          frGridGeometry->GetNodesY());
        QRadioButton *value = threeD ? rbValue3D : rbValue2D;
        QDoubleSpinBox *edit = threeD ? seValue3D : seValue2D;
        // The whole grid gets one value: the number from the box that belongs to the dimension, or
        // the blank value as the grid itself defines it.
        grid.Fill(value->isChecked() ? edit->value() : grid.BlankValue());
        try {
            if (threeD)
                grid.SaveGRD3Binary(file, true);
            else
                grid.SaveSurferBinary7(file);
        } catch (const kv::EKvError &err) {
            SourceLog(QStringLiteral("Creating the grid file failed: ") + err.Message());
            AskUser(err.Message(), TMsgDlgType::mtError, {TMsgDlgBtn::mbOK});
            return false;
        }
        // A save that throws nothing still has to have left a file behind to count as a success.
        return QFileInfo::exists(file);
    }
    // The CSV file consists of its header line alone. Names are trimmed, and cells without an item
    // or with blank text are skipped, so unused rows leave no empty column. An ID, X, Y, Z and
    // YourValue1 list becomes "ID;X;Y;Z;YourValue1" and a line end.
    QStringList names;
    for (int row = 0; row < sgColumns->rowCount(); ++row)
        if (const QTableWidgetItem *item = sgColumns->item(row, 0); item && !item->text().trimmed().isEmpty())
            names << item->text().trimmed();
    QFile f(file);
    QStringEncoder ansi(QStringEncoder::Latin1);
    const QByteArray line = ansi.encode(names.join(QLatin1Char(';')) + QStringLiteral("\r\n"));
    // The order matters: if opening fails, the write is not tried. A write that takes fewer bytes
    // than the line has counts as a failure as well.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(line) != line.size()) {
        SourceLog(QStringLiteral("Creating the CSV file failed: ") + f.errorString());
        AskUser(QStringLiteral("Error creating source file: ") + file, TMsgDlgType::mtError, {TMsgDlgBtn::mbOK});
        return false;
    }
    return true;
}

// Checks the input, writes the file and closes the wizard; on a failure it stays open. FFinishing
// has to be cleared on each failing path, or a later Cancel would close the wizard without its
// question.
bool TfKalvoraSourceCreateWizard::FinishClick()
{
    FFinishing = true;
    const SST sub = SourceSubType();
    const bool grid = sub == SST::sstFileGRD || sub == SST::sstFileGRD3;
    if (grid && !frGridGeometry->Validate(false)) {
        // Steps back to the page that needs correcting before Validate is called again, so the
        // user is looking at the geometry controls at that moment. The loop ends because the path
        // of a grid always includes this page.
        while (currentId() > pgGridGeometry)
            back();
        frGridGeometry->Validate(true);
        FFinishing = false;
        return false;
    }
    if (eLocation->text().trimmed().isEmpty()) {
        // The location page lies on every path, so stepping back is sure to reach it.
        while (currentId() > pgLocation)
            back();
        eLocation->setFocus();
        ScwInform(QStringLiteral("Source location is missing!"));
        FFinishing = false;
        return false;
    }
    if (!CreateSourceFile()) {
        FFinishing = false;
        return false;
    }
    // Closes through the base class. FFinishing stays True from here on, so no cancel question can
    // follow a finished creation.
    QWizard::done(QDialog::Accepted);
    return true;
}

// All ways of closing the wizard meet here. An accept that did not come from FinishClick is sent
// there first, and FinishClick closes the wizard itself if it succeeds. A reject, from Cancel, Esc
// or the window's close box, needs a Yes; with another answer the wizard stays open.
void TfKalvoraSourceCreateWizard::done(int AResult)
{
    if (AResult == QDialog::Accepted && !FFinishing) {
        FinishClick();
        return;
    }
    if (!FFinishing
        && AskUser(QStringLiteral("Cancel creation of new source?"), TMsgDlgType::mtConfirmation,
                   {TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo})
               != TModalResult::mrYes)
        return;
    QWizard::done(AResult);
}

// ---- sub-type selector ----------------------------------------------------------------------

TfrmKalvoraSourceSubTypeSelectorForm::TfrmKalvoraSourceSubTypeSelectorForm(QWidget *AParent) : QDialog(AParent)
{
    setObjectName(QStringLiteral("frmKalvoraSourceSubTypeSelectorForm"));
    setWindowTitle(QStringLiteral("Select File Type "));
    // Takes the close button off the title bar. Esc still rejects the dialog, and FSourceSubType
    // then keeps the value it had.
    setWindowFlags(windowFlags() & ~Qt::WindowCloseButtonHint);
    auto *box = new QGroupBox(QStringLiteral("File Type  "), this);
    rbWells = new QRadioButton(QStringLiteral("Wells"), box);
    rbODV = new QRadioButton(QStringLiteral("1D Geophysical Models"), box);
    rbLogs = new QRadioButton(QStringLiteral("Well Logs"), box);
    auto *bl = new QVBoxLayout(box);
    // None of the three is checked at the start, so the user has to choose; OKClick handles the
    // case of no choice.
    for (QRadioButton *b : {rbWells, rbODV, rbLogs})
        bl->addWidget(b);
    bOK = new QPushButton(QStringLiteral("&OK"), this);
    bOK->setDefault(true);
    auto *l = new QVBoxLayout(this);
    l->addWidget(box);
    l->addWidget(bOK, 0, Qt::AlignRight);
    connect(bOK, &QPushButton::clicked, this, [this] { OKClick(); });
}

// Turns the checked button into the sub type and closes the dialog. With nothing checked it shows
// a message and stays open, so an accepted dialog always has one of the three sub types set.
void TfrmKalvoraSourceSubTypeSelectorForm::OKClick()
{
    if (rbWells->isChecked())
        FSourceSubType = SST::sstGeoSoft_WellLayers;
    else if (rbODV->isChecked())
        FSourceSubType = SST::sstGeoSoft_ODVLayers;
    else if (rbLogs->isChecked())
        FSourceSubType = SST::sstGeoSoft_Logs;
    else {
        ScwInform(QStringLiteral("Please, select a file type"));
        return;
    }
    accept();
}

// ---- SpatiaLite conversion ------------------------------------------------------------------

TfrmSpatiaLite_Convert::TfrmSpatiaLite_Convert(QWidget *AParent) : QDialog(AParent)
{
    setObjectName(QStringLiteral("frmSpatiaLite_Convert"));
    setWindowTitle(QStringLiteral("SpatiaLite Conversion"));
    resize(442, 171);
    auto *box = new QGroupBox(QStringLiteral("Conversion Settings"), this);
    bEPSG = new QPushButton(QStringLiteral("Points EPSG..."), box);
    bEPSG->setObjectName(QStringLiteral("bEPSG"));
    lEPSG = new QLabel(QStringLiteral("EPSG not chosen!"), box);
    eDestination = new QLineEdit(box);
    // Read-only because the path is held in FDestinationFilePath: text typed here would not reach
    // it. SetDestinationFilePath keeps the two in step.
    eDestination->setReadOnly(true);
    eDestination->setToolTip(QStringLiteral("Path to destination file "));
    bBrowse = new QPushButton(QStringLiteral("..."), box);
    bBrowse->setToolTip(QStringLiteral("Select local file"));
    bConvert = new QPushButton(QStringLiteral("Convert and Replace"), this);
    bConvert->setObjectName(QStringLiteral("bConvert"));
    bConvert->setDefault(true);
    // In a dialog a focused auto-default button takes over the Enter key. Switching that off for
    // these two leaves Enter to the convert button.
    for (QPushButton *b : {bEPSG, bBrowse})
        b->setAutoDefault(false);
    auto *bl = new QVBoxLayout(box);
    auto *row1 = new QHBoxLayout;
    row1->addWidget(bEPSG);
    row1->addWidget(lEPSG, 1);
    bl->addLayout(row1);
    bl->addWidget(new QLabel(QStringLiteral("Destination File Name"), box));
    auto *row2 = new QHBoxLayout;
    row2->addWidget(eDestination, 1);
    row2->addWidget(bBrowse);
    bl->addLayout(row2);
    auto *l = new QVBoxLayout(this);
    l->addWidget(box);
    l->addWidget(bConvert, 0, Qt::AlignRight);
    connect(bEPSG, &QPushButton::clicked, this, [this] { EPSGClick(); });
    connect(bBrowse, &QPushButton::clicked, this, [this] { BrowseClick(); });
    connect(bConvert, &QPushButton::clicked, this, [this] { ConvertClick(); });
}

// A code of zero or below means that none is chosen; the label and the check in ConvertClick
// follow the same rule.
void TfrmSpatiaLite_Convert::SetEPSG(int AValue)
{
    FEPSG = AValue;
    lEPSG->setText(AValue > 0 ? QStringLiteral("EPSG for Interpretation points: ") + QString::number(AValue)
                              : QStringLiteral("EPSG not chosen!"));
}

void TfrmSpatiaLite_Convert::SetDestinationFilePath(const QString &AValue)
{
    FDestinationFilePath = AValue;
    eDestination->setText(AValue);
}

void TfrmSpatiaLite_Convert::EPSGClick()
{
    // The coordinate-system picker; cancelled, no code is chosen.
    TekKvEpsgRequest request{FEPSG};
    // The picker starts from the present code. Cancelling it also drops a code chosen earlier, and
    // ConvertClick then refuses until a new one is picked.
    SetEPSG(KvObjectEditors().RunRequest(KvEpsgPickerKey(), &request) ? request.EPSG : 0);
}

void TfrmSpatiaLite_Convert::BrowseClick()
{
    TFileNameQuestion q;
    q.Title = QStringLiteral("Destination File Name");
    q.NameFilters = {QStringLiteral("Sqlite (*.sqlite)")};
    q.Save = true;
    // No overwrite question is needed here, since ConvertClick turns down a destination that
    // already exists.
    q.ConfirmOverwrite = false;
    q.Owner = this;
    q.Directory = QFileInfo(FDestinationFilePath).absolutePath();
    if (AskFileName(q))
        SetDestinationFilePath(q.FileName);
}

// No conversion runs in this method. It only checks that a code is chosen and that the destination
// does not exist yet, then closes the dialog as accepted; on a failed check the dialog stays open
// with the entries kept.
void TfrmSpatiaLite_Convert::ConvertClick()
{
    if (FEPSG <= 0) {
        ScwInform(QStringLiteral("Select EPSG for the interpretation points."));
        return;
    }
    if (QFileInfo::exists(FDestinationFilePath)) {
        ScwInform(QStringLiteral("Destination file already exists, please select another name. "));
        return;
    }
    accept();
}
