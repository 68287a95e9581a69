#pragma once
// The object manager as the scene objects call it. The object manager's tree
// window derives from this class and answers these calls.
#include <QString>

class TekKvObject;

class TekKalvoraManager
{
public:
    virtual ~TekKalvoraManager() = default;

    // A scene object was renamed: the notice goes to every scene object.
    virtual void ObjectNameChanged(TekKvObject *AKvObject, const QString &AOldName, const QString &ANewName) = 0;
    // Rebuilds the tree from the scene.
    virtual void RefreshTree() = 0;
    // Repaints the tree control.
    virtual void Repaint() = 0;
};
