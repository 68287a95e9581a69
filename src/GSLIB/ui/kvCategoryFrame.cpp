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

void CategoryInfo(const QString &AText)
{
    AskUser(AText, TMsgDlgType::mtInformation, {TMsgDlgBtn::mbOK});
}

QStringList CategorySelectedTexts(const QListWidget *AList)
{
    QStringList l;
    for (const QListWidgetItem *i : AList->selectedItems())
        l << i->text();
    return l;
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
    auto *gl = new QHBoxLayout(grp);
    lbAvailable = new QListWidget(grp);
    lbAvailable->setObjectName("lbAvailable");
    lbAvailable->setSelectionMode(QAbstractItemView::ExtendedSelection);
    lbChosen = new QListWidget(grp);
    lbChosen->setObjectName("lbChosen");
    lbChosen->setSelectionMode(QAbstractItemView::ExtendedSelection);
    auto *mid = new QVBoxLayout;
    auto *bAdd = new QPushButton(">", grp);
    bAdd->setObjectName("bAddEntries");
    auto *bRemove = new QPushButton("<", grp);
    bRemove->setObjectName("bRemoveEntries");
    mid->addWidget(bAdd);
    mid->addWidget(bRemove);
    mid->addStretch();
    gl->addWidget(lbAvailable);
    gl->addLayout(mid);
    gl->addWidget(lbChosen);
    lay->addWidget(grp, 1);

    connect(bNew, &QPushButton::clicked, this, [this] { NewCategory(eName->text()); });
    connect(bDelete, &QPushButton::clicked, this, [this] { DeleteCategory(); });
    connect(bClear, &QPushButton::clicked, this, [this] { ClearAll(); });
    connect(cbCategories, &QComboBox::activated, this, [this](int AIndex) { SelectCategory(AIndex); });
    connect(bAdd, &QPushButton::clicked, this, [this] { AddSelected(CategorySelectedTexts(lbAvailable)); });
    connect(bRemove, &QPushButton::clicked, this, [this] { RemoveSelected(CategorySelectedTexts(lbChosen)); });
    connect(bSave, &QPushButton::clicked, this, [this] {
        const QString f =
            QFileDialog::getSaveFileName(this, "Save current groupping parameters", QString(), "Text file (*.txt)");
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

int TFrameSelectCategory::Selected() const
{
    return cbCategories->currentIndex();
}

void TFrameSelectCategory::Initialize(const QStringList &AInputList, int AMinValidateNo, bool ASortMode)
{
    FInputList = AInputList;
    FMinValidateNo = AMinValidateNo;
    FSortMode = ASortMode;
    cbCategories->clear();
    FCategories.clear();
    lbChosen->clear();
    lbAvailable->clear();
    lbAvailable->addItems(FInputList);
    lbAvailable->sortItems();
}

QStringList TFrameSelectCategory::AvailableEntries() const
{
    QStringList l;
    for (int i = 0; i < lbAvailable->count(); ++i)
        l << lbAvailable->item(i)->text();
    return l;
}

QStringList TFrameSelectCategory::ChosenEntries() const
{
    QStringList l;
    for (int i = 0; i < lbChosen->count(); ++i)
        l << lbChosen->item(i)->text();
    return l;
}

void TFrameSelectCategory::ShowSelected()
{
    const int sel = Selected();
    QStringList available = FInputList;
    for (int c = 0; c < int(FCategories.size()); ++c)
        if (c != sel)
            for (const QString &e : FCategories[size_t(c)]->FList)
                available.removeAll(e);
    lbAvailable->clear();
    lbAvailable->addItems(available);
    lbAvailable->sortItems();
    lbChosen->clear();
    if (sel < 0)
        return;
    // Entries no longer available drop out of the category.
    QStringList kept;
    for (const QString &e : FCategories[size_t(sel)]->FList)
        if (available.contains(e) && !kept.contains(e))
            kept << e;
    for (const QString &e : kept) {
        delete lbAvailable->findItems(e, Qt::MatchExactly).value(0);
        lbChosen->addItem(e);
    }
    FCategories[size_t(sel)]->FList = kept;
}

void TFrameSelectCategory::UpdateFromChosen()
{
    if (Selected() >= 0)
        FCategories[size_t(Selected())]->FList = ChosenEntries();
}

void TFrameSelectCategory::SelectCategory(int AIndex)
{
    cbCategories->setCurrentIndex(AIndex);
    ShowSelected();
}

bool TFrameSelectCategory::NewCategory(const QString &AName)
{
    for (const auto &c : FCategories)
        if (c->FName.compare(AName, Qt::CaseInsensitive) == 0) {
            CategoryInfo(AName + ": A Category with that name already exists");
            return false;
        }
    FCategories.push_back(std::make_unique<TCategory>(AName));
    cbCategories->addItem(AName);
    SelectCategory(cbCategories->count() - 1);
    return true;
}

void TFrameSelectCategory::DeleteCategory()
{
    if (FCategories.empty())
        return;
    if (FCategories.size() == 1) {
        ClearAll();
        return;
    }
    const int sel = std::max(0, Selected());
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
    if (FCategories.empty()) {
        ClearAll();
        CategoryInfo("Please create a category!");
        return;
    }
    for (const QString &e : AEntries)
        if (QListWidgetItem *i = lbAvailable->findItems(e, Qt::MatchExactly).value(0)) {
            delete i;
            lbChosen->addItem(e);
        }
    UpdateFromChosen();
}

void TFrameSelectCategory::RemoveSelected(const QStringList &AEntries)
{
    for (const QString &e : AEntries)
        if (QListWidgetItem *i = lbChosen->findItems(e, Qt::MatchExactly).value(0)) {
            delete i;
            lbAvailable->addItem(e);
        }
    lbAvailable->sortItems();
    UpdateFromChosen();
}

bool TFrameSelectCategory::Validate()
{
    if (int(FCategories.size()) < FMinValidateNo)
        return false;
    for (int c = 0; c < int(FCategories.size()); ++c) {
        SelectCategory(c);
        if (lbChosen->count() < 1)
            return false;
    }
    return true;
}

QStringList TFrameSelectCategory::GetFormattedCategories() const
{
    QStringList out;
    for (const auto &c : FCategories) {
        QString line = c->FName + ":";
        for (const QString &e : c->FList)
            line += e.section(':', 0, 0) + ";";
        line.chop(1);
        out << line;
    }
    return out;
}

void TFrameSelectCategory::SaveToFile(const QString &AFileName) const
{
    QFile f(AFileName);
    if (!f.open(QIODevice::WriteOnly))
        throw kv::EKvError(QString("Cannot write the file \"%1\"").arg(AFileName));
    QByteArray data;
    for (const auto &c : FCategories) {
        data += ("@" + c->FName).toLocal8Bit() + "\r\n";
        for (const QString &e : c->FList)
            data += e.toLocal8Bit() + "\r\n";
    }
    if (f.write(data) < 0)
        throw kv::EKvError(QString("Cannot write the file \"%1\"").arg(AFileName));
    f.close();
    CategoryInfo("File saved : " + AFileName);
}

void TFrameSelectCategory::LoadFromFile(const QString &AFileName)
{
    QFile f(AFileName);
    if (!f.open(QIODevice::ReadOnly))
        throw kv::EKvError(QString("Cannot read the file \"%1\"").arg(AFileName));
    QStringList collected, notFound;
    int current = -1;
    auto handOver = [&] {
        if (!collected.isEmpty() && current >= 0)
            FCategories[size_t(current)]->FList << collected;
        else
            notFound << collected; // entries before the first category line have no category
        if (!FCategories.empty() && current >= 0) {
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
            cbCategories->setCurrentIndex(current);
        } else if (!line.isEmpty()) {
            collected << line;
        }
    }
    handOver();
    notFound.removeDuplicates();
    if (!notFound.isEmpty()) {
        QString text = "The following items were not found or are reserved by another category!\r\n";
        for (const QString &e : notFound)
            text += e + "\r\n";
        CategoryInfo(text);
    }
}
