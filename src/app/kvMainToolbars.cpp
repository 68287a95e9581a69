// The main window's tool bars, its further file commands, the navigation
// panel with the flight buttons, the vertical-scale box, the edit-session box
// and the window placement.
#include "kvMainForm.h"

#include "kvCapabilities.h"
#include "kvAddDataWizard.h"
#include "kvAppDialogs.h"
#include "kvEditor.h"
#include "kvFenceCommands.h"
#include "kvFenceProfile.h"
#include "kvFileExportWizard.h"
#include "kvFormatSettings.h"
#include "kvKalvora.h"
#include "kvKalvoraGlobal.h"
#include "kvKalvoraManager.h"
#include "kvKalvoraManagerMenus.h"
#include "kvKalvoraManagerTree.h"
#include "kvKalvoraSettings.h"
#include "kvKalvoraSettingsForms.h"
#include "kvColor.h"
#include "kvGrid3D.h"
#include "kvKalvoraViewer.h"
#include "kvMap.h"
#include "kvMessages.h"
#include "kvModelDBExport.h"
#include "kvSource.h"
#include "kvUserQuestion.h"
#include "kvUnitHandling.h"
#include "kvUnitHandlingForms.h"
#include "kvSurface.h"
#include "kvViewerForm.h"
#include "kvVoxels.h"
#include "kvXYZPoints.h"
#include "qmRegistry.h"
#include "qmUtils.h"
#include "qmWidgetUtils.h"

#include <QAction>
#include <QSaveFile>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QStylePainter>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>
#include <QSplitter>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>
#include <optional>

namespace {

// Height of the navigation panel when it is shown.
constexpr int kControlsHeight = 81;

// Text is decoded with fromUtf8 and Hint with fromLatin1, both in BuildFlightPanel, so an arrow or
// other character outside Latin-1 can go into Text but would come out garbled in Hint.
struct TFlightButton
{
    TekFlyDirection Direction;
    const char *Text;
    const char *Hint;
};

// The order here is the layout: BuildFlightPanel puts entry n in row n % 2 and column n / 2, so
// entries 0 and 1 (forward, backwards) stand one above the other, entries 2 and 3 form the next
// column, and the 14 entries fill 7 columns. Insert new buttons in pairs, or the pairs after them
// are torn apart.
const TFlightButton kFlightButtons[] = {
    {TekFlyDirection::ekFlyUp, "\u2191", "Move forward (UP)"},
    {TekFlyDirection::ekFlyDown, "\u2193", "Move backwards (DOWN)"},
    {TekFlyDirection::ekFlyRight, "\u2192", "Move right (RIGHT)"},
    {TekFlyDirection::ekFlyLeft, "\u2190", "Move left (LEFT)"},
    {TekFlyDirection::ekFlyUpRight, "\u2197", "Move forward turning right turn (UP + RIGHT)"},
    {TekFlyDirection::ekFlyUpLeft, "\u2196", "Move forward turning left (UP + LEFT)"},
    {TekFlyDirection::ekFlyRotateUp, "\u2935", "Rotate nose down (CTRL + UP)"},
    {TekFlyDirection::ekFlyRotateDown, "\u2934", "Rotate nose up (CTRL + DOWN)"},
    {TekFlyDirection::ekFlyRotateLeft, "\u21ba", "Rotate left (CTRL + LEFT)"},
    {TekFlyDirection::ekFlyRotateRight, "\u21bb", "Rotate right (CTRL + RIGHT)"},
    {TekFlyDirection::ekFlyElevUp, "\u21d1", "Move up (ALT + UP)"},
    {TekFlyDirection::ekFlyElevDown, "\u21d3", "Move down (ALT + DOWN)"},
    {TekFlyDirection::ekFlyZoomIn, "+", "Zoom In (NUMPAD +)"},
    {TekFlyDirection::ekFlyZoomOut, "\u2212", "Zoom Out (NUMPAD -)"},
};

// The camera reset button's.
constexpr char16_t kPanicText[] = u"\u2302";

// A scene object that still exists (a box item may outlive its object).
TekKvObject *LiveSceneObject(const void *AObject)
{
    // The given address is only compared, never dereferenced, so a pointer to a destroyed object
    // may be passed in. What comes back is the manager's own pointer, or null when the scene no
    // longer lists that address.
    if (!AObject)
        return nullptr;
    for (TekKvObject *o : TekKalvoraManager::GetKvObjectsOf<TekKvObject>())
        if (o == AObject)
            return o;
    return nullptr;
}

// ---- the editable-object box ---------------------------------------------------------------

// Images of the object tree's image list that the box shows per kind.
constexpr int kBoxImageSurface = 2;
constexpr int kBoxImagePoints = 8;
constexpr int kBoxImageGrid3D = 27;
constexpr int kBoxImageVoxels = 35;

// The image and the colour swatch of an editable object.
struct TBoxItemLook
{
    // The defaults mean "draw neither": -1 fails the range check in DrawEditorObjectItem, and an
    // empty Color leaves the swatch out.
    int Image = -1;
    std::optional<QColor> Color;
};

// A null object is allowed: dynamic_cast of a null pointer gives null, so each test fails and the
// empty look is returned. Grids and voxels get an image but no swatch, as no single colour is read
// from them.
TBoxItemLook BoxItemLook(const TekKvObject *AObject)
{
    if (const auto *s = dynamic_cast<const TekKvSurface *>(AObject))
        return {kBoxImageSurface, kv::toQColor(s->Color)};
    if (const auto *p = dynamic_cast<const TekKvXYZPoints *>(AObject))
        return {kBoxImagePoints, kv::toQColor(p->PointColor)};
    if (dynamic_cast<const TekKvGrid3D *>(AObject))
        return {kBoxImageGrid3D, std::nullopt};
    if (dynamic_cast<const TekKvVoxels *>(AObject))
        return {kBoxImageVoxels, std::nullopt};
    return {};
}

// Draws one item of the box: a frame red while the object is edited (dotted
// while its session is paused), the kind's image, the name and the object's
// colour behind the name.
void DrawEditorObjectItem(QPainter &APainter, const QRect &ARect, const QPalette &APalette, bool ASelected,
                          const QString &AText, const TekKvObject *AObject)
{
    // The caller's painter is shared with the other items of the list, so the pen and brush
    // changed below are put back by restore() at the end.
    APainter.save();
    const TekKalvoraEditor *editor = KalvoraEditor();
    QPen pen(APalette.color(QPalette::Base));
    // The running session is tested before the paused state, so the object being edited gets the
    // solid frame in either case. With neither, the pen keeps the Base colour and the frame
    // vanishes into an unselected item's background.
    if (AObject && editor && editor->Editing() && editor->EditedObject() == AObject)
        pen = QPen(Qt::red, 1, Qt::SolidLine);
    else if (AObject && AObject->EditingPaused())
        pen = QPen(Qt::red, 1, Qt::DotLine);
    APainter.setPen(pen);
    APainter.setBrush(APalette.color(ASelected ? QPalette::Highlight : QPalette::Base));
    // With a one-pixel pen drawRect covers one pixel more than the rectangle's width and height.
    // Taking 1 off both keeps the frame inside the item: a 100-pixel wide item is drawn as 99 and
    // covers 100.
    APainter.drawRect(ARect.adjusted(0, 0, -1, -1));
    const TBoxItemLook look = BoxItemLook(AObject);
    const auto &images = TekKalvoraManagerTree::ObjectImages();
    // The image number is checked against the list actually loaded, so a short or empty image list
    // gives an item without picture, with its text moved left, instead of an out-of-range access.
    const bool image = look.Image >= 0 && look.Image < int(images.size());
    const int l = ARect.left(), t = ARect.top(), b = ARect.bottom();
    const QFontMetrics fm(APainter.font());
    APainter.setPen(APalette.color(ASelected ? QPalette::HighlightedText : QPalette::Text));
    const int textLeft = image ? l + 24 : l + 4;
    if (image)
        APainter.drawPixmap(l + 2, t, images[std::size_t(look.Image)]);
    APainter.drawText(QRect(textLeft, t + 1, ARect.right() - textLeft, ARect.height() - 1),
                      Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, AText);
    if (look.Color) {
        // The swatch starts 4 pixels after the text: the text begins at l + 24 with an image and l
        // + 4 without, which gives the 28 and 8 below. Its rectangle is 14 by 9 pixels around the
        // middle line; for t = 0 and b = 19, m is 9 and it spans 5 to 13.
        const int w = fm.horizontalAdvance(AText);
        const int m = t + (b - t) / 2;
        const int x = l + w + (image ? 28 : 8);
        APainter.setPen(Qt::gray);
        APainter.setBrush(*look.Color);
        APainter.drawRect(QRect(QPoint(x, m - 4), QPoint(x + 13, m + 4)));
    }
    APainter.restore();
}

// Expects the item's name under DisplayRole and the object's address as void * under UserRole. The
// address is looked up again at every paint, so an item whose object is gone still shows its name,
// without frame colour, image or swatch.
class TEditorObjectsDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *APainter, const QStyleOptionViewItem &AOption, const QModelIndex &AIndex) const override
    {
        DrawEditorObjectItem(*APainter, AOption.rect, AOption.palette, (AOption.state & QStyle::State_Selected) != 0,
                             AIndex.data(Qt::DisplayRole).toString(),
                             LiveSceneObject(AIndex.data(Qt::UserRole).value<void *>()));
    }
    // The 48 extra pixels hold what is drawn beside the text: with an image the swatch begins 28
    // pixels past the text width and is 14 wide, 42 in all. A font 14 pixels high gives the
    // minimum height of 20, one 18 high gives 22.
    QSize sizeHint(const QStyleOptionViewItem &AOption, const QModelIndex &AIndex) const override
    {
        // Fixed item height: room for the images of the object tree.
        return {QStyledItemDelegate::sizeHint(AOption, AIndex).width() + 48,
                std::max(20, AOption.fontMetrics.height() + 4)};
    }
};

// The box draws its chosen item as the list does.
class TEditorObjectsBox : public QComboBox
{
public:
    explicit TEditorObjectsBox(QWidget *AParent) : QComboBox(AParent)
    {
        // The box is made the delegate's parent, so the delegate is destroyed with it.
        setItemDelegate(new TEditorObjectsDelegate(this));
    }

protected:
    // The style paints the frame and the arrow from an option without text and icon; the chosen
    // item is then painted into the edit field by the same routine as in the list. It is passed as
    // unselected, so the closed box has no highlight.
    void paintEvent(QPaintEvent *) override
    {
        QStylePainter painter(this);
        QStyleOptionComboBox opt;
        initStyleOption(&opt);
        opt.currentText.clear();
        opt.currentIcon = QIcon();
        painter.drawComplexControl(QStyle::CC_ComboBox, opt);
        const QRect field = style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, this);
        const int i = currentIndex();
        // The index is -1 when nothing is chosen, for instance after SyncEditorObjectCombo finds
        // no entry for the edited object. The field then stays empty.
        if (i >= 0)
            DrawEditorObjectItem(painter, field, palette(), false, itemText(i),
                                 LiveSceneObject(itemData(i).value<void *>()));
    }
};

// Links the number in the scale box with the stored scale: stored = shown * factor. With a factor
// of 0.5, a stored 3 is shown as 6, and typing 6 stores 3 again. Missing settings, zero or a
// negative factor give 1, which keeps the division in UpdateVerticalScaleBox valid.
double VerticalUnitFactor(const TekKalvoraSettings *ASettings)
{
    const double z = ASettings ? ASettings->UnitHandling().ZFactor() : 1.0;
    return z > 0 ? z : 1.0;
}

} // namespace

// Builds the string from the same table and constant that BuildFlightPanel uses for its button
// texts, so a button added to the table is included here without further work.
QString TfMain::FontSample()
{
    QString text = QString::fromUtf16(kPanicText);
    for (const TFlightButton &b : kFlightButtons)
        text += QString::fromUtf8(b.Text);
    return text;
}

// ---- "Set Main Window Size" ------------------------------------------------------------------

class TfSetMainFormSize : public QDialog
{
public:
    // The size is read once, while the dialog is built. Apply resizes the main window and leaves
    // the dialog open; OK applies first and then closes, so pressing Apply beforehand is not
    // needed.
    explicit TfSetMainFormSize(QWidget *AMainForm) : QDialog(AMainForm), FMainForm(AMainForm)
    {
        setObjectName(QStringLiteral("fSetMainFormSize"));
        setWindowTitle(QStringLiteral("Set Main Window Size"));
        auto *form = new QFormLayout(this);
        seWidth = new QSpinBox(this);
        seHeight = new QSpinBox(this);
        for (QSpinBox *s : {seWidth, seHeight}) {
            // The range has to be set before the values below: a QSpinBox starts with a maximum of
            // 99 and would cut the window's width and height to that.
            s->setRange(100, 20000);
            s->setSingleStep(10);
        }
        form->addRow(QStringLiteral("Width (pixels):"), seWidth);
        form->addRow(QStringLiteral("Height (pixels):"), seHeight);
        auto *buttons = new QDialogButtonBox(this);
        bOK = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
        bApply = buttons->addButton(QStringLiteral("Apply"), QDialogButtonBox::ApplyRole);
        form->addRow(buttons);
        connect(bApply, &QPushButton::clicked, this, [this] { bApplyClick(); });
        connect(bOK, &QPushButton::clicked, this, [this] {
            bApplyClick();
            accept();
        });
        // On show: the main window's current size.
        seWidth->setValue(FMainForm->width());
        seHeight->setValue(FMainForm->height());
        // The dialog stands in the middle of the main window's screen.
        adjustSize();
        // adjustSize() has to come first, as the position is worked out from the dialog's final
        // size. If the main window has no screen the primary one is used, and with none at all the
        // dialog stays where it is.
        if (const QScreen *s = FMainForm->screen() ? FMainForm->screen() : QGuiApplication::primaryScreen()) {
            QRect r = frameGeometry();
            r.moveCenter(s->availableGeometry().center());
            move(r.topLeft());
        }
    }
    // resize() sets the size without the window frame, the same measure as the width() and
    // height() read in the constructor, so applying unchanged values within the boxes' range
    // leaves the window as it is.
    void bApplyClick() { FMainForm->resize(seWidth->value(), seHeight->value()); }

    QSpinBox *seWidth = nullptr;
    QSpinBox *seHeight = nullptr;
    QPushButton *bOK = nullptr;
    QPushButton *bApply = nullptr;

private:
    QWidget *FMainForm;
};

// ---- data references ------------------------------------------------------------------------

// "Export Data References...": the sources of the source manager and the
// based layers of every map, one ";"-separated line each, into a text file.
void TfMain::ExportDataReferences()
{
    TFileNameQuestion question;
    question.Save = true;
    question.Title = QStringLiteral("Save Data References");
    question.NameFilters = {QStringLiteral("Text file (*.txt)")};
    question.DefaultSuffix = QStringLiteral("txt");
    question.ConfirmOverwrite = true;
    if (!AskFileName(question))
        return;
    // The header comes first because both sources of lines append to this list: first the source
    // manager, if there is one, then the maps.
    QStringList lines{QStringLiteral("Domain;Type;Path")};
    if (TekKalvoraSourceManager *sources = KalvoraSourceManager())
        sources->AddDataReferences(lines);
    AddAllMapsDataReferences(lines);
    // QSaveFile writes to a temporary file and replaces the target only in commit(). If a step
    // fails, a file the user had chosen to overwrite keeps its old content.
    QSaveFile file(question.FileName);
    // The steps run left to right and stop at the first failure, so nothing is written to an
    // unopened file and nothing is committed after a failed write. The added line break ends the
    // last line, which join() leaves open.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text)
        || file.write((lines.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8()) < 0 || !file.commit()) {
        AskUser(QStringLiteral("Cannot write \"%1\". %2").arg(question.FileName, file.errorString()),
                TMsgDlgType::mtError, TMsgDlgButtons{TMsgDlgBtn::mbOK});
        return;
    }
    AskUser(QStringLiteral("Export complete"), TMsgDlgType::mtInformation, TMsgDlgButtons{TMsgDlgBtn::mbOK});
}

// ---- building -------------------------------------------------------------------------------

void TfMain::BuildFileCommands()
{
    // The File menu is found by position, as the first entry of the menu bar, not by its title.
    // Putting another menu in front would send these commands there; without a menu at that place
    // the whole function ends here, and no further command or Blanking menu is built.
    QMenu *file = menuBar()->actions().value(0) ? menuBar()->actions().value(0)->menu() : nullptr;
    if (!file)
        return;
    // The new commands stand before "Exit".
    auto *before = aFileExit;
    // Each action goes directly before "Exit", thus after those inserted earlier: the order of the
    // insert() calls is the order in the menu.
    auto insert = [file, before](QAction *AAction) { file->insertAction(before, AAction); };

    // With a null menu AddAction gives the action no place of its own; it is put before "General
    // Settings" further down. The command does nothing unless a session is running, which also
    // matters for the shortcut.
    QAction *saveEdits = AddAction(nullptr, QStringLiteral("aFileSaveEdits"), QStringLiteral("Save Edits..."), [] {
        TekKalvoraEditor *editor = KalvoraEditor();
        if (editor && editor->Editing())
            editor->SavePromt(false, TekEditorSaveAction::esaNone);
    });
    saveEdits->setShortcut(QKeySequence(Qt::SHIFT | Qt::CTRL | Qt::Key_S));
    file->insertAction(aFileGeneralSettings, saveEdits);

    QMenu *exportMenu = new QMenu(QStringLiteral("Export"), file);
    file->insertMenu(aFileGeneralSettings, exportMenu);
    exportMenu->addAction(
        AddAction(nullptr, QStringLiteral("aFileExportModelDB"), QStringLiteral("Export to Model Database..."), [this] {
            TfKalvoraModelDBExport wizard(this);
            ExecModal(wizard);
        }));
    exportMenu->addAction(
        AddAction(nullptr, QStringLiteral("aFileExportFiles"), QStringLiteral("Export to Files..."), [this] {
            TFileExportController controller(this, KalvoraManager());
            ExecModal(*controller.View());
        }));
    exportMenu->addAction(AddAction(nullptr, QStringLiteral("aFileExportDataRefs"),
                                    QStringLiteral("Export Data References..."), [] { ExportDataReferences(); }));
    BindCommand(QStringLiteral("aFileExportModelDB"), {kvcap::ModelDatabaseExport});
    BindCommand(QStringLiteral("aFileExportFiles"), {kvcap::FileExport});
    // Inserted before the same action as Save Edits and Export, but after them, so the line falls
    // between Export and the general settings.
    file->insertSeparator(aFileGeneralSettings);

    insert(
        AddAction(nullptr, QStringLiteral("aFileSetMainFormSize"), QStringLiteral("Set Main Window Size..."), [this] {
            TfSetMainFormSize dialog(this);
            ExecModal(dialog);
        }));
    insert(AddAction(nullptr, QStringLiteral("aFileUnitSettings"), QStringLiteral("Project Unit Settings..."), [this] {
        TekKalvoraUnitForm form(this);
        ExecModal(form);
    }));
    // QWidget::insertAction takes an action out of the menu first if it is already there, so an
    // existing entry is moved next to the unit settings and does not appear twice.
    if (QAction *projectSettings = Action(QStringLiteral("aFileProjectSettings")))
        insert(projectSettings);
    file->insertSeparator(before);

    // "Vertical Scale...": the scene settings dialog (File menu and manager
    // popup); the box follows the scale it sets.
    auto showScaleDialog = [this] {
        // The box is brought up to date after the dialog closes, however it was closed. Without
        // project settings the command ends before a dialog is made.
        RunCommand(QStringLiteral("aFileVerticalScale"), [this] {
            TekKalvoraSettings *settings = ProjectSettings();
            if (!settings)
                return;
            TfKalvoraProjectSettingsEditorVScale editor(this);
            editor.SetKalvoraSettings(settings);
            ExecModal(editor);
            UpdateVerticalScaleBox();
        });
    };
    // Earlier connections from this action to the window are dropped first; otherwise one click
    // would run the old handler as well as the new one.
    disconnect(aFileVerticalScale, &QAction::triggered, this, nullptr);
    aFileVerticalScale->setObjectName(QStringLiteral("aFileVerticalScale"));
    connect(aFileVerticalScale, &QAction::triggered, this, showScaleDialog);
    // If the lookup returns the very action connected above, the disconnect removes that fresh
    // connection before the new one is made, so one click still opens one dialog.
    if (QAction *managerScale = Action(QStringLiteral("aFileVerticalScale"))) {
        disconnect(managerScale, &QAction::triggered, this, nullptr);
        connect(managerScale, &QAction::triggered, this, showScaleDialog);
    }

    // The portal form of the Add Data wizard (manager menu and tool bar): the
    // new objects go under the objects root.
    KvCapabilities().Provide(QString::fromLatin1(kvcap::PortalDataWizard));
    // The object name is the key by which BuildToolbars and BindCommand find this action. Its
    // spelling has to stay the same in all of these places, or the tool bar loses the button
    // without a message.
    QAction *portal = AddAction(FManagerMenu, QStringLiteral("aKvObjectsAddProtalDataWizard"),
                                QStringLiteral("Add Portal Data Wizard..."), [this] {
                                    TfKalvoraAddDataWizard wizard(this, true);
                                    // The profiles are updated only after the wizard was accepted,
                                    // while the commands and the list of editable objects are
                                    // refreshed in both cases.
                                    if (ExecModal(wizard) == QDialog::Accepted && FKalvoraManager)
                                        FKalvoraManager->UpdateProfiles();
                                    EnableDisable(true);
                                });
    // AddAction has put the entry into the manager menu already; here it is moved in front of the
    // model data wizard. If that wizard is not in the menu, the entry stays where it was.
    if (QAction *setup = Action(QStringLiteral("aKvObjectsSetupModelDataWizard"));
        setup && FManagerMenu->actions().contains(setup)) {
        FManagerMenu->removeAction(portal);
        FManagerMenu->insertAction(setup, portal);
    }
    BindCommand(QStringLiteral("aKvObjectsAddProtalDataWizard"), {kvcap::PortalDataWizard});

    // "File": a project of the web service, downloaded and opened.
    QAction *openWeb =
        AddAction(nullptr, QStringLiteral("aFileOpenFromWebService"),
                  QStringLiteral("Open Project From Web Service..."), [this] { OpenFromWebService(true); });
    // The menu is reached through the first object the "New Project" action belongs to. If that is
    // not a menu, the cast gives null and the command is registered but not shown in a menu.
    if (auto *fileMenu = qobject_cast<QMenu *>(aFileNewProject->associatedObjects().value(0)))
        fileMenu->insertAction(aFileNewProject, openWeb);
    BindCommand(QStringLiteral("aFileOpenFromWebService"), {kvcap::WebServiceClient});

    // "Blanking": the scene-wide fence commands.
    QMenu *blanking = new QMenu(QStringLiteral("Blanking"), this);
    QAction *windowMenu = nullptr;
    // The "Window" menu is found by its exact text, so a changed title, even one with an added
    // "&", is not matched. windowMenu then stays null and insertMenu puts Blanking at the end of
    // the bar.
    for (QAction *m : menuBar()->actions())
        if (m->text() == QLatin1String("Window"))
            windowMenu = m;
    menuBar()->insertMenu(windowMenu, blanking);
    blanking->setObjectName(QStringLiteral("miBlanking"));
    if (QAction *active = Action(QStringLiteral("aBlankingActive"))) {
        active->setToolTip(QStringLiteral("Toggle blanking in selected blanking objects"));
        blanking->addAction(active);
    }
    blanking->addSeparator();
    struct TFenceCommand
    {
        const char *Name, *Caption, *Hint;
        std::function<void()> Work;
    };
    // Repaints the object tree and updates the commands after the state of fences has changed. The
    // entries below capture this lambda by value, since the local variable is gone by the time a
    // command runs.
    const auto afterFences = [this] {
        if (FKalvoraManager)
            FKalvoraManager->viewport()->update();
        EnableDisable(false);
    };
    const TFenceCommand fenceCommands[] = {
        {"aBlankingActivateAll", "Activate Blanking (all)",
         "Activate blanking in all blanking objects below selected node or entire scene",
         [afterFences] {
             ActivateAllBlanking();
             afterFences();
         }},
        {"aBlankingDeActivateAll", "Deactivate Blanking (all)",
         "Deactivate blanking in all blanking objects below selected node or entire scene",
         [afterFences] {
             DeactivateAllBlanking();
             afterFences();
         }},
        {"aBlankingRefreshBlanking", "Refresh Blanking (all)",
         "Refresh blanking in all blanking objects below selected node or entire scene", [] { RefreshAllBlanking(); }},
        {"aBlankingShowFences", "Show Fences (all)",
         "Show fences in all blanking objects below selected node or entire scene", [] { ShowAllFences(); }},
        {"aBlankingHideFences", "Hide Fences (all)",
         "Hide fences in all blanking objects below selected node or entire scene", [] { HideAllFences(); }},
        {"aBlankingInversed", "Blanking Inversed", "Inverse blanking",
         [afterFences] {
             // The project setting holds the state: it is flipped and the blanking refreshed with
             // it. The check mark follows in EnableDisableToolbars, which reads the setting, so
             // without a project nothing is inverted.
             if (TekKalvoraSettings *s = ProjectSettings()) {
                 s->SetBlankingInversed(!s->BlankingInversed());
                 RefreshAllBlanking();
             }
             afterFences();
         }},
    };
    // The routines are part of the program: the commands are live.
    KvCapabilities().Provide(QString::fromLatin1(kvcap::FenceBlanking));
    int i = 0;
    for (const TFenceCommand &c : fenceCommands) {
        QAction *a = AddAction(blanking, QString::fromLatin1(c.Name), QString::fromLatin1(c.Caption), c.Work);
        a->setToolTip(QString::fromLatin1(c.Hint));
        BindCommand(a->objectName(), {kvcap::FenceBlanking});
        // The counter is raised in the first test and already holds the new value in the second.
        // Separators thus follow the 3rd and 5th command: three for blanking, two for fences, then
        // the inversion. BuildToolbars groups its buttons by the same count.
        if (++i == 3 || i == 5)
            blanking->addSeparator();
    }
    // The result is used without a null check because the loop above has just added this action;
    // the name here and in the table must stay equal.
    Action(QStringLiteral("aBlankingInversed"))->setCheckable(true);

    // The edit-session commands of the tool bar.
    QAction *start = AddAction(nullptr, QStringLiteral("aEditorStart"), QStringLiteral("Start Edit Session"), [this] {
        // The box item may point to an object deleted since the list was filled. LiveSceneObject
        // turns that into null, and StartEditSession returns at once on null.
        const int i = FEditorObjectsBox ? FEditorObjectsBox->currentIndex() : -1;
        if (i >= 0)
            StartEditSession(LiveSceneObject(FEditorObjectsBox->itemData(i).value<void *>()));
    });
    start->setToolTip(QStringLiteral("Start edit session"));
    start->setShortcut(QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_E));
    QAction *stop = AddAction(nullptr, QStringLiteral("aEditorStop"), QStringLiteral("Stop Edit Session"), [this] {
        TekKalvoraEditor *editor = KalvoraEditor();
        // StopEditSession returns false when nothing is being edited or the editor did not stop
        // the session. The question about the paused sessions then does not come up.
        if (!editor || !StopEditSession(editor->EditedObject()))
            return;
        // The session just stopped is no longer running, so a count above zero means others are
        // left. Closing them asks for a full update with EnableDisable(true), unlike the single
        // stop, so the list of editable objects is filled again.
        if (editor->SessionCount() > 0
            && MessageDlgOwnerCentered(this, QStringLiteral("Also close paused edit sessions?"),
                                       TMsgDlgType::mtConfirmation, {TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo})
                   == TModalResult::mrYes) {
            editor->StopAllSessions();
            EnableDisable(true);
            FKalvoraManager->viewport()->update();
        }
    });
    stop->setToolTip(QStringLiteral("Stop edit session"));
    stop->setShortcut(QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_D));
}

void TfMain::BuildToolbars()
{
    // Has to run first: the add() helper below looks actions up by name and leaves out those it
    // cannot find, so bars built earlier would lack the commands made there.
    BuildFileCommands();
    // Creates a fixed bar and records it in FToolBars. The bar is not in the window yet;
    // ArrangeToolbars finds it later through its object name, which must match the names in its
    // rows.
    auto bar = [this](const char *AName, const QString &ATitle) {
        auto *t = new QToolBar(ATitle, this);
        t->setObjectName(QString::fromLatin1(AName));
        t->setMovable(false);
        t->setIconSize(QSize(16, 16));
        FToolBars << t;
        return t;
    };
    // Looks the action up in the command list first and then among the window's children. An
    // unknown name adds nothing and reports nothing, so a missing button usually points to a
    // misspelt name.
    auto add = [this](QToolBar *ABar, const char *AName) {
        const QString name = QString::fromLatin1(AName);
        QAction *a = Action(name);
        if (!a)
            a = findChild<QAction *>(name);
        if (a)
            ABar->addAction(a);
    };
    QToolBar *tbFile = bar("tbFile", QStringLiteral("File"));
    for (const char *name : {"aFileSave", "aFileDatasetManager", "aFileSourceManager", "aToolBoxApplication"})
        add(tbFile, name);
    aFileSave->setObjectName(QStringLiteral("aFileSave"));
    // On an empty bar value(0) is null, and insertAction then appends the action.
    tbFile->insertAction(tbFile->actions().value(0), aFileSave);

    QToolBar *tbManager = bar("tbManager", QStringLiteral("Manager"));
    for (const char *name : {"aKvObjectsAddDataWizard", "aKvObjectsAddProtalDataWizard",
                             "aKvObjectsSetupModelDataWizard", "aManagerObjectMoveUp", "aManagerObjectMoveDown"})
        add(tbManager, name);
    tbManager->addSeparator();
    for (const char *name : {"aManagerAnimStart", "aManagerAnimPause", "aManagerAnimStop", "aManagerAnimStopAll"})
        add(tbManager, name);

    QToolBar *tbTools = bar("tbTools", QStringLiteral("Tools"));
    for (const char *name : {"aToolDefault", "aToolMeasure"})
        add(tbTools, name);
    tbTools->addSeparator();
    for (const char *name :
         {"aToolDigitizerProfile", "aToolDigitizerRegion", "aToolDigitizerMovement", "aToolDigitizerClear"})
        add(tbTools, name);
    tbTools->addSeparator();
    add(tbTools, "aToolInfo");

    QToolBar *tbBlanking = bar("tbBlanking", QStringLiteral("Blanking"));
    add(tbBlanking, "aBlankingActive");
    tbBlanking->addSeparator();
    int i = 0;
    for (const char *name : {"aBlankingActivateAll", "aBlankingDeActivateAll", "aBlankingRefreshBlanking",
                             "aBlankingShowFences", "aBlankingHideFences", "aBlankingInversed"}) {
        add(tbBlanking, name);
        if (++i == 3 || i == 5)
            tbBlanking->addSeparator();
    }

    QToolBar *tbEditSession = bar("tbEditSession", QStringLiteral("Edit Session"));
    FEditorObjectsBox = new TEditorObjectsBox(tbEditSession);
    FEditorObjectsBox->setObjectName(QStringLiteral("cboEditorObjects"));
    FEditorObjectsBox->setToolTip(QStringLiteral("Editable Object"));
    FEditorObjectsBox->setFixedWidth(220);
    tbEditSession->addWidget(FEditorObjectsBox);
    tbEditSession->addSeparator();
    add(tbEditSession, "aEditorStart");
    add(tbEditSession, "aEditorStop");
    // Choosing another object while a session runs switches the session.
    connect(FEditorObjectsBox, qOverload<int>(&QComboBox::activated), this, [this](int AIndex) {
        // The activated signal comes from a choice by the user, not from setCurrentIndex. Without
        // a running session the choice merely waits for the Start command; the repaint and the
        // update of the commands below happen in both cases.
        if (!FSettingObjIndex) {
            TekKalvoraEditor *editor = KalvoraEditor();
            if (editor && editor->Editing() && AIndex >= 0)
                if (TekKvObject *o = LiveSceneObject(FEditorObjectsBox->itemData(AIndex).value<void *>())) {
                    // The box already shows the user's choice at this point. The sync sets it back
                    // to the object the editor really holds, should the new session not have
                    // started.
                    editor->StartSession(o);
                    SyncEditorObjectCombo();
                }
            FKalvoraManager->setFocus();
        }
        FKalvoraManager->viewport()->update();
        EnableDisable(false);
    });

    QToolBar *tbVerticalScale = bar("tbVerticalScale", QStringLiteral("Vertical Scale"));
    tbVerticalScale->addWidget(new QLabel(QStringLiteral(" Scale: "), tbVerticalScale));
    FVerticalScaleBox = new QComboBox(tbVerticalScale);
    FVerticalScaleBox->setObjectName(QStringLiteral("cboVerticalScale"));
    FVerticalScaleBox->setEditable(true);
    // Typed scales such as 2.5 are used but not added to the list, which keeps its entries 1 to
    // 10.
    FVerticalScaleBox->setInsertPolicy(QComboBox::NoInsert);
    QStringList scales;
    for (int v = 1; v <= 10; ++v)
        scales << QString::number(v);
    FVerticalScaleBox->addItems(scales);
    FVerticalScaleBox->setMinimumContentsLength(5);
    tbVerticalScale->addWidget(FVerticalScaleBox);
    connect(FVerticalScaleBox, &QComboBox::editTextChanged, this,
            [this](const QString &AText) { cboVerticalScaleChange(AText); });
    // A scale set elsewhere (the settings dialogs, a loaded project) shows in the box.
    FVerticalScaleListener = TekKalvoraSettings::AddVerticalScaleListener([this](double) {
        // While the scale comes from the box itself, its text is left alone. Otherwise the user's
        // typing would be overwritten halfway: 2.55 would be replaced by a text with one decimal.
        if (!FSettingVScaleFromBox)
            UpdateVerticalScaleBox();
    });

    QToolBar *tbEditor = bar("tbEditor", QStringLiteral("Editor"));
    tbEditor->setVisible(false);

    QToolBar *tbHelp = bar("tbHelp", QStringLiteral("Help"));
    add(tbHelp, "aHelpDesktop");

    // The bars go into the window in their rows.
    ArrangeToolbars();

    // The panel has to exist before LoadFormSettings, which sets the sizes of its splitter;
    // without the splitter the stored visibility would be ignored.
    BuildFlightPanel();
    UpdateVerticalScaleBox();
    LoadFormSettings();
}

// Can be called again at any time after the bars exist: old line breaks are removed first, then
// one break is added before the second row. Names without a bar are skipped.
void TfMain::ArrangeToolbars()
{
    // Two rows: file, tools, blanking and scale; manager, edit session, help
    // and the editor's buttons.
    static const char *const rows[2][4] = {{"tbFile", "tbTools", "tbBlanking", "tbVerticalScale"},
                                           {"tbManager", "tbEditSession", "tbHelp", "tbEditor"}};
    // The rows are laid anew: every tool bar goes to the end of its row, in order.
    for (const auto &row : rows)
        for (const char *name : row)
            if (QToolBar *t = ToolBar(QString::fromLatin1(name)); t && toolBarBreak(t))
                removeToolBarBreak(t);
    for (int r = 0; r < 2; ++r) {
        if (r > 0)
            addToolBarBreak(Qt::TopToolBarArea);
        for (const char *name : rows[r])
            if (QToolBar *t = ToolBar(QString::fromLatin1(name)))
                PlaceToolbar(t, r);
    }
}

// Adds one bar at the end of the top area and limits its width to its content. addToolBar moves a
// bar that is already in the window, so the order of the calls decides the place.
void TfMain::PlaceToolbar(QToolBar *AToolBar, int ARow)
{
    (void)ARow; // the row is the last line of the area while ArrangeToolbars fills it
    addToolBar(Qt::TopToolBarArea, AToolBar);
    // 5 plus the visible buttons and boxes, with what the bar's own layout
    // keeps between and around them.
    AToolBar->ensurePolished();
    // Example: three buttons of 24 pixels, spacing 2 and margins of 1 on both sides give 5 + 72 +
    // 2 + 2 * 2 = 81. Hidden actions count neither as width nor as gap, and a bar without items
    // gets no negative gap thanks to max(0, items - 1).
    int width = 5, items = 0;
    for (QAction *a : AToolBar->actions()) {
        QWidget *w = a->isVisible() ? AToolBar->widgetForAction(a) : nullptr;
        if (!w)
            continue;
        width += w->sizeHint().width();
        ++items;
    }
    if (QLayout *l = AToolBar->layout()) {
        const QMargins m = l->contentsMargins();
        width += m.left() + m.right() + std::max(0, items - 1) * std::max(0, l->spacing());
    }
    // That width, never less than the bar's own layout asks for its visible
    // items; a row wider than the window still shrinks its bars, whose
    // extension button then holds the buttons that do not fit.
    AToolBar->setMinimumWidth(0);
    AToolBar->setMaximumWidth(std::max(width, AToolBar->sizeHint().width()));
}

// Returns null for an unknown name; callers test for it.
QToolBar *TfMain::ToolBar(const QString &AName) const
{
    for (QToolBar *t : FToolBars)
        if (t->objectName() == AName)
            return t;
    return nullptr;
}

// ---- navigation panel ----------------------------------------------------------------------

void TfMain::BuildFlightPanel()
{
    // The tree is taken out of its present layout and put into a splitter above the buttons, and
    // the splitter takes its place. Without a parent that has a layout no panel is made:
    // FSplitterNavigation stays null, and the methods that use it check for that.
    QWidget *left = FKalvoraManager->parentWidget();
    QLayout *layout = left ? left->layout() : nullptr;
    if (!layout)
        return;
    layout->removeWidget(FKalvoraManager);
    FSplitterNavigation = new QSplitter(Qt::Vertical, left);
    FSplitterNavigation->setObjectName(QStringLiteral("SplitterNavigation"));
    auto *pManager = new QWidget(FSplitterNavigation);
    pManager->setObjectName(QStringLiteral("pManager"));
    auto *managerLayout = new QVBoxLayout(pManager);
    managerLayout->setContentsMargins(0, 0, 0, 0);
    managerLayout->addWidget(FKalvoraManager);
    FControls = new QWidget(FSplitterNavigation);
    FControls->setObjectName(QStringLiteral("pControls"));
    FControls->setMinimumWidth(200);
    auto *grid = new QGridLayout(FControls);
    grid->setContentsMargins(2, 2, 2, 2);
    grid->setSpacing(1);
    int column = 0;
    for (const TFlightButton &b : kFlightButtons) {
        auto *button = new TekKalvoraFlightControl(FControls);
        button->FlyDirection = b.Direction;
        button->setText(QString::fromUtf8(b.Text));
        button->setToolTip(QString::fromLatin1(b.Hint));
        button->setAutoRaise(true);
        button->setFixedSize(24, 24);
        // Fills the grid column by column, two rows high: entry 5 goes to row 1, column 2.
        grid->addWidget(button, column % 2, column / 2);
        ++column;
        FFlightButtons << button;
    }
    auto *panic = new QToolButton(FControls);
    panic->setObjectName(QStringLiteral("bPanic"));
    panic->setText(QString::fromUtf16(kPanicText));
    panic->setToolTip(QStringLiteral("Reset camera position"));
    panic->setAutoRaise(true);
    panic->setFixedSize(24, 24);
    connect(panic, &QToolButton::clicked, this,
            [this] { RunCommand(QStringLiteral("bPanic"), [this] { bPanicClick(); }); });
    // After the loop column is 14, so the reset button and the "Fast" box stand in grid column 8.
    // Column 7 stays empty and sets them apart from the flight buttons; the stretch on column 9
    // takes the remaining width and keeps everything to the left.
    grid->addWidget(panic, 0, column / 2 + 1);
    FSpeedBox = new QCheckBox(QStringLiteral("Fast"), FControls);
    FSpeedBox->setObjectName(QStringLiteral("cbSpeed"));
    FSpeedBox->setToolTip(QStringLiteral("Move faster (SHIFT)"));
    // Reaches only the viewer that is current at this moment. The activation handler below passes
    // the check box state on to a viewer that becomes active later.
    connect(FSpeedBox, &QCheckBox::toggled, this, [](bool AChecked) {
        if (TekKalvoraGlobal *g = KalvoraGlobal())
            if (TekKalvoraViewer *viewer = g->KalvoraViewer())
                viewer->FlyFast = AChecked;
    });
    grid->addWidget(FSpeedBox, 1, column / 2 + 1);
    grid->setColumnStretch(column / 2 + 2, 1);
    // The order of these two calls fixes the indexes: 0 is the tree, 1 the button panel. The
    // methods below read and set the sizes by these positions.
    FSplitterNavigation->addWidget(pManager);
    FSplitterNavigation->addWidget(FControls);
    FSplitterNavigation->setStretchFactor(0, 1);
    FSplitterNavigation->setStretchFactor(1, 0);
    FSplitterNavigation->setSizes({600, kControlsHeight});
    // splitterMoved is sent when the handle is dragged, not by setSizes, so the restore can set
    // sizes itself without calling itself again.
    connect(FSplitterNavigation, &QSplitter::splitterMoved, this, [this] { SplitterNavigationRestore(); });
    layout->addWidget(FSplitterNavigation);

    // The buttons steer the view of the active viewer window.
    connect(FMdiArea, &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow *AWindow) {
        // When no window is active the signal carries null. The cast gives null for that and for
        // windows of another kind, and the buttons are then detached from their former view.
        auto *viewer = qobject_cast<TfViewer *>(AWindow);
        BindFlightButtons(viewer ? viewer->KalvoraViewer() : nullptr);
        if (viewer && FSpeedBox)
            viewer->KalvoraViewer()->FlyFast = FSpeedBox->isChecked();
    });
}

void TfMain::BindFlightButtons(TekKalvoraViewer *AViewer)
{
    for (TekKalvoraFlightControl *b : FFlightButtons)
        b->SetKalvoraViewer(AViewer);
}

// A hidden panel is one with size 0 in the splitter, as SetNavigationVisible sets it; the widget's
// own visibility is not asked. Without a splitter the answer is false.
bool TfMain::NavigationVisible() const
{
    return FSplitterNavigation && FSplitterNavigation->sizes().value(1) > 0;
}

// Sets the panel back to its fixed height after a drag, and the tree takes the rest: 500 and 200
// become 619 and 81. Nothing happens while the tree has at most 1 pixel or both together do not
// exceed the panel's height.
void TfMain::SplitterNavigationRestore()
{
    if (!FSplitterNavigation)
        return;
    const QList<int> sizes = FSplitterNavigation->sizes();
    if (sizes.value(0) <= 1)
        return;
    const int total = sizes.value(0) + sizes.value(1);
    if (total > kControlsHeight)
        FSplitterNavigation->setSizes({total - kControlsHeight, kControlsHeight});
}

// The total is taken as at least 82, so that the tree's share stays positive: sizes of 0 and 0
// give 1 and 81. Hiding gives the whole total to the tree.
void TfMain::SetNavigationVisible(bool AVisible)
{
    if (!FSplitterNavigation)
        return;
    const QList<int> sizes = FSplitterNavigation->sizes();
    const int total = std::max(sizes.value(0) + sizes.value(1), kControlsHeight + 1);
    FSplitterNavigation->setSizes(AVisible ? QList<int>{total - kControlsHeight, kControlsHeight}
                                           : QList<int>{total, 0});
}

// Returns 0 when the central widget is not a splitter. LoadFormSettings treats a stored 0 like a
// missing value and leaves the sizes alone.
int TfMain::LeftPanelWidth() const
{
    auto *splitter = qobject_cast<QSplitter *>(centralWidget());
    return splitter ? splitter->sizes().value(0) : 0;
}

// ---- window placement ---------------------------------------------------------------------------

void TfMain::LoadFormSettings()
{
    TqmRegistry *reg = ProgramRegistry();
    if (!reg)
        return;
    // The stored placement comes first, then the corrections for the present screens, and the
    // splitters last, because their sizes depend on the window's final size.
    reg->GetValue(this);
    KeepOnScreen();
    KeepWindowInsideScreen(this);
    SetNavigationVisible(reg->GetValue(this, QStringLiteral("NavigationVisible"), true));
    const int width = reg->GetValue(this, QStringLiteral("LeftPanelWidth"), 0);
    if (auto *splitter = qobject_cast<QSplitter *>(centralWidget()); splitter && width > 0) {
        const QList<int> sizes = splitter->sizes();
        // The total is kept above the stored width so that the right side gets at least 1. Sizes
        // of 250 and 750 with a stored width of 300 become 300 and 700.
        const int total = std::max(sizes.value(0) + sizes.value(1), width + 1);
        splitter->setSizes({width, total - width});
    }
}

// Writes the same value names that LoadFormSettings reads; a name changed on one side makes the
// setting fall back to its default at the next start.
void TfMain::SaveFormSettings()
{
    TqmRegistry *reg = ProgramRegistry();
    if (!reg)
        return;
    reg->SetValue(static_cast<const QWidget *>(this));
    reg->SetValue(this, QStringLiteral("NavigationVisible"), NavigationVisible());
    reg->SetValue(this, QStringLiteral("LeftPanelWidth"), LeftPanelWidth());
}

// Moves the window only if too little of its top edge can be reached. Maximized and full-screen
// windows are left alone, as the window system places them.
void TfMain::KeepOnScreen()
{
    if (isMaximized() || isFullScreen())
        return;
    const QList<QScreen *> screens = QGuiApplication::screens();
    if (screens.isEmpty())
        return;
    // The top edge (where the title bar is) must lie on some screen, or the
    // user cannot take hold of the window.
    const QRect frame = frameGeometry();
    const QRect top(frame.left(), frame.top(), frame.width(), 24);
    for (QScreen *s : screens) {
        const QRect shown = s->availableGeometry().intersected(top);
        // A single screen has to show at least 100 by 10 pixels of the strip, or its whole width
        // for a window narrower than 100. On one screen starting at 0, an 800-pixel wide window at
        // -600 shows 200 and stays; at -720 it shows 80 and is moved.
        if (shown.width() >= std::min(100, frame.width()) && shown.height() >= std::min(10, top.height()))
            return;
    }
    // The screen nearest to the window's centre takes it, at most as large as that screen.
    QScreen *nearest = screens.first();
    qint64 best = -1;
    for (QScreen *s : screens) {
        const QPoint d = s->availableGeometry().center() - frame.center();
        // Squared distances are enough for comparing. The conversion comes before the
        // multiplication, as an int would overflow at offsets above about 46,000 pixels. At equal
        // distance the earlier screen is kept.
        const qint64 dist = qint64(d.x()) * d.x() + qint64(d.y()) * d.y();
        if (best < 0 || dist < best) {
            best = dist;
            nearest = s;
        }
    }
    const QRect area = nearest->availableGeometry();
    // The size has to be reduced before the move, because centring uses the new frame size. The
    // max(0, ...) keeps the top left corner inside the area when window and frame together are
    // still larger than the screen.
    resize(std::min(width(), area.width()), std::min(height(), area.height()));
    move(area.left() + std::max(0, (area.width() - frameGeometry().width()) / 2),
         area.top() + std::max(0, (area.height() - frameGeometry().height()) / 2));
}

// ---- vertical scale ------------------------------------------------------------------------------

void TfMain::UpdateVerticalScaleBox()
{
    if (!FVerticalScaleBox)
        return;
    TekKalvoraSettings *settings = ProjectSettings();
    if (!settings)
        return;
    // setEditText sends editTextChanged, which calls cboVerticalScaleChange. Without this flag the
    // rounded text would be written back as the scale: a scale of 2.34 shown with one decimal
    // would itself become 2.3.
    FInitializingVScale = true;
    const double v = settings->VerticalScale() / VerticalUnitFactor(settings);
    // The tolerance absorbs division errors: 0.3 / 0.1 gives slightly less than 3 and is still
    // shown as "3", while 2.5 is shown with its decimal.
    const bool fraction = std::abs(v - std::round(v)) > 1e-9;
    FVerticalScaleBox->setEditText(fraction ? FloatToStrFixed(v, 1) : QString::number(std::llround(v)));
    FInitializingVScale = false;
}

// Runs at every change of the text, so also while the user is still typing: entering "12" first
// sets the scale to 1, then to 12. Changes made by UpdateVerticalScaleBox are ignored through
// FInitializingVScale.
void TfMain::cboVerticalScaleChange(const QString &AText)
{
    if (FInitializingVScale)
        return;
    TekKalvoraSettings *settings = ProjectSettings();
    if (!settings)
        return;
    QString text = AText.trimmed();
    text.replace(QLatin1Char(','), QLatin1Char('.'));
    // The user is typing the decimals.
    if (text.endsWith(QLatin1Char('.')))
        return;
    double value = 0;
    // Text that is not a finite number is replaced by the current scale, and the settings stay
    // unchanged.
    if (!TryStrToFloat(text, value, QLatin1Char('.')) || !std::isfinite(value)) {
        UpdateVerticalScaleBox();
        return;
    }
    // The lower limit applies to the shown number, before the unit factor: 0.5 is stored as 1
    // times the factor.
    value = std::max(value, 1.0);
    FSettingVScaleFromBox = true;
    // The flag is reset on the error path too. If it stayed set, the listener would no longer show
    // scales set elsewhere in the box.
    try {
        settings->SetVerticalScale(value * VerticalUnitFactor(settings));
    } catch (...) {
        FSettingVScaleFromBox = false;
        throw;
    }
    FSettingVScaleFromBox = false;
    // The 3D backdrops of the open profile windows are drawn at the scale:
    // each is drawn again (last object first, as the tree lists them).
    std::vector<TekKvObject *> objects;
    TekKalvoraManager::GetKvObjects(objects);
    for (auto it = objects.rbegin(); it != objects.rend(); ++it)
        if (auto *profile = dynamic_cast<TekKvFenceProfile *>(*it); profile && profile->GetProfileWindowVisible()) {
            // The backdrop is drawn anew first and the window repainted after that, so the repaint
            // finds the new picture. Profiles whose window is not visible are passed over.
            profile->UpdateBitmapWin();
            if (auto *window = qobject_cast<QWidget *>(profile->ProfileWindow()))
                window->update();
        }
}

// ---- edit sessions -------------------------------------------------------------------------------

void TfMain::StartEditSession(TekKvObject *AObject)
{
    TekKalvoraEditor *editor = KalvoraEditor();
    if (!AObject || !editor)
        return;
    if (AObject->ObjectType() == TekKvObjectType::otXYZPoints) {
        // The warning does not block the session: either answer goes on. "No" clears
        // FSolidLayerWarning, and the question is not asked again while this window lives.
        if (FSolidLayerWarning && TekKalvoraManager::IsSolidLayersOn())
            FSolidLayerWarning =
                MessageDlgOwnerCentered(this,
                                        QStringLiteral("Showing solid layer on polyline or buffers on profiles or "
                                                       "regions, can have bad influence on performance! Press NO if "
                                                       "you do not want to see the warning again."),
                                        TMsgDlgType::mtInformation, {TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo})
                == TModalResult::mrYes;
        // The view shows the thinned points only, while a session edits them
        // all: a simplified point set is not edited.
        if (const auto *points = dynamic_cast<const TekKvXYZPoints *>(AObject);
            points && points->SimplifyRadius > 0.0001) {
            MessageDlgOwnerCentered(this,
                                    QStringLiteral("You cannot start an edit session when the simplify radius is "
                                                   "bigger than zero. Please open the point object properties, and "
                                                   "change it to zero. Then start the edit session."),
                                    TMsgDlgType::mtInformation, {TMsgDlgBtn::mbOK});
            return;
        }
    }
    // Reached only after the checks above. The box is then set to the object the editor really
    // edits, and box and tree are repainted since both mark edited objects.
    editor->StartSession(AObject);
    SyncEditorObjectCombo();
    if (FEditorObjectsBox)
        FEditorObjectsBox->update();
    FKalvoraManager->viewport()->update();
    EnableDisable(false);
}

bool TfMain::StopEditSession(TekKvObject *AObject)
{
    TekKalvoraEditor *editor = KalvoraEditor();
    if (!AObject || !editor)
        return false;
    // The display is refreshed whether or not the session ended. The result goes to the Stop
    // command, which asks about the paused sessions only on success.
    const bool stopped = editor->StopSession(AObject);
    FRefreshFlag = true;
    if (FEditorObjectsBox)
        FEditorObjectsBox->update();
    FKalvoraManager->viewport()->update();
    EnableDisable(false);
    return stopped;
}

// Selects the entry whose stored address equals that of the edited object. If the list does not
// hold it the index becomes -1 and the box shows nothing; without a running session the user's
// choice is left as it is.
void TfMain::SyncEditorObjectCombo()
{
    TekKalvoraEditor *editor = KalvoraEditor();
    if (!FEditorObjectsBox || !editor || !editor->Editing())
        return;
    const int current = FEditorObjectsBox->currentIndex();
    int i = -1;
    for (int k = 0; k < FEditorObjectsBox->count(); ++k)
        if (FEditorObjectsBox->itemData(k).value<void *>() == static_cast<void *>(editor->EditedObject()))
            i = k;
    if (i != current) {
        // Marks the change as made by the program, so that the handler in BuildToolbars would not
        // take it for a choice by the user and start a session.
        FSettingObjIndex = true;
        FEditorObjectsBox->setCurrentIndex(i);
        FSettingObjIndex = false;
    }
}

// With AUpdateEditableObjects the list of objects and the scale box are filled again; without it
// only the states of the commands are set, which suits calls after a mere change of selection or
// session.
void TfMain::EnableDisableToolbars(bool AUpdateEditableObjects)
{
    TekKalvoraEditor *editor = KalvoraEditor();
    if (QAction *saveEdits = Action(QStringLiteral("aFileSaveEdits")))
        saveEdits->setEnabled(editor && editor->Editing());
    QToolBar *session = ToolBar(QStringLiteral("tbEditSession"));
    // isHidden() is true for a bar that was hidden explicitly. isVisible() would also be false
    // while the main window itself is not shown yet, and the box would then stay unfilled.
    if (session && !session->isHidden() && FEditorObjectsBox && editor) {
        if (AUpdateEditableObjects) {
            // The editor renews its list before the box is filled from it. The sync comes last,
            // because filling the box can lose the entry of the object being edited.
            editor->UpdateEditableObjects();
            FSettingObjIndex = true;
            editor->GetEditableObjects(FEditorObjectsBox);
            FSettingObjIndex = false;
            SyncEditorObjectCombo();
        }
        // Start needs an entry in the box and no running session; with one running, another object
        // is chosen through the box itself. This has to follow the refill above, which can change
        // the index.
        Action(QStringLiteral("aEditorStart"))
            ->setEnabled(!editor->Editing() && FEditorObjectsBox->currentIndex() >= 0);
        Action(QStringLiteral("aEditorStop"))->setEnabled(editor->Editing());
    } else {
        for (const char *name : {"aEditorStart", "aEditorStop"})
            if (QAction *a = Action(QString::fromLatin1(name)))
                a->setEnabled(false);
    }
    if (AUpdateEditableObjects)
        UpdateVerticalScaleBox();
    // setChecked does not send triggered, so showing the state is not a click on the command.
    // Without a project the mark is cleared.
    if (QAction *inversed = Action(QStringLiteral("aBlankingInversed")))
        inversed->setChecked(ProjectSettings() && ProjectSettings()->BlankingInversed());
}
