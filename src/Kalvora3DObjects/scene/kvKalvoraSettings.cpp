/*
 * Keeps the project-wide settings, such as extents, scale, units, favourites and point
 * definitions, and stores them in a "Settings" XML element. One shared instance is created on
 * demand and can be replaced as a whole, which ends the life of pointers obtained earlier.
 * Listeners for the vertical scale sit in a map outside the instance and so outlive a replacement.
 * Loading depends on order: the scene extent comes first, because the favourites use it as their
 * default and the fly extent is computed from it.
 */
#include "kvKalvoraSettings.h"

#include "kvUserQuestion.h"

#include "kvFormatSettings.h"
#include "kvXmlNode.h"
#include "qmUtils.h"
#include "qmXMLUtils.h"

#include <QUuid>

#include <algorithm>
#include <map>

namespace {

// A static inside a function is built on first use, so code running during start-up does not
// depend on the order in which source files are initialised.
std::unique_ptr<TekKalvoraSettings> &projectSettingsHolder()
{
    static std::unique_ptr<TekKalvoraSettings> holder;
    return holder;
}

std::map<int, TekKalvoraSettings::VerticalScaleListener> &listeners()
{
    static std::map<int, TekKalvoraSettings::VerticalScaleListener> l;
    return l;
}

// Counts upwards without reusing numbers, so a stale id cannot remove somebody else's listener.
int gNextListenerId = 1;

// The separating blank has to be part of the prefix: "Type " gives "Type 1" to "Type 10".
QStringList numberedNames(const QString &prefix)
{
    QStringList names;
    for (int i = 1; i <= 10; ++i)
        names << prefix + QString::number(i);
    return names;
}

} // namespace

// The holder keeps ownership. The pointer is good until ResetProjectSettings, so it should be
// fetched anew rather than stored.
TekKalvoraSettings *ProjectSettings()
{
    auto &holder = projectSettingsHolder();
    if (!holder)
        holder = std::make_unique<TekKalvoraSettings>();
    return holder.get();
}

void ResetProjectSettings()
{
    // The new object is complete before the old one is destroyed. Listeners stay registered and
    // are not called by this exchange.
    projectSettingsHolder() = std::make_unique<TekKalvoraSettings>();
}

// --- favourites ---------------------------------------------------------------

int TekKvExtentFavorites::Add(std::unique_ptr<TekKvExtentFavorite> item)
{
    FItems.push_back(std::move(item));
    return Count() - 1;
}

// An empty list still writes its "ExtentFavorites" element, just without entries.
void TekKvExtentFavorites::SaveXML(QDomDocument &doc, QDomElement parentNode) const
{
    QDomElement list = kv::xml::appendChild(parentNode, QStringLiteral("ExtentFavorites"));
    for (const auto &item : FItems) {
        QDomElement node = kv::xml::appendChild(list, QStringLiteral("ExtentFavorite"));
        XMLWriteString(node, QStringLiteral("DisplayName"), item->DisplayName);
        item->Extent().SaveXML(doc, node, QStringLiteral("Extent"));
    }
}

void TekKvExtentFavorites::LoadXML(const QDomDocument &doc, const QDomElement &parentNode, QChar sep,
                                   const TqmExtent &defaultExtent)
{
    // Loading replaces the present favourites instead of adding to them.
    Clear();
    const QDomElement list = XMLFindChildNode(parentNode, QStringLiteral("ExtentFavorites"));
    const int n = kv::xml::childCount(list);
    for (int i = 0; i < n; ++i) {
        const QDomElement node = kv::xml::child(list, i);
        auto item = std::make_unique<TekKvExtentFavorite>();
        // The name given at construction serves as the default, so an entry without "DisplayName"
        // keeps it.
        item->DisplayName = XMLReadString(node, QStringLiteral("DisplayName"), item->DisplayName);
        item->Extent().LoadXML(doc, node, QStringLiteral("Extent"), sep, &defaultExtent);
        Add(std::move(item));
    }
}

void TekKvExtentFavorites::ToStringList(QStringList &lines) const
{
    for (const auto &item : FItems) {
        const TqmExtent &e = item->Extent();
        lines << item->DisplayName + QLatin1Char(';') + e.GetCSVLineXYZ(QLatin1Char(';'));
    }
}

// Adds to the existing favourites without clearing them. It stops at the first bad line, and
// entries from the lines before it stay in the list.
bool TekKvExtentFavorites::FromStringList(const QStringList &lines)
{
    // Numbers are expected with the program's decimal separator, so the same text may be readable
    // under one setting and not under another.
    const QChar sep = ProgramFormatSettings().DecimalSeparator;
    for (const QString &line : lines) {
        QStringList parts;
        SplitToList(line, QLatin1Char(';'), parts);
        double v[4];
        // A name and four numbers are required, and further fields are ignored: "Site;1;2;3;4;0;0"
        // has seven parts, of which the first five are used.
        bool ok = parts.size() >= 5;
        // Testing ok in the loop condition keeps a short line from being read past its end and
        // stops at the first unreadable number.
        for (int i = 0; ok && i < 4; ++i)
            ok = TryStrToFloat(parts.at(i + 1), v[i], sep);
        if (!ok) {
            AskUser(QStringLiteral("Something went wrong, please check the format of the file! Try to "
                                   "export to file, to see correct format."),
                    TMsgDlgType::mtInformation, TMsgDlgButtons{TMsgDlgBtn::mbOK});
            return false;
        }
        auto item = std::make_unique<TekKvExtentFavorite>();
        item->DisplayName = parts.at(0);
        item->Extent() = TqmExtent(v[0], v[1], v[2], v[3], 0, 0);
        Add(std::move(item));
    }
    return true;
}

// --- settings -------------------------------------------------------------------

QString SceneExtentMoveAdvice()
{
    return QStringLiteral("Data outside the scene extent cannot be shown or visited. Move the scene extent over "
                          "them with \"Move Scene Extent\": \"Project Settings...\" in the File menu, then "
                          "\"Edit...\".");
}

TekKalvoraSettings::TekKalvoraSettings()
    : FPointTypeDefinitions(DefaultPointTypeDefinitions()), FPointQualityDefinitions(DefaultPointQualityDefinitions())
{
}

QStringList TekKalvoraSettings::DefaultPointTypeDefinitions()
{
    return numberedNames(QStringLiteral("Type "));
}

QStringList TekKalvoraSettings::DefaultPointQualityDefinitions()
{
    return numberedNames(QStringLiteral("Quality "));
}

int TekKalvoraSettings::AddVerticalScaleListener(VerticalScaleListener listener)
{
    const int id = gNextListenerId++;
    listeners().emplace(id, std::move(listener));
    return id;
}

void TekKalvoraSettings::RemoveVerticalScaleListener(int id)
{
    listeners().erase(id);
}

void TekKalvoraSettings::SetVerticalScale(double value)
{
    // Stored before the listeners run, so one that asks for the scale already gets the new value.
    // There is no comparison with the old value, so setting the same scale again also notifies.
    FVerticalScale = value;
    // A copy: a listener may add or remove listeners.
    const auto current = listeners();
    // Working on the copy also means that a listener removed during this round is still called
    // once more.
    for (const auto &[id, listener] : current)
        if (listener)
            listener(value);
}

void TekKalvoraSettings::GenerateNewModelGUID()
{
    FModelGUID = QUuid::createUuid().toString(QUuid::WithBraces).toUpper();
}

void TekKalvoraSettings::UpdateFlyExtent()
{
    const double w = FSceneExtent.Width();
    const double h = FSceneExtent.Height();
    // Written as a negation so that NaN sizes are caught too, as comparisons with NaN are false.
    // For an empty or flat scene the previous fly extent stays.
    if (!(w > 0 && h > 0))
        return;
    // The camera may go half the larger side beyond the scene, no farther:
    // far enough to see it whole, near enough not to get lost.
    const double d = 0.5 * std::max(w, h);
    FFlyExtent.SetMinX(FSceneExtent.MinX() - d);
    FFlyExtent.SetMaxX(FSceneExtent.MaxX() + d);
    FFlyExtent.SetMinY(FSceneExtent.MinY() - d);
    FFlyExtent.SetMaxY(FSceneExtent.MaxY() + d);
}

void TekKalvoraSettings::SaveXML(QDomDocument &doc, QDomElement parentNode)
{
    QDomElement node = kv::xml::appendChild(parentNode, QStringLiteral("Settings"));
    FUnitHandling.SaveXML(doc, node);
    XMLWriteFloatDecimals(node, QStringLiteral("FalseEasting"), FFalseEasting, 2);
    XMLWriteFloatDecimals(node, QStringLiteral("FalseNorthing"), FFalseNorthing, 2);
    // Full precision: a scale in feet (1.524) must come back as it was.
    XMLWriteFloat(node, QStringLiteral("VerticalScale"), FVerticalScale);
    FSceneExtent.SaveXML(doc, node, QStringLiteral("SceneExtent"));
    FExtentFavorites.SaveXML(doc, node);
    // The id is created at the first save and kept in the member, so later saves of the same
    // project write the same one.
    if (FModelGUID.isEmpty())
        GenerateNewModelGUID();
    XMLWriteString(node, QStringLiteral("ModelGUID"), FModelGUID);
    XMLWriteString(node, QStringLiteral("FlyToTerrainName"), FFlyToTerrainName);
    XMLWriteString(node, QStringLiteral("TerrainModelName"), FTerrainModelName);
    XMLWriteBool(node, QStringLiteral("BlankingInversed"), FBlankingInversed);
    XMLWriteInteger(node, QStringLiteral("EPSG"), FEPSG);
    if (!FPointTypeDefinitions.isEmpty() && !FPointQualityDefinitions.isEmpty())
        XMLWriteString(node, QStringLiteral("PointTypeDefinitions"), FPointTypeDefinitions.join(QLatin1Char(';')));
    // An empty list is left out of the file, and LoadXML then falls back to the ten default names.
    if (!FPointQualityDefinitions.isEmpty())
        XMLWriteString(node, QStringLiteral("PointQualityDefinitions"),
                       FPointQualityDefinitions.join(QLatin1Char(';')));
}

void TekKalvoraSettings::LoadXML(const QDomDocument &doc, const QDomElement &parentNode, QChar sep)
{
    const QDomElement node = XMLFindChildNode(parentNode, QStringLiteral("Settings"));
    // A missing "Settings" element reads as an empty one: values stay, the
    // strings and lists that have defaults take them.
    FUnitHandling.LoadXML(doc, node, sep);
    // Passing the current value as the default is what lets a missing element leave the setting
    // unchanged.
    FFalseEasting = XMLReadFloat(node, QStringLiteral("FalseEasting"), FFalseEasting, sep);
    FFalseNorthing = XMLReadFloat(node, QStringLiteral("FalseNorthing"), FFalseNorthing, sep);
    // Set directly and not through SetVerticalScale, so loading does not call the listeners.
    FVerticalScale = XMLReadFloat(node, QStringLiteral("VerticalScale"), FVerticalScale, sep);
    FSceneExtent.LoadXML(doc, node, QStringLiteral("SceneExtent"), sep);
    FExtentFavorites.LoadXML(doc, node, sep, FSceneExtent);
    UpdateFlyExtent();
    // The default is empty here, so a file without an id does not inherit the one of the project
    // before it; the next save creates a new one.
    FModelGUID = XMLReadString(node, QStringLiteral("ModelGUID"), QString());
    FFlyToTerrainName = XMLReadString(node, QStringLiteral("FlyToTerrainName"), QString());
    FTerrainModelName = XMLReadString(node, QStringLiteral("TerrainModelName"), FTerrainModelName);
    FBlankingInversed = XMLReadBool(node, QStringLiteral("BlankingInversed"), FBlankingInversed);
    FEPSG = XMLReadInteger(node, QStringLiteral("EPSG"), FEPSG);

    // Both lists are emptied first so that the names in the file replace the present ones.
    FPointTypeDefinitions.clear();
    FPointQualityDefinitions.clear();
    // Asks for the element itself, not its text, to tell a missing list from an empty one. A
    // missing element brings the defaults, while "Bore;Trench" gives exactly these two names.
    if (XMLFindChildNode(node, QStringLiteral("PointTypeDefinitions")).isNull())
        FPointTypeDefinitions = DefaultPointTypeDefinitions();
    else
        SplitToList(XMLReadString(node, QStringLiteral("PointTypeDefinitions"), QString()), QLatin1Char(';'),
                    FPointTypeDefinitions);
    if (XMLFindChildNode(node, QStringLiteral("PointQualityDefinitions")).isNull())
        FPointQualityDefinitions = DefaultPointQualityDefinitions();
    else
        SplitToList(XMLReadString(node, QStringLiteral("PointQualityDefinitions"), QString()), QLatin1Char(';'),
                    FPointQualityDefinitions);
}
