/*
 * Turns shape, MapInfo and CSV files into fences under a new group. ImportFences asks for the
 * files, sends each to the reader for its suffix and collects the fences in one list. Both readers
 * make a fence with NewImportedFence, fill its nodes and then call FinishImportedFence. Profiles
 * get a last pass over the whole list in FinishImportedProfiles, because their buffers are copied
 * from the first one. The group is made before the first file is read and deleted again if it
 * stays empty.
 */
#include "kvFenceImport.h"

#include "kvErrors.h"
#include "kvFileNamesQuestion.h"
#include "kvFenceProfile.h"
#include "kvFenceRegion.h"
#include "kvGis.h"
#include "kvKalvora.h"
#include "kvKalvoraGlobal.h"
#include "kvKalvoraManager.h"
#include "kvKalvoraSettings.h"
#include "kvLog.h"
#include "kvUserQuestion.h"
#include "qmProgress.h"
#include "qmUtilsCSV.h"
#include "dataset/kvDataSet.h"

#include <QApplication>
#include <QFileInfo>
#include <QInputDialog>

#include <memory>

namespace {

// Inserting at position 0 puts the newest fence on top, so the group shows the fences in the
// reverse of reading order, while the lists returned to the caller keep reading order.
TekKvFence *NewImportedFence(TekKvObject *AGroup, bool ARegions, const QString &AName)
{
    TekKvFence *fence = ARegions ? static_cast<TekKvFence *>(new TekKvFenceRegion(AGroup))
                                 : static_cast<TekKvFence *>(new TekKvFenceProfile(AGroup));
    fence->SetTop(100);
    fence->SetBottom(-100);
    AGroup->Insert(0, fence);
    fence->SetSilentDisplayName(AName);
    return fence;
}

// Call this once the last node is in. The readers add nodes one by one, and this keeps the updates
// to one round for each fence.
void FinishImportedFence(TekKvFence *AFence)
{
    AFence->UpdateSegments();
    AFence->RefreshData();
    AFence->UpdateSettings();
}

} // namespace

std::vector<TekKvFence *> ImportFencesFromShapeFile(TekKvObject *AGroup, const QString &AFileName, bool ARegions,
                                                    const QString &ANameField, int ATargetEpsg)
{
    TkvGisLayerVector layer;
    layer.Path = AFileName;
    layer.Open();
    // Stays null when no target is set or when the file gives neither an EPSG code nor a WKT text.
    // The coordinates are then taken as they stand. A code is preferred to the text.
    std::unique_ptr<TkvGisTransform> transform;
    if (ATargetEpsg > 0) {
        if (layer.Epsg > 0)
            transform = std::make_unique<TkvGisTransform>(layer.Epsg, ATargetEpsg);
        else if (!layer.SourceWkt.isEmpty())
            transform = std::make_unique<TkvGisTransform>(layer.SourceWkt, ATargetEpsg);
    }
    // Lines and polygons only; the whole file is checked before anything is made.
    std::vector<int> usable;
    for (int i = 0; i < layer.ShapeCount(); ++i) {
        const TkvGisShape *s = layer.Shape(i);
        if (!s->IsDeleted && !s->Points.empty()
            && (s->ShapeType == TkvGisShapeType::stArc || s->ShapeType == TkvGisShapeType::stPolygon))
            usable.push_back(i);
    }
    if (usable.empty())
        throw kv::EKvError(QStringLiteral("No lines or polygons found in ") + AFileName);
    // A field name the file does not have leaves the numbered default name in place. The fallback
    // with the field name applies only when the field gives an empty value.
    const bool nameField = !ANameField.isEmpty() && layer.FieldIndex(ANameField) >= 0;
    std::vector<TekKvFence *> fences;
    fences.reserve(usable.size());
    for (int i : usable) {
        const TkvGisShape *s = layer.Shape(i);
        // The number counts all shapes of the file, including skipped ones. If shape 0 is deleted
        // and shapes 1 and 2 are lines, the fences are called Profile_2 and Profile_3.
        const int n = i + 1;
        QString name = (ARegions ? QStringLiteral("Region_") : QStringLiteral("Profile_")) + QString::number(n);
        if (!ANameField.isEmpty()) {
            if (nameField)
                name = layer.GetField(s, ANameField).toString();
            if (name.isEmpty())
                name = ANameField + QLatin1Char('_') + QString::number(n);
        }
        // A copy, because the transform changes the points in place and the layer's shape is
        // const.
        std::vector<TkvGisPoint> points = s->Points;
        if (transform && !transform->Transform(points))
            throw kv::EKvError(QStringLiteral("The coordinates of shape %1 of %2 could not be transformed to EPSG:%3")
                                   .arg(n)
                                   .arg(AFileName)
                                   .arg(ATargetEpsg));
        // Made only after the transform has succeeded, so a failing shape leaves no empty fence in
        // the group. Fences of earlier shapes stay there.
        TekKvFence *fence = NewImportedFence(AGroup, ARegions, name);
        TqmCoords *nodes = fence->FenceNodes();
        nodes->Clear();
        for (const TkvGisPoint &p : points)
            nodes->AddNew(p.X, p.Y, 0);
        FinishImportedFence(fence);
        fences.push_back(fence);
    }
    return fences;
}

// Rows that cannot be used are skipped and do not make the result false. New fences are appended
// to AFences, so one list can gather several files.
bool ImportFencesFromCSVFile(TekKvObject *AGroup, const QString &AFileName, bool ARegions,
                             std::vector<TekKvFence *> &AFences)
{
    TqmFieldDefs required;
    required.AddNew(QStringLiteral("ID"), TFieldType::ftString, kv::fieldtypes::Texts | kv::fieldtypes::Integers);
    required.AddNew(QStringLiteral("X"), TFieldType::ftFloat, kv::fieldtypes::Numbers);
    required.AddNew(QStringLiteral("Y"), TFieldType::ftFloat, kv::fieldtypes::Numbers);
    std::unique_ptr<TDataSet> query;
    if (!OpenCSVFileQuery(AFileName, QLatin1Char(';'), QLatin1Char('.'), query, &required))
        return false;
    QString previous;
    TekKvFence *current = nullptr;
    for (query->First(); !query->Eof(); query->Next()) {
        const QString id = query->FieldByName(QStringLiteral("ID")).AsString();
        // Only neighbouring rows are compared. The IDs A, A, B, A give three fences, two of them
        // named A, so a file must keep the rows of a fence together.
        if (id != previous) {
            if (current)
                FinishImportedFence(current);
            current = NewImportedFence(AGroup, ARegions, id);
            current->FenceNodes()->Clear();
            AFences.push_back(current);
            previous = id;
        }
        if (!current)
            continue; // rows before the first non-empty ID
        const TField x = query->FieldByName(QStringLiteral("X"));
        const TField y = query->FieldByName(QStringLiteral("Y"));
        if (x.IsNull() || y.IsNull())
            continue;
        // A value that cannot be converted costs one node, not the whole import.
        try {
            current->FenceNodes()->AddNew(x.AsFloat(), y.AsFloat(), 0);
        } catch (const std::exception &e) {
            LogCaught(QStringLiteral("Fence import"),
                      QStringLiteral("row skipped in %1: %2").arg(AFileName, QString::fromUtf8(e.what())));
        }
    }
    // The last run has no change of ID after it, so it is finished here.
    if (current)
        FinishImportedFence(current);
    return true;
}

void FinishImportedProfiles(const std::vector<TekKvFence *> &AFences)
{
    TekKvFenceProfile *first = nullptr;
    for (TekKvFence *f : AFences) {
        // Regions fail the cast and are left as they are, so the list may come from either
        // command.
        auto *p = dynamic_cast<TekKvFenceProfile *>(f);
        if (!p)
            continue;
        if (!first) {
            first = p;
            if (p->BufferInfosRead()->Count() == 0)
                p->UpdateBufferInfos();
        } else {
            p->BufferInfos()->Assign(first->BufferInfosRead());
        }
        p->UpdateOrtho();
    }
}

namespace {

// The name field of a shape file, asked with the last answer as default;
// false when cancelled.
bool AskShapeNameField(const QString &AFileName, QString &AField)
{
    // Kept while the program runs and shared by both import commands. A cancelled dialog does not
    // change it.
    static QString lastField;
    QInputDialog dialog(QApplication::activeWindow());
    dialog.setObjectName(QStringLiteral("dlgImportNameField"));
    dialog.setWindowTitle(QStringLiteral("Name Field"));
    dialog.setLabelText(QStringLiteral("FileName: ") + AFileName);
    dialog.setTextValue(lastField);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    lastField = dialog.textValue().trimmed();
    AField = lastField;
    return true;
}

} // namespace

void ImportFences(TekKvObject *AParent, bool ARegions)
{
    if (!AParent)
        return;
    TFileNamesQuestion q;
    q.Title = QStringLiteral("Import Profiles");
    q.NameFilters = {QStringLiteral("All Supported Files (*.shp *.tab *.csv)"), QStringLiteral("Shape File (*.shp)"),
                     QStringLiteral("Mapinfo Tab File (*.tab)"), QStringLiteral("CSV File (*.csv)")};
    if (!AskFileNames(q))
        return;
    const QStringList files = q.FileNames;
    // One refused file name imports nothing.
    for (const QString &f : files)
        if (!CheckCSVFileName(f))
            return;
    TekKalvoraManager *manager = KalvoraGlobal() ? KalvoraGlobal()->KalvoraManager() : nullptr;
    // Without project settings this is 0, and shape files keep their own coordinates.
    const int epsg = ProjectSettings() ? ProjectSettings()->EPSG() : 0;
    auto *group = new TekKvObject(AParent);
    AParent->AddChild(group);
    group->SetSilentDisplayName(ARegions ? QStringLiteral("Imported Regions") : QStringLiteral("Imported Profiles"));
    QApplication::setOverrideCursor(Qt::WaitCursor);
    std::vector<TekKvFence *> fences;
    try {
        for (const QString &f : files) {
            // Files already read stay in the list and still get their final pass below.
            if (fProgress->Stopped())
                continue; // the user stopped a long read: the rest is skipped
            const QString suffix = QFileInfo(f).suffix().toLower();
            if (suffix == QLatin1String("csv")) {
                ImportFencesFromCSVFile(group, f, ARegions, fences);
            } else if (suffix == QLatin1String("shp") || suffix == QLatin1String("tab")) {
                QString field;
                // The wait cursor is lifted while the dialog is open and set again before the
                // answer is checked, so that the restore after the loop always has its
                // counterpart.
                QApplication::restoreOverrideCursor();
                const bool asked = AskShapeNameField(f, field);
                QApplication::setOverrideCursor(Qt::WaitCursor);
                if (!asked)
                    continue;
                const std::vector<TekKvFence *> read = ImportFencesFromShapeFile(group, f, ARegions, field, epsg);
                fences.insert(fences.end(), read.begin(), read.end());
            }
            if (manager)
                manager->Repaint();
        }
        FinishImportedProfiles(fences);
    } catch (const std::exception &e) {
        // The cursor is restored before the message is shown. Fences made before the error are
        // kept with their group, and the tree is refreshed after a possible delete so that it does
        // not show the removed group.
        const QString text = QString::fromUtf8(e.what());
        LogCaught(QStringLiteral("Fence import"), text);
        QApplication::restoreOverrideCursor();
        if (group->Count() == 0)
            delete group;
        if (manager)
            manager->RefreshTree();
        AskUser(text, TMsgDlgType::mtError, {TMsgDlgBtn::mbOK});
        return;
    }
    QApplication::restoreOverrideCursor();
    if (group->Count() == 0)
        delete group; // nothing imported, no empty group
    if (manager) {
        manager->RefreshTree();
        manager->Repaint();
    }
}
