#pragma once
// Between the toolbox program and its module (libkv_toolbox_program.so, next
// to the program): the program itself links Qt only and loads the module,
// which holds the toolbox with every library it needs, on a thread of its own
// while its main object's timer runs.
#include "ekToolboxMain.h"

#include <QString>

// The name of the module's one exported function, which gives the program
// what the module provides.
#define KV_TOOLBOX_PROGRAM_ENTRY "kvToolboxProgram"

struct TToolboxProgram
{
    // On the UI thread once the module is loaded: the application-wide
    // object, the class registrations and the dialogs installed. False, with
    // the reason in AError, when the program cannot run.
    bool (*Start)(QString *AError) = nullptr;
    // After the main object is gone, before the application object goes:
    // ends what Start made.
    void (*Stop)() = nullptr;
    // The tool window's calls (as installed in the module).
    TToolboxWindowCalls (*Window)() = nullptr;
};

using TToolboxProgramEntry = const TToolboxProgram *(*)();
extern "C" const TToolboxProgram *kvToolboxProgram();
