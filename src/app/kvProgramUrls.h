#pragma once
// Web addresses the program opens (help pages, home page). Only http and
// https addresses are ever handed to the desktop (OpenWebAddress, qmHelp.h).
#include "qmHelp.h"

#include <QString>

QString HomePageAddress();
