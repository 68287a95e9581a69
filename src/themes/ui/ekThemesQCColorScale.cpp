/*
 * Runs the colour scale editor modally on the caller's scale, starting in the last used folder, or
 * in the current directory if there is no registry.
 */
#include "ekThemesQCColorScale.h"

#include "kvKalvoraGlobal.h"
#include "qmColorScaleEditor.h"
#include "qmRegistry.h"

#include <QDir>

void EditQCThemeColorScale(QWidget *AOwner, TqmColorScale *AScale)
{
    TqmRegistry *reg = ProgramRegistry();
    const QString key = TekKalvoraGlobal::GeneralSettingsKey(), value = QStringLiteral("LastDirColorScale");
    TfColorScaleEditor editor(AOwner);
    editor.SetColorScale(AScale);
    editor.SetLastDir(reg ? reg->GetValue(key, value, QDir::currentPath()) : QDir::currentPath());
    editor.exec();
    // The folder is stored however the editor was closed, cancelled or not.
    if (reg)
        reg->SetValue(key, value, editor.LastDir());
}
