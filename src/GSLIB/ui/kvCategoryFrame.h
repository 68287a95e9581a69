#pragma once
// The category selection frame: groups the entries of an input list (for the
// borehole wizards "value:code:text" of a wells object's lithology symbols)
// into named categories, an entry in at most one category; saves and loads
// the grouping as a text file and gives one formatted line per category.
#include "ekFrameSelectOrderedList.h"

#include <QStringList>
#include <QWidget>

#include <memory>
#include <vector>

class QComboBox;
class QLineEdit;

class TCategory
{
public:
    explicit TCategory(const QString &AName) : FName(AName) {}
    QString FName;
    QStringList FList; // the entries, in order
    // The entries separated by ";", an entry with a blank, a ";", a double
    // quote or a control character in double quotes (inner quotes doubled).
    QString DelimitedList() const;
};

class TFrameSelectCategory : public QWidget, public ISelectOrderObserver
{
    Q_OBJECT
public:
    explicit TFrameSelectCategory(QWidget *AParent = nullptr);
    ~TFrameSelectCategory() override;

    // Drops every category.
    void Initialize(const QStringList &AInputList, int AMinValidateNo, bool ASortMode);
    // At least the minimum number of categories, each with an entry; the
    // first empty category stays selected.
    bool Validate();
    // "name:value;value" per category (the first ":" field of each entry).
    QStringList GetFormattedCategories() const;
    const std::vector<std::unique_ptr<TCategory>> &GetCategories() const { return FCategories; }

    // The buttons' work (the dialogs only choose the file).
    bool NewCategory(const QString &AName);
    void DeleteCategory();
    void ClearAll();
    void SelectCategory(int AIndex);
    // Moves entries between the available and the chosen list of the
    // selected category.
    void AddSelected(const QStringList &AEntries);
    void RemoveSelected(const QStringList &AEntries);
    void SaveToFile(const QString &AFileName) const;
    void LoadFromFile(const QString &AFileName);
    QStringList AvailableEntries() const;
    QStringList ChosenEntries() const;
    // The ordered-list frame tells its chosen list here.
    void Update(const QStringList &AOutputItems) override;
    // The embedded ordered-list frame that picks the selected category's entries.
    TFrameSelectOrderedList *SelectFrame = nullptr;

private:
    void ShowSelected();
    void InitSelectFrame(const QStringList &AAvailable);
    int Selected() const;

    QStringList FInputList;
    int FMinValidateNo = 1;
    bool FSortMode = false;
    std::vector<std::unique_ptr<TCategory>> FCategories;
    QLineEdit *eName;
    QComboBox *cbCategories;
};
