/*
 * Finds the report template beside the executable and copies it to the configured template file
 * when that is absent; an existing target is returned untouched.
 */
#include "kvReportTemplateInstall.h"

#include "kvKalvoraGlobal.h"
#include "kvLog.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

QString ProgramReportTemplateFile()
{
    const QString file =
        QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("Templates/Ekor_ReportTemplate.xml"));
    return QFileInfo::exists(file) ? file : QString();
}

QString InstallDefaultReportTemplate()
{
    TekKalvoraGlobal *global = KalvoraGlobal();
    const QString target = global ? global->XMLTemplateFileName() : QString();
    if (target.isEmpty() || QFileInfo::exists(target))
        return target;
    const QString source = ProgramReportTemplateFile();
    if (source.isEmpty())
        return {};
    // QFile::copy makes no folders, so the target's folder must come first; a failure of either
    // step is logged and gives an empty name.
    if (!QDir().mkpath(QFileInfo(target).path()) || !QFile::copy(source, target)) {
        LogCaughtOnce(QStringLiteral("TfKvFenceProfilesExportEditor"), QStringLiteral("install the report template"));
        return {};
    }
    return target;
}
