#pragma once
// The scene objects that show the results of interpolations: surfaces made
// or refreshed from a run's grid files. Installed by the program.

// Installs the program's result objects for interpolation runs.
void InstallInterpolationResultObjects();
