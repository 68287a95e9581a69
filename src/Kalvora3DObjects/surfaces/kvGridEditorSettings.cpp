/*
 * Moves grid editing settings between memory and files in two forms: an XML tree, and text lines
 * of "Key=Value" items for blend entries. The XML savers create a named child element and write
 * each value under its own key; the loaders look that child up by name and hand in the present
 * value as the default. A missing section therefore leaves the object as it was. A blend line is
 * built by MakeLine and taken apart by ReadLines, while SaveLines and LoadLines carry the lines to
 * and from disk. Both ways must use the same key names and decimal separator. File problems are
 * raised as kv::EKvError.
 */
#include "kvGridEditorSettings.h"

#include "kvErrors.h"
#include "kvFormatSettings.h"
#include "kvKalvoraSettings.h"
#include "qmXMLUtils.h"

#include <QDomDocument>
#include <QFile>
#include <QSaveFile>

namespace {

// Creates the element through the document, since a DOM element has to belong to one, then hangs
// it under the parent. QDomElement is a handle to a shared node, so passing the parent by value
// still changes the real tree, and what callers write through the returned handle lands in the
// document.
QDomElement AddChild(QDomDocument &ADoc, QDomElement AParent, const QString &AName)
{
    QDomElement n = ADoc.createElement(AName);
    AParent.appendChild(n);
    return n;
}

// Reads an enum stored as its integer and accepts it only from 0 to AMax; anything else keeps
// ACurrent. With AMax 2, a stored 1 is taken, while 3 or -1 leaves the setting unchanged. AMax is
// the highest ordinal, not the count, so it has to grow when an enum gains a value at its end.
template <typename E> E ReadEnum(const QDomElement &ANode, const QString &AName, E ACurrent, int AMax)
{
    const int v = XMLReadInteger(ANode, AName, static_cast<int>(ACurrent));
    return (v >= 0 && v <= AMax) ? static_cast<E>(v) : ACurrent;
}

// The delimited-text rule of the window's blend lines: items joined with ";";
// an item with a blank, a control character, ";" or a double quote is quoted
// with inner quotes doubled.
QString QuoteItem(const QString &AItem)
{
    // One character that needs it is enough to quote the whole item, so the scan stops at the
    // first hit. The equals sign is no trigger: Field=K stays bare, while Vector=Fault 1 is quoted
    // because of the blank.
    bool quote = false;
    for (const QChar c : AItem)
        if (c == QLatin1Char(';') || c == QLatin1Char('"') || c.unicode() <= 32) {
            quote = true;
            break;
        }
    if (!quote)
        return AItem;
    QString s = AItem;
    // Inner quotes are doubled before the outer pair is added; the other order would double the
    // outer ones too. Field=A"1 becomes "Field=A""1".
    s.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + s + QLatin1Char('"');
}

// Reverses QuoteItem and the joining with a character scan that has two states, inside and outside
// quotes. The line "Vector=A;B";Type=Pipe gives the two items Vector=A;B and Type=Pipe, because
// the first semicolon lies inside quotes. If a quote is never closed, the rest of the text belongs
// to that item.
QStringList SplitItems(const QString &AText)
{
    QStringList items;
    QString cur;
    bool inQuotes = false;
    // Tells whether the current item has had any input, even just a pair of quotes. It is what
    // lets an empty quoted item at the end of the text count as an item although cur is empty.
    bool any = false;
    for (qsizetype i = 0; i < AText.size(); ++i) {
        const QChar c = AText.at(i);
        if (inQuotes) {
            if (c == QLatin1Char('"')) {
                // Two quotes in a row inside quotes stand for one literal quote. The second is
                // skipped by the extra step of i, or it would be read as the closing quote. The
                // size check keeps the look ahead within the text when the quote is the last
                // character.
                if (i + 1 < AText.size() && AText.at(i + 1) == QLatin1Char('"')) {
                    cur += c;
                    ++i;
                } else
                    inQuotes = false;
            } else
                cur += c;
        } else if (c == QLatin1Char('"')) {
            inQuotes = true;
            any = true;
        } else if (c == QLatin1Char(';')) {
            // A semicolon outside quotes ends an item even when it is empty, so a;;b gives three
            // items with an empty one in the middle.
            items << cur;
            cur.clear();
            any = false;
        } else {
            cur += c;
            any = true;
        }
    }
    // The last item has no semicolon after it and must be added here. The text a; yields just a,
    // while a;"" yields a and an empty item; empty text yields an empty list.
    if (any || !cur.isEmpty())
        items << cur;
    return items;
}

} // namespace

// ---- sub-settings ----

void TekKvGrid3DEyeDropSettings::SaveXML(QDomDocument &AXMLDocument, QDomElement AParentNode,
                                         const QString &ANodeName) const
{
    QDomElement n = AddChild(AXMLDocument, AParentNode, ANodeName);
    XMLWriteInteger(n, QStringLiteral("EyeDropMode"), EyeDropMode);
    XMLWriteBool(n, QStringLiteral("UseProfile"), UseProfile);
    XMLWriteInteger(n, QStringLiteral("GrowMode"), GrowMode);
    XMLWriteFloat(n, QStringLiteral("Value"), Value);
    XMLWriteFloat(n, QStringLiteral("ValueMin"), ValueMin);
    XMLWriteFloat(n, QStringLiteral("ValueMax"), ValueMax);
    XMLWriteFloat(n, QStringLiteral("SeedEasting"), SeedEasting);
    XMLWriteFloat(n, QStringLiteral("SeedNorthing"), SeedNorthing);
    XMLWriteFloat(n, QStringLiteral("SeedElevation"), SeedElevation);
    XMLWriteInteger(n, QStringLiteral("SeedIndexX"), SeedIndexX);
    XMLWriteInteger(n, QStringLiteral("SeedIndexY"), SeedIndexY);
    XMLWriteInteger(n, QStringLiteral("SeedIndexZ"), SeedIndexZ);
}

// Without a node of this name nothing is touched. Otherwise each field is passed as its own
// default, so the keys here have to match those in SaveXML letter for letter. ASep is needed for
// the floating-point fields only.
void TekKvGrid3DEyeDropSettings::LoadXML(const QDomElement &AParentNode, const QString &ANodeName, QChar ASep)
{
    const QDomElement n = XMLFindChildNode(AParentNode, ANodeName);
    if (n.isNull())
        return;
    EyeDropMode = XMLReadInteger(n, QStringLiteral("EyeDropMode"), EyeDropMode);
    UseProfile = XMLReadBool(n, QStringLiteral("UseProfile"), UseProfile);
    GrowMode = XMLReadInteger(n, QStringLiteral("GrowMode"), GrowMode);
    Value = XMLReadFloat(n, QStringLiteral("Value"), Value, ASep);
    ValueMin = XMLReadFloat(n, QStringLiteral("ValueMin"), ValueMin, ASep);
    ValueMax = XMLReadFloat(n, QStringLiteral("ValueMax"), ValueMax, ASep);
    SeedEasting = XMLReadFloat(n, QStringLiteral("SeedEasting"), SeedEasting, ASep);
    SeedNorthing = XMLReadFloat(n, QStringLiteral("SeedNorthing"), SeedNorthing, ASep);
    SeedElevation = XMLReadFloat(n, QStringLiteral("SeedElevation"), SeedElevation, ASep);
    SeedIndexX = XMLReadInteger(n, QStringLiteral("SeedIndexX"), SeedIndexX);
    SeedIndexY = XMLReadInteger(n, QStringLiteral("SeedIndexY"), SeedIndexY);
    SeedIndexZ = XMLReadInteger(n, QStringLiteral("SeedIndexZ"), SeedIndexZ);
}

void TekKvGridVectorSettings::SaveXML(QDomDocument &AXMLDocument, QDomElement AParentNode,
                                      const QString &ANodeName) const
{
    // With no parent to attach to, nothing is written, rather than filling an element that would
    // belong to no tree.
    if (AParentNode.isNull())
        return;
    QDomElement n = AddChild(AXMLDocument, AParentNode, ANodeName);
    XMLWriteString(n, QStringLiteral("SrcName"), SrcName);
    // The mode is stored as its ordinal, so changing the order of the enum values would change the
    // meaning of files already saved.
    XMLWriteInteger(n, QStringLiteral("PipeMode"), static_cast<int>(PipeMode));
    XMLWriteBool(n, QStringLiteral("Relative"), Relative);
    XMLWriteFloat(n, QStringLiteral("PipeBoxHoriz"), PipeBoxHoriz);
    XMLWriteFloat(n, QStringLiteral("PipeBoxUp"), PipeBoxUp);
    XMLWriteFloat(n, QStringLiteral("PipeBoxDown"), PipeBoxDown);
}

void TekKvGridVectorSettings::LoadXML(const QDomElement &AParentNode, const QString &ANodeName, QChar ASep)
{
    const QDomElement n = XMLFindChildNode(AParentNode, ANodeName);
    if (n.isNull())
        return;
    SrcName = XMLReadString(n, QStringLiteral("SrcName"), SrcName);
    // Ordinals 0 to 2 are accepted; any other number in the file keeps the mode held before
    // loading.
    PipeMode = ReadEnum(n, QStringLiteral("PipeMode"), PipeMode, 2);
    Relative = XMLReadBool(n, QStringLiteral("Relative"), Relative);
    PipeBoxHoriz = XMLReadFloat(n, QStringLiteral("PipeBoxHoriz"), PipeBoxHoriz, ASep);
    PipeBoxUp = XMLReadFloat(n, QStringLiteral("PipeBoxUp"), PipeBoxUp, ASep);
    PipeBoxDown = XMLReadFloat(n, QStringLiteral("PipeBoxDown"), PipeBoxDown, ASep);
}

void TekKvGrid3DGridSettings::SaveXML(QDomDocument &AXMLDocument, QDomElement AParentNode,
                                      const QString &ANodeName) const
{
    // A null parent means there is no place to store the section, so the call ends without
    // creating an element.
    if (AParentNode.isNull())
        return;
    QDomElement n = AddChild(AXMLDocument, AParentNode, ANodeName);
    XMLWriteString(n, QStringLiteral("SrcName"), SrcName);
    XMLWriteBool(n, QStringLiteral("UseUpperLimit"), UseUpperLimit);
    XMLWriteFloat(n, QStringLiteral("UpperLimitValue"), UpperLimitValue);
    XMLWriteBool(n, QStringLiteral("UseLowerLimit"), UseLowerLimit);
    XMLWriteFloat(n, QStringLiteral("LowerLimitValue"), LowerLimitValue);
}

// The limit values are read whether or not their Use flags are set, so a limit that is switched
// off still keeps its number across a save and a load.
void TekKvGrid3DGridSettings::LoadXML(const QDomElement &AParentNode, const QString &ANodeName, QChar ASep)
{
    const QDomElement n = XMLFindChildNode(AParentNode, ANodeName);
    if (n.isNull())
        return;
    SrcName = XMLReadString(n, QStringLiteral("SrcName"), SrcName);
    UseUpperLimit = XMLReadBool(n, QStringLiteral("UseUpperLimit"), UseUpperLimit);
    UpperLimitValue = XMLReadFloat(n, QStringLiteral("UpperLimitValue"), UpperLimitValue, ASep);
    UseLowerLimit = XMLReadBool(n, QStringLiteral("UseLowerLimit"), UseLowerLimit);
    LowerLimitValue = XMLReadFloat(n, QStringLiteral("LowerLimitValue"), LowerLimitValue, ASep);
}

// ---- blend entries ----

void TekKvGridBlendSettings::ReadLines(const QStringList &ALines, QChar ADecimalSep)
{
    // The lines replace the present entries and are not added to them; an empty list of lines
    // therefore leaves no entries.
    Clear();
    // Each line gives one entry, in the order of the lines, even if none of its items is
    // recognised. Such an entry carries the starting values set below.
    for (const QString &line : ALines) {
        // These are the values for keys a line leaves out. They are declared inside the loop so
        // that nothing carries over from the line before. A line with Field but no Value thus ends
        // up with the value -1.
        double value = -1.0, width = 0, up = 0, down = 0;
        TekGridEditPipeMode mode = TekGridEditPipeMode::gepmNone;
        QString vector, field, order;
        for (const QString &item : SplitItems(line)) {
            // The key ends at the first equals sign, so a name may hold further ones: Field=a=b
            // gives the key Field and the value a=b. Items without an equals sign are skipped.
            const qsizetype eq = item.indexOf(QLatin1Char('='));
            if (eq < 0)
                continue;
            const QString key = item.left(eq);
            const QString val = item.mid(eq + 1);
            // An empty number, as in Width=, keeps the starting value instead of being sent to the
            // conversion.
            auto num = [&](double &ATarget) {
                if (!val.isEmpty())
                    ATarget = StrToFloat(val, ADecimalSep);
            };
            // Keys are compared with exact case and in any order, and unknown ones are ignored.
            // When a key is repeated the later item wins, except that an empty number or an
            // unknown Type does not replace the earlier one.
            if (key == QLatin1String("Vector"))
                vector = val;
            else if (key == QLatin1String("Field"))
                field = val;
            else if (key == QLatin1String("Order"))
                order = val;
            else if (key == QLatin1String("Type")) {
                // Pipe and Box are the two words understood here. MakeLine writes no Type item for
                // other modes, which matches the starting value gepmNone.
                if (val == QLatin1String("Pipe"))
                    mode = TekGridEditPipeMode::gepmPipe;
                else if (val == QLatin1String("Box"))
                    mode = TekGridEditPipeMode::gepmBox;
            } else if (key == QLatin1String("Width"))
                num(width);
            else if (key == QLatin1String("Up"))
                num(up);
            else if (key == QLatin1String("Down"))
                num(down);
            else if (key == QLatin1String("Value"))
                num(value);
        }
        Add(std::make_unique<TekKvGridBlendSetting>(vector, -1, value, field, order, mode, width, up, down));
    }
}

// Builds one line that ReadLines can take apart again. For the vector Fault 1 in pipe mode,
// AUseValue false, field K and order field N, the result is "Vector=Fault
// 1";Type=Pipe;Field=K;Order=N. The separator given here has to be the one later given to
// ReadLines.
QString TekKvGridBlendSettings::MakeLine(const QString &AVectorName, TekGridEditPipeMode APipeMode, double AWidth,
                                         double AUp, double ADown, bool AUseValue, double AValue, const QString &AField,
                                         const QString &AOrderField, QChar ADecimalSep)
{
    QStringList items;
    // The key is quoted together with its value, because SplitItems removes the quotes before
    // ReadLines looks for the equals sign.
    items << QuoteItem(QStringLiteral("Vector=") + AVectorName);
    if (APipeMode == TekGridEditPipeMode::gepmPipe)
        items << QStringLiteral("Type=Pipe");
    else if (APipeMode == TekGridEditPipeMode::gepmBox) {
        // The three sizes are written for a box only. A pipe line carries none, so ReadLines gives
        // it zeros whatever was passed in here.
        items << QStringLiteral("Type=Box");
        items << QStringLiteral("Width=") + FloatToStrGeneral(AWidth, ADecimalSep);
        items << QStringLiteral("Up=") + FloatToStrGeneral(AUp, ADecimalSep);
        items << QStringLiteral("Down=") + FloatToStrGeneral(ADown, ADecimalSep);
    }
    // Either the constant or the field name is written, never both. The choice is not stored as a
    // flag of its own; it shows in which of the two keys the line has.
    if (AUseValue)
        items << QuoteItem(QStringLiteral("Value=") + FloatToStrGeneral(AValue, ADecimalSep));
    else
        items << QuoteItem(QStringLiteral("Field=") + AField);
    items << QuoteItem(QStringLiteral("Order=") + AOrderField);
    return items.join(QLatin1Char(';'));
}

// Writes the lines as UTF-8 with a CR LF after each, the last one included. An empty list produces
// an empty file.
void TekKvGridBlendSettings::SaveLines(const QString &AFileName, const QStringList &ALines)
{
    QSaveFile f(AFileName);
    QByteArray data;
    for (const QString &l : ALines)
        data += l.toUtf8() + "\r\n";
    // QSaveFile writes to a temporary file and puts it in place of the target on commit. The
    // conditions run left to right, so a failed open or a short write never reaches commit, and an
    // existing file keeps its old content.
    if (!f.open(QIODevice::WriteOnly) || f.write(data) != data.size() || !f.commit())
        throw kv::EKvError(QStringLiteral("Cannot write \"%1\"").arg(AFileName));
}

// Reads the whole file and returns its lines without line ends. Empty lines are dropped, since
// ReadLines would turn each of them into an entry with starting values.
QStringList TekKvGridBlendSettings::LoadLines(const QString &AFileName)
{
    QFile f(AFileName);
    if (!f.open(QIODevice::ReadOnly))
        throw kv::EKvError(QStringLiteral("Cannot open \"%1\"").arg(AFileName));
    QString text = QString::fromUtf8(f.readAll());
    // A byte order mark left in the decoded text would become part of the first key, which would
    // then no longer compare equal to Vector.
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    QStringList lines = text.split(QLatin1Char('\n'));
    QStringList out;
    for (QString &l : lines) {
        // Splitting at the line feed leaves the carriage return of a CR LF pair at the end of the
        // line. Removing it before the empty check lets blank CR LF lines be dropped, and files
        // with a bare LF work as well.
        if (l.endsWith(QLatin1Char('\r')))
            l.chop(1);
        if (!l.isEmpty())
            out << l;
    }
    return out;
}

// ---- settings ----

TekGridEditorSettings::TekGridEditorSettings()
{
    // With project settings at hand, the centre starts at the corner of the scene extent with the
    // lowest X and Y. Without them, CenterX and CenterY keep their initial values, as CenterZ does
    // in both cases.
    if (TekKalvoraSettings *s = ProjectSettings()) {
        CenterX = s->SceneExtent().MinX();
        CenterY = s->SceneExtent().MinY();
    }
}

// Copies field by field, so a field added to the class has to be added here too, and in SaveXML
// and LoadXML if it is to be stored. A null source or the object itself changes nothing.
void TekGridEditorSettings::Assign(const TekGridEditorSettings *ASource)
{
    if (!ASource || ASource == this)
        return;
    const TekGridEditorSettings &s = *ASource;
    CenterX = s.CenterX;
    CenterY = s.CenterY;
    CenterZ = s.CenterZ;
    Geometry = s.Geometry;
    EllipsisRadiusX = s.EllipsisRadiusX;
    EllipsisRadiusY = s.EllipsisRadiusY;
    RectangleRadiusX = s.RectangleRadiusX;
    RectangleRadiusY = s.RectangleRadiusY;
    EllipsoidRadiusX = s.EllipsoidRadiusX;
    EllipsoidRadiusY = s.EllipsoidRadiusY;
    EllipsoidRadiusZ = s.EllipsoidRadiusZ;
    CylinderRadiusX = s.CylinderRadiusX;
    CylinderRadiusY = s.CylinderRadiusY;
    CylinderRadiusZ = s.CylinderRadiusZ;
    BoxRadiusX = s.BoxRadiusX;
    BoxRadiusY = s.BoxRadiusY;
    BoxRadiusZ = s.BoxRadiusZ;
    EyeDropSettings.Assign(s.EyeDropSettings);
    VectorSettings.Assign(s.VectorSettings);
    Grid3DSettings.Assign(s.Grid3DSettings);
    Algorithm = s.Algorithm;
    SetMode = s.SetMode;
    SetValue = s.SetValue;
    SetField = s.SetField;
    SetBlank = s.SetBlank;
    SetBlanks = s.SetBlanks;
    SetBlanksOnly = s.SetBlanksOnly;
    AddMode = s.AddMode;
    AddValue = s.AddValue;
    AddField = s.AddField;
    MulMode = s.MulMode;
    MulValue = s.MulValue;
    MulField = s.MulField;
    BlendMode = s.BlendMode;
    BlendValue = s.BlendValue;
    BlendField = s.BlendField;
    GaussianVariance = s.GaussianVariance;
    GaussianScale = s.GaussianScale;
    SmoothVariance = s.SmoothVariance;
    SmoothScale = s.SmoothScale;
    SurfaceBelowName = s.SurfaceBelowName;
    SurfaceAboveName = s.SurfaceAboveName;
    RegionInsideName = s.RegionInsideName;
    RegionOutsideName = s.RegionOutsideName;
    // These four, and EditedProfile and EditedProfileChart at the end, are copied between objects
    // but are not part of the XML. There the regions and surfaces appear by name only, and LoadXML
    // leaves these members as they are.
    RegionInside = s.RegionInside;
    RegionOutside = s.RegionOutside;
    SurfaceAbove = s.SurfaceAbove;
    SurfaceBelow = s.SurfaceBelow;
    ValueAbove = s.ValueAbove;
    ValueBelow = s.ValueBelow;
    ValueAboveApply = s.ValueAboveApply;
    ValueBelowApply = s.ValueBelowApply;
    ElevationAbove = s.ElevationAbove;
    ElevationBelow = s.ElevationBelow;
    ElevationAboveApply = s.ElevationAboveApply;
    ElevationBelowApply = s.ElevationBelowApply;
    ElevationLink = s.ElevationLink;
    ElevationIncrement = s.ElevationIncrement;
    EditedProfile = s.EditedProfile;
    EditedProfileChart = s.EditedProfileChart;
}

// Writes the plain values into a new element named ANodeName. Enums go in as ordinals, so their
// numeric values are part of the file format.
void TekGridEditorSettings::SaveXML(QDomDocument &AXMLDocument, QDomElement AParentNode, const QString &ANodeName) const
{
    QDomElement n = AddChild(AXMLDocument, AParentNode, ANodeName);
    XMLWriteInteger(n, QStringLiteral("Geometry"), static_cast<int>(Geometry));
    XMLWriteFloat(n, QStringLiteral("EllipsisRadiusX"), EllipsisRadiusX);
    XMLWriteFloat(n, QStringLiteral("EllipsisRadiusY"), EllipsisRadiusY);
    XMLWriteFloat(n, QStringLiteral("RectangleRadiusX"), RectangleRadiusX);
    XMLWriteFloat(n, QStringLiteral("RectangleRadiusY"), RectangleRadiusY);
    XMLWriteFloat(n, QStringLiteral("EllipsoidRadiusX"), EllipsoidRadiusX);
    XMLWriteFloat(n, QStringLiteral("EllipsoidRadiusZ"), EllipsoidRadiusZ);
    XMLWriteFloat(n, QStringLiteral("EllipsoidRadiusY"), EllipsoidRadiusY);
    XMLWriteFloat(n, QStringLiteral("CylinderRadiusX"), CylinderRadiusX);
    XMLWriteFloat(n, QStringLiteral("CylinderRadiusY"), CylinderRadiusY);
    XMLWriteFloat(n, QStringLiteral("CylinderRadiusZ"), CylinderRadiusZ);
    XMLWriteFloat(n, QStringLiteral("BoxRadiusX"), BoxRadiusX);
    XMLWriteFloat(n, QStringLiteral("BoxRadiusY"), BoxRadiusY);
    XMLWriteFloat(n, QStringLiteral("BoxRadiusZ"), BoxRadiusZ);
    // The three groups are written beside the element n, under AParentNode, not inside it. LoadXML
    // looks for them in the same place, so both sides have to change together, and the three names
    // are taken under that parent.
    EyeDropSettings.SaveXML(AXMLDocument, AParentNode, QStringLiteral("EyeDropSettings"));
    VectorSettings.SaveXML(AXMLDocument, AParentNode, QStringLiteral("VectorSettings"));
    Grid3DSettings.SaveXML(AXMLDocument, AParentNode, QStringLiteral("Grid3DSettings"));
    XMLWriteInteger(n, QStringLiteral("Algorithm"), static_cast<int>(Algorithm));
    XMLWriteInteger(n, QStringLiteral("SetMode"), static_cast<int>(SetMode));
    XMLWriteFloat(n, QStringLiteral("SetValue"), SetValue);
    XMLWriteString(n, QStringLiteral("SetField"), SetField);
    XMLWriteBool(n, QStringLiteral("SetBlank"), SetBlank);
    XMLWriteBool(n, QStringLiteral("SetBlanks"), SetBlanks);
    XMLWriteBool(n, QStringLiteral("SetBlanksOnly"), SetBlanksOnly);
    XMLWriteInteger(n, QStringLiteral("AddMode"), static_cast<int>(AddMode));
    XMLWriteFloat(n, QStringLiteral("AddValue"), AddValue);
    XMLWriteString(n, QStringLiteral("AddField"), AddField);
    XMLWriteInteger(n, QStringLiteral("MulMode"), static_cast<int>(MulMode));
    XMLWriteFloat(n, QStringLiteral("MulValue"), MulValue);
    XMLWriteString(n, QStringLiteral("MulField"), MulField);
    XMLWriteInteger(n, QStringLiteral("BlendMode"), static_cast<int>(BlendMode));
    XMLWriteFloat(n, QStringLiteral("BlendValue"), BlendValue);
    XMLWriteString(n, QStringLiteral("BlendField"), BlendField);
    XMLWriteFloat(n, QStringLiteral("GaussianVariance"), GaussianVariance);
    XMLWriteFloat(n, QStringLiteral("GaussianScale"), GaussianScale);
    XMLWriteFloat(n, QStringLiteral("SmoothVariance"), SmoothVariance);
    XMLWriteFloat(n, QStringLiteral("SmoothScale"), SmoothScale);
    XMLWriteFloat(n, QStringLiteral("CenterX"), CenterX);
    XMLWriteFloat(n, QStringLiteral("CenterY"), CenterY);
    XMLWriteFloat(n, QStringLiteral("CenterZ"), CenterZ);
    XMLWriteString(n, QStringLiteral("RegionInsideName"), RegionInsideName);
    XMLWriteString(n, QStringLiteral("RegionOutsideName"), RegionOutsideName);
    XMLWriteString(n, QStringLiteral("SurfaceAboveName"), SurfaceAboveName);
    XMLWriteString(n, QStringLiteral("SurfaceBelowName"), SurfaceBelowName);
    XMLWriteFloat(n, QStringLiteral("ValueAbove"), ValueAbove);
    XMLWriteFloat(n, QStringLiteral("ValueBelow"), ValueBelow);
    XMLWriteBool(n, QStringLiteral("ValueAboveApply"), ValueAboveApply);
    XMLWriteBool(n, QStringLiteral("ValueBelowApply"), ValueBelowApply);
    XMLWriteFloat(n, QStringLiteral("ElevationAbove"), ElevationAbove);
    XMLWriteFloat(n, QStringLiteral("ElevationBelow"), ElevationBelow);
    XMLWriteBool(n, QStringLiteral("ElevationAboveApply"), ElevationAboveApply);
    XMLWriteBool(n, QStringLiteral("ElevationBelowApply"), ElevationBelowApply);
    XMLWriteBool(n, QStringLiteral("ElevationLink"), ElevationLink);
    XMLWriteFloat(n, QStringLiteral("ElevationIncrement"), ElevationIncrement);
}

// Everything hangs on the element ANodeName: if it is absent the method returns before looking at
// the three groups, even if they are present.
void TekGridEditorSettings::LoadXML(const QDomElement &AParentNode, const QString &ANodeName, QChar ASep)
{
    const QDomElement n = XMLFindChildNode(AParentNode, ANodeName);
    if (n.isNull())
        return;
    // The helpers hand the current value in as the default and store the result in the same
    // member, so one call covers one key. They capture n and ASep by reference and are used only
    // within this method.
    auto rf = [&](const char *k, double &v) { v = XMLReadFloat(n, QString::fromLatin1(k), v, ASep); };
    auto rb = [&](const char *k, bool &v) { v = XMLReadBool(n, QString::fromLatin1(k), v); };
    auto rs = [&](const char *k, QString &v) { v = XMLReadString(n, QString::fromLatin1(k), v); };
    // The four value modes, for set, add, multiply and blend, share one enum whose accepted
    // ordinals are 0 to 2.
    auto rm = [&](const char *k, TekGridEditValueMode &v) { v = ReadEnum(n, QString::fromLatin1(k), v, 2); };
    // Ordinals 0 to 9 are accepted. A larger number in the file keeps the current geometry.
    Geometry = ReadEnum(n, QStringLiteral("Geometry"), Geometry, 9);
    rf("EllipsisRadiusX", EllipsisRadiusX);
    rf("EllipsisRadiusY", EllipsisRadiusY);
    rf("RectangleRadiusX", RectangleRadiusX);
    rf("RectangleRadiusY", RectangleRadiusY);
    rf("EllipsoidRadiusX", EllipsoidRadiusX);
    rf("EllipsoidRadiusZ", EllipsoidRadiusZ);
    rf("EllipsoidRadiusY", EllipsoidRadiusY);
    rf("CylinderRadiusX", CylinderRadiusX);
    rf("CylinderRadiusY", CylinderRadiusY);
    rf("CylinderRadiusZ", CylinderRadiusZ);
    rf("BoxRadiusX", BoxRadiusX);
    rf("BoxRadiusY", BoxRadiusY);
    rf("BoxRadiusZ", BoxRadiusZ);
    // Searched under AParentNode, because SaveXML puts the groups next to n. Each one returns
    // quietly if its own element is absent, so a group can be missing without affecting the
    // others.
    EyeDropSettings.LoadXML(AParentNode, QStringLiteral("EyeDropSettings"), ASep);
    VectorSettings.LoadXML(AParentNode, QStringLiteral("VectorSettings"), ASep);
    Grid3DSettings.LoadXML(AParentNode, QStringLiteral("Grid3DSettings"), ASep);
    // The limit is 6 here, so seven ordinals, 0 to 6, are valid.
    Algorithm = ReadEnum(n, QStringLiteral("Algorithm"), Algorithm, 6);
    rm("SetMode", SetMode);
    rf("SetValue", SetValue);
    rs("SetField", SetField);
    rb("SetBlank", SetBlank);
    rb("SetBlanks", SetBlanks);
    rb("SetBlanksOnly", SetBlanksOnly);
    rm("AddMode", AddMode);
    rf("AddValue", AddValue);
    rs("AddField", AddField);
    rm("MulMode", MulMode);
    rf("MulValue", MulValue);
    rs("MulField", MulField);
    rm("BlendMode", BlendMode);
    rf("BlendValue", BlendValue);
    rs("BlendField", BlendField);
    rf("GaussianVariance", GaussianVariance);
    rf("GaussianScale", GaussianScale);
    rf("SmoothVariance", SmoothVariance);
    rf("SmoothScale", SmoothScale);
    rf("CenterX", CenterX);
    rf("CenterY", CenterY);
    rf("CenterZ", CenterZ);
    rs("RegionInsideName", RegionInsideName);
    rs("RegionOutsideName", RegionOutsideName);
    rs("SurfaceAboveName", SurfaceAboveName);
    rs("SurfaceBelowName", SurfaceBelowName);
    rf("ValueAbove", ValueAbove);
    rf("ValueBelow", ValueBelow);
    rb("ValueAboveApply", ValueAboveApply);
    rb("ValueBelowApply", ValueBelowApply);
    rf("ElevationAbove", ElevationAbove);
    rf("ElevationBelow", ElevationBelow);
    rb("ElevationAboveApply", ElevationAboveApply);
    rb("ElevationBelowApply", ElevationBelowApply);
    rb("ElevationLink", ElevationLink);
    rf("ElevationIncrement", ElevationIncrement);
}

void TekGridEditorSettings::SaveToFile(const QString &AFileName) const
{
    QDomDocument doc;
    // The XML declaration has to come first in the document, so it is appended before the root
    // element.
    doc.appendChild(doc.createProcessingInstruction(QStringLiteral("xml"), QStringLiteral("version=\"1.0\"")));
    QDomElement root = doc.createElement(QStringLiteral("Root"));
    doc.appendChild(root);
    // The decimal separator is recorded on the root, where LoadFromFile reads it before any number
    // is converted. This lets a file be read where another separator is in use.
    XMLWriteDecimalSep(root);
    SaveXML(doc, root, QStringLiteral("GridEditorSettings"));
    QSaveFile f(AFileName);
    const QByteArray data = doc.toByteArray(2);
    // Opening, writing every byte and committing must all succeed. Until commit the target file is
    // not replaced, so a failure leaves the earlier settings file in place.
    if (!f.open(QIODevice::WriteOnly) || f.write(data) != data.size() || !f.commit())
        throw kv::EKvError(QStringLiteral("Cannot write \"%1\"").arg(AFileName));
}

// Opening and parsing come before any member is assigned, so an unreadable or malformed file
// raises an error and leaves the settings as they were. Well-formed XML without a
// GridEditorSettings element raises nothing and changes nothing.
void TekGridEditorSettings::LoadFromFile(const QString &AFileName)
{
    QFile f(AFileName);
    if (!f.open(QIODevice::ReadOnly))
        throw kv::EKvError(QStringLiteral("Cannot open \"%1\"").arg(AFileName));
    QDomDocument doc;
    QString msg;
    int line = 0, col = 0;
    if (!doc.setContent(&f, &msg, &line, &col))
        throw kv::EKvError(QStringLiteral("\"%1\": %2 (line %3)").arg(AFileName, msg).arg(line));
    const QDomElement root = doc.documentElement();
    // The separator comes from the file's own root and is passed down to each reader of
    // floating-point values, including those of the three groups.
    LoadXML(root, QStringLiteral("GridEditorSettings"), XMLReadDecimalSep(root));
}

void TekGridEditorSettings::FillFromMultiBlend(const TekKvGridBlendSetting *ATmp)
{
    if (!ATmp)
        return;
    Algorithm = TekGridEditAlgorithm::geaSetValue;
    BlendField = ATmp->BlendValueField;
    BlendValue = ATmp->BlendValue;
    VectorSettings.SrcName = ATmp->VectorThemeName;
    VectorSettings.PipeMode = ATmp->PipeMode;
    // Set to true whatever it was before, unlike the neighbouring members, which take their values
    // from the entry. Members not named in this method keep what they had.
    VectorSettings.Relative = true;
    VectorSettings.PipeBoxHoriz = ATmp->BoxHalfWidth;
    VectorSettings.PipeBoxUp = ATmp->BoxUp;
    VectorSettings.PipeBoxDown = ATmp->BoxDown;
}

// ---- node changes ----

void TekEditNodeChanges::Assign(const TekEditNodeChanges *ASource)
{
    if (!ASource || ASource == this)
        return;
    // Replaces the whole list with the source's items; changes held here before are lost, not
    // merged.
    FItems = ASource->FItems;
}

// Writes one Value element per change, in list order, all under a single element. An empty list
// still produces that element, with no children.
void TekEditNodeChanges::SaveXML(QDomDocument &AXMLDocument, QDomElement AParentNode, const QString &ANodeName) const
{
    QDomElement n = AddChild(AXMLDocument, AParentNode, ANodeName);
    for (const TekEditNodeChange &c : FItems) {
        QDomElement v = AddChild(AXMLDocument, n, QStringLiteral("Value"));
        XMLWriteInteger(v, QStringLiteral("NodeIndexX"), c.NodeIndexX);
        XMLWriteInteger(v, QStringLiteral("NodeIndexY"), c.NodeIndexY);
        XMLWriteInteger(v, QStringLiteral("NodeIndexZ"), c.NodeIndexZ);
        // Coordinates, value and change are written with 2 decimals, so finer detail does not
        // reach the file. The integer indices above identify the node exactly.
        XMLWriteFloatDecimals(v, QStringLiteral("NodeX"), c.NodeX, 2);
        XMLWriteFloatDecimals(v, QStringLiteral("NodeY"), c.NodeY, 2);
        XMLWriteFloatDecimals(v, QStringLiteral("NodeZ"), c.NodeZ, 2);
        XMLWriteFloatDecimals(v, QStringLiteral("NodeValue"), c.NodeValue, 2);
        XMLWriteFloatDecimals(v, QStringLiteral("Change"), c.Change, 2);
        XMLWriteBool(v, QStringLiteral("ToBlank"), c.ToBlank);
        XMLWriteBool(v, QStringLiteral("FromBlank"), c.FromBlank);
    }
}

// Writes a plain text list with one line per change: its position counted from 0, then the three
// node indices, each followed by a semicolon. A first change at node 5, 7, 2 gives 0;5;7;2; and a
// CR LF. Coordinates and values are not included.
void TekEditNodeChanges::SaveToFile(const QString &AFileName) const
{
    QByteArray data;
    data.reserve(static_cast<qsizetype>(FItems.size()) * 24);
    for (size_t i = 0; i < FItems.size(); ++i) {
        const TekEditNodeChange &c = FItems[i];
        data += QByteArray::number(static_cast<qlonglong>(i)) + ';' + QByteArray::number(c.NodeIndexX) + ';'
                + QByteArray::number(c.NodeIndexY) + ';' + QByteArray::number(c.NodeIndexZ) + ";\r\n";
    }
    QSaveFile f(AFileName);
    // The text is complete before the file is opened, so a single write is compared with the full
    // size. On any failure commit has not succeeded and the caller gets an exception with the file
    // name.
    if (!f.open(QIODevice::WriteOnly) || f.write(data) != data.size() || !f.commit())
        throw kv::EKvError(QStringLiteral("Cannot write \"%1\"").arg(AFileName));
}
