#pragma once
// The confirmation of a destructive action: a modal dialog whose "Annuler" answers no, whose red
// action button answers yes, and which answers no when dismissed (backdrop, Escape).
//
//   confirmer(this, {QStringLiteral("Supprimer le produit"), QStringLiteral("Cette action est définitive."),
//                    QStringLiteral("Supprimer")},
//             [this](bool oui) { if (oui) supprimer(); });
//
// The answer is dropped when `contexte` is destroyed before it.

#include <QString>

#include <functional>

class QWidget;
class DialogueSuperpose;

struct Confirmation {
    QString titre;
    QString message;
    QString action = QStringLiteral("Confirmer");
    QString refus = QStringLiteral("Annuler");
};

DialogueSuperpose* confirmer(QWidget* contexte, const Confirmation& c, std::function<void(bool)> reponse);
