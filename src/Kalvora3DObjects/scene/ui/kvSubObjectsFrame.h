#pragma once
// The list of a scene object's sub-objects in the object's editor: check to
// show or hide, add, delete and edit.
#include <QWidget>

#include <functional>

class QAction;
class QGroupBox;
class QListWidget;
class QMenu;
class QPushButton;
class TekSubObjects;
class IekSubObjectsHost;

class TfrSubObjectsFrame : public QWidget
{
public:
    explicit TfrSubObjectsFrame(QWidget *AParent = nullptr);

    TekSubObjects *SubObjects() const { return FSubObjects; }
    // Sets the list (not owned) and fills the lines from it.
    void SetSubObjects(TekSubObjects *Value);
    IekSubObjectsHost *SubObjectsHost() const { return FSubObjectsHost; }
    void SetSubObjectsHost(IekSubObjectsHost *Value) { FSubObjectsHost = Value; }
    // Fired when the user changed the sub-objects.
    std::function<void()> OnChange;

    void UpdateList();
    void UpdateActions();

    QGroupBox *gbSubObjects = nullptr;
    QListWidget *clbSubObjects = nullptr;
    QPushButton *bAdd = nullptr;
    QPushButton *bDelete = nullptr;
    QPushButton *bEdit = nullptr;
    QMenu *pumAdd = nullptr;
    QMenu *pumMain = nullptr;
    QAction *aAddPlaneDoc = nullptr;
    QAction *aDelete = nullptr;
    QAction *aEdit = nullptr;

private:
    void AddPlaneDoc();
    void DeleteSelected();
    void EditSelected();
    void CheckChanged(int ARow);
    void Changed();

    TekSubObjects *FSubObjects = nullptr;
    IekSubObjectsHost *FSubObjectsHost = nullptr;
};
