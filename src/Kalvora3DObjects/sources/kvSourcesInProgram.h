#pragma once
// Ties the source layer into the modelling program: the program-wide source
// manager, the project's "Sources" section of Project.xml, and the context
// the sources read (project folder, online-check settings, load state, log,
// status text). The program calls InstallSourcesInProgram once at start-up,
// after the program-wide object exists, and RemoveSourcesFromProgram at the end.
void InstallSourcesInProgram();
void RemoveSourcesFromProgram();
