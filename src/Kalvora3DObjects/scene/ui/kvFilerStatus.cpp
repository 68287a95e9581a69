/*
 * Shows a "Please Wait!" window with a file name and a running list of status texts while the
 * filer works. Begin and End are counted, so nested work shares one window: the outermost Begin
 * hooks the global status handler and shows it, and the last End puts the earlier handler back and
 * hides it. The window is hidden rather than destroyed, and KalvoraFilerStatus hands out the same
 * one again.
 */
#include "kvFilerStatus.h"

#include "kvKalvoraGlobal.h"
#include "qmProgress.h"

#include <QLabel>
#include <QPalette>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScreen>
#include <QVBoxLayout>

TfKalvoraFilerStatus::TfKalvoraFilerStatus(QWidget *AParent) : QWidget(AParent)
{
    setObjectName(QStringLiteral("fKalvoraFilerEditor"));
    // No system menu: a title and the maximise button only.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowMaximizeButtonHint);
    setWindowTitle(QStringLiteral("Please Wait!"));
    // While the work runs (and lets events through at its progress steps)
    // the program's other windows take no input.
    setWindowModality(Qt::ApplicationModal);
    QFont f(QStringLiteral("Tahoma"));
    f.setPixelSize(11);
    setFont(f);
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::white);
    setPalette(p);
    resize(584, 182);

    auto *layout = new QVBoxLayout(this);
    lLabel1 = new QLabel(QStringLiteral("Please Wait!"), this);
    lLabel1->setObjectName(QStringLiteral("lLabel1"));
    lLabel1->setAlignment(Qt::AlignHCenter);
    QFont title(QStringLiteral("Arial"));
    title.setPixelSize(16);
    title.setBold(true);
    lLabel1->setFont(title);
    lLabel2 = new QLabel(QStringLiteral("Filename"), this);
    lLabel2->setObjectName(QStringLiteral("lLabel2"));
    lLabel2->setAlignment(Qt::AlignHCenter);
    QPalette navy = lLabel2->palette();
    navy.setColor(QPalette::WindowText, QColor(0, 0, 128));
    lLabel2->setPalette(navy);
    mStatusText = new QPlainTextEdit(this);
    mStatusText->setObjectName(QStringLiteral("mStatusText"));
    mStatusText->setReadOnly(true);
    layout->addWidget(lLabel1);
    layout->addWidget(lLabel2);
    layout->addWidget(mStatusText, 1);
}

TfKalvoraFilerStatus::~TfKalvoraFilerStatus()
{
    // Destroyed between Begin and End, the window must still unhook itself, because the installed
    // handler captures this.
    if (FDepth > 0)
        if (TekKalvoraGlobal *g = KalvoraGlobal())
            g->OnShowStatusText = FPreviousHandler;
}

void TfKalvoraFilerStatus::Begin(const QString &ACaption, const QString &ATitle, const QString &AFileName)
{
    // Only the outermost call clears, hooks and shows. Begin, Begin, End, End takes the depth
    // through 1, 2, 1, 0; the inner Begin just changes the texts, and hooking again would make the
    // window its own previous handler and recurse endlessly.
    if (FDepth++ == 0) {
        mStatusText->clear();
        // The status texts come here for as long as the window shows; whoever
        // took them before still gets them.
        if (TekKalvoraGlobal *g = KalvoraGlobal()) {
            FPreviousHandler = g->OnShowStatusText;
            g->OnShowStatusText = [this](TekKalvoraGlobal *AGlobal) { DoShowStatusText(AGlobal); };
        }
        PlaceAboveProgress();
        show();
        raise();
    }
    setWindowTitle(ACaption);
    lLabel1->setText(ATitle);
    lLabel2->setText(AFileName);
    repaint();
}

void TfKalvoraFilerStatus::End()
{
    // An End without a Begin is ignored, so the depth cannot go below zero.
    if (FDepth == 0 || --FDepth > 0)
        return;
    if (TekKalvoraGlobal *g = KalvoraGlobal())
        g->OnShowStatusText = FPreviousHandler;
    FPreviousHandler = nullptr;
    hide();
}

void TfKalvoraFilerStatus::DoShowStatusText(TekKalvoraGlobal *AGlobal)
{
    // The earlier handler is passed the text first, so a move window that hooked in before keeps
    // its own list going.
    if (FPreviousHandler)
        FPreviousHandler(AGlobal);
    mStatusText->appendPlainText(AGlobal->StatusText());
    repaint();
}

void TfKalvoraFilerStatus::PlaceAboveProgress()
{
    // Centred, its bottom edge 25 pixels above the progress window, which
    // shows in the middle of the screen.
    QScreen *s = screen();
    if (!s)
        return;
    const QRect r = s->geometry();
    auto *progress = qobject_cast<QWidget *>(fProgress->Window());
    const int progressHeight = progress ? progress->height() : 0;
    // Adding r.x() and r.y() keeps the window on its own screen when that screen does not begin at
    // 0,0.
    move(r.x() + (r.width() - width()) / 2, r.y() + r.height() / 2 - height() - progressHeight / 2 - 25);
}

TfKalvoraFilerStatus *KalvoraFilerStatus(bool ACreate)
{
    // QPointer turns null when the window is deleted elsewhere, so the next call with ACreate
    // makes a new one instead of returning a dangling pointer.
    static QPointer<TfKalvoraFilerStatus> window;
    if (!window && ACreate)
        window = new TfKalvoraFilerStatus(nullptr);
    return window.data();
}
