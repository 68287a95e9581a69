#pragma once
// The object manager's import and export: the selected scene object written
// as object archives (".kvobj"), a surface as an STL, OBJ or DXF mesh, a
// solid layer's thickness grid as a Surfer grid; object archives loaded under
// the selected object, an STL file made a freeform mesh object and a DXF file
// a freeform-file object with its own source and dataset.
//
// Exports work on the manager's selected object; imports put the new object
// under it, or under the root "Objects" when nothing is selected. The object
// kinds take part through their role interfaces (kvObjectInterfaces.h).
#include "kvErrors.h"

#include <QString>

class QIODevice;
class TekKalvoraManager;
class TekKvObject;

class TekKalvoraManagerIO
{
public:
    // Asks for a file ("Export Kalvora3D Object") and writes the selected
    // object in the chosen form.
    static void ExportObject(TekKalvoraManager &AManager);
    // Object archive(s); with children, "Save children?" decides whether they go
    // along (Cancel ends the export).
    static void ExportObject(TekKalvoraManager &AManager, const QString &AFileName);
    // Binary STL and OBJ text of the selected surface; false when it is no
    // surface with a grid. Triangles with a blank node are left out.
    static bool ExportObjectToSTL(TekKalvoraManager &AManager, QIODevice &AStream);
    static bool ExportObjectToOBJ(TekKalvoraManager &AManager, QIODevice &AStream);
    // The OBJ form next to the file, then the mesh converter writes the DXF.
    // Raises EKvObjectIOError when the converter wrote nothing.
    static void ExportObjectToDXF(TekKalvoraManager &AManager, const QString &AFileName);
    // The selected solid layer's thickness grid as a Surfer 7 grid; the file
    // becomes the layer's save path.
    static bool ExportObjectToDiffGrid(TekKalvoraManager &AManager, const QString &AFileName);

    // Asks for a file ("Import Kalvora3D Object") and imports it.
    static void ImportObject(TekKalvoraManager &AManager);
    // Loads an object archive under the selected object (maps only under
    // "Maps", other objects never there).
    static void ImportObject(TekKalvoraManager &AManager, const QString &AFileName);
    // A freeform mesh object of the STL file (binary or text). Raises
    // EKvObjectIOError for a file that cannot be read or when freeform mesh
    // objects cannot be made; nothing is added then.
    static TekKvObject *ImportObjectFromSTL(TekKalvoraManager &AManager, QIODevice &AFileStream,
                                            const QString &AFileName);
    // A freeform-file object reading the DXF file through a new DXF source
    // and freeform-file dataset. Raises EKvObjectIOError when freeform-file
    // objects cannot be made (nothing is added then).
    static TekKvObject *ImportObjectFromDXF(TekKalvoraManager &AManager, const QString &AFileName);

    // The parent of imported objects: the selected object or "Objects".
    static TekKvObject *ImportParent(TekKalvoraManager &AManager);
};
