// The same kind of unit including only its own layer and the ones below: builds.
#include "kvErrors.h"
#include "qmGrid.h"

int rightIncludeProbe()
{
    return 0;
}
