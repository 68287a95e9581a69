#pragma once
// Small widgets the decoration editors share.
#include "kvColor.h"

#include <QFrame>

#include <functional>

#include <osg/Vec4>

class QMouseEvent;

// A sunken colour box that calls back when clicked (the editor then asks for
// the colour); the colour shown is kept with the box.
class TekDecorationColorPanel : public QFrame
{
public:
    TekDecorationColorPanel(QWidget *AParent, std::function<void()> AOnClick);

protected:
    void mouseReleaseEvent(QMouseEvent *AEvent) override;

private:
    std::function<void()> FOnClick;
};

// Shows the colour in a colour box and keeps it with the box.
void SetDecorationPanelColor(QFrame *APanel, TColor AColor);
// The colour a colour box keeps.
TColor DecorationPanelColor(const QFrame *APanel);
// A material colour as a colour of the forms (channels clamped to 0..1).
TColor DecorationColorOf(const osg::Vec4 &AColor);
