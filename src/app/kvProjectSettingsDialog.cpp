#include "kvProjectSettingsDialog.h"

bool ProjectSettingsDialogAvailable()
{
    return false;
}

void ShowProjectSettingsDialog()
{
}
