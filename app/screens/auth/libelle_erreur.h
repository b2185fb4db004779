#pragma once
// The red messages of the sign-in and admission screens; tests find them by their object names.

#include <QLabel>

// The message line of the admission dialogs ("erreur").
inline QLabel* libelleErreur(QWidget* parent) {
    auto* l = new QLabel(parent);
    l->setObjectName(QStringLiteral("erreur"));
    l->setWordWrap(true);
    l->setStyleSheet(QStringLiteral("color: #C62828; font-size: 13px;"));
    return l;
}

// The framed message under a sign-in form ("messageErreur"), hidden until there is one.
inline QLabel* encadreErreur(QWidget* parent) {
    auto* l = new QLabel(parent);
    l->setObjectName(QStringLiteral("messageErreur"));
    l->setWordWrap(true);
    l->setStyleSheet(QStringLiteral(
        "QLabel { color: #C62828; background: rgba(198,40,40,0.10); border: 1px solid rgba(198,40,40,0.35);"
        " border-radius: 8px; padding: 8px 10px; font-size: 13px; }"));
    l->hide();
    return l;
}
