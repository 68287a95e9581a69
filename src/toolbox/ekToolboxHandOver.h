#pragma once
// Reading the hand-over file the modelling program starts the toolbox with:
// its data sources (with their located files) and its fences.
#include <QList>
#include <QString>

#include <memory>
#include <vector>

class TekKvObject;
class TekKalvoraSourceManager;

struct TToolboxSource
{
    QString ClassName;
    int SourceType = 0;
    int SourceSubType = 0;
    QString SourceName;
    int SrcMaxLimit = 0;
    QString Source; // the located file
    // A file the toolbox can add from the source list (2D and 3D grids, text files).
    bool IsToolboxFile() const;
};

struct TToolboxHandOver
{
    QChar DecimalSep;
    QList<TToolboxSource> Sources;
    // The same sources as the source manager's own objects, read by the
    // source manager from the file's "Sources" (never null).
    std::shared_ptr<TekKalvoraSourceManager> SourceManager;
    // Scene objects of known classes, in document order; the caller owns them.
    std::vector<TekKvObject *> Objects;
    // Empty unless the file exists but cannot be read.
    QString Error;
};

// The scene object classes the hand-over may name (the fences: profiles and
// regions); the toolbox registers them before it reads the file.
void RegisterToolboxKvObjectClasses();

// The hand-over named by the first command-line argument (double quotes are
// removed); no argument or no such file gives an empty hand-over.
TToolboxHandOver ReadToolboxHandOver(const QString &AArgument);
