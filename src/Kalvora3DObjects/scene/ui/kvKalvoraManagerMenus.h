#pragma once
// The popup menus of the object manager tree and the state of their commands.
//
// The tree opens one of five menus on a right click, chosen by what is
// selected: nothing (or something outside both roots) pumManager, the root
// "Objects" pumObjects, the root "Maps" pumMaps, an object below "Objects"
// pumObject, an object below "Maps" pumMap. Each command is one action,
// found by its name (Action("aManagerObjectDelete")), so the main window can
// show the same actions in its menus and toolbars and connect the commands
// that are its own. The commands that only act on the tree and its objects
// (properties, legend, moving, showing and hiding, enabling, refreshing,
// zooming the maps) are connected here.
#include "kvKalvoraManager.h"

#include <QObject>
#include <QString>

#include <functional>
#include <map>
#include <memory>
#include <vector>

class QAction;
class QMenu;
class TekKalvoraManagerTree;

class TekKalvoraManagerMenus : public QObject
{
    Q_OBJECT
public:
    explicit TekKalvoraManagerMenus(TekKalvoraManagerTree *ATree);
    ~TekKalvoraManagerMenus() override;

    // The action of that name; nil when there is none.
    QAction *Action(const QString &AName) const;
    // The tree's popup menus, made when one is first shown or asked for (the
    // program starts without them); their actions are there from the start.
    QMenu *pumManager() { return Popup(FManager); }
    QMenu *pumObjects() { return Popup(FObjects); }
    QMenu *pumMaps() { return Popup(FMaps); }
    QMenu *pumMap() { return Popup(FMap); }
    QMenu *pumObject() { return Popup(FObject); }
    // The new-object commands; the "New Object" submenus show the same actions.
    QMenu *pumAddNewObject() const { return FAddNewObject.get(); }
    // The "New Object" submenu of pumObject.
    QMenu *ObjectNewObjectMenu()
    {
        EnsurePopups();
        return FObjectNewObject;
    }
    // Makes the popup menus if they are not made yet, in the state of the
    // tree's selection.
    void EnsurePopups();

    // Brings visibility, enabled state, captions and check marks in line with
    // the tree's selection and assigns the tree's popup menu.
    void UpdateManagerActions();
    // Runs at the end of every UpdateManagerActions: the program adds the
    // rules of the commands that are its own (and disables those it lacks).
    std::function<void()> OnAfterUpdate;
    // The colour command shows only for solid layers, surfaces and point sets.
    void UpdateAssociatedColorAction();

    // Children of the selected group (or the root "Objects") of the kind, plus
    // the selected siblings of that kind when the selected object is one.
    int CountSelectedOfClass(const TekKalvoraManager::Predicate &ATest) const;
    // The objects CountSelectedOfClass counts: the matching children of a
    // selected group, or the selected object and its selected siblings.
    std::vector<TekKvObject *> SelectedOfClass(const TekKalvoraManager::Predicate &ATest) const;
    // The selected siblings of the selected object (every child of a selected
    // plain group), of the kind when a test is given, in reverse child order.
    void GetSelectedSiblings(std::vector<TekKvObject *> &AList, const TekKalvoraManager::Predicate &ATest = {}) const;

private:
    QAction *Add(const QString &AName, const QString &ACaption, const QString &AHint = QString());
    void Connect(const QString &AName, std::function<void()> AHandler);
    void BuildMenus();
    void BuildPopups();
    QMenu *Popup(const std::unique_ptr<QMenu> &AMenu)
    {
        EnsurePopups();
        return AMenu.get();
    }
    void ConnectCommands();
    void SetObjectsEnabled(bool AEnable);
    void ShowSelected(bool AVisible);

    TekKalvoraManagerTree *FTree;
    std::map<QString, QAction *> FActions;
    std::unique_ptr<QMenu> FManager;
    std::unique_ptr<QMenu> FObjects;
    std::unique_ptr<QMenu> FMaps;
    std::unique_ptr<QMenu> FMap;
    std::unique_ptr<QMenu> FObject;
    std::unique_ptr<QMenu> FAddNewObject;
    QMenu *FObjectNewObject = nullptr;
    QMenu *FObjectsNewObject = nullptr;
    QMenu *FObjectsExport = nullptr;
    QAction *FProfilesFromObjectSeparator = nullptr;
};
