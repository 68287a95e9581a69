#include "qmHelp.h"

#include "kvLog.h"
#include "kvUserHelp.h"
#include "kvUserQuestion.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QList>
#include <QPointer>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>
#include <QWidget>

#include <utility>

void SetHelpContext(QWidget *AWidget, int AHelpContext)
{
    if (AWidget)
        AWidget->setProperty(kvHelpContextProperty, AHelpContext);
}

int HelpContextOf(const QWidget *AWidget)
{
    for (const QWidget *w = AWidget; w; w = w->parentWidget()) {
        bool ok = false;
        const int context = w->property(kvHelpContextProperty).toInt(&ok);
        if (ok && context > 0)
            return context;
    }
    return 0;
}

void TqmHelpIds::Load(const QString &AFolder)
{
    FAddresses.clear();
    QFile file(QDir(AFolder).filePath(QStringLiteral("HelpIds.txt")));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return;
    for (const QByteArray &raw : file.readAll().split('\n')) {
        const QString line = QString::fromUtf8(raw).trimmed();
        const int eq = line.indexOf(QLatin1Char('='));
        if (eq > 0)
            FAddresses.insert(line.left(eq).trimmed(), line.mid(eq + 1).trimmed());
    }
}

QString TqmHelpIds::Address(int AHelpContext) const
{
    return FAddresses.value(QString::number(AHelpContext));
}

QString TqmHelpIds::AddressOr(int AHelpContext, int AFallback) const
{
    const QString address = Address(AHelpContext);
    return address.isEmpty() ? Address(AFallback) : address;
}

namespace {

// Takes F1 anywhere in the application to the program's help handler.
class THelpKeyFilter : public QObject
{
public:
    THelpKeyFilter(QObject *AOwner, THelpHandler AHandler) : QObject(AOwner), FHandler(std::move(AHandler)) {}
    void Help(int AHelpContext) const
    {
        if (FHandler)
            FHandler(AHelpContext);
    }

protected:
    bool eventFilter(QObject *AWatched, QEvent *AEvent) override
    {
        if (AEvent->type() != QEvent::KeyPress || !AWatched->isWidgetType())
            return false;
        const auto *key = static_cast<QKeyEvent *>(AEvent);
        if (key->key() != Qt::Key_F1 || key->modifiers() != Qt::NoModifier || !FHandler)
            return false;
        Help(HelpContextOf(static_cast<QWidget *>(AWatched)));
        return true;
    }

private:
    THelpHandler FHandler;
};

// The installed handlers, the last one answering.
QList<QPointer<THelpKeyFilter>> &HelpFilters()
{
    static QList<QPointer<THelpKeyFilter>> filters;
    return filters;
}

TWebOpener &Opener()
{
    static TWebOpener opener;
    return opener;
}

// An http or https address with a host: the only addresses handed to a browser.
bool IsWebAddress(const QUrl &AUrl)
{
    const QString scheme = AUrl.scheme().toLower();
    return AUrl.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https"))
           && !AUrl.host().isEmpty();
}

} // namespace

void InstallHelpKey(QObject *AOwner, THelpHandler AHandler)
{
    auto *filter = new THelpKeyFilter(AOwner, std::move(AHandler));
    HelpFilters().removeIf([](const QPointer<THelpKeyFilter> &AFilter) { return AFilter.isNull(); });
    HelpFilters().append(filter);
    if (qApp)
        qApp->installEventFilter(filter);
    // The "Help" buttons of the questions model code puts open the same pages.
    SetUserHelpUi([](int AHelpContext) { return ShowHelp(AHelpContext); });
}

bool ShowHelp(int AHelpContext)
{
    HelpFilters().removeIf([](const QPointer<THelpKeyFilter> &AFilter) { return AFilter.isNull(); });
    if (HelpFilters().isEmpty())
        return false;
    HelpFilters().last()->Help(AHelpContext);
    return true;
}

TWebOpener SetWebOpener(TWebOpener AOpener)
{
    TWebOpener old = Opener();
    Opener() = std::move(AOpener);
    return old;
}

namespace {

// How long the desktop's opener may take to hand an address on. It usually
// ends within a second; one still running then runs the browser itself.
constexpr int DesktopOpenerWaitMs = 5000;

// Opens the address with the desktop's opener (xdg-open), which hands it to
// the user's browser and ends, with an error when there is no browser to
// hand it to. Its end is waited for, so that a missing browser is known at
// once instead of after the user was told nothing. Without xdg-open, Qt's own
// search for a browser ($BROWSER and the usual browsers on PATH) decides.
bool OpenWithDesktop(const QUrl &AUrl)
{
    const QString address = AUrl.toString(QUrl::FullyEncoded);
    const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (opener.isEmpty()) {
        const bool opened = QDesktopServices::openUrl(AUrl);
        if (!opened)
            WriteLog(QStringLiteral("No desktop opener (xdg-open) and no web browser found for ") + address);
        return opened;
    }
    // Not owned by a window: a browser that the opener runs in its own
    // process outlives this call, and the object goes when it ends.
    auto *process = new QProcess;
    process->setProgram(opener);
    process->setArguments({address});
    process->setStandardOutputFile(QProcess::nullDevice());
    process->start();
    if (!process->waitForStarted(DesktopOpenerWaitMs)) {
        WriteLog(QStringLiteral("The desktop opener could not be started (") + process->errorString()
                 + QStringLiteral(") for ") + address);
        delete process;
        return false;
    }
    if (!process->waitForFinished(DesktopOpenerWaitMs)) {
        WriteLog(QStringLiteral("The desktop opener still runs for ") + address);
        QObject::connect(process, &QProcess::finished, process, &QObject::deleteLater);
        return true;
    }
    const bool opened = process->exitStatus() == QProcess::NormalExit && process->exitCode() == 0;
    if (!opened)
        WriteLog(QStringLiteral("The desktop opener found no web browser for ") + address
                 + QStringLiteral(" (exit code %1): ").arg(process->exitCode())
                 + QString::fromLocal8Bit(process->readAllStandardError()).trimmed());
    delete process;
    return opened;
}

} // namespace

void InstallDesktopWebOpener()
{
    SetWebOpener(OpenWithDesktop);
}

bool OpenWebAddress(const QString &AAddress)
{
    const QUrl url(AAddress.trimmed(), QUrl::StrictMode);
    if (!IsWebAddress(url)) {
        WriteLog(QStringLiteral("Not opened (only http and https addresses open): ") + AAddress);
        return false;
    }
    return Opener() && Opener()(url);
}

bool OpenHelpAddress(const QString &AAddress)
{
    if (AAddress.trimmed().isEmpty()) {
        AskUser(QStringLiteral("No help page is known (HelpIds.txt is missing in the program folder)."),
                TMsgDlgType::mtInformation, {TMsgDlgBtn::mbOK});
        return false;
    }
    if (OpenWebAddress(AAddress))
        return true;
    // A refused address is the help file's fault, and it is in the log; a
    // web address that did not open means there is no browser to show it.
    if (IsWebAddress(QUrl(AAddress.trimmed(), QUrl::StrictMode))) {
        WriteLog(QStringLiteral("No web browser could be started for ") + AAddress);
        AskUser(QStringLiteral("No web browser could be started to show the help page.\n\nOpen this address in a "
                               "web browser:\n")
                    + AAddress.trimmed(),
                TMsgDlgType::mtInformation, {TMsgDlgBtn::mbOK});
    }
    return false;
}
