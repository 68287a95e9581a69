#pragma once
// The system's font configuration (its files read and its font list built)
// made ready on a worker thread while the program starts, so that the first
// widget that lays out text does not wait for it. Start it first thing in
// main(); the object waits for the thread when it goes, which must be before
// the first window is built.
#include <thread>

class TKvFontWarmUp
{
public:
    TKvFontWarmUp();
    ~TKvFontWarmUp();
    TKvFontWarmUp(const TKvFontWarmUp &) = delete;
    TKvFontWarmUp &operator=(const TKvFontWarmUp &) = delete;
    // Waits for the thread (once); the font configuration is ready after.
    void Wait();

private:
    std::thread FThread;
};
