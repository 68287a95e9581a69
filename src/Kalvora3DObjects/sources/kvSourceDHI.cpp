/*
 * Two sources that each own one file reader and drive it in the same way. SetOpen passes the
 * request to the reader and then copies the reader's own state into FIsOpen, so the flag tells
 * what happened and not what was asked for.
 */
#include "kvSourceDHI.h"

#include "kvLog.h"
#include "qmDFS.h"
#include "qmPFS.h"

#include <exception>

TekKvSourceDFS::TekKvSourceDFS() : FDFSFile(std::make_unique<TDFSFile>())
{
    FSourceType = TekKvSourceType::stDFS;
}

// Defined here because the header only forward declares TDFSFile, and unique_ptr needs the
// complete type to delete it.
TekKvSourceDFS::~TekKvSourceDFS() = default;

void TekKvSourceDFS::SetOpen(bool AValue)
{
    if (!AValue) {
        if (FDFSFile->Open())
            FDFSFile->CloseFile();
        FIsOpen = FDFSFile->Open();
        return;
    }
    if (FDFSFile->Open())
        return;
    try {
        FDFSFile->OpenFile(GetSource());
    } catch (const std::exception &) {
        // A file that cannot be read leaves the source closed; the reader has
        // said why in the log.
        LogCaught(QStringLiteral("TekKvSourceDFS"), QStringLiteral("SetOpen"));
        // The reader may still count as open after a failed read, so it is closed before FIsOpen
        // is taken from it.
        if (FDFSFile->Open())
            FDFSFile->CloseFile();
    }
    FIsOpen = FDFSFile->Open();
}

TekKvSourcePFS::TekKvSourcePFS() : FPFSFile(std::make_unique<TPFSFile>())
{
    FSourceType = TekKvSourceType::stPFS;
}

TekKvSourcePFS::~TekKvSourcePFS() = default;

void TekKvSourcePFS::SetOpen(bool AValue)
{
    if (!AValue) {
        if (FPFSFile->Open())
            FPFSFile->CloseFile();
        FIsOpen = FPFSFile->Open();
        return;
    }
    if (FPFSFile->Open())
        return;
    try {
        FPFSFile->OpenFile(GetSource());
    } catch (const std::exception &) {
        LogCaught(QStringLiteral("TekKvSourcePFS"), QStringLiteral("SetOpen"));
        if (FPFSFile->Open())
            FPFSFile->CloseFile();
    }
    FIsOpen = FPFSFile->Open();
}
