// A shared unit that reaches up into the scene layer: must not build.
#include "qmGrid.h"
#include "kvKalvoraManager.h"

int wrongIncludeProbe()
{
    return 0;
}
