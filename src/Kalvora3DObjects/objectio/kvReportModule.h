#pragma once
// The printed-report machinery: a report project with one page layout for
// well-log printouts ("Logs.Page1"), the settings of the report system that
// previews, prints and files it, and a PDF renderer. Free routines add lines,
// texts and pictures to the current page; positions and sizes are given in
// centimetres and kept in inches, as the page components work in inches.
#include "kvErrors.h"

#include <QString>

#include <memory>
#include <vector>

class QPainter;

// A report that cannot be rendered or filed.
class EReportError : public kv::EKvError
{
public:
    using kv::EKvError::EKvError;
};

enum class TekReportKind { rkLine, rkText, rkMetafile };

// Print justification of a text component.
enum class TekPrintJustify { pjCenter, pjLeft, pjRight, pjBlock };

// How a picture is fitted into its component: stretched to the width, the
// height or both, or kept in its proportions inside the component.
enum class TekMatchSide { msWidth, msHeight, msInside, msBoth };

// Font of a text component (points).
struct TekReportFont
{
    QString Name = QStringLiteral("Arial");
    double Size = 10;
    bool Bold = false;
    bool Italic = false;
    bool Underline = false;
};

// A component of a report page; places and sizes in inches from the page's
// top left corner.
class TekReportComponent
{
public:
    explicit TekReportComponent(TekReportKind AKind) : FKind(AKind) {}
    virtual ~TekReportComponent() = default;
    TekReportKind Kind() const { return FKind; }
    QString Name;
    double Left = 0, Top = 0, Width = 0, Height = 0;

private:
    TekReportKind FKind;
};

// A straight line: horizontal when its height is 0, vertical when its width is
// 0. The line width is in points.
class TekReportLine : public TekReportComponent
{
public:
    TekReportLine() : TekReportComponent(TekReportKind::rkLine) {}
    double LineWidth = 1;
};

class TekReportText : public TekReportComponent
{
public:
    TekReportText() : TekReportComponent(TekReportKind::rkText) {}
    QString Text;
    TekReportFont Font;
    TekPrintJustify Justify = TekPrintJustify::pjLeft;
};

// A picture linked to its file (read when the page is drawn): a recorded
// QPicture, played back as drawing commands in the frame it was recorded
// with, or any image file.
class TekReportMetafile : public TekReportComponent
{
public:
    TekReportMetafile() : TekReportComponent(TekReportKind::rkMetafile) {}
    QString FileName;
    TekMatchSide MatchSide = TekMatchSide::msBoth;
};

class TekReportPage
{
public:
    TekReportPage(const QString &AReportName, const QString &AName) : FReportName(AReportName), FName(AName) {}
    QString Name() const { return FName; }
    // "Report.Page".
    QString FullName() const { return FReportName + QLatin1Char('.') + FName; }
    // Page size in inches (A4 portrait).
    double PageWidth = 210.0 / 25.4, PageHeight = 297.0 / 25.4;
    const std::vector<std::unique_ptr<TekReportComponent>> &Components() const { return FComponents; }
    TekReportComponent *Add(std::unique_ptr<TekReportComponent> AComponent);
    // The component of that name (case-insensitive); nullptr when none.
    TekReportComponent *Find(const QString &AName) const;
    // Draws the page on a painter whose device shows the whole page.
    void Draw(QPainter &APainter) const;

private:
    QString FReportName, FName;
    std::vector<std::unique_ptr<TekReportComponent>> FComponents;
};

class TekReport
{
public:
    explicit TekReport(const QString &AName) : FName(AName) {}
    QString Name() const { return FName; }
    TekReportPage *AddPage(const QString &AName);
    const std::vector<std::unique_ptr<TekReportPage>> &Pages() const { return FPages; }

private:
    QString FName;
    std::vector<std::unique_ptr<TekReportPage>> FPages;
};

// The report project: the report "Logs" with the page "Page1" carrying the
// texts "txtHeader" (design text "MIP Sondering") and "txtFooter1" and
// "txtFooter2" (centred, design text "txtFooter").
class TekReportProject
{
public:
    TekReportProject();
    const std::vector<std::unique_ptr<TekReport>> &Reports() const { return FReports; }
    // The page of that full name ("Logs.Page1"); nullptr when none.
    TekReportPage *FindPage(const QString &AFullName) const;
    // The component of that name, looked for on AStart first, then on every page.
    TekReportComponent *FindComponent(const QString &AName, const TekReportPage *AStart) const;
    // Puts the project back to its design state.
    void Reset();

private:
    std::vector<std::unique_ptr<TekReport>> FReports;
};

// Settings of the report system that previews, prints and files the reports.
struct TekReportSystem
{
    QString SetupTitle = QStringLiteral("Output Options");
    QString StatusTitle = QStringLiteral("Report Status");
    QString PreviewTitle = QStringLiteral("Report Preview");
    QString FilerStatusFormat = QStringLiteral("Generating page %p");
    QString PrinterStatusFormat = QStringLiteral("Printing page %p");
    QString PrinterTitle = QStringLiteral("ReportPrinter Report");
    bool AllowCopies = true, AllowCollation = true, AllowDuplex = true;
    bool AllowPreview = true, AllowPrinter = true, AllowFile = true;
    bool AllowPrinterSetup = true, AllowPreviewSetup = true;
    int PreviewZoom = 100;  // per cent
    int PrinterScale = 100; // per cent
};

// The PDF renderer.
struct TekRenderPDF
{
    QString DisplayName = QStringLiteral("Adobe Acrobat (PDF)");
    QString FileExtension = QStringLiteral("*.pdf");
    int ImageQuality = 100;
    // Document information of the files written.
    QString Creator = QStringLiteral("Kalvora3D");
    // Writes the pages, one after the other, to a PDF file. Raises EReportError.
    void Render(const QString &AFileName, const std::vector<const TekReportPage *> &APages,
                const QString &ATitle) const;
};

class TfKalvoraReportModule
{
public:
    QString Caption() const { return QStringLiteral("Kalvora3D Report Module"); }
    TekReportProject RvProject;
    TekReportSystem RvSystem;
    TekRenderPDF RvRenderPDF;
    // Looks the component up by name (from the current page on), keeps it as the
    // last text component found and sets its text when it is a text component;
    // does nothing when none is found.
    void SetReportText(const QString &AComponentName, const QString &AText);
    TekReportText *LastTextFound() const { return FLastText; }
    // The page the routines below add to; nullptr until a caller sets one.
    TekReportPage *CurrentPage() const { return FCurrentPage; }
    void SetCurrentPage(TekReportPage *APage) { FCurrentPage = APage; }
    // Sets the current page by its full name ("Logs.Page1"); false when the
    // project holds no such page.
    bool SetCurrentPage(const QString &AFullName);

private:
    TekReportPage *FCurrentPage = nullptr;
    TekReportText *FLastText = nullptr;
};

// The program's report module.
TfKalvoraReportModule *KalvoraReportModule();

// Routines adding to the current page of the report module; positions and
// sizes in centimetres, line widths in points, font sizes in points. Each
// returns the component made, or nullptr when no page is current.
TekReportLine *ReportAddHLine(double ALeft, double ATop, double ALength, double ALineWidth);
TekReportLine *ReportAddVLine(double ALeft, double ATop, double ALength, double ALineWidth);
TekReportText *ReportAddTextJustified(double ALeft, double ATop, double AWidth, bool ABold, double AFontSize,
                                      const QString &AText, TekPrintJustify AJustify);
TekReportText *ReportAddText(double ALeft, double ATop, double AWidth, bool ABold, double AFontSize,
                             const QString &AText);
TekReportMetafile *ReportAddMetafile(double ALeft, double ATop, double AWidth, double AHeight,
                                     const QString &AFileName);
