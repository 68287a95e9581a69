/*
 * Lets the user edit the general settings on tab pages. The constructor builds the controls, the
 * show event fills them from the global object, and OK checks the folders, writes the settings
 * back and accepts; Close discards the edits. A toolbox program sees the "Grids" page alone, and
 * the fill and write steps both branch on that, so a new setting has to be added to FillControls
 * and WriteControls together. The log file's name and state at filling time are remembered to
 * detect a change on writing.
 */
#include "kvGlobalEditor.h"
#include "qmMath.h"

#include "kvKalvora.h"
#include "kvKalvoraGlobal.h"
#include "kvKalvoraManager.h"
#include "kvObjectEditors.h"
#include "qmGrid.h"
#include "qmLogFile.h"
#include "qmRegistry.h"
#include "qmWidgetUtils.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QSpinBox>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

#include <cfenv>
#include <cmath>
#include <limits>

namespace {

// Halves go to the even neighbour: 12.5 gives 12 and 13.5 gives 14. WriteControls uses this for
// the mouse sizes it divides by two.
int globalRoundHalfEvenInt(double value)
{
    return static_cast<int>(RoundHalfEven(value));
}

// Stands for "no upper limit", since a QSpinBox always has a maximum and its default is only 99.
constexpr int kNoMaximum = std::numeric_limits<int>::max();

QSpinBox *globalIntSpin(QWidget *parent, int min, int max, int step = 1)
{
    auto *se = new QSpinBox(parent);
    se->setRange(min, max); // values beyond the limits are cropped when the edit is left
    se->setSingleStep(step);
    return se;
}

QDoubleSpinBox *globalFloatSpin(QWidget *parent, double min)
{
    auto *se = new QDoubleSpinBox(parent);
    // The box rounds to two decimals, so a finer stored value is shown rounded and is written back
    // that way on OK.
    se->setDecimals(2);
    se->setRange(min, 1e12);
    return se;
}

QWidget *folderEdit(QWidget *parent, QLineEdit *&edit, QPushButton *&browse, const QString &caption)
{
    auto *w = new QWidget(parent);
    auto *row = new QHBoxLayout(w);
    row->setContentsMargins(0, 0, 0, 0);
    edit = new QLineEdit(w);
    browse = new QPushButton(QStringLiteral("..."), w);
    row->addWidget(edit, 1);
    row->addWidget(browse);
    // The click handler runs long after this function has returned, so it captures the pointer by
    // value instead of the caller's reference.
    QLineEdit *e = edit;
    QObject::connect(browse, &QPushButton::clicked, w, [w, e, caption] {
        const QString dir = QFileDialog::getExistingDirectory(w, caption, e->text());
        // The dialog returns an empty string when cancelled; the folder entered before then stays.
        if (!dir.isEmpty())
            e->setText(QDir::toNativeSeparators(dir));
    });
    return w;
}

} // namespace

TfKalvoraGlobalEditor::TfKalvoraGlobalEditor(TekKalvoraGlobal *AGlobal, QWidget *parent)
    : QDialog(parent), FGlobal(AGlobal ? AGlobal : KalvoraGlobal())
{
    setObjectName(QStringLiteral("fKalvoraGlobalEditor"));
    setWindowTitle(QStringLiteral("General Settings"));
    auto *layout = new QVBoxLayout(this);
    // FillControls addresses the pages by the pg constants as tab indexes, so the order of the
    // addTab calls below must match those constants. A page put in between shifts the later ones.
    pcPages = new QTabWidget(this);
    pcPages->tabBar()->setExpanding(false);
    pcPages->setUsesScrollButtons(false);
    layout->addWidget(pcPages);

    // --- "General"
    auto *pGeneral = new QWidget(pcPages);
    auto *lGeneral = new QVBoxLayout(pGeneral);
    // Puts the box at the end of the given layout, so the order of the calls is the order on the
    // page.
    auto check = [](QWidget *page, QVBoxLayout *l, const char *caption) {
        auto *cb = new QCheckBox(QString::fromUtf8(caption), page);
        l->addWidget(cb);
        return cb;
    };
    cbAutoFreezeViewers = check(pGeneral, lGeneral, "Automatically Freeze Viewers Not Focused (recommended)");
    cbAutoUpdateFrozen = check(pGeneral, lGeneral, "Automatically Update Frozen Viewers (recommended)");
    cbStopCadencerOnDeactivate =
        check(pGeneral, lGeneral, "Conserve CPU When Application Is Not Focused (recommended)");
    cbShowObjectColorInManager = check(pGeneral, lGeneral, "Show Object Color In Object Manager");
    cbMultiThreading = check(pGeneral, lGeneral, "Multi Threading");
    cbTrimBeforeSave = check(pGeneral, lGeneral, "Trim Process Memory Before Save");
    cbAutoExpandNode = check(pGeneral, lGeneral, "Auto Expand Object Manager Tree When Clicking Object");
    cbSelectOnProfCllick = check(pGeneral, lGeneral, "Select in Object Manager Tree When Clicking Object in Profile");
    cbSelectOn3DClick = check(pGeneral, lGeneral, "Select in Object Manager Tree When Clicking Object in 3D");
    cbEnableRestore = check(pGeneral, lGeneral, "Enable Project Restore after Scene Extent Change (recommended)");
    lGeneral->addStretch();
    pcPages->addTab(pGeneral, QStringLiteral("General"));

    // --- "Log File"
    auto *pLog = new QWidget(pcPages);
    auto *lLog = new QVBoxLayout(pLog);
    cbLogFileActive = check(pLog, lLog, "Log File");
    lLog->addWidget(new QLabel(QStringLiteral("Log File Name:"), pLog));
    auto *logRow = new QHBoxLayout;
    eLogFile = new QLineEdit(pLog);
    bLogFileBrowse = new QPushButton(QStringLiteral("..."), pLog);
    logRow->addWidget(eLogFile, 1);
    logRow->addWidget(bLogFileBrowse);
    lLog->addLayout(logRow);
    lLog->addStretch();
    pcPages->addTab(pLog, QStringLiteral("Log File"));
    connect(bLogFileBrowse, &QPushButton::clicked, this, [this] {
        QString name = QFileDialog::getSaveFileName(this, QString(), eLogFile->text(),
                                                    QStringLiteral("Log files (*.log);;All files (*)"));
        if (name.isEmpty())
            return;
        // Adds the extension only where there is none: "run" becomes "run.log", while "run.txt"
        // stays as typed.
        if (QFileInfo(name).suffix().isEmpty())
            name += QStringLiteral(".log");
        eLogFile->setText(QDir::toNativeSeparators(name));
    });
    connect(cbLogFileActive, &QCheckBox::clicked, this, [this](bool checked) { eLogFile->setEnabled(checked); });

    // --- "Mouse"
    auto *pMouse = new QWidget(pcPages);
    auto *lMouse = new QVBoxLayout(pMouse);
    auto *g3D = new QGroupBox(QStringLiteral("3D Scene"), pMouse);
    auto *f3D = new QFormLayout(g3D);
    // The size boxes on this page hold twice the stored value; FillControls doubles it and
    // WriteControls halves it again.
    seMouse3DSize = globalFloatSpin(g3D, 1);
    seMouse3DWidth = globalFloatSpin(g3D, 1);
    f3D->addRow(QStringLiteral("Size [scene units]:"), seMouse3DSize);
    f3D->addRow(QStringLiteral("Width [pixels]:"), seMouse3DWidth);
    auto *gMap = new QGroupBox(QStringLiteral("Maps"), pMouse);
    auto *fMap = new QFormLayout(gMap);
    // The minimum of 10 means that the stored half is never written below 5.
    seMouseMapSize = globalIntSpin(gMap, 10, kNoMaximum);
    seMouseMapWidth = globalIntSpin(gMap, 1, kNoMaximum);
    fMap->addRow(QStringLiteral("Size [pixels]:"), seMouseMapSize);
    fMap->addRow(QStringLiteral("Width [pixels]:"), seMouseMapWidth);
    auto *gPro = new QGroupBox(QStringLiteral("Profiles"), pMouse);
    auto *fPro = new QFormLayout(gPro);
    seMouseProSize = globalIntSpin(gPro, 10, kNoMaximum);
    seMouseProWidth = globalIntSpin(gPro, 1, kNoMaximum);
    fPro->addRow(QStringLiteral("Size [pixels]:"), seMouseProSize);
    fPro->addRow(QStringLiteral("Width [pixels]:"), seMouseProWidth);
    lMouse->addWidget(g3D);
    lMouse->addWidget(gMap);
    lMouse->addWidget(gPro);
    lMouse->addStretch();
    pcPages->addTab(pMouse, QStringLiteral("Mouse"));

    // --- "Backup"
    auto *pBackup = new QWidget(pcPages);
    auto *lBackup = new QVBoxLayout(pBackup);
    cbBackupDelete = check(pBackup, lBackup, "Automatically Delete Old Backup Files (move to recycle bin)");
    auto *keepRow = new QHBoxLayout;
    lBackupKeep = new QLabel(QStringLiteral("Number of backup files to keep:"), pBackup);
    seBackupKeep = globalIntSpin(pBackup, 1, kNoMaximum);
    keepRow->addWidget(lBackupKeep);
    keepRow->addWidget(seBackupKeep);
    keepRow->addStretch();
    lBackup->addLayout(keepRow);
    lBackup->addStretch();
    pcPages->addTab(pBackup, QStringLiteral("Backup"));

    // --- "Grids"
    auto *pGrids = new QWidget(pcPages);
    auto *lGrids = new QVBoxLayout(pGrids);
    auto *gGrids = new QGroupBox(QStringLiteral("Internal 2D Grid Value Type (advanced setting)"), pGrids);
    auto *lgGrids = new QVBoxLayout(gGrids);
    // Radio buttons with the same parent exclude each other, so the group box is enough and no
    // button group is needed.
    rbGridsSingle = new QRadioButton(QStringLiteral("Single Precision. Uses less memory (recommended)"), gGrids);
    rbGridsDouble = new QRadioButton(QStringLiteral("Double Precision. Uses  more memory."), gGrids);
    lgGrids->addWidget(rbGridsSingle);
    lgGrids->addWidget(rbGridsDouble);
    lGrids->addWidget(gGrids);
    lGrids->addStretch();
    pcPages->addTab(pGrids, QStringLiteral("Grids"));

    // --- "Editing"
    auto *pEditing = new QWidget(pcPages);
    auto *lEditing = new QVBoxLayout(pEditing);
    cbEditAutoAddToMap = check(pEditing, lEditing, "Automatically Add Edited Object To Map");
    auto *gActions = new QGroupBox(QStringLiteral("Show Editor Toolbars in Windows"), pEditing);
    auto *lgActions = new QVBoxLayout(gActions);
    cbEditActionsMain = check(gActions, lgActions, "Main Window");
    cbEditActionsProfile = check(gActions, lgActions, "Profile Windows");
    cbEditActionsMap = check(gActions, lgActions, "Map Windows");
    auto *note = new QLabel(
        QStringLiteral("NOTE: Changes will take effect when edit session is restarted or windows reopened"), gActions);
    note->setWordWrap(true);
    lgActions->addWidget(note);
    lEditing->addWidget(gActions);
    chOpenAttributes = check(pEditing, lEditing, "Automatically Open Attributes Table");
    lEditing->addStretch();
    pcPages->addTab(pEditing, QStringLiteral("Editing"));

    // --- "Online"
    auto *pOnline = new QWidget(pcPages);
    auto *fOnline = new QFormLayout(pOnline);
    // setValue crops to these ranges. A stored timeout of 500 shows as 1000 here, and OK then
    // writes 1000 back even if the user did not touch the box.
    seOnlineTimeout = globalIntSpin(pOnline, 1000, 10000, 100);
    seOnlineTimeoutNb = globalIntSpin(pOnline, 10000, 300000, 100);
    sePortalTimeOut = globalIntSpin(pOnline, 10000, 300000, 100);
    fOnline->addRow(QStringLiteral("Internet services timeout [milliseconds]:"), seOnlineTimeout);
    fOnline->addRow(QStringLiteral("Nimbora service timeout [milliseconds]:"), seOnlineTimeoutNb);
    fOnline->addRow(QStringLiteral("Nimbora Portal timeout [milliseconds]:"), sePortalTimeOut);
    pcPages->addTab(pOnline, QStringLiteral("Online"));

    // --- "Colors and Symbols"
    auto *pColors = new QWidget(pcPages);
    auto *lColors = new QVBoxLayout(pColors);
    lColors->addWidget(new QLabel(QStringLiteral("User Color Scale Folder (*.clr and *.lvl files):"), pColors));
    lColors->addWidget(folderEdit(pColors, edColorDir, bColorDirBrowse, QStringLiteral("User Color Scale Folder")));
    lColors->addWidget(
        new QLabel(QStringLiteral("User Symbols Folder (Lithology and other Symbol *.csv files):"), pColors));
    lColors->addWidget(folderEdit(pColors, edSymbolDir, bSymbolDirBrowse, QStringLiteral("User Symbols Folder")));
    lColors->addStretch();
    pcPages->addTab(pColors, QStringLiteral("Colors and Symbols"));

    // --- buttons
    auto *buttons = new QHBoxLayout;
    bOK = new QPushButton(QStringLiteral("OK"), this);
    bOK->setDefault(true);
    bClose = new QPushButton(QStringLiteral("Close"), this);
    buttons->addStretch();
    buttons->addWidget(bOK);
    buttons->addWidget(bClose);
    layout->addLayout(buttons);
    connect(bOK, &QPushButton::clicked, this, &TfKalvoraGlobalEditor::bOKClick);
    connect(bClose, &QPushButton::clicked, this, &QDialog::reject);

    // The clicked signal comes from the user and not from setChecked, which is why FillControls
    // calls UpdateControls itself at its end.
    for (QCheckBox *cb : {cbAutoFreezeViewers, cbEditActionsMain, cbBackupDelete})
        connect(cb, &QCheckBox::clicked, this, &TfKalvoraGlobalEditor::UpdateControls);

    setProperty("HelpContext", isToolbox() ? 10356 : 10027);
    // Comes last, when every control exists. The destructor hands the same dialog to the registry
    // for writing.
    if (TqmRegistry *reg = ProgramRegistry())
        reg->GetValue(this);
}

TfKalvoraGlobalEditor::~TfKalvoraGlobalEditor()
{
    // The child controls are still alive here, since the Qt base class deletes them only after
    // this body has run.
    if (TqmRegistry *reg = ProgramRegistry())
        reg->SetValue(this);
}

bool TfKalvoraGlobalEditor::isToolbox() const
{
    return FGlobal && FGlobal->AppType() == TAppType::atToolbox;
}

void TfKalvoraGlobalEditor::showEvent(QShowEvent *event)
{
    // Spontaneous show events come from the window system, for example when a minimised window is
    // restored. Filling again then would overwrite what the user has typed.
    if (!event->spontaneous())
        FillControls();
    QDialog::showEvent(event);
}

void TfKalvoraGlobalEditor::FillControls()
{
    const bool toolbox = isToolbox();
    // The "Grids" page is missing from this list because it stays visible in both kinds of
    // program.
    for (int page : {pgGeneral, pgLogFile, pgMouse, pgBackup, pgEditing, pgOnline, pgColors})
        pcPages->setTabVisible(page, !toolbox);
    if (!FGlobal)
        return;
    const TekKalvoraGlobal &g = *FGlobal;
    if (toolbox) {
        // The toolbox has a grid precision of its own (GridValueTypeTB), apart from the
        // GridValueTypeKv used in the other branch; the same two buttons serve both.
        rbGridsSingle->setChecked(g.GridValueTypeTB() == TGridValueType::gvtSingle);
        rbGridsDouble->setChecked(g.GridValueTypeTB() == TGridValueType::gvtDouble);
        pcPages->setCurrentIndex(pgGrids);
    } else {
        // The old name and state are kept for WriteControls, which compares them with the
        // controls. Without a log file the page shows an empty name and no tick.
        if (TqmLogFile *log = g.LogFile()) {
            FOldLogFileName = log->FileName();
            FOldLogFileEnabled = log->Enabled();
        } else {
            FOldLogFileName.clear();
            FOldLogFileEnabled = false;
        }
        cbLogFileActive->setChecked(FOldLogFileEnabled);
        eLogFile->setText(FOldLogFileName);

        cbAutoFreezeViewers->setChecked(g.AutoFreezeViewers());
        cbAutoUpdateFrozen->setChecked(g.AutoUpdateFrozenViewers());
        cbStopCadencerOnDeactivate->setChecked(g.StopCadencerOnDeactivate());
        cbShowObjectColorInManager->setChecked(g.ShowObjectColorInManager());
        cbMultiThreading->setChecked(g.MultiThreading());
        cbTrimBeforeSave->setChecked(g.TrimMemoryBeforeSave());
        cbAutoExpandNode->setChecked(g.AutoExpandNode());
        cbSelectOnProfCllick->setChecked(g.SelectObjectOnProfClick());
        cbSelectOn3DClick->setChecked(g.SelectObjectOn3DClick());
        cbEnableRestore->setChecked(g.SaveProjectRestore());
        cbBackupDelete->setChecked(g.BackupDelete());
        cbEditAutoAddToMap->setChecked(g.AutoAddEditedToMap());
        cbEditActionsMain->setChecked(g.EditActionsMain());
        cbEditActionsProfile->setChecked(g.EditActionsProfile());
        cbEditActionsMap->setChecked(g.EditActionsMap());
        chOpenAttributes->setChecked(g.AutoOpenAttribOnEdit());

        // Shown doubled: a stored size of 12 appears as 24, and WriteControls turns 24 back into
        // 12.
        seMouse3DSize->setValue(g.Mouse3DSize() * 2);
        seMouse3DWidth->setValue(g.Mouse3DWidth());
        seMouseMapSize->setValue(g.MouseMapSize() * 2);
        seMouseMapWidth->setValue(g.MouseMapWidth());
        seMouseProSize->setValue(g.MouseProSize() * 2);
        seMouseProWidth->setValue(g.MouseProWidth());
        seBackupKeep->setValue(g.BackupKeep());

        rbGridsSingle->setChecked(g.GridValueTypeKv() == TGridValueType::gvtSingle);
        rbGridsDouble->setChecked(g.GridValueTypeKv() == TGridValueType::gvtDouble);

        seOnlineTimeout->setValue(g.OnlineTimeout());
        seOnlineTimeoutNb->setValue(g.OnlineTimeoutNb());
        sePortalTimeOut->setValue(g.PortalOnlineTimeout());

        edColorDir->setText(g.UserColorDir());
        edSymbolDir->setText(g.USerSymbolDir());
        pcPages->setCurrentIndex(pgGeneral);
    }
    UpdateControls();
}

void TfKalvoraGlobalEditor::UpdateControls()
{
    // Disabling the box does not change its tick, and WriteControls stores that tick either way,
    // so the choice is still there when freezing is switched on again.
    cbAutoUpdateFrozen->setEnabled(cbAutoFreezeViewers->isChecked());
    lBackupKeep->setEnabled(cbBackupDelete->isChecked());
}

void TfKalvoraGlobalEditor::bOKClick()
{
    // Both folders are checked before anything is written, so a wrong one leaves all settings as
    // they were and the dialog open.
    const struct
    {
        QLineEdit *edit;
        const char *message;
    } folders[] = {{edColorDir, "The user color scale folder does not exist"},
                   {edSymbolDir, "The user symbol folder does not exist"}};
    for (const auto &f : folders) {
        const QString dir = f.edit->text();
        // An empty folder is allowed and passes. A path that exists but is a file is refused like
        // a missing one.
        if (!dir.isEmpty() && !QFileInfo(dir).isDir()) {
            MessageDlgOwnerCentered(this, QString::fromUtf8(f.message), TMsgDlgType::mtInformation,
                                    TMsgDlgButtons{TMsgDlgBtn::mbOK});
            // An edit on a tab page that is not in front counts as not visible and gets no focus;
            // the message alone then names the folder.
            if (f.edit->isVisible())
                f.edit->setFocus();
            return;
        }
    }
    WriteControls();
    accept();
    if (FGlobal && FGlobal->KalvoraManager())
        FGlobal->KalvoraManager()->Repaint(); // object colours may have changed
}

void TfKalvoraGlobalEditor::WriteControls()
{
    if (!FGlobal)
        return;
    TekKalvoraGlobal &g = *FGlobal;
    // Must return before the rest: FillControls does not load the other pages in a toolbox, so
    // writing them would replace real settings with whatever the unfilled controls hold.
    if (isToolbox()) {
        if (rbGridsSingle->isChecked())
            g.SetGridValueTypeTB(TGridValueType::gvtSingle);
        else if (rbGridsDouble->isChecked())
            g.SetGridValueTypeTB(TGridValueType::gvtDouble);
        return;
    }

    g.SetAutoFreezeViewers(cbAutoFreezeViewers->isChecked());
    g.SetAutoUpdateFrozenViewers(cbAutoUpdateFrozen->isChecked());
    g.SetStopCadencerOnDeactivate(cbStopCadencerOnDeactivate->isChecked());
    g.SetShowObjectColorInManager(cbShowObjectColorInManager->isChecked());
    g.SetMultiThreading(cbMultiThreading->isChecked());
    g.SetTrimMemoryBeforeSave(cbTrimBeforeSave->isChecked());
    g.SetAutoExpandNode(cbAutoExpandNode->isChecked());
    g.SetSelectObjectOnProfClick(cbSelectOnProfCllick->isChecked());
    g.SetSelectObjectOn3DClick(cbSelectOn3DClick->isChecked());
    g.SetSaveProjectRestore(cbEnableRestore->isChecked());
    g.SetBackupDelete(cbBackupDelete->isChecked());
    g.SetAutoAddEditedToMap(cbEditAutoAddToMap->isChecked());
    g.SetEditActionsMain(cbEditActionsMain->isChecked());
    g.SetEditActionsProfile(cbEditActionsProfile->isChecked());
    g.SetEditActionsMap(cbEditActionsMap->isChecked());
    g.SetAutoOpenAttribOnEdit(chOpenAttributes->isChecked());

    if (TqmLogFile *log = g.LogFile()) {
        // A changed file name closes the old file first (it gets its footer).
        if (FOldLogFileEnabled && cbLogFileActive->isChecked() && eLogFile->text() != FOldLogFileName)
            log->SetEnabled(false);
        // The name is set before the log is switched on, so that logging starts with the new name.
        log->SetFileName(eLogFile->text());
        log->SetEnabled(cbLogFileActive->isChecked());
    }

    // A floating-point size halves without integer rounding, so 25 is stored as 12.5, unlike the
    // whole-pixel sizes below.
    g.SetMouse3DSize(seMouse3DSize->value() / 2);
    g.SetMouse3DWidth(seMouse3DWidth->value());
    // The stored half is a whole number, so odd entries change: 25 / 2.0 = 12.5 is stored as 12
    // and shows as 24 next time, while 27 is stored as 14 and shows as 28.
    g.SetMouseMapSize(globalRoundHalfEvenInt(seMouseMapSize->value() / 2.0));
    g.SetMouseMapWidth(seMouseMapWidth->value());
    g.SetMouseProSize(globalRoundHalfEvenInt(seMouseProSize->value() / 2.0));
    g.SetMouseProWidth(seMouseProWidth->value());
    g.SetBackupKeep(seBackupKeep->value());

    // With neither button checked the stored type stays as it is, so a value that is neither
    // single nor double survives an OK.
    if (rbGridsSingle->isChecked())
        g.SetGridValueTypeKv(TGridValueType::gvtSingle);
    else if (rbGridsDouble->isChecked())
        g.SetGridValueTypeKv(TGridValueType::gvtDouble);

    g.SetOnlineTimeout(seOnlineTimeout->value());
    g.SetOnlineTimeoutNb(seOnlineTimeoutNb->value());
    g.SetPortalOnlineTimeout(sePortalTimeOut->value());

    // Has to follow the mouse setters above, so that the scene mouse is rescaled with the new size
    // and width. Both pointers are tested because there may be no scene.
    if (g.Kalvora() && g.Kalvora()->SceneMouse())
        g.Kalvora()->SceneMouse()->UpdateScale();

    g.SetUserColorDir(edColorDir->text());
    g.SetUSerSymbolDir(edSymbolDir->text());
}

void RegisterGeneralSettingsEditor()
{
    // Registers a function that makes the dialog and not a dialog itself, so each request builds a
    // new one over the window active at that moment. The apply event is not used, because OK
    // writes straight to the global object.
    KvObjectEditors().RegisterPartOf<TekKalvoraGlobal>(
        TekKalvoraGlobal::GeneralSettingsEditorKey(),
        [](TekKalvoraGlobal *AGlobal, const TekKvApplyEvent &) -> QObject * {
            return new TfKalvoraGlobalEditor(AGlobal, QApplication::activeWindow());
        });
}
