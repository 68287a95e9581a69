#include "kvModelDBWidgets.h"

#include "kvModelDB.h"

#include <QComboBox>
#include <QListWidget>

void ModelDBIDsToComboBox(QComboBox *AComboBox, const TekModelDBIDs &AIDs, int AIDToSelect)
{
    AComboBox->clear();
    AComboBox->addItems(AIDs.DisplayTexts());
    const int at = AIDs.IndexOfID(AIDToSelect);
    AComboBox->setCurrentIndex(AIDs.Count() == 0 ? -1 : (at >= 0 ? at : 0));
}

void ModelDBIDsToListBox(QListWidget *AListBox, const TekModelDBIDs &AIDs)
{
    AListBox->clear();
    AListBox->addItems(AIDs.DisplayTexts());
}
