/*
 * Saves a list of grid files in one chosen format into one folder, each under its base name with
 * the format's extension. showEvent takes the dimension from the first grid in the list and fills
 * the format box to match; from then on the box index, called entry, selects the extension in
 * OutputName and the save call in Write. Execute checks the folder, the existing files and the
 * format, and only then starts writing. Each grid is read again from its file, so during the
 * export the list serves as a source of paths.
 */
#include "ekKalvoraToolBoxGridExport.h"

#include "ekToolboxToolDialogs.h"
#include "kvKalvoraGlobal.h"
#include "kvLog.h"
#include "kvUserQuestion.h"
#include "kvWaitCursor.h"
#include "qmGrid.h"
#include "qmProgress.h"
#include "qmRegistry.h"

#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

struct TGridExportFormat
{
    const char *Entry;
    const char *Ext;
};
// Entry 1 onward of each kind (0 is "(Select export format)").
constexpr TGridExportFormat kGridExport2D[] = {
    {"Surfer Binary Grid (*.grd)", "grd"}, {"Surfer ASCII Grid (*.grd)", "grd"},
    {"ArcInfo ASCII Grid (*.asc)", "asc"}, {"CSV File (*.csv)|*.csv|", "csv"},
    {"Space Separated (*.txt)", "txt"},    {"Vertical Mapper Grid (*.grd)", "grd"}};
// Both tables are tied by position to the case numbers in Write, so an entry added or moved here
// needs the same change there.
constexpr TGridExportFormat kGridExport3D[] = {
    {"Kalvora3D Grid File (*.grd3)", "grd3"}, {"CSV File (*.csv)", "csv"}, {"Space Separated (*.txt)", "txt"}};

} // namespace

// Entries are added in table order after the prompt, so index 0 means that nothing is chosen and
// index n stands for table row n - 1.
QStringList TfKalvoraToolBoxGridExport::FormatEntries(bool A2D)
{
    QStringList l{QStringLiteral("(Select export format)")};
    if (A2D)
        for (const auto &f : kGridExport2D)
            l << QString::fromLatin1(f.Entry);
    else
        for (const auto &f : kGridExport3D)
            l << QString::fromLatin1(f.Entry);
    return l;
}

QString TfKalvoraToolBoxGridExport::OutputName(const QString &AFolder, const QString &AGridFile, bool A2D, int AEntry)
{
    // AEntry has to be 1 or more, as 0 would read before the table. In 2D, entry 3 is row 2 with
    // asc, so top.v2.grd becomes top.v2.asc: completeBaseName drops only the last suffix.
    const char *ext = A2D ? kGridExport2D[AEntry - 1].Ext : kGridExport3D[AEntry - 1].Ext;
    return QDir(AFolder).filePath(QFileInfo(AGridFile).completeBaseName() + QStringLiteral(".")
                                  + QString::fromLatin1(ext));
}

// The same number means different formats: entry 2 is Surfer ASCII for 2D grids and CSV for 3D
// grids, so A2D has to be the value the format box was filled with. An entry outside the table
// writes nothing and reports nothing.
void TfKalvoraToolBoxGridExport::Write(TGrid &AGrid, const QString &AFileName, bool A2D, int AEntry)
{
    if (A2D)
        switch (AEntry) {
        case 1: AGrid.SaveSurferBinary7(AFileName); break;
        case 2: AGrid.SaveSurferASCII(AFileName); break;
        case 3: AGrid.SaveArcASCII(AFileName); break;
        case 4: AGrid.SaveCSV(AFileName); break;
        case 5: AGrid.SaveSpace(AFileName, false); break;
        case 6: AGrid.SaveVerticalMapper(AFileName); break;
        default: break;
        }
    else
        switch (AEntry) {
        case 1: AGrid.SaveGRD3Binary(AFileName); break;
        case 2: AGrid.SaveCSV(AFileName); break;
        case 3: AGrid.SaveSpace(AFileName, false); break;
        default: break;
        }
}

TfKalvoraToolBoxGridExport::TfKalvoraToolBoxGridExport(QWidget *AParent)
    : QDialog(AParent), FItemsGrid(std::make_unique<TekToolboxItems>(false))
{
    setObjectName(QStringLiteral("fKalvoraToolBoxGridExport"));
    setWindowTitle(QStringLiteral("Export Grids"));
    sgGrids = new QTableWidget(0, 2);
    sgGrids->setObjectName(QStringLiteral("sgGrids"));
    sgGrids->setHorizontalHeaderLabels({QStringLiteral("#"), QStringLiteral("Grid File")});
    sgGrids->setColumnWidth(0, 30);
    sgGrids->horizontalHeader()->setStretchLastSection(true);
    sgGrids->verticalHeader()->hide();
    sgGrids->setEditTriggers(QAbstractItemView::NoEditTriggers);
    eDestination = new QLineEdit;
    eDestination->setObjectName(QStringLiteral("eDestination"));
    eDestination->setReadOnly(true);
    bDestination = new QPushButton(QStringLiteral("..."));
    bDestination->setObjectName(QStringLiteral("bDestination"));
    cboFormat = new QComboBox;
    cboFormat->setObjectName(QStringLiteral("cboFormat"));
    auto *dest = new QHBoxLayout;
    dest->addWidget(eDestination, 1);
    dest->addWidget(bDestination);
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Grid Files:"), sgGrids);
    form->addRow(QStringLiteral("Destination Directory:"), dest);
    form->addRow(QStringLiteral("Export Format:"), cboFormat);
    bExecute = new QPushButton(QStringLiteral("Execute"));
    bExecute->setObjectName(QStringLiteral("bExecute"));
    bClose = new QPushButton(QStringLiteral("Close"));
    bClose->setObjectName(QStringLiteral("bClose"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(bExecute);
    buttons->addWidget(bClose);
    auto *top = new QVBoxLayout(this);
    top->addLayout(form);
    top->addLayout(buttons);
    connect(bDestination, &QPushButton::clicked, this, [this] {
        TqmRegistry *reg = ProgramRegistry();
        const QString start = reg ? reg->GetValue(TekKalvoraGlobal::GeneralSettingsKey(),
                                                  QStringLiteral("LastDirGridExport"), QDir::currentPath())
                                  : QDir::currentPath();
        const QString d = QFileDialog::getExistingDirectory(this, QStringLiteral("Destination Directory"), start);
        if (!d.isEmpty())
            eDestination->setText(d);
    });
    // Each change of the folder text is stored here, so the browse handler has only to set the
    // text; an empty text leaves the stored folder as it is.
    connect(eDestination, &QLineEdit::textChanged, this, [](const QString &AText) {
        if (TqmRegistry *reg = ProgramRegistry(); reg && !AText.isEmpty())
            reg->SetValue(TekKalvoraGlobal::GeneralSettingsKey(), QStringLiteral("LastDirGridExport"), AText);
    });
    connect(bExecute, &QPushButton::clicked, this, &TfKalvoraToolBoxGridExport::bExecuteClick);
    connect(bClose, &QPushButton::clicked, this, &QDialog::reject);
    if (TqmRegistry *reg = ProgramRegistry())
        reg->GetValue(TqmRegistry::GetFormKeyName(this), this);
}

TfKalvoraToolBoxGridExport::~TfKalvoraToolBoxGridExport()
{
    if (TqmRegistry *reg = ProgramRegistry())
        reg->SetValue(TqmRegistry::GetFormKeyName(this), this);
}

void TfKalvoraToolBoxGridExport::showEvent(QShowEvent *AEvent)
{
    auto *first = FItemsGrid->Count() > 0 ? dynamic_cast<TekToolboxItemGrid *>(FItemsGrid->Items(0)) : nullptr;
    // An empty list, a first item that is no grid, or one whose grid is not loaded counts as 2D.
    // The one answer holds for the whole list, since there is a single format box.
    FIs2D = !first || !first->Grid() || first->Grid()->Is2D();
    sgGrids->setRowCount(FItemsGrid->Count());
    for (int i = 0; i < FItemsGrid->Count(); ++i) {
        sgGrids->setItem(i, 0, new QTableWidgetItem(QString::number(i + 1)));
        sgGrids->setItem(i, 1, new QTableWidgetItem(FItemsGrid->Items(i)->FileName()));
    }
    // Refilled at each showing because the dimension may have changed; the choice goes back to the
    // prompt, so a format has to be picked anew.
    cboFormat->clear();
    cboFormat->addItems(FormatEntries(FIs2D));
    cboFormat->setCurrentIndex(0);
    QDialog::showEvent(AEvent);
}

void TfKalvoraToolBoxGridExport::bExecuteClick()
{
    const QString folder = eDestination->text();
    if (folder.isEmpty() || !QFileInfo(folder).isDir()) {
        eDestination->setFocus();
        ToolboxInform(QStringLiteral("Select output directory!"));
        return;
    }
    const int entry = cboFormat->currentIndex();
    // Entry 0 skips this check because OutputName cannot take it; the missing format is reported
    // further down.
    if (entry > 0) {
        QString conflicts;
        // The whole list is checked before the first write, so one existing file stops the run
        // with nothing written, and the names found are listed together.
        for (int i = 0; i < FItemsGrid->Count(); ++i)
            if (const QString f = OutputName(folder, FItemsGrid->Items(i)->FileName(), FIs2D, entry);
                QFileInfo::exists(f))
                conflicts += f + u'\n';
        if (!conflicts.isEmpty()) {
            ToolboxInform(QStringLiteral("The destination directory contain these conflicting files\nDelete the "
                                         "conflicting files or select another destination directory\n\n")
                          + conflicts);
            return;
        }
    }
    if (entry <= 0) {
        cboFormat->setFocus();
        ToolboxInform(QStringLiteral("Select export format!"));
        return;
    }
    {
        const kv::TWaitCursor busy;
        TfProgress progress(this);
        struct THide
        {
            TfProgress &P;
            ~THide() { P.Hide(); }
        } hide{progress};
        progress.Initialize(QStringLiteral("Exporting grids"), FItemsGrid->Count(), 1, true, true);
        for (int i = 0; i < FItemsGrid->Count(); ++i) {
            const QString source = FItemsGrid->Items(i)->FileName();
            try {
                // The file is opened anew and the grid lives for one round only, so this loop
                // holds no more than one loaded grid of its own at a time.
                TGrid grid(source);
                Write(grid, OutputName(folder, source, FIs2D, entry), FIs2D, entry);
            } catch (const kv::EKvError &e) {
                // One failing grid does not stop the others.
                LogCaught(QStringLiteral("TfKalvoraToolBoxGridExport"), QStringLiteral("bExecuteClick"));
                AskUser(e.Message(), TMsgDlgType::mtError, {TMsgDlgBtn::mbOK});
            }
            // This stands outside the try block, so a grid that failed still moves the progress
            // on. Stop is looked at only between grids, so the loop does not break off in the
            // middle of one.
            progress.UpdateStatus();
            if (progress.Stopped())
                break;
        }
    }
    ToolboxInform(QStringLiteral("Operation complete!"));
}
