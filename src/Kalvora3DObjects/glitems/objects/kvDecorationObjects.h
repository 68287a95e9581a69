#pragma once
// The decoration objects of the scene (simple objects, coordinate axes, image
// planes): their registration by class name and what their shapes do with
// the mouse in common.
class TekKvObject;

// Makes the classes known to the class registry (creation from New Object
// and when a project loads).
void RegisterDecorationKvObjectClasses();

// A press on a shape selects its object in the object manager.
void DecorationSelectInObjectManager(TekKvObject *AObject);
// A double click asks the object manager to open the editor of its selected
// object (the one the press before selected).
void DecorationShowSelectedEditor();
