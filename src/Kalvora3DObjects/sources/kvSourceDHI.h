#pragma once
// DHI files as sources: dfs2/dfs3 grid files and pfs well files. Each source
// holds its file open from SetOpen(true) until SetOpen(false) or until it is
// freed; a file that cannot be opened leaves the source closed.
#include "kvSource.h"

#include <memory>

class TDFSFile;
class TPFSFile;

class TekKvSourceDFS : public TekKvSource
{
public:
    TekKvSourceDFS();
    ~TekKvSourceDFS() override;
    QString ClassName() const override { return QStringLiteral("TekKvSourceDFS"); }

    TDFSFile *DFSFile() const { return FDFSFile.get(); }

    void SetOpen(bool AValue) override;
    bool ShowEditor() override { return ShowEditor(DefaultSourceSubTypeSet()); }
    bool ShowEditor(const TekKvSourceSubTypeSet &ASourceSubTypeSet) override
    {
        return runRegisteredEditor(ASourceSubTypeSet);
    }

private:
    std::unique_ptr<TDFSFile> FDFSFile;
};

class TekKvSourcePFS : public TekKvSource
{
public:
    TekKvSourcePFS();
    ~TekKvSourcePFS() override;
    QString ClassName() const override { return QStringLiteral("TekKvSourcePFS"); }

    TPFSFile *PFSFile() const { return FPFSFile.get(); }

    void SetOpen(bool AValue) override;
    // Without a subtype set nothing is shown (and True answered); with one,
    // the dialog.
    bool ShowEditor(const TekKvSourceSubTypeSet &ASourceSubTypeSet) override
    {
        return runRegisteredEditor(ASourceSubTypeSet);
    }
    using TekKvSource::ShowEditor;

private:
    std::unique_ptr<TPFSFile> FPFSFile;
};
