// The progress form's window; its factory is installed in every program that
// links the shared user-interface library.
#include "qmProgress.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QVBoxLayout>
#include <QWidget>

namespace {
// Shows the progress of a long task in a small tool window with a text, a bar, a status line and a
// STOP button. A static object registers a factory at static initialisation, and TfProgress gets
// its window through that factory as an IqmProgressWindow. Start sets up and shows the window,
// ShowPosition and ShowStatus update it, and Hide puts it away. A click on STOP goes back to the
// form's bStopClick.
constexpr int kClientWidth = 584;
// The 25 pixels more than the height without STOP make room for the 20-pixel button and the
// layout's spacing of 4.
constexpr int kHeightWithStop = 135;
constexpr int kHeightWithoutStop = 110;

class TqmProgressWindow final : public IqmProgressWindow
{
public:
    TqmProgressWindow(TfProgress *AForm, QObject *AOwner)
    {
        FOwned = !AOwner;
        auto *w = new QWidget(qobject_cast<QWidget *>(AOwner),
                              Qt::Tool | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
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
        // QProgressBar ignores a value outside its range: a position of 120 leaves the bar where
        // it was.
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
        QObject::connect(bStop, &QPushButton::clicked, AForm, &TfProgress::bStopClick);

        w->resize(kClientWidth, kHeightWithoutStop);
        FWindow = w;
    }

    ~TqmProgressWindow() override
    {
        // A window without an owner belongs to the form.
        if (FWindow && FOwned)
            delete FWindow.data();
    }

    void Start(const QString &AText, bool AStopEnabled, bool AShowBar) override
    {
        StatusBar->clearMessage();
        bStop->setVisible(AStopEnabled);
        FWindow->resize(kClientWidth, AStopEnabled ? kHeightWithStop : kHeightWithoutStop);
        lProgress->setText(AText);
        ProgressBar->setVisible(AShowBar);
        ProgressBar->setValue(0);
        // A visible window keeps its place, so a further Start does not undo a move by the user;
        // after Hide the next Start centres it again.
        if (!FWindow->isVisible()) {
            // Centre of the screen the first time it is shown.
            if (QScreen *screen = QGuiApplication::primaryScreen()) {
                const QRect r = screen->availableGeometry();
                // Half the window's size is taken off the centre. In a free area of 1920 x 1040 at
                // (0, 0) the centre is (959, 519), so a window of 584 x 110 goes to (667, 464).
                FWindow->move(r.center() - QPoint(FWindow->width() / 2, FWindow->height() / 2));
            }
            FWindow->show();
        }
        // Paints at once instead of waiting for the event loop, which may not run while the caller
        // is busy with its task.
        FWindow->repaint();
    }

    void ShowStatus(const QString &AStatusText) override { StatusBar->showMessage(AStatusText); }

    void ShowPosition(int APosition, const QString &AStatusText) override
    {
        ProgressBar->setValue(APosition);
        StatusBar->showMessage(AStatusText);
        FWindow->repaint();
    }

    void Hide() override
    {
        if (FWindow)
            FWindow->hide();
    }
    bool IsVisible() const override { return FWindow && FWindow->isVisible(); }
    QObject *Window() const override { return FWindow.data(); }
    QObject *StopButton() const override { return bStop; }

private:
    // Becomes null when the owner deletes the window as its child, so the destructor does not
    // delete it a second time and Hide and IsVisible can still be called.
    QPointer<QWidget> FWindow;
    bool FOwned = true;
    QLabel *lProgress = nullptr;
    QProgressBar *ProgressBar = nullptr;
    QStatusBar *StatusBar = nullptr;
    QPushButton *bStop = nullptr;
};

struct TInstall
{
    TInstall()
    {
        SetProgressWindowFactory([](TfProgress *AForm, QObject *AOwner) -> std::unique_ptr<IqmProgressWindow> {
            return std::make_unique<TqmProgressWindow>(AForm, AOwner);
        });
    }
} gInstall;
} // namespace
