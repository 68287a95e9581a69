#pragma once
// "Linked Grids Editor": one frame per linked grid of the grid editor engine
// (discrete grids of the same geometry as the edited one). The user links
// grids and picks the symbol each receives; every edit of the edited grid is
// then repeated on the linked grids, on the same nodes, each with its symbol.
#include "qmSymbolsEditor.h"

#include <QDialog>
#include <QList>

#include <functional>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QPushButton;
class QVBoxLayout;
class TekKvObject;

// The frame of one linked grid.
class TfrGridEditorLinkedFrame : public QWidget
{
    Q_OBJECT
public:
    TfrGridEditorLinkedFrame(TekKvObject *AGrid, QWidget *AParent);
    TekKvObject *Grid() const { return FGrid; }
    // The value of the chosen symbol; false when none is chosen.
    bool SelectedSymbol(int &AValue) const;
    void SelectSymbol(int AValue);

    QGroupBox *gbGrid;
    // The grid's symbols with their colours, 20 rows when open.
    TqmSymbolsCombo *cbSymbol;
    QPushButton *bAdd;
    QCheckBox *cbLinked;

    // A new symbol for the grid's list, through the "Symbol Properties" dialog.
    void bAddClick();

private:
    void FillSymbols();
    TekKvObject *FGrid;
};

class TfKvGridEditorLinkedForm : public QDialog
{
    Q_OBJECT
public:
    explicit TfKvGridEditorLinkedForm(QWidget *AParent = nullptr);
    ~TfKvGridEditorLinkedForm() override;

    // The edited grid (the session's edited object when not set).
    void SetEditedObject(TekKvObject *AObject) { FEditedObject = AObject; }
    // Selects the symbol of that value in the edited grid's frame.
    void SelectSymbol(int AValue);
    // Repeats the edited grid's last edit on every linked grid.
    void EditApply();

    const QList<TfrGridEditorLinkedFrame *> &Frames() const { return FFrames; }
    TfrGridEditorLinkedFrame *EditedFrame() const { return FEditedFrame; }

    // Called when the window closes.
    std::function<void()> OnBeforeClose;
    // A symbol chosen in the edited grid's frame (the grid editor window
    // takes it as its Set Value symbol).
    std::function<void(int AValue)> OnEditedSymbolChosen;

protected:
    void showEvent(QShowEvent *AEvent) override;
    void closeEvent(QCloseEvent *AEvent) override;

private:
    void BuildFrames();
    TekKvObject *Edited() const;

    QVBoxLayout *FLayout;
    QList<TfrGridEditorLinkedFrame *> FFrames;
    TfrGridEditorLinkedFrame *FEditedFrame = nullptr;
    TekKvObject *FEditedObject = nullptr;
};
