#pragma once
// The profile report: a presentation template in the flat package form of
// Office Open XML (one XML document holding every part of the package, an
// XML part as its XML, any other part as Base64 text) whose first slide holds
// up to three named placeholder pictures (map, profile, colour-scale legend).
// For each profile a fresh copy of the template gets the profile's pictures
// in place of the placeholders' pictures and is saved under the profile's
// name. Read and written with Qt's XML classes; no widgets.
#include <QByteArray>
#include <QDomDocument>
#include <QDomElement>
#include <QSize>
#include <QString>
#include <QStringList>

// One placeholder picture of the template.
struct TReportPicture
{
    bool Found = false;
    qint64 Cx = 0; // frame size in EMU
    qint64 Cy = 0;
    QString Target; // image part, "/media/image1.png" style; empty: keep the template's picture
};

struct TReportTemplateInfo
{
    TReportPicture Map;
    TReportPicture Profile;
    TReportPicture Legend;
    bool Any() const { return Map.Found || Profile.Found || Legend.Found; }
};

// Placeholder names of the pictures, compared without regard to case.
inline const char *ReportMapPictureName()
{
    return "EkorTemplateMapID";
}
inline const char *ReportProfilePictureName()
{
    return "EkorTemplateCrossSectionID";
}
inline const char *ReportLegendPictureName()
{
    return "EkorTemplateLegendID";
}
// Text shapes of the slide whose text the export replaces: the profile's name
// and the legend's title with its entries (one paragraph each).
inline const char *ReportTitleTextName()
{
    return "EkorTemplateTitleID";
}
inline const char *ReportLegendTextName()
{
    return "EkorTemplateLegendTextID";
}

// Loads a template file; raises kv::EKvError naming the file when it cannot be
// read or is not XML.
QDomDocument LoadReportDocument(const QString &AFileName);
// The first element at or below AStart (document order) whose qualified name
// equals AName without regard to case; a null element when none.
QDomElement FindXMLNodeByName(const QDomElement &AStart, const QString &AName);
// Reads the placeholders of the template; True when at least one picture exists.
bool ReadReportTemplate(const QString &AFileName, TReportTemplateInfo &AInfo);
bool ReadReportTemplate(const QDomDocument &ADocument, TReportTemplateInfo &AInfo);

struct TReportImageSizes
{
    QSize Map;
    QSize Profile;
    QSize Legend;
};
// Pixel sizes of the three pictures from the frames and the quality settings.
TReportImageSizes CalcReportImageSizes(const TReportTemplateInfo &AInfo, int AMapPixels, int AProfilePixels);

// Standard Base64 with a CR LF after every 76 characters.
QString ReportBase64(const QByteArray &AData);

// What one profile's copy receives; an empty file leaves that picture as the
// template has it.
struct TReportFill
{
    QString MapFile;
    QSize MapImageSize; // the map image's real size, for the frame's shape
    QString ProfileFile;
    QString LegendFile;
    QString Title;           // the profile's display name
    QStringList LegendLines; // the legend's title and entries
};
// Fills a fresh copy of the template. Raises kv::EKvError naming an image file
// that cannot be read.
void FillReportCopy(QDomDocument &ADocument, const TReportTemplateInfo &AInfo, const TReportFill &AFill);
// Saves the document under a temporary name and renames it, so that a failed
// save leaves no half-written report. Raises kv::EKvError on failure.
void SaveReportDocument(const QDomDocument &ADocument, const QString &AFileName);
