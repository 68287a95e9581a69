/*
 * Runs a modal wizard that gathers a target folder, an area, ticked data objects and one file
 * format per kind of data, then hands them to the export model. The controller fills the view from
 * the model's three line lists and installs callbacks through which the view reaches the model
 * without knowing it. FinishClick reads the pages, calls the callbacks for 2D grids, 3D grids and
 * points in that order, and writes progress to the last page. Ticks and formats are matched by
 * position, so list rows and combo entries must keep the order of the data behind them. Closing
 * requests meet in done, which asks the user first.
 */
#include "kvFileExportWizard.h"

#include "kvExtentFrame.h"
#include "kvKalvoraGlobal.h"
#include "kvLog.h"
#include "kvUserQuestion.h"
#include "kvWizardControl.h"
#include "qmRegistry.h"
#include "qmTypes.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDesktopServices>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTime>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

#include <iterator>

namespace {

const char *const FileExportSeparator = "___________________________________________";

// Builds one checkable row per line, in the order given. A row shows only the caption (first) and
// keeps no link to the line; CheckedLines later finds the line again by row number, so rows must
// not be sorted, inserted or removed.
QListWidget *FileExportCheckList(QWidget *AParent, const TFileExportLines &ALines)
{
    auto *list = new QListWidget(AParent);
    for (const TFileExportLine &line : ALines) {
        auto *item = new QListWidgetItem(line.first, list);
        // Leaving out Qt::ItemIsSelectable means a row can be ticked but not highlighted.
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        // Qt draws a check box only once a check state has been set, so this is needed even though
        // nothing is ticked.
        item->setCheckState(Qt::Unchecked);
    }
    return list;
}

// Lays out a format box above an existing check list. The new combo box is handed back through
// ABox, and AList moves from its temporary parent to the page, which then owns both.
QWidget *FileExportFormatPage(QWidget *AParent, const QString &ALabel, QComboBox *&ABox, const QStringList &AEntries,
                              QListWidget *AList)
{
    auto *page = new QWidget(AParent);
    auto *v = new QVBoxLayout(page);
    auto *row = new QHBoxLayout;
    row->addWidget(new QLabel(ALabel, page));
    ABox = new QComboBox(page);
    ABox->addItems(AEntries);
    ABox->setCurrentIndex(0);
    row->addWidget(ABox, 1);
    v->addLayout(row);
    AList->setParent(page);
    v->addWidget(AList, 1);
    return page;
}

} // namespace

// Keeps its own copies of the line lists, since CheckedLines needs them after construction. The
// controls are all built first, then the wizard's events are connected, and only then are the
// stored settings read and the first page shown.
TfFileExportView::TfFileExportView(QWidget *AOwner, const TFileExportLines &AGrids2D, const TFileExportLines &AGrids3D,
                                   const TFileExportLines &APoints)
    : QDialog(AOwner), FLines2D(AGrids2D), FLines3D(AGrids3D), FLinesPoints(APoints)
{
    setObjectName(QStringLiteral("fFileExportView"));
    setWindowTitle(QStringLiteral("Export to Files"));
    setProperty("HelpContext", 10382);
    // These flags replace the dialog's default set, leaving a title bar with system menu and close
    // button but no minimise or maximise.
    setWindowFlags(Qt::Dialog | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint | Qt::WindowTitleHint);
    auto *outer = new QVBoxLayout(this);
    Wizard = new TekWizardControl(this);
    outer->addWidget(Wizard);

    // Welcome.
    auto *welcome = new QWidget(Wizard);
    auto *wv = new QVBoxLayout(welcome);
    mWelcome = new QPlainTextEdit(welcome);
    mWelcome->setReadOnly(true);
    mWelcome->setPlainText(
        QStringLiteral("This wizard enables fast export of model elements in user specified formats. The feature\n"
                       "facilitates easy interaction with third party software, like FeFlow, Mike She, ModFlow etc..\n"
                       "\n"
                       "Please Note: All data must be online."));
    wv->addWidget(mWelcome);
    // AddPage receives no page id here, so the order of these calls is what has to agree with the
    // pg constants used in Events, PageList and SetActivePage. A page inserted in the middle
    // shifts the ones after it.
    Wizard->AddPage(welcome, QStringLiteral("Welcome"),
                    QStringLiteral("This wizard exports data to a local folder, in a file format of your choice.\n"));

    // Output folder.
    auto *folder = new QWidget(Wizard);
    auto *fv = new QVBoxLayout(folder);
    fv->addWidget(new QLabel(QStringLiteral("Output Folder:"), folder));
    auto *frow = new QHBoxLayout;
    eOutputFolder = new QLineEdit(folder);
    eOutputFolder->setObjectName(QStringLiteral("eOutputFolder"));
    bBrowseFolder = new QToolButton(folder);
    bBrowseFolder->setText(QStringLiteral("..."));
    frow->addWidget(eOutputFolder, 1);
    frow->addWidget(bBrowseFolder);
    fv->addLayout(frow);
    fv->addStretch(1);
    connect(bBrowseFolder, &QToolButton::clicked, this, [this] {
        const QString dir =
            QFileDialog::getExistingDirectory(this, QStringLiteral("Output Folder"), eOutputFolder->text());
        // A cancelled folder dialog returns an empty string; the path already entered then stays.
        if (!dir.isEmpty())
            eOutputFolder->setText(QDir::toNativeSeparators(dir));
    });
    Wizard->AddPage(
        folder, QStringLiteral("Output Folder"),
        QStringLiteral("Select the target folder. Sub folder for each file type will be created by the wizard"));

    // Area.
    auto *area = new QWidget(Wizard);
    auto *av = new QVBoxLayout(area);
    rbSceneExtent = new QRadioButton(QStringLiteral("Current Scene Extent"), area);
    rbSceneExtent->setChecked(true);
    av->addWidget(rbSceneExtent);
    auto *sceneNote = new QLabel(QStringLiteral("Exports grids and points in the current scene extent only. To export "
                                                "the whole model you must have the entire model within Scene Extent."),
                                 area);
    sceneNote->setWordWrap(true);
    av->addWidget(sceneNote);
    // Both radio buttons have the same parent, so Qt makes them exclusive: checking one clears the
    // other. That is why FinishClick tests only this one to choose the area.
    rbOtherExtent = new QRadioButton(QStringLiteral("Other Extent"), area);
    av->addWidget(rbOtherExtent);
    av->addWidget(new QLabel(QStringLiteral("Export grids and point in the extent specified below."), area));
    auto *extentBox = new QGroupBox(QStringLiteral("Export Extent"), area);
    auto *ev = new QVBoxLayout(extentBox);
    frExtent = new TfrKalvoraExtent(extentBox);
    for (auto *edit : {frExtent->seMinX, frExtent->seMaxX, frExtent->seMinY, frExtent->seMaxY})
        edit->setSingleStep(100);
    frExtent->GetDefault();
    ev->addWidget(frExtent);
    av->addWidget(extentBox);
    av->addStretch(1);
    Wizard->AddPage(area, QStringLiteral("Model Area"),
                    QStringLiteral("Data are exported within a rectangular area. The exported area may be the current "
                                   "scene extent or any specified extent."));

    // The three kinds.
    clGrids2D = FileExportCheckList(Wizard, FLines2D);
    // The entries must stay in the order of the formats table in Grid2DFormat, which translates
    // the chosen index. The 3D grid and point boxes below are tied to Grid3DFormat and PointFormat
    // in the same way.
    Wizard->AddPage(
        FileExportFormatPage(Wizard, QStringLiteral("Grid File Format:"), cbGrid2DFormat,
                             {QStringLiteral("Surfer Binary Grid (*.grd)"), QStringLiteral("Surfer ASCII Grid (*.grd)"),
                              QStringLiteral("ArcInfo ASCII Grid (*.asc)"), QStringLiteral("CSV File (*.csv)"),
                              QStringLiteral("Space Separated (*.txt)"), QStringLiteral("Vertical Mapper Grid (*.grd)"),
                              QStringLiteral("Triplet File (*.trp)")},
                             clGrids2D),
        QStringLiteral("2D Grids"), QStringLiteral("Select the grids and the grid file format to export."));
    clGrids3D = FileExportCheckList(Wizard, FLines3D);
    Wizard->AddPage(
        FileExportFormatPage(Wizard, QStringLiteral("Grid File Format:"), cbGrid3DFormat,
                             {QStringLiteral("Kalvora3D Grid File (*.grd3)"), QStringLiteral("CSV File (*.csv)"),
                              QStringLiteral("Space Separated (*.txt)"), QStringLiteral("Triplet File (*.trp)")},
                             clGrids3D),
        QStringLiteral("3D Grids"), QStringLiteral("Select the grids and the grid file format to export."));
    clPoints = FileExportCheckList(Wizard, FLinesPoints);
    Wizard->AddPage(FileExportFormatPage(Wizard, QStringLiteral("Point File Format:"), cbPointFormat,
                                         {QStringLiteral("CSV File (*.csv)"), QStringLiteral("Space Separated (*.txt)"),
                                          QStringLiteral("Point File (*.pnt)"), QStringLiteral("Triplet File (*.trp)")},
                                         clPoints),
                    QStringLiteral("XYZ Points"), QStringLiteral("Select the XYZ Point objects to export."));

    // Finish.
    auto *finish = new QWidget(Wizard);
    auto *nv = new QVBoxLayout(finish);
    nv->addWidget(new QLabel(QStringLiteral("Status Report:"), finish));
    lbStatus = new QListWidget(finish);
    lbStatus->setObjectName(QStringLiteral("lbStatus"));
    nv->addWidget(lbStatus, 1);
    bOpenTargetFolder = new QPushButton(QStringLiteral("Open Target Folder..."), finish);
    // Stays disabled until an export has run to its end; entering the Finish page disables it
    // again.
    bOpenTargetFolder->setEnabled(false);
    nv->addWidget(bOpenTargetFolder, 0, Qt::AlignLeft);
    connect(bOpenTargetFolder, &QPushButton::clicked, this, [this] {
        QDesktopServices::openUrl(QUrl::fromLocalFile(QDir::fromNativeSeparators(eOutputFolder->text())));
    });
    Wizard->AddPage(finish, QStringLiteral("Finish"), QStringLiteral("Press \"Finish\" to export files."));

    // Buttons beside the pages.
    Wizard->SetJumpButtonsVisible(true);
    Wizard->SetHelpButtonVisible(true);
    bToStart = Wizard->ToStartButton();
    bToLast = Wizard->ToLastButton();
    bHelp = Wizard->HelpButton();
    bCheckAll = new QPushButton(QStringLiteral("Check All"), this);
    bUncheckAll = new QPushButton(QStringLiteral("Uncheck All"), this);
    for (QPushButton *b : {bCheckAll, bUncheckAll}) {
        // Push buttons in a QDialog are auto-default, so without this the Enter key could trigger
        // one of them and change a whole list of ticks.
        b->setAutoDefault(false);
        Wizard->ExtraButtonArea()->addWidget(b);
    }
    connect(bCheckAll, &QPushButton::clicked, this, [this] { CheckAll(true); });
    connect(bUncheckAll, &QPushButton::clicked, this, [this] { CheckAll(false); });

    Wizard->Events(pgOutputFolder).Next = [this] { return OutputFolderNext(); };
    // Each entry to the Finish page starts with an empty report, so lines from an earlier run are
    // not taken for the coming one.
    Wizard->Events(pgFinish).Enter = [this] {
        lbStatus->clear();
        bOpenTargetFolder->setEnabled(false);
    };
    connect(Wizard, &TekWizardControl::ActivePageChanged, this, [this](int APage) { ActivePageChanged(APage); });
    connect(Wizard, &TekWizardControl::FinishClicked, this, [this] { FinishClick(); });
    connect(Wizard, &TekWizardControl::CancelClicked, this, [this] { reject(); });

    // Reading comes after the controls exist, because the whole dialog is passed as the target.
    // Without a program registry the defaults set above remain.
    if (TqmRegistry *r = ProgramRegistry())
        r->GetValue(this);
    // Set after the connections, so that a page change signalled here already reaches
    // ActivePageChanged and the check buttons suit the first page.
    Wizard->SetActivePage(pgWelcome);
}

// Stores the settings however the dialog was closed, cancelled or not. The child widgets can still
// be read here, since QObject deletes them only after this body has finished.
TfFileExportView::~TfFileExportView()
{
    if (TqmRegistry *r = ProgramRegistry())
        r->SetValue(this);
}

// Translates the combo index through a table parallel to the box's entries: index 2, "ArcInfo
// ASCII Grid (*.asc)", gives expArcASCII. An index outside the table, such as -1 when nothing is
// selected, falls back to the first format.
TGridExportFileFormat TfFileExportView::Grid2DFormat() const
{
    static const TGridExportFileFormat formats[] = {
        TGridExportFileFormat::expSurferBin7, TGridExportFileFormat::expSurferASCII,
        TGridExportFileFormat::expArcASCII,   TGridExportFileFormat::expCSV,
        TGridExportFileFormat::expSpace,      TGridExportFileFormat::expVerticalMapper,
        TGridExportFileFormat::expTriplet};
    const int i = cbGrid2DFormat->currentIndex();
    return i >= 0 && i < int(std::size(formats)) ? formats[i] : formats[0];
}

// Works as Grid2DFormat but with its own table, because the same index means another format here:
// index 1 is expCSV for 3D grids and expSurferASCII for 2D grids.
TGridExportFileFormat TfFileExportView::Grid3DFormat() const
{
    static const TGridExportFileFormat formats[] = {TGridExportFileFormat::expGRD3Binary, TGridExportFileFormat::expCSV,
                                                    TGridExportFileFormat::expSpace, TGridExportFileFormat::expTriplet};
    const int i = cbGrid3DFormat->currentIndex();
    return i >= 0 && i < int(std::size(formats)) ? formats[i] : formats[0];
}

// A new point format needs an entry at the same position here and in the box on the points page.
// An index outside the table gives pExpCSV.
TPointExportFileFormat TfFileExportView::PointFormat() const
{
    static const TPointExportFileFormat formats[] = {TPointExportFileFormat::pExpCSV, TPointExportFileFormat::pExpSpace,
                                                     TPointExportFileFormat::pExpPoint,
                                                     TPointExportFileFormat::pExpTriplet};
    const int i = cbPointFormat->currentIndex();
    return i >= 0 && i < int(std::size(formats)) ? formats[i] : formats[0];
}

// Returns copies of the ticked lines in list order. With rows 0 and 2 ticked out of three, the
// result is lines[0] and lines[2]; with no ticks it is empty.
TFileExportLines TfFileExportView::CheckedLines(const QListWidget *AList) const
{
    // The list's address selects the matching data. A list that is neither of the two grid lists
    // is treated as the points list, so another kind of data needs its own case here.
    const TFileExportLines &lines = AList == clGrids2D ? FLines2D : AList == clGrids3D ? FLines3D : FLinesPoints;
    TFileExportLines r;
    // The loop ends at the shorter of the list and the data, so a row without a line behind it is
    // skipped.
    for (int i = 0; i < AList->count() && i < int(lines.size()); ++i)
        if (AList->item(i)->checkState() == Qt::Checked)
            r.push_back(lines[size_t(i)]);
    return r;
}

// Maps a page to its check list, or to null for pages without one. ActivePageChanged and CheckAll
// both depend on that null to leave the other pages alone.
QListWidget *TfFileExportView::PageList(int APage) const
{
    switch (APage) {
    case pg2DGrids: return clGrids2D;
    case pg3DGrids: return clGrids3D;
    case pgPoints: return clPoints;
    default: return nullptr;
    }
}

void TfFileExportView::ActivePageChanged(int APage)
{
    const bool lists = PageList(APage) != nullptr;
    bCheckAll->setEnabled(lists);
    bUncheckAll->setEnabled(lists);
}

// Changes only the list on the active page; ticks on the other pages are kept.
void TfFileExportView::CheckAll(bool AChecked)
{
    if (QListWidget *list = PageList(Wizard->ActivePage()))
        for (int i = 0; i < list->count(); ++i)
            list->item(i)->setCheckState(AChecked ? Qt::Checked : Qt::Unchecked);
}

// Guards leaving the folder page: after telling the user, it returns false when the trimmed text
// is blank or names no existing directory.
bool TfFileExportView::OutputFolderNext()
{
    const QString folder = eOutputFolder->text().trimmed();
    // Blank text needs its own test, because QDir takes an empty path as the current directory,
    // which would pass the exists check.
    if (folder.isEmpty() || !QDir(folder).exists()) {
        AskUser(QStringLiteral("Select output folder!"), TMsgDlgType::mtInformation, {TMsgDlgBtn::mbOK});
        return false;
    }
    return true;
}

void TfFileExportView::Status(const QString &ALine)
{
    lbStatus->addItem(ALine);
    lbStatus->scrollToBottom();
    // The export runs inside a click handler, so the event loop is not reached until it ends.
    // Handling pending events here lets the new line appear while the work goes on.
    QCoreApplication::processEvents();
}

// Exports the three kinds in turn within one try block, so an EKvError in one kind also skips the
// kinds after it. The wizard stays open afterwards and the user can change the choices and export
// again.
void TfFileExportView::FinishClick()
{
    // Override cursors are stacked, so this call needs exactly one restoreOverrideCursor on each
    // way out below.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    lbStatus->clear();
    // The browse button enters the path with native separators; it is turned back to Qt's forward
    // slashes before it goes to the callbacks.
    const QString folder = QDir::fromNativeSeparators(eOutputFolder->text().trimmed());
    const QString separator = QString::fromLatin1(FileExportSeparator);
    // Stays null when the current scene extent is chosen, and the callbacks receive that null.
    // Otherwise it holds the values from the extent frame. It is owned here, so the pointer passed
    // on is valid only during the calls.
    std::unique_ptr<TqmExtent> extent;
    if (rbOtherExtent->isChecked()) {
        extent = std::make_unique<TqmExtent>();
        frExtent->ReadControls(*extent);
    }
    const QString timeFormat = QLocale().timeFormat(QLocale::LongFormat);
    try {
        Status(QStringLiteral("Export Started ") + QTime::currentTime().toString(timeFormat));
        Status(separator);
        const TFileExportLines grids2D = CheckedLines(clGrids2D);
        Status(QStringLiteral("Exporting 2D Grids"));
        Status(QStringLiteral("  ") + QString::number(grids2D.size()) + QStringLiteral(" Grids"));
        // An unset callback is skipped, while its heading and count are still reported. With
        // nothing ticked the count reads 0 and the callback is called with an empty list.
        if (OnExport2DGrids)
            OnExport2DGrids(folder, grids2D, Grid2DFormat(), extent.get());
        Status(separator);
        const TFileExportLines grids3D = CheckedLines(clGrids3D);
        Status(QStringLiteral("Exporting 3D Grids"));
        Status(QStringLiteral("  ") + QString::number(grids3D.size()) + QStringLiteral(" Grids"));
        if (OnExport3DGrids)
            OnExport3DGrids(folder, grids3D, Grid3DFormat(), extent.get());
        Status(separator);
        const TFileExportLines points = CheckedLines(clPoints);
        Status(QStringLiteral("Exporting Points"));
        Status(QStringLiteral("  ") + QString::number(points.size()) + QStringLiteral(" Point Objects"));
        if (OnExportPoints)
            OnExportPoints(folder, points, PointFormat(), extent.get());
        Status(separator);
        Status(QStringLiteral("Export Finished ") + QTime::currentTime().toString(timeFormat));
    } catch (const kv::EKvError &e) {
        // The export ends here; the status list keeps the lines so far.
        LogCaught(QStringLiteral("TfFileExportView"), QStringLiteral("Finish"));
        // The wait cursor is removed before the message box opens, so the user answers it with a
        // normal pointer.
        QApplication::restoreOverrideCursor();
        AskUser(e.Message(), TMsgDlgType::mtError, {TMsgDlgBtn::mbOK});
        return;
    }
    QApplication::restoreOverrideCursor();
    bOpenTargetFolder->setEnabled(true);
    // Only the caption changes. The button still leads to reject, so closing after an export asks
    // for confirmation too.
    Wizard->CancelButton()->setText(QStringLiteral("Close"));
}

bool TfFileExportView::AskClose()
{
    return AskUser(QStringLiteral("Close the Export to Files wizard?"), TMsgDlgType::mtConfirmation,
                   {TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo})
           == TModalResult::mrYes;
}

// QDialog's accept and reject both end here, which makes it the one place to ask. On No it returns
// without calling QDialog::done, so the dialog stays open and the result code is dropped.
void TfFileExportView::done(int AResult)
{
    // FClosing is true while QDialog::done runs. A nested close request in that time returns at
    // once instead of asking a second time.
    if (FClosing || !AskClose())
        return;
    FClosing = true;
    QDialog::done(AResult);
    FClosing = false;
}

void TfFileExportView::closeEvent(QCloseEvent *AEvent)
{
    // The system menu's close goes through done (reject), which asks.
    AEvent->ignore();
    // Since the event was ignored, the window goes away only if the user confirms and
    // QDialog::done hides it.
    reject();
}

// ---- the controller ------------------------------------------------------------------

TFileExportController::TFileExportController(QWidget *AOwner, TekKalvoraManager *AKalvoraManager)
    : FModel(std::make_unique<TFileExportModel>(AKalvoraManager))
{
    // The model must exist before the view, which takes its three lists in the constructor. They
    // are read once, so objects added later do not appear in this wizard.
    FView = std::make_unique<TfFileExportView>(AOwner, FModel->Grids2D(), FModel->Grids3D(), FModel->Points());
    // The callbacks capture this plain pointer and do not own the model; the controller does.
    TFileExportModel *model = FModel.get();
    FView->OnExport2DGrids = [model](const QString &AFolder, const TFileExportLines &ALines,
                                     TGridExportFileFormat AFormat, const TqmExtent *AExtent) {
        model->ExportSurfaces(AFolder, ALines, AFormat, AExtent);
    };
    FView->OnExport3DGrids = [model](const QString &AFolder, const TFileExportLines &ALines,
                                     TGridExportFileFormat AFormat, const TqmExtent *AExtent) {
        model->Export3DGrids(AFolder, ALines, AFormat, AExtent);
    };
    FView->OnExportPoints = [model](const QString &AFolder, const TFileExportLines &ALines,
                                    TPointExportFileFormat AFormat, const TqmExtent *AExtent) {
        model->ExportPoints(AFolder, ALines, AFormat, AExtent);
    };
}

TFileExportController::~TFileExportController()
{
    // The view is still alive at this point with callbacks that hold the model's pointer, so
    // nothing run by the view's destruction may call them.
    FModel.reset();
    FView.reset();
}

// Blocks until the dialog closes. Finishing an export does not accept the dialog, and the closing
// paths here use reject, so the result is QDialog::Rejected even after a successful export and
// does not tell whether files were written.
int TFileExportController::ShowModal()
{
    return FView->exec();
}
