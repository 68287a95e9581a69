// Installs the windows of the document planes in every program that links
// them.
#include "kvSubObjectPlaneForms.h"

namespace {
struct TSceneFormsInstall
{
    TSceneFormsInstall() { InstallSubObjectPlaneForms(); }
} gSceneFormsInstall;
} // namespace
