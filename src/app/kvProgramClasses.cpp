#include "kvProgramClasses.h"

#include "kvBaseProject.h"

void RegisterProgramClasses()
{
    RegisterBaseKvObjectClasses();
}
