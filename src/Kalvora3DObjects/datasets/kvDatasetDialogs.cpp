/*
 * Keeps one set of dialog callbacks and one map of configuration editors keyed by lower-cased
 * class name, both built on first use so that they exist however early a caller registers.
 */
#include "kvDatasetDialogs.h"

#include <map>

TekDatasetDialogs &DatasetDialogs()
{
    static TekDatasetDialogs dialogs;
    return dialogs;
}

bool ShowDatasetViewer(TDataSet &AData)
{
    const auto &viewer = DatasetDialogs().ShowViewer;
    if (!viewer)
        return false;
    viewer(AData);
    return true;
}

namespace {
std::map<QString, TekDatasetConfigEditorFn> &ConfigEditors()
{
    static std::map<QString, TekDatasetConfigEditorFn> editors;
    return editors;
}
} // namespace

void RegisterDatasetConfigEditor(const QString &AClassName, TekDatasetConfigEditorFn AEditor)
{
    ConfigEditors()[AClassName.toLower()] = std::move(AEditor);
}

TekDatasetConfigEditorFn FindDatasetConfigEditor(const QString &AClassName)
{
    auto it = ConfigEditors().find(AClassName.toLower());
    // An unregistered class gives an empty function, which the caller must test before calling.
    return it == ConfigEditors().end() ? TekDatasetConfigEditorFn() : it->second;
}
