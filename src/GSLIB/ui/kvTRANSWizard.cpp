/*
 * Runs a modal wizard in which the user picks a 3D grid, defines categories by mean and standard
 * deviation, limits the work to regions and names a destination. The dialog does no calculation:
 * its buttons call callbacks that ShowWizardView binds to the model, and the model answers through
 * two listeners registered under the dialog's key. Each data change rebuilds the category list and
 * the chart from what the model passes in. List rows carry plain pointers to scene objects or
 * model categories, so the selection getters just cast the current row's pointer back.
 */
#include "kvTRANSWizard.h"
#include "kvLog.h"

#include "kvErrors.h"
#include "kvFenceRegion.h"
#include "kvFormatSettings.h"
#include "kvGrid3D.h"
#include "kvKalvora.h"
#include "kvKalvoraGlobal.h"
#include "kvKalvoraManager.h"
#include "kvUserQuestion.h"
#include "kvSimFrames.h"
#include "kvVariogramChart.h"
#include "kvWizardControl.h"
#include "qmCustomChart.h"
#include "qmGrid.h"
#include "qmHelp.h"
#include "qmMath.h"
#include "qmRegistry.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

namespace {

// The pointer went in as void*, so T must be the class it was stored as, apart from const; a cast
// to another base or derived class could give a wrong address. No current row and a row stored
// with nullptr both return nullptr.
template <class T> T *TransObjectOf(const QListWidgetItem *AItem)
{
    return AItem ? static_cast<T *>(AItem->data(Qt::UserRole).value<void *>()) : nullptr;
}

// The item has no owner until addItem hands it to a list, which then deletes it. The object behind
// AObject is referenced and not deleted with the item.
QListWidgetItem *TransItem(const QString &AText, void *AObject)
{
    auto *item = new QListWidgetItem(AText);
    item->setData(Qt::UserRole, QVariant::fromValue(AObject));
    return item;
}

} // namespace

TfrmTRANSWizardView::TfrmTRANSWizardView(QWidget *AOwner, TCallBacks ACallBacks)
    : QDialog(AOwner), FID(NewViewKey()), FCallBacks(std::move(ACallBacks))
{
    setObjectName("frmTRANSWizardView");
    setWindowTitle("Sim Wizard: Manual Transfer Function");
    setModal(true);
    auto *lay = new QVBoxLayout(this);
    SetHelpContext(this, 10393);
    FWizard = new TekWizardControl(this);
    FWizard->SetJumpButtonsVisible(true);
    FWizard->SetHelpButtonVisible(true);
    lay->addWidget(FWizard);

    auto *welcome = new QPlainTextEdit;
    welcome->setReadOnly(true);
    welcome->setPlainText("Each material category is defined by a transfer function: a normal distribution of the "
                          "grid value with a mean and a standard deviation read off the grid's histogram. At every "
                          "node the densities of the categories are divided by their sum, so the probabilities of a "
                          "node add up to 1. The results are new 3D grids.");
    FWizard->AddPage(welcome, "Welcome",
                     "This theme wizard facilitates manual generation of categorical probability volumes, based on "
                     "value grids from e.g. geophysical data.");

    auto *cat = new QWidget;
    auto *cl = new QHBoxLayout(cat);
    auto *left = new QVBoxLayout;
    left->addWidget(new QLabel("Select a 3D Grid:", cat));
    lbGrids = new QListWidget(cat);
    lbGrids->setObjectName("lbGrids");
    left->addWidget(lbGrids);
    auto *bHistogram = new QPushButton("Compute Histogram", cat);
    bHistogram->setObjectName("bHistogram");
    left->addWidget(bHistogram);
    auto *grpTF = new QGroupBox("Transfer Functions", cat);
    auto *tf = new QFormLayout(grpTF);
    eName = new QLineEdit("Category", grpTF);
    eName->setObjectName("eName");
    seMean = new QDoubleSpinBox(grpTF);
    seMean->setObjectName("seMean");
    seMean->setRange(-1e12, 1e12);
    seMean->setDecimals(4);
    seSTD = new QDoubleSpinBox(grpTF);
    seSTD->setObjectName("seSTD");
    // The lower limit of 0.1 keeps the entered deviation above zero, which the normal density
    // needs because it divides by it.
    seSTD->setRange(0.1, 1e12);
    seSTD->setDecimals(4);
    seSTD->setValue(0.5);
    cbLog = new QCheckBox("Logarithmic", grpTF);
    cbLog->setVisible(false);
    tf->addRow("Name:", eName);
    tf->addRow("Mean:", seMean);
    tf->addRow("STD:", seSTD);
    auto *tfButtons = new QHBoxLayout;
    bAdd = new QPushButton(">", grpTF);
    bAdd->setObjectName("bAddCategorie");
    auto *bRemove = new QPushButton("<", grpTF);
    bRemove->setObjectName("bRemoveCategorie");
    tfButtons->addWidget(bAdd);
    tfButtons->addWidget(bRemove);
    tf->addRow(tfButtons);
    lbTransfer = new QListWidget(grpTF);
    lbTransfer->setObjectName("lbTransfer");
    tf->addRow(lbTransfer);
    left->addWidget(grpTF);
    cl->addLayout(left);
    FChartFrame = new TFrameGridChart(cat);
    FChartFrame->Initialize();
    cGrid = FChartFrame->cGrid;
    cl->addWidget(FChartFrame, 1);
    const int catPage = FWizard->AddPage(cat, "Create Categories", "Define the categories by their transfer functions");
    // Refuses to continue while the list is empty, so the later pages have at least one category
    // to summarise and calculate.
    FWizard->Events(catPage).Next = [this] {
        if (lbTransfer->count() > 0)
            return true;
        AskUser("Please add at least one transfer function.", TMsgDlgType::mtInformation, {TMsgDlgBtn::mbOK});
        bAdd->setFocus();
        return false;
    };
    connect(lbGrids, &QListWidget::currentRowChanged, this, [this] {
        if (FCallBacks.Choose3DGrid)
            FCallBacks.Choose3DGrid();
    });
    connect(bHistogram, &QPushButton::clicked, this, [this] {
        if (FCallBacks.ExecuteHistogram)
            FCallBacks.ExecuteHistogram();
    });
    connect(bAdd, &QPushButton::clicked, this, [this] {
        const QString name = eName->text();
        // Compares with the part of each row before the first bracket and quietly adds nothing on
        // a match. The test is a case-sensitive substring search: with "Sand(40,5,normal)" listed,
        // "Sand" and "San" are turned down, while "Sand 2" and "sand" go through. An empty name
        // matches as soon as one row exists.
        for (int i = 0; i < lbTransfer->count(); ++i)
            if (lbTransfer->item(i)->text().section('(', 0, 0).contains(name))
                return;
        if (FCallBacks.AddCategorie)
            FCallBacks.AddCategorie();
    });
    connect(bRemove, &QPushButton::clicked, this, [this] {
        if (FCallBacks.RemoveCategorie)
            FCallBacks.RemoveCategorie();
    });

    auto *reg = new QWidget;
    auto *rl = new QVBoxLayout(reg);
    auto *grpRegions = new QGroupBox("Region Boundaries", reg);
    auto *rf = new QFormLayout(grpRegions);
    lbInside = new QListWidget(grpRegions);
    lbInside->setObjectName("lbInside");
    lbOutside = new QListWidget(grpRegions);
    lbOutside->setObjectName("lbOutside");
    rf->addRow("Inside:", lbInside);
    rf->addRow("Outside:", lbOutside);
    rl->addWidget(grpRegions);
    FWizard->AddPage(reg, "Region constraints", "Limit the calculation to regions");

    auto *dest = new QWidget;
    auto *df = new QFormLayout(dest);
    auto *folderRow = new QHBoxLayout;
    deOutputDir = new QLineEdit(dest);
    deOutputDir->setObjectName("deOutputDir");
    auto *bFolder = new QPushButton("...", dest);
    folderRow->addWidget(deOutputDir, 1);
    folderRow->addWidget(bFolder);
    connect(bFolder, &QPushButton::clicked, this, [this] {
        const QString d = QFileDialog::getExistingDirectory(this, "Output Directory:", deOutputDir->text());
        // The file dialog returns an empty string when cancelled, and the folder typed before is
        // then kept.
        if (!d.isEmpty())
            deOutputDir->setText(d);
    });
    leGridNamePrefix = new QLineEdit(dest);
    leGridNamePrefix->setObjectName("leGridNamePrefix");
    cbGroupNode = new QComboBox(dest);
    cbGroupNode->setObjectName("cbGroupNode");
    df->addRow("Output Directory:", folderRow);
    df->addRow("Output Grids Name Prefix (Optional):", leGridNamePrefix);
    df->addRow("Output Object Group Node:", cbGroupNode);
    const int destPage = FWizard->AddPage(dest, "Destination", "Select the directory where to keep your grids");
    FWizard->Events(destPage).Next = [this] {
        // The empty text needs its own test because QDir takes an empty path as the current
        // directory, which would pass exists().
        if (deOutputDir->text().isEmpty() || !QDir(deOutputDir->text()).exists()) {
            AskUser("Please select a valid directory.", TMsgDlgType::mtInformation, {TMsgDlgBtn::mbOK});
            deOutputDir->setFocus();
            return false;
        }
        // The destination goes to the model on leaving this page, so it is already set when Finish
        // calls Execute.
        if (FCallBacks.AssignDestination)
            FCallBacks.AssignDestination(deOutputDir->text(), leGridNamePrefix->text(), cbGroupNode->currentText());
        QStringList l = {"Destination folder: " + deOutputDir->text(), "Prefix name: " + leGridNamePrefix->text(),
                         "Categories to be created :"};
        // The summary is built here and not with the page, because the categories are known only
        // after the user has been through the earlier pages. Going back and pressing Next again
        // rewrites it.
        for (int i = 0; i < lbTransfer->count(); ++i)
            l << lbTransfer->item(i)->text();
        l << "Press Finish to start the calculation ...";
        mmSummary->setPlainText(l.join('\n'));
        return true;
    };

    auto *fin = new QWidget;
    auto *fl = new QVBoxLayout(fin);
    mmSummary = new QPlainTextEdit(fin);
    mmSummary->setObjectName("mmSummary");
    mmSummary->setReadOnly(true);
    fl->addWidget(mmSummary);
    FWizard->AddPage(fin, "Finish", "Press Finish to compute the probability grids");
    connect(FWizard, &TekWizardControl::FinishClicked, this, [this] {
        if (!FCallBacks.Execute)
            return;
        // A calculation error is logged, added to the summary and shown, and the dialog stays open
        // so the user can change the input and press Finish again.
        try {
            FCallBacks.Execute();
        } catch (const kv::EKvError &e) {
            LogCaught(QStringLiteral("TfrmTRANSWizardView"), QStringLiteral("Finish"));
            mmSummary->appendPlainText(e.Message());
            AskUser(e.Message(), TMsgDlgType::mtError, {TMsgDlgBtn::mbOK});
        }
    });
    connect(FWizard, &TekWizardControl::CancelClicked, this, [this] {
        if (FCallBacks.Cancel)
            FCallBacks.Cancel();
        reject();
    });

    // The scene's 3D grids, groups and regions.
    const QSignalBlocker block(lbGrids);
    std::vector<TekKvObject *> objects = TekKalvoraManager::GetKvObjectsOf<TekKvObject>();
    QStringList groups;
    // The first row of both region lists carries nullptr, so choosing "(none)" makes RegionInside
    // or RegionOutside return null. Row 0 is also the initial choice.
    lbInside->addItem(TransItem("(none)", nullptr));
    lbOutside->addItem(TransItem("(none)", nullptr));
    // Walks backwards, so rows appear in the reverse of the manager's order. The class name is
    // compared exactly, so that only plain TekKvObject nodes become groups and derived kinds do
    // not; the three nodes named in the test are left out as well.
    for (auto it = objects.rbegin(); it != objects.rend(); ++it) {
        TekKvObject *o = *it;
        if (auto *g = dynamic_cast<TekKvGrid3D *>(o))
            lbGrids->addItem(TransItem(g->DisplayName(), g));
        else if (auto *r = dynamic_cast<TekKvFenceRegion *>(o)) {
            lbInside->addItem(TransItem(r->DisplayName(), r));
            lbOutside->addItem(TransItem(r->DisplayName(), r));
        } else if (o->ClassName() == QLatin1String("TekKvObject")
                   && !QStringList{"Layers", "Regions", "Lights"}.contains(o->DisplayName()))
            groups << o->DisplayName();
    }
    lbInside->setCurrentRow(0);
    lbOutside->setCurrentRow(0);
    if (lbGrids->count() > 0)
        lbGrids->setCurrentRow(0);
    cbGroupNode->addItems(groups);
    if (cbGroupNode->findText("3D Grids") >= 0)
        cbGroupNode->setCurrentText("3D Grids");
    if (TqmRegistry *r = ProgramRegistry()) {
        r->GetValue(this);
        // Set after the general restore, so the folder saved under "GridFolder" is the one that
        // stays in the field.
        deOutputDir->setText(r->GetValue(this, "GridFolder", QString()));
    }
    FWizard->SetActivePage(0);
    resize(820, 560);
}

// Runs however the dialog was closed, so the settings and the folder are stored after Cancel too.
TfrmTRANSWizardView::~TfrmTRANSWizardView()
{
    if (TqmRegistry *r = ProgramRegistry()) {
        r->SetValue(this);
        r->SetValue(this, "GridFolder", deOutputDir->text());
    }
}

TekKvGrid3D *TfrmTRANSWizardView::SelectedGrid() const
{
    return TransObjectOf<TekKvGrid3D>(lbGrids->currentItem());
}

TekKvFenceRegion *TfrmTRANSWizardView::RegionInside() const
{
    return TransObjectOf<TekKvFenceRegion>(lbInside->currentItem());
}

TekKvFenceRegion *TfrmTRANSWizardView::RegionOutside() const
{
    return TransObjectOf<TekKvFenceRegion>(lbOutside->currentItem());
}

// The category belongs to the model's list, so the pointer must not be kept beyond the model's
// next change to it. Null means that no row is selected.
const TKvTRANSCategorie *TfrmTRANSWizardView::SelectedCategorie() const
{
    return TransObjectOf<const TKvTRANSCategorie>(lbTransfer->currentItem());
}

QString TfrmTRANSWizardView::CategoryName() const
{
    return eName->text();
}

double TfrmTRANSWizardView::CategoryMean() const
{
    return seMean->value();
}

double TfrmTRANSWizardView::CategorySTD() const
{
    return seSTD->value();
}

bool TfrmTRANSWizardView::CategoryLog() const
{
    return cbLog->isChecked();
}

// Listener for model changes. It starts from an empty list and chart each time, because old rows
// may point to categories that have since been removed. Without a grid the value range falls back
// to 0 to 1, and the histogram is drawn only once it is reported complete and is not empty.
void TfrmTRANSWizardView::OnDataChange(const std::vector<double> &AHistogram, bool AHistogramCompleted,
                                       const TKvTRANSCategories &ACategories, TekKvGrid3D *AGrid3D)
{
    TGrid *g = AGrid3D ? AGrid3D->Grid() : nullptr;
    const double gmin = g ? g->MinValue() : 0, gmax = g ? g->MaxValue() : 1;
    double a = RoundHalfEven(gmin), c = RoundHalfEven(gmax);
    if (FChartFrame->seXMin->value() < a)
        a = std::trunc(FChartFrame->seXMin->value());
    if (FChartFrame->seXMax->value() < c)
        c = std::trunc(FChartFrame->seXMax->value());
    lbTransfer->clear();
    FChartFrame->ClearAll();
    if (AHistogramCompleted && !AHistogram.empty()) {
        auto *bars = new QCPBars(cGrid->BottomAxis(), cGrid->LeftAxis());
        bars->setName("Histogram");
        QVector<double> x, y;
        for (size_t i = 0; i < AHistogram.size(); ++i) {
            // Bins are one unit wide and start at the grid minimum, and their shares are drawn as
            // percentages. With a minimum of 12.5, entry 3 holding 0.25 becomes a bar at 15.5 with
            // height 25.
            x << gmin + double(i);
            y << 100 * AHistogram[i];
        }
        bars->setData(x, y);
        bars->setWidth(0.9);
    }
    for (const auto &cat : ACategories) {
        const auto n = [](double v) { return QString::number(v, 'g', 15); };
        // Gives rows such as "Sand(40,5,normal)". The add button's name test relies on the name
        // standing before the first bracket.
        lbTransfer->addItem(TransItem(cat->Name + "(" + n(cat->Mean) + "," + n(cat->STD) + ","
                                          + (cat->Log ? "log normal" : "normal") + ")",
                                      cat.get()));
        QCPGraph *line = cGrid->addGraph();
        line->setName(cat->Name);
        QVector<double> x, y;
        // Takes 1000 evenly spaced samples, leaving out a and ending on c. For a = 0 and c = 200
        // the step is 0.2, so the samples run from 0.2 to 200.
        for (int k = 1; k <= 1000; ++k) {
            const double v = a + k * (c - a) / 1000;
            // A deviation of zero or less, or a log-normal curve at v of zero or less, gives 0 and
            // avoids a division by zero or the logarithm of a non-positive number.
            const double d = cat->STD > 0 ? (cat->Log ? (v > 0 ? LogNormalDensity(v, cat->Mean, cat->STD) : 0)
                                                      : NormalDensity(v, cat->Mean, cat->STD))
                                          : 0;
            x << v;
            // The factor 100 matches the bars: with bins one unit wide, density times 100 is
            // roughly the percentage expected per bin.
            y << 100 * d;
        }
        // The last argument tells QCustomPlot that the keys are already sorted, which holds as
        // long as c is not below a.
        line->setData(x, y, true);
    }
    FChartFrame->Update();
}

// Closes the dialog for success and failure alike. This ends exec() in ShowWizardView, whose
// clean-up then removes the listeners.
void TfrmTRANSWizardView::OnCalculationComplete(bool)
{
    reject();
}

// Builds the callbacks, creates the dialog, connects it to the model and blocks in exec() until it
// closes. It returns false at once without a manager, which the dialog's constructor needs to list
// the scene's objects. The callbacks read FWizardView when they run and not when they are created,
// so they may be built before it is set.
bool TTRANSController::ShowWizardView(QObject *AOwner)
{
    if (!KalvoraGlobal() || !KalvoraGlobal()->KalvoraManager())
        return false;
    TfrmTRANSWizardView::TCallBacks cb;
    cb.Execute = [this] {
        // Regions are read only at this point, so the model gets the choice that stands when
        // Finish is pressed.
        FModel.AsignRegionInside(FWizardView->RegionInside());
        FModel.AsignRegionOutside(FWizardView->RegionOutside());
        FModel.ExecuteCalculation();
    };
    cb.Cancel = [] {};
    cb.Choose3DGrid = [this] {
        if (TekKvGrid3D *g = FWizardView->SelectedGrid())
            FModel.AsignGrid3D(g);
    };
    cb.AddCategorie = [this] {
        // The new category is passed as a unique_ptr, so the model becomes its owner. The dialog
        // sees it again through OnDataChange.
        FModel.AddCategorie(std::make_unique<TKvTRANSCategorie>(0, FWizardView->CategoryName(),
                                                                FWizardView->CategoryMean(), FWizardView->CategorySTD(),
                                                                FWizardView->CategoryLog()));
    };
    cb.RemoveCategorie = [this] {
        if (const TKvTRANSCategorie *c = FWizardView->SelectedCategorie())
            FModel.RemoveCategorie(c);
    };
    cb.ExecuteHistogram = [this] { FModel.ComputeHistogram(); };
    cb.AssignDestination = [this](const QString &f, const QString &p, const QString &g) {
        FModel.AssignDestintation(f, p, g);
    };
    // An owner that is null or not a widget casts to null, and the dialog then opens without a
    // parent.
    auto view = std::make_unique<TfrmTRANSWizardView>(qobject_cast<QWidget *>(AOwner), cb);
    FWizardView = view.get();
    TfrmTRANSWizardView *v = FWizardView;
    // Undoes the connection when the inner block ends, also if exec() throws. The listeners go
    // first, so releasing the grid cannot call back into the dialog. The dialog is declared
    // outside that block and is still alive here, which V->ID() needs.
    struct TTransCleanUp
    {
        TTRANSController *C;
        TfrmTRANSWizardView *V;
        ~TTransCleanUp()
        {
            C->FModel.RemoveCalculationCompleteListener(V->ID());
            C->FModel.RemoveDataChangeListener(V->ID());
            C->FWizardView = nullptr;
            C->FModel.AsignGrid3D(nullptr);
        }
    };
    bool ok = false;
    {
        TTransCleanUp cleanUp{this, v};
        FModel.AddCalculationCompleteListener(v->ID(), [v](bool s) { v->OnCalculationComplete(s); });
        FModel.AddDataChangeListener(v->ID(), [v](const std::vector<double> &h, bool hc, const TKvTRANSCategories &c,
                                                  TekKvGrid3D *g) { v->OnDataChange(h, hc, c, g); });
        // Must follow the listener registration, so that a change reported for the first grid
        // reaches the chart and the list.
        if (TekKvGrid3D *g = v->SelectedGrid())
            FModel.AsignGrid3D(g);
        ok = v->exec() == QDialog::Accepted;
    }
    return ok;
}
