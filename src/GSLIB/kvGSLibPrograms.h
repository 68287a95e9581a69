#pragma once
// Wrappers of the geostatistics console programs. One object serves one run:
// it deletes the files of an earlier run, writes the parameter file, starts
// the program from the program folder (absolute path, the parameter file as
// its only argument, the working folder as current folder), waits for it and
// reads its output.
#include "kvGSLibSession.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

class TekGSLibProgram
{
public:
    explicit TekGSLibProgram(const QString &AWorkingDir);
    virtual ~TekGSLibProgram() = default;
    TekGSLibProgram(const TekGSLibProgram &) = delete;
    TekGSLibProgram &operator=(const TekGSLibProgram &) = delete;

    const QString &ExeFilName() const { return FExeFileName; }
    const QString &OutFilName() const { return FOutFileName; }
    const QString &ParameterFileName() const { return FParameterFileName; }
    TekGSLibSession *GSLibSession() const { return FGSLibSession; }
    void SetGSLibSession(TekGSLibSession *v) { FGSLibSession = v; }
    const QString &WorkingDir() const { return FWorkingDir; }
    const QString &WorkingPath() const { return FWorkingPath; }
    // Polled while the program runs; true stops it within a fraction of a
    // second, deletes the files of this run and makes Execute return False.
    void SetAbort(std::function<bool()> AAbort) { FAbort = std::move(AAbort); }
    bool Aborted() const { return FAborted; }
    // Why the last run failed: the program's own message and the path of its
    // parameter file; empty after a success or a stop.
    const QString &LastError() const { return FLastError; }

    // Folder of the programs; by default the running program's own folder.
    static QString ProgramFolder();
    static void SetProgramFolder(const QString &AFolder);
    // The absolute path the program is started from.
    QString ExecutablePath() const;

    virtual bool Execute();
    void RemoveOldFiles();

protected:
    virtual void WriteParameterFile() = 0;
    // Every file this run may leave in the working folder (bare names).
    virtual QStringList RunFiles() const;
    // Deletes the files of RunFiles that exist.
    void RemoveRunFiles();
    QString Path(const QString &AName) const { return FWorkingPath + AName; }
    // Writes lines with CR LF through a temporary file; kv::EKvError when
    // the file cannot be written.
    void WriteLines(const QString &AFileName, const QStringList &ALines) const;

    QString FExeFileName;
    QString FParameterFileName;
    QString FOutFileName;
    TekGSLibSession *FGSLibSession = nullptr;
    int FShowWindow = 2;
    QString FWorkingDir;
    QString FWorkingPath;
    std::function<bool()> FAbort;
    bool FAborted = false;
    QString FLastError;
};

class TekGSLibProgramGAMV : public TekGSLibProgram
{
public:
    explicit TekGSLibProgramGAMV(const QString &AWorkingDir);
    explicit TekGSLibProgramGAMV(TekGSLibSession *AGSLibSession);
    const QString &DataFileName() const { return FDataFileName; }
    void SetDataFileName(const QString &v) { FDataFileName = v; }
    // Reads the output first while the list is empty and the output exists.
    TekVarioLagList *VarioLagList();
    bool Execute() override;
    bool ReadOutput();

protected:
    void WriteParameterFile() override;

private:
    QString FDataFileName;
    TekVarioLagList FVarioLagList;
};

class TekGSLibProgramVMODEL : public TekGSLibProgram
{
public:
    explicit TekGSLibProgramVMODEL(const QString &AWorkingDir);
    TekVarioLagList *VarioLagList() { return &FVarioLagList; }
    bool Execute() override;
    // Reads the model variogram the program wrote (as gamv's reader does).
    bool ReadOutput();

protected:
    void WriteParameterFile() override;

private:
    TekVarioLagList FVarioLagList;
};

class TekGSLibProgramKT3D : public TekGSLibProgram
{
public:
    explicit TekGSLibProgramKT3D(const QString &AWorkingDir);
    TBackTransCallBack BackTrans() const { return FBackTransCallBack; }
    void SetBackTrans(TBackTransCallBack v) { FBackTransCallBack = std::move(v); }
    TekGSLibKrigingSpecs *KrigingSpecs() const { return FKrigingSpecs; }
    void SetKrigingSpecs(TekGSLibKrigingSpecs *v) { FKrigingSpecs = v; }
    TekVarioMod *VarioMod() const { return FVarioMod; }
    void SetVarioMod(TekVarioMod *v) { FVarioMod = v; }
    const QString &DataFileName() const { return FDataFileName; }
    void SetDataFileName(const QString &v) { FDataFileName = v; }
    bool Execute() override;

protected:
    void WriteParameterFile() override;
    QStringList RunFiles() const override;

private:
    TBackTransCallBack FBackTransCallBack;
    TekGSLibKrigingSpecs *FKrigingSpecs = nullptr;
    TekVarioMod *FVarioMod = nullptr;
    QString FDataFileName;
};

class TekGSLibNSTransTable
{
public:
    TekGSLibNSTransTable() { Resize(100); }
    int Count() const { return FCount; }
    int ArrayLength() const { return FArrayLength; }
    const std::vector<double> &OriginalValues() const { return FOriginalValues; }
    const std::vector<double> &NormalScoreValues() const { return FNormalScoreValues; }
    // Only meaningful with at least one pair (0 for an empty table).
    double OrgDataMin() const { return FCount > 0 ? FOriginalValues[0] : 0.0; }
    double OrgDataMax() const { return FCount > 0 ? FOriginalValues[size_t(FCount - 1)] : 0.0; }
    void Add(double AOriginal, double AScore);
    void Assign(const TekGSLibNSTransTable *ASource);
    // A missing file changes nothing.
    void LoadFromFile(const QString &AFileName);
    void SaveToFile(const QString &AFileName) const;

private:
    void Resize(int ALength);
    int FCount = 0;
    int FArrayLength = 0;
    std::vector<double> FOriginalValues;
    std::vector<double> FNormalScoreValues;
};

class TekGSLibProgramSGSIM : public TekGSLibProgram
{
public:
    explicit TekGSLibProgramSGSIM(const QString &AWorkingDir);
    TekGSLibSimSpecs *SimSpecs() const { return FSimSpecs; }
    void SetSimSpecs(TekGSLibSimSpecs *v) { FSimSpecs = v; }
    TekVarioMod *VarioMod() const { return FVarioMod; }
    void SetVarioMod(TekVarioMod *v) { FVarioMod = v; }
    const QString &DataFileName() const { return FDataFileName; }
    void SetDataFileName(const QString &v) { FDataFileName = v; }
    bool Execute() override;

protected:
    void WriteParameterFile() override;
    QStringList RunFiles() const override;

private:
    TekGSLibSimSpecs *FSimSpecs = nullptr;
    TekVarioMod *FVarioMod = nullptr;
    QString FDataFileName;
};

class TekGSLibProgramNSCORE : public TekGSLibProgram
{
public:
    explicit TekGSLibProgramNSCORE(const QString &AWorkingDir);
    const QString &DataFileName() const { return FDataFileName; }
    void SetDataFileName(const QString &v) { FDataFileName = v; }
    // Reads the output first while the list is empty.
    TqmCoords *TransformedCoords();
    TekGSLibNSTransTable *NSTransTable() { return &FNSTransTable; }
    bool Execute() override;

protected:
    void WriteParameterFile() override;
    QStringList RunFiles() const override;

private:
    QString FNSTransTableFileName = "nscore.trn";
    TekGSLibNSTransTable FNSTransTable;
    TqmCoords FTransformedCoords;
    QString FDataFileName;
};

class TekGSLibProgramBACKTR : public TekGSLibProgram
{
public:
    explicit TekGSLibProgramBACKTR(const QString &AWorkingDir);
    const QString &DataFileName() const { return FDataFileName; }
    void SetDataFileName(const QString &v) { FDataFileName = v; }
    int VariableColumn() const { return FVariableColumn; }
    void SetVariableColumn(int v) { FVariableColumn = v; }
    int VarianceColumn() const { return FVarianceColumn; }
    void SetVarianceColumn(int v) { FVarianceColumn = v; }
    double DataMin() const { return FDataMin; }
    void SetDataMin(double v) { FDataMin = v; }
    double DataMax() const { return FDataMax; }
    void SetDataMax(double v) { FDataMax = v; }
    void SetNSTransTable(const TekGSLibNSTransTable *ATable) { FNSTransTable.Assign(ATable); }
    bool Execute() override;

protected:
    void WriteParameterFile() override;
    QStringList RunFiles() const override;

private:
    int FVariableColumn = 1;
    int FVarianceColumn = 2;
    double FDataMin;
    double FDataMax;
    QString FNSTransTableFileName = "backtr.trn";
    TekGSLibNSTransTable FNSTransTable;
    QString FDataFileName;
};

class TekGSLibProgramVarfit : public TekGSLibProgram
{
public:
    TekGSLibProgramVarfit(const QString &AGamvOutFileName, TekGSLibSession *AGSLibSession);
    const QString &DataFileName() const { return FDataFileName; }
    void SetDataFileName(const QString &v) { FDataFileName = v; }
    TekVarioLagList *VarioLagList() { return &FVarioLagList; }
    bool Execute() override;

protected:
    void WriteParameterFile() override;

private:
    void ApplyFit();
    QString FDataFileName;
    TekVarioLagList FVarioLagList;
    QString FGamvOutFileName;
};
