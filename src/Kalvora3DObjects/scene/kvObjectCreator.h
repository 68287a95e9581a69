#pragma once
// Object archives of scene objects: writing an object (and its subtree) as
// ".kvobj" archives, and the object creator that reads a list of archives and
// re-creates each object by its class name under a parent, level by level.
#include <QString>
#include <QStringList>

#include <vector>

class TGLBaseSceneObject;
class TekKvObject;

// The archive being loaded.
class TekCreateObjectSpecs
{
public:
    QString FileName;     // the archive's name as listed
    QString LocalDir;     // the folder of the list
    QString OpenFileName; // LocalDir + "/" + FileName
};

// Writes the object's archive and returns its full name. With an empty
// file name the archive is "Object_<n>.kvobj" in the cache folder; with a
// file name and children, "<folder>/<name><n>.kvobj"; otherwise the file name
// with the extension ".kvobj". With ASaveChilds every child scene object is
// written first and listed under "Objects"; their archives are appended to
// AFilesKvMOD when given. With AExportOrClone the cache files are copied to
// new names for the archive and the copies removed afterwards. Failures
// raise (EKvZipError, EKvProjectFileError).
// With ABatch the archives are only listed there and written by its Run.
QString SaveKvOBJ(TekKvObject *AObject, const QString &AFileName, bool ASaveChilds, QStringList *AFilesKvMOD,
                  bool AExportOrClone, class TekArchiveBatch *ABatch = nullptr);

// Lists the object's cache files (saving the cache first when one is
// missing), shapefiles with their companions.
QStringList CollectCacheFiles(TekKvObject *AObject);

class TekKalvoraCreatorObject
{
public:
    TekKalvoraCreatorObject(TGLBaseSceneObject *AParentObject, QStringList *AChildFiles, const QString &ALocalDir);
    ~TekKalvoraCreatorObject();

    TekKalvoraCreatorObject(const TekKalvoraCreatorObject &) = delete;
    TekKalvoraCreatorObject &operator=(const TekKalvoraCreatorObject &) = delete;

    // Loads every listed archive (errors are logged and shown per archive,
    // the rest still load), clears the list, then lets the object manager
    // load the next level.
    void Execute();
    const std::vector<TekKvObject *> &CreatedObjects() const { return FCreatedObjects; }
    // Errors reported by the last Execute, one text per failed archive.
    const QStringList &Errors() const { return FErrors; }

    void LoadObjectFile();
    TekKvObject *CreateObjectFromXML(const QString &AClassName, const QString &ADisplayName,
                                     const class QDomDocument &ADoc, const class QDomElement &ANode);

private:
    TGLBaseSceneObject *FParentObject;
    QStringList *FChildFiles;
    QString FLocalDir;
    TekCreateObjectSpecs FCreateObjectSpecs;
    std::vector<TekKvObject *> FCreatedObjects;
    QStringList FErrors;
    qint64 FLastTickCount = 0;
};

// Loads the object's pending child archives; when it has children already,
// asks each child scene object instead.
void LoadXMLChilds(TekKvObject *AObject);

// Runs LoadXMLChilds on every scene object directly under the parent, until
// no archive is pending (the next level of a load).
void LoadChildFiles(TGLBaseSceneObject *ARoot);
