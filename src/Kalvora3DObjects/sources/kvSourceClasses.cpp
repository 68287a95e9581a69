// The source classes of this library, registered by class name.
#include "kvSource.h"
#include "kvSourceADO.h"
#include "kvSourceASCII.h"
#include "kvSourceDHI.h"
#include "kvSourceGeoSoft.h"
#include "kvSourceLAS.h"
#include "kvSourceRemote.h"
#include "kvSourceSegy.h"
#include "kvSourceDBX.h"
#include "kvSourceSpatiaLite.h"

#include <mutex>

void kvRegisterBuiltInSources()
{
    static std::once_flag once;
    std::call_once(once, [] {
        using T = TekKvSourceType;
        // In the order a project's class names are compared.
        RegisterSourceClass(QStringLiteral("TekKvSourceFile"), T::stFile,
                            [] { return std::make_unique<TekKvSourceFile>(); });
        RegisterSourceClass(QStringLiteral("TekKvSourceCSV"), T::stCSV,
                            [] { return std::make_unique<TekKvSourceCSV>(); });
        RegisterSourceClass(QStringLiteral("TekKvSourceAccess"), T::stAccess,
                            [] { return std::make_unique<TekKvSourceAccess>(); });
        RegisterSourceClass(QStringLiteral("TekKvSourceFirebird"), T::stFirebird,
                            [] { return std::make_unique<TekKvSourceFirebird>(); });
        RegisterSourceClass(QStringLiteral("TekKvSourceMSSQL"), T::stMSSQL,
                            [] { return std::make_unique<TekKvSourceMSSQL>(); });
        RegisterSourceClass(QStringLiteral("TekKvSourceOracle"), T::stOracle,
                            [] { return std::make_unique<TekKvSourceOracle>(); });
        RegisterSourceClass(QStringLiteral("TekKvSourceODBC"), T::stODBC,
                            [] { return std::make_unique<TekKvSourceODBC>(); });
        RegisterSourceClass(QStringLiteral("TekKvSourceSpatiaLite"), T::stSpatiaLite,
                            [] { return std::make_unique<TekKvSourceSpatiaLite>(); });
        RegisterSourceClass(QStringLiteral("TekKvSourceASCII"), T::stASCIIFile,
                            [] { return std::make_unique<TekKvSourceASCII>(); });
        RegisterSourceClass(QStringLiteral("TekKvSourceGeoSoft"), T::stGeoSoft,
                            [] { return std::make_unique<TekKvSourceGeoSoft>(); });
        RegisterSourceClass(QStringLiteral("TekKvSourceERTXYZ"), T::stERTXYZ,
                            [] { return std::make_unique<TekKvSourceERTXYZ>(); });
        RegisterSourceClass(QStringLiteral("TekKvSourceDXF"), T::stDXF,
                            [] { return std::make_unique<TekKvSourceDXF>(); });
        RegisterSourceClass(QStringLiteral("TekKvSourceLAS"), T::stLasFile,
                            [] { return std::make_unique<TekKvSourceLAS>(); });
        RegisterSourceClass(QStringLiteral("TekKvSourceDFS"), T::stDFS,
                            [] { return std::make_unique<TekKvSourceDFS>(); });
        RegisterSourceClass(QStringLiteral("TekKvSourcePFS"), T::stPFS,
                            [] { return std::make_unique<TekKvSourcePFS>(); });
        RegisterSourceClass(QStringLiteral("TekKvSourceFileSegy"), T::stFileSegy,
                            [] { return std::make_unique<TekKvSourceFileSegy>(); });
        RegisterSourceClass(QStringLiteral("TekKvSourceNimbora"), T::stNb,
                            [] { return std::make_unique<TekKvSourceNimbora>(); });
        RegisterSourceClass(QStringLiteral("TekKvSourceWebService"), T::stWebService,
                            [] { return std::make_unique<TekKvSourceWebService>(); });
        // Older class names of stored projects.
        RegisterSourceClass(QStringLiteral("TekKvSourceTextTable"), T::stNone,
                            [] { return std::make_unique<TekKvSourceCSV>(); });
        RegisterSourceClass(QStringLiteral("TekKvSourceInterbase"), T::stNone,
                            [] { return std::make_unique<TekKvSourceFirebird>(); });
    });
}
