/*
 * Writes points as semicolon-separated text and then makes the finished file a source, a tabular
 * dataset and a point object. The calls must come in the order Initialize, any number of AddPoint,
 * Persist; the writer exists only between the first and the last, and that is how AddPoint knows
 * whether an output is open. Numbers are turned into text and passed to the text overload, which
 * also writes the header row. The field names in that header are the ones Persist later uses to
 * find the coordinates.
 */
#include "ekThemePointPersister.h"

#include "ekThemeFacade.h"
#include "kvDataset.h"
#include "kvErrors.h"
#include "kvFormatSettings.h"
#include "kvSource.h"

#include <QFile>
#include <QTextStream>

TCSVPointThemePersister::TCSVPointThemePersister(const QString &AFileName, const QString &AParentName,
                                                 const QString &AObjectName, const QString &AFieldX,
                                                 const QString &AFieldY, const QString &AFieldZ,
                                                 const QString &AFieldZSTD, const QString &AFieldV,
                                                 const QString &AFieldVSTD, bool AIsDepth, int ANotDefined)
    : FFileName(AFileName),
      FObjectName(AObjectName),
      FParentName(AParentName),
      FFieldX(AFieldX),
      FFieldY(AFieldY),
      FFieldZ(AFieldZ),
      FFieldZSTD(AFieldZSTD),
      FFieldV(AFieldV),
      FFieldVSTD(AFieldVSTD),
      FIsDepth(AIsDepth),
      FNotDefined(ANotDefined)
{
}

// Defined here because the header only forward-declares QFile and QTextStream, and the unique
// pointers need the complete types to delete them.
TCSVPointThemePersister::~TCSVPointThemePersister() = default;

std::shared_ptr<IPointPersister> TCSVPointThemePersister::GetCSVPointThemePersister(
    const QString &AFileName, const QString &AParentName, const QString &AObjectName, const QString &AFieldX,
    const QString &AFieldY, const QString &AFieldZ, const QString &AFieldZSTD, const QString &AFieldV,
    const QString &AFieldVSTD)
{
    return std::make_shared<TCSVPointThemePersister>(AFileName, AParentName, AObjectName, AFieldX, AFieldY, AFieldZ,
                                                     AFieldZSTD, AFieldV, AFieldVSTD, false, 999999);
}

void TCSVPointThemePersister::Initialize()
{
    // An earlier writer still refers to the old file object, so it has to go before that object is
    // replaced on the next line.
    FWriter.reset();
    FFile = std::make_unique<QFile>(FFileName);
    if (!FFile->open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text))
        throw kv::EKvError(QStringLiteral("The point file could not be written: ") + FFileName + QStringLiteral(" (")
                           + FFile->errorString() + QLatin1Char(')'));
    FWriter = std::make_unique<QTextStream>(FFile.get());
    // The header row goes through the text overload, so names and values share one column order.
    AddPoint(FFieldX, FFieldY, FFieldZ, FFieldZSTD, FFieldV, FFieldVSTD);
}

void TCSVPointThemePersister::AddPoint(double X, double Y, double Z, double ZSTD, double V, double VSTD)
{
    // A fixed decimal point keeps the numbers independent of the user's regional settings.
    const QChar dot = QLatin1Char('.');
    // The integer marker converts exactly to double, so plain equality recognises it. With 999999
    // as ZSTD the field stays empty, as in "1;2;3;;5;0.1". Only the two uncertainties are tested;
    // a marker in X, Y, Z or V is written as a number.
    const double undefined = FNotDefined;
    AddPoint(FloatToStrGeneral(X, dot), FloatToStrGeneral(Y, dot), FloatToStrGeneral(Z, dot),
             ZSTD == undefined ? QString() : FloatToStrGeneral(ZSTD, dot), FloatToStrGeneral(V, dot),
             VSTD == undefined ? QString() : FloatToStrGeneral(VSTD, dot));
}

void TCSVPointThemePersister::AddPoint(const QString &X, const QString &Y, const QString &Z, const QString &ZSTD,
                                       const QString &V, const QString &VSTD)
{
    if (!FWriter)
        throw kv::EKvError(QStringLiteral("The point output is not started: ") + FFileName);
    *FWriter << X << ';' << Y << ';' << Z << ';' << ZSTD << ';' << V << ';' << VSTD << "\r\n";
}

void TCSVPointThemePersister::Persist()
{
    // The flush pushes out buffered text before the status is read, so that a failure in the last
    // part is noticed as well.
    if (FWriter)
        FWriter->flush();
    const bool failed = FWriter && FWriter->status() != QTextStream::Ok;
    // The writer goes before the file it writes to, and destroying the file object closes it. The
    // file must be closed before the facade opens it as a source below.
    FWriter.reset();
    FFile.reset();
    if (failed)
        throw kv::EKvError(QStringLiteral("The point file could not be written: ") + FFileName);
    // Cleared before the steps that can end early, so PointObject does not hand out the point set
    // of a previous output.
    FPointObject = nullptr;
    bool existing = false;
    // A missing source or dataset raises nothing: the file remains on disk and PointObject stays
    // null, which the caller has to check.
    TekKvSource *source = TFacadeSourceFactory().GetLocalDataSource(FFileName, existing);
    if (!source)
        return;
    TekKvDataset *ds =
        TFacadeDatasetFactory().GetDatasetTabular(source, FFieldX, FFieldY, FFieldZ, FIsDepth, QString());
    if (!ds)
        return;
    FPointObject = TFacadeObjectFactory().GetXYZPointObject(FParentName, FObjectName, ds->DatasetName(), true);
}
