#pragma once
// The detail of one open order, as the waiter's list and the open orders list show it: a title, a
// few header lines, the order's lines (scrolling within 320 pixels, "Détail introuvable" when there are
// none, or the sentence of a failed read with « Réessayer »), the total as listed and one "Fermer"
// button. It reads nothing itself: the header and the total come from the row the user tapped.

#include "core/widgets/icones.h"
#include "models/vente.h"

#include <QColor>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

class DialogueSuperpose;
class QWidget;

struct DetailCommande {
    struct Entete {
        // What a line says of the order's state, coloured alike in both themes; `neutre`: the secondary
        // text colour.
        enum class Etat { neutre, fait, enAttente, echec };
        QString texte;
        Etat etat = Etat::neutre;
        bool gras = false;
    };
    QString titre;
    QList<Entete> entetes;
    QList<LigneVente> lignes;
    Montant total;
    int largeur = 340;
    icones::Glyphe icone = icones::recu;
    bool devise = false;  // amounts followed by "FCFA"
    // In place of the lines when there are none.
    QString texteVide = QStringLiteral("Détail introuvable");
    // The lines could not be read: « Impossible de lire <quoi> … » in their place, never "Détail
    // introuvable"; « Réessayer » closes the dialog and runs `relire`, which opens it again.
    struct EchecLignes {
        bool injoignable = false;
        std::function<void()> relire;
    };
    std::optional<EchecLignes> echec;
    QString quoi = QStringLiteral("les lignes de la commande");
    // Adds the actions that follow "Fermer".
    std::function<void(DialogueSuperpose*)> actions{};
};

DialogueSuperpose* ouvrirDetailCommande(QWidget* contexte, const DetailCommande& d);
