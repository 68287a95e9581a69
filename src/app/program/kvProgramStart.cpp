#include "kvProgramStart.h"

#include "kvDatasetSegy.h"
#include "kvDatasetsInProgram.h"
#include "kvProgramClasses.h"
#include "kvSourceManagerEditor.h"
#include "kvSourcesInProgram.h"
#include "qmHelp.h"

void StartKalvora3D()
{
    // Help pages and the home page open in the user's browser.
    InstallDesktopWebOpener();
    RegisterProgramClasses();
    InstallDatasetsInProgram();
    // Vector-theme and SEG-Y datasets (their readers sit above the dataset library).
    RegisterGeoDatasetClasses();
    // Wells, logs and 1D/2D model datasets register with their dialogs when
    // the borehole dialogs library is linked (its installer).
    InstallSourcesInProgram();
    InstallSourceDialogs();
}

void StopKalvora3D()
{
    RemoveDatasetsFromProgram();
    RemoveSourcesFromProgram();
}
