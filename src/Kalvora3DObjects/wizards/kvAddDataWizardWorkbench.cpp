// The Add Data wizard's TDV Select Models page (GERDA choice "TDV Models
// (From Workbench)"): the resistivity and the supplementary layer parameters
// of a GERDA database, chosen in order; at Finish each chosen value becomes a
// 1D-model object of its own.
#include "kvAddDataWizard.h"

#include "kvAddDataNames.h"
#include "kvDatasetManager.h"
#include "kvDatasetODV.h"
#include "kvErrors.h"
#include "kvLog.h"
#include "kvObject.h"
#include "kvWizardControl.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include <exception>

namespace {

// Has the same "code: text" form as the other entries. AddWorkbenchModels splits at the first
// colon, and the code "0" is what tells the resistivity from a supplementary parameter, so the
// "0:" must stay in front.
const QString kWorkbenchResistivity = QStringLiteral("0: Resistivity (Conductivity)");

// Moves the selected rows of one list to the end of the other, in list order.
void WorkbenchMoveSelected(QListWidget *AFrom, QListWidget *ATo)
{
    // The index advances only past rows that stay, because takeItem moves the next row into place
    // i. With A and B selected in A, B, C, both are taken at i = 0 and C is then passed over.
    // takeItem hands the item to the caller, and addItem gives it to the other list.
    for (int i = 0; i < AFrom->count();) {
        if (AFrom->item(i)->isSelected()) {
            QListWidgetItem *item = AFrom->takeItem(i);
            item->setSelected(false);
            ATo->addItem(item);
        } else {
            ++i;
        }
    }
}

// The target row is checked against the full list before the item is taken out. In A, B, C a step
// of 1 from row 0 takes A and inserts it at 1, giving B, A, C. The row stays current, so repeated
// clicks carry the same entry on.
void WorkbenchMoveRow(QListWidget *AList, int AStep)
{
    const int row = AList->currentRow();
    const int to = row + AStep;
    if (row < 0 || to < 0 || to >= AList->count())
        return;
    QListWidgetItem *item = AList->takeItem(row);
    AList->insertItem(to, item);
    AList->setCurrentRow(to);
}

} // namespace

QWidget *TfKalvoraAddDataWizard::BuildWorkbenchPage()
{
    auto *page = new QWidget;
    auto *l = new QGridLayout(page);
    lstWBAvailable = new QListWidget(page);
    lstWBAvailable->setObjectName(QStringLiteral("lstWBAvailable"));
    lstWBAvailable->setSelectionMode(QAbstractItemView::ExtendedSelection);
    lstWBChosen = new QListWidget(page);
    lstWBChosen->setObjectName(QStringLiteral("lstWBChosen"));
    lstWBChosen->setSelectionMode(QAbstractItemView::ExtendedSelection);
    auto button = [page](const char *AName, const char *ACaption) {
        auto *b = new QPushButton(QString::fromLatin1(ACaption), page);
        b->setObjectName(QString::fromLatin1(AName));
        return b;
    };
    QPushButton *add = button("bWBAdd", ">");
    QPushButton *remove = button("bWBRemove", "<");
    QPushButton *up = button("bWBUp", "Up");
    QPushButton *down = button("bWBDown", "Down");
    auto *buttons = new QVBoxLayout;
    buttons->addStretch(1);
    for (QPushButton *b : {add, remove, up, down})
        buttons->addWidget(b);
    buttons->addStretch(1);
    l->addWidget(new QLabel(QStringLiteral("Available:"), page), 0, 0);
    l->addWidget(new QLabel(QStringLiteral("Selected (in order):"), page), 0, 2);
    l->addWidget(lstWBAvailable, 1, 0);
    l->addLayout(buttons, 1, 1);
    l->addWidget(lstWBChosen, 1, 2);
    connect(add, &QPushButton::clicked, this, [this] { WorkbenchMoveSelected(lstWBAvailable, lstWBChosen); });
    connect(remove, &QPushButton::clicked, this, [this] { WorkbenchMoveSelected(lstWBChosen, lstWBAvailable); });
    connect(up, &QPushButton::clicked, this, [this] { WorkbenchMoveRow(lstWBChosen, -1); });
    connect(down, &QPushButton::clicked, this, [this] { WorkbenchMoveRow(lstWBChosen, 1); });
    return page;
}

// Starts the choice afresh on each entry: both lists are emptied and everything goes to the
// available side. If the parameters cannot be read, the error is shown and the resistivity can
// still be chosen.
void TfKalvoraAddDataWizard::WorkbenchEnter()
{
    QStringList values;
    try {
        if (auto *ds = dynamic_cast<TekKvDatasetODV *>(TmpDataset()))
            ds->GetData_GerdaSubLayers(values);
    } catch (const std::exception &e) {
        LogCaught(QStringLiteral("TfKalvoraAddDataWizard"),
                  QStringLiteral("supplementary layer parameters: ") + QString::fromUtf8(e.what()));
        Refuse(QString::fromUtf8(e.what()));
    }
    values.prepend(kWorkbenchResistivity);
    lstWBAvailable->clear();
    lstWBChosen->clear();
    lstWBAvailable->addItems(values);
}

bool TfKalvoraAddDataWizard::WorkbenchNext()
{
    if (lstWBChosen->count() == 0) {
        Refuse(QStringLiteral("Please select at least one item"), lstWBChosen);
        return false;
    }
    return true;
}

// Runs once per chosen entry, in list order, through the same members the wizard's pages use: the
// current dataset, FTmpDatasetName and the object name field. These are changed for each entry
// before CreateObject reads them.
void TfKalvoraAddDataWizard::AddWorkbenchModels()
{
    TekKalvoraDatasetManager *dm = KalvoraDatasetManager();
    if (!dm)
        throw kv::EKvError(QStringLiteral("No project is open"));
    const QString base = leObjectName->text();
    FCreatedDatasets.clear();
    for (int i = 0; i < lstWBChosen->count(); ++i) {
        const QString entry = lstWBChosen->item(i)->text();
        // The first value uses the dataset the pages configured; each further
        // one gets a dataset of its own, configured from the same pages.
        if (i > 0) {
            TekKvDataset *d = dm->AddNewDataset(TekKvDatasetType::dstODV);
            if (!d)
                throw kv::EKvError(QStringLiteral("The 1D-model dataset could not be made"));
            d->SetDatasetName(dm->GetUniqueName(DatasetTypeToString(TekKvDatasetType::dstODV)));
            d->SetSourceName(FTmpSourceName);
            // The new dataset has to become the wizard's current one before ConfigureDataset and
            // the TmpDataset call below, or the pages' settings would go to the previous entry's
            // dataset.
            FTmpDatasetName = d->DatasetName();
            ConfigureDataset();
        }
        auto *ds = dynamic_cast<TekKvDatasetODV *>(TmpDataset());
        if (!ds)
            throw kv::EKvError(QStringLiteral("The 1D-model dataset could not be made"));
        // "7: Some text" gives the code "7" and the parameter 7; the resistivity entry gives "0"
        // and therefore the parameter -1. The second section keeps further colons of the text.
        const QString code = entry.section(QLatin1Char(':'), 0, 0);
        const QString text = entry.section(QLatin1Char(':'), 1);
        ds->IsGerdaSupModel = code != QLatin1String("0");
        ds->GerdaSupLayerParam = ds->IsGerdaSupModel ? code.toInt() : -1;
        // Each name is built from the saved base, so the entries become "Base_..." side by side
        // and do not pile up on the previous name.
        leObjectName->setText(base + QLatin1Char('_') + text);
        // A failure removes what this Finish made: the objects and datasets
        // before this one are listed; this one is the wizard's current pair.
        TekKvObject *o = CreateObject(TekObjectType::otODV);
        // With three entries chosen the first two are listed here; the third stays in the wizard's
        // current members.
        if (i + 1 < lstWBChosen->count()) {
            if (o)
                FCreatedProfiles.push_back(o);
            FCreatedDatasets.push_back(FTmpDatasetName);
        }
    }
    leObjectName->setText(base);
}
