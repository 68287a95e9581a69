/*
 * Turns a theme's text file into a database with one table and later brings the saved database
 * into the project. The first function works only on files in the temporary folder; the path it
 * returns is the input of the second, which moves the database to its final place and then builds
 * source, dataset and point object on it. Failures raise, while a cancelled save is a normal
 * result with an empty file name.
 */
#include "ekThemeResultDatabase.h"

#include "ekThemeFacade.h"
#include "kvDatabaseUtils.h"
#include "kvDataset.h"
#include "kvErrors.h"
#include "kvKalvoraGlobal.h"
#include "kvKalvoraManager.h"
#include "kvLog.h"
#include "kvSource.h"
#include "kvXYZPoints.h"
#include "qmColorScale.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

QString ThemeBuildResultDatabase(const TThemeResultTable &ATable)
{
    const QString database = ATable.BaseName + QStringLiteral(".sqlite");
    const QString path = QDir(ATable.Folder).filePath(database);
    // The old file must be gone before a new database is created under its name. If it cannot be
    // removed, for instance because it is still open, the run stops here.
    if (QFileInfo::exists(path) && !QFile::remove(path))
        throw kv::EKvError(QStringLiteral("Could not replace %1").arg(path));
    // Database, table and import depend on each other in this order. The same type list is given
    // to the table and to the import, so both read the columns alike.
    TKalvoraDatabaseUtils::CreateAccessDatabase(ATable.Folder, database);
    TKalvoraDatabaseUtils::CreateTableInAccessDatabase(ATable.Folder, database, ATable.Table, ATable.Columns,
                                                       ATable.Types, true, false);
    TKalvoraDatabaseUtils::ImportCSVFileToAccess(ATable.Folder, ATable.BaseName, database, ATable.Table,
                                                 QStringLiteral(";"), QStringLiteral("."), ATable.Types);
    return path;
}

TThemeKeptResult ThemeKeepResultDatabase(const QString &ATempDatabase, const TThemeResultPoints &APoints)
{
    TThemeKeptResult r;
    r.FileName = TKalvoraDatabaseUtils::MoveAndRenameFile(ATempDatabase);
    // Cancelled: the project has not been touched yet, so there is nothing to undo.
    if (r.FileName.isEmpty())
        return r;
    // Only the last suffix is dropped, so "run.2.sqlite" names the point set "run.2".
    const QString name = QFileInfo(r.FileName).completeBaseName();
    TFacadeSourceFactory sources;
    TekKvSource *source = sources.GetLocalDataSource(r.FileName, r.Existing);
    if (!source)
        throw kv::EKvError(QStringLiteral("No source can read %1").arg(r.FileName));
    // Points stays null on this path, so callers must look at Existing before they use it. Field
    // names, colours and remark from APoints are not applied here.
    if (r.Existing) {
        sources.UpdateObjectUsedBySource(source);
        return r;
    }
    TekKvDataset *ds = TFacadeDatasetFactory().GetDatasetTabular(source, APoints.FieldX, APoints.FieldY, APoints.FieldZ,
                                                                 false, APoints.FieldID, APoints.Table);
    if (!ds)
        throw kv::EKvError(QStringLiteral("No dataset could be made on %1").arg(r.FileName));
    r.Points = TFacadeObjectFactory().GetXYZPointObject(APoints.Group, name, ds->DatasetName(), false);
    if (!r.Points)
        throw kv::EKvError(QStringLiteral("No point object could be made on %1").arg(r.FileName));
    // Colours and remark are set before the object goes online and loads its data, so that it
    // starts with them in place.
    r.Points->PointColorField = APoints.ColorField;
    r.Points->PointColorMode = 0;
    // Without a scale the object keeps the one it was created with.
    if (APoints.ColorScale)
        r.Points->ColorScale().Assign(APoints.ColorScale);
    r.Points->SetRemark(APoints.Remark);
    r.Points->UpdateOnline();
    r.Points->RefreshData();
    if (TekKalvoraGlobal *g = KalvoraGlobal())
        if (TekKalvoraManager *m = g->KalvoraManager()) {
            m->RefreshTree();
            m->ObjectChanged(r.Points);
        }
    return r;
}
