/*
 * Provides the clickable colour box of the decoration editors, which keeps its colour as a widget
 * property and shows it through the palette, and converts material colours.
 */
#include "kvDecorationWidgets.h"

#include <QMouseEvent>
#include <QPalette>
#include <QVariant>

#include <algorithm>
#include <cmath>

TekDecorationColorPanel::TekDecorationColorPanel(QWidget *AParent, std::function<void()> AOnClick)
    : QFrame(AParent), FOnClick(std::move(AOnClick))
{
    setFrameShape(QFrame::Panel);
    setFrameShadow(QFrame::Sunken);
    setMinimumSize(48, 22);
    // Without this the palette's Window colour would not be painted.
    setAutoFillBackground(true);
}

void TekDecorationColorPanel::mouseReleaseEvent(QMouseEvent *AEvent)
{
    QFrame::mouseReleaseEvent(AEvent);
    if (FOnClick)
        FOnClick();
}

void SetDecorationPanelColor(QFrame *APanel, TColor AColor)
{
    APanel->setProperty("kvColor", int(AColor));
    QPalette p = APanel->palette();
    p.setColor(QPalette::Window, kv::toQColor(AColor));
    APanel->setPalette(p);
}

TColor DecorationPanelColor(const QFrame *APanel)
{
    return TColor(APanel->property("kvColor").toInt());
}

TColor DecorationColorOf(const osg::Vec4 &AColor)
{
    // Rounds to the nearest step: 0.5 gives 127.5 and so 128, while 1.7 is clamped to 255.
    auto byte = [](float AValue) { return int(std::lround(std::clamp(AValue, 0.0f, 1.0f) * 255)); };
    return kv::rgbColor(byte(AColor.r()), byte(AColor.g()), byte(AColor.b()));
}
