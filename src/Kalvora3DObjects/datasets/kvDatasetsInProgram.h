#pragma once
// Ties the datasets into the modelling program: the program-wide dataset
// manager (made before the source manager, freed before it), the dataset
// classes, the project's "Cache", "Datasets" and "CacheFileCounter" nodes of
// Project.xml, and the scene walk that finds the objects using a dataset.
void InstallDatasetsInProgram();
void RemoveDatasetsFromProgram();
