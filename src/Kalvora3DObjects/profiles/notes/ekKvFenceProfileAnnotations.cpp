/*
 * Keeps the notes of a profile in memory and moves them between two stores: texts, positions and
 * IDs go to XML, pictures to cache files named after the IDs. The ID ties the two together, so
 * LoadXML has to fill the list before LoadCache can look for pictures. AddAnnotation is where
 * notes enter the list, and it refuses IDs that are not GUIDs or are already present. The
 * collection owns the notes; the pointers it hands out are borrowed and end with the note.
 */
#include "ekKvFenceProfileAnnotations.h"

#include "kvCacheFile.h"
#include "kvCacheManager.h"
#include "kvLog.h"
#include "qmXMLUtils.h"

#include <QBuffer>
#include <QDomDocument>
#include <QFile>
#include <QRegularExpression>
#include <QUuid>

namespace {

const QString kNode = QStringLiteral("Annotations");
const QString kItem = QStringLiteral("Annotation");
const QString kBmp = QStringLiteral(".bmp");

} // namespace

// ---- one note -------------------------------------------------------------------------

TekKvFenceProfileAnnotation::TekKvFenceProfileAnnotation(const QString &AID, const QString &ADisplayName,
                                                         const QImage *ABitmap, double ABottom, double ATop,
                                                         double ALeft, double ARight, bool AVisible)
    : ID(AID), DisplayName(ADisplayName), Top(ATop), Bottom(ABottom), Left(ALeft), Right(ARight), Visible(AVisible)
{
    if (ABitmap)
        SetBitmap(*ABitmap);
}

void TekKvFenceProfileAnnotation::SetBitmap(const QImage &ABitmap)
{
    // The deep copy gives the note its own pixels, and clearing FTransparent makes the next
    // TransparentBitmap call rebuild it from the new picture.
    FBitmap = ABitmap.copy();
    FTransparent = QImage();
}

const QImage &TekKvFenceProfileAnnotation::TransparentBitmap() const
{
    // Built on first use and kept in a mutable member, so this const method writes to the note.
    // Without a picture the result is a null image.
    if (FTransparent.isNull() && !FBitmap.isNull()) {
        FTransparent = FBitmap.convertToFormat(QImage::Format_ARGB32);
        for (int y = 0; y < FTransparent.height(); ++y) {
            auto *row = reinterpret_cast<QRgb *>(FTransparent.scanLine(y));
            // The mask ignores alpha: 0xFFFFFFFF becomes 0, fully transparent, while the
            // near-white 0xFFFFFFFE stays as it is.
            for (int x = 0; x < FTransparent.width(); ++x)
                if ((row[x] & 0x00FFFFFF) == 0x00FFFFFF)
                    row[x] = 0;
        }
    }
    return FTransparent;
}

// ---- the collection -------------------------------------------------------------------

bool TekKvFenceProfileAnnotations::IsGuidID(const QString &AID)
{
    // Anchored on the whole text ("$" would let a trailing line break through).
    static const QRegularExpression re(QRegularExpression::anchoredPattern(
        QStringLiteral("\\{[0-9A-Fa-f]{8}(-[0-9A-Fa-f]{4}){3}-[0-9A-Fa-f]{12}\\}|[0-9A-Fa-f]{8}(-[0-9A-Fa-f]{4}){3}-"
                       "[0-9A-Fa-f]{12}")));
    return re.match(AID).hasMatch();
}

QString TekKvFenceProfileAnnotations::NewID()
{
    return QUuid::createUuid().toString(QUuid::WithBraces).toUpper();
}

QString TekKvFenceProfileAnnotations::CacheFileName(const QString &AID)
{
    if (!IsGuidID(AID))
        throw EAnnotationError(QStringLiteral("The profile note ID \"%1\" is not a GUID").arg(AID));
    return AID + kBmp;
}

TekKvFenceProfileAnnotation *TekKvFenceProfileAnnotations::Find(const QString &AID) const
{
    // The comparison is exact: letter case and braces count, so "{AB...}" and "{ab...}" are two
    // different IDs here.
    for (const auto &a : FItems)
        if (a->ID == AID)
            return a.get();
    return nullptr;
}

TekKvFenceProfileAnnotation *
TekKvFenceProfileAnnotations::AddAnnotation(std::unique_ptr<TekKvFenceProfileAnnotation> AAnnotation)
{
    if (!AAnnotation)
        return nullptr;
    if (!IsGuidID(AAnnotation->ID))
        throw EAnnotationError(QStringLiteral("The profile note ID \"%1\" is not a GUID").arg(AAnnotation->ID));
    if (Find(AAnnotation->ID))
        throw EAnnotationError(QStringLiteral("Duplicates not allowed: profile note %1").arg(AAnnotation->ID));
    // The vector holds pointers, so the address returned below stays valid when the list grows or
    // other notes are deleted.
    FItems.push_back(std::move(AAnnotation));
    return FItems.back().get();
}

void TekKvFenceProfileAnnotations::DeleteAnnotation(const QString &AID)
{
    for (auto it = FItems.begin(); it != FItems.end(); ++it)
        if ((*it)->ID == AID) {
            // Destroys the note, so pointers to it from Find, Items or GetAnnotationObjectSL are
            // dead afterwards. The loop has to end here because the iterator is no longer valid.
            FItems.erase(it);
            FItems.shrink_to_fit();
            return;
        }
}

void TekKvFenceProfileAnnotations::SetVisible(const QString &AID, bool AVisible)
{
    if (TekKvFenceProfileAnnotation *a = Find(AID))
        a->Visible = AVisible;
}

bool TekKvFenceProfileAnnotations::GetAnnotationObjectSL(
    std::vector<std::pair<QString, TekKvFenceProfileAnnotation *>> &AList) const
{
    AList.clear();
    for (const auto &a : FItems)
        AList.emplace_back(a->DisplayName, a.get());
    return !AList.empty();
}

void TekKvFenceProfileAnnotations::SaveXML(QDomDocument &XMLDocument, QDomElement ObjectNode) const
{
    // The node is written even when there are no notes. Pictures are left to SaveCache.
    QDomElement node = XMLDocument.createElement(kNode);
    ObjectNode.appendChild(node);
    for (const auto &a : FItems) {
        QDomElement item = XMLDocument.createElement(kItem);
        node.appendChild(item);
        XMLWriteString(item, QStringLiteral("FID"), a->ID);
        XMLWriteString(item, QStringLiteral("DisplayName"), a->DisplayName);
        XMLWriteFloat(item, QStringLiteral("Top"), a->Top);
        XMLWriteFloat(item, QStringLiteral("Bottom"), a->Bottom);
        XMLWriteFloat(item, QStringLiteral("Left"), a->Left);
        XMLWriteFloat(item, QStringLiteral("Right"), a->Right);
        XMLWriteBool(item, QStringLiteral("Visible"), a->Visible);
    }
}

void TekKvFenceProfileAnnotations::LoadXML(const QDomDocument &, const QDomElement &ObjectNode, QChar ADecimalSep)
{
    const QDomElement node = ObjectNode.firstChildElement(kNode);
    if (node.isNull())
        return;
    // Children are taken whatever their tag name, and they are added to the notes already in the
    // list, which is not cleared first.
    for (QDomElement item = node.firstChildElement(); !item.isNull(); item = item.nextSiblingElement()) {
        QString id = XMLReadString(item, QStringLiteral("FID"), QString());
        // The ID becomes a file name: anything but a GUID is replaced.
        if (!IsGuidID(id)) {
            if (!id.isEmpty())
                WriteLog(QStringLiteral("Profile note ID \"%1\" is not a GUID; the note gets a new ID").arg(id));
            id = NewID();
        }
        // The constructor takes bottom before top, unlike the order in SaveXML. The picture stays
        // empty until LoadCache runs.
        auto a = std::make_unique<TekKvFenceProfileAnnotation>(
            id, XMLReadString(item, QStringLiteral("DisplayName"), QString()), nullptr,
            XMLReadFloat(item, QStringLiteral("Bottom"), 0, ADecimalSep),
            XMLReadFloat(item, QStringLiteral("Top"), 0, ADecimalSep),
            XMLReadFloat(item, QStringLiteral("Left"), 0, ADecimalSep),
            XMLReadFloat(item, QStringLiteral("Right"), 0, ADecimalSep),
            XMLReadBool(item, QStringLiteral("Visible"), false));
        AddAnnotation(std::move(a));
    }
}

void TekKvFenceProfileAnnotations::SaveCache(TekKvCacheManager &ACache) const
{
    // Pictures of notes deleted since are dropped from the list.
    QStringList gone;
    // Names are collected first and deleted afterwards, so the list does not change while it is
    // walked by index. Only names made of a GUID and ".bmp" qualify; a file such as "chart.bmp" is
    // left alone.
    for (int i = 0; i < ACache.Count(); ++i) {
        const QString name = ACache.Items(i)->FileNameShort();
        if (!name.endsWith(kBmp, Qt::CaseInsensitive))
            continue;
        const QString id = name.left(name.size() - kBmp.size());
        if (IsGuidID(id) && !Find(id))
            gone << name;
    }
    for (const QString &name : gone)
        ACache.DeleteCacheFile(name);
    for (const auto &a : FItems) {
        // For a note without a picture this stays empty and a file of zero bytes is written, which
        // LoadCache reads back as a null image.
        QByteArray bmp;
        if (!a->Bitmap().isNull()) {
            QBuffer b(&bmp);
            b.open(QIODevice::WriteOnly);
            a->Bitmap().save(&b, "BMP");
        }
        TekKvCacheFile *cf = ACache.GetCacheFile(CacheFileName(a->ID), true);
        try {
            cf->StreamCreate();
            cf->WriteBytes(bmp.constData(), bmp.size());
            cf->StreamFree();
        } catch (...) {
            // Gives up the half-written file before passing the error on. Notes handled earlier in
            // the loop keep their new files.
            cf->StreamDiscard();
            throw;
        }
    }
}

void TekKvFenceProfileAnnotations::LoadCache(TekKvCacheManager &ACache)
{
    for (const auto &a : FItems) {
        TekKvCacheFile *cf = ACache.GetCacheFile(CacheFileName(a->ID), false);
        QImage image;
        if (cf) {
            QFile f(cf->FileNameFull());
            if (f.open(QIODevice::ReadOnly))
                image = QImage::fromData(f.readAll(), "BMP");
        }
        // Also runs with a null image, so a picture held from before does not survive when its
        // file is absent or unreadable.
        a->SetBitmap(image);
    }
}

void TekKvFenceProfileAnnotations::RemoveCache(TekKvCacheManager &ACache, const QString &AID)
{
    // Checked first because CacheFileName would raise for such an ID; here it is simply ignored.
    if (IsGuidID(AID))
        ACache.DeleteCacheFile(CacheFileName(AID));
}
