#pragma once
// The red messages of the sign-in and admission screens; tests find them by their object names, the
// sheet gives their looks (allureAuth).

#include <QLabel>

// The message line of the admission dialogs ("erreur").
inline QLabel* libelleErreur(QWidget* parent) {
    auto* l = new QLabel(parent);
    l->setObjectName(QStringLiteral("erreur"));
    l->setWordWrap(true);
    l->setProperty("allureAuth", QStringLiteral("erreur"));
    return l;
}

// The framed message under a sign-in form ("messageErreur"), hidden until there is one.
inline QLabel* encadreErreur(QWidget* parent) {
    auto* l = new QLabel(parent);
    l->setObjectName(QStringLiteral("messageErreur"));
    l->setWordWrap(true);
    l->setProperty("allureAuth", QStringLiteral("encadreErreur"));
    l->hide();
    return l;
}
