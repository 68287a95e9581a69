/*
 * Lets the user sort the entries of an input list into named categories through one embedded
 * ordered-list frame that is refilled whenever the selection changes. The combo box and
 * FCategories run in parallel: the combo index is the index into the vector, so both must change
 * together. Moves in the embedded frame come back through Update, which stores the chosen list in
 * the selected category, while ShowSelected goes the other way and withholds entries held by other
 * categories. Initialize has to supply the input list before entries can be offered.
 */
#include "kvCategoryFrame.h"

#include "kvErrors.h"
#include "kvUserQuestion.h"

#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTextStream>
#include <QVBoxLayout>

namespace {

// AskUser is called with a single OK button, so there is no answer to evaluate.
void CategoryInfo(const QString &AText)
{
    AskUser(AText, TMsgDlgType::mtInformation, {TMsgDlgBtn::mbOK});
}

} // namespace

TFrameSelectCategory::TFrameSelectCategory(QWidget *AParent) : QWidget(AParent)
{
    setObjectName("FrameSelectCategory");
    auto *lay = new QVBoxLayout(this);
    auto *row = new QHBoxLayout;
    row->addWidget(new QLabel("Categories:", this));
    eName = new QLineEdit("Category0", this);
    eName->setObjectName("eName");
    auto *bNew = new QPushButton("New", this);
    bNew->setObjectName("bNewCategory");
    cbCategories = new QComboBox(this);
    cbCategories->setObjectName("cbCategories");
    auto *bDelete = new QPushButton("Delete", this);
    bDelete->setObjectName("bDeleteCategory");
    row->addWidget(eName);
    row->addWidget(bNew);
    row->addWidget(cbCategories, 1);
    row->addWidget(bDelete);
    lay->addLayout(row);
    auto *row2 = new QHBoxLayout;
    auto *bClear = new QPushButton("Clear All", this);
    auto *bLoad = new QPushButton("Load All...", this);
    auto *bSave = new QPushButton("Save All...", this);
    row2->addWidget(bClear);
    row2->addWidget(bLoad);
    row2->addWidget(bSave);
    row2->addStretch();
    lay->addLayout(row2);
    auto *grp = new QGroupBox("Selected Category", this);
    auto *gl = new QVBoxLayout(grp);
    SelectFrame = new TFrameSelectOrderedList(grp);
    // The embedded frame's own import, save and clear buttons are hidden because this frame
    // provides those actions for all categories at once.
    SelectFrame->bImport->setVisible(false);
    SelectFrame->bSave->setVisible(false);
    SelectFrame->bClear->setVisible(false);
    gl->addWidget(SelectFrame);
    lay->addWidget(grp, 1);

    connect(bNew, &QPushButton::clicked, this, [this] { NewCategory(eName->text()); });
    connect(bDelete, &QPushButton::clicked, this, [this] { DeleteCategory(); });
    connect(bClear, &QPushButton::clicked, this, [this] { ClearAll(); });
    // activated is emitted only for a user's choice, not for setCurrentIndex, so code that changes
    // the index must call ShowSelected itself, as SelectCategory does.
    connect(cbCategories, &QComboBox::activated, this, [this](int AIndex) { SelectCategory(AIndex); });
    connect(bSave, &QPushButton::clicked, this, [this] {
        const QString f =
            QFileDialog::getSaveFileName(this, "Save current grouping parameters", QString(), "Text file (*.txt)");
        // A cancelled dialog returns an empty name.
        if (f.isEmpty())
            return;
        SaveToFile(f.endsWith(".txt", Qt::CaseInsensitive) ? f : f + ".txt");
    });
    connect(bLoad, &QPushButton::clicked, this, [this] {
        const QString f = QFileDialog::getOpenFileName(this, QString(), QString(), "Text file (*.txt)");
        if (!f.isEmpty())
            LoadFromFile(f);
    });
}

TFrameSelectCategory::~TFrameSelectCategory() = default;

// Gives -1 when the combo box is empty; callers test for that before indexing FCategories.
int TFrameSelectCategory::Selected() const
{
    return cbCategories->currentIndex();
}

void TFrameSelectCategory::InitSelectFrame(const QStringList &AAvailable)
{
    TOrderedItems items;
    items.Names = AAvailable;
    // One null object per name keeps the two lists the same length.
    items.Objects.assign(size_t(AAvailable.size()), nullptr);
    SelectFrame->Initialize(&items, 1, this, FSortMode, true);
}

// ClearAll passes FInputList itself as the argument, so the assignment to the member must stay
// harmless when source and target are the same list.
void TFrameSelectCategory::Initialize(const QStringList &AInputList, int AMinValidateNo, bool ASortMode)
{
    FInputList = AInputList;
    FMinValidateNo = AMinValidateNo;
    FSortMode = ASortMode;
    cbCategories->clear();
    FCategories.clear();
    InitSelectFrame(FInputList);
}

QStringList TFrameSelectCategory::AvailableEntries() const
{
    QStringList l;
    for (int i = 0; i < SelectFrame->lbInput->count(); ++i)
        l << SelectFrame->lbInput->item(i)->text();
    return l;
}

QStringList TFrameSelectCategory::ChosenEntries() const
{
    return SelectFrame->OutputItems();
}

// Rebuilds the embedded frame for the selected category. With input A, B, C and B held by another
// category, only A and C are offered.
void TFrameSelectCategory::ShowSelected()
{
    const int sel = Selected();
    QStringList available = FInputList;
    for (int c = 0; c < int(FCategories.size()); ++c)
        if (c != sel)
            for (const QString &e : FCategories[size_t(c)]->FList)
                available.removeAll(e);
    InitSelectFrame(available);
    if (sel < 0)
        return;
    // The moves tell Update, so entries no longer available drop out of the
    // category.
    const QStringList entries = FCategories[size_t(sel)]->FList;
    // The entries are copied first because Update overwrites FList while they are being moved.
    // After the clear, the list is filled again only with what the frame reports as chosen.
    FCategories[size_t(sel)]->FList.clear();
    SelectFrame->AddSelected(entries);
}

void TFrameSelectCategory::Update(const QStringList &AOutputItems)
{
    // Without a category there is nowhere to store the choice, so the frame is reset first, which
    // returns the moved entries to the available list, and then the user is told.
    if (FCategories.empty()) {
        ClearAll();
        CategoryInfo("Please create a category!");
        return;
    }
    if (Selected() >= 0)
        FCategories[size_t(Selected())]->FList = AOutputItems;
}

void TFrameSelectCategory::SelectCategory(int AIndex)
{
    cbCategories->setCurrentIndex(AIndex);
    ShowSelected();
}

bool TFrameSelectCategory::NewCategory(const QString &AName)
{
    // The comparison ignores case, so "clay" is refused when "Clay" exists.
    for (const auto &c : FCategories)
        if (c->FName.compare(AName, Qt::CaseInsensitive) == 0) {
            CategoryInfo(AName + ": A Category with that name already exists");
            return false;
        }
    // The vector grows before the combo box, so an index taken from the combo box already has its
    // category when SelectCategory runs.
    FCategories.push_back(std::make_unique<TCategory>(AName));
    cbCategories->addItem(AName);
    SelectCategory(cbCategories->count() - 1);
    return true;
}

void TFrameSelectCategory::DeleteCategory()
{
    if (FCategories.empty())
        return;
    // Removing the last category is a full reset, which makes its entries available again.
    if (FCategories.size() == 1) {
        ClearAll();
        return;
    }
    const int sel = std::max(0, Selected());
    // Both lists lose the same position before SelectCategory reads them; the first remaining
    // category is shown afterwards.
    FCategories.erase(FCategories.begin() + sel);
    cbCategories->removeItem(sel);
    SelectCategory(0);
}

void TFrameSelectCategory::ClearAll()
{
    Initialize(FInputList, FMinValidateNo, FSortMode);
}

void TFrameSelectCategory::AddSelected(const QStringList &AEntries)
{
    SelectFrame->AddSelected(AEntries);
}

void TFrameSelectCategory::RemoveSelected(const QStringList &AEntries)
{
    QListWidget *chosen = SelectFrame->lbOutput;
    // The selection is set to exactly the given entries, clearing whatever was marked before, and
    // is then removed as if the button had been clicked.
    for (int i = 0; i < chosen->count(); ++i)
        chosen->item(i)->setSelected(AEntries.contains(chosen->item(i)->text()));
    SelectFrame->RemoveClick();
}

// Each category has to be shown in turn because the embedded frame can only check its current
// list. This changes the visible selection: after success the last category is showing.
bool TFrameSelectCategory::Validate()
{
    if (int(FCategories.size()) < FMinValidateNo)
        return false;
    for (int c = 0; c < int(FCategories.size()); ++c) {
        SelectCategory(c);
        if (!SelectFrame->Validate())
            return false;
    }
    return true;
}

QStringList TFrameSelectCategory::GetFormattedCategories() const
{
    QStringList out;
    for (const auto &c : FCategories) {
        QString line = c->FName + ":";
        // Category "Clay" with the entries "3:cl:Clay" and "5:si:Silt" gives "Clay:3;5"; the chop
        // removes the semicolon after the last value.
        for (const QString &e : c->FList)
            line += e.section(':', 0, 0) + ";";
        line.chop(1);
        out << line;
    }
    return out;
}

QString TCategory::DelimitedList() const
{
    QStringList out;
    for (const QString &e : FList) {
        bool quote = false;
        for (const QChar c : e)
            if (c == ' ' || c == ';' || c == '"' || c.unicode() < 32)
                quote = true;
        // replace works in place, hence the copy of e. The entry 5:x:Fine "A" comes out as
        // "5:x:Fine ""A""".
        out << (quote ? '"' + QString(e).replace('"', "\"\"") + '"' : e);
    }
    return out.join(';');
}

void TFrameSelectCategory::SaveToFile(const QString &AFileName) const
{
    QFile f(AFileName);
    if (!f.open(QIODevice::WriteOnly))
        throw kv::EKvError(QString("Cannot write the file \"%1\"").arg(AFileName));
    QByteArray data;
    for (const auto &c : FCategories) {
        // Each category is a line "@" plus its name, followed by its whole entries one per line,
        // in the local 8-bit encoding that LoadFromFile reads back.
        data += ("@" + c->FName).toLocal8Bit() + "\r\n";
        for (const QString &e : c->FList)
            data += e.toLocal8Bit() + "\r\n";
    }
    if (f.write(data) < 0)
        throw kv::EKvError(QString("Cannot write the file \"%1\"").arg(AFileName));
    f.close();
    CategoryInfo("File saved : " + AFileName);
}

// Adds the file's categories to those already present: a category with exactly the same name
// receives the entries in addition to its own. Entries the frame does not accept are gathered and
// reported once at the end.
void TFrameSelectCategory::LoadFromFile(const QString &AFileName)
{
    QFile f(AFileName);
    if (!f.open(QIODevice::ReadOnly))
        throw kv::EKvError(QString("Cannot read the file \"%1\"").arg(AFileName));
    QStringList collected, notFound;
    int current = -1;
    // Closes the block read so far. It works on current and on the combo selection, which must
    // both still point to the block's category.
    auto handOver = [&] {
        if (!collected.isEmpty() && current >= 0)
            FCategories[size_t(current)]->FList << collected;
        else
            notFound << collected; // entries before the first category line have no category
        if (!FCategories.empty() && current >= 0) {
            // ShowSelected drops entries that are not in the input list or belong to another
            // category, so whatever is missing from the chosen list afterwards was refused.
            ShowSelected();
            const QStringList chosen = ChosenEntries();
            for (const QString &e : collected)
                if (!chosen.contains(e))
                    notFound << e;
        }
        collected.clear();
    };
    while (!f.atEnd()) {
        const QString line = QString::fromLocal8Bit(f.readLine()).remove('\r').remove('\n');
        if (line.contains('@')) {
            // The previous category's entries are handed over before current moves to the new one.
            handOver();
            const QString name = line.mid(1);
            current = -1;
            for (int c = 0; c < int(FCategories.size()); ++c)
                if (FCategories[size_t(c)]->FName == name)
                    current = c;
            if (current < 0) {
                FCategories.push_back(std::make_unique<TCategory>(name));
                cbCategories->addItem(name);
                current = int(FCategories.size()) - 1;
            }
            // ShowSelected works on the combo selection, so it has to match current before the
            // next hand-over.
            cbCategories->setCurrentIndex(current);
        } else if (!line.isEmpty()) {
            collected << line;
        }
    }
    // No further "@" line follows the last block, so it is handed over here.
    handOver();
    notFound.removeDuplicates();
    if (!notFound.isEmpty()) {
        QString text = "The following items were not found or are reserved by another category!\r\n";
        for (const QString &e : notFound)
            text += e + "\r\n";
        CategoryInfo(text);
    }
}
