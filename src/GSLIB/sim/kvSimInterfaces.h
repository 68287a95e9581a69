#pragma once
// The simulation tools: one modal wizard per kind, each made of a model, a
// wizard view and a controller. The main window reaches every kind through
// the one controller factory the program installs (SimFactory()).
#include <QString>

#include <functional>
#include <memory>

class QObject;
class TekKvGrid3D;

enum class TSimType { stNone, stSGSIM, stMPS, stTPROGS };

// Bound-method callbacks shared by the wizard views and models.
using TEmptyCallBack = std::function<void()>;
using TBooleanCallBack = std::function<void(bool)>;
using TIntegerCallBack = std::function<void(int)>;
using TStringCallBack = std::function<void(const QString &)>;

class ISimInterface
{
public:
    virtual ~ISimInterface() = default;
    // Shows the wizard modally on the node geometry of AGrid3D (may be null);
    // true when it closed with OK.
    virtual bool ShowSimGrid3DWizardView(QObject *AOwner, TekKvGrid3D *AGrid3D) = 0;
};

class IETypeInterface
{
public:
    virtual ~IETypeInterface() = default;
    // Shows the wizard modally; true when it closed with OK.
    virtual bool ShowWizardView(QObject *AOwner) = 0;
};

class ITransferFunctionInterface
{
public:
    virtual ~ITransferFunctionInterface() = default;
    // Shows the wizard modally; true when it closed with OK.
    virtual bool ShowWizardView(QObject *AOwner) = 0;
};

class ITRANSBORHOLEInterface
{
public:
    virtual ~ITRANSBORHOLEInterface() = default;
    // Shows the wizard modally; true when it closed with OK.
    virtual bool ShowWizardView(QObject *AOwner) = 0;
};

class IOneDToThreeDInterface
{
public:
    virtual ~IOneDToThreeDInterface() = default;
    // Shows the wizard modally; true when it closed with OK.
    virtual bool ShowWizardView(QObject *AOwner) = 0;
};

class IGRIDMERGINGInterface
{
public:
    virtual ~IGRIDMERGINGInterface() = default;
    // Shows the wizard modally; true when it closed with OK.
    virtual bool ShowWizardView(QObject *AOwner) = 0;
};

class ISimFactory
{
public:
    virtual ~ISimFactory() = default;
    // A new controller of the kind, or none for a kind this program has not.
    virtual std::shared_ptr<ISimInterface> GetSimController(TSimType AKind) = 0;
    // A new manual transfer function controller.
    virtual std::shared_ptr<ITransferFunctionInterface> GetTransferFunctionController() = 0;
    // A new automatic (borehole) transfer function controller.
    virtual std::shared_ptr<ITRANSBORHOLEInterface> GetTransferFunctionBorholeController() = 0;
    // A new E-type statistics controller.
    virtual std::shared_ptr<IETypeInterface> GetETypeController() = 0;
    // A new borehole 3D grids controller.
    virtual std::shared_ptr<IOneDToThreeDInterface> GetOneDToThreeDController() = 0;
    // A new grid merging controller.
    virtual std::shared_ptr<IGRIDMERGINGInterface> GetGRIDMERGINGController() = 0;
    // The "Select Simulation Type" dialog; false (kind stNone) on cancel.
    virtual bool SelectSimType(QObject *AOwner, TSimType &AKind) = 0;
};

// The program's factory (none until the user-interface library installs
// one). Installing provides the simulation capability; removing withdraws it.
ISimFactory *SimFactory();
void SetSimFactory(std::shared_ptr<ISimFactory> AFactory);

// A new text key for a view (a GUID).
QString NewViewKey();
