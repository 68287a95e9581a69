// Scene light: colours, shining, light numbers, the state set it is enabled in.
#include "scene/kvGLLightSource.h"

#include <osg/Transform>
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
    // An omni light at the node's origin, placed in the node's frame.
    EXPECT_EQ(light.Light()->getPosition(), osg::Vec4(0, 0, 0, 1));
    EXPECT_EQ(light.LightSourceNode()->getReferenceFrame(), osg::LightSource::RELATIVE_RF);
    ASSERT_EQ(light.LightSourceNode()->getNumParents(), 1u);
    EXPECT_EQ(light.LightSourceNode()->getParent(0), light.Content());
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
    for (int i = 0; i < TGLLightSource::MaxLights; ++i) {
        lights.push_back(std::make_unique<TGLLightSource>());
        numbers.push_back(lights.back()->LightNumber());
        EXPECT_EQ(int(lights.back()->Light()->getLightNum()), numbers.back());
    }
    std::sort(numbers.begin(), numbers.end());
    for (int i = 0; i < TGLLightSource::MaxLights; ++i)
        EXPECT_EQ(numbers[size_t(i)], i);

    // No number left: the light exists but cannot be enabled.
    TGLLightSource extra;
    EXPECT_EQ(extra.LightNumber(), -1);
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

TEST(GLLightSourceTest, LightFollowsItsParentNode)
{
    TGLDummyCube parent;
    auto *light = new TGLLightSource(&parent);
    parent.AddChild(light);
    parent.SetPosition(100, 200, 300);
    EXPECT_EQ(light->AbsolutePosition(), osg::Vec3d(100, 200, 300));
    // The OSG light source hangs below the parent's transform.
    osg::NodePathList paths = light->LightSourceNode()->getParentalNodePaths();
    ASSERT_EQ(paths.size(), 1u);
    EXPECT_EQ(paths[0].front(), parent.Node());
    osg::Matrixd world = osg::computeLocalToWorld(paths[0]);
    osg::Vec4 pos = light->Light()->getPosition() * world;
    EXPECT_NEAR(pos.x(), 100, 1e-9);
    EXPECT_NEAR(pos.y(), 200, 1e-9);
    EXPECT_NEAR(pos.z(), 300, 1e-9);
}

} // namespace
