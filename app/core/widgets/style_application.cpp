#include "core/widgets/style_application.h"

#include <QGuiApplication>
#include <QStyleFactory>
#include <QStyleOption>
#include <QWidget>

StyleApplication::StyleApplication() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}

QIcon StyleApplication::standardIcon(StandardPixmap icone, const QStyleOption* option, const QWidget* widget) const {
    if (icone != SP_LineEditClearButton) return QProxyStyle::standardIcon(icone, option, widget);
    const Qt::LayoutDirection sens = option   ? option->direction
                                     : widget ? widget->layoutDirection()
                                              : QGuiApplication::layoutDirection();
    QIcon& i = effacer_[sens == Qt::RightToLeft ? 1 : 0];
    if (i.isNull()) i = QProxyStyle::standardIcon(icone, option, widget);
    return i;
}
