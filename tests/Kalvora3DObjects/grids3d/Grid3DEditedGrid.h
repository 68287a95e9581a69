#pragma once
// The 3D grid the grid editor's window tests edit.
#include "Grid3DTestGrids.h"
#include "kvCapabilities.h"
#include "kvGrid3DEditWindows.h"
#include "kvGridEditorForm.h"

namespace grid3dtest {

// The grid editor's windows installed (with the vector themes where
// AVectorThemes) and the 3D grid "A" of 8 x 6 x 4 nodes of 1 from a grid file
// in the project's folder; nullptr where it is not made.
inline TekKvGrid3D *EditedGrid3D(TProject &AProject, bool AVectorThemes)
{
    InstallGridEditorForm();
    InstallGrid3DEditWindows();
    if (AVectorThemes)
        KvCapabilities().Provide(QString::fromLatin1(kvcap::VectorThemes));
    auto grid = MakeGrid(8, 6, 4, [](int, int, int) { return 1.0; });
    const QString file = AProject.Dir.filePath(QStringLiteral("a.grd3"));
    grid->SaveGRD3Binary(file);
    return CreateGrid3DFromGridFile(file, QStringLiteral("A"));
}

} // namespace grid3dtest
