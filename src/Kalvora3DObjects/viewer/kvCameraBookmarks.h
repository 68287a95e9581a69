#pragma once
// Camera bookmarks: named camera poses (position, heading, tilt) that any
// camera can jump to. The program keeps one list for the open project, stored
// in the project file under "CameraBookmarks".
#include <QDialog>
#include <QDomDocument>
#include <QDomElement>
#include <QString>

#include <memory>
#include <vector>

class QPushButton;
class QTableWidget;
class TekKvCamera;

class TekKvCameraBookmark
{
public:
    QString DisplayName;
    double Elevation = 0;
    double Northing = 0;
    double Easting = 0;
    double CompasAngle = 0;
    double VerticalAngle = 0;
};

// Owning list in insertion order; removing an item frees it.
class TekKvCameraBookmarks
{
public:
    TekKvCameraBookmarks() = default;
    TekKvCameraBookmarks(const TekKvCameraBookmarks &) = delete;
    TekKvCameraBookmarks &operator=(const TekKvCameraBookmarks &) = delete;

    int Count() const { return int(FItems.size()); }
    TekKvCameraBookmark *Items(int Index) const { return FItems.at(size_t(Index)).get(); }
    void Clear() { FItems.clear(); }
    int Add(std::unique_ptr<TekKvCameraBookmark> AItem);
    void Insert(int Index, std::unique_ptr<TekKvCameraBookmark> AItem);
    // Takes the item out without freeing it (nil when not in the list).
    std::unique_ptr<TekKvCameraBookmark> Extract(TekKvCameraBookmark *AItem);
    // Frees the item; its former index, -1 when not in the list.
    int Remove(TekKvCameraBookmark *AItem);
    void Delete(int Index);
    int IndexOf(const TekKvCameraBookmark *AItem) const;
    TekKvCameraBookmark *First() const { return FItems.empty() ? nullptr : FItems.front().get(); }
    TekKvCameraBookmark *Last() const { return FItems.empty() ? nullptr : FItems.back().get(); }

    // "CameraBookmarks" under the parent with one "CameraBookmark" per item.
    void SaveXML(QDomDocument &XMLDocument, QDomElement ParentNode) const;
    // Clears the list, then reads every child of "CameraBookmarks" (missing
    // values give empty text and 0); without the node the list stays empty.
    void LoadXML(const QDomDocument &XMLDocument, const QDomElement &ParentNode, QChar AXMLDecimalSep);

    // Asks for a name ("New Camera Bookmark") through the scene's
    // user-interface service; Cancel (or nobody to ask) adds nothing and
    // gives false; otherwise appends the camera's pose under the name given.
    bool AddNew(TekKvCamera *KvCamera);
    // The "Camera Bookmarks" dialog on this list, modal, for the current viewer's camera.
    void ShowEditor();

private:
    std::vector<std::unique_ptr<TekKvCameraBookmark>> FItems;
};

// The program's bookmark list (made on first use, freed at program end).
TekKvCameraBookmarks *KvCameraBookmarks();
// Lets the project filer write and read the program's list ("CameraBookmarks").
void RegisterCameraBookmarksProjectSection();

class TfKvCameraBookmarksEditor : public QDialog
{
    Q_OBJECT
public:
    explicit TfKvCameraBookmarksEditor(QWidget *AParent = nullptr);
    ~TfKvCameraBookmarksEditor() override;

    TekKvCameraBookmarks *CameraBookmarks() const { return FCameraBookmarks; }
    void SetCameraBookmarks(TekKvCameraBookmarks *Value) { FCameraBookmarks = Value; }
    TekKvCamera *KvCamera() const { return FKvCamera; }
    void SetKvCamera(TekKvCamera *Value) { FKvCamera = Value; }

    QTableWidget *Grid() const { return FGrid; }
    QPushButton *bOK() const { return FbOK; }
    QPushButton *bDelete() const { return FbDelete; }
    QPushButton *bRename() const { return FbRename; }
    QPushButton *bMoveTo() const { return FbMoveTo; }

    // Fills the grid from the list and updates the buttons.
    void FillGrid();
    void UpdateButtons();
    // The bookmark of the selected row, nil when none.
    TekKvCameraBookmark *SelectedBookmark() const;

    void DeleteClick();
    void RenameClick();
    void MoveToClick();

protected:
    void showEvent(QShowEvent *AEvent) override;

private:
    TekKvCameraBookmarks *FCameraBookmarks = nullptr;
    TekKvCamera *FKvCamera = nullptr;
    QTableWidget *FGrid;
    QPushButton *FbOK;
    QPushButton *FbDelete;
    QPushButton *FbRename;
    QPushButton *FbMoveTo;
};
