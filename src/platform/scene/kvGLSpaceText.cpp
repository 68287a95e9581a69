#include "scene/kvGLSpaceText.h"
#include "scene/kvGLPlacedGlyphs.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QHash>
#include <QMutex>

#include <osg/Geode>
#include <osg/Geometry>
#include <osg/MatrixTransform>
#include <osg/PrimitiveSet>
#include <osg/State>
#include <osg/observer_ptr>
#include <osgText/Font>
#include <osgText/Text3D>

#include <algorithm>
#include <cmath>
#include <vector>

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

// The face files tried for a family and style, best first: the family's own
// bold/italic face, then its plain face.
QStringList FaceNames(const QString &AFamily, bool ABold, bool AItalic)
{
    QStringList names;
    if (ABold && AItalic)
        names << AFamily + QStringLiteral("-BoldItalic") << AFamily + QStringLiteral("-BoldOblique");
    else if (ABold)
        names << AFamily + QStringLiteral("-Bold");
    else if (AItalic)
        names << AFamily + QStringLiteral("-Italic") << AFamily + QStringLiteral("-Oblique");
    return names;
}

struct TFace
{
    osg::ref_ptr<osgText::Font> Font;
    QString File;
    bool ItalicFace = false; // the face itself is slanted
};

// Fonts are shared by every text that uses them (labels come by thousands).
TFace LoadFace(const QString &AName, bool ABold, bool AItalic)
{
    static QMutex mutex;
    static QHash<QString, TFace> faces;
    const QString key = AName + QLatin1Char('|') + QLatin1Char(ABold ? 'b' : '-') + QLatin1Char(AItalic ? 'i' : '-');
    QMutexLocker lock(&mutex);
    const auto known = faces.constFind(key);
    if (known != faces.constEnd())
        return known.value();
    TFace face;
    for (const QString &family : {AName, QStringLiteral("DejaVu Sans"), QStringLiteral("Liberation Sans")}) {
        if (family.isEmpty())
            continue;
        QStringList names = FaceNames(family, ABold, AItalic);
        names << family;
        for (int i = 0; i < names.size() && !face.Font; ++i) {
            const QString file = FindFontFile(names[i]);
            if (file.isEmpty())
                continue;
            face.Font = osgText::readRefFontFile(file.toStdString());
            if (face.Font) {
                face.File = file;
                face.ItalicFace = AItalic && i < names.size() - 1;
            }
        }
        if (face.Font)
            break;
    }
    faces.insert(key, face);
    return face;
}

// The slant given to an italic text whose font has no italic face.
constexpr double kSyntheticItalic = 12.0;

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

// What a text drawable shows besides its text.
struct TTextLook
{
    const osgText::Font *Font = nullptr;
    float Height = 1;
    float Depth = 0;
    int Alignment = 0;
    float Color[4] = {0, 0, 0, 0};
};

// A shared text drawable: held by the texts that show it; a drawable without
// letters (a text being set up passes through them) is kept for the next.
struct TSharedText
{
    osg::observer_ptr<osgText::Text3D> Drawable;
    osg::ref_ptr<osgText::Text3D> Kept;
};

// The text drawable of a look and text, shared by every text that shows
// them: a drawable holds the glyph geometry of its whole text, and labels
// come by ten thousands with a few texts among them (the layer codes). A
// drawable with letters lives as long as a text shows it.
osg::ref_ptr<osgText::Text3D> SharedText3D(const TTextLook &ALook, const QString &AText)
{
    static QMutex mutex;
    static QHash<QByteArray, TSharedText> drawables;
    static qsizetype sweepAt = 1024;
    QByteArray key(reinterpret_cast<const char *>(&ALook.Font), sizeof ALook.Font);
    key.append(reinterpret_cast<const char *>(&ALook.Height), sizeof ALook.Height);
    key.append(reinterpret_cast<const char *>(&ALook.Depth), sizeof ALook.Depth);
    key.append(reinterpret_cast<const char *>(&ALook.Alignment), sizeof ALook.Alignment);
    key.append(reinterpret_cast<const char *>(ALook.Color), sizeof ALook.Color);
    key.append(reinterpret_cast<const char *>(AText.constData()), AText.size() * qsizetype(sizeof(QChar)));
    QMutexLocker lock(&mutex);
    osg::ref_ptr<osgText::Text3D> drawable;
    if (const auto known = drawables.constFind(key); known != drawables.constEnd() && known->Drawable.lock(drawable))
        return drawable;
    drawable = new osgText::Text3D;
    drawable->setAxisAlignment(osgText::TextBase::XY_PLANE);
    if (ALook.Font)
        drawable->setFont(const_cast<osgText::Font *>(ALook.Font));
    drawable->setCharacterSize(ALook.Height);
    drawable->setCharacterDepth(ALook.Depth);
    drawable->setAlignment(osgText::TextBase::AlignmentType(ALook.Alignment));
    drawable->setColor(osg::Vec4(ALook.Color[0], ALook.Color[1], ALook.Color[2], ALook.Color[3]));
    drawable->setText(AText.toStdString(), osgText::String::ENCODING_UTF8);
    TSharedText &shared = drawables[key];
    shared.Drawable = drawable.get();
    if (AText.isEmpty())
        shared.Kept = drawable;
    // The entries of drawables no text shows any more are dropped now and then.
    if (drawables.size() > sweepAt) {
        for (auto it = drawables.begin(); it != drawables.end();)
            it = it.value().Drawable.valid() ? std::next(it) : drawables.erase(it);
        sweepAt = std::max<qsizetype>(1024, 2 * drawables.size());
    }
    return drawable;
}

bool CentredAlignment(osgText::TextBase::AlignmentType A)
{
    using T = osgText::TextBase;
    return A == T::CENTER_TOP || A == T::CENTER_CENTER || A == T::CENTER_BOTTOM || A == T::CENTER_BASE_LINE
           || A == T::CENTER_BOTTOM_BASE_LINE;
}

bool RightAlignment(osgText::TextBase::AlignmentType A)
{
    using T = osgText::TextBase;
    return A == T::RIGHT_TOP || A == T::RIGHT_CENTER || A == T::RIGHT_BOTTOM || A == T::RIGHT_BASE_LINE
           || A == T::RIGHT_BOTTOM_BASE_LINE;
}

// The point of the text's box (glyph units) that the alignment puts at the
// origin, as the text drawable takes it (one line).
osg::Vec3 AlignmentPoint(osgText::TextBase::AlignmentType A, const osg::BoundingBox &ABox)
{
    using T = osgText::TextBase;
    const float left = ABox.xMin(), right = ABox.xMax(), centre = (ABox.xMax() + ABox.xMin()) * 0.5f;
    const float top = ABox.yMax(), bottom = ABox.yMin(), middle = (ABox.yMax() + ABox.yMin()) * 0.5f;
    const float z = ABox.zMin();
    switch (A) {
    case T::LEFT_TOP: return {left, top, z};
    case T::LEFT_CENTER: return {left, middle, z};
    case T::LEFT_BOTTOM: return {left, bottom, z};
    case T::CENTER_TOP: return {centre, top, z};
    case T::CENTER_CENTER: return {centre, middle, z};
    case T::CENTER_BOTTOM: return {centre, bottom, z};
    case T::RIGHT_TOP: return {right, top, z};
    case T::RIGHT_CENTER: return {right, middle, z};
    case T::RIGHT_BOTTOM: return {right, bottom, z};
    case T::LEFT_BASE_LINE:
    case T::LEFT_BOTTOM_BASE_LINE: return {left, 0, 0};
    case T::CENTER_BASE_LINE:
    case T::CENTER_BOTTOM_BASE_LINE: return {centre, 0, 0};
    case T::RIGHT_BASE_LINE:
    case T::RIGHT_BOTTOM_BASE_LINE: return {right, 0, 0};
    }
    return {left, 0, 0};
}

// The glyphs of a one-line text of the look, each as the shared drawable of
// the glyph alone (aligned left on the base line) and the translation that
// puts it where the drawable of the whole text has it: the same advances,
// kerning and alignment.
std::vector<TGLPlacedGlyphs::TPlaced> PlaceGlyphs(const TTextLook &ALook, const QString &AText)
{
    std::vector<TGLPlacedGlyphs::TPlaced> placed;
    auto *font = const_cast<osgText::Font *>(ALook.Font);
    if (!font || AText.isEmpty())
        return placed;
    // The resolution, kerning and width of a text drawable as it is made.
    static const osg::ref_ptr<osgText::Text3D> made = new osgText::Text3D;
    const osgText::FontResolution resolution(made->getFontWidth(), made->getFontHeight());
    const osgText::KerningType kerning = made->getKerningType();
    const auto alignment = osgText::TextBase::AlignmentType(ALook.Alignment);
    struct TGlyph
    {
        char32_t Code;
        osgText::Glyph3D *Glyph;
        osg::Vec2 At;
    };
    std::vector<TGlyph> glyphs;
    const QList<uint> codes = AText.toUcs4();
    glyphs.reserve(std::size_t(codes.size()));
    osg::Vec2 cursor(0, 0);
    unsigned int previous = 0;
    for (const uint code : codes) {
        osgText::Glyph3D *glyph = font->getGlyph3D(resolution, code);
        if (!glyph)
            continue;
        if (previous)
            cursor += font->getKerning(resolution, previous, code, kerning);
        glyphs.push_back({char32_t(code), glyph, cursor});
        cursor.x() += glyph->getHorizontalAdvance();
        previous = code;
    }
    // The line starts where the alignment puts its end.
    const float shift = CentredAlignment(alignment) ? -cursor.x() * 0.5f : RightAlignment(alignment) ? -cursor.x() : 0;
    osg::BoundingBox box;
    for (TGlyph &g : glyphs) {
        g.At.x() += shift;
        const osg::BoundingBox &b = g.Glyph->getBoundingBox();
        box.expandBy(osg::Vec3(g.At.x() + b.xMin(), g.At.y() + b.yMin(), 0));
        box.expandBy(osg::Vec3(g.At.x() + b.xMax(), g.At.y() + b.yMax(), 0));
    }
    box.zMin() = -(ALook.Depth / ALook.Height);
    const osg::Vec3 origin = AlignmentPoint(alignment, box);
    const osg::Vec3 scale(ALook.Height / made->getCharacterAspectRatio(), ALook.Height, ALook.Height);
    TTextLook single = ALook;
    single.Alignment = int(osgText::TextBase::LEFT_BASE_LINE);
    for (const TGlyph &g : glyphs) {
        const osg::BoundingBox &b = g.Glyph->getBoundingBox();
        if (!b.valid())
            continue; // nothing to draw (a blank)
        // The glyph alone is drawn from the left of its box.
        const osg::Vec3 at(g.At.x() + b.xMin() - origin.x(), g.At.y() - origin.y(), -origin.z());
        placed.push_back({SharedText3D(single, QString::fromUcs4(&g.Code, 1)),
                          osg::Vec3(at.x() * scale.x(), at.y() * scale.y(), at.z() * scale.z())});
    }
    return placed;
}

// Passes a glyph's faces on, its vertices moved to the glyph's place.
class TPlacedPrimitives : public osg::PrimitiveFunctor
{
public:
    TPlacedPrimitives(osg::PrimitiveFunctor &ATo, const osg::Vec3 &AAt) : FTo(ATo), FAt(AAt) {}

    void setVertexArray(unsigned int ACount, const osg::Vec2 *AVertices) override
    {
        Place(ACount, AVertices, [](const osg::Vec2 &v) { return osg::Vec3(v.x(), v.y(), 0); });
    }
    void setVertexArray(unsigned int ACount, const osg::Vec3 *AVertices) override
    {
        Place(ACount, AVertices, [](const osg::Vec3 &v) { return v; });
    }
    void setVertexArray(unsigned int ACount, const osg::Vec4 *AVertices) override
    {
        Place(ACount, AVertices, [](const osg::Vec4 &v) { return osg::Vec3(v.x(), v.y(), v.z()) / v.w(); });
    }
    void setVertexArray(unsigned int ACount, const osg::Vec2d *AVertices) override
    {
        Place(ACount, AVertices, [](const osg::Vec2d &v) { return osg::Vec3(float(v.x()), float(v.y()), 0); });
    }
    void setVertexArray(unsigned int ACount, const osg::Vec3d *AVertices) override
    {
        Place(ACount, AVertices, [](const osg::Vec3d &v) { return osg::Vec3(v); });
    }
    void setVertexArray(unsigned int ACount, const osg::Vec4d *AVertices) override
    {
        Place(ACount, AVertices,
              [](const osg::Vec4d &v) { return osg::Vec3(osg::Vec3d(v.x(), v.y(), v.z()) / v.w()); });
    }
    void drawArrays(GLenum AMode, GLint AFirst, GLsizei ACount) override { FTo.drawArrays(AMode, AFirst, ACount); }
    void drawElements(GLenum AMode, GLsizei ACount, const GLubyte *AIndices) override
    {
        FTo.drawElements(AMode, ACount, AIndices);
    }
    void drawElements(GLenum AMode, GLsizei ACount, const GLushort *AIndices) override
    {
        FTo.drawElements(AMode, ACount, AIndices);
    }
    void drawElements(GLenum AMode, GLsizei ACount, const GLuint *AIndices) override
    {
        FTo.drawElements(AMode, ACount, AIndices);
    }

private:
    template <typename V, typename F> void Place(unsigned int ACount, const V *AVertices, F AToVec3)
    {
        FVertices.resize(ACount);
        for (unsigned int i = 0; i < ACount; ++i)
            FVertices[i] = AToVec3(AVertices[i]) + FAt;
        FTo.setVertexArray(ACount, FVertices.data());
    }

    osg::PrimitiveFunctor &FTo;
    const osg::Vec3 FAt;
    std::vector<osg::Vec3> FVertices;
};

} // namespace

TGLPlacedGlyphs::TGLPlacedGlyphs()
{
    // Nothing of its own to compile: the glyphs keep their buffers.
    setSupportsDisplayList(false);
    setUseDisplayList(false);
}

TGLPlacedGlyphs::TGLPlacedGlyphs(const TGLPlacedGlyphs &AOther, const osg::CopyOp &ACopy)
    : osg::Drawable(AOther, ACopy), FPlaced(AOther.FPlaced)
{
}

TGLPlacedGlyphs::~TGLPlacedGlyphs() = default;

void TGLPlacedGlyphs::SetPlaced(std::vector<TPlaced> APlaced)
{
    FPlaced = std::move(APlaced);
    setStateSet(FPlaced.empty() ? nullptr : FPlaced.front().Glyph->getStateSet());
    dirtyBound();
}

void TGLPlacedGlyphs::drawImplementation(osg::RenderInfo &ARenderInfo) const
{
    osg::State &state = *ARenderInfo.getState();
    const osg::Matrix base(state.getModelViewMatrix());
    for (const TPlaced &g : FPlaced) {
        state.applyModelViewMatrix(osg::Matrix::translate(g.At) * base);
        if (state.getUseModelViewAndProjectionUniforms())
            state.applyModelViewAndProjectionUniformsIfRequired();
        g.Glyph->draw(ARenderInfo);
    }
    state.applyModelViewMatrix(base);
    if (state.getUseModelViewAndProjectionUniforms())
        state.applyModelViewAndProjectionUniformsIfRequired();
}

osg::BoundingBox TGLPlacedGlyphs::computeBoundingBox() const
{
    osg::BoundingBox box;
    for (const TPlaced &g : FPlaced) {
        const osg::BoundingBox &b = g.Glyph->getBoundingBox();
        if (b.valid()) {
            box.expandBy(b._min + g.At);
            box.expandBy(b._max + g.At);
        }
    }
    return box;
}

void TGLPlacedGlyphs::accept(osg::PrimitiveFunctor &AFunctor) const
{
    for (const TPlaced &g : FPlaced) {
        // A text drawable gives its faces with its own matrix applied.
        TPlacedPrimitives placed(AFunctor, g.At);
        g.Glyph->accept(placed);
    }
}

void TGLPlacedGlyphs::compileGLObjects(osg::RenderInfo &ARenderInfo) const
{
    for (const TPlaced &g : FPlaced)
        g.Glyph->compileGLObjects(ARenderInfo);
}

void TGLPlacedGlyphs::resizeGLObjectBuffers(unsigned int AMaxSize)
{
    osg::Drawable::resizeGLObjectBuffers(AMaxSize);
    for (const TPlaced &g : FPlaced)
        g.Glyph->resizeGLObjectBuffers(AMaxSize);
}

void TGLPlacedGlyphs::releaseGLObjects(osg::State *AState) const
{
    osg::Drawable::releaseGLObjects(AState);
    for (const TPlaced &g : FPlaced)
        g.Glyph->releaseGLObjects(AState);
}

TGLSpaceText::TGLSpaceText(TComponent *AOwner) : TGLCustomSceneObject(AOwner)
{
    osg::ref_ptr<osg::Geode> geode = new osg::Geode;
    FGeode = geode.get();
    FSlant = new osg::MatrixTransform;
    FSlant->addChild(geode.get());
    Content()->addChild(FSlant.get());
    Material().SetOnChange([this] { UpdateColor(); });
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

void TGLSpaceText::SetOblique(double AValue)
{
    if (AValue == FOblique)
        return;
    FOblique = AValue;
    UpdateText();
}

void TGLSpaceText::SetFontStyles(TFontStyles AValue)
{
    if (AValue == FFontStyles)
        return;
    FFontStyles = AValue;
    UpdateText();
}

osgText::Text3D *TGLSpaceText::TextDrawable() const
{
    return FTextDrawable.get();
}

void TGLSpaceText::SetShareGlyphs(bool AValue)
{
    if (AValue == FShareGlyphs)
        return;
    FShareGlyphs = AValue;
    UpdateText();
}

void TGLSpaceText::UpdateText()
{
    const bool italic = FFontStyles.contains(TFontStyle::fsItalic);
    const TFace face = LoadFace(FFontName, FFontStyles.contains(TFontStyle::fsBold), italic);
    FFontFile = face.File;
    // A flat text keeps a hair of depth so the glyph walls stay well formed.
    TTextLook look;
    look.Font = face.Font.get();
    look.Height = float(FTextHeight);
    look.Depth = float(std::max(FExtrusion, 1e-4));
    look.Alignment = int(Alignment(FHorzAdjust, FVertAdjust));
    const osg::Vec4 color = Material().FrontProperties().Diffuse();
    for (int i = 0; i < 4; ++i)
        look.Color[i] = color[i];
    const bool lines = FFontStyles.contains(TFontStyle::fsUnderline) || FFontStyles.contains(TFontStyle::fsStrikeOut);
    const auto dropWholeText = [this] {
        if (FTextDrawable) {
            FGeode->removeDrawable(FTextDrawable.get());
            FTextDrawable = nullptr;
        }
    };
    const auto dropGlyphs = [this] {
        if (FGlyphs) {
            FGeode->removeDrawable(FGlyphs.get());
            FGlyphs = nullptr;
        }
    };
    if (FText.isEmpty()) {
        // Nothing to draw: a text being set up (labels take their look first,
        // then their words) makes no drawable on the way.
        dropWholeText();
        dropGlyphs();
    } else if (FShareGlyphs && look.Font && !lines && !FText.contains(QLatin1Char('\n'))) {
        dropWholeText();
        if (!FGlyphs) {
            FGlyphs = new TGLPlacedGlyphs;
            FGeode->insertChild(0, FGlyphs.get());
        }
        FGlyphs->SetPlaced(PlaceGlyphs(look, FText));
    } else {
        dropGlyphs();
        osg::ref_ptr<osgText::Text3D> drawable = SharedText3D(look, FText);
        if (drawable != FTextDrawable) {
            if (FTextDrawable)
                FGeode->replaceDrawable(FTextDrawable.get(), drawable.get());
            else
                FGeode->insertChild(0, drawable.get());
            FTextDrawable = drawable;
        }
    }
    FAppliedSlant = FOblique + (italic && !face.ItalicFace ? kSyntheticItalic : 0.0);
    osg::Matrixd slant;
    // Clamped short of a right angle, where the shear has no finite value.
    slant(1, 0) = std::tan(std::clamp(FAppliedSlant, -85.0, 85.0) * 3.14159265358979323846 / 180.0);
    FSlant->setMatrix(slant);
    UpdateLines();
}

void TGLSpaceText::UpdateLines()
{
    const bool under = FFontStyles.contains(TFontStyle::fsUnderline);
    const bool strike = FFontStyles.contains(TFontStyle::fsStrikeOut);
    // The lines' drawable is made for the first text that has lines (labels
    // come by ten thousands, hardly any of them underlined).
    if (!FLines) {
        if (!under && !strike)
            return;
        FLines = new osg::Geometry;
        FLines->setVertexArray(new osg::Vec3Array);
        osg::ref_ptr<osg::Vec4Array> colour = new osg::Vec4Array(1);
        (*colour)[0] = Material().FrontProperties().Diffuse();
        FLines->setColorArray(colour.get(), osg::Array::BIND_OVERALL);
        FLines->addPrimitiveSet(new osg::DrawArrays(GL_LINES, 0, 0));
        FGeode->addDrawable(FLines.get());
    }
    auto *v = static_cast<osg::Vec3Array *>(FLines->getVertexArray());
    v->clear();
    if ((under || strike) && !FText.isEmpty()) {
        const osg::BoundingBox bb = FTextDrawable->computeBoundingBox();
        if (bb.valid()) {
            // The lines lie on the front face (z = 0), a little below the
            // letters and through their middle.
            const float h = float(FTextHeight);
            if (under) {
                v->push_back(osg::Vec3(bb.xMin(), bb.yMin() - 0.05f * h, 0));
                v->push_back(osg::Vec3(bb.xMax(), bb.yMin() - 0.05f * h, 0));
            }
            if (strike) {
                const float y = 0.5f * (bb.yMin() + bb.yMax());
                v->push_back(osg::Vec3(bb.xMin(), y, 0));
                v->push_back(osg::Vec3(bb.xMax(), y, 0));
            }
        }
    }
    v->dirty();
    static_cast<osg::DrawArrays *>(FLines->getPrimitiveSet(0))->setCount(GLsizei(v->size()));
    FLines->dirtyBound();
    FLines->dirtyGLObjects();
}

void TGLSpaceText::UpdateColor()
{
    UpdateText();
    if (!FLines)
        return;
    auto *c = static_cast<osg::Vec4Array *>(FLines->getColorArray());
    (*c)[0] = Material().FrontProperties().Diffuse();
    c->dirty();
}
