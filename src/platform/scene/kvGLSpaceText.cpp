#include "scene/kvGLSpaceText.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QHash>
#include <QMutex>

#include <osg/Geode>
#include <osgText/Font>
#include <osgText/Text3D>

#include <algorithm>

namespace {

// Folders with the system's outline fonts.
QStringList FontFolders()
{
    return {QDir::homePath() + QStringLiteral("/.fonts"), QDir::homePath() + QStringLiteral("/.local/share/fonts"),
            QStringLiteral("/usr/local/share/fonts"), QStringLiteral("/usr/share/fonts")};
}

// Font file for a family name ("DejaVu Sans" -> .../DejaVuSans.ttf), or for a
// file name or path; empty when none is found.
QString FindFontFile(const QString &AName)
{
    static QMutex mutex;
    static QHash<QString, QString> cache;
    static QHash<QString, QString> filesByKey; // lower-case base name without blanks -> path
    QMutexLocker lock(&mutex);
    if (filesByKey.isEmpty()) {
        for (const QString &folder : FontFolders()) {
            QDirIterator it(folder, {QStringLiteral("*.ttf"), QStringLiteral("*.otf"), QStringLiteral("*.TTF")},
                            QDir::Files, QDirIterator::Subdirectories);
            while (it.hasNext()) {
                const QString path = it.next();
                const QString key = QFileInfo(path).completeBaseName().toLower();
                if (!filesByKey.contains(key))
                    filesByKey.insert(key, path);
            }
        }
    }
    const auto cached = cache.constFind(AName);
    if (cached != cache.constEnd())
        return cached.value();
    QString found;
    if (QFileInfo(AName).isAbsolute() && QFileInfo::exists(AName))
        found = AName;
    else {
        QString key = AName.toLower();
        key.remove(QLatin1Char(' '));
        if (key.endsWith(QLatin1String(".ttf")) || key.endsWith(QLatin1String(".otf")))
            key.chop(4);
        found = filesByKey.value(key);
    }
    cache.insert(AName, found);
    return found;
}

// Fonts are shared by every text that uses them (labels come by thousands).
osg::ref_ptr<osgText::Font> LoadFont(const QString &AName)
{
    static QMutex mutex;
    static QHash<QString, osg::ref_ptr<osgText::Font>> fonts;
    QMutexLocker lock(&mutex);
    const auto known = fonts.constFind(AName);
    if (known != fonts.constEnd())
        return known.value();
    osg::ref_ptr<osgText::Font> font;
    for (const QString &name : {AName, QStringLiteral("DejaVu Sans"), QStringLiteral("Liberation Sans")}) {
        if (name.isEmpty())
            continue;
        const QString file = FindFontFile(name);
        if (file.isEmpty())
            continue;
        font = osgText::readRefFontFile(file.toStdString());
        if (font)
            break;
    }
    fonts.insert(AName, font);
    return font;
}

osgText::TextBase::AlignmentType Alignment(TGLTextHorzAdjust AHorz, TGLTextVertAdjust AVert)
{
    using A = osgText::TextBase::AlignmentType;
    int h = 0; // 0 left, 1 centre, 2 right
    switch (AHorz) {
    case TGLTextHorzAdjust::haCenter:
    case TGLTextHorzAdjust::haCentrically: h = 1; break;
    case TGLTextHorzAdjust::haRight: h = 2; break;
    default: h = 0; break;
    }
    static const A table[4][3] = {
        {A::LEFT_TOP, A::CENTER_TOP, A::RIGHT_TOP},
        {A::LEFT_CENTER, A::CENTER_CENTER, A::RIGHT_CENTER},
        {A::LEFT_BOTTOM, A::CENTER_BOTTOM, A::RIGHT_BOTTOM},
        {A::LEFT_BASE_LINE, A::CENTER_BASE_LINE, A::RIGHT_BASE_LINE},
    };
    return table[int(AVert)][h];
}

} // namespace

TGLSpaceText::TGLSpaceText(TComponent *AOwner) : TGLCustomSceneObject(AOwner)
{
    FTextDrawable = new osgText::Text3D;
    FTextDrawable->setAxisAlignment(osgText::TextBase::XY_PLANE);
    osg::ref_ptr<osg::Geode> geode = new osg::Geode;
    geode->addDrawable(FTextDrawable.get());
    Content()->addChild(geode.get());
    Material().SetOnChange([this] { UpdateColor(); });
    UpdateText();
    UpdateColor();
}

TGLSpaceText::~TGLSpaceText()
{
    Material().SetOnChange(nullptr);
}

void TGLSpaceText::SetText(const QString &AValue)
{
    if (AValue == FText)
        return;
    FText = AValue;
    UpdateText();
}

void TGLSpaceText::SetExtrusion(double AValue)
{
    if (AValue == FExtrusion)
        return;
    FExtrusion = AValue;
    UpdateText();
}

void TGLSpaceText::SetFontName(const QString &AValue)
{
    if (AValue == FFontName)
        return;
    FFontName = AValue;
    UpdateText();
}

void TGLSpaceText::SetTextHeight(double AValue)
{
    if (AValue == FTextHeight)
        return;
    FTextHeight = AValue;
    UpdateText();
}

void TGLSpaceText::SetHorzAdjust(TGLTextHorzAdjust AValue)
{
    if (AValue == FHorzAdjust)
        return;
    FHorzAdjust = AValue;
    UpdateText();
}

void TGLSpaceText::SetVertAdjust(TGLTextVertAdjust AValue)
{
    if (AValue == FVertAdjust)
        return;
    FVertAdjust = AValue;
    UpdateText();
}

osgText::Text3D *TGLSpaceText::TextDrawable() const
{
    return FTextDrawable.get();
}

void TGLSpaceText::UpdateText()
{
    osg::ref_ptr<osgText::Font> font = LoadFont(FFontName);
    if (font && FTextDrawable->getFont() != font.get())
        FTextDrawable->setFont(font.get());
    FTextDrawable->setCharacterSize(float(FTextHeight));
    // A flat text keeps a hair of depth so the glyph walls stay well formed.
    FTextDrawable->setCharacterDepth(float(std::max(FExtrusion, 1e-4)));
    FTextDrawable->setAlignment(Alignment(FHorzAdjust, FVertAdjust));
    FTextDrawable->setText(FText.toStdString(), osgText::String::ENCODING_UTF8);
    FTextDrawable->dirtyBound();
}

void TGLSpaceText::UpdateColor()
{
    FTextDrawable->setColor(Material().FrontProperties().Diffuse());
}
