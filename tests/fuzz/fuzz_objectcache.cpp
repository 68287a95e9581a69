// The cache files of scene objects, read through the object's LoadCache: the
// first byte picks the class; a new object of it saves its (empty) cache, and
// the rest of the input, split at lines "----", replaces its cache files in
// order (one part: every file holds it) before the cache is read again.
#include "FuzzSupport.h"
#include "SceneObjectFixtures.h"
#include "kvBaseProject.h"
#include "kvCacheFile.h"
#include "kvCacheManager.h"
#include "kvFenceProfile.h"
#include "kvGraphs.h"
#include "kvGrid3D.h"
#include "kvLogs.h"
#include "kvODVModels.h"
#include "kvSurfaceTimeSeries.h"
#include "kvTDVModels.h"
#include "kvVoxels.h"
#include "kvWells.h"
#include "kvXYZPoints.h"

#include <functional>
#include <memory>

namespace {

using TFuzzCacheMaker = std::function<std::unique_ptr<TekKvObject>()>;

template <class T> TFuzzCacheMaker FuzzCacheMake()
{
    return [] { return std::make_unique<T>(); };
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *AData, std::size_t ASize)
{
    if (ASize < 1)
        return 0;
    fuzz::Folder();
    static scenetest::SceneFixture *fixture = [] {
        RegisterBaseKvObjectClasses();
        return new scenetest::SceneFixture;
    }();
    (void)fixture;
    static const TFuzzCacheMaker makers[] = {
        FuzzCacheMake<TekKvXYZPoints>(), FuzzCacheMake<TekKvODVModels>(),
        FuzzCacheMake<TekKvWells>(),     FuzzCacheMake<TekKvGrid3D>(),
        FuzzCacheMake<TekKvVoxels>(),    FuzzCacheMake<TekKvFenceProfile>(),
        FuzzCacheMake<TekKvLogs>(),      FuzzCacheMake<TekKvGraphs>(),
        FuzzCacheMake<TekKvTDVModels>(), FuzzCacheMake<TekKvSurfaceTimeSeries>(),
    };
    fuzz::Reset();
    const QByteArray rest(reinterpret_cast<const char *>(AData + 1), static_cast<qsizetype>(ASize - 1));
    QList<QByteArray> parts;
    qsizetype from = 0;
    for (qsizetype at; (at = rest.indexOf("\n----\n", from)) >= 0 && parts.size() < 8; from = at + 6)
        parts.append(rest.mid(from, at - from + 1));
    parts.append(rest.mid(from));
    std::unique_ptr<TekKvObject> object = makers[AData[0] % std::size(makers)]();
    TekKvCacheManager *cm = object->CacheManager();
    cm->SetCacheFolder(fuzz::Path(QStringLiteral("cache")));
    QDir().mkpath(fuzz::Path(QStringLiteral("cache")));
    fuzz::Guarded([&] { object->SaveCache(); });
    for (int i = 0; i < cm->Count(); ++i) {
        QFile f(cm->Items(i)->FileNameFull());
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            continue;
        f.write(parts.size() == 1 ? parts[0] : parts.value(i));
    }
    cm->SetVersionRead(1);
    fuzz::Guarded([&] { object->LoadCache(); });
    return 0;
}
