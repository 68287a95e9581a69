#pragma once
// Ties the datasets into the modelling program: the program-wide dataset
// manager (made before the source manager, freed before it), the dataset
// classes, the project's "Cache", "Datasets" and "CacheFileCounter" nodes of
// Project.xml, and the scene walk that finds the objects using a dataset.
void InstallDatasetsInProgram();
void RemoveDatasetsFromProgram();

#include <QStringList>

class TekKvDataset;

// The datasets that read the source (in the dataset manager's order).
QStringList DatasetsUsingSource(const QString &ASourceName);
// Deletes the datasets of the source with the scene objects and map layers
// that use them, after the checks and the question the Source Manager asks;
// False when nothing was deleted. The source itself stays.
bool DeleteSourceClients(const QString &ASourceName);
// Every dataset of the old source reads the new one; the point tables also
// take the EPSG code when it is above 0. Returns how many datasets moved.
int MoveDatasetsToSource(const QString &AOldSourceName, const QString &ANewSourceName, int AEpsg);
