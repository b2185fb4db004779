#pragma once
// The application's widget style: Fusion, with the field clear button's icon looked up once. The
// stock style looks the icon up in the desktop's icon themes and reads its pictures again for every
// field that offers the button, which a screen with several search fields pays at each opening.

#include <QIcon>
#include <QProxyStyle>

class StyleApplication final : public QProxyStyle {
    Q_OBJECT
public:
    StyleApplication();
    QIcon standardIcon(StandardPixmap icone, const QStyleOption* option = nullptr,
                       const QWidget* widget = nullptr) const override;

private:
    mutable QIcon effacer_[2];  // left to right, right to left
};
