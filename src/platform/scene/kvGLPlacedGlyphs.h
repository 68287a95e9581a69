#pragma once
// The letters of a text drawn from drawables shared by every text of the same
// look (TGLSpaceText with ShareGlyphs).
#include <osg/Drawable>
#include <osg/ref_ptr>

#include <vector>

namespace osgText {
class Text3D;
}

// The letters of one text, each the drawable of a glyph alone shared by every
// text of the same look, drawn where its translation puts it: one drawable a
// text, instead of a transform and a parent link a letter (a first frame of
// wells has tens of thousands of labels). Its faces are those of the glyphs
// moved into place, for picking as for drawing.
class TGLPlacedGlyphs : public osg::Drawable
{
public:
    struct TPlaced
    {
        osg::ref_ptr<osgText::Text3D> Glyph;
        osg::Vec3 At;
    };

    TGLPlacedGlyphs();
    TGLPlacedGlyphs(const TGLPlacedGlyphs &AOther, const osg::CopyOp &ACopy = osg::CopyOp::SHALLOW_COPY);
    osg::Object *cloneType() const override { return new TGLPlacedGlyphs; }
    osg::Object *clone(const osg::CopyOp &ACopy) const override { return new TGLPlacedGlyphs(*this, ACopy); }
    bool isSameKindAs(const osg::Object *AObject) const override
    {
        return dynamic_cast<const TGLPlacedGlyphs *>(AObject) != nullptr;
    }
    const char *libraryName() const override { return "kv"; }
    const char *className() const override { return "TGLPlacedGlyphs"; }

    // Takes the letters; their look's state (the first letter's) becomes this drawable's.
    void SetPlaced(std::vector<TPlaced> APlaced);
    const std::vector<TPlaced> &Placed() const { return FPlaced; }

    void drawImplementation(osg::RenderInfo &ARenderInfo) const override;
    osg::BoundingBox computeBoundingBox() const override;
    bool supports(const osg::PrimitiveFunctor &) const override { return true; }
    void accept(osg::PrimitiveFunctor &AFunctor) const override;
    void compileGLObjects(osg::RenderInfo &ARenderInfo) const override;
    void resizeGLObjectBuffers(unsigned int AMaxSize) override;
    void releaseGLObjects(osg::State *AState = nullptr) const override;

private:
    ~TGLPlacedGlyphs() override;
    std::vector<TPlaced> FPlaced;
};
