/*
 * Looks up form factories by class name, makes forms with them and runs dialogs for the registry
 * that the whole program shares.
 */
#include "kvObjectEditors.h"

#include "kvSceneUi.h"

#include <QObject>

void TekKvObjectEditors::Register(const QString &AClassName, TekKvEditorFactory AFactory)
{
    if (AFactory)
        FFactories.insert(AClassName, std::move(AFactory));
    else
        FFactories.remove(AClassName);
}

bool TekKvObjectEditors::Has(const QString &AClassName) const
{
    return FFactories.contains(AClassName) || FParts.contains(AClassName) || FRuns.contains(AClassName);
}

QObject *TekKvObjectEditors::Create(const QString &AClassName, TekKvObject *AObject) const
{
    const auto it = FFactories.constFind(AClassName);
    return it == FFactories.constEnd() ? nullptr : (*it)(AObject);
}

bool TekKvObjectEditors::RunForm(QObject *ADialog)
{
    IekKvSceneUi *ui = SceneUi();
    // Without a user-interface service the dialog counts as confirmed. It is deleted either way,
    // so callers must not use it afterwards.
    const bool ok = !ui || ui->RunDialog(ADialog);
    delete ADialog;
    return ok;
}

TekKvObjectEditors &KvObjectEditors()
{
    static TekKvObjectEditors editors;
    return editors;
}
