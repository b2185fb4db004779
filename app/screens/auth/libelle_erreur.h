#pragma once
// The red message line of the admission dialogs (object name "erreur", which tests look for).

#include <QLabel>

inline QLabel* libelleErreur(QWidget* parent) {
    auto* l = new QLabel(parent);
    l->setObjectName(QStringLiteral("erreur"));
    l->setWordWrap(true);
    l->setStyleSheet(QStringLiteral("color: #C62828; font-size: 13px;"));
    return l;
}
