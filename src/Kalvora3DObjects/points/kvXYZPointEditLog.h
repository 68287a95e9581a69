#pragma once
// What a point set records of its edits for undo and redo: the operation and
// the points it touched, with positions in double precision and the whole
// record of a deleted point (so that undoing a deletion restores it as it
// was). The entries live in the edit session's log, which the program's
// editing library keeps; the point set reaches it through IekXYZPointEditLog.
#include "kvXYZPoint.h"

#include <QString>
#include <QVariant>

#include <memory>
#include <vector>

class QDomDocument;
class QDomElement;

enum class TekXYZPointEditOperation { peoInsert, peoDelete, peoMove, peoAttrChange };
// "Ins", "Del", "Mov", "Att".
QString OperationAsText(TekXYZPointEditOperation AOperation);

class TekKvEditLogEntryPoint
{
public:
    QString UIDStr;
    QString IDStr;
    // Position when recorded (for a move: the new position).
    double Easting = 0, Northing = 0, Elevation = 0;
    // Move offsets, new minus old.
    double EastingDiff = 0, NorthingDiff = 0, ElevationDiff = 0;
    QString FieldName, FieldValueOld, FieldValueNew;
    QString SnapID;
    std::uint8_t SnapType = 0;
    TThemeOrigin OriginType = TThemeOrigin::porManually;
    bool Accepted = false;
    QString ImportDescription, Author;
    double EditDate = 0;
    // The whole point as it was (deletions and insertions), so that a replay
    // restores it with every attribute.
    bool HasRecord = false;
    TekXYZPoint Record;
    // The edit table's record before and after the change (all columns), so
    // that undo and redo give the table back as it was.
    std::vector<QVariant> RecordBefore, RecordAfter;
    // Move: the exact position before and the author and date before.
    double OldEasting = 0, OldNorthing = 0, OldElevation = 0;
    QString OldAuthor;
    double OldEditDate = 0;

    // Copies the identity, position and attributes of the point; offsets 0.
    void InitFromPoint(const TekXYZPoint &APoint);
    void SaveXML(QDomDocument &XMLDocument, QDomElement PointNode, TekXYZPointEditOperation AOperation) const;
};

class TekKvEditLogEntryPoints
{
public:
    int Count() const { return int(FItems.size()); }
    TekKvEditLogEntryPoint &Items(int AIndex) { return *FItems.at(size_t(AIndex)); }
    const TekKvEditLogEntryPoint &Items(int AIndex) const { return *FItems.at(size_t(AIndex)); }
    TekKvEditLogEntryPoint &AddNew();
    void SaveXML(QDomDocument &XMLDocument, QDomElement ParentNode, const QString &NodeName,
                 TekXYZPointEditOperation AOperation) const;

private:
    std::vector<std::unique_ptr<TekKvEditLogEntryPoint>> FItems;
};

// The point-set part of one log entry.
class TekXYZPointEditLogData
{
public:
    TekXYZPointEditOperation EditOperation = TekXYZPointEditOperation::peoInsert;
    bool Undo = false;
    bool Redo = false;
    TekKvEditLogEntryPoints LogEntryPoints;

    // "Operation", "OperationTxt" and the "Points" child.
    void SaveXML(QDomDocument &XMLDocument, QDomElement LogEntryNode) const;
};

// The edit session's log as a point set sees it. Entries appended by a user
// action reset the undo positions (ResetUndoRedo); entries made by undo or
// redo leave them.
class IekXYZPointEditLog
{
public:
    virtual ~IekXYZPointEditLog() = default;
    // Appends the entry; the log owns it. Returns the entry as stored (it
    // stays valid while the session lives) or nullptr when no session runs.
    virtual TekXYZPointEditLogData *AddPointEntry(std::unique_ptr<TekXYZPointEditLogData> AData,
                                                  bool AResetUndoRedo) = 0;
    virtual bool UndoEnabled() const = 0;
    virtual bool RedoEnabled() const = 0;
    // The point entry at the undo position; nullptr when there is none or it
    // is no point entry.
    virtual TekXYZPointEditLogData *UndoItem() const = 0;
    virtual void DecUndoIndex() = 0;
    virtual void IncUndoIndex() = 0;
    virtual void IncRedoCount() = 0;
    virtual void DecRedoCount() = 0;
};
