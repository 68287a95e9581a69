/*
 * Turns dataset rows into text labels in a 3D scene and carries their look and field choice
 * through XML and a cache file. The container creates both settings objects and hands plain
 * pointers to them to the factory, which builds each item either from a dataset row or from the
 * cache stream. An item hangs its text on a plate, and SettingsUpdated derives the plate's size
 * from the measured text and the shared item settings. During drawing, a visibility callback
 * checks the distance and turns the plate to the camera.
 */
#include "kvGenericTexts.h"

#include "dataset/kvDataSet.h"
#include "kvCacheFile.h"
#include "kvCacheManager.h"
#include "kvFormatSettings.h"
#include "kvKalvoraSettings.h"
#include "kvLog.h"
#include "qmXMLUtils.h"

#include <QFont>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QLocale>

#include <cmath>

namespace {

// Measures the text in pixels at the font's default size. SignTextHeight plays no part here;
// SettingsUpdated applies it to the result.
QSizeF GenericTextPixels(const QString &AText, const TekKvGenericTextItemSettings &S)
{
    // Font metrics need a QGuiApplication. Without one the size is estimated at 7 pixels per
    // character and 16 high, so a five-letter text gives 35 by 16.
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return QSizeF(7.0 * AText.size(), 16);
    QFont f(S.FontName);
    f.setBold(S.FontStyles.contains(TFontStyle::fsBold));
    f.setItalic(S.FontStyles.contains(TFontStyle::fsItalic));
    f.setUnderline(S.FontStyles.contains(TFontStyle::fsUnderline));
    f.setStrikeOut(S.FontStyles.contains(TFontStyle::fsStrikeOut));
    const QFontMetricsF m(f);
    return QSizeF(m.horizontalAdvance(AText), m.height());
}

QString GenericTextTrimZeros(QString s)
{
    // Zeros are dropped only after a decimal point, so "100" stays whole while "12.5000" becomes
    // "12.5" and "3.0000" becomes "3".
    if (s.contains(QLatin1Char('.'))) {
        while (s.endsWith(QLatin1Char('0')))
            s.chop(1);
        if (s.endsWith(QLatin1Char('.')))
            s.chop(1);
    }
    return s;
}

} // namespace

// Works with a point as the separator until the last step. For example, 1234.56789 gives
// "1234.5679", 250000 gives "2.5E5" and -12.5 gives "-1.25E1", each before the separator is
// replaced.
QString GenericTextFloat(double AValue)
{
    // Zero has to leave early: it would pass the test for small values below, and its logarithm
    // has no finite value.
    if (AValue == 0)
        return QStringLiteral("0");
    QString s;
    if (AValue > 100000 || AValue < 0.0001) {
        int e = int(std::floor(std::log10(std::fabs(AValue))));
        double m = AValue / std::pow(10.0, e);
        QString ms = QString::number(m, 'f', 7);
        // Rounding to seven decimals can push the mantissa up to 10. For 999999.99999 the exponent
        // is 5 and the mantissa prints as "10.0000000", so the exponent is raised to 6 and the
        // text ends as "1E6".
        if (ms.startsWith(QLatin1String("10.")) || ms.startsWith(QLatin1String("-10."))) {
            ++e;
            ms = QString::number(AValue / std::pow(10.0, e), 'f', 7);
        }
        s = GenericTextTrimZeros(ms) + QLatin1Char('E') + QString::number(e);
    } else {
        s = GenericTextTrimZeros(QString::number(AValue, 'f', 4));
    }
    // Must come last, since the trimming above looks for a point.
    return s.replace(QLatin1Char('.'), ProgramFormatSettings().DecimalSeparator);
}

// ================================================================ settings

void TekKvGenericTextItemSettings::SaveXML(QDomElement &N) const
{
    TekKvGenericItemSettings::SaveXML(N);
    XMLWriteString(N, QStringLiteral("TextFontName"), FontName);
    XMLWriteInteger(N, QStringLiteral("TextFontColor"), int(FontColor));
    XMLWriteBool(N, QStringLiteral("TextFontBold"), FontStyles.contains(TFontStyle::fsBold));
    XMLWriteBool(N, QStringLiteral("TextFontItalic"), FontStyles.contains(TFontStyle::fsItalic));
    XMLWriteBool(N, QStringLiteral("TextFontUnderLine"), FontStyles.contains(TFontStyle::fsUnderline));
    XMLWriteBool(N, QStringLiteral("TextFontStrikeOut"), FontStyles.contains(TFontStyle::fsStrikeOut));
    XMLWriteInteger(N, QStringLiteral("TextBackColor"), int(SignBackColor));
    XMLWriteBool(N, QStringLiteral("TextBackVisible"), SignBackVisible);
    XMLWriteFloatDecimals(N, QStringLiteral("TextTextHeight"), SignTextHeight, 2);
    XMLWriteFloatDecimals(N, QStringLiteral("TextBackOffset"), SignBackOffset, 2);
    XMLWriteFloatDecimals(N, QStringLiteral("TextScale"), SignScale, 2);
}

// Most entries missing from the XML keep the value the object already has; the font styles and the
// plate colour do not.
void TekKvGenericTextItemSettings::LoadXML(const QDomElement &N)
{
    TekKvGenericItemSettings::LoadXML(N);
    const QChar S = XMLDecimalSep;
    FontName = XMLReadString(N, QStringLiteral("TextFontName"), FontName);
    FontColor = TColor(XMLReadInteger(N, QStringLiteral("TextFontColor"), int(FontColor)));
    // Styles are rebuilt from the four flags, so a missing flag means the style is off, even the
    // underline that SetDefault turns on.
    FontStyles.clear();
    const std::pair<const char *, TFontStyle> styles[] = {{"TextFontBold", TFontStyle::fsBold},
                                                          {"TextFontItalic", TFontStyle::fsItalic},
                                                          {"TextFontUnderLine", TFontStyle::fsUnderline},
                                                          {"TextFontStrikeOut", TFontStyle::fsStrikeOut}};
    for (const auto &[name, style] : styles)
        if (XMLReadBool(N, QString::fromLatin1(name), false))
            FontStyles.insert(style);
    // A missing entry gives white here, not the current colour.
    SignBackColor = TColor(XMLReadInteger(N, QStringLiteral("TextBackColor"), int(clWhite)));
    SignBackVisible = XMLReadBool(N, QStringLiteral("TextBackVisible"), SignBackVisible);
    SignTextHeight = XMLReadFloat(N, QStringLiteral("TextTextHeight"), SignTextHeight, S);
    SignBackOffset = XMLReadFloat(N, QStringLiteral("TextBackOffset"), SignBackOffset, S);
    SignScale = XMLReadFloat(N, QStringLiteral("TextScale"), SignScale, S);
}

void TekKvGenericTextItemSettings::CopyFrom(const TekKvGenericItemSettings &AValue)
{
    TekKvGenericItemSettings::CopyFrom(AValue);
    // Settings of another kind pass on only the base part copied above; the text fields then stay
    // as they are.
    if (const auto *o = dynamic_cast<const TekKvGenericTextItemSettings *>(&AValue)) {
        FontName = o->FontName;
        FontStyles = o->FontStyles;
        FontColor = o->FontColor;
        SignBackColor = o->SignBackColor;
        SignBackVisible = o->SignBackVisible;
        SignTextHeight = o->SignTextHeight;
        SignBackOffset = o->SignBackOffset;
        SignScale = o->SignScale;
    }
}

// Runs from the constructor after the member initialisers, so these values win over those in the
// class declaration. Keep the two sets equal when changing a default.
void TekKvGenericTextItemSettings::SetDefault()
{
    TekKvGenericItemSettings::SetDefault();
    FontName = QStringLiteral("Arial Narrow");
    FontStyles = TFontStyles{TFontStyle::fsUnderline};
    FontColor = clBlack;
    SignBackColor = clWhite;
    SignBackVisible = true;
    SignTextHeight = 5;
    SignBackOffset = 10;
    SignScale = 1;
    DisplayName = QStringLiteral("Text");
}

void TekKvGenericTextContainerSettings::CopyFrom(const TekKvGenericContainerSettings &AValue)
{
    TekKvGenericContainerSettings::CopyFrom(AValue);
    if (const auto *o = dynamic_cast<const TekKvGenericTextContainerSettings *>(&AValue))
        FieldNameText = o->FieldNameText;
}

void TekKvGenericTextContainerSettings::SaveXML(QDomElement &N) const
{
    TekKvGenericContainerSettings::SaveXML(N);
    XMLWriteString(N, QStringLiteral("TextFieldName"), FieldNameText);
}

void TekKvGenericTextContainerSettings::LoadXML(const QDomElement &N)
{
    TekKvGenericContainerSettings::LoadXML(N);
    // A missing entry clears the name, and ContainsFields then reports the field as missing.
    FieldNameText = XMLReadString(N, QStringLiteral("TextFieldName"), QString());
}

// ==================================================================== item

TekKvTextItem::TekKvTextItem(TComponent *AOwner, TekKvGenericTextItemSettings *ASettings)
    : TekKvGenericItemTemplate(AOwner, ASettings)
{
    FPlane = new TekGLPlane(this);
    FPlane->SetUp(osg::Vec3d(0, 1, 0));
    FPlane->SetWidth(100);
    FPlane->SetHeight(40);
    FPlane->Material().SetNoLighting(true);
    BindMouse(FPlane);
    AddChild(FPlane);
    FText = new TekGLSpaceText(this);
    FText->Material().SetNoLighting(true);
    FText->Material().FrontProperties().SetDiffuse(clBlack);
    FText->SetHorzAdjust(TGLTextHorzAdjust::haCenter);
    FText->SetVertAdjust(TGLTextVertAdjust::vaCenter);
    FText->SetScale(5, 5, 1);
    FText->SetPosition(0, 0, 5);
    BindMouse(FText);
    // The text is a child of the plate, so it follows the plate's scale, position and turning.
    FPlane->AddChild(FText);
    // The callback's result decides whether the item is drawn, and turning the plate is a side
    // effect of the same call.
    SetOnVisibilityDetermination(
        [this](TGLBaseSceneObject *, const TRenderContextInfo &rci) { return DetermineFrame(rci.cameraPosition); });
    // Needs both FPlane and FText, so it stays at the end. It replaces the provisional plate size,
    // text offset and text colour set above.
    SettingsUpdated();
}

TekKvGenericTextItemSettings *TekKvTextItem::TextSettings() const
{
    // The cast holds because the constructor accepts only this settings type.
    return static_cast<TekKvGenericTextItemSettings *>(ItemSettings());
}

QString TekKvTextItem::Text() const
{
    return FText->Text();
}

// Changes the text alone. The plate is measured in SettingsUpdated, so it fits the new text only
// after the next call of that method.
void TekKvTextItem::SetText(const QString &AValue)
{
    FText->SetText(AValue);
}

bool TekKvTextItem::DetermineFrame(const osg::Vec3d &ACameraPosition)
{
    if (!WithinDistance(ACameraPosition))
        return false;
    FacePlate(FPlane, ACameraPosition);
    return true;
}

void TekKvTextItem::SettingsUpdated()
{
    const TekKvGenericTextItemSettings &s = *TextSettings();
    FPlane->SetScale(s.SignScale, s.SignScale, s.SignScale);
    FText->SetTextHeight(s.SignTextHeight);
    FText->SetFontName(s.FontName);
    FText->SetFontStyles(s.FontStyles);
    FText->Material().FrontProperties().SetDiffuse(s.FontColor);
    const QSizeF px = GenericTextPixels(Text(), s);
    // With the estimated 35 by 16 pixels and a text height of 5, the plate becomes about 44.4 high
    // and, if visible, about 116.7 wide.
    FPlane->SetHeight(px.height() * s.SignTextHeight / 1.8);
    FText->SetPosition(0, 0, s.SignBackOffset);
    if (s.SignBackVisible) {
        FPlane->Material().FrontProperties().SetDiffuse(s.SignBackColor);
        FPlane->SetWidth(px.width() * s.SignTextHeight / 1.5);
    } else {
        // Width 0 collapses the plate but keeps its node, which carries the text. The height stays
        // set because UpdateVerticalScale needs it.
        FPlane->SetWidth(0);
    }
    // Comes after the scale and height are set, as the plate's position is computed from both.
    UpdateVerticalScale();
}

void TekKvTextItem::UpdateVerticalScale()
{
    TekKvGenericItemTemplate::UpdateVerticalScale();
    // Lifts the plate by half its scaled height, so that a plate centred on its position stands on
    // the item's origin. A height of 44.4 at scale 2 gives 44.4.
    FPlane->SetPosition(0, FPlane->Height() / 2 * FPlane->Scale().y(), 0);
}

// Writes the base part first and then the text. LoadStream reads in the same order, so a change to
// one needs the same change in the other.
void TekKvTextItem::SaveStream(TekKvCacheFile *ACacheFile)
{
    TekKvGenericItemTemplate::SaveStream(ACacheFile);
    ACacheFile->WriteStr(Text());
}

void TekKvTextItem::LoadStream(TekKvCacheFile *ACacheFile)
{
    TekKvGenericItemTemplate::LoadStream(ACacheFile);
    SetText(ACacheFile->ReadStr());
}

// ================================================================= factory

bool TekKvTabularTextItemFactory::ContainsFields(TDataSet *ADataSet, bool AShowMissingDialog)
{
    const auto *s = static_cast<TekKvGenericTextContainerSettings *>(FContainerSettings);
    // An empty name and a name the dataset lacks are handled alike, and MissingField supplies the
    // result.
    if (s->FieldNameText.isEmpty() || ADataSet->FindFieldIndex(s->FieldNameText) < 0)
        return MissingField(s->FieldNameText, AShowMissingDialog);
    return true;
}

// Returns a new item owned by AContainer, or null when the row cannot be positioned, which callers
// must expect.
TekKvGenericItemTemplate *TekKvTabularTextItemFactory::CreateNewItem(TekKvGenericContainerTemplate *AContainer,
                                                                     TDataSet *DS)
{
    auto *item = new TekKvTextItem(AContainer, static_cast<TekKvGenericTextItemSettings *>(FItemSettings));
    const auto *s = static_cast<TekKvGenericTextContainerSettings *>(FContainerSettings);
    const int f = s->FieldNameText.isEmpty() ? -1 : DS->FindFieldIndex(s->FieldNameText);
    QString text;
    // An unknown field or a null value leaves the text empty, but the item is still created.
    if (f >= 0 && !DS->IsNull(f)) {
        if (DS->FieldType(f) == TFieldType::ftFloat) {
            bool ok = false;
            const double v = DS->Value(f).toDouble(&ok);
            // A float field whose value does not convert to a number falls back to the dataset's
            // own string.
            text = ok ? GenericTextFloat(v) : DS->AsString(f);
        } else {
            text = DS->AsString(f);
        }
    }
    item->SetText(text);
    // An item without a position is deleted at once, before any links are added to it.
    if (!FContainerSettings->PositioningEngine()->PositionItem(item, DS)) {
        delete item;
        return nullptr;
    }
    AddUrlLinks(DS, item);
    return item;
}

TekKvGenericItemTemplate *TekKvTabularTextItemFactory::NewItemFromCache(TekKvGenericContainerTemplate *AContainer,
                                                                        TekKvCacheFile *ACacheFile)
{
    // The unique_ptr frees the item if attaching the position or reading the stream throws;
    // release then hands it to the caller.
    auto item = std::make_unique<TekKvTextItem>(AContainer, static_cast<TekKvGenericTextItemSettings *>(FItemSettings));
    FContainerSettings->PositioningEngine()->AppendPositionItem(item.get());
    item->LoadStream(ACacheFile);
    return item.release();
}

// =============================================================== container

TekKvGenericTexts::TekKvGenericTexts(TComponent *AOwner) : TekKvGenericContainerTemplate(AOwner)
{
    FObjectType = TekKvObjectType::otGenericText;
    FDisplayName = QStringLiteral("Generic Text");
    FImageIndex = 36;
    CacheManager()->FileNamesShort().append(CacheName());
    FItemSettings = std::make_unique<TekKvGenericTextItemSettings>();
    // Replaces the name "Text" that SetDefault gave.
    FItemSettings->DisplayName = QStringLiteral("Generic Text");
    FContainerSettings = std::make_unique<TekKvGenericTextContainerSettings>();
    // The container takes its name from its settings, "New Generic Text", in place of the one
    // assigned above.
    FDisplayName = FContainerSettings->DisplayName;
    // The factory keeps working with these two objects through raw pointers and casts them to the
    // text types. They must exist before this line and outlive the factory; change their contents
    // with CopyFrom or LoadXML instead of replacing the objects.
    SetItemFactory(std::make_unique<TekKvTabularTextItemFactory>(FItemSettings.get(), FContainerSettings.get()));
}

TekKvGenericTextItemSettings *TekKvGenericTexts::TextItemSettings() const
{
    return static_cast<TekKvGenericTextItemSettings *>(ItemSettings());
}

TekKvGenericTextContainerSettings *TekKvGenericTexts::TextContainerSettings() const
{
    return static_cast<TekKvGenericTextContainerSettings *>(ContainerSettings());
}
