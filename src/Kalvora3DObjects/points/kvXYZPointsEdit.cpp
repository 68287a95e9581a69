// Editing of interpretation points: the session on the SpatiaLite table,
// records kept in step with the points, insertion, moves, deletion, undo and
// redo through the session's log, and the commands on the selected points.
//
// The edit table is the dataset's query with cached updates: nothing reaches
// the database file until SaveEdits, which writes all changes in one
// transaction (all or none). Records are found through a hash of their UID.
#include "kvXYZPoints.h"
#include "kvFormHost.h"
#include "kvXYZPointsEditState.h"
#include "kvXYZInsertPoint.h"
#include "qmSpatialIndex.h"

#include "kvFormatSettings.h"
#include "kvDateTime.h"
#include "kvDatasetManager.h"
#include "kvDatasetTabular.h"
#include "kvKalvoraGlobal.h"
#include "kvKalvoraManager.h"
#include "kvLog.h"
#include "kvSceneLookups.h"
#include "kvSceneUi.h"
#include "kvObjectUtils.h"
#include "kvMessages.h"
#include "kvObjectEditors.h"
#include "kvSource.h"
#include "kvSourceSpatiaLite.h"
#include "kvSqlConnection.h"
#include "kvUserHelp.h"
#include "kvUserQuestion.h"
#include "kvWaitCursor.h"
#include "qmMath.h"
#include "qmProgress.h"

#include <QDateTime>
#include <QLoggingCategory>
#include <QHash>

#include <algorithm>
#include <cmath>

namespace {

// The help page on bringing an interpretation database to SpatiaLite.
constexpr int kHelpUpdateToSpatiaLite = 20033;

// The threshold is info, so debug lines on this channel are dropped until a logging rule enables
// them; EditTraceTransaction tests for that before it looks anything up.
Q_LOGGING_CATEGORY(PointEditTrace, "kalvora.points.edit", QtInfoMsg)

TekXYZPointEditServices &Services()
{
    // One set of services is shared by all point sets in the process. It is built on the first
    // call, so SetEditServices may run at any time after that or before any session starts. A
    // service that was not supplied is an empty function, which is why callers test a service
    // before calling it.
    static TekXYZPointEditServices s;
    return s;
}

double NowDays()
{
    return kv::dateTimeToDays(QDateTime::currentDateTime());
}

// The key of a UID text: a GUID in any spelling becomes one form, other texts
// are compared without regard to case.
QString UidKey(const QString &AText)
{
    // Building and searching the UID index both go through this function, so a record whose UID is
    // stored in upper case is still found from a point's lower-case, braced text. A text that is
    // no GUID keeps its own trimmed, lower-cased form and can still be indexed.
    const QUuid u = QUuid::fromString(AText.trimmed());
    return u.isNull() ? AText.trimmed().toLower() : u.toString(QUuid::WithBraces).toLower();
}

QString FloatText(double AValue)
{
    // Seventeen significant digits are enough to bring back any double. When that form needs an
    // exponent, which happens for very small or very large values, plain notation with ten
    // decimals is used: 1e-7 becomes 0.0000001000. Digits beyond the tenth decimal do not appear
    // then.
    return QString::number(AValue, 'g', 17).contains(QLatin1Char('e')) ? QString::number(AValue, 'f', 10)
                                                                       : QString::number(AValue, 'g', 17);
}

// Shortest text that reads back as the same double.
QString ShortFloat(double AValue)
{
    // Tries one more digit at a time until the text reads back as the value. 512345.25 stops at
    // eight digits. 100000 already matches at one digit, but as 1e+05, so FloatText turns it into
    // 100000; the coordinates in the POINT text are therefore written without an exponent.
    for (int p = 1; p <= 17; ++p) {
        const QString t = QString::number(AValue, 'g', p);
        if (t.toDouble() == AValue)
            return t.contains(QLatin1Char('e')) ? FloatText(AValue) : t;
    }
    return FloatText(AValue);
}

QDateTime DaysToDateTime(double ADays)
{
    // Day 0 is 30 December 1899 at midnight and the fraction is the time of day: 1.5 gives 31
    // December 1899, 12:00. Rounding to whole milliseconds keeps a fraction that is not exact in
    // binary from ending one millisecond short.
    return QDateTime(QDate(1899, 12, 30), QTime(0, 0)).addMSecs(qint64(std::llround(ADays * 86400000.0)));
}

} // namespace

void TekKvXYZPoints::SetEditServices(TekXYZPointEditServices AServices)
{
    // Replaces the whole set at once: a service left empty in the argument is gone afterwards,
    // even if an earlier call had supplied it.
    Services() = std::move(AServices);
}

const TekXYZPointEditServices &TekKvXYZPoints::EditServices()
{
    return Services();
}

QString TekKvXYZPoints::EditorFormKey()
{
    return TekKvObjectEditors::WindowKey(QStringLiteral("TekKvXYZPoints"), QStringLiteral("EditorForm"));
}

std::vector<IekXYZPointEditor *> TekKvXYZPoints::EditorWindows()
{
    // The list is gathered anew on each call from the scene's windows, so no pointer to a closed
    // editor is kept here. Windows that do not implement the editor interface drop out through the
    // cast, and without a scene UI the list is empty.
    std::vector<IekXYZPointEditor *> r;
    if (IekKvSceneUi *ui = SceneUi())
        for (QObject *w : ui->EditorWindows())
            if (auto *e = dynamic_cast<IekXYZPointEditor *>(w))
                r.push_back(e);
    return r;
}

IekXYZPointEditLog *TekKvXYZPoints::EditLog() const
{
    // The log belongs to whoever supplies the service and may be absent. Edits still work then,
    // but EditAddLogEntry returns null, nothing can be undone, and the local interpolation that
    // needs a log entry is left out.
    return Services().EditLog ? Services().EditLog() : nullptr;
}

TSqlQuery *TekKvXYZPoints::EditDataset() const
{
    // A non-null result is the test for an open edit session, and it also proves that FEditState
    // exists. Methods below rely on that: after checking the query they use FEditState without
    // checking it again.
    return FEditState ? FEditState->Dataset.get() : nullptr;
}

TekKvDatasetTabular *TekKvXYZPoints::EditDatasetTabular() const
{
    return FEditState ? FEditState->DatasetTabular : nullptr;
}

bool TekKvXYZPoints::EditUpdatingDataset() const
{
    // True while this class itself writes to the edit table. EditRecordCellChanged leaves at once
    // in that case, so the class's own writes are not taken for cell edits made by the user.
    return FEditState && FEditState->UpdatingDataset;
}

int TekKvXYZPoints::EditHighestID() const
{
    return FEditState ? FEditState->HighestID : -1;
}

TekKvDatasetTabular *TekKvXYZPoints::InterpDataset() const
{
    // The dataset is looked up by name on each call and not remembered. The result is null when
    // there is no manager, no such dataset, or a dataset that is not tabular.
    TekKalvoraDatasetManager *dm = KalvoraDatasetManager();
    return dm ? dynamic_cast<TekKvDatasetTabular *>(dm->GetDataset(DatasetName())) : nullptr;
}

TekKvSource *TekKvXYZPoints::InterpSource() const
{
    TekKvDatasetTabular *ds = InterpDataset();
    return ds ? ds->GetSource() : nullptr;
}

bool TekKvXYZPoints::GetEditBackupOK()
{
    // The open edit table is itself the backup: its changes are cached, so RestoreEditBackup can
    // discard them by dropping the query and reading the table again.
    return EditDataset() != nullptr;
}

// ---------------------------------------------------------------- session

bool TekKvXYZPoints::NeedUpdateToSpatiaLite()
{
    // Returns true when editing must not start. That includes a set without any source: the cast
    // of a null pointer fails as well, and the message is then shown with an empty path.
    TekKvSource *src = InterpSource();
    if (dynamic_cast<TekKvSourceSpatiaLite *>(src))
        return false;
    const QString path = src ? src->Source() : QString();
    TUserQuestionLook look;
    look.Title = QStringLiteral("Update Required");
    AskUser(QStringLiteral("The database \"") + path
                + QStringLiteral("\" needs to be updated to a SpatiaLite format in order to start interpretation.\r\n"
                                 "\r\nClick Help for instructions on how to perform the update."),
            TMsgDlgType::mtInformation, {TMsgDlgBtn::mbOK, TMsgDlgBtn::mbHelp}, kHelpUpdateToSpatiaLite, look);
    return true;
}

bool TekKvXYZPoints::EditBindFields()
{
    // Translates the fixed column numbers used throughout this code into field positions of the
    // open query. It is all or nothing: FieldsBound becomes true after the last column was found,
    // and a single missing column leaves it false, which makes the record methods return without
    // doing anything.
    TSqlQuery *q = EditDataset();
    if (!q) {
        AskUser(QStringLiteral("Dataset is not assigned."), TMsgDlgType::mtError, {TMsgDlgBtn::mbOK});
        return false;
    }
    FEditState->FieldsBound = false;
    for (int i = 0; i < efCount; ++i) {
        // The elevation column is the one whose name varies between datasets, so it comes from the
        // dataset; the other names are fixed in EditColumns.
        const QString name = i == efZ ? FEditState->DatasetTabular->FieldNameZ : QString::fromLatin1(EditColumns[i]);
        const int f = q->FindFieldIndex(name);
        if (f < 0) {
            AskUser(QStringLiteral("Missing field: ") + name, TMsgDlgType::mtError, {TMsgDlgBtn::mbOK});
            return false;
        }
        FEditState->Fields[i] = f;
    }
    FEditState->FieldsBound = true;
    // Record positions belong to one particular query. The index must be rebuilt for the new one,
    // or a UID would lead to the record that had its position in the former query.
    FEditState->UidIndexValid = false;
    return true;
}

void TekKvXYZPoints::EditClearFields()
{
    if (!FEditState)
        return;
    // Field positions mean nothing without the query they came from; -1 marks a column as unbound,
    // which EditPointFromRecordValues tests for.
    std::fill(std::begin(FEditState->Fields), std::end(FEditState->Fields), -1);
    FEditState->FieldsBound = false;
}

void TekKvXYZPoints::EditInitHighestID()
{
    if (!FEditState)
        FEditState = std::make_unique<TekXYZPointsEditState>();
    // Finds the start for new IDs from both the dataset and the points in memory. With 41 as the
    // dataset's highest ID and points named "57" and "A12", the result is 57, because "A12" is no
    // number and is passed over; the next new ID is then 58. With no numeric ID anywhere it stays
    // -1 and the first new ID is 0.
    FEditState->HighestID = -1;
    if (TekKvDatasetTabular *ds = InterpDataset(); ds && ds->GetOnLine())
        FEditState->HighestID = std::max(-1, ds->GetMaxIDInt());
    // IDs of the points in memory count as well (the dataset's ID may be no number).
    for (const TekXYZPoint &p : FPoints) {
        bool ok = false;
        const int id = p.IDStr.toInt(&ok);
        if (ok)
            FEditState->HighestID = std::max(FEditState->HighestID, id);
    }
}

void TekKvXYZPoints::StartEditing()
{
    if (NeedUpdateToSpatiaLite())
        return;
    TekKvObject::StartEditing();
    if (!FEditState)
        FEditState = std::make_unique<TekXYZPointsEditState>();
    FEditState->Interpolated = false;
    // A session that already has its table skips the opening. After a pause the table has been
    // dropped, so resuming goes through the same checks and opens it again. The early returns
    // below leave Dataset null, and without it the set does not become editable at the end.
    if (!FEditState->Dataset) {
        TekKvDatasetTabular *ds = InterpDataset();
        if (ds && ds->ZIsDepth) {
            AskUser(QStringLiteral("The dataset you want to edit is configured to \"Z = Depth\" and can not be "
                                   "edited!\rTabular datasets can only be edited if \"Z = Elevation\"\rChange this "
                                   "settings to make the dataset editable."),
                    TMsgDlgType::mtInformation, {TMsgDlgBtn::mbOK});
            return;
        }
        if (PointFitMode != TekXYZPointFitMode::pfmPointElevation) {
            AskUser(QStringLiteral("The XYZ Points you want to edit are fitted and can not be edited!\rXYZ Points can "
                                   "only be edited if fit is set to \"Use Point Elevation (no fitting)\"\rChange this "
                                   "settings to make the XYZ Points editable."),
                    TMsgDlgType::mtInformation, {TMsgDlgBtn::mbOK});
            return;
        }
        // The grid that the edits interpolate into should be online.
        if (!InterpDestinationCheck())
            return;
        if (!RefreshedInSession()) {
            RefreshData();
            if (TekKalvoraManager *m = KalvoraGlobal() ? KalvoraGlobal()->KalvoraManager() : nullptr)
                m->ObjectChanged(this);
        }
        PostMessageToMainForm(1026, 0, 0);
        // Positions from an earlier session must not be used with the query opened next;
        // EditBindFields fills them again once the query exists.
        EditClearFields();
        FEditState->DatasetTabular = ds;
        if (ds && ds->GetOnLine()) {
            try {
                FEditState->Dataset = ds->GetData(true);
            } catch (const kv::EKvError &e) {
                LogCaught(DisplayName(), QStringLiteral("point editing: the edit table did not open"));
                AskUser(QStringLiteral("The edit table could not be opened: ") + e.Message(), TMsgDlgType::mtError,
                        {TMsgDlgBtn::mbOK});
            }
            // The session depends on changes being held back until SaveEdits. A query that would
            // write straight to the database is therefore refused and treated as if the table had
            // not opened.
            if (FEditState->Dataset && !FEditState->Dataset->CachedUpdates())
                FEditState->Dataset.reset();
            if (FEditState->Dataset && !EditBindFields()) {
                FEditState->Dataset.reset();
                EditClearFields();
            }
            if (FEditState->Dataset)
                CreateInsertPoint();
        }
        if (FEditState->DatasetTabular)
            EditGatherMargin();
        // New IDs continue from the highest one in the data.
        if (FEditState->Dataset && FEditState->HighestID < 0)
            EditInitHighestID();
    }
    if (FEditState->Dataset) {
        SetEditingPaused(false);
        UpdateColors();
    }
}

// Stopping and pausing both let the session's windows, edit table and
// interpretation source go; stopping also forgets the bound fields.
void TekKvXYZPoints::LeaveEditing(bool AStop)
{
    // Common end of stopping and pausing. Dropping the query also drops the changes still cached
    // in it, so edits that are to be kept must have gone through SaveEdits before this runs. The
    // windows are told first, while the table still exists.
    HideAttributes();
    UnselectAll(false);
    for (IekXYZPointEditor *w : EditorWindows())
        w->XYZEditingLeft(this);
    if (FEditState) {
        FEditState->Dataset.reset();
        if (AStop) {
            FEditState->DatasetTabular = nullptr;
            EditClearFields();
        }
        // The snapshots of an unfinished move hold point indexes and record values of the session
        // that ends here; a later EditMoveFinish must not compare against them.
        FEditState->BeforeMove.clear();
        FEditState->Interpolated = false;
    }
    // The marker and the margin points stay while paused.
    if (AStop) {
        FreeInsertPoint();
        FCoordsMargin->Clear();
        FCoordsMarginOcTree->Clear();
    } else if (FInsertPoint) {
        FInsertPoint->SetVisible(false);
    }
    // The source is closed after the query was reset above, so that no open query is left on a
    // connection that is going away.
    if (auto *sl = dynamic_cast<TekKvSourceSpatiaLite *>(InterpSource()))
        sl->SetOpen(false);
    SetEdited(false);
    // The two ways of leaving differ here as well: a pause marks the set as paused, a stop clears
    // that mark.
    SetEditingPaused(!AStop);
    UpdateColors();
}

// One line per transaction step on the point editing's debug channel (off
// unless enabled, e.g. QT_LOGGING_RULES="kalvora.points.edit.debug=true").
void TekKvXYZPoints::EditTraceTransaction(const char *AStep) const
{
    if (!PointEditTrace().isDebugEnabled())
        return;
    TekKvSourceSpatiaLite *sl = FEditState && FEditState->DatasetTabular
                                    ? dynamic_cast<TekKvSourceSpatiaLite *>(FEditState->DatasetTabular->GetSource())
                                    : nullptr;
    if (!sl || !sl->Connection() || !EditDataset())
        qCDebug(PointEditTrace, "[%s] Dataset is not a TFDQuery or is nil", AStep);
    else
        qCDebug(PointEditTrace, "[%s] InTransaction: %s", AStep, sl->Connection()->InTransaction() ? "True" : "False");
}

void TekKvXYZPoints::StopEditing()
{
    // Traced before LeaveEditing, since the trace reads the connection through the edit table and
    // could report no transaction state once the table is dropped.
    EditTraceTransaction("StopEditing");
    TekKvObject::StopEditing();
    LeaveEditing(true);
}

void TekKvXYZPoints::PauseEditing()
{
    EditTraceTransaction("PauseEditing");
    TekKvObject::PauseEditing();
    LeaveEditing(false);
    if (TekKalvoraManager *m = KalvoraGlobal() ? KalvoraGlobal()->KalvoraManager() : nullptr)
        m->ObjectChanged(this);
}

void TekKvXYZPoints::SaveEdits()
{
    TekKvObject::SaveEdits();
    EditTraceTransaction("Save Edits");
    TSqlQuery *q = EditDataset();
    // With no cached change the database is not touched, yet the steps after this block still run:
    // the cache is written, the extents are cleared and the set counts as saved. On failure the
    // method returns inside the block and skips those steps.
    if (q && FEditState->DatasetTabular && q->ChangeCount() > 0) {
        try {
            auto *sl = dynamic_cast<TekKvSourceSpatiaLite *>(FEditState->DatasetTabular->GetSource());
            // Thrown inside the try block on purpose of flow: the handler below shows and logs it
            // like a database error, and returns with the changes still cached.
            if (!sl)
                throw kv::EKvError(QStringLiteral("The source of the edited points is no SpatiaLite source"));
            // One transaction: every change or none.
            const int failed = sl->ApplyUpdates(*q);
            if (failed > 0) {
                const QString text =
                    QStringLiteral("Apply interpretation point updates failed: ") + QString::number(failed);
                AskUser(text, TMsgDlgType::mtInformation, {TMsgDlgBtn::mbOK});
                WriteLog(text);
                // The changes stay cached, Edited stays set and no cache is written.
                return;
            }
        } catch (const kv::EKvError &e) {
            const QString text = QStringLiteral("Error saving changes: ") + e.Message();
            AskUser(text, TMsgDlgType::mtError, {TMsgDlgBtn::mbOK});
            WriteLog(text);
            return;
        }
    }
    EditTraceTransaction("Save Edits, before new transaction");
    if (FEditState && FEditState->DatasetTabular)
        FEditState->DatasetTabular->SetMetaDataMustUpdate(true);
    SaveCache();
    ClearExtents();
    SetEdited(false);
    if (FEditState)
        FEditState->Interpolated = false;
}

void TekKvXYZPoints::RestoreEditBackup()
{
    TekKvObject::RestoreEditBackup();
    SetEdited(false);
    UnselectAll(false);
    if (FEditState && FEditState->DatasetTabular) {
        // The cached changes are dropped with the query; a fresh one reads the table.
        FEditState->Dataset.reset();
        EditTraceTransaction("RestoreEditBackup after rollback");
        EditClearFields();
        RefreshData();
        if (FEditState->DatasetTabular->GetOnLine()) {
            FEditState->Dataset = FEditState->DatasetTabular->GetData(true);
            if (FEditState->Dataset && !EditBindFields())
                FEditState->Dataset.reset();
        }
    } else {
        RefreshData();
    }
    UpdateColors();
    if (TekKalvoraManager *m = KalvoraGlobal() ? KalvoraGlobal()->KalvoraManager() : nullptr)
        m->ObjectChanged(this);
    // The flag says that edits of this session were already interpolated into the grid. The edits
    // are undone now but the grid still contains them, so a new interpolation is offered.
    if (FEditState->Interpolated) {
        // Cleared before the wizard is opened, because InterpShowWizardFast sets the flag again
        // when an interpolation takes place.
        FEditState->Interpolated = false;
        const QString grid = Services().InterpReplaceName ? Services().InterpReplaceName(this) : QString();
        // With automatic interpolation the first condition is already true, so the question is not
        // asked and the wizard opens directly.
        if (FEditSettings.InterpAuto
            || AskUser(QStringLiteral("The grid (") + grid + QStringLiteral(") interpolated from the edited points  (")
                           + DisplayName()
                           + QStringLiteral(") may be out of sync!\r\rDo you want to interpolate now to update the "
                                            "grid?"),
                       TMsgDlgType::mtConfirmation, {TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo})
                   == TModalResult::mrYes)
            InterpShowWizardFast();
    }
}

QObject *TekKvXYZPoints::ShowEditorForm()
{
    return KvObjectEditors().Create(EditorFormKey(), this);
}

// ---------------------------------------------------------------- records

void TekKvXYZPoints::EditRebuildUidIndex() const
{
    // Walks through the whole table once and notes the position of each UID, counted from 0, the
    // same counting SetRecNo is given elsewhere. Records without a UID are left out, and if a UID
    // occurs twice the later record replaces the earlier one in the index.
    TSqlQuery *q = EditDataset();
    FEditState->UidIndex.clear();
    if (!q || !FEditState->FieldsBound)
        return;
    const int f = FEditState->Fields[efUID];
    const qint64 keep = q->RecNo();
    qint64 i = 0;
    for (q->First(); !q->Eof(); q->Next(), ++i)
        if (!q->IsNull(f))
            FEditState->UidIndex.insert(UidKey(q->AsString(f)), i);
    // Walking through the table moved its current record. It is put back so that a lookup that
    // triggers the rebuild does not change what others see as current; a negative number means
    // there was no position to return to.
    if (keep >= 0)
        q->SetRecNo(keep);
    FEditState->UidIndexValid = true;
}

int TekKvXYZPoints::EditFindRecord(const QString &AUID) const
{
    // Besides returning the position, or -1, a hit makes that record the current one. Callers
    // depend on it: they read fields or call Edit and Delete right after the lookup. The index is
    // rebuilt here when a deletion or a new binding has made it invalid, so the first lookup after
    // such a change costs a full pass.
    TSqlQuery *q = EditDataset();
    if (!q || !FEditState->FieldsBound)
        return -1;
    if (!FEditState->UidIndexValid)
        EditRebuildUidIndex();
    const auto it = FEditState->UidIndex.constFind(UidKey(AUID));
    if (it == FEditState->UidIndex.constEnd())
        return -1;
    q->SetRecNo(it.value());
    return int(it.value());
}

QString TekKvXYZPoints::PointUID(int AIndex) const
{
    // The index must be valid, since at() throws otherwise. If the table stores the UID without
    // braces, this returns it without braces, and the log entries carry that spelling; without a
    // record the braced form is returned. The lookup moves the table's current record.
    const TekXYZPoint &p = FPoints.at(size_t(AIndex));
    const QString u = p.Uid.toString(QUuid::WithBraces);
    // The record's own spelling of the UID, so that it is written back unchanged.
    if (TSqlQuery *q = EditDataset(); q && EditFindRecord(u) >= 0)
        return q->AsString(FEditState->Fields[efUID]);
    return u;
}

std::vector<QVariant> TekKvXYZPoints::EditRecordValues(int ARecNo) const
{
    // Takes a snapshot of all columns, including those this code does not know, so that undo and
    // redo can restore the record in full. It is meant to be fed with the result of
    // EditFindRecord: -1 gives an empty list, which later steps read as "no record". The current
    // record changes.
    TSqlQuery *q = EditDataset();
    std::vector<QVariant> v;
    if (!q || ARecNo < 0)
        return v;
    q->SetRecNo(ARecNo);
    for (int i = 0; i < q->FieldCount(); ++i)
        v.push_back(q->Value(i));
    return v;
}

void TekKvXYZPoints::EditWriteRecordValues(const QString &AUID, const std::vector<QVariant> &AValues)
{
    // Puts a snapshot back over an existing record. The number of values must match the number of
    // columns; this refuses an empty snapshot and one taken from a table of another width. The
    // last check also makes the record current for Edit.
    TSqlQuery *q = EditDataset();
    if (!q || AValues.size() != size_t(q->FieldCount()) || EditFindRecord(AUID) < 0)
        return;
    FEditState->UpdatingDataset = true;
    q->Edit();
    for (int i = 0; i < q->FieldCount(); ++i)
        q->SetValue(i, AValues[size_t(i)]);
    q->Post();
    FEditState->UpdatingDataset = false;
}

void TekKvXYZPoints::EditAppendRecordValues(const std::vector<QVariant> &AValues)
{
    // Brings back a deleted record from its snapshot, with every column as it was, the UID among
    // them. It does not check whether a record with that UID is already there; EditLogInsertPoints
    // does so beforehand through the points.
    TSqlQuery *q = EditDataset();
    if (!q || AValues.size() != size_t(q->FieldCount()))
        return;
    FEditState->UpdatingDataset = true;
    q->Append();
    for (int i = 0; i < q->FieldCount(); ++i)
        q->SetValue(i, AValues[size_t(i)]);
    q->Post();
    FEditState->UpdatingDataset = false;
    // A new record stands at the end, so the valid index just gains one pair, for example position
    // 10 when the table now has 11 records. Marking the index invalid instead would cost a full
    // pass for each point that is brought back.
    if (FEditState->UidIndexValid && !q->IsNull(FEditState->Fields[efUID]))
        FEditState->UidIndex.insert(UidKey(q->AsString(FEditState->Fields[efUID])), q->RecordCount() - 1);
}

void TekKvXYZPoints::EditPointFromRecordValues(TekXYZPoint &P, const std::vector<QVariant> &V) const
{
    // Copies a record snapshot into a point. The values must come from the layout that is bound
    // now, as they are picked by field position. Position, UID and ID of the point are left as
    // they are.
    if (!FEditState || !FEditState->FieldsBound || V.empty())
        return;
    // A column counts as present when it is bound and not null. The value function does not check
    // this itself, so it must be called after the test succeeded; an unbound position of -1 would
    // reach outside the list.
    auto has = [&](int f) { return FEditState->Fields[f] >= 0 && !V[size_t(FEditState->Fields[f])].isNull(); };
    auto val = [&](int f) { return V[size_t(FEditState->Fields[f])]; };
    if (has(efZ)) {
        P.Elevation = val(efZ).toDouble();
        P.OrigElevation = P.Elevation;
    }
    if (has(efZSTD))
        P.ElevationSTD = val(efZSTD).toDouble();
    if (has(efPointType))
        P.PointType = std::uint16_t(val(efPointType).toInt());
    if (has(efQuality))
        P.Quality = std::uint16_t(val(efQuality).toInt());
    // Null is treated in two ways here. A null text or snap column empties the point's value,
    // while a null number, such as the point value or its STD, leaves the number the point already
    // has.
    P.SnapID = has(efSnapID) ? val(efSnapID).toString() : QString();
    P.SnapType = has(efSnapType) ? std::uint8_t(val(efSnapType).toInt() & 7) : 0;
    P.Remark = has(efRemark) ? val(efRemark).toString() : QString();
    if (has(efPointValue))
        P.PointValue = val(efPointValue).toDouble();
    if (has(efPointValueSTD))
        P.PointValueSTD = val(efPointValueSTD).toDouble();
    // The clamp keeps a number outside the known origins from becoming an invalid enumeration
    // value: -3 turns into 0, and anything above the last origin turns into the last one.
    if (has(efOriginType))
        P.OriginType = TThemeOrigin(std::clamp(val(efOriginType).toInt(), 0, int(TThemeOrigin::porExternalSampled)));
    if (has(efAccepted))
        P.Accepted = val(efAccepted).toInt() != 0;
    P.ImportDescription = has(efImportDescription) ? val(efImportDescription).toString() : QString();
    P.Author = has(efAuthor) ? val(efAuthor).toString() : QString();
}

void TekKvXYZPoints::EditUpdateRecordFromXYZPoint(int AIndex)
{
    // Writes in one direction, from the point to its record, and stays silent when the point has
    // no record. The UID column is not written, because it is what ties the two together. It
    // neither logs nor sets Edited; that is left to the callers.
    TSqlQuery *q = EditDataset();
    if (!q || !FEditState->FieldsBound || AIndex < 0 || AIndex >= PointCount())
        return;
    EditTraceTransaction("EditUpdateRecordFromXYZPoint");
    const TekXYZPoint &p = FPoints[size_t(AIndex)];
    if (EditFindRecord(p.Uid.toString(QUuid::WithBraces)) < 0 || q->IsNull(FEditState->Fields[efUID]))
        return;
    // Raised before the first write and lowered after Post, so that notices caused by these writes
    // do not come back through EditRecordCellChanged as user edits.
    FEditState->UpdatingDataset = true;
    const int *F = FEditState->Fields;
    q->Edit();
    // The position is stored as text with easting first, for example POINT(512345.25 6189000).
    // ShortFloat uses a decimal point and no exponent here, whatever number format the program
    // displays.
    q->SetAsString(F[efXYPoint], QStringLiteral("POINT(") + ShortFloat(p.Easting) + QLatin1Char(' ')
                                     + ShortFloat(p.Northing) + QLatin1Char(')'));
    q->SetAsFloat(F[efZ], p.Elevation);
    q->SetAsInteger(F[efPointType], p.PointType);
    q->SetAsInteger(F[efQuality], p.Quality);
    q->SetAsString(F[efSnapID], p.SnapID);
    q->SetAsInteger(F[efSnapType], p.SnapType);
    q->SetAsInteger(F[efSelected], p.Selected ? 1 : 0);
    q->SetAsString(F[efRemark], p.Remark);
    q->SetAsFloat(F[efZSTD], p.ElevationSTD);
    q->SetAsFloat(F[efPointValue], p.PointValue);
    q->SetAsFloat(F[efPointValueSTD], p.PointValueSTD);
    q->SetAsInteger(F[efOriginType], int(p.OriginType));
    q->SetAsInteger(F[efAccepted], p.Accepted ? 1 : 0);
    q->SetAsString(F[efImportDescription], p.ImportDescription);
    q->SetAsString(F[efAuthor], p.Author);
    q->SetAsDateTime(F[efEditDate], DaysToDateTime(p.EditDate));
    q->Post();
    FEditState->UpdatingDataset = false;
}

void TekKvXYZPoints::EditUpdateXYZPointFromRecord(const QString &AUID, bool AFireUpdateEvent)
{
    // The opposite direction: attributes go from the record to the point. The position is the
    // exception, as it is written from the point to the record. Null columns leave the point's
    // values alone. AUID may be in any GUID spelling, and both the point and the record must exist
    // for anything to be copied.
    const int i = EditGetXYZPoint(AUID);
    TSqlQuery *q = EditDataset();
    if (i >= 0 && q && FEditState->FieldsBound && EditFindRecord(AUID) >= 0) {
        TekXYZPoint &p = FPoints[size_t(i)];
        const int *F = FEditState->Fields;
        q->Edit();
        q->SetAsString(F[efXYPoint], QStringLiteral("POINT(") + ShortFloat(p.Easting) + QLatin1Char(' ')
                                         + ShortFloat(p.Northing) + QLatin1Char(')'));
        // The record's elevation is compared with OrigElevation, and a difference up to 0.0001
        // counts as none. With 12.5 in the point, 12.50005 changes nothing, while 12.6 is taken
        // over and stamps author and date on both the point and the record.
        if (!q->IsNull(F[efZ]) && std::fabs(q->AsFloat(F[efZ]) - p.OrigElevation) > 0.0001) {
            p.Elevation = p.OrigElevation = q->AsFloat(F[efZ]);
            p.Author = FEditSettings.Author;
            p.EditDate = NowDays();
            q->SetAsString(F[efAuthor], p.Author);
            q->SetAsDateTime(F[efEditDate], DaysToDateTime(p.EditDate));
        }
        if (!q->IsNull(F[efPointType]))
            p.PointType = std::uint16_t(q->AsInteger(F[efPointType]));
        if (!q->IsNull(F[efQuality]))
            p.Quality = std::uint16_t(q->AsInteger(F[efQuality]));
        if (!q->IsNull(F[efSnapID]))
            p.SnapID = q->AsString(F[efSnapID]);
        if (!q->IsNull(F[efSnapType]))
            p.SnapType = std::uint8_t(q->AsInteger(F[efSnapType]) & 7);
        if (!q->IsNull(F[efRemark]))
            p.Remark = q->AsString(F[efRemark]);
        if (!q->IsNull(F[efZSTD]))
            p.ElevationSTD = q->AsFloat(F[efZSTD]);
        if (!q->IsNull(F[efPointValue]))
            p.PointValue = q->AsFloat(F[efPointValue]);
        if (!q->IsNull(F[efPointValueSTD]))
            p.PointValueSTD = q->AsFloat(F[efPointValueSTD]);
        if (!q->IsNull(F[efOriginType]))
            p.OriginType =
                TThemeOrigin(std::clamp(q->AsInteger(F[efOriginType]), 0, int(TThemeOrigin::porExternalSampled)));
        if (!q->IsNull(F[efAccepted]))
            p.Accepted = q->AsInteger(F[efAccepted]) != 0;
        if (!q->IsNull(F[efImportDescription]))
            p.ImportDescription = q->AsString(F[efImportDescription]);
        q->Post();
        if (AFireUpdateEvent)
            EditorUpdatePointChanged(i);
    }
    // Set even when no point or record was found, since the caller has already changed something
    // in the table.
    SetEdited(true);
}

void TekKvXYZPoints::EditAddRecordForXYZPoint(int AIndex)
{
    // Creates the record in two steps. First a record with just the UID is posted and entered in
    // the index, then EditUpdateRecordFromXYZPoint finds it through that UID and fills in the
    // rest. The second step would find nothing if the UID had not been posted and indexed before.
    TSqlQuery *q = EditDataset();
    if (!q || !FEditState->DatasetTabular || !FEditState->FieldsBound || AIndex < 0 || AIndex >= PointCount())
        return;
    EditTraceTransaction("Add new record in EditAddRecordForXYZPoint");
    try {
        FEditState->UpdatingDataset = true;
        q->Append();
        q->SetAsString(FEditState->Fields[efUID], FPoints[size_t(AIndex)].Uid.toString(QUuid::WithBraces));
        q->Post();
        FEditState->UpdatingDataset = false;
        if (FEditState->UidIndexValid)
            FEditState->UidIndex.insert(UidKey(q->AsString(FEditState->Fields[efUID])), q->RecordCount() - 1);
        EditUpdateRecordFromXYZPoint(AIndex);
    } catch (const kv::EKvError &e) {
        // If Append or Post throws, the flag is still raised. Without lowering it here,
        // EditRecordCellChanged would ignore each later cell edit in the session.
        FEditState->UpdatingDataset = false;
        AskUser(QStringLiteral("Insert failed: ") + e.Message(), TMsgDlgType::mtError, {TMsgDlgBtn::mbOK});
    }
}

void TekKvXYZPoints::EditDeleteRecord(const QString &AUID)
{
    TSqlQuery *q = EditDataset();
    if (!q || !FEditState->FieldsBound)
        return;
    // The lookup makes the record current, and Delete works on the current record. Without the
    // check a missing UID would lead to the removal of whatever record happened to be current.
    if (EditFindRecord(AUID) < 0 || q->IsNull(FEditState->Fields[efUID]))
        return;
    FEditState->UpdatingDataset = true;
    q->Delete();
    FEditState->UpdatingDataset = false;
    // Records behind the deleted one move up: after removing position 3, the record from position
    // 4 stands at 3. One entry cannot simply be taken out of the index, so the whole index is
    // rebuilt at the next lookup.
    FEditState->UidIndexValid = false;
}

void TekKvXYZPoints::EditRecordCellChanged(int ARecNo, const QString &AField, const QString &AOld, const QString &ANew)
{
    // Handles a cell that was changed directly in the table: the record already has the new value,
    // and the point and the log must follow. Changes made by this class are turned away by
    // UpdatingDataset. A record without a UID belongs to no point and is ignored.
    TSqlQuery *q = EditDataset();
    if (!q || !FEditState->FieldsBound || FEditState->UpdatingDataset || ARecNo < 0 || ARecNo >= q->RecordCount())
        return;
    q->SetRecNo(ARecNo);
    if (q->IsNull(FEditState->Fields[efUID]))
        return;
    const QString uid = q->AsString(FEditState->Fields[efUID]);
    const int i = EditGetXYZPoint(uid);
    // Columns that have a counterpart in the point, in lower case since the name is compared that
    // way. The elevation is missing here because its column name depends on the dataset; isZ
    // covers it.
    static const QStringList attributes = {"zstd",       "pointvalue", "pointvaluestd",    "pointtype",
                                           "quality",    "value",      "snaptype",         "snapid",
                                           "origintype", "remark",     "importdescription"};
    const bool isZ = AField.compare(FEditState->DatasetTabular->FieldNameZ, Qt::CaseInsensitive) == 0;
    auto data = std::make_unique<TekXYZPointEditLogData>();
    if (i >= 0) {
        // A copy and not a reference, because EditUpdateXYZPointFromRecord overwrites the point
        // and the log needs the former elevation, author and date.
        const TekXYZPoint before = FPoints[size_t(i)];
        // The table already has the new value at this moment. The snapshot is turned into the
        // state before the edit by putting the old text back into the changed column, with an
        // empty text standing for null.
        std::vector<QVariant> recordBefore = EditRecordValues(ARecNo);
        const int f = q->FindFieldIndex(AField);
        if (f >= 0) // the record as it was before the edit
            recordBefore[size_t(f)] = AOld.isEmpty() ? QVariant() : QVariant(AOld);
        if (isZ || attributes.contains(AField.toLower()))
            EditUpdateXYZPointFromRecord(uid, true);
        else
            SetEdited(true);
        TekKvEditLogEntryPoint &e = data->LogEntryPoints.AddNew();
        e.InitFromPoint(FPoints[size_t(i)]);
        e.UIDStr = uid;
        bool okOld = false, okNew = false;
        const double o = AOld.toDouble(&okOld), n = ANew.toDouble(&okNew);
        // An elevation change is logged as a move, so that undo restores the exact height together
        // with author and date: from 12.5 to 14 gives a difference of 1.5. If one of the texts is
        // no number, for example an empty cell that was filled in, it is logged as an attribute
        // change with both texts.
        if (isZ && okOld && okNew) {
            data->EditOperation = TekXYZPointEditOperation::peoMove;
            e.ElevationDiff = n - o;
            e.OldEasting = before.Easting;
            e.OldNorthing = before.Northing;
            e.OldElevation = before.Elevation;
            e.OldAuthor = before.Author;
            e.OldEditDate = before.EditDate;
            e.RecordBefore = recordBefore;
            e.RecordAfter = EditRecordValues(ARecNo);
        } else {
            data->EditOperation = TekXYZPointEditOperation::peoAttrChange;
            e.FieldName = AField;
            e.FieldValueOld = AOld;
            e.FieldValueNew = ANew;
        }
        EditAddLogEntry(std::move(data), false, false);
    } else {
        SetEdited(true);
    }
}

// ---------------------------------------------------------------- lookups and notices

QStringList TekKvXYZPoints::EditGetSelectedIDStrs() const
{
    // The order is that of the selection, not of the point list, so the last entry is the current
    // point.
    QStringList l;
    for (int i : SelectedIndexes())
        l << FPoints[size_t(i)].Uid.toString(QUuid::WithBraces);
    return l;
}

int TekKvXYZPoints::EditGetXYZPoint(const QString &AUID) const
{
    // A linear search that compares parsed GUIDs, so braces and letter case do not matter. A text
    // that is no GUID gives -1 at once. The result is an index into FPoints and holds until points
    // are added or removed.
    const QUuid u = QUuid::fromString(AUID.trimmed());
    if (u.isNull())
        return -1;
    for (size_t i = 0; i < FPoints.size(); ++i)
        if (FPoints[i].Uid == u)
            return int(i);
    return -1;
}

QString TekKvXYZPoints::EditGetNextIDStr()
{
    if (!FEditState)
        FEditState = std::make_unique<TekXYZPointsEditState>();
    // Counts up first and returns the new number: 41 stored gives "42", and -1 gives "0". The
    // number is used up even if the insertion is refused afterwards, so gaps in the IDs are
    // normal.
    return QString::number(++FEditState->HighestID);
}

void TekKvXYZPoints::EditorUpdatePointChanged(int AIndex)
{
    if (AIndex < 0 || AIndex >= PointCount())
        return;
    // The windows get the UID and not the index, because an index would point elsewhere as soon as
    // a point is deleted.
    const QString uid = FPoints[size_t(AIndex)].Uid.toString(QUuid::WithBraces);
    for (IekXYZPointEditor *w : EditorWindows())
        w->XYZPointChanged(this, uid);
    if (TekKalvoraGlobal *g = KalvoraGlobal())
        g->RefreshCurrentViewer();
}

void TekKvXYZPoints::EditorUpdatePointDeleted(const QString &AUID)
{
    for (IekXYZPointEditor *w : EditorWindows())
        w->XYZPointDeleted(this, AUID);
}

void TekKvXYZPoints::EditorUpdateSelectionChanged()
{
    const QStringList ids = EditGetSelectedIDStrs();
    for (IekXYZPointEditor *w : EditorWindows())
        w->XYZSelectionChanged(this, ids);
}

void TekKvXYZPoints::EditorUpdatePointAdded(int AIndex, bool AAddLogEntry)
{
    // Does nothing unless a log entry is wanted. It has to run after the point's record was
    // written, because the snapshot for redo is read from the table here.
    if (!AAddLogEntry || AIndex < 0 || AIndex >= PointCount())
        return;
    auto data = std::make_unique<TekXYZPointEditLogData>();
    data->EditOperation = TekXYZPointEditOperation::peoInsert;
    TekKvEditLogEntryPoint &e = data->LogEntryPoints.AddNew();
    e.InitFromPoint(FPoints[size_t(AIndex)]);
    e.UIDStr = PointUID(AIndex);
    // The full copy of the point goes into the entry, so that EditLogInsertPoints can bring it
    // back with all its members and not just with position and ID.
    e.HasRecord = true;
    e.Record = FPoints[size_t(AIndex)];
    e.RecordAfter = EditRecordValues(EditFindRecord(e.UIDStr));
    if (const TekXYZPointEditLogData *entry = EditAddLogEntry(std::move(data), false, false))
        EditInterpLocal(*entry);
}

TekXYZPointEditLogData *TekKvXYZPoints::EditAddLogEntry(std::unique_ptr<TekXYZPointEditLogData> AData, bool AUndo,
                                                        bool ARedo)
{
    // Takes over the entry; without a log it is discarded and null is returned, so callers must
    // test the result. Undo and redo are logged as well, but the second argument of AddPointEntry
    // is true just for a new edit by the user, where both flags are false.
    IekXYZPointEditLog *log = EditLog();
    if (!log)
        return nullptr;
    AData->Undo = AUndo;
    AData->Redo = ARedo;
    return log->AddPointEntry(std::move(AData), !AUndo && !ARedo);
}

// ---------------------------------------------------------------- display after changes

void TekKvXYZPoints::EditPointsStructureChanged()
{
    // Hands the list to SetPoints as if it were new, so that whatever depends on the number and
    // order of points is set up again. The list is moved out first, as SetPoints cannot be given
    // the very member it is to fill. References and pointers to points must not be used across
    // this call.
    std::vector<TekXYZPoint> points = std::move(FPoints);
    SetPoints(std::move(points));
}

void TekKvXYZPoints::EditPointsMoved()
{
    // For changes of coordinates, where the number and order of the points stay the same. The fit
    // and the extents are brought up to date without handing over the list again, which matters as
    // this runs for each step of a drag.
    SetVisible_Detail_Off();
    UpdateFit();
    ClearExtents();
}

// ---------------------------------------------------------------- selection

std::vector<int> TekKvXYZPoints::SelectedIndexes() const
{
    // The selection is kept as UIDs, so it survives insertions and deletions that shift the
    // indexes. This translates it into indexes in the order of selection: with C and A selected in
    // that order and the points A, B, C, the result is 2, 0. UIDs without a point are left out.
    // The hash avoids a search through the list per selected point.
    std::vector<int> r;
    if (FEditState->Selection.empty())
        return r;
    QHash<QUuid, int> index;
    index.reserve(int(FPoints.size()));
    for (size_t i = 0; i < FPoints.size(); ++i)
        index.insert(FPoints[i].Uid, int(i));
    for (const QUuid &u : FEditState->Selection)
        if (const auto it = index.constFind(u); it != index.constEnd())
            r.push_back(it.value());
    return r;
}

int TekKvXYZPoints::SelectedPoint() const
{
    const std::vector<int> s = SelectedIndexes();
    // The current point is the one selected last; -1 means that nothing is selected. Dragging
    // takes its reference planes and its status text from this point.
    return s.empty() ? -1 : s.back();
}

void TekKvXYZPoints::SelectObject(int AIndex, bool AFireUpdateEvent)
{
    // Keeps two things in step: the Selected flag of the point and its UID in the list, which
    // occurs there once. Material and markers are not refreshed here, so callers that select many
    // points do that once afterwards. An index out of range changes nothing, but the notice is
    // still sent if asked for.
    if (AIndex >= 0 && AIndex < PointCount()) {
        TekXYZPoint &p = FPoints[size_t(AIndex)];
        auto &sel = FEditState->Selection;
        // Selecting again makes it the current point (the last in the list).
        sel.erase(std::remove(sel.begin(), sel.end(), p.Uid), sel.end());
        sel.push_back(p.Uid);
        p.Selected = true;
        p.Color = PointColorOf(p);
    }
    if (AFireUpdateEvent)
        EditorUpdateSelectionChanged();
}

void TekKvXYZPoints::UnSelectObject(int AIndex, bool AFireUpdateEvent)
{
    if (AIndex >= 0 && AIndex < PointCount()) {
        TekXYZPoint &p = FPoints[size_t(AIndex)];
        auto &sel = FEditState->Selection;
        sel.erase(std::remove(sel.begin(), sel.end(), p.Uid), sel.end());
        p.Selected = false;
        p.Color = PointColorOf(p);
    }
    if (AFireUpdateEvent)
        EditorUpdateSelectionChanged();
}

void TekKvXYZPoints::SelectAll(bool AFireUpdateEvent)
{
    // Goes through SelectObject with the notice switched off and sends a single notice at the end;
    // the last point of the list becomes the current one.
    for (int i = 0; i < PointCount(); ++i)
        SelectObject(i, false);
    UpdateCommonMaterial();
    UpdatePointsSimple();
    if (AFireUpdateEvent)
        EditorUpdateSelectionChanged();
}

void TekKvXYZPoints::UnselectAll(bool AFireUpdateEvent)
{
    for (TekXYZPoint &p : FPoints)
        if (p.Selected) {
            p.Selected = false;
            p.Color = PointColorOf(p);
        }
    // The whole list is emptied, not just the points visited above, so UIDs whose points no longer
    // exist disappear too.
    FEditState->Selection.clear();
    UpdateCommonMaterial();
    UpdatePointsSimple();
    if (AFireUpdateEvent)
        EditorUpdateSelectionChanged();
}

void TekKvXYZPoints::EditSelectPoints(const QStringList &AUIDs, bool AFireUpdateEvent)
{
    // The given UIDs replace the selection. Unknown ones are skipped, and the last one found
    // becomes the current point.
    UnselectAll(false);
    for (const QString &id : AUIDs)
        if (const int i = EditGetXYZPoint(id); i >= 0)
            SelectObject(i, false);
    UpdateCommonMaterial();
    UpdatePointsSimple();
    if (AFireUpdateEvent)
        EditorUpdateSelectionChanged();
}

void TekKvXYZPoints::EditInverseSelection()
{
    for (int i = 0; i < PointCount(); ++i) {
        if (FPoints[size_t(i)].Selected)
            UnSelectObject(i, false);
        else
            SelectObject(i, false);
    }
    UpdateColors();
    UpdatePointsSimple();
    EditorUpdateSelectionChanged();
}

bool TekKvXYZPoints::SelectPoints()
{
    TekXYZProfileZone zoneStore;
    TqmCoords regionStore;
    TekXYZProfileZone *zone = nullptr;
    TqmCoords *region = nullptr;
    // A region name that cannot be found ends the method before anything is selected. With an
    // empty name the region pointer stays null, and the settings alone decide.
    if (!GetProfAndRegion(QString(), FSelectSettings.Region, zone, region, zoneStore, regionStore))
        return false;
    // Matching points are added to the present selection; points selected earlier stay selected
    // even when they do not match.
    for (int i = 0; i < PointCount(); ++i) {
        const TekXYZPoint &p = FPoints[size_t(i)];
        if (FSelectSettings.Matches(p) && IsPointWithinRegion(p.Easting, p.Northing, region))
            SelectObject(i, false);
    }
    UpdateCommonMaterial();
    UpdatePointsSimple();
    EditorUpdateSelectionChanged();
    return true;
}

// ---------------------------------------------------------------- constraints

bool TekKvXYZPoints::GetProfAndRegion(const QString &AProfileName, const QString &ARegionName,
                                      TekXYZProfileZone *&AProfile, TqmCoords *&ARegion,
                                      TekXYZProfileZone &AProfileStore, TqmCoords &ARegionStore)
{
    // A null result means "no limit" and is what an empty name gives. Otherwise the pointers refer
    // to the stores passed in by the caller, so the stores must live as long as the pointers are
    // used; the callers keep both as local variables.
    AProfile = nullptr;
    ARegion = nullptr;
    // A name that is given and not found is refused: it never means "all points".
    if (!AProfileName.isEmpty()) {
        if (!Services().ProfileZone || !Services().ProfileZone(AProfileName, this, AProfileStore)) {
            AskUser(QStringLiteral("Profile not found: ") + AProfileName, TMsgDlgType::mtError, {TMsgDlgBtn::mbOK});
            return false;
        }
        AProfile = &AProfileStore;
    }
    if (!ARegionName.isEmpty()) {
        if (!KvRegionPolygon(ARegionName, ARegionStore)) {
            AskUser(QStringLiteral("Region not found: ") + ARegionName, TMsgDlgType::mtError, {TMsgDlgBtn::mbOK});
            return false;
        }
        ARegion = &ARegionStore;
    }
    return true;
}

bool TekKvXYZPoints::IsPointWithinProfile(double AX, double AY, const TekXYZProfileZone *AProfile)
{
    // Tests whether a point lies in the strip of width Buffer on both sides of the profile line.
    // No profile means no limit, but a profile with fewer than two nodes has no segment and
    // contains nothing.
    if (!AProfile)
        return true;
    const TqmCoords &c = AProfile->Nodes;
    const double buffer = AProfile->Buffer;
    for (int k = 0; k + 1 < c.Count(); ++k) {
        const double ax = c[k]->Easting(), ay = c[k]->Northing();
        const double bx = c[k + 1]->Easting(), by = c[k + 1]->Northing();
        const double dx = bx - ax, dy = by - ay;
        const double len = std::hypot(dx, dy);
        // Two equal nodes in a row have no direction, and the divisions below would be by zero.
        if (len <= 0)
            continue;
        // t is the place along the segment, 0 at its start and 1 at its end, and dist is the
        // distance from the line through it. For a segment from (0,0) to (10,0) and the point
        // (4,1), t is 0.4 and dist is 1, so a buffer of 2 contains the point.
        const double t = ((AX - ax) * dx + (AY - ay) * dy) / (len * len);
        const double dist = std::fabs((AX - ax) * dy - (AY - ay) * dx) / len;
        if (dist >= buffer)
            continue;
        // Half a unit of length, expressed as a fraction of the segment. At a length of 10 this is
        // 0.05, so t may run from -0.05 to 1.05, and the strip reaches half a unit beyond both
        // ends.
        const double tol = 0.5 / len;
        if (t >= -tol && t <= 1 + tol)
            return true;
        // On the outer side of a bend the strips of two segments leave a wedge open. A circle
        // around the shared node closes it. The first node is excluded and the last one is not
        // tested, so the two ends of the profile stay straight and are not rounded.
        if (k > 0 && std::hypot(AX - ax, AY - ay) < buffer)
            return true;
    }
    return false;
}

bool TekKvXYZPoints::IsPointWithinRegion(double AX, double AY, const TqmCoords *ARegion)
{
    return !ARegion || PointInPolygon(AX, AY, *ARegion);
}

bool TekKvXYZPoints::IsPointOutsideRegion(double AX, double AY, const TqmCoords *ARegion)
{
    // Without a region this returns true, as IsPointWithinRegion does. No region is therefore no
    // limit in either sense, and the two functions are not opposites of each other in that case.
    return !ARegion || !PointInPolygon(AX, AY, *ARegion);
}

// ---------------------------------------------------------------- insertion

int TekKvXYZPoints::EditAddPoint(const QString &AIDStr, double AX, double AY, double AZ, bool AValidateInsert,
                                 const QString &AGuidString)
{
    // Adds a point to the list alone and returns its index, or -1 when it is refused. The record,
    // the selection and the log entry are the caller's part; EditInsertPointAt shows the full
    // order.
    if (AValidateInsert) {
        // The minimum distance is measured in three dimensions and against the selected points,
        // not against all points. With a minimum of 1 and a selected point at (0,0,0), the
        // position (0.6,0.6,0) is refused at a distance of about 0.85, while (1,0,0) is accepted
        // because the distance must be smaller.
        for (int i : SelectedIndexes()) {
            const TekXYZPoint &s = FPoints[size_t(i)];
            if (std::sqrt((s.Easting - AX) * (s.Easting - AX) + (s.Northing - AY) * (s.Northing - AY)
                          + (s.Elevation - AZ) * (s.Elevation - AZ))
                < FEditSettings.NewPointMinDistance)
                return -1;
        }
        if (TekKvDatasetTabular *ds = EditDatasetTabular()) {
            const TqmExtent &e = ds->GetExtent();
            // An extent without area limits nothing.
            if (e.Populated2D() && (AX < e.MinX() || AX > e.MaxX() || AY < e.MinY() || AY > e.MaxY())) {
                if (TekKalvoraGlobal *g = KalvoraGlobal())
                    g->ShowStatusText(QStringLiteral("Can not insert point outside extent of edited dataset"));
                return -1;
            }
        }
    }
    TekXYZPoint p = CreatePoint();
    // A readable GUID replaces the one the new point was created with; an empty or unreadable text
    // leaves the created one in place.
    if (!AGuidString.isEmpty())
        if (const QUuid u = QUuid::fromString(AGuidString.trimmed()); !u.isNull())
            p.Uid = u;
    p.IDStr = AIDStr;
    p.Easting = AX;
    p.Northing = AY;
    p.Elevation = AZ;
    p.OrigElevation = AZ;
    p.ValueScaleX = p.ValueScaleY = p.ValueScaleZ = 1;
    p.ValueColor = 0;
    // Negative settings become 0 before the conversion to 16 bits; without this, -1 would turn
    // into 65535.
    p.PointType = std::uint16_t(std::max(0, FEditSettings.NewPointType));
    p.Quality = std::uint16_t(std::max(0, FEditSettings.NewPointQuality));
    p.ElevationSTD = FEditSettings.NewPointElevationSTD;
    p.PointValue = FEditSettings.NewPointValue;
    p.PointValueSTD = FEditSettings.NewPointValueSTD;
    p.Author = FEditSettings.Author;
    p.EditDate = NowDays();
    p.Remark.clear();
    // The first point of the set opens a line, and later ones continue the line that is there.
    p.StartsNewLine = FPoints.empty();
    FPoints.push_back(std::move(p));
    EditPointsStructureChanged();
    SetEdited(true);
    return PointCount() - 1;
}

TekXYZStackSnapResult TekKvXYZPoints::EditPointSnap(TekKvXYZPoints *ATarget, int ATargetIndex, double AX, double AY,
                                                    double AZ) const
{
    // Computes where a point would go and changes nothing itself, which is why it can be const. If
    // there is no snap, the result holds the position that was passed in.
    const TekXYZEditSettings &s = FEditSettings;
    TekXYZStackSnapResult r;
    r.Easting = AX;
    r.Northing = AY;
    r.Elevation = AZ;
    r.STD = s.NewPointElevationSTD;
    if (!ATarget || ATargetIndex < 0 || ATargetIndex >= ATarget->PointCount())
        return r;
    // The STD of the target is used by its own setting and does not require that snapping is
    // active, so it can apply although the position stays as it was.
    if (s.SnapXYZSTD)
        r.STD = ATarget->SnapSTD;
    const QString prefix = ATarget->SnapPrefix.isEmpty() ? QString() : ATarget->SnapPrefix + QLatin1Char('_');
    // Never to a point of this set.
    if (ATarget != this && s.SnapXYZ && s.SnapActive) {
        const TekXYZPoint &t = ATarget->Point(ATargetIndex);
        r.Easting = t.Easting;
        r.Northing = t.Northing;
        r.Elevation = t.Elevation;
        r.SnapType = pstX | pstY | pstZ;
        // The snap ID names the target: the prefix, an underscore and the target's UID, or the UID
        // alone when the prefix is empty. With InheritSnapID the target's own snap ID is passed
        // on, so the link leads to what the target itself was snapped to.
        r.SnapID = s.InheritSnapID ? t.SnapID : prefix + t.Uid.toString(QUuid::WithBraces);
        r.Snapped = true;
        r.Info = t.Remark.isEmpty() ? t.IDStr : t.Remark;
    }
    return r;
}

bool TekKvXYZPoints::EditSnapPointToPoint(int AIndex, TekKvXYZPoints *ATarget, int ATargetIndex)
{
    if (AIndex < 0 || AIndex >= PointCount())
        return false;
    TekXYZPoint &p = FPoints[size_t(AIndex)];
    const TekXYZStackSnapResult r = EditPointSnap(ATarget, ATargetIndex, p.Easting, p.Northing, p.Elevation);
    p.Easting = r.Easting;
    p.Northing = r.Northing;
    p.Elevation = r.Elevation;
    p.OrigElevation = p.Elevation;
    // An old snap is cleared first, so a point that finds no target now does not keep a link to
    // its former one. The new snap data and the STD are stored when the table is bound, since they
    // exist to be written to the record.
    p.SnapType = 0;
    p.SnapID.clear();
    if (FEditState->FieldsBound) {
        p.SnapType = r.SnapType;
        p.SnapID = r.SnapID;
        p.ElevationSTD = r.STD;
    }
    if (r.SnapType != 0)
        EditPointsMoved();
    return r.SnapType != 0;
}

TekXYZStackSnapResult TekKvXYZPoints::EditStackSnap(const TekXYZStackSnapTarget &ATarget, double AX, double AY,
                                                    double AZ) const
{
    // Snapping in plan and snapping in height are decided separately, and SnapType collects a bit
    // for each coordinate that was taken. The snap ID is set by the plan snap alone; a point
    // snapped just in height keeps it empty. As in EditPointSnap, nothing is changed here.
    const TekXYZEditSettings &s = FEditSettings;
    TekXYZStackSnapResult r;
    r.Easting = AX;
    r.Northing = AY;
    r.Elevation = AZ;
    r.STD = s.NewPointElevationSTD;
    const bool useSTD = ATarget.ODV ? s.SnapODVSTD : s.SnapWellSTD;
    const bool toXY = ATarget.ODV ? s.SnapODVXY : s.SnapWellXY;
    const bool toLayer = ATarget.ODV ? s.SnapODVLayer : s.SnapWellLayer;
    const double limit = ATarget.ODV ? s.SnapODVLayerDistance : s.SnapWellLayerDistance;
    if (useSTD)
        r.STD = ATarget.SnapSTD;
    const QString prefix = ATarget.SnapPrefix.isEmpty() ? QString() : ATarget.SnapPrefix + QLatin1Char('_');
    // Without a layer there is nothing to snap to, but the STD chosen above is still returned.
    if (!ATarget.HasLayer)
        return r;
    if (toXY && s.SnapActive) {
        r.Easting = ATarget.Easting;
        r.Northing = ATarget.Northing;
        r.SnapType |= pstX | pstY;
        r.SnapID = prefix + ATarget.Label;
        r.Snapped = true;
    }
    if (toLayer && s.SnapActive) {
        // The nearer boundary of the layer, when within the limit (an
        // absolute distance: a pointer outside the layer counts too).
        const double top = ATarget.Elevation - ATarget.LayerTop, bottom = ATarget.Elevation - ATarget.LayerBottom;
        const double dTop = std::abs(top - AZ), dBottom = std::abs(AZ - bottom);
        if (dBottom > dTop) {
            if (dTop < limit) {
                r.Elevation = top;
                r.SnapType |= pstZ;
                r.Snapped = true;
            }
        } else if (dBottom < limit) {
            r.Elevation = bottom;
            r.SnapType |= pstZ;
            r.Snapped = true;
        }
    }
    if (r.Snapped) {
        if (ATarget.ODV) {
            r.Info = ATarget.LayerText;
        } else if (ATarget.Symbol) {
            const TqmSymbolFieldTypes fields{TqmSymbolFieldType::sftValue, TqmSymbolFieldType::sftCode,
                                             TqmSymbolFieldType::sftText};
            r.Info = QStringLiteral("Layer ") + QString::number(ATarget.LayerNumber) + QStringLiteral(", ")
                     + ATarget.Symbol->GetLegendText(fields);
            r.Symbol = ATarget.Symbol;
        } else {
            r.Info = ATarget.LayerText;
        }
    }
    return r;
}

bool TekKvXYZPoints::EditSnapPointToStack(int AIndex, const TekXYZStackSnapTarget &ATarget)
{
    if (AIndex < 0 || AIndex >= PointCount())
        return false;
    TekXYZPoint &p = FPoints[size_t(AIndex)];
    const TekXYZStackSnapResult r = EditStackSnap(ATarget, p.Easting, p.Northing, p.Elevation);
    // Coordinates are taken over by their bits, so a snap in height alone leaves easting and
    // northing where the user placed the point.
    if (r.SnapType & pstX)
        p.Easting = r.Easting;
    if (r.SnapType & pstY)
        p.Northing = r.Northing;
    if (r.SnapType & pstZ)
        p.Elevation = r.Elevation;
    p.OrigElevation = p.Elevation;
    p.SnapType = 0;
    p.SnapID.clear();
    if (FEditState->FieldsBound) {
        p.SnapType = r.SnapType;
        p.SnapID = r.SnapID;
        p.ElevationSTD = r.STD;
    }
    if (r.SnapType != 0)
        EditPointsMoved();
    return r.SnapType != 0;
}

int TekKvXYZPoints::EditInsertPointAtStack(double AX, double AY, double AZ, const TekXYZStackSnapTarget &ATarget)
{
    // The steps build on each other: the point, its attributes, the snap, the record, the
    // selection, and the log entry last, so that the entry holds the record in its final state. A
    // refused position ends here before anything was changed, apart from the ID that was used.
    const int i = EditAddPoint(EditGetNextIDStr(), AX, AY, AZ, true, QString());
    if (i < 0)
        return -1;
    // The type and remark of a well layer's symbol, when asked for.
    const TekXYZStackSnapResult r = EditStackSnap(ATarget, AX, AY, AZ);
    if (FEditSettings.NewPointLayerSymbol && !ATarget.ODV && r.Symbol) {
        const TqmSymbolFieldTypes text{TqmSymbolFieldType::sftText};
        // The symbol's value is limited to what the 16-bit point type can hold: -5 becomes 0 and
        // 70000 becomes 65535.
        FPoints[size_t(i)].PointType = std::uint16_t(std::clamp(r.Symbol->Value(), 0, 65535));
        FPoints[size_t(i)].Remark = r.Symbol->GetLegendText(text);
    }
    EditSnapPointToStack(i, ATarget);
    EditAddRecordForXYZPoint(i);
    EditUpdateRecordFromXYZPoint(i);
    SelectObject(i, true);
    UpdatePointsSimple();
    EditorUpdatePointAdded(i, true);
    return i;
}

int TekKvXYZPoints::EditInsertPointAt(double AX, double AY, double AZ, TekKvXYZPoints *ATarget, int ATargetIndex)
{
    const int i = EditAddPoint(EditGetNextIDStr(), AX, AY, AZ, true, QString());
    if (i < 0)
        return -1;
    // A null target or an invalid index is allowed here and means that the point stays where it
    // was placed. The snap comes before the record is made, so the record gets the snapped
    // position and the snap ID from the start.
    EditSnapPointToPoint(i, ATarget, ATargetIndex);
    EditAddRecordForXYZPoint(i);
    EditUpdateRecordFromXYZPoint(i);
    SelectObject(i, true);
    UpdatePointsSimple();
    EditorUpdatePointAdded(i, true);
    return i;
}

bool TekKvXYZPoints::EditSelectedPointsSnapped() const
{
    // One snapped point among the selected ones is enough for true. The mouse handlers use this to
    // block the whole drag, as moving the others alone would pull the selection apart.
    for (int i : SelectedIndexes())
        if (FPoints[size_t(i)].SnapType != 0)
            return true;
    return false;
}

// ---------------------------------------------------------------- dragging

namespace {

TekKvToolType ActiveTool()
{
    TekKalvoraGlobal *g = KalvoraGlobal();
    return g ? g->ActiveToolType() : TekKvToolType::ttDefault;
}

} // namespace

bool TekKvXYZPoints::EditDragging() const
{
    return FEditState->Dragging;
}

void TekKvXYZPoints::EditPointMouseDown(int AIndex, Qt::MouseButton AButton, TShiftState AShift, int X, int Y)
{
    if (!EditDataset() || AIndex < 0 || AIndex >= PointCount())
        return;
    // Prepares a possible drag and handles selection by clicking. It needs an open edit table;
    // without one, clicks on points do nothing here.
    TekXYZPointsEditState &st = *FEditState;
    const TekKvToolType tool = ActiveTool();
    const bool ctrl = AShift.contains(TShiftStateItem::ssCtrl);
    if (tool == TekKvToolType::ttXYZMove && AButton == Qt::LeftButton && !ctrl) {
        // Determined at the press and then used for the whole drag, so the mouse moves do not have
        // to go through the selection to find out.
        st.EditSnapped = EditSelectedPointsSnapped();
        if (FPoints[size_t(AIndex)].Selected) {
            const TekXYZPoint &p = FPoints[size_t(AIndex)];
            st.Dragging = true;
            st.DragStart[0] = p.Easting;
            st.DragStart[1] = p.Northing;
            st.DragStart[2] = p.Elevation;
            SelectObject(AIndex, true); // the dragged point becomes the current one
            // The snapshot comes after SelectObject, because that call moves the point to the end
            // of the selection. EditMoveFinish pairs points and snapshots by their place in the
            // selection, so the order must not change after this line.
            EditMovePrepare();
        }
    }
    if (AButton == Qt::LeftButton) {
        // With Ctrl the click toggles the point. Without it, a click on an unselected point clears
        // the selection but does not select the point.
        if (ctrl) {
            if (FPoints[size_t(AIndex)].Selected)
                UnSelectObject(AIndex, true);
            else
                SelectObject(AIndex, true);
        } else if ((tool == TekKvToolType::ttDefault || tool == TekKvToolType::ttXYZMove)
                   && !FPoints[size_t(AIndex)].Selected) {
            UnselectAll(true);
        }
    }
    const int c = SelectedPoint();
    if (c >= 0) {
        const TekXYZPoint &p = FPoints[size_t(c)];
        osg::Vec3d v;
        // Notes where the pointer meets the horizontal plane at the current point's height and the
        // vertical plane at its northing. Both are noted because Alt may be pressed or released
        // during the drag. In the scene, y is the height and z is the northing. A pointer ray that
        // misses a plane makes the matching flag false.
        st.LastXZValid = ScreenPointToPlaneXZ(X, Y, ElevationToSceneY(p.Elevation), v);
        std::copy(v.ptr(), v.ptr() + 3, st.LastXZ);
        st.LastXYValid = ScreenPointToPlaneXY(X, Y, NorthingToSceneZ(p.Northing), v);
        std::copy(v.ptr(), v.ptr() + 3, st.LastXY);
        st.LastAlt = AShift.contains(TShiftStateItem::ssAlt);
    }
}

void TekKvXYZPoints::EditPointMouseMove(int AIndex, TShiftState AShift, int X, int Y)
{
    TekXYZPointsEditState &st = *FEditState;
    // Only a drag that began on a selected point moves anything; a mere
    // pass of the pointer over a selected point does not.
    if (!EditDataset() || !st.Dragging || st.EditSnapped || ActiveTool() != TekKvToolType::ttXYZMove)
        return;
    if (AIndex < 0 || AIndex >= PointCount() || !FPoints[size_t(AIndex)].Selected)
        return;
    const int c = SelectedPoint();
    if (c < 0)
        return;
    const bool alt = AShift.contains(TShiftStateItem::ssAlt);
    osg::Vec3d v;
    // When Alt changes during the drag, the movement switches to the other plane. Both reference
    // positions are taken anew at the present pointer, or the points would jump by the distance
    // covered in the other plane.
    if (alt != st.LastAlt) {
        const TekXYZPoint &p = FPoints[size_t(c)];
        st.LastXZValid = ScreenPointToPlaneXZ(X, Y, ElevationToSceneY(p.Elevation), v);
        std::copy(v.ptr(), v.ptr() + 3, st.LastXZ);
        st.LastXYValid = ScreenPointToPlaneXY(X, Y, NorthingToSceneZ(p.Northing), v);
        std::copy(v.ptr(), v.ptr() + 3, st.LastXY);
    }
    st.LastAlt = alt;
    const std::vector<int> sel = SelectedIndexes();
    bool moved = false;
    if (alt) {
        if (ScreenPointToPlaneXY(X, Y, NorthingToSceneZ(FPoints[size_t(c)].Northing), v)) {
            if (st.LastXYValid) {
                // Just the height is read from the vertical plane; a sideways movement of the
                // pointer with Alt has no effect. The same difference is added to each selected
                // point, so their heights relative to one another stay.
                const double dz = SceneYToElevation(v.y()) - SceneYToElevation(st.LastXY[1]);
                for (int i : sel) {
                    TekXYZPoint &p = FPoints[size_t(i)];
                    p.Elevation += dz;
                    // OrigElevation has to follow, because EditUpdateXYZPointFromRecord compares
                    // the record's elevation with it to find out whether the user changed the
                    // cell.
                    p.OrigElevation = p.Elevation;
                    EditorUpdatePointChanged(i);
                }
                moved = true;
            }
            std::copy(v.ptr(), v.ptr() + 3, st.LastXY);
            st.LastXYValid = true;
        }
    } else if (ScreenPointToPlaneXZ(X, Y, ElevationToSceneY(FPoints[size_t(c)].Elevation), v)) {
        double e = SceneXToEasting(v.x()), n = SceneZToNorthing(v.z());
        // The pointer is held inside the edited dataset's extent.
        if (TekKvDatasetTabular *ds = EditDatasetTabular()) {
            const TqmExtent &ext = ds->GetExtent();
            if (ext.Populated2D()) {
                // The pointer is limited, not the points. Other selected points may still be
                // pushed over the border when they lie further out than the grabbed place; the
                // release of the button counts and reports them.
                e = std::clamp(e, ext.MinX(), ext.MaxX());
                n = std::clamp(n, ext.MinY(), ext.MaxY());
            }
        }
        // Without a valid former position there is no difference to apply. The step then just
        // stores the pointer position, and the movement begins with the next one.
        if (st.LastXZValid) {
            const double de = e - SceneXToEasting(st.LastXZ[0]), dn = n - SceneZToNorthing(st.LastXZ[2]);
            for (int i : sel) {
                TekXYZPoint &p = FPoints[size_t(i)];
                p.Easting += de;
                p.Northing += dn;
                EditorUpdatePointChanged(i);
            }
            moved = true;
        }
        // The limited position is stored, not the raw one. With a border at 1000, going from 995
        // to 1010 moves the points by 5, a following 1005 moves them by 0, and they return when
        // the pointer is back inside. Storing 1010 would shift them away from the pointer.
        st.LastXZ[0] = EastingToSceneX(e);
        st.LastXZ[1] = v.y();
        st.LastXZ[2] = NorthingToSceneZ(n);
        st.LastXZValid = true;
    }
    if (!moved)
        return;
    // During the drag just the points and the display change. The records, the author and date and
    // the log entry follow once, in EditMoveFinish, when the button is released.
    EditPointsMoved();
    SetEdited(true);
    const TekXYZPoint &p = FPoints[size_t(c)];
    // Shows the total shift of the current point since the press, not the last step.
    if (TekKalvoraGlobal *g = KalvoraGlobal())
        g->ShowStatusText(QStringLiteral("X=") + FloatToStrFixed(p.Easting - st.DragStart[0], 1) + QStringLiteral(" Y=")
                          + FloatToStrFixed(p.Northing - st.DragStart[1], 1) + QStringLiteral(" Z=")
                          + FloatToStrFixed(p.Elevation - st.DragStart[2], 1));
}

void TekKvXYZPoints::EditPointMouseUp(int AIndex, Qt::MouseButton AButton, TShiftState AShift, int X, int Y)
{
    if (!EditDataset() || AIndex < 0 || AIndex >= PointCount())
        return;
    TekXYZPointsEditState &st = *FEditState;
    const TekKvToolType tool = ActiveTool();
    if (tool == TekKvToolType::ttDefault && !AShift.contains(TShiftStateItem::ssCtrl)
        && !FPoints[size_t(AIndex)].Selected)
        UnselectAll(true);
    if (tool != TekKvToolType::ttXYZMove)
        return;
    // Finishes the drag with one log entry for the whole movement, however many mouse moves it
    // had. A press and release without movement stays below the threshold in EditMoveFinish and
    // logs nothing.
    if (st.Dragging) {
        st.Dragging = false;
        EditMoveFinish(false, false);
    }
    UpdatePointsSimple();
    st.EditSnapped = EditSelectedPointsSnapped();
    // This is a notice after the fact: the points outside are counted and reported but not moved
    // back. An extent without area is not checked, as in EditAddPoint.
    int outside = 0;
    if (TekKvDatasetTabular *ds = EditDatasetTabular()) {
        const TqmExtent &ext = ds->GetExtent();
        if (ext.Populated2D())
            for (int i : SelectedIndexes()) {
                const TekXYZPoint &p = FPoints[size_t(i)];
                if (p.Easting < ext.MinX() || p.Easting > ext.MaxX() || p.Northing < ext.MinY()
                    || p.Northing > ext.MaxY())
                    ++outside;
            }
    }
    if (outside > 0)
        AskUser(QString::number(outside)
                    + QStringLiteral(" points has been dragged outside the edited dataset extent!"),
                TMsgDlgType::mtWarning, {TMsgDlgBtn::mbOK});
}

// ---------------------------------------------------------------- moves

void TekKvXYZPoints::EditMoveSelectedBy(double ADEasting, double ADNorthing)
{
    // Changes the points and the display alone. For the records and the log, EditMovePrepare has
    // to run before the first shift and EditMoveFinish after the last one.
    const std::vector<int> sel = SelectedIndexes();
    if (sel.empty() || (ADEasting == 0 && ADNorthing == 0))
        return;
    for (int i : sel) {
        TekXYZPoint &p = FPoints[size_t(i)];
        p.Easting += ADEasting;
        p.Northing += ADNorthing;
        EditorUpdatePointChanged(i);
    }
    UpdateLabelPositions();
    EditPointsMoved();
    SetEdited(true);
}

void TekKvXYZPoints::EditMovePrepare()
{
    // Stores position, record and a full copy of each selected point, in the order of the
    // selection. Call it before the first change and leave the selection as it is until
    // EditMoveFinish; a former snapshot is discarded.
    FEditState->BeforeMove.clear();
    for (int i : SelectedIndexes()) {
        const TekXYZPoint &p = FPoints[size_t(i)];
        TekXYZPointsEditState::TBefore b{i, p.Easting, p.Northing, p.Elevation, {}, p};
        b.Record = EditRecordValues(EditFindRecord(p.Uid.toString(QUuid::WithBraces)));
        FEditState->BeforeMove.push_back(std::move(b));
    }
}

void TekKvXYZPoints::EditMoveFinish(bool AUndo, bool ARedo)
{
    // Compares the selection with the snapshots of EditMovePrepare, pair by pair. Without a
    // preparation there are no pairs and nothing is written or logged.
    const std::vector<int> sel = SelectedIndexes();
    auto &before = FEditState->BeforeMove;
    bool moved = false;
    for (size_t k = 0; k < sel.size() && k < before.size(); ++k) {
        TekXYZPoint &p = FPoints[size_t(sel[k])];
        // A shift of 0.01 or less along each axis does not count as a move, so 0.004 stamps no
        // author or date. One point above the limit is enough for the whole selection to be
        // written and logged, but just the points that moved that far get the new author and date.
        if (std::fabs(p.Easting - before[k].E) > 0.01 || std::fabs(p.Northing - before[k].N) > 0.01
            || std::fabs(p.Elevation - before[k].Z) > 0.01) {
            moved = true;
            // A replay restores author and date itself.
            if (!AUndo && !ARedo) {
                p.EditDate = NowDays();
                p.Author = FEditSettings.Author;
            }
        }
    }
    TekXYZPointEditLogData *entry = nullptr;
    if (moved) {
        auto data = std::make_unique<TekXYZPointEditLogData>();
        data->EditOperation = TekXYZPointEditOperation::peoMove;
        for (size_t k = 0; k < sel.size() && k < before.size(); ++k) {
            // The record is written before its values are read for RecordAfter below; the other
            // way round, redo would restore the position before the move.
            EditUpdateRecordFromXYZPoint(sel[k]);
            const TekXYZPoint &p = FPoints[size_t(sel[k])];
            TekKvEditLogEntryPoint &e = data->LogEntryPoints.AddNew();
            e.InitFromPoint(p);
            e.UIDStr = PointUID(sel[k]);
            e.EastingDiff = p.Easting - before[k].E;
            e.NorthingDiff = p.Northing - before[k].N;
            e.ElevationDiff = p.Elevation - before[k].Z;
            e.OldEasting = before[k].E;
            e.OldNorthing = before[k].N;
            e.OldElevation = before[k].Z;
            // Author and date come from the copy taken before the move, since the point itself may
            // have been stamped in the loop above.
            e.OldAuthor = before[k].Point.Author;
            e.OldEditDate = before[k].Point.EditDate;
            e.RecordBefore = before[k].Record;
            e.RecordAfter = EditRecordValues(EditFindRecord(e.UIDStr));
        }
        entry = EditAddLogEntry(std::move(data), AUndo, ARedo);
        if (!sel.empty())
            for (IekXYZPointEditor *w : EditorWindows())
                w->XYZPointMoved(this, FPoints[size_t(sel.back())].Uid.toString(QUuid::WithBraces));
    }
    // Emptied once the entry is complete, so that a second call without a new preparation finds no
    // pairs and does not log the same move again.
    before.clear();
    PostMessageToAllForms(2025, 0, 0);
    if (entry)
        EditInterpLocal(*entry);
}

void TekKvXYZPoints::EditTranslateSelected(TekXYZPointTranslateDir ADir, double AOffsetDistance)
{
    // A negative distance moves the points the opposite way. Unlike a drag, each record is written
    // within the loop, and author and date are set without a threshold.
    for (int i : SelectedIndexes()) {
        TekXYZPoint &p = FPoints[size_t(i)];
        switch (ADir) {
        case TekXYZPointTranslateDir::ptdEast: p.Easting += AOffsetDistance; break;
        case TekXYZPointTranslateDir::ptdWest: p.Easting -= AOffsetDistance; break;
        case TekXYZPointTranslateDir::ptdNorth: p.Northing += AOffsetDistance; break;
        case TekXYZPointTranslateDir::ptdSouth: p.Northing -= AOffsetDistance; break;
        case TekXYZPointTranslateDir::ptdUp: p.Elevation += AOffsetDistance; break;
        case TekXYZPointTranslateDir::ptdDown: p.Elevation -= AOffsetDistance; break;
        }
        p.OrigElevation = p.Elevation;
        p.EditDate = NowDays();
        p.Author = FEditSettings.Author;
        EditUpdateRecordFromXYZPoint(i);
        EditorUpdatePointChanged(i);
    }
    EditPointsMoved();
    SetEdited(true);
}

void TekKvXYZPoints::EditDeleteIndexes(std::vector<int> AIndexes, TekXYZPointEditLogData *AEntry)
{
    // Works in two passes. The first logs, unselects and deletes the records while the indexes are
    // still right; the second takes the points out of the list. The UIDs are kept as texts because
    // the windows are told after the points are gone. With a null entry nothing is logged.
    std::vector<QString> uids;
    for (int i : AIndexes) {
        const TekXYZPoint &p = FPoints[size_t(i)];
        if (AEntry) {
            TekKvEditLogEntryPoint &e = AEntry->LogEntryPoints.AddNew();
            e.InitFromPoint(p);
            e.UIDStr = PointUID(i);
            e.HasRecord = true;
            e.Record = p;
            // The snapshots are taken before EditDeleteRecord further down, as they are what undo
            // uses to bring back the point and its record.
            e.RecordBefore = EditRecordValues(EditFindRecord(e.UIDStr));
        }
        uids.push_back(p.Uid.toString(QUuid::WithBraces));
        UnSelectObject(i, false);
        EditDeleteRecord(uids.back());
    }
    std::sort(AIndexes.begin(), AIndexes.end());
    // An index given twice would otherwise take out the point that moved into the freed place.
    AIndexes.erase(std::unique(AIndexes.begin(), AIndexes.end()), AIndexes.end());
    // Goes from the highest index to the lowest. Taking out 3 before 7 would move the second point
    // to 6, and the wrong one would be erased.
    for (auto it = AIndexes.rbegin(); it != AIndexes.rend(); ++it) {
        const bool startsLine = FPoints[size_t(*it)].StartsNewLine;
        FPoints.erase(FPoints.begin() + *it);
        // The start of a line passes to the next point. If a line starts at index 3 and that point
        // goes, the point that moves to 3 starts the line; otherwise it would be joined to the
        // line before it.
        if (startsLine && size_t(*it) < FPoints.size())
            FPoints[size_t(*it)].StartsNewLine = true;
    }
    EditPointsStructureChanged();
    // Every window hears of every point that went.
    for (const QString &u : uids)
        EditorUpdatePointDeleted(u);
}

void TekKvXYZPoints::EditDeleteSelected()
{
    kv::TWaitCursor wait;
    auto data = std::make_unique<TekXYZPointEditLogData>();
    data->EditOperation = TekXYZPointEditOperation::peoDelete;
    std::vector<int> sel = SelectedIndexes();
    // The entry lists the points with the last selected first; EditLogInsertPoints turns the list
    // round again when the deletion is undone.
    std::reverse(sel.begin(), sel.end());
    EditDeleteIndexes(sel, data.get());
    const TekXYZPointEditLogData *entry = EditAddLogEntry(std::move(data), false, false);
    EditorUpdateSelectionChanged();
    SetEdited(true);
    if (entry)
        EditInterpLocal(*entry);
}

void TekKvXYZPoints::EditFitToSurface()
{
    TekXYZPointsDialogRequest ask;
    ask.Set = this;
    if (!KvObjectEditors().RunRequest(TekXYZPointsDialogRequest::SelectSurfaceKey(), &ask) || !ask.Surface)
        return;
    TekKvObject *surface = ask.Surface;
    // Taken before the loop, so that the fit is logged as one move and can be undone in a single
    // step.
    EditMovePrepare();
    for (int i : SelectedIndexes()) {
        TekXYZPoint &p = FPoints[size_t(i)];
        double z = 0;
        // Snapped points keep the height of their target, and points for which the surface gives
        // no elevation stay as they are.
        if (p.SnapType == 0 && SurfaceElevation(surface, p.Easting, p.Northing, z)) {
            p.Elevation = p.OrigElevation = z;
            EditUpdateRecordFromXYZPoint(i);
            EditorUpdatePointChanged(i);
        }
    }
    EditPointsMoved();
    SetEdited(true);
    EditMoveFinish(false, false);
}

// ---------------------------------------------------------------- undo and redo

void TekKvXYZPoints::EditUndo()
{
    IekXYZPointEditLog *log = EditLog();
    if (!log || !log->UndoEnabled())
        return;
    if (const TekXYZPointEditLogData *e = log->UndoItem()) {
        // The replay appends entries to the log: work on a copy of the points.
        switch (e->EditOperation) {
        // Each operation is undone by its opposite: an insertion by deleting, a deletion by
        // inserting. Moves and attribute changes use the same method both ways and choose the old
        // or new values by the flags.
        case TekXYZPointEditOperation::peoInsert: EditLogDeletePoints(*e, true, false); break;
        case TekXYZPointEditOperation::peoDelete: EditLogInsertPoints(*e, true, false); break;
        case TekXYZPointEditOperation::peoMove: EditLogMovePoints(*e, true, false); break;
        case TekXYZPointEditOperation::peoAttrChange: EditLogSetAttributes(*e, true, false); break;
        }
    }
    // The index moves after the replay, because UndoItem has to return the entry that is being
    // undone. EditRedo does it the other way round.
    log->DecUndoIndex();
    log->IncRedoCount();
    PostMessageToAllForms(2025, 0, 0);
}

void TekKvXYZPoints::EditRedo()
{
    IekXYZPointEditLog *log = EditLog();
    if (!log || !log->RedoEnabled())
        return;
    // Moved first, so that UndoItem returns the entry to be repeated, which lies one step ahead of
    // the last one still in effect.
    log->IncUndoIndex();
    log->DecRedoCount();
    if (const TekXYZPointEditLogData *e = log->UndoItem()) {
        switch (e->EditOperation) {
        case TekXYZPointEditOperation::peoInsert: EditLogInsertPoints(*e, false, true); break;
        case TekXYZPointEditOperation::peoDelete: EditLogDeletePoints(*e, false, true); break;
        case TekXYZPointEditOperation::peoMove: EditLogMovePoints(*e, false, true); break;
        case TekXYZPointEditOperation::peoAttrChange: EditLogSetAttributes(*e, false, true); break;
        }
    }
    PostMessageToAllForms(2025, 0, 0);
}

void TekKvXYZPoints::EditLogDeletePoints(const TekXYZPointEditLogData &AEntry, bool AUndo, bool ARedo)
{
    auto data = std::make_unique<TekXYZPointEditLogData>();
    data->EditOperation = TekXYZPointEditOperation::peoDelete;
    std::vector<int> indexes;
    // Points are found by UID, as their indexes may have changed since the entry was made. Those
    // that no longer exist are skipped.
    for (int k = 0; k < AEntry.LogEntryPoints.Count(); ++k)
        if (const int i = EditGetXYZPoint(AEntry.LogEntryPoints.Items(k).UIDStr); i >= 0)
            indexes.push_back(i);
    EditDeleteIndexes(indexes, data.get());
    const TekXYZPointEditLogData *entry = EditAddLogEntry(std::move(data), AUndo, ARedo);
    EditorUpdateSelectionChanged();
    if (entry)
        EditInterpLocal(*entry);
    SetEdited(true);
    if (TekKalvoraGlobal *g = KalvoraGlobal())
        g->RefreshCurrentViewer();
}

void TekKvXYZPoints::EditLogInsertPoints(const TekXYZPointEditLogData &AEntry, bool AUndo, bool ARedo)
{
    auto data = std::make_unique<TekXYZPointEditLogData>();
    data->EditOperation = TekXYZPointEditOperation::peoInsert;
    // Deleted points come back in the order they had before (the entry lists them last first).
    std::vector<const TekKvEditLogEntryPoint *> pts;
    for (int k = 0; k < AEntry.LogEntryPoints.Count(); ++k)
        pts.push_back(&AEntry.LogEntryPoints.Items(k));
    if (AEntry.EditOperation == TekXYZPointEditOperation::peoDelete)
        std::reverse(pts.begin(), pts.end());
    std::vector<QUuid> added;
    for (const TekKvEditLogEntryPoint *ep : pts) {
        // A UID must occur once in the set, since points and records are tied by it; a second copy
        // would also get a second record.
        if (EditGetXYZPoint(ep->UIDStr) >= 0)
            continue; // the point is there already
        // The stored copy brings back every member of the point. Without it, a new point gets the
        // UID, the ID and the position from the entry, and its other members stay as CreatePoint
        // sets them.
        TekXYZPoint p = ep->HasRecord ? ep->Record : CreatePoint();
        if (!ep->HasRecord) {
            p.Uid = QUuid::fromString(ep->UIDStr);
            p.IDStr = ep->IDStr;
            p.Easting = ep->Easting;
            p.Northing = ep->Northing;
            p.Elevation = p.OrigElevation = ep->Elevation;
        }
        // The copy may have been taken while the point was selected. The flag is cleared so that
        // it does not disagree with the selection list; SelectObject sets both further down.
        p.Selected = false;
        p.StartsNewLine = FPoints.empty();
        FPoints.push_back(p);
        const int i = PointCount() - 1;
        // The record as it was, every column; else one made from the point.
        const std::vector<QVariant> &rec =
            AEntry.EditOperation == TekXYZPointEditOperation::peoDelete ? ep->RecordBefore : ep->RecordAfter;
        if (EditDataset() && rec.size() == size_t(EditDataset()->FieldCount()))
            EditAppendRecordValues(rec);
        else {
            EditAddRecordForXYZPoint(i);
            EditUpdateRecordFromXYZPoint(i);
        }
        added.push_back(p.Uid);
        TekKvEditLogEntryPoint &e = data->LogEntryPoints.AddNew();
        e.InitFromPoint(p);
        e.UIDStr = ep->UIDStr;
        e.HasRecord = true;
        e.Record = p;
        e.RecordAfter = rec;
    }
    EditPointsStructureChanged();
    // Selected after the list was handed over, with the index looked up again by UID. The restored
    // points are added to the end of the list, not at their former places.
    for (const QUuid &u : added)
        SelectObject(EditGetXYZPoint(u.toString(QUuid::WithBraces)), false);
    UpdateCommonMaterial();
    UpdatePointsSimple();
    EditorUpdateSelectionChanged();
    const std::vector<IekXYZPointEditor *> windows = EditorWindows();
    for (const QUuid &u : added)
        for (IekXYZPointEditor *w : windows)
            w->XYZPointAdded(this, u.toString(QUuid::WithBraces));
    if (const TekXYZPointEditLogData *entry = EditAddLogEntry(std::move(data), AUndo, ARedo))
        EditInterpLocal(*entry);
    SetEdited(true);
    if (TekKalvoraGlobal *g = KalvoraGlobal())
        g->RefreshCurrentViewer();
}

void TekKvXYZPoints::EditLogMovePoints(const TekXYZPointEditLogData &AEntry, bool AUndo, bool ARedo)
{
    // The replay runs as an ordinary move of the selection: exactly the points of the entry that
    // still exist are selected, the snapshots are taken, the positions set and the move finished,
    // which writes the new log entry.
    UnselectAll(false);
    std::vector<const TekKvEditLogEntryPoint *> found;
    for (int k = 0; k < AEntry.LogEntryPoints.Count(); ++k) {
        const TekKvEditLogEntryPoint &ep = AEntry.LogEntryPoints.Items(k);
        if (const int i = EditGetXYZPoint(ep.UIDStr); i >= 0) {
            SelectObject(i, false);
            found.push_back(&ep);
        }
    }
    EditorUpdateSelectionChanged();
    EditMovePrepare();
    for (const TekKvEditLogEntryPoint *ep : found) {
        const int i = EditGetXYZPoint(ep->UIDStr);
        TekXYZPoint &p = FPoints[size_t(i)];
        // Exact positions (no sums of offsets), and author and date as they were.
        if (AUndo) {
            p.Easting = ep->OldEasting;
            p.Northing = ep->OldNorthing;
            p.Elevation = ep->OldElevation;
            p.Author = ep->OldAuthor;
            p.EditDate = ep->OldEditDate;
        } else {
            p.Easting = ep->Easting;
            p.Northing = ep->Northing;
            p.Elevation = ep->Elevation;
            p.Author = ep->Author;
            p.EditDate = ep->EditDate;
        }
        p.OrigElevation = p.Elevation;
        EditorUpdatePointChanged(i);
    }
    EditPointsMoved();
    EditMoveFinish(AUndo, ARedo);
    // The records as they were before (undo) or after (redo) the move.
    for (const TekKvEditLogEntryPoint *ep : found) {
        const std::vector<QVariant> &rec = AUndo ? ep->RecordBefore : ep->RecordAfter;
        if (!rec.empty())
            EditWriteRecordValues(ep->UIDStr, rec);
    }
    SetEdited(true);
}

void TekKvXYZPoints::EditLogSetAttributes(const TekXYZPointEditLogData &AEntry, bool AUndo, bool ARedo)
{
    auto data = std::make_unique<TekXYZPointEditLogData>();
    data->EditOperation = TekXYZPointEditOperation::peoAttrChange;
    TSqlQuery *q = EditDataset();
    for (int k = 0; k < AEntry.LogEntryPoints.Count(); ++k) {
        const TekKvEditLogEntryPoint &ep = AEntry.LogEntryPoints.Items(k);
        const int i = EditGetXYZPoint(ep.UIDStr);
        if (i < 0)
            continue;
        // Undo writes the old value, redo the new one. The new entry notes what the record
        // actually had as its old value, which is empty if there is no record or no such column.
        const QString value = AUndo ? ep.FieldValueOld : ep.FieldValueNew;
        QString current;
        if (q && EditFindRecord(ep.UIDStr) >= 0) {
            const int f = q->FindFieldIndex(ep.FieldName);
            if (f >= 0) {
                current = q->AsString(f);
                FEditState->UpdatingDataset = true;
                q->Edit();
                q->SetAsString(f, value);
                q->Post();
                FEditState->UpdatingDataset = false;
            }
        }
        // The point follows at once (else its next write would bring the value back).
        TekXYZPoint &p = FPoints[size_t(i)];
        const QString field = ep.FieldName.toLower();
        if (field == QLatin1String("pointtype"))
            p.PointType = std::uint16_t(value.toInt());
        else if (field == QLatin1String("quality"))
            p.Quality = std::uint16_t(value.toInt());
        else if (field == QLatin1String("remark"))
            p.Remark = value;
        else if (field == QLatin1String("snapid")) {
            // Removing a snap clears the ID and the type together, but the entry names just the ID
            // as changed. Undo therefore takes the type from the entry, which was filled before
            // the change, and redo sets it to 0. The record is written again so that both columns
            // agree.
            p.SnapID = value;
            if (AUndo && ep.SnapType != 0)
                p.SnapType = ep.SnapType;
            else if (!AUndo)
                p.SnapType = 0;
            EditUpdateRecordFromXYZPoint(i);
        } else if (field != QLatin1String("pointtype") && field != QLatin1String("quality")
                   && field != QLatin1String("remark")) {
            // For the other columns the record has just been given the value, so the point reads
            // it from there; the conversions from text are thus kept in one place.
            EditUpdateXYZPointFromRecord(ep.UIDStr, false);
        }
        EditorUpdatePointChanged(i);
        TekKvEditLogEntryPoint &e = data->LogEntryPoints.AddNew();
        e.InitFromPoint(p);
        e.UIDStr = ep.UIDStr;
        e.FieldName = ep.FieldName;
        e.FieldValueOld = current;
        e.FieldValueNew = value;
    }
    EditAddLogEntry(std::move(data), AUndo, ARedo);
    SetEdited(true);
}

// ---------------------------------------------------------------- interpolation

void TekKvXYZPoints::EditInterpLocal(const TekXYZPointEditLogData &AEntry)
{
    using Op = TekXYZPointEditOperation;
    // Runs when automatic interpolation is on, and just for changes that affect positions or the
    // number of points; attribute changes do not alter the grid. Interpolated is set on success
    // and stays set until the edits are saved, restored or the session is left or started again.
    if (!FEditSettings.InterpAuto || AEntry.EditOperation == Op::peoAttrChange || AEntry.LogEntryPoints.Count() == 0
        || !Services().InterpLocal)
        return;
    if (Services().InterpLocal(this, AEntry))
        FEditState->Interpolated = true;
}

void TekKvXYZPoints::InterpShowWizard()
{
    if (Services().InterpShowWizard)
        Services().InterpShowWizard(this, false);
}

void TekKvXYZPoints::InterpShowWizardFast()
{
    // Sets the same flag as EditInterpLocal, so RestoreEditBackup also knows about grids that were
    // made through the wizard. A missing service counts as no interpolation.
    if (!InterpDestinationCheck())
        return;
    if (Services().InterpShowWizard && Services().InterpShowWizard(this, true))
        FEditState->Interpolated = true;
}

bool TekKvXYZPoints::EditInterpolated() const
{
    return FEditState->Interpolated;
}

// ---------------------------------------------------------------- attribute commands

bool TekKvXYZPoints::EditAskInteger(const QString &ACaption, const QString &AMessage, int AInitial, int &AValue)
{
    IekKvSceneUi *ui = SceneUi();
    if (!ui)
        return false;
    // Asks again until the input is a whole number from 0 to 65535, the range of the 16-bit
    // members it is meant for, or until the user cancels. 70000, -1 and 2.5 are refused. The text
    // stays in the box for correction, and AValue is written on success alone.
    QString text = QString::number(AInitial);
    for (;;) {
        if (!ui->AskText(ACaption, QStringLiteral("Enter a whole number"), text))
            return false;
        bool ok = false;
        const int v = text.trimmed().toInt(&ok);
        if (ok && v >= 0 && v <= 65535) {
            AValue = v;
            return true;
        }
        if (AskUser(AMessage, TMsgDlgType::mtInformation, {TMsgDlgBtn::mbOK, TMsgDlgBtn::mbCancel})
            != TModalResult::mrOk)
            return false;
    }
}

bool TekKvXYZPoints::EditAskReal(const QString &ACaption, double &AValue)
{
    IekKvSceneUi *ui = SceneUi();
    if (!ui)
        return false;
    // The number in the program's own format, as it shows its numbers.
    const QChar separator = ProgramFormatSettings().DecimalSeparator;
    QString text = FloatToStrFixed(0, 1, separator);
    if (!ui->AskText(ACaption, QStringLiteral("Enter a real number"), text))
        return false;
    double v = 0;
    // Values such as infinity are refused too, as they would end up in the points and their
    // records. Unlike EditAskInteger, this asks once and gives up on a wrong input.
    if (!TryStrToFloat(text, v, separator) || !std::isfinite(v)) {
        AskUser(QStringLiteral("The point elevation must be real number!"), TMsgDlgType::mtInformation,
                {TMsgDlgBtn::mbOK, TMsgDlgBtn::mbCancel});
        return false;
    }
    AValue = v;
    return true;
}

void TekKvXYZPoints::EditSetAttribute(const QString &AFieldName, const QString &AValue)
{
    // Changes one attribute of the selected points with a single log entry for all of them. It
    // knows the point type, quality, remark and snap ID; another name leaves the points unchanged.
    auto data = std::make_unique<TekXYZPointEditLogData>();
    data->EditOperation = TekXYZPointEditOperation::peoAttrChange;
    const QString field = AFieldName.toLower();
    for (int i : SelectedIndexes()) {
        TekXYZPoint &p = FPoints[size_t(i)];
        QString old;
        if (field == QLatin1String("pointtype"))
            old = QString::number(p.PointType);
        else if (field == QLatin1String("quality"))
            old = QString::number(p.Quality);
        else if (field == QLatin1String("remark"))
            old = p.Remark;
        else if (field == QLatin1String("snapid")) {
            // Nothing to remove: without a snap type and a snap ID the point is left out of the
            // log entry.
            if (p.SnapType == 0 && p.SnapID.isEmpty())
                continue;
            old = p.SnapID;
        } else
            continue;
        // Points that already have the value are left out. The snap ID is excepted, because a
        // point snapped just in height has an empty ID that equals the empty new value, and its
        // snap type still has to be cleared.
        if (old == AValue && field != QLatin1String("snapid"))
            continue;
        TekKvEditLogEntryPoint &e = data->LogEntryPoints.AddNew();
        // Filled before the point changes, because EditLogSetAttributes reads the former snap type
        // from the entry when it undoes the removal of a snap.
        e.InitFromPoint(p);
        e.UIDStr = PointUID(i);
        e.FieldName = AFieldName;
        e.FieldValueOld = old;
        e.FieldValueNew = AValue;
        if (field == QLatin1String("pointtype"))
            p.PointType = std::uint16_t(AValue.toInt());
        else if (field == QLatin1String("quality"))
            p.Quality = std::uint16_t(AValue.toInt());
        else if (field == QLatin1String("remark"))
            p.Remark = AValue;
        else {
            // For the snap ID the given value is not used: the command exists to remove a snap, so
            // both members are cleared. The point keeps its position.
            p.SnapID.clear();
            p.SnapType = 0;
        }
        EditUpdateRecordFromXYZPoint(i);
        EditorUpdatePointChanged(i);
    }
    EditAddLogEntry(std::move(data), false, false);
    SetEdited(true);
}

void TekKvXYZPoints::EditSetIntegerAttribute(const QString &AField, const QString &ACaption, const QString &AMessage,
                                             bool AQuality)
{
    const std::vector<int> sel = SelectedIndexes();
    // One selected point offers its present value for editing. With several, whose values may
    // differ, the box starts at 0.
    const int initial =
        sel.size() == 1 ? (AQuality ? FPoints[size_t(sel[0])].Quality : FPoints[size_t(sel[0])].PointType) : 0;
    int v = 0;
    if (!EditAskInteger(ACaption, AMessage, initial, v))
        return;
    EditSetAttribute(AField, QString::number(v));
}

void TekKvXYZPoints::EditSetPointTypeDlg()
{
    EditSetIntegerAttribute(QStringLiteral("pointtype"), QStringLiteral("Set Point Type For Selected Points"),
                            QStringLiteral("The point type must be zero or a positive whole number!"), false);
}

void TekKvXYZPoints::EditSetPointQualityDlg()
{
    EditSetIntegerAttribute(QStringLiteral("quality"), QStringLiteral("Set Point Quality For Selected Points"),
                            QStringLiteral("The point quality must be zero or a positive whole number!"), true);
}

void TekKvXYZPoints::EditSetPointRemarkDlg()
{
    const std::vector<int> sel = SelectedIndexes();
    // As with the numbers, the present remark is offered for a single point alone. An empty text
    // that is confirmed removes the remark.
    QString text = sel.size() == 1 ? FPoints[size_t(sel[0])].Remark : QString();
    if (IekKvSceneUi *ui = SceneUi(); ui
                                      && ui->AskText(QStringLiteral("Set Point Remark For Selected Points"),
                                                     QStringLiteral("Enter a new remark"), text))
        EditSetAttribute(QStringLiteral("remark"), text);
    SetEdited(true);
}

void TekKvXYZPoints::EditSetRealMember(const QString &ACaption, int AMember)
{
    double v = 0;
    if (!EditAskReal(ACaption, v))
        return;
    // Member 0 is the elevation and is treated as a move: the snapshots are taken before the loop
    // and EditMoveFinish writes the log entry after it.
    if (AMember == 0)
        EditMovePrepare();
    for (int i : SelectedIndexes()) {
        TekXYZPoint &p = FPoints[size_t(i)];
        switch (AMember) {
        case 0:
            // The continue belongs to the loop, not to the switch: a snapped point keeps the
            // height of its target, and neither its record nor the windows are touched.
            if (p.SnapType != 0)
                continue;
            p.Elevation = p.OrigElevation = v;
            break;
        case 1: p.ElevationSTD = v; break;
        case 2: p.PointValue = v; break;
        default: p.PointValueSTD = v; break;
        }
        EditUpdateRecordFromXYZPoint(i);
        EditorUpdatePointChanged(i);
    }
    if (AMember == 0) {
        EditPointsMoved();
        EditMoveFinish(false, false);
    }
    SetEdited(true);
}

void TekKvXYZPoints::EditSetPointElevationDlg()
{
    EditSetRealMember(QStringLiteral("Set Point Elevation For Selected Points"), 0);
}

void TekKvXYZPoints::EditSetPointElevationSTDDlg()
{
    EditSetRealMember(QStringLiteral("Set Point Elevation STD For Selected Points"), 1);
}

void TekKvXYZPoints::EditSetPointValueDlg()
{
    EditSetRealMember(QStringLiteral("Set Point Value For Selected Points"), 2);
}

void TekKvXYZPoints::EditSetPointValueSTDDlg()
{
    EditSetRealMember(QStringLiteral("Set Point Value STD For Selected Points"), 3);
}

void TekKvXYZPoints::EditSetPointAccepted()
{
    EditMovePrepare();
    for (int i : SelectedIndexes()) {
        FPoints[size_t(i)].Accepted = true;
        EditUpdateRecordFromXYZPoint(i);
        EditorUpdatePointChanged(i);
    }
    EditMoveFinish(false, false);
    UpdatePointsSimple();
    UpdateLines();
    SetEdited(true);
}

void TekKvXYZPoints::EditRemoveSnapDlg()
{
    const std::vector<int> sel = SelectedIndexes();
    if (AskUser(QStringLiteral("Remove snap from ") + QString::number(sel.size()) + QStringLiteral(" selected points?"),
                TMsgDlgType::mtConfirmation, {TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo})
        != TModalResult::mrYes)
        return;
    EditSetAttribute(QStringLiteral("snapid"), QString());
}

void TekKvXYZPoints::EditMultiPropsDlg()
{
    TekXYZPointsDialogRequest ask;
    ask.Set = this;
    if (KvObjectEditors().RunRequest(TekXYZPointsDialogRequest::MultiPropsKey(), &ask)) {
        const TekXYZMultiProps &props = ask.Props;
        EditMultiProps(props.ItemIndex, props.IntVal, props.StrVal, props.FloatVal, props.Profile, props.Region);
    }
}

bool TekKvXYZPoints::EditMultiProps(int AItemIndex, int AIntVal, const QString &AStrVal, double AFloatVal,
                                    const QString &AProfile, const QString &ARegion)
{
    TekXYZProfileZone zoneStore;
    TqmCoords regionStore;
    TekXYZProfileZone *zone = nullptr;
    TqmCoords *region = nullptr;
    // Works on all points within the profile and the region, whether selected or not; an empty
    // name drops that limit. If a given name is not found, nothing is changed.
    if (!GetProfAndRegion(AProfile, ARegion, zone, region, zoneStore, regionStore))
        return false;
    kv::TWaitCursor wait;
    for (int i = 0; i < PointCount(); ++i) {
        TekXYZPoint &p = FPoints[size_t(i)];
        if (!IsPointWithinProfile(p.Easting, p.Northing, zone) || !IsPointWithinRegion(p.Easting, p.Northing, region))
            continue;
        switch (AItemIndex) {
        case 0: p.PointType = std::uint16_t(std::max(0, AIntVal)); break;
        case 1: p.Quality = std::uint16_t(std::max(0, AIntVal)); break;
        case 2: p.Remark = AStrVal; break;
        case 3: p.ElevationSTD = AFloatVal; break;
        case 4: p.PointValue = AFloatVal; break;
        case 5: p.PointValueSTD = AFloatVal; break;
        default: break;
        }
        EditUpdateRecordFromXYZPoint(i);
        EditorUpdatePointChanged(i);
    }
    SetEdited(true);
    WriteLog(QStringLiteral("Point properties changed in ") + DisplayName());
    return true;
}

// ---------------------------------------------------------------- bulk insertion, theme deletion and acceptance

void TekKvXYZPoints::EditAddThemeAllPoints(const std::vector<double> &AEastings, const std::vector<double> &ANorthings,
                                           const std::vector<double> &AElevations, const std::vector<double> &ASTDs,
                                           const QStringList *ASnapID, TThemeOrigin AOrigin, bool AAccepted,
                                           const QString &AComment, const QString &AImportDescription)
{
    // Remembers whether the attributes window was open, so that it is closed during the insertion
    // and opened again on each way out.
    const bool attributes = HideAttributes();
    TSqlQuery *q = EditDataset();
    if (!q || !FEditState->DatasetTabular || !FEditState->FieldsBound) {
        if (attributes)
            ShowAttributes(true);
        return;
    }
    if (!AComment.isEmpty())
        SetRemark(AComment + Remark());
    // The shortest list decides: 100 eastings, 100 northings and 98 elevations give 98 points, so
    // no list is read past its end.
    const int n = int(std::min({AEastings.size(), ANorthings.size(), AElevations.size()}));
    fProgress->Initialize(QStringLiteral("Adding points to database"), n, 1000, n > 10000, false);
    kv::TWaitCursor wait;
    // Switched off during the loop and on again right after it, so that whatever shows the table
    // does not follow each of possibly many thousand records.
    q->DisableControls();
    for (int i = 0; i < n; ++i) {
        fProgress->UpdateStatus();
        TekXYZPoint p = CreatePoint();
        p.IDStr = EditGetNextIDStr();
        p.Easting = AEastings[size_t(i)];
        p.Northing = ANorthings[size_t(i)];
        p.Elevation = p.OrigElevation = AElevations[size_t(i)];
        if (ASnapID && i < ASnapID->size()) {
            // A given snap ID stands for a snap in plan: easting and northing are marked as taken
            // from the target, the height is not.
            p.SnapID = ASnapID->at(i);
            p.SnapType = pstX | pstY;
        }
        // The STD list may be empty or shorter than the others; points without a value of their
        // own get the one from the settings.
        p.ElevationSTD = ASTDs.empty()
                             ? FEditSettings.NewPointElevationSTD
                             : (size_t(i) < ASTDs.size() ? ASTDs[size_t(i)] : FEditSettings.NewPointElevationSTD);
        p.ValueScaleX = p.ValueScaleY = p.ValueScaleZ = 1;
        p.ValueColor = 0;
        p.PointType = std::uint16_t(std::max(0, FEditSettings.NewPointType));
        p.Quality = std::uint16_t(std::max(0, FEditSettings.NewPointQuality));
        p.PointValue = FEditSettings.NewPointValue;
        p.PointValueSTD = FEditSettings.NewPointValueSTD;
        p.Remark.clear();
        p.Author = FEditSettings.Author;
        p.EditDate = NowDays();
        p.OriginType = AOrigin;
        p.Accepted = AAccepted;
        p.ImportDescription = AImportDescription;
        p.StartsNewLine = FPoints.empty();
        // Points are added directly and not through EditAddPoint, which would hand over the whole
        // list again for each one. EditPointsStructureChanged does that once after the loop.
        FPoints.push_back(std::move(p));
        try {
            EditAddRecordForXYZPoint(PointCount() - 1);
        } catch (const kv::EKvError &) {
            LogCaught(DisplayName(), QStringLiteral("bulk point insertion: record skipped"));
        }
    }
    q->EnableControls();
    fProgress->Hide();
    EditPointsStructureChanged();
    // With nothing inserted, a set that already had unsaved edits keeps that state.
    SetEdited(n > 0 || Edited());
    if (TekKalvoraManager *m = KalvoraGlobal() ? KalvoraGlobal()->KalvoraManager() : nullptr)
        m->UpdateProfiles();
    if (attributes)
        ShowAttributes(true);
    if (AOrigin == TThemeOrigin::porWellLayers || AOrigin == TThemeOrigin::porODVModelLayers
        || AOrigin == TThemeOrigin::porWellWaterLevel)
        AskUser(QStringLiteral("Added ") + QString::number(n)
                    + QStringLiteral(" interpretations points. Please use 'Save Edits' to save!"),
                TMsgDlgType::mtInformation, {TMsgDlgBtn::mbOK});
}

bool TekKvXYZPoints::EditDeleteLSIPoints(TThemeOrigin AOriginType, const QString &AProfileConstrain,
                                         const QString &ARegionConstrain, bool ADeleteInsideRegion)
{
    TekXYZProfileZone zoneStore;
    TqmCoords regionStore;
    TekXYZProfileZone *zone = nullptr;
    TqmCoords *region = nullptr;
    if (!GetProfAndRegion(AProfileConstrain, ARegionConstrain, zone, region, zoneStore, regionStore))
        return false;
    const bool attributes = HideAttributes();
    kv::TWaitCursor wait;
    std::vector<int> gone;
    for (int i = PointCount() - 1; i >= 0; --i) {
        const TekXYZPoint &p = FPoints[size_t(i)];
        // The manual origin acts as "any origin" here and includes accepted points. With another
        // origin, just the points of that origin that were not accepted are removed, so accepting
        // a point protects it from this command.
        const bool origin = AOriginType == TThemeOrigin::porManually || (p.OriginType == AOriginType && !p.Accepted);
        // The flag chooses the side of the region that is affected. Without a region both tests
        // return true, and the flag makes no difference.
        const bool inRegion = ADeleteInsideRegion ? IsPointWithinRegion(p.Easting, p.Northing, region)
                                                  : IsPointOutsideRegion(p.Easting, p.Northing, region);
        if (origin && IsPointWithinProfile(p.Easting, p.Northing, zone) && inRegion)
            gone.push_back(i);
    }
    // The null entry means that this deletion is not logged, so EditUndo does not bring these
    // points back.
    if (!gone.empty())
        EditDeleteIndexes(gone, nullptr);
    EditorUpdateSelectionChanged();
    SetEdited(true);
    if (attributes)
        ShowAttributes(true);
    WriteLog(QStringLiteral("%1 points deleted from %2").arg(gone.size()).arg(DisplayName()));
    return true;
}

bool TekKvXYZPoints::EditAccept(const QString &AProfileConstrain, const QString &ARegionConstrain,
                                bool ADeleteInsideRegion, TThemeOrigin AFromOrigin, TThemeOrigin)
{
    if (AskUser(QStringLiteral("Accept all points within constraints?"), TMsgDlgType::mtConfirmation,
                {TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo})
        != TModalResult::mrYes)
        return false;
    TekXYZProfileZone zoneStore;
    TqmCoords regionStore;
    TekXYZProfileZone *zone = nullptr;
    TqmCoords *region = nullptr;
    if (!GetProfAndRegion(AProfileConstrain, ARegionConstrain, zone, region, zoneStore, regionStore))
        return false;
    kv::TWaitCursor wait;
    for (int i = 0; i < PointCount(); ++i) {
        TekXYZPoint &p = FPoints[size_t(i)];
        // The flag chooses here whether the points inside or outside the region are accepted;
        // nothing is deleted. Points of another origin are left alone wherever they lie.
        const bool inRegion = ADeleteInsideRegion ? IsPointWithinRegion(p.Easting, p.Northing, region)
                                                  : IsPointOutsideRegion(p.Easting, p.Northing, region);
        if (p.OriginType == AFromOrigin && IsPointWithinProfile(p.Easting, p.Northing, zone) && inRegion) {
            p.Accepted = true;
            EditUpdateRecordFromXYZPoint(i);
            EditorUpdatePointChanged(i);
        }
    }
    SetEdited(true);
    return true;
}

// ---------------------------------------------------------------- dialogs of the editing library

void TekKvXYZPoints::ShowSelectEditor()
{
    TekXYZPointsDialogRequest ask;
    ask.Set = this;
    ask.Regions = KvRegionNames();
    KvObjectEditors().RunRequest(TekXYZPointsDialogRequest::SelectKey(), &ask);
}

void TekKvXYZPoints::ShowImportEditor()
{
    TekXYZPointsDialogRequest ask;
    ask.Set = this;
    KvObjectEditors().RunRequest(TekXYZPointsDialogRequest::ImportKey(), &ask);
}

void TekKvXYZPoints::ShowEditingSettings()
{
    // The colours follow whatever the answer.
    TekXYZPointsDialogRequest ask;
    ask.Set = this;
    // Without a registered dialog there is nothing that could have changed the settings, so the
    // colours are not computed again.
    if (!KvObjectEditors().Has(TekXYZPointsDialogRequest::EditingSettingsKey()))
        return;
    KvObjectEditors().RunRequest(TekXYZPointsDialogRequest::EditingSettingsKey(), &ask);
    UpdateColors();
}

void TekKvXYZPoints::ShowAttributes(bool AAllowEdit)
{
    TekXYZPointsDialogRequest ask;
    ask.Set = this;
    ask.AllowEdit = AAllowEdit;
    // The former window pointer stays when no new window is created. The selection is sent
    // afterwards in any case, so that a window that has just opened shows the selected points.
    if (QObject *w = KvObjectEditors().CreatePart(TekXYZPointsDialogRequest::AttributesKey(), &ask))
        FAttributesWindow = w;
    EditorUpdateSelectionChanged();
}

bool TekKvXYZPoints::EditorAttributesVisible() const
{
    QObject *w = FAttributesWindow;
    return w && FormHost()->IsVisible(w);
}

bool TekKvXYZPoints::HideAttributes()
{
    QObject *w = FAttributesWindow;
    // True is returned just when a visible window was closed by this call. The bulk commands use
    // it to decide whether to open the window again when they are done.
    if (!w || !FormHost()->IsVisible(w))
        return false;
    FormHost()->Close(w);
    return true;
}
