/*
 * Moves the project's scene extent while a modal window lists the status texts. The window's first
 * show starts a timer, and its tick runs MoveSceneExtent: backup, closing of windows, new bounds,
 * refresh of the data. Work that belongs to other parts goes through one shared set of optional
 * callbacks. How a move ended is kept outside the window, in the global stop flag and in
 * lastMoveFailed, so RestoreAfterStoppedExtentMove can run once the window is gone.
 * CanMoveSceneExtent and ConfirmSceneExtentMove have to be asked beforehand, as the move repeats
 * neither check.
 */
#include "kvExtentMove.h"
#include "kvLog.h"
#include "kvErrors.h"

#include "kvFilerEditor.h"
#include "kvKalvora.h"
#include "kvKalvoraGlobal.h"
#include "kvKalvoraManager.h"
#include "kvKalvoraSettings.h"
#include "kvObject.h"
#include "kvSceneInterfaces.h"
#include "qmProgress.h"
#include "qmRegistry.h"
#include "qmTypes.h"
#include "qmWidgetUtils.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

#include <exception>
#include <vector>

namespace {

// Built on the first call, so services can be registered during static initialisation whatever the
// order of the source files.
TekExtentMoveServices &extentMoveServices()
{
    static TekExtentMoveServices s;
    return s;
}

// The last move ended in an error (its restore copy is offered like after a stop).
bool &lastMoveFailed()
{
    static bool failed = false;
    return failed;
}

void processMessages()
{
    if (QCoreApplication::instance())
        QCoreApplication::processEvents();
}

void status(const QString &text)
{
    if (TekKalvoraGlobal *g = KalvoraGlobal())
        g->ShowStatusText(text);
}

void setRecoveryValue(const QString &AValue)
{
    if (TqmRegistry *reg = ProgramRegistry())
        reg->SetValue(SceneExtentMoveKey(), SceneExtentMoveValueName(), AValue);
}

void deleteFilesIn(const QString &ADir)
{
    // An empty path would make QDir stand for the current directory, and the loop below would
    // delete the files there.
    if (ADir.isEmpty())
        return;
    const QDir dir(ADir);
    for (const QFileInfo &fi : dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::System))
        QFile::remove(fi.absoluteFilePath()); // errors ignored
}

class EExtentMoveError : public kv::EKvError
{
public:
    using kv::EKvError::EKvError;
};

} // namespace

TekExtentMoveServices SetExtentMoveServices(TekExtentMoveServices AServices)
{
    // The whole set is swapped, not merged: to change one callback, copy ExtentMoveServices(),
    // alter that member and pass the copy in, or the others are lost.
    TekExtentMoveServices old = std::move(extentMoveServices());
    extentMoveServices() = std::move(AServices);
    return old;
}

const TekExtentMoveServices &ExtentMoveServices()
{
    return extentMoveServices();
}

QString SceneExtentMoveKey()
{
    return QStringLiteral("\\GeneralSettings\\SceneExtentMove\\");
}
QString SceneExtentMoveValueName()
{
    return QStringLiteral("TempFileName");
}

bool CanMoveSceneExtent()
{
    // Calling an empty std::function throws, so it is tested first; with none registered, no edit
    // session is assumed.
    if (extentMoveServices().Editing && extentMoveServices().Editing()) {
        MessageDlgOwnerCentered(nullptr, QStringLiteral("Scene extent can not be moved while editing!"),
                                TMsgDlgType::mtInformation, TMsgDlgButtons{TMsgDlgBtn::mbOK});
        return false;
    }
    if (KalvoraFilerEditor()->HasBeenSaved())
        return true;
    MessageDlgOwnerCentered(
        nullptr, QStringLiteral("Project must be saved before the scene extent can be moved for the first time!"),
        TMsgDlgType::mtConfirmation, TMsgDlgButtons{TMsgDlgBtn::mbOK});
    return false;
}

bool ConfirmSceneExtentMove(const TqmExtent &NewExtent)
{
    QString offline;
    TekKalvoraManager::GetOfflineMsgTxt(offline);
    if (!offline.isEmpty()) {
        const QString text =
            QStringLiteral("The listed items below use data that is currently offline and will NOT refresh when "
                           "changing scene extent!")
            + QStringLiteral("\r\r") + offline + QStringLiteral("\r") + QStringLiteral("Move scene extent anyway?");
        if (MessageDlgOwnerCentered(nullptr, text, TMsgDlgType::mtWarning,
                                    TMsgDlgButtons{TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo})
            != TModalResult::mrYes)
            return false;
    }
    // The negated comparisons refuse NaN along with zero and negative sizes; a plain <= 0 test
    // would let NaN through.
    if (!(NewExtent.Width() > 0) || !(NewExtent.Height() > 0)) {
        MessageDlgOwnerCentered(nullptr, QStringLiteral("Both width and height of scene extent must be above zero!"),
                                TMsgDlgType::mtInformation, TMsgDlgButtons{TMsgDlgBtn::mbOK});
        return false;
    }
    return true;
}

void RestoreAfterStoppedExtentMove()
{
    TekKalvoraGlobal *g = KalvoraGlobal();
    if (!g)
        return;
    // Both flags are read here and cleared before the question appears, so a second call for the
    // same move finds neither set and returns.
    const bool failed = lastMoveFailed();
    if (!g->StopSceneExtentMove() && !failed)
        return;
    g->SetStopSceneExtentMove(false);
    lastMoveFailed() = false;
    processMessages();
    TfKalvoraFilerEditor *filer = KalvoraFilerEditor();
    const QString copy = filer->TempFileName();
    if (!g->SaveProjectRestore() || !QFileInfo::exists(copy))
        return;
    if (MessageDlgOwnerCentered(nullptr, QStringLiteral("Restore previous scene extent"), TMsgDlgType::mtConfirmation,
                                TMsgDlgButtons{TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo})
        == TModalResult::mrYes) {
        // The copy is deleted only once the project was brought back from it.
        if (!filer->LoadTemp(copy))
            return;
    }
    // Reached after a "No" as well as after a successful load, so a declined copy is not offered
    // again.
    QFile::remove(copy);
}

// ---------------------------------------------------------------- window

TfKalvoraExtentMoveEditor::TfKalvoraExtentMoveEditor(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("fKalvoraExtentMoveEditor"));
    setWindowTitle(QStringLiteral("Scene Extent"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::white);
    setPalette(p);

    auto *layout = new QVBoxLayout(this);
    lTitle = new QLabel(QStringLiteral("Changing Scene Extent - Please Wait!"), this);
    QFont f = lTitle->font();
    f.setBold(true);
    lTitle->setFont(f);
    lText = new QLabel(QStringLiteral("A new visualization is created within the new scene extent"), this);
    mStatusText = new QPlainTextEdit(this);
    mStatusText->setObjectName(QStringLiteral("mStatusText"));
    mStatusText->setReadOnly(true);
    bStop = new QPushButton(QStringLiteral("Stop"), this);
    bStop->setObjectName(QStringLiteral("bStop"));
    layout->addWidget(lTitle);
    layout->addWidget(lText);
    layout->addWidget(mStatusText, 1);
    layout->addWidget(bStop, 0, Qt::AlignHCenter);

    tStart = new QTimer(this);
    tStart->setInterval(100);
    tStart->setSingleShot(false);
    connect(tStart, &QTimer::timeout, this, [this] { timerTick(); });
    connect(bStop, &QPushButton::clicked, this, [this] { StopClick(); });
}

TfKalvoraExtentMoveEditor::~TfKalvoraExtentMoveEditor()
{
    // The handler from routeStatus captures this window; left installed, the next status text
    // would call into a destroyed object.
    if (TekKalvoraGlobal *g = KalvoraGlobal())
        g->OnShowStatusText = nullptr;
}

void TfKalvoraExtentMoveEditor::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (FMoveStarted)
        return;
    // Above the shared progress window, which shows in the middle of the screen.
    if (QScreen *screen = this->screen()) {
        const QRect s = screen->geometry();
        auto *progressWindow = qobject_cast<QWidget *>(fProgress->Window());
        const int progressHeight = progressWindow ? progressWindow->height() : 0;
        // Leaves 25 pixels above a centred progress window: with a screen 1080 high, this window
        // 300 and the progress window 100, y is 540 - 300 - 50 - 25 = 165, so the bottom is at 465
        // and the progress window begins at 490.
        move(s.width() / 2 - width() / 2, s.height() / 2 - height() - progressHeight / 2 - 25);
    }
    // Set before events are processed, so that a nested show event cannot start the timer again.
    // The timer fires from the dialog's event loop, which gives done() a running exec() to end.
    FMoveStarted = true;
    processMessages();
    tStart->start();
}

void TfKalvoraExtentMoveEditor::timerTick()
{
    // The timer repeats every 100 ms and the move processes events on its way; without this stop a
    // later tick would start a second move inside the first.
    tStart->stop();
    MoveSceneExtent(FMinX, FMaxX, FMinY, FMaxY);
}

void TfKalvoraExtentMoveEditor::appendStatus()
{
    TekKalvoraGlobal *g = KalvoraGlobal();
    if (!g)
        return;
    const QString text = g->StatusText();
    mStatusText->appendPlainText(text);
    // Painted at once, since an ordinary update would wait until the busy move next processes
    // events.
    mStatusText->repaint();
    WriteLogLine(text);
}

void TfKalvoraExtentMoveEditor::routeStatus()
{
    if (TekKalvoraGlobal *g = KalvoraGlobal())
        g->OnShowStatusText = [this](TekKalvoraGlobal *) { appendStatus(); };
}

void TfKalvoraExtentMoveEditor::StopClick()
{
    if (MessageDlgOwnerCentered(this, QStringLiteral("Cancel scene extent move?"), TMsgDlgType::mtConfirmation,
                                TMsgDlgButtons{TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo})
        != TModalResult::mrYes)
        return;
    // Raises a flag only: MoveSceneExtent checks it between its last steps, so the click itself
    // interrupts nothing.
    if (TekKalvoraGlobal *g = KalvoraGlobal())
        g->SetStopSceneExtentMove(true);
    bStop->setEnabled(false);
}

void TfKalvoraExtentMoveEditor::MoveSceneExtent(double AMinX, double AMaxX, double AMinY, double AMaxY)
{
    TekKalvoraGlobal *g = KalvoraGlobal();
    // Results of an earlier move are cleared first, and the stop flag below as well, or a leftover
    // stop would skip the last steps of this run.
    FMoveError.clear();
    lastMoveFailed() = false;
    processMessages();
    TrimWorkingSet();
    routeStatus();
    if (g)
        g->SetStopSceneExtentMove(false);
    const TekExtentMoveServices &svc = extentMoveServices();
    TfKalvoraFilerEditor *filer = KalvoraFilerEditor();
    TekKalvoraManager *manager = g ? g->KalvoraManager() : nullptr;
    auto stopped = [g] { return g && g->StopSceneExtentMove(); };
    bool copyMade = false;

    try {
        status(QStringLiteral("Initializing scene extent move"));
        if (svc.SetDefaultTool)
            svc.SetDefaultTool();

        if (TekKalvora *scene = TekKalvoraManager::Scene()) {
            if (svc.AskSaveMapEdits)
                if (TekKvObject *rootMap = scene->KvRootMap())
                    for (int i = 0; i < rootMap->Count(); ++i)
                        if (auto *map = dynamic_cast<TekKvObject *>(rootMap->Children(i)))
                            svc.AskSaveMapEdits(map);
        }

        if (g && g->SaveProjectRestore()) {
            status(QStringLiteral("Saving project backup"));
            // Without a restore copy a failing move could not be undone: stop
            // before anything has changed.
            if (!filer->SaveTemp())
                throw EExtentMoveError(
                    QStringLiteral("The project backup could not be saved: %1").arg(filer->LastError()).toStdString());
            // Set only after a successful save, so an error before this point leads to no restore
            // offer.
            copyMade = true;
            // Takes the status handler again, so that the later texts reach this window whatever
            // handler the save left behind.
            routeStatus();
            // Stored before the extent changes, so a crash from here on leaves the path for the
            // next start.
            setRecoveryValue(filer->TempFileName());
        }

        status(QStringLiteral("Deactivates blanking"));
        for (IekKvFence *fence : TekKalvoraManager::GetKvObjectsOf<IekKvFence>())
            fence->SetBlankingActive(false);
        status(QStringLiteral("Closes windows"));
        TekKalvoraManager::CloseAllPropertyEditors();
        if (svc.CloseWindows)
            svc.CloseWindows();

        TekKalvoraSettings *settings = ProjectSettings();
        // Has to be a copy: the settings' extent is changed in place below, and SceneExtentChanged
        // gets the old bounds beside the new ones.
        const TqmExtent oldExtent(settings->SceneExtent());
        if (g)
            g->SetMovingSceneExtent(true);
        // Clears the moving flag however the try block is left. On an exception its destructor
        // runs before the catch code, so the error is logged with the flag already off.
        struct MovingReset
        {
            TekKalvoraGlobal *Global;
            ~MovingReset()
            {
                if (Global)
                    Global->SetMovingSceneExtent(false);
            }
        } movingReset{g};

        // Changes the X and Y bounds in place and sets no Z bound. The origin follows the
        // lower-left corner: 500000 to 510000 by 6600000 to 6604000 gives false easting 500000 and
        // false northing 6600000.
        TqmExtent &scene = settings->SceneExtent();
        scene.SetMinX(AMinX);
        scene.SetMaxX(AMaxX);
        scene.SetMinY(AMinY);
        scene.SetMaxY(AMaxY);
        settings->SetFalseEasting(AMinX);
        settings->SetFalseNorthing(AMinY);
        settings->UpdateFlyExtent();
        const TqmExtent newExtent(scene);

        if (manager)
            manager->SceneExtentChanged(&oldExtent, &newExtent);
        // Temporary files go and the dataset metadata is reset before RefreshData, so that the
        // data is read anew for the changed extent.
        if (g)
            deleteFilesIn(g->TempDir());
        if (svc.ResetDatasetMetadata)
            svc.ResetDatasetMetadata();
        if (manager)
            manager->RefreshData();

        // By now the new extent is in force. A stop skips the remaining work but undoes nothing;
        // going back takes the restore copy.
        if (!stopped()) {
            status(QStringLiteral("Refreshes solid layer: "));
            if (svc.RefreshSolidLayers)
                svc.RefreshSolidLayers();
        }
        // A completed move no longer needs its copy. A stopped one keeps it for
        // RestoreAfterStoppedExtentMove, and an error jumps past this step with the same effect.
        if (!stopped() && filer->HasBeenSaved()) {
            const QString copy = filer->TempFileName();
            if (QFileInfo::exists(copy))
                QFile::remove(copy);
        }
        processMessages();
        TrimWorkingSet();
    } catch (const std::exception &e) {
        LogCaught(QStringLiteral("TfKalvoraExtentMoveEditor"), QStringLiteral("MoveSceneExtent"));
        FMoveError = QString::fromStdString(e.what());
    } catch (...) {
        LogCaught(QStringLiteral("TfKalvoraExtentMoveEditor"), QStringLiteral("MoveSceneExtent"));
        FMoveError = QStringLiteral("Unknown error");
    }
    if (g)
        g->SetMovingSceneExtent(false);
    // Cleared after errors too: the move has ended, and the offer to restore is now made in this
    // session.
    setRecoveryValue(QString());
    if (!FMoveError.isEmpty()) {
        // Only a copy made by this move may be offered to undo it.
        lastMoveFailed() = copyMade;
        WriteLogLine(FMoveError);
        MessageDlgOwnerCentered(this, FMoveError, TMsgDlgType::mtError, TMsgDlgButtons{TMsgDlgBtn::mbOK});
    }
    // A stopped move also closes with Accepted, because only an error text leads to Rejected. When
    // the window is not visible there is no dialog to end.
    if (isVisible())
        done(FMoveError.isEmpty() ? QDialog::Accepted : QDialog::Rejected);
}

void RunStartupExtentMove(const TqmExtent &AExtent)
{
    auto *w = new TfKalvoraExtentMoveEditor(nullptr);
    w->SetMinX(AExtent.MinX());
    w->SetMaxX(AExtent.MaxX());
    w->SetMinY(AExtent.MinY());
    w->SetMaxY(AExtent.MaxY());
    w->exec();
    // Deleted before the restore, so that its status handler is gone when the project is loaded
    // back; the flags the restore reads do not live in the window.
    delete w;
    RestoreAfterStoppedExtentMove();
}
