// The main window's tool bars in a real window under the program's style: a
// window too narrow for its bars shows their extension buttons, drawn with the
// style's own icon, which the program's style reads only then.
#include "AppFixture.h"

#include "kvApplicationStyle.h"
#include "kvMainForm.h"

#include <QApplication>
#include <QMenuBar>
#include <QScopeGuard>
#include <QStyleFactory>
#include <QToolBar>
#include <QToolButton>

namespace {

class MainToolbarsShown : public AppFixture
{
};

} // namespace

TEST_F(MainToolbarsShown, ABarTooShortShowsItsExtensionButtonWithTheStylesIcon)
{
    const QString styleName = QApplication::style()->name();
    TKvApplicationStyle::Install();
    const auto restoreStyle = qScopeGuard([&] { QApplication::setStyle(QStyleFactory::create(styleName)); });
    ASSERT_NE(dynamic_cast<TKvApplicationStyle *>(QApplication::style()), nullptr);
    // A second call keeps the style it made.
    QStyle *installed = QApplication::style();
    TKvApplicationStyle::Install();
    EXPECT_EQ(QApplication::style(), installed);
    std::unique_ptr<QStyle> reference(QStyleFactory::create(styleName));
    const QImage expected = reference->standardIcon(QStyle::SP_ToolBarHorizontalExtensionButton)
                                .pixmap(QSize(16, 16))
                                .toImage()
                                .convertToFormat(QImage::Format_ARGB32);
    ASSERT_FALSE(expected.isNull());

    auto main = StartWithNewProject();
    main->show();
    main->resize(main->minimumWidth(), 500);
    pump();
    QList<QToolButton *> shown;
    for (QToolBar *bar : main->ToolBars())
        for (QToolButton *b : bar->findChildren<QToolButton *>(QStringLiteral("qt_toolbar_ext_button")))
            if (b->isVisible())
                shown << b;
    ASSERT_FALSE(shown.isEmpty()) << "no tool bar was too short at the window's least width";
    for (QToolButton *b : shown) {
        ASSERT_FALSE(b->icon().isNull());
        EXPECT_EQ(b->icon().pixmap(QSize(16, 16)).toImage().convertToFormat(QImage::Format_ARGB32), expected);
        // Drawn with it.
        EXPECT_FALSE(b->grab().isNull());
    }
    // The menu bar's extension button gets the icon too.
    auto *menuExtension = main->menuBar()->findChild<QToolButton *>(QStringLiteral("qt_menubar_ext_button"));
    ASSERT_NE(menuExtension, nullptr);
    EXPECT_EQ(menuExtension->icon().pixmap(QSize(16, 16)).toImage().convertToFormat(QImage::Format_ARGB32), expected);
    main->hide();
}
