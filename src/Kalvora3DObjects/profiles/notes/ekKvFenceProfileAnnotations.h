#pragma once
// Profile notes: drawings laid over a profile chart at a fixed place in the
// chart's data coordinates, and the collection a profile keeps of them. The
// profile stores the collection in its XML and each note's picture as the
// cache file ID + ".bmp"; the IDs are therefore GUIDs and nothing else.
#include "kvErrors.h"

#include <QImage>
#include <QString>

#include <memory>
#include <utility>
#include <vector>

class QDomDocument;
class QDomElement;
class TekKvCacheFile;
class TekKvCacheManager;

// A note ID that is not a GUID, or a second note under one ID.
class EAnnotationError : public kv::EKvError
{
public:
    using kv::EKvError::EKvError;
};

class TekKvFenceProfileAnnotation
{
public:
    // Copies the bitmap (nullptr: an empty one).
    TekKvFenceProfileAnnotation(const QString &AID, const QString &ADisplayName, const QImage *ABitmap, double ABottom,
                                double ATop, double ALeft, double ARight, bool AVisible);

    QString ID;
    QString DisplayName;
    double Top = 0, Bottom = 0, Left = 0, Right = 0;
    bool Visible = false;

    const QImage &Bitmap() const { return FBitmap; }
    void SetBitmap(const QImage &ABitmap);
    // The picture with white ($FFFFFF) made transparent, as the chart draws it.
    const QImage &TransparentBitmap() const;

    // The picture lives in its own cache file; these store nothing.
    void SaveStream(TekKvCacheFile *) const {}
    void LoadStream(TekKvCacheFile *) {}

private:
    QImage FBitmap;
    mutable QImage FTransparent;
};

class TekKvFenceProfileAnnotations
{
public:
    // "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" (hex digits, braces optional
    // but paired): the only IDs that may become file names.
    static bool IsGuidID(const QString &AID);
    // A new ID in that form (upper case, with braces).
    static QString NewID();
    // The cache file name of a note's picture, ID + ".bmp"; raises
    // EAnnotationError for an ID that is not a GUID.
    static QString CacheFileName(const QString &AID);

    int AnnotationCount() const { return int(FItems.size()); }
    TekKvFenceProfileAnnotation *Items(int AIndex) const { return FItems.at(std::size_t(AIndex)).get(); }
    TekKvFenceProfileAnnotation *Find(const QString &AID) const;

    // Adds under its ID; raises EAnnotationError for an ID already present or
    // one that is not a GUID.
    TekKvFenceProfileAnnotation *AddAnnotation(std::unique_ptr<TekKvFenceProfileAnnotation> AAnnotation);
    // An unknown ID is ignored.
    void DeleteAnnotation(const QString &AID);
    void SetVisible(const QString &AID, bool AVisible);
    void Clear() { FItems.clear(); }
    // One entry per note (its display name and the note); true when there is
    // at least one.
    bool GetAnnotationObjectSL(std::vector<std::pair<QString, TekKvFenceProfileAnnotation *>> &AList) const;

    // "Annotations" under the profile's node, one "Annotation" per note.
    void SaveXML(QDomDocument &XMLDocument, QDomElement ObjectNode) const;
    // Nothing without an "Annotations" child. Each child stands on its own: a
    // missing value takes its default (empty, 0, False), a missing FID or one
    // that is not a GUID a new GUID. A second note under one ID raises
    // EAnnotationError.
    void LoadXML(const QDomDocument &XMLDocument, const QDomElement &ObjectNode, QChar ADecimalSep);

    // Writes every note's picture as its cache file (each written whole or
    // not at all); pictures of notes gone are dropped from the cache list.
    void SaveCache(TekKvCacheManager &ACache) const;
    // Reads the pictures back; a note without its file keeps an empty bitmap.
    void LoadCache(TekKvCacheManager &ACache);
    // Drops a note's picture from the cache list.
    static void RemoveCache(TekKvCacheManager &ACache, const QString &AID);

private:
    std::vector<std::unique_ptr<TekKvFenceProfileAnnotation>> FItems;
};
