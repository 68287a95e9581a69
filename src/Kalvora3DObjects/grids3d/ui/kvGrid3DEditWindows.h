#pragma once
// The windows of 3D grid edit sessions as the grid object uses them: the
// "Pick Grid Nodes Tool" dialog (the eye dropper on grid nodes) and the
// "Linked Grids Editor" window of the grid editor.
#include "kvGrid3D.h"

class TfKvGridEditorLinkedForm;

// The linked-grids window of one edited grid.
class TGrid3DLinkedWindow : public QObject, public IekGrid3DLinkedWindow
{
public:
    explicit TGrid3DLinkedWindow(TekKvGrid3D *AGrid);
    void ApplyLinked() override;
    void SelectSymbol(int AValue) override;
    bool WindowVisible() override;
    void SetWindowVisible(bool AVisible) override;
    QObject *WindowObject() override;
    TfKvGridEditorLinkedForm *Form() const { return FForm; }

private:
    TfKvGridEditorLinkedForm *FForm;
};

// Installs both windows into the 3D grid object.
void InstallGrid3DEditWindows();
