#include "kvFontWarmUp.h"

#include "kvLog.h"

#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>

#include <fontconfig/fontconfig.h>

#include <sched.h>

#include <system_error>

TKvFontWarmUp::TKvFontWarmUp()
{
    try {
        FThread = std::thread([this, maker = sched_getcpu()] { Run(maker); });
    } catch (const std::system_error &) {
        // Without a thread the toolkit reads the configuration when it needs it.
        LogCaught(QStringLiteral("TKvFontWarmUp"), QStringLiteral("start the font thread"));
    }
}

TKvFontWarmUp::~TKvFontWarmUp()
{
    Wait();
}

void TKvFontWarmUp::ReadFonts(const QStringList &AFamilies, const QString &AText)
{
    {
        const std::lock_guard<std::mutex> lock(FMutex);
        if (FStop)
            return;
        FFamilies = AFamilies;
        FText = AText;
        FReadFonts = true;
    }
    FTold.notify_one();
}

void TKvFontWarmUp::Wait()
{
    {
        const std::lock_guard<std::mutex> lock(FMutex);
        FStop = true;
    }
    FTold.notify_one();
    if (FThread.joinable())
        FThread.join();
}

void TKvFontWarmUp::Run(int AMakerProcessor)
{
    // The scheduler may keep a new thread on its maker's processor for some
    // milliseconds, where it takes turns with the main thread: the
    // configuration is read on another of the processors the program may run
    // on, and the thread is free again afterwards.
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    bool moved = false;
    if (AMakerProcessor >= 0 && AMakerProcessor < CPU_SETSIZE && sched_getaffinity(0, sizeof allowed, &allowed) == 0
        && CPU_ISSET(AMakerProcessor, &allowed) && CPU_COUNT(&allowed) > 1) {
        cpu_set_t others = allowed;
        CPU_CLR(AMakerProcessor, &others);
        moved = sched_setaffinity(0, sizeof others, &others) == 0;
    }
    // Font configuration is thread-safe: a call of the toolkit's that came
    // before the thread is done would only do the same work again.
    FcInit();
    if (moved)
        sched_setaffinity(0, sizeof allowed, &allowed);
    QStringList families;
    QString text;
    {
        std::unique_lock<std::mutex> lock(FMutex);
        FTold.wait(lock, [this] { return FReadFonts || FStop; });
        if (!FReadFonts)
            return;
        families = FFamilies;
        text = FText;
    }
    if (!QGuiApplication::instance())
        return;
    // The toolkit's font list and its look-ups of families and substitutes
    // are shared by the threads, under its own lock; the fonts' engines made
    // here are this thread's and go with it. A font the first window asks for
    // later is found in the list, its substitutes in the toolkit's cache, and
    // so are the fonts to fall back on for the application's font (the list of
    // them is sorted once for a family).
    const QString sample = QStringLiteral("Kalvora3D 0123456789");
    families.prepend(QString());
    for (const QString &family : families) {
        QFont font = QGuiApplication::font();
        if (!family.isEmpty())
            font.setFamily(family);
        const QFontMetrics metrics(font);
        static_cast<void>(metrics.height());
        static_cast<void>(metrics.horizontalAdvance(family.isEmpty() ? sample + text : sample));
    }
}
