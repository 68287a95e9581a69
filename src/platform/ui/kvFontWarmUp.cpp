#include "kvFontWarmUp.h"

#include "kvLog.h"

#include <fontconfig/fontconfig.h>

#include <system_error>

TKvFontWarmUp::TKvFontWarmUp()
{
    try {
        // Font configuration is thread-safe: a call of the toolkit's that
        // came before the thread is done would only do the same work again.
        FThread = std::thread([] { FcInit(); });
    } catch (const std::system_error &) {
        // Without a thread the toolkit reads the configuration when it needs it.
        LogCaught(QStringLiteral("TKvFontWarmUp"), QStringLiteral("start the font thread"));
    }
}

TKvFontWarmUp::~TKvFontWarmUp()
{
    Wait();
}

void TKvFontWarmUp::Wait()
{
    if (FThread.joinable())
        FThread.join();
}
