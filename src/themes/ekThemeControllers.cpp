// The theme life cycle is header-only; this unit gives the library a body.
#include "ekThemeControllers.h"
