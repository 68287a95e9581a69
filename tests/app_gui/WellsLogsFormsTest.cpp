// The property forms of wells and well logs, opened by "Object Properties..."
// of the object manager: a setting on every page reaches the object on
// "Apply" and survives "Save Project As..." and "Open Project..."; the
// questions before a data refresh, the dataset checks, and "OK" that stays
// open when a question was cancelled.
#include "AppFixture.h"
#include "kvAddDataWizard.h"
#include "kvProgramManagers.h"
#include "kvWizardControl.h"
#include "kvWellDatasetDialog.h"
#include "kvAttributeGroup.h"
#include "kvODVModels.h"
#include "TestUtils.h"

#include "kvDatasetInfo.h"
#include "kvDatasetLogs.h"
#include "kvDatasetWells.h"
#include "kvDatasetWellsFieldInfo.h"
#include "kvDatasetODV.h"
#include "kvDatasetODVFieldInfo.h"
#include "kvInterpolation.h"
#include "qmChartEditor.h"
#include "kvKalvoraSettings.h"
#include "kvSource.h"
#include "kvSourceADO.h"
#include "kvWellFieldForms.h"
#include "qmColorScale.h"
#include "kvDatasetManager.h"
#include "kvDatasetsInProgram.h"
#include "kvKalvora.h"
#include "kvKalvoraManager.h"
#include "kvKalvoraManagerMenus.h"
#include "kvKalvoraManagerTree.h"
#include "kvLabelFrames.h"
#include "kvLabels.h"
#include "kvLogs.h"
#include "kvCacheFile.h"
#include "kvCacheManager.h"
#include "kvLogsChartsEditor.h"
#include "kvLogsEditor.h"
#include "kvMainForm.h"
#include "kvReportOutput.h"
#include "kvSmallForms.h"
#include "kvSourcesInProgram.h"
#include "kvUserQuestion.h"
#include "kvWelcome.h"
#include "kvWells.h"
#include "kvWellsEditor.h"
#include "kvODVModelsEditor.h"
#include "kvDatasetFrames.h"

extern "C" {
#include <uwmf.h>
}

#include <QAction>
#include <QApplication>
#include <QMouseEvent>
#include <QDir>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGraphicsItem>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QDomDocument>
#include <QTableWidget>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPainter>
#include <QPointer>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QRegularExpression>
#include <QSettings>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>

namespace {

// Looks the command up by its visible caption, first in the menu whose text is exactly "File",
// then among that menu's entries. Both comparisons are exact, so an ampersand or a changed
// ellipsis in a caption makes it return null, which SaveAsAndOpen reports through its ASSERT_NE
// checks.
QAction *WellsFormsFileCommand(QMainWindow &AWindow, const QString &ACaption)
{
    for (QAction *m : AWindow.menuBar()->actions())
        if (m->text() == QLatin1String("File") && m->menu())
            for (QAction *a : m->menu()->actions())
                if (a->text() == ACaption)
                    return a;
    return nullptr;
}

// Chooses AFileName in the next file dialog that is shown.
void WellsFormsChooseFile(const QString &AFileName, int ATries = 30000)
{
    QTimer::singleShot(10, qApp, [AFileName, ATries] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *d = qobject_cast<QFileDialog *>(w); d && d->isVisible()) {
                const QFileInfo info(AFileName);
                // The directory is set first and the bare file name second. The name is also
                // written straight into the dialog's edit field, so a file that does not exist
                // yet, as with "Save Project As...", is entered in the same way as an existing
                // one.
                d->setDirectory(info.absolutePath());
                d->selectFile(info.fileName());
                if (auto *name = d->findChild<QLineEdit *>(QStringLiteral("fileNameEdit")))
                    name->setText(info.fileName());
                // QFileDialog declares accept() protected while QDialog has it public, so the call
                // goes through the base class. It is virtual, so the file dialog's own checking of
                // the name still runs.
                static_cast<QDialog *>(d)->accept();
                // An accepted dialog is hidden and the work is done. If it is still visible the
                // name was not taken, and the break below leads to another try in 10 ms instead of
                // leaving the test blocked on an open dialog.
                if (!d->isVisible())
                    return;
                break;
            }
        if (ATries > 0)
            WellsFormsChooseFile(AFileName, ATries - 1);
    });
}

// Plays the user's part on the report system's output setup each time it
// opens: notes what it offers and chooses Destination with its OK button.
struct ReportOutputAnswers
{
    // The timer polls for as long as the object lives, so one instance can answer several openings
    // in a row, as in the test that prints three reports. Two instances alive at once would both
    // act on the same dialog, which is why the tests limit each one with a scope.
    explicit ReportOutputAnswers(TekReportDestination ADestination) : Destination(ADestination)
    {
        Timer.setInterval(10);
        QObject::connect(&Timer, &QTimer::timeout, [this] {
            // Any other modal window, or none, is ignored until the next tick. The test can
            // therefore create this object long before the setup dialog opens, while the chart
            // editor is still the active modal window.
            auto *d = qobject_cast<TfReportOutputOptions *>(QApplication::activeModalWidget());
            if (!d)
                return;
            // The OK click below closes the dialog within the same tick, so Seen rises by one per
            // opening and tests can compare it with the number of reports they printed.
            ++Seen;
            Title = d->windowTitle();
            Offered.clear();
            for (QRadioButton *b : {d->rbPrinter, d->rbPreview, d->rbFile})
                if (b->isEnabled())
                    Offered << b->text();
            // The preselected destination must be read before the click on the choice below,
            // otherwise Checked would just repeat Destination and say nothing about the dialog's
            // default.
            Checked = d->Destination();
            // A destination other than printer or file falls through to the preview button, so the
            // three values of the enumeration used in these tests are covered by two comparisons.
            QRadioButton *choice = Destination == TekReportDestination::rdPrinter ? d->rbPrinter
                                   : Destination == TekReportDestination::rdFile  ? d->rbFile
                                                                                  : d->rbPreview;
            choice->click();
            d->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok)->click();
        });
        Timer.start();
    }
    // The timer's callback holds a pointer to this object, so a copy would have a timer of its own
    // without that connection. Copying is therefore ruled out.
    ReportOutputAnswers(const ReportOutputAnswers &) = delete;
    ReportOutputAnswers &operator=(const ReportOutputAnswers &) = delete;
    TekReportDestination Destination;
    int Seen = 0;
    QString Title;
    QStringList Offered;
    // This start value has a meaning only once Seen is above zero, since it is replaced at the
    // first opening of the dialog.
    TekReportDestination Checked = TekReportDestination::rdPrinter;
    QTimer Timer;
};

// The first page of a print preview as the preview draws it, AWidth pixels wide.
QImage PreviewFirstPage(QPrintPreviewWidget &APreview, int AWidth)
{
    auto *view = APreview.findChild<QGraphicsView *>();
    if (!view || !view->scene())
        return {};
    // One item per page, the pages from the top down; each item's bounding
    // box is the sheet with a border for its shadow.
    QGraphicsItem *first = nullptr;
    // Items with a parent are parts of a page and are skipped. Among the top-level ones the
    // smallest y in the scene is the first page, whatever order the scene lists them in.
    for (QGraphicsItem *i : view->scene()->items())
        if (!i->parentItem() && (!first || i->scenePos().y() < first->scenePos().y()))
            first = i;
    if (!first)
        return {};
    const QRectF box = first->boundingRect();
    // The box starts at a negative offset equal to the border, so adding twice that offset to its
    // size removes the border on both sides. A box that starts at -25 and is 650 wide gives a
    // sheet of 650 - 50 = 600, starting at 0.
    const QRectF sheet =
        first->mapRectToScene(QRectF(0, 0, box.width() + 2 * box.left(), box.height() + 2 * box.top()));
    // The height follows from the sheet's proportions: an A4 page at 827 pixels wide becomes 827 *
    // 297 / 210, rounded to 1170 pixels. The white fill matters because a new QImage holds
    // undefined pixels and the dark-pixel counts would pick those up.
    QImage page(AWidth, int(std::lround(AWidth * sheet.height() / sheet.width())), QImage::Format_RGB32);
    page.fill(Qt::white);
    QPainter painter(&page);
    view->scene()->render(&painter, QRectF(page.rect()), sheet);
    return page;
}

// The share of dark pixels in each square centimetre of a page 21 cm wide.
std::vector<double> DarkPerSquareCentimetre(const QImage &APage)
{
    const double px = APage.width() / 21.0;
    // A last partial row is dropped. A page 827 by 1170 pixels has 39.38 pixels to the centimetre
    // and so 29 full rows, or 609 cells, and the lowest 0.7 cm is not counted.
    const int rows = int(APage.height() / px);
    std::vector<double> cells;
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < 21; ++c) {
            int dark = 0, all = 0;
            // Each cell ends at the truncated pixel where the next one begins, so neighbouring
            // cells share no pixel and leave none out although 39.38 is not a whole number.
            for (int y = int(r * px); y < int((r + 1) * px); ++y)
                for (int x = int(c * px); x < int((c + 1) * px); ++x, ++all)
                    dark += qGray(APage.pixel(x, y)) < 160 ? 1 : 0;
            // A picture so small that a cell contains no pixel gives 0 for that cell instead of a
            // division by zero.
            cells.push_back(all ? double(dark) / all : 0);
        }
    return cells;
}

using WellsFormsManagers = kvtest::TProgramManagers;

// Each test starts the application with a new project and drives the real forms through their
// widgets. The texts of messages and questions are collected in asked, and answer holds the reply
// they get, so a test clears the first and sets the second before the click it wants to observe.
class WellsLogsForms : public AppFixture
{
protected:
    void SetUp() override
    {
        // The base fixture is set up before the main window is created, and TearDown goes the
        // other way round, so the window lives entirely inside the time the base fixture is ready.
        AppFixture::SetUp();
        main = StartWithNewProject();
    }
    void TearDown() override
    {
        // Destroying the window explicitly is needed because main is a member of this class and
        // would otherwise outlive the base fixture's TearDown.
        main.reset();
        AppFixture::TearDown();
    }
    template <typename T> T *AddObject(const QString &AName)
    {
        // The new object is handed to the scene's root as its first child and is not deleted by
        // the test. The tree is refreshed afterwards so that the object has a node which
        // OpenProperties can select.
        auto *o = new T;
        TekKalvoraManager::Scene()->KvRootObject()->Insert(0, o);
        o->SetDisplayName(AName);
        main->KalvoraManager()->RefreshTree();
        return o;
    }
    // A logs object of that name on a logs dataset of its own in the program's dataset manager.
    TekKvLogs *AddLogsOfDataset(const QString &AName, const QString &ADataset)
    {
        // The dataset holds no data; it exists so that the logs object refers to an applied one.
        // Without a dataset the logs form keeps its two chart setup buttons disabled, as the test
        // of the logs pages checks, and the chart editor could not be opened.
        auto ds = std::make_unique<TekKvDatasetLogs>();
        ds->SetDatasetName(ADataset);
        KalvoraDatasetManager()->Add(std::move(ds));
        auto *logs = AddObject<TekKvLogs>(AName);
        logs->SetDatasetName(ADataset);
        return logs;
    }
    // "Object Properties..." of the object manager on the object.
    template <typename TForm> TForm *OpenProperties(TekKvObject *AObject)
    {
        // The properties command works on the tree's selection, so the order matters: refresh the
        // tree, select the object's node, update the actions for that selection, and only then
        // trigger the command.
        TekKalvoraManagerTree *tree = main->KalvoraManager();
        tree->RefreshTree();
        tree->SelectNode(tree->NodeOfObject(AObject));
        tree->Menus()->UpdateManagerActions();
        EXPECT_EQ(tree->SelectedKvObject(), AObject);
        QAction *properties = main->Action(QStringLiteral("aManagerObjectProperties"));
        // EXPECT is used together with a plain return because the ASSERT macros can only be used
        // in functions that return void.
        EXPECT_NE(properties, nullptr);
        if (!properties)
            return nullptr;
        EXPECT_TRUE(properties->isEnabled());
        properties->trigger();
        pump();
        // The form is read back from the object itself. When a form of another class has opened,
        // the cast gives null, and the caller's ASSERT_NE turns that into a failure about the
        // wrong form.
        return dynamic_cast<TForm *>(AObject->Editor());
    }
    template <typename T> static T *Find(const QString &AName)
    {
        // The filter makes the search skip objects of another class that carry the same name, so
        // the cast of the result fails only when nothing was found. Null is returned in that case.
        return dynamic_cast<T *>(
            TekKalvoraManager::GetKvObject(AName, [](TekKvObject *o) { return dynamic_cast<T *>(o) != nullptr; }));
    }
    // "Save Project As..." to a file, then "Open Project..." of it.
    void SaveAsAndOpen(const QString &AFileName)
    {
        QAction *saveAs = WellsFormsFileCommand(*main, QStringLiteral("Save Project As..."));
        QAction *open = WellsFormsFileCommand(*main, QStringLiteral("Open Project..."));
        ASSERT_NE(saveAs, nullptr);
        ASSERT_NE(open, nullptr);
        // The reply and the file chooser must be in place before trigger(), because the command
        // blocks on its dialog. The file is then checked on disk, and the collected messages are
        // printed if it is not there.
        answer = TModalResult::mrOk;
        WellsFormsChooseFile(AFileName);
        saveAs->trigger();
        pump();
        ASSERT_TRUE(QFile::exists(AFileName)) << asked.join(u'\n').toStdString();
        // Questions raised while opening are answered with No. After this step callers look their
        // object up again with Find and use the result, since the pointer from before belongs to
        // the project that was replaced.
        answer = TModalResult::mrNo;
        WellsFormsChooseFile(AFileName);
        open->trigger();
        pump();
    }

    std::unique_ptr<TfMain> main;
    // Numbers the PDF files of the three-wells test. It is raised each time the file name is asked
    // for, so afterwards it is also the count of reports that reached that question.
    int logs_printed = 0;
};

// One setting on a page of a form: set in the form, then checked on the object.
template <typename TForm, typename TObject> struct WellsFormsPageCase
{
    // Must equal the caption of the tab at the same index as the case, because the loops over the
    // cases use one index for both the tab and the setting.
    const char *Page;
    std::function<void(TForm &)> Set;
    // Runs twice, on the object that was edited and later on the one read back from the project
    // file, so it may compare values only and not identities.
    std::function<bool(TObject &)> Check;
};

} // namespace

// All pages are edited first and applied with a single click, so a page that fails to write its
// value, or one that overwrites another page's value, shows up by name in the checks. The same
// checks then run on the reopened project, and finally the form is opened from the reopened object
// to see the values travel back into the widgets.
TEST_F(WellsLogsForms, EveryWellsPageReachesTheObjectAndSurvivesSaveAndOpen)
{
    const WellsFormsManagers managers;
    TekKvWells *wells = AddObject<TekKvWells>(QStringLiteral("Wells A"));
    using TCase = WellsFormsPageCase<TfKvWellsEditor, TekKvWells>;
    // One entry per tab in tab order. Where the entry ticks or unticks a box, the value is the
    // opposite of what the object had before, otherwise the check would also pass for a page that
    // writes nothing. The label height is stored negated: 17 in the form becomes -17 on the
    // object.
    const TCase cases[] = {
        {"General", [](TfKvWellsEditor &f) { f.mRemark->setPlainText(QStringLiteral("Checked 2024")); },
         [](TekKvWells &w) { return w.Remark() == QStringLiteral("Checked 2024"); }},
        {"Data", [](TfKvWellsEditor &f) { f.cbMergeLayers->setChecked(false); },
         [](TekKvWells &w) { return !w.MergeWellLayers; }},
        {"Geometry", [](TfKvWellsEditor &f) { f.bPerformance->click(); },
         [](TekKvWells &w) { return w.Slices == 3 && w.LayersDist == 2500 && w.MaxDist == 5000; }},
        {"Material", [](TfKvWellsEditor &f) { f.seScreensOpacity->setValue(0.3); },
         [](TekKvWells &w) {
             // The opacity is compared as a float with a small tolerance, since 0.3 has no exact
             // binary form and the value passes from a double in the spin box to the material.
             // Both sides of the screens' material must get it.
             return std::abs(w.FilterMaterial().FrontProperties().DiffuseAlpha() - 0.3f) < 1e-4f
                    && std::abs(w.FilterMaterial().BackProperties().DiffuseAlpha() - 0.3f) < 1e-4f;
         }},
        {"Screens", [](TfKvWellsEditor &f) { f.seScreenThickness->setValue(2.5); },
         [](TekKvWells &w) { return w.FilterThickness == 2.5; }},
        {"Water Levels", [](TfKvWellsEditor &f) { f.seWaterHeight->setValue(3.5); },
         [](TekKvWells &w) { return w.WaterLevelHeight == 3.5; }},
        {"ID Labels", [](TfKvWellsEditor &f) { f.frLabelTop->cbVisible->setChecked(false); },
         [](TekKvWells &w) { return !w.LabelTopSettings()->Visible; }},
        {"Layer Labels", [](TfKvWellsEditor &f) { f.frLabelDepth->cbVisible->setChecked(true); },
         [](TekKvWells &w) { return w.LabelLayerSettings()->Visible; }},
        {"Profile",
         [](TfKvWellsEditor &f) {
             f.cbProLabelID->setChecked(true);
             f.seProLabelIDHeight->setValue(17);
         },
         [](TekKvWells &w) { return w.ProLabelID && w.ProLabelIDHeight == -17; }},
        {"Interpretation", [](TfKvWellsEditor &f) { f.frInterpretation->leSnapPrefix->setText(QStringLiteral("W_")); },
         [](TekKvWells &w) { return w.SnapPrefix == QStringLiteral("W_"); }},
    };
    // Known starting values for the two label pages: the cases hide the ID label and show the
    // layer label, so each must begin in the other state.
    wells->LabelTopSettings()->Visible = true;
    wells->LabelLayerSettings()->Visible = false;

    auto *form = OpenProperties<TfKvWellsEditor>(wells);
    ASSERT_NE(form, nullptr) << "the wells form opens, not the group form";
    EXPECT_TRUE(form->windowTitle().startsWith(QStringLiteral("Wells"))) << form->windowTitle().toStdString();
    // A new tab without a case, or a removed one, stops the test here before the loop uses the
    // index for both lists.
    ASSERT_EQ(form->pcMain->count(), int(std::size(cases)));
    for (int i = 0; i < int(std::size(cases)); ++i) {
        EXPECT_EQ(form->pcMain->tabText(i), QString::fromLatin1(cases[i].Page));
        cases[i].Set(*form);
    }
    asked.clear();
    form->bApply->click();
    pump();
    // None of these settings may raise a question. A message at this point would mean that one of
    // the edits wants a data refresh, which this object without a dataset cannot do.
    EXPECT_TRUE(asked.isEmpty()) << asked.join('|').toStdString();
    for (const TCase &c : cases)
        EXPECT_TRUE(c.Check(*wells)) << c.Page << " after Apply";
    form->close();
    pump();

    SaveAsAndOpen(tmp.filePath(QStringLiteral("wells.kvmod")));
    TekKvWells *reopened = Find<TekKvWells>(QStringLiteral("Wells A"));
    ASSERT_NE(reopened, nullptr);
    for (const TCase &c : cases)
        EXPECT_TRUE(c.Check(*reopened)) << c.Page << " after save and open";

    // A double click on its node in the object manager opens the same form.
    TekKalvoraManagerTree *tree = main->KalvoraManager();
    tree->RefreshTree();
    // The node is looked up in the refreshed tree because the reopened object is a new one.
    TekKvNode *node = tree->NodeOfObject(reopened);
    ASSERT_NE(node, nullptr);
    tree->SelectNode(node);
    // The rectangle is in the coordinates of the tree's viewport, so the double click below has to
    // be sent to the viewport and not to the tree widget.
    const QPoint at = tree->visualRect(tree->Model()->IndexOf(node)).center();
    QTest::mouseDClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    // The tree opens it when the double click has finished.
    (void)QTest::qWaitFor([&] { return reopened->Editor() != nullptr; }, 10000 * kvtest::timeFactor());
    pump();
    // The widgets must show the stored values again. The height reads 17 although the object holds
    // -17, so the form turns the sign on both ways.
    auto *again = dynamic_cast<TfKvWellsEditor *>(reopened->Editor());
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->frInterpretation->leSnapPrefix->text(), QStringLiteral("W_"));
    EXPECT_EQ(again->seProLabelIDHeight->value(), 17);
    again->close();
    pump();
}

// Switching screens on needs data that was not loaded, so the form asks first, and the three
// answers lead to three different outcomes that the table spells out. The second half checks edits
// and buttons that must not ask, or that answer with a message.
TEST_F(WellsLogsForms, WellsQuestionsBeforeARefreshAndTheDatasetChecks)
{
    const WellsFormsManagers managers;
    TekKvWells *wells = AddObject<TekKvWells>(QStringLiteral("Wells B"));
    // Both are switched off so that ticking the screens box in the form is a real change and the
    // water level adds no question of its own.
    wells->FilterVisible = false;
    wells->WaterLevelVisible = false;
    const QString screensQuestion = QStringLiteral("Data must be refreshed when adding screens\rThis may be very slow "
                                                   "for certain data sources.\r\rDo you still want to add screens?");
    struct Case
    {
        const char *Name;
        TModalResult Answer;
        bool ScreensAfter;    // on the object after the click
        bool ThicknessAfter;  // the other edit applied
        bool AskedForDataset; // a refresh was wanted: without a dataset it is refused
        bool StaysOpen;       // "OK" pressed
        bool OnDataPage;      // the page shown when it stays
    };
    // Traced for Yes: the screens are switched on and the thickness written, then the wanted
    // refresh finds no dataset, the message "Select well dataset!" appears and the form stays open
    // on the data page. With Cancel neither value is written, not even the thickness, and the page
    // of the screens stays in front.
    const Case cases[] = {
        {"No: unchecked, the rest applied", TModalResult::mrNo, false, true, false, false, false},
        {"Yes: refresh wanted, no dataset", TModalResult::mrYes, true, true, true, true, true},
        {"Cancel: nothing written, form open", TModalResult::mrCancel, false, false, false, true, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        // The object is shared by the cases, so both values are put back before each one. After
        // the Yes case the screens are on, and without this reset the next form would open with
        // the box ticked and would ask nothing.
        wells->FilterVisible = false;
        wells->FilterThickness = 1;
        auto *form = OpenProperties<TfKvWellsEditor>(wells);
        ASSERT_NE(form, nullptr);
        // A closed form may be destroyed during pump(), after which the plain pointer must not be
        // used. The guard turns null then, and the checks below read a null guard and a hidden
        // form both as closed.
        QPointer<TfKvWellsEditor> guard(form);
        form->cbScreensVisible->setChecked(true);
        form->seScreenThickness->setValue(4);
        asked.clear();
        answer = c.Answer;
        form->bOK->click();
        pump();
        // Guards the call to first() on the next line, which is not allowed on an empty list.
        ASSERT_FALSE(asked.isEmpty());
        EXPECT_EQ(asked.first(), screensQuestion);
        EXPECT_EQ(wells->FilterVisible, c.ScreensAfter);
        EXPECT_EQ(wells->FilterThickness == 4, c.ThicknessAfter);
        EXPECT_EQ(asked.contains(QStringLiteral("Select well dataset!")), c.AskedForDataset)
            << asked.join('|').toStdString();
        EXPECT_EQ(!guard.isNull() && guard->isVisible(), c.StaysOpen);
        if (guard) {
            EXPECT_EQ(guard->pcMain->currentWidget(), c.OnDataPage ? guard->tsData : guard->tsScreens);
            guard->close();
            pump();
        }
    }

    // Only the default offset changed while screens are hidden: no question.
    auto *form = OpenProperties<TfKvWellsEditor>(wells);
    ASSERT_NE(form, nullptr);
    // The last case was cancelled, so the object still has its screens hidden and this leaves the
    // box as it was. The offset is then the one difference, and it is written without reloading
    // data.
    form->cbScreensVisible->setChecked(false);
    form->seScreenDefaultOffset->setValue(7);
    asked.clear();
    form->bApply->click();
    pump();
    EXPECT_TRUE(asked.isEmpty()) << asked.join('|').toStdString();
    EXPECT_EQ(wells->FilterDefaultOffset, 7);

    // "Export Nimbora File..." of an object without wells says so.
    asked.clear();
    form->bExportNimbora->click();
    pump();
    EXPECT_EQ(asked, QStringList{QStringLiteral("There are no wells within the scene extent to export")});
    asked.clear();

    // "Refresh Data..." without a dataset: the message on the "Data" page.
    answer = TModalResult::mrOk;
    form->bRefresh->click();
    pump();
    // Exactly one message: the refresh stops at the missing dataset and does not go on to report a
    // second problem.
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked.first(), QStringLiteral("Select well dataset!"));
    EXPECT_EQ(form->pcMain->currentWidget(), form->tsData);

    // The water level's label box waits for the level itself and says so.
    form->cbProWaterLevel->setChecked(false);
    EXPECT_FALSE(form->cbProWaterLevelLabel->isEnabled());
    EXPECT_FALSE(form->cbProWaterLevelLabel->toolTip().isEmpty());
    form->cbProWaterLevel->setChecked(true);
    EXPECT_TRUE(form->cbProWaterLevelLabel->isEnabled());
    EXPECT_TRUE(form->cbProWaterLevelLabel->toolTip().isEmpty());
    form->close();
    pump();
}

// Follows the same plan as the test of the wells pages, with one case per tab, a single Apply and
// the same checks after reopening. In between it looks at the controls that depend on a dataset,
// which this object lacks on purpose.
TEST_F(WellsLogsForms, EveryLogsPageReachesTheObjectAndSurvivesSaveAndOpen)
{
    const WellsFormsManagers managers;
    TekKvLogs *logs = AddObject<TekKvLogs>(QStringLiteral("Logs A"));
    // The opacity box of the material page is expected to be enabled with this blending mode,
    // which is asserted further down before the cases write to it.
    logs->Material().SetBlendingMode(TBlendingMode::bmTransparency);
    // Starting without a position shows what Apply does with it: the form opens with "Center"
    // checked, and writing the form stores that choice although no case touches it.
    logs->ProfilePosition = TekLogProPosH::lppNone;
    using TCase = WellsFormsPageCase<TfKvLogsEditor, TekKvLogs>;
    const TCase cases[] = {
        {"General",
         [](TfKvLogsEditor &f) {
             f.cbShowRightAxis->setChecked(true);
             f.rbZElevation->setChecked(true);
             f.eVertTitleElev->setText(QStringLiteral("Kote"));
         },
         [](TekKvLogs &l) {
             return l.ShowRightAxis && l.ZScaleMode == TekKvZScaleMode::zsmElevation
                    && l.VertTitleElev == QStringLiteral("Kote");
         }},
        // The Data page holds the dataset and the export: no dataset here.
        {"Data", [](TfKvLogsEditor &) {}, [](TekKvLogs &l) { return l.GetDatasetName().isEmpty(); }},
        {"Geometry",
         [](TfKvLogsEditor &f) {
             f.seLogWidth->setValue(250);
             f.seResolution->setValue(512);
         },
         [](TekKvLogs &l) { return l.LogWidth == 250 && l.LogResolution == 512; }},
        {"Material", [](TfKvLogsEditor &f) { f.seAlpha->setValue(0.4); },
         [](TekKvLogs &l) { return std::abs(l.Material().FrontProperties().DiffuseAlpha() - 0.4f) < 1e-4f; }},
        {"Print",
         [](TfKvLogsEditor &f) {
             f.cbPrintSameDepthUse->setChecked(true);
             f.sePrintSameDepth->setValue(55);
         },
         [](TekKvLogs &l) { return l.PrintSameDepthUse && l.PrintSameDepth == 55; }},
        {"Profile",
         [](TfKvLogsEditor &f) {
             f.rbUsePixels->setChecked(true);
             f.seProfileWidth->setValue(120);
         },
         [](TekKvLogs &l) {
             // An object without alignment opened with "Center" and is saved so.
             return !l.ProfileScaleInSceneUnits && l.ProfileWidth == 120
                    && l.ProfilePosition == TekLogProPosH::lppCenter;
         }},
    };
    auto *form = OpenProperties<TfKvLogsEditor>(logs);
    ASSERT_NE(form, nullptr) << "the logs form opens, not the group form";
    EXPECT_TRUE(form->windowTitle().startsWith(QStringLiteral("Logs"))) << form->windowTitle().toStdString();
    EXPECT_TRUE(form->rbProfilePositionHCenter->isChecked());
    ASSERT_TRUE(form->seAlpha->isEnabled());
    // Six tabs and six cases, the one for "Data" having an empty setter so that the indexes of
    // tabs and cases still agree.
    ASSERT_EQ(form->pcMain->count(), int(std::size(cases)));
    for (int i = 0; i < int(std::size(cases)); ++i) {
        EXPECT_EQ(form->pcMain->tabText(i), QString::fromLatin1(cases[i].Page));
        cases[i].Set(*form);
    }
    // Without an applied dataset the chart setups wait, saying so.
    EXPECT_FALSE(form->bChartSetup->isEnabled());
    EXPECT_FALSE(form->bPrintSetup->isEnabled());
    EXPECT_FALSE(form->bChartSetup->toolTip().isEmpty());
    // "Export Nimbora File..." runs at once: an object without logs says so.
    ASSERT_TRUE(form->bExportNbFile->isEnabled());
    asked.clear();
    form->bExportNbFile->click();
    pump();
    EXPECT_EQ(asked, QStringList{QStringLiteral("There are no logs within the scene extent to export")});
    // The export message is removed so that the list after Apply contains only what Apply itself
    // raised, which must be nothing.
    asked.clear();
    form->bApply->click();
    pump();
    EXPECT_TRUE(asked.isEmpty()) << asked.join('|').toStdString();
    for (const TCase &c : cases)
        EXPECT_TRUE(c.Check(*logs)) << c.Page << " after Apply";
    form->close();
    pump();

    SaveAsAndOpen(tmp.filePath(QStringLiteral("logs.kvmod")));
    TekKvLogs *reopened = Find<TekKvLogs>(QStringLiteral("Logs A"));
    ASSERT_NE(reopened, nullptr);
    for (const TCase &c : cases)
        EXPECT_TRUE(c.Check(*reopened)) << c.Page << " after save and open";
}

// Goes through the ways "OK" can end on the logs form: the settings are written without a refresh,
// or the form refuses them and stays open. "Close" at the end must drop the edits. The steps share
// one object, and later ones rely on what the earlier ones left on it.
TEST_F(WellsLogsForms, LogsRefreshQuestionValidationAndClose)
{
    const WellsFormsManagers managers;
    TekKvLogs *logs = AddObject<TekKvLogs>(QStringLiteral("Logs B"));
    // Resampling is already on with an interval of 0.5, so the change to 2 below is the single
    // difference that can trigger the refresh question.
    logs->Resample = true;
    logs->ResampleInterval = 0.5;

    // Only the resample interval changed, "OK": the refresh is offered;
    // "No" writes the settings without refreshing and closes.
    auto *form = OpenProperties<TfKvLogsEditor>(logs);
    ASSERT_NE(form, nullptr);
    QPointer<TfKvLogsEditor> guard(form);
    form->seResampleInterval->setValue(2);
    asked.clear();
    answer = TModalResult::mrNo;
    form->bOK->click();
    pump();
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked.first(),
              QStringLiteral("Refresh data is required to apply the resample and smooth settings\rRefresh data now?"));
    EXPECT_EQ(logs->ResampleInterval, 2);
    // The form counts as closed when it was destroyed and also when it still exists but is hidden,
    // since the point in time at which it is deleted is not part of the check.
    EXPECT_TRUE(guard.isNull() || !guard->isVisible());

    // Settings refused: the message, the form stays with nothing written.
    struct Case
    {
        const char *Name;
        std::function<void(TfKvLogsEditor &)> Set;
        const char *Message;
    };
    // Each case puts a zero into one interval and ticks the option that makes the form look at it.
    // A refused form writes nothing, so the resample interval stays at the 2 written above and
    // does not add a message to the later cases.
    const Case cases[] = {
        {"resample", [](TfKvLogsEditor &f) { f.seResampleInterval->setValue(0); },
         "Resample interval must be larger than zero!"},
        {"smooth",
         [](TfKvLogsEditor &f) {
             f.cbSmooth->setChecked(true);
             f.seSmoothInterval->setValue(0);
         },
         "Smooth interval must be larger than zero!"},
        {"common depth",
         [](TfKvLogsEditor &f) {
             f.cbPrintSameDepthUse->setChecked(true);
             f.sePrintSameDepth->setValue(0);
         },
         "Common log depth must be larger than zero!"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        auto *f = OpenProperties<TfKvLogsEditor>(logs);
        ASSERT_NE(f, nullptr);
        QPointer<TfKvLogsEditor> g(f);
        // The new name serves as a marker: it is a valid edit, so if the object still has its old
        // name afterwards, the refusal came before anything was written.
        f->leName->setText(QStringLiteral("Renamed"));
        c.Set(*f);
        asked.clear();
        answer = TModalResult::mrOk;
        f->bOK->click();
        pump();
        ASSERT_EQ(asked.size(), 1);
        EXPECT_EQ(asked.first(), QString::fromLatin1(c.Message));
        // The form must have survived the refusal, otherwise the visibility check below would use
        // a null guard.
        ASSERT_FALSE(g.isNull());
        EXPECT_TRUE(g->isVisible());
        EXPECT_EQ(logs->DisplayName(), QStringLiteral("Logs B"));
        g->close();
        pump();
    }

    // "Close" after editing discards the edits; "Refresh Data..." wants a dataset.
    auto *f = OpenProperties<TfKvLogsEditor>(logs);
    ASSERT_NE(f, nullptr);
    f->leName->setText(QStringLiteral("Renamed"));
    asked.clear();
    f->bRefreshData->click();
    // The message and the jump to the data page come from the click itself. The form stays open
    // after it, which lets the same form go on to the "Close" check with its edited name.
    pump();
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked.first(), QStringLiteral("Dataset is not selected"));
    EXPECT_EQ(f->pcMain->currentWidget(), f->tsData);
    f->bClose->click();
    pump();
    EXPECT_EQ(logs->DisplayName(), QStringLiteral("Logs B"));
}

// "Report Setup And Print..." on the logs form: the log chart editor in
// print mode takes each log's page caption and header texts and prints its
// report; the PDF of each of three wells holds its name and depths as text
// (the chart's depth axis included), and its one page shows the chart.
TEST_F(WellsLogsForms, PrintedLogReportsOfThreeWells)
{
    // The PDF files are examined with two programs of poppler. Their absence is reported here by
    // name instead of later as an unreadable report.
    ASSERT_TRUE(kvtest::haveProgram(QStringLiteral("pdftotext")));
    ASSERT_TRUE(kvtest::haveProgram(QStringLiteral("pdftoppm")));
    const WellsFormsManagers managers;
    TekKvLogs *logs = AddLogsOfDataset(QStringLiteral("Logs R"), QStringLiteral("Log Data"));
    struct Well
    {
        QString Id;
        double Depth;
    };
    // The three depths differ so that each report can be told from the others by its text, and all
    // lie beyond 40 m, which the search for a tick at 40 needs.
    const Well wells[] = {
        {QStringLiteral("DGU 101.1"), 42.5}, {QStringLiteral("DGU 202.7"), 57}, {QStringLiteral("DGU 303.3"), 63}};
    for (const Well &w : wells) {
        auto log = std::make_unique<TekKvLog>(logs);
        log->IDStr = w.Id;
        log->LogDepth = float(w.Depth);
        TekKvLogValues gr;
        gr.SeriesName = QStringLiteral("GR");
        // A step of 0.5 is exact in binary, so the last sample falls on the well's full depth:
        // 42.5 m gives 86 samples. The values swing between 10 and 70.
        for (double d = 0; d <= w.Depth; d += 0.5)
            gr.AddNew(d, 40 + 30 * std::sin(d / 3));
        log->LogValuesList.push_back(std::move(gr));
        logs->AddLog(std::move(log));
    }
    // No data is read from a dataset here, so the list of series names, which a refresh would not
    // supply in this test, is given by hand along with the logs themselves.
    logs->SeriesNames = QStringList{QStringLiteral("GR")};
    TekKvLogChartDef *chart = logs->ChartsPrint().AddNew();
    TekKvLogs::DummySeriesAdd(*chart);
    TekKvLogs::AddSeries(*chart, QStringLiteral("GR"));

    auto *form = OpenProperties<TfKvLogsEditor>(logs);
    ASSERT_NE(form, nullptr);
    ASSERT_TRUE(form->bPrintSetup->isEnabled()) << form->bPrintSetup->toolTip().toStdString();
    ASSERT_FALSE(form->lPrintSetup->isVisible());
    // Replaces the file name dialog by a function that names report-0.pdf, report-1.pdf and
    // report-2.pdf in turn. The previous handler is returned and put back after the editor has
    // closed, so it does not stay active with a reference to this test.
    TFileNameHandler oldFiles = SetFileNameUi([this](TFileNameQuestion &q) {
        q.FileName = tmp.filePath(QStringLiteral("report-%1.pdf").arg(logs_printed++));
        return true;
    });
    const ReportOutputAnswers outputs(TekReportDestination::rdFile);
    bool sawEditor = false;
    // The click on the setup button further down blocks until the editor closes, so the work on
    // the editor is queued first and runs inside the editor's event loop. Capturing by reference
    // works because the locals live until that click returns.
    QTimer::singleShot(0, qApp, [&] {
        auto *editor = dynamic_cast<TfKvLogsChartsEditor *>(QApplication::activeModalWidget());
        if (!editor)
            return;
        // If the editor is not the active modal window, the callback leaves early and this flag
        // stays false, so the test cannot pass without having run the checks in here.
        sawEditor = true;
        EXPECT_TRUE(editor->pcPages->isTabVisible(editor->pcPages->indexOf(editor->tsHeader)));
        EXPECT_EQ(editor->cbPreviewID->count(), 3);
        EXPECT_TRUE(editor->bPrintReport->isEnabled());
        // The footer is filled in once before the loop and is expected in all three reports, while
        // the header grid is filled in again for each log that the preview box selects.
        editor->GridFooter->item(0, 1)->setText(QStringLiteral("Printed for the test"));
        for (int i = 0; i < 3; ++i) {
            // The log has to be selected before its texts are typed, because the header fields
            // belong to the log chosen in this box. Column 1 holds the caption and column 2 the
            // text beside it.
            editor->cbPreviewID->setCurrentIndex(i);
            editor->eHeader->setText(QStringLiteral("Well ") + wells[i].Id);
            editor->GridHeader->item(0, 1)->setText(QStringLiteral("Depth:"));
            editor->GridHeader->item(0, 2)->setText(QStringLiteral("%1 m").arg(wells[i].Depth));
            editor->bPrintReport->click();
        }
        editor->bOK->click();
    });
    form->bPrintSetup->click();
    SetFileNameUi(oldFiles);
    ASSERT_TRUE(sawEditor);
    EXPECT_EQ(outputs.Seen, 3) << "each report asks for its destination";
    // Must hold before the files are read, since the loop below opens the PDFs by the numbers 0 to
    // 2.
    ASSERT_EQ(logs_printed, 3);
    // The middle log is looked at, so a header written only to the first or the last log would be
    // noticed.
    EXPECT_EQ(logs->GetLog(wells[1].Id)->PrintHeader, QStringLiteral("Well ") + wells[1].Id);
    EXPECT_EQ(logs->PrintFtrTexts.value(0), QStringLiteral("Printed for the test"));

    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(wells[i].Id.toStdString());
        const QString pdf = tmp.filePath(QStringLiteral("report-%1.pdf").arg(i));
        ASSERT_TRUE(QFile::exists(pdf));
        QString text;
        // The dash makes pdftotext write to standard output, where the text is collected without
        // another file.
        ASSERT_EQ(kvtest::runProgram(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")}, &text), 0);
        EXPECT_TRUE(text.contains(QStringLiteral("Well ") + wells[i].Id)) << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("%1 m").arg(wells[i].Depth))) << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("Printed for the test")));
        // The depth axis of the chart is text too: a tick at 40 m in every log.
        EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("(^|\\s)40(\\s|$)")))) << text.toStdString();
        const QString prefix = tmp.filePath(QStringLiteral("page-%1").arg(i));
        // At 40 dots to the inch an A4 page becomes about 331 pixels wide, which is enough to tell
        // whether something is drawn and keeps the pixel loops short.
        ASSERT_EQ(kvtest::runProgram(QStringLiteral("pdftoppm"),
                                     {QStringLiteral("-r"), QStringLiteral("40"), QStringLiteral("-png"), pdf, prefix}),
                  0);
        // The program adds a page number to the prefix, so the files are found with a pattern, and
        // the number of matches is the number of pages in the report.
        const QStringList pages = QDir(tmp.path()).entryList({QStringLiteral("page-%1*.png").arg(i)});
        ASSERT_EQ(pages.size(), 1) << "one page per report";
        const QImage page(tmp.filePath(pages.first()));
        ASSERT_FALSE(page.isNull());
        // Inside the first chart column (2.0 to 7.8 cm, 4.7 to 27.7 cm, off the frame lines).
        const double px = page.width() / 21.0;
        int marked = 0;
        // With about 15.8 pixels to the centimetre the area is roughly 82 by 347 pixels. The 200
        // dark ones asked for below are less than one percent of it, so grid lines and a curve
        // pass easily while an empty column fails.
        for (int y = int(5.2 * px); y < int(27.2 * px); ++y)
            for (int x = int(2.3 * px); x < int(7.5 * px); ++x)
                if (qGray(page.pixel(x, y)) < 200)
                    ++marked;
        EXPECT_GT(marked, 200) << "the chart area is drawn";
    }
}

// "Print Report..." runs the report system's output setup, which offers the
// printer, the preview and a file with the preview chosen; the "Report
// Preview" shows the report's one page, the page the PDF file of the same
// report holds as poppler draws it.
TEST_F(WellsLogsForms, PrintReportPreviewShowsTheReportsFirstPage)
{
    ASSERT_TRUE(kvtest::haveProgram(QStringLiteral("pdftoppm")));
    const WellsFormsManagers managers;
    TekKvLogs *logs = AddLogsOfDataset(QStringLiteral("Logs V"), QStringLiteral("Log Data Preview"));
    auto log = std::make_unique<TekKvLog>(logs);
    log->IDStr = QStringLiteral("V 12");
    log->LogDepth = 45;
    TekKvLogValues gr;
    gr.SeriesName = QStringLiteral("GR");
    for (double d = 0; d <= 45; d += 0.5)
        gr.AddNew(d, 40 + 30 * std::sin(d / 3));
    log->LogValuesList.push_back(std::move(gr));
    logs->AddLog(std::move(log));
    logs->SeriesNames = QStringList{QStringLiteral("GR")};
    TekKvLogChartDef *chart = logs->ChartsPrint().AddNew();
    TekKvLogs::DummySeriesAdd(*chart);
    TekKvLogs::AddSeries(*chart, QStringLiteral("GR"));

    auto *form = OpenProperties<TfKvLogsEditor>(logs);
    ASSERT_NE(form, nullptr);
    const QString pdf = tmp.filePath(QStringLiteral("filed.pdf"));
    TFileNameHandler oldFiles = SetFileNameUi([pdf](TFileNameQuestion &q) {
        q.FileName = pdf;
        return true;
    });
    QString previewTitle;
    int pages = 0, current = 0;
    QImage previewed;
    QStringList offered;
    QString setupTitle;
    // Starts with a value other than the expected one, so the check at the end cannot pass if the
    // dialog was never read.
    TekReportDestination preselected = TekReportDestination::rdFile;
    bool sawEditor = false;
    QTimer::singleShot(0, qApp, [&] {
        auto *e = dynamic_cast<TfKvLogsChartsEditor *>(QApplication::activeModalWidget());
        if (!e)
            return;
        sawEditor = true;
        e->eHeader->setText(QStringLiteral("Well V 12"));
        {
            // The preview: its page drawn as it shows it, then closed.
            QTimer poll;
            poll.setInterval(10);
            // The setup dialog and the preview open one after the other inside the click below.
            // This timer therefore waits until the active modal window is the preview, while the
            // helper created after it deals with the setup dialog.
            QObject::connect(&poll, &QTimer::timeout, qApp, [&] {
                auto *d = qobject_cast<QPrintPreviewDialog *>(QApplication::activeModalWidget());
                if (!d)
                    return;
                // Stopped first so that the preview is read and closed once, even if drawing the
                // page lets further timer events through.
                poll.stop();
                previewTitle = d->windowTitle();
                if (auto *preview = d->findChild<QPrintPreviewWidget *>()) {
                    pages = preview->pageCount();
                    current = preview->currentPage();
                    // 827 pixels are the width of an A4 page at 100 dots to the inch, the
                    // resolution the PDF is converted with later, so both pictures have the same
                    // scale.
                    previewed = PreviewFirstPage(*preview, 827);
                }
                d->reject();
            });
            poll.start();
            // Lives only in this block. It must be gone before the second helper is created, since
            // two of them would answer the next setup dialog with different destinations.
            ReportOutputAnswers outputs(TekReportDestination::rdPreview);
            e->bPrintReport->click();
            EXPECT_EQ(outputs.Seen, 1);
            setupTitle = outputs.Title;
            offered = outputs.Offered;
            preselected = outputs.Checked;
        }
        // The same report to a PDF file.
        ReportOutputAnswers outputs(TekReportDestination::rdFile);
        e->bPrintReport->click();
        EXPECT_EQ(outputs.Seen, 1);
        e->bOK->click();
    });
    form->bPrintSetup->click();
    SetFileNameUi(oldFiles);
    ASSERT_TRUE(sawEditor);
    EXPECT_EQ(setupTitle, QStringLiteral("Output Options"));
    EXPECT_EQ(offered, (QStringList{QStringLiteral("Printer"), QStringLiteral("Preview"), QStringLiteral("File")}));
    EXPECT_EQ(preselected, TekReportDestination::rdPreview);
    EXPECT_EQ(previewTitle, QStringLiteral("Report Preview"));
    EXPECT_EQ(pages, 1);
    EXPECT_EQ(current, 1);
    ASSERT_FALSE(previewed.isNull());

    // The filed page at the preview's size (100 dpi: 827 pixels for 21 cm).
    ASSERT_TRUE(QFile::exists(pdf));
    const QString prefix = tmp.filePath(QStringLiteral("filed"));
    ASSERT_EQ(kvtest::runProgram(QStringLiteral("pdftoppm"),
                                 {QStringLiteral("-r"), QStringLiteral("100"), QStringLiteral("-png"),
                                  QStringLiteral("-singlefile"), pdf, prefix}),
              0);
    const QImage filed(prefix + QStringLiteral(".png"));
    ASSERT_FALSE(filed.isNull());
    // The two renderers may round the page width differently by a pixel or two. A larger gap would
    // mean another paper size, and the scaling below would hide that.
    ASSERT_NEAR(filed.width(), previewed.width(), 2);
    const std::vector<double> seen = DarkPerSquareCentimetre(previewed);
    // Scaling to exactly the preview's size makes both lists equally long, so that the same index
    // means the same square centimetre.
    const std::vector<double> want = DarkPerSquareCentimetre(filed.scaled(previewed.size()));
    ASSERT_EQ(seen.size(), want.size());
    int inked = 0;
    double worst = 0;
    for (std::size_t i = 0; i < want.size(); ++i) {
        // A cell counts as inked when more than 2 percent of its pixels are dark. The count guards
        // against two blank pages, which would otherwise agree perfectly.
        inked += want[i] > 0.02 ? 1 : 0;
        worst = std::max(worst, std::abs(seen[i] - want[i]));
    }
    EXPECT_GT(inked, 40) << "the filed page holds the header, the chart and its frame";
    // A cell has about 1550 pixels, so a difference of up to about 124 dark pixels is accepted.
    // That leaves room for another smoothing of text and lines, but not for a header or chart that
    // is missing or shifted.
    EXPECT_LT(worst, 0.08) << "the preview shows the filed page";
    // The chart frame's left and right lines (x 2.0 and 19.4 cm, 4.7 to 27.7 cm).
    const double px = previewed.width() / 21.0;
    for (const double x : {2.0, 19.4}) {
        int dark = 0, rows = 0;
        // The rows stay 0.3 cm clear of both ends of the line, so its exact end does not matter.
        // At 39.38 pixels to the centimetre this is rows 196 to 1078, and more than 794 of these
        // 883 must be dark.
        for (int y = int(5 * px); y < int(27.4 * px); ++y, ++rows) {
            bool hit = false;
            // The line may fall up to two pixels beside the calculated column because of rounding;
            // x = 2.0 cm gives column 78, and columns 76 to 80 are searched.
            for (int dx = -2; dx <= 2; ++dx)
                hit = hit || qGray(previewed.pixel(int(x * px) + dx, y)) < 160;
            dark += hit ? 1 : 0;
        }
        EXPECT_GT(dark, rows * 9 / 10) << "the frame line at " << x << " cm";
    }
    form->close();
    pump();
}

// "3D Chart Data Setup...": the log chart editor on the 3D charts adds,
// moves, clears and removes charts and adds and removes series; the report
// pages and printing are not offered, and the commands that wait for other
// dialogs say what they need.
TEST_F(WellsLogsForms, ChartSetupEditsTheThreeDimensionalCharts)
{
    const WellsFormsManagers managers;
    TekKvLogs *logs = AddLogsOfDataset(QStringLiteral("Logs C"), QStringLiteral("Log Data 3D"));
    auto log = std::make_unique<TekKvLog>(logs);
    log->IDStr = QStringLiteral("C1");
    log->LogDepth = 20;
    // Two series are needed, so that one can be added and removed while the other ends up in the
    // chart that remains.
    for (const char *name : {"GR", "RES"}) {
        TekKvLogValues v;
        v.SeriesName = QString::fromLatin1(name);
        for (double d = 0; d <= 20; d += 1)
            v.AddNew(d, d * 2);
        log->LogValuesList.push_back(std::move(v));
    }
    logs->AddLog(std::move(log));
    logs->SeriesNames = QStringList{QStringLiteral("GR"), QStringLiteral("RES")};

    auto *form = OpenProperties<TfKvLogsEditor>(logs);
    ASSERT_NE(form, nullptr);
    ASSERT_TRUE(form->bChartSetup->isEnabled()) << form->bChartSetup->toolTip().toStdString();
    bool sawEditor = false;
    // The steps build on each other. With A and B as the two added charts, B is moved to the
    // front, gets and loses GR, gets RES and is cleared; then A gets RES and B's place is removed,
    // which leaves A with RES as the single chart.
    QTimer::singleShot(0, qApp, [&] {
        auto *e = dynamic_cast<TfKvLogsChartsEditor *>(QApplication::activeModalWidget());
        if (!e)
            return;
        sawEditor = true;
        // The editor is shared with the report setup. Here it must hide the header and footer
        // pages and the report command, since the 3D charts have no printed report.
        EXPECT_FALSE(e->pcPages->isTabVisible(e->pcPages->indexOf(e->tsHeader)));
        EXPECT_FALSE(e->pcPages->isTabVisible(e->pcPages->indexOf(e->tsFooter)));
        EXPECT_FALSE(e->aPrintReport->isVisible());
        EXPECT_FALSE(e->aAdvancedSettings->isEnabled()) << "no chart selected";
        EXPECT_FALSE(e->aPrintChart->isEnabled()) << "no chart selected";
        ASSERT_EQ(e->LogCharts->Count(), 0);
        EXPECT_FALSE(e->aRemoveChart->isEnabled());
        e->aAddChart->trigger();
        e->aAddChart->trigger();
        ASSERT_EQ(e->LogCharts->Count(), 2);
        // A new chart is appended and becomes the selected one, so after two additions the index
        // is 1, and moving right is not possible.
        EXPECT_EQ(e->SelectedIndex(), 1);
        EXPECT_FALSE(e->aMoveRight->isEnabled());
        // "Add" in the series grid: the field becomes a series of the selected chart.
        ASSERT_EQ(e->sgSeries->item(0, 0)->text(), QStringLiteral("GR"));
        EXPECT_EQ(e->sgSeries->item(0, 1)->text(), QStringLiteral("Add"));
        // The pointing hand over the "+/-" cell, not over the name.
        for (const auto &[column, shape] : {std::pair{1, Qt::PointingHandCursor}, std::pair{0, Qt::ArrowCursor}}) {
            const QPoint at = e->sgSeries->visualItemRect(e->sgSeries->item(0, column)).center();
            // The event is built and sent by hand, so the check does not depend on where the real
            // pointer is. It goes to the viewport because the item's rectangle is given in the
            // viewport's coordinates.
            QMouseEvent move(QEvent::MouseMove, at, e->sgSeries->viewport()->mapToGlobal(at), Qt::NoButton,
                             Qt::NoButton, Qt::NoModifier);
            QCoreApplication::sendEvent(e->sgSeries->viewport(), &move);
            EXPECT_EQ(e->sgSeries->viewport()->cursor().shape(), shape) << "column " << column;
        }
        // The argument is the row in the series grid, so 0 stands for GR and 1 for RES. The call
        // adds the series to the selected chart when it is missing and removes it when it is
        // there.
        e->ToggleSeries(0);
        EXPECT_TRUE(e->LogCharts->Items(1)->SeriesExists(QStringLiteral("GR")));
        EXPECT_EQ(e->sgSeries->item(0, 1)->text(), QStringLiteral("Remove"));
        // Moved to the front, it stays selected.
        e->aMoveLeft->trigger();
        // The selection follows the chart and not the position. If it stayed at index 1, the
        // removal below would act on the other chart.
        EXPECT_EQ(e->SelectedIndex(), 0);
        EXPECT_TRUE(e->LogCharts->Items(0)->SeriesExists(QStringLiteral("GR")));
        // "Remove data: GR" answered Cancel keeps it, Yes removes it.
        answer = TModalResult::mrCancel;
        asked.clear();
        e->ToggleSeries(0);
        EXPECT_EQ(asked, QStringList{QStringLiteral("Remove data: GR")});
        EXPECT_TRUE(e->LogCharts->Items(0)->SeriesExists(QStringLiteral("GR")));
        answer = TModalResult::mrYes;
        e->ToggleSeries(0);
        EXPECT_FALSE(e->LogCharts->Items(0)->SeriesExists(QStringLiteral("GR")));
        // Gives the chart a series again, so that clearing it has something to remove. The reply
        // is still Yes from the step before and confirms the question about clearing.
        e->ToggleSeries(1);
        // Clearing gives an empty chart in its place; removing asks first.
        asked.clear();
        e->aClearChart->trigger();
        EXPECT_EQ(asked, QStringList{QStringLiteral("Clear chart and restore chart settings to default values?")});
        EXPECT_FALSE(e->LogCharts->Items(0)->SeriesExists(QStringLiteral("RES")));
        EXPECT_TRUE(TekKvLogs::ChartIsEmpty(*e->LogCharts->Items(0)));
        // The other chart gets RES. It is the chart that must be left at the end, and the series
        // is what identifies it.
        e->SelectChart(1);
        e->ToggleSeries(1);
        // "Print Selected Chart..." shows the print preview of that chart.
        ASSERT_TRUE(e->aPrintChart->isEnabled());
        QString previewTitle;
        // Armed inside the running editor, so it fires in the event loop of the preview that the
        // print command opens. Rejecting the preview lets trigger() return and the steps go on.
        QTimer::singleShot(0, qApp, [&] {
            if (QWidget *w = QApplication::activeModalWidget()) {
                previewTitle = w->windowTitle();
                static_cast<QDialog *>(w)->reject();
            }
        });
        e->aPrintChart->trigger();
        EXPECT_EQ(previewTitle, QStringLiteral("Print preview"));
        // Cancel must leave both charts in place. The second attempt answers Yes and removes index
        // 0, after which the chart with RES has moved up to index 0.
        answer = TModalResult::mrCancel;
        e->aRemoveChart->trigger();
        EXPECT_EQ(e->LogCharts->Count(), 2);
        answer = TModalResult::mrYes;
        e->SelectChart(0);
        e->aRemoveChart->trigger();
        ASSERT_EQ(e->LogCharts->Count(), 1);
        EXPECT_TRUE(e->LogCharts->Items(0)->SeriesExists(QStringLiteral("RES")));
        e->bOK->click();
    });
    form->bChartSetup->click();
    ASSERT_TRUE(sawEditor);
    // The charts become part of the object with the editor's OK. The logs form itself was not
    // applied, and the object has the result all the same.
    ASSERT_EQ(logs->Charts3D().Count(), 1);
    EXPECT_TRUE(logs->Charts3D().Items(0)->SeriesExists(QStringLiteral("RES")));
    form->close();
    pump();
}

// "Report Setup And Print..." of the logs form: each chart command the
// editor disables says in its tip what it misses, and the charts' pop-up
// menu shows those tips; once it can run, its tip is its caption.
TEST_F(WellsLogsForms, ChartEditorsDisabledCommandsSayWhatTheyMiss)
{
    const WellsFormsManagers managers;
    TekKvLogs *logs = AddLogsOfDataset(QStringLiteral("Logs P"), QStringLiteral("Log Data Print"));
    auto log = std::make_unique<TekKvLog>(logs);
    log->IDStr = QStringLiteral("P1");
    log->LogDepth = 10;
    TekKvLogValues v;
    v.SeriesName = QStringLiteral("GR");
    for (double d = 0; d <= 10; d += 1)
        v.AddNew(d, d * 3);
    log->LogValuesList.push_back(std::move(v));
    logs->AddLog(std::move(log));
    logs->SeriesNames = QStringList{QStringLiteral("GR")};

    // The same editor is opened through the print setup, this time without any chart prepared, so
    // that its commands start out disabled.
    auto *form = OpenProperties<TfKvLogsEditor>(logs);
    ASSERT_NE(form, nullptr);
    ASSERT_NE(form->bPrintSetup, nullptr);
    ASSERT_TRUE(form->bPrintSetup->isEnabled()) << form->bPrintSetup->toolTip().toStdString();
    bool sawEditor = false;
    QTimer::singleShot(0, qApp, [&] {
        auto *e = dynamic_cast<TfKvLogsChartsEditor *>(QApplication::activeModalWidget());
        if (!e)
            return;
        sawEditor = true;
        EXPECT_TRUE(e->pmCharts->toolTipsVisible());
        const QString noChart = QStringLiteral("No chart is selected: click a chart to select it");
        // The starting point for the tips below: with no chart there is no selection, and the
        // commands that act on a chart all give that as the reason.
        ASSERT_EQ(e->LogCharts->Count(), 0);
        for (QAction *a : {e->aPrintChart, e->aClearChart, e->aRemoveChart, e->aMoveLeft, e->aMoveRight}) {
            EXPECT_FALSE(a->isEnabled()) << a->objectName().toStdString();
            EXPECT_EQ(a->toolTip(), noChart) << a->objectName().toStdString();
        }
        EXPECT_TRUE(e->aPrintReport->isVisible());
        // The report command is shown here, unlike in the 3D setup, but lacks charts. Its reason
        // differs from that of the chart commands because it needs the report to have a chart and
        // not a selected one.
        EXPECT_FALSE(e->aPrintReport->isEnabled());
        EXPECT_EQ(e->aPrintReport->toolTip(), QStringLiteral("The report has no charts: add one with \"Add Chart\""));
        EXPECT_FALSE(e->bPrintReport->isEnabled());
        EXPECT_EQ(e->bPrintReport->toolTip(), e->aPrintReport->toolTip());
        EXPECT_FALSE(e->sgSeries->isEnabled());
        EXPECT_EQ(e->sgSeries->toolTip(), noChart);
        // Two charts, the second selected: it cannot move further right.
        e->aAddChart->trigger();
        e->aAddChart->trigger();
        // The second chart is the selected and last one, so of the chart commands just moving
        // right is blocked, and its tip changes from the missing selection to the position.
        ASSERT_EQ(e->SelectedIndex(), 1);
        EXPECT_FALSE(e->aMoveRight->isEnabled());
        EXPECT_EQ(e->aMoveRight->toolTip(), QStringLiteral("The selected chart is the last one"));
        for (QAction *a : {e->aPrintChart, e->aClearChart, e->aRemoveChart, e->aMoveLeft, e->aPrintReport}) {
            EXPECT_TRUE(a->isEnabled()) << a->objectName().toStdString();
            // When a command becomes available, the earlier reason must be gone from its tip. A
            // stale tip would still tell the user to select a chart.
            EXPECT_EQ(a->toolTip(), a->text()) << a->objectName().toStdString();
        }
        // Now the same at the other end: the first chart cannot move left, while moving right
        // becomes available again.
        e->aMoveLeft->trigger();
        ASSERT_EQ(e->SelectedIndex(), 0);
        EXPECT_FALSE(e->aMoveLeft->isEnabled());
        EXPECT_EQ(e->aMoveLeft->toolTip(), QStringLiteral("The selected chart is the first one"));
        EXPECT_TRUE(e->aMoveRight->isEnabled());
        // The vertical line's value and the fill's colours wait for their "Active".
        for (QCheckBox *c : {e->cbVerticalLine, e->cbFill})
            if (c->isChecked())
                c->click();
        // Both boxes were unticked above whatever state they started in, so these checks do not
        // depend on the default settings of a new chart.
        EXPECT_FALSE(e->seVerticalLineValue->isEnabled());
        EXPECT_EQ(e->seVerticalLineValue->toolTip(),
                  QStringLiteral("Tick \"Active\" of the vertical line to set its value"));
        EXPECT_FALSE(e->bColorScale->isEnabled());
        EXPECT_EQ(e->bColorScale->toolTip(), QStringLiteral("Tick \"Active\" of the fill to choose its colours"));
        // Ticking the fill again must enable its button at once and clear the tip, without the
        // chart being selected anew.
        e->cbFill->click();
        EXPECT_TRUE(e->bColorScale->isEnabled());
        EXPECT_TRUE(e->bColorScale->toolTip().isEmpty());
        e->bClose->click();
    });
    form->bPrintSetup->click();
    ASSERT_TRUE(sawEditor);
    form->close();
    pump();
}

// "Report Setup And Print..." of the logs form: the column widths the user
// gives the series, header and footer grids of the log chart editor come
// back when the editor opens again.
TEST_F(WellsLogsForms, LogChartEditorKeepsItsGridsColumnWidths)
{
    const WellsFormsManagers managers;
    TekKvLogs *logs = AddLogsOfDataset(QStringLiteral("Logs W"), QStringLiteral("Log Data Widths"));
    auto log = std::make_unique<TekKvLog>(logs);
    log->IDStr = QStringLiteral("W1");
    log->LogDepth = 10;
    TekKvLogValues v;
    v.SeriesName = QStringLiteral("GR");
    for (double d = 0; d <= 10; d += 1)
        v.AddNew(d, d);
    log->LogValuesList.push_back(std::move(v));
    logs->AddLog(std::move(log));
    logs->SeriesNames = QStringList{QStringLiteral("GR")};

    // The grid, its column and the width the user gives it.
    struct Case
    {
        const char *Grid;
        int Column;
        int Width;
    };
    // Unusual widths, so that none is likely to be a default. The first opening also verifies
    // this, because a width that already matched would make the second opening prove nothing.
    const Case cases[] = {{"SeriesGrid", 0, 131},
                          {"SeriesGrid", 1, 57},
                          {"GridHeader", 0, 33},
                          {"GridHeader", 1, 141},
                          {"GridFooter", 0, 29}};
    auto *form = OpenProperties<TfKvLogsEditor>(logs);
    ASSERT_NE(form, nullptr);
    ASSERT_TRUE(form->bPrintSetup->isEnabled()) << form->bPrintSetup->toolTip().toStdString();
    // The first round sets the widths, the second one only reads them. The properties form stays
    // open in between, so what is tested is what the chart editor itself keeps.
    for (int opening = 1; opening <= 2; ++opening) {
        bool sawEditor = false;
        QTimer::singleShot(0, qApp, [&] {
            auto *e = dynamic_cast<TfKvLogsChartsEditor *>(QApplication::activeModalWidget());
            if (!e)
                return;
            sawEditor = true;
            for (const Case &c : cases) {
                SCOPED_TRACE(std::string(c.Grid) + " column " + std::to_string(c.Column));
                auto *grid = e->findChild<QTableWidget *>(QString::fromLatin1(c.Grid));
                ASSERT_NE(grid, nullptr);
                // Each column is handled on its own within the same loop. Setting one column must
                // not change a width that an earlier case gave to another column of the same grid,
                // or the second round reports it.
                if (opening == 1) {
                    EXPECT_NE(grid->columnWidth(c.Column), c.Width);
                    grid->setColumnWidth(c.Column, c.Width);
                } else
                    EXPECT_EQ(grid->columnWidth(c.Column), c.Width);
            }
            // The editor is left with "Close" and not with OK, so the widths have to be kept even
            // when the edits to the charts are dropped.
            e->bClose->click();
        });
        form->bPrintSetup->click();
        ASSERT_TRUE(sawEditor) << "opening " << opening;
    }
    form->close();
    pump();
}

// An attribute-well group: its primary wells object is the last wells child;
// "Object Properties..." opens the wells form in its group variant, whose
// Apply writes the shared display settings to every object of the group.
TEST_F(WellsLogsForms, AttributeGroupFormWritesTheSharedSettingsToAllItsObjects)
{
    const WellsFormsManagers managers;
    auto *group = new TekKvAttributeGroup;
    TekKalvoraManager::Scene()->KvRootObject()->Insert(0, group);
    group->SetDisplayName(QStringLiteral("Attributes"));
    auto *w1 = new TekKvWells;
    w1->SetDisplayName(QStringLiteral("W1"));
    auto *m1 = new TekKvODVModels;
    m1->SetDisplayName(QStringLiteral("M1"));
    auto *w2 = new TekKvWells;
    w2->SetDisplayName(QStringLiteral("W2"));
    // The order of adding is the order of the children, which decides both the primary wells
    // object and the lists below. The models object between the two wells shows that the search is
    // for the last object of the wells class.
    for (TekKvObject *o : std::initializer_list<TekKvObject *>{w1, m1, w2})
        group->AddChild(o);
    EXPECT_EQ(group->GetPrimaryWells(), w2);
    std::vector<TekKvObject *> others, all;
    // The flag leaves the primary object out. Both lists run backwards through the children: from
    // W1, M1, W2 the full list is W2, M1, W1, and without the primary it is M1, W1.
    group->GetAttributeWellsInGroup(others, true);
    group->GetAttributeWellsInGroup(all, false);
    EXPECT_EQ(others, (std::vector<TekKvObject *>{m1, w1}));
    EXPECT_EQ(all, (std::vector<TekKvObject *>{w2, m1, w1}));
    EXPECT_FALSE(group->AcceptDrop(w1)) << "nothing is dropped on a group";

    // Without wells the group has the form of plain groups.
    auto *empty = new TekKvAttributeGroup;
    TekKalvoraManager::Scene()->KvRootObject()->Insert(0, empty);
    empty->SetDisplayName(QStringLiteral("Empty Attributes"));
    // Asking for a plain QObject accepts a form of any class, so that the next line can state
    // which one it must not be. With the wells editor as the template argument, a wrong form and a
    // missing form would look the same.
    QObject *plain = OpenProperties<QObject>(empty);
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(dynamic_cast<TfKvWellsEditor *>(plain), nullptr);
    // This form is closed through its object because the pointer to it has no close() of its own
    // as a QObject.
    empty->CloseEditor();
    pump();

    auto *form = OpenProperties<TfKvAttributeWellsEditor>(group);
    ASSERT_NE(form, nullptr) << "the group form opens";
    EXPECT_TRUE(form->windowTitle().startsWith(QStringLiteral("Attribute Group"))) << form->windowTitle().toStdString();
    EXPECT_EQ(form->eName->text(), QStringLiteral("Attributes"));
    // The name is shown but cannot be edited in this variant, so Apply has to leave the group's
    // name alone, which is checked at the end.
    EXPECT_FALSE(form->eName->isEnabled());
    // These pages hold settings that apply to a single wells object and not to the group. They are
    // hidden and not removed, so their indexes can still be asked for.
    for (QWidget *page : {form->tsMaterial, form->tsScreens, form->tsWaterLevels})
        EXPECT_FALSE(form->pcMain->isTabVisible(form->pcMain->indexOf(page)));
    EXPECT_FALSE(form->cbMergeLayers->isEnabled());
    form->bPerformance->click();
    form->cbProLabelID->setChecked(true);
    form->seProLabelIDHeight->setValue(14);
    form->frInterpretation->leSnapPrefix->setText(QStringLiteral("G_"));
    form->bApply->click();
    pump();
    // The shared settings belong to the common base class of wells and models, so one loop covers
    // both kinds. The height has the same change of sign as on a single object, 14 becoming -14.
    for (auto *s : std::initializer_list<TekKvCylinderStacks *>{w1, m1, w2}) {
        SCOPED_TRACE(s->DisplayName().toStdString());
        EXPECT_EQ(s->Slices, 3);
        EXPECT_EQ(s->LayersDist, 2500);
        EXPECT_EQ(s->MaxDist, 5000);
        EXPECT_TRUE(s->ProLabelID);
        EXPECT_EQ(s->ProLabelIDHeight, -14);
        // The snap prefix is read through the interface and not from a member, since the list
        // mixes two classes.
        EXPECT_EQ(dynamic_cast<IekKvSnappable *>(s)->GetSnapPrefix(), QStringLiteral("G_"));
    }
    EXPECT_EQ(group->DisplayName(), QStringLiteral("Attributes"));
    form->close();
    pump();
}

// The header and footer grids of the report setup: a column saved to and
// loaded from a strings file, and captions, texts and the page caption
// handed to every log.
TEST_F(WellsLogsForms, ReportHeaderTextsAreSavedLoadedAndSharedByAllLogs)
{
    const WellsFormsManagers managers;
    TekKvLogs *logs = AddLogsOfDataset(QStringLiteral("Logs H"), QStringLiteral("Log Data H"));
    // The logs carry neither values nor a depth; the header texts do not need them. Three are used
    // so that one log besides the first and the last shows whether a text reached them all.
    for (const char *id : {"H1", "H2", "H3"}) {
        auto log = std::make_unique<TekKvLog>(logs);
        log->IDStr = QString::fromLatin1(id);
        logs->AddLog(std::move(log));
    }
    auto *form = OpenProperties<TfKvLogsEditor>(logs);
    ASSERT_NE(form, nullptr);
    const QString ini = tmp.filePath(QStringLiteral("captions.ini"));
    // One handler serves saving and loading, so both use the same file and both must ask with the
    // same filter.
    TFileNameHandler oldFiles = SetFileNameUi([&](TFileNameQuestion &q) {
        EXPECT_EQ(q.NameFilters, QStringList{QStringLiteral("Ini file (*.ini)")});
        q.FileName = ini;
        return true;
    });
    bool sawEditor = false;
    QTimer::singleShot(0, qApp, [&] {
        auto *e = dynamic_cast<TfKvLogsChartsEditor *>(QApplication::activeModalWidget());
        if (!e)
            return;
        sawEditor = true;
        e->cbPreviewID->setCurrentIndex(0);
        e->GridHeader->item(0, 1)->setText(QStringLiteral("Drilled"));
        e->GridHeader->item(1, 1)->setText(QStringLiteral("Depth"));
        e->aSaveCaptions->trigger();
        // The two cells are emptied between saving and loading. Otherwise the loaded texts could
        // not be told from those still in the grid.
        e->GridHeader->item(0, 1)->setText(QString());
        e->GridHeader->item(1, 1)->setText(QString());
        e->aLoadCaptions->trigger();
        EXPECT_EQ(e->GridHeader->item(0, 1)->text(), QStringLiteral("Drilled"));
        EXPECT_EQ(e->GridHeader->item(1, 1)->text(), QStringLiteral("Depth"));
        answer = TModalResult::mrYes;
        asked.clear();
        // Copies the captions of the selected log to the other logs, after a question. The reply
        // Yes has to be set beforehand because the question is answered within trigger().
        e->aCaptionsAll->trigger();
        EXPECT_EQ(asked, QStringList{QStringLiteral("Use these header captions in all logs?")});
        e->eHeader->setText(QStringLiteral("Borehole report"));
        // The page caption has a command of its own and is not covered by the one for the
        // captions, so it is typed and shared separately before OK.
        e->aHeaderAll->trigger();
        e->bOK->click();
    });
    form->bPrintSetup->click();
    SetFileNameUi(oldFiles);
    ASSERT_TRUE(sawEditor);
    // The file is read back independently of the editor to pin its layout: a section STRINGS with
    // Count and then String1 onwards. Numbering starts at 1 there, so String1 belongs to row 0 of
    // the grid.
    QSettings written(ini, QSettings::IniFormat);
    EXPECT_EQ(written.value(QStringLiteral("STRINGS/Count")).toInt(), 9);
    EXPECT_EQ(written.value(QStringLiteral("STRINGS/String1")).toString(), QStringLiteral("Drilled"));
    for (int i = 0; i < logs->LogCount(); ++i) {
        SCOPED_TRACE(logs->Logs(i)->IDStr.toStdString());
        EXPECT_EQ(logs->Logs(i)->PrintHdrCaptions.value(1), QStringLiteral("Depth"));
        EXPECT_EQ(logs->Logs(i)->PrintHeader, QStringLiteral("Borehole report"));
    }
    form->close();
    pump();
}

namespace {

// "ID:v,v|ID:v" of every stack (IDs sorted, values in layer order): the
// wells' codes or the models' values.
QString AttribEditSummary(TekKvCylinderStacks *AStacks)
{
    QStringList stacks;
    for (int i = 0; i < AStacks->StackCount(); ++i) {
        TekKvCylinderStack *s = AStacks->Stacks(i);
        QStringList values;
        // A layer that is neither of the two kinds adds nothing, and a stack without layers still
        // appears as its ID and a colon, so a missing layer and a missing well give different
        // texts.
        for (int l = 0; l < s->CylinderLayerInfos()->Count(); ++l) {
            TekKvCylinderLayerInfo *info = s->CylinderLayerInfos()->Items(l);
            if (auto *w = dynamic_cast<TekKvCylinderLayerWellInfo *>(info))
                values << w->Code();
            else if (auto *m = dynamic_cast<TekKvCylinderLayerODVInfo *>(info))
                values << QString::number(double(m->Rho));
        }
        stacks << s->IDStr() + u':' + values.join(u',');
    }
    // The stacks are sorted because their order is not what the tests check, while the layers
    // within a stack keep their order since that is the order of depth.
    std::sort(stacks.begin(), stacks.end());
    return stacks.join(u'|');
}

// Answers the next "Attribute Well Group Editor": AStep moves the columns;
// then OK (or Close when AOk is false).
void AttribEditAnswer(std::function<void(TDatasetAttribWellGroupEditor &)> AStep, bool AOk, bool *AShown)
{
    // The step is captured by value because this function has returned by the time the timer
    // fires. The flag is a pointer into the test, where it has to live until the command returns.
    QTimer::singleShot(0, qApp, [AStep, AOk, AShown] {
        auto *e = qobject_cast<TDatasetAttribWellGroupEditor *>(QApplication::activeModalWidget());
        if (!e) {
            // The failure is recorded here and the callback simply ends, so the test goes on to
            // its own check of the flag and stops there.
            ADD_FAILURE() << "the group editor did not open";
            return;
        }
        *AShown = true;
        AStep(*e);
        (AOk ? e->bOK : e->bClose)->click();
    });
}

void AttribEditMove(QListWidget *AFrom, const QString &AName, QPushButton *AButton)
{
    // The button moves whatever is selected, so a selection left from an earlier step has to go
    // first. The name must match exactly: "RES" does not pick a column that merely contains those
    // letters.
    AFrom->clearSelection();
    for (QListWidgetItem *item : AFrom->findItems(AName, Qt::MatchExactly))
        item->setSelected(true);
    AButton->click();
}

} // namespace

// "Edit Attribute Wells..." of the object manager: the group editor's lists
// add a wells object per new category and a 1D models object per new number
// (with the primary's display settings and the files' values), delete the
// object and dataset of a removed attribute, renumber the profile offsets,
// and change nothing when closed.
TEST_F(WellsLogsForms, EditAttributeWellsAddsAndDeletesTheGroupsObjects)
{
    const WellsFormsManagers managers;
    const QString csv = tmp.filePath(QStringLiteral("attrib.csv"));
    // Two wells with three layers in all, and three attribute columns: LITH and SAND as
    // categories, RES as a number. The expected summaries below can be read off column by column.
    kvtest::writeFile(csv, "WELL;X;Y;Z;TOP;BOTTOM;LITH;SAND;RES\n"
                           "W1;505000;6105000;40;0;5;ML;S1;12.5\n"
                           "W1;505000;6105000;40;5;12;DS;S2;40\n"
                           "W2;506000;6106000;35;0;8;ML;S1;20\n");
    // The wells have to lie inside the scene extent, and their coordinates 505000 to 506000 east
    // and 6105000 to 6106000 north do.
    ProjectSettings()->SceneExtent() = TqmExtent(500000, 520000, 6100000, 6120000);
    TekKvSource *source = KalvoraSourceManager()->AddNewSource(TekKvSourceType::stCSV);
    ASSERT_NE(source, nullptr);
    source->SetSourceName(QStringLiteral("attrib"));
    source->SetSourceSubType(TekKvSourceSubType::sstCSVCSV);
    source->SetSource(csv);
    // The file separates its columns with semicolons, which the source has to be told. The cast
    // leaves a source of another class alone.
    if (auto *c = dynamic_cast<TekKvSourceCSV *>(source))
        c->SetDelimiter(u';');
    auto *ds = dynamic_cast<TekKvDatasetWells *>(KalvoraDatasetManager()->AddNewDataset(TekKvDatasetType::dstWells));
    ASSERT_NE(ds, nullptr);
    ds->SetDatasetName(QStringLiteral("Bores"));
    ds->SetSourceName(QStringLiteral("attrib"));
    ds->SetDatasetSubType(TekKvDatasetSubType::dsstAttributeWell);
    ds->SourceInfoLayers()->SourceName = QStringLiteral("attrib");
    // The mapping is filled in by hand as an import would do it, with LITH as the first category
    // and the one used for the rock symbol. The columns SAND and RES stay unmapped and are
    // therefore free to be added in the editor.
    TekKvDatasetWellsLayerFieldInfo &map = *ds->FieldInfoLayers();
    map.IsAttributeWell = true;
    map.FieldNameWellKey = QStringLiteral("WELL");
    map.FieldNameXPosition = QStringLiteral("X");
    map.FieldNameYPosition = QStringLiteral("Y");
    map.FieldNameElevation = QStringLiteral("Z");
    map.FieldNameLayerTop = QStringLiteral("TOP");
    map.FieldNameLayerBottom = QStringLiteral("BOTTOM");
    map.FieldNameRockSymbol = QStringLiteral("LITH");
    map.SetCategoriAttributes({QStringLiteral("LITH")});
    auto *group = new TekKvAttributeGroup;
    TekKalvoraManager::Scene()->KvRootObject()->Insert(0, group);
    group->SetDisplayName(QStringLiteral("Attributes"));
    auto *lith = new TekKvWells;
    lith->SetDisplayName(QStringLiteral("LITH"));
    lith->SetDatasetName(QStringLiteral("Bores"));
    // An unusual radius that serves as a marker: the new objects must have it too, which shows
    // that they took over the display settings of the primary object.
    lith->Radius = 7.5;
    group->AddChild(lith);
    ASSERT_TRUE(lith->RefreshData());
    // Verifies the starting point, so that a later mismatch points to the group editor and not to
    // the way the file is read.
    ASSERT_EQ(AttribEditSummary(lith), "W1:ML,DS|W2:ML");

    // A group without a wells object says so and changes nothing.
    auto *noWells = new TekKvAttributeGroup;
    TekKalvoraManager::Scene()->KvRootObject()->Insert(0, noWells);
    noWells->SetDisplayName(QStringLiteral("Models only"));
    noWells->AddChild(new TekKvODVModels);
    // The lambda below captures this pointer by reference, so assigning another group to it
    // redirects the following calls of trigger().
    TekKvAttributeGroup *target = noWells;
    TekKalvoraManagerTree *tree = main->KalvoraManager();
    auto trigger = [&] {
        // The whole path is repeated for each edit, because an edit rebuilds the tree and the
        // earlier node can no longer be used.
        tree->RefreshTree();
        tree->SelectNode(tree->NodeOfObject(target));
        tree->Menus()->UpdateManagerActions();
        QAction *edit = main->Action(QStringLiteral("aManagerEditAttributeWells"));
        ASSERT_NE(edit, nullptr);
        EXPECT_TRUE(edit->isVisible());
        ASSERT_TRUE(edit->isEnabled()) << edit->toolTip().toStdString();
        EXPECT_EQ(edit->text(), "Edit Attribute Wells...");
        edit->trigger();
        pump();
    };

    asked.clear();
    trigger();
    ASSERT_EQ(asked.size(), 1);
    EXPECT_TRUE(asked[0].contains(QStringLiteral("holds no wells object"))) << asked[0].toStdString();
    // The group keeps its one models object, so the refusal came before anything was built or
    // removed.
    EXPECT_EQ(noWells->ChildObjects().size(), 1u);
    target = group;

    // Add a category and a number.
    bool shown = false;
    AttribEditAnswer(
        [](TDatasetAttribWellGroupEditor &e) {
            EXPECT_EQ(e.lstCategory->count(), 1);
            EXPECT_EQ(e.cboWellKey->currentText(), "WELL");
            AttribEditMove(e.lstInput, QStringLiteral("SAND"), e.btnAddCategory);
            AttribEditMove(e.lstInput, QStringLiteral("RES"), e.btnAddNumber);
        },
        true, &shown);
    trigger();
    ASSERT_TRUE(shown);
    EXPECT_EQ(tree->SelectedKvObject(), group) << "the rebuilt tree selects the group again";
    // A copy of the list as it is now. It has to be fetched again after each edit that adds or
    // deletes objects.
    std::vector<TekKvObject *> children = group->ChildObjects();
    ASSERT_EQ(children.size(), 3u) << asked.join(u'\n').toStdString();
    auto *res = dynamic_cast<TekKvODVModels *>(children[1]);
    auto *sand = dynamic_cast<TekKvWells *>(children[2]);
    ASSERT_NE(res, nullptr);
    ASSERT_NE(sand, nullptr);
    EXPECT_EQ(children[0], lith);
    EXPECT_EQ(res->DisplayName(), "RES");
    EXPECT_EQ(sand->DisplayName(), "SAND");
    // The number object is placed before the last category, so the last child remains a wells
    // object: LITH, RES, SAND. The primary is now SAND and no longer LITH.
    EXPECT_EQ(group->GetPrimaryWells(), sand) << "a new category placed last is the primary";
    EXPECT_EQ(AttribEditSummary(sand), "W1:S1,S2|W2:S1");
    EXPECT_EQ(AttribEditSummary(res), "W1:12.5,40|W2:20");
    // Each attribute has a dataset whose field mapping points to its own column, while the list of
    // categories on the first dataset names both categories.
    EXPECT_EQ(res->Dataset()->FieldInfoLayers()->FieldNameLayerValue, "RES");
    EXPECT_EQ(sand->Dataset()->FieldInfoLayers()->FieldNameRockSymbol, "SAND");
    EXPECT_EQ(ds->FieldInfoLayers()->CategoriAttributes(), (QStringList{"LITH", "SAND"}));
    EXPECT_EQ(res->Radius, 7.5) << "the primary's display settings reach the new objects";
    {
        // The colour scales are compared through their XML, written under the same element names
        // in both documents, so equal texts mean that the saved settings of the two scales agree.
        // The number object must have the predefined resistivity scale.
        TqmColorScale tem;
        tem.InitPredefined(QStringLiteral("TEM Mean Resistivity"));
        QDomDocument a, b;
        QDomElement ra = a.createElement("r"), rb = b.createElement("r");
        tem.SaveXML(a, ra, QStringLiteral("C"));
        res->ColorScale()->SaveXML(b, rb, QStringLiteral("C"));
        a.appendChild(ra);
        b.appendChild(rb);
        EXPECT_EQ(a.toString(), b.toString());
    }
    // The offsets count down to the last child: 2 for LITH, 1 for RES and 0 for SAND, which is the
    // primary.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(dynamic_cast<TekKvCylinderStacks *>(children[size_t(i)])->ProAttribOffset, 2 - i);
    EXPECT_EQ(tree->SelectedKvObject(), group);

    // Close changes nothing.
    shown = false;
    // The category list is emptied and the editor then left with "Close". Had the list been taken
    // over, both wells objects would be gone, so the unchanged count of three is a clear sign.
    AttribEditAnswer([](TDatasetAttribWellGroupEditor &e) { e.lstCategory->clear(); }, false, &shown);
    trigger();
    ASSERT_TRUE(shown);
    EXPECT_EQ(group->ChildObjects().size(), 3u);
    EXPECT_EQ(sand->Dataset()->FieldInfoLayers()->CategoriAttributes(), (QStringList{"LITH", "SAND"}));

    // Removing the first category deletes its object and its dataset.
    shown = false;
    AttribEditAnswer(
        [](TDatasetAttribWellGroupEditor &e) {
            AttribEditMove(e.lstCategory, QStringLiteral("LITH"), e.btnDelCategory);
        },
        true, &shown);
    trigger();
    ASSERT_TRUE(shown);
    // From here on the pointers lith and ds must not be used, because the object and its dataset
    // no longer exist. The two remaining objects are the same ones as before, which the pointer
    // comparisons show.
    children = group->ChildObjects();
    ASSERT_EQ(children.size(), 2u);
    EXPECT_EQ(children[0], res);
    EXPECT_EQ(children[1], sand);
    EXPECT_EQ(KalvoraDatasetManager()->GetDataset(QStringLiteral("Bores")), nullptr);
    // The offsets are counted again after the removal, so RES goes from 1 to the 1 that two
    // children give it, and SAND stays at 0 as the last one.
    EXPECT_EQ(res->ProAttribOffset, 1);
    EXPECT_EQ(sand->ProAttribOffset, 0);
    EXPECT_EQ(AttribEditSummary(sand), "W1:S1,S2|W2:S1");

    // The kept attributes' datasets take the edited columns: without bottom
    // depths the number attribute's dataset has none either.
    shown = false;
    // Two changes in one edit: the bottom column is switched off for the whole group, and LITH
    // comes back as a new category. The first must also reach datasets that existed before.
    AttribEditAnswer(
        [](TDatasetAttribWellGroupEditor &e) {
            e.chkUseLayerBottom->setChecked(false);
            AttribEditMove(e.lstInput, QStringLiteral("LITH"), e.btnAddCategory);
        },
        true, &shown);
    trigger();
    ASSERT_TRUE(shown);
    ASSERT_EQ(group->ChildObjects().size(), 3u);
    EXPECT_TRUE(res->Dataset()->FieldInfoLayers()->FieldNameLayerBottom.isEmpty());
    EXPECT_EQ(res->Dataset()->FieldInfoLayers()->FieldNameLayerValue, "RES");
    // LITH is now a new object at the end of the group, made from the file again, so its summary
    // equals the one at the start.
    auto *lith2 = dynamic_cast<TekKvWells *>(group->ChildObjects()[2]);
    ASSERT_NE(lith2, nullptr);
    EXPECT_EQ(lith2->DisplayName(), "LITH");
    EXPECT_EQ(AttribEditSummary(lith2), "W1:ML,DS|W2:ML");

    // Two removals in one edit delete two objects and their datasets.
    const QString resDataset = res->GetDatasetName(), lithDataset = lith2->GetDatasetName();
    shown = false;
    AttribEditAnswer(
        [](TDatasetAttribWellGroupEditor &e) {
            AttribEditMove(e.lstNumber, QStringLiteral("RES"), e.btnDelNumber);
            AttribEditMove(e.lstCategory, QStringLiteral("LITH"), e.btnDelCategory);
            // One value alone is refused: a second category keeps the group valid.
            AttribEditMove(e.lstInput, QStringLiteral("WELL"), e.btnAddCategory);
        },
        true, &shown);
    trigger();
    ASSERT_TRUE(shown);
    children = group->ChildObjects();
    // What is left is SAND and the new object for the column WELL. SAND must still be the same
    // object, so removing its neighbours on both sides did not rebuild it.
    ASSERT_EQ(children.size(), 2u) << asked.join(u'\n').toStdString();
    EXPECT_EQ(children[0], sand);
    EXPECT_EQ(children[1]->DisplayName(), "WELL");
    for (const QString &name : {resDataset, lithDataset})
        EXPECT_EQ(KalvoraDatasetManager()->GetDataset(name), nullptr) << name.toStdString();
}

// "Interpolate..." on a logs object: the points come from the series the
// user picks in "Select Log XYZ Point Data" (the first log's series; names
// compared without regard to case; logs without it give none), each value at
// the log's position and the elevation of its depth. Cancel gives no points,
// OK without a choice asks for one.
TEST_F(WellsLogsForms, LogsAreAnInterpolationSourceOfTheSeriesTheUserPicks)
{
    const WellsFormsManagers managers;
    TekKvLogs *logs = AddObject<TekKvLogs>(QStringLiteral("Logs I"));
    struct LogCase
    {
        const char *Id;
        double X, Y, Z;
        const char *ResName; // the second series' name in this log; none when null
    };
    // L2 lacks the second series and L3 spells it in capitals. Picking "Res" must therefore give
    // two points from L1 and two from L3, four in all, and picking "GR" one point from each of the
    // three logs.
    const LogCase cases[] = {
        {"L1", 505000, 6105000, 40, "Res"}, {"L2", 506000, 6106000, 35, nullptr}, {"L3", 507000, 6107000, 30, "RES"}};
    for (const LogCase &c : cases) {
        auto log = std::make_unique<TekKvLog>(logs);
        log->IDStr = QString::fromLatin1(c.Id);
        log->Easting = c.X;
        log->Northing = c.Y;
        log->Elevation = c.Z;
        log->LogDepth = 2;
        TekKvLogValues gr;
        gr.SeriesName = QStringLiteral("GR");
        gr.AddNew(0, 50);
        log->LogValuesList.push_back(std::move(gr));
        if (c.ResName) {
            TekKvLogValues res;
            res.SeriesName = QString::fromLatin1(c.ResName);
            // The values are derived from the log's elevation so that each point tells which log
            // it came from: L1 at 40 m gives 400 and 401, L3 at 30 m gives 300 and 301.
            res.AddNew(0.5, 10 * c.Z);
            res.AddNew(1.5, 10 * c.Z + 1);
            log->LogValuesList.push_back(std::move(res));
        }
        logs->AddLog(std::move(log));
    }
    TekKalvoraManagerTree *tree = main->KalvoraManager();
    tree->RefreshTree();
    tree->ClearObjectSelection();
    tree->SelectNode(tree->NodeOfObject(logs));
    // The state of the main window's commands is updated after the selection, so that the check
    // below sees "Interpolate..." as it is for the selected logs object.
    main->EnableDisable(false);
    QAction *interpolate = main->Action(QStringLiteral("aManagerInterpolate"));
    ASSERT_NE(interpolate, nullptr);
    ASSERT_TRUE(interpolate->isEnabled())
        << main->UnavailableReason(QStringLiteral("aManagerInterpolate")).toStdString();

    struct Pick
    {
        const char *Why;
        const char *Series; // null: Cancel
        int Points;
    };
    // The cancelled pick expects -1, the value the counter starts with, because no points are
    // fetched then. A result of 0 would mean that the fetch reported success with an empty list.
    const Pick picks[] = {{"cancelled", nullptr, -1}, {"the second series", "Res", 4}, {"the first series", "GR", 3}};
    for (const Pick &p : picks) {
        SCOPED_TRACE(p.Why);
        asked.clear();
        QStringList listed;
        // Queued before the command, since the series dialog opens modally while the points are
        // fetched further down.
        QTimer::singleShot(0, qApp, [&] {
            auto *d = qobject_cast<TfKvLogsGetPointDataEditor *>(QApplication::activeModalWidget());
            if (!d) {
                ADD_FAILURE() << "the series dialog did not open";
                return;
            }
            EXPECT_EQ(d->windowTitle(), "Select Log XYZ Point Data");
            for (int i = 0; i < d->lbLogs->count(); ++i)
                listed << d->lbLogs->item(i)->text();
            if (!p.Series) {
                d->bCancel->click();
                return;
            }
            // The first OK comes without a choice and must raise the message and leave the dialog
            // open. The real choice follows in the same dialog, so both are covered in one
            // opening.
            d->bOK->click();
            EXPECT_TRUE(d->isVisible()) << "OK without a choice keeps the dialog";
            d->lbLogs->setCurrentItem(d->lbLogs->findItems(QString::fromLatin1(p.Series), Qt::MatchExactly).value(0));
            d->bOK->click();
        });
        int points = -1;
        QString info = QStringLiteral("before");
        std::vector<std::array<double, 4>> coords;
        // Stands in for the interpolation wizard: it checks the source object and fetches the
        // points itself, which is what opens the series dialog. No interpolation is run, and the
        // settings are read only while this function is active.
        SetInterpolationWizard([&](TekKalvoraInterpolation &ASettings, bool) {
            EXPECT_EQ(ASettings.SourceObject, logs);
            if (ASettings.UpdateCoords(true, info)) {
                points = ASettings.Coords()->Count();
                for (TqmCoord *c : *ASettings.Coords())
                    coords.push_back({c->Easting(), c->Northing(), c->Elevation(), c->Value()});
            }
            return 0;
        });
        interpolate->trigger();
        pump();
        SetInterpolationWizard(nullptr);
        EXPECT_EQ(listed, (QStringList{"GR", "Res"})) << "the first log's series";
        EXPECT_EQ(points, p.Points);
        // The remaining checks concern a successful choice. After Cancel no message was raised and
        // the text info was not filled in with a series name.
        if (!p.Series)
            continue;
        EXPECT_EQ(asked.value(0), "Select log value");
        EXPECT_EQ(info, QString::fromLatin1(p.Series));
        if (QLatin1String(p.Series) == QLatin1String("Res")) {
            // L1 and L3, at the elevation of each depth.
            const std::vector<std::array<double, 4>> want = {{505000, 6105000, 39.5, 400},
                                                             {505000, 6105000, 38.5, 401},
                                                             {507000, 6107000, 29.5, 300},
                                                             {507000, 6107000, 28.5, 301}};
            // An exact comparison is possible since the halves and whole numbers have exact binary
            // forms. The elevation is the log's elevation less the depth: 40 - 0.5 = 39.5.
            EXPECT_EQ(coords, want);
        }
    }
}

// "Advanced Chart Settings..." of the chart setup: the chart settings editor
// on the selected chart; what it restyles (title, a series' line width and
// visibility, an axis title and range) becomes the chart's definition, and
// the 3D charts keep it after OK and after save and reopen.
TEST_F(WellsLogsForms, AdvancedChartSettingsRestyleTheSelectedLogChart)
{
    const WellsFormsManagers managers;
    TekKvLogs *logs = AddLogsOfDataset(QStringLiteral("Logs A"), QStringLiteral("Log Data Adv"));
    auto log = std::make_unique<TekKvLog>(logs);
    log->IDStr = QStringLiteral("A1");
    log->LogDepth = 20;
    TekKvLogValues gr;
    gr.SeriesName = QStringLiteral("GR");
    for (double d = 0; d <= 20; d += 1)
        gr.AddNew(d, 10 + d);
    log->LogValuesList.push_back(std::move(gr));
    logs->AddLog(std::move(log));
    logs->SeriesNames = QStringList{QStringLiteral("GR")};
    // The chart is made before the editor opens, since the settings editor needs a chart with a
    // series to restyle.
    TekKvLogChartDef *chart = logs->Charts3D().AddNew();
    TekKvLogs::DummySeriesAdd(*chart);
    TekKvLogs::AddSeries(*chart, QStringLiteral("GR"));

    auto *form = OpenProperties<TfKvLogsEditor>(logs);
    ASSERT_NE(form, nullptr);
    bool sawEditor = false, sawSettings = false;
    QTimer::singleShot(0, qApp, [&] {
        auto *e = dynamic_cast<TfKvLogsChartsEditor *>(QApplication::activeModalWidget());
        if (!e)
            return;
        sawEditor = true;
        e->SelectChart(0);
        ASSERT_TRUE(e->aAdvancedSettings->isEnabled()) << e->aAdvancedSettings->toolTip().toStdString();
        // A second callback is armed from within the first, because the settings editor opens
        // modally on top of the chart editor. It runs in the inner event loop, and its Close click
        // lets the trigger below return.
        QTimer::singleShot(0, qApp, [&] {
            auto *c = dynamic_cast<TfChartEditor *>(QApplication::activeModalWidget());
            if (!c) {
                ADD_FAILURE() << "the chart settings editor did not open";
                return;
            }
            sawSettings = true;
            c->eTitle->setText(QStringLiteral("Gamma"));
            // The width that follows applies to the series chosen in this box, so the choice has
            // to come first. The same holds for the axis box and the title and range below it.
            c->cbSeries->setCurrentIndex(c->cbSeries->findText(QStringLiteral("GR")));
            c->seSeriesWidth->setValue(3);
            // The axis is found by the start of its entry, so the rest of the entry's text does
            // not matter here.
            for (int i = 0; i < c->cbAxis->count(); ++i)
                if (c->cbAxis->itemText(i).startsWith(QStringLiteral("Bottom")))
                    c->cbAxis->setCurrentIndex(i);
            c->eAxisTitle->setText(QStringLiteral("API units"));
            // The automatic range is switched off before the limits are entered, as fixed limits
            // are meant to take its place. The check below expects both the flag and the two
            // numbers in the chart's definition.
            c->cbAxisAutomatic->setChecked(false);
            c->seAxisMinimum->setValue(5);
            c->seAxisMaximum->setValue(45);
            c->bClose->click();
        });
        e->aAdvancedSettings->trigger();
        e->bOK->click();
    });
    form->bChartSetup->click();
    ASSERT_TRUE(sawEditor);
    ASSERT_TRUE(sawSettings);
    // Used on the object after OK and again on the one read back from the file, so both are held
    // to the same values. The series is tested for null before its line width is read.
    auto check = [](TekKvLogs *ALogs) {
        ASSERT_EQ(ALogs->Charts3D().Count(), 1);
        TekKvLogChartDef *d = ALogs->Charts3D().Items(0);
        EXPECT_EQ(d->TitleText, "Gamma");
        ASSERT_NE(d->GetSeries(QStringLiteral("GR")), nullptr);
        EXPECT_EQ(d->GetSeries(QStringLiteral("GR"))->LineWidth, 3);
        // The bottom axis is the value axis.
        EXPECT_EQ(d->BottomAxis.Title, "API units");
        EXPECT_FALSE(d->BottomAxis.Automatic);
        EXPECT_EQ(d->BottomAxis.Minimum, 5);
        EXPECT_EQ(d->BottomAxis.Maximum, 45);
    };
    check(logs);
    form->close();
    pump();
    SaveAsAndOpen(tmp.filePath(QStringLiteral("advanced.kvmod")));
    TekKvLogs *again = Find<TekKvLogs>(QStringLiteral("Logs A"));
    ASSERT_NE(again, nullptr);
    check(again);
}

namespace {

// The red logo's box on an A4 page picture, in centimetres: the red area
// above the header table (the chart's curve is red too); empty when none.
QRectF ReportLogoOnPage(const QImage &APage)
{
    const double px = APage.width() / 21.0;
    int minX = APage.width(), maxX = -1, minY = APage.height(), maxY = -1;
    // The search ends at 2.9 cm to stay clear of the red curve. A logo from 1 to 3 cm is therefore
    // measured as about 1.9 cm high, which the tolerance of 0.2 cm in the tests allows for.
    for (int y = 0; y < int(2.9 * px) && y < APage.height(); ++y)
        for (int x = 0; x < APage.width(); ++x) {
            const QColor col = APage.pixelColor(x, y);
            // Wide limits for red, so that pixels at the logo's edges that are slightly blended
            // still count while mixed ones close to white do not.
            if (col.red() > 200 && col.green() < 60 && col.blue() < 60) {
                minX = std::min(minX, x);
                maxX = std::max(maxX, x);
                minY = std::min(minY, y);
                maxY = std::max(maxY, y);
            }
        }
    if (maxX < 0)
        return {};
    // The largest index belongs to the logo, hence the added 1: pixels 189 to 251 are 63 pixels
    // wide, which at 15.75 pixels to the centimetre is 4 cm.
    return QRectF(minX / px, minY / px, (maxX - minX + 1) / px, (maxY - minY + 1) / px);
}

} // namespace

// The report logo and the printer: "Load Logo..." of the report setup takes
// a PNG picture, "Print Report..." with the printer chosen in the output setup
// goes through the print dialog to the printer (here the printer's PDF
// output), with the file chosen to a PDF file;
// the page shows the logo in its box, in proportion or stretched; the logo
// is kept with the project in its cache file.
TEST_F(WellsLogsForms, ReportLogoAndPrintingOnAPrinter)
{
    ASSERT_TRUE(kvtest::haveProgram(QStringLiteral("pdftoppm")));
    ASSERT_TRUE(kvtest::haveProgram(QStringLiteral("pdftotext")));
    const WellsFormsManagers managers;
    TekKvLogs *logs = AddLogsOfDataset(QStringLiteral("Logs P"), QStringLiteral("Log Data Logo"));
    auto log = std::make_unique<TekKvLog>(logs);
    log->IDStr = QStringLiteral("P 7");
    log->LogDepth = 30;
    TekKvLogValues gr;
    gr.SeriesName = QStringLiteral("GR");
    for (double d = 0; d <= 30; d += 0.5)
        gr.AddNew(d, 40 + 30 * std::sin(d / 3));
    log->LogValuesList.push_back(std::move(gr));
    logs->AddLog(std::move(log));
    logs->SeriesNames = QStringList{QStringLiteral("GR")};
    TekKvLogChartDef *chart = logs->ChartsPrint().AddNew();
    TekKvLogs::DummySeriesAdd(*chart);
    TekKvLogs::AddSeries(*chart, QStringLiteral("GR"));
    // A red logo twice as wide as high.
    const QString png = tmp.filePath(QStringLiteral("logo.png"));
    {
        // The proportion of two to one is what makes the two modes distinguishable on the page,
        // and the plain red is what ReportLogoOnPage looks for.
        QImage logo(200, 100, QImage::Format_RGB32);
        logo.fill(Qt::red);
        ASSERT_TRUE(logo.save(png));
    }
    // The logo in its box, kept in proportion or stretched; once on the
    // printer (its PDF output here), once to a PDF file.
    struct LogoCase
    {
        const char *Why;
        bool Printer, Stretch;
        double Width, Height;         // the box, cm, at (12, 1)
        double WantWidth, WantHeight; // the logo on the page, cm
        QString Pdf;
    };
    // In a box of 4 by 4 cm a picture twice as wide as high fills 4 by 2 cm when its proportions
    // are kept, at the top left corner of the box. Stretched into 6 by 1.5 cm it takes exactly
    // that size.
    LogoCase cases[] = {
        {"kept in proportion, on the printer", true, false, 4, 4, 4, 2, tmp.filePath(QStringLiteral("printed.pdf"))},
        {"stretched, to a PDF file", false, true, 6, 1.5, 6, 1.5, tmp.filePath(QStringLiteral("stretched.pdf"))},
    };

    auto *form = OpenProperties<TfKvLogsEditor>(logs);
    ASSERT_NE(form, nullptr);
    const QString stretchedPdf = cases[1].Pdf;
    // The same handler answers the question for the logo and the one for the report, told apart by
    // whether a file is to be saved. The printer case does not use it for its output, whose name
    // is set on the printer itself.
    TFileNameHandler oldFiles = SetFileNameUi([png, stretchedPdf](TFileNameQuestion &q) {
        q.FileName = q.Save ? stretchedPdf : png;
        return true;
    });
    bool sawEditor = false;
    int printDialogs = 0;
    QTimer::singleShot(0, qApp, [&] {
        auto *e = dynamic_cast<TfKvLogsChartsEditor *>(QApplication::activeModalWidget());
        if (!e)
            return;
        sawEditor = true;
        ASSERT_TRUE(e->pcPages->isTabVisible(e->pcPages->indexOf(e->tsLogo)));
        e->bLoadLogo->click();
        EXPECT_FALSE(logs->PrintLogoImage.isNull());
        EXPECT_FALSE(e->imLogo->pixmap().isNull()) << "the panel shows the logo";
        for (const LogoCase &c : cases) {
            SCOPED_TRACE(c.Why);
            e->seLogoLeft->setValue(12);
            e->seLogoTop->setValue(1);
            e->seLogoWidth->setValue(c.Width);
            e->seLogoHeight->setValue(c.Height);
            e->cbLogoStretch->setChecked(c.Stretch);
            // The report is filled before the print dialog opens: the dialog
            // is answered once it is the active modal window.
            QTimer poll;
            int polls = 0;
            if (c.Printer) {
                poll.setInterval(10);
                QObject::connect(&poll, &QTimer::timeout, qApp, [&, pdf = c.Pdf] {
                    auto *d = qobject_cast<QPrintDialog *>(QApplication::activeModalWidget());
                    if (!d) {
                        // After about ten seconds without a print dialog the polling stops with a
                        // failure, so the message names the step that was missing.
                        if (++polls > 1000) {
                            poll.stop();
                            ADD_FAILURE() << "the print dialog did not open";
                        }
                        return;
                    }
                    poll.stop();
                    ++printDialogs;
                    // Turning the dialog's printer into a PDF printer before accepting sends the
                    // pages to a file, so no printer has to be installed and the result can be
                    // examined like the other report.
                    d->printer()->setOutputFormat(QPrinter::PdfFormat);
                    d->printer()->setOutputFileName(pdf);
                    d->done(QDialog::Accepted);
                });
                poll.start();
            }
            ReportOutputAnswers outputs(c.Printer ? TekReportDestination::rdPrinter : TekReportDestination::rdFile);
            e->bPrintReport->click();
            EXPECT_EQ(outputs.Seen, 1) << "the output setup chose the destination";
        }
        e->bOK->click();
    });
    form->bPrintSetup->click();
    SetFileNameUi(oldFiles);
    answer = TModalResult::mrNo;
    ASSERT_TRUE(sawEditor);
    EXPECT_EQ(printDialogs, 1);
    // The object keeps the values of the case that ran last, the stretched one with a width of 6.
    EXPECT_EQ(logs->PrintLogoWidth, 6);
    EXPECT_TRUE(logs->PrintLogoStretch);
    int n = 0;
    for (const LogoCase &c : cases) {
        SCOPED_TRACE(c.Why);
        ASSERT_TRUE(QFile::exists(c.Pdf));
        QString text;
        ASSERT_EQ(kvtest::runProgram(QStringLiteral("pdftotext"), {c.Pdf, QStringLiteral("-")}, &text), 0);
        EXPECT_TRUE(text.contains(QStringLiteral("GR"))) << "the chart is printed: " << text.toStdString();
        // A prefix per case keeps the page pictures apart, because the pattern below must match
        // the pages of one report only.
        const QString prefix = tmp.filePath(QStringLiteral("logo-page-%1").arg(n++));
        ASSERT_EQ(kvtest::runProgram(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("40"),
                                                                  QStringLiteral("-png"), c.Pdf, prefix}),
                  0);
        const QStringList pages = QDir(tmp.path()).entryList({QFileInfo(prefix).fileName() + QStringLiteral("*.png")});
        ASSERT_EQ(pages.size(), 1);
        const QImage page(tmp.filePath(pages.first()));
        ASSERT_FALSE(page.isNull());
        const QRectF logo = ReportLogoOnPage(page);
        ASSERT_FALSE(logo.isEmpty()) << "the logo is on the page";
        EXPECT_NEAR(logo.left(), 12.0, 0.2);
        EXPECT_NEAR(logo.top(), 1.0, 0.2);
        EXPECT_NEAR(logo.width(), c.WantWidth, 0.2);
        EXPECT_NEAR(logo.height(), c.WantHeight, 0.2);
    }

    form->close();
    pump();
    SaveAsAndOpen(tmp.filePath(QStringLiteral("logo.kvmod")));
    TekKvLogs *again = Find<TekKvLogs>(QStringLiteral("Logs P"));
    ASSERT_NE(again, nullptr);
    ASSERT_FALSE(again->PrintLogoImage.isNull()) << "the logo is kept with the project";
    // The picture comes back with its original size and colour, so the project holds the logo
    // itself and not the version scaled for the page.
    EXPECT_EQ(again->PrintLogoImage.size(), QSize(200, 100));
    EXPECT_EQ(again->PrintLogoImage.pixelColor(10, 10), QColor(Qt::red));
}

namespace {

// A red rectangle of 200 x 100 pixels as a Windows metafile, written by
// libUEMF's own record builders (placeable header, 96 units to the inch).
bool LogoWmfFile(const QString &AFileName)
{
    WMFTRACK *wt = nullptr;
    WMFHANDLES *wht = nullptr;
    // Both calls return 0 on success. The two numbers given to each are the starting size and the
    // step by which the buffer or the table grows.
    if (wmf_start(AFileName.toLocal8Bit().constData(), 4096, 4096, &wt) != 0 || wmf_htable_create(32, 32, &wht) != 0)
        return false;
    // The size is given in inches, 200 / 96 by 100 / 96. The pair is allocated by the library's
    // builder and freed here, while the records are released by the append call, whose last
    // argument 1 asks for that.
    U_PAIRF *size = U_PAIRF_set(200 / 96.0f, 100 / 96.0f);
    wmf_header_append(reinterpret_cast<U_METARECORD *>(U_WMRHEADER_set(size, 96)), wt, 1);
    std::free(size);
    const auto add = [&](char *ARecord) { wmf_append(reinterpret_cast<U_METARECORD *>(ARecord), wt, 1); };
    // The window of 200 by 100 units is mapped freely onto the picture, so the rectangle below
    // fills the picture from edge to edge.
    add(U_WMRSETMAPMODE_set(U_MM_ANISOTROPIC));
    add(U_WMRSETWINDOWEXT_set(U_POINT16{200, 100}));
    uint32_t brush = 0;
    uint32_t pen = 0;
    // An object is created first, which puts its index into the variable, and selected afterwards.
    // Without the selection the rectangle would be drawn with the default white brush instead of
    // the red one.
    add(wcreatebrushindirect_set(&brush, wht, U_WLOGBRUSH_set(U_BS_SOLID, U_RGB(255, 0, 0), 0)));
    add(wselectobject_set(brush, wht));
    // A pen without a line keeps a black outline off the rectangle, so the picture is red up to
    // its border.
    add(wcreatepenindirect_set(&pen, wht, U_PEN_set(U_PS_NULL, 0, U_RGB(0, 0, 0))));
    add(wselectobject_set(pen, wht));
    add(U_WMRRECTANGLE_set(U_RECT16{0, 0, 200, 100}));
    add(U_WMREOF_set());
    // The end record has to be the last one before this call, which writes the collected records
    // to the file. The result is kept so that the tracker and the handle table can be freed before
    // returning.
    const bool written = wmf_finish(wt) == 0;
    wmf_free(&wt);
    wmf_htable_free(&wht);
    return written;
}

// The same rectangle as an enhanced metafile.
bool LogoEmfFile(const QString &AFileName)
{
    EMFTRACK *et = nullptr;
    EMFHANDLES *eht = nullptr;
    if (emf_start(AFileName.toLocal8Bit().constData(), 4096, 4096, &et) != 0 || emf_htable_create(32, 32, &eht) != 0)
        return false;
    const auto add = [&](char *ARecord) { emf_append(reinterpret_cast<U_ENHMETARECORD *>(ARecord), et, 1); };
    // 200 x 100 pixels at 96 to the inch: 5292 x 2646 hundredths of a millimetre.
    add(U_EMRHEADER_set(rectl_set(pointl_set(0, 0), pointl_set(199, 99)),
                        rectl_set(pointl_set(0, 0), pointl_set(5292, 2646)), nullptr, 0, nullptr, sizel_set(1024, 768),
                        sizel_set(271, 203), 0));
    uint32_t brush = 0;
    uint32_t pen = 0;
    add(createbrushindirect_set(&brush, eht, logbrush_set(U_BS_SOLID, U_RGB(255, 0, 0), 0)));
    add(selectobject_set(brush, eht));
    add(createpen_set(&pen, eht, logpen_set(U_PS_NULL, point32_set(0, 0), U_RGB(0, 0, 0))));
    add(selectobject_set(pen, eht));
    add(U_EMRRECTANGLE_set(rectl_set(pointl_set(0, 0), pointl_set(200, 100))));
    add(U_EMREOF_set(0, nullptr, et));
    // Finishing an enhanced metafile also needs the handle table, so the table may be freed only
    // after this call.
    const bool written = emf_finish(et, eht) == 0;
    emf_free(&et);
    emf_htable_free(&eht);
    return written;
}

} // namespace

// A Windows metafile logo, WMF or EMF: "Load Logo (*.wmf, *.emf)..." of the
// report setup asks for it in the metafile dialog, the panel shows it, the
// printed report draws it in its box, and the project keeps the file's bytes
// in the object's "LOG_Logo.wmf" and shows it again when opened.
TEST_F(WellsLogsForms, MetafileLogosAreShownPrintedAndKeptWithTheProject)
{
    ASSERT_TRUE(kvtest::haveProgram(QStringLiteral("pdftoppm")));
    const WellsFormsManagers managers;
    TekKvLogs *logs = AddLogsOfDataset(QStringLiteral("Logs M"), QStringLiteral("Log Data Metafile"));
    auto log = std::make_unique<TekKvLog>(logs);
    log->IDStr = QStringLiteral("M 1");
    log->LogDepth = 10;
    logs->AddLog(std::move(log));
    // The report needs a chart to be printed, but the chart gets no named series: the test looks
    // only at the logo.
    TekKvLogs::DummySeriesAdd(*logs->ChartsPrint().AddNew());
    struct Case
    {
        const char *Kind;
        bool (*Write)(const QString &);
    };
    // The second round works on the object read back from the first round's project, so it also
    // replaces a logo that is already there with one of the other format.
    for (const Case &c : {Case{"wmf", LogoWmfFile}, Case{"emf", LogoEmfFile}}) {
        SCOPED_TRACE(c.Kind);
        const QString logo = tmp.filePath(QStringLiteral("logo.") + QLatin1String(c.Kind));
        ASSERT_TRUE(c.Write(logo));
        // The bytes as written to disk are the reference for the object, for the reopened object
        // and for the cache file.
        const QByteArray bytes = kvtest::readFile(logo);
        const QString pdf = tmp.filePath(QStringLiteral("report-%1.pdf").arg(QLatin1String(c.Kind)));
        QFile::remove(pdf);
        QString title;
        QStringList filters;
        TFileNameHandler oldFiles = SetFileNameUi([&](TFileNameQuestion &q) {
            // Title and filters are noted for the opening question alone. The question for the PDF
            // comes later in the same session and would overwrite them.
            if (!q.Save) {
                title = q.Title;
                filters = q.NameFilters;
            }
            q.FileName = q.Save ? pdf : logo;
            return true;
        });
        auto *form = OpenProperties<TfKvLogsEditor>(logs);
        ASSERT_NE(form, nullptr);
        bool sawEditor = false;
        QTimer::singleShot(0, qApp, [&] {
            auto *e = dynamic_cast<TfKvLogsChartsEditor *>(QApplication::activeModalWidget());
            if (!e)
                return;
            sawEditor = true;
            EXPECT_EQ(e->bLoadLogo->text(), QStringLiteral("Load Logo (*.wmf, *.emf)..."));
            e->bLoadLogo->click();
            // The object keeps two forms of the logo: the unchanged bytes of the file and a
            // picture made from them for display, which has the size of 200 by 100 pixels given in
            // the metafile.
            EXPECT_EQ(logs->PrintLogoMetafile, bytes);
            EXPECT_EQ(logs->PrintLogoImage.size(), QSize(200, 100));
            EXPECT_EQ(logs->PrintLogoImage.pixelColor(100, 50), QColor(Qt::red));
            EXPECT_FALSE(e->imLogo->pixmap().isNull()) << "the panel shows the logo";
            e->seLogoLeft->setValue(12);
            e->seLogoTop->setValue(1);
            e->seLogoWidth->setValue(4);
            e->seLogoHeight->setValue(2);
            e->cbLogoStretch->setChecked(true);
            ReportOutputAnswers outputs(TekReportDestination::rdFile);
            e->bPrintReport->click();
            EXPECT_EQ(outputs.Seen, 1);
            e->bOK->click();
        });
        form->bPrintSetup->click();
        SetFileNameUi(oldFiles);
        answer = TModalResult::mrNo;
        ASSERT_TRUE(sawEditor);
        EXPECT_EQ(title, QStringLiteral("Open Windows Meta File"));
        EXPECT_TRUE(filters.value(0).startsWith(QStringLiteral("Windows Meta File (*.wmf")))
            << filters.join(u'|').toStdString();
        form->close();
        pump();
        // The logo in its box on the printed page: 4 x 2 cm at (12, 1).
        ASSERT_TRUE(QFile::exists(pdf));
        const QString prefix = tmp.filePath(QStringLiteral("metafile-page-") + QLatin1String(c.Kind));
        ASSERT_EQ(kvtest::runProgram(QStringLiteral("pdftoppm"),
                                     {QStringLiteral("-r"), QStringLiteral("40"), QStringLiteral("-png"),
                                      QStringLiteral("-singlefile"), pdf, prefix}),
                  0);
        const QImage page(prefix + QStringLiteral(".png"));
        ASSERT_FALSE(page.isNull());
        const QRectF box = ReportLogoOnPage(page);
        ASSERT_FALSE(box.isEmpty()) << "the logo is on the page";
        EXPECT_NEAR(box.left(), 12.0, 0.2);
        EXPECT_NEAR(box.top(), 1.0, 0.2);
        EXPECT_NEAR(box.width(), 4.0, 0.2);
        EXPECT_NEAR(box.height(), 2.0, 0.2);
        // Kept with the project as the file's own bytes.
        SaveAsAndOpen(tmp.filePath(QStringLiteral("metafile-%1.kvmod").arg(QLatin1String(c.Kind))));
        // The variable is set to the reopened object because the checks below and the next round
        // must not use the one that was replaced.
        logs = Find<TekKvLogs>(QStringLiteral("Logs M"));
        ASSERT_NE(logs, nullptr);
        EXPECT_EQ(logs->PrintLogoMetafile, bytes);
        EXPECT_EQ(logs->PrintLogoImage.pixelColor(100, 50), QColor(Qt::red));
        // The cache file is asked for through the object, so the check also shows that the
        // reopened object finds the file under the logo's name.
        TekKvCacheFile *cache = logs->CacheManager()->GetCacheFile(TekKvLogs::LogoCacheName(), false);
        ASSERT_NE(cache, nullptr);
        EXPECT_EQ(kvtest::readFile(cache->FileNameFull()), bytes);
    }
}

// From the main window to the scene and back: "Add Data..." makes an
// attribute group of a CSV layer table (the Wells page's "Assign Fields"
// opens the group editor), and "Edit Attribute Wells..." of the object
// manager adds an attribute to it.
TEST_F(WellsLogsForms, AttributeWellsFromAddDataAreEditedThroughTheObjectManager)
{
    const WellsFormsManagers managers;
    ProjectSettings()->SceneExtent() = TqmExtent(500000, 520000, 6100000, 6120000);
    const QString csv = tmp.filePath(QStringLiteral("bores.csv"));
    kvtest::writeFile(csv, "WELL;X;Y;Z;TOP;BOTTOM;LITH;SAND;RES\n"
                           "W1;505000;6105000;40;0;5;ML;S1;12.5\n"
                           "W1;505000;6105000;40;5;12;DS;S2;40\n"
                           "W2;506000;6106000;35;0;8;ML;S1;20\n");
    // Fills in the group editor as a user would when importing the table: the key, the position
    // and the depths by column name, one category and one number. SAND is left out on purpose, for
    // the edit later in the test.
    auto pickColumns = [](TDatasetAttribWellGroupEditor &e) {
        const std::pair<QComboBox *, const char *> picks[] = {
            {e.cboWellKey, "WELL"}, {e.cboXPosition, "X"}, {e.cboYPosition, "Y"}, {e.cboLayerTop, "TOP"}};
        for (const auto &[combo, column] : picks)
            combo->setCurrentIndex(combo->findText(QString::fromLatin1(column)));
        // The bottom depths are optional in the editor, so their box is ticked before the column
        // is chosen.
        e.chkUseLayerBottom->setChecked(true);
        e.cboLayerBottom->setCurrentIndex(e.cboLayerBottom->findText(QStringLiteral("BOTTOM")));
        AttribEditMove(e.lstInput, QStringLiteral("LITH"), e.btnAddCategory);
        AttribEditMove(e.lstInput, QStringLiteral("RES"), e.btnAddNumber);
    };
    QString message;
    bool assigned = false;
    // Called with each dialog the command opens, and its return value is taken as the dialog's
    // result. Dialogs other than the wizard are rejected, so an unexpected one cannot block the
    // test.
    onDialog = [&](QDialog &d) {
        auto *w = dynamic_cast<TfKalvoraAddDataWizard *>(&d);
        if (!w)
            return int(QDialog::Rejected);
        w->NextClick();
        w->NextClick();
        w->SourceFilesChosen({csv});
        w->NextClick();
        w->NextClick();
        // The choice is looked up by its object name. If it is absent or disabled the test gives
        // up with a message that says why, and this message is printed when the group is not found
        // afterwards.
        auto *kind = w->findChild<QRadioButton *>(QStringLiteral("rbCSVKind6"));
        if (!kind || !kind->isEnabled()) {
            message = kind ? kind->toolTip() : QStringLiteral("no attribute wells choice");
            return int(QDialog::Rejected);
        }
        kind->click();
        w->NextClick();
        // The frame exists only when the wizard has reached the Wells page, so a null pointer
        // means that an earlier step was refused. The wizard's last message is kept to explain it.
        auto *frame = w->findChild<TfekKalvoraWellDatasetFrame *>();
        if (!frame) {
            message = QStringLiteral("no Wells page: ") + w->LastMessage();
            return int(QDialog::Rejected);
        }
        // "Assign Fields" opens the group editor modally, so its answer is queued before the
        // click. The flag is set after OK and shows later that this path was really taken.
        QTimer::singleShot(0, qApp, [&] {
            if (auto *e = qobject_cast<TDatasetAttribWellGroupEditor *>(QApplication::activeModalWidget())) {
                pickColumns(*e);
                e->bOK->click();
                assigned = true;
            }
        });
        frame->bAssignFields[0]->click();
        w->NextClick();
        w->findChild<QLineEdit *>(QStringLiteral("leObjectName"))->setText(QStringLiteral("Bores"));
        w->findChild<QComboBox *>(QStringLiteral("cboGroup"))->setCurrentText(QStringLiteral("Attributes"));
        const bool ok = w->FinishClick();
        message = w->LastMessage();
        return ok ? int(QDialog::Accepted) : int(QDialog::Rejected);
    };
    QAction *addData = main->Action(QStringLiteral("aKvObjectsAddDataWizard"));
    ASSERT_NE(addData, nullptr);
    // The project's terrain model, which the 1D models are fitted to.
    ProjectSettings()->SetTerrainModelName(QStringLiteral("Terrain"));
    addData->trigger();
    pump();
    EXPECT_TRUE(assigned);
    auto *group = Find<TekKvAttributeGroup>(QStringLiteral("Attributes"));
    ASSERT_NE(group, nullptr) << message.toStdString() << asked.join(u'\n').toStdString();
    ASSERT_EQ(group->ChildObjects().size(), 2u);
    // The number attribute's 1D models take the attribute wells' display.
    for (TekKvObject *o : group->ChildObjects())
        if (auto *m = dynamic_cast<TekKvODVModels *>(o)) {
            // These are values the wizard gives to the models of a number attribute. They are
            // checked inside a search by class, so the order of the two children does not matter
            // for this part.
            EXPECT_EQ(m->ProWidth, 8);
            EXPECT_TRUE(m->ProLayersOutline);
            EXPECT_TRUE(m->ProLabelLayer && m->ProLabelProj && m->ProLabelID);
            EXPECT_DOUBLE_EQ(m->InifiniteThickness(), 2.0);
            EXPECT_TRUE(m->FitToSurface && m->FitToSurfaceOnlyNull);
            EXPECT_EQ(m->FitToSurfaceName, QStringLiteral("Terrain"))
                << ProjectSettings()->TerrainModelName().toStdString();
            EXPECT_TRUE(m->LabelTopSettings()->Visible && m->LabelTopSettings()->Rotate);
            EXPECT_TRUE(m->LabelLayerSettings()->Visible);
        }
    // The wells object is the last child, behind the models. Its name joins the name typed in the
    // wizard and the column, "Bores" and "LITH".
    auto *lith = dynamic_cast<TekKvWells *>(group->ChildObjects()[1]);
    ASSERT_NE(lith, nullptr);
    EXPECT_EQ(lith->DisplayName(), "Bores_LITH");
    EXPECT_EQ(AttribEditSummary(lith), "W1:ML,DS|W2:ML");

    TekKalvoraManagerTree *tree = main->KalvoraManager();
    tree->RefreshTree();
    tree->SelectNode(tree->NodeOfObject(group));
    tree->Menus()->UpdateManagerActions();
    QAction *edit = main->Action(QStringLiteral("aManagerEditAttributeWells"));
    ASSERT_NE(edit, nullptr);
    ASSERT_TRUE(edit->isEnabled()) << edit->toolTip().toStdString();
    bool shown = false;
    AttribEditAnswer(
        [](TDatasetAttribWellGroupEditor &e) { AttribEditMove(e.lstInput, QStringLiteral("SAND"), e.btnAddCategory); },
        true, &shown);
    edit->trigger();
    pump();
    ASSERT_TRUE(shown);
    // The category added through the object manager is appended to the group made by the wizard,
    // so both ways of building a group lead to the same structure.
    ASSERT_EQ(group->ChildObjects().size(), 3u) << asked.join(u'\n').toStdString();
    auto *sand = dynamic_cast<TekKvWells *>(group->ChildObjects()[2]);
    ASSERT_NE(sand, nullptr);
    EXPECT_EQ(AttribEditSummary(sand), "W1:S1,S2|W2:S1");

    // The properties of an attribute well: what they leave off says why.
    EXPECT_TRUE(lith->IsAttributeWell());
    auto *wellsForm = OpenProperties<TfKvWellsEditor>(lith);
    ASSERT_NE(wellsForm, nullptr);
    EXPECT_TRUE(wellsForm->windowTitle().startsWith(QStringLiteral("Attribute Well")))
        << wellsForm->windowTitle().toStdString();
    // The controls that do not apply to an attribute well are left visible but disabled, and each
    // must explain itself with a tip of the same form. The trace names the control when one fails.
    for (QWidget *w : std::initializer_list<QWidget *>{wellsForm->bScreensAdvanced, wellsForm->bScreensColor,
                                                       wellsForm->pScreensColor, wellsForm->seScreensOpacity,
                                                       wellsForm->lScreensOpacity, wellsForm->bLayersAdvanced,
                                                       wellsForm->frDataset}) {
        SCOPED_TRACE(w->objectName().toStdString());
        EXPECT_FALSE(w->isEnabled());
        EXPECT_TRUE(w->toolTip().startsWith(QStringLiteral("Needs "))) << w->toolTip().toStdString();
    }
    EXPECT_TRUE(wellsForm->bScreensAdvanced->toolTip().contains(QStringLiteral("screens")));
    wellsForm->close();
    pump();
    TekKvODVModels *res = nullptr;
    // The group has one number attribute, so the loop ends with its single models object.
    for (TekKvObject *o : group->ChildObjects())
        if (auto *m = dynamic_cast<TekKvODVModels *>(o))
            res = m;
    ASSERT_NE(res, nullptr);
    auto *modelsForm = OpenProperties<TfKvODVModelsEditor>(res);
    ASSERT_NE(modelsForm, nullptr);
    EXPECT_TRUE(modelsForm->windowTitle().startsWith(QStringLiteral("Attribute Well:")))
        << modelsForm->windowTitle().toStdString();
    for (QWidget *w : std::initializer_list<QWidget *>{modelsForm->bStacksAdvanced, modelsForm->bMeshesAdvanced,
                                                       modelsForm->seMeshesOpacity, modelsForm->lMeshesOpacity}) {
        SCOPED_TRACE(w->objectName().toStdString());
        EXPECT_FALSE(w->isEnabled());
        EXPECT_TRUE(w->toolTip().startsWith(QStringLiteral("Needs "))) << w->toolTip().toStdString();
    }
    modelsForm->close();
    pump();
}

TEST_F(WellsLogsForms, RealLasFilesWithoutAPositionGiveOneMessageThatSaysWhatToAdd)
{
    WellsFormsManagers managers;
    // Real LAS files as they come: none has X or Y in its ~Well section.
    for (const char *name : {"sample_2.0.las", "24034.LAS", "example_1.las"}) {
        const QString file = tmp.filePath(QString::fromLatin1(name));
        ASSERT_TRUE(QFile::copy(kvtest::sharedTestDataDir() + "/real/las/" + name, file)) << name;
        asked.clear();
        // Starts with a number that is not expected, so the test fails if the wizard was never
        // shown to the function below.
        int page = -1;
        QString refused;
        onDialog = [&](QDialog &d) {
            auto *w = dynamic_cast<TfKalvoraAddDataWizard *>(&d);
            if (!w)
                return int(QDialog::Rejected);
            w->NextClick();
            w->NextClick();
            w->SourceFilesChosen({file});
            // The file type must have been recognised from the chosen file without a click by the
            // user.
            if (auto *las = w->findChild<QAbstractButton *>(QStringLiteral("rbLASASCIIFile")))
                EXPECT_TRUE(las->isChecked()) << name;
            // The refusal has to come at this step. The page is read after it and must still be
            // the one with the file, so the user can choose another one there.
            EXPECT_FALSE(w->NextClick()) << name;
            page = w->Wizard()->ActivePage();
            refused = w->LastMessage();
            return int(QDialog::Rejected);
        };
        main->EnableDisable(true);
        QAction *add = main->Action(QStringLiteral("aKvObjectsAddDataWizard"));
        ASSERT_NE(add, nullptr);
        ASSERT_TRUE(add->isEnabled()) << add->toolTip().toStdString();
        add->trigger();
        pump();
        EXPECT_EQ(page, int(TfKalvoraAddDataWizard::wpSourceLocal)) << name;
        // One message per file: the missing X and the missing Y are reported together and not one
        // after the other. The text shown must also be the one the wizard keeps as its last
        // message.
        ASSERT_EQ(asked.size(), 1) << name << ": " << asked.join("\n---\n").toStdString();
        EXPECT_EQ(asked[0], refused);
        EXPECT_TRUE(asked[0].startsWith(QStringLiteral("The LAS file \"%1\" cannot be read: its ~Well section has no "
                                                       "value for X and Y, so the position of the well is not known.")
                                            .arg(QString::fromLatin1(name))))
            << asked[0].toStdString();
        EXPECT_TRUE(asked[0].contains("\n    X   .m")) << asked[0].toStdString();
        EXPECT_TRUE(asked[0].contains("\n    Y   .m")) << asked[0].toStdString();
        // Nothing may be left in the scene from a file that was refused, and this is checked after
        // each of the files.
        EXPECT_TRUE(TekKalvoraManager::GetKvObjectsOf<TekKvLogs>().empty());
    }
}
