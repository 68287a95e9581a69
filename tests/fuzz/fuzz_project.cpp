// Project load: the input is a set of documents separated by lines "----":
// the project document first, then the documents of the object archives
// Object_1.kvobj, Object_2.kvobj ... Each document is packed into its archive
// as the program does, all go into a project container, and the container is
// loaded into a scene through the project file commands.
#include "FuzzSupport.h"
#include "SceneObjectFixtures.h"
#include "kvBaseProject.h"
#include "kvFilerEditor.h"
#include "kvObjectArchive.h"
#include "kvProjectContainer.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *AData, std::size_t ASize)
{
    fuzz::Folder();
    static scenetest::SceneFixture *fixture = [] {
        RegisterBaseKvObjectClasses();
        return new scenetest::SceneFixture;
    }();
    (void)fixture;
    fuzz::Reset();
    const QByteArray all(reinterpret_cast<const char *>(AData), static_cast<qsizetype>(ASize));
    const QList<QByteArray> parts = all.split('\n');
    QList<QByteArray> docs{QByteArray()};
    for (const QByteArray &line : parts) {
        if (line == "----") {
            if (docs.size() == 16)
                break;
            docs.append(QByteArray());
        } else {
            docs.last() += line + '\n';
        }
    }
    QDir().mkpath(fuzz::Path(QStringLiteral("in")));
    QStringList files;
    fuzz::Guarded([&] {
        for (qsizetype i = 0; i < docs.size(); ++i) {
            const QString base = i == 0 ? QStringLiteral("Project") : QStringLiteral("Object_%1").arg(i);
            const QString xml = fuzz::Write(QStringLiteral("in/") + base + QStringLiteral(".xml"), docs[i]);
            const QString archive = fuzz::Path(QStringLiteral("in/") + base
                                               + (i == 0 ? QStringLiteral(".kvpro") : QStringLiteral(".kvobj")));
            ZipArchiveAddFiles(archive, {xml});
            files.append(archive);
        }
        // The project archive comes last, as saved.
        files.append(files.takeFirst());
        WriteProjectContainer(fuzz::Path(QStringLiteral("p.kvmod")), files);
    });
    if (files.size() != docs.size())
        return 0;
    KalvoraFilerEditor()->Load(fuzz::Path(QStringLiteral("p.kvmod")));
    return 0;
}
