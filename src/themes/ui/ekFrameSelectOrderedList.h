#pragma once
// A frame in which the user picks items from an input list into an output
// list whose order matters: add and remove, up and down (in sort mode),
// clear, save the chosen list to a text file and import it again, a least
// number of chosen items for validation and an observer told of every change
// of the output list. Each line may carry an object, which moves with it.
#include <QStringList>
#include <QWidget>

#include <vector>

class QListWidget;
class QPushButton;

class ISelectOrderObserver
{
public:
    virtual ~ISelectOrderObserver() = default;
    virtual void Update(const QStringList &AOutputItems) = 0;
};

// Lines with the object of each line (may be null).
struct TOrderedItems
{
    QStringList Names;
    std::vector<void *> Objects;
};

class TFrameSelectOrderedList : public QWidget
{
    Q_OBJECT
public:
    explicit TFrameSelectOrderedList(QWidget *AParent = nullptr);

    // Fills the input list (empty without AInput), empties the output list.
    void Initialize(const TOrderedItems *AInput, int AMinValidateNo, ISelectOrderObserver *AObserver, bool ASortMode,
                    bool ASortInput);
    // Moves the named input items to the output, in the given order.
    void AddSelected(const QStringList &AItems);
    bool Validate() const;
    // The output items when Validate passes; AList is left alone otherwise.
    bool GetOutputList(TOrderedItems &AList) const;
    QStringList OutputItems() const;
    void SetFrameEnabled(bool AValue);
    void setObserver(ISelectOrderObserver *AObserver) { FObserver = AObserver; }
    void NotifyObserver();

    // The commands (also for tests).
    void AddClick();
    void RemoveClick();
    void UpClick();
    void DownClick();
    void ClearClick();
    // Writes the output items, one a line; false when the file cannot be written.
    bool SaveToFile(const QString &AFileName);
    // Chooses the lines of the file in the input list, after the chosen ones;
    // the lines found nowhere are reported.
    bool ImportFromFile(const QString &AFileName);

    QListWidget *lbInput = nullptr;
    QListWidget *lbOutput = nullptr;
    QPushButton *bAdd = nullptr, *bRemove = nullptr, *bUp = nullptr, *bDown = nullptr;
    QPushButton *bImport = nullptr, *bSave = nullptr, *bClear = nullptr;

private:
    void MoveSelected(QListWidget *AFrom, QListWidget *ATo);

    int FMinValidateNo = 0;
    ISelectOrderObserver *FObserver = nullptr;
    bool FSortMode = true;
};
