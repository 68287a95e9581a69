#pragma once
// Making and removing scene objects from the object manager's selection, and
// the checks of object names.
#include <QString>
#include <QStringList>

#include <functional>

class TekKalvoraManager;
class TekKalvoraManagerTree;
class TekKvObject;

// A new object of the class (by class name) under the selected object: a
// camera or sky dome becomes its first child, anything else its last; a
// collapsed selected node is expanded so that the new object shows. APrepare
// (when given) readies the object for its editor, which then opens. Without a
// selection: the "Unknown classname" error. The new object, or nil.
TekKvObject *CreateNewObject(TekKalvoraManager *AManager, const QString &AClassName,
                             const std::function<void(TekKvObject *)> &APrepare = {});
// Deletes the objects under "Objects" of the display names, last first, and
// rebuilds the tree.
bool DeleteObjects(TekKalvoraManager *AManager, const QStringList &AList);
// Asks, then deletes the selected object; true when deleted or nothing was
// selected. The roots "Objects" and "Maps" are never deleted.
bool DeleteSelectedObject(TekKalvoraManagerTree *ATree);
// Asks once, then deletes every selected object (roots excepted).
bool DeleteSelectedObjects(TekKalvoraManagerTree *ATree);
// True when no two scene objects share a display name, or the user goes on.
bool CheckAllObjectNames();
// True when no attribute group is called AName (case ignored).
bool ValidateAttributeGroupName(const QString &AName);
