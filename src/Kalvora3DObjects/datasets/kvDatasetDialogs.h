#pragma once
// The dialogs of the datasets live in the user-interface library beside this
// one, which installs them here at start-up. Without them (headless programs)
// every dialog answers "cancelled".
#include "kvDataset.h"

#include <QString>

#include <functional>

class TekKvDataset;
class TDataSet;

struct TekDatasetDialogs
{
    // The "Dataset Editor" on one dataset (name, source, configuration); True on OK.
    std::function<bool(TekKvDataset *ADataset)> ShowEditor;
    // The "Dataset Manager" as a chooser: datasets of the type (dstNone: of the
    // types of the set, all types when the set is empty), the preselected name;
    // True on OK with the chosen name and type.
    std::function<bool(TekKvDatasetType &AType, const TekKvDatasetTypeSet &ATypes, const QString &APreSelect,
                       QString &ADatasetName)>
        SelectDataset;
    // The "Dataset Manager" on all datasets, with its close button.
    std::function<void()> ShowManager;
    // The "Dataset Viewer": the rows of an open data set, shown modally; the
    // data set stays the caller's.
    std::function<void(TDataSet &AData)> ShowViewer;
};

// Shows the rows in the "Dataset Viewer"; False when no viewer is installed
// (programs without the dataset user-interface library).
bool ShowDatasetViewer(TDataSet &AData);

TekDatasetDialogs &DatasetDialogs();

// A dataset type's configuration dialog, by the dataset's class name.
using TekDatasetConfigEditorFn = std::function<bool(TekKvDataset *ADataset)>;
void RegisterDatasetConfigEditor(const QString &AClassName, TekDatasetConfigEditorFn AEditor);
TekDatasetConfigEditorFn FindDatasetConfigEditor(const QString &AClassName);
