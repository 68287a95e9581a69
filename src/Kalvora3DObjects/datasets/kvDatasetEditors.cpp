/*
 * Maps lower-cased class names to editor functions in a map built on first use; registering a name
 * again replaces its editor.
 */
#include "kvDatasetEditors.h"

#include "kvDataset.h"

#include <QHash>

namespace {
QHash<QString, TekDatasetEditorFn> &Editors()
{
    static QHash<QString, TekDatasetEditorFn> editors;
    return editors;
}
} // namespace

void RegisterDatasetEditor(const QString &AClassName, TekDatasetEditorFn AEditor)
{
    Editors().insert(AClassName.toLower(), std::move(AEditor));
}

bool DatasetEditorRegistered(const QString &AClassName)
{
    return Editors().contains(AClassName.toLower());
}

bool ShowDatasetEditor(TekKvDataset *ADataset)
{
    if (!ADataset)
        return false;
    const auto it = Editors().constFind(ADataset->ClassName().toLower());
    // An entry can hold an empty function, and calling that would throw std::bad_function_call.
    if (it == Editors().constEnd() || !*it)
        return false;
    return (*it)(ADataset);
}
