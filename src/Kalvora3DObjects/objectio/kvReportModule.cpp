/*
 * Keeps report pages as lists of lines, texts and pictures in inches and draws them through a
 * painter, scaled to whatever device it works on. The free routines at the end convert centimetres
 * to inches and hand each component to the current page of the one shared module, so a page must
 * be made current first. The project owns its reports, they own their pages and the pages own
 * their components; the raw pointers given out are borrowed and end with Reset(). Drawing is
 * separate from building: Render() runs pages through Draw() into a PDF, and pictures are read
 * from disk only then.
 */
#include "kvReportModule.h"

#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QImageReader>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPicture>

namespace {

constexpr double kCmPerInch = 2.54;

// For example, 2 cm becomes 2 / 2.54 = 0.787 inches. Font sizes and line widths are in points and
// must not go through here.
double inches(double centimetres)
{
    return centimetres / kCmPerInch;
}

// With no current page the component is destroyed on return and the caller gets nullptr, so
// callers must test the result before changing it.
template <typename T> T *addToCurrentPage(std::unique_ptr<T> AComponent)
{
    TekReportPage *page = KalvoraReportModule()->CurrentPage();
    if (!page)
        return nullptr;
    // Taken before the move, which empties AComponent; Add() would give back only the base type.
    T *component = AComponent.get();
    page->Add(std::move(AComponent));
    return component;
}

// Place and size stay 0 here; Reset() fills them in before the text joins its page.
std::unique_ptr<TekReportText> designText(const QString &name, const QString &text, TekPrintJustify justify)
{
    auto t = std::make_unique<TekReportText>();
    t->Name = name;
    t->Text = text;
    t->Justify = justify;
    return t;
}

} // namespace

// The order of adding is the drawing order, so later components cover earlier ones. The pointer
// returned stays valid while the list grows, as only the owning pointers move, not the components.
TekReportComponent *TekReportPage::Add(std::unique_ptr<TekReportComponent> AComponent)
{
    FComponents.push_back(std::move(AComponent));
    return FComponents.back().get();
}

// With duplicate names the component added first wins. Components made by the ReportAdd routines
// get no name, so they cannot be found by one.
TekReportComponent *TekReportPage::Find(const QString &AName) const
{
    for (const auto &c : FComponents)
        if (c->Name.compare(AName, Qt::CaseInsensitive) == 0)
            return c.get();
    return nullptr;
}

// All scaling follows from the viewport, not from the device's stated resolution: an A4 page on a
// viewport 4960 units wide gives 4960 / 8.27, about 600 units per inch. A caller that shrinks the
// viewport therefore shrinks places, line widths and fonts together.
void TekReportPage::Draw(QPainter &APainter) const
{
    const QRect device = APainter.viewport();
    // Device units per inch, from the page's size on the device.
    const double sx = device.width() / PageWidth, sy = device.height() / PageHeight;
    // Points on the device: the painter's device resolution when it has one.
    const double perPoint = sy / 72.0;
    APainter.save();
    for (const auto &c : FComponents) {
        const QRectF box(c->Left * sx, c->Top * sy, c->Width * sx, c->Height * sy);
        switch (c->Kind()) {
        case TekReportKind::rkLine: {
            const auto *line = static_cast<const TekReportLine *>(c.get());
            QPen pen(Qt::black);
            // At 600 units per inch a 1 point line is 600 / 72 = 8.33 units wide. A negative width
            // becomes 0, which Qt draws as a one-pixel line.
            pen.setWidthF(std::max(0.0, line->LineWidth) * perPoint);
            // Flat caps end the line exactly at its length; Qt's default square cap would add half
            // the line width at both ends.
            pen.setCapStyle(Qt::FlatCap);
            APainter.setPen(pen);
            // This is the diagonal of the box; with a height or width of 0 it becomes a horizontal
            // or vertical line.
            APainter.drawLine(box.topLeft(), box.bottomRight());
            break;
        }
        case TekReportKind::rkText: {
            const auto *text = static_cast<const TekReportText *>(c.get());
            QFont font(text->Font.Name);
            // Set in pixels so that the text follows the page scale: 10 points at 8.33 units each
            // give 83. The lower limit of 1 is there because Qt rejects a pixel size of 0.
            font.setPixelSize(std::max(1, static_cast<int>(text->Font.Size * perPoint + 0.5)));
            font.setBold(text->Font.Bold);
            font.setItalic(text->Font.Italic);
            font.setUnderline(text->Font.Underline);
            APainter.setFont(font);
            APainter.setPen(Qt::black);
            int align = Qt::AlignTop;
            switch (text->Justify) {
            case TekPrintJustify::pjCenter: align |= Qt::AlignHCenter; break;
            case TekPrintJustify::pjLeft: align |= Qt::AlignLeft; break;
            case TekPrintJustify::pjRight: align |= Qt::AlignRight; break;
            // Of the four justifications only this one wraps the text at the box's width.
            case TekPrintJustify::pjBlock: align |= Qt::AlignJustify | Qt::TextWordWrap; break;
            }
            // The text runs from its top; a component without height gets one line.
            QRectF r = box;
            // Texts from ReportAddText() arrive here with height 0; an 83 pixel font gets a box
            // 124.5 units high.
            if (r.height() <= 0)
                r.setHeight(font.pixelSize() * 1.5);
            APainter.drawText(r, align, text->Text);
            break;
        }
        case TekReportKind::rkMetafile: {
            const auto *picture = static_cast<const TekReportMetafile *>(c.get());
            // A box without area shows nothing, and leaving here also keeps the divisions by its
            // height below from meeting 0.
            if (box.isEmpty())
                break;
            // The part of the box a picture of that aspect ratio takes.
            const auto fitted = [&](double AAspect) {
                // The result keeps the box's top left corner. With msInside, a 4 by 2 box and a
                // square picture, 4 / 2 is more than 1, so the width shrinks to 2. With msWidth or
                // msHeight the other side may grow past the box.
                QRectF target = box;
                switch (picture->MatchSide) {
                case TekMatchSide::msBoth: break;
                case TekMatchSide::msWidth: target.setHeight(box.width() / AAspect); break;
                case TekMatchSide::msHeight: target.setWidth(box.height() * AAspect); break;
                case TekMatchSide::msInside:
                    if (box.width() / box.height() > AAspect)
                        target.setWidth(box.height() * AAspect);
                    else
                        target.setHeight(box.width() / AAspect);
                    break;
                }
                return target;
            };
            // The program's own metafiles play back as drawing commands, so
            // that their lines and texts stay sharp on paper and in a PDF.
            QFile file(picture->FileName);
            // The file's first four bytes decide, not its extension. A file that cannot be opened
            // counts as no vector picture and goes on to the image reader.
            const bool isVector = file.open(QIODevice::ReadOnly) && file.peek(4) == "QPIC";
            file.close();
            QPicture vector;
            if (isVector && vector.load(picture->FileName) && !vector.boundingRect().isEmpty()) {
                const QRect frame = vector.boundingRect();
                const QRectF target = fitted(double(frame.width()) / frame.height());
                APainter.save();
                APainter.translate(target.topLeft());
                // A picture plays back scaled by the ratio of the two resolutions.
                const QPaintDevice *device = APainter.device();
                // Cancels the playback scaling: for a 96 dpi picture on a 600 dpi device playback
                // enlarges by 6.25 and this factor is 0.16, so the frame ends up exactly as wide
                // as the target.
                const double dpiX = device ? double(vector.logicalDpiX()) / device->logicalDpiX() : 1.0;
                const double dpiY = device ? double(vector.logicalDpiY()) / device->logicalDpiY() : 1.0;
                APainter.scale(target.width() / frame.width() * dpiX, target.height() / frame.height() * dpiY);
                APainter.drawPicture(-frame.left(), -frame.top(), vector);
                APainter.restore();
                break;
            }
            QImageReader reader(picture->FileName);
            const QImage image = reader.read();
            // A missing or unreadable picture leaves its place blank; the rest of the page is
            // still drawn and no error is raised.
            if (image.isNull())
                break;
            APainter.drawImage(fitted(double(image.width()) / std::max(1, image.height())), image);
            break;
        }
        }
    }
    APainter.restore();
}

// The report's name is handed to the page, which needs it to form its full name. Adding more pages
// does not move those already made.
TekReportPage *TekReport::AddPage(const QString &AName)
{
    FPages.push_back(std::make_unique<TekReportPage>(FName, AName));
    return FPages.back().get();
}

TekReportProject::TekReportProject()
{
    Reset();
}

void TekReportProject::Reset()
{
    // Destroys all pages and components, so pointers obtained from the project earlier must not be
    // used after this.
    FReports.clear();
    auto logs = std::make_unique<TekReport>(QStringLiteral("Logs"));
    TekReportPage *page = logs->AddPage(QStringLiteral("Page1"));
    const double width = page->PageWidth;
    auto header = designText(QStringLiteral("txtHeader"), QStringLiteral("MIP Sondering"), TekPrintJustify::pjLeft);
    header->Left = inches(2);
    header->Top = inches(1);
    // Leaves 2 cm free on both sides: 21 - 4 = 17 cm of text on A4.
    header->Width = width - inches(4);
    header->Font.Size = 14;
    page->Add(std::move(header));
    for (int i = 1; i <= 2; ++i) {
        auto footer =
            designText(QStringLiteral("txtFooter%1").arg(i), QStringLiteral("txtFooter"), TekPrintJustify::pjCenter);
        footer->Left = inches(2);
        // The first footer starts 2 cm above the bottom edge, the second 1.5 cm, which is 27.7 and
        // 28.2 cm down an A4 page.
        footer->Top = page->PageHeight - inches(2.0 - 0.5 * (i - 1));
        footer->Width = width - inches(4);
        footer->Font.Size = 8;
        page->Add(std::move(footer));
    }
    FReports.push_back(std::move(logs));
}

TekReportPage *TekReportProject::FindPage(const QString &AFullName) const
{
    for (const auto &r : FReports)
        for (const auto &p : r->Pages())
            if (p->FullName().compare(AFullName, Qt::CaseInsensitive) == 0)
                return p.get();
    return nullptr;
}

// A name on AStart wins over the same name on other pages; a null AStart simply skips that step.
TekReportComponent *TekReportProject::FindComponent(const QString &AName, const TekReportPage *AStart) const
{
    if (AStart)
        if (TekReportComponent *c = AStart->Find(AName))
            return c;
    for (const auto &r : FReports)
        for (const auto &p : r->Pages())
            if (TekReportComponent *c = p->Find(AName))
                return c;
    return nullptr;
}

void TekRenderPDF::Render(const QString &AFileName, const std::vector<const TekReportPage *> &APages,
                          const QString &ATitle) const
{
    // Tested before the writer exists, so that an empty list leaves no file behind.
    if (APages.empty())
        throw EReportError(QStringLiteral("The report has no pages"));
    QPdfWriter writer(AFileName);
    writer.setCreator(Creator);
    writer.setTitle(ATitle);
    writer.setResolution(600);
    auto pageSize = [](const TekReportPage *p) {
        return QPageSize(QSizeF(p->PageWidth, p->PageHeight), QPageSize::Inch);
    };
    writer.setPageSize(pageSize(APages.front()));
    // Without margins the painter covers the whole sheet, as Draw() expects when it divides the
    // viewport by the page size.
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    QPainter painter;
    if (!painter.begin(&writer))
        throw EReportError(QStringLiteral("Could not write %1").arg(AFileName));
    for (std::size_t i = 0; i < APages.size(); ++i) {
        if (i > 0) {
            // The size must be set before newPage(), as it applies to the page begun next. The
            // first page is already open once the painter has begun.
            writer.setPageSize(pageSize(APages[i]));
            writer.newPage();
        }
        APages[i]->Draw(painter);
    }
    if (!painter.end())
        throw EReportError(QStringLiteral("Could not write %1").arg(AFileName));
    // A last look at the disk: size() is 0 for a missing file too, so both a missing and an empty
    // file raise the error.
    if (QFileInfo(AFileName).size() <= 0)
        throw EReportError(QStringLiteral("Could not write %1").arg(AFileName));
}

void TfKalvoraReportModule::SetReportText(const QString &AComponentName, const QString &AText)
{
    TekReportComponent *c = RvProject.FindComponent(AComponentName, FCurrentPage);
    if (!c)
        return;
    // A component of another kind is left alone and the last text found stays as it was. The test
    // also makes the cast below valid.
    if (c->Kind() != TekReportKind::rkText)
        return;
    FLastText = static_cast<TekReportText *>(c);
    FLastText->Text = AText;
}

// An unknown name keeps the page that was current before.
bool TfKalvoraReportModule::SetCurrentPage(const QString &AFullName)
{
    TekReportPage *page = RvProject.FindPage(AFullName);
    if (!page)
        return false;
    FCurrentPage = page;
    return true;
}

// Made at the first call and shared from then on, so the current page and the settings are the
// same for all callers.
TfKalvoraReportModule *KalvoraReportModule()
{
    static TfKalvoraReportModule module;
    return &module;
}

// Only place and length are converted; ALineWidth stays in points.
TekReportLine *ReportAddHLine(double ALeft, double ATop, double ALength, double ALineWidth)
{
    auto line = std::make_unique<TekReportLine>();
    line->Left = inches(ALeft);
    line->Top = inches(ATop);
    line->Width = inches(ALength);
    line->Height = 0;
    line->LineWidth = ALineWidth;
    return addToCurrentPage(std::move(line));
}

TekReportLine *ReportAddVLine(double ALeft, double ATop, double ALength, double ALineWidth)
{
    auto line = std::make_unique<TekReportLine>();
    line->Left = inches(ALeft);
    line->Top = inches(ATop);
    line->Width = 0;
    line->Height = inches(ALength);
    line->LineWidth = ALineWidth;
    return addToCurrentPage(std::move(line));
}

// The height stays 0, which Draw() takes as room for one line.
TekReportText *ReportAddTextJustified(double ALeft, double ATop, double AWidth, bool ABold, double AFontSize,
                                      const QString &AText, TekPrintJustify AJustify)
{
    auto text = std::make_unique<TekReportText>();
    text->Left = inches(ALeft);
    text->Top = inches(ATop);
    text->Width = inches(AWidth);
    text->Text = AText;
    text->Font.Size = AFontSize;
    // Bold is added to the style the font has.
    if (ABold)
        text->Font.Bold = true;
    text->Justify = AJustify;
    return addToCurrentPage(std::move(text));
}

TekReportText *ReportAddText(double ALeft, double ATop, double AWidth, bool ABold, double AFontSize,
                             const QString &AText)
{
    return ReportAddTextJustified(ALeft, ATop, AWidth, ABold, AFontSize, AText, TekPrintJustify::pjLeft);
}

// The file is not opened here, so it must still exist when the page is drawn. The picture is
// stretched to the given box whatever its proportions.
TekReportMetafile *ReportAddMetafile(double ALeft, double ATop, double AWidth, double AHeight, const QString &AFileName)
{
    auto picture = std::make_unique<TekReportMetafile>();
    picture->Left = inches(ALeft);
    picture->Top = inches(ATop);
    picture->Width = inches(AWidth);
    picture->Height = inches(AHeight);
    picture->FileName = AFileName;
    picture->MatchSide = TekMatchSide::msBoth;
    return addToCurrentPage(std::move(picture));
}
