#pragma once
// The model database's ID lists in pickers: one item per record, the ID
// followed by ", " and the description when there is one.
class QComboBox;
class QListWidget;
class TekModelDBIDs;

// Selects the item of AIDToSelect, else the first item (none in an empty list).
void ModelDBIDsToComboBox(QComboBox *AComboBox, const TekModelDBIDs &AIDs, int AIDToSelect);
void ModelDBIDsToListBox(QListWidget *AListBox, const TekModelDBIDs &AIDs);
