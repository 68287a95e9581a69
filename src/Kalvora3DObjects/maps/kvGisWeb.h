#pragma once
// Web services (WMS, WFS) are opened through GDAL's drivers on a worker thread
// with a time-out, so a slow or dead server never blocks the user interface.
#include "kvGis.h"

#include <functional>

// Time-out in seconds for opening a web layer (20 unless set).
int KvGisWebTimeoutSeconds();
void SetKvGisWebTimeoutSeconds(int ASeconds);

// Runs AWork on a worker thread with GDAL's HTTP time-out set to ATimeout
// seconds; while it runs the calling thread keeps handling events. Throws
// EKvGisError with the text "Time-out" when AWork has not ended after the
// time-out (plus a grace second), and passes on what AWork throws.
void KvGisRunWithTimeout(const std::function<void()> &AWork, int ATimeoutSeconds);

// GDAL data source name of a WFS address ("WFS:" + address).
QString KvGisWfsSource(const QString &AURL);
// GDAL data source name of a WMS GetMap address ("WMS:" + address).
QString KvGisWmsSource(const QString &AURL);
