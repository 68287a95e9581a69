#pragma once
// Types shared by the analysis themes and the objects that start them: the
// theme kinds, the origin stored with every interpretation point, and the
// events through which themes hand points back to a point set.
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

enum class TThemeType { ttLSI, ttLocateLayer };

// Stored with every interpretation point: the order of the values is fixed.
enum class TThemeOrigin {
    porManually,
    porLSIODVModels,
    porWellLayers,
    porODVModelLayers,
    porWellWaterLevel,
    porImportPoints,
    porImportSurface,
    porImportVectors,
    porExternalSampled
};

using TArrayOfDouble = std::vector<double>;

// Hands a theme's result points to an interpretation point set (ASnapID may be nil).
using TOnInsertAllPoints = std::function<void(const TArrayOfDouble &AEastings, const TArrayOfDouble &ANorthings,
                                              const TArrayOfDouble &AElevations, const TArrayOfDouble &ASTDs,
                                              const QStringList *ASnapID, TThemeOrigin AOrigin, bool AAccepted,
                                              const QString &AComment, const QString &AImportDescription)>;
// Deletes the unaccepted points of one origin, optionally within a profile's
// buffer and inside (or outside) a region; empty names mean no constraint.
using TOnDeleteLSIPoints = std::function<void(TThemeOrigin AOriginType, const QString &AProfileConstrain,
                                              const QString &AReginConstrain, bool ADeleteInsideRegion)>;
// Marks the points of one origin as accepted under the same constraints.
using TOnAccept = std::function<void(const QString &AProfileConstrain, const QString &AReginConstrain,
                                     bool ADeleteInsideRegion, TThemeOrigin AFromOrigin, TThemeOrigin AToOrigin)>;
using TOnCloseView = std::function<void()>;

// Completion and progress of a theme calculation.
using TBooleanCallBack = std::function<void(bool Value)>;
using TStringCallBack = std::function<void(const QString &Value)>;
