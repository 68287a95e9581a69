#pragma once
// The output of a theme's result points: IPointPersister takes the points of
// one output, TCSVPointThemePersister writes them to a semicolon-separated
// file and, at the end, makes the file a source, a tabular dataset and a
// point set of the scene through the facade.
#include <QString>

#include <memory>

class QFile;
class QTextStream;
class TekKvXYZPoints;

class IPointPersister
{
public:
    virtual ~IPointPersister() = default;
    // Starts a new output (an existing file is replaced).
    virtual void Initialize() = 0;
    virtual void AddPoint(double X, double Y, double Z, double ZSTD, double V, double VSTD) = 0;
    virtual void AddPoint(const QString &X, const QString &Y, const QString &Z, const QString &ZSTD, const QString &V,
                          const QString &VSTD) = 0;
    // Ends the output and shows it in the project.
    virtual void Persist() = 0;
};

class TCSVPointThemePersister : public IPointPersister
{
public:
    TCSVPointThemePersister(const QString &AFileName, const QString &AParentName, const QString &AObjectName,
                            const QString &AFieldX, const QString &AFieldY, const QString &AFieldZ,
                            const QString &AFieldZSTD, const QString &AFieldV, const QString &AFieldVSTD, bool AIsDepth,
                            int ANotDefined);
    ~TCSVPointThemePersister() override;
    // A persister with Z as elevations and 999999 as the undefined uncertainty.
    static std::shared_ptr<IPointPersister>
    GetCSVPointThemePersister(const QString &AFileName, const QString &AParentName, const QString &AObjectName,
                              const QString &AFieldX, const QString &AFieldY, const QString &AFieldZ,
                              const QString &AFieldZSTD, const QString &AFieldV, const QString &AFieldVSTD);

    // Raises kv::EKvError when the file cannot be written.
    void Initialize() override;
    void AddPoint(double X, double Y, double Z, double ZSTD, double V, double VSTD) override;
    void AddPoint(const QString &X, const QString &Y, const QString &Z, const QString &ZSTD, const QString &V,
                  const QString &VSTD) override;
    void Persist() override;
    // The point set the last Persist made (nil before or when none could be made).
    TekKvXYZPoints *PointObject() const { return FPointObject; }

private:
    QString FFileName;
    QString FObjectName;
    QString FParentName;
    std::unique_ptr<QFile> FFile;
    std::unique_ptr<QTextStream> FWriter;
    QString FFieldX, FFieldY, FFieldZ, FFieldZSTD, FFieldV, FFieldVSTD;
    bool FIsDepth;
    int FNotDefined;
    TekKvXYZPoints *FPointObject = nullptr;
};
