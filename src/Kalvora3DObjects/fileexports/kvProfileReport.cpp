/*
 * Fills a slide template stored as one XML document whose parts carry a pkg:name.
 * LoadReportDocument parses it, ReadReportTemplate looks up the placeholder pictures of the first
 * slide with their frame sizes and image parts, and CalcReportImageSizes derives the pixel sizes
 * to render. FillReportCopy then puts images and texts into the document, and SaveReportDocument
 * writes it. The template info has to come from the same document that is filled, because the
 * image parts are found again through the targets stored in it.
 */
#include "kvProfileReport.h"

#include "kvErrors.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cmath>

namespace {

// Compared for exact equality when reading and when filling, so only this slide takes part; other
// slides pass through unchanged.
const QString &ReportSlidePartName()
{
    static const QString name = QStringLiteral("/ppt/slides/slide1.xml");
    return name;
}

const QString &ReportSlideRelsPartName()
{
    static const QString name = QStringLiteral("/ppt/slides/_rels/slide1.xml.rels");
    return name;
}

// "p:pic" gives "pic"; a name without a prefix is returned whole.
QString ReportLocalName(const QDomElement &AElement)
{
    const QString tag = AElement.tagName();
    const qsizetype colon = tag.indexOf(QLatin1Char(':'));
    return colon < 0 ? tag : tag.mid(colon + 1);
}

// The AIndex-th (0-based) child element; null when there are fewer.
QDomElement ReportChildElement(const QDomElement &AParent, int AIndex)
{
    QDomElement e = AParent.firstChildElement();
    // Stops at the first null sibling, so an index past the end costs no extra steps.
    for (int i = 0; i < AIndex && !e.isNull(); ++i)
        e = e.nextSiblingElement();
    return e;
}

// The first child of a shape or picture holds its non-visual properties, and p:cNvPr in there
// carries the name. If either is missing, the null element has no attributes and the name comes
// back empty.
QString ReportShapeName(const QDomElement &AShape)
{
    return FindXMLNodeByName(ReportChildElement(AShape, 0), QStringLiteral("p:cNvPr"))
        .attribute(QStringLiteral("name"));
}

bool ReportNameIs(const QString &AName, const char *APlaceholder)
{
    return AName.compare(QLatin1String(APlaceholder), Qt::CaseInsensitive) == 0;
}

// The extent element (a:ext) of a picture's frame.
QDomElement ReportPictureExtent(const QDomElement &APicture)
{
    // Relies on the child order the slide format prescribes: a picture has its properties as third
    // child, and a:xfrm has the offset first and the extent second.
    const QDomElement xfrm = FindXMLNodeByName(ReportChildElement(APicture, 2), QStringLiteral("a:xfrm"));
    return ReportChildElement(xfrm, 1);
}

QByteArray ReportReadImage(const QString &AFileName)
{
    QFile f(AFileName);
    if (!f.open(QIODevice::ReadOnly))
        throw kv::EKvError(QStringLiteral("Cannot open file ") + QDir::toNativeSeparators(AFileName)
                           + QStringLiteral(": ") + f.errorString());
    return f.readAll();
}

// Replaces the content of the part's first child element, which for an image part is the element
// with the base64 data. A part without a child element is left alone.
void ReportSetPartText(QDomElement &APart, const QString &AText)
{
    QDomElement content = APart.firstChildElement();
    if (content.isNull())
        return;
    // Removes all child nodes, not just the first, as the old text may be split over several.
    while (!content.firstChild().isNull())
        content.removeChild(content.firstChild());
    content.appendChild(content.ownerDocument().createTextNode(AText));
}

// Replaces the text of a text shape by the lines, one paragraph each, in the
// format of the shape's first paragraph and run.
void ReportSetShapeLines(QDomElement &AShape, const QStringList &ALines)
{
    QDomElement body = FindXMLNodeByName(AShape, QStringLiteral("p:txBody"));
    if (body.isNull())
        return;
    QDomElement first = FindXMLNodeByName(body, QStringLiteral("a:p"));
    if (first.isNull())
        return;
    // A deep copy, taken before the original paragraphs are removed below; it is the pattern for
    // each new line.
    QDomElement model = first.cloneNode(true).toElement();
    // The model paragraph keeps its properties and its first run only.
    QDomElement run = FindXMLNodeByName(model, QStringLiteral("a:r"));
    for (QDomElement e = model.firstChildElement(); !e.isNull();) {
        // Fetched before the removal, because a removed element no longer has siblings. The
        // paragraph loop below does the same.
        QDomElement next = e.nextSiblingElement();
        const QString local = ReportLocalName(e);
        // Further runs, line breaks and end-of-paragraph properties go, otherwise their content
        // would be repeated in each line.
        if (local != QLatin1String("pPr") && e != run)
            model.removeChild(e);
        e = next;
    }
    // An empty template paragraph has no run. The new one carries no character format of its own,
    // but gives the loop below a place for the text.
    if (run.isNull()) {
        run = model.ownerDocument().createElement(QStringLiteral("a:r"));
        model.appendChild(run);
    }
    for (QDomElement p = body.firstChildElement(); !p.isNull();) {
        QDomElement next = p.nextSiblingElement();
        // Only paragraphs are removed. The body properties and list style stay and remain in
        // front, since the new paragraphs are appended at the end.
        if (ReportLocalName(p) == QLatin1String("p"))
            body.removeChild(p);
        p = next;
    }
    for (const QString &line : ALines) {
        // Each line gets its own copy: the lines "A" and "B" give two paragraphs with the same
        // paragraph properties and run format.
        QDomElement p = model.cloneNode(true).toElement();
        QDomElement r = FindXMLNodeByName(p, QStringLiteral("a:r"));
        QDomElement t = FindXMLNodeByName(r, QStringLiteral("a:t"));
        if (t.isNull()) {
            t = p.ownerDocument().createElement(QStringLiteral("a:t"));
            r.appendChild(t);
        }
        while (!t.firstChild().isNull())
            t.removeChild(t.firstChild());
        t.appendChild(p.ownerDocument().createTextNode(line));
        body.appendChild(p);
    }
}

} // namespace

QDomDocument LoadReportDocument(const QString &AFileName)
{
    QFile f(AFileName);
    if (!f.open(QIODevice::ReadOnly))
        throw kv::EKvError(QStringLiteral("Cannot open file ") + QDir::toNativeSeparators(AFileName)
                           + QStringLiteral(": ") + f.errorString());
    QDomDocument doc;
    QString error;
    int line = 0, column = 0;
    // Parsed without namespace processing, so tag and attribute names keep their prefixes. The
    // lookups by "p:", "a:", "r:" and "pkg:" names depend on that.
    if (!doc.setContent(f.readAll(), &error, &line, &column))
        throw kv::EKvError(QStringLiteral("The file ") + QDir::toNativeSeparators(AFileName)
                           + QStringLiteral(" is not an XML document: ") + error
                           + QStringLiteral(" (line %1)").arg(line));
    return doc;
}

// Searches depth first in document order, beginning with AStart itself, and returns the first
// match regardless of case. A null start gives a null result, so lookups can be chained and tested
// once at the end.
QDomElement FindXMLNodeByName(const QDomElement &AStart, const QString &AName)
{
    if (AStart.isNull())
        return {};
    if (AStart.tagName().compare(AName, Qt::CaseInsensitive) == 0)
        return AStart;
    for (QDomElement c = AStart.firstChildElement(); !c.isNull(); c = c.nextSiblingElement()) {
        QDomElement found = FindXMLNodeByName(c, AName);
        if (!found.isNull())
            return found;
    }
    return {};
}

bool ReadReportTemplate(const QString &AFileName, TReportTemplateInfo &AInfo)
{
    return ReadReportTemplate(LoadReportDocument(AFileName), AInfo);
}

// Returns whether at least one placeholder picture was found, by way of AInfo.Any(). Earlier
// content of AInfo is discarded first.
bool ReadReportTemplate(const QDomDocument &ADocument, TReportTemplateInfo &AInfo)
{
    AInfo = {};
    const QDomElement root = ADocument.documentElement();
    QHash<QString, QString> targets;
    // The relationships are gathered in a pass of their own, because their part may stand after
    // the slide in the document.
    for (QDomElement part = root.firstChildElement(); !part.isNull(); part = part.nextSiblingElement()) {
        if (part.attribute(QStringLiteral("pkg:name")) != ReportSlideRelsPartName())
            continue;
        const QDomElement rels = FindXMLNodeByName(part, QStringLiteral("Relationships"));
        for (QDomElement r = rels.firstChildElement(); !r.isNull(); r = r.nextSiblingElement())
            targets.insert(r.attribute(QStringLiteral("Id")), r.attribute(QStringLiteral("Target")));
    }
    for (QDomElement part = root.firstChildElement(); !part.isNull(); part = part.nextSiblingElement()) {
        if (part.attribute(QStringLiteral("pkg:name")) != ReportSlidePartName())
            continue;
        const QDomElement tree = FindXMLNodeByName(part, QStringLiteral("p:spTree"));
        for (QDomElement pic = tree.firstChildElement(); !pic.isNull(); pic = pic.nextSiblingElement()) {
            if (ReportLocalName(pic) != QLatin1String("pic"))
                continue;
            const QString name = ReportShapeName(pic);
            for (const auto &[placeholder, picture] :
                 {std::pair<const char *, TReportPicture *>{ReportMapPictureName(), &AInfo.Map},
                  {ReportProfilePictureName(), &AInfo.Profile},
                  {ReportLegendPictureName(), &AInfo.Legend}}) {
                // Several pictures may bear the same placeholder name; the last one in the shape
                // tree then determines the info.
                if (!ReportNameIs(name, placeholder))
                    continue;
                TReportPicture *p = picture;
                const QDomElement ext = ReportPictureExtent(pic);
                // A missing or unreadable size becomes 0, which CalcReportImageSizes treats as an
                // unknown shape.
                p->Cx = ext.attribute(QStringLiteral("cx")).toLongLong();
                p->Cy = ext.attribute(QStringLiteral("cy")).toLongLong();
                const QString id = FindXMLNodeByName(ReportChildElement(pic, 1), QStringLiteral("a:blip"))
                                       .attribute(QStringLiteral("r:embed"));
                const auto it = targets.constFind(id);
                // Drops the two leading dots of the relative target: "../media/image1.png" becomes
                // "/media/image1.png", which is contained in the part name
                // "/ppt/media/image1.png". With an unknown id the target stays empty, yet the
                // picture still counts as found.
                p->Target = it == targets.constEnd() ? QString() : it.value().mid(2);
                p->Found = true;
            }
        }
    }
    return AInfo.Any();
}

TReportImageSizes CalcReportImageSizes(const TReportTemplateInfo &AInfo, int AMapPixels, int AProfilePixels)
{
    // Gives the longer side ALonger pixels and scales the other: a frame of 4000 by 3000 with 800
    // pixels becomes 800 by 600, one of 3000 by 4000 becomes 600 by 800. Without a usable frame
    // size the result is a square.
    auto fit = [](const TReportPicture &APicture, int ALonger) {
        const double cx = double(APicture.Cx), cy = double(APicture.Cy);
        if (cx <= 0 || cy <= 0)
            return QSize(ALonger, ALonger);
        if (cy < cx)
            return QSize(ALonger, int(std::lround(ALonger * cy / cx)));
        return QSize(int(std::lround(ALonger * cx / cy)), ALonger);
    };
    TReportImageSizes s;
    if (AInfo.Map.Found)
        s.Map = fit(AInfo.Map, AMapPixels);
    if (AInfo.Profile.Found)
        s.Profile = fit(AInfo.Profile, AProfilePixels);
    if (AInfo.Legend.Found) {
        // The legend's longer side follows the height of the profile image, so the profile size
        // has to be calculated first. Without a profile it takes the map's pixel count, and
        // without both 1.
        const int longer = AInfo.Profile.Found ? s.Profile.height() : AInfo.Map.Found ? AMapPixels : 1;
        s.Legend = fit(AInfo.Legend, longer);
    }
    return s;
}

// Breaks the text into lines of 76 characters with CR LF between them and none at the end. 100
// bytes give 136 characters, that is one line of 76 and one of 60.
QString ReportBase64(const QByteArray &AData)
{
    const QByteArray plain = AData.toBase64();
    QByteArray out;
    out.reserve(plain.size() + plain.size() / 76 * 2 + 2);
    for (qsizetype i = 0; i < plain.size(); i += 76) {
        if (i > 0)
            out += "\r\n";
        out += plain.mid(i, 76);
    }
    return QString::fromLatin1(out);
}

// Changes ADocument in place. An exception from reading an image file leaves it partly filled, so
// it should be a copy the caller can drop.
void FillReportCopy(QDomDocument &ADocument, const TReportTemplateInfo &AInfo, const TReportFill &AFill)
{
    QDomElement root = ADocument.documentElement();
    for (QDomElement part = root.firstChildElement(); !part.isNull(); part = part.nextSiblingElement()) {
        const QString name = part.attribute(QStringLiteral("pkg:name"));
        if (name == ReportSlidePartName()) {
            QDomElement tree = FindXMLNodeByName(part, QStringLiteral("p:spTree"));
            for (QDomElement shape = tree.firstChildElement(); !shape.isNull(); shape = shape.nextSiblingElement()) {
                const QString local = ReportLocalName(shape);
                const QString shapeName = ReportShapeName(shape);
                // The height test guards the division below. Only the map's frame is resized; the
                // profile and legend pictures keep the frames of the template.
                if (local == QLatin1String("pic") && AInfo.Map.Found && !AFill.MapFile.isEmpty()
                    && ReportNameIs(shapeName, ReportMapPictureName()) && AFill.MapImageSize.height() > 0) {
                    // The frame keeps its height and takes the map's shape.
                    QDomElement ext = ReportPictureExtent(shape);
                    // A frame height of 3000 and a map image of 800 by 400 pixels give a width of
                    // 6000.
                    const qint64 cx =
                        std::llround(double(AInfo.Map.Cy) * AFill.MapImageSize.width() / AFill.MapImageSize.height());
                    ext.setAttribute(QStringLiteral("cx"), QString::number(cx));
                    ext.setAttribute(QStringLiteral("cy"), QString::number(AInfo.Map.Cy));
                } else if (local == QLatin1String("sp") && ReportNameIs(shapeName, ReportTitleTextName())
                           && !AFill.Title.isEmpty()) {
                    // Reached only with a title; an empty one keeps the template's own text. The
                    // legend text below is replaced in any case.
                    ReportSetShapeLines(shape, {AFill.Title});
                } else if (local == QLatin1String("sp") && ReportNameIs(shapeName, ReportLegendTextName())) {
                    ReportSetShapeLines(shape, AFill.LegendLines);
                }
            }
        }
        // Runs for every part, as the images are parts of their own beside the slide.
        for (const auto &[picture, file] :
             {std::pair<const TReportPicture *, const QString *>{&AInfo.Map, &AFill.MapFile},
              {&AInfo.Profile, &AFill.ProfileFile},
              {&AInfo.Legend, &AFill.LegendFile}}) {
            const TReportPicture *p = picture;
            // The test for an empty target is essential: contains() is true for an empty string,
            // so the image would otherwise overwrite the content of every part.
            if (!p->Found || file->isEmpty() || p->Target.isEmpty() || !name.contains(p->Target))
                continue;
            ReportSetPartText(part, ReportBase64(ReportReadImage(*file)));
        }
    }
}

void SaveReportDocument(const QDomDocument &ADocument, const QString &AFileName)
{
    QSaveFile f(AFileName);
    if (!f.open(QIODevice::WriteOnly))
        throw kv::EKvError(QStringLiteral("Cannot create file ") + QDir::toNativeSeparators(AFileName)
                           + QStringLiteral(": ") + f.errorString());
    // An indent of -1 adds no white space at all. Line breaks and blanks inserted between the
    // elements could otherwise end up in the document's content.
    const QByteArray data = ADocument.toByteArray(-1);
    // As commit comes last, an existing report is replaced only by a completely written one.
    if (f.write(data) != data.size() || !f.commit())
        throw kv::EKvError(QStringLiteral("Cannot write file ") + QDir::toNativeSeparators(AFileName)
                           + QStringLiteral(": ") + f.errorString());
}
