#pragma once
// Types shared by the analysis themes and the objects that start them: the
// theme kinds, the origin stored with every interpretation point, the events
// through which themes hand points back to a point set, and the controller
// and factory interfaces through which the main window and the point editor
// start a theme (the program-wide object keeps one factory per theme).
#include <QString>
#include <QStringList>
#include <QUuid>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class QObject;

enum class TThemeType { ttLSI, ttLocateLayer };

// How an interpretation point came about, stored with it: the ordinals are stored.
enum class TThemeOrigin : std::uint8_t {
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

// ---- controller interfaces: the first operation shows the theme's view ----

// Smart interpretation and locate layer.
class IThemeInterface
{
public:
    virtual ~IThemeInterface() = default;
    // Owner only: locate layer shows its wizard (true on OK); smart interpretation opens nothing.
    virtual bool ShowWizardView(QObject *AOwner) = 0;
    // On the named interpretation point set, with the point set's handlers.
    virtual bool ShowWizardView(QObject *AOwner, const QString &AXYZPointsName, TOnInsertAllPoints AOnInsertAllPoints,
                                TOnDeleteLSIPoints AOnDeleteLSIPoints) = 0;
    virtual bool ShowDeleteOrAcceptView(QObject *AOwner, TThemeOrigin AOriginType, const QString &AInputPoints,
                                        TOnDeleteLSIPoints AOnDeleteLSIPoints, TOnAccept OnAccept) = 0;
    // Closes an open modeless wizard of the controller.
    virtual void OnCloseView() {}
};

// Drawdown, cumulative thickness and screens: a modal view; always true.
class IShowViewInterface
{
public:
    virtual ~IShowViewInterface() = default;
    virtual bool ShowView(QObject *AOwner) = 0;
};
class IDrawdownInterface : public IShowViewInterface
{
};
class ICCTInterface : public IShowViewInterface
{
};
class IScreenInterface : public IShowViewInterface
{
};

class IWaterLevelInterface
{
public:
    virtual ~IWaterLevelInterface() = default;
    // The modal wizard; the computed levels go to the handler when one is given,
    // else to the wizard's own point output. Always true.
    virtual bool ShowView(QObject *AOwner, TOnInsertAllPoints AOnInsertAllPoints) = 0;
};

class IDBImportInterface
{
public:
    virtual ~IDBImportInterface() = default;
    virtual bool ShowPointView(QObject *AOwner, const QUuid &APointsBaseUid) = 0;
    virtual bool ShowSurfaceView(QObject *AOwner, const QUuid &APointsBaseUid) = 0;
    virtual bool ShowVectorThemeView(QObject *AOwner, const QUuid &APointsBaseUid, int APointType) = 0;
};

class IClusterInterface
{
public:
    virtual ~IClusterInterface() = default;
    virtual void ShowView(QObject *AOwner) = 0;
    virtual void ApplyClustersToModels(const QString &AModels, const QUuid &AClusterGUID, int &AClusterNo) = 0;
};

// The themes whose view returns nothing.
class IPlainViewInterface
{
public:
    virtual ~IPlainViewInterface() = default;
    virtual void ShowView(QObject *AOwner) = 0;
};
class IFeflowInterface : public IPlainViewInterface
{
};
class IIntpQCInterface : public IPlainViewInterface
{
};
class IInterpretDBsToolInterface : public IPlainViewInterface
{
};
class IWellQCInterface : public IPlainViewInterface
{
};
class IHistoInterface : public IPlainViewInterface
{
};
class IThickQCInterface : public IPlainViewInterface
{
};
class IAquiferInterface : public IPlainViewInterface
{
};

// ---- factories: stateless, every call gives a new controller ----
class IThemeFactory
{
public:
    virtual ~IThemeFactory() = default;
    virtual std::shared_ptr<IThemeInterface> GetThemeController(TThemeType AThemeType) = 0;
};
class IDrawdownFactory
{
public:
    virtual ~IDrawdownFactory() = default;
    virtual std::shared_ptr<IDrawdownInterface> GetDrawdownController() = 0;
};
class IWaterLevelFactory
{
public:
    virtual ~IWaterLevelFactory() = default;
    virtual std::shared_ptr<IWaterLevelInterface> GetWaterLevelController() = 0;
};
class IClusterFactory
{
public:
    virtual ~IClusterFactory() = default;
    virtual std::shared_ptr<IClusterInterface> GetClusterController() = 0;
};
class ICCTFactory
{
public:
    virtual ~ICCTFactory() = default;
    virtual std::shared_ptr<ICCTInterface> GetCCTController() = 0;
};
class IScreenFactory
{
public:
    virtual ~IScreenFactory() = default;
    virtual std::shared_ptr<IScreenInterface> GetScreenController() = 0;
};
class IDBImportFactory
{
public:
    virtual ~IDBImportFactory() = default;
    virtual std::shared_ptr<IDBImportInterface> GetDBImportController() = 0;
};
class IFeflowFactory
{
public:
    virtual ~IFeflowFactory() = default;
    virtual std::shared_ptr<IFeflowInterface> GetFeflowController() = 0;
};
class IIntpQCFactory
{
public:
    virtual ~IIntpQCFactory() = default;
    virtual std::shared_ptr<IIntpQCInterface> GetintpQCController() = 0;
};
class IInterpretDBsToolFactory
{
public:
    virtual ~IInterpretDBsToolFactory() = default;
    virtual std::shared_ptr<IInterpretDBsToolInterface> GetInterpretDBsToolController() = 0;
};
class IWellQCFactory
{
public:
    virtual ~IWellQCFactory() = default;
    virtual std::shared_ptr<IWellQCInterface> GetWellQCController() = 0;
};
class IHistoFactory
{
public:
    virtual ~IHistoFactory() = default;
    virtual std::shared_ptr<IHistoInterface> GetHistoController() = 0;
};
class IThickQCFactory
{
public:
    virtual ~IThickQCFactory() = default;
    virtual std::shared_ptr<IThickQCInterface> GetThickQCController() = 0;
};
class IAquiferFactory
{
public:
    virtual ~IAquiferFactory() = default;
    virtual std::shared_ptr<IAquiferInterface> GetAquiferController() = 0;
};
