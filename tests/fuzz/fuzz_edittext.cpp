// Files the editors and the geostatistics runs read back: the first byte
// picks the grid editor's settings file, the voxel editor's settings file,
// profile notes (with the grab handles of their objects), or the output of
// gamv or vmodel; the rest is the file.
#include "FuzzSupport.h"
#include "ekAnnotationPaintObjs.h"
#include "kvGSLibPrograms.h"
#include "kvGSLibSession.h"
#include "kvGridEditorSettings.h"
#include "kvVoxelEditParams.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *AData, std::size_t ASize)
{
    if (ASize < 1)
        return 0;
    fuzz::Folder();
    fuzz::Reset();
    const char *text = reinterpret_cast<const char *>(AData + 1);
    const std::size_t size = ASize - 1;
    const QString work = fuzz::Folder().path();
    fuzz::Guarded([&] {
        switch (AData[0] % 5) {
        case 0: {
            TekGridEditorSettings s;
            s.LoadFromFile(fuzz::Write(QStringLiteral("settings.xml"), text, size));
            break;
        }
        case 1: {
            TekKvVoxelEditParams p;
            p.LoadFromFile(fuzz::Write(QStringLiteral("voxels.xml"), text, size));
            break;
        }
        case 2: {
            TActivePaintObjects notes;
            notes.LoadFromFile(fuzz::Write(QStringLiteral("notes.apo"), text, size));
            // What the editor computes of every object it shows.
            for (const auto &o : notes.Objects()) {
                (void)o->Handles();
                o->KeepNonEmpty();
            }
            break;
        }
        case 3: {
            fuzz::Write(QStringLiteral("gamv.out"), text, size);
            TekGSLibSession session(nullptr, work);
            TekGSLibProgramGAMV gamv(&session);
            gamv.ReadOutput();
            (void)gamv.VarioLagList()->Count();
            break;
        }
        default: {
            fuzz::Write(QStringLiteral("vmodel.var"), text, size);
            TekGSLibSession session(nullptr, work);
            TekGSLibProgramVMODEL vmodel(work);
            vmodel.SetGSLibSession(&session);
            vmodel.ReadOutput();
            (void)vmodel.VarioLagList()->Count();
            break;
        }
        }
    });
    return 0;
}
