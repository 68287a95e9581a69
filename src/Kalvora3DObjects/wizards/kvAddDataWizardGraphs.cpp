// The Add Data wizard's graphs of table columns: the page that picks the X
// field, the Y fields and whether X holds dates, and the graphs object these
// give at Finish. The table, its position fields and its ID field are set on
// the XYZ page (titled "Graphs" for this kind).
#include "kvAddDataWizard.h"

#include "dataset/kvDataSet.h"
#include "kvDatasetTabular.h"
#include "kvErrors.h"
#include "kvGraphs.h"
#include "kvLog.h"
#include "kvObject.h"
#include "kvWaitCursor.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QListWidget>

#include <exception>

namespace {

// The field types a graph can show: numbers, texts holding numbers, and
// dates and times.
const TFieldTypeSet &GraphFieldTypes()
{
    using F = TFieldType;
    static const TFieldTypeSet types{F::ftString,   F::ftSmallint,   F::ftInteger,  F::ftWord,
                                     F::ftFloat,    F::ftBCD,        F::ftDate,     F::ftTime,
                                     F::ftDateTime, F::ftWideString, F::ftLargeint, F::ftLongWord,
                                     F::ftShortint, F::ftByte,       F::ftExtended, F::ftSingle};
    return types;
}

} // namespace

QWidget *TfKalvoraAddDataWizard::BuildGraphsValuesPage()
{
    auto *page = new QWidget;
    auto *l = new QFormLayout(page);
    cbGraphX = new QComboBox(page);
    cbGraphX->setObjectName(QStringLiteral("cbGraphX"));
    lbGraphY = new QListWidget(page);
    lbGraphY->setObjectName(QStringLiteral("lbGraphY"));
    lbGraphY->setSelectionMode(QAbstractItemView::ExtendedSelection);
    cbGraphDate = new QCheckBox(QStringLiteral("Date"), page);
    cbGraphDate->setObjectName(QStringLiteral("cbGraphDate"));
    l->addRow(QStringLiteral("X Value:"), cbGraphX);
    l->addRow(QStringLiteral("Y Values:"), lbGraphY);
    l->addRow(QString(), cbGraphDate);
    return page;
}

void TfKalvoraAddDataWizard::GraphsValuesEnter()
{
    // Coming back to the page keeps the choices whose fields are still there.
    const QString prevX = cbGraphX->currentText();
    QStringList prevY;
    for (const QListWidgetItem *i : lbGraphY->selectedItems())
        prevY << i->text();
    cbGraphX->clear();
    cbGraphX->addItem(TekKvGraphs::NoneFieldName());
    cbGraphX->setCurrentIndex(0);
    lbGraphY->clear();
    auto *tab = dynamic_cast<TekKvDatasetTabular *>(TmpDataset());
    if (!tab)
        return;
    ConfigureDataset();
    QStringList fields;
    try {
        kv::TWaitCursor wait;
        tab->GetFieldNames(fields, GraphFieldTypes());
    } catch (const std::exception &e) {
        LogCaught(QStringLiteral("TfKalvoraAddDataWizard"),
                  QStringLiteral("graph fields: ") + QString::fromUtf8(e.what()));
        Refuse(QString::fromUtf8(e.what()));
        return;
    }
    if (fields.isEmpty())
        return;
    cbGraphX->addItems(fields);
    lbGraphY->addItems(fields);
    const int x = prevX == TekKvGraphs::NoneFieldName() ? -1 : cbGraphX->findText(prevX);
    if (x > 0)
        cbGraphX->setCurrentIndex(x);
    for (int i = 0; i < lbGraphY->count(); ++i)
        lbGraphY->item(i)->setSelected(prevY.contains(lbGraphY->item(i)->text()));
}

TekKvObject *TfKalvoraAddDataWizard::CreateGraphs(const QString &AName, const QString &AGroup)
{
    auto *tab = dynamic_cast<TekKvDatasetTabular *>(TmpDataset());
    if (!tab)
        throw kv::EKvError(QStringLiteral("The dataset of the graphs is not a tabular dataset"));
    // Without an X field the object is made without series: they are added
    // in its editor later.
    const QString x = cbGraphX->currentText();
    const bool hasX = !x.isEmpty() && x != TekKvGraphs::NoneFieldName();
    QStringList ys;
    if (hasX)
        for (int i = 0; i < lbGraphY->count(); ++i)
            if (lbGraphY->item(i)->isSelected())
                ys << lbGraphY->item(i)->text();
    TekKvGraphs *g = CreateGraphsObject(FParentObject, tab->DatasetName(), AName, hasX ? x : QString(),
                                        cbGraphDate->isChecked(), ys);
    FCreatedObject = g;
    PlaceObject(g, AGroup);
    if (!g->RefreshData())
        throw kv::EKvError(QStringLiteral("The graphs could not be read from ") + FTmpSourceName);
    return g;
}
