#pragma once
// Grid tools: the adjustment of a stack of 2D grids to per-pair thickness and
// move limits, the node-by-node arithmetic of two grid files, and the two
// controllers that own them with their persistent settings. Model only: the
// messages go through AskUser, the files chosen through AskFileName.
#include "kvErrors.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class QDomDocument;
class QDomElement;
class QObject;
class TGrid;
class TqmExtent;

// A grid tool could not write one of its files.
class EGridToolsError : public kv::EKvError
{
public:
    using kv::EKvError::EKvError;
};

// ---- Adjustment -------------------------------------------------------------

// One grid of the stack.
class TekGTGridInfoAdjust
{
public:
    QString DisplayName;
    QString FileNameSrc;
    QString FileNameDst;
    void *OwnerObject = nullptr; // the caller's object, not owned
    bool Adjusted = false;

    void Assign(const TekGTGridInfoAdjust &ASource) { *this = ASource; }
};

class TekGTGridInfoAdjustList
{
public:
    int Count() const { return static_cast<int>(FItems.size()); }
    TekGTGridInfoAdjust *Items(int AIndex) const { return FItems[static_cast<std::size_t>(AIndex)].get(); }
    TekGTGridInfoAdjust *Add();
    void Clear() { FItems.clear(); }
    // The first item whose display name equals the name, case ignored; null when none does.
    TekGTGridInfoAdjust *GetGridInfo(const QString &ADisplayName) const;
    // Appends a copy of each item (the list is not cleared first).
    void Assign(const TekGTGridInfoAdjustList &ASource);

private:
    std::vector<std::unique_ptr<TekGTGridInfoAdjust>> FItems;
};

// The limits for one ordered pair of grids.
class TekGTAdjustSettingsCell
{
public:
    double MinDiff = 0.1;
    double MaxDiff = 9999;
    double MaxMoveUp = 10000;
    double MaxMoveDown = -10000;
    bool Enabled = false;
    bool EnabledUp = false;
    bool EnabledDown = false;

    bool AdjustableUp() const { return EnabledUp && MaxMoveUp != 0; }
    bool AdjustableDown() const { return EnabledDown && MaxMoveDown != 0; }
    bool Adjustable() const { return AdjustableUp() || AdjustableDown(); }
    void InitDefault();
    void InitLock();
    bool Locked() const { return MaxMoveUp == 0 && MaxMoveDown == 0; }
    // Copies the four numbers, not the flags.
    void Assign(const TekGTAdjustSettingsCell &ASource);
};

class TekGTAdjustSettingsRow
{
public:
    int Count() const { return static_cast<int>(FCells.size()); }
    TekGTAdjustSettingsCell *Items(int AIndex) const { return FCells[static_cast<std::size_t>(AIndex)].get(); }
    TekGTAdjustSettingsCell *Add();
    TekGTAdjustSettingsCell *Insert(int AIndex);
    void Delete(int AIndex);
    void Clear() { FCells.clear(); }

    TekGTGridInfoAdjust *GridInfo() const { return FGridInfo; }
    // Linking an info also takes over its display name.
    void SetGridInfo(TekGTGridInfoAdjust *AInfo);
    QString DisplayName() const { return FGridInfo ? FGridInfo->DisplayName : FDisplayName; }
    void SetDisplayName(const QString &AName) { FDisplayName = AName; }
    bool Adjustable() const;
    void InitLock();
    void Assign(const TekGTAdjustSettingsRow &ASource);

private:
    std::vector<std::unique_ptr<TekGTAdjustSettingsCell>> FCells;
    TekGTGridInfoAdjust *FGridInfo = nullptr;
    QString FDisplayName;
};

// The settings matrix: one row per grid in stack order (row 0 the top grid);
// cell c of row r holds the limits for adjusting grid r against grid c.
class TekGTAdjustSettings
{
public:
    bool FillBlanks = false;

    int Count() const { return static_cast<int>(FRows.size()); }
    TekGTAdjustSettingsRow *Items(int AIndex) const { return FRows[static_cast<std::size_t>(AIndex)].get(); }
    void Clear() { FRows.clear(); }
    void Assign(const TekGTAdjustSettings &ASource);

    void LinkGridInfos(const TekGTGridInfoAdjustList &AGridInfos);
    void ClearAdjustGridInfos();
    void EnableDisableCells();
    void InitDefault(TekGTAdjustSettingsRow *AAdjustRow);
    void InitDefault();
    void InitDefault(const TekGTGridInfoAdjustList &AGridInfos);
    void InitLock();
    void InitMinDiff(double AMinDiff);
    void InitMaxDiff(double AMaxDiff);
    void InitMaxMoveUp(double AMaxMoveUp);
    void InitMaxMoveDown(double AMaxMoveDown);
    void AddRow();
    void InsertRow(int AIndex);
    void DeleteRow(int AIndex);
    // The cell's index within its row and the row's index; both -1 when the cell is not in the matrix.
    void GetIndexes(const TekGTAdjustSettingsCell *AAdjustCell, int &Col, int &Row) const;

    void SaveXML(QDomDocument &AXMLDocument, QDomElement ASettingsNode) const;
    void LoadXML(const QDomDocument &AXMLDocument, const QDomElement &ASettingsNode);
    // The settings file: root element "GTAdjustSettings".
    void SaveXML(const QString &AFileName) const;
    // Nothing happens when the file is missing or its root has another name; true when it loaded.
    bool LoadXML(const QString &AFileName);
    bool ImportDlg();
    void ExportDlg() const;

private:
    std::vector<std::unique_ptr<TekGTAdjustSettingsRow>> FRows;
};

class TekGTAdjustEngine
{
public:
    TekGTGridInfoAdjustList *GridInfos = nullptr;
    TekGTAdjustSettings *AdjustSettings = nullptr;
    QString Postfix;
    std::function<void(TekGTAdjustEngine *ASender)> OnAfterExecute;
    std::function<void(TekGTAdjustSettingsCell *ACell)> OnBeforeExecuteCell;

    // True when the run completed; every pair adjusted and every destination written.
    bool Execute(TekGTGridInfoAdjustList *AGridInfos, TekGTAdjustSettings *AAdjustSettings, const QString &APostfix,
                 bool AFillBlankValues, bool ARunSilentGC);

    // The source path without its extension, the postfix and ".grd".
    static QString GetDestinationName(const QString &AFileNameSrc, const QString &APostfix);
    // Moves the nodes of AB against the reference AA (downward: AA above AB).
    // The moves are limited by the cell in both directions.
    static void AdjustGridPair(const TekGTAdjustSettingsCell &ACell, const TGrid &AA, TGrid &AB, bool ADownward);
    static void FillBlankNodes(const TGrid &AA, TGrid &AB);

private:
    bool CheckExecute();
    bool ExecutePasses();
    bool PrepareDestinations(const TqmExtent &AExtent);
    bool FSilent = false;
    bool FFillBlankValues = false;
};

// ---- Grid math --------------------------------------------------------------

class TekGTGridInfoMath
{
public:
    QString FileNameSrc1;
    QString FileNameSrc2;
    QString FileNameDst;
    QString FileNameBase;
    bool Calculated = false;

    void Assign(const TekGTGridInfoMath &ASource) { *this = ASource; }
};

class TekGTGridInfoMathList
{
public:
    int Count() const { return static_cast<int>(FItems.size()); }
    TekGTGridInfoMath *Items(int AIndex) const { return FItems[static_cast<std::size_t>(AIndex)].get(); }
    TekGTGridInfoMath *Add();
    void Clear() { FItems.clear(); }

private:
    std::vector<std::unique_ptr<TekGTGridInfoMath>> FItems;
};

enum class TekGridMathOperation { gmoNone, gmoAdd, gmoSubtract, gmoDivide, gmoMultiply };

class TekGTMathEngine
{
public:
    TekGTGridInfoMathList *GridInfos = nullptr;
    TekGridMathOperation Operation = TekGridMathOperation::gmoNone;
    QString Postfix;
    std::function<void(TekGTMathEngine *ASender)> OnAfterExecute;
    std::function<void(TekGTGridInfoMath *AGridInfo)> OnBeforeExecuteInfo;

    // True when every job produced its result file.
    bool Execute(TekGTGridInfoMathList *AGridInfos, TekGridMathOperation AOperation, const QString &APostfix,
                 bool ARunSilentGC, bool AShowOverwriteMsg);

    static QString GetDestinationName(const QString &AFileNameBase, const QString &APostfix);
    static QString GetTextFileName(const QString &AFileNameDst);
    // Combines the two grids over the overlap of their node extents on the
    // second grid's spacing: a node is blank where either value is blank or
    // outside its grid, and where the result is not a finite number (a
    // division by zero). False when the grids do not overlap.
    // AOverlap, when given, is the overlap already computed from the files' headers.
    static bool CombineGrids(const TGrid &AGrid1, const TGrid &AGrid2, TekGridMathOperation AOperation, TGrid &AResult,
                             const TqmExtent *AOverlap = nullptr);

private:
    bool CheckGridInfos(bool AShowOverwriteMsg) const;
    bool ExecuteGridInfo(TekGTGridInfoMath &AGridInfo);
    bool FSilent = false;
};

// ---- Controllers ------------------------------------------------------------

class TekGTAdjustController
{
public:
    TekGTAdjustController();
    TekGTAdjustSettings *AdjustSettings() const { return FAdjustSettings.get(); }
    TekGTAdjustEngine *AdjustEngine() const { return FAdjustEngine.get(); }
    std::function<void(TekGTAdjustEngine *ASender)> OnAfterExecute;
    bool HasExecuted() const { return FHasExecuted; }
    void SetHasExecuted(bool AValue) { FHasExecuted = AValue; }

    // Adds "GridToolsAdjust" with "GTAdjustSettings" to the node.
    void SaveXML(QDomDocument &AXMLDocument, QDomElement AParentNode) const;
    // Changes nothing when those nodes are missing.
    void LoadXML(const QDomDocument &AXMLDocument, const QDomElement &AParentNode);
    bool Execute(TekGTGridInfoAdjustList *AGridInfos, const QString &APostfix, bool AFillBlankValues);

private:
    std::unique_ptr<TekGTAdjustSettings> FAdjustSettings;
    std::unique_ptr<TekGTAdjustEngine> FAdjustEngine;
    bool FHasExecuted = false;
};

class TekGTMathController
{
public:
    TekGTMathController();
    TekGTMathEngine *MathEngine() const { return FMathEngine.get(); }
    std::function<void(TekGTMathEngine *ASender)> OnAfterExecute;

    void SaveXML(QDomDocument &AXMLDocument, QDomElement AParentNode) const;
    void LoadXML(const QDomDocument &AXMLDocument, const QDomElement &AParentNode);
    bool Execute(TekGTGridInfoMathList *AGridInfos, TekGridMathOperation AOperation, const QString &APostfix,
                 bool AShowOverwriteMsg);

private:
    std::unique_ptr<TekGTMathEngine> FMathEngine;
};

// ---- Node operations of the toolbox's grid tools ------------------------------

class TfProgress;

// The operations of the toolbox's "Grid Math" dialog, by their codes.
enum class TekToolboxGridMathCode {
    tgmSum = 1,
    tgmDifference = 2,
    tgmDivision = 3,
    tgmMultiplication = 4,
    tgmCombineVulnerability = 5,
    tgmCombineVulnerabilityNans = 6
};

// Combines two grids of identical geometry node by node into AResult (the
// first grid's geometry, Double values, blank where no value results; a
// division by zero gives a blank). AProgress, when given, is advanced per row
// and polled for its Stop flag; a stopped run keeps what it has computed.
// False when the geometries differ.
bool ToolboxGridMath(const TGrid &AFirst, const TGrid &ASecond, TekToolboxGridMathCode ACode, TGrid &AResult,
                     TfProgress *AProgress = nullptr);

// True when "Grid Math" of two grids can run row by row (see ToolboxGridMathToFile).
bool ToolboxGridMathCanStream(const TGrid &AFirst, const TGrid &ASecond);

// The same combination of two 2D grids written straight into a Surfer 7 file,
// a row at a time: a grid holding its values is read from them, a header-only
// grid of a Surfer binary file from its file in blocks of rows, so that
// neither the operands' values nor the result's are held. A stopped run
// writes the rows it has computed and blank rows after them. False (nothing
// written) when ToolboxGridMathCanStream is false.
bool ToolboxGridMathToFile(const TGrid &AFirst, const TGrid &ASecond, TekToolboxGridMathCode ACode,
                           const QString &AFileName, TfProgress *AProgress = nullptr);

// The limits of the toolbox's "Adjust Grid Difference" dialog.
struct TekGridDifferenceLimits
{
    bool UseMin = false;
    double Min = 0;
    bool UseMax = false;
    double Max = 0;
    bool ModifyHigher = false; // false: the lower grid is changed
};

// Moves the nodes of AModify (a copy of the grid to change) so that the
// difference higher minus lower lies within the limits, against the kept
// grid's node whose cell holds each node's position. Nodes outside the kept
// grid, or where either grid is blank, keep their values.
void ToolboxAdjustGridDifference(const TGrid &AKept, TGrid &AModify, const TekGridDifferenceLimits &ALimits,
                                 TfProgress *AProgress = nullptr);
