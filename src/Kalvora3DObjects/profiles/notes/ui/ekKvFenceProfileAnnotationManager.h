#pragma once
// The notes manager: lists a profile's notes with their visibility as check
// marks, deletes the highlighted ones at once and, on OK, sets every note's
// visibility from its check mark.
#include <QDialog>

class QListWidget;
class QPushButton;
class TekKvFenceProfile;

class TfKvFenceProfileAnnotationManager : public QDialog
{
    Q_OBJECT
public:
    TfKvFenceProfileAnnotationManager(QWidget *AParent, TekKvFenceProfile *AProfile);
    ~TfKvFenceProfileAnnotationManager() override;

    QListWidget *List() const { return FList; }
    QPushButton *DeleteButton() const { return FDelete; }
    QPushButton *OKButton() const { return FOK; }
    // Fills the list from the profile's notes.
    void FillList();
    // "Delete Highlighted Notes".
    void DeleteHighlighted();

private:
    void Accept();

    TekKvFenceProfile *FProfile;
    QListWidget *FList = nullptr;
    QPushButton *FDelete = nullptr;
    QPushButton *FOK = nullptr;
};

// Opens the manager modally; true when it closed with OK (the caller then
// redraws the profile).
bool ShowProfileNotesManager(QWidget *AParent, TekKvFenceProfile *AProfile);
