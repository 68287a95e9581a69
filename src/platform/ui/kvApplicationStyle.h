#pragma once
// The programs' style: the style Qt picks (the platform's, or the one the user
// names with -style), with the icons of the tool bars' and the menu bar's
// extension buttons read when one of them is first drawn. Those buttons show
// only when a bar is too short for what it holds, yet every tool bar and menu
// bar asks for the icon when it is made, and reading it (the image format
// plug-ins loaded, the images of each size decoded, once per bar) took a good
// part of the main window's making.
#include <QProxyStyle>

class TKvApplicationStyle : public QProxyStyle
{
public:
    // Over the style given, which it then owns, or over the one Qt would pick.
    explicit TKvApplicationStyle(QStyle *ABase = nullptr);
    QIcon standardIcon(StandardPixmap AIcon, const QStyleOption *AOption = nullptr,
                       const QWidget *AWidget = nullptr) const override;
    // Makes it the application's style, over the style the application has
    // now (QApplication must exist); nothing when it is already.
    static void Install();
};
