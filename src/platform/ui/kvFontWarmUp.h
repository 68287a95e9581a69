#pragma once
// The system's font configuration (its files read) and then the toolkit's
// font list (built once the application object exists, with the fonts the
// first window draws with looked up, their substitutes included) made ready on
// a worker thread while the program starts, so that the first widget that
// lays out text waits less for them. Start it first thing in main(); call
// ReadFonts() once the application object exists, and Wait() before that
// object goes (the object waits for the thread when it goes, too).
#include <QStringList>

#include <condition_variable>
#include <mutex>
#include <thread>

class TKvFontWarmUp
{
public:
    TKvFontWarmUp();
    ~TKvFontWarmUp();
    TKvFontWarmUp(const TKvFontWarmUp &) = delete;
    TKvFontWarmUp &operator=(const TKvFontWarmUp &) = delete;
    // The thread goes on to the toolkit's font list and looks up the
    // application's font and the families given, with the fonts that stand
    // in for the characters of AText that the application's font lacks. The
    // application object must exist, and stay until Wait().
    void ReadFonts(const QStringList &AFamilies, const QString &AText = {});
    // Waits for the thread (once); a thread not told to read the fonts stops
    // after the configuration.
    void Wait();

private:
    // AMakerProcessor: the processor the thread was made on (-1: not known).
    void Run(int AMakerProcessor);

    std::mutex FMutex;
    std::condition_variable FTold;
    bool FReadFonts = false;
    bool FStop = false;
    QStringList FFamilies;
    QString FText;
    std::thread FThread;
};
