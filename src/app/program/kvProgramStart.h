#pragma once
// What the modelling program installs before it makes its main window (after
// its application object and the application-wide object), and takes away
// again after the main window has gone: the classes of the scene objects,
// the datasets and the data sources with their dialogs.
void StartKalvora3D();
void StopKalvora3D();
