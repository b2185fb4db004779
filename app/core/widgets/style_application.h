#pragma once
// The application's widget style: Fusion, with the field clear button's icon looked up once and the
// check boxes and radio buttons painted from the theme's roles. The stock style looks the icon up in
// the desktop's icon themes and reads its pictures again for every field that offers the button, which
// a screen with several search fields pays at each opening; and it draws an indicator's border a shade
// darker than the window, which the dark theme's near-black page swallows.

#include <QIcon>
#include <QProxyStyle>

class StyleApplication final : public QProxyStyle {
    Q_OBJECT
public:
    StyleApplication();
    // Makes this the application's style, once for each application: the start and each theme switch ask.
    static void installer();
    // Looks the clear button's icon up now, for the application's style: the first field that offers the
    // button would otherwise pay the search (milliseconds) while its screen is built. For a moment when
    // nothing waits on the screen.
    static void preparer();
    QIcon standardIcon(StandardPixmap icone, const QStyleOption* option = nullptr,
                       const QWidget* widget = nullptr) const override;
    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget = nullptr) const override;

private:
    mutable QIcon effacer_[2];  // left to right, right to left
};
