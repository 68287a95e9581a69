#pragma once
// The set-up of the SEG-Y profile tests: segyio writes the lines (and reads
// back what it finds in them and in real files), a source and a dataset per
// file, and a scene for the profiles.
#include "SceneObjectFixtures.h"
#include "TestAnswers.h"
#include "TestUtils.h"
#include "kvColor.h"
#include "kvDatasetManager.h"
#include "kvDatasetSegy.h"
#include "kvFenceProfileSegy.h"
#include "kvKalvoraSettings.h"
#include "kvSegySectionPlotHost.h"
#include "kvSource.h"
#include "qmColorScale.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <memory>
#include <vector>

namespace segyprofiletest {

inline bool HaveSegyio()
{
    return kvtest::runProgram(QStringLiteral("/usr/bin/python3"),
                              {QStringLiteral("-c"), QStringLiteral("import segyio")})
           == 0;
}

inline QString RealSegy(const char *AName)
{
    return kvtest::sharedTestDataDir() + QStringLiteral("/real/segy/") + QString::fromLatin1(AName);
}

// What segyio read from one file: samples trace after trace and, per trace,
// x, y and elevation.
struct TSegyioLine
{
    std::vector<double> Samples;
    std::vector<std::array<double, 3>> Positions;
    int Traces() const { return int(Positions.size()); }
    int SamplesPerTrace() const { return Traces() ? int(Samples.size()) / Traces() : 0; }
};

// Runs the fixture script: "line.sgy" (8 traces of 16 samples, 4 ms, each
// sample 100 trace + sample - 350, receiver elevations 12 to 30), "single.sgy"
// (one such trace), and the read-back of every file in AMore.
inline bool WriteFixtures(const QString &AFolder, const QStringList &AMore = {})
{
    QString out;
    const int rc = kvtest::runProgram(QStringLiteral("/usr/bin/python3"),
                                      QStringList{QStringLiteral("-W"), QStringLiteral("ignore"),
                                                  QStringLiteral(KV_SEGY_PROFILE_FIXTURE_SCRIPT), AFolder}
                                          + AMore,
                                      &out);
    if (rc != 0)
        ADD_FAILURE() << out.toStdString();
    return rc == 0;
}

inline TSegyioLine ReadSegyio(const QString &AFolder, const QString &ABaseName)
{
    TSegyioLine r;
    const QByteArray raw = kvtest::readFile(AFolder + QLatin1Char('/') + ABaseName + QStringLiteral(".f64"));
    r.Samples.resize(size_t(raw.size()) / sizeof(double));
    std::memcpy(r.Samples.data(), raw.constData(), r.Samples.size() * sizeof(double));
    QFile f(AFolder + QLatin1Char('/') + ABaseName + QStringLiteral(".pos"));
    if (f.open(QIODevice::ReadOnly)) {
        QTextStream s(&f);
        while (!s.atEnd()) {
            const QStringList v = s.readLine().split(QLatin1Char(' '), Qt::SkipEmptyParts);
            if (v.size() == 3)
                r.Positions.push_back({v[0].toDouble(), v[1].toDouble(), v[2].toDouble()});
        }
    }
    return r;
}

// A scene, a source manager and a dataset manager, with the SEG-Y profile
// classes and their plot surface installed.
class TSegyScene
{
public:
    TSegyScene()
    {
        RegisterGeoDatasetClasses();
        RegisterFenceKvObjectClasses();
        RegisterSegyProfileKvObjectClasses();
        InstallSegyProfileUi();
        SetKalvoraSourceManager(&Sources);
        SetKalvoraDatasetManager(&Datasets);
        ProjectSettings()->SceneExtent() = TqmExtent(0, 1000000, 0, 10000000, -1000, 1000);
    }
    ~TSegyScene()
    {
        SetKalvoraDatasetManager(nullptr);
        SetKalvoraSourceManager(nullptr);
        ResetProjectSettings();
    }
    TSegyScene(const TSegyScene &) = delete;
    TSegyScene &operator=(const TSegyScene &) = delete;

    // A file source and a SEG-Y dataset of that name.
    TekKvDatasetSegy *AddDataset(const QString &AName, const QString &AFile)
    {
        auto s = std::make_unique<TekKvSourceFile>();
        s->SetSourceName(AName);
        s->SetSourceType(TekKvSourceType::stFileSegy);
        s->SetSourceSubType(TekKvSourceSubType::sstFileSegy_SGY);
        s->SetSource(AFile);
        Sources.Add(std::move(s));
        auto *ds = dynamic_cast<TekKvDatasetSegy *>(Datasets.AddNewDataset(TekKvDatasetType::dstSegy));
        ds->SetDatasetName(AName);
        ds->SetSourceName(AName);
        return ds;
    }
    // A profile in the scene's objects on the dataset.
    TekKvFenceProfileSegy *AddProfile(const QString &ADatasetName)
    {
        auto *p = new TekKvFenceProfileSegy(Scene.RootObject);
        Scene.RootObject->AddChild(p);
        p->SetDatasetName(ADatasetName);
        return p;
    }

    kvtest::TAnswers Answers{TModalResult::mrNo};
    scenetest::SceneFixture Scene;
    TekKalvoraSourceManager Sources;
    TekKalvoraDatasetManager Datasets;
};

inline QRgb ScaleRgb(const TqmColorScale &AScale, double AValue)
{
    return kv::toQColor(AScale.GetColor(AValue)).rgb();
}

} // namespace segyprofiletest
