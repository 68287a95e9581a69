// Scene light: colours, shining, light numbers, the state set it is enabled in.
#include "scene/kvGLLightSource.h"

#include <osgUtil/UpdateVisitor>
#include <osg/Group>
#include <osg/Light>
#include <osg/LightSource>
#include <osg/MatrixTransform>
#include <osg/StateSet>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

const osg::Vec4 kDark(0, 0, 0, 1);

TEST(GLLightSourceTest, NewLightShinesWhite)
{
    TGLLightSource light;
    EXPECT_TRUE(light.Shining());
    EXPECT_EQ(light.Diffuse(), osg::Vec4(1, 1, 1, 1));
    EXPECT_EQ(light.Light()->getDiffuse(), osg::Vec4(1, 1, 1, 1));
    EXPECT_EQ(light.Light()->getAmbient(), kDark);
    EXPECT_EQ(light.Light()->getSpecular(), kDark);
    // An omni light at the node's origin, in scene coordinates; the scene
    // decides where its light source goes.
    EXPECT_EQ(light.Light()->getPosition(), osg::Vec4(0, 0, 0, 1));
    // Read in the frame the light source stands in, not relative to the eye.
    EXPECT_EQ(light.LightSourceNode()->getReferenceFrame(), osg::LightSource::RELATIVE_RF);
    EXPECT_EQ(light.LightSourceNode()->getNumParents(), 0u);
}

TEST(GLLightSourceTest, SwitchedOffLightGivesNoColourButKeepsIt)
{
    TGLLightSource light;
    light.SetDiffuse(osg::Vec4(2, 0, 0, 1));
    light.SetAmbient(osg::Vec4(0.1f, 0.1f, 0.1f, 1));
    light.SetShining(false);
    EXPECT_EQ(light.Light()->getDiffuse(), kDark);
    EXPECT_EQ(light.Light()->getAmbient(), kDark);
    EXPECT_EQ(light.Diffuse(), osg::Vec4(2, 0, 0, 1));
    // A colour set while dark shows once the light is on again.
    light.SetDiffuse(osg::Vec4(0, 1, 0, 1));
    EXPECT_EQ(light.Light()->getDiffuse(), kDark);
    light.SetShining(true);
    EXPECT_EQ(light.Light()->getDiffuse(), osg::Vec4(0, 1, 0, 1));
    EXPECT_EQ(light.Light()->getAmbient(), osg::Vec4(0.1f, 0.1f, 0.1f, 1));
}

TEST(GLLightSourceTest, LightNumbersAreUniqueAndReturned)
{
    std::vector<std::unique_ptr<TGLLightSource>> lights;
    std::vector<int> numbers;
    for (int i = TGLLightSource::FirstLightNumber; i < TGLLightSource::MaxLights; ++i) {
        lights.push_back(std::make_unique<TGLLightSource>());
        numbers.push_back(lights.back()->LightNumber());
        EXPECT_EQ(int(lights.back()->Light()->getLightNum()), numbers.back());
    }
    std::sort(numbers.begin(), numbers.end());
    // Number 0 stays the view's own light.
    for (size_t i = 0; i < numbers.size(); ++i)
        EXPECT_EQ(numbers[i], int(i) + TGLLightSource::FirstLightNumber);

    // No number left: the light exists but cannot be enabled.
    TGLLightSource extra;
    EXPECT_EQ(extra.LightNumber(), -1);
    EXPECT_EQ(extra.Light()->getDiffuse(), kDark);
    osg::ref_ptr<osg::StateSet> ss = new osg::StateSet;
    extra.EnableIn(ss.get());
    EXPECT_TRUE(ss->getModeList().empty());

    // A freed light's number goes to the next light.
    const int freed = lights[3]->LightNumber();
    lights[3].reset();
    TGLLightSource next;
    EXPECT_EQ(next.LightNumber(), freed);
}

TEST(GLLightSourceTest, EnabledStateSetFollowsShining)
{
    osg::ref_ptr<osg::StateSet> ss = new osg::StateSet;
    GLenum mode;
    {
        TGLLightSource light;
        mode = GLenum(GL_LIGHT0 + light.LightNumber());
        light.EnableIn(ss.get());
        EXPECT_EQ(ss->getMode(mode), osg::StateAttribute::ON);
        light.SetShining(false);
        EXPECT_EQ(ss->getMode(mode), osg::StateAttribute::OFF);
        light.SetShining(true);
        EXPECT_EQ(ss->getMode(mode), osg::StateAttribute::ON);
    }
    // A freed light leaves the state set.
    EXPECT_EQ(ss->getMode(mode), osg::StateAttribute::INHERIT);
}

TEST(GLLightSourceTest, LightFollowsItsNodeAlsoWhenHidden)
{
    osg::ref_ptr<osg::Group> root = new osg::Group;
    TGLDummyCube parent;
    auto *light = new TGLLightSource(&parent);
    parent.AddChild(light);
    root->addChild(light->LightSourceNode());
    parent.SetPosition(100, 200, 300);
    parent.SetVisible(false);

    // The update pass over the scene places the light at its node.
    osgUtil::UpdateVisitor update;
    root->accept(update);
    EXPECT_EQ(light->Light()->getPosition(), osg::Vec4(100, 200, 300, 1));
    parent.SetPosition(-50, 0, 25);
    root->accept(update);
    EXPECT_EQ(light->Light()->getPosition(), osg::Vec4(-50, 0, 25, 1));

    // A freed light leaves the scene.
    delete light;
    EXPECT_EQ(root->getNumChildren(), 0u);
    root->accept(update);
}

} // namespace
