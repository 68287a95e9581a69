/*
 * Builds the row and returns plain pointers to its parts, leaving the caller to connect the
 * buttons and place the layout.
 */
#pragma once
// The button row that closes most editor dialogs: "OK" (default), "Apply"
// and "Close", right-aligned.
#include <QHBoxLayout>
#include <QPushButton>

struct TOkApplyCloseButtons
{
    QHBoxLayout *Layout = nullptr;
    QPushButton *OK = nullptr;
    QPushButton *Apply = nullptr;
    QPushButton *Close = nullptr;
};

inline TOkApplyCloseButtons CreateOkApplyCloseButtons(QWidget *AParent)
{
    TOkApplyCloseButtons b;
    // Made without a parent, so it has no owner until the caller adds it to a layout or widget.
    b.Layout = new QHBoxLayout;
    b.OK = new QPushButton(QStringLiteral("OK"), AParent);
    b.OK->setDefault(true);
    b.Apply = new QPushButton(QStringLiteral("Apply"), AParent);
    b.Close = new QPushButton(QStringLiteral("Close"), AParent);
    b.Layout->addStretch();
    b.Layout->addWidget(b.OK);
    b.Layout->addWidget(b.Apply);
    b.Layout->addWidget(b.Close);
    return b;
}
