#include "qmProgress.h"

#include <QApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QVBoxLayout>

namespace {
constexpr int kClientWidth = 584;
constexpr int kHeightWithStop = 135;
constexpr int kHeightWithoutStop = 110;

bool haveWidgetApplication()
{
    return qobject_cast<QApplication *>(QCoreApplication::instance()) != nullptr;
}
} // namespace

TfProgress::TfProgress(QWidget *AOwner, bool AHeadless)
    : QObject(nullptr), FOwner(AOwner), FHeadless(AHeadless || !haveWidgetApplication())
{
}

TfProgress::~TfProgress()
{
    // A window without an owner belongs to this object.
    if (FWindow && !FOwner)
        delete FWindow.data();
}

void TfProgress::BuildWindow()
{
    if (FWindow || FHeadless)
        return;
    auto *w = new QWidget(FOwner, Qt::Tool | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint
                                      | Qt::WindowTitleHint);
    w->setObjectName(QStringLiteral("fProgress"));
    w->setWindowTitle(QStringLiteral("Process Info"));
    QFont font(QStringLiteral("Tahoma"));
    font.setPointSize(8);
    w->setFont(font);

    auto *layout = new QVBoxLayout(w);
    layout->setContentsMargins(6, 6, 6, 4);
    layout->setSpacing(4);

    lProgress = new QLabel(w);
    lProgress->setObjectName(QStringLiteral("lProgress"));
    lProgress->setWordWrap(true);
    lProgress->setMinimumSize(572, 25);
    layout->addWidget(lProgress);

    ProgressBar = new QProgressBar(w);
    ProgressBar->setObjectName(QStringLiteral("ProgressBar"));
    ProgressBar->setRange(0, 100);
    ProgressBar->setTextVisible(false);
    layout->addWidget(ProgressBar);

    StatusBar = new QStatusBar(w);
    StatusBar->setObjectName(QStringLiteral("StatusBar"));
    StatusBar->setSizeGripEnabled(false);
    layout->addWidget(StatusBar);

    bStop = new QPushButton(QStringLiteral("STOP"), w);
    bStop->setObjectName(QStringLiteral("bStop"));
    QFont bold = bStop->font();
    bold.setBold(true);
    bStop->setFont(bold);
    bStop->setFixedSize(100, 20);
    bStop->setVisible(false);
    layout->addWidget(bStop, 0, Qt::AlignHCenter);
    connect(bStop, &QPushButton::clicked, this, &TfProgress::bStopClick);

    w->resize(kClientWidth, kHeightWithoutStop);
    FWindow = w;
}

bool TfProgress::IsShowing() const
{
    if (FHeadless)
        return FHeadlessShowing;
    return FWindow && FWindow->isVisible();
}

void TfProgress::SetHeadless(bool AValue)
{
    const bool headless = AValue || !haveWidgetApplication();
    if (headless == FHeadless)
        return;
    if (headless && FWindow)
        FWindow->hide();
    FHeadless = headless;
    FHeadlessShowing = false;
}

void TfProgress::Initialize(const QString &AText, int ATotalCount, int AUpdateInterval, bool AShowProgress,
                            bool AStopEnabled)
{
    FShowProgress = AShowProgress;
    FStopped = false;
    if (!AShowProgress) {
        Hide();
        return;
    }
    BuildWindow();
    FStatusText.clear();
    FStopEnabled = AStopEnabled;
    FCounter = 0;
    FText = AText;
    FTotalCount = ATotalCount;
    FUpdateInterval = AUpdateInterval;
    FPosition = 0;
    if (FHeadless) {
        FHeadlessShowing = true;
    } else {
        StatusBar->clearMessage();
        bStop->setVisible(AStopEnabled);
        FWindow->resize(kClientWidth, AStopEnabled ? kHeightWithStop : kHeightWithoutStop);
        lProgress->setText(AText);
        ProgressBar->setVisible(ATotalCount > 0);
        ProgressBar->setValue(0);
        if (!FWindow->isVisible()) {
            // Centre of the screen the first time it is shown.
            if (QScreen *screen = QGuiApplication::primaryScreen()) {
                const QRect r = screen->availableGeometry();
                FWindow->move(r.center() - QPoint(FWindow->width() / 2, FWindow->height() / 2));
            }
            FWindow->show();
        }
        FWindow->repaint();
    }
    UpdateStatus();
    FPosition = 0;
    if (!FHeadless && ProgressBar)
        ProgressBar->setValue(0);
}

void TfProgress::RefreshDisplay(bool AProcessMessages)
{
    if (!FShowProgress || !IsShowing())
        return;
    if (FTotalCount <= 0) {
        FStatusText = FText + QStringLiteral(" - please wait");
        if (!FHeadless)
            StatusBar->showMessage(FStatusText);
        return;
    }
    if (FUpdateInterval <= 0 || FCounter % FUpdateInterval != 0)
        return;
    FPosition = static_cast<int>(static_cast<double>(FCounter) / FTotalCount * 100);
    FStatusText = QStringLiteral("%1 of %2").arg(FCounter).arg(FTotalCount);
    if (FHeadless)
        return;
    ProgressBar->setValue(std::clamp(FPosition, 0, 100));
    StatusBar->showMessage(FStatusText);
    FWindow->repaint();
    // Pending events (the Stop button among them) run here. An event handler
    // that calls back into the form does not pump events again.
    if (AProcessMessages && !FInRefresh) {
        FInRefresh = true;
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        FInRefresh = false;
    }
}

void TfProgress::UpdateStatus()
{
    if (!FShowProgress || !IsShowing())
        return;
    RefreshDisplay(true);
    ++FCounter;
}

void TfProgress::Update(int ACurrentCounter)
{
    FCounter = ACurrentCounter;
    RefreshDisplay(true);
}

void TfProgress::Hide()
{
    FHeadlessShowing = false;
    if (FWindow)
        FWindow->hide();
}

void TfProgress::bStopClick()
{
    FStopped = true;
}

// ---------------------------------------------------------------- global instance

TfProgressRef fProgress;

TfProgress *TfProgressRef::Get() const
{
    if (!FForm)
        FForm = new TfProgress(nullptr, false);
    return FForm.data();
}

void TfProgressRef::Set(TfProgress *AForm)
{
    FForm = AForm;
}
