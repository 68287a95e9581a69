#pragma once
// The configuration dialogs of the dataset types live in the dataset
// user-interface library; it registers one editor per dataset class name
// here. Without one (headless programs) ShowDatasetEditor answers False.
#include <QString>

#include <functional>

class TekKvDataset;

using TekDatasetEditorFn = std::function<bool(TekKvDataset *ADataset)>;

void RegisterDatasetEditor(const QString &AClassName, TekDatasetEditorFn AEditor);
bool DatasetEditorRegistered(const QString &AClassName);
// Shows the dialog of the dataset's class modally; True when it was closed with OK.
bool ShowDatasetEditor(TekKvDataset *ADataset);
