#pragma once
// "Generic Text": a text label for every row of a tabular dataset, the value
// of one field of the row on a background plate that turns to the camera,
// placed by the container's position engine, drawn only within the visible
// distance. The labels are kept in the cache file "GEN_Texts.kvdat".
#include "kvFontStyles.h"
#include "kvGenericItems.h"

class TekKvGenericTextItemSettings : public TekKvGenericItemSettings
{
public:
    TekKvGenericTextItemSettings() { SetDefault(); }
    QString FontName = QStringLiteral("Arial Narrow");
    TFontStyles FontStyles{TFontStyle::fsUnderline};
    TColor FontColor = clBlack;
    TColor SignBackColor = clWhite;
    bool SignBackVisible = true;
    double SignTextHeight = 5;
    double SignBackOffset = 10;
    double SignScale = 1;

    void SaveXML(QDomElement &ANode) const override;
    void LoadXML(const QDomElement &ANode) override;
    void CopyFrom(const TekKvGenericItemSettings &AValue) override;
    void SetDefault() override;
};

class TekKvGenericTextContainerSettings : public TekKvGenericContainerSettings
{
public:
    TekKvGenericTextContainerSettings() { DisplayName = QStringLiteral("New Generic Text"); }
    QString FieldNameText;
    void CopyFrom(const TekKvGenericContainerSettings &AValue) override;
    void SaveXML(QDomElement &ANode) const override;
    void LoadXML(const QDomElement &ANode) override;
};

class TekKvTextItem : public TekKvGenericItemTemplate
{
public:
    TekKvTextItem(TComponent *AOwner, TekKvGenericTextItemSettings *ASettings);
    QString ClassName() const override { return QStringLiteral("TekKvTextItem"); }
    QString Text() const;
    void SetText(const QString &AValue);
    TekGLPlane *Plane() const { return FPlane; }
    TekGLSpaceText *SpaceText() const { return FText; }

    QString ItemDisplayName() const override { return ItemSettings()->DisplayName; }
    void SettingsUpdated() override;
    QString ToString() const override { return QStringLiteral("Value: ") + Text(); }
    void SaveStream(TekKvCacheFile *ACacheFile) override;
    void LoadStream(TekKvCacheFile *ACacheFile) override;
    void UpdateVerticalScale() override;
    // Drawn within the visible distance, the plate turned about the vertical
    // to the camera.
    bool DetermineFrame(const osg::Vec3d &ACameraPosition);

private:
    TekKvGenericTextItemSettings *TextSettings() const;
    TekGLPlane *FPlane;
    TekGLSpaceText *FText;
};

class TekKvTabularTextItemFactory : public TekKvGenericTabularItemFactoryTemplate
{
public:
    using TekKvGenericTabularItemFactoryTemplate::TekKvGenericTabularItemFactoryTemplate;
    bool ContainsFields(TDataSet *ADataSet, bool AShowMissingDialog) override;
    TekKvGenericItemTemplate *CreateNewItem(TekKvGenericContainerTemplate *AContainer, TDataSet *DS) override;
    TekKvGenericItemTemplate *NewItemFromCache(TekKvGenericContainerTemplate *AContainer,
                                               TekKvCacheFile *ACacheFile) override;
};

class TekKvGenericTexts : public TekKvGenericContainerTemplate
{
public:
    explicit TekKvGenericTexts(TComponent *AOwner = nullptr);
    QString ClassName() const override { return QStringLiteral("TekKvGenericTexts"); }
    static QString CacheName() { return QStringLiteral("GEN_Texts.kvdat"); }
    TekKvGenericTextItemSettings *TextItemSettings() const;
    TekKvGenericTextContainerSettings *TextContainerSettings() const;
    TekKvTextItem *TextItem(int AIndex) const { return dynamic_cast<TekKvTextItem *>(Item(AIndex)); }
};

// The label text of a float value: "0" for zero, scientific for values
// above 100000 or below 0.0001 (every negative value), else at most four
// decimals; trailing zeros dropped, the program-wide decimal separator.
QString GenericTextFloat(double AValue);
