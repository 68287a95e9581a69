#pragma once
// The starting content of a new or emptied scene: the roots "Maps" and
// "Objects" and, on request, sky dome, cameras, lights and the default groups.
#include <QStringList>

class TekKalvora;
class TekKvObject;
class TqmExtent;

// Makes the classes of the object model itself known to the class registry
// (plain groups and the roots), so archives of them can be loaded.
void RegisterBaseKvObjectClasses();

// The default extent of new projects from the settings ("NewProj\Extent*").
TqmExtent NewProjectDefaultExtent();

// The group "Lights" with the three default light sources "South", "East"
// and "West", placed around the project's scene extent, under the root.
void CreateDefaultLights(TekKvObject *AObjects);

// Builds the base project in the scene. Sky dome, cameras and lights are made
// through the class registry; while their classes are not part of the program
// that raises EClassNotRegistered.
void CreateBaseProject(TekKalvora *AScene, bool ADefaultExtent, bool ASkyDome, bool ACameras, bool AActivateCamera,
                       bool ALight, bool AGroups);
void CreateBaseProject(TekKalvora *AScene, bool ADefaultExtent, bool ASkyDome, bool ACameras, bool AActivateCamera,
                       bool ALight, bool AGroups, const TqmExtent &AExtent);

// Lines "Multiple '<type>s' are named '<name>'" for every class of the scene
// whose objects share a display name (compared ignoring case), in scene order.
QStringList DuplicateObjectNames();
// True when no objects of one class share a name, or when the user chooses to
// go on anyway. The main window asks before it saves a project.
bool CheckObjectNames();
