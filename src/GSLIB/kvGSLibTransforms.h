#pragma once
// Data transforms for kriging: base-10 logarithm and normal scores (the
// latter through the nscore and backtr programs in its working folder).
#include "kvGSLibPrograms.h"

#include <QString>

class TqmCoords;

class TekGSLibLog10DataTransform
{
public:
    static bool CheckCanBeTransformed(const TqmCoords *ACoordsIn, QString &AMessage);
    static void ForwardTrans(TqmCoords *ACoords);
    // Kriging output (estimate, variance per line) to values in data units;
    // nodes marked -999 stay -999 so that they remain blank.
    static bool BackTrans(const QString &GSLibDataFileIn, const QString &GSLibDataFileOut);
};

class TekGSLibNormalScoreDataTransform
{
public:
    explicit TekGSLibNormalScoreDataTransform(const QString &AWorkingDir);
    const TekGSLibNSTransTable *NSTransTable() const { return &FNSTransTable; }
    static bool CheckCanBeTransformed(const TqmCoords *ACoordsIn, QString &AMessage);
    // False, points unchanged, when nscore fails or returns fewer points.
    bool ForwardTrans(TqmCoords *ACoords);
    bool ForwardTrans(const QString &GSLibDataFileIn, const QString &GSLibDataFileOut);
    // Runs backtr on kriging output; False when nothing was produced.
    bool BackTrans(const QString &GSLibDataFileIn, const QString &GSLibDataFileOut);

private:
    QString FWorkingDir;
    TekGSLibNSTransTable FNSTransTable;
};
